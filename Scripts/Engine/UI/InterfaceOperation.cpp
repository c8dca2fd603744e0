/*
 * Finds an interface method by name, parameter count and overload position, then runs the target's
 * own implementation of it.
 */
#include "Scripts/Engine/UI/InterfaceOperation.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Method.h"

#include <cstring>

namespace CanvasUI
{
const Tarnix::Method* InterfaceOperation::Operation() const
{
    if (m_Operation != nullptr)
        return m_Operation;
    // Only matching methods advance the counter, so overload 1 picks the second match.
    int seen = 0;
    for (const Tarnix::Method* method : m_InterfaceClass()->GetMethods())
        if (std::strcmp(method->GetName(), m_Name) == 0 && method->GetParameterCount() == m_ParameterCount && seen++ == m_Overload)
            return m_Operation = method;
    return nullptr;
}

Tarnix::Object* InterfaceOperation::Call(Tarnix::Object* target, void* const* arguments) const
{
    const Tarnix::Method* operation = Tarnix::GetVirtualMethod(target->GetClass(), Operation());
    // Getting the interface's own record back means that the class supplies no body.
    if (operation == nullptr || operation == Operation())
        Tarnix::RaiseNew(Tarnix::MissingMethodException::StaticClass(), m_Name);
    return Tarnix::Invoke(operation, target, arguments, nullptr);
}
} // namespace CanvasUI
