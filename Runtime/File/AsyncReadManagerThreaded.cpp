/*
 * Carries out file reads on one background thread, or directly on the caller's thread in SyncRead.
 * Request puts commands into a shared list and signals a semaphore; the thread sorts them into a
 * normal and a high-priority list and reads one at a time. Every path ends in Complete. The
 * reading thread and synchronous callers each have their own file cache and mutex, so neither
 * waits for the other's reads.
 */
#include "Runtime/File/AsyncReadManagerThreaded.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    AsyncReadManager* s_Manager = nullptr;
}

AsyncReadManagerThreaded::AsyncReadManagerThreaded()
    : m_Requests(kMemFile), m_ThreadStarted(false), m_Normal(kMemFile), m_HighPriority(kMemFile)
{
    m_Requests.reserve(16);
    m_Normal.reserve(16);
    m_HighPriority.reserve(16);
    m_Thread.SetName("Loading.AsyncRead");
    // Started last, since ThreadLoop uses the members set up above. The result is kept so that the
    // destructor waits only for a thread that did start.
    m_ThreadStarted = m_Thread.Run(ThreadLoop, this);
}

AsyncReadManagerThreaded::~AsyncReadManagerThreaded()
{
    if (m_ThreadStarted)
    {
        // Quit is signalled before the semaphore, so a thread woken by it already sees the quit
        // and leaves its loop.
        m_Thread.SignalQuit();
        m_RequestSemaphore.Signal();
        m_Thread.WaitForExit(true);
        m_ThreadStarted = false;
    }
    // Whoever waits for these would otherwise wait forever.
    dynamic_array<AsyncReadCommand*> pending(kMemFile);
    {
        Mutex::AutoLock lock(m_RequestMutex);
        pending.swap(m_Requests);
    }
    // The two sorted lists need no lock: the reading thread, their only other user, has exited.
    for (AsyncReadCommand* command : m_HighPriority)
        Complete(*command, kAsyncReadFailed);
    for (AsyncReadCommand* command : m_Normal)
        Complete(*command, kAsyncReadFailed);
    for (AsyncReadCommand* command : pending)
        Complete(*command, kAsyncReadFailed);
}

// A command's status is stored here only if it has no completion; otherwise the completion must
// store it if anyone polls. The release store makes the bytes read visible to a thread that loads
// the status with acquire. The command must not be touched after this call.
void AsyncReadManagerThreaded::Complete(AsyncReadCommand& command, AsyncReadStatus status)
{
    if (command.completion != nullptr)
        command.completion(command, status);
    else
        command.status.store(status, std::memory_order_release);
}

void AsyncReadManagerThreaded::Request(AsyncReadCommand& command)
{
    {
        Mutex::AutoLock lock(m_RequestMutex);
        // Set before the command is in the list; later, it could overwrite the result of a read
        // that had already finished.
        command.status.store(kAsyncReadQueued, std::memory_order_release);
        m_Requests.push_back(&command);
    }
    m_RequestSemaphore.Signal();
}

void* AsyncReadManagerThreaded::ThreadLoop(void* self)
{
    AsyncReadManagerThreaded& manager = *static_cast<AsyncReadManagerThreaded*>(self);
    while (!manager.m_Thread.IsQuitSignaled())
    {
        // One wake-up drains everything waiting, so later signals may find no work; ProcessOne
        // then returns false and the thread waits again.
        manager.m_RequestSemaphore.WaitForSignal();
        // At shut-down the rest is failed by the destructor instead of read.
        while (!manager.m_Thread.IsQuitSignaled() && manager.ProcessOne())
        {
        }
    }
    return nullptr;
}

bool AsyncReadManagerThreaded::ProcessOne()
{
    {
        // New requests are sorted in before each read, so a high-priority one that arrives during
        // a read goes next. With normal A and B waiting, a high H yields H, A, B; order within
        // each list is kept.
        Mutex::AutoLock lock(m_RequestMutex);
        for (AsyncReadCommand* command : m_Requests)
            (command->priority != 0 ? m_HighPriority : m_Normal).push_back(command);
        m_Requests.clear();
    }
    dynamic_array<AsyncReadCommand*>& list = !m_HighPriority.empty() ? m_HighPriority : m_Normal;
    if (list.empty())
        return false;
    AsyncReadCommand& command = *list[0];
    // Taken off its list before completion: the completion may free the command.
    list.erase(list.begin());

    AsyncReadStatus status = kAsyncReadFailed;
    // Looked at once, before the file is opened; a cancel set later no longer stops the read.
    if (command.cancel.load(std::memory_order_acquire) == 0)
    {
        // Held for the whole read, so CloseCachedFile cannot close the file in the middle of it,
        // and released before the completion runs.
        Mutex::AutoLock lock(m_ThreadCacheMutex);
        if (File* file = m_ThreadCache.OpenCached(command.path.c_str()))
        {
            bool complete = true;
            if (command.blockCount != 0)
            {
                for (uint32_t i = 0; i < command.blockCount && complete; ++i)
                {
                    const AsyncReadBlock& block = command.blocks[i];
                    complete = file->ReadAt(block.offset, block.buffer, block.size) == block.size;
                }
            }
            else
                complete = file->ReadAt(command.offset, command.buffer, command.size) == command.size;
            status = complete ? kAsyncReadDone : kAsyncReadFailed;
        }
    }
    Complete(command, status);
    return true;
}

void AsyncReadManagerThreaded::SyncRead(AsyncReadCommand& command)
{
    Mutex::AutoLock lock(m_CallerCacheMutex);
    AsyncReadStatus status = kAsyncReadFailed;
    if (File* file = m_CallerCache.OpenCached(command.path.c_str()))
        status = file->ReadAt(command.offset, command.buffer, command.size) == command.size ? kAsyncReadDone : kAsyncReadFailed;
    Complete(command, status);
}

void AsyncReadManagerThreaded::CloseCachedFile(const char* path)
{
    // Waits for reads in progress on both sides. The read paths take only one of these two mutexes
    // each, so holding both here cannot form a lock cycle with them.
    Mutex::AutoLock threadLock(m_ThreadCacheMutex);
    Mutex::AutoLock callerLock(m_CallerCacheMutex);
    m_ThreadCache.Close(path);
    m_CallerCache.Close(path);
}

void CreateAsyncReadManager()
{
    // A second call keeps the existing manager and its queued requests.
    if (s_Manager == nullptr)
        s_Manager = TRELM_NEW(AsyncReadManagerThreaded, kMemFile)();
}

void DestroyAsyncReadManager()
{
    TRELM_DELETE(s_Manager, kMemFile);
    s_Manager = nullptr;
}

AsyncReadManager* GetAsyncReadManager()
{
    return s_Manager;
}
