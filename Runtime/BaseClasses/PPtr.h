#pragma once
// PPtr<T>: a typed reference to an engine object, held in memory as the object's instance ID
// (0 = null). Resolving it finds the registered object, else asks the persistent manager to load
// a file-backed (positive) ID. A resolved object of another class than T reads as null, so a
// reference from bad data never yields a mistyped pointer. Resolution takes no lock and is safe
// while other threads register objects.

#include "Runtime/BaseClasses/Object.h"

#include <cstdint>

namespace PPtrResolve
{
    // The object of instanceID: registered, else loaded (positive IDs only). 0 gives null.
    Object* Dereference(int32_t instanceID);
    // The same, null unless the object's class is type or derives from it.
    Object* DereferenceAs(int32_t instanceID, const TypeRecord* type);
    // As Dereference, without the early test for 0 (0 is never registered and never loads).
    Object* DereferenceDirect(int32_t instanceID);
    // For object pointers read by the persistent manager: the registered object, else the one
    // the persistent manager has queued, made unread when needed; nothing is read or awoken.
    // Null unless of class type.
    Object* PreallocateAs(int32_t instanceID, const TypeRecord* type);
}

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    T* Get() const { return static_cast<T*>(PPtrResolve::DereferenceAs(m_InstanceID, T::GetTypeStatic())); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

private:
    int32_t m_InstanceID;
};

static_assert(sizeof(PPtr<Object>) == 4, "a PPtr is its instance ID");
