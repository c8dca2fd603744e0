#include "Platform/Foundation/NSOperationQueue.h"

#include "Platform/Foundation/NSProcessInfo.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Shared by the queue and its threads, so a thread finishing after the queue was released (on
// that thread) still has it.
struct NSOperationQueue::State
{
    std::mutex lock;
    std::condition_variable idle; // running and pending both reached zero, or a thread ended
    std::condition_variable work; // a wake-up for a parked thread, or the queue closing
    std::deque<std::function<void()>> pending;
    std::string name;
    long maxCount = kDefaultMaxConcurrentOperationCount;
    int threads = 0; // threads alive, running blocks or parked
    int running = 0; // blocks being run
    int parked = 0;  // threads waiting for work
    int wakeups = 0; // given to parked threads, not yet taken
    bool closing = false;

    int Width() const { return maxCount > 0 ? int(maxCount) : int(NSProcessInfo::processInfo()->activeProcessorCount()); }
};

namespace
{
thread_local const void* t_CurrentQueueState = nullptr;
// How long a thread with nothing to run waits for more before it ends: a queue that is fed
// again within it (a session's calls, one request after another) reuses its threads.
constexpr std::chrono::seconds kParkedThreadLife{10};
std::atomic<uint64_t> s_ThreadsStarted{0};
} // namespace

void NSOperationQueue::RunWorker(State& state)
{
    t_CurrentQueueState = &state;
    std::unique_lock hold(state.lock);
    for (;;)
    {
        while (!state.pending.empty())
        {
            std::function<void()> block = std::move(state.pending.front());
            state.pending.pop_front();
            ++state.running;
            hold.unlock();
            {
                NSAutoreleasePoolScope pool;
                block();
                // Destroyed inside the pool and outside the lock: its captures may release objects.
                block = nullptr;
            }
            hold.lock();
            --state.running;
        }
        if (state.running == 0)
            state.idle.notify_all();
        if (state.closing)
            break;
        ++state.parked;
        const bool woken = state.work.wait_for(hold, kParkedThreadLife, [&state] { return state.wakeups > 0 || state.closing; });
        --state.parked;
        if (!woken || state.wakeups == 0)
            break;
        --state.wakeups;
    }
    --state.threads;
    state.idle.notify_all();
    t_CurrentQueueState = nullptr;
}

NSOperationQueue::NSOperationQueue()
    : m_State(std::make_shared<State>())
{
}

NSOperationQueue::~NSOperationQueue()
{
    if (m_State == nullptr)
        return;
    std::unique_lock hold(m_State->lock);
    m_State->closing = true;
    m_State->work.notify_all();
    // From one of its own threads the blocks finish after this returns; that thread ends then.
    if (t_CurrentQueueState != m_State.get())
        m_State->idle.wait(hold, [this] { return m_State->pending.empty() && m_State->running == 0 && m_State->threads == 0; });
}

NSOperationQueue* NSOperationQueue::mainQueue()
{
    static NSOperationQueue* const s_Main = new NSOperationQueue(MainTag{});
    return s_Main;
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block)
{
    if (m_State == nullptr)
    {
        dispatch_async_main(std::move(block));
        return;
    }
    std::shared_ptr<State> state = m_State;
    std::lock_guard hold(state->lock);
    state->pending.push_back(std::move(block));
    if (state->parked > state->wakeups)
    {
        ++state->wakeups;
        state->work.notify_one();
        return;
    }
    if (state->threads >= state->Width())
        return;
    ++state->threads;
    s_ThreadsStarted.fetch_add(1, std::memory_order_relaxed);
    std::string name = state->name.substr(0, 15);
    try
    {
        std::thread([state, name] {
            if (!name.empty())
                ::pthread_setname_np(::pthread_self(), name.c_str());
            RunWorker(*state);
        }).detach();
    }
    catch (...)
    {
        // The block stays queued for a thread that exists or a later one.
        --state->threads;
        throw;
    }
}

void NSOperationQueue::setName(std::string name)
{
    if (m_State == nullptr)
        return;
    std::lock_guard hold(m_State->lock);
    m_State->name = std::move(name);
}

std::string NSOperationQueue::name() const
{
    if (m_State == nullptr)
        return "NSOperationQueue Main Queue";
    std::lock_guard hold(m_State->lock);
    return m_State->name;
}

void NSOperationQueue::setMaxConcurrentOperationCount(long count)
{
    if (m_State == nullptr)
        return;
    std::lock_guard hold(m_State->lock);
    m_State->maxCount = count > 0 ? count : kDefaultMaxConcurrentOperationCount;
}

long NSOperationQueue::maxConcurrentOperationCount() const
{
    if (m_State == nullptr)
        return 1;
    std::lock_guard hold(m_State->lock);
    return m_State->maxCount;
}

void NSOperationQueue::waitUntilAllOperationsAreFinished()
{
    if (m_State == nullptr)
        return;
    std::unique_lock hold(m_State->lock);
    m_State->idle.wait(hold, [this] { return m_State->pending.empty() && m_State->running == 0; });
}

uint64_t NSOperationQueue::threadsStarted()
{
    return s_ThreadsStarted.load(std::memory_order_relaxed);
}
