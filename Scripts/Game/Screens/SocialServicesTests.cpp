// The social services over the recording stand-ins: Game Center through the engine's social API
// and the back end over GameKit (sign-in, views, reports, the sign-in at start), the social
// client (the latest login's callback, failed logins and profiles, shares, bad addresses) and
// the store's review request.
#include "Scripts/Game/Screens/SocialServices.h"

#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Platform/StoreKit/SKStoreReviewController.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/Screens/GameKitTestSupport.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace SocialServicesTest
{
using namespace GameTest;
using Game::AppData;
using Game::FacebookManager;
using Game::GameCenterManager;
using Game::SaveData;
using Strings = std::vector<std::string>;

constexpr char kSignedIn[] = R"({"localPlayer": {"signIn": "signed-in", "playerID": "G:1"}})";
constexpr char kRefused[] = R"({"localPlayer": {"signIn": "refused", "error": "cancelled"}})";

TE::Events::TrelmAction<>* Call(const char* name)
{
    return static_cast<TE::Events::TrelmAction<>*>(
        NewDelegate(TE::Events::TrelmAction<>::StaticClass(), Recorder::New(name), Recorder::StaticClass(), "Call", 0));
}

Strings Containing(const Strings& records, const std::string& text)
{
    Strings found;
    std::copy_if(records.begin(), records.end(), std::back_inserter(found), [&](const std::string& r) { return r.find(text) != std::string::npos; });
    return found;
}

// --- Game Center ------------------------------------------------------------------------------

class GameCenterManagerTests : public SaveFixture
{
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        SaveData::Load();
        Take();
    }
    void TearDown() override
    {
        gameKit.reset();
        Take();
        SaveFixture::TearDown();
    }
    GameCenterManager* Manager(const char* profile)
    {
        gameKit = std::make_unique<GameKitScope>(profile);
        return NewObject("GameCenter")->AddComponent<GameCenterManager>();
    }
    static Strings Records()
    {
        GameKitScope::Settle();
        return GameKitScope::TakeGameKitRecords();
    }

    std::unique_ptr<GameKitScope> gameKit;
};

TEST_F(GameCenterManagerTests, TheLeaderboardsOpenOnlyAfterASuccessfulSignIn)
{
    Manager(kRefused)->OpenLeaderboards();
    Strings records = Records();
    EXPECT_EQ(1u, Containing(records, "GameKit sign-in refused").size());
    EXPECT_TRUE(Containing(records, "present view").empty());
    gameKit.reset();

    GameCenterManager* manager = Manager(kSignedIn);
    manager->OpenLeaderboards();
    records = Records();
    EXPECT_EQ(1u, Containing(records, "GameKit sign-in signed-in G:1").size());
    EXPECT_EQ(Strings{"GameKit present view state=0 leaderboard= timeScope=2"}, Containing(records, "present view"));
    manager->ReportAchievement(Text("a.b"), nullptr);
    EXPECT_EQ(Strings{"GameKit reportAchievement a.b 100.0 banner=1"}, Records()) << "the sign-in turned the banner on";
    EXPECT_EQ(Strings{}, Errors());
}

TEST_F(GameCenterManagerTests, ReportsCallBackOnlyWhenConfirmed)
{
    GameCenterManager* manager = Manager(kSignedIn);
    manager->SignIn();
    Records();
    manager->ReportAchievement(Text("first"), Call("reported"));
    EXPECT_TRUE(Take().empty()) << "not before the answer";
    EXPECT_EQ(Strings{"GameKit reportAchievement first 100.0 banner=1"}, Records());
    EXPECT_EQ(Strings{"reported"}, Take());

    ChangeGameKitProfile([](GameKitProfile& profile) { profile.calls["reportAchievements"].error = "offline"; });
    manager->ReportAchievement(Text("second"), Call("reported"));
    EXPECT_EQ(1u, Records().size());
    EXPECT_TRUE(Take().empty()) << "a failed report calls nothing";

    manager->ReportScore(int64_t(1) << 40, Text("high-scores"));
    EXPECT_EQ(Strings{"GameKit reportScore high-scores 1099511627776"}, Records());
    manager->ShowLeaderboard(Text("weekly"));
    EXPECT_EQ(Strings{"GameKit present view state=0 leaderboard=weekly timeScope=2"}, Containing(Records(), "present view"));
    EXPECT_EQ(Strings{}, Errors());
}

TEST_F(GameCenterManagerTests, StartSignsInOnlyWithBothFlags)
{
    struct Case
    {
        bool enabled, atStart;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}})
    {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << c.atStart);
        GameCenterManager* manager = Manager(kSignedIn);
        manager->gameCenterEnabled = c.enabled;
        manager->signInAtStart = c.atStart;
        Frame();
        const Strings records = Records();
        EXPECT_EQ(c.enabled && c.atStart ? 1u : 0u, Containing(records, "GameKit authenticate").size());
        TE::Object::DestroyImmediate(manager->GetGameObject());
        gameKit.reset();
    }
}

TEST_F(GameCenterManagerTests, TheSignInCallbackMayDestroyTheManager)
{
    GameCenterManager* manager = Manager(kSignedIn);
    TE::GameObject* holder = manager->GetGameObject();
    Recorder::s_Hook = [holder] { TE::Object::DestroyImmediate(holder); };
    manager->Authenticate(Call("signed in"));
    Records();
    EXPECT_EQ(Strings{"signed in"}, Take());
    EXPECT_FALSE(Alive(holder));
    GameCenterManager::GetInstance()->OpenLeaderboards();
    EXPECT_EQ(1u, Containing(Records(), "present view").size()) << "a new manager serves";
    EXPECT_EQ(Strings{}, Errors());
}

// --- the social client ------------------------------------------------------------------------

class FacebookManagerTests : public SaveFixture
{
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        ServiceKit::ResetServiceClients();
        ServiceKit::DropServiceAnswers();
        ServiceKit::KeepServiceRecords(true);
        SaveData::Load();
        Take();
        manager = NewObject("Facebook")->AddComponent<FacebookManager>();
    }
    void TearDown() override
    {
        ServiceKit::DrainServiceAnswers();
        ServiceKit::KeepServiceRecords(false);
        ServiceKit::ResetServiceClients();
        Take();
        SaveFixture::TearDown();
    }
    static void Answer(ServiceKit::FacebookOutcome login, ServiceKit::FacebookOutcome share, const char* profileText = R"({"name":"Ann","id":"42"})")
    {
        ServiceKit::ServiceClientsProfile profile;
        profile.facebook.initialised = true;
        profile.facebook.login = login;
        profile.facebook.share = share;
        profile.facebook.graph[GameNames::kFacebookProfileQuery] = profileText;
        ServiceKit::SetServiceClientsProfile(profile);
    }
    static Strings Records()
    {
        for (int i = 0; i < 8; ++i)
            ServiceKit::DrainServiceAnswers();
        Strings records;
        for (std::string& record : ServiceKit::TakeServiceRecords())
            if (record.rfind("Facebook ", 0) == 0)
                records.push_back(std::move(record));
        return records;
    }
    static std::string UserId() { return Utf8(AppData::get_Current()->userId); }
    static std::string UserName() { return Utf8(AppData::get_Current()->userName); }

    FacebookManager* manager = nullptr;
};

TEST_F(FacebookManagerTests, OnlyTheLatestLoginsCallbackRunsOncePerProfile)
{
    Answer(ServiceKit::FacebookOutcome::kDone, ServiceKit::FacebookOutcome::kCancelled);
    manager->LogIn(Call("first"));
    manager->LogIn(Call("second"));
    const Strings records = Records();
    EXPECT_EQ(2u, Containing(records, "Facebook logIn public_profile,email").size()) << ::testing::PrintToString(records);
    EXPECT_EQ(2u, Containing(records, "Facebook graph GET me?fields=name").size());
    EXPECT_EQ((Strings{"second", "second"}), Take());
    EXPECT_EQ("test-facebook-user", UserId());
    EXPECT_EQ("Ann", UserName());
    EXPECT_NE(Stored(GameNames::kPrefSaveRoot).find("\"userName\":\"Ann\""), std::string::npos) << "saved";
    EXPECT_EQ(Strings{}, Errors());
}

TEST_F(FacebookManagerTests, TheCallbackMayDestroyTheManagerBetweenProfiles)
{
    Answer(ServiceKit::FacebookOutcome::kDone, ServiceKit::FacebookOutcome::kCancelled);
    TE::GameObject* holder = manager->GetGameObject();
    Recorder::s_Hook = [holder] { TE::Object::DestroyImmediate(holder); };
    manager->LogIn(Call("in"));
    manager->LogIn(Call("in"));
    Records();
    EXPECT_FALSE(Alive(holder));
    EXPECT_EQ((Strings{"in", "in"}), Take()) << "the second profile still completes";
    EXPECT_EQ(Strings{}, Errors());
}

TEST_F(FacebookManagerTests, AFailedLoginCallsNothingAndChangesNothing)
{
    for (ServiceKit::FacebookOutcome outcome : {ServiceKit::FacebookOutcome::kCancelled, ServiceKit::FacebookOutcome::kError})
    {
        Answer(outcome, ServiceKit::FacebookOutcome::kCancelled);
        const std::string before = Stored(GameNames::kPrefSaveRoot);
        manager->LogIn(Call("in"));
        const Strings records = Records();
        EXPECT_EQ(1u, records.size()) << ::testing::PrintToString(records);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ("", UserId());
        EXPECT_EQ(before, Stored(GameNames::kPrefSaveRoot));
    }
    EXPECT_EQ(Strings{}, Errors());
}

TEST_F(FacebookManagerTests, AnUnreadableProfileIsLoggedOnceAndCallsNothing)
{
    for (const char* text : {"not json", "[1,2]", ""})
    {
        SCOPED_TRACE(text);
        ClearLog();
        AppData::SetUserId(Text(""));
        Answer(ServiceKit::FacebookOutcome::kDone, ServiceKit::FacebookOutcome::kCancelled, text);
        manager->LogIn(Call("in"));
        Records();
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ("test-facebook-user", UserId()) << "the id is saved before the profile";
        const Strings errors = Errors();
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(0u, errors[0].find(GameNames::kLogFacebookProfileFailed)) << errors[0];
    }
}

TEST_F(FacebookManagerTests, SharesCallBackOnlyWhenPosted)
{
    using ServiceKit::FacebookOutcome;
    struct Case
    {
        FacebookOutcome outcome;
        bool shared;
    };
    for (const Case& c : {Case{FacebookOutcome::kCancelled, false}, Case{FacebookOutcome::kError, false}, Case{FacebookOutcome::kDone, true}})
    {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        Answer(FacebookOutcome::kCancelled, c.outcome);
        manager->ShareLink(Text("https://example.org/game?x=1"), Text("Title"), Text("Words"), Call("link"));
        manager->FeedShare(Text("friend-1"), Call("feed"));
        const Strings records = Records();
        EXPECT_EQ((Strings{"Facebook shareLink https://example.org/game?x=1 title=Title description=Words",
                           "Facebook feedShare to=friend-1 link= name= caption= description= picture="}),
                  records);
        EXPECT_EQ(c.shared ? (Strings{"link", "feed"}) : Strings{}, Take());
    }
    EXPECT_EQ(Strings{}, Errors());
}

TEST_F(FacebookManagerTests, AShareAddressThatIsNoAbsoluteAddressRaises)
{
    for (const char* address : {"not an address", "", "/relative/path", "http://"})
    {
        SCOPED_TRACE(address);
        const std::string raised = Raised([this, address] { manager->ShareLink(Text(address), Text("t"), Text("d"), Call("link")); });
        EXPECT_EQ(0u, raised.find("System.UriFormatException")) << raised;
    }
    EXPECT_EQ(0u, Raised([this] { manager->ShareLink(nullptr, Text("t"), Text("d"), nullptr); }).find("System.ArgumentNullException"));
    EXPECT_TRUE(Records().empty()) << "nothing asked";
}

// --- the rating prompt ------------------------------------------------------------------------

TEST_F(FacebookManagerTests, AskingForARatingLogsOnceAndRequestsAReview)
{
    SKStoreReviewController::ResetRequestCount();
    ClearLog();
    Game::StoreReview::Ask();
    EXPECT_EQ(Strings{std::string("log: ") + GameNames::kLogStoreReviewAsk}, Logged());
    EXPECT_EQ(1u, SKStoreReviewController::GetRequestCount());
    EXPECT_EQ(Strings{"StoreKit requestReview"}, ServiceKit::TakeServiceRecords());
}
} // namespace SocialServicesTest
