/*
 * Declares data holders whose getters hand back the stored member directly. Objects are set up by
 * the Ctor methods, which are ordinary methods and not C++ constructors; the static New functions
 * return objects of the matching class. Setters for plain values are inline and change one field
 * each, while setters that take a reference are only declared here. Requests answer with arrays of
 * these objects through the delegate classes, and a local user is a profile with a friends list
 * and two flags added.
 */
#pragma once
// The data classes of the social API (namespace TrelmEngine.SocialPlatforms): the profiles of
// players and of the local user, achievements and their descriptions, scores and leaderboards,
// with the interfaces code dispatches through, the scopes and the callbacks requests answer.
// The Game Center platform fills them; scripts read them. Main thread.
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class Texture2D;
}

namespace TrelmEngine::SocialPlatforms
{
// Declared ahead because the callback signatures below name arrays of these classes before the
// classes are defined.
class AchievementDescription;
class Achievement;
class Score;
class UserProfile;

// The numbers are written out, so adding or moving a name does not shift the others.
enum class UserState : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
    Playing = 4
};
TARNIX_ENUM(UserState)

// Passed unchanged to the platform's leaderboard player scope.
enum class UserScope : int32_t
{
    Global = 0,
    FriendsOnly = 1
};
TARNIX_ENUM(UserScope)

// Passed unchanged to the platform's leaderboard time scope.
enum class TimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2
};
TARNIX_ENUM(TimeScope)

// Ranks from (1-based) and count.
struct ScoreRange
{
    // Ctor has to be called explicitly; declaring a range does not run it. The last rank covered
    // is from + count - 1, so from 1 with count 10 covers ranks 1 to 10, and from 11 with count 10
    // covers 11 to 20. Neither argument is checked: zero and negative values are stored as given.
    TARNIX_VALUE_TYPE(ScoreRange)
    void Ctor(int32_t fromRank, int32_t valueCount)
    {
        from = fromRank;
        count = valueCount;
    }
    int32_t from;
    int32_t count;
};

// The callbacks the requests answer through.
class SuccessCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(SuccessCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(bool success);
};

// Carries an error text beside the flag. LocalUser::Authenticate takes a SuccessCallback instead,
// whose signature has no room for that text.
class AuthenticateCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(AuthenticateCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(bool success, Tarnix::String* error);
};

class UserProfilesCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UserProfilesCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(Tarnix::ArrayOf<UserProfile*>* users);
};

class AchievementDescriptionsCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(AchievementDescriptionsCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(Tarnix::ArrayOf<AchievementDescription*>* descriptions);
};

class AchievementsCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(AchievementsCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(Tarnix::ArrayOf<Achievement*>* achievements);
};

class ScoresCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(ScoresCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(Tarnix::ArrayOf<Score*>* scores);
};

// Dispatch markers: the C++ side calls the one platform's and the classes' own methods.
struct ISocialPlatform
{
    TARNIX_INTERFACE(ISocialPlatform)
};
// LocalUser does not derive from this struct in C++, so a static_cast between pointers to the two
// does not compile. The same holds for Leaderboard and ILeaderboard.
struct ILocalUser
{
    TARNIX_INTERFACE(ILocalUser)
};
struct ILeaderboard
{
    TARNIX_INTERFACE(ILeaderboard)
};

// Dates as the class library keeps them: 100 ns ticks since 0001-01-01, the kind in the top bits.
Tarnix::DateTime DateFromEpochSeconds(double seconds);
Tarnix::DateTime LocalNow();
// The smallest date-time value.
Tarnix::DateTime MinDate();

// Name, identifier and image can be replaced after construction. The friend flag and the state
// have no setter, so a change to them goes through a constructor or straight to the public fields.
// The getters are not virtual; LocalUser inherits them and reads the same fields.
class UserProfile : public Tarnix::Object
{
    TARNIX_CLASS(UserProfile, Tarnix::Object)
public:
    // The placeholders, state Offline (3) and a new 32 x 32 image.
    void Ctor();
    void Ctor(Tarnix::String* name, Tarnix::String* id, bool isFriend, UserState state, Texture2D* image);
    static UserProfile* New();
    static UserProfile* New(Tarnix::String* name, Tarnix::String* id, bool isFriend, UserState state, Texture2D* image);

    void SetUserName(Tarnix::String* name);
    void SetUserID(Tarnix::String* id);
    void SetImage(Texture2D* image);
    Tarnix::String* GetUserName() { return m_UserName; }
    Tarnix::String* GetID() { return m_ID; }
    bool GetIsFriend() { return m_IsFriend; }
    UserState GetState() { return m_State; }
    Texture2D* GetImage() { return m_Image; }
    Tarnix::String* ToString() override;

    Tarnix::String* m_UserName;
    Tarnix::String* m_ID;
    bool m_IsFriend;
    UserState m_State;
    Texture2D* m_Image;
};

class LocalUser : public UserProfile
{
    TARNIX_CLASS(LocalUser, UserProfile)
public:
    // This declaration hides both UserProfile::Ctor overloads, so the five-argument form needs the
    // qualified name when called on a LocalUser. New hides the base versions in the same way.
    void Ctor();
    static LocalUser* New();

    // Through the platform's two-argument form, with this user.
    void Authenticate(SuccessCallback* callback);
    void SetFriends(Tarnix::ArrayOf<UserProfile*>* friends);
    // Only records the flag; it starts no sign-in, which is the work of Authenticate.
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    bool GetAuthenticated() { return m_Authenticated; }
    bool GetUnderage() { return m_Underage; }
    // Hands out the stored array itself, so an element replaced through the result is changed for
    // every holder of that array.
    Tarnix::ArrayOf<UserProfile*>* GetFriends() { return m_Friends; }

    Tarnix::ArrayOf<UserProfile*>* m_Friends;
    bool m_Authenticated;
    bool m_Underage;
};

class Achievement : public Tarnix::Object
{
    TARNIX_CLASS(Achievement, Tarnix::Object)
public:
    void Ctor(Tarnix::String* id, double percent, bool completed, bool hidden, Tarnix::DateTime lastReportedDate);
    // Neither completed nor hidden, reported at the smallest date.
    void Ctor(Tarnix::String* id, double percent);
    void Ctor();
    // The five-argument constructor is the only one with a matching New; the shorter forms have to
    // be run on an object that already exists.
    static Achievement* New(Tarnix::String* id, double percent, bool completed, bool hidden, Tarnix::DateTime lastReportedDate);

    Tarnix::String* GetID() { return m_Identifier; }
    void SetID(Tarnix::String* id);
    double GetPercentCompleted() { return m_PercentCompleted; }
    // Leaves m_Completed alone: after SetPercentCompleted(100.0) on an uncompleted achievement,
    // GetCompleted still returns false. The value is not clamped to any range.
    void SetPercentCompleted(double percent) { m_PercentCompleted = percent; }
    bool GetCompleted() { return m_Completed; }
    bool GetHidden() { return m_Hidden; }
    Tarnix::DateTime GetLastReportedDate() { return m_LastReportedDate; }
    Tarnix::String* ToString() override;

    bool m_Completed;
    bool m_Hidden;
    Tarnix::DateTime m_LastReportedDate;
    Tarnix::String* m_Identifier;
    double m_PercentCompleted;
};

// Only the image and the identifier have setters. The title, both texts, the hidden flag and the
// points are expected from the constructor.
class AchievementDescription : public Tarnix::Object
{
    TARNIX_CLASS(AchievementDescription, Tarnix::Object)
public:
    void Ctor(Tarnix::String* id, Tarnix::String* title, Texture2D* image, Tarnix::String* achievedDescription,
              Tarnix::String* unachievedDescription, bool hidden, int32_t points);
    static AchievementDescription* New(Tarnix::String* id, Tarnix::String* title, Texture2D* image, Tarnix::String* achievedDescription,
                                       Tarnix::String* unachievedDescription, bool hidden, int32_t points);

    void SetImage(Texture2D* image);
    Tarnix::String* GetID() { return m_Identifier; }
    void SetID(Tarnix::String* id);
    Tarnix::String* GetTitle() { return m_Title; }
    Texture2D* GetImage() { return m_Image; }
    Tarnix::String* GetAchievedDescription() { return m_AchievedDescription; }
    Tarnix::String* GetUnachievedDescription() { return m_UnachievedDescription; }
    bool GetHidden() { return m_Hidden; }
    int32_t GetPoints() { return m_Points; }
    Tarnix::String* ToString() override;

    Tarnix::String* m_Title;
    Texture2D* m_Image;
    Tarnix::String* m_AchievedDescription;
    Tarnix::String* m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    Tarnix::String* m_Identifier;
};

// The value and the leaderboard identifier can change later; the date, user, formatted value and
// rank have no setters.
class Score : public Tarnix::Object
{
    TARNIX_CLASS(Score, Tarnix::Object)
public:
    // Now (local), the default formatted value, the placeholder user and rank -1.
    void Ctor(Tarnix::String* leaderboardID, int64_t value);
    void Ctor(Tarnix::String* leaderboardID, int64_t value, Tarnix::String* userID, Tarnix::DateTime date, Tarnix::String* formattedValue,
              int32_t rank);
    static Score* New(Tarnix::String* leaderboardID, int64_t value);
    static Score* New(Tarnix::String* leaderboardID, int64_t value, Tarnix::String* userID, Tarnix::DateTime date,
                      Tarnix::String* formattedValue, int32_t rank);

    Tarnix::String* GetLeaderboardID() { return m_LeaderboardID; }
    void SetLeaderboardID(Tarnix::String* id);
    int64_t GetValue() { return m_Value; }
    // Does not touch m_FormattedValue. A score built with value 100 and the text "100" still
    // returns "100" from GetFormattedValue after SetValue(250).
    void SetValue(int64_t value) { m_Value = value; }
    Tarnix::String* GetUserID() { return m_UserID; }
    Tarnix::DateTime GetDate() { return m_Date; }
    Tarnix::String* GetFormattedValue() { return m_FormattedValue; }
    int32_t GetRank() { return m_Rank; }
    Tarnix::String* ToString() override;

    Tarnix::DateTime m_Date;
    Tarnix::String* m_FormattedValue;
    Tarnix::String* m_UserID;
    // Ranks count from 1, so the -1 of the short constructor cannot be mistaken for a real place.
    int32_t m_Rank;
    Tarnix::String* m_LeaderboardID;
    int64_t m_Value;
};

class Leaderboard : public Tarnix::Object
{
    TARNIX_CLASS(Leaderboard, Tarnix::Object)
public:
    // Ranks 1 to 10 of all time, every player.
    void Ctor();
    static Leaderboard* New();

    void SetLocalScore(Score* score);
    // Unsigned, while the count in ScoreRange is signed. Comparing the two directly converts the
    // count, so a count of -1 would act as 4294967295.
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(Tarnix::ArrayOf<Score*>* scores);
    void SetTitle(Tarnix::String* title);
    Tarnix::ArrayOf<Tarnix::String*>* GetUserIDFilter() { return m_UserIDs; }
    void SetUserFilter(Tarnix::ArrayOf<Tarnix::String*>* userIDs);

    Tarnix::String* GetID() { return m_ID; }
    void SetID(Tarnix::String* id);
    UserScope GetUserScope() { return m_UserScope; }
    void SetUserScope(UserScope scope) { m_UserScope = scope; }
    // Returns a copy, so editing the result does not move the leaderboard's range. To go from
    // ranks 1 to 10 on to 11 to 20, take the copy, set from to 11 and pass the whole struct to
    // SetRange.
    ScoreRange GetRange() { return m_Range; }
    void SetRange(ScoreRange range) { m_Range = range; }
    TimeScope GetTimeScope() { return m_TimeScope; }
    void SetTimeScope(TimeScope scope) { m_TimeScope = scope; }
    bool GetLoading() { return m_Loading; }
    Score* GetLocalUserScore() { return m_LocalScore; }
    uint32_t GetMaxRange() { return m_MaxRange; }
    Tarnix::ArrayOf<Score*>* GetScores() { return m_Scores; }
    Tarnix::String* GetTitle() { return m_Title; }
    // NullReferenceException when the score or identifier array is null.
    Tarnix::String* ToString() override;

    // Has a getter but no setter, so code that changes the loading state writes this field
    // directly.
    bool m_Loading;
    Score* m_LocalScore;
    uint32_t m_MaxRange;
    // ToString needs an array here and in m_UserIDs; an empty array will do where there is nothing
    // to list, a null one will not.
    Tarnix::ArrayOf<Score*>* m_Scores;
    Tarnix::String* m_Title;
    Tarnix::ArrayOf<Tarnix::String*>* m_UserIDs;
    Tarnix::String* m_ID;
    UserScope m_UserScope;
    ScoreRange m_Range;
    TimeScope m_TimeScope;
};

void RegisterSocialData(Tarnix::Image* module);
} // namespace TrelmEngine::SocialPlatforms
