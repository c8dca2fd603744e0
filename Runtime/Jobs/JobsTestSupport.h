#pragma once
// Helpers for the job tests: a gate that holds jobs until the test opens it, bounded waits.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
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

inline std::string CurrentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}
