#pragma once
// TransformHierarchyChangeDispatch: structural events (storage moved, children changed, parent
// changed, destroyed, transform replaced) delivered synchronously to up to 31 registered
// systems, each called once per notification with the interested {hierarchy, slot} pairs.
// Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct TypeRecord;

class TransformHierarchyChangeDispatch
{
public:
    enum HierarchyChangeKind : uint32_t
    {
        kHierarchyStorageMoved = 0x1,
        kHierarchyChildrenChanged = 0x2,
        kHierarchyParentChanged = 0x4,
        kHierarchyDestroyed = 0x8,
        kHierarchyTransformReplaced = 0x10
    };
    static constexpr int kMaxSystems = 31;

    typedef void Callback(const TransformAccess* pairs, uint32_t count);

    TransformHierarchyChangeDispatch();

    // Index 0..30, or -1 (logged) when all are taken.
    int32_t RegisterSystem(const char* name, uint32_t kinds, Callback* callback);
    // Interest also follows the types [typeIndex, typeIndex + typeCount).
    int32_t RegisterSystemForTypes(const char* name, uint32_t typeIndex, uint32_t typeCount, uint32_t kinds, Callback* callback);
    // The same for a numbered type record and the classes derived from it.
    int32_t RegisterSystemForTypes(const char* name, const TypeRecord& type, uint32_t kinds, Callback* callback);
    // Ignored for -1; stores -1.
    void UnregisterSystem(int32_t* index);

    uint32_t GetTypeSystems() const { return m_TypeSystems; }
    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot, int32_t index, bool interested);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot, int32_t index) const;
    uint32_t GetTypeInterest(uint32_t typeIndex) const;
    bool HasTypeInterestEntry(uint32_t typeIndex) const;
    // typeIndices: the transform's own type, then every other component type of its game object.
    void RecomputeTypeInterest(TransformHierarchy& hierarchy, uint32_t slot, const uint32_t* typeIndices, int count);
    void AddComponentTypeInterest(TransformHierarchy& hierarchy, uint32_t slot, uint32_t typeIndex);

    // The slots of slot's subtree, of slot and its ancestors, or of slot alone.
    void NotifySubtree(TransformHierarchy& hierarchy, uint32_t slot, uint32_t kind);
    void NotifyAncestors(TransformHierarchy& hierarchy, uint32_t slot, uint32_t kind);
    void NotifySingle(TransformHierarchy& hierarchy, uint32_t slot, uint32_t kind);

private:
    typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemDefaultId>> Name;

    struct System
    {
        int32_t m_Kinds; // 0: free
        Callback* m_Callback;
        Name m_Name;
    };

    template<class CountSlots, class NextSlot>
    void Notify(TransformHierarchy& hierarchy, uint32_t slot, uint32_t kind, CountSlots countSlots, NextSlot next);

    uint32_t m_AllocatedSystems;
    System m_Systems[kMaxSystems];
    uint32_t m_TypeSystems;
    std::unordered_map<uint32_t, uint32_t, std::hash<uint32_t>, std::equal_to<uint32_t>, stl_allocator<std::pair<const uint32_t, uint32_t>, kMemDefaultId>> m_TypeInterest;
};

TransformHierarchyChangeDispatch& GetTransformHierarchyChangeDispatch();
void CreateTransformHierarchyChangeDispatch();
void DestroyTransformHierarchyChangeDispatch();
