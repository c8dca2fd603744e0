#pragma once
// A canvas's batch state: the batches and sub-batches of its last build, the canvas-space
// bounds of what they draw, the geometry buffers, and the fences of the build's job chain.
// Main thread, except while the batch job fence is pending: then the jobs own the lists.

#include "Modules/UI/CanvasBatchTypes.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace UI
{
    class CanvasGeometryBuffers;
}

struct CanvasBatchData
{
    dynamic_array<UIBatch> batches;
    // Only grows: entries and their sheets are reused by later builds.
    dynamic_array<UISubBatch> subBatches;
    int32_t subBatchesInUse = 0;
    Vector3f boundsMin = Vector3f::infinity;
    Vector3f boundsMax = -Vector3f::infinity;
    UI::CanvasGeometryBuffers* geometryBuffers = nullptr;
    uint32_t vertexChannelMask = 0;
    JobFence batchJobFence;
    // The device's geometry-job handle, -1 when none, and the numbering round it was taken in.
    int geometryJob = -1;
    uint32_t geometryJobRound = 0;

    CanvasBatchData() = default;
    ~CanvasBatchData();
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;
};

namespace UI
{
    // Waits for both fences, releases every sub-batch sheet and the buffer holder and empties
    // the lists. Main thread.
    void ClearCanvasBatchData(CanvasBatchData& data);
    // Waits for the geometry job through the device (nothing without one, or when the frame
    // end has already ended it and its slot number may belong to another job).
    void CompleteCanvasGeometryJob(CanvasBatchData& data);
}
