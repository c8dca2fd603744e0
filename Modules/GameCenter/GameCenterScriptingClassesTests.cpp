/*
 * Checks what the class table reports when the script image holds the four record classes but not
 * GameCenterPlatform, the state GameCenterTestMain.cpp sets up.
 */
#include "Modules/GameCenter/GameCenterScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace GameCenterScriptingClassSlot;

TEST(GameCenterScriptingClassesTests, AnImageWithoutThePlatformClassReportsItAndEachOfItsMethodsOnce)
{
    TestLogCapture log;
    // The cleanup comes after the capture starts, so that the messages counted below are logged
    // while the capture is listening.
    CleanupGameCenterScriptingClasses();
    const ScriptingClassTable& table = GetGameCenterScriptingClasses();
    ASSERT_EQ(26u, table.GetCount());
    ASSERT_EQ(22u, log.Count());
    EXPECT_EQ("Unable to find type [TrelmEngine.GameCenterModule.dll]TrelmEngine.SocialPlatforms.GameCenter.GameCenterPlatform", log.Messages()[0]);
    for (size_t slot = kGameCenterPlatform_AchievementCallbackWrapper; slot <= kGameCenterPlatform_TriggerUsersCallbackWrapper; ++slot)
    {
        EXPECT_TRUE(table.GetEntry(slot).required);
        // A message's index equals its slot because the class in slot 0 reports first and its
        // methods follow in slot order: 1 class and 21 methods make the 22 messages, and
        // SetFriends is number 15.
        EXPECT_EQ(std::string("Unable to find method ") + table.GetEntry(slot).methodName +
                      " in [TrelmEngine.GameCenterModule.dll]TrelmEngine.SocialPlatforms.GameCenter.GameCenterPlatform",
                  log.Messages()[slot]);
        EXPECT_EQ(nullptr, table.GetSlots()[slot]);
    }
    // The record classes are there.
    for (size_t slot : { kGcAchievementData, kGcAchievementDescriptionData, kGcScoreData, kGcUserProfileData })
        EXPECT_NE(nullptr, GetGameCenterScriptingClass(slot)) << slot;
    EXPECT_STREQ("SetFriends", table.GetEntry(kGameCenterPlatform_SetFriends).methodName);
    EXPECT_EQ(15u, size_t(kGameCenterPlatform_SetFriends));
}
