/*
 * Runs committed command buffers on one GPU thread and keeps the settings, fault counts, selector
 * counts and errors of the process. Enqueue retains a buffer and queues it, Notify wakes the
 * thread when a status has changed, and RunGPU takes the first runnable buffer, executes it
 * unlocked and releases it. Callers can hold the thread, let it run a number of buffers, or wait
 * for it to go idle. Two locks split the state: mutex covers settings and counts, gpuMutex covers
 * the queue and the thread's progress.
 */
#include "Platform/Metal/MTLStandIn.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLFramework.h"
#include "Platform/Metal/MTLStandInInternal.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace
{
    // All process-wide state of the stand-in in one object, so the GPU thread is stopped (its
    // last buffers run) before anything it uses goes away at exit.
    struct State
    {
        std::mutex mutex;
        MTLStandInProfile profile;
        MTLStandInFaults faults;
        // The transparent comparator lets a string_view be looked up without building a string.
        std::map<std::string, int, std::less<>> counters;
        int errors = 0;
        std::string lastError;

        // The GPU: buffers in enqueue order (each retained), guarded by gpuMutex.
        std::mutex gpuMutex;
        // The GPU thread and the waiting callers share this condition, each with its own
        // predicate, so wake-ups use notify_all.
        std::condition_variable gpuChanged;
        std::deque<MTLCommandBuffer*> order;
        std::thread gpu;
        // Atomic because MTLStandInIsGPUThread reads it without gpuMutex.
        std::atomic<std::thread::id> gpuId{};
        bool held = false;
        // Buffers that may still run while held; each one taken uses up one.
        int steps = 0;
        // Stays 1 until the buffer's reference has been dropped, so 0 means the clean-up is over
        // too.
        int running = 0;
        // The buffer the GPU thread runs, until its clean-up; alive while set.
        MTLCommandBuffer* current = nullptr;
        bool stopping = false;

        ~State()
        {
            {
                std::lock_guard<std::mutex> lock(gpuMutex);
                stopping = true;
                // Lifting the hold lets committed buffers drain. Without it the thread would wait
                // for steps that nobody grants, and join would not return.
                held = false;
            }
            gpuChanged.notify_all();
            if (gpu.joinable())
                gpu.join();
        }
    };

    State& S()
    {
        static State state;
        return state;
    }

    // The first buffer that may run: committed, with no uncommitted buffer of its queue ahead.
    // Under gpuMutex.
    std::deque<MTLCommandBuffer*>::iterator NextRunnable(State& s)
    {
        // One uncommitted buffer blocks the later ones of its own queue only. With A1 uncommitted,
        // then B1 and A2 committed, B1 is picked and A2 waits for A1.
        std::set<const MTLCommandQueue*> blocked;
        for (auto it = s.order.begin(); it != s.order.end(); ++it)
        {
            const MTLCommandQueue* queue = (*it)->commandQueue();
            if ((*it)->status() < MTLCommandBufferStatusCommitted)
                blocked.insert(queue);
            else if (blocked.count(queue) == 0)
                return it;
        }
        return s.order.end();
    }

    void RunGPU()
    {
        State& s = S();
        std::unique_lock<std::mutex> lock(s.gpuMutex);
        for (;;)
        {
            auto next = s.order.end();
            // The search is repeated at each wake-up, because a deque iterator does not survive
            // changes made while the lock was free. Stopping ends the loop only when nothing
            // runnable is left.
            s.gpuChanged.wait(lock, [&] {
                next = NextRunnable(s);
                const bool mayRun = !s.held || s.steps > 0;
                return (next != s.order.end() && mayRun) || (s.stopping && next == s.order.end());
            });
            if (next == s.order.end())
                return; // stopping with nothing left that can run
            MTLCommandBuffer* buffer = *next;
            s.order.erase(next);
            if (s.held)
                --s.steps;
            ++s.running;
            s.current = buffer;
            // The buffer's work and handlers run without gpuMutex, since an Enqueue or Notify from
            // them would otherwise deadlock.
            lock.unlock();
            MTLStandInGPU::Run(buffer); // the work and the handlers, then completion
            lock.lock();
            // Cleared under the lock before the release, so MTLStandInPendingBuffers cannot read a
            // buffer that is gone.
            s.current = nullptr;
            lock.unlock();
            buffer->release();
            lock.lock();
            --s.running;
            s.gpuChanged.notify_all();
        }
    }
}

void MTLStandInSetProfile(const MTLStandInProfile& profile)
{
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().profile = profile;
    }
    // Called after the lock is dropped, which leaves it free to read the profile through the same
    // non-recursive mutex.
    MTLStandInResetHeapDescriptorCompat();
}

MTLStandInProfile MTLStandInGetProfile()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().profile;
}

void MTLStandInSetFaults(const MTLStandInFaults& faults)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().faults = faults;
}

// The member pointer selects the kind of fault. Test and decrement share one lock, so a count of 2
// yields true exactly twice, even across threads.
bool MTLStandInTakeFault(int MTLStandInFaults::*kind)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    int& armed = S().faults.*kind;
    if (armed <= 0)
        return false;
    --armed;
    return true;
}

// Not used up by reading: the text stays until the faults are set again.
std::string MTLStandInCompileFault()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().faults.compileError;
}

void MTLStandInCount(std::string_view selector)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto found = S().counters.find(selector);
    if (found == S().counters.end())
        S().counters.emplace(std::string(selector), 1);
    else
        ++found->second;
}

int MTLStandInSelectorCount(std::string_view selector)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto found = S().counters.find(selector);
    return found == S().counters.end() ? 0 : found->second;
}

void MTLStandInResetCounters()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().counters.clear();
}

// Messages longer than 511 characters are cut. It takes the state mutex, so it must not be called
// with that mutex held.
void MTLStandInReportError(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::fprintf(stderr, "Metal stand-in: %s\n", text);
    std::lock_guard<std::mutex> lock(S().mutex);
    ++S().errors;
    S().lastError = text;
}

int MTLStandInErrorCount()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().errors;
}

std::string MTLStandInLastError()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().lastError;
}

// ---------------------------------------------------------------- GPU thread
void MTLStandInGPU::Run(MTLCommandBuffer* buffer) { buffer->Execute(); }

void MTLStandInGPU::Enqueue(MTLCommandBuffer* buffer)
{
    State& s = S();
    // This reference belongs to the queue; RunGPU releases it after the run.
    buffer->retain();
    std::lock_guard<std::mutex> lock(s.gpuMutex);
    s.order.push_back(buffer);
    if (!s.gpu.joinable())
    {
        // The new thread needs gpuMutex before it can take a buffer, and this call holds it, so
        // gpuId is set before any handler can ask for it.
        s.gpu = std::thread(RunGPU);
        s.gpuId.store(s.gpu.get_id());
    }
}

// The empty locked scope matters: a waiter that has tested its predicate but is not yet asleep
// still holds the mutex, so the wake-up cannot slip in between and be lost.
void MTLStandInGPU::Notify()
{
    { std::lock_guard<std::mutex> lock(S().gpuMutex); }
    S().gpuChanged.notify_all();
}

void MTLStandInGPU::WaitFor(const MTLCommandBuffer* buffer, MTLCommandBufferStatus status)
{
    State& s = S();
    std::unique_lock<std::mutex> lock(s.gpuMutex);
    // For completion it waits on standInFinished instead of the bare status. Called on the GPU
    // thread for an unfinished buffer it would block the one thread able to finish it.
    s.gpuChanged.wait(lock, [&] { return status >= MTLCommandBufferStatusCompleted ? buffer->standInFinished() : buffer->status() >= status; });
}

// A buffer already running goes on to its end; only the next one is kept back. Steps left over are
// cancelled.
void MTLStandInHoldGPU()
{
    std::lock_guard<std::mutex> lock(S().gpuMutex);
    S().held = true;
    S().steps = 0;
}

void MTLStandInResumeGPU()
{
    {
        std::lock_guard<std::mutex> lock(S().gpuMutex);
        S().held = false;
        S().steps = 0;
    }
    S().gpuChanged.notify_all();
}

int MTLStandInStepGPU(int count)
{
    State& s = S();
    std::unique_lock<std::mutex> lock(s.gpuMutex);
    // Counts all buffers that could run now, by the rule NextRunnable uses to find the first.
    int ready = 0;
    {
        std::set<const MTLCommandQueue*> blocked;
        for (MTLCommandBuffer* buffer : s.order)
        {
            if (buffer->status() < MTLCommandBufferStatusCommitted)
                blocked.insert(buffer->commandQueue());
            else if (blocked.count(buffer->commandQueue()) == 0)
                ++ready;
        }
    }
    // Steps beyond the ready buffers might never be used up and would leave the wait below
    // hanging. Three ready and a count of 5 give 3; a negative count gives 0.
    const int run = std::min(ready, std::max(count, 0));
    if (s.held)
        s.steps += run;
    s.gpuChanged.notify_all();
    // While held it waits for the granted steps to be spent, otherwise for the queue to run dry.
    s.gpuChanged.wait(lock, [&] { return s.running == 0 && (s.held ? s.steps == 0 : NextRunnable(s) == s.order.end()); });
    return run;
}

// While the GPU is held with runnable buffers queued, this blocks until another thread resumes or
// steps it.
void MTLStandInWaitForIdleGPU()
{
    State& s = S();
    std::unique_lock<std::mutex> lock(s.gpuMutex);
    s.gpuChanged.wait(lock, [&] { return s.running == 0 && NextRunnable(s) == s.order.end(); });
}

bool MTLStandInIsGPUThread()
{
    // Before the first Enqueue gpuId is the default id, which matches no running thread, so the
    // answer is false.
    return std::this_thread::get_id() == S().gpuId.load();
}

int MTLStandInPendingBuffers()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.gpuMutex);
    // A completed buffer the GPU thread is still cleaning up after is no longer pending: its
    // waiters and handlers have already been told.
    int pending = s.current != nullptr && s.current->status() < MTLCommandBufferStatusCompleted ? 1 : 0;
    // Buffers enqueued but not yet committed are left out.
    for (const MTLCommandBuffer* buffer : s.order)
        pending += buffer->status() >= MTLCommandBufferStatusCommitted ? 1 : 0;
    return pending;
}
