/*
 * Drives the frame-hook record through its public raise functions and through the engine's pause
 * event. The recording device and the list callbacks append to one shared log, so a single
 * expected vector checks the order of GPU calls and callbacks together. Each test starts with an
 * empty log, a new record and a device whose first fence is 1. The last tests change the lists or
 * destroy the record from inside a callback, the cases in which a raise has to outlive what it is
 * walking.
 */
#include "Modules/XR/XRFrameHooks.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The recording device with fences that count: each insertion hands out the next value.
    class FenceDevice : public RecordingGfxDevice
    {
    public:
        // Counts up before returning, so the first fence is 1 and cannot be mistaken for the 0
        // that means "none recorded" in recordedGPUFence.
        uint32_t InsertCPUFence() override
        {
            s_Calls.push_back("insert");
            return ++lastFence;
        }
        void WaitOnCPUFence(uint32_t fence) override { s_Calls.push_back("wait " + std::to_string(fence)); }

        uint32_t lastFence = 0;
        // The calls and the lists' notes, in order.
        static std::vector<std::string> s_Calls;
    };
    std::vector<std::string> FenceDevice::s_Calls;

    // The registered user data is the text itself. Only the pointer is handed to the list, so pass
    // string literals, which are still there when the raise comes.
    void Note(const void* text)
    {
        FenceDevice::s_Calls.push_back(static_cast<const char*>(text));
    }

    class XRFrameHooksTests : public ::testing::Test
    {
    protected:
        // The log is static and outlives each fixture, so it is emptied here; otherwise the calls
        // of the previous test would lead the next expected vector.
        void SetUp() override
        {
            FenceDevice::s_Calls.clear();
            SetGfxDevice(&m_Device);
        }
        // The device is a fixture member and dies after this, so it is detached first. Destroy
        // also runs after tests whose record is already gone.
        void TearDown() override
        {
            SetGfxDevice(nullptr);
            XRFrameHooks::Destroy();
        }

        FenceDevice m_Device;
    };
}

TEST_F(XRFrameHooksTests, FrameStartedWaitsOnANewFenceThenRaisesTheGPUWaitListBeforeTheRenderList)
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onAfterGPUWait.Register(&Note, "after GPU wait");
    hooks.onBeforeRender.Register(&Note, "before render");

    hooks.RaiseFrameStarted();

    EXPECT_EQ((std::vector<std::string>{"insert", "wait 1", "after GPU wait", "before render"}), FenceDevice::s_Calls);
    // The wait uses the fence up: back at 0, the next wait has to insert a new one.
    EXPECT_EQ(0u, hooks.recordedGPUFence);
}

TEST_F(XRFrameHooksTests, ARecordedFenceIsWaitedOnAndAnEmptyGPUWaitListSkipsTheWait)
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onBeforeRender.Register(&Note, "before render");
    hooks.RecordGPUFence();
    EXPECT_EQ(1u, hooks.recordedGPUFence);

    hooks.RaiseFrameStarted();
    // The only "insert" comes from RecordGPUFence above. With list 9 empty, RaiseFrameStarted goes
    // straight to the render list.
    EXPECT_EQ((std::vector<std::string>{"insert", "before render"}), FenceDevice::s_Calls);
    EXPECT_EQ(1u, hooks.recordedGPUFence) << "kept until the next wait";

    FenceDevice::s_Calls.clear();
    hooks.onAfterGPUWait.Register(&Note, "after GPU wait");
    hooks.RaiseFrameStarted();
    // No second "insert": the fence 1 kept from the earlier frame is the one waited on.
    EXPECT_EQ((std::vector<std::string>{"wait 1", "after GPU wait", "before render"}), FenceDevice::s_Calls);
}

TEST_F(XRFrameHooksTests, TheGPUWaitListStillRunsWithoutADevice)
{
    // Takes away the device SetUp installed, so neither "insert" nor "wait" can be logged; the
    // list must be raised all the same.
    SetGfxDevice(nullptr);
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onAfterGPUWait.Register(&Note, "after GPU wait");
    hooks.RaiseFrameStarted();
    EXPECT_EQ((std::vector<std::string>{"after GPU wait"}), FenceDevice::s_Calls);
}

namespace
{
    std::vector<int32_t> s_PauseFlags;
    // A callback gets its user data first and the raise's arguments after it. The event's bool
    // arrives as an int32_t, hence the 1 and 0 expected below.
    void RecordPause(const void*, int32_t paused) { s_PauseFlags.push_back(paused); }
}

TEST_F(XRFrameHooksTests, TheApplicationPauseEventRaisesThePauseListWithItsFlag)
{
    s_PauseFlags.clear();
    XRFrameHooks::Get().onPauseChanged.Register(&RecordPause, nullptr);
    GlobalCallbacks::Get().Pause().Invoke(true);
    GlobalCallbacks::Get().Pause().Invoke(false);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), s_PauseFlags);

    XRFrameHooks::Destroy();
    GlobalCallbacks::Get().Pause().Invoke(true);
    EXPECT_EQ(2u, s_PauseFlags.size()) << "the handler left with the record";
}

namespace
{
    int s_SelfRemovals = 0;
    void RemoveSelf(const void*)
    {
        ++s_SelfRemovals;
        // Removal needs the same function and user data pair as the registration. It runs while
        // onUpdate is being raised, so it takes effect once that raise ends.
        XRFrameHooks::Get().onUpdate.Unregister(&RemoveSelf, nullptr);
    }

    void DestroyHooks(const void*)
    {
        Note("destroys");
        XRFrameHooks::Destroy();
    }
}

TEST_F(XRFrameHooksTests, ACallbackThatRemovesItselfIsCalledOnce)
{
    s_SelfRemovals = 0;
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onUpdate.Register(&RemoveSelf, nullptr);
    hooks.RaiseUpdate();
    hooks.RaiseUpdate();
    // Two raises, one call: the first raise calls and removes the callback, the second finds the
    // list empty.
    EXPECT_EQ(1, s_SelfRemovals);
    EXPECT_EQ(0, hooks.onUpdate.GetCount());
}

// The record outlives the raise that destroyed it, and raises nothing more (ASan: no use after
// free).
TEST_F(XRFrameHooksTests, ACallbackThatDestroysTheRecordEndsTheRaise)
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onEarlyUpdateA.Register(&DestroyHooks, nullptr);
    hooks.onEarlyUpdateA.Register(&Note, "later in list 0");
    hooks.onEarlyUpdateB.Register(&Note, "list 1");
    hooks.RaiseEarlyUpdate();
    // The list being raised runs to its end, so its second callback is still called; list 1, the
    // next step of the same raise, is not.
    EXPECT_EQ((std::vector<std::string>{"destroys", "later in list 0"}), FenceDevice::s_Calls);
    EXPECT_EQ(nullptr, XRFrameHooks::GetIfCreated());

    // The earlier reference dangles once RaiseEarlyUpdate has returned, so a new record is fetched
    // here.
    XRFrameHooks& again = XRFrameHooks::Get();
    again.onAfterGPUWait.Register(&DestroyHooks, nullptr);
    again.onBeforeRender.Register(&Note, "before render");
    FenceDevice::s_Calls.clear();
    again.RaiseFrameStarted();
    // Destroy is called from list 9, inside the GPU wait that RaiseFrameStarted makes. The outer
    // raise must notice it too, so "before render" is missing. The fence is 1 because the first
    // half of the test inserted none.
    EXPECT_EQ((std::vector<std::string>{"insert", "wait 1", "destroys"}), FenceDevice::s_Calls);
    EXPECT_EQ(nullptr, XRFrameHooks::GetIfCreated());
}
