#pragma once
// Identity of the calling thread and of the main thread.
// The main thread is recorded by static initialisation (before main, on the thread that runs
// the static constructors); start-up code may record it again with SetMainThreadID.

#include <pthread.h>

namespace CurrentThread
{
    typedef pthread_t ThreadID;

    ThreadID GetID();
    bool IsCurrent(ThreadID id);
}

bool IsMainThread();
// Records the calling thread as the main thread.
void SetCurrentThreadAsMainThread();
CurrentThread::ThreadID GetMainThreadID();
