#pragma once
// A canvas's batch rebuild as a job chain: element fill on parallel ranges of slots, their
// combination, the depth sort, batch generation (the batch job fence), then the geometry job
// under the device's geometry-job system, which writes the vertices and 16-bit indices straight
// into the canvas's dynamic buffers. Scheduling is main-thread only; the jobs own the job
// memory they are handed (temporary job label) and the last one to use a block frees it.

#include "Modules/UI/CanvasBatchTypes.h"
#include "Runtime/GfxDevice/GeometryJob.h"

#include <algorithm>
#include <cstdint>

struct CanvasBatchData;

namespace UI
{
    // Widens the box min..max to hold addMin..addMax too.
    inline void UniteBounds(Vector3f& min, Vector3f& max, const Vector3f& addMin, const Vector3f& addMax)
    {
        min = Vector3f(std::min(min.x, addMin.x), std::min(min.y, addMin.y), std::min(min.z, addMin.z));
        max = Vector3f(std::max(max.x, addMax.x), std::max(max.y, addMax.y), std::max(max.z, addMax.z));
    }

    constexpr int kMaxFillJobs = 16;
    constexpr int kFillSlotsPerJob = 1024;

    struct UIBatchRebuildSettings
    {
        bool cullEmptyRects = true; // overlay and camera canvases
        float bucketFactor = 0.1f;  // the root canvas's bucket size, 0.1 for 0
        int32_t minimumCellSize = 120;
        int32_t channelFlags = 0;   // CanvasShaderChannelFlags
    };

    struct UIBatchJobContext
    {
        uint32_t vertexTotal;
        uint32_t indexTotal;
        int32_t elementCount;
        UIBatchElement* elements; // 8 per slot
        UIBatchElement* sorted;
        UIGeometryItem* items;
        Vector3f boundsMin;
        Vector3f boundsMax;
    };

    struct UIFillRange
    {
        int32_t start;
        int32_t count;
        int32_t visibleCount;
        uint32_t vertexTotal;
        uint32_t indexTotal;
        Vector3f boundsMin;
        Vector3f boundsMax;
    };

    struct UIFillJobData
    {
        UIFillRange ranges[kMaxFillJobs];
        int32_t rangeCount;
        bool cullEmptyRects;
        UIBatchJobContext* context;
        const CanvasRenderSlot* slots;
    };

    struct UISortJobData
    {
        UIBatchJobContext* context;
        float bucketFactor;
        int32_t minimumCellSize;
    };

    struct UIGenerateJobData
    {
        UIBatchJobContext* context;
        CanvasBatchData* batchData;
        bool linearColors;
    };

    // Handed to the device: the mapped write addresses come first.
    struct UIGeometryJobData
    {
        GeometryJobData output;
        JobFence batchJobFence;
        UIBatchJobContext* context;
        bool linearColors;
        int32_t channelFlags;
        uint32_t vertexStride;
    };

    // The number of fill jobs: one without workers, else
    // min(2 x workers + 2, ceil(slots / 1024), 16).
    int ComputeFillJobCount(int slotCount, int workerCount);
    // The depth-grid cell size of the sort job: max(minimum, B), B = 120 without elements or
    // with empty bounds, else (int) min(|larger bounds side| x factor, 2147483520).
    int ComputeSortCellSize(const UIBatchJobContext& context, float bucketFactor, int minimumCellSize);

    // Waits for the previous geometry job, empties the batches and resets the bounds, sizes the
    // buffers, then (with slots, vertices and indices, and a device) schedules the chain.
    // vertexTotal and indexTotal: the canvas's totals over all slots (an upper bound of what
    // the visible elements write).
    void ScheduleCanvasBatchBuild(CanvasBatchData& data, int slotCount, const CanvasRenderSlot* slots, uint32_t vertexTotal, uint32_t indexTotal,
                                  const UIBatchRebuildSettings& settings);
    // Keeps the buffers while they are the batch data's alone and large enough; else lets go
    // of them and, for non-zero sizes, makes new ones. Main thread.
    void EnsureCanvasGeometryBuffers(CanvasBatchData& data, uint32_t vertexCount, uint32_t indexCount, int32_t channelFlags);

    void FillElementsJob(UIFillJobData* data, unsigned rangeIndex);
    void CombineElementsJob(UIFillJobData* data);
    void SortElementsJob(UISortJobData* data);
    void GenerateBatchesJob(UIGenerateJobData* data);
    void WriteCanvasGeometryJob(UIGeometryJobData* data);
}
