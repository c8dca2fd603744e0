#include "Player/Export/Utilities/UtilitiesExport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"

namespace
{
    // Trelm.Collections.Allocator values that own unmanaged blocks.
    constexpr int32_t kAllocatorTempJob = 3;
    constexpr int32_t kAllocatorPersistent = 4;

    // Other allocators (temporary, none, invalid) free nothing.
    void Bind_UnsafeUtility_Free(void* memory, int32_t allocator)
    {
        if (allocator == kAllocatorTempJob)
            TRELM_FREE(kMemTempJobAlloc, memory);
        else if (allocator == kAllocatorPersistent)
            TRELM_FREE(kMemNativeArray, memory);
    }

    void Bind_JobHandle_ScheduleBatchedJobs()
    {
        ScheduleBatchedJobsScripting();
    }

    int32_t Bind_SortingLayer_GetLayerValueFromID(int32_t uniqueID)
    {
        const TagManager* tags = GetTagManager();
        return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(uint32_t(uniqueID)) : 0;
    }

    const InternalCallBinding kUtilitiesBindings[] = {
        {"Trelm.Collections.LowLevel.Unsafe.UnsafeUtility::Free(System.Void*,Trelm.Collections.Allocator)", BindingFunction(&Bind_UnsafeUtility_Free)},
        {"Trelm.Jobs.JobHandle::ScheduleBatchedJobs()", BindingFunction(&Bind_JobHandle_ScheduleBatchedJobs)},
        {"TrelmEngine.SortingLayer::GetLayerValueFromID(System.Int32)", BindingFunction(&Bind_SortingLayer_GetLayerValueFromID)},
    };

    const InternalCallBindingTable kUtilitiesTable = {"Runtime/Export/Utilities/UtilitiesExport", kUtilitiesBindings,
                                                      sizeof(kUtilitiesBindings) / sizeof(kUtilitiesBindings[0])};
}

const InternalCallBindingTable& GetUtilitiesBindings()
{
    return kUtilitiesTable;
}
