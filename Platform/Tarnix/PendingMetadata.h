#pragma once
// Pending metadata: classes and methods of a script API that its own subsystem has not built
// yet, registered by name so that lookups, subclass tests and Type objects find them. A pending
// class has no C++ type: creating an instance is refused (logged). A pending method of a class
// raises NotImplementedException "<Namespace.Class::Method> is not implemented yet" whenever it
// is invoked (as a placeholder internal call does); of an interface, it is an abstract method.
// Each pending line is replaced by the real registration (ClassBuilder) when its subsystem
// lands. Start-up, main thread, in registration order like every other class.
#include <cstdint>

namespace Tarnix
{
class Class;
class Image;
class Method;

enum class PendingKind
{
    Class,     // a reference class below `parent`
    Interface, // parent ignored
};

// "Outer/Inner" names a class nested in the already registered class Outer of that namespace.
// Null (reported) when the outer class is missing or the parent is null.
Class* RegisterPendingClass(Image* image, const char* nameSpace, const char* name, Class* parent, PendingKind kind = PendingKind::Class);
// A static, parameterless placeholder of a class; an abstract instance method of an interface.
Method* RegisterPendingMethod(Class* klass, const char* name);
// True for the placeholder RegisterPendingMethod gives a class, whose only effect is the raise;
// false for real methods, for the abstract method of a pending interface and for null. Engine
// code that calls into script code skips a placeholder rather than log its exception each time.
bool IsPlaceholderMethod(const Method* method);

// Raises NotImplementedException "<name> is not implemented yet"; `name` is "Namespace.Class::Method".
[[noreturn]] void RaiseNotImplemented(const char* name);
} // namespace Tarnix
