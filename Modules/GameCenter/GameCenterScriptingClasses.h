#pragma once
// The leaderboard and achievement module's script classes and methods, from
// "TrelmEngine.GameCenterModule.dll" (namespace "TrelmEngine.SocialPlatforms.GameCenter"), all
// required, looked up once per script-runtime start on the main thread. The platform layer's
// callbacks read the platform class and the record classes by slot (from its callback threads
// too: the table is only read between start and stop) and find the methods they call by name.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>

class ScriptingClassTable;

namespace GameCenterScriptingClassSlot
{
enum : size_t
{
    kGameCenterPlatform,
    kGameCenterPlatform_AchievementCallbackWrapper,
    kGameCenterPlatform_AuthenticateCallbackWrapper,
    kGameCenterPlatform_ClearAchievementDescriptions,
    kGameCenterPlatform_ClearFriends,
    kGameCenterPlatform_ClearUsers,
    kGameCenterPlatform_LeaderboardCallbackWrapper,
    kGameCenterPlatform_PopulateLocalUser,
    kGameCenterPlatform_ProgressCallbackWrapper,
    kGameCenterPlatform_SafeSetUserImage,
    kGameCenterPlatform_ScoreCallbackWrapper,
    kGameCenterPlatform_ScoreLoaderCallbackWrapper,
    kGameCenterPlatform_SetAchievementDescription,
    kGameCenterPlatform_SetAchievementDescriptionImage,
    kGameCenterPlatform_SetFriendImage,
    kGameCenterPlatform_SetFriends,
    kGameCenterPlatform_SetUser,
    kGameCenterPlatform_SetUserImage,
    kGameCenterPlatform_TriggerAchievementDescriptionCallback,
    kGameCenterPlatform_TriggerFriendsCallbackWrapper,
    kGameCenterPlatform_TriggerResetAchievementCallback,
    kGameCenterPlatform_TriggerUsersCallbackWrapper,
    kGcAchievementData,
    kGcAchievementDescriptionData,
    kGcScoreData,
    kGcUserProfileData,
    kCount
};
}

ScriptingClassTable& GetGameCenterScriptingClasses();
void InitGameCenterScriptingClasses();
void CleanupGameCenterScriptingClasses();
// For callers in other files: the slot's class, null while absent.
ScriptingClassPtr GetGameCenterScriptingClass(size_t slot);
