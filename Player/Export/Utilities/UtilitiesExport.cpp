#include "Player/Export/Utilities/UtilitiesExport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

bool UtilitiesBindings::IsPlayableHandleValid(const PlayableHandleValue& handle)
{
    return handle.record != nullptr && handle.record->version == (handle.version & ~1u);
}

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

    Marshalling::ScriptingBool Bind_PlayableHandle_IsValid_Injected(const void* handle)
    {
        return UtilitiesBindings::IsPlayableHandleValid(Marshalling::ReadInjectedArgument<PlayableHandleValue>(handle)) ? 1 : 0;
    }

    // No playable kinds exist yet, so a valid handle has no type to answer.
    ScriptingObjectPtr Bind_PlayableHandle_GetPlayableType_Injected(const void* handle)
    {
        const PlayableHandleValue value = Marshalling::ReadInjectedArgument<PlayableHandleValue>(handle);
        ScriptingExceptionPtr exception = nullptr;
        if (value.record == nullptr)
            exception = Scripting::CreateManagedException("System", "ArgumentNullException", "The Playable is null.");
        else if (!UtilitiesBindings::IsPlayableHandleValid(value))
            exception = Scripting::CreateArgumentException("The Playable is invalid. It has either been Disposed or was never created.");
        Marshalling::RaiseIfSet(exception);
        return nullptr;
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
        {"TrelmEngine.Playables.PlayableHandle::IsValid_Injected(TrelmEngine.Playables.PlayableHandle&)", BindingFunction(&Bind_PlayableHandle_IsValid_Injected)},
        {"TrelmEngine.Playables.PlayableHandle::GetPlayableType_Injected(TrelmEngine.Playables.PlayableHandle&)", BindingFunction(&Bind_PlayableHandle_GetPlayableType_Injected)},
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
