#pragma once
// InterfaceOperation: one operation of a script interface, called on any object whose class
// implements it. The interface's record is found once; each call runs the object's own method
// (the runtime's virtual lookup), so script classes of any image take part. Main thread.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Class;
class Method;
} // namespace Tarnix

namespace CanvasUI
{
class InterfaceOperation
{
public:
    // `overload` picks among operations of one name and parameter count, in slot order.
    InterfaceOperation(Tarnix::Class* (*interfaceClass)(), const char* name, int parameterCount, int overload = 0)
        : m_InterfaceClass(interfaceClass), m_Name(name), m_ParameterCount(parameterCount), m_Overload(overload)
    {
    }

    Tarnix::Class* InterfaceClass() const { return m_InterfaceClass(); }
    // Raises MissingMethodException when the object's class has no body for the operation, and
    // whatever the operation raises; a value result comes back boxed.
    Tarnix::Object* Call(Tarnix::Object* target, void* const* arguments = nullptr) const;
    template<class V>
    V CallForValue(Tarnix::Object* target, void* const* arguments = nullptr) const
    {
        return Tarnix::UnboxAs<V>(Call(target, arguments));
    }

private:
    const Tarnix::Method* Operation() const;

    Tarnix::Class* (*m_InterfaceClass)();
    const char* m_Name;
    int m_ParameterCount;
    int m_Overload;
    mutable const Tarnix::Method* m_Operation = nullptr;
};
} // namespace CanvasUI
