// One player frame with the XR module's cells and frame hooks: the lists of XRFrameHooks are
// raised at their points of the loop, in the loop's order, on the recording device.
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRModule.h"
#include "Player/Player.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Static because a hook list takes a plain function and a pointer, which leaves the callback
    // no fixture to reach.
    std::vector<std::string> s_Raised;
    // The registered pointer carries a label, so one function serves all eight lists. It must be a
    // C string that outlives the frame, as literals do.
    void Raised(const void* list) { s_Raised.push_back(static_cast<const char*>(list)); }

    int s_FixedSteps = 0;
    // The post-decrement lets one step through: from 1, the first call returns true and leaves 0,
    // the second returns false and leaves -1. Later calls stay false until the counter is set
    // again.
    bool OneFixedStep() { return s_FixedSteps-- > 0; }

    class PlayerXRFrameTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedCells = GetPlayerLoopFunctionTable();
            GetPlayerLoopFunctionTable() = PlayerLoopFunctionTable{};
            PlayerLoop::Cleanup();
            SetGfxDevice(&m_Device);
            SetPlayerRenderingEnabled(true);
            InstallXRCellsOnly();
            s_Raised.clear();
        }
        void TearDown() override
        {
            UnloadXRModule();
            XRFrameHooks::Destroy();
            SetGfxDevice(nullptr);
            GetPlayerLoopFunctionTable() = m_SavedCells;
            PlayerLoop::Cleanup();
        }

        // The XR cells and hooks, with the three frame-point systems that reach the hooks.
        void InstallXRCellsOnly()
        {
            InstallPlayerLoopSystems();
            // This has to be a copy: the global table is emptied just below, and the wanted cells
            // are then read back from here.
            const PlayerLoopFunctionTable installed = GetPlayerLoopFunctionTable();
            PlayerLoopFunctionTable& table = GetPlayerLoopFunctionTable();
            table = PlayerLoopFunctionTable{};
            for (const char* name : {"Initialization/XREarlyUpdate", "EarlyUpdate/XRUpdate", "FixedUpdate/XRFixedUpdate", "PostLateUpdate/PlayerSendFrameStarted",
                                     "PostLateUpdate/PlayerSendFrameComplete", "PostLateUpdate/PlayerSendFramePostPresent"})
            {
                const int cell = GetPlayerLoopCellIndex(name);
                // A failure here returns from this helper only, but googletest then skips the test
                // body and still runs TearDown.
                ASSERT_NE(nullptr, installed.systems[cell]) << name;
                table.systems[cell] = installed.systems[cell];
            }
            table.frameStarted = installed.frameStarted;
            table.endOfFrame = installed.endOfFrame;
            table.framePostPresent = installed.framePostPresent;
        }

        // The default table with one fixed step.
        void UseOneFixedStep()
        {
            s_FixedSteps = 1;
            PlayerLoop::BuildDefault();
            dynamic_array<PlayerLoopSystem> table(PlayerLoop::GetDefaultTable());
            // The table is flat: the root, then each phase entry followed by its systems. With 3
            // and 4 systems in the first two phases, 1 + 1 + 3 + 1 + 4 = 10 is the index of the
            // third phase, the fixed update.
            const size_t fixedPhase = 1 + 1 + GetPlayerLoopPhaseSystemCount(0) + 1 + GetPlayerLoopPhaseSystemCount(1);
            table[fixedPhase].loopCondition = &OneFixedStep;
            ASSERT_TRUE(PlayerLoop::SetPlayerLoop(table));
        }

        RecordingGfxDevice m_Device;
        TestPlatformCalls m_Platform;
        PlayerLoopFunctionTable m_SavedCells;
    };
}

TEST_F(PlayerXRFrameTests, OneFrameRaisesTheListsAtTheirPointsInLoopOrder)
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    // The lists are registered in exactly the reverse of the expected order, so the recorded order
    // can only come from the loop.
    hooks.onPostPresent.Register(&Raised, "6 post present");
    hooks.onEndOfFrame.Register(&Raised, "5 end of frame");
    hooks.onBeforeRender.Register(&Raised, "4 before render");
    hooks.onAfterGPUWait.Register(&Raised, "9 after GPU wait");
    hooks.onFixedUpdate.Register(&Raised, "3 fixed update");
    hooks.onUpdate.Register(&Raised, "2 update");
    hooks.onEarlyUpdateB.Register(&Raised, "1 early update B");
    hooks.onEarlyUpdateA.Register(&Raised, "0 early update A");
    UseOneFixedStep();

    TestLogCapture log;
    // The cells and callbacks are already in place for this frame, so only the unloaded module
    // keeps the lists silent.
    PlayerLoop();
    EXPECT_TRUE(s_Raised.empty()) << "nothing while the module is not loaded";

    LoadXRModule();
    // The first frame may have used up the step counter, so it is set to 1 again.
    UseOneFixedStep();
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"0 early update A", "1 early update B", "2 update", "3 fixed update", "9 after GPU wait", "4 before render", "5 end of frame",
                                        "6 post present"}),
              s_Raised);
    EXPECT_EQ(0u, log.Count());
}
