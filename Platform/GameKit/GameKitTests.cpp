// The GameKit stand-in over its profile: the framework loads only with one; sign-in's three
// outcomes (the handler on the "GameKit" thread, the sign-in view presented and answered); reports
// that change what loads answer; per-call failures and delays; the Game Center view; every call
// recorded through ServiceKit; the profile's refusals.
#include "Platform/GameKit/GKAchievement.h"
#include "Platform/GameKit/GKAchievementDescription.h"
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/GameKit/GKLeaderboard.h"
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GKPlayer.h"
#include "Platform/GameKit/GKScore.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/ServiceKit/ServiceAnswers.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Platform/UIKit/UIImage.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The thread's name as the system holds it, which lets a test tell the completion thread
// ("GameKit") from its own. A name that can't be read comes back as an empty text, because the
// buffer starts zeroed.
std::string ThreadName()
{
    // Linux keeps a thread name to 15 characters and the ending zero; pthread_getname_np fails on
    // a buffer shorter than 16.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// The profile, the scripted answers and the service records belong to the process, not to a test,
// so each test starts with an emptied record list and ends by taking down what it set. Tests build
// on Load, then mostly start calls and wait with WaitForGameKitCompletions before they read what
// the handlers wrote.
class GameKitTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServiceKit::KeepServiceRecords(true);
        // The result is dropped on purpose: taking the records empties the list, and the tests
        // compare whole lists that begin with "GameKit load".
        ServiceKit::TakeServiceRecords();
    }
    void TearDown() override
    {
        GameKitHostReset();
        ClearGameKitProfile();
        ServiceKit::DropServiceAnswers();
        ServiceKit::KeepServiceRecords(false);
        ServiceKit::ClearServiceAnswers();
    }
    // A profile from JSON, set and the framework loaded.
    void Load(const std::string& json)
    {
        GameKitProfile profile;
        std::string error;
        // A failed ASSERT leaves this helper alone, not the test that called it: the test would go
        // on with no profile set.
        ASSERT_TRUE(ParseGameKitProfile(json, profile, error)) << error;
        SetGameKitProfile(profile);
        ASSERT_TRUE(GameKitLoadFramework(kGameKitFrameworkPath));
    }

    // What the sign-in handler was told, one text a call. The handler writes it from the
    // completion thread, hence the lock; the tests read it without the lock after they have waited
    // for the completions. A view kept here holds a reference that the test must release.
    struct Outcome
    {
        std::mutex lock;
        std::vector<std::string> calls;
        UIViewController* view = nullptr;
    };
    // Sets the handler and waits for its first call. The handler holds outcome by reference and
    // can run again after this returns (a view-first sign-in does that), so outcome has to outlive
    // the last call.
    void Authenticate(Outcome& outcome)
    {
        GKLocalPlayer::localPlayer()->setAuthenticateHandler([&outcome](UIViewController* view, NSError* error) {
            std::lock_guard<std::mutex> guard(outcome.lock);
            if (view != nullptr)
            {
                // The view is used after the handler has returned, when the test presents it, so
                // it needs a reference of its own.
                view->retain();
                outcome.view = view;
            }
            // The view is looked at before the error, so a call that brought both would read as
            // "view". A refusal with the error "The user cancelled." gives "error The user
            // cancelled. on GameKit".
            outcome.calls.push_back(std::string(view != nullptr ? "view" : error != nullptr ? "error " + error->localizedDescription() : "signed in") +
                                    " on " + ThreadName());
        });
        WaitForGameKitCompletions();
    }
};

TEST_F(GameKitTests, TheFrameworkLoadsOnlyWithAProfileAtItsPath)
{
    // SetUp sets no profile, so even the right path is refused here, and neither a class nor the
    // local player can be had.
    EXPECT_FALSE(GameKitLoadFramework(kGameKitFrameworkPath));
    EXPECT_FALSE(GameKitHasClass("GKLocalPlayer"));
    EXPECT_EQ(nullptr, GKLocalPlayer::localPlayer());
    SetGameKitProfile(GameKitProfile{});
    // With a profile set, the path still counts: another framework's is refused.
    EXPECT_FALSE(GameKitLoadFramework("/System/Library/Frameworks/Other.framework"));
    EXPECT_TRUE(GameKitLoadFramework(kGameKitFrameworkPath));
    for (const char* name : { "GKScore", "GKAchievement", "GKAchievementDescription", "GKLeaderboard", "GKPlayer", "GKGameCenterViewController", "GKLocalPlayer" })
        EXPECT_TRUE(GameKitHasClass(name)) << name;
    EXPECT_FALSE(GameKitHasClass("GKMatch"));
    EXPECT_NE(nullptr, GKLocalPlayer::localPlayer());
    // One record for three load attempts: the two that were refused leave none.
    EXPECT_EQ((std::vector<std::string>{ "GameKit load" }), ServiceKit::TakeServiceRecords());
}

TEST_F(GameKitTests, SignInOutcomesComeOnTheGameKitThread)
{
    Load(R"({"localPlayer": {"signIn": "signed-in", "alias": "Ann", "playerID": "G:1", "underage": true}})");
    GKLocalPlayer* player = GKLocalPlayer::localPlayer();
    // The profile says how signing in will go, not that it has happened; the player is
    // unauthenticated until the handler has been set and answered.
    EXPECT_FALSE(player->isAuthenticated());
    Outcome signedIn;
    Authenticate(signedIn);
    EXPECT_EQ((std::vector<std::string>{ "signed in on GameKit" }), signedIn.calls);
    EXPECT_TRUE(player->isAuthenticated());
    EXPECT_EQ(std::optional<std::string>("Ann"), player->alias());
    EXPECT_EQ("G:1", player->playerID());
    EXPECT_TRUE(player->isUnderage());
    EXPECT_EQ((std::vector<std::string>{ "GameKit load", "GameKit authenticate", "GameKit sign-in signed-in G:1" }), ServiceKit::TakeServiceRecords());

    // A second sign-in in the same test: the host state is reset before the next profile goes in,
    // and the player must then end up unauthenticated although the first one signed in.
    GameKitHostReset();
    Load(R"({"localPlayer": {"signIn": "refused", "error": "The user cancelled.", "alias": null}})");
    Outcome refused;
    Authenticate(refused);
    EXPECT_EQ((std::vector<std::string>{ "error The user cancelled. on GameKit" }), refused.calls);
    EXPECT_FALSE(GKLocalPlayer::localPlayer()->isAuthenticated());
    // A null alias in the JSON reads as no alias, which differs from an empty text.
    EXPECT_EQ(std::nullopt, GKLocalPlayer::localPlayer()->alias());
}

TEST_F(GameKitTests, TheSignInViewIsPresentedThenTheHandlerRunsAgainSignedIn)
{
    Load(R"({"localPlayer": {"signIn": "view-first", "playerID": "G:7"}})");
    Outcome outcome;
    Authenticate(outcome);
    // An ASSERT, as is the next one, because the view is presented and released below and must be
    // there.
    ASSERT_EQ((std::vector<std::string>{ "view on GameKit" }), outcome.calls);
    ASSERT_NE(nullptr, outcome.view);
    EXPECT_FALSE(GKLocalPlayer::localPlayer()->isAuthenticated());
    UIViewController* root = new UIViewController();
    root->presentViewController(outcome.view, true, nullptr);
    EXPECT_EQ(outcome.view, root->presentedViewController());
    // The player signs in: the view goes on the main thread, the handler runs again.
    EXPECT_EQ(1u, ServiceKit::DrainServiceAnswers());
    EXPECT_EQ(nullptr, root->presentedViewController());
    // The drain took the view down, but the second handler call comes on the GameKit thread, so it
    // needs a wait of its own before outcome is read.
    WaitForGameKitCompletions();
    EXPECT_EQ((std::vector<std::string>{ "view on GameKit", "signed in on GameKit" }), outcome.calls);
    EXPECT_TRUE(GKLocalPlayer::localPlayer()->isAuthenticated());
    EXPECT_EQ((std::vector<std::string>{ "GameKit load", "GameKit authenticate", "GameKit present sign-in", "GameKit sign-in signed-in G:7" }),
              ServiceKit::TakeServiceRecords());
    // Gives back the reference the handler took in Authenticate.
    outcome.view->release();
    root->release();
}

TEST_F(GameKitTests, ReportedProgressIsWhatTheNextLoadAnswersAndAResetClearsIt)
{
    // "first" starts at 50, so that a later load giving one "first" at 100 shows the report
    // replaced the entry and did not add a second.
    Load(R"({"achievements": [{"identifier": "first", "percentComplete": 50}]})");
    GKAchievement* first = GKAchievement::initWithIdentifier("first");
    first->setPercentComplete(100.0);
    first->setShowsCompletionBanner(true);
    GKAchievement* second = GKAchievement::initWithIdentifier("second");
    second->setPercentComplete(12.5);
    std::vector<std::string> answers;
    // Two achievements go in one call and bring one answer, not one each.
    GKAchievement::reportAchievements({ first, second }, [&](NSError* error) { answers.push_back(error != nullptr ? "failed" : "reported on " + ThreadName()); });
    WaitForGameKitCompletions();
    std::vector<std::string> loaded;
    // Empties loaded, loads and waits, so that the list is complete when load returns and holds
    // nothing of an earlier load. The percentage is cut to a whole number: 12.5 reads as "second
    // 12".
    auto load = [&] {
        loaded.clear();
        GKAchievement::loadAchievementsWithCompletionHandler([&](const std::vector<GKAchievement*>& achievements, NSError*) {
            for (GKAchievement* achievement : achievements)
                loaded.push_back(achievement->identifier() + " " + std::to_string(int(achievement->percentComplete())));
        });
        WaitForGameKitCompletions();
    };
    load();
    EXPECT_EQ((std::vector<std::string>{ "reported on GameKit" }), answers);
    EXPECT_EQ((std::vector<std::string>{ "first 100", "second 12" }), loaded);
    // A call without a handler still has its effect: the next load comes back empty.
    GKAchievement::resetAchievementsWithCompletionHandler(nullptr);
    WaitForGameKitCompletions();
    load();
    EXPECT_TRUE(loaded.empty());
    // Each reported achievement has its own record, though both went in one call; the two loads
    // leave none.
    EXPECT_EQ((std::vector<std::string>{ "GameKit load", "GameKit reportAchievement first 100.0 banner=1", "GameKit reportAchievement second 12.5 banner=0",
                                         "GameKit resetAchievements" }),
              ServiceKit::TakeServiceRecords());
    first->release();
    second->release();
}

// The frame clock of a headless run: answers come in the main run loop's turn their delay ends,
// in due order, and have run when that turn goes on.
double s_ScriptedNow = 0.0;
// The achievement is reported first but is due at 0.5, the score second but due at 0.2, so the
// expected order can come from the due times and not from the order of the calls.
TEST_F(GameKitTests, DelaysRunOnTheMainRunLoopsClock)
{
    Load(R"({"localPlayer": {"playerID": "G:1"}, "calls": {"reportAchievements": {"delay": 0.5}, "reportScores": {"delay": 0.2}}})");
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    s_ScriptedNow = 0.0;
    // The clock is in place before the reports are made, so their delays count from scripted time
    // 0.0.
    loop.setClock([] { return s_ScriptedNow; });
    std::mutex lock;
    std::vector<std::string> answers;
    auto answer = [&](const char* what) {
        std::lock_guard<std::mutex> guard(lock);
        // std::to_string gives six decimals, which rounds away the error of adding 0.1 repeatedly;
        // the first three characters are kept, so 0.200000 reads as "0.2".
        answers.push_back(std::string(what) + " at " + std::to_string(s_ScriptedNow).substr(0, 3) + " on " + ThreadName());
    };
    GKAchievement* achievement = GKAchievement::initWithIdentifier("slow");
    GKAchievement::reportAchievements({ achievement }, [&](NSError*) { answer("achievement"); });
    GKScore* score = GKScore::initWithLeaderboardIdentifier("board");
    GKScore::reportScores({ score }, [&](NSError*) { answer("score"); });
    // Frames of 0.1 s; real time passes meanwhile, the scripted clock does not.
    for (int frame = 0; frame <= 6; ++frame)
    {
        // The turns run at 0.0, 0.1 and so on up to 0.6: the score falls due in the third and the
        // achievement in the sixth, with one more turn after it.
        loop.runTurn();
        // The first frame sleeps 300 ms, longer than the score's 0.2 s delay. Were the delay
        // measured in real time, the score would already be due in the next turn and read "0.1".
        std::this_thread::sleep_for(std::chrono::milliseconds(frame == 0 ? 300 : 1));
        s_ScriptedNow += 0.1;
    }
    // The clock is shared by the process and would stand still from here on; later tests wait out
    // their delays in real time.
    loop.setClock(nullptr);
    EXPECT_EQ((std::vector<std::string>{ "score at 0.2 on GameKit", "achievement at 0.5 on GameKit" }), answers);
    achievement->release();
    score->release();
}

TEST_F(GameKitTests, AFailedCallChangesNothingAndADelayedOneComesLater)
{
    Load(R"({"localPlayer": {"playerID": "G:1"}, "calls": {"reportScores": {"error": "No network."}, "reportAchievements": {"delay": 0.2}}})");
    GKScore* score = GKScore::initWithLeaderboardIdentifier("board");
    score->setValue(42);
    std::string answer;
    GKScore::reportScores({ score }, [&](NSError* error) { answer = error != nullptr ? error->localizedDescription() : "reported"; });
    WaitForGameKitCompletions();
    // The handler gets the text scripted for this call, and the profile, which began without
    // leaderboards, still has none: the score was not stored.
    EXPECT_EQ("No network.", answer);
    EXPECT_TRUE(GetGameKitProfile().leaderboards.empty());

    GKAchievement* achievement = GKAchievement::initWithIdentifier("late");
    // Taken before the call, so the whole delay lies inside the measured span. Just the lower
    // bound is checked, since a busy machine can make the wait longer.
    const auto start = std::chrono::steady_clock::now();
    bool reported = false;
    GKAchievement::reportAchievements({ achievement }, [&](NSError*) { reported = true; });
    WaitForGameKitCompletions();
    EXPECT_TRUE(reported);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    score->release();
    achievement->release();
}

// The player reports 20, then 5, then 4294967301. The 5 does not replace the 20, the last does,
// and the board is ranked anew: G:1 with 4294967301, G:2 with 30, G:3 with 10. G:2 thus moves from
// the rank 1 its JSON gave to rank 2.
TEST_F(GameKitTests, ScoresKeepTheBestOfEachPlayerRankedByValue)
{
    Load(R"({"localPlayer": {"playerID": "G:1"}, "leaderboards": [{"identifier": "board", "title": "Board",
             "scores": [{"playerID": "G:2", "value": 30, "rank": 1}, {"playerID": "G:3", "value": 10, "rank": 2}]}]})");
    Outcome outcome;
    Authenticate(outcome);
    // The last value is 2^32 + 5: cut to 32 bits anywhere on the way it would become 5 and lose to
    // the 20.
    for (int64_t value : { int64_t(20), int64_t(5), (int64_t(1) << 32) + 5 })
    {
        GKScore* score = GKScore::initWithLeaderboardIdentifier("board");
        // Nothing sets the player on a new score; it belongs to the local player from the start.
        EXPECT_EQ("G:1", score->playerID());
        score->setValue(value);
        GKScore::reportScores({ score }, nullptr);
        // Released before the completions are waited for, so the report has to work without the
        // caller's reference.
        score->release();
    }
    WaitForGameKitCompletions();
    const std::vector<GameKitScore> scores = GetGameKitProfile().leaderboards.at(0).scores;
    ASSERT_EQ(3u, scores.size());
    EXPECT_EQ("G:1", scores[0].playerID);
    EXPECT_EQ((int64_t(1) << 32) + 5, scores[0].value);
    EXPECT_EQ(1, scores[0].rank);
    EXPECT_EQ("G:2", scores[1].playerID);
    EXPECT_EQ(2, scores[1].rank);
    const std::vector<std::string> records = ServiceKit::TakeServiceRecords();
    EXPECT_EQ("GameKit reportScore board 4294967301", records.back());
}

// Notes each controller it is told of, as a plain pointer without a reference. It must stay alive
// until the view has finished, which here happens in the drain.
struct FinishRecorder : GKGameCenterControllerDelegate
{
    void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) override { finished.push_back(controller); }
    std::vector<GKGameCenterViewController*> finished;
};

TEST_F(GameKitTests, TheGameCenterViewIsRecordedAndFinishesOnTheMainThread)
{
    // An empty object is a valid profile: every field keeps its default.
    Load("{}");
    UIViewController* root = new UIViewController();
    FinishRecorder delegate;
    GKGameCenterViewController* view = new GKGameCenterViewController();
    EXPECT_TRUE(view->respondsToSelector("leaderboardIdentifier"));
    view->setGameCenterDelegate(&delegate);
    view->setViewState(GKGameCenterViewControllerState::Achievements);
    view->setLeaderboardIdentifier("board");
    view->setLeaderboardTimeScope(GKLeaderboardTimeScope::AllTime);
    root->presentViewController(view, true, nullptr);
    EXPECT_TRUE(delegate.finished.empty()) << "the delegate hears of it on the main thread's pump";
    // Exactly one answer is pending, the view's finish, and it runs inside this call on the test's
    // own thread.
    EXPECT_EQ(1u, ServiceKit::DrainServiceAnswers());
    EXPECT_EQ((std::vector<GKGameCenterViewController*>{ view }), delegate.finished);
    root->dismissViewControllerAnimated(true, nullptr);
    // The view's settings are recorded as the enums' numbers, at the moment it is presented;
    // dismissing it adds no record.
    EXPECT_EQ((std::vector<std::string>{ "GameKit load", "GameKit present view state=1 leaderboard=board timeScope=2" }), ServiceKit::TakeServiceRecords());
    view->release();
    root->release();
}

TEST_F(GameKitTests, AProfileComesFromTheAnswersAndABadOneIsRefused)
{
    std::string error;
    ASSERT_TRUE(ServiceKit::SetServiceAnswers(R"({"gamekit": {"localPlayer": {"playerID": "G:9"}}})", error)) << error;
    ASSERT_TRUE(LoadGameKitProfileFromAnswers(error)) << error;
    EXPECT_EQ("G:9", GetGameKitProfile().localPlayer.playerID);
    // Each row breaks one rule and names a part of the reason expected for it. A part is enough,
    // so the parser may put more around it, such as where in the profile the value stands.
    const std::pair<const char*, const char*> bad[] = {
        { "[]", "not a JSON object" },
        { R"({"localPlayer": 3})", "\"localPlayer\" must be an object" },
        { R"({"localPlayer": {"signIn": "maybe"}})", "\"signIn\" must be" },
        { R"({"localPlayer": {"alias": 5}})", "\"alias\" must be a text or null" },
        { R"({"achievements": [{"identifier": "a", "percentComplete": 101}]})", "\"percentComplete\" must be a number from 0 to 100" },
        { R"({"achievements": {}})", "\"achievements\" must be an array of objects" },
        { R"({"leaderboards": [{"scores": [{"value": 1.5}]}]})", "\"value\" must be a whole number" },
        { R"({"calls": {"reportScores": {"delay": -1}}})", "\"delay\" must be a number from 0 to 60" },
    };
    for (const auto& [json, reason] : bad)
    {
        // A new profile for each row, so that nothing read from an earlier row carries over.
        GameKitProfile profile;
        EXPECT_FALSE(ParseGameKitProfile(json, profile, error)) << json;
        EXPECT_NE(std::string::npos, error.find(reason)) << json << ": " << error;
    }
    // The text is well-formed JSON, so the answers reader takes it; the wrong type of "underage"
    // comes out when the section is read as a profile.
    ASSERT_TRUE(ServiceKit::SetServiceAnswers(R"({"gamekit": {"localPlayer": {"underage": "no"}}})", error));
    // The profile with G:9 from the start of the test is still set. Without this the last check
    // would find that one and fail.
    ClearGameKitProfile();
    EXPECT_FALSE(LoadGameKitProfileFromAnswers(error));
    EXPECT_FALSE(HasGameKitProfile()) << "a refused section sets nothing";
}
TEST_F(GameKitTests, PlayersLoadByIDWithTheirAliasFriendshipAndPhoto)
{
    Load(R"({"localPlayer": {"playerID": "G:1"}, "friendsAPI": "identifiers",
             "players": [{"playerID": "G:2", "alias": "Bo", "friend": true, "photoFails": true},
                         {"playerID": "G:3", "alias": null}]})");
    std::vector<std::string> seen;
    // G:3 is asked for before G:2, against the profile's order, and G:9 is in no list. The unknown
    // ID is not an error: the handler gets two players and a null error.
    GKPlayer::loadPlayersForIdentifiers({ "G:3", "G:9", "G:2" }, [&](const std::vector<GKPlayer*>& players, NSError* error) {
        EXPECT_EQ(nullptr, error);
        for (GKPlayer* player : players)
            seen.push_back(player->playerID() + " " + player->alias().value_or("(none)") + (player->isFriend() ? " friend" : ""));
    });
    WaitForGameKitCompletions();
    EXPECT_EQ((std::vector<std::string>{ "G:3 (none)", "G:2 Bo friend" }), seen) << "in the order asked; unknown IDs left out";

    GKLocalPlayer* local = GKLocalPlayer::localPlayer();
    // "friendsAPI" decides which of the two friend calls the local player claims to have, so code
    // that asks first takes the path of the older or the newer GameKit.
    EXPECT_FALSE(local->respondsToSelector("loadFriendPlayersWithCompletionHandler:"));
    EXPECT_TRUE(local->respondsToSelector("loadFriendsWithCompletionHandler:"));
    std::vector<std::string> friends;
    local->loadFriendsWithCompletionHandler([&](const std::vector<std::string>& ids, NSError*) { friends = ids; });
    WaitForGameKitCompletions();
    // G:3 has no "friend" entry, which counts as not a friend.
    EXPECT_EQ((std::vector<std::string>{ "G:2" }), friends);

    std::string photoAnswer;
    // The player made here is the test's to release, unlike those handed to a completion handler,
    // which the test does not release.
    GKPlayer* bo = GKPlayer::playerWithID("G:2");
    bo->loadPhotoForSize(0, [&](UIImage* image, NSError* error) { photoAnswer = error != nullptr ? "error" : image != nullptr ? "photo" : "none"; });
    WaitForGameKitCompletions();
    // photoFails brings an error even though the profile names no photo file for this player;
    // without it "none" would be the answer to expect.
    EXPECT_EQ("error", photoAnswer);
    bo->release();
}

TEST_F(GameKitTests, TheNewerAPIGivesFriendPlayers)
{
    // Without "friendsAPI" the newer call is the one offered, the reverse of the test above. G:3,
    // no friend, is left out, and the others keep the profile's order.
    Load(R"({"players": [{"playerID": "G:2", "friend": true}, {"playerID": "G:3"}, {"playerID": "G:4", "friend": true}]})");
    GKLocalPlayer* local = GKLocalPlayer::localPlayer();
    EXPECT_TRUE(local->respondsToSelector("loadFriendPlayersWithCompletionHandler:"));
    EXPECT_FALSE(local->respondsToSelector("loadFriendsWithCompletionHandler:"));
    std::vector<std::string> friends;
    local->loadFriendPlayersWithCompletionHandler([&](const std::vector<GKPlayer*>& players, NSError*) {
        for (GKPlayer* player : players)
            friends.push_back(player->playerID());
    });
    WaitForGameKitCompletions();
    EXPECT_EQ((std::vector<std::string>{ "G:2", "G:4" }), friends);
}

TEST_F(GameKitTests, DescriptionsLoadWithTheirImagesOneOfWhichFails)
{
    Load(R"({"descriptions": [{"identifier": "a", "title": "A", "achievedDescription": "done", "unachievedDescription": "not yet",
                               "maximumPoints": 10, "hidden": true},
                              {"identifier": "b", "imageFails": true}]})");
    std::vector<GKAchievementDescription*> kept;
    GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler([&](const std::vector<GKAchievementDescription*>& descriptions, NSError*) {
        for (GKAchievementDescription* description : descriptions)
        {
            // The descriptions are read and asked for their images after the handler has returned,
            // so each needs a reference; the loop at the end gives them back.
            description->retain();
            kept.push_back(description);
        }
    });
    WaitForGameKitCompletions();
    ASSERT_EQ(2u, kept.size());
    EXPECT_EQ("A", kept[0]->title());
    EXPECT_EQ("done", kept[0]->achievedDescription());
    EXPECT_EQ("not yet", kept[0]->unachievedDescription());
    EXPECT_EQ(10, kept[0]->maximumPoints());
    EXPECT_TRUE(kept[0]->isHidden());
    std::vector<std::string> images;
    // Both image loads are started before the wait, and their answers are expected in the order of
    // the calls.
    for (GKAchievementDescription* description : kept)
        description->loadImageWithCompletionHandler([&images, description](UIImage*, NSError* error) {
            images.push_back(description->identifier() + (error != nullptr ? " failed" : " loaded"));
        });
    WaitForGameKitCompletions();
    // "a" names no image file, yet reads as loaded: the handler here looks at the error alone, and
    // a missing image is not one.
    EXPECT_EQ((std::vector<std::string>{ "a loaded", "b failed" }), images);
    for (GKAchievementDescription* description : kept)
        description->release();
}

TEST_F(GameKitTests, ALeaderboardLoadsItsRangeOfTheChosenPlayers)
{
    // The loads wait a moment, so that they are seen loading.
    Load(R"({"localPlayer": {"playerID": "G:1"}, "players": [{"playerID": "G:2", "friend": true}, {"playerID": "G:3"}], "calls": {"loadScores": {"delay": 0.3}},
             "leaderboards": [{"identifier": "board", "title": "Best", "scores": [
               {"playerID": "G:3", "value": 50, "date": 1700000000}, {"playerID": "G:2", "value": 40}, {"playerID": "G:1", "value": 30}]}]})");
    Outcome outcome;
    Authenticate(outcome);
    // Loads one board and gives a text per score: rank, player, value. The board must say it is
    // loading between the call and its answer and not before or after; the 0.3 s delay keeps the
    // middle check from racing the completion.
    auto load = [](GKLeaderboard* board) {
        std::vector<std::string> seen;
        EXPECT_FALSE(board->isLoading());
        board->loadScoresWithCompletionHandler([&](const std::vector<GKScore*>& scores, NSError* error) {
            EXPECT_EQ(nullptr, error);
            for (GKScore* score : scores)
                seen.push_back(std::to_string(score->rank()) + " " + score->playerID() + " " + score->formattedValue());
        });
        EXPECT_TRUE(board->isLoading());
        // seen is a local that the handler writes by reference, so the answer must have come
        // before this returns.
        WaitForGameKitCompletions();
        EXPECT_FALSE(board->isLoading());
        return seen;
    };
    GKLeaderboard* all = GKLeaderboard::init();
    all->setIdentifier("board");
    // The range is a first rank, counted from 1, and a length. From rank 2 on, five are asked for,
    // but the board has three scores, so ranks 2 and 3 come back.
    all->setRange(NSRange{ 2, 5 });
    EXPECT_EQ((std::vector<std::string>{ "2 G:2 40", "3 G:1 30" }), load(all));
    // The number of scores the range could cover, not the number loaded: 3, although two came
    // back.
    EXPECT_EQ(3u, all->maxRange());
    EXPECT_EQ("Best", all->title());
    ASSERT_NE(nullptr, all->localPlayerScore());
    EXPECT_EQ(3, all->localPlayerScore()->rank());

    GKLeaderboard* friends = GKLeaderboard::init();
    friends->setIdentifier("board");
    friends->setPlayerScope(GKLeaderboardPlayerScope::FriendsOnly);
    friends->setRange(NSRange{ 1, 10 });
    // The local player counts among the friends, and the ranks are counted within the scope: with
    // G:3 gone, G:2 goes from 2 to 1 and G:1 from 3 to 2.
    EXPECT_EQ((std::vector<std::string>{ "1 G:2 40", "2 G:1 30" }), load(friends));

    GKPlayer* third = GKPlayer::playerWithID("G:3");
    GKLeaderboard* chosen = GKLeaderboard::initWithPlayers({ third });
    chosen->setIdentifier("board");
    chosen->setRange(NSRange{ 1, 1 });
    EXPECT_EQ((std::vector<std::string>{ "1 G:3 50" }), load(chosen));
    EXPECT_EQ(nullptr, chosen->localPlayerScore()) << "the local player is not among the chosen";

    GKLeaderboard* unknown = GKLeaderboard::init();
    unknown->setIdentifier("nothing");
    // A board the profile does not know gives no scores and no error; load itself checks that the
    // error is null.
    EXPECT_TRUE(load(unknown).empty());
    EXPECT_EQ(0u, unknown->maxRange());
    // The objects are of different classes; the list is typed by their common base so that one
    // loop can release them.
    for (NSObject* object : std::initializer_list<NSObject*>{ all, friends, third, chosen, unknown })
        object->release();
    // This profile signs in without a view, so the pointer stays null here; the check matters if
    // the profile is changed to view-first.
    if (outcome.view != nullptr)
        outcome.view->release();
}
} // namespace
