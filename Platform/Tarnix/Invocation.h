#pragma once
// Invocation: calling a script method by its record, as engine code does for messages (Awake,
// Update, SendMessage targets), coroutine helpers and callbacks.
//
// Arguments are pointers, one per parameter: the reference itself for a reference parameter,
// the address of the value for a value parameter (primitive, enum, struct, IntPtr), the address
// of the caller's variable for a by-reference parameter. Value results come back boxed; methods
// without a result answer null. Instance methods of value types run on the address of the value
// inside the boxed target, so their changes land in the box.
//
// A script exception raised by the method (a ManagedException) lands in *exception and the
// result is null; std::bad_alloc lands there as the shared OutOfMemoryException. With a null
// exception slot the exception continues to the caller as a ManagedException (script callers).
// Other C++ exceptions are engine faults and pass through unchanged.
#include <cstdint>

namespace Tarnix
{
class Class;
class Exception;
class Method;
class Object;

Object* Invoke(const Method* method, Object* target, void* const* arguments, Exception** exception);

// Invoke after converting each argument to its parameter's type. argumentClasses[i] names what
// arguments[i] points at (Int32 for an int cell, an enum class, ...); null or a reference class
// (String, ...) means arguments[i] is a reference, which converts to a value parameter by
// unboxing. Conversions: the same type; primitive and
// enum widening (an enum as its underlying type, e.g. Int32 to Int64 or Single to Double);
// unboxing, with widening from the boxed primitive; boxing of a value for an Object parameter;
// references the parameter's class accepts. By-reference parameters pass unchanged. A count
// other than the parameter count or an argument that does not convert raises ArgumentException.
Object* InvokeWithConversion(const Method* method, Object* target, void* const* arguments, Class* const* argumentClasses,
                             int32_t count, Exception** exception);

// The method an object of `klass` runs for `method`: `method` itself when it has a body and is
// not virtual; else the nearest declaration with a body of the same name and parameter types in
// klass and its parents (reaching `method` itself). Null when there is none.
const Method* GetVirtualMethod(const Class* klass, const Method* method);
} // namespace Tarnix
