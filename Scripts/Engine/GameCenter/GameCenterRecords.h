#pragma once
// The records the native Game Center service hands scripts (namespace
// TrelmEngine.SocialPlatforms.GameCenter) with their conversions into the social data classes,
// and GcLeaderboard, which binds one script Leaderboard to one native leaderboard request and
// receives that request's scores. Native code writes the records in these layouts. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class Texture2D;
}

namespace TrelmEngine::SocialPlatforms
{
class Achievement;
class AchievementDescription;
class Leaderboard;
class Score;
class UserProfile;
}

namespace TrelmEngine::SocialPlatforms::GameCenter
{
struct GcUserProfileData
{
    TARNIX_VALUE_TYPE(GcUserProfileData)
    UserProfile* ToProfile();
    // Logs and stores nothing for an index outside the array; NullReferenceException for none.
    void StoreInArray(Tarnix::ArrayOf<UserProfile*>*& array, int32_t index);

    Tarnix::String* userName;
    Tarnix::String* userID;
    int32_t isFriend;
    Texture2D* image;
};

struct GcAchievementDescriptionData
{
    TARNIX_VALUE_TYPE(GcAchievementDescriptionData)
    AchievementDescription* ToDescription();

    Tarnix::String* m_Identifier;
    Tarnix::String* m_Title;
    Texture2D* m_Image;
    Tarnix::String* m_AchievedDescription;
    Tarnix::String* m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};

struct GcAchievementData
{
    TARNIX_VALUE_TYPE(GcAchievementData)
    Achievement* ToAchievement();

    Tarnix::String* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate;
};
static_assert(sizeof(GcAchievementData) == 32);

struct GcScoreData
{
    TARNIX_VALUE_TYPE(GcScoreData)
    Score* ToScore();

    Tarnix::String* m_LeaderboardID;
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    Tarnix::String* m_FormattedValue;
    Tarnix::String* m_PlayerID;
    int32_t m_Rank;
};
static_assert(sizeof(GcScoreData) == 48);

class GcLeaderboard : public Tarnix::Object
{
    TARNIX_CLASS(GcLeaderboard, Tarnix::Object)
public:
    void Ctor(Leaderboard* board);
    static GcLeaderboard* New(Leaderboard* board);
    // Dispose, and the root finaliser even when Dispose raises.
    void Finalize();

    bool Wraps(Leaderboard* board) { return m_GenericLeaderboard == board; }
    void StartLoadScores(Tarnix::String* id, int32_t from, int32_t count, Tarnix::ArrayOf<Tarnix::String*>* userIDs, int32_t userScope,
                         int32_t timeScope, Tarnix::Object* callback);
    bool IsLoading();
    void Dispose();

    // Native code calls these by name when scores arrive; nothing without a leaderboard.
    // NullReferenceException for a null array.
    void SetScores(Tarnix::ArrayOf<GcScoreData>* scoreDatas);
    void SetLocalScore(GcScoreData scoreData);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(Tarnix::String* title);

    void* m_NativeLeaderboard;
    Leaderboard* m_GenericLeaderboard;
};

void RegisterGameCenterRecords(Tarnix::Image* module);
} // namespace TrelmEngine::SocialPlatforms::GameCenter
