#include "Scripts/Engine/UI/InterfaceOperation.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Method.h"

namespace CanvasUI
{
const Tarnix::Method* InterfaceOperation::Operation() const
{
    if (m_Operation == nullptr)
        m_Operation = m_InterfaceClass()->FindOwnMethod(m_Name, m_ParameterCount);
    return m_Operation;
}

Tarnix::Object* InterfaceOperation::Call(Tarnix::Object* target, void* const* arguments) const
{
    const Tarnix::Method* operation = Tarnix::GetVirtualMethod(target->GetClass(), Operation());
    if (operation == nullptr || operation == Operation())
        Tarnix::RaiseNew(Tarnix::MissingMethodException::StaticClass(), m_Name);
    return Tarnix::Invoke(operation, target, arguments, nullptr);
}
} // namespace CanvasUI
