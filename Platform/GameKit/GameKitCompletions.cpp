#include "Platform/GameKit/GameKitCompletions.h"

#include "Platform/GameKit/GameKitProfile.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
using Clock = std::chrono::steady_clock;

struct Completions
{
    std::mutex lock;
    std::condition_variable changed;
    // By due time, then posting order.
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> queued;
    uint64_t posted = 0;
    bool running = false; // one is running now
    // A stop moves to the next generation: the thread of an earlier one ends.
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
        if (completions.queued.empty())
        {
            completions.changed.wait(guard);
            continue;
        }
        auto first = completions.queued.begin();
        if (first->first.first > Clock::now())
        {
            completions.changed.wait_until(guard, first->first.first);
            continue;
        }
        std::function<void()> completion = std::move(first->second);
        completions.queued.erase(first);
        completions.running = true;
        guard.unlock();
        completion();
        completion = nullptr;
        guard.lock();
        completions.running = false;
        completions.changed.notify_all();
    }
}
} // namespace

void RunGameKitCompletion(std::string_view call, std::function<void(const std::string& error)> completion)
{
    const GameKitCallAnswer answer = GameKitAnswerFor(call);
    Completions& completions = CompletionsState();
    std::lock_guard<std::mutex> guard(completions.lock);
    if (!completions.thread.joinable())
        completions.thread = std::thread(&Loop, completions.generation);
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(answer.delaySeconds));
    completions.queued.emplace(std::make_pair(due, completions.posted++),
                               [completion = std::move(completion), error = answer.error] { completion(error); });
    completions.changed.notify_all();
}

void WaitForGameKitCompletions()
{
    Completions& completions = CompletionsState();
    std::unique_lock<std::mutex> guard(completions.lock);
    completions.changed.wait(guard, [&] { return completions.queued.empty() && !completions.running; });
}

void StopGameKitCompletions()
{
    Completions& completions = CompletionsState();
    std::thread thread;
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(completions.lock);
        ++completions.generation;
        dropped.swap(completions.queued);
        thread = std::move(completions.thread);
        completions.changed.notify_all();
    }
    if (thread.joinable())
        thread.join();
}
