// The outside clients' stand-ins: the events each ad delivers and their order, a listener that
// destroys its ad, the engine ads client's showing state and results, the social client's
// default and scripted answers, the push ids after the set-up (the token never recorded), and
// the profile reader's refusals.
#include "Platform/ServiceKit/EngineAdsClient.h"
#include "Platform/ServiceKit/FacebookClient.h"
#include "Platform/ServiceKit/MobileAdsClient.h"
#include "Platform/ServiceKit/PushClient.h"
#include "Platform/ServiceKit/ServiceAnswers.h"
#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace ServiceKit;

// The clients, the pump and the recorder hold state for the whole process, so every test starts
// and ends by clearing all three; otherwise one test's profile, queued answers or records would
// show up in the next.
class ServiceClientsTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clients are reset before the queue is dropped, so whatever is still queued at that
        // point is gone before the test's first drain.
        ResetServiceClients();
        DropServiceAnswers();
        // Turning the records on does not empty the list; the matching call with false in TearDown
        // does that.
        KeepServiceRecords(true);
    }
    void TearDown() override
    {
        // Queued answers can hold callbacks that capture a test's locals or this fixture, so they
        // must be dropped before those go away.
        DropServiceAnswers();
        KeepServiceRecords(false);
        ResetServiceClients();
    }

    // The listener writes each event's name (and message) into `events`.
    AdListener Listener()
    {
        // The listener captures the fixture itself and may run only while the test is alive.
        return [this](AdId, AdEvent event, const std::string& message) {
            // The event's number is the index into this table, so the names must follow the order
            // of AdEvent, and a new event needs its name here.
            static const char* names[] = {"loaded", "failedToLoad", "opening", "failedToShow", "rewardEarned", "closed", "leaving"};
            events.push_back(std::string(names[static_cast<int>(event)]) + (message.empty() ? "" : ":" + message));
        };
    }

    // Filled in delivery order. A test that runs several cases on one fixture must clear it
    // between them.
    std::vector<std::string> events;
};

// Each case loads an ad, drains, shows it and drains again, then compares the whole event list, so
// a missing, extra or misplaced event fails the case.
TEST_F(ServiceClientsTests, FullScreenAdsLoadShowAndCloseAsTheProfileSays)
{
    struct Case
    {
        const char* name;
        bool rewarded;
        // Only the mobile ads part of the profile varies; the other clients keep their defaults.
        MobileAdsProfile profile;
        std::vector<std::string> expected;
    };
    MobileAdsProfile failingLoad;
    // The key must equal the unit id passed when the ad is made below, or the error would not
    // apply to it.
    failingLoad.loadErrors["unit"] = "No fill";
    MobileAdsProfile failingShow;
    failingShow.showErrors["unit"] = "Expired";
    MobileAdsProfile closedEarly;
    closedEarly.rewardedWatched = false;
    const Case cases[] = {
        {"interstitial", false, {}, {"loaded", "opening", "closed"}},
        {"rewarded watched", true, {}, {"loaded", "opening", "rewardEarned", "closed"}},
        {"rewarded closed early", true, closedEarly, {"loaded", "opening", "closed"}},
        {"load fails", true, failingLoad, {"failedToLoad:No fill"}},
        {"rewarded show fails", true, failingShow, {"loaded", "failedToShow:Expired"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        events.clear();
        // Built anew for each case, so the errors of one case do not carry over to the next.
        ServiceClientsProfile profile;
        profile.mobileAds = c.profile;
        SetServiceClientsProfile(profile);
        const AdId ad = c.rewarded ? MobileAdsCreateRewarded("unit", Listener()) : MobileAdsCreateInterstitial("unit", Listener());
        MobileAdsLoad(ad, {});
        // The load's answer waits in the pump, so the ad cannot count as loaded before the drain
        // below.
        EXPECT_FALSE(MobileAdsIsLoaded(ad)) << "loaded only once the answer is delivered";
        DrainServiceAnswers();
        // Also called when the load failed. That case expects the load failure alone, so showing
        // an ad that never loaded must deliver no event.
        MobileAdsShow(ad);
        DrainServiceAnswers();
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(MobileAdsIsLoaded(ad)) << "a shown ad is spent";
        MobileAdsDestroy(ad);
    }
}

// With the default profile a watched rewarded ad would go on to rewardEarned and closed.
// Destroying it inside the opening event must stop both.
TEST_F(ServiceClientsTests, AListenerThatDestroysItsAdEndsItsEvents)
{
    // Declared before the ad is made because the listener needs the id that the call returns. The
    // listener captures it by reference and first runs in a drain, when the id has been assigned.
    AdId ad = 0;
    ad = MobileAdsCreateRewarded("unit", [&](AdId, AdEvent event, const std::string&) {
        events.push_back(std::to_string(static_cast<int>(event)));
        if (event == AdEvent::kOpening)
            MobileAdsDestroy(ad);
    });
    MobileAdsLoad(ad, {});
    DrainServiceAnswers();
    MobileAdsShow(ad);
    DrainServiceAnswers();
    // 0 is loaded and 2 is opening; nothing follows the destroy.
    EXPECT_EQ(events, (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(MobileAdsLiveCount(), 0u);
}

// Nothing is drained here: records are written by the calls themselves, not when their answers are
// delivered.
TEST_F(ServiceClientsTests, CallsAreRecordedWithTheirRequests)
{
    MobileAdsSetPauseOnBackground(false);
    MobileAdsInitialize("app");
    const AdId banner = MobileAdsCreateBanner("bannerUnit", "smart", 1, nullptr);
    AdLoadRequest request;
    request.testDevices = {"d1", "d2"};
    request.keywords = {"game"};
    request.childDirected = true;
    request.birthday = "1985-01-01";
    // Zero is a real value, written as gender=0; a request that leaves the field out is recorded
    // as gender=unset.
    request.gender = 0;
    request.extras = {{"color_bg", "FFFFFF"}};
    MobileAdsLoad(banner, request);
    MobileAdsShow(banner);
    // Visibility follows the show and hide calls at once, without waiting for the load's answer.
    EXPECT_TRUE(MobileAdsIsVisible(banner));
    MobileAdsHide(banner);
    EXPECT_FALSE(MobileAdsIsVisible(banner));
    MobileAdsDestroy(banner);
    // The id is no longer live, so the call is still recorded but as "unknown", with neither kind
    // nor unit. The default request also shows how absent fields are written: lists stay empty,
    // single values become "unset".
    MobileAdsLoad(banner, {});
    EXPECT_EQ(TakeServiceRecords(), (std::vector<std::string>{
                                        "MobileAds setPauseOnBackground 0",
                                        "MobileAds initialize app",
                                        "MobileAds createBanner bannerUnit size=smart position=1",
                                        "MobileAds load banner bannerUnit testDevices=d1,d2 keywords=game childDirected=1 birthday=1985-01-01 gender=0 extras=color_bg:FFFFFF",
                                        "MobileAds show banner bannerUnit",
                                        "MobileAds hide banner bannerUnit",
                                        "MobileAds destroy banner bannerUnit",
                                        "MobileAds load unknown testDevices= keywords= childDirected=unset birthday=unset gender=unset extras=",
                                    }));
}

TEST_F(ServiceClientsTests, EngineAdsShowUntilTheResultIsDelivered)
{
    std::vector<int> results;
    EXPECT_FALSE(EngineAdsIsReady()) << "not before initialising";
    // A show before initialising still answers its callback, with the failed result, which is why
    // the results below begin with kEngineAdsFailed.
    EngineAdsShow({}, [&](int result) { results.push_back(result); });
    DrainServiceAnswers();
    EngineAdsInitialize("game", true);
    EXPECT_TRUE(EngineAdsIsReady());
    ServiceClientsProfile profile;
    // 1 is the skipped result. The profile is set after initialising and still applies to the next
    // show.
    profile.engineAds.showResult = 1;
    SetServiceClientsProfile(profile);
    EngineAdsShow("rewardedVideo", [&](int result) { results.push_back(result); });
    // The showing state lasts from the call until its result is delivered by the drain.
    EXPECT_TRUE(EngineAdsIsShowing());
    DrainServiceAnswers();
    EXPECT_FALSE(EngineAdsIsShowing());
    // A show without a callback is allowed. Its record lacks "withResult", and the result list
    // stays at two entries.
    EngineAdsShow({}, nullptr);
    DrainServiceAnswers();
    EXPECT_EQ(results, (std::vector<int>{kEngineAdsFailed, kEngineAdsSkipped}));
    EXPECT_EQ(TakeServiceRecords(), (std::vector<std::string>{"EngineAds show default withResult", "EngineAds initialize game testMode=1",
                                                               "EngineAds show rewardedVideo withResult", "EngineAds show default"}));
}

TEST_F(ServiceClientsTests, FacebookAnswersByDefaultAndAsScripted)
{
    EXPECT_FALSE(FacebookIsInitialized());
    bool initialised = false;
    // The state is read inside the callback, so the test proves that the client already counts as
    // initialised when the callback runs.
    FacebookInit([&] { initialised = FacebookIsInitialized(); });
    DrainServiceAnswers();
    EXPECT_TRUE(initialised);

    std::vector<FacebookLoginResult> logins;
    // Shared by both logins, so the list's size also shows that each login answered exactly once.
    auto onLogin = [&](const FacebookLoginResult& result) { logins.push_back(result); };
    FacebookLogIn({"public_profile", "email"}, onLogin);
    DrainServiceAnswers();
    // An assertion rather than an expectation, because the next line indexes the list.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].cancelled);
    EXPECT_FALSE(FacebookIsLoggedIn());

    ServiceClientsProfile profile;
    std::string error;
    // Empty texts stand for absent sections. The graph answer is a string that itself contains
    // JSON, and it must come back unescaped but otherwise untouched.
    ASSERT_TRUE(ParseServiceClientsProfile({}, {}, R"({"login":"granted","userId":"u7","graph":{"/me":"{\"name\":\"Ann\"}"},"share":"error","error":"Boom"})", {},
                                           profile, error))
        << error;
    SetServiceClientsProfile(profile);
    FacebookLogIn({"public_profile"}, onLogin);
    std::string graphText;
    FacebookGraphRequest("/me", "GET", [&](const FacebookGraphResult& result) { graphText = result.rawText; });
    FacebookShareResult share;
    FacebookShareLink("https://example.org/", "t", "d", [&](const FacebookShareResult& result) { share = result; });
    // The login, the graph request and the share were all queued, and this one drain delivers the
    // three answers.
    DrainServiceAnswers();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].userId, "u7");
    EXPECT_TRUE(FacebookIsLoggedIn());
    EXPECT_EQ(graphText, "{\"name\":\"Ann\"}");
    EXPECT_FALSE(share.cancelled);
    EXPECT_EQ(share.error, "Boom");
}

// The ids are requested between the start and the end of the set-up, so the request has to be held
// until PushEndInit and not lost.
TEST_F(ServiceClientsTests, PushIdsArriveAfterTheSetUpAndTheTokenIsNeverRecorded)
{
    std::vector<std::string> ids;
    PushStartInit("app-id");
    PushSetReceivedHandler([](const std::string&) {});
    PushSetOpenedHandler([](const std::string&) {});
    PushSetInFocusDisplay(2);
    PushIdsAvailable([&](const std::string& player, const std::string& token) { ids = {player, token}; });
    DrainServiceAnswers();
    // The first drain finds nothing to deliver; the second, after the set-up ends, brings both
    // ids.
    EXPECT_TRUE(ids.empty()) << "not before the set-up ends";
    PushEndInit();
    DrainServiceAnswers();
    EXPECT_EQ(ids, (std::vector<std::string>{"test-push-player", "test-push-token"}));
    EXPECT_TRUE(PushHasReceivedHandler() && PushHasOpenedHandler());
    const std::vector<std::string> records = TakeServiceRecords();
    // Comparing the complete list, not searching it, shows that neither the token nor the player
    // id appears in any record.
    EXPECT_EQ(records, (std::vector<std::string>{"Push startInit app-id", "Push setReceivedHandler", "Push setOpenedHandler", "Push inFocusDisplay 2",
                                                  "Push idsAvailable", "Push endInit"}));
}

TEST_F(ServiceClientsTests, TheProfileReaderRefusesWrongTypesAndUnknownMembers)
{
    struct Case
    {
        const char* answers;
        const char* error; // empty: read
    };
    // Each refusal names the section and member at fault. 4294967296 is 2 to the power 32, too
    // large for 32 bits, while 7 is read although it is not one of the named show results.
    const Case cases[] = {
        {R"({"mobileads":{"loadErrors":{"u":"No fill"},"rewardedWatched":false},"engineads":{"ready":false,"showResult":7}})", ""},
        {R"({"engineads":{"showResult":"2"}})", "engineads.showResult: not a 32-bit integer"},
        {R"({"engineads":{"showResult":4294967296}})", "engineads.showResult: not a 32-bit integer"},
        {R"({"mobileads":{"loadErrors":{"u":1}}})", "mobileads.loadErrors: holds a value that is not a string"},
        {R"({"facebook":{"login":"maybe"}})", "facebook.login: not one of the outcomes"},
        {R"({"push":{"token":"x"}})", "push.token: unknown member"},
        {R"({"push":[1]})", "push: not an object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answers);
        // Puts the defaults back before each case, so the check on a refused file compares against
        // a known profile.
        ResetServiceClients();
        std::string error;
        // The texts are well-formed JSON objects, so the answers reader must take them; only the
        // profile reader may refuse.
        ASSERT_TRUE(SetServiceAnswers(c.answers, error)) << error;
        EXPECT_EQ(LoadServiceClientsFromAnswers(error), c.error[0] == '\0');
        EXPECT_EQ(error, c.error);
        if (c.error[0] != '\0')
            EXPECT_TRUE(GetServiceClientsProfile().engineAds.ready) << "a refused file changes nothing";
    }
    // Reads accepted sections once more, since the loop has reset the profile after its first
    // case, and checks the values that arrived.
    const ServiceClientsProfile read = [] {
        std::string error;
        SetServiceAnswers(R"({"mobileads":{"rewardedWatched":false},"engineads":{"ready":false,"showResult":7}})", error);
        LoadServiceClientsFromAnswers(error);
        return GetServiceClientsProfile();
    }();
    EXPECT_FALSE(read.mobileAds.rewardedWatched);
    EXPECT_FALSE(read.engineAds.ready);
    EXPECT_EQ(read.engineAds.showResult, 7);
    // The fixture does not clear the scripted answers, so the test that set them does.
    ClearServiceAnswers();
}
} // namespace
