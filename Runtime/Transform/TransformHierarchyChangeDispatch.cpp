/*
 * Delivers structural changes of transform hierarchies to registered systems through direct
 * callbacks. The index a system gets on registration is also its bit in the allocation mask, in
 * the per-type interest map and in each slot's m_HierarchyInterest. Registering for types fills
 * the map, RecomputeTypeInterest and AddComponentTypeInterest fold the map into a slot, and the
 * Notify functions call the systems whose kinds and slot bits both match. Registering does not
 * touch existing slots, so they see a new type system only once their interest is computed again.
 */
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cassert>

#define TRELM_LOG_SOURCE "Runtime/Transform/TransformHierarchyChangeDispatch"

namespace
{
    TransformHierarchyChangeDispatch* gTransformHierarchyChangeDispatch = nullptr;

    // Pairs of one notification: on the stack up to this many, else temporary memory.
    constexpr uint32_t kStackPairs = 124;
}

TransformHierarchyChangeDispatch& GetTransformHierarchyChangeDispatch()
{
    assert(gTransformHierarchyChangeDispatch != nullptr && "the hierarchy change dispatch is created at start-up");
    return *gTransformHierarchyChangeDispatch;
}

namespace
{
    // Ahead of every type initialiser and subsystem that registers a system.
    RegisterRuntimeInitializeAndCleanup s_TransformHierarchyChangeDispatchNode([](void*) { CreateTransformHierarchyChangeDispatch(); }, [](void*) { DestroyTransformHierarchyChangeDispatch(); }, -2);
}

void CreateTransformHierarchyChangeDispatch()
{
    if (gTransformHierarchyChangeDispatch == nullptr)
        gTransformHierarchyChangeDispatch = TRELM_NEW(TransformHierarchyChangeDispatch, kMemDefault)();
}

void DestroyTransformHierarchyChangeDispatch()
{
    TRELM_DELETE(gTransformHierarchyChangeDispatch, kMemDefault);
    // Back to null, so that the getter's assert catches late use and a later create makes a new
    // instance.
    gTransformHierarchyChangeDispatch = nullptr;
}

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch()
    : m_AllocatedSystems(0)
    , m_Systems{}
    , m_TypeSystems(0)
{
}

int32_t TransformHierarchyChangeDispatch::RegisterSystem(const char* name, uint32_t kinds, Callback* callback)
{
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        // Zero kinds mark a free entry, so kinds must not be 0 for a system to keep its index. The
        // lowest free index wins, which means an unregistered index is handed out again.
        if (m_Systems[i].m_Kinds != 0)
            continue;
        m_Systems[i].m_Kinds = int32_t(kinds);
        m_Systems[i].m_Callback = callback;
        m_Systems[i].m_Name = name;
        m_AllocatedSystems |= 1u << i;
        return i;
    }
    TRELM_ERROR("TransformHierarchyChangeDispatch only supports up to 31 systems");
    return -1;
}

int32_t TransformHierarchyChangeDispatch::RegisterSystemForTypes(const char* name, uint32_t typeIndex, uint32_t typeCount, uint32_t kinds, Callback* callback)
{
    int32_t index = RegisterSystem(name, kinds, callback);
    if (index < 0)
        return index;
    m_TypeSystems |= 1u << index;
    // Half-open range: typeIndex 40 with typeCount 3 marks 40, 41 and 42. The subscript creates a
    // zero entry for a type not seen before, which HasTypeInterestEntry reports from then on.
    for (uint32_t type = typeIndex; type < typeIndex + typeCount; ++type)
        m_TypeInterest[type] |= 1u << index;
    return index;
}

int32_t TransformHierarchyChangeDispatch::RegisterSystemForTypes(const char* name, const TypeRecord& type, uint32_t kinds, Callback* callback)
{
    return RegisterSystemForTypes(name, type.runtimeTypeIndex, type.descendantCount, kinds, callback);
}

void TransformHierarchyChangeDispatch::UnregisterSystem(int32_t* index)
{
    if (*index == -1)
        return;
    System& system = m_Systems[*index];
    system.m_Kinds = 0;
    system.m_Callback = nullptr;
    system.m_Name.clear();
    const uint32_t keep = ~(1u << *index);
    m_AllocatedSystems &= keep;
    // Only the bit goes; an entry whose mask drops to 0 stays in the map, so HasTypeInterestEntry
    // still answers true for it.
    for (auto& entry : m_TypeInterest)
        entry.second &= keep;
    m_TypeSystems &= keep;
    *index = -1;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t slot, int32_t index, bool interested)
{
    if (interested)
        h.m_HierarchyInterest[slot] |= 1u << index;
    else
        h.m_HierarchyInterest[slot] &= ~(1u << index);
}

bool TransformHierarchyChangeDispatch::IsSystemInterested(const TransformHierarchy& h, uint32_t slot, int32_t index) const
{
    return (h.m_HierarchyInterest[slot] >> index) & 1;
}

uint32_t TransformHierarchyChangeDispatch::GetTypeInterest(uint32_t typeIndex) const
{
    // Looked up with find, because a subscript would add an entry and change what
    // HasTypeInterestEntry answers.
    auto found = m_TypeInterest.find(typeIndex);
    return found == m_TypeInterest.end() ? 0 : found->second;
}

bool TransformHierarchyChangeDispatch::HasTypeInterestEntry(uint32_t typeIndex) const
{
    return m_TypeInterest.find(typeIndex) != m_TypeInterest.end();
}

void TransformHierarchyChangeDispatch::RecomputeTypeInterest(TransformHierarchy& h, uint32_t slot, const uint32_t* typeIndices, int count)
{
    // Bits of type systems are dropped and rebuilt from the given types, while bits of the other
    // systems survive. With interest 0x5, type systems 0xC and types that yield 0x8, the result is
    // 0x1 | 0x8 = 0x9.
    uint32_t interest = h.m_HierarchyInterest[slot] & ~m_TypeSystems;
    for (int i = 0; i < count; ++i)
        interest |= GetTypeInterest(typeIndices[i]);
    h.m_HierarchyInterest[slot] = interest;
}

void TransformHierarchyChangeDispatch::AddComponentTypeInterest(TransformHierarchy& h, uint32_t slot, uint32_t typeIndex)
{
    // Can only add bits. Losing a component needs RecomputeTypeInterest, since another component
    // may still hold the same interest.
    h.m_HierarchyInterest[slot] |= GetTypeInterest(typeIndex);
}

template<class CountSlots, class NextSlot>
void TransformHierarchyChangeDispatch::Notify(TransformHierarchy& h, uint32_t slot, uint32_t kind, CountSlots countSlots, NextSlot next)
{
    // A system may destroy or move the notified transform, and with it free or change the
    // hierarchy: the remaining systems are then left out. Slots are counted again for each
    // system. Not watched while the transform is being unregistered (it left the registry).
    const Transform* owner = h.m_Owner[slot];
    // Taken before any callback runs, because afterwards the owner pointer may no longer be
    // readable.
    const int32_t ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    const bool watched = Object::IsRegistered(ownerID, owner);

    TransformAccess stackPairs[kStackPairs];
    TransformAccess* pairs = stackPairs;
    uint32_t capacity = kStackPairs;
    for (int32_t index = 0; index < kMaxSystems; ++index)
    {
        const System& system = m_Systems[index];
        if ((uint32_t(system.m_Kinds) & kind) == 0)
            continue;
        const uint32_t count = countSlots();
        // The buffer only grows, and nothing is copied over because each system refills it from
        // the start. A count of 200 replaces the stack array; a later count of 150 reuses the
        // block of 200.
        if (count > capacity)
        {
            if (pairs != stackPairs)
                TRELM_FREE(kMemTempAlloc, pairs);
            pairs = static_cast<TransformAccess*>(TRELM_MALLOC(kMemTempAlloc, sizeof(TransformAccess) * count));
            capacity = count;
        }
        const uint32_t bit = 1u << index;
        uint32_t found = 0;
        int32_t i = int32_t(slot);
        // Bounded by count and not by an end marker: the chain of a subtree runs on into slots
        // outside it. The value next gives after the last slot, possibly -1, is never used as an
        // index.
        for (uint32_t n = 0; n < count; ++n, i = next(i))
        {
            if (h.m_HierarchyInterest[i] & bit)
                pairs[found++] = TransformAccess{ &h, uint32_t(i) };
        }
        if (found == 0)
            continue;
        system.m_Callback(pairs, found);
        // StillExists has to come first, as the two tests after it read through owner.
        if (watched && (!Object::StillExists(ownerID, owner) || owner->GetHierarchy() != &h || owner->GetTransformAccessUnsynced().index != slot))
            break;
    }
    if (pairs != stackPairs)
        TRELM_FREE(kMemTempAlloc, pairs);
}

void TransformHierarchyChangeDispatch::NotifySubtree(TransformHierarchy& h, uint32_t slot, uint32_t kind)
{
    // The chain is depth-first, so a subtree is the slot itself plus the m_SubtreeSize - 1 slots
    // that follow it along m_Next.
    Notify(h, slot, kind, [&h, slot]() { return h.m_SubtreeSize[slot]; }, [&h](int32_t i) { return h.m_Next[i]; });
}

void TransformHierarchyChangeDispatch::NotifyAncestors(TransformHierarchy& h, uint32_t slot, uint32_t kind)
{
    auto countAncestors = [&h, slot]() {
        uint32_t count = 0;
        // Counts the slot itself too: slot 2 under 1 under root 0 gives 3.
        for (int32_t i = int32_t(slot); i != -1; i = h.m_Parent[i])
            ++count;
        return count;
    };
    Notify(h, slot, kind, countAncestors, [&h](int32_t i) { return h.m_Parent[i]; });
}

void TransformHierarchyChangeDispatch::NotifySingle(TransformHierarchy& h, uint32_t slot, uint32_t kind)
{
    // Read once before the first callback, so a callback that changes this slot's interest affects
    // later notifications only. Notify, in contrast, reads the interest again for each system.
    const uint32_t interest = h.m_HierarchyInterest[slot];
    const Transform* owner = h.m_Owner[slot];
    const int32_t ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    const bool watched = Object::IsRegistered(ownerID, owner);
    for (int32_t index = 0; index < kMaxSystems; ++index)
    {
        const System& system = m_Systems[index];
        if ((interest & (1u << index)) && (uint32_t(system.m_Kinds) & kind))
        {
            TransformAccess pair{ &h, slot };
            system.m_Callback(&pair, 1);
            if (watched && (!Object::StillExists(ownerID, owner) || owner->GetHierarchy() != &h))
                break;
        }
    }
}
