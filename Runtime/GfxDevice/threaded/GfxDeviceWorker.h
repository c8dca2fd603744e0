#pragma once
// GfxDeviceWorker: the render thread "TrelmGfxDeviceWorker" of the threaded device. It reads the
// client's command stream command by command and performs each one on the real device, which it
// owns (and destroys). The read of each command sits beside the client's write in one table
// (GfxDeviceWorkerCommands.cpp); an id without a case means the stream is desynchronised, which
// ends the process.

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/threaded/GfxCreateGpuProgramQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <vector>

class GfxBuffer;
class GfxDevice;
struct VertexStreamSource;
class ThreadedDisplayList;
class Thread;
class ThreadedStreamBuffer;

class GfxDeviceWorker
{
public:
    static constexpr const char* kThreadName = "TrelmGfxDeviceWorker";
    // Commands run between two releases of the read position.
    static constexpr int kCommandsPerRelease = 64;

    explicit GfxDeviceWorker(ThreadedStreamBuffer* commandStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Runs commands of stream until one says stop (Quit, EndRecording).
    virtual void RunCommands(ThreadedStreamBuffer& stream);
    // Logs the id and the previous one, then ends the process: what follows cannot be read.
    [[noreturn]] virtual void ReportUnhandledCommand(uint32_t id, ThreadedStreamBuffer& stream);
    virtual int GetThreadProcessor() const { return -1; }
    virtual int GetThreadPriority() const { return 5; }

    // Reads and performs one command; true: stop reading this stream.
    bool Run(ThreadedStreamBuffer& stream);
    // Runs a display list's recorded commands on the calling thread, up to their EndRecording.
    void RunDisplayList(ThreadedDisplayList& list);

    void SetRealDevice(GfxDevice* device) { m_RealDevice = device; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    // The main thread gives the real device up and the render thread starts with it.
    void StartThread();
    // Joins the render thread after it read Quit (nothing without one).
    void StopThread();
    bool HasThread() const { return m_Thread != nullptr; }

    // Signalled once per synchronous command the worker finished.
    void WaitForAcknowledgement() { m_AcknowledgeSemaphore.WaitForSignal(); }
    uint32_t GetCPUFenceCount() const { return m_CPUFenceCount.load(std::memory_order_acquire); }
    // Signalled by a present command written with its signal flag, once it was performed.
    void WaitForPresentSignal() { m_PresentSemaphore.WaitForSignal(); }
    // The present count of the last present performed.
    uint32_t GetPresentedCount() const { return m_PresentedCount.load(std::memory_order_acquire); }
    void WaitForCPUFenceSignal() { m_CPUFenceSemaphore.WaitForSignal(); }
    GfxCreateGpuProgramQueue& GetProgramQueue() { return m_ProgramQueue; }
    // Serves queued program requests when the worker drives the device; true when it served any.
    bool DrainProgramQueue();
    // The same while the worker waits for the next command id (the reader's idle calls).
    bool DrainProgramQueueBetweenCommands();
    uint32_t GetLastCommand() const { return m_LastCommand; }
    // The real device's statistics as the worker last synchronised them (any thread), and that
    // synchronisation (the thread that drives the device).
    GfxDeviceStats GetStatsSnapshot();
    void TakeStatsSnapshot();

private:
    friend class GfxDeviceClientTestAccess;
    static void* RenderThreadEntry(void* worker);
    void RunOneCommand(uint32_t id, ThreadedStreamBuffer& stream);
    // The surface, render-target and back-buffer commands (GfxDeviceWorkerSurfaces.cpp); false
    // for any other id.
    bool RunSurfaceCommand(uint32_t id, ThreadedStreamBuffer& stream);
    // The frame, present, flush, callback and GPU-fence commands (GfxDeviceWorkerFrames.cpp);
    // false for any other id.
    bool RunFrameCommand(uint32_t id, ThreadedStreamBuffer& stream);
    // The immediate-mode, statistics, depth-bias, eye and debug-group commands
    // (GfxDeviceWorkerStats.cpp), then the texture, naming, streaming, plug-in and readback ones
    // (GfxDeviceWorkerPlugins.cpp); false for any other id.
    bool RunStatsCommand(uint32_t id, ThreadedStreamBuffer& stream);
    bool RunPluginCommand(uint32_t id, ThreadedStreamBuffer& stream);
    // The compute, random-write and null-geometry commands (GfxDeviceWorkerCompute.cpp).
    bool RunComputeCommand(uint32_t id, ThreadedStreamBuffer& stream);
    // The per-frame commands of our own (GfxDeviceWorkerPassMarks.cpp).
    bool RunPassMarkCommand(uint32_t id, ThreadedStreamBuffer& stream);
    void ReleaseData(ThreadedStreamBuffer& stream);
    // During a display list's replay: whether a draw reads a buffer deleted since the recording.
    bool DrawsDeletedBuffer(const GfxBuffer* indices, const VertexStreamSource* streams, int streamCount) const;

    dynamic_array<uint8_t> m_TemporaryBuffer;
    std::vector<const GfxBuffer*> m_DeletedBuffers;   // of the list being replayed (sorted)
    Semaphore m_PresentSemaphore;
    Semaphore m_CPUFenceSemaphore;
    Semaphore m_AcknowledgeSemaphore;
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsCopy;
    uint32_t m_LastCommand = 0;
    GfxDevice* m_RealDevice = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CommandStream;
    ThreadedStreamBuffer* m_CurrentStream;
    std::atomic<uint32_t> m_CPUFenceCount{0};
    std::atomic<uint32_t> m_PresentedCount{0};
    GfxCreateGpuProgramQueue m_ProgramQueue;
    // The render thread drives the real device (false between the two hand-over commands).
    std::atomic<bool> m_OwnsDevice{false};
    bool m_AwaitingCommand = false; // render thread only
};

// Nanoseconds the main thread waited for ring space and the render thread for commands, since
// the last call; each call reads and resets its total.
uint64_t TakeGfxClientWaitNanoseconds();
uint64_t TakeGfxWorkerWaitNanoseconds();
