// The client's frames, presents, callbacks, GPU fences and back-buffer re-pointing against the
// recording device behind its render thread.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    // Holds the render thread inside a RunWithDevice callback until the test lets it go.
    Semaphore s_WorkerHeld;
    // A signal releases one hold. Signals and holds have to pair up, since the semaphore outlives
    // a test and a spare signal would let the next hold fall straight through.
    Semaphore s_ReleaseWorker;

    // RunWithDevice calls this first on the main thread with 0, then on the render thread with 1.
    // Returning early on 0 keeps the main thread from blocking itself.
    void HoldWorker(GfxDevice*, int onRenderThread)
    {
        if (onRenderThread == 0)
            return;
        s_WorkerHeld.Signal();
        s_ReleaseWorker.WaitForSignal();
    }

    // Lets the held worker go after a while, so that a main thread that does not wait runs on
    // before it; released says that it was let go (the worker's present count is stored after
    // its signal, so a waiter may not see it yet).
    std::atomic<bool> s_Released{false};
    // The caller has to join the returned thread, as destroying a joinable std::thread ends the
    // process.
    std::thread ReleaseLater()
    {
        s_Released.store(false);
        return std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // Set before the signal, so a main thread that was woken by the worker's progress
            // finds it true.
            s_Released.store(true);
            s_ReleaseWorker.Signal();
        });
    }

    // Only the main thread touches the vector; calls on other threads just raise the atomic
    // counter, so no lock is needed. The log has to be created on the main thread, whose id it
    // takes.
    struct CallbackLog
    {
        std::vector<std::pair<GfxDevice*, int>> calls;
        std::thread::id mainThread = std::this_thread::get_id();
        std::atomic<int> offMainThread{0};
    };
    // The callbacks are plain functions without user data, so they find their log here. It has to
    // be set before a callback can run and stay until the device is torn down.
    CallbackLog* s_Callbacks = nullptr;

    void LogCallback(GfxDevice* device, int onRenderThread)
    {
        if (std::this_thread::get_id() != s_Callbacks->mainThread)
            ++s_Callbacks->offMainThread;
        else
            s_Callbacks->calls.push_back({device, onRenderThread});
    }
}

struct ClientFrameTests : ThreadedDeviceFixture
{
    uint32_t WriteOffset() { return Client()->GetCurrentStream()->GetWriteOffset(); }
    uint32_t Presented() { return Client()->GetWorker()->GetPresentedCount(); }

    // Puts the render thread on hold behind everything written so far.
    void HoldRenderThread()
    {
        // For the threaded mode only: a client that does not serialize passes 1 on the calling
        // thread, which would then wait for a release that it should give itself.
        device->RunWithDevice(&HoldWorker);
        s_WorkerHeld.WaitForSignal();
    }
};

TEST_F(ClientFrameTests, TheMainThreadRunsAtMostOnePresentAhead)
{
    TestWatchdog watchdog("ClientFrameTests: a present was never performed");
    MakeDevice(kGfxThreadingModeThreaded);
    device->BeginFrame();
    device->EndFrame();
    HoldRenderThread();
    // No present is pending, so this one asks for the signal, but it stays queued behind the held
    // callback.
    device->PresentFrame();
    std::thread releaser = ReleaseLater();
    device->BeginFrame(); // waits for that present
    // Without the wait, BeginFrame would return well inside the releaser's 30 milliseconds and the
    // flag would still be false.
    EXPECT_TRUE(s_Released.load());
    releaser.join();
    device->EndFrame();
    SyncedCalls();
}

TEST_F(ClientFrameTests, OnlyAPresentWrittenWhileNoneIsPendingSignals)
{
    TestWatchdog watchdog("ClientFrameTests: a present was never performed");
    MakeDevice(kGfxThreadingModeThreaded);
    device->PresentFrame();
    device->PresentFrame(); // the first is still pending: no signal
    device->BeginFrame();   // one signal taken
    device->EndFrame();
    HoldRenderThread();
    // The earlier BeginFrame cleared the pending state, so this present asks for a signal again.
    // The three presents thus carry 1, 0 and 1.
    device->PresentFrame();
    std::thread releaser = ReleaseLater();
    device->BeginFrame();
    // Had the second present signalled, this wait would have returned before the third.
    EXPECT_TRUE(s_Released.load());
    releaser.join();
    device->EndFrame();
    SyncedCalls();
    // The count travels with each present, signalling or not, so the silent second one is
    // included.
    EXPECT_EQ(3u, Presented());
    EXPECT_EQ(3, recording->Count("PresentFrame"));
}

TEST_F(ClientFrameTests, WithAnotherWaitModeNothingWaits)
{
    TestWatchdog watchdog("ClientFrameTests: a frame waited for its present");
    MakeDevice(kGfxThreadingModeThreaded);
    // BeginFrame waits in mode 0 and EndFrame in mode 1, so 2 matches neither. If either did wait,
    // the test would hang, because this same thread releases the worker further down.
    GfxDeviceClientTestAccess::SetPresentWaitMode(*Client(), 2);
    HoldRenderThread();
    device->PresentFrame();
    device->BeginFrame();
    device->EndFrame();
    EXPECT_EQ(0u, Presented()) << "the render thread is still held";
    s_ReleaseWorker.Signal();
    SyncedCalls();
    EXPECT_EQ(1u, Presented());
}

TEST_F(ClientFrameTests, EmptyFramesAndListsWriteNothing)
{
    MakeDevice(kGfxThreadingModeThreaded);
    const uint32_t start = WriteOffset();
    // Each of these three calls returns early: no frame is open, no callback is registered, and
    // the callback is null.
    device->EndFrame();
    device->RunFrameCallbacks();
    device->RunWithDevice(nullptr);
    EXPECT_EQ(start, WriteOffset());
    device->BeginFrame();
    EXPECT_EQ(start + 4, WriteOffset()) << "the id alone";
    device->EndFrame();
    SyncedCalls();
}

TEST_F(ClientFrameTests, CallbacksRunOnceOnEachSide)
{
    TestWatchdog watchdog("ClientFrameTests: a callback never ran");
    struct Case
    {
        GfxThreadingMode mode;
        int mainThreadValue;
        // Expected render-thread calls for each of the two ways a callback is run below.
        int renderThreadCalls;
    };
    for (const Case& c : {Case{kGfxThreadingModeThreaded, 0, 1}, Case{kGfxThreadingModeNonThreaded, 1, 0}})
    {
        SCOPED_TRACE(c.mode);
        CallbackLog log;
        s_Callbacks = &log;
        MakeDevice(c.mode);
        device->RunWithDevice(&LogCallback);
        // Can be read without a sync, since the render thread never adds to this list.
        ASSERT_EQ(1u, log.calls.size());
        EXPECT_EQ(device, log.calls[0].first);
        EXPECT_EQ(c.mainThreadValue, log.calls[0].second);
        device->RegisterFrameCallback(&LogCallback);
        device->RunFrameCallbacks();
        SyncedCalls();
        // One call comes from RunWithDevice and one from RunFrameCallbacks: 2 when threaded, 0
        // when not.
        EXPECT_EQ(2 * c.renderThreadCalls, log.offMainThread.load());
        // Has to come before the log pointer is cleared and the log goes out of scope, while the
        // worker could still call back.
        TearDown();
        s_Callbacks = nullptr;
    }
}

TEST_F(ClientFrameTests, AGPUFenceIsNotPassedBeforeTheRenderThreadInsertedIt)
{
    TestWatchdog watchdog("ClientFrameTests: a GPU fence was never inserted");
    MakeDevice(kGfxThreadingModeThreaded);
    GPUFence fence;
    // Stands for the test's own reference: the command raises it to 2 and the worker drops it to
    // 1, never to 0. The fence is on the stack, so the test syncs before leaving.
    fence.refCount.store(1);
    HoldRenderThread();
    device->InsertGPUFence(&fence);
    EXPECT_EQ(2, fence.refCount.load()) << "the command holds a reference";
    // The pending value is answered by the client itself, without asking the device.
    EXPECT_FALSE(device->HasGPUFencePassed(uint32_t(fence.deviceFence.load())));
    s_ReleaseWorker.Signal();
    SyncedCalls();
    EXPECT_EQ(1, fence.refCount.load()) << "dropped by the worker";
    EXPECT_EQ(0u, fence.deviceFence.load()) << "a device without fences leaves none";
    EXPECT_TRUE(device->HasGPUFencePassed(uint32_t(fence.deviceFence.load())));
    // Takes a reference like the insertion, but does not submit, so the sync below is what gets it
    // carried out.
    device->WaitOnGPUFence(&fence);
    SyncedCalls();
    EXPECT_EQ(1, fence.refCount.load());
}

namespace
{
    // A device whose back buffer moves to other records when its context is reset.
    class ResettingDevice : public RecordingGfxDevice
    {
    public:
        // Separate pairs for reset and refresh, so the test can tell which of the two calls last
        // re-pointed the client's records.
        RenderSurfaceBase moved[2];
        RenderSurfaceBase refreshed[2];
        void ResetDeviceContext(int) override { SetBackBufferSurfacePointers(&moved[0], &moved[1]); }
        bool RefreshBackBufferSurfaces(int) override
        {
            SetBackBufferSurfacePointers(&refreshed[0], &refreshed[1]);
            // Deliberately the opposite of what the client returns, to show that the device's
            // answer is not passed on.
            return false;
        }
    };
}

TEST_F(ClientFrameTests, AfterAResetTheBackBufferRecordsNameTheRealOnes)
{
    TestWatchdog watchdog("ClientFrameTests: the reset never returned");
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    // Set up by hand, because the device behind the client has to be a ResettingDevice.
    ResettingDevice& real = *TRELM_NEW(ResettingDevice, kMemGfxDevice)();
    GfxDeviceClient* client = TRELM_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, 0, 1u << 20);
    client->AdoptRealDevice(&real);
    client->StartGfxDeviceWorkerThread();
    // Waits for the worker, so the records can be checked at once. The refresh below only submits
    // its command and needs the ownership hand-over before its result is read.
    client->ResetDeviceContext(0);
    EXPECT_EQ(&real.moved[0], RealSurfaceOf(client->GetBackBufferColorSurface()));
    EXPECT_EQ(&real.moved[1], RealSurfaceOf(client->GetBackBufferDepthSurface()));
    EXPECT_TRUE(client->RefreshBackBufferSurfaces(1)) << "whatever the device answers";
    client->AcquireThreadOwnership(); // the worker ran the refresh
    EXPECT_EQ(&real.refreshed[0], RealSurfaceOf(client->GetBackBufferColorSurface()));
    EXPECT_EQ(&real.refreshed[1], RealSurfaceOf(client->GetBackBufferDepthSurface()));
    client->ReleaseThreadOwnership();
    client->StopGfxDeviceWorkerThread();
    TRELM_DELETE(client, kMemGfxDevice);
    // The real device and the threading mode are set outside the client, so deleting it does not
    // put them back for the next test.
    SetRealGfxDevice(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

namespace
{
    // Numbers the frames it records in their start field.
    class NumberingFrameTiming : public FrameTimingManagerBuffered
    {
    protected:
        // Counts before storing, so the first recorded frame is 1 and the fifth is 5.
        void FillTimingRecord(FrameTimingRecord& record) override { record.cpuFrameStart = ++m_Frames; }

    private:
        uint64_t m_Frames = 0;
    };

    // Records a frame timing at each present, on the render thread.
    class TimingDevice : public RecordingGfxDevice
    {
    public:
        // The member is already constructed when this body runs, and still alive when the
        // destructor's body unregisters it, so the registered pointer never outlives it.
        TimingDevice() { SetFrameTimingManager(&timing); }
        ~TimingDevice() override { SetFrameTimingManager(nullptr); }
        void PresentFrame() override
        {
            RecordingGfxDevice::PresentFrame();
            timing.RecordFrameTiming();
        }
        NumberingFrameTiming timing;
    };
}

TEST_F(ClientFrameTests, TheMainThreadReadsTheFrameTimingsTheRenderThreadRecords)
{
    TestWatchdog watchdog("ClientFrameTests: the presents never ran");
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    TimingDevice& real = *TRELM_NEW(TimingDevice, kMemGfxDevice)();
    GfxDeviceClient* client = TRELM_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, 0, 1u << 20);
    client->AdoptRealDevice(&real);
    // The client hands out the real device's manager itself, not a copy, so the main thread reads
    // the object that the render thread fills.
    ASSERT_EQ(&real.timing, client->GetFrameTimingManager());
    client->StartGfxDeviceWorkerThread();
    for (int i = 0; i < 5; ++i)
    {
        client->BeginFrame();
        client->EndFrame();
        client->PresentFrame();
    }
    // BeginFrame waits for earlier presents only, so the fifth may still be queued when the loop
    // ends.
    client->AcquireThreadOwnership(); // the worker ran the presents
    client->ReleaseThreadOwnership();
    FrameTimingManager& timing = *client->GetFrameTimingManager();
    timing.CaptureFrameTimings();
    ASSERT_EQ(3u, timing.GetLatestTimingCount());
    // Index 0 is the newest: of the five frames, the three kept are 5, 4 and 3.
    EXPECT_EQ(5u, timing.GetLatestTiming(0).cpuFrameStart);
    EXPECT_EQ(3u, timing.GetLatestTiming(2).cpuFrameStart);
    client->StopGfxDeviceWorkerThread();
    TRELM_DELETE(client, kMemGfxDevice);
    SetRealGfxDevice(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}
