#pragma once
// Counting semaphore of the host: starts at 0, untimed wait, signal. On Linux one 64-bit word,
// the units in its low half (the futex word) and the threads asleep in its high half: a signal
// of several units wakes that many sleepers in one system call, where a POSIX semaphore takes
// one call per sleeper. Create and
// Destroy are explicit so the semaphore can live in records that are set up later; Semaphore
// (Runtime/Threads/Semaphore.h) is the scoped wrapper. Any thread.

#include <atomic>
#include <cstdint>

class PlatformSemaphore
{
public:
    void Create();
    void Destroy();
    // Blocks until a signal is available; interruptions by signals never end the wait early.
    void WaitForSignal();
    // Adds count units (count >= 1) and wakes up to count sleepers, in one system call.
    void Signal(int count = 1);
    // Discards pending signals: the semaphore starts again at 0.
    void Reset();

private:
    // One word, so that a signal reads the sleepers in the same step that adds its units: a
    // waiter may take a unit and free the semaphore at once, and the signal touches no memory
    // after that step (its wake-up is a system call on the address, harmless once freed).
    std::atomic<uint64_t> m_Word{0};
};
