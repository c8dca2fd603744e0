#pragma once
// A recursive mutex: the same thread may lock it repeatedly and must unlock as often.

#include <pthread.h>

class Mutex
{
public:
    // Scoped lock: locks on construction, unlocks on destruction.
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when acquired (also when the caller already holds it).
    bool TryLock();
    // Waits for a current holder to leave: locks and unlocks at once.
    void BlockUntilUnlocked();

private:
    pthread_mutex_t m_Mutex;
};
