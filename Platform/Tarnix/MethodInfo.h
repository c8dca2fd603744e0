#pragma once
// MethodInfo: System.Reflection.MethodInfo, the managed object that stands for one method
// record. One per method, made on first use (Method::GetMethodInfo) and kept alive for the
// process, so two infos of one method are the same reference.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Method;

class MethodInfo final : public Object
{
    TARNIX_CLASS(MethodInfo, Object)

public:
    const Method* GetMethod() const { return m_Method; }
    // "Name(ParameterType, ...)" with the parameters' full class names.
    String* ToString() override;

    const Method* m_Method; // registered as "_impl" (IntPtr): the record is not collector memory
};

// The method an info stands for; null for null.
inline const Method* GetMethodFromInfo(const MethodInfo* info)
{
    return info ? info->GetMethod() : nullptr;
}
} // namespace Tarnix
