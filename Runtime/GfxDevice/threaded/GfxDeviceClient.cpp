/*
 * Runs the client side of the threaded device: it writes commands into a ring the worker reads,
 * and lends the real device to the main thread when a call must run there. m_Threaded tells
 * whether a worker is in use at all, m_Serialize whether commands currently go to it, and
 * m_OwnershipCount how many nested holders keep the device on the main thread. Each hand-over is a
 * command, a submit and a wait for the acknowledgement, so that one thread at a time has the
 * device. Once the worker is stopped, fence calls go straight to the real device.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/threaded/GfxDeviceClient"

using namespace GfxCommandStream;

void GfxClientWriterWaitHook(int sleeping);

const char* const kGfxClientAnsweredOperations[] = {
    "GetViewport", "GetScissorRect", "IsScissorEnabled", "GetWireframe", "GetSRGBWrite", "IsShaderActive",
    "GetActiveRenderColorSurface", "GetActiveRenderDepthSurface", "GetActiveRenderTargetCount", "GetActiveRenderTargetWidth",
    "GetActiveRenderTargetHeight", "IsActiveRenderTargetBackBuffer", "GetRenderSurfaceRecordSize", "HasRandomWriteTargets",
    "ClearActiveSurfaceUsage", "ClearSurfaceUsage", "BeforeDrawCall", "GetDeviceStateKey", "GetGlobalDepthBias",
    "CreateSurfaceWrapper", "InitSurfaceWrapper", "ReleaseSurfaceWrapper",
};
const int kGfxClientAnsweredOperationCount = int(sizeof(kGfxClientAnsweredOperations) / sizeof(kGfxClientAnsweredOperations[0]));

GfxDeviceClient::GfxDeviceClient(MemLabelId label, uint32_t, uint32_t ringSize, GfxDeviceWorker* worker)
    : GfxDevice(label)
    , m_WriterThread(std::this_thread::get_id())
{
    m_Threaded = m_Serialize = GetGfxThreadingMode() != kGfxThreadingModeNonThreaded;
    if (m_Threaded)
    {
        // Placement new into 64-byte aligned labelled memory, so the destructor has to call
        // ~ThreadedStreamBuffer and FreeLabelled itself instead of using delete.
        m_Contexts[0].stream = new (AllocateLabelled(sizeof(ThreadedStreamBuffer), 64, kMemGfxThread, kAllocateOptionNone, __FILE__, __LINE__))
            ThreadedStreamBuffer(ThreadedStreamBuffer::kModeThreaded, ringSize, kMemGfxThread);
        m_Contexts[0].stream->SetWriterWaitNotification(&GfxClientWriterWaitHook);
    }
    // The growable stream is made in both modes, while the ring exists only when threaded; without
    // threading m_Contexts[0].stream keeps its initial value.
    m_Contexts[1].stream = new (AllocateLabelled(sizeof(ThreadedStreamBuffer), 64, kMemGfxThread, kAllocateOptionNone, __FILE__, __LINE__))
        ThreadedStreamBuffer(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    m_CurrentStream = m_Contexts[0].stream;
    ResetOwnState();
    CreateBackBufferProxies();
    // A worker passed in is taken over: the destructor deletes it just like one made here.
    m_Worker = worker != nullptr ? worker : TRELM_NEW(GfxDeviceWorker, kMemGfxThread)(m_Contexts[0].stream);
}

GfxDeviceClient::~GfxDeviceClient()
{
    // The render thread hands the device back before it ends: a context-bound back end can then
    // be destroyed on this thread.
    StopGfxDeviceWorkerThread();
    TRELM_DELETE(m_Worker, kMemGfxThread);
    // It never owns the device: it only borrows it for a replay.
    TRELM_DELETE(m_MainThreadReplayer, kMemGfxThread);
    // By now the thread has ended and the worker is deleted, so the worker no longer reads the
    // streams freed below.
    DestroyBackBufferProxies();
    for (GfxRecordingContext& context : m_Contexts)
    {
        if (context.stream != nullptr)
        {
            context.stream->~ThreadedStreamBuffer();
            FreeLabelled(context.stream, kMemGfxThread);
            context.stream = nullptr;
        }
    }
}

void GfxDeviceClient::AdoptRealDevice(GfxDevice* device)
{
    m_RealDevice = device;
    m_Worker->SetRealDevice(device);
    // The main thread reads the timings the render thread records through the real manager.
    SetFrameTimingManager(device != nullptr ? device->GetFrameTimingManager() : nullptr);
    if (device == nullptr)
    {
        // With no device the client falls back to neutral values, and the proxies drop their real
        // surfaces so that none points into the old device.
        SetRenderer(GfxDeviceRenderer::kNull);
        GfxDevice::SetMaxFramesInFlight(1);
        m_CachedDeviceStateKey = 0;
        for (GfxClientRenderSurface* proxy : m_BackBufferProxies)
            proxy->realSurface.store(nullptr, std::memory_order_release);
        return;
    }
    SetRenderer(device->GetRenderer());
    GfxDevice::SetMaxFramesInFlight(device->GetMaxFramesInFlight());
    m_CachedDeviceStateKey = device->GetDeviceStateKey();
    // The proxies stand for the real back buffer and describe it as it is now.
    RenderSurfaceBase* reals[2] = {device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface()};
    for (int i = 0; i < 2; ++i)
    {
        GfxClientRenderSurface& proxy = *m_BackBufferProxies[i];
        if (reals[i] != nullptr)
            CopySurfaceDescription(proxy, *reals[i]);
        proxy.colorSurface = i == 0;
        proxy.backBuffer = true;
        // Stored last and with release order: a thread that loads the pointer with acquire also
        // sees the description copied above. A missing surface stores null and leaves the proxy's
        // old description.
        proxy.realSurface.store(reals[i], std::memory_order_release);
    }
}

// ---------------------------------------------------------------- stream
void GfxDeviceClient::WriteCommand(uint32_t id)
{
    // Only writes the id; the worker may not see it until a later Submit.
    WriteValue<uint32_t>(Stream(), id);
}

void GfxDeviceClient::SubmitAndWaitForWorker()
{
    // The submit must come first: an unpublished command could not be acknowledged, and the wait
    // would not end.
    Stream().Submit();
    m_Worker->WaitForAcknowledgement();
}

void GfxDeviceClient::SetOwnerToMainThread()
{
    m_RealDevice->AcquireThreadOwnership();
    SetGfxThreadOwner(std::this_thread::get_id());
}

// ---------------------------------------------------------------- render thread
void GfxDeviceClient::StartGfxDeviceWorkerThread()
{
    // Needs a real device, so AdoptRealDevice has to come before this call.
    if (m_Threaded && m_RealDevice != nullptr)
        m_Worker->StartThread();
}

void GfxDeviceClient::StopGfxDeviceWorkerThread()
{
    DropOpenRecording();
    if (!m_Threaded || m_RealDevice == nullptr)
        return;
    if (m_Worker->HasThread())
    {
        // The worker gives the device up first (unless the main thread holds it already), then
        // reads Quit.
        if (m_OwnershipCount == 0)
        {
            // With a count above 0 the worker gave the device up earlier, so this step is skipped
            // and only Quit is sent.
            WriteCommand(kGfxCmd_AcquireThreadOwnership);
            SubmitAndWaitForWorker();
        }
        WriteCommand(kGfxCmd_Quit);
        SubmitAndWaitForWorker();
        m_Worker->StopThread();
        SetGfxThreadOwner(std::this_thread::get_id());
        // The real device is acquired only after the worker's thread has stopped, and only if the
        // main thread does not hold it yet.
        if (m_OwnershipCount == 0)
            m_RealDevice->AcquireThreadOwnership();
    }
    SetRealGfxDevice(m_RealDevice);
    SetGfxThreadOwner(std::this_thread::get_id());
    m_OwnershipCount = 0;
    // From here on AcquireThreadOwnership and ReleaseThreadOwnership return at once; the count was
    // cleared above because no hand-over is open any more.
    m_Threaded = m_Serialize = false;
}

// ---------------------------------------------------------------- ownership hand-over
void GfxDeviceClient::AcquireThreadOwnership()
{
    OutsideRecording outside(*this);
    if (!m_Threaded)
        return;
    // Calls nest: going from 0 to 1 hands the device over, going from 1 to 2 only counts.
    if (m_OwnershipCount++ != 0)
        return;
    WriteCommand(kGfxCmd_AcquireThreadOwnership);
    SubmitAndWaitForWorker();
    // Runs after the acknowledgement, because the worker must have let go of the device before
    // this thread takes it.
    SetOwnerToMainThread();
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    OutsideRecording outside(*this);
    if (!m_Threaded || m_OwnershipCount == 0)
        return;
    // The test sees the count before the decrement: 2 leaves 1 and returns, while 1 leaves 0 and
    // hands the device back.
    if (m_OwnershipCount-- > 1)
        return;
    // This thread lets go before the command is written, so that the device is free when the
    // worker takes it.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    WriteCommand(kGfxCmd_ReleaseThreadOwnership);
    SubmitAndWaitForWorker();
}

// The decision is stored because acquiring clears m_Serialize, and the destructor could no longer
// work it out. For the same reason a scope opened inside another finds m_Serialize false and hands
// nothing over. A thread other than the writer never does, since it may not write to the stream.
GfxDeviceClient::ForwardScope::ForwardScope(GfxDeviceClient& client)
    : m_Outside(client)
    , m_Client(client)
    , m_HandedOver(client.m_Serialize && client.m_Threaded && client.m_WriterThread == std::this_thread::get_id())
{
    if (m_HandedOver)
        m_Client.AcquireThreadOwnership();
}

GfxDeviceClient::ForwardScope::~ForwardScope()
{
    if (m_HandedOver)
        m_Client.ReleaseThreadOwnership();
}

// ---------------------------------------------------------------- CPU fences
uint32_t GfxDeviceClient::InsertCPUFence()
{
    OutsideRecording outside(*this);
    if (!m_Threaded)
        return m_RealDevice->InsertCPUFence();
    // The main thread holds the device: the worker has passed every fence handed out.
    if (!m_Serialize)
        return m_CurrentCPUFence;
    WriteCommand(kGfxCmd_InsertCPUFence);
    // Submitted at once, so that the worker can reach the fence even if no further command
    // follows.
    Stream().Submit();
    // When the counter wraps, 0 is skipped: 0xFFFFFFFF is followed by 1.
    if (++m_CurrentCPUFence == 0)
        m_CurrentCPUFence = 1;
    return m_CurrentCPUFence;
}

bool GfxDeviceClient::HasCPUFencePassed(uint32_t fence)
{
    if (!m_Threaded)
        return m_RealDevice->HasCPUFencePassed(fence);
    // The signed difference keeps the order across a wrap: count 5 and fence 7 give -2, not
    // passed; count 2 and fence 0xFFFFFFFF give 3, passed.
    return int32_t(m_Worker->GetCPUFenceCount() - fence) >= 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
    {
        m_RealDevice->WaitOnCPUFence(fence);
        return;
    }
    // A fence ahead of the last one handed out has no command that would signal it, so waiting
    // could block for good. With 5 as the last, fence 6 gives 1 and is refused.
    if (int32_t(fence - m_CurrentCPUFence) > 0)
    {
        TRELM_ERROR("CPU fence is invalid or very old!");
        return;
    }
    // Every fence command signals once; a stale signal only makes the loop look again.
    while (!HasCPUFencePassed(fence))
        m_Worker->WaitForCPUFenceSignal();
}
