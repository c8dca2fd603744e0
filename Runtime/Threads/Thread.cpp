#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Posix/ThreadSignalStack.h"
#include "Runtime/Threads/ThreadInternal.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <atomic>
#include <cstring>
#include <sched.h>
#include <time.h>

namespace
{
    // Set while other threads may be starting or ending (the script runtime's clean-up clears
    // them with the job workers still running).
    std::atomic<Thread::LifecycleHook> s_OnThreadStart{ nullptr };
    std::atomic<Thread::LifecycleHook> s_OnThreadExit{ nullptr };
}

Thread::Thread() = default;

Thread::~Thread() = default;

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    m_ShouldQuit.store(false);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Running.store(true);
    if (m_Thread.Create(this, stackSize, processor))
        return true;
    m_Running.store(false);
    return false;
}

void Thread::SignalQuit()
{
    m_ShouldQuit.store(true);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        m_ShouldQuit.store(true);
    m_Thread.Join(this);
    m_Running.store(false);
}

void Thread::SetPriority(int level)
{
    if (level == m_Priority)
        return;
    m_Priority = level;
    if (IsRunning())
        m_Thread.UpdatePriority(this);
}

void Thread::SetLifecycleHooks(LifecycleHook onStart, LifecycleHook onExit)
{
    s_OnThreadStart.store(onStart, std::memory_order_release);
    s_OnThreadExit.store(onExit, std::memory_order_release);
}

void* Thread::RunThreadWrapper(void* context)
{
    Thread* thread = static_cast<Thread*>(context);
    // Before anything else, so a fault from here on can be reported.
    ThreadSignalStack signalStack;
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    GetMemoryManager().ThreadInitialize(thread->m_TempAllocatorSize);
    // The processor value is not applied: the host gives these threads no affinity.

    if (!thread->m_Name.empty())
    {
        char hostName[16];
        ThreadInternal::MakeHostThreadName(thread->m_Name.c_str(), hostName);
        pthread_setname_np(pthread_self(), hostName);
    }
    if (const LifecycleHook onStart = s_OnThreadStart.load(std::memory_order_acquire))
        onStart();

    void* result = thread->m_EntryPoint(thread->m_UserData);
    // The Thread object may be reused by its owner from here on: touch it no more.
    thread->m_Running.store(false);

    // Frees this thread's temporary stack allocator.
    GetMemoryManager().ThreadCleanup();
    if (const LifecycleHook onExit = s_OnThreadExit.load(std::memory_order_acquire))
        onExit();
    return result;
}

void Thread::Sleep(double seconds)
{
    const ThreadInternal::SleepInterval interval = ThreadInternal::SplitSleepInterval(seconds);
    timespec request;
    request.tv_sec = static_cast<time_t>(interval.seconds);
    request.tv_nsec = interval.nanoseconds;
    nanosleep(&request, nullptr);
}

void Thread::YieldProcessor()
{
    sched_yield();
}

ThreadInternal::SleepInterval ThreadInternal::SplitSleepInterval(double seconds)
{
    const float single = static_cast<float>(seconds);
    const int64_t whole = single >= 0.0f ? static_cast<int64_t>(single) : static_cast<int64_t>(single - 0.99999994f);
    // The single-precision floor can land above the value; the rest is never negative.
    int64_t microseconds = static_cast<int64_t>((seconds - static_cast<double>(whole)) * 1e6);
    microseconds = microseconds < 0 ? 0 : (microseconds > 999999 ? 999999 : microseconds);
    return {whole, static_cast<long>(microseconds * 1000)};
}

void ThreadInternal::MakeHostThreadName(const char* name, char (&out)[16])
{
    size_t length = strnlen(name, 15);
    // Do not split a UTF-8 sequence: step back over continuation bytes at the cut.
    if (name[length] != '\0')
    {
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(out, name, length);
    out[length] = '\0';
}
