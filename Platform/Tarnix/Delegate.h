#pragma once
// Delegates: System.Delegate (a target and a method) and System.MulticastDelegate (adds an
// invocation list). A script delegate type is a class derived from MulticastDelegate; a
// combined delegate keeps its parts, in order, in its invocation list.
#include "Platform/Tarnix/Array.h"

namespace Tarnix
{
class AsyncCallback;
class AsyncResult;
class Exception;
class Method;

class Delegate : public Object
{
    TARNIX_CLASS(Delegate, Object)

public:
    // A delegate of `delegateClass` (a MulticastDelegate subclass) calling `method` on `target`
    // (null for static methods). Null, with an error, for a wrong class, an instance method
    // without a target or a target the method does not belong to.
    static Delegate* Create(Class* delegateClass, Object* target, const Method* method);

    Object* GetTarget() const { return m_Target; }
    const Method* GetMethod() const { return static_cast<const Method*>(m_Method); }
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;

    Object* m_Target;
    const void* m_Method; // the method record, IntPtr to scripts
};

class MulticastDelegate : public Delegate
{
    TARNIX_CLASS(MulticastDelegate, Delegate)

public:
    // Number of single delegates this one calls (1 unless combined).
    int32_t GetInvocationCount() const;
    Delegate* GetInvocation(int32_t index) const;

    // Calls each delegate of the invocation list in order with the same arguments (Invoke's
    // convention) and answers the last result. The first exception stops the calls and lands
    // in the slot (null slot: it continues to the caller).
    Object* Invoke(void* const* arguments, Exception** exception);
    // Invoke on the runtime's thread pool (AsyncResult.h): arguments in Invoke's convention,
    // copied now (value ones boxed); callback (may be null) runs after the call with the result
    // object. Raises NotSupportedException for by-reference parameters, InvalidOperationException
    // while the pool shuts down.
    AsyncResult* BeginInvoke(void* const* arguments, AsyncCallback* callback, Object* state);
    // Waits for the call begun on this delegate; answers its result (a value one boxed) or
    // raises its exception. ArgumentNullException for null, InvalidOperationException for
    // another delegate's result or a second EndInvoke.
    Object* EndInvoke(AsyncResult* result);

    // a + b: a's invocations, then b's; either may be null. Both must be of one class.
    static MulticastDelegate* Combine(MulticastDelegate* a, MulticastDelegate* b);
    // a - b: a without the last occurrence of b's invocation list; null when nothing is left.
    static MulticastDelegate* Remove(MulticastDelegate* a, MulticastDelegate* b);

    ArrayOf<Delegate*>* m_InvocationList; // null for a single delegate
};
} // namespace Tarnix
