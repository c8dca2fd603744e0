#pragma once
// A recursive mutex: the same thread may lock it repeatedly and must unlock as often.

#include "Runtime/Threads/ScopedLock.h"

#include <pthread.h>

class Mutex
{
public:
    using AutoLock = ScopedLock<Mutex>;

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
