#pragma once
// Holds a lock for its scope: Lock on construction, Unlock on destruction. The scoped form of
// every lock with a plain Lock/Unlock pair (each names it AutoLock).

template<class Lock>
class ScopedLock
{
public:
    explicit ScopedLock(Lock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~ScopedLock() { m_Lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock& m_Lock;
};
