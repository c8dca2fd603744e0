#pragma once
// TransformChangeDispatch: up to 64 change systems, each owning one bit. Transform writes only
// OR that bit into the changed mask of the affected slots (when the slot is interested and the
// system registered for that kind of change); a system later gathers and clears its bits over
// the queued hierarchies, in parallel jobs. One instance, created at start-up before any
// system registers.
//
//   Registration .... RegisterSystem / RegisterSystemForTypes / UnregisterSystem
//   Interest ........ per slot (SetSystemInterested) or following component types
//   Queue ........... hierarchies with raised bits (QueueHierarchy / DequeueHierarchy)
//   Gathering ....... DispatchChanges and the GatherChanged* / AnyChanged conveniences
//
// Main thread, except the dispatch callbacks, which run on job workers several at a time.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct TypeRecord;

class TransformChangeDispatch
{
public:
    enum ChangeKind : uint32_t
    {
        kChangeTranslation = 0x1,
        kChangeRotation = 0x2,
        kChangeScale = 0x4,
        kChangeMarked = 0x8,
        kChangeParent = 0x10,
        kChangeSiblingOrder = 0x20,
        kChangeAnimation = 0x40,
        kChangeLocal = 0x80,
        kChangeUnused = 0x100
    };
    static constexpr int kKindCount = 9;
    static constexpr int kMaxSystems = 64;
    static constexpr int kBatchSize = 32;

    // (user data, job index, pairs, per-pair raised masks, count <= kBatchSize); any worker.
    typedef void DispatchCallback(void* userData, int jobIndex, const TransformAccess* pairs, const uint64_t* masks, int count);

    typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemDefaultId>> Name;
    typedef std::vector<TransformHierarchy*, stl_allocator<TransformHierarchy*, kMemDefaultId>> HierarchyList;
    typedef std::vector<TransformAccess, stl_allocator<TransformAccess, kMemTempJobAllocId>> AccessArray;
    typedef std::vector<uint64_t, stl_allocator<uint64_t, kMemTempJobAllocId>> MaskArray;

    TransformChangeDispatch();
    ~TransformChangeDispatch();
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    // The system's bit, or -1 (logged) when all 64 are taken.
    int32_t RegisterSystem(const char* name, uint32_t kinds);
    // Interest also follows the types [typeIndex, typeIndex + typeCount): a class and the
    // classes derived from it, as numbered by the type manager.
    int32_t RegisterSystemForTypes(const char* name, uint32_t typeIndex, uint32_t typeCount, uint32_t kinds);
    // The same for a numbered type record and the classes derived from it.
    int32_t RegisterSystemForTypes(const char* name, const TypeRecord& type, uint32_t kinds);
    // Ignored for -1; stores -1. Bits already set in slots stay.
    void UnregisterSystem(int32_t* bit);

    uint64_t GetSystemsForKinds(uint32_t kinds) const;
    // The shared record of the current systems for the kinds a setter raises (what a new
    // hierarchy takes); null only when memory ran out before the first one was made.
    const TransformKindMasks* GetKindMasks() const { return m_CurrentKinds; }
    uint64_t GetTypeSystems() const { return m_TypeSystems; }
    uint64_t GetHasChangedMask() const { return m_HasChangedMask; }
    void SetHasChangedMask(uint64_t mask) { m_HasChangedMask = mask; }
    const char* GetSystemName(int32_t bit) const { return m_SystemNames[bit].c_str(); }

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot, int32_t bit, bool interested);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot, int32_t bit) const;
    // The type-driven systems interested in the runtime type index; 0 without an entry.
    uint64_t GetTypeInterest(uint32_t typeIndex) const;
    bool HasTypeInterestEntry(uint32_t typeIndex) const;
    // typeIndices: the transform's own type, then every other component type of its game object.
    void RecomputeTypeInterest(TransformHierarchy& hierarchy, uint32_t slot, const uint32_t* typeIndices, int count);
    void AddComponentTypeInterest(TransformHierarchy& hierarchy, uint32_t slot, uint32_t typeIndex);

    void QueueHierarchy(TransformHierarchy& hierarchy);
    void DequeueHierarchy(TransformHierarchy& hierarchy);
    const HierarchyList& GetChangedHierarchies() const { return m_ChangedHierarchies; }

    // Gathers and clears the raised bits of systems over all queued hierarchies; returns after
    // every callback has run. Nothing is scheduled when nothing is pending.
    void DispatchChanges(uint64_t systems, DispatchCallback* callback, void* userData);
    // The {hierarchy, slot} pairs raised for one system; returns their count.
    size_t GatherChanged(int32_t bit, AccessArray& pairs);
    size_t GatherChangedWithMasks(uint64_t systems, AccessArray& pairs, MaskArray& masks);
    // True when anything was raised for systems (the bits are consumed).
    bool AnyChanged(uint64_t systems);
    size_t CountChangedUpperBound(uint64_t systems);

private:
    struct KindMasksRecord
    {
        TransformKindMasks masks;
        KindMasksRecord* older;
    };

    void RefreshKindCopies(TransformHierarchy& hierarchy) const;
    // After m_KindSystems changed: the record equal to them, made when none is. False when
    // memory ran out (the current record stays).
    bool UpdateCurrentKinds();

    uint64_t m_PendingSystems;
    HierarchyList m_ChangedHierarchies;
    uint64_t m_KindSystems[kKindCount];
    uint64_t m_AllocatedSystems;
    Name m_SystemNames[kMaxSystems];
    uint64_t m_TypeSystems;
    std::unordered_map<uint32_t, uint64_t, std::hash<uint32_t>, std::equal_to<uint32_t>, stl_allocator<std::pair<const uint32_t, uint64_t>, kMemDefaultId>> m_TypeInterest;
    uint64_t m_HasChangedMask;
    // Every record made, newest first; hierarchies point at them until the dispatch goes.
    KindMasksRecord* m_KindRecords;
    const TransformKindMasks* m_CurrentKinds;
};

// The one instance; the start-up code creates it before anything registers.
TransformChangeDispatch& GetTransformChangeDispatch();
void CreateTransformChangeDispatch();
void DestroyTransformChangeDispatch();
