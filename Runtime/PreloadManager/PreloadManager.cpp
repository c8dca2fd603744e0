/*
 * Moves operations through two queues and two threads. A main-thread step starts the loading
 * thread when work is pending; the thread pops an operation into the integration queue, performs
 * it and publishes kPerformed, and later steps integrate the front of that queue and complete it.
 * The queue mutex is not held while an operation performs, integrates or completes, so those calls
 * may queue more work. Semaphores carry the wake-ups, and a counter under its own mutex tells a
 * waiting main thread that something was performed. The destructor runs Stop, so the thread ends
 * before the queues go away.
 */
#include "Runtime/PreloadManager/PreloadManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Quality/AsyncUploadTimeSlice.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/PreloadManager/PreloadTiming.h"
#include "Runtime/PreloadManager/SceneLoadHooks.h"
#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"
#include "Runtime/ScriptingBackend/ScriptingThreadScope.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/TickClock.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace
{
    PreloadManager* s_PreloadManager = nullptr;
    SceneLoadHooks s_SceneLoadHooks;
    bool s_DeterministicPreloading = false;

    constexpr int kWaitStepBudgetMs = 16;
    constexpr std::chrono::milliseconds kWaitStepPause{11};
    constexpr int kMaximumPriority = 4;
}

PreloadManager::PreloadManager()
    : m_PendingQueue(kMemSceneLoad)
    , m_IntegrationQueue(kMemSceneLoad)
    , m_ScriptDomain(nullptr)
    , m_Deterministic(false)
{
    m_Thread.SetName("Loading.PreloadManager");
    m_Thread.SetPriority(kDefaultThreadPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void SetSceneLoadHooks(const SceneLoadHooks& hooks)
{
    s_SceneLoadHooks = hooks;
}

int PreloadManager::GetBudgetForPriority(int priority)
{
    // The cast sends negative priorities to the default too: -1 becomes 4294967295 and gets 4 ms.
    switch (unsigned(priority))
    {
    case 0: return 2;
    case 1: return 4;
    case 2: return 10;
    case 3: return 4;
    case 4: return 50;
    default: return 4;
    }
}

// --- Queueing and the loading thread ---------------------------------------------------------

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    // This reference belongs to the queues. CompleteFrontOperation or Stop drops it, so the caller
    // may release its own at once.
    operation->AddRef();
    m_PendingQueue.push_back(operation);
    // Deterministic, a step hands the work over.
    if (!m_Deterministic.load())
        m_WorkSemaphore.Signal();
}

void PreloadManager::StartThreadIfNeeded(bool stopping)
{
    if (m_Thread.IsRunning() || stopping)
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_PendingQueue.empty())
            return;
    }
    // A thread that ran before (until a Stop) is joined before it runs again.
    m_Thread.WaitForExit(false);
    m_ScriptDomain.store(Scripting::GetDomain());
    m_Thread.SetTempAllocatorSize(kLoadingThreadTempAllocatorSize);
    m_Thread.Run(&PreloadManager::RunThread, this);
}

void* PreloadManager::RunThread(void* manager)
{
    static_cast<PreloadManager*>(manager)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    // Attached to the script domain for the thread's whole life (none before scripts start).
    ScriptingDomainPtr domain = m_ScriptDomain.exchange(nullptr);
    if (domain != nullptr)
    {
        ScriptingThreadScope scope(domain);
        RunCycles();
    }
    else
    {
        RunCycles();
    }
}

void PreloadManager::RunCycles()
{
    for (;;)
    {
        m_WorkSemaphore.WaitForSignal();
        ManagedTempMemScope cycle(true);
        GlobalCallbacks::Get().LoadingThreadCycle().Invoke();
        // Tested after the wake-up and before taking work: Stop signals the semaphore to end an
        // idle thread, and operations still pending are left for Stop to drop.
        if (m_Thread.IsQuitSignaled())
            return;
        ProcessSingleOperation();
    }
}

// Moves the pointer between the queues under one lock, so HasPendingOperations cannot catch it in
// neither. Priorities are compared here and not when queued, so a later SetPriority still counts.
// With priorities 0, 5, 5 the second entry is taken.
PreloadManagerOperation* PreloadManager::PopNextOperation()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_PendingQueue.empty())
        return nullptr;
    // The highest priority; the earliest queued wins a tie.
    size_t best = 0;
    for (size_t i = 1; i < m_PendingQueue.size(); ++i)
    {
        if (m_PendingQueue[i]->GetPriority() > m_PendingQueue[best]->GetPriority())
            best = i;
    }
    PreloadManagerOperation* operation = m_PendingQueue[best];
    m_PendingQueue.erase(m_PendingQueue.begin() + best);
    // Queued for integration before Perform runs, so the main thread may call IntegrateTimeSliced
    // on an operation that is still being performed.
    m_IntegrationQueue.push_back(operation);
    return operation;
}

void PreloadManager::ProcessSingleOperation()
{
    const bool deterministic = m_Deterministic.load();
    PreloadManagerOperation* operation = PopNextOperation();
    if (operation == nullptr)
    {
        // Answers HandOverNextOperation even when nothing was popped; its wait has no timeout.
        if (deterministic)
            m_PerformedSemaphore.Signal();
        return;
    }
    operation->m_PerformStart = GetTimeSinceStartupTicks();
    operation->Perform();
    operation->m_PerformDuration = GetTimeSinceStartupTicks() - operation->m_PerformStart;
    // Read now, since the last test below needs it after the operation may be gone.
    const bool canPerformWhileIntegrating = operation->CanPerformWhileIntegrating();
    // From here the main thread may complete and free the operation.
    operation->SetLoadState(PreloadManagerOperation::kPerformed);
    {
        // Counting under the mutex keeps PauseAfterWaitStep from testing the count just before the
        // change and then sleeping through the notification.
        std::lock_guard<std::mutex> lock(m_ProgressMutex);
        ++m_Performed;
    }
    m_Progress.notify_all();
    // Comes before the integrated wait: the main thread must return from its hand-over to
    // integrate this operation, or both threads would wait on each other.
    if (deterministic)
        m_PerformedSemaphore.Signal();
    if (!canPerformWhileIntegrating)
        m_IntegratedSemaphore.WaitForSignal();
}

// Lets the loading thread take one operation and blocks until it is performed. With anything still
// in the integration queue nothing is handed over, so that queue holds at most one entry.
void PreloadManager::HandOverNextOperation()
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_PendingQueue.empty() || !m_IntegrationQueue.empty())
            return;
    }
    m_WorkSemaphore.Signal();
    m_PerformedSemaphore.WaitForSignal();
}

// --- Integration (main thread) -----------------------------------------------------------------

bool PreloadManager::UpdatePreloadingSingleStep(int flags, int budgetMs)
{
    const bool stopping = (flags & kStepStopping) != 0;
    StartThreadIfNeeded(stopping);
    if (m_Deterministic.load() && !stopping)
        HandOverNextOperation();
    // Queued uploads move on here too, since a wait for every operation runs no frames; a
    // deterministic run's integration does not wait for them and leaves them to the frame.
    if (!m_Deterministic.load())
        RunAsyncUploadTimeSlice();
    PreloadManagerOperation* operation;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_IntegrationQueue.empty())
            return false;
        operation = m_IntegrationQueue.front();
    }
    // Read before the slice. If Perform finishes while the slice runs, this step still sees
    // kQueued and does not complete the operation; the next step first runs one more slice over
    // the finished data.
    const PreloadManagerOperation::LoadState state = operation->GetLoadState();
    const uint64_t start = GetTimeSinceStartupTicks();
    const bool sliced = operation->IntegrateTimeSliced(budgetMs);
    operation->m_TimeSlicedIntegration += GetTimeSinceStartupTicks() - start;
    if (!sliced)
        return false;
    const bool mayComplete = (flags & (kStepStopping | kStepAllowCompletion)) != 0 || operation->GetAllowSceneActivation();
    if (state != PreloadManagerOperation::kPerformed || !mayComplete)
        return false;
    CompleteFrontOperation(*operation);
    return true;
}

void PreloadManager::CompleteFrontOperation(PreloadManagerOperation& operation)
{
    {
        // Taken out first, so that a step run from a script or callback below does not pick the
        // same operation again.
        Mutex::AutoLock lock(m_QueueMutex);
        auto entry = std::find(m_IntegrationQueue.begin(), m_IntegrationQueue.end(), &operation);
        if (entry != m_IntegrationQueue.end())
            m_IntegrationQueue.erase(entry);
    }
    // Awake calls and scripts run in here; the manager's reference keeps the operation alive.
    const uint64_t integrateStart = GetTimeSinceStartupTicks();
    operation.IntegrateMainThread();
    // Signalled before the hook and the completion, so the loading thread may already perform the
    // next operation while those run.
    if (!operation.CanPerformWhileIntegrating())
        m_IntegratedSemaphore.Signal();
    // The operation holds its scene: it outlives whatever the hook's callbacks unload.
    if (LoadSceneOperation* sceneLoad = dynamic_cast<LoadSceneOperation*>(&operation); sceneLoad != nullptr && s_SceneLoadHooks.sceneIntegrated != nullptr)
        s_SceneLoadHooks.sceneIntegrated(&sceneLoad->GetScene());
    // The perform figures were written by the loading thread before it published kPerformed, which
    // the step read before coming here.
    const uint64_t now = GetTimeSinceStartupTicks();
    operation.ReportTimings(float(TicksToMilliseconds(operation.m_PerformDuration)), float(TicksToMilliseconds(now - integrateStart)),
        float(TicksToMilliseconds(operation.m_TimeSlicedIntegration)), float(TicksToMilliseconds(now - operation.m_PerformStart)));
    // Set before the callback, which thus finds IsDone true.
    operation.SetLoadState(PreloadManagerOperation::kDone);
    operation.InvokeCompletion();
    // Drops the reference AddToQueue took. It may be the last one, so nothing may touch the
    // operation afterwards.
    PreloadManagerOperation* released = &operation;
    SharedObject::Release(released);
}

void PreloadManager::UpdatePreloading()
{
    UpdatePreloading(GetBudgetForPriority(m_Thread.GetPriority()));
}

void PreloadManager::UpdatePreloading(int budgetMs)
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (const dynamic_array<PreloadManagerOperation*>* queue : { &m_PendingQueue, &m_IntegrationQueue })
        {
            for (const PreloadManagerOperation* operation : *queue)
                mustComplete = mustComplete || operation->MustCompleteNextFrame();
        }
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }

    if (m_Deterministic.load())
    {
        // Every step the frame's state allows, none cut short by the clock; at most the operations
        // queued as the frame's update began complete (a completion may queue another).
        size_t queued;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            queued = m_PendingQueue.size() + m_IntegrationQueue.size();
        }
        // With a released operation at the front and another pending, the count is 2: the first
        // step completes the front, the second hands over, performs and completes the other. A
        // step that completes nothing ends the frame.
        for (size_t completed = 0; completed < queued && UpdatePreloadingSingleStep(0, INT_MAX); ++completed)
        {
        }
        GlobalCallbacks::Get().PreloadStep().Invoke(false);
        return;
    }
    const uint64_t start = GetTimeSinceStartupTicks();
    int64_t remaining = budgetMs;
    // Runs at least one step, even with a budget of 0. With 4 ms, an operation that took 3 leaves
    // 1 for the next slice, and one that took 6 ends the loop at -2.
    do
    {
        if (!UpdatePreloadingSingleStep(0, int(remaining)))
            break;
        remaining = budgetMs - ElapsedMillisecondsRounded(start);
    } while (remaining > 0);
    GlobalCallbacks::Get().PreloadStep().Invoke(false);
}

bool PreloadManager::HasPendingOperations()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_PendingQueue.empty() || !m_IntegrationQueue.empty();
}

// Keeps stepping until both queues are empty, so work that completions queue meanwhile is waited
// for too.
void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int priority = m_Thread.GetPriority();
    m_Thread.SetPriority(kMaximumPriority);
    const int budget = m_Deterministic.load() ? INT_MAX : kWaitStepBudgetMs;
    while (HasPendingOperations())
    {
        const uint64_t performed = PerformedCount();
        UpdatePreloadingSingleStep(kStepAllowCompletion, budget);
        PauseAfterWaitStep(performed);
        GlobalCallbacks::Get().PreloadStep().Invoke(HasPendingOperations());
    }
    m_Thread.SetPriority(priority);
}

uint64_t PreloadManager::PerformedCount()
{
    std::lock_guard<std::mutex> lock(m_ProgressMutex);
    return m_Performed;
}

void PreloadManager::PauseAfterWaitStep(uint64_t performed)
{
    // A fixed pause after every step slept on after the loading thread was done: the player's
    // first scene spent two or more whole pauses of its start-up asleep.
    bool reading;
    bool waitsForLoadingThread = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_PendingQueue.empty() && m_IntegrationQueue.empty())
            return;
        if (m_IntegrationQueue.empty() && m_Deterministic.load())
            return;
        reading = m_IntegrationQueue.empty() || m_IntegrationQueue.front()->GetLoadState() != PreloadManagerOperation::kPerformed;
        waitsForLoadingThread = !reading && m_IntegrationQueue.front()->IntegrationWaitsForLoadingThread();
    }
    if (!reading)
    {
        // The front operation's integration goes on in the next step: at once when it was
        // performed only after this step began, or when what stopped it is the main thread's
        // own (a scene's second pass, a spent budget); a pause only while the loading thread
        // holds what it needs.
        if (waitsForLoadingThread && PerformedCount() == performed)
        {
            Thread::Sleep(0.010);
            Thread::Sleep(0.001);
        }
        return;
    }
    std::unique_lock<std::mutex> lock(m_ProgressMutex);
    // The count is tested before sleeping, so a change since the step began returns at once. The
    // limit keeps steps coming, for slices and uploads that advance while Perform still runs.
    m_Progress.wait_for(lock, kWaitStepPause, [&] { return m_Performed != performed; });
}

// Keeps stepping instead of joining at once: the thread may sit in its integrated wait, which only
// an integration on this thread ends. The quit flag is set before the semaphore is signalled, so
// the woken thread finds it.
void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool integrating;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_IntegrationQueue.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        UpdatePreloadingSingleStep(kStepStopping, INT_MAX);
        Thread::Sleep(0.010);
    }
    m_Thread.WaitForExit(false);
    // Signals can be left over: with one operation queued behind a running one, its signal and
    // Stop's are both outstanding, and the quitting thread uses up one. A restarted thread would
    // wake for the other with nothing to match it.
    m_WorkSemaphore.Reset();
    m_PerformedSemaphore.Reset();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_PendingQueue)
        {
            // Never started: its clean-up runs, its completion never does.
            operation->ClearCoroutineCallback();
            PreloadManagerOperation* released = operation;
            SharedObject::Release(released);
        }
        m_PendingQueue.clear();
    }
    m_ScriptDomain.store(nullptr);
}

// --- The process's manager ---------------------------------------------------------------------

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
    {
        s_PreloadManager = TRELM_NEW(PreloadManager, kMemSceneLoad)();
        s_PreloadManager->SetDeterministic(s_DeterministicPreloading);
    }
    return *s_PreloadManager;
}

void SetDeterministicPreloading(bool deterministic)
{
    s_DeterministicPreloading = deterministic;
    if (s_PreloadManager != nullptr)
        s_PreloadManager->SetDeterministic(deterministic);
}

bool IntegrationWaitsForUploads()
{
    const bool deterministic = s_PreloadManager != nullptr ? s_PreloadManager->IsDeterministic() : s_DeterministicPreloading;
    return !deterministic && IsGfxDeviceValid();
}

void UpdatePreloadManager(int budgetMs)
{
    GetPreloadManager().UpdatePreloading(budgetMs);
}

int GetPreloadBudget()
{
    return PreloadManager::GetBudgetForPriority(GetPreloadManager().GetThreadPriority());
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void DestroyPreloadManager()
{
    if (s_PreloadManager == nullptr)
        return;
    // The destructor stops the manager while the pointer is still set, so callbacks run by that
    // Stop reach this manager through GetPreloadManager instead of making a second one.
    TRELM_DELETE(s_PreloadManager, kMemSceneLoad);
    s_PreloadManager = nullptr;
}
