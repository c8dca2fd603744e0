#include "Runtime/Threads/CurrentThread.h"

#include <atomic>

namespace
{
    // Zero until recorded; anything that runs before the recorder is on the initialising thread.
    std::atomic<pthread_t> s_MainThreadID{0};
    std::atomic<bool> s_MainThreadRecorded{false};

    struct MainThreadRecorder
    {
        MainThreadRecorder()
        {
            if (!s_MainThreadRecorded.load())
                SetCurrentThreadAsMainThread();
        }
    };
    // Runs before ordinary static constructors, so engine statics already see the main thread.
    __attribute__((init_priority(101))) MainThreadRecorder s_MainThreadRecorder;
}

namespace CurrentThread
{
    ThreadID GetID()
    {
        return pthread_self();
    }

    bool IsCurrent(ThreadID id)
    {
        return pthread_equal(id, pthread_self()) != 0;
    }
}

bool IsMainThread()
{
    // Static constructors run on the main thread, also the ones that run before the recorder.
    if (!s_MainThreadRecorded.load(std::memory_order_acquire))
        return true;
    return pthread_equal(s_MainThreadID.load(std::memory_order_relaxed), pthread_self()) != 0;
}

void SetCurrentThreadAsMainThread()
{
    s_MainThreadID.store(pthread_self(), std::memory_order_relaxed);
    s_MainThreadRecorded.store(true, std::memory_order_release);
}

CurrentThread::ThreadID GetMainThreadID()
{
    return s_MainThreadRecorded.load(std::memory_order_acquire) ? s_MainThreadID.load(std::memory_order_relaxed) : pthread_self();
}
