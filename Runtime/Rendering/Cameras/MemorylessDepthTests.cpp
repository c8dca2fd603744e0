/*
 * Runs the memoryless-depth queries against a PlayerSettings object that the fixture puts in the
 * manager slot, so a test picks the mode by writing a field. The flag is process-wide and outlives
 * a test, which is why the fixture restores it as well as the slot.
 */
#include "Runtime/Rendering/Cameras/MemorylessDepth.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

namespace
{
    class MemorylessDepthTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Settings = CreateObjectFromCode<PlayerSettings>();
            SetManagerBySlot(ManagerContext::kPlayerSettings, m_Settings);
        }
        void TearDown() override
        {
            // Emptied before the object is destroyed, so the slot is not left pointing at a dead
            // object.
            SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
            Object::DestroyObject(m_Settings);
            SetMemorylessDepthFlag(GetMemorylessDepthFlag(), 1);
        }
        PlayerSettings* m_Settings = nullptr;
    };
}

// Each setting before a read-back that needs stored depth (which clears the flag, as the back
// end does), after it, and after the next scene unload.
TEST_F(MemorylessDepthTests, SettingsAcrossAReadBackAndASceneUnload)
{
    struct Row { int32_t mode; bool forced; bool before, afterReadBack, afterUnload; };
    const Row rows[] = {
        {0, false, false, false, false},
        {1, true, true, true, true},
        {2, false, true, false, true},
    };
    for (const Row& row : rows)
    {
        m_Settings->framebufferDepthMemorylessMode = row.mode;
        MemorylessDepthFlag& flag = GetMemorylessDepthFlag();
        EXPECT_EQ(1, flag.value);
        EXPECT_EQ(row.forced, IsMemorylessDepthForced()) << "mode " << row.mode;
        EXPECT_EQ(row.before, ShouldUseMemorylessDepth(flag)) << "mode " << row.mode;
        // In mode 2 the answer turns false here, because flag.value != 0 fails; in mode 1 the flag
        // is not consulted.
        SetMemorylessDepthFlag(flag, 0);
        EXPECT_EQ(row.afterReadBack, ShouldUseMemorylessDepth(flag)) << "mode " << row.mode;
        // The argument's value does not matter to the flag: ResetOnSceneUnload ignores it.
        GlobalCallbacks::Get().SceneUnloaded().Invoke(7);
        EXPECT_EQ(1, flag.value);
        EXPECT_EQ(row.afterUnload, ShouldUseMemorylessDepth(flag)) << "mode " << row.mode;
    }
}

TEST_F(MemorylessDepthTests, NoPlayerSettingsMeansNever)
{
    // The flag is still 1, so false comes from the null settings, which Mode() turns into 0.
    SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
    EXPECT_FALSE(IsMemorylessDepthForced());
    EXPECT_FALSE(ShouldUseMemorylessDepth(GetMemorylessDepthFlag()));
}
