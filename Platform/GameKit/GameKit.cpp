/*
 * Keeps the loaded flag of the framework and answers class lookups by name from a fixed table.
 * Lookups fail until a load has succeeded, and again after a reset.
 */
#include "Platform/GameKit/GameKit.h"

#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<bool> s_Loaded{false};
const char* const kClasses[] = {"GKScore", "GKAchievement", "GKAchievementDescription", "GKLeaderboard", "GKPlayer", "GKGameCenterViewController", "GKLocalPlayer"};
} // namespace

bool GameKitLoadFramework(const char* frameworkPath)
{
    if (frameworkPath == nullptr || std::strcmp(frameworkPath, kGameKitFrameworkPath) != 0 || !HasGameKitProfile())
        return false;
    // The exchange returns the former flag, so a repeated load succeeds without a second record.
    if (!s_Loaded.exchange(true))
        ServiceKit::RecordServiceCall("GameKit", "load");
    return true;
}

bool GameKitIsLoaded()
{
    return s_Loaded.load();
}

bool GameKitHasClass(const char* name)
{
    if (!GameKitIsLoaded() || name == nullptr)
        return false;
    for (const char* known : kClasses)
        if (std::strcmp(known, name) == 0)
            return true;
    return false;
}

void GameKitHostReset()
{
    // Completions stop first: one still running could otherwise set the local player's identity
    // again after its reset.
    StopGameKitCompletions();
    GKLocalPlayer::hostReset();
    s_Loaded = false;
}
