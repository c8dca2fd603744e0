#pragma once
// TrelmEngine.Rendering.BatchRendererGroup: a group of instanced batches whose visibility script
// code decides. Each culling pass the engine calls InvokeOnPerformCulling with the group's output
// record; the group's culling callback gets views of the record's arrays, writes each batch's
// visible count and the visible instance indices, and returns the job handle of any work it
// scheduled, which goes back to the engine. Groups are made by engine code; scripts dispose of
// theirs. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/BatchVisibility.h"
#include "Scripts/Engine/Core/JobHandle.h"
#include "Scripts/Engine/Core/LevelOfDetailParameters.h"
#include "Scripts/Engine/Core/NativeBuffer.h"
#include "Scripts/Engine/Core/Plane.h"

#include <cstddef>
#include <cstdint>

namespace TrelmEngine::Rendering
{
// The engine's record of one group's cull, passed by reference.
struct BatchRendererCullingOutput
{
    TARNIX_VALUE_TYPE(BatchRendererCullingOutput)
    Trelm::Jobs::JobHandle cullingJobsFence;
    Plane* cullingPlanes;
    BatchVisibility* batchVisibility;
    int32_t* visibleIndices;
    int32_t cullingPlanesCount;
    int32_t batchVisibilityCount;
    int32_t visibleIndicesCount;
};
static_assert(offsetof(BatchRendererCullingOutput, cullingPlanes) == 16 && offsetof(BatchRendererCullingOutput, batchVisibility) == 24 &&
                  offsetof(BatchRendererCullingOutput, visibleIndices) == 32 && offsetof(BatchRendererCullingOutput, cullingPlanesCount) == 40 &&
                  offsetof(BatchRendererCullingOutput, batchVisibilityCount) == 44 && offsetof(BatchRendererCullingOutput, visibleIndicesCount) == 48,
              "the engine's record");

// What the culling callback reads and writes: views of the engine's arrays (valid during the
// cull and the jobs it returns) and the camera's level-of-detail values.
struct BatchCullingContext
{
    TARNIX_VALUE_TYPE(BatchCullingContext)
    Trelm::Collections::NativeBuffer<Plane> cullingPlanes;
    Trelm::Collections::NativeBuffer<BatchVisibility> batchVisibility;
    Trelm::Collections::NativeBuffer<int32_t> visibleIndices;
    LevelOfDetailParameters lodParameters;
};

class BatchRendererGroup : public Tarnix::Object
{
    TARNIX_CLASS(BatchRendererGroup, Tarnix::Object)
public:
    // JobHandle OnPerformCulling(BatchRendererGroup group, BatchCullingContext context).
    class OnPerformCulling : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(OnPerformCulling, Tarnix::MulticastDelegate)
    };

    // Destroys the native group (a second call passes a null handle, which is ignored).
    void Dispose();
    // The engine's call: the callback runs over views of the record's arrays and its job handle
    // lands in cullingJobsFence. A null group or callback raises NullReferenceException. The
    // batched jobs are scheduled in every case, so jobs the callback queued start even when it
    // raised (its exception then goes on to the engine).
    static void InvokeOnPerformCulling(BatchRendererGroup* group, BatchRendererCullingOutput& cullingOutput, LevelOfDetailParameters& lodParameters);
    // The internal call.
    static void Destroy(void* groupHandle);

    void* m_GroupHandle;
    OnPerformCulling* m_PerformCulling;
};

void RegisterBatchRendererGroup(Tarnix::Image* coreModule);
} // namespace TrelmEngine::Rendering
