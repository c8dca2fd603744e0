#pragma once
// The Equals of the script classes over a native record (curves, gradients), in one place: the
// same object or record is equal at once, another of the class is compared natively.
#include "Platform/Tarnix/Object.h"

namespace TrelmEngine
{
// For Equals(object): only another T compares.
template<class T>
bool EqualsNativeRecordObject(T& self, Tarnix::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == &self)
        return true;
    return other->GetClass() == self.GetClass() && self.Equals(static_cast<T*>(other));
}

template<class T>
bool EqualsNativeRecord(T& self, T* other)
{
    if (other == nullptr)
        return false;
    if (other == &self || other->m_Ptr == self.m_Ptr)
        return true;
    return self.Internal_Equals(other->m_Ptr);
}
} // namespace TrelmEngine
