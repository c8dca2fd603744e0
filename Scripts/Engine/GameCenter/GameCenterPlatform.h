#pragma once
// TrelmEngine.SocialPlatforms.GameCenter.GameCenterPlatform: the social platform over the
// native Game Center service. Requests pass the script's callback to native code as an opaque
// object; the answers come back through the static methods native code calls by name, which
// convert the records and invoke the callback. Requests other than sign-in, creation and the
// static ones are refused (answered at once with false or an empty array, one log line) until the
// local user is signed in. The loaded lists live in static fields that a later load of the same
// size refills in place. Main thread (native code delivers there).
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
template<class T> class List;
}

namespace TrelmEngine
{
class Texture2D;
}

namespace TrelmEngine::SocialPlatforms
{
class AchievementDescription;
class AchievementDescriptionsCallback;
class Achievement;
class AchievementsCallback;
class AuthenticateCallback;
class Leaderboard;
class LocalUser;
class Score;
class ScoresCallback;
class SuccessCallback;
class UserProfile;
class UserProfilesCallback;
}

namespace TrelmEngine::SocialPlatforms::GameCenter
{
class GcLeaderboard;
struct GcAchievementData;
struct GcAchievementDescriptionData;
struct GcScoreData;
struct GcUserProfileData;

class GameCenterPlatform : public Tarnix::Object
{
    TARNIX_CLASS(GameCenterPlatform, Tarnix::Object)
public:
    static GameCenterPlatform* New();
    static void Cctor();

    // --- The social platform's operations ---
    LocalUser* GetLocalUser();
    // The user argument is not used.
    void Authenticate(Tarnix::Object* user, SuccessCallback* callback);
    void Authenticate(Tarnix::Object* user, AuthenticateCallback* callback);
    void LoadFriends(Tarnix::Object* user, SuccessCallback* callback);
    void LoadUsers(Tarnix::ArrayOf<Tarnix::String*>* userIDs, UserProfilesCallback* callback);
    void LoadAchievementDescriptions(AchievementDescriptionsCallback* callback);
    void LoadAchievements(AchievementsCallback* callback);
    void ReportProgress(Tarnix::String* achievementID, double progress, SuccessCallback* callback);
    void ReportScore(int64_t score, Tarnix::String* leaderboardID, SuccessCallback* callback);
    void LoadScores(Tarnix::String* leaderboardID, ScoresCallback* callback);
    // InvalidCastException for a board that is not a Leaderboard, NullReferenceException for none.
    void LoadScores(Tarnix::Object* board, SuccessCallback* callback);
    bool GetLoading(Tarnix::Object* board);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    Leaderboard* CreateLeaderboard();
    Achievement* CreateAchievement();

    // --- Static script-facing operations (not guarded) ---
    static void ResetAllAchievements(SuccessCallback* callback);
    static void ShowDefaultAchievementBanner(bool value);
    static void ShowSpecificLeaderboardUI(Tarnix::String* leaderboardID, int32_t timeScope);

    // --- What native code calls by name ---
    static void AuthenticateCallbackWrapper(int32_t result, Tarnix::String* error);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t index);
    static void SetFriendImage(Texture2D* texture, int32_t index);
    static void TriggerFriendsCallbackWrapper(SuccessCallback* callback, int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t index);
    static void SetUserImage(Texture2D* texture, int32_t index);
    static void TriggerUsersCallbackWrapper(UserProfilesCallback* callback);
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t index);
    static void TriggerAchievementDescriptionCallback(AchievementDescriptionsCallback* callback);
    static void AchievementCallbackWrapper(AchievementsCallback* callback, Tarnix::ArrayOf<GcAchievementData>* result);
    static void ProgressCallbackWrapper(SuccessCallback* callback, bool success);
    static void ScoreCallbackWrapper(SuccessCallback* callback, bool success);
    static void ScoreLoaderCallbackWrapper(ScoresCallback* callback, Tarnix::ArrayOf<GcScoreData>* result);
    static void LeaderboardCallbackWrapper(SuccessCallback* callback, bool success);
    static void TriggerResetAchievementCallback(bool result);
    static void PopulateLocalUser();
    static void SafeSetUserImage(Tarnix::ArrayOf<UserProfile*>*& array, Texture2D* texture, int32_t index);

    static bool EnsureAuthenticated();
    static void ResizeProfileArray(Tarnix::ArrayOf<UserProfile*>*& array, int32_t size);

    static AuthenticateCallback* s_PendingAuthenticateCallback;
    static Tarnix::ArrayOf<AchievementDescription*>* s_AchievementDescriptions;
    static Tarnix::ArrayOf<UserProfile*>* s_Friends;
    static Tarnix::ArrayOf<UserProfile*>* s_Users;
    static SuccessCallback* s_PendingResetCallback;
    static LocalUser* s_LocalUser;
    static Tarnix::List<GcLeaderboard*>* s_Leaderboards;
};

void RegisterGameCenterPlatform(Tarnix::Image* module);
// The GameCenter module's image, "TrelmEngine.GameCenterModule.dll": the social classes too.
void RegisterGameCenterModule(Tarnix::Image* module);
} // namespace TrelmEngine::SocialPlatforms::GameCenter
