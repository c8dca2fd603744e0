// The frame model: queue selection, command buffers, encoders and their fences, commits and the
// end-of-frame submission, and the frame operations built on them.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
    constexpr MTLRenderStages kVertexAndFragment = MTLRenderStageVertex | MTLRenderStageFragment;

    // True only when the platform supplies the hook and the hook says yes, so a platform without
    // it records no GPU times.
    bool FrameTimingStatsOn()
    {
        const GfxDeviceMetalPlatformHooks& platform = GetGfxDeviceMetalPlatformHooks();
        return platform.frameTimingStatsEnabled != nullptr && platform.frameTimingStatsEnabled();
    }
}

// Moves the pair one encoder forward. The first call leaves previous empty and makes fence A
// current; the second makes A previous and a new B current. An encoder then waits for A when it
// opens and updates B when it ends, which chains encoders in order. When fences are unsupported or
// there is no device, both fields stay as they were and null comes back.
MTLFence* MetalFencePair::Advance(MTLDevice* device, bool supported)
{
    if (!supported || device == nullptr)
        return nullptr;
    previous = std::move(current);
    current = MTLRef<MTLFence>::Adopt(device->newFence());
    return current.get();
}

// Gates both the waits and the updates. m_UsesHeapTargets is cleared at the end of Commit, so the
// answer can change from one command buffer to the next, but it has to stay true until the
// encoders of the current one have updated their fences.
bool GfxDeviceMetalBase::HeapFencesActive() const
{
    return m_Command.m_UsesHeapTargets && GetGraphicsCaps().metal.isOS10OrLater;
}

// Replays the whole stack of open group names on a new encoder. Groups belong to one encoder in
// Metal, while a group opened by the caller may span several, so each encoder gets its own copy.
void GfxDeviceMetalBase::PushDebugGroups(MTLCommandEncoder& encoder) const
{
    for (const std::string& name : GetMetalGlobals().debugGroups)
        encoder.pushDebugGroup(name);
}

// Closes one group for each name on the stack but leaves the stack alone, so the next encoder
// opens with the same groups.
void GfxDeviceMetalBase::PopDebugGroups(MTLCommandEncoder& encoder) const
{
    for (size_t i = 0; i < GetMetalGlobals().debugGroups.size(); ++i)
        encoder.popDebugGroup();
}

void GfxDeviceMetalBase::PushDebugGroup(const void* name)
{
    const char* text = static_cast<const char*>(name);
    // A null name becomes an empty string rather than being skipped, because the matching
    // PopDebugGroup still removes one entry.
    GetMetalGlobals().debugGroups.emplace_back(text != nullptr ? text : "");
    MetalCommandState& c = m_Command;
    MTLCommandEncoder* open = c.m_RenderEncoder ? static_cast<MTLCommandEncoder*>(c.m_RenderEncoder.get())
        : c.m_ComputeEncoder ? static_cast<MTLCommandEncoder*>(c.m_ComputeEncoder.get()) : c.m_BlitEncoder.get();
    // With no encoder open, the name only waits on the stack until PushDebugGroups replays it on
    // the next one.
    if (open != nullptr)
        open->pushDebugGroup(GetMetalGlobals().debugGroups.back());
}

void GfxDeviceMetalBase::PopDebugGroup(const void*)
{
    std::vector<std::string>& groups = GetMetalGlobals().debugGroups;
    // A pop without a matching push is ignored, since pop_back on an empty vector is undefined.
    if (groups.empty())
        return;
    groups.pop_back();
    MetalCommandState& c = m_Command;
    MTLCommandEncoder* open = c.m_RenderEncoder ? static_cast<MTLCommandEncoder*>(c.m_RenderEncoder.get())
        : c.m_ComputeEncoder ? static_cast<MTLCommandEncoder*>(c.m_ComputeEncoder.get()) : c.m_BlitEncoder.get();
    if (open != nullptr)
        open->popDebugGroup();
}

// ---------------------------------------------------------------- command buffers
void GfxDeviceMetalBase::SelectCommandQueue()
{
    const GfxDeviceMetalPlatformHooks& platform = GetGfxDeviceMetalPlatformHooks();
    const RenderSurfaceBase* first = m_Command.m_Targets.colorCount > 0 ? m_Command.m_Targets.color[0] : nullptr;
    // The alternate queue needs both the hook's consent and a back buffer as the first color
    // target. With no color targets, first is null and the main queue is picked.
    const bool alternate = platform.vrWantsAlternateQueue != nullptr && platform.vrWantsAlternateQueue() && first != nullptr && first->backBuffer;
    MTLCommandQueue* (*pick)() = alternate ? platform.alternateCommandQueue : platform.mainCommandQueue;
    MTLCommandQueue* queue = pick != nullptr ? pick() : nullptr;
    if (m_Command.m_CommandBuffer && queue != m_Command.m_CommandQueue.get())
    {
        // The buffer of the old queue goes first, now or once its pass ends.
        if (m_Command.m_RenderEncoder)
            m_Command.m_CommitAfterPass = true;
        else
            Commit(kCommitNoWait);
    }
    // The switch takes effect at once even when the commit was deferred. The open pass keeps its
    // old buffer, because GetCommandBuffer returns the existing one, and the new queue is first
    // used for the buffer created after that commit.
    m_Command.m_CommandQueue = queue;
}

MTLCommandBuffer* GfxDeviceMetalBase::NewCommandBuffer(bool compute)
{
    if (!m_Command.m_CommandQueue)
        return nullptr;
    MTLCommandBuffer* buffer = m_Command.m_CommandQueue->commandBuffer();
    if (buffer != nullptr && m_FrameTiming && FrameTimingStatsOn())
    {
        // The handler runs later on a Metal thread, so it holds a weak reference: the manager can
        // be destroyed while buffers are in flight, and the result is then dropped.
        std::weak_ptr<FrameTimingManagerMetal> timing = m_FrameTiming;
        buffer->addCompletedHandler([timing, compute](MTLCommandBuffer* done) {
            // The timestamps are not available on every system version. Without the selectors both
            // values are 0.0 and the reported duration is 0.
            const double start = done->respondsToSelector("GPUStartTime") ? done->GPUStartTime() : 0.0;
            const double end = done->respondsToSelector("GPUEndTime") ? done->GPUEndTime() : 0.0;
            if (std::shared_ptr<FrameTimingManagerMetal> manager = timing.lock())
                manager->SetGPUTime(compute, end - start);
        });
    }
    return buffer;
}

// Runs the queue selection first, so even a call with create false can commit the old buffer and
// then return null.
MTLCommandBuffer* GfxDeviceMetalBase::GetCommandBuffer(bool create)
{
    SelectCommandQueue();
    if (!m_Command.m_CommandBuffer && create)
        m_Command.m_CommandBuffer = MTLRef<MTLCommandBuffer>::Adopt(NewCommandBuffer(false));
    return m_Command.m_CommandBuffer.get();
}

// ---------------------------------------------------------------- encoders
void GfxDeviceMetalBase::StartRenderEncoder(MTLRenderPassDescriptor* descriptor)
{
    MetalCommandState& c = m_Command;
    // A command buffer allows one open encoder at a time, and the compute encoder may sit on the
    // main buffer, so it has to end before a render encoder is requested.
    EndComputeEncoder();
    c.m_PassDescriptor = descriptor;
    MTLCommandBuffer* buffer = GetCommandBuffer(true);
    if (buffer == nullptr || descriptor == nullptr)
        return;
    // The queue check in GetCommandBuffer saw no render encoder, so any queue change was already
    // committed and this pass starts in a buffer of the right queue.
    c.m_RenderEncoder = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(descriptor));
    c.m_IsParallel = false;
    if (!c.m_RenderEncoder)
        return;
    if (HeapFencesActive())
    {
        c.m_RenderFences.Advance(GetMetalGlobals().device.get(), GetGraphicsCaps().metal.hasFences);
        // Waits for the previous encoder in the chain, before both the vertex and the fragment
        // stage, because either may read what that encoder wrote to heap memory.
        if (c.m_RenderFences.previous)
            c.m_RenderEncoder->waitForFence(c.m_RenderFences.previous.get(), kVertexAndFragment);
    }
    PushDebugGroups(*c.m_RenderEncoder);
    // A new Metal encoder carries no pipeline or state over from the last one. The cached values
    // are cleared and marked dirty so that the next draw sets them again instead of skipping them
    // as unchanged.
    c.m_CurrentPipeline.reset();
    c.m_EncoderCacheA = c.m_EncoderCacheB = nullptr;
    c.m_RasterDirty = c.m_DepthStencilDirty = true;
    c.m_RenderBindingsFresh = true;
    // Viewport and scissor also fall back to Metal's defaults in a new encoder, so the stored
    // rectangles are applied again.
    ApplyViewportMetal(RectInt{c.m_Viewport[0], c.m_Viewport[1], c.m_Viewport[2], c.m_Viewport[3]});
    ApplyScissorMetal(RectInt{c.m_Scissor[0], c.m_Scissor[1], c.m_Scissor[2], c.m_Scissor[3]});
    m_BufferBindings.FlushStageBuffers(true, 1, 2);
}

void GfxDeviceMetalBase::EndRenderEncoder()
{
    MetalCommandState& c = m_Command;
    EndComputeEncoder();
    // Deferred store actions must be settled before endEncoding, and this has to happen while the
    // pass descriptor is still held, since it is released just below.
    if (GetGraphicsCaps().metal.hasDeferredStoreActions && c.m_PassDescriptor)
        ResolveDeferredStoreActions();
    c.m_PassDescriptor.reset();
    if (c.m_IsParallel && c.m_ParallelRenderEncoder)
    {
        c.m_ParallelRenderEncoder->endEncoding();
        c.m_ParallelRenderEncoder.reset();
        c.m_IsParallel = false;
    }
    else if (c.m_RenderEncoder)
    {
        if (HeapFencesActive())
        {
            // Signals the fence that Advance made current when this encoder opened; the next
            // encoder finds it as previous and waits for it.
            if (c.m_RenderFences.current)
                c.m_RenderEncoder->updateFence(c.m_RenderFences.current.get(), kVertexAndFragment);
        }
        else if (c.m_TessFences.current)
        {
            c.m_RenderEncoder->updateFence(c.m_TessFences.current.get(), MTLRenderStageVertex);
            // Moving the fence out empties current, so later encoders do not update the same fence
            // again, while previous still holds it.
            c.m_TessFences.previous = std::move(c.m_TessFences.current);
        }
        // Debug groups close before the encoder does.
        PopDebugGroups(*c.m_RenderEncoder);
        c.m_RenderEncoder->endEncoding();
        c.m_RenderEncoder.reset();
        m_BufferBindings.ResetForEncoder();
        // Carries out a commit that RequestCommit or SelectCommandQueue put off. It must come
        // after endEncoding, because Metal does not allow a buffer to be committed with an encoder
        // still open.
        if (c.m_CommitAfterPass)
        {
            c.m_CommitAfterPass = false;
            Commit(kCommitNoWait);
        }
    }
    c.m_PendingClear.Reset();
    // The hook runs on each call, even when no encoder was open, so it must not assume that a pass
    // was drawn.
    if (c.m_AfterPassHook != nullptr)
        c.m_AfterPassHook(c.m_AfterPassHookData);
}

// Returns the open blit encoder or starts one on the main command buffer. A render encoder on that
// buffer must have ended first. The result is null when no buffer or encoder could be made, so
// callers check it.
MTLBlitCommandEncoder* GfxDeviceMetalBase::GetBlitEncoder()
{
    MetalCommandState& c = m_Command;
    if (c.m_BlitEncoder)
        return c.m_BlitEncoder.get();
    MTLCommandBuffer* buffer = GetCommandBuffer(true);
    if (buffer == nullptr)
        return nullptr;
    c.m_BlitEncoder = MTLRef<MTLBlitCommandEncoder>::Adopt(buffer->blitCommandEncoder());
    if (!c.m_BlitEncoder)
        return nullptr;
    if (HeapFencesActive())
    {
        // Blits share the render fence pair because they are encoded into the same buffer, which
        // puts them in one chain with the passes before and after.
        c.m_RenderFences.Advance(GetMetalGlobals().device.get(), GetGraphicsCaps().metal.hasFences);
        if (c.m_RenderFences.previous)
            c.m_BlitEncoder->waitForFence(c.m_RenderFences.previous.get());
    }
    // Pushed when it opens, so the pops at its end match.
    PushDebugGroups(*c.m_BlitEncoder);
    return c.m_BlitEncoder.get();
}

void GfxDeviceMetalBase::EndBlitEncoder()
{
    MetalCommandState& c = m_Command;
    if (!c.m_BlitEncoder)
        return;
    if (HeapFencesActive() && c.m_RenderFences.current)
        c.m_BlitEncoder->updateFence(c.m_RenderFences.current.get());
    PopDebugGroups(*c.m_BlitEncoder);
    c.m_BlitEncoder->endEncoding();
    c.m_BlitEncoder.reset();
}

// Compute work goes into its own command buffer, so this encoder can be open while a render
// encoder is still recording on the main one. The buffer is kept until Commit, and later compute
// encoders are added to it.
MTLComputeCommandEncoder* GfxDeviceMetalBase::GetComputeEncoder()
{
    MetalCommandState& c = m_Command;
    if (c.m_ComputeEncoder)
        return c.m_ComputeEncoder.get();
    if (!c.m_ComputeCommandBuffer)
    {
        SelectCommandQueue();
        c.m_ComputeCommandBuffer = MTLRef<MTLCommandBuffer>::Adopt(NewCommandBuffer(true));
        if (!c.m_ComputeCommandBuffer)
            return nullptr;
        // Enqueued now, so it runs before the main command buffer.
        c.m_ComputeCommandBuffer->enqueue();
    }
    c.m_ComputeEncoder = MTLRef<MTLComputeCommandEncoder>::Adopt(c.m_ComputeCommandBuffer->computeCommandEncoder());
    if (!c.m_ComputeEncoder)
        return nullptr;
    if (HeapFencesActive())
    {
        MTLDevice* device = GetMetalGlobals().device.get();
        MTLFence* fence = c.m_ComputeFences.Advance(device, GetGraphicsCaps().metal.hasFences);
        if (c.m_ComputeFences.previous)
            c.m_ComputeEncoder->waitForFence(c.m_ComputeFences.previous.get());
        if (c.m_RenderFences.current)
        {
            c.m_ComputeEncoder->waitForFence(c.m_RenderFences.current.get());
            if (c.m_RenderEncoder && fence != nullptr)
                c.m_RenderEncoder->waitForFence(fence, kVertexAndFragment);
        }
    }
    PushDebugGroups(*c.m_ComputeEncoder);
    return c.m_ComputeEncoder.get();
}

// Encodes compute in order with the passes of the main buffer, instead of ahead of them as
// GetComputeEncoder does. It therefore uses the render fence pair, and no render or blit encoder
// may be open on that buffer. An already open compute encoder is left as it is.
void GfxDeviceMetalBase::BeginComputeEncoderOnMainBuffer()
{
    MetalCommandState& c = m_Command;
    if (c.m_ComputeEncoder)
        return;
    MTLCommandBuffer* buffer = GetCommandBuffer(true);
    if (buffer == nullptr)
        return;
    c.m_ComputeEncoder = MTLRef<MTLComputeCommandEncoder>::Adopt(buffer->computeCommandEncoder());
    if (!c.m_ComputeEncoder)
        return;
    if (HeapFencesActive())
    {
        c.m_RenderFences.Advance(GetMetalGlobals().device.get(), GetGraphicsCaps().metal.hasFences);
        if (c.m_RenderFences.previous)
            c.m_ComputeEncoder->waitForFence(c.m_RenderFences.previous.get());
    }
    PushDebugGroups(*c.m_ComputeEncoder);
}

// Fences are updated and debug groups popped before endEncoding, since an ended encoder accepts no
// more commands. Calling it with no compute encoder open does nothing, so other methods call it
// freely.
void GfxDeviceMetalBase::EndComputeEncoder()
{
    MetalCommandState& c = m_Command;
    if (!c.m_ComputeEncoder)
        return;
    if (HeapFencesActive())
    {
        MetalFencePair& fences = c.m_ComputeCommandBuffer ? c.m_ComputeFences : c.m_RenderFences;
        if (fences.current)
            c.m_ComputeEncoder->updateFence(fences.current.get());
    }
    else if (c.m_TessFences.current)
        c.m_ComputeEncoder->updateFence(c.m_TessFences.current.get());
    PopDebugGroups(*c.m_ComputeEncoder);
    c.m_ComputeEncoder->endEncoding();
    c.m_ComputeEncoder.reset();
    m_BufferBindings.ResetForEncoder();
}

// ---------------------------------------------------------------- passes and commits
void GfxDeviceMetalBase::FinishCurrentPass(bool keepTargets)
{
    MetalCommandState& c = m_Command;
    if (!c.m_RenderEncoder && !c.m_ParallelRenderEncoder)
    {
        // A clear with no draw after it still happens, through the load actions of an empty pass.
        if (c.m_PendingClear.pending)
        {
            EnsureRenderEncoder();
            EndRenderEncoder();
        }
        // This path leaves before the target reset below, so the bound targets stay whatever
        // keepTargets says.
        return;
    }
    EndRenderEncoder();
    for (uint32_t i = 0; i < c.m_Targets.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
    {
        const RenderSurfaceMetal* surface = static_cast<const RenderSurfaceMetal*>(c.m_Targets.color[i]);
        // Both bits must be set: flags 0x86 masked with 0x82 gives 0x82 and passes, while 0x80
        // alone gives 0x80 and is skipped.
        if (surface == nullptr || surface->texture == nullptr || (surface->flags & 0x82u) != 0x82u)
            continue;
        // Mipmaps need a blit encoder, so they can only be generated after the pass has ended. If
        // ending it triggered a deferred commit, GetBlitEncoder starts a new command buffer for
        // them.
        if (MTLBlitCommandEncoder* blit = GetBlitEncoder())
            blit->generateMipmapsForTexture(surface->texture);
        EndBlitEncoder();
    }
    if (keepTargets)
        return;
    c.m_Targets.color[0] = &m_BackBufferColorSurface;
    c.m_Targets.depth = &m_BackBufferDepthSurface;
    c.m_Targets.colorCount = 1;
    const RenderSurfaceBase& back = m_BackBufferColorSurface;
    // The scaled size counts only when both sides are set. A 1920x1080 surface scaled to 1280x720
    // gives a 1280x720 viewport; with a scaled height of 0 it stays 1920x1080.
    const bool scaled = back.scaledWidth != 0 && back.scaledHeight != 0;
    const int32_t width = scaled ? back.scaledWidth : back.width, height = scaled ? back.scaledHeight : back.height;
    const int32_t full[4] = {0, 0, width, height};
    std::copy(full, full + 4, c.m_Viewport);
    std::copy(full, full + 4, c.m_Scissor);
    SetRenderTargetState(c.m_Targets);
}

// Sends the compute buffer first and then the main one, applying the same wait to each. A render
// encoder must have ended before the call, which is why RequestCommit and SelectCommandQueue defer
// while one is open.
void GfxDeviceMetalBase::Commit(CommitWait wait)
{
    MetalCommandState& c = m_Command;
    EndComputeEncoder();
    auto waitFor = [wait](MTLCommandBuffer& buffer) {
        if (wait == kCommitWaitScheduled)
            buffer.waitUntilScheduled();
        else if (wait == kCommitWaitCompleted)
            buffer.waitUntilCompleted();
    };
    // Read once before the buffers go, so both fence pairs are handled by the same answer.
    const bool heapFences = HeapFencesActive();
    if (c.m_ComputeCommandBuffer)
    {
        c.m_ComputeCommandBuffer->commit();
        waitFor(*c.m_ComputeCommandBuffer);
        c.m_ComputeCommandBuffer.reset();
        if (heapFences)
            c.m_ComputeFences.Release();
    }
    if (c.m_CommandBuffer)
    {
        m_BufferBindings.CloseForCommit();
        // The main buffer takes its place in the queue only here, while the compute buffer took
        // its place when it was created. That keeps compute ahead of the rendering that uses its
        // results.
        c.m_CommandBuffer->enqueue();
        c.m_CommandBuffer->commit();
        waitFor(*c.m_CommandBuffer);
        c.m_CommandBuffer.reset();
        if (heapFences)
            c.m_RenderFences.Release();
    }
    c.m_UsesHeapTargets = false;
}

// Commits at once between passes; inside a pass it only sets the flag that EndRenderEncoder acts
// on.
void GfxDeviceMetalBase::RequestCommit()
{
    if (m_Command.m_RenderEncoder || m_Command.m_ParallelRenderEncoder)
        m_Command.m_CommitAfterPass = true;
    else
        Commit(kCommitNoWait);
}

// Without splitCommandBufferCommits this does nothing, and the work stays in the current buffer
// until something else commits it.
void GfxDeviceMetalBase::SubmitCommandBuffer()
{
    if (GetGraphicsCaps().metal.splitCommandBufferCommits)
        RequestCommit();
}

// Closes the frame in a fixed order: completion handler, allocators, commit, then the frame
// counter. The counter moves last so that all steps before it see the number of the frame being
// submitted.
void GfxDeviceMetalBase::MetalSubmitFrame()
{
    // The handler captures this shared pointer, so the pacing object stays alive until the GPU is
    // done, even if the device has dropped it.
    std::shared_ptr<MetalFramePacing> pacing = m_FramePacing;
    pacing->BeginFrame();
    if (MTLCommandBuffer* buffer = GetCommandBuffer(false))
    {
        // Copied by value because the counter has usually moved on when the GPU finishes. If frame
        // 7 is submitted and the counter goes to 8, the handler still stores 7.
        const int32_t frame = GetMetalCurrentFrame();
        // Metal accepts completion handlers only before the commit, so this precedes the Commit
        // call below.
        buffer->addCompletedHandler([pacing, frame](MTLCommandBuffer*) {
            GetMetalGlobals().completedFrame.store(frame, std::memory_order_release);
            pacing->CompleteFrame();
        });
    }
    else
        pacing->CompleteFrame();
    AdvanceFrameAllocators();
    if (m_HeapPool)
        m_HeapPool->MakeFrameResourcesAliasable();
    Commit(kCommitNoWait);
    m_BufferBindings.ResetForFrame();
    AdvanceMetalCurrentFrame();
}

// ---------------------------------------------------------------- frame operations
void GfxDeviceMetalBase::BeginFrame()
{
    SetInsideFrame(true);
    MarkDeviceStateDirty();
    const int32_t frame = GetMetalCurrentFrame();
    // Several BeginFrame calls can fall within one frame number. Each marks the device state
    // dirty, but the platform hook and the back buffer lookup run only for the first.
    if (m_FrameStartedFor == frame)
        return;
    m_FrameStartedFor = frame;
    const GfxDeviceMetalPlatformHooks& platform = GetGfxDeviceMetalPlatformHooks();
    if (platform.startFrameRendering != nullptr)
        platform.startFrameRendering();
    RenderSurfaceBase* color = platform.mainColorSurface != nullptr ? platform.mainColorSurface() : nullptr;
    RenderSurfaceBase* depth = platform.mainDepthSurface != nullptr ? platform.mainDepthSurface() : nullptr;
    // Both surfaces are needed; if either is missing, the previous back buffer targets stay in
    // place.
    if (color != nullptr && depth != nullptr)
        SetBackBufferTargets(color, depth);
}

// Submits nothing; the frame's work goes to the GPU in PresentFrame.
void GfxDeviceMetalBase::EndFrame()
{
    SetInsideFrame(false);
    MarkDeviceStateDirty();
}

void GfxDeviceMetalBase::PresentFrame()
{
    FinishCurrentPass(false);
    // Asked once and kept, so a setting that changes during the present cannot record an end
    // without a valid start.
    const bool timing = m_FrameTiming && FrameTimingStatsOn();
    const uint64_t frameStart = timing ? FrameTimingTicksNow() : 0;
    const GfxDeviceStats stats = GetFrameStats();
    const GfxDeviceMetalPlatformHooks& platform = GetGfxDeviceMetalPlatformHooks();
    // Called before MetalSubmitFrame, so whatever the hook encodes into the current command buffer
    // still belongs to this frame.
    if (platform.present != nullptr)
        platform.present(stats);
    MetalSubmitFrame();
    if (timing)
        m_FrameTiming->RecordPresent(frameStart, FrameTimingTicksNow());
    if (platform.endFrameRendering != nullptr)
        platform.endFrameRendering();
}

void GfxDeviceMetalBase::SetFrameTimingParameters(const void* entry)
{
    if (entry == nullptr || !m_FrameTiming)
        return;
    uint32_t words[3];
    // The entry must point to at least 12 readable bytes. Copying them avoids any assumption about
    // its alignment.
    std::memcpy(words, entry, sizeof(words));
    m_FrameTiming->SetFrameTimingDisplayValues(words[0], words[1], words[2]);
}

// Submits like a full frame but without presenting, so the frame counter advances here too. It
// does not wait for the GPU.
void GfxDeviceMetalBase::FlushPendingWork()
{
    FinishCurrentPass(false);
    MetalSubmitFrame();
    AdvanceFrameAllocators();
}

void GfxDeviceMetalBase::AdvanceFrameAllocators()
{
    if (m_UploadScratch)
        m_UploadScratch->FrameUpdate();
    if (m_PrivateScratch)
        m_PrivateScratch->FrameUpdate();
    if (m_HeapPool)
        m_HeapPool->PurgeHeaps(false);
    ReleaseRetiredChunks(m_RetiredChunks, false);
    // The sweep runs on every tenth frame: at 20 it runs, from 21 to 29 it does not. It is given
    // the completed frame, not the current one, because the GPU may still be using newer
    // resources.
    if (GetMetalCurrentFrame() % 10 == 0)
        m_DeferredRelease.Sweep(GetMetalCompletedFrame());
}

// Sends the recorded work without ending the frame: the targets stay bound, the frame counter does
// not move, and the call returns without waiting.
void GfxDeviceMetalBase::FlushGPU()
{
    FinishCurrentPass(true);
    Commit(kCommitNoWait);
}

void GfxDeviceMetalBase::FinishGPU() { FlushGPU(); }

void GfxDeviceMetalBase::InsertGPUFence(GPUFence* fence)
{
    if (fence == nullptr)
        return;
    // The fence must lie beyond the last completed frame, or it would count as passed at once.
    // With current 12 and completed 9 it gets 12; with both at 12 it gets 13. The 64-bit type
    // keeps the addition from overflowing.
    const int64_t frame = std::max<int64_t>(GetMetalCurrentFrame(), int64_t(GetMetalCompletedFrame()) + 1);
    fence->deviceFence.store(uint64_t(frame), std::memory_order_release);
}

// The comparison includes the fence's own frame, so fence 12 passes as soon as completedFrame
// reaches 12. Widening both sides to signed 64 bits keeps large fence values from turning
// negative.
bool GfxDeviceMetalBase::HasGPUFencePassed(uint32_t fence) { return int64_t(GetMetalCompletedFrame()) >= int64_t(fence); }

void GfxDeviceMetalBase::SetMaxFramesInFlight(int count)
{
    GfxDevice::SetMaxFramesInFlight(count);
    // Without a pacing object, only the base class receives the new count.
    if (m_FramePacing)
        m_FramePacing->SetAllowed(count);
}
