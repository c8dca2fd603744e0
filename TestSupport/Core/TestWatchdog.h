#pragma once
// A test's guard against a hang: when the scope it lives in has not ended within the limit, it
// prints what hung and aborts the program, so a deadlock fails the run instead of holding it.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class TestWatchdog
{
public:
    explicit TestWatchdog(const char* what, std::chrono::seconds limit = std::chrono::seconds(60))
        : m_Thread([this, what, limit] {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (!m_Ended.wait_for(lock, limit, [this] { return m_Done; }))
            {
                std::fprintf(stderr, "watchdog: %s\n", what);
                std::abort();
            }
        })
    {
    }

    ~TestWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = true;
        }
        m_Ended.notify_one();
        m_Thread.join();
    }

    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Ended;
    bool m_Done = false;
    std::thread m_Thread; // last: it starts once the members it waits on exist
};
