#pragma once
// The POSIX side of Thread: creation, join, priorities. Owned by its Thread.
//
// Priority levels 0..5 keep the engine's round-robin priority table, but threads are created
// and kept under the normal scheduling policy: real-time scheduling needs privilege, and with it
// spinning job workers could starve the machine. Under the normal policy the table's values
// clamp to the policy's single priority, so the stored level stays what the caller set.

#include <pthread.h>

class Thread;

class PlatformThread
{
public:
    // Starts thread->RunThreadWrapper on a new POSIX thread. stackSize 0 keeps the host default.
    // False (with the reason logged) when the host refuses to create the thread.
    bool Create(Thread* thread, size_t stackSize, int processor);
    void Join(const Thread* thread);
    // Applies thread's stored level to the running thread.
    void UpdatePriority(Thread* thread) const;

    bool IsCurrent() const;
    pthread_t GetHandle() const { return m_Thread; }
    // Scheduling priority in force, as read back from the host after creation.
    int GetPriorityInForce() const { return m_DefaultPriority; }

    // The level table: 0 -> 15, 1 -> 20, 2 -> 25, 3 -> 25, 4 -> 35, 5 -> 45, other levels -> 25.
    static int PriorityForLevel(int level);
    // The reverse table: 15 -> 0, 20 -> 1, 25 -> 2, 35 -> 4, 45 -> 5; other priorities keep currentLevel.
    static int LevelForPriority(int priority, int currentLevel);

private:
    pthread_t m_Thread = 0; // 0: not started, or joined
    int m_DefaultPriority = 0;
    int m_Processor = -1; // stored only: the host has no processor affinity for these threads
};
