#pragma once
// Helpers for the threading tests: bounded waits, so a broken lock fails a test instead of
// hanging the run.

#include <chrono>
#include <thread>

// Polls condition until it holds or the deadline passes; returns the final answer.
template<class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Gives threads that should stay blocked a chance to (wrongly) proceed.
inline void LetOtherThreadsRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}
