// The platform's Game Center calls over the back end.
#include "PlatformDependent/iPhonePlayer/GameCenterBackEnd.h"

#include "PlatformDependent/iPhonePlayer/GameCenterSocial.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <string>

namespace GameCenter
{
namespace
{
// The user singleton is looked up at every call, not when the table is filled, so filling the
// table doesn't create it.
GcLocalUser& User() { return GcLocalUser::GetInstance(); }

// The receiver gets a pointer and a length into text, lent for this one call. A temporary string
// passed in dies right after it, so a receiver that keeps the text must copy it before returning.
void Answer(void* context, PlatformTextReceiver receiver, const std::string& text) { receiver(context, PlatformText{text.data(), text.size()}); }
} // namespace

// Sets the table's entries to function addresses or to lambdas that capture nothing, so the table
// holds no state of its own and filling it again just writes the same entries.
void FillGameCenterCalls(PlatformGameCenterCalls& calls)
{
    calls.processCallbackQueue = &GameCenterSocial::ProcessCallbackQueue;
    calls.authenticate = [] { User().Authenticate(); };
    calls.isAuthenticated = [] { return User().GetAuthenticated(); };
    calls.localUserName = [](void* context, PlatformTextReceiver receiver) { Answer(context, receiver, User().GetUserName()); };
    calls.localUserID = [](void* context, PlatformTextReceiver receiver) { Answer(context, receiver, User().GetUserID()); };
    calls.isUnderage = [] { return User().GetIsUnderage(); };
    calls.localUserImage = []() -> void* { return User().GetUserImage(); };
    // The table passes script objects as void*, so this entry and the ones below cast them back.
    // The caller must hand in a real script object of the expected kind, since static_cast checks
    // nothing.
    calls.loadFriends = [](void* callback) { User().LoadFriends(static_cast<ScriptingObjectPtr>(callback)); };
    calls.loadUsers = [](void* userIDs, void* callback) {
        User().LoadUsers(static_cast<ScriptingArrayPtr>(userIDs), static_cast<ScriptingObjectPtr>(callback));
    };
    calls.loadAchievementDescriptions = [](void* callback) { GcAchievement::LoadAchievementDescriptions(static_cast<ScriptingObjectPtr>(callback)); };
    calls.loadAchievements = [](void* callback) { GcAchievement::LoadAchievements(static_cast<ScriptingObjectPtr>(callback)); };
    calls.reportProgress = [](const char* identifier, double progress, void* callback) {
        GcAchievement::ReportProgress(identifier, progress, static_cast<ScriptingObjectPtr>(callback));
    };
    calls.reportScore = [](int64_t score, const char* leaderboard, void* callback) {
        GcScore::ReportScore(score, leaderboard, static_cast<ScriptingObjectPtr>(callback));
    };
    calls.loadScores = [](const char* leaderboard, void* callback) { GcScore::LoadScores(leaderboard, static_cast<ScriptingObjectPtr>(callback)); };
    calls.showAchievementsUI = &GcAchievement::ShowAchievementsUI;
    // ShowLeaderboardUI is overloaded, so the two lambdas choose between the form without
    // arguments and the one with a leaderboard and time scope.
    calls.showLeaderboardUI = [] { GcLeaderboard::ShowLeaderboardUI(); };
    calls.showLeaderboardUIWithId = [](const char* leaderboard, int32_t timeScope) { GcLeaderboard::ShowLeaderboardUI(leaderboard, timeScope); };
    calls.resetAchievements = &GcAchievement::ResetAllAchievements;
    calls.setShowDefaultCompletionBanner = &GcAchievement::ShowDefaultAchievementBanner;
    // The returned pointer is the native request record. The script side keeps it and passes it to
    // leaderboardLoading, and finally to leaderboardDispose, which gives up the script's
    // reference.
    calls.leaderboardLoadScores = [](void* scriptLeaderboard, const char* leaderboard, int32_t from, int32_t count, void* userIDs, int32_t playerScope,
                                     int32_t timeScope, void* callback) -> void* {
        return GcLeaderboard::LoadScores(static_cast<ScriptingObjectPtr>(scriptLeaderboard), leaderboard, from, count,
                                         static_cast<ScriptingArrayPtr>(userIDs), playerScope, timeScope, static_cast<ScriptingObjectPtr>(callback));
    };
    calls.leaderboardLoading = &GcLeaderboard::Loading;
    calls.leaderboardDispose = &GcLeaderboard::Dispose;
}
} // namespace GameCenter
