#pragma once
// The engine's lock-free work scheduler: a fixed set of worker threads running small jobs (a
// function and a user pointer) in dependency order. Jobs are scheduled in groups; a JobFence
// names one scheduled group. Ready jobs (last in, first out, but for the making thread's single
// ones, first in, first out) and groups waiting to be resolved by a worker (first in, first
// out) sit in per-worker slots (JobWorkerQueues): a worker keeps to its own and steals when it
// runs dry. Only a group whose dependency has not started waits to be resolved; any other goes
// to ready (or onto its running dependency) as it is scheduled. Each
// group's job list and dependents list share one {pointer, tag} word. No lock is taken
// anywhere: sleeping happens only on the work semaphore and on waiting threads' private
// semaphores. A worker that finds nothing watches a while for
// their release when at least as many jobs wait on running groups as workers are awake;
// otherwise one worker at a time spins briefly, as long as recent gaps between bursts suggest,
// and the rest sleep at once. Schedulers wake sleepers only beyond the workers still spinning
// or woken and on their way to look, and records come from per-thread stocks in front of the shared pools: a busy frame runs its
// jobs without system calls, and an idle worker costs next to nothing between bursts.
//
//   Scheduling ........ CreateJobGroup, CreateSingleJobGroup, CreateForEachJobGroup,
//                       ScheduleGroup, ScheduleForEachGroup, ScheduleDependencies,
//                       ScheduleGroupInternal, Kick, CreateManualJobFence
//   Waiting ........... WaitForJobGroup, HasJobGroupCompleted, AddWaiter, ExecuteOneJob
//   Lifetime .......... constructor, Shutdown, SetThreadPriority, CreatePools / DestroyPools
//
// All scheduling and waiting calls may come from any thread, jobs included.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/CountingSemaphore.h"
#include "Runtime/Threads/SimpleLock.h"

#include <atomic>
#include <cstdint>

class JobWorkerQueues;
class Semaphore;
struct AtomicNode;
struct JobInfo;

class JobQueue
{
public:
    enum ScheduleMode
    {
        kScheduleQueued = 0,     // a worker resolves the group later when its dependency has not started; else as below
        kScheduleResolveNow = 1  // the caller resolves it at once
    };
    enum WaitMode
    {
        kWaitHelp = 0,      // run other ready jobs while waiting
        kWaitBlocking = 1,  // sleep without helping
        kWaitNoHelp = 2     // no helping: other threads spin, the main thread sleeps
    };
    enum QuitMode
    {
        kQuitRun = 0,
        kQuitNow = 1,          // workers leave after their current job; queued jobs wait for a waiter
        kQuitWhenDrained = 2   // workers leave once they find nothing to do
    };

    // The process-wide pools of group and job records every queue draws from. Created before
    // the first queue, destroyed after the last one (freeing every pooled record).
    static void CreatePools();
    static void DestroyPools();

    // processor: worker i gets processor value 1 << (first + i); negative: all processors.
    // Names are "{prefix}.{suffix} {index}"; the texts must outlive the queue. Workers the host
    // refuses are logged and not counted; without workers, waiting threads run the jobs.
    JobQueue(int workerCount, uint64_t tempAllocatorSize, int firstProcessor, uint32_t flags, const char* namePrefix, const char* nameSuffix);
    // Quits now, then runs what is still queued on the calling thread.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // A group of jobCount linked job nodes, not yet scheduled. Fill each job's function, user
    // data and flags, then ScheduleGroupInternal.
    JobGroup* CreateJobGroup(int jobCount, JobGroup* dependencyGroup, int32_t dependencyVersion);
    // CreateJobGroup filled with one job function(userData).
    JobGroup* CreateSingleJobGroup(JobFunc* function, void* userData, const JobFence& dependency);
    // CreateJobGroup filled with count jobs function(userData, i) and, when count > 0, the
    // completion (may be null).
    JobGroup* CreateForEachJobGroup(JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency);
    JobFence ScheduleGroupInternal(JobGroup* group, ScheduleMode mode);

    JobFence ScheduleGroup(JobFunc* function, void* userData, const JobFence& dependency, ScheduleMode mode);
    // count jobs function(userData, i); completion (may be null) runs once after all of them,
    // on the thread that finished the last, before any dependent is released.
    JobFence ScheduleForEachGroup(JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency, ScheduleMode mode);
    // One fence that completes when every given fence has; completion as above.
    JobFence ScheduleDependencies(JobFunc* completion, void* userData, const JobFence* fences, int count);
    // A group that only CompleteManualJobFenceGroup completes; dependents may wait on it.
    JobFence CreateManualJobFence();
    bool CompleteManualJobFenceGroup(const JobFence& fence);

    // Hands a batch dispatcher's chain of held groups to the workers in one step.
    void Kick(JobGroup* firstGroup, JobGroup* lastGroup);

    bool HasJobGroupCompleted(const JobGroup* group, int32_t version) const;
    void WaitForJobGroup(JobGroup* group, int32_t version, WaitMode mode);
    // Hangs a waiter for semaphore on a running group; false when it is not running.
    bool AddWaiter(JobGroup* group, int32_t version, Semaphore* semaphore);
    // Runs one ready job or resolves one pending group; false when there was nothing.
    bool ExecuteOneJob();

    // Stops and joins the workers, and wakes every thread asleep in a wait: from then on it
    // runs what it waits for itself. Jobs scheduled afterwards run on the threads that wait
    // for them (in any wait mode) or in the destructor.
    void Shutdown(QuitMode mode);
    // Shutdown has begun: workers leave after the job in their hands.
    bool IsQuitting() const { return m_QuitMode.load(std::memory_order_acquire) != kQuitRun; }
    void SetThreadPriority(int level);

    // The workers that started.
    int GetWorkerCount() const { return m_WorkerCount; }

    // What the workers did while they had nothing to run, each counting its own, summed.
    struct IdleCounts
    {
        uint64_t watchLoops = 0;   // empty loops spent watching for work
        uint64_t sleeps = 0;       // times a worker slept on the work semaphore
        uint64_t emptyWakes = 0;   // of those, wake-ups after which it found nothing to do
        uint64_t spins = 0;        // idle spins with nothing held (IdleSpin)
        uint64_t spinPauses = 0;   // pause hints spent in them
    };
    IdleCounts GetIdleCounts() const;
    // Jobs hung on groups still running (released when those complete), waiters and combining
    // jobs not counted; may read a little high or, for a moment, below zero while a release
    // overtakes its attach. Not while Shutdown runs (it folds the workers' shares).
    int32_t GetHeldJobs() const;
    const JobFence& GetDefaultFence() const { return m_DefaultFence; }
    uint32_t GetFlags() const { return m_Flags; }

private:
    struct Worker;
    struct ReadyChain;
    struct Sleeper;

    // CreateJobGroup and ScheduleGroupInternal, inline in the single job's schedule: a frame
    // each cost about as much as the record's fields.
    inline JobGroup* MakeJobGroup(int jobCount, JobGroup* dependencyGroup, int32_t dependencyVersion);
    inline JobFence ScheduleNewGroup(JobGroup* group, ScheduleMode mode);
    static void* WorkerEntry(void* worker);
    void WorkerLoop(int slot);
    // Ready jobs or pending groups are queued, or the queue is quitting.
    bool HasWork() const;
    // Looks for work for up to loops empty loops while WorthWatching, otherwise for the
    // worker's idle spin, counted as spinning meanwhile; false when the worker should sleep: it
    // is then counted as waiting on the work semaphore already (FinishWait). contended: other
    // threads want the worker's processor lately.
    // emptyWake: the worker's last wake-up found nothing. woken: set when it took a wake-up
    // meant for a sleeper on the way (see WakeWorkers).
    bool SpinForWork(Worker& worker, int loops, bool contended, bool emptyWake, bool& woken);
    // A worker that found nothing and has nothing worth watching for spins a while, as long
    // as its last spins suggest (about 2 to 60 microseconds), before it sleeps; unless another
    // worker spins already (then only a worker woken for nothing spins, at the shortest) or the
    // host is busy. True when it found work.
    bool IdleSpin(Worker& worker, bool contended, bool emptyWake);
    // At least as many jobs wait on running groups as workers are awake: what those groups
    // release soon needs every one of them. Otherwise a worker that found nothing spins briefly
    // at most (IdleSpin).
    bool WorthWatching() const;
    // Called by whoever just took a job or a pending group: with more work queued and no worker
    // spinning, one sleeper is woken. Schedulers wake nobody while a worker spins, so a burst
    // would otherwise wait for the one worker that saw it.
    inline void WakeAnotherIfMoreWork();
    // Wakes count sleeping workers (or leaves wake-ups for workers on their way to sleep), each
    // counted as looking for work until it has looked once: schedulers meanwhile wake others
    // only for work beyond theirs, instead of waking a second worker for a job the first one
    // is on its way to take.
    void WakeWorkers(int count);

    bool IsRealDependency(const JobGroup* group) const { return group != nullptr && group != m_DefaultFence.group; }
    // A real dependency scheduled but not started yet (its fence's group still holds its jobs).
    bool DependencyUnstarted(const JobFence& dependency) const;
    // jobs: the chain's length. A chain that is runnable at once goes to ready, which the
    // caller pushes (one push and one wake-up for all it collected).
    void AttachToDependency(JobFence dependency, JobInfo* head, JobInfo* last, uint32_t jobs, ReadyChain& ready);
    // What a chain of jobs hung on a running group adds to the held count: nothing for a
    // combining job, which its release counts down on the spot and so needs no worker.
    static int32_t HeldJobs(const JobInfo* head, uint32_t jobs);
    // Adds to the held jobs: to the calling thread's own share where it keeps one.
    void AddHeldJobs(int32_t count);
    // A combined wait's fence whose group nobody started: started here, with its jobs (to ready
    // or hung on its own dependency) and the combining group noted for its completion to count
    // down, without a combining job. False when the group was not waiting to start.
    bool StartCountingDown(const JobFence& fence, JobGroup* combined, ReadyChain& ready);
    bool ExecuteJob(JobInfo* job, uint64_t completionTag, uint32_t releaseCount);
    // The job's function alone, as caller's code (no looping worker's marks inside).
    void RunJobFunction(JobInfo* job);
    // A helping waiter's ExecuteJob: what the job releases goes out unfenced (SignalWorkers).
    inline bool ExecuteJobHelping(JobInfo* job);
    // ExecuteJob after the job's function: counts the group down, completes it when this was
    // its last job; true then.
    inline bool FinishJob(JobInfo* job, uint64_t completionTag, uint32_t releaseCount);
    // FinishJob's count on the group itself. oneJob: the group has no other job that could
    // count at the same time (its last party needs no locked instruction).
    bool CountDownGroup(JobGroup* group, uint32_t releaseCount, uint64_t completionTag, bool oneJob);
    // The last count of a group (remaining: the count it left): its completion function, then
    // the group completes and releases its dependents.
    void CompleteGroup(JobGroup* group, uint32_t remaining, uint64_t completionTag);
    // Takes one pending group and starts it (or drops its entry when it was started already);
    // false when nothing is pending.
    bool ResolveOnePending();
    void ResolvePending(AtomicNode* node);
    // A worker's ExecuteOneJob. woken: the worker took a wake-up and so still counts as looking
    // (WakeWorkers); it leaves the count as soon as it holds work or found none, not before:
    // a scheduler that pushed the work it takes meanwhile counts it as on its way still, and
    // wakes nobody more for it.
    bool WorkerLook(bool& woken);
    void LeaveWokenCount(bool& woken);
    // A helping waiter's count-down of the group it waits for, kept for later (see
    // CountDownBatch in the source); false when this one is not that group or not batched.
    bool BatchCountDown(JobGroup* combined) const;
    // The job's group, once complete, counts the waited group down: the batch may wait.
    bool CountsDownWaitedGroup(const JobInfo* job) const;
    void ApplyCountDownBatch();
    // countCombinesHere: combining jobs among them are run at once on this thread (not from
    // a manual fence's completion, whose caller expects no group to finish inside it).
    inline void ReleaseDependents(JobInfo* list, bool countCombinesHere);
    // ReleaseDependents but for a combining job counted into the batch (list not null).
    void ReleaseDependentsWalk(JobInfo* list, bool countCombinesHere);
    int TakeAndStartGroup(JobGroup* group, JobInfo* head, uint64_t tag, uint32_t releaseCount);
    // Every push of runnable jobs wakes workers for them (wake: those no thread takes itself).
    void PushReady(JobInfo* first, JobInfo* last, uint32_t jobs, uint32_t wake);
    void PushReady(const ReadyChain& chain);
    JobInfo* PopReady();
    // Jobs of a group none of whose jobs has run yet.
    static uint32_t UnstartedJobs(const JobGroup* group);
    void SignalWorkers(uint32_t jobs, bool looksAgain = false);
    // SignalWorkers after its fence: wakes sleepers for jobs beyond the workers looking.
    inline void WakeSleepersFor(uint32_t jobs);
    // A helping waiter's pushes went out without a fence (see SignalWorkers): the fence now,
    // and a wake-up when work is left. Before the waiter returns or sleeps.
    void FlushUnfencedPushes();
    // A waiter whose node hangs on a running group sleeps on semaphore until signalled, unless
    // the queue is shutting down. signalsDue counts the signals still coming to semaphore (the
    // node's, and a shut-down's that woke it).
    void SleepAsWaiter(Semaphore* semaphore, int& signalsDue);
    void WakeSleepingWaiters();

    JobWorkerQueues* m_Work = nullptr;
    // One per slot of m_Work: the group records whose nodes serve as its queues' dummies.
    JobGroup** m_DummyRecords = nullptr;
    int m_SlotCount = 0;
    JobFence m_DefaultFence;
    Worker* m_Workers = nullptr;
    int m_WorkerCount = 0;
    // m_WorkerCount for the workers themselves, which start while the constructor still counts.
    std::atomic<int32_t> m_StartedWorkers{0};
    std::atomic<int32_t> m_QuitMode{kQuitRun};
    uint32_t m_Flags;
    // The thread that made the queue (see CurrentThreadNumber in the source).
    uint64_t m_CreatorThread;
    // Read from the boot settings before the workers start: they must not read the settings
    // themselves, which the main thread may clear or reload while they run.
    int m_IdleLoopLimit = 0;
    const char* m_NamePrefix;
    const char* m_NameSuffix;
    // The words workers write as they spin, sleep and wake, on a line of their own: sharing one
    // with the fields above, which every schedule reads, made each schedule wait for that line
    // (a whole process ran the empty-job benchmark at half speed, by the object's address).
    alignas(64) CountingSemaphore m_WorkSemaphore;
    // Workers awake and looking for work: those spinning, and those woken that have not looked
    // yet, in one word (two counts; see the source). A scheduler wakes sleepers only beyond all
    // of them; one worker at a time spins. A line apart from the semaphore's count, which every
    // schedule reads: workers write this one each time they start or end a watch or a wake-up.
    alignas(64) std::atomic<uint32_t> m_LookingWorkers{0};
    // Jobs hung on running groups' dependents lists (waiters and combining jobs not counted):
    // added as a chain is attached, taken off as the group's completion releases it, by
    // whichever thread does it, so one share may go below zero; the sum is the count. The
    // workers' shares are in their records, the making thread's is the second below, and
    // other threads share the first. Written once per attach and per release, not per job;
    // a combined fence over many groups writes them not at all.
    alignas(64) std::atomic<int32_t> m_HeldJobs{0};
    alignas(64) std::atomic<int32_t> m_CreatorHeldJobs{0};
    // Threads asleep in WaitForJobGroup, for the shut-down to wake: once the workers leave,
    // nobody else may ever run what they wait for. Touched only around a waiter's sleep.
    alignas(64) SimpleLock m_SleepersLock;
    Sleeper* m_Sleepers = nullptr;
};
