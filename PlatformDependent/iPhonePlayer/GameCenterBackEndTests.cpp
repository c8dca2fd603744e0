// The Game Center back end against the GameKit stand-in, through the script API's real social
// classes and internal calls: what scripts receive, in which order, and what GameKit records.
#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBackEnd.h"
#include "PlatformDependent/iPhonePlayer/GameCenterSocial.h"
#include "PlatformDependent/iPhonePlayer/GameCenterTestScripts.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/GameCenter/GameCenterPlatform.h"
#include "Scripts/Engine/GameCenter/GameCenterRecords.h"
#include "Scripts/Engine/GameCenter/SocialApi.h"
#include "Scripts/Engine/GameCenter/SocialData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace SP = TrelmEngine::SocialPlatforms;
using SP::GameCenter::GameCenterPlatform;
using GameCenterTest::AnswerRecorder;
using GameCenterTest::NewCallback;

// One RGBA pixel.
const unsigned char kPng[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
                               0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49,
                               0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d,
                               0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 };

// Makes a new callback on each call; when it is answered it leaves a line such as "success 1" in
// AnswerRecorder's list.
SP::SuccessCallback* OnSuccess() { return static_cast<SP::SuccessCallback*>(NewCallback(SP::SuccessCallback::StaticClass(), "OnSuccess")); }

// Each test drives the back end, mostly through the script classes, and compares two logs:
// TakeAnswers for what the callbacks received, Records for what GameKit was asked. Load has to
// come before the first call that needs GameKit, and a test without Load runs as if GameKit were
// absent. Settle lets pending work run in between.
class GameCenterBackEndTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are copied and only the Game Center calls in the copy are replaced, so other
        // platform calls stay as they were and TearDown can put the old set back.
        m_Previous = GetPlatformHooks();
        PlatformHooks calls = m_Previous;
        GameCenter::FillGameCenterCalls(calls.gameCenter);
        SetPlatformHooks(calls);
        ServiceKit::KeepServiceRecords(true);
        // Taking the records and clearing the answers throws away what an earlier test left, since
        // both lists outlive the fixture.
        ServiceKit::TakeServiceRecords();
        AnswerRecorder::Answers().clear();
        // Sign-in and Game Center views are presented on the root view controller, so the tests
        // need a window that has one.
        m_Window = new UIWindow();
        m_Root = new UIViewController();
        m_Window->setRootViewController(m_Root);
        m_Window->makeKeyAndVisible();
        // Per process: the incremental-collection run of this program shares the folder.
        m_Photo = std::string(::testing::TempDir()) + "GameCenterPhoto-" + std::to_string(getpid()) + ".png";
        // The temporary stream closes at the end of this statement, so the file is written out
        // before GameKit reads it.
        std::ofstream(m_Photo, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof(kPng));
    }

    void TearDown() override
    {
        // Work still in flight finishes first, while the hooks, the window and the photo it may
        // use still exist. The resets then forget static state such as the achievement cache,
        // which would otherwise decide reports in the next test.
        Settle();
        GameKitHostReset();
        ClearGameKitProfile();
        GameCenter::GcLocalUser::HostReset();
        GameCenter::GcAchievement::HostReset();
        ServiceKit::DrainServiceAnswers();
        ServiceKit::KeepServiceRecords(false);
        m_Window->release();
        m_Root->release();
        SetPlatformHooks(m_Previous);
        std::remove(m_Photo.c_str());
    }

    // A profile (JSON of the "gamekit" section; "PHOTO" names the test photo) set as GameKit.
    void Load(std::string json)
    {
        // Each pass replaces one "PHOTO" and searches again from the start. The path must not
        // contain that word itself, or the loop would not end; the file name's "Photo" does not
        // match because the search is case-sensitive.
        for (size_t at = json.find("PHOTO"); at != std::string::npos; at = json.find("PHOTO"))
            json.replace(at, 5, m_Photo);
        GameKitProfile profile;
        std::string error;
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_TRUE(ParseGameKitProfile(json, profile, error)) << error;
        SetGameKitProfile(profile);
    }

    // Lets every GameKit completion, main-thread answer and queued script answer run.
    static void Settle()
    {
        // One answer often starts the next request, as a description load starts image loads whose
        // last one queues the trigger. In each round GameKit's completions run first, then the
        // main-thread steps they posted, then the script callbacks those steps queued. The count
        // is fixed, so a chain longer than 40 rounds would be cut short.
        for (int round = 0; round < 40; ++round)
        {
            WaitForGameKitCompletions();
            ServiceKit::DrainServiceAnswers();
            GameCenterSocial::ProcessCallbackQueue();
        }
    }

    static void SignIn()
    {
        // Signs in and then empties both logs, so that a test compares just what its own calls
        // caused. Profiles may leave out "signIn": the assertion below counts on GameKit then
        // signing the player in.
        SP::SocialApi::GetLocalUser()->Authenticate(OnSuccess());
        Settle();
        ASSERT_TRUE(SP::SocialApi::GetLocalUser()->GetAuthenticated());
        AnswerRecorder::Answers().clear();
        ServiceKit::TakeServiceRecords();
    }

    static std::vector<std::string> Records() { return ServiceKit::TakeServiceRecords(); }
    static std::vector<std::string> TakeAnswers()
    {
        std::vector<std::string> answers;
        answers.swap(AnswerRecorder::Answers());
        return answers;
    }

    // The width tells the images apart: 1 is the test photo, 76 the placeholder, and -1 means no
    // native Texture2D stands behind the object.
    static int TextureWidth(Tarnix::Object* texture)
    {
        auto* native = dynamic_cast<Texture2D*>(Scripting::GetNativePtrFromScriptWrapper(texture));
        return native != nullptr ? native->GetDataWidth() : -1;
    }

    PlatformHooks m_Previous;
    UIWindow* m_Window = nullptr;
    UIViewController* m_Root = nullptr;
    std::string m_Photo;
};

TEST_F(GameCenterBackEndTests, WithoutGameKitSignInFailsAtOnceAndTheQueriesAreEmpty)
{
    // No profile is loaded, so GameKit is absent here. Settle is not called either: the answers
    // must already be there when the calls return.
    auto* platform = SP::SocialPlatformSelector::GetInstance();
    SP::LocalUser* user = platform->GetLocalUser();
    platform->Authenticate(nullptr, static_cast<SP::AuthenticateCallback*>(NewCallback(SP::AuthenticateCallback::StaticClass(), "OnAuthenticate")));
    EXPECT_EQ((std::vector<std::string>{ "authenticate 0 GameCenter is not supported" }), TakeAnswers()) << "before the call returns";
    EXPECT_FALSE(user->GetAuthenticated());
    EXPECT_EQ("", Tarnix::Utf8Of(user->GetUserName()));
    EXPECT_EQ("", Tarnix::Utf8Of(user->GetID()));
    EXPECT_EQ(76, TextureWidth(reinterpret_cast<Tarnix::Object*>(user->GetImage()))) << "the placeholder";

    // Guarded requests answer at once, never reaching native code.
    platform->ReportScore(5, Tarnix::String::New("board"), OnSuccess());
    platform->LoadScores(Tarnix::String::New("board"), static_cast<SP::ScoresCallback*>(NewCallback(SP::ScoresCallback::StaticClass(), "OnScores")));
    EXPECT_EQ((std::vector<std::string>{ "success 0", "scores 0" }), TakeAnswers());
    EXPECT_TRUE(Records().empty());
}

TEST_F(GameCenterBackEndTests, SignInFillsTheLocalUserWithThePhotoAndASecondSignInAnswersAtOnce)
{
    Load(R"({"localPlayer": {"signIn": "signed-in", "alias": "Ann", "playerID": "G:1", "underage": true, "photo": "PHOTO"}})");
    auto* user = SP::SocialApi::GetLocalUser();
    EXPECT_EQ(76, TextureWidth(reinterpret_cast<Tarnix::Object*>(GameCenter::GcLocalUser::GetInstance().GetUserImage()))) << "signed out";
    user->Authenticate(OnSuccess());
    EXPECT_TRUE(TakeAnswers().empty()) << "GameKit answers later";
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "success 1" }), TakeAnswers());
    EXPECT_TRUE(user->GetAuthenticated());
    EXPECT_TRUE(user->GetUnderage());
    EXPECT_EQ("Ann", Tarnix::Utf8Of(user->GetUserName()));
    EXPECT_EQ("G:1", Tarnix::Utf8Of(user->GetID()));
    EXPECT_EQ(1, TextureWidth(reinterpret_cast<Tarnix::Object*>(user->GetImage()))) << "the photo's pixels";
    EXPECT_EQ((std::vector<std::string>{ "GameKit load", "GameKit authenticate", "GameKit sign-in signed-in G:1" }), Records());

    // The second sign-in is checked without Settle, which shows that it is answered from the state
    // already held and not by another round through GameKit.
    user->Authenticate(OnSuccess());
    EXPECT_EQ((std::vector<std::string>{ "success 1" }), TakeAnswers()) << "at once";
    EXPECT_TRUE(Records().empty()) << "without a GameKit call";
}

// The focus it takes shows through the player (KitSceneGameCenter): the tests' engine has none.
TEST_F(GameCenterBackEndTests, ASignInViewIsPresentedBeforeTheAnswer)
{
    // The profile asks for a view before the sign-in completes and makes the photo fail, so one
    // run covers both paths.
    Load(R"({"localPlayer": {"signIn": "view-first", "playerID": "G:2", "photoFails": true}})");
    SP::SocialApi::GetLocalUser()->Authenticate(OnSuccess());
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "success 1" }), TakeAnswers());
    const std::vector<std::string> records = Records();
    // Searched for rather than compared as a list, since a sign-in leaves other records as well.
    EXPECT_NE(std::find(records.begin(), records.end(), "GameKit present sign-in"), records.end());
    EXPECT_EQ(76, TextureWidth(reinterpret_cast<Tarnix::Object*>(SP::SocialApi::GetLocalUser()->GetImage()))) << "a failed photo: the placeholder";
}

TEST_F(GameCenterBackEndTests, ARefusedSignInAnswersWithGameKitsText)
{
    Load(R"({"localPlayer": {"signIn": "refused", "error": "The player cancelled"}})");
    // The answer fills the local user, which must exist by then (a missing one raises): made here
    // as a script makes it, by reading it, not left to whichever test ran before.
    SP::SocialApi::GetLocalUser();
    SP::SocialPlatformSelector::GetInstance()->Authenticate(
        nullptr, static_cast<SP::AuthenticateCallback*>(NewCallback(SP::AuthenticateCallback::StaticClass(), "OnAuthenticate")));
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "authenticate 0 The player cancelled" }), TakeAnswers());
    EXPECT_FALSE(SP::SocialApi::GetLocalUser()->GetAuthenticated());
}

TEST_F(GameCenterBackEndTests, ProgressIsSentOnlyAboveTheCachedProgress)
{
    Load(R"({"localPlayer": {"playerID": "G:1"}, "achievements": [{"identifier": "half", "percentComplete": 50}, {"identifier": "done", "percentComplete": 100}]})");
    SignIn();
    // The first report of the run loads the achievements into the cache first.
    SP::SocialApi::ReportProgress(Tarnix::String::New("half"), 40.0, OnSuccess());
    Settle();
    // With the cache filled, 50 against a cached 50 is no rise, and 100 against 100 is already
    // complete, so both answer 0, as the 40 before them did.
    SP::SocialApi::ReportProgress(Tarnix::String::New("half"), 50.0, OnSuccess());
    SP::SocialApi::ReportProgress(Tarnix::String::New("done"), 100.0, OnSuccess());
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "success 0", "success 0", "success 0" }), TakeAnswers());
    // Loading the achievements leaves no record, so the log stays empty even though the first
    // report loaded them.
    EXPECT_TRUE(Records().empty()) << "nothing sent";

    GameCenterPlatform::ShowDefaultAchievementBanner(true);
    SP::SocialApi::ReportProgress(Tarnix::String::New("half"), 60.0, OnSuccess());
    // An identifier missing from the cache is sent even at 0, since there is nothing to compare it
    // with.
    SP::SocialApi::ReportProgress(Tarnix::String::New("new"), 0.0, OnSuccess());
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "success 1", "success 1" }), TakeAnswers());
    EXPECT_EQ((std::vector<std::string>{ "GameKit reportAchievement half 60.0 banner=1", "GameKit reportAchievement new 0.0 banner=1" }), Records());

    SP::SocialPlatformSelector::GetInstance()->LoadAchievements(
        static_cast<SP::AchievementsCallback*>(NewCallback(SP::AchievementsCallback::StaticClass(), "OnAchievements")));
    Settle();
    const std::vector<std::string> answers = TakeAnswers();
    ASSERT_EQ(1u, answers.size());
    // The achievements come from a new load, and "half=60" shows that the report of 60 was kept.
    // The text is searched because the load returns other achievements too.
    EXPECT_NE(std::string::npos, answers[0].find("half=60")) << answers[0];
}

TEST_F(GameCenterBackEndTests, ScoresKeepTheirSixtyFourBitsAndTheTopScoreLoadAnswersOne)
{
    // Ranks 2 and 3 are taken, which leaves rank 1 for the score the local player reports below.
    Load(R"({"localPlayer": {"playerID": "G:1"}, "leaderboards": [{"identifier": "board", "title": "Best",
             "scores": [{"playerID": "G:5", "value": 7, "rank": 2}, {"playerID": "G:6", "value": 3, "rank": 3}]}]})");
    SignIn();
    // 2^32 + 5 is 4294967301. Cut to 32 bits it would arrive as 5, so the value shows that no step
    // on the way narrows it.
    SP::SocialApi::ReportScore((int64_t(1) << 32) + 5, Tarnix::String::New("board"), OnSuccess());
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "success 1" }), TakeAnswers());
    EXPECT_EQ((std::vector<std::string>{ "GameKit reportScore board 4294967301" }), Records());

    SP::SocialPlatformSelector::GetInstance()->LoadScores(Tarnix::String::New("board"),
                                                          static_cast<SP::ScoresCallback*>(NewCallback(SP::ScoresCallback::StaticClass(), "OnScores")));
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "scores 1 4294967301" }), TakeAnswers()) << "rank 1 of all time only";
}

TEST_F(GameCenterBackEndTests, ALeaderboardLoadFillsTheBoardAndSurvivesItsScriptObjectAndDispose)
{
    // The delay on loadPlayers holds back the filtered load in the second half, leaving time to
    // dispose and collect before the leaderboard exists.
    Load(R"({"localPlayer": {"playerID": "G:1"}, "players": [{"playerID": "G:5"}],
             "leaderboards": [{"identifier": "board", "title": "Best", "scores": [{"playerID": "G:5", "value": 7}, {"playerID": "G:1", "value": 4}]}],
             "calls": {"loadPlayers": {"delay": 0.05}}})");
    SignIn();
    // Through the platform: the board gets scores, local score, range and title.
    auto* platform = SP::SocialPlatformSelector::GetInstance();
    SP::Leaderboard* board = platform->CreateLeaderboard();
    board->SetID(Tarnix::String::New("board"));
    platform->LoadScores(reinterpret_cast<Tarnix::Object*>(board), OnSuccess());
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "success 1" }), TakeAnswers());
    EXPECT_EQ("Best", Tarnix::Utf8Of(board->GetTitle()));
    EXPECT_EQ(2, board->GetScores()->GetLength());
    // G:1 is the local player, so its score of 4 is the local one; with the other entry the board
    // has two scores and a range of 2.
    EXPECT_EQ(4, board->GetLocalUserScore()->GetValue());
    EXPECT_EQ(2u, board->GetMaxRange());

    // A request whose script object nothing else holds, disposed before the leaderboard exists.
    const int live = GameCenter::GcLeaderboard::GetLiveRequestCount();
    SP::Leaderboard* other = SP::Leaderboard::New();
    auto* ids = Tarnix::ArrayOf<Tarnix::String*>::New(1);
    Tarnix::Collector::StoreReference(&(*ids)[0], Tarnix::String::New("G:5"));
    // Called directly to get the request's address. The script GcLeaderboard is created inside the
    // call and kept in no variable, while the board behind it stays in "other" for the checks at
    // the end.
    void* request = GameCenter::GcLeaderboard::LoadScores(reinterpret_cast<ScriptingObjectPtr>(SP::GameCenter::GcLeaderboard::New(other)), "board", 1,
                                                          10, reinterpret_cast<ScriptingArrayPtr>(ids), 0, 2, OnSuccess());
    EXPECT_FALSE(GameCenter::GcLeaderboard::Loading(request)) << "no leaderboard yet";
    // Dispose comes while the load is in flight, so the request has to stay until its answer is
    // delivered, and the collection that follows must not take the script object the answer needs.
    GameCenter::GcLeaderboard::Dispose(request);
    Tarnix::Collector::Collect();
    EXPECT_EQ(live + 1, GameCenter::GcLeaderboard::GetLiveRequestCount()) << "kept by its load";
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "success 1" }), TakeAnswers());
    EXPECT_EQ("Best", Tarnix::Utf8Of(other->GetTitle())) << "the setters reached the board";
    EXPECT_EQ(1, other->GetScores()->GetLength()) << "the one player's score";
    EXPECT_EQ(live, GameCenter::GcLeaderboard::GetLiveRequestCount()) << "freed after its answer";
    GameCenter::GcLeaderboard::Dispose(nullptr);
}

TEST_F(GameCenterBackEndTests, PlayersGameKitCannotResolveLeaveTheLeaderboardUnfiltered)
{
    // G:404 is not among the profile's players and loadPlayers is made to fail, so the filter
    // cannot be turned into players.
    Load(R"({"localPlayer": {"playerID": "G:1"}, "players": [{"playerID": "G:5"}],
             "leaderboards": [{"identifier": "board", "scores": [{"playerID": "G:5", "value": 7}, {"playerID": "G:6", "value": 4}]}],
             "calls": {"loadPlayers": {"error": "no such players"}}})");
    SignIn();
    auto* platform = SP::SocialPlatformSelector::GetInstance();
    SP::Leaderboard* board = platform->CreateLeaderboard();
    board->SetID(Tarnix::String::New("board"));
    auto* ids = Tarnix::ArrayOf<Tarnix::String*>::New(1);
    Tarnix::Collector::StoreReference(&(*ids)[0], Tarnix::String::New("G:404"));
    board->SetUserFilter(ids);
    platform->LoadScores(reinterpret_cast<Tarnix::Object*>(board), OnSuccess());
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "success 1" }), TakeAnswers());
    // The failed filter does not fail the load: the answer is still 1, and both scores are there
    // instead of none.
    EXPECT_EQ(2, board->GetScores()->GetLength()) << "every player's score";
}

TEST_F(GameCenterBackEndTests, DescriptionsArriveWithTheirImagesBeforeOneTrigger)
{
    // The failing image sits between two that load, so the test also shows that images go to their
    // own index and that a failure still counts towards the trigger.
    Load(R"({"localPlayer": {"playerID": "G:1"}, "descriptions": [
             {"identifier": "a", "title": "A", "image": "PHOTO"}, {"identifier": "b", "imageFails": true}, {"identifier": "c", "image": "PHOTO"}]})");
    SignIn();
    auto* callback = static_cast<SP::AchievementDescriptionsCallback*>(NewCallback(SP::AchievementDescriptionsCallback::StaticClass(), "OnDescriptions"));
    SP::SocialPlatformSelector::GetInstance()->LoadAchievementDescriptions(callback);
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "descriptions 3" }), TakeAnswers());
    // The script class keeps the descriptions in a static array, so they are read from there
    // rather than from the answer.
    Tarnix::ArrayOf<SP::AchievementDescription*>* descriptions = GameCenterPlatform::s_AchievementDescriptions;
    ASSERT_EQ(3, descriptions->GetLength());
    EXPECT_EQ("A", Tarnix::Utf8Of((*descriptions)[0]->GetTitle()));
    EXPECT_EQ(1, TextureWidth(reinterpret_cast<Tarnix::Object*>((*descriptions)[0]->GetImage())));
    EXPECT_EQ(nullptr, (*descriptions)[1]->GetImage()) << "its image failed";
    EXPECT_EQ(1, TextureWidth(reinterpret_cast<Tarnix::Object*>((*descriptions)[2]->GetImage())));
}

TEST_F(GameCenterBackEndTests, BatchesInFlightTogetherEachGetOneTriggerAfterTheirOwnPhotos)
{
    // The delay on photos keeps the friends and users loads in flight while the descriptions load
    // runs. If the loads shared one count of finished images, a trigger could come early, twice or
    // not at all.
    Load(R"({"localPlayer": {"playerID": "G:1"}, "friendsAPI": "players",
             "players": [{"playerID": "G:2", "alias": "Bo", "friend": true, "photo": "PHOTO"}, {"playerID": "G:3", "friend": true},
                         {"playerID": "G:4", "alias": null, "friend": true, "photoFails": true}, {"playerID": "G:9", "alias": "Stranger"}],
             "descriptions": [{"identifier": "a", "image": "PHOTO"}], "calls": {"loadPhoto": {"delay": 0.02}}})");
    SignIn();
    auto* platform = SP::SocialPlatformSelector::GetInstance();
    platform->LoadFriends(nullptr, OnSuccess());
    auto* ids = Tarnix::ArrayOf<Tarnix::String*>::New(2);
    Tarnix::Collector::StoreReference(&(*ids)[0], Tarnix::String::New("G:9"));
    Tarnix::Collector::StoreReference(&(*ids)[1], Tarnix::String::New("G:2"));
    platform->LoadUsers(ids, static_cast<SP::UserProfilesCallback*>(NewCallback(SP::UserProfilesCallback::StaticClass(), "OnUsers")));
    platform->LoadAchievementDescriptions(
        static_cast<SP::AchievementDescriptionsCallback*>(NewCallback(SP::AchievementDescriptionsCallback::StaticClass(), "OnDescriptions")));
    Settle();
    std::vector<std::string> answers = TakeAnswers();
    // The order depends on which load finishes first, so the answers are sorted; the comparison
    // still shows exactly one for each load.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ((std::vector<std::string>{ "descriptions 1", "success 1", "users 2" }), answers);

    Tarnix::ArrayOf<SP::UserProfile*>* friends = platform->GetLocalUser()->GetFriends();
    ASSERT_EQ(3, friends->GetLength());
    EXPECT_EQ("Bo", Tarnix::Utf8Of((*friends)[0]->GetUserName()));
    EXPECT_EQ(1, TextureWidth(reinterpret_cast<Tarnix::Object*>((*friends)[0]->GetImage())));
    EXPECT_EQ(nullptr, (*friends)[2]->GetUserName()) << "no alias: no name";
    EXPECT_EQ(76, TextureWidth(reinterpret_cast<Tarnix::Object*>((*friends)[2]->GetImage()))) << "a failed photo: the placeholder";
    Tarnix::ArrayOf<SP::UserProfile*>* users = GameCenterPlatform::s_Users;
    ASSERT_EQ(2, users->GetLength());
    EXPECT_FALSE((*users)[0]->GetIsFriend()) << "G:9 is not among the friends' IDs";
    EXPECT_TRUE((*users)[1]->GetIsFriend()) << "G:2 is";

    // No IDs: one trigger, no clear.
    platform->LoadUsers(Tarnix::ArrayOf<Tarnix::String*>::New(0),
                        static_cast<SP::UserProfilesCallback*>(NewCallback(SP::UserProfilesCallback::StaticClass(), "OnUsers")));
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "users 2" }), TakeAnswers()) << "the last users, unchanged";
}

TEST_F(GameCenterBackEndTests, TheViewsAreRecordedWithTheirBoardAndScope)
{
    Load(R"({"localPlayer": {"playerID": "G:1"}})");
    SignIn();
    SP::SocialApi::ShowLeaderboardUI();
    Settle();
    GameCenterPlatform::ShowSpecificLeaderboardUI(Tarnix::String::New("board"), 1);
    Settle();
    SP::SocialApi::ShowAchievementsUI();
    Settle();
    // State 0 is the leaderboards view and 1 the achievements view. The scope is 2 where the
    // leaderboards are shown for all time, and the achievements view records the same 2 although
    // showAchievementsUI sets no scope.
    EXPECT_EQ((std::vector<std::string>{ "GameKit present view state=0 leaderboard= timeScope=2", "GameKit present view state=0 leaderboard=board timeScope=1",
                                         "GameKit present view state=1 leaderboard= timeScope=2" }),
              Records());
}

TEST_F(GameCenterBackEndTests, ResetAnswersThePendingResetCallback)
{
    Load(R"({"localPlayer": {"playerID": "G:1"}})");
    SignIn();
    // The callback stays on the script side until the native trigger arrives with the flag alone;
    // the 1 here says that the reset ended without an error.
    GameCenterPlatform::ResetAllAchievements(OnSuccess());
    Settle();
    EXPECT_EQ((std::vector<std::string>{ "success 1" }), TakeAnswers());
    EXPECT_EQ((std::vector<std::string>{ "GameKit resetAchievements" }), Records());
}
} // namespace
