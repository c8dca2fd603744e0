#pragma once
// Monitor: the lock of every script object (lock statements, Monitor.Enter/Exit/Wait/Pulse).
// The lock record is created on first use and installed into the object header's second word;
// it is freed by the finaliser pump once the object is dead. Locks are recursive; Wait
// releases every level and takes them back before it returns. Null objects raise
// ArgumentNullException; Exit, Wait and Pulse by a thread that does not hold the lock raise
// SynchronizationLockException. Timeouts in milliseconds, -1 for none.
#include <cstdint>

namespace Tarnix
{
class Object;

class Monitor
{
public:
    static void Enter(Object* object);
    static bool TryEnter(Object* object, int32_t timeoutMilliseconds = 0);
    static void Exit(Object* object);
    static bool IsEntered(Object* object);
    // False when the timeout passed without a pulse; the lock is held again either way.
    static bool Wait(Object* object, int32_t timeoutMilliseconds = -1);
    static void Pulse(Object* object);
    static void PulseAll(Object* object);

    // Runtime use (the finaliser pump): frees the object's lock record, if it has one.
    static void ReleaseRecord(Object* object);
    // Runtime use: whether the object has a lock record (it was locked once).
    static bool HasRecord(Object* object);

    // Holds the lock for a C++ scope: `Monitor::Scope lock(object);`.
    class Scope
    {
    public:
        explicit Scope(Object* object) : m_Object(object) { Enter(object); }
        ~Scope() { Exit(m_Object); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Object* m_Object;
    };
};
} // namespace Tarnix
