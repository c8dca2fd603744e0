#pragma once
// Finalizers: the pump that runs script finalisers (Finalize, registered with
// ClassBuilder::Finalizer) of objects the collector found unreachable. Collections only queue
// them; they run when the main thread calls RunPending, which the player loop does once per
// frame, never on a collecting or foreign thread. Each object is finalised once; a finaliser
// may resurrect its object, which is then freed by a later collection once unreachable again.
// The pump also frees the monitor records of dead objects.
#include <cstdint>

namespace Tarnix
{
class Object;

class Finalizers
{
public:
    // Runs every queued finaliser; answers how many objects were finalised. Refused (0, with an
    // error) on any thread but the main thread. A script exception in a finaliser is logged and
    // the pump goes on.
    static int32_t RunPending();
    // Whether finalisers are queued (cheap; any thread).
    static bool HasPending();
    // Queues the object for finalisation when it becomes unreachable (idempotent). Runtime use:
    // Class::NewObject for classes with a finaliser.
    static void Register(Object* object);
    // Runtime use (Monitor, on an object's first lock): the lock record is freed by the pump,
    // without bringing back a finaliser that was suppressed.
    static void RegisterLockRecord(Object* object);
    // GC.SuppressFinalize: the object's finaliser is not run (a lock record it has is still
    // freed by the pump).
    static void Suppress(Object* object);
};
} // namespace Tarnix
