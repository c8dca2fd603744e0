#include "Platform/Tarnix/Finalizers.h"

#include "Platform/Tarnix/AppDomain.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Hooks.h"
#include "Platform/Tarnix/Monitor.h"

#include <gc/gc.h>

#include <exception>
#include <mutex>
#include <new>

namespace Tarnix
{
namespace
{
// Runs inside GC_invoke_finalizers, which is C: nothing may unwind out of it.
void GC_CALLBACK RunFinalizer(void* memory, void*)
{
    Object* object = static_cast<Object*>(memory);
    if (Class::ConstructorFunction finalize = object->GetClass()->GetFinalizer())
    {
        bool escaped = false;
        Exception* exception = nullptr;
        try
        {
            finalize(object);
        }
        catch (const ManagedException& raised)
        {
            escaped = true;
            exception = raised.GetException();
            TARNIX_LOG_ERROR("Tarnix: the finaliser of %s raised %s", object->GetClass()->GetFullName(),
                             exception ? exception->GetClass()->GetFullName() : "an exception");
        }
        catch (const std::bad_alloc&)
        {
            TARNIX_LOG_ERROR("Tarnix: the finaliser of %s ran out of memory", object->GetClass()->GetFullName());
        }
        catch (const std::exception& failure)
        {
            TARNIX_LOG_ERROR("Tarnix: the finaliser of %s failed: %s", object->GetClass()->GetFullName(), failure.what());
        }
        catch (...)
        {
            TARNIX_LOG_ERROR("Tarnix: the finaliser of %s threw a C++ exception", object->GetClass()->GetFullName());
        }
        // It escaped all script code. The handlers are calls out too, outside the catch above,
        // so what they throw is caught here rather than unwinding through the collector.
        if (escaped)
        {
            try
            {
                AppDomain::RaiseUnhandledException(exception);
            }
            catch (...)
            {
                TARNIX_LOG_ERROR("Tarnix: an unhandled-exception handler threw for the finaliser of %s", object->GetClass()->GetFullName());
            }
        }
    }
    Monitor::ReleaseRecord(object);
}
void GC_CALLBACK ReleaseMonitorOnly(void* memory, void*)
{
    Monitor::ReleaseRecord(static_cast<Object*>(memory));
}

// A suppression and an object's first lock each read, then write its finaliser: without one
// order between them, a lock could bring a suppressed finaliser back, or a suppression drop the
// release of a lock record made meanwhile.
std::mutex& SuppressionLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

int32_t Finalizers::RunPending()
{
    if (!IsMainThread())
    {
        TARNIX_LOG_ERROR("Tarnix: finalisers run on the main thread only");
        return 0;
    }
    return GC_invoke_finalizers();
}

bool Finalizers::HasPending()
{
    return GC_should_invoke_finalizers() != 0;
}

void Finalizers::Register(Object* object)
{
    // Unordered: objects that reference each other are all finalised, as script code expects.
    GC_register_finalizer_no_order(object, &RunFinalizer, nullptr, nullptr, nullptr);
}

void Finalizers::RegisterLockRecord(Object* object)
{
    // Keeps a finaliser the object has and adds none it lacks: a suppressed object locked for the
    // first time only gets its lock record freed.
    std::lock_guard<std::mutex> serialized(SuppressionLock());
    GC_finalization_proc previous = nullptr;
    void* previousData = nullptr;
    GC_register_finalizer_no_order(object, &ReleaseMonitorOnly, nullptr, &previous, &previousData);
    if (previous == &RunFinalizer)
        GC_register_finalizer_no_order(object, &RunFinalizer, nullptr, nullptr, nullptr);
}

void Finalizers::Suppress(Object* object)
{
    // A lock record still needs the pump; a later first lock registers only its release.
    std::lock_guard<std::mutex> serialized(SuppressionLock());
    GC_register_finalizer_no_order(object, Monitor::HasRecord(object) ? &ReleaseMonitorOnly : nullptr, nullptr, nullptr, nullptr);
}
} // namespace Tarnix
