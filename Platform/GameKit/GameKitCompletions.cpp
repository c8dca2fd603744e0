#include "Platform/GameKit/GameKitCompletions.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/GameKit/GameKitProfile.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
// Due time on the main run loop's clock, then posting order.
typedef std::pair<double, uint64_t> DueKey;

struct Completions
{
    std::mutex lock;
    std::condition_variable changed;
    std::map<DueKey, std::function<void()>> queued;
    // Handed to the thread by the main run loop, in due order; the main run loop waits until
    // they have run.
    std::vector<std::function<void()>> handed;
    bool running = false; // one is running now
    uint64_t posted = 0;
    // A stop moves to the next generation: the thread of an earlier one ends, and timers of an
    // earlier one find nothing to hand over.
    uint64_t generation = 0;
    std::thread thread;
};

Completions& CompletionsState()
{
    static Completions completions;
    return completions;
}

void Loop(uint64_t generation)
{
    pthread_setname_np(pthread_self(), "GameKit");
    Completions& completions = CompletionsState();
    std::unique_lock<std::mutex> guard(completions.lock);
    while (completions.generation == generation)
    {
        if (completions.handed.empty())
        {
            completions.changed.wait(guard);
            continue;
        }
        std::function<void()> completion = std::move(completions.handed.front());
        completions.handed.erase(completions.handed.begin());
        completions.running = true;
        guard.unlock();
        completion();
        completion = nullptr;
        guard.lock();
        completions.running = false;
        completions.changed.notify_all();
    }
}

// Main run loop: hands every completion due by now to the thread, in due order, and waits
// until they have run, so their answers are posted before the turn goes on.
void HandOverDue(uint64_t generation)
{
    Completions& completions = CompletionsState();
    const double now = NSRunLoop::mainRunLoop().now();
    std::unique_lock<std::mutex> guard(completions.lock);
    if (completions.generation != generation)
        return;
    while (!completions.queued.empty() && completions.queued.begin()->first.first <= now)
    {
        completions.handed.push_back(std::move(completions.queued.begin()->second));
        completions.queued.erase(completions.queued.begin());
    }
    completions.changed.notify_all();
    completions.changed.wait(guard, [&] { return completions.generation != generation || (completions.handed.empty() && !completions.running); });
}
} // namespace

void RunGameKitCompletion(std::string_view call, std::function<void(const std::string& error)> completion)
{
    const GameKitCallAnswer answer = GameKitAnswerFor(call);
    NSRunLoop& mainRunLoop = NSRunLoop::mainRunLoop();
    const double due = mainRunLoop.now() + answer.delaySeconds;
    Completions& completions = CompletionsState();
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(completions.lock);
        if (!completions.thread.joinable())
            completions.thread = std::thread(&Loop, completions.generation);
        generation = completions.generation;
        completions.queued.emplace(DueKey(due, completions.posted++), [completion = std::move(completion), error = answer.error] { completion(error); });
    }
    // Timers belong to the main thread; the delay is measured from the call, not from this turn.
    mainRunLoop.dispatchMainAsync([due, generation] {
        NSRunLoop& loop = NSRunLoop::mainRunLoop();
        loop.scheduleTimer(std::max(0.0, due - loop.now()), false, [generation] { HandOverDue(generation); });
    });
}

void WaitForGameKitCompletions()
{
    Completions& completions = CompletionsState();
    NSRunLoop& mainRunLoop = NSRunLoop::mainRunLoop();
    for (;;)
    {
        {
            std::lock_guard<std::mutex> guard(completions.lock);
            if (completions.queued.empty() && completions.handed.empty() && !completions.running)
                return;
        }
        mainRunLoop.runTurn();
        const double next = mainRunLoop.secondsUntilNextWork();
        if (next > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(next, 0.01)));
    }
}

void StopGameKitCompletions()
{
    Completions& completions = CompletionsState();
    std::thread thread;
    std::map<DueKey, std::function<void()>> dropped;
    std::vector<std::function<void()>> droppedHanded;
    {
        std::lock_guard<std::mutex> guard(completions.lock);
        ++completions.generation;
        dropped.swap(completions.queued);
        droppedHanded.swap(completions.handed);
        thread = std::move(completions.thread);
        completions.changed.notify_all();
    }
    if (thread.joinable())
        thread.join();
}
