#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/metal/MetalGlobals.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{
    class GfxDeviceMetalFrameTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use
            // device without a null check.
            ASSERT_NE(nullptr, MakeDevice());
        }

        // A frame with GPU work: its main command buffer exists when it is submitted.
        void SubmitFrameWithWork()
        {
            // Passing true creates the buffer if none is open, while false only returns an
            // existing one. A failed assertion leaves this helper alone, not the calling test, and
            // then nothing is submitted.
            ASSERT_NE(nullptr, device->GetCommandBuffer(true));
            device->MetalSubmitFrame();
        }

        // Whether a frame submitted on another thread is still blocked a little later; the
        // thread is joined once the GPU let it through (stepped by the caller).
        struct BlockedFrame
        {
            // Atomic because the submitting thread writes it while the test thread may be reading
            // it.
            std::atomic<bool> done{false};
            // Must be joined before the struct goes out of scope, since destroying a joinable
            // std::thread ends the process. For that reason the tests use EXPECT, not ASSERT,
            // between starting and joining it.
            std::thread thread;
        };
        // The thread keeps a reference to frame, so the caller's object has to outlive it.
        void SubmitOnThread(BlockedFrame& frame)
        {
            frame.thread = std::thread([this, &frame] {
                SubmitFrameWithWork();
                // Set only after MetalSubmitFrame has returned, so it stays false for as long as
                // the submission waits.
                frame.done = true;
            });
            // Gives the thread time to reach the wait; a frame that is let through would normally
            // have set done by then.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
}

TEST_F(GfxDeviceMetalFrameTest, FrameWithoutGPUWorkPassesAtOnce)
{
    const int32_t first = GetMetalCurrentFrame();
    // No command buffer means no completion handler to give a place back. If submission did not do
    // so itself, the fifth round would hang.
    for (int i = 0; i < 12; ++i) // three times the allowance: each is given back at once
        device->MetalSubmitFrame();
    EXPECT_EQ(first + 12, GetMetalCurrentFrame());
}

TEST_F(GfxDeviceMetalFrameTest, FourFramesInFlightBlockTheFifth)
{
    // Held before the first submission, otherwise an early completion would free a place and the
    // fifth frame would not block.
    MTLStandInHoldGPU();
    const int32_t first = GetMetalCurrentFrame();
    const int32_t completedBefore = GetMetalCompletedFrame();
    for (int i = 0; i < 4; ++i)
        SubmitFrameWithWork();
    BlockedFrame fifth;
    SubmitOnThread(fifth);
    EXPECT_FALSE(fifth.done);
    EXPECT_EQ(completedBefore, GetMetalCompletedFrame()); // nothing completed while held

    // Completes only the oldest buffer, which frees exactly the one place the fifth frame waits
    // for.
    EXPECT_EQ(1, MTLStandInStepGPU(1));
    fifth.thread.join();
    EXPECT_TRUE(fifth.done);
    // The completion handler (on the GPU thread) published the first frame's number.
    EXPECT_EQ(first, GetMetalCompletedFrame());
    // With first at 7, frames 7 to 11 were submitted: the completed number is 7 and the current
    // one 12.
    EXPECT_EQ(first + 5, GetMetalCurrentFrame());
}

TEST_F(GfxDeviceMetalFrameTest, LoweringAndRaisingTheFramesInFlightMovesTheBound)
{
    device->SetMaxFramesInFlight(2);
    EXPECT_EQ(2, device->GetMaxFramesInFlight());
    EXPECT_EQ(2, device->GetFramePacingAllowance());
    MTLStandInHoldGPU();
    SubmitFrameWithWork();
    SubmitFrameWithWork();
    BlockedFrame third;
    SubmitOnThread(third);
    EXPECT_FALSE(third.done); // the bound is the stored value, not the four made at construction
    MTLStandInStepGPU(1);
    third.thread.join();
    // Lets the remaining frames drain, so that the raised bound is tried with nothing in flight.
    MTLStandInResumeGPU();
    MTLStandInWaitForIdleGPU();

    device->SetMaxFramesInFlight(6);
    EXPECT_EQ(6, device->GetFramePacingAllowance());
    MTLStandInHoldGPU();
    for (int i = 0; i < 6; ++i) // none waits (the watchdog fails a hang)
        SubmitFrameWithWork();
    EXPECT_EQ(6, MTLStandInPendingBuffers());
}

TEST_F(GfxDeviceMetalFrameTest, DeferredReleaseWaitsForTheFirstTenthFrameAfterItsFrameCompleted)
{
    // Empty frames move the number on without the GPU. Stopping at a last digit of 3 leaves
    // several frames before the next sweep.
    while (GetMetalCurrentFrame() % 10 != 3)
        device->MetalSubmitFrame();
    MTLRef<MTLBuffer> buffer = MTLRef<MTLBuffer>::Adopt(s_Device->newBufferWithLength(16, 0));
    const int32_t used = GetMetalCurrentFrame();
    device->GetDeferredRelease().Add(buffer.get(), used);
    // One reference is the test's own, adopted from newBufferWithLength, and the other is held by
    // the release list.
    EXPECT_EQ(2, buffer->retainCount());
    // Frames until the next sweep (frame number divisible by 10), each completed before the next.
    while (GetMetalCurrentFrame() % 10 != 0)
    {
        // Starting at 13, this submits frames 13 to 19 and stops at 20, before the frame that
        // sweeps.
        SubmitFrameWithWork();
        MTLStandInWaitForIdleGPU();
    }
    // The buffer's frame is long complete here, so only the missing sweep can explain the
    // reference still held below.
    EXPECT_GT(GetMetalCompletedFrame(), used);
    EXPECT_EQ(2, buffer->retainCount()); // not swept before a tenth frame
    SubmitFrameWithWork();                // frame number divisible by 10: the sweep
    EXPECT_EQ(1, buffer->retainCount());
    EXPECT_EQ(0u, device->GetDeferredRelease().Count());
}

TEST_F(GfxDeviceMetalFrameTest, DeferredReleaseKeepsWhatTheGPUMayStillUse)
{
    // Puts the buffer's frame directly before a sweeping one, so the sweep meets an entry whose
    // frame is still in flight.
    while (GetMetalCurrentFrame() % 10 != 9)
        device->MetalSubmitFrame();
    MTLStandInHoldGPU();
    MTLRef<MTLBuffer> buffer = MTLRef<MTLBuffer>::Adopt(s_Device->newBufferWithLength(16, 0));
    device->GetDeferredRelease().Add(buffer.get(), GetMetalCurrentFrame());
    SubmitFrameWithWork(); // frame 9: no sweep
    SubmitFrameWithWork(); // frame 10: a sweep, but frame 9 has not completed
    EXPECT_EQ(2, buffer->retainCount());
}

TEST_F(GfxDeviceMetalFrameTest, QueueChangeCommitsTheOpenCommandBufferFirst)
{
    // Keeps its own reference, so the status can still be read after the device has committed the
    // buffer and let go of it.
    MTLRef<MTLCommandBuffer> first(device->GetCommandBuffer(true));
    ASSERT_TRUE(first);
    EXPECT_EQ(s_Queue.get(), first->commandQueue());
    MTLRef<MTLCommandQueue> oldQueue = s_Queue;
    s_Queue = MTLRef<MTLCommandQueue>::Adopt(s_Device->newCommandQueue());
    // Replacing s_Queue does nothing by itself; the device compares queues when a buffer is next
    // asked for.
    MTLCommandBuffer* second = device->GetCommandBuffer(true);
    // The status values rise from committed through scheduled to completed, and the GPU is
    // running, so any later one is accepted too.
    EXPECT_GE(first->status(), MTLCommandBufferStatusCommitted);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(s_Queue.get(), second->commandQueue());

    // With a pass open the old buffer goes once the pass ends.
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MetalNewObject<MTLRenderPassDescriptor>(kMetalRenderPassDescriptor));
    device->StartRenderEncoder(pass.get());
    MTLRef<MTLCommandBuffer> inPass(device->GetCommandBuffer(false));
    s_Queue = oldQueue;
    device->GetCommandBuffer(true);
    // Metal does not allow a commit while an encoder is open on the buffer, so the change has to
    // wait for the pass to end.
    EXPECT_EQ(MTLCommandBufferStatusNotEnqueued, inPass->status());
    device->FinishCurrentPass(true);
    EXPECT_GE(inPass->status(), MTLCommandBufferStatusCommitted);
}

TEST_F(GfxDeviceMetalFrameTest, ComputeDuringAPassRunsFirstOnItsOwnCommandBuffer)
{
    s_OSVersion = 100000; // fences
    // The device from SetUp was made before the version was set, so it is made again.
    DestroyDevice();
    ASSERT_NE(nullptr, MakeDevice());
    std::mutex mutex;
    std::vector<std::string> order;
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MetalNewObject<MTLRenderPassDescriptor>(kMetalRenderPassDescriptor));
    // Taken only after the device was remade; a reference into the old one would dangle.
    MetalCommandState& state = device->GetCommandState();
    state.m_UsesHeapTargets = true;
    device->StartRenderEncoder(pass.get());
    MTLCommandBuffer* main = device->GetCommandBuffer(false);
    // Metal accepts completion handlers only before the commit. They run on another thread, hence
    // the mutex around order.
    main->addCompletedHandler([&](MTLCommandBuffer*) { std::lock_guard<std::mutex> lock(mutex); order.push_back("main"); });
    // A command buffer can have one open encoder at a time, so compute work during a pass needs a
    // second buffer.
    MTLComputeCommandEncoder* compute = device->GetComputeEncoder();
    ASSERT_NE(nullptr, compute);
    MTLRef<MTLCommandBuffer> computeBuffer(state.m_ComputeCommandBuffer);
    ASSERT_TRUE(computeBuffer);
    EXPECT_NE(main, computeBuffer.get());
    computeBuffer->addCompletedHandler([&](MTLCommandBuffer*) { std::lock_guard<std::mutex> lock(mutex); order.push_back("compute"); });
    // The fences: the open render encoder waits for the compute work's fence.
    const std::vector<std::string> renderTrace = state.m_RenderEncoder->standInTrace();
    // rfind with position 0 tests for a prefix, so the fence call is found whatever its arguments
    // are.
    EXPECT_NE(std::find_if(renderTrace.begin(), renderTrace.end(), [](const std::string& l) { return l.rfind("waitForFence:beforeStages:", 0) == 0; }), renderTrace.end());
    device->FinishCurrentPass(true);
    // Main first in commit order, but the compute buffer was enqueued first.
    MTLRef<MTLCommandBuffer> keepMain(main);
    // Metal runs a queue's buffers in the order they were enqueued, so the main buffer takes its
    // place behind the compute one even though it is committed first.
    keepMain->enqueue();
    keepMain->commit();
    // Already committed by hand, so the device must forget it or Commit would commit it a second
    // time.
    state.m_CommandBuffer.reset();
    device->Commit(GfxDeviceMetalBase::kCommitWaitCompleted);
    // This wait has to follow Commit: the main buffer cannot run until the compute buffer ahead of
    // it has been committed.
    keepMain->waitUntilCompleted();
    EXPECT_EQ((std::vector<std::string>{"compute", "main"}), order);
    const std::vector<std::string> computeTrace = computeBuffer->standInTrace();
    EXPECT_NE(std::find_if(computeTrace.begin(), computeTrace.end(), [](const std::string& l) { return l.rfind("updateFence:", 0) == 0; }), computeTrace.end());
}

TEST_F(GfxDeviceMetalFrameTest, EncodersCarryTheDebugGroups)
{
    const int errors = MTLStandInErrorCount();
    device->PushDebugGroup("Frame");
    device->PushDebugGroup("Shadows");
    // Both groups were pushed with no encoder open, so the device has to replay them on the new
    // one, giving a depth of 2.
    MTLBlitCommandEncoder* blit = device->GetBlitEncoder();
    ASSERT_NE(nullptr, blit);
    EXPECT_EQ(blit, device->GetBlitEncoder()); // asked again: the same, pushed once
    EXPECT_EQ(2, blit->standInDebugGroupDepth());
    device->PopDebugGroup("Shadows");
    EXPECT_EQ(1, blit->standInDebugGroupDepth());
    // "Frame" is still open on the encoder and must be popped there before it ends, while the
    // device keeps the group until its own pop.
    device->EndBlitEncoder();
    device->PopDebugGroup("Frame");
    EXPECT_EQ(errors, MTLStandInErrorCount()); // every push matched by a pop before the end
    FinishGPUAndWait();
    EXPECT_TRUE(GetMetalGlobals().debugGroups.empty());
}

TEST_F(GfxDeviceMetalFrameTest, PresentFrameSubmitsWithinTheFrameBrackets)
{
    const int32_t first = GetMetalCurrentFrame();
    device->BeginFrame();
    device->BeginFrame(); // once per frame number
    EXPECT_EQ(1, s_FramesStarted);
    EXPECT_TRUE(device->IsInsideFrame());
    device->GetCommandBuffer(true);
    device->PresentFrame();
    device->EndFrame();
    EXPECT_EQ(1, s_Presents);
    EXPECT_EQ(1, s_FramesEnded);
    EXPECT_FALSE(device->IsInsideFrame());
    EXPECT_EQ(first + 1, GetMetalCurrentFrame());
    // The present moved the frame number on, so this call counts as a new frame, unlike the
    // repeated one above.
    device->BeginFrame();
    EXPECT_EQ(2, s_FramesStarted);
}

TEST_F(GfxDeviceMetalFrameTest, FinishCurrentPassFallsBackToTheBackBuffer)
{
    RenderSurfaceBase* backColor = device->GetBackBufferColorSurface();
    // A size unlike the 64 x 64 target's, so the checks below can tell the two apart.
    backColor->width = 640, backColor->height = 480;
    RenderSurfaceMetal target;
    target.width = target.height = 64;
    MetalCommandState& state = device->GetCommandState();
    // Written straight into the command state, so the pass can be opened from a bare descriptor.
    state.m_Targets.color[0] = &target;
    state.m_Targets.colorCount = 1;
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MetalNewObject<MTLRenderPassDescriptor>(kMetalRenderPassDescriptor));
    device->SetViewport(RectInt{0, 0, 64, 64});
    device->StartRenderEncoder(pass.get());
    // True keeps the targets for a pass that will be resumed; false, further down, gives them up
    // for the back buffer's surfaces, viewport and scissor.
    device->FinishCurrentPass(true);
    EXPECT_EQ(&target, device->GetActiveRenderColorSurface(0));
    device->StartRenderEncoder(pass.get());
    device->FinishCurrentPass(false);
    EXPECT_EQ(backColor, device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(device->GetBackBufferDepthSurface(), device->GetActiveRenderDepthSurface());
    EXPECT_EQ((RectInt{0, 0, 640, 480}), device->GetViewport());
    EXPECT_EQ((RectInt{0, 0, 640, 480}), device->GetScissorRect());
    FinishGPUAndWait();
}
