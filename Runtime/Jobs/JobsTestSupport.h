#pragma once
// Helpers for the job tests: a gate that holds jobs until the test opens it, bounded waits, a
// view of the host's threads and a watchdog that turns a hung wait into a failed test.

#include "Runtime/Jobs/JobFence.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <pthread.h>

struct JobGate
{
    std::atomic<bool> open{false};
    std::atomic<int> waiting{0};

    // A job body: blocks its thread until Open (at most 10 s, so a fault fails instead of hangs).
    static void Hold(void* gate)
    {
        JobGate* self = static_cast<JobGate*>(gate);
        self->waiting.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!self->open.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    void Open() { open.store(true); }
    // True once count jobs are held.
    bool WaitForHeld(int count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waiting.load() < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
};

// Schedules one JobGate::Hold job on gate per worker thread; answers their fences.
std::vector<JobFence> HoldEveryWorker(JobGate& gate);

inline std::string CurrentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// Host threads of this process whose name starts with prefix: how many exist, and how many of
// them sat asleep over a few samples (a spinning or running thread is seen awake).
struct HostThreads
{
    int count = 0;
    int asleep = 0;
};
HostThreads FindHostThreads(const std::string& prefix);
// Waits (at most 10 s) until every thread named prefix... is asleep; false otherwise.
bool WaitForHostThreadsAsleep(const std::string& prefix, int count);

// True once a waiting thread has hung its waiter node on the fence's running group (it is
// asleep or about to be), or the group has completed. At most 10 s.
bool WaitForSleepingWaiter(const JobFence& fence);

// "version 12, tag 11 (started), 3 jobs left" for the fence's group record.
std::string DescribeFence(const JobFence& fence);

// Fails the running test, instead of hanging CI, when a loop of waits stops making progress:
// after stall without Progress() it adds a failure with describe(), then calls rescue (run a
// queued job; true when there was one) on its own thread so the stuck wait can return. When
// even that does not help within a further stall, it prints the state and aborts.
class JobWatchdog
{
public:
    explicit JobWatchdog(std::function<std::string()> describe, std::function<bool()> rescue = nullptr, std::chrono::seconds stall = std::chrono::seconds(20));
    ~JobWatchdog();
    JobWatchdog(const JobWatchdog&) = delete;
    JobWatchdog& operator=(const JobWatchdog&) = delete;

    void Progress() { m_Progress.fetch_add(1, std::memory_order_relaxed); }
    bool Tripped() const { return m_Tripped.load(); }

private:
    void Watch();

    std::function<std::string()> m_Describe;
    std::function<bool()> m_Rescue;
    std::chrono::seconds m_Stall;
    std::atomic<uint64_t> m_Progress{0};
    std::atomic<bool> m_Tripped{false};
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};
