#pragma once
// TransformAccessRegistry: keeps the {hierarchy, slot} handles of transform access arrays (the
// job-side containers that let jobs write transforms) valid while transforms move between
// hierarchies or are destroyed. An array adds one entry per element (the element's transform
// instance ID, the array, the element index) and removes them when it is disposed; the two
// hierarchy systems "kTransformAccessArrayChangeHandle" (storage moved) and
// "kTransformAccessArrayDestroyHandle" (destroyed) then rewrite the handles.
//
// Main thread only.

#include "Runtime/Allocator/STLAllocator.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

struct TransformAccess;

// What the registry rewrites in an access array: the handle of each element, found through
// the array's index map, and the dirty byte the array checks before it schedules jobs.
struct TransformAccessArrayHandles
{
    TransformAccess* accesses;
    const int32_t* indexMap; // element index -> position in accesses
    uint8_t dirty;
};

class TransformAccessRegistry
{
public:
    struct Entry
    {
        TransformAccessArrayHandles* array;
        int32_t element;
    };

    // The element's current handle must be set: its slot starts being watched.
    void Add(int32_t instanceID, TransformAccessArrayHandles* array, int32_t element);
    // The entry of that array element; nothing when absent.
    void Remove(int32_t instanceID, TransformAccessArrayHandles* array, int32_t element);
    size_t Count(int32_t instanceID) const { return m_Entries.count(instanceID); }

    // The transform of instanceID now lives at access: every entry's element gets it.
    void StorageMoved(int32_t instanceID, const TransformAccess& access);
    // The transform is about to go: the registry's interest in its slot is dropped, every
    // entry's element becomes (null, 0), and the entries are erased.
    void Destroyed(int32_t instanceID);

    // The two hierarchy systems' indexes; -1 while they are not registered.
    void SetSystems(int32_t changeHandleSystem, int32_t destroyHandleSystem);

private:
    typedef std::unordered_multimap<int32_t, Entry, std::hash<int32_t>, std::equal_to<int32_t>, stl_allocator<std::pair<const int32_t, Entry>, kMemTransformId>> EntryMap;

    EntryMap m_Entries;
    int32_t m_ChangeHandleSystem = -1;
    int32_t m_DestroyHandleSystem = -1;
};

// The process's registry (created on first use, destroyed by the clean-up registry).
TransformAccessRegistry& GetTransformAccessRegistry();
