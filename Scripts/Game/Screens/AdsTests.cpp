// The advertising service over the ad clients' stand-ins: what Init asks of both networks, the
// placement countdowns, the fallback to the engine ads client, the next interstitial at once,
// the weighted rewarded rotation and its refill, the reward callbacks, the banner rules and the
// board's banner entry, the switches, the configuration's lists, a failed load not retried, the
// engine client's results and the pause while it shows.
#include "Scripts/Game/Screens/Ads.h"

#include "Platform/ServiceKit/EngineAdsClient.h"
#include "Platform/ServiceKit/MobileAdsClient.h"
#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Services/Vendor/MobileAds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace AdsTest
{
using namespace GameTest;
using namespace Game;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

// The two mobile records end in the unit ids that SetUp assigns ("inter" and "reward"), so these
// strings and those ids change together.
constexpr char kShowInterstitial[] = "MobileAds show interstitial inter";
constexpr char kShowRewarded[] = "MobileAds show rewarded reward";
constexpr char kEngineInterstitial[] = "EngineAds show default";
constexpr char kEngineRewarded[] = "EngineAds show rewardedVideo withResult";

// One object carries both networks and the controller, with all three switches on. The lists of
// placements, rewarded networks and banner rules are left to each test, which fills the ones it
// needs before Init or Start and then reads them from index 0.
class AdsTests : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The clients' state, the queued answers and the records are shared by the whole process,
        // so whatever an earlier test left is dropped before recording starts.
        ServiceKit::ResetServiceClients();
        ServiceKit::DropServiceAnswers();
        ServiceKit::KeepServiceRecords(true);
        TE::GameObject* services = NewObject("Services");
        mobile = services->AddComponent<AdMobService>();
        auto* ids = static_cast<AdUnitIds*>(AdUnitIds::StaticClass()->NewObject());
        ids->appId = Text("app");
        ids->bannerId = Text("banner");
        ids->interstitialId = Text("inter");
        ids->rewardedId = Text("reward");
        Collector::StoreReference(&mobile->iosIds, ids);
        engine = services->AddComponent<EngineAdsService>();
        Collector::StoreReference(&engine->gameId, Text("game"));
        controller = services->AddComponent<AdsController>();
        // With everything on, a test that sees nothing shown can put it down to counts, rules or
        // loads; only the switches test and the configuration test replace these values.
        controller->switches->bannerRulesOn = controller->switches->placementsOn = controller->switches->rewardedOn = true;
    }
    void TearDown() override
    {
        // Undoes what would outlive the fixture: answers still queued, recording, client state,
        // the callbacks in the board links and the time scale, which the pause test changes.
        ServiceKit::DropServiceAnswers();
        ServiceKit::KeepServiceRecords(false);
        ServiceKit::ResetServiceClients();
        GetBoardLinks() = BoardLinks{};
        TE::Time::SetTimeScale(1.0f);
        GameFixture::TearDown();
    }

    // Init, its loads delivered, its records and log forgotten.
    void Start()
    {
        // Tests that examine Init's own requests or log lines call Init themselves, since both are
        // thrown away here.
        controller->Init();
        Pump();
        ServiceKit::TakeServiceRecords();
        ClearLog();
    }
    void Pump()
    {
        // Two passes, because an answer can make a service ask for something new: a closed
        // rewarded ad requests its successor, and the second pass delivers that load.
        ServiceKit::DrainServiceAnswers();
        ServiceKit::DrainServiceAnswers();
    }
    // Edits a copy of the current profile and stores it whole, so settings made earlier in the
    // same test stay in force.
    static void SetProfile(const std::function<void(ServiceKit::ServiceClientsProfile&)>& change)
    {
        ServiceKit::ServiceClientsProfile profile = ServiceKit::GetServiceClientsProfile();
        change(profile);
        ServiceKit::SetServiceClientsProfile(profile);
    }
    // Appends a counter for the placement "p" and replaces nothing, so a test that tries several
    // counts clears the list first.
    void SetPlacement(int32_t count)
    {
        controller->placementCounters->Add(PlacementCounter::New(Text("p"), count));
    }
    // The count is how many shows the network gets in one round of the rotation; the order decides
    // which network comes first.
    void AddNetwork(const char* name, int32_t count, int32_t order)
    {
        controller->rewardedNetworks->Add(RewardedNetwork::New(Text(name), count, order));
    }
    void AddRule(const char* key, bool show)
    {
        auto* rule = static_cast<BannerRule*>(BannerRule::StaticClass()->NewObject());
        Collector::StoreReference(&rule->screenKey, Text(key));
        rule->showBanner = show;
        controller->bannerRules->Add(rule);
    }
    // Keeps the records of either client that contain " show " with its spaces, which leaves out
    // loads, creations and hides.
    static Strings Shows(const Strings& records)
    {
        Strings shows;
        for (const std::string& record : records)
            if (record.find(" show ") != std::string::npos)
                shows.push_back(record);
        return shows;
    }
    // Each line is cut to start at "Ads: ", so a prefix in front of the message does not matter to
    // the comparisons, and lines from elsewhere are skipped.
    Strings AdsLines() const
    {
        Strings lines;
        for (const std::string& line : Logged())
            if (line.find("Ads: ") != std::string::npos)
                lines.push_back(line.substr(line.find("Ads: ")));
        return lines;
    }

    AdMobService* mobile = nullptr;
    EngineAdsService* engine = nullptr;
    AdsController* controller = nullptr;
};

// The records are compared before any answer is delivered, so all nine requests must come from
// Init itself and in exactly this order. Only the rewarded load names test devices; the other two
// send an empty list.
TEST_F(AdsTests, InitSetsUpBothNetworksAndLoadsEveryAd)
{
    controller->Init();
    const std::string request = "keywords=game childDirected=1 birthday=1985-01-01 gender=0 extras=contentRating:everyone";
    EXPECT_EQ(ServiceKit::TakeServiceRecords(), (Strings{
                                                    "MobileAds setPauseOnBackground 0",
                                                    "MobileAds initialize app",
                                                    "MobileAds createRewarded reward",
                                                    "MobileAds load rewarded reward testDevices=test-device-simulator,test-device-phone " + request,
                                                    "MobileAds createBanner banner size=smart position=1",
                                                    "MobileAds load banner banner testDevices= " + request,
                                                    "MobileAds createInterstitial inter",
                                                    "MobileAds load interstitial inter testDevices= " + request,
                                                    "EngineAds initialize game testMode=1",
                                                }));
    // Taking the records above emptied them, so the single hide found below was caused by the
    // delivered loads and not by Init's own calls.
    Pump();
    EXPECT_TRUE(mobile->IsInterstitialLoaded());
    EXPECT_TRUE(mobile->IsRewardedLoaded());
    EXPECT_EQ(ServiceKit::TakeServiceRecords(), (Strings{"MobileAds hide banner banner"})) << "a loaded banner stays hidden";
    EXPECT_EQ(Errors(), Strings{});
}

// A placement counts down and shows on reaching zero, then restarts. From 3 it goes 2, 1, 0 and
// shows on the third count, then again on the sixth and ninth; from 1 it shows each time. A start
// of -1 never shows and is still -1 after nine counts.
TEST_F(AdsTests, APlacementShowsOnEveryNthCount)
{
    struct Case
    {
        int32_t start;
        // The counts, numbered from 1 to 9, on which a show is expected.
        std::vector<int> showingCounts;
    };
    for (const Case& c : {Case{1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{-1, {}}, Case{3, {3, 6, 9}}})
    {
        SCOPED_TRACE(c.start);
        // The cases share one controller, so the previous counter goes first. The new one is in
        // place before Start so that a restart finds this case's count and not the last one's.
        controller->placementCounters->Clear();
        SetPlacement(c.start);
        Start();
        std::vector<int> showing;
        for (int count = 1; count <= 9; ++count)
        {
            controller->CountPlacement(Text("p"));
            if (!Shows(ServiceKit::TakeServiceRecords()).empty())
                showing.push_back(count);
            // Delivers the load of the interstitial requested by the show, so the next one is
            // ready for a later count.
            Pump();
        }
        EXPECT_EQ(showing, c.showingCounts);
        EXPECT_EQ((*controller->placementCounters)[0]->count, c.start) << "restarted from the pristine count";
    }
}

TEST_F(AdsTests, TheEngineClientShowsTheInterstitialTheMobileNetworkHasNot)
{
    // Set before Start, so that the load made by Init already fails and the mobile network has no
    // interstitial when the placement comes due.
    SetProfile([](auto& profile) { profile.mobileAds.loadErrors["inter"] = "No fill"; });
    SetPlacement(1);
    Start();
    controller->CountPlacement(Text("p"));
    EXPECT_EQ(Shows(ServiceKit::TakeServiceRecords()), Strings{kEngineInterstitial});
    // The number logged is the restored count, not the zero that was reached. Start cleared the
    // log after the failed load, so nothing about that appears here.
    EXPECT_EQ(AdsLines(), (Strings{"Ads: placement restarts p -> 1"}));
}

// There is no Pump between the show and the check: the old ad is destroyed and the next one
// created and requested inside ShowInterstitial, without waiting for the shown one to close.
TEST_F(AdsTests, AShownInterstitialRequestsTheNextAtOnce)
{
    Start();
    mobile->ShowInterstitial();
    const Strings records = ServiceKit::TakeServiceRecords();
    // Stops the test here if there are fewer records, since the lines below read the first four.
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(Strings(records.begin(), records.begin() + 3),
              (Strings{kShowInterstitial, "MobileAds destroy interstitial inter", "MobileAds createInterstitial inter"}));
    // Compares only the beginning of the record; the rest is the request's details, which the Init
    // test checks in full.
    EXPECT_EQ(records[3].rfind("MobileAds load interstitial inter", 0), 0u) << records[3];
}

// Counts of 2 and 1 give mobile, mobile, engine. The third show brings the last count to zero and
// both are refilled at once, so the counts already read 2 and 1 again before a fourth show is
// asked for.
TEST_F(AdsTests, TheRewardedRotationFollowsItsCountsAndRefills)
{
    AddNetwork(GameNames::kNetworkMobileAds, 2, 0);
    AddNetwork(GameNames::kNetworkEngineAds, 1, 1);
    Start();
    Strings shows;
    for (int i = 0; i < 3; ++i)
    {
        controller->ShowRewarded(i);
        // Delivers the close and the load that follows it; the mobile network needs a new rewarded
        // ad before its second turn.
        Pump();
        for (const std::string& show : Shows(ServiceKit::TakeServiceRecords()))
            shows.push_back(show);
    }
    EXPECT_EQ(shows, (Strings{kShowRewarded, kShowRewarded, kEngineRewarded}));
    EXPECT_EQ((*controller->rewardedNetworks)[0]->count, 2);
    EXPECT_EQ((*controller->rewardedNetworks)[1]->count, 1);
    Strings lines = AdsLines();
    // Only the rotation's lines are compared, so other messages logged by the services during the
    // shows do not matter.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("rotation") == std::string::npos; }), lines.end());
    EXPECT_EQ(lines, (Strings{"Ads: rewarded rotation spent MobileAds -> 1", "Ads: rewarded rotation spent MobileAds -> 0",
                              "Ads: rewarded rotation spent EngineAds -> 0", "Ads: rewarded rotation refilled MobileAds -> 2",
                              "Ads: rewarded rotation refilled EngineAds -> 1"}));

    // An unknown network shows nothing but spends its count.
    controller->rewardedNetworks->Clear();
    // Starting at 2 leaves 1 after the spend. A single count would reach zero, where the rotation
    // refills, and the spend would be harder to see.
    AddNetwork("Elsewhere", 2, 0);
    controller->ShowRewarded(5);
    EXPECT_EQ(Shows(ServiceKit::TakeServiceRecords()), Strings{});
    EXPECT_EQ((*controller->rewardedNetworks)[0]->count, 1);
}

// After a watched ad the earned callback gets the value passed to ShowRewarded and the close gets
// -1. An ad closed early reports only the close, and that carries the value itself: "closed 7".
TEST_F(AdsTests, ARewardedAdReportsEarnedThenClosedOrClosedAloneAndReloads)
{
    // Nine shows are far more than the two made here, so no refill takes part in this test.
    AddNetwork(GameNames::kNetworkMobileAds, 9, 0);
    Start();
    Collector::StoreReference(&controller->onRewardEarned, Bind<AdsController::RewardCallback>(Recorder::New("earned"), "Value", 1));
    Collector::StoreReference(&controller->onRewardClosed, Bind<AdsController::RewardCallback>(Recorder::New("closed"), "Value", 1));
    // Empties the recorder, so the loop compares only what the shows report.
    Take();
    for (bool watched : {true, false})
    {
        SCOPED_TRACE(watched);
        SetProfile([watched](auto& profile) { profile.mobileAds.rewardedWatched = watched; });
        controller->ShowRewarded(7);
        Pump();
        EXPECT_EQ(Take(), watched ? (Strings{"earned 7", "closed -1"}) : (Strings{"closed 7"}));
        const Strings records = ServiceKit::TakeServiceRecords();
        EXPECT_NE(std::find(records.begin(), records.end(), "MobileAds createRewarded reward"), records.end()) << "a new one after the close";
        EXPECT_TRUE(mobile->IsRewardedLoaded());
    }
}

// An empty key, an unknown key and a rule that says no all leave the banner hidden. Visibility is
// asked of the client by the banner's handle, so the test checks the resulting state and not the
// calls that led to it.
TEST_F(AdsTests, TheBannerShowsOnlyForAShowingRule)
{
    AddRule("hidden", false);
    AddRule(GameNames::kBannerKeyBoard, true);
    Start();
    struct Case
    {
        const char* key;
        bool shown;
    };
    for (const Case& c : {Case{"", false}, Case{"unknown", false}, Case{"hidden", false}, Case{GameNames::kBannerKeyBoard, true}})
    {
        controller->UpdateBanner(Text(c.key));
        EXPECT_EQ(ServiceKit::MobileAdsIsVisible(static_cast<uint64_t>(mobile->banner->handle)), c.shown) << c.key;
    }
    // The last case left the banner visible, so this also proves that a null key hides a banner
    // already showing.
    controller->UpdateBanner(nullptr);
    EXPECT_FALSE(ServiceKit::MobileAdsIsVisible(static_cast<uint64_t>(mobile->banner->handle)));
    // The banner is hidden at this point, so seeing it again proves that the call through the
    // board links arrived.
    LinkUpdateBanner();
    EXPECT_TRUE(ServiceKit::MobileAdsIsVisible(static_cast<uint64_t>(mobile->banner->handle))) << "the board's entry asks with its key";
}

// The switches go off only after Start, so ads are loaded and each list has an entry that would
// act: the placement is one count from showing and the rule shows the banner. No request is made
// and both counts stay at 1.
TEST_F(AdsTests, SwitchesOffCountShowAndRotateNothing)
{
    SetPlacement(1);
    AddNetwork(GameNames::kNetworkMobileAds, 1, 0);
    AddRule(GameNames::kBannerKeyBoard, true);
    Start();
    controller->switches->bannerRulesOn = controller->switches->placementsOn = controller->switches->rewardedOn = false;
    controller->CountPlacement(Text("p"));
    controller->ShowRewarded(1);
    controller->UpdateBanner(Text(GameNames::kBannerKeyBoard));
    EXPECT_EQ(ServiceKit::TakeServiceRecords(), Strings{});
    EXPECT_EQ((*controller->placementCounters)[0]->count, 1);
    EXPECT_EQ((*controller->rewardedNetworks)[0]->count, 1);
}

// Entries c1, a0, d1, b0 become a, b, c, d: c stays ahead of d and a ahead of b because sorting
// keeps the given order among equals. The controller takes over the configuration's own objects,
// while the pristine list gets copies that counting does not touch.
TEST_F(AdsTests, AConfigurationsListsBecomeTheLiveOnesSortedStably)
{
    Start();
    auto* config = static_cast<GameConfig*>(GameConfig::StaticClass()->NewObject());
    Collector::StoreReference(&config->switches, static_cast<AdsSwitches*>(AdsSwitches::StaticClass()->NewObject()));
    // The configuration's switches replace those from SetUp, so without this the CountPlacement
    // below would count nothing and the 2 would not drop to 1.
    config->switches->placementsOn = true;
    Collector::StoreReference(&config->placements, Tarnix::List<PlacementCounter*>::New());
    config->placements->Add(PlacementCounter::New(Text("p"), 2));
    Collector::StoreReference(&config->rewardedNetworks, Tarnix::List<RewardedNetwork*>::New());
    for (auto [name, order] : {std::pair{"c", 1}, std::pair{"a", 0}, std::pair{"d", 1}, std::pair{"b", 0}})
        config->rewardedNetworks->Add(RewardedNetwork::New(Text(name), 1, order));
    controller->ApplyConfig(config);
    Strings order;
    for (int32_t i = 0; i < controller->rewardedNetworks->Count(); ++i)
        order.push_back(Utf8((*controller->rewardedNetworks)[i]->network));
    EXPECT_EQ(order, (Strings{"a", "b", "c", "d"})) << "equal orders keep the configuration's order";
    EXPECT_EQ(controller->placementCounters, config->placements);
    EXPECT_EQ(controller->switches, config->switches);
    EXPECT_NE((*controller->initialPlacementCounters)[0], (*config->placements)[0]) << "the pristine list holds copies";
    controller->CountPlacement(Text("p"));
    EXPECT_EQ((*config->placements)[0]->count, 1) << "the live records are the configuration's";
    EXPECT_EQ(controller->bannerRules->Count(), 0) << "no rules in the configuration: none";
}

// The rule wants the banner shown, the update asks for it after the failure and frames pass, yet
// the load made by Init remains the only one.
TEST_F(AdsTests, AFailedBannerLoadIsNotRetried)
{
    SetProfile([](auto& profile) { profile.mobileAds.loadErrors["banner"] = "No fill"; });
    AddRule(GameNames::kBannerKeyBoard, true);
    // Init is called directly, because Start would discard the load record and the failure message
    // checked at the end.
    controller->Init();
    Pump();
    controller->UpdateBanner(Text(GameNames::kBannerKeyBoard));
    Frames(3);
    Pump();
    const Strings records = ServiceKit::TakeServiceRecords();
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const std::string& r) { return r.rfind("MobileAds load banner", 0) == 0; }), 1);
    const Strings lines = AdsLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Ads: banner failed to load: No fill"), lines.end());
}

// Result 2 reports the reward and 1 the close, each with the value passed in; unlike the mobile
// network, no separate close follows a reward. Results 0 and 7 call neither callback, and just one
// failure line is logged for all four.
TEST_F(AdsTests, TheEngineClientsResultsMapToTheCallbacks)
{
    Start();
    Collector::StoreReference(&controller->onRewardEarned, Bind<AdsController::RewardCallback>(Recorder::New("earned"), "Value", 1));
    Collector::StoreReference(&controller->onRewardClosed, Bind<AdsController::RewardCallback>(Recorder::New("closed"), "Value", 1));
    Take();
    for (int result : {2, 1, 0, 7})
    {
        SetProfile([result](auto& profile) { profile.engineAds.showResult = result; });
        // Asks the engine service directly, so the controller's rotation has no part in which
        // client shows.
        engine->ShowRewarded(4);
        Pump();
    }
    EXPECT_EQ(Take(), (Strings{"earned 4", "closed 4"}));
    EXPECT_EQ(AdsLines(), (Strings{"Ads: the engine ads client failed to show"}));
}

TEST_F(AdsTests, TimeStandsStillWhileTheEngineClientShows)
{
    Start();
    // A scale other than 1 shows that the pause gives back the value it found and not a fixed
    // normal speed.
    TE::Time::SetTimeScale(0.5f);
    // Starts a show on the client alone; its answer stays queued, and the ad counts as showing,
    // until Pump delivers it.
    ServiceKit::EngineAdsShow({}, nullptr);
    engine->StartCoroutine(engine->PauseWhileShowing());
    Frame();
    EXPECT_EQ(TE::Time::GetTimeScale(), 0.0f);
    Frame();
    EXPECT_EQ(TE::Time::GetTimeScale(), 0.0f) << "still showing";
    Pump();
    // The coroutine notices the end of the show only on its next step, so one more frame is needed
    // before the scale returns.
    Frame();
    EXPECT_EQ(TE::Time::GetTimeScale(), 0.5f);
}
} // namespace AdsTest
