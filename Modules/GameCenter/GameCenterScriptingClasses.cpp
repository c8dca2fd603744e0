/*
 * Describes the managed Game Center classes and methods that native code looks up, and wraps the
 * one table that resolves them. The table gets the init and cleanup functions below as callbacks,
 * and these build and free that same table. Lookups by slot go through the accessor, which calls
 * Get on the table before handing it out.
 */
#include "Modules/GameCenter/GameCenterScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"

namespace
{
    const char* const kNamespace = "TrelmEngine.SocialPlatforms.GameCenter";
    typedef ScriptingClassTableEntry E;
    // A class row has a null method name; a method row repeats the name of its class. Rows are
    // reached by slot number, so their order has to follow the slot enumeration.
    const E kEntries[] = {
        { E::kClass, true, kNamespace, "GameCenterPlatform", nullptr },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "AchievementCallbackWrapper" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "AuthenticateCallbackWrapper" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "ClearAchievementDescriptions" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "ClearFriends" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "ClearUsers" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "LeaderboardCallbackWrapper" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "PopulateLocalUser" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "ProgressCallbackWrapper" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "SafeSetUserImage" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "ScoreCallbackWrapper" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "ScoreLoaderCallbackWrapper" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "SetAchievementDescription" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "SetAchievementDescriptionImage" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "SetFriendImage" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "SetFriends" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "SetUser" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "SetUserImage" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "TriggerAchievementDescriptionCallback" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "TriggerFriendsCallbackWrapper" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "TriggerResetAchievementCallback" },
        { E::kMethod, true, kNamespace, "GameCenterPlatform", "TriggerUsersCallbackWrapper" },
        { E::kClass, true, kNamespace, "GcAchievementData", nullptr },
        { E::kClass, true, kNamespace, "GcAchievementDescriptionData", nullptr },
        { E::kClass, true, kNamespace, "GcScoreData", nullptr },
        { E::kClass, true, kNamespace, "GcUserProfileData", nullptr },
    };
    // Compares only the counts. A row added without its slot stops the build, but two swapped rows
    // would still compile.
    static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == GameCenterScriptingClassSlot::kCount, "one entry per slot");

    ScriptingClassTable s_Table("TrelmEngine.GameCenterModule.dll", "artifacts/iOS/codegenerator/GameCenterScriptingClasses", kEntries,
                                GameCenterScriptingClassSlot::kCount, &InitGameCenterScriptingClasses, &CleanupGameCenterScriptingClasses);
}

ScriptingClassTable& GetGameCenterScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

void InitGameCenterScriptingClasses()
{
    // Uses the table directly and not through GetGameCenterScriptingClasses, so building does not
    // call Get again.
    s_Table.Build();
}

void CleanupGameCenterScriptingClasses()
{
    s_Table.Free();
}

ScriptingClassPtr GetGameCenterScriptingClass(size_t slot)
{
    // The slot is one of the GameCenterScriptingClassSlot values, below kCount; it is passed on
    // without a check here.
    return GetGameCenterScriptingClasses().GetClass(slot);
}
