/*
 * Counts references per instance ID in one sorted array, which Acquire and Release search by
 * bisection. While the table exists, a registered callback hands its IDs to the unused-asset
 * collection as roots. An entry lives exactly as long as its count is above 0, so being in the
 * table is what makes an ID a root.
 */
#include "Runtime/PreloadManager/AssetReferenceStorage.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
    struct CountedReference
    {
        int32_t instanceID;
        int32_t count;
    };

    void AddStorageRoots(dynamic_array<int32_t>& roots);

    // Sorted by instance ID. Registers its roots while it exists.
    struct ReferenceTable
    {
        explicit ReferenceTable(MemLabelId label) : references(label) { GlobalCallbacks::Get().UnusedAssetRoots().Register(&AddStorageRoots); }
        ~ReferenceTable() { GlobalCallbacks::Get().UnusedAssetRoots().Unregister(&AddStorageRoots); }

        dynamic_array<CountedReference> references;
    };

    RuntimeStatic<ReferenceTable> s_References(kMemManager, "Managers", "AssetReferenceStorage");

    // Gives the first entry whose ID is not smaller, or the end. That is also the place where a
    // missing ID has to be inserted.
    CountedReference* LowerBound(dynamic_array<CountedReference>& references, int32_t instanceID)
    {
        return std::lower_bound(references.begin(), references.end(), instanceID,
                                [](const CountedReference& entry, int32_t id) { return entry.instanceID < id; });
    }

    CountedReference* Find(dynamic_array<CountedReference>& references, int32_t instanceID)
    {
        CountedReference* at = LowerBound(references, instanceID);
        return at != references.end() && at->instanceID == instanceID ? at : nullptr;
    }

    void AddStorageRoots(dynamic_array<int32_t>& roots)
    {
        // Counts do not matter here: an ID held five times is still added once.
        for (const CountedReference& entry : s_References.Get()->references)
            roots.push_back(entry.instanceID);
    }
}

namespace AssetReferenceStorage
{
void Acquire(int32_t instanceID, int32_t* handle)
{
    *handle = instanceID;
    if (instanceID == 0)
        return;
    dynamic_array<CountedReference>& references = s_References.Get()->references;
    CountedReference* at = LowerBound(references, instanceID);
    if (at != references.end() && at->instanceID == instanceID)
    {
        ++at->count;
        return;
    }
    // Inserting at the lower bound keeps the array sorted, which every later search relies on.
    references.insert(at, CountedReference{instanceID, 1});
}

void Release(const int32_t* handle)
{
    if (*handle == 0)
        return;
    dynamic_array<CountedReference>& references = s_References.Get()->references;
    CountedReference* entry = Find(references, *handle);
    // An ID that is not in the table is ignored, so a count never drops below 0.
    if (entry == nullptr)
        return;
    // Acquired twice, an ID goes from 2 to 1 and stays; the next release erases it. The handle
    // keeps its ID, so releasing it again would take off another reference unless ClearHandle came
    // first.
    if (--entry->count == 0)
        references.erase(entry);
}

void ClearHandle(int32_t* handle)
{
    *handle = 0;
}

int32_t GetCount(int32_t instanceID)
{
    CountedReference* entry = Find(s_References.Get()->references, instanceID);
    return entry != nullptr ? entry->count : 0;
}
}
