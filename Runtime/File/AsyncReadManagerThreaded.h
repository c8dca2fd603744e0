#pragma once
// The read manager with its own reading thread. High-priority requests overtake normal ones the
// thread has not started; each list keeps its order.

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

class AsyncReadManagerThreaded : public AsyncReadManager
{
public:
    // Starts the thread "Loading.AsyncRead".
    AsyncReadManagerThreaded();
    // Stops the thread; requests it did not take complete as failed.
    ~AsyncReadManagerThreaded() override;

    void Request(AsyncReadCommand& command) override;
    void SyncRead(AsyncReadCommand& command) override;
    void CloseCachedFile(const char* path) override;

private:
    static void* ThreadLoop(void* self);
    // Reads one request of the thread's lists (refilled from the shared list first); false when
    // there was none.
    bool ProcessOne();
    static void Complete(AsyncReadCommand& command, AsyncReadStatus status);

    dynamic_array<AsyncReadCommand*> m_Requests;
    Mutex m_RequestMutex;
    Thread m_Thread;
    bool m_ThreadStarted;
    Semaphore m_RequestSemaphore;
    OpenFileCache m_ThreadCache;
    Mutex m_ThreadCacheMutex;
    OpenFileCache m_CallerCache;
    Mutex m_CallerCacheMutex;
    // Only the reading thread touches these while it runs.
    dynamic_array<AsyncReadCommand*> m_Normal;
    dynamic_array<AsyncReadCommand*> m_HighPriority;
};
