#include "Runtime/Transform/TransformAccessRegistry.h"

#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
    RuntimeStatic<TransformAccessRegistry> s_Registry(kMemTransform, "Transform", "TransformAccessRegistry");

    void SetHandle(const TransformAccessRegistry::Entry& entry, const TransformAccess& access)
    {
        entry.array->accesses[entry.array->indexMap[entry.element]] = access;
        entry.array->dirty = 1;
    }
}

TransformAccessRegistry& GetTransformAccessRegistry()
{
    return *s_Registry;
}

void TransformAccessRegistry::Add(int32_t instanceID, TransformAccessArrayHandles* array, int32_t element)
{
    m_Entries.emplace(instanceID, Entry{ array, element });
}

void TransformAccessRegistry::Remove(int32_t instanceID, TransformAccessArrayHandles* array, int32_t element)
{
    auto range = m_Entries.equal_range(instanceID);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second.array == array && it->second.element == element)
        {
            m_Entries.erase(it);
            return;
        }
    }
}

void TransformAccessRegistry::SetSystems(int32_t changeHandleSystem, int32_t destroyHandleSystem)
{
    m_ChangeHandleSystem = changeHandleSystem;
    m_DestroyHandleSystem = destroyHandleSystem;
}

void TransformAccessRegistry::StorageMoved(int32_t instanceID, const TransformAccess& access)
{
    auto range = m_Entries.equal_range(instanceID);
    for (auto it = range.first; it != range.second; ++it)
        SetHandle(it->second, access);
}

void TransformAccessRegistry::Destroyed(int32_t instanceID)
{
    auto range = m_Entries.equal_range(instanceID);
    if (range.first == range.second)
        return;
    // The first entry still holds the slot the transform lived in.
    const Entry& first = range.first->second;
    const TransformAccess slot = first.array->accesses[first.array->indexMap[first.element]];
    if (slot.hierarchy != nullptr)
    {
        uint32_t systems = 0;
        if (m_ChangeHandleSystem >= 0)
            systems |= 1u << m_ChangeHandleSystem;
        if (m_DestroyHandleSystem >= 0)
            systems |= 1u << m_DestroyHandleSystem;
        slot.hierarchy->m_HierarchyInterest[slot.index] &= ~systems;
    }
    for (auto it = range.first; it != range.second; ++it)
        SetHandle(it->second, TransformAccess{ nullptr, 0 });
    m_Entries.erase(range.first, range.second);
}
