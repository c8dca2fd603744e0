/*
 * Takes the real device over from the main thread and performs the commands of a stream on it, one
 * id after another, until Quit or EndRecording stops the loop. Thread hand-over, fences and stops
 * are handled here, and the other ids go to RunOneCommand. Queued GPU program requests are served
 * before each command and while the reader waits for the next id. Display lists replay through the
 * same loop, from their recorded bytes. StartThread needs the real device set, and StopThread
 * returns only after the thread has read a stop command.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Platform/Foundation/NSObject.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/threaded/GfxDeviceWorker"

namespace
{
    std::atomic<uint64_t> s_ClientWaitNanoseconds{0};
    std::atomic<uint64_t> s_WorkerWaitNanoseconds{0};

    uint64_t NowNanoseconds()
    {
        return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    }

    // One writer and one reader per ring: each side's start of sleep lives on its own thread.
    thread_local uint64_t t_WaitStart = 0;

    // Called with a non-zero value when a side goes to sleep and with zero when it wakes: the
    // first call stores the time, the second adds the difference. A sleep from 1000 to 1600 adds
    // 600. Relaxed order is enough, as the total guards no other data.
    void MeasureWait(int sleeping, std::atomic<uint64_t>& total)
    {
        if (sleeping)
            t_WaitStart = NowNanoseconds();
        else
            total.fetch_add(NowNanoseconds() - t_WaitStart, std::memory_order_relaxed);
    }

    // The worker of the render thread: the reader's idle callback and spin hook have no context.
    thread_local GfxDeviceWorker* t_RenderThreadWorker = nullptr;

    bool DrainWhileIdle()
    {
        return t_RenderThreadWorker != nullptr && t_RenderThreadWorker->DrainProgramQueueBetweenCommands();
    }

    // Also called right before the reader sleeps, after it announced so: a request enqueued
    // after this look finds the announcement and wakes it.
    void DrainBeforeSleep(ThreadedStreamBuffer*)
    {
        // Keeps the look at the queue from being ordered before the announcement of sleep;
        // otherwise both sides could miss each other and the request would wait while the reader
        // sleeps.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        DrainWhileIdle();
    }
}

void GfxClientWriterWaitHook(int sleeping) { MeasureWait(sleeping, s_ClientWaitNanoseconds); }
// exchange reads and resets in one step, so a wait added at the same moment counts in this total
// or in the next.
uint64_t TakeGfxClientWaitNanoseconds() { return s_ClientWaitNanoseconds.exchange(0); }
uint64_t TakeGfxWorkerWaitNanoseconds() { return s_WorkerWaitNanoseconds.exchange(0); }

GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* commandStream)
    : m_TemporaryBuffer(kMemGfxThread)
    , m_CommandStream(commandStream)
    , m_CurrentStream(commandStream)
{
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    // The join comes first, so that no command can still be running on the device when it is
    // destroyed below.
    StopThread();
    if (m_RealDevice != nullptr)
    {
        // A real device that is also the backend device goes through DestroyBackendDevice, another
        // is deleted directly; one branch runs, so it is destroyed once.
        if (GetBackendDevice() == m_RealDevice)
            DestroyBackendDevice();
        else
            TRELM_DELETE(m_RealDevice, kMemGfxDevice);
        m_RealDevice = nullptr;
        SetGfxThreadOwner(std::this_thread::get_id());
    }
}

// ---------------------------------------------------------------- render thread
void GfxDeviceWorker::StartThread()
{
    TRELM_ASSERT_MSG(m_Thread == nullptr && m_RealDevice != nullptr && m_CommandStream != nullptr, "GfxDeviceWorker: started twice or without a device");
    m_Thread = TRELM_NEW(Thread, kMemGfxThread)();
    m_Thread->SetName(kThreadName);
    // Given up before Run, because the new thread acquires the device as its first step, perhaps
    // before Run has returned here.
    m_RealDevice->ReleaseThreadOwnership();
    m_Thread->SetPriority(GetThreadPriority());
    if (!m_Thread->Run(&RenderThreadEntry, this, 0, GetThreadProcessor()))
    {
        // The host refused the thread (logged): the main thread keeps the device.
        TRELM_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
        m_RealDevice->AcquireThreadOwnership();
    }
}

void* GfxDeviceWorker::RenderThreadEntry(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_RealDevice->AcquireThreadOwnership();
    SetGfxThreadOwner(std::this_thread::get_id());
    // Until this is true DrainProgramQueue returns false without touching the device, so it is set
    // only once this thread owns it.
    worker->m_OwnsDevice.store(true);
    static_cast<GfxThreadableDevice*>(worker->m_RealDevice)->OnDeviceCreated(true);
    // Set before the hooks are installed, since DrainWhileIdle finds the worker through it, and
    // cleared only after they are removed.
    t_RenderThreadWorker = worker;
    ThreadedStreamBuffer& stream = *worker->m_CommandStream;
    stream.SetReaderWaitNotification([](int sleeping) { MeasureWait(sleeping, s_WorkerWaitNanoseconds); });
    stream.SetReaderIdleCallback(&DrainWhileIdle);
    stream.SetReaderSpinHook(&DrainBeforeSleep);
    worker->RunCommands(stream);
    stream.SetReaderSpinHook(nullptr);
    stream.SetReaderIdleCallback(nullptr);
    stream.SetReaderWaitNotification(nullptr);
    t_RenderThreadWorker = nullptr;
    return nullptr;
}

void GfxDeviceWorker::StopThread()
{
    if (m_Thread == nullptr)
        return;
    m_Thread->WaitForExit(true);
    TRELM_DELETE(m_Thread, kMemGfxThread);
    m_Thread = nullptr;
    m_OwnsDevice.store(false);
}

bool GfxDeviceWorker::DrainProgramQueueBetweenCommands()
{
    // Not inside a command waiting for its data: its device work is half done.
    return m_AwaitingCommand && DrainProgramQueue();
}

bool GfxDeviceWorker::DrainProgramQueue()
{
    if (!m_OwnsDevice.load() || m_RealDevice == nullptr || m_ProgramQueue.IsEmpty())
        return false;
    return m_ProgramQueue.Drain(*m_RealDevice);
}

// ---------------------------------------------------------------- reading
void GfxDeviceWorker::RunCommands(ThreadedStreamBuffer& stream)
{
    // Calls nest: CallDisplayList runs a recorded stream from inside the loop of another one, so
    // the outer stream is put back at the end.
    ThreadedStreamBuffer* previous = m_CurrentStream;
    m_CurrentStream = &stream;
    int sinceRelease = 0;
    // What the Metal device autoreleases while it performs a command goes when the command ends.
    const bool pools = m_RealDevice != nullptr && m_RealDevice->GetRenderer() == GfxDeviceRenderer::kMetal;
    auto runOne = [&] {
        if (!pools)
            return Run(stream);
        NSAutoreleasePoolScope pool;
        return Run(stream);
    };
    while (!runOne())
    {
        // Gives the read position back in batches: the 64th command since the last release does it
        // and the count starts again at 0. A stop command leaves the loop before it is counted.
        if (++sinceRelease == kCommandsPerRelease)
        {
            stream.Release();
            sinceRelease = 0;
        }
    }
    m_CurrentStream = previous;
}

bool GfxDeviceWorker::Run(ThreadedStreamBuffer& stream)
{
    m_AwaitingCommand = true;
    const uint32_t id = GfxCommandStream::ReadValue<uint32_t>(stream);
    m_AwaitingCommand = false;
    if (!IsGfxCommandId(id))
        ReportUnhandledCommand(id, stream);
    DrainProgramQueue();
    bool stop = false;
    switch (id)
    {
        case kGfxCmd_Quit:
            m_AcknowledgeSemaphore.Signal();
            stop = true;
            break;
        case kGfxCmd_EndRecording:
            stream.Release();
            stop = true;
            break;
        case kGfxCmd_AcquireThreadOwnership:
            // The main thread takes the device: give it up, then let the main thread go on.
            m_OwnsDevice.store(false);
            // The order matters: program requests are shut off first, then the device is released,
            // and the signal comes last, as the main thread may use the device the moment it
            // wakes.
            m_RealDevice->ReleaseThreadOwnership();
            m_AcknowledgeSemaphore.Signal();
            break;
        case kGfxCmd_ReleaseThreadOwnership:
            // The mirror of the case above: the device is acquired before m_OwnsDevice lets the
            // program queue use it again.
            m_RealDevice->AcquireThreadOwnership();
            SetGfxThreadOwner(std::this_thread::get_id());
            m_OwnsDevice.store(true);
            m_AcknowledgeSemaphore.Signal();
            break;
        case kGfxCmd_InsertCPUFence:
        {
            // The count skips 0 when it wraps: 0xFFFFFFFF + 1 gives 0, which becomes 1. So 0 keeps
            // meaning that no fence has been performed yet.
            uint32_t count = m_CPUFenceCount.load(std::memory_order_relaxed) + 1;
            if (count == 0)
                count = 1;
            // Stored before the signal, so a woken waiter finds the new count. The release pairs
            // with the acquire in GetCPUFenceCount: who sees this count also sees what this thread
            // wrote before it.
            m_CPUFenceCount.store(count, std::memory_order_release);
            m_CPUFenceSemaphore.Signal();
            break;
        }
        case kGfxCmd_CreateGpuProgram:
            // Requests were served above; a wake-up may find none left.
            break;
        default:
            RunOneCommand(id, stream);
            break;
    }
    // Set after the switch, so that an error reported during a command names the one before it.
    m_LastCommand = id;
    return stop;
}

void GfxDeviceWorker::RunDisplayList(ThreadedDisplayList& list)
{
    const dynamic_array<uint8_t>& bytes = list.GetBytes();
    ThreadedStreamBuffer recorded(bytes.data(), uint32_t(bytes.size()));
    // Filled before the replay, as DrawsDeletedBuffer looks here for its draws, and cleared after
    // it, so that draws outside a list leave the check at once.
    m_DeletedBuffers = list.GetDeletedBuffers();
    if (!m_DeletedBuffers.empty() && list.TakeDropReport())
        TRELM_WARNING("A display list draws %d buffer(s) deleted after it was recorded: those draws are dropped", int(m_DeletedBuffers.size()));
    RunCommands(recorded);
    m_DeletedBuffers.clear();
}

bool GfxDeviceWorker::DrawsDeletedBuffer(const GfxBuffer* indices, const VertexStreamSource* streams, int streamCount) const
{
    if (m_DeletedBuffers.empty())
        return false;
    // A null buffer counts as not deleted, so a draw without indices is not dropped for that. The
    // binary search relies on the vector being sorted.
    auto deleted = [this](const GfxBuffer* buffer) { return buffer != nullptr && std::binary_search(m_DeletedBuffers.begin(), m_DeletedBuffers.end(), buffer); };
    if (deleted(indices))
        return true;
    for (int i = 0; i < streamCount; ++i)
        if (deleted(streams[i].buffer))
            return true;
    return false;
}

void GfxDeviceWorker::ReleaseData(ThreadedStreamBuffer& stream)
{
    GfxCommandStream::ReleaseTemporaryBuffer(stream, m_TemporaryBuffer);
}

void GfxDeviceWorker::ReportUnhandledCommand(uint32_t id, ThreadedStreamBuffer&)
{
    TRELM_ERROR("Gfx command not handled: %d (Last command: %d)", int(id), int(m_LastCommand));
    // Every value after an unknown id would be read as a command: stop before any of them
    // reaches the device.
    TRELM_FATAL("Gfx command stream desynchronised at command %d (last command %d)", int(id), int(m_LastCommand));
}
