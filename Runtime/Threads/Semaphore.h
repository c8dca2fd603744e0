#pragma once
// A PlatformSemaphore that creates itself on construction and is released on destruction.

#include "Runtime/Threads/Posix/PlatformSemaphore.h"

class Semaphore
{
public:
    Semaphore() { m_Semaphore.Create(); }
    ~Semaphore() { m_Semaphore.Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void WaitForSignal() { m_Semaphore.WaitForSignal(); }
    // Adds count units and wakes up to count sleepers in one call.
    void Signal(int count = 1) { m_Semaphore.Signal(count); }
    void Reset() { m_Semaphore.Reset(); }

private:
    PlatformSemaphore m_Semaphore;
};
