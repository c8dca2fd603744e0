/*
 * Keeps the transform handles cached in registered arrays valid while the transforms behind them
 * change slots or go away. The change dispatch reports affected slots to two callbacks, which turn
 * each slot into its owner's instance ID. The registry looks up the array elements filed under
 * that ID and rewrites their handles, or nulls and forgets them on destruction. An array must fill
 * in an element's handle before adding it, because the slot to watch is read from the array
 * itself.
 */
#include "Runtime/Transform/TransformAccessRegistry.h"

#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
    RuntimeStatic<TransformAccessRegistry> s_Registry(kMemTransform, "Transform", "TransformAccessRegistry");

    int32_t s_ChangeHandleSystem = -1;
    int32_t s_DestroyHandleSystem = -1;

    // Entries keep the element number, not the position in accesses, and indexMap is consulted on
    // every call. With indexMap[2] == 5, element 2 resolves to accesses[5].
    TransformAccess& HandleOf(const TransformAccessRegistry::Entry& entry)
    {
        return entry.array->accesses[entry.array->indexMap[entry.element]];
    }

    void SetHandle(const TransformAccessRegistry::Entry& entry, const TransformAccess& access)
    {
        HandleOf(entry) = access;
        entry.array->dirty = 1;
    }

    // Dereferences the slot's owner, so both callbacks need m_Owner to be still set when they run.
    int32_t InstanceIDOfAccess(const TransformAccess& pair)
    {
        return pair.hierarchy->m_Owner[pair.index]->GetInstanceID();
    }

    void OnStorageMoved(const TransformAccess* pairs, uint32_t count)
    {
        TransformAccessRegistry& registry = GetTransformAccessRegistry();
        // The reported pair is stored as the new handle, so it must name the slot's place after
        // the move.
        for (uint32_t i = 0; i < count; ++i)
            registry.StorageMoved(InstanceIDOfAccess(pairs[i]), pairs[i]);
    }

    void OnDestroyed(const TransformAccess* pairs, uint32_t count)
    {
        TransformAccessRegistry& registry = GetTransformAccessRegistry();
        for (uint32_t i = 0; i < count; ++i)
            registry.Destroyed(InstanceIDOfAccess(pairs[i]));
    }

    void RegisterSystems(void*)
    {
        TransformHierarchyChangeDispatch& dispatch = GetTransformHierarchyChangeDispatch();
        s_ChangeHandleSystem = dispatch.RegisterSystem("kTransformAccessArrayChangeHandle", TransformHierarchyChangeDispatch::kHierarchyStorageMoved, &OnStorageMoved);
        s_DestroyHandleSystem = dispatch.RegisterSystem("kTransformAccessArrayDestroyHandle", TransformHierarchyChangeDispatch::kHierarchyDestroyed, &OnDestroyed);
        GetTransformAccessRegistry().SetSystems(s_ChangeHandleSystem, s_DestroyHandleSystem);
    }

    void UnregisterSystems(void*)
    {
        TransformHierarchyChangeDispatch& dispatch = GetTransformHierarchyChangeDispatch();
        dispatch.UnregisterSystem(&s_ChangeHandleSystem);
        dispatch.UnregisterSystem(&s_DestroyHandleSystem);
        // The registry's own node may have been cleaned up first; never re-create it here.
        if (s_Registry.IsCreated())
            s_Registry->SetSystems(-1, -1);
    }

    RegisterRuntimeInitializeAndCleanup s_SystemsNode(&RegisterSystems, &UnregisterSystems, 0);
}

TransformAccessRegistry& GetTransformAccessRegistry()
{
    return *s_Registry;
}

void TransformAccessRegistry::Add(int32_t instanceID, TransformAccessArrayHandles* array, int32_t element)
{
    const Entry entry{ array, element };
    m_Entries.emplace(instanceID, entry);
    // Both systems watch the element's slot; the interest travels with the slot.
    const TransformAccess& slot = HandleOf(entry);
    // The entry stays registered without a slot to watch.
    if (slot.hierarchy == nullptr)
        return;
    TransformHierarchyChangeDispatch& dispatch = GetTransformHierarchyChangeDispatch();
    for (int32_t system : { m_ChangeHandleSystem, m_DestroyHandleSystem })
    {
        if (system >= 0)
            dispatch.SetSystemInterested(*slot.hierarchy, slot.index, system, true);
    }
}

// Erases at most one entry, matched by array and element, as one ID can serve several. The slot's
// interest bits stay set; a later callback for an ID without entries changes nothing.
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

// An ID of -1 stands for an unregistered system, which Add and Destroyed skip.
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
    // Must precede the read of range.first, which is not a valid entry when the range is empty.
    if (range.first == range.second)
        return;
    // The first entry still holds the slot the transform lived in.
    const TransformAccess slot = HandleOf(range.first->second);
    if (slot.hierarchy != nullptr)
    {
        // One bit per system: IDs 3 and 4 give 0x8 | 0x10 = 0x18, and the other systems' bits in
        // the slot survive. The checks also avoid shifting by -1, which is undefined.
        uint32_t systems = 0;
        if (m_ChangeHandleSystem >= 0)
            systems |= 1u << m_ChangeHandleSystem;
        if (m_DestroyHandleSystem >= 0)
            systems |= 1u << m_DestroyHandleSystem;
        slot.hierarchy->m_HierarchyInterest[slot.index] &= ~systems;
    }
    // Handles are nulled before the erase because only the entries know which arrays to reach.
    for (auto it = range.first; it != range.second; ++it)
        SetHandle(it->second, TransformAccess{ nullptr, 0 });
    m_Entries.erase(range.first, range.second);
}
