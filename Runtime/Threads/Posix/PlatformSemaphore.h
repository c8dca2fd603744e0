#pragma once
// Counting semaphore of the host: starts at 0, untimed wait, signal. A POSIX sem_t on Linux.
// Create and Destroy are explicit so the semaphore can live in records that are set up later;
// Semaphore (Runtime/Threads/Semaphore.h) is the scoped wrapper. Any thread.

#include <semaphore.h>

class PlatformSemaphore
{
public:
    void Create();
    void Destroy();
    // Blocks until a signal is available; interruptions by signals never end the wait early.
    void WaitForSignal();
    void Signal();
    // Discards pending signals: the semaphore starts again at 0.
    void Reset();

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
