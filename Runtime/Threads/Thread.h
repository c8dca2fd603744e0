#pragma once
// An engine thread: a POSIX thread with a name, a priority level and a temporary stack allocator.
// The owner sets the name and level, calls Run, and joins with WaitForExit before destroying or
// re-running the object (the destructor does not join). Control calls come from the owner's
// thread; the running and quit flags may be read from anywhere.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Posix/PlatformThread.h"

#include <atomic>
#include <cstdint>

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);
    // Process-wide hooks around every engine thread's entry function, e.g. to attach it to a collector.
    // A thread may still call a hook after its replacement: keep it, and what it touches, alive.
    typedef void (*LifecycleHook)();

    static constexpr int kDefaultPriority = 2;
    static constexpr uint64_t kDefaultTempAllocatorSize = 64 * 1024;

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new thread. stackSize in bytes, 0 for the host default;
    // processor is stored, not applied. False, logged and not running when the host refuses.
    bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
    void SignalQuit();
    // Joins the thread (raising the quit flag first when signalQuit); clears the running flag.
    void WaitForExit(bool signalQuit = true);

    bool IsRunning() const { return m_Running.load(); }
    // Polled by entry functions to learn that they should return.
    bool IsQuitSignaled() const { return m_ShouldQuit.load(); }
    bool IsCurrentThread() const { return m_Thread.IsCurrent(); }
    pthread_t GetThreadId() const { return m_Thread.GetHandle(); }

    // Level 0..5 (2 by default); applied at once when the thread is running.
    void SetPriority(int level);
    int GetPriority() const { return m_Priority; }
    // The host's scheduling priority for the thread, read back at creation.
    int GetPriorityInForce() const { return m_Thread.GetPriorityInForce(); }

    // Set before Run: the new thread applies it to itself. The host sees at most 15 bytes of it;
    // the full name stays here.
    void SetName(const char* name) { m_Name.assign(name != nullptr ? name : ""); }
    const core::string& GetName() const { return m_Name; }

    // Bytes of the thread's temporary (label 1) stack allocator; set before Run.
    void SetTempAllocatorSize(uint64_t size) { m_TempAllocatorSize = size; }
    uint64_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    static void SetLifecycleHooks(LifecycleHook onStart, LifecycleHook onExit);

    // Seconds; one nanosleep, not resumed when interrupted. Sleep(0) is a short yield.
    static void Sleep(double seconds);
    static void YieldProcessor();

private:
    friend class PlatformThread;
    static void* RunThreadWrapper(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_ShouldQuit{false};
    int m_Priority = kDefaultPriority;
    uint64_t m_TempAllocatorSize = kDefaultTempAllocatorSize;
    core::string m_Name{kMemThread};
};
