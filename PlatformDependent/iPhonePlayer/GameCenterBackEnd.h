#pragma once
// The Game Center back end: the native side of the script class GameCenterPlatform over GameKit
// (loaded at run time, tried once). Requests start GameKit work; results reach scripts through
// GameCenterDelivery's two paths. Callback objects are pinned until their answer is delivered.
// Main thread.
//
//   GameKit and the local user ... LoadGameKit .. GcLocalUser
//   Achievements ................. GcAchievement
//   Leaderboards and scores ...... GcScore, GcLeaderboardRecord, GcLeaderboard
//   Friends and other users ...... GcLocalUser::LoadFriends, LoadUsers

#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class NSError;
class UIViewController;
struct PlatformGameCenterCalls;

namespace GameCenter
{
// --- GameKit and the local user ----------------------------------------------------------------

// Loads the framework once and looks up its classes; false when GameKit is absent.
bool LoadGameKit();
// The class accessors: whether the class loaded (loading GameKit first).
bool HasGKScore();
bool HasGKAchievement();
bool HasGKAchievementDescription();
bool HasGKLeaderboard();
bool HasGKPlayer();
bool HasGKGameCenterViewController();
bool HasGKLocalPlayer();

class GcLocalUser
{
public:
    static GcLocalUser& GetInstance();

    bool IsAvailable() const { return m_Available; }
    // Not available: (0, "GameCenter is not supported") at once; signed in: (1, null) at once;
    // otherwise the answer comes through the queue once GameKit decides.
    void Authenticate();
    bool GetAuthenticated() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool GetIsUnderage() const;
    // The photo while signed in; otherwise a new placeholder each call (kept as the image).
    ScriptingObjectPtr GetUserImage();
    void SetUserImage(ScriptingObjectPtr image);

    void LoadFriends(ScriptingObjectPtr callback);
    void LoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback);

    // Tests: GameKit is tried again, the image and the sign-in view flag are forgotten.
    static void HostReset();

private:
    GcLocalUser();
    void HandleAuthentication(UIViewController* signInView, NSError* error);

    bool m_Available = false;
    bool m_SignInShown = false;
    ScriptingGCHandle m_LocalUserImage;
};

// Presents the view on the root view controller (animated) and takes the player's focus;
// dismissing gives the focus back.
void PresentGameCenterView(UIViewController* view);
void DismissGameCenterView(UIViewController* view);

// The script string array's texts, in order (null elements as "").
std::vector<std::string> ManagedStringArrayToNSArray(ScriptingArrayPtr array);

// --- Achievements -----------------------------------------------------------------------------

namespace GcAchievement
{
void LoadAchievementDescriptions(ScriptingObjectPtr callback);
void LoadAchievements(ScriptingObjectPtr callback);
// A null identifier reports the empty one.
void ReportProgress(const char* identifier, double progress, ScriptingObjectPtr callback);
void ResetAllAchievements();
void ShowDefaultAchievementBanner(bool shows);
void ShowAchievementsUI();
// Tests: the cache, the banner flag and the view are forgotten.
void HostReset();
} // namespace GcAchievement

// --- Leaderboards and scores ------------------------------------------------------------------

namespace GcScore
{
void ReportScore(int64_t score, const char* leaderboard, ScriptingObjectPtr callback);
// Rank 1 of all time.
void LoadScores(const char* leaderboard, ScriptingObjectPtr callback);
} // namespace GcScore

namespace GcLeaderboard
{
// The request behind one script GcLeaderboard, its load started: the address scripts keep.
void* LoadScores(ScriptingObjectPtr scriptLeaderboard, const char* leaderboard, int32_t from, int32_t count, ScriptingArrayPtr userIDs,
                 int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback);
bool Loading(void* request);
// Null does nothing; a request whose load is still in flight goes once its answer is delivered.
void Dispose(void* request);
// Every leaderboard, all time; and one leaderboard (null: none) in its time scope.
void ShowLeaderboardUI();
void ShowLeaderboardUI(const char* leaderboard, int32_t timeScope);
// Requests not yet freed (tests).
int GetLiveRequestCount();
} // namespace GcLeaderboard

// The platform's Game Center calls over this back end (the pump included).
void FillGameCenterCalls(PlatformGameCenterCalls& calls);
} // namespace GameCenter
