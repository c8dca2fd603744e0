/*
 * Checks the shim that takes the current VR device's place while at least one of its entries is
 * overridden and forwards the other calls to the device it saved. Tests write entries, which take
 * effect at the shim's next update, then call through the current device and compare the answers
 * with those of a recognisable real device. An update is run directly or by raising the frame
 * start, which also waits for the GPU. Records the render thread may still be using are retired
 * and freed only after such a wait, and the last tests count them.
 */
#include "Modules/XR/VRDeviceShim.h"

#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // A device whose answers say it is the real one.
    class RealDevice final : public IVRDevice
    {
    public:
        // Each integer answer is a base for the method plus the id, so one number names both: 101
        // is GetEyeTextureDimension on device 1, and 102 the same method on device 2.
        explicit RealDevice(int id) : id(id) {}
        int32_t GetEyeTextureDimension() const override { return 100 + id; }
        int32_t GetCreatedEyeTextureDimension() const override { return 200 + id; }
        int32_t CallExtensionE(uint64_t) override { return 300 + id; }
        int32_t CallExtensionG(uint64_t) override { return 400 + id; }
        core::string GetDeviceName() const override { return core::string("real"); }
        // Atomic because this entry is meant to be called from the render thread.
        void HandleRenderThreadEvent(int32_t, uint64_t) override { renderEvents.fetch_add(1); }
        int id;
        std::atomic<int> renderEvents{0};
    };

    // Reads the integer at the time of the call, so the variable behind userData must outlive
    // every call that can reach the entry.
    int32_t AnswerInt(void* userData)
    {
        return *static_cast<int32_t*>(userData);
    }

    int32_t AnswerExtension(void* userData, uint64_t)
    {
        return *static_cast<int32_t*>(userData);
    }

    void CountRenderEvent(void* userData, int32_t, uint64_t)
    {
        static_cast<std::atomic<int>*>(userData)->fetch_add(1);
    }

    class VRDeviceShimTests : public ::testing::Test
    {
    protected:
        void SetUp() override { SetGfxDevice(&m_Gfx); }
        // The shim, the current device and the hooks are process-wide, so each test drops them;
        // the graphics device is unset last, before the member it points to is destroyed.
        void TearDown() override
        {
            IVRDeviceShim::Destroy();
            SetIVRDevice(nullptr);
            XRFrameHooks::Destroy();
            SetGfxDevice(nullptr);
        }

        static IVRDeviceShim& Shim() { return IVRDeviceShim::Get(); }
        static void Override(int entry, VRDeviceShimFunction::GetCreatedEyeTextureDimension function, int32_t* answer)
        {
            Shim().SetEntry(entry, MakeVRDeviceShimEntry(function, answer));
        }
        // The frame start: the GPU wait, then the shim's update on list 9.
        static void FrameStarted() { XRFrameHooks::Get().RaiseFrameStarted(); }

        RecordingGfxDevice m_Gfx;
    };
}

// An entry's number is not its slot's: entry 76 serves slot 79 and entry 115 serves slot 118.
// Overriding these and asking their neighbours shows that a call is not answered one slot off.
TEST_F(VRDeviceShimTests, TheCrossedEntriesServeTheirNeighboursSlots)
{
    RealDevice real(1);
    SetIVRDevice(&real);
    int32_t answer = 7;
    Override(76, &AnswerInt, &answer);
    Shim().SetEntry(115, MakeVRDeviceShimEntry(static_cast<VRDeviceShimFunction::CallExtensionG>(&AnswerExtension), &answer));
    Shim().Update();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(&real, device);
    EXPECT_EQ(7, device->GetCreatedEyeTextureDimension()) << "entry 76 serves slot 79";
    EXPECT_EQ(101, device->GetEyeTextureDimension()) << "slot 78 still forwards";
    EXPECT_EQ(7, device->CallExtensionG(0)) << "entry 115 serves slot 118";
    EXPECT_EQ(301, device->CallExtensionE(0));
    EXPECT_STREQ("real", device->GetDeviceName().c_str()) << "every other slot forwards to the saved device";
    EXPECT_EQ(&real, GetEffectiveVRDevice());
    EXPECT_EQ(&real, Shim().GetSavedDevice());

    // Slot to entry and back must return the same slot for 2 to 129, so no two slots in that range
    // share an entry.
    for (int slot = 2; slot < 130; ++slot)
        EXPECT_EQ(slot, VRDeviceShimSlotForEntry(VRDeviceShimEntryForSlot(slot)));
}

TEST_F(VRDeviceShimTests, OverridesWaitForTheNextUpdateAndTheLastWriteWins)
{
    RealDevice real(1);
    SetIVRDevice(&real);
    int32_t first = 1, second = 2, third = 3;
    Override(76, &AnswerInt, &first);
    Override(76, &AnswerInt, &second);
    EXPECT_EQ(&real, GetIVRDevice()) << "pending until the update";
    // Both writes happen before this update, so the 1 never becomes visible and the answer is 2.
    FrameStarted();
    EXPECT_EQ(2, GetIVRDevice()->GetCreatedEyeTextureDimension());
    Override(76, &AnswerInt, &third);
    EXPECT_EQ(2, GetIVRDevice()->GetCreatedEyeTextureDimension()) << "the front table until the next update";
    FrameStarted();
    EXPECT_EQ(3, GetIVRDevice()->GetCreatedEyeTextureDimension());
}

// Once the update has compared the entry with its default nothing is overridden, so the real
// device must be current again without a second update.
TEST_F(VRDeviceShimTests, AnOverrideEqualToTheDefaultInstallsAndUninstallsInOneUpdate)
{
    RealDevice real(1);
    SetIVRDevice(&real);
    Shim().SetEntry(76, IVRDeviceShim::GetDefaultEntry(76));
    Shim().Update();
    EXPECT_FALSE(Shim().IsInstalled());
    EXPECT_EQ(&real, GetIVRDevice());
}

TEST_F(VRDeviceShimTests, ResettingTheLastOverrideTakesTheShimOut)
{
    RealDevice real(1);
    SetIVRDevice(&real);
    int32_t answer = 9;
    Override(76, &AnswerInt, &answer);
    Shim().Update();
    ASSERT_TRUE(Shim().IsInstalled());
    Shim().ResetEntry(76);
    Shim().Update();
    EXPECT_FALSE(Shim().IsInstalled());
    EXPECT_EQ(&real, GetIVRDevice());
    // Taking the shim out also forgets the saved device, so no pointer to it lingers there.
    EXPECT_EQ(nullptr, Shim().GetSavedDevice());
}

TEST_F(VRDeviceShimTests, ADevicePublishedMeanwhileIsSavedAtTheNextUpdate)
{
    RealDevice first(1), second(2);
    SetIVRDevice(&first);
    int32_t answer = 5;
    Override(76, &AnswerInt, &answer);
    Shim().Update();
    // Publishing a device overwrites the current pointer and so displaces the shim, though the
    // override is still set.
    SetIVRDevice(&second);
    EXPECT_EQ(&second, GetEffectiveVRDevice()) << "the newly published device is the real one";
    Shim().Update();
    EXPECT_TRUE(Shim().IsShim(GetIVRDevice()));
    EXPECT_EQ(&second, Shim().GetSavedDevice());
    // 102 is the second device's answer, so the reinstalled shim forwards to it and no longer to
    // the first.
    EXPECT_EQ(102, GetIVRDevice()->GetEyeTextureDimension());

    SetIVRDevice(nullptr);
    EXPECT_EQ(nullptr, GetEffectiveVRDevice()) << "no current device";
    Shim().Update();
    EXPECT_EQ(nullptr, GetEffectiveVRDevice()) << "the shim again, saving no device";
    EXPECT_TRUE(Shim().IsShim(GetIVRDevice()));
}

// No device is ever published here, so each call reaches a default with nothing to forward to. The
// answers are not all zero: the viewport is the full unit rectangle, user presence is -1 and a
// pause change is allowed.
TEST_F(VRDeviceShimTests, WithoutASavedDeviceTheDefaultsAnswerAsNoDevice)
{
    int32_t answer = 5;
    Override(76, &AnswerInt, &answer);
    Shim().Update();
    IVRDevice* device = GetIVRDevice();
    ASSERT_TRUE(Shim().IsShim(device));
    const Rectf viewport = device->GetEyeViewport(0);
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}), (std::vector<float>{viewport.x, viewport.y, viewport.width, viewport.height}));
    EXPECT_TRUE(device->AllowPauseChange(0, 2));
    EXPECT_EQ(-1, device->GetUserPresence());
    EXPECT_EQ(-1, device->GetEyeTextureDimension());
    EXPECT_EQ(2, device->CallExtensionF(0));
    EXPECT_EQ(1.0f, device->GetOcclusionMaskScale());
    EXPECT_EQ(0.0f, device->GetRenderScale());
    EXPECT_TRUE(device->GetDeviceName().empty());
    EXPECT_TRUE(RenderTextureDesc() == device->GetEyeTextureDesc());
    EXPECT_EQ(256, device->GetEyeTextureDesc().width);
    EXPECT_FALSE(device->IsActive());
    // Nothing to compare: the call only has to return without a device behind it.
    device->HandleRenderThreadEvent(3, 0);
}

TEST_F(VRDeviceShimTests, AReplacedRenderThreadRecordIsFreedOnlyAfterTheNextGPUWait)
{
    RealDevice real(1);
    SetIVRDevice(&real);
    std::atomic<int> counted{0};
    Shim().SetEntry(57, MakeVRDeviceShimEntry(static_cast<VRDeviceShimFunction::HandleRenderThreadEvent>(&CountRenderEvent), &counted));
    FrameStarted();
    GetIVRDevice()->HandleRenderThreadEvent(0, 0);
    EXPECT_EQ(1, counted.load());
    EXPECT_EQ(0, real.renderEvents.load());
    const size_t retired = Shim().GetRetiredCount();
    EXPECT_EQ(1u, retired) << "the defaults' record, replaced at installation";

    Shim().ResetEntry(57);
    Shim().Update();
    EXPECT_FALSE(Shim().IsInstalled());
    // The record retired at installation still waits, as Update alone passes no GPU wait: 1 plus
    // the override's record plus the shim makes 3.
    EXPECT_EQ(3u, Shim().GetRetiredCount()) << "the override's record and the shim wait too";
    FrameStarted();
    EXPECT_EQ(0u, Shim().GetRetiredCount()) << "a GPU wait passed";
    // The shim is out, so this event goes straight to the real device and the override's counter
    // stays at 1.
    GetIVRDevice()->HandleRenderThreadEvent(0, 0);
    EXPECT_EQ(1, real.renderEvents.load());
}

// The render thread calls slot 59 while the main thread rewrites and publishes it: every call
// reaches one whole record, old or new.
TEST_F(VRDeviceShimTests, RenderThreadEventsDuringUpdatesReachAWholeRecord)
{
    RealDevice real(1);
    SetIVRDevice(&real);
    std::atomic<int> first{0}, second{0};
    Shim().SetEntry(57, MakeVRDeviceShimEntry(static_cast<VRDeviceShimFunction::HandleRenderThreadEvent>(&CountRenderEvent), &first));
    Shim().Update();
    // Taken once for the whole run: entry 57 stays overridden in each round, so the shim remains
    // installed and the render thread's pointer stays valid.
    IVRDevice* shim = GetIVRDevice();
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread render([&] {
        while (!stop.load())
        {
            shim->HandleRenderThreadEvent(0, 0);
            calls.fetch_add(1);
        }
    });
    for (int i = 0; i < 2000; ++i)
    {
        // Even rounds count into second and odd rounds into first, so each update publishes a
        // record that differs from the one before.
        Shim().SetEntry(57, MakeVRDeviceShimEntry(static_cast<VRDeviceShimFunction::HandleRenderThreadEvent>(&CountRenderEvent), i % 2 == 0 ? &second : &first));
        Shim().Update();
        // Holds the main thread until the render thread has made i / 4 calls, 499 by the last
        // round; otherwise all updates could finish before the calls begin.
        while (calls.load() < i / 4)
            std::this_thread::yield();
    }
    stop.store(true);
    render.join();
    // The thread has been joined, so the counters are final. Each call must have raised exactly
    // one of them; a lost or doubled call would break the sum.
    EXPECT_EQ(calls.load(), first.load() + second.load() + real.renderEvents.load());
    EXPECT_EQ(0, real.renderEvents.load());
    FrameStarted();
    EXPECT_EQ(0u, Shim().GetRetiredCount());
}
