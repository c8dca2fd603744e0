// The social classes and the Game Center platform's script side: defaults, conversions, the
// sign-in guard, the array reuse of the answers native code calls by name.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/GameCenterTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/GameCenter/GameCenterPlatform.h"
#include "Scripts/Engine/GameCenter/GameCenterRecords.h"
#include "Scripts/Engine/GameCenter/SocialApi.h"
#include "Scripts/Engine/GameCenter/SocialData.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{
namespace SP = TrelmEngine::SocialPlatforms;
using SP::GameCenter::GameCenterPlatform;
using GameCenterTest::AnswerRecorder;

// Aliases of the runtime's own DateTime constants, so the dates expected below rest on the same
// tick size and epoch as the code under test.
constexpr int64_t kTicksPerSecond = Tarnix::DateTime::kTicksPerSecond;
constexpr int64_t kEpochTicks = Tarnix::DateTime::kUnixEpochTicks;

// Compares through GetTicks and not the raw m_DateData, because a date such as LocalNow's also
// carries a kind in that value.
int64_t Ticks(Tarnix::DateTime date) { return date.GetTicks(); }

// Builds a native record whose name doubles as its user ID and whose image stays null from the
// value initialisation. isFriend is passed through raw, so a test can hand over numbers other than
// 0 and 1.
SP::GameCenter::GcUserProfileData Profile(const char* name, int32_t isFriend)
{
    SP::GameCenter::GcUserProfileData data{};
    data.userName = Tarnix::String::New(name);
    data.userID = Tarnix::String::New(name);
    data.isFriend = isFriend;
    return data;
}

TEST(GameCenterScriptTests, TheDataClassesStartAtTheirDefaults)
{
    EXPECT_EQ(SP::SocialApi::GetPlatform(), SP::SocialApi::GetPlatform()) << "one platform, made once";

    SP::Leaderboard* board = SP::Leaderboard::New();
    EXPECT_EQ(1, board->GetRange().from);
    EXPECT_EQ(10, board->GetRange().count);
    EXPECT_EQ(SP::TimeScope::AllTime, board->GetTimeScope());
    EXPECT_EQ(SP::UserScope::Global, board->GetUserScope());
    EXPECT_EQ(0, board->GetScores()->GetLength());

    SP::Score* score = SP::Score::New(Tarnix::String::New("board"), 5);
    EXPECT_EQ(-1, score->GetRank());
    // The score's date holds local wall-clock ticks, so the expected day number adds the zone
    // offset before dividing. At 84600 seconds, 23:30 UTC, an offset of 3600 gives 88200 / 86400 =
    // 1, already the next day.
    struct tm local = {};
    const time_t now = time(nullptr);
    localtime_r(&now, &local);
    const int64_t today = (Ticks(score->GetDate()) - kEpochTicks) / kTicksPerSecond / 86400;
    EXPECT_EQ((static_cast<int64_t>(now) + local.tm_gmtoff) / 86400, today) << "today, local";

    // Allocated and constructed by hand to reach the two-argument constructor, which chooses
    // completed, hidden and the date itself.
    SP::Achievement* achievement = static_cast<SP::Achievement*>(SP::Achievement::StaticClass()->NewObject());
    achievement->Ctor(Tarnix::String::New("a"), 50.0);
    EXPECT_FALSE(achievement->GetCompleted());
    EXPECT_FALSE(achievement->GetHidden());
    EXPECT_EQ(0, Ticks(achievement->GetLastReportedDate())) << "the smallest date";

    SP::UserProfile* profile = SP::UserProfile::New();
    EXPECT_EQ(SP::UserState::Offline, profile->GetState());
    EXPECT_FALSE(profile->GetIsFriend());
}

TEST(GameCenterScriptTests, RecordsConvertToTheDataClasses)
{
    struct Case
    {
        int32_t low, high;
        int64_t value;
    };
    // The low half has to be widened without its sign. With low -1 and high 0 the value is
    // 0xFFFFFFFF, 4294967295; a sign-extended low half would fill the upper bits as well and give
    // -1. Low 5 and high 1 give 4294967296 + 5.
    for (const Case& c : {Case{-1, 0, 4294967295ll}, Case{-1, -1, -1}, Case{5, 1, (1ll << 32) + 5}})
    {
        SP::GameCenter::GcScoreData data{};
        data.m_ValueLow = c.low;
        data.m_ValueHigh = c.high;
        // The date counts seconds from the Unix epoch, so 0 must land exactly on the epoch's
        // ticks. The record's strings are still null here, and the conversion has to cope with
        // that.
        data.m_Date = 0;
        EXPECT_EQ(c.value, data.ToScore()->GetValue()) << c.low << " " << c.high;
        EXPECT_EQ(kEpochTicks, Ticks(data.ToScore()->GetDate())) << "1970-01-01";
    }
    // Only exactly 1 makes a friend: 2 and -1 must come out false, so a plain nonzero test in the
    // conversion would fail here.
    for (int32_t isFriend : {0, 1, 2, -1})
        EXPECT_EQ(isFriend == 1, Profile("p", isFriend).ToProfile()->GetIsFriend()) << isFriend;

    SP::GameCenter::GcAchievementData achievement{};
    achievement.m_Identifier = Tarnix::String::New("a");
    achievement.m_PercentCompleted = 100.0;
    // Unlike isFriend, this flag is not compared with 1: 7 must count as completed.
    achievement.m_Completed = 7;
    achievement.m_LastReportedDate = 60;
    SP::Achievement* converted = achievement.ToAchievement();
    EXPECT_TRUE(converted->GetCompleted());
    EXPECT_EQ(kEpochTicks + 60 * kTicksPerSecond, Ticks(converted->GetLastReportedDate()));
}

TEST(GameCenterScriptTests, GuardedRequestsBeforeSignInAnswerAtOnceWithOneLine)
{
    auto* platform = SP::SocialPlatformSelector::GetInstance();
    // The selector's platform outlives a single test, so the signed-out state is set here and not
    // assumed.
    platform->GetLocalUser()->SetAuthenticated(false);
    // The recorder's answers are shared by the tests in this program, so they are emptied before
    // the calls whose order is compared below.
    AnswerRecorder::Answers().clear();
    TestLogCapture log;
    platform->LoadFriends(nullptr, static_cast<SP::SuccessCallback*>(GameCenterTest::NewCallback(SP::SuccessCallback::StaticClass(), "OnSuccess")));
    platform->LoadAchievements(
        static_cast<SP::AchievementsCallback*>(GameCenterTest::NewCallback(SP::AchievementsCallback::StaticClass(), "OnAchievements")));
    platform->LoadUsers(nullptr, static_cast<SP::UserProfilesCallback*>(GameCenterTest::NewCallback(SP::UserProfilesCallback::StaticClass(), "OnUsers")));
    // With a null callback the guard still logs its line but has nobody to answer, which is why
    // four requests give four lines and only three answers.
    platform->ReportProgress(Tarnix::String::New("a"), 10.0, nullptr);
    EXPECT_EQ((std::vector<std::string>{ "success 0", "achievements 0", "users 0" }), AnswerRecorder::Answers());
    EXPECT_EQ(4u, log.Count()) << "one line each, the null callback's too";
    EXPECT_FALSE(platform->GetLoading(nullptr)) << "no leaderboards: no cast";
}

TEST(GameCenterScriptTests, TheAnswersReuseArraysOfTheSameLength)
{
    // The test reads and writes the platform's static fields directly, so its class initialisation
    // is forced first.
    GameCenterPlatform::StaticClass()->EnsureInitialized();
    GameCenterPlatform::ClearFriends(3);
    Tarnix::ArrayOf<SP::UserProfile*>* three = GameCenterPlatform::s_Friends;
    GameCenterPlatform::SetFriends(Profile("a", 1), 0);
    // Asking for the present length again must keep both the array and the entry stored at index
    // 0; despite the name, nothing is emptied in that case.
    GameCenterPlatform::ClearFriends(3);
    EXPECT_EQ(three, GameCenterPlatform::s_Friends) << "the same array";
    EXPECT_NE(nullptr, (*three)[0]) << "and its entries";
    {
        TestLogCapture log;
        // Index 5 lies outside the three slots, so the profile is dropped with one log line. The
        // image call after it adds two more, which makes the running count 3.
        GameCenterPlatform::SetFriends(Profile("b", 1), 5);
        EXPECT_EQ(1u, log.Count());
        GameCenterPlatform::SetFriendImage(nullptr, 5);
        EXPECT_EQ(3u, log.Count()) << "two lines for an image";
    }
    // A different length must bring a new array with null entries; the old profiles are not
    // carried over.
    GameCenterPlatform::ClearFriends(2);
    ASSERT_NE(three, GameCenterPlatform::s_Friends);
    EXPECT_EQ(2, GameCenterPlatform::s_Friends->GetLength());
    EXPECT_EQ(nullptr, (*GameCenterPlatform::s_Friends)[0]);

    GameCenterPlatform::ClearAchievementDescriptions(3);
    SP::GameCenter::GcAchievementDescriptionData description{};
    // An index outside the descriptions raises a managed exception, where the same mistake with
    // friends only logs.
    EXPECT_THROW(GameCenterPlatform::SetAchievementDescription(description, 5), Tarnix::ManagedException);

    // Filling the local user needs one (a missing one raises): made here, not by an earlier test.
    SP::SocialPlatformSelector::GetInstance()->GetLocalUser();
    GameCenterPlatform::PopulateLocalUser();
    AnswerRecorder::Answers().clear();
    // 2 is nonzero and must still reach the callback as false.
    GameCenterPlatform::TriggerFriendsCallbackWrapper(
        static_cast<SP::SuccessCallback*>(GameCenterTest::NewCallback(SP::SuccessCallback::StaticClass(), "OnSuccess")), 2);
    EXPECT_EQ((std::vector<std::string>{ "success 0" }), AnswerRecorder::Answers()) << "only 1 is success";

    // A second sign-in answer finds no pending callback.
    AnswerRecorder::Answers().clear();
    // Put straight into the pending slot, so no sign-in request has to be started; the store goes
    // through the collector because the slot holds a managed reference.
    Tarnix::Collector::StoreReference(&GameCenterPlatform::s_PendingAuthenticateCallback,
        static_cast<SP::AuthenticateCallback*>(GameCenterTest::NewCallback(SP::AuthenticateCallback::StaticClass(), "OnAuthenticate")));
    GameCenterPlatform::AuthenticateCallbackWrapper(0, nullptr);
    GameCenterPlatform::AuthenticateCallbackWrapper(0, nullptr);
    EXPECT_EQ((std::vector<std::string>{ "authenticate 0 (null)" }), AnswerRecorder::Answers());
}
} // namespace
