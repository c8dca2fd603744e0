#include "Runtime/Jobs/Internal/JobQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TempJobSlices.h"
#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Threads/PrefetchForWrite.h"
#include "Runtime/Jobs/Internal/JobRecordStock.h"
#include "Runtime/Jobs/Internal/JobWorkerQueues.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Core/BootConfig/BootConfigParameter.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/CpuPause.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/StoreLoadFence.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FormatComposite.h"

#include <algorithm>
#include <new>

#include <sys/resource.h>
#include <time.h>

#define TRELM_LOG_SOURCE "Runtime/Jobs/Internal/JobQueue"

namespace
{
    // Empty loops a worker spins through, while enough jobs wait on running groups to be
    // worth it (JobQueue::WorthWatching), before it sleeps on the work semaphore.
    BootConfigParameter<int32_t> s_IdleLoopLimit("max-num-loops-no-job-before-going-idle", 10);
    // One empty loop: this many pause hints, looking for work between them, then a yield to
    // whatever else the machine runs. An idle worker watching stays awake a few microseconds
    // beside its yields (at 256 the workers' spinning after every burst was a third of the
    // player's CPU on 2,000 sprites, before they slept at once with nothing held).
    constexpr int kPausesPerIdleLoop = 64;
    // A worker that runs dry with nothing held spins this many pause hints (about 30 ns each)
    // before it sleeps, doubled after a spin that found work and halved after one that did not:
    // where bursts follow each other closely the workers stay awake through the gaps (a sleep
    // and its wake-up cost both sides several microseconds, and on a busy host the woken worker
    // may wait a time slice for a processor), where the gaps are long, as between frames, each
    // worker spends a couple of microseconds per gap.
    constexpr uint32_t kIdleSpinPausesMin = 64;
    constexpr uint32_t kIdleSpinPausesMax = 2048;
    // Pause hints between an idle worker's looks at the queues. A look reads every slot's
    // words, which the scheduling thread writes with each push: looking after every pause kept
    // those lines shared by all idle workers, and each push waited for them to be taken back.
    constexpr int kPausesPerLook = 16;
    // Pause hints a waiter spends watching its group before it sleeps on its semaphore.
    constexpr int kWaitPausesBeforeSleep = 2048;
    // Pause hints between a helping waiter's looks for stale pending entries.
    constexpr int kWaitPausesPerStaleLook = 64;

    // Process-wide record pools. A pooled group record keeps its node attached (and the node
    // points back to it, data word 0), and the record's tag survives reuse.
    AtomicStack* s_GroupNodePool = nullptr;
    AtomicStack* s_JobNodePool = nullptr;

    // Fences keep 32 bits of a tag that grows by 2 per cycle of its record: compare in 32 bits,
    // or a record reused 2^31 times would call every new fence complete at once.
    bool TagIs(uint64_t tag, int32_t version, uint32_t behind)
    {
        return static_cast<uint32_t>(tag) == static_cast<uint32_t>(version) - behind;
    }

    JobGroup* GroupOf(const AtomicNode* node) { return static_cast<JobGroup*>(node->GetData(0)); }

    // Marks waiter nodes: ReleaseDependents signals their semaphore instead of running them.
    void SignalWaiterJob(void* semaphore)
    {
        static_cast<Semaphore*>(semaphore)->Signal();
    }

    void CombineDependenciesJob(void*, unsigned)
    {
    }

    // Fences a combining group looks ahead of the one it checks.
    constexpr int kCombinePrefetchAhead = 8;

    void PrefetchFenceRecord(const JobFence& fence)
    {
        if (fence.group != nullptr)
            __builtin_prefetch(fence.group);
    }

    void ManualFenceJob(void*)
    {
    }

    void DestroyJobRecord(AtomicLink* link)
    {
        TRELM_DELETE(static_cast<JobInfo*>(link), kMemThread);
    }

    // A free group record sits in its stock and pool by its own job's link (unused while the
    // record is free): taking one reads only lines the new cycle writes anyway, not its node.
    // (The own job's group is set when the record is made and never changes.)
    JobGroup* GroupOfPooled(AtomicLink* link)
    {
        return static_cast<JobInfo*>(link)->group;
    }

    void DestroyGroupRecord(AtomicLink* link)
    {
        JobGroup* group = GroupOfPooled(link);
        TRELM_DELETE(group->node, kMemThread);
        TRELM_DELETE(group, kMemThread);
    }

    // A free job record's user data is its stock's note of the record further on: the
    // records of a combining or for-each group are taken many in a row.
    void** JobAheadSlot(AtomicLink* link)
    {
        return &static_cast<JobInfo*>(link)->userData;
    }
    thread_local JobRecordStock t_JobStock(&s_JobNodePool, &DestroyJobRecord, 0, &JobAheadSlot);
    // A group record is two lines, its own job's link in the second: the stock asks for both.
    static_assert(alignof(JobGroup) == 64 && sizeof(JobGroup) == 128, "a group record is two whole lines");
    // A free record's completion user data is its stock's note of the record further on.
    void** GroupAheadSlot(AtomicLink* link)
    {
        return &GroupOfPooled(link)->completionUserData;
    }
    thread_local JobRecordStock t_GroupStock(&s_GroupNodePool, &DestroyGroupRecord, 1, &GroupAheadSlot);

    // A record the pools do not have yet: rare, so kept out of the inline takes below.
    __attribute__((noinline)) JobInfo* NewJobRecord()
    {
        return TRELM_NEW(JobInfo, kMemThread)();
    }

    __attribute__((noinline)) JobGroup* NewGroupRecord()
    {
        AtomicNode* node = TRELM_NEW(AtomicNode, kMemThread)();
        JobGroup* group = TRELM_NEW(JobGroup, kMemThread)();
        node->SetData(0, group);
        group->node = node;
        group->ownJob.group = group;
        TRELM_ASSERT_MSG(reinterpret_cast<char*>(&group->ownJob) - reinterpret_cast<char*>(group) >= 64, "a group's own job sits in the second line of its record");
        return group;
    }

    // Inline: every group takes one record, every combined running fence another.
    inline __attribute__((always_inline)) JobInfo* AllocateJob()
    {
        if (AtomicLink* link = t_JobStock.Take())
            return static_cast<JobInfo*>(link);
        return NewJobRecord();
    }

    void FreeJob(JobInfo* job)
    {
        t_JobStock.Give(job);
    }

    inline __attribute__((always_inline)) JobGroup* AllocateGroup()
    {
        if (AtomicLink* link = t_GroupStock.Take())
            return GroupOfPooled(link);
        return NewGroupRecord();
    }

    void FreeGroup(JobGroup* group)
    {
        t_GroupStock.Give(&group->ownJob);
    }

    // Counts a group down by count; returns what is left. A party that holds every count left
    // needs no locked instruction: nobody else can change the word then, and the acquire makes
    // what the others did before their counts visible here, as their read-modify-writes would.
    // Only where that party is usually the last (one job's group, a holder): on a count many
    // threads share, the look first would only add a transfer of its line.
    uint32_t CountDownLast(std::atomic<uint32_t>& remaining, uint32_t count)
    {
        if (remaining.load(std::memory_order_acquire) == count)
        {
            remaining.store(0, std::memory_order_relaxed);
            return 0;
        }
        return remaining.fetch_sub(count, std::memory_order_seq_cst) - count;
    }

    // The holder's part once its group needs nothing more from it: the last to let go frees it.
    void ReleaseHeldGroup(JobGroup* group)
    {
        if (CountDownLast(group->remaining, kJobGroupHeld) != 0)
            return;
        // The last job may still be between its count and its completing exchange.
        while (group->list.LoadTag() & 1)
            CpuPause();
        FreeGroup(group);
    }

    // A pending node whose group was started by another thread (a waiter, or a dependent
    // that resolved it) is only waiting to be dropped. Any node that ever went through the
    // rings points to a pooled record (records are never freed while a queue lives), and
    // while the node is queued its group stays in this cycle, where started never turns back.
    bool IsStalePendingNode(void* node)
    {
        const JobGroup* group = GroupOf(static_cast<const AtomicNode*>(node));
        if (group == nullptr)
            return false;
        const uint64_t tag = group->list.LoadTag();
        return (tag & 1) != 0 || group->list.LoadHead() == nullptr;
    }

    void ReleaseStalePendingNode(AtomicNode* node)
    {
        JobGroup* group = GroupOf(node);
        group->node = node;
        ReleaseHeldGroup(group);
    }

    // The semaphore a thread sleeps on while it waits for a group; made on the thread's first
    // blocking wait and freed when the thread ends.
    class WaiterSemaphoreSlot
    {
    public:
        ~WaiterSemaphoreSlot() { TRELM_DELETE(m_Semaphore, kMemThread); }
        Semaphore* Get()
        {
            if (m_Semaphore == nullptr)
                m_Semaphore = TRELM_NEW(Semaphore, kMemThread)();
            return m_Semaphore;
        }

    private:
        Semaphore* m_Semaphore = nullptr;
    };
    thread_local WaiterSemaphoreSlot t_WaiterSemaphore;

    // The queue whose worker loop this thread runs, while it is between jobs (null inside a job
    // function): what its last job released goes to its own slot, where it looks first, and
    // wakes one worker fewer. The job stays where others can take it: a worker that is
    // preempted before it gets to it holds nothing back.
    thread_local JobQueue* t_LoopingWorkerOf = nullptr;
    // The looping worker's last job released jobs into the worker's own slot: it goes on with
    // them rather than offering its processor first (see WorkerLoop).
    thread_local bool t_ReleasedToOwnSlot = false;
    // The queue a helping waiter (WaitForJobGroup) is finishing a job for: what that job
    // releases the waiter looks at again on its next turn, so it goes out without a fence,
    // like a looping worker's (see SignalWorkers). Set only while it counts the job down.
    thread_local JobQueue* t_HelpingWaiterOf = nullptr;
    // The queue a helping waiter pushed to without a fence: before the waiter stops looking
    // (it returns or sleeps) it passes the fence and wakes a worker for what it left.
    thread_local JobQueue* t_UnfencedPushOf = nullptr;
    // The queue whose worker this thread is, for the thread's whole life (jobs included), and
    // its slot: the worker's own counts are written without a locked instruction.
    thread_local const JobQueue* t_WorkerOf = nullptr;
    thread_local int t_WorkerSlot = 0;

    // Numbers threads once and never again (unlike thread identifiers, which a later thread may
    // get): the thread that made a queue keeps counts only it writes.
    std::atomic<uint64_t> s_LastThreadNumber{0};
    thread_local uint64_t t_ThreadNumber = 0;

    uint64_t CurrentThreadNumber()
    {
        if (t_ThreadNumber == 0)
            t_ThreadNumber = s_LastThreadNumber.fetch_add(1, std::memory_order_relaxed) + 1;
        return t_ThreadNumber;
    }

    // A count only one thread writes: a plain add, no locked instruction.
    void AddOwnCount(std::atomic<int32_t>& count, int32_t amount)
    {
        count.store(count.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }

    // Whether other threads want the worker's processor lately: then the worker offers it
    // between jobs (see WorkerLoop). The sign is the thread's involuntary context switches,
    // which rise only when the host switched it out for another thread (a yield that hands the
    // processor on counts as one, a yield that returns at once does not). Reading them is a
    // system call, as the yield is, each several times an empty job: they are read once per
    // tick of the coarse clock (a read of the shared clock page) in which the worker runs a
    // job, and a tick with a rise keeps the yields on until the next reading.
    class ContentionWatch
    {
    public:
        ContentionWatch() : m_Switches(InvoluntarySwitches()) {}

        bool AfterJob()
        {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
            if (now.tv_nsec != m_Tick.tv_nsec || now.tv_sec != m_Tick.tv_sec)
            {
                m_Tick = now;
                const long switches = InvoluntarySwitches();
                m_Contended = switches != m_Switches;
                m_Switches = switches;
            }
            return m_Contended;
        }
        // As of the last job's reading.
        bool Contended() const { return m_Contended; }

    private:
        static long InvoluntarySwitches()
        {
            rusage usage;
            return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nivcsw : 0;
        }

        timespec m_Tick = {};
        long m_Switches;
        bool m_Contended = false;
    };

    // A helping waiter's count-downs of the group it waits for, not yet applied: each job it
    // runs whose group is counted down into that one by its completion adds one here instead
    // of a locked subtraction. It applies them before it runs any job that would not count
    // the group down too, finds nothing to run, sleeps or returns; so the group never waits
    // on them: its jobs still to come include the one the waiter is running.
    // Only for the waited cycle of the record: once that completed, the record may come back
    // as another combined group at once, whose counts the waiter, about to return, must not keep.
    struct CountDownBatch
    {
        const JobQueue* queue = nullptr;
        JobGroup* group = nullptr;
        int32_t version = 0;
        uint32_t count = 0;
    };
    thread_local CountDownBatch t_CountDownBatch;

    // Combining jobs this thread is counting down inside ReleaseDependents, one level each.
    thread_local int t_CombineCountDepth = 0;
    constexpr int kCombineCountDepthLimit = 4;

    // The looking workers' word (JobQueue::m_LookingWorkers): spinning workers in the low half,
    // woken workers that have not looked yet in the high half. Workers number at most a few
    // hundred.
    constexpr uint32_t kLookingWordSpinner = 1;
    constexpr uint32_t kLookingWordWoken = 1u << 16;
    uint32_t SpinnersInLookingWord(uint32_t looking) { return looking & (kLookingWordWoken - 1); }
    uint32_t LookersInLookingWord(uint32_t looking) { return SpinnersInLookingWord(looking) + (looking >> 16); }
}

// A line of its own: the counts are written by the worker alone as it idles.
struct alignas(64) JobQueue::Worker
{
    Thread thread;
    JobQueue* owner = nullptr;
    int slot = 0;
    // Written by the worker only (a plain add, no locked instruction); read by GetIdleCounts.
    std::atomic<uint64_t> watchLoops{0};
    std::atomic<uint64_t> sleeps{0};
    std::atomic<uint64_t> emptyWakes{0};
    std::atomic<uint64_t> spins{0};
    std::atomic<uint64_t> spinPauses{0};
    // The worker's own: the pause hints its next idle spin may take.
    uint32_t spinBudget = kIdleSpinPausesMin;
    // Its share of the queue's held jobs (JobQueue::AddHeldJobs): written by the worker only.
    std::atomic<int32_t> heldJobs{0};

    static void Count(std::atomic<uint64_t>& counter, uint64_t amount)
    {
        counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }

    static void Count(std::atomic<uint64_t>& counter) { Count(counter, 1); }
};

struct JobQueue::Sleeper
{
    Semaphore* semaphore = nullptr;
    Sleeper* previous = nullptr;
    Sleeper* next = nullptr;
    bool wokenByShutdown = false;
};

struct JobQueue::ReadyChain
{
    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    uint32_t jobs = 0;

    void Append(JobInfo* chainFirst, JobInfo* chainLast, uint32_t chainJobs)
    {
        if (last != nullptr)
            last->SetNext(chainFirst);
        else
            first = chainFirst;
        last = chainLast;
        jobs += chainJobs;
    }
};

// ---------------------------------------------------------------------------------------------
// Pools and lifetime

void JobQueue::CreatePools()
{
    s_GroupNodePool = AtomicStack::Create();
    s_JobNodePool = AtomicStack::Create();
}

void JobQueue::DestroyPools()
{
    if (s_GroupNodePool == nullptr)
        return;
    // The workers gave theirs back when they ended; this thread's stock goes back now.
    t_GroupStock.GiveAllBack();
    t_JobStock.GiveAllBack();
    while (AtomicLink* link = s_GroupNodePool->Pop())
        DestroyGroupRecord(link);
    while (AtomicLink* link = s_JobNodePool->Pop())
        DestroyJobRecord(link);
    AtomicStack::Destroy(s_GroupNodePool);
    AtomicStack::Destroy(s_JobNodePool);
    s_GroupNodePool = nullptr;
    s_JobNodePool = nullptr;
}

JobQueue::JobQueue(int workerCount, uint64_t tempAllocatorSize, int firstProcessor, uint32_t flags, const char* namePrefix, const char* nameSuffix)
    : m_Flags(flags)
    , m_CreatorThread(CurrentThreadNumber())
    , m_IdleLoopLimit(s_IdleLoopLimit.Get())
    , m_NamePrefix(namePrefix)
    , m_NameSuffix(nameSuffix)
    , m_WorkSemaphore(0, static_cast<uint64_t>(std::max(workerCount, 0)))
{
    JobGroup* defaultGroup = CreateJobGroup(0, nullptr, 0);
    m_DefaultFence = {defaultGroup, static_cast<int32_t>(defaultGroup->list.LoadTag() + 2)};
    // The pending queues' dummies are pooled nodes, each lent by a group record: a dequeue
    // hands the dummy on and keeps an enqueued node instead, so the dummy at the end is some
    // pooled node that a late dequeuer of another queue may still read. They go back to the
    // pool with the records when this queue ends, and are never freed before the pool.
    m_SlotCount = std::max(workerCount, 1);
    m_DummyRecords = static_cast<JobGroup**>(TRELM_MALLOC(kMemThread, sizeof(JobGroup*) * static_cast<size_t>(m_SlotCount)));
    AtomicNode** dummies = static_cast<AtomicNode**>(TRELM_MALLOC(kMemThread, sizeof(AtomicNode*) * static_cast<size_t>(m_SlotCount)));
    for (int i = 0; i < m_SlotCount; ++i)
    {
        m_DummyRecords[i] = AllocateGroup();
        dummies[i] = m_DummyRecords[i]->node;
        m_DummyRecords[i]->node = nullptr;
    }
    m_Work = TRELM_NEW(JobWorkerQueues, kMemThread)(m_SlotCount, dummies, &IsStalePendingNode, &ReleaseStalePendingNode);
    TRELM_FREE(kMemThread, dummies);

    m_Workers = static_cast<Worker*>(TRELM_MALLOC_ALIGNED(kMemDynamicArray, sizeof(Worker) * std::max(workerCount, 1), alignof(Worker)));
    // Workers are numbered as they start, so the names stay "... 0" to "... n-1" even when
    // the host refuses some threads.
    for (int i = 0; i < workerCount; ++i)
    {
        Worker* worker = new (&m_Workers[m_WorkerCount]) Worker();
        worker->owner = this;
        worker->slot = m_WorkerCount;
        worker->thread.SetName(FormatComposite("{0}.{1} {2}", namePrefix, nameSuffix, m_WorkerCount).c_str());
        worker->thread.SetTempAllocatorSize(tempAllocatorSize);
        const int processor = firstProcessor < 0 || firstProcessor + m_WorkerCount > 30 ? -1 : 1 << (firstProcessor + m_WorkerCount);
        if (worker->thread.Run(&JobQueue::WorkerEntry, worker, 0, processor))
            m_StartedWorkers.store(++m_WorkerCount, std::memory_order_release);
        else
            worker->~Worker();
    }
    if (m_WorkerCount < workerCount)
    {
        const core::string message = FormatComposite("JobQueue '{0}.{1}': {2} of {3} worker threads started; waiting threads run its jobs", namePrefix, nameSuffix, m_WorkerCount, workerCount);
        TRELM_WARNING("%s", message.c_str());
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitNow);
    // Work nobody waited for still runs: a fence never reports done for a job that did not.
    while (ExecuteOneJob())
    {
    }
    AtomicNode** dummies = static_cast<AtomicNode**>(TRELM_MALLOC(kMemThread, sizeof(AtomicNode*) * static_cast<size_t>(m_SlotCount)));
    m_Work->Destroy(dummies);
    TRELM_DELETE(m_Work, kMemThread);
    for (int i = 0; i < m_SlotCount; ++i)
    {
        dummies[i]->SetData(0, m_DummyRecords[i]);
        m_DummyRecords[i]->node = dummies[i];
        FreeGroup(m_DummyRecords[i]);
    }
    TRELM_FREE(kMemThread, dummies);
    TRELM_FREE(kMemThread, m_DummyRecords);
    FreeGroup(m_DefaultFence.group);
}

void JobQueue::Shutdown(QuitMode mode)
{
    int32_t expected = kQuitRun;
    if (!m_QuitMode.compare_exchange_strong(expected, mode))
        return;
    // Before the joins: a worker may be asleep in a wait inside its job.
    WakeSleepingWaiters();
    WakeWorkers(m_WorkerCount);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].thread.WaitForExit(true);
    // The workers' shares of the held jobs outlive their records.
    m_StartedWorkers.store(0, std::memory_order_release);
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        m_HeldJobs.fetch_add(m_Workers[i].heldJobs.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_Workers[i].~Worker();
    }
    TRELM_FREE(kMemDynamicArray, m_Workers);
    m_Workers = nullptr;

    // Work scheduled while the workers drained runs here. After quitting now, what is queued
    // stays queued: the threads that wait for it run it (WaitForJobGroup helps once the
    // workers are gone), and the destructor runs the rest.
    if (mode == kQuitWhenDrained)
    {
        while (ExecuteOneJob())
        {
        }
    }
}

void JobQueue::WakeSleepingWaiters()
{
    m_SleepersLock.Lock();
    for (Sleeper* sleeper = m_Sleepers; sleeper != nullptr; sleeper = sleeper->next)
    {
        sleeper->wokenByShutdown = true;
        sleeper->semaphore->Signal();
    }
    m_SleepersLock.Unlock();
}

void JobQueue::SetThreadPriority(int level)
{
    for (int i = 0; i < m_WorkerCount && m_Workers != nullptr; ++i)
        m_Workers[i].thread.SetPriority(level);
}

// ---------------------------------------------------------------------------------------------
// Scheduling

JobGroup* JobQueue::CreateJobGroup(int jobCount, JobGroup* dependencyGroup, int32_t dependencyVersion)
{
    return MakeJobGroup(jobCount, dependencyGroup, dependencyVersion);
}

JobGroup* JobQueue::MakeJobGroup(int jobCount, JobGroup* dependencyGroup, int32_t dependencyVersion)
{
    JobGroup* group = AllocateGroup();
    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    if (jobCount > 0)
    {
        // The own job first (its group pointer never changes), the rest from the stock.
        first = &group->ownJob;
        first->flags = 0;
        first->SetNext(nullptr);
        last = first;
        for (int i = 1; i < jobCount; ++i)
        {
            JobInfo* job = AllocateJob();
            job->group = group;
            job->flags = 0;
            job->SetNext(nullptr);
            last->SetNext(job);
            last = job;
        }
    }
    group->lastJob = last;
    group->remaining.store(static_cast<uint32_t>(jobCount), std::memory_order_relaxed);
    group->completion = nullptr;
    group->completionUserData = nullptr;
    group->dependency = {dependencyGroup, dependencyVersion};
    group->countsDownCombined = 0;
    group->manual.store(0, std::memory_order_relaxed);
    // Last: whoever reads the list word later sees the fields above. Until it is scheduled
    // only this thread changes the word (a late waiter on an old fence sees a newer tag).
    group->list.SetUnshared(first, group->list.LoadTag());
    return group;
}

JobFence JobQueue::ScheduleGroupInternal(JobGroup* group, ScheduleMode mode)
{
    return ScheduleNewGroup(group, mode);
}

JobFence JobQueue::ScheduleNewGroup(JobGroup* group, ScheduleMode mode)
{
    // Two plain reads, no locked pair read: until it is scheduled, only this thread changes
    // the group's word (a late waiter on an old fence of the record sees a newer tag).
    const uint64_t tag = group->list.LoadTag();
    JobInfo* head = static_cast<JobInfo*>(group->list.LoadHead());
    if (head == nullptr)
    {
        FreeGroup(group);
        return JobFence();
    }
    const JobFence fence = {group, static_cast<int32_t>(tag + 2)};
    const uint32_t jobs = UnstartedJobs(group);

    // A group whose dependency is met or already running needs no worker to resolve it: it
    // goes straight to ready, or hangs on the running group, as in a work-stealing pool.
    // Only a dependency nobody started yet leaves it pending, so that starting that one
    // stays a worker's (or its waiter's) work rather than this thread's.
    if (mode == kScheduleResolveNow || !DependencyUnstarted(group->dependency))
    {
        JobInfo* last = group->lastJob;
        const JobFence dependency = group->dependency;
        group->list.SetUnshared(nullptr, tag + 1);
        // The usual case, nothing to hang on: straight to ready.
        if (!IsRealDependency(dependency.group))
        {
            PushReady(head, last, jobs, jobs);
            return fence;
        }
        ReadyChain ready;
        AttachToDependency(dependency, head, last, jobs, ready);
        PushReady(ready);
    }
    else
    {
        // Nobody else counts the group down before the enqueue publishes it.
        group->remaining.store(group->remaining.load(std::memory_order_relaxed) | kJobGroupHeld, std::memory_order_relaxed);
        m_Work->EnqueuePending(group->node, group->node, 1);
        // A job fewer than the group has: the scheduling thread mostly waits for it soon, and
        // a waiter starts a group nobody started yet and runs its first job itself. Where a
        // worker starts it instead, the push of the rest wakes a worker for them.
        SignalWorkers(jobs > 1 ? jobs - 1 : jobs);
    }
    return fence;
}

bool JobQueue::DependencyUnstarted(const JobFence& dependency) const
{
    // Once started, a group's record never goes back to this cycle's scheduled state: a
    // stale "started" or "done" only makes the attach below find it done, a ready chain.
    return IsRealDependency(dependency.group) && TagIs(dependency.group->list.LoadTag(), dependency.version, 2);
}

JobGroup* JobQueue::CreateSingleJobGroup(JobFunc* function, void* userData, const JobFence& dependency)
{
    JobGroup* group = MakeJobGroup(1, dependency.group, dependency.version);
    JobInfo* job = static_cast<JobInfo*>(group->list.LoadHead());
    job->function.single = function;
    job->userData = userData;
    return group;
}

JobGroup* JobQueue::CreateForEachJobGroup(JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency)
{
    JobGroup* group = CreateJobGroup(count, dependency.group, dependency.version);
    uint32_t index = 0;
    for (JobInfo* job = static_cast<JobInfo*>(group->list.LoadHead()); job != nullptr; job = job->NextJob())
    {
        job->function.forEach = function;
        job->userData = userData;
        job->flags = index++ | JobFlags::kForEach | JobFlags::kMultiJob;
    }
    if (completion != nullptr && count > 0)
    {
        group->completion = completion;
        group->completionUserData = userData;
        group->remaining.fetch_add(1, std::memory_order_relaxed);
    }
    return group;
}

JobFence JobQueue::ScheduleGroup(JobFunc* function, void* userData, const JobFence& dependency, ScheduleMode mode)
{
    return ScheduleNewGroup(CreateSingleJobGroup(function, userData, dependency), mode);
}

JobFence JobQueue::ScheduleForEachGroup(JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency, ScheduleMode mode)
{
    return ScheduleGroupInternal(CreateForEachJobGroup(function, userData, count, completion, dependency), mode);
}

JobFence JobQueue::ScheduleDependencies(JobFunc* completion, void* userData, const JobFence* fences, int count)
{
    if (count <= 0)
        return JobFence();
    // One job per fence still running, made as the fence is looked at: a fence that is done
    // costs no record, nor one whose group nobody started yet (started here, it counts this
    // group down as it completes). Until the end the count holds every fence, so no attached job can
    // finish the group while this call still walks them.
    JobGroup* group = CreateJobGroup(1, nullptr, 0);
    group->remaining.store(static_cast<uint32_t>(count), std::memory_order_relaxed);
    if (completion != nullptr)
    {
        group->completion = completion;
        group->completionUserData = userData;
        group->remaining.fetch_add(1, std::memory_order_relaxed);
    }

    const uint64_t tag = group->list.LoadTag();
    const JobFence fence = {group, static_cast<int32_t>(tag + 2)};
    group->list.SetUnshared(nullptr, tag + 1);
    // Each fence's record was last written by the thread that ran or finished it: the records
    // a few fences on are asked for while this one is looked at.
    for (int i = 0; i < count && i < kCombinePrefetchAhead; ++i)
        PrefetchFenceRecord(fences[i]);
    ReadyChain ready;
    uint32_t doneCount = 0;
    bool ownJobUsed = false;
    auto makeJob = [&](uint32_t index) {
        JobInfo* job = ownJobUsed ? AllocateJob() : &group->ownJob;
        ownJobUsed = true;
        job->function.forEach = &CombineDependenciesJob;
        job->userData = group;
        job->group = group;
        job->flags = index | JobFlags::kForEach | JobFlags::kMultiJob | JobFlags::kCombineDependencies;
        job->SetNext(nullptr);
        return job;
    };
    for (int i = 0; i < count; ++i)
    {
        if (i + kCombinePrefetchAhead < count)
            PrefetchFenceRecord(fences[i + kCombinePrefetchAhead]);
        // One look at the tag decides: a fence already started never goes back to waiting
        // for its start, so only one that still waits is worth StartCountingDown's call.
        const JobFence& dependency = fences[i];
        const uint64_t dependencyTag = IsRealDependency(dependency.group) ? dependency.group->list.LoadTag() : 0;
        const bool unstarted = IsRealDependency(dependency.group) && TagIs(dependencyTag, dependency.version, 2);
        const bool running = IsRealDependency(dependency.group) && TagIs(dependencyTag, dependency.version, 1);
        if (!unstarted && !running)
        {
            ++doneCount;
            continue;
        }
        if (unstarted && StartCountingDown(dependency, group, ready))
            continue;
        JobInfo* job = makeJob(static_cast<uint32_t>(i));
        if (unstarted)
        {
            // Started by somebody else meanwhile, or about to be started by this attach.
            AttachToDependency(dependency, job, job, 1, ready);
            continue;
        }
        // Running at the look: AttachToDependency's last step without its looks again. A
        // combining job is not counted as held; a refused add means the group completed.
        if (!dependency.group->list.Add(job, job, dependencyTag))
            ready.Append(job, job, 1);
    }
    if (doneCount != 0)
    {
        // The fences that are done are counted off but one, whose job still goes to the
        // workers: the group and its completion finish on whichever thread runs it, never
        // inside this call.
        JobInfo* kept = makeJob(static_cast<uint32_t>(count - 1));
        if (doneCount > 1)
            group->remaining.fetch_sub(doneCount - 1, std::memory_order_seq_cst);
        ready.Append(kept, kept, 1);
    }
    PushReady(ready);
    return fence;
}

bool JobQueue::StartCountingDown(const JobFence& fence, JobGroup* combined, ReadyChain& ready)
{
    JobGroup* group = fence.group;
    // Tag, then head: a pair torn by a start in between only fails the compare-and-swap.
    const uint64_t tag = group->list.LoadTag();
    JobInfo* head = static_cast<JobInfo*>(group->list.LoadHead());
    if (!TagIs(tag, fence.version, 2) || head == nullptr || group->list.CompareClearAndBump(head, tag) != head)
        return false;
    // Started here with its jobs in this thread's hands: nothing of it runs, so nothing reads
    // the fields below, before they are pushed or hung on its own dependency.
    JobInfo* last = group->lastJob;
    const JobFence next = group->dependency;
    const uint32_t jobs = UnstartedJobs(group);
    group->dependency = {combined, 0};
    group->countsDownCombined = 1;
    AttachToDependency(next, head, last, jobs, ready);
    return true;
}

JobFence JobQueue::CreateManualJobFence()
{
    // One placeholder job sits in the group's own dependents list: the group counts as running
    // until CompleteManualJobFenceGroup takes the placeholder out again.
    JobGroup* group = CreateJobGroup(1, nullptr, 0);
    JobInfo* job = static_cast<JobInfo*>(group->list.LoadHead());
    job->function.single = &ManualFenceJob;
    group->manual.store(1, std::memory_order_relaxed);
    const uint64_t tag = group->list.LoadTag();
    job->SetNext(nullptr);
    group->list.SetUnshared(job, tag + 1);
    return {group, static_cast<int32_t>(tag + 2)};
}

bool JobQueue::CompleteManualJobFenceGroup(const JobFence& fence)
{
    JobGroup* group = fence.group;
    if (group == nullptr)
        return false;
    const int32_t version = fence.version;
    uint64_t tag;
    group->list.Load(tag);
    // The acquire orders the flag before the second tag read: both belong to one cycle.
    const bool manual = group->manual.load(std::memory_order_acquire) != 0;
    if (group->list.LoadTag() != tag)
    {
        TRELM_ERROR_AT_LINE(1833, 0, "JobQueue::CompleteManualJobFenceGroup tag changed on another thread");
        return false;
    }
    if (!TagIs(tag, version, 1) && !TagIs(tag, version, 2))
    {
        TRELM_ERROR_AT_LINE(1840, 0, "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed");
        return false;
    }
    if (!manual)
    {
        TRELM_ERROR_AT_LINE(1846, 0, "JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence");
        return false;
    }

    JobInfo* dependents;
    for (;;)
    {
        JobInfo* head = static_cast<JobInfo*>(group->list.Load(tag));
        if (!TagIs(tag, version, 1))
        {
            TRELM_ERROR_AT_LINE(1868, 0, "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed.");
            return false;
        }
        // Completing is {head, running tag} -> {null, running tag + 1}.
        if (group->list.CompareClearAndBump(head, tag) == head)
        {
            dependents = head;
            break;
        }
    }

    // Take our own placeholder out of the dependents; release the rest.
    JobInfo* kept = nullptr;
    JobInfo* keptLast = nullptr;
    for (JobInfo* node = dependents; node != nullptr;)
    {
        JobInfo* next = node->NextJob();
        if (node->group == group)
        {
            if (!group->IsOwnJob(node))
                FreeJob(node);
        }
        else
        {
            node->SetNext(nullptr);
            if (keptLast != nullptr)
                keptLast->SetNext(node);
            else
                kept = node;
            keptLast = node;
        }
        node = next;
    }
    ReleaseDependents(kept, false);
    FreeGroup(group);
    return true;
}

void JobQueue::Kick(JobGroup* firstGroup, JobGroup* lastGroup)
{
    uint32_t jobs = 0;
    int groups = 0;
    for (AtomicNode* node = firstGroup->node;; node = node->NextNode())
    {
        const JobGroup* group = GroupOf(node);
        jobs += UnstartedJobs(group);
        ++groups;
        if (group == lastGroup)
            break;
    }
    m_Work->EnqueuePending(firstGroup->node, lastGroup->node, groups);
    SignalWorkers(jobs);
}

// ---------------------------------------------------------------------------------------------
// Resolution and execution

void JobQueue::PushReady(JobInfo* first, JobInfo* last, uint32_t jobs, uint32_t wake)
{
    m_Work->PushReady(first, last, static_cast<int>(jobs));
    SignalWorkers(wake);
}

void JobQueue::PushReady(const ReadyChain& chain)
{
    if (chain.first != nullptr)
        PushReady(chain.first, chain.last, chain.jobs, chain.jobs);
}

JobInfo* JobQueue::PopReady()
{
    return static_cast<JobInfo*>(m_Work->PopReady());
}

uint32_t JobQueue::UnstartedJobs(const JobGroup* group)
{
    return (group->remaining.load(std::memory_order_relaxed) & ~kJobGroupHeld) - (group->completion != nullptr ? 1 : 0);
}

void JobQueue::SignalWorkers(uint32_t jobs, bool looksAgain)
{
    // Spinning workers take new work without a wake-up; only the rest is signalled, and only
    // when some worker sleeps or is about to. A worker on its way to sleep leaves the spinning
    // count and counts itself on the semaphore, then passes a full fence and looks for work
    // once more (SpinForWork); with the full fence here between the push and the loads, either
    // that look sees this work, or the loads below see the worker gone from the spinning count
    // and waiting. The fence costs a few tens of cycles per publish; the process-wide barrier
    // that once let this side go without one cost every sleeping worker a system call and an
    // interrupt of every running thread, several times a frame. The semaphore's word changes
    // only when workers go to sleep or wake, so in a busy frame this reads a line that is
    // already here.
    // looksAgain: the jobs a job released, on a thread that takes a job or passes the fence
    // before it runs anything else (a looping worker; a helping waiter, which passes it in
    // FlushUnfencedPushes before it returns or sleeps, for one queue at a time). No fence is
    // needed then: what was pushed cannot be stranded, and the wake-ups only spread it. A
    // worker missed on its way to sleep is woken by whoever takes the next job: every take is
    // a locked instruction, and the look for more work after it (WakeAnotherIfMoreWork) then
    // sees the sleeper. The fence on every link of a chain was a locked instruction a job.
    if (m_WorkerCount == 0)
        return;
    if (!looksAgain)
        StoreLoadFence();
    else if (t_HelpingWaiterOf == this)
    {
        if (t_UnfencedPushOf == nullptr || t_UnfencedPushOf == this)
            t_UnfencedPushOf = this;
        else
            StoreLoadFence();
    }
    // Nobody asleep, the usual case in a busy frame: no call.
    if (jobs == 0 || m_WorkSemaphore.GetCount() >= 0)
        return;
    WakeSleepersFor(jobs);
}

void JobQueue::FlushUnfencedPushes()
{
    if (t_UnfencedPushOf != this)
        return;
    t_UnfencedPushOf = nullptr;
    StoreLoadFence();
    if (!m_Work->IsEmpty())
        WakeSleepersFor(1);
}

void JobQueue::WakeSleepersFor(uint32_t jobs)
{
    const int32_t sleeping = -m_WorkSemaphore.GetCount();
    if (sleeping <= 0)
        return;
    // Workers spinning, and those woken that have not looked yet, each take a job of these.
    const int32_t looking = static_cast<int32_t>(LookersInLookingWord(m_LookingWorkers.load(std::memory_order_relaxed)));
    const int32_t wanted = static_cast<int32_t>(std::min(jobs, static_cast<uint32_t>(m_WorkerCount))) - looking;
    const int32_t count = std::min(wanted, sleeping);
    if (count > 0)
        WakeWorkers(count);
}

void JobQueue::AddHeldJobs(int32_t count)
{
    // Each thread that attaches and releases much (the workers, the thread that made the
    // queue) keeps its own share: one count all of them wrote took its line from the others
    // with every attach, half the scheduling thread's time on chains of jobs.
    if (t_WorkerOf == this)
        AddOwnCount(m_Workers[t_WorkerSlot].heldJobs, count);
    else if (t_ThreadNumber == m_CreatorThread)
        AddOwnCount(m_CreatorHeldJobs, count);
    else
        m_HeldJobs.fetch_add(count, std::memory_order_relaxed);
}

int32_t JobQueue::GetHeldJobs() const
{
    // The records of the workers counted started are made before the count says so.
    const int32_t workers = m_StartedWorkers.load(std::memory_order_acquire);
    int32_t held = m_HeldJobs.load(std::memory_order_relaxed) + m_CreatorHeldJobs.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < workers; ++i)
        held += m_Workers[i].heldJobs.load(std::memory_order_relaxed);
    return held;
}

int32_t JobQueue::HeldJobs(const JobInfo* head, uint32_t jobs)
{
    // A chain is one group's jobs or one combining job, never a mix.
    return (head->flags & JobFlags::kCombineDependencies) == 0 ? static_cast<int32_t>(jobs) : 0;
}

void JobQueue::AttachToDependency(JobFence dependency, JobInfo* head, JobInfo* last, uint32_t jobs, ReadyChain& ready)
{
    for (;;)
    {
        JobGroup* group = dependency.group;
        if (!IsRealDependency(group))
        {
            ready.Append(head, last, jobs);
            return;
        }
        // Read while the chain is still this thread's: once it hangs on the group, the group's
        // completion may release and recycle it.
        const int32_t held = HeldJobs(head, jobs);
        // Tag, then head, as two plain reads: a pair torn by a change in between only fails
        // the compare-and-swap below, or an add that checks the tag again.
        const uint64_t tag = group->list.LoadTag();
        JobInfo* ownHead = static_cast<JobInfo*>(group->list.LoadHead());
        uint64_t runningTag = tag;
        if (TagIs(tag, dependency.version, 2))
        {
            // Not started: start it here with our chain as its dependents, in one step, and go
            // on with its own jobs.
            last->SetNext(nullptr);
            if (ownHead != nullptr && group->list.CompareReplaceAndBump(ownHead, tag, head))
            {
                if (held != 0)
                    AddHeldJobs(held);
                JobInfo* ownLast = group->lastJob;
                const JobFence next = group->dependency;
                // None of its jobs ran yet: the count is exact.
                const uint32_t ownJobs = UnstartedJobs(group);
                head = ownHead;
                last = ownLast;
                jobs = ownJobs;
                dependency = next;
                continue;
            }
            runningTag = tag + 1;
        }
        else if (!TagIs(tag, dependency.version, 1))
        {
            ready.Append(head, last, jobs);
            return;
        }
        // Running: a refused add means it completed meanwhile, so the chain is ready.
        if (group->list.Add(head, last, runningTag))
        {
            if (held != 0)
                AddHeldJobs(held);
        }
        else
            ready.Append(head, last, jobs);
        return;
    }
}

void JobQueue::RunJobFunction(JobInfo* job)
{
    JobQueue* const loopingWorkerOf = t_LoopingWorkerOf;
    t_LoopingWorkerOf = nullptr;
    if (job->flags & JobFlags::kForEach)
        job->function.forEach(job->userData, job->flags & JobFlags::kIndexMask);
    else
        job->function.single(job->userData);
    t_LoopingWorkerOf = loopingWorkerOf;
}

bool JobQueue::ExecuteJob(JobInfo* job, uint64_t completionTag, uint32_t releaseCount)
{
    RunJobFunction(job);
    return FinishJob(job, completionTag, releaseCount);
}

bool JobQueue::ExecuteJobHelping(JobInfo* job)
{
    const uint64_t completionTag = job->group->list.LoadTag() + 1;
    RunJobFunction(job);
    // Only the count-down and what it releases: no job function runs inside FinishJob, and
    // completion functions clear the mark themselves.
    JobQueue* const helpingWaiterOf = t_HelpingWaiterOf;
    t_HelpingWaiterOf = this;
    const bool done = FinishJob(job, completionTag, 1);
    t_HelpingWaiterOf = helpingWaiterOf;
    return done;
}

bool JobQueue::FinishJob(JobInfo* job, uint64_t completionTag, uint32_t releaseCount)
{
    JobGroup* group = job->group;
    // Decided now: once the group is counted down, its record (and own job) may be recycled.
    const bool ownJob = group->IsOwnJob(job);
    const bool done = CountDownGroup(group, releaseCount, completionTag, (job->flags & JobFlags::kMultiJob) == 0);
    if (!ownJob)
        FreeJob(job);
    return done;
}

bool JobQueue::CountDownGroup(JobGroup* group, uint32_t releaseCount, uint64_t completionTag, bool oneJob)
{
    // Read before counting down: once another job finished the group it may be recycled.
    const bool hasCompletion = group->completion != nullptr;
    const uint32_t remaining = oneJob ? CountDownLast(group->remaining, releaseCount) : group->remaining.fetch_sub(releaseCount, std::memory_order_seq_cst) - releaseCount;
    // Other jobs left, or the completion function pending for one of them.
    const bool done = (remaining & ~kJobGroupHeld) <= (hasCompletion ? 1u : 0u);
    if (done)
        CompleteGroup(group, remaining, completionTag);
    return done;
}

// Apart from FinishJob, which most jobs leave early: its own frame stays small.
__attribute__((noinline)) void JobQueue::CompleteGroup(JobGroup* group, uint32_t remaining, uint64_t completionTag)
{
    if (group->completion != nullptr && (remaining & ~kJobGroupHeld) == 1)
    {
        // Caller's code, which may block on what it schedules: its pushes are fenced.
        JobQueue* const loopingWorkerOf = t_LoopingWorkerOf;
        JobQueue* const helpingWaiterOf = t_HelpingWaiterOf;
        t_LoopingWorkerOf = nullptr;
        t_HelpingWaiterOf = nullptr;
        group->completion(group->completionUserData);
        t_LoopingWorkerOf = loopingWorkerOf;
        t_HelpingWaiterOf = helpingWaiterOf;
        // Only a holder may still count besides this thread.
        remaining = CountDownLast(group->remaining, 1);
    }
    // Read before the exchange: once complete, a holder may recycle the record.
    JobGroup* combined = group->countsDownCombined != 0 ? group->dependency.group : nullptr;
    JobInfo* dependents = static_cast<JobInfo*>(group->list.Exchange(completionTag));
    // Combining groups are started as they are made, so never noted here: this completes at
    // most one level of them before those count their own down in ReleaseDependents.
    if (combined != nullptr && !BatchCountDown(combined))
        CountDownGroup(combined, 1, combined->list.LoadTag() + 1, false);
    ReleaseDependents(dependents, true);
    // A group still held is recycled by its holder.
    if (remaining == 0)
        FreeGroup(group);
}

bool JobQueue::BatchCountDown(JobGroup* combined) const
{
    CountDownBatch& batch = t_CountDownBatch;
    if (t_HelpingWaiterOf != this || batch.queue != this || batch.group != combined || !TagIs(combined->list.LoadTag(), batch.version, 1))
        return false;
    ++batch.count;
    return true;
}

bool JobQueue::CountsDownWaitedGroup(const JobInfo* job) const
{
    // The job's group is started, and its dependents stay attached until it completes, which
    // this job has to finish first: a combining job of the waited group seen among them now
    // keeps that group from completing before the job ends, whoever counts it down.
    const JobGroup* group = job->group;
    if (group->countsDownCombined != 0)
        return group->dependency.group == t_CountDownBatch.group;
    const JobInfo* newest = static_cast<const JobInfo*>(group->list.LoadHead());
    return newest != nullptr && (newest->flags & JobFlags::kCombineDependencies) != 0 && newest->group == t_CountDownBatch.group;
}

void JobQueue::ApplyCountDownBatch()
{
    CountDownBatch& batch = t_CountDownBatch;
    if (batch.count == 0)
        return;
    const uint32_t count = batch.count;
    batch.count = 0;
    CountDownGroup(batch.group, count, batch.group->list.LoadTag() + 1, false);
}

void JobQueue::ReleaseDependents(JobInfo* list, bool countCombinesHere)
{
    if (list == nullptr)
        return;
    // Nested combining groups count each other down here too, to a few levels.
    countCombinesHere = countCombinesHere && t_CombineCountDepth < kCombineCountDepthLimit;
    // The usual dependents of a group whose fence its helping waiter combined: one combining
    // job, counted into the waiter's batch. Here, not in the walk: this is every such job's
    // completion, and the walk's frame cost more than the count.
    if (countCombinesHere && list->NextJob() == nullptr && (list->flags & JobFlags::kCombineDependencies) != 0 && BatchCountDown(list->group))
    {
        if (!list->group->IsOwnJob(list))
            FreeJob(list);
        return;
    }
    ReleaseDependentsWalk(list, countCombinesHere);
}

void JobQueue::ReleaseDependentsWalk(JobInfo* list, bool countCombinesHere)
{
    // The usual dependents of a group whose fence was combined: one combining job, nothing
    // to push or wake.
    if (list->NextJob() == nullptr)
    {
        if ((list->flags & JobFlags::kCombineDependencies) != 0)
        {
            if (countCombinesHere)
            {
                ++t_CombineCountDepth;
                FinishJob(list, list->group->list.LoadTag() + 1, 1);
                --t_CombineCountDepth;
                return;
            }
        }
        else if (list->function.single != &SignalWaiterJob)
        {
            // The next link of a chain: one held job to ready, as the walk below would.
            AddHeldJobs(-1);
            m_Work->PushReady(list, list, 1);
            const bool ownSlot = t_LoopingWorkerOf == this;
            const bool looksAgain = ownSlot || t_HelpingWaiterOf == this;
            t_ReleasedToOwnSlot = t_ReleasedToOwnSlot || ownSlot;
            SignalWorkers(looksAgain ? 0 : 1, looksAgain);
            return;
        }
    }
    JobInfo* readyFirst = nullptr;
    JobInfo* readyLast = nullptr;
    JobInfo* waiters = nullptr;
    JobInfo* waitersLast = nullptr;
    JobInfo* combines = nullptr;
    uint32_t readyCount = 0;
    // The ready jobs that were counted as held: combining jobs never are.
    int32_t heldCount = 0;
    for (JobInfo* node = list; node != nullptr;)
    {
        JobInfo* next = node->NextJob();
        node->SetNext(nullptr);
        if (countCombinesHere && (node->flags & JobFlags::kCombineDependencies) != 0)
        {
            node->SetNext(combines);
            combines = node;
        }
        else if (node->function.single == &SignalWaiterJob)
        {
            if (waitersLast != nullptr)
                waitersLast->SetNext(node);
            else
                waiters = node;
            waitersLast = node;
        }
        else
        {
            if (readyLast != nullptr)
                readyLast->SetNext(node);
            else
                readyFirst = node;
            readyLast = node;
            ++readyCount;
            if ((node->flags & JobFlags::kCombineDependencies) == 0)
                ++heldCount;
        }
        node = next;
    }
    // Wake-ups come last: a thread that wakes another can lose its processor to it right
    // there, and whatever it still held would wait for it. So the ready jobs are where any
    // thread finds them, and the combining groups counted down, before anybody is woken.
    if (heldCount != 0)
        AddHeldJobs(-heldCount);
    if (readyFirst != nullptr)
        m_Work->PushReady(readyFirst, readyLast, static_cast<int>(readyCount));
    // A combining job does nothing but count its group down: done here at once, it costs no
    // push, no pop and no wake-up, and no thread can be preempted holding it. Its function
    // does nothing, so it is not called.
    if (combines != nullptr)
    {
        ++t_CombineCountDepth;
        do
        {
            JobInfo* next = combines->NextJob();
            combines->SetNext(nullptr);
            FinishJob(combines, combines->group->list.LoadTag() + 1, 1);
            combines = next;
        } while (combines != nullptr);
        --t_CombineCountDepth;
    }
    if (readyFirst != nullptr)
    {
        // A looping worker or a helping waiter takes one of them itself on its next look.
        const bool ownSlot = t_LoopingWorkerOf == this;
        const bool looksAgain = ownSlot || t_HelpingWaiterOf == this;
        t_ReleasedToOwnSlot = t_ReleasedToOwnSlot || ownSlot;
        SignalWorkers(looksAgain ? readyCount - 1 : readyCount, looksAgain);
    }
    if (waiters == nullptr)
        return;
    for (JobInfo* waiter = waiters; waiter != nullptr; waiter = waiter->NextJob())
    {
        void* semaphore = waiter->userData;
        // Pooled, the word notes a record further on (see JobAheadSlot).
        waiter->userData = nullptr;
        SignalWaiterJob(semaphore);
    }
    s_JobNodePool->PushAll(waiters, waitersLast);
}

int JobQueue::TakeAndStartGroup(JobGroup* group, JobInfo* head, uint64_t tag, uint32_t releaseCount)
{
    if (group->list.CompareClearAndBump(head, tag) == head)
    {
        JobInfo* last = group->lastJob;
        const JobFence dependency = group->dependency;
        const uint32_t jobs = UnstartedJobs(group);
        if (IsRealDependency(dependency.group))
        {
            ReadyChain ready;
            AttachToDependency(dependency, head, last, jobs, ready);
            PushReady(ready);
        }
        else
        {
            if (head == last)
            {
                ExecuteJob(head, tag + 2, releaseCount);
                return 1;
            }
            // The rest wakes workers again: those woken when the group was scheduled may have
            // found it started, and gone back to sleep, before these jobs were pushed.
            PushReady(head->NextJob(), last, jobs - 1, jobs - 1);
            ExecuteJob(head, tag + 2, releaseCount);
            return -1;
        }
    }
    if (releaseCount & kJobGroupHeld)
        ReleaseHeldGroup(group);
    return 0;
}

bool JobQueue::ExecuteOneJob()
{
    if (JobInfo* job = PopReady())
    {
        WakeAnotherIfMoreWork();
        ExecuteJob(job, job->group->list.LoadTag() + 1, 1);
        return true;
    }
    return ResolveOnePending();
}

bool JobQueue::ResolveOnePending()
{
    AtomicNode* node = m_Work->DequeuePending();
    if (node == nullptr)
        return false;
    ResolvePending(node);
    return true;
}

bool JobQueue::WorkerLook(bool& woken)
{
    if (JobInfo* job = PopReady())
    {
        LeaveWokenCount(woken);
        WakeAnotherIfMoreWork();
        ExecuteJob(job, job->group->list.LoadTag() + 1, 1);
        return true;
    }
    AtomicNode* node = m_Work->DequeuePending();
    LeaveWokenCount(woken);
    if (node == nullptr)
        return false;
    ResolvePending(node);
    return true;
}

void JobQueue::LeaveWokenCount(bool& woken)
{
    if (!woken)
        return;
    // Then a full fence before any later look: a scheduler that still saw this worker counted
    // woke nobody for its work, so the worker's next look must see that work.
    m_LookingWorkers.fetch_sub(kLookingWordWoken, std::memory_order_seq_cst);
    StoreLoadFence();
    woken = false;
}

void JobQueue::ResolvePending(AtomicNode* node)
{
    WakeAnotherIfMoreWork();
    // Asked for in the state the start's compare-and-swap needs: the tag and head are read
    // first, and the record was last written on another core.
    JobGroup* group = GroupOf(node);
    PrefetchForWrite(group);
    group->node = node;
    // Tag, then head, as two plain reads: the group is held here, so it stays this cycle's; a
    // pair torn by a start in between only fails the start's compare-and-swap.
    const uint64_t tag = group->list.LoadTag();
    JobInfo* head = static_cast<JobInfo*>(group->list.LoadHead());
    if (head != nullptr && (tag & 1) == 0)
        TakeAndStartGroup(group, head, tag, kJobGroupHeld | 1);
    else
        ReleaseHeldGroup(group);
}

// ---------------------------------------------------------------------------------------------
// Waiting

bool JobQueue::HasJobGroupCompleted(const JobGroup* group, int32_t version) const
{
    if (!IsRealDependency(group))
        return true;
    const uint64_t tag = group->list.LoadTag();
    return !TagIs(tag, version, 2) && !TagIs(tag, version, 1);
}

bool JobQueue::AddWaiter(JobGroup* group, int32_t version, Semaphore* semaphore)
{
    const uint64_t running = group->list.LoadTag();
    if (!TagIs(running, version, 1))
        return false;
    JobInfo* waiter = AllocateJob();
    waiter->function.single = &SignalWaiterJob;
    waiter->userData = semaphore;
    waiter->flags = 0;
    waiter->group = nullptr;
    if (group->list.Add(waiter, waiter, running))
        return true;
    FreeJob(waiter);
    return false;
}

void JobQueue::WaitForJobGroup(JobGroup* group, int32_t version, WaitMode mode)
{
    if (!IsRealDependency(group))
        return;
    uint64_t tag;
    JobInfo* head = static_cast<JobInfo*>(group->list.Load(tag));
    if (TagIs(tag, version, 2) && head != nullptr)
    {
        // Nobody started it: run it here.
        if (TakeAndStartGroup(group, head, tag, 1) == 1)
            return;
        tag = group->list.LoadTag();
    }
    if (!TagIs(tag, version, 1))
        return;

    const bool isMainThread = IsMainThread();
    bool blocking = false;
    // Taken before returning, so that none reaches a later wait, or the semaphore after its
    // thread ended: a shut-down wakes a sleeper whose node still hangs on the group.
    int signalsDue = 0;
    // A short watch before sleeping: most groups finish within it, and a sleeping waiter costs
    // the group's last job a wake-up.
    int spins = 0;
    // A wait inside a job keeps the outer wait's batch aside: that job holds its group anyway.
    const CountDownBatch outerBatch = t_CountDownBatch;
    t_CountDownBatch = {this, group, version, 0};
    while (TagIs(group->list.LoadTag(), version, 1))
    {
        // Without workers (none started, or they left) nobody else runs what is queued: help
        // with everything, whatever the mode, and never sleep.
        if (m_WorkerCount == 0 || m_QuitMode.load(std::memory_order_acquire) != kQuitRun)
        {
            ApplyCountDownBatch();
            if (!ExecuteOneJob())
                Thread::YieldProcessor();
            continue;
        }
        if (mode == kWaitHelp)
        {
            if (JobInfo* job = PopReady())
            {
                WakeAnotherIfMoreWork();
                if (t_CountDownBatch.count != 0 && !CountsDownWaitedGroup(job))
                    ApplyCountDownBatch();
                JobGroup* jobGroup = job->group;
                if (ExecuteJobHelping(job) && jobGroup == group)
                    break;
                continue;
            }
            ApplyCountDownBatch();
            // No ready job: a group nobody resolved yet is resolved here, as a worker would,
            // instead of waiting for workers that may not get to run (preempted, or busy with
            // longer jobs). Its entries also drop those of groups already started. Not on
            // every look: each one reads the rings' lines and the records at their fronts,
            // which workers write.
            if (spins % kWaitPausesPerStaleLook == 0 && ResolveOnePending())
                continue;
        }
        if ((mode != kWaitBlocking && !isMainThread && !blocking) || spins < kWaitPausesBeforeSleep)
        {
            ++spins;
            CpuPause();
            continue;
        }
        FlushUnfencedPushes();
        Semaphore* semaphore = t_WaiterSemaphore.Get();
        if (AddWaiter(group, version, semaphore))
        {
            ++signalsDue;
            SleepAsWaiter(semaphore, signalsDue);
            blocking = true;
        }
    }
    // Empty here: the group completed, which takes every count.
    t_CountDownBatch = outerBatch;
    FlushUnfencedPushes();
    // The group's last job signals every node on it as it completes, which it has by now or
    // is about to.
    for (; signalsDue > 0; --signalsDue)
        t_WaiterSemaphore.Get()->WaitForSignal();
}

void JobQueue::SleepAsWaiter(Semaphore* semaphore, int& signalsDue)
{
    Sleeper sleeper;
    sleeper.semaphore = semaphore;
    // Under the lock the shut-down wakes the sleepers with, after it set the quit mode: either
    // it finds this one, or this one sees the mode and stays awake to help.
    m_SleepersLock.Lock();
    const bool quitting = m_QuitMode.load(std::memory_order_acquire) != kQuitRun;
    if (!quitting)
    {
        sleeper.next = m_Sleepers;
        if (m_Sleepers != nullptr)
            m_Sleepers->previous = &sleeper;
        m_Sleepers = &sleeper;
    }
    m_SleepersLock.Unlock();
    if (quitting)
        return;

    semaphore->WaitForSignal();
    --signalsDue;
    m_SleepersLock.Lock();
    if (sleeper.previous != nullptr)
        sleeper.previous->next = sleeper.next;
    else
        m_Sleepers = sleeper.next;
    if (sleeper.next != nullptr)
        sleeper.next->previous = sleeper.previous;
    if (sleeper.wokenByShutdown)
        ++signalsDue;
    m_SleepersLock.Unlock();
}

// ---------------------------------------------------------------------------------------------
// Workers

void* JobQueue::WorkerEntry(void* worker)
{
    Worker* self = static_cast<Worker*>(worker);
    self->owner->WorkerLoop(self->slot);
    return nullptr;
}

void JobQueue::WorkerLoop(int slot)
{
    const int idleLoops = m_IdleLoopLimit;
    Worker& self = m_Workers[slot];
    m_Work->BindCurrentThread(slot);
    t_LoopingWorkerOf = this;
    t_WorkerOf = this;
    t_WorkerSlot = slot;
    ContentionWatch contention;
    bool justWoken = false;
    // Took a wake-up: counted as looking (m_LookingWorkers) by whoever signalled, until its
    // next look has taken work or found none.
    bool woken = false;
    while (m_QuitMode.load(std::memory_order_acquire) != kQuitNow)
    {
        t_ReleasedToOwnSlot = false;
        const bool ran = WorkerLook(woken);
        const bool emptyWake = justWoken && !ran;
        if (emptyWake)
            Worker::Count(self.emptyWakes);
        justWoken = false;
        if (ran)
        {
            // Between jobs the worker holds none: on a busy host it offers its processor here,
            // so that the scheduler switches it out now rather than in the middle of a job,
            // whose group (and whoever waits for it) would then wait a whole time slice,
            // milliseconds, for a job of microseconds. It also leaves a scheduling thread that
            // waits for what it scheduled to run those jobs itself, with lines it holds,
            // instead of every one travelling to a worker. Only then: on a quiet host the call
            // returns at once, but costs more than an empty job.
            // Not when the job released jobs here: they wait for this worker (or a thief), and a
            // chain of jobs would pay a time slice for each link.
            if (contention.AfterJob() && !t_ReleasedToOwnSlot)
                Thread::YieldProcessor();
            continue;
        }
        if (m_QuitMode.load(std::memory_order_acquire) == kQuitWhenDrained)
            break;
        if (!SpinForWork(self, idleLoops, contention.Contended(), emptyWake, woken))
        {
            Worker::Count(self.sleeps);
            // Its open slice would keep the block it is in from being reused meanwhile: the next
            // frame's job data would take a fresh block.
            LeaveTempJobSlices();
            m_WorkSemaphore.FinishWait();
            justWoken = true;
            woken = true;
        }
    }
    t_LoopingWorkerOf = nullptr;
    t_WorkerOf = nullptr;
}

void JobQueue::WakeAnotherIfMoreWork()
{
    // Called with the work just taken in hand, so that what it sees queued is more than this
    // thread will run: looking before the take woke a sleeper for the very job taken, and the
    // sleeper found nothing. (The woken thread may take this one's processor meanwhile; the
    // host mostly puts it on an idle one.)
    // Sleepers first: the spinning count's line changes whenever a worker starts or ends a
    // watch, the semaphore's only when somebody sleeps or is woken.
    // Then stale entries at the pending fronts are dropped before they count: the group of one
    // that its waiter started itself would otherwise wake a worker for nothing.
    if (m_WorkSemaphore.GetCount() < 0 && m_LookingWorkers.load(std::memory_order_relaxed) == 0 && HasWork() && (m_QuitMode.load(std::memory_order_relaxed) != kQuitRun || !m_Work->IsEmptyOfLiveWork()))
        WakeWorkers(1);
}

__attribute__((noinline)) void JobQueue::WakeWorkers(int count)
{
    // Counted first: the woken worker takes itself off once it is about to look.
    m_LookingWorkers.fetch_add(static_cast<uint32_t>(count) * kLookingWordWoken, std::memory_order_seq_cst);
    const int taken = m_WorkSemaphore.Signal(count);
    if (taken < count)
        m_LookingWorkers.fetch_sub(static_cast<uint32_t>(count - taken) * kLookingWordWoken, std::memory_order_seq_cst);
}

bool JobQueue::HasWork() const
{
    return !m_Work->IsEmpty() || m_QuitMode.load(std::memory_order_relaxed) != kQuitRun;
}

bool JobQueue::WorthWatching() const
{
    const int32_t held = GetHeldJobs();
    const int32_t asleep = std::max(0, -m_WorkSemaphore.GetCount());
    return held >= m_StartedWorkers.load(std::memory_order_relaxed) - asleep;
}

bool JobQueue::SpinForWork(Worker& worker, int loops, bool contended, bool emptyWake, bool& woken)
{
    // Nothing worth watching for: straight to sleep, without touching the spinning count.
    if (loops > 0 && WorthWatching())
    {
        m_LookingWorkers.fetch_add(kLookingWordSpinner, std::memory_order_seq_cst);
        for (int loop = 0; loop < loops && (loop == 0 || WorthWatching()); ++loop)
        {
            Worker::Count(worker.watchLoops);
            for (int pause = 0; pause < kPausesPerIdleLoop; ++pause)
            {
                if (pause % kPausesPerLook == 0 && HasWork())
                {
                    m_LookingWorkers.fetch_sub(kLookingWordSpinner, std::memory_order_seq_cst);
                    return true;
                }
                CpuPause();
            }
            Thread::YieldProcessor();
        }
        m_LookingWorkers.fetch_sub(kLookingWordSpinner, std::memory_order_seq_cst);
    }
    else if (IdleSpin(worker, contended, emptyWake))
    {
        return true;
    }
    // Out of the spinning count, count as waiting first, then look once more: a scheduler
    // that saw neither pushed its work before its fence, so it is seen here.
    if (m_WorkSemaphore.BeginWait())
    {
        woken = true;
        return true;
    }
    StoreLoadFence();
    if (!m_Work->IsQuiet() || m_QuitMode.load(std::memory_order_relaxed) != kQuitRun)
    {
        woken = m_WorkSemaphore.CancelWait();
        return true;
    }
    return false;
}

bool JobQueue::IdleSpin(Worker& worker, bool contended, bool emptyWake)
{
    // Only where processors are free: on a busy host a spinner keeps one from a thread with
    // work (measured: slower at load 120 on 15 processors, faster at load 11 to 25). One worker
    // at a time: it takes the next job without a wake-up and wakes another for more, as any
    // worker that takes a job does; half the workers spinning cost the player 1 to 2 ms of CPU
    // a frame at 200 sprites for no gain on the empty-job benchmark.
    // A worker woken for work it did not find spins briefly whoever else spins: the thread
    // that took what it was woken for is usually about to push the rest of a group (sleeping
    // again would cost it another wake-up from that push).
    const bool alone = SpinnersInLookingWord(m_LookingWorkers.load(std::memory_order_relaxed)) == 0;
    if (contended || (!alone && !emptyWake))
        return false;
    m_LookingWorkers.fetch_add(kLookingWordSpinner, std::memory_order_seq_cst);
    Worker::Count(worker.spins);
    const uint32_t budget = alone ? worker.spinBudget : kIdleSpinPausesMin;
    bool found = false;
    uint32_t pause = 0;
    for (; pause < budget; ++pause)
    {
        if (pause % kPausesPerLook == 0 && HasWork())
        {
            found = true;
            break;
        }
        CpuPause();
    }
    m_LookingWorkers.fetch_sub(kLookingWordSpinner, std::memory_order_seq_cst);
    Worker::Count(worker.spinPauses, pause);
    if (alone)
        worker.spinBudget = found ? std::min(budget * 2, kIdleSpinPausesMax) : std::max(budget / 2, kIdleSpinPausesMin);
    return found;
}

JobQueue::IdleCounts JobQueue::GetIdleCounts() const
{
    IdleCounts counts;
    for (int i = 0; i < m_WorkerCount && m_Workers != nullptr; ++i)
    {
        counts.watchLoops += m_Workers[i].watchLoops.load(std::memory_order_relaxed);
        counts.sleeps += m_Workers[i].sleeps.load(std::memory_order_relaxed);
        counts.emptyWakes += m_Workers[i].emptyWakes.load(std::memory_order_relaxed);
        counts.spins += m_Workers[i].spins.load(std::memory_order_relaxed);
        counts.spinPauses += m_Workers[i].spinPauses.load(std::memory_order_relaxed);
    }
    return counts;
}
