/*
 * Makes the managed object for a method record on first request, keeps it in the record for later
 * callers, and writes its signature as text.
 */
#include "Platform/Tarnix/MethodInfo.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeRef.h"

#include <mutex>
#include <string>

namespace Tarnix
{
String* MethodInfo::ToString()
{
    std::string text = m_Method->GetName();
    text += '(';
    for (int32_t i = 0; i < m_Method->GetParameterCount(); ++i)
    {
        if (i > 0)
            text += ", ";
        const TypeRef* type = m_Method->GetParameterType(i);
        text += type->klass->GetFullName();
        // A by-reference Int32 gives "System.Int32&".
        if (type->byRef)
            text += '&';
    }
    text += ')';
    return String::New(text.c_str());
}

MethodInfo* Method::GetMethodInfo() const
{
    if (MethodInfo* existing = m_Info.load(std::memory_order_acquire))
        return existing;
    static std::mutex s_InfoLock;
    std::lock_guard<std::mutex> lock(s_InfoLock);
    // Another thread may have made the info while this one waited for the lock.
    if (MethodInfo* existing = m_Info.load(std::memory_order_acquire))
        return existing;
    auto* info = static_cast<MethodInfo*>(MethodInfo::StaticClass()->NewObject());
    // Nothing is stored on failure, so a later call tries again.
    if (!info)
        return nullptr;
    info->m_Method = this;
    // The record is not collector memory: a strong handle keeps the info alive.
    m_InfoHandle = GCHandle::NewStrong(info);
    // Stored last: a reader that skips the lock must find m_Method already set.
    m_Info.store(info, std::memory_order_release);
    return info;
}
} // namespace Tarnix
