/*
 * Turns a sub-batch into the device's draw range and tears down what a canvas build leaves behind.
 * Teardown has a fixed order: the batch job fence first, then the geometry job, then the sheets,
 * lists and buffers, so nothing is released while a job may still use it. The destructor takes the
 * same path.
 */
#include "Modules/UI/CanvasBatchData.h"

#include "Modules/UI/CanvasGeometryBuffers.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

DrawBuffersRange UISubBatch::GetDrawRange() const
{
    DrawBuffersRange range;
    range.topology = topology;
    range.firstIndexByte = firstIndexByte;
    range.indexCount = indexCount;
    range.baseVertex = int32_t(baseVertex);
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    return range;
}

CanvasBatchData::~CanvasBatchData()
{
    UI::ClearCanvasBatchData(*this);
}

namespace UI
{
    void CompleteCanvasGeometryJob(CanvasBatchData& data)
    {
        if (data.geometryJob < 0)
            return;
        if (IsGfxDeviceValid() && data.geometryJobRound == GetGeometryJobTasks().GetNumberingRound())
            GetGfxDevice().EndGeometryJob(data.geometryJob);
        // Reset even when the wait was skipped, so a later call returns at the first test.
        data.geometryJob = -1;
    }

    void ClearCanvasBatchData(CanvasBatchData& data)
    {
        SyncFence(data.batchJobFence);
        CompleteCanvasGeometryJob(data);
        for (UISubBatch& subBatch : data.subBatches)
            SharedObject::Release(subBatch.sheet);
        data.subBatches.clear_dealloc();
        data.batches.clear_dealloc();
        data.subBatchesInUse = 0;
        // The inverted box stands for empty bounds: the first element's min and max replace both
        // corners.
        data.boundsMin = Vector3f::infinity;
        data.boundsMax = -Vector3f::infinity;
        SharedObject::Release(data.geometryBuffers);
    }
}
