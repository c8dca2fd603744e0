#pragma once
// PreloadManager: runs every background load of the engine. An operation's heavy part runs on
// the "Loading.PreloadManager" thread (started at the first step that finds work); its
// integration runs on the main thread, within a per-frame budget set by the loading priority
// (2, 4, 10, 4, 50 ms for priorities 0 to 4). Operations complete strictly in the order the
// loading thread took them: the front of the integration queue blocks the rest.
//
// Deterministic (the headless player): the loading thread performs an operation only when a
// main-thread step hands it one, once the integration queue is empty, and the step waits until it
// is performed; integration has no time budget. A load then completes a fixed number of frames
// after it was queued, however long its reading takes, and scripts read the same progress in the
// same frames run after run.
//
// Threads: AddToQueue from any thread; the steps, waits and Stop on the main thread. The queue
// mutex guards both queues; the integrated semaphore is the only place the loading thread waits
// for the main thread (and, deterministic, the performed semaphore the main thread's wait for it).
// A main-thread wait for everything pauses between its steps until the loading thread has
// performed another operation, 11 ms at most.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class PreloadManagerOperation;

class PreloadManager
{
public:
    // UpdatePreloadingSingleStep flags.
    enum StepFlags
    {
        // Do not start the loading thread, and complete even when activation is held back.
        kStepStopping = 1,
        // Complete even when scene activation is held back.
        kStepAllowCompletion = 2
    };
    static constexpr int kDefaultThreadPriority = 1;
    static constexpr uint64_t kLoadingThreadTempAllocatorSize = 0x40000;

    PreloadManager();
    // Stops first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Queues the operation (adding a reference); the next step starts the thread.
    void AddToQueue(PreloadManagerOperation* operation);
    // Once per frame: integration within the priority's budget, or everything at once when an
    // operation must complete next frame. Main thread.
    void UpdatePreloading();
    // The same within a budget of budgetMs milliseconds (none when deterministic).
    void UpdatePreloading(int budgetMs);
    // Runs steps until every queued operation is done. Main thread.
    void WaitForAllAsyncOperationsToComplete();
    // One integration step (flags: StepFlags; budget in ms): true when an operation completed.
    bool UpdatePreloadingSingleStep(int flags, int budgetMs);
    bool HasPendingOperations();
    // Quit path: integrates what the thread took, stops and joins it, and drops the operations
    // never started without raising their completion. Main thread.
    void Stop();

    bool IsLoadingThreadRunning() const { return m_Thread.IsRunning(); }
    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }
    // The per-frame budget in ms of a loading priority.
    static int GetBudgetForPriority(int priority);
    // Main thread, while no operation is queued.
    void SetDeterministic(bool deterministic) { m_Deterministic.store(deterministic); }
    bool IsDeterministic() const { return m_Deterministic.load(); }

private:
    static void* RunThread(void* manager);
    void Run();
    void RunCycles();
    void StartThreadIfNeeded(bool stopping);
    PreloadManagerOperation* PopNextOperation();
    void ProcessSingleOperation();
    void CompleteFrontOperation(PreloadManagerOperation& operation);
    void HandOverNextOperation();
    uint64_t PerformedCount();
    // The pause after a step of WaitForAllAsyncOperationsToComplete: none once nothing is
    // queued or when the next step hands the work over; until the loading thread performs
    // another operation than the performed count says while it reads one; 11 ms otherwise.
    void PauseAfterWaitStep(uint64_t performed);

    Thread m_Thread;
    Semaphore m_WorkSemaphore;
    Semaphore m_IntegratedSemaphore;
    Semaphore m_PerformedSemaphore;
    Mutex m_QueueMutex;
    dynamic_array<PreloadManagerOperation*> m_PendingQueue;
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;
    // Handed from the starting main thread to the loading thread.
    std::atomic<ScriptingDomainPtr> m_ScriptDomain;
    std::atomic<bool> m_Deterministic;
    // Operations the loading thread performed, under the progress mutex.
    std::mutex m_ProgressMutex;
    std::condition_variable m_Progress;
    uint64_t m_Performed = 0;
};

// The process's manager, made on first use.
PreloadManager& GetPreloadManager();
// The process's manager's mode (PreloadManager::SetDeterministic), also for one made later. Main
// thread, before any load.
void SetDeterministicPreloading(bool deterministic);
// Whether the time-sliced integration waits for the uploads of the objects it integrates: not in
// a deterministic run (their awake calls finish them at a fixed point) nor without a device.
bool IntegrationWaitsForUploads();
// The process's manager's frame update within budgetMs milliseconds (PreloadManager::
// UpdatePreloading), for frames that run without the player loop. Main thread.
void UpdatePreloadManager(int budgetMs);
// The per-frame budget in ms of the process's manager's loading priority.
int GetPreloadBudget();
// Quit path (no effect before the first use).
void StopPreloadManager();
// Shutdown: stops and destroys the manager.
void DestroyPreloadManager();
