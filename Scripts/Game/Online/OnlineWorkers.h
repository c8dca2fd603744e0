#pragma once
// The online client's two worker threads and the wake-up their sleeps wait on (native, held by
// OnlineClient from Open to StopThreads). The threads attach to the script runtime first and
// detach last; they reach the client through a strong handle.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Game
{
struct OnlineWorkers
{
    std::thread socketThread;
    std::thread keepAliveThread;
    std::mutex lock;
    std::condition_variable wake;
    uint32_t client = 0; // GCHandle of the OnlineClient while the threads run
    // The socket thread's connection attempts: a ping belongs to the connection of the attempt
    // counted when it went out.
    std::atomic<uint64_t> connectAttempts{0};
    // Worker threads running in the process (tests count them).
    static inline std::atomic<int> s_Live{0};

    // Sleeps up to `milliseconds`, less when StopThreads wakes it; false once `running` is clear.
    template<class Running>
    bool Sleep(int64_t milliseconds, const Running& running)
    {
        std::unique_lock guard(lock);
        wake.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return !running(); });
        return running();
    }
    void WakeAll()
    {
        std::lock_guard guard(lock);
        wake.notify_all();
    }
};
} // namespace Game
