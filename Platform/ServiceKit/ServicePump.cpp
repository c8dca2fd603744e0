/*
 * Queues callbacks from any thread under one lock and runs them on the thread that drains. Posting
 * appends and then calls the waker; draining and dropping both swap the whole queue out first, so
 * no callback runs or is destroyed under the lock.
 */
#include "Platform/ServiceKit/ServicePump.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace ServiceKit
{
namespace
{
struct Pump
{
    std::mutex lock;
    std::deque<std::function<void()>> answers;
    std::atomic<void (*)()> waker{nullptr};
};

Pump& PumpState()
{
    static Pump pump;
    return pump;
}
} // namespace

void PostServiceAnswer(std::function<void()> answer)
{
    if (!answer)
        return;
    Pump& pump = PumpState();
    {
        std::lock_guard<std::mutex> guard(pump.lock);
        pump.answers.push_back(std::move(answer));
    }
    // Called after the lock is released, so a waker may itself use the pump.
    if (void (*wake)() = pump.waker.load(std::memory_order_acquire))
        wake();
}

void SetServiceAnswerWaker(void (*wake)())
{
    PumpState().waker.store(wake, std::memory_order_release);
}

size_t DrainServiceAnswers()
{
    Pump& pump = PumpState();
    std::deque<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> guard(pump.lock);
        // Answers posted from here on land in the emptied queue and wait for the next drain.
        due.swap(pump.answers);
    }
    for (std::function<void()>& answer : due)
        answer();
    return due.size();
}

size_t PendingServiceAnswers()
{
    Pump& pump = PumpState();
    std::lock_guard<std::mutex> guard(pump.lock);
    return pump.answers.size();
}

void DropServiceAnswers()
{
    Pump& pump = PumpState();
    // Declared outside the guarded block, so the callbacks and their captures are destroyed after
    // unlocking.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(pump.lock);
        dropped.swap(pump.answers);
    }
}
} // namespace ServiceKit
