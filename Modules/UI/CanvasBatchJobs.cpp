/*
 * Turns a canvas's render slots into batches and vertex data through jobs that share one
 * UIBatchJobContext. ScheduleCanvasBatchBuild allocates the blocks on the calling thread and hands
 * them over. The elements then move from the fill array to a depth-sorted copy, and from there to
 * the geometry items. Each stage frees its own job data and the array it has used up, while the
 * context and the items stay for the geometry job. When an array cannot be allocated midway, the
 * stage releases the geometry references and sets elementCount to 0, so that the stages after it
 * find nothing to do.
 */
#include "Modules/UI/CanvasBatchJobs.h"

#include "Modules/UI/CanvasBatchData.h"
#include "Modules/UI/CanvasBatchElement.h"
#include "Modules/UI/CanvasBatchGenerator.h"
#include "Modules/UI/CanvasDepthSort.h"
#include "Modules/UI/CanvasGeometryBuffers.h"
#include "Modules/UI/CanvasVertexLayout.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Returns raw memory: no constructor runs, so a field must be written before it is read. A
    // count of 0 still asks for one element, which lets callers take null to mean a failed
    // allocation.
    template<class T>
    T* AllocateJobArray(size_t count)
    {
        return static_cast<T*>(AllocateLabelledAligned(std::max<size_t>(count, 1) * sizeof(T), kMemTempJobAlloc, 16, "Modules/UI/CanvasBatchJobs", __LINE__));
    }

    // Pairs with AllocateJobArray; both must name the same memory label.
    void FreeJobMemory(void* memory)
    {
        FreeLabelled(memory, kMemTempJobAlloc);
    }

    // For the failure paths only: drops the geometry references the elements hold when no later
    // stage will take them over. Entries marking a nested canvas are skipped.
    void ReleaseElementGeometry(UIBatchElement* elements, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!elements[i].nestedCanvasMarker)
                SharedObject::Release(elements[i].geometry);
    }

    // The job system passes plain void pointers, so each thunk casts back to the type that was
    // given at scheduling. The two must stay in step, as no compiler check covers them.
    void FillThunk(void* data, unsigned index) { UI::FillElementsJob(static_cast<UI::UIFillJobData*>(data), index); }
    void CombineThunk(void* data) { UI::CombineElementsJob(static_cast<UI::UIFillJobData*>(data)); }
    void SortThunk(void* data) { UI::SortElementsJob(static_cast<UI::UISortJobData*>(data)); }
    void GenerateThunk(void* data) { UI::GenerateBatchesJob(static_cast<UI::UIGenerateJobData*>(data)); }
    // The device hands over the address of the job data's first member.
    void GeometryThunk(void* output) { UI::WriteCanvasGeometryJob(reinterpret_cast<UI::UIGeometryJobData*>(output)); }
    static_assert(offsetof(UI::UIGeometryJobData, output) == 0, "the device's write addresses start the job data");
}

namespace UI
{
    // With 100000 slots and 4 workers the limits are 10, 98 and 16, so 10 jobs run; with 5000
    // slots the slot limit of 5 wins.
    int ComputeFillJobCount(int slotCount, int workerCount)
    {
        if (workerCount <= 0 || slotCount <= 0)
            return 1;
        const int bySlots = (slotCount + kFillSlotsPerJob - 1) / kFillSlotsPerJob;
        // The cap is also the size of UIFillJobData::ranges, so raising one means raising the
        // other.
        return std::min({ 2 * workerCount + 2, bySlots, kMaxFillJobs });
    }

    // Reads the bounds and element count that CombineElementsJob stored, so it only has meaning
    // after the fill stage.
    int ComputeSortCellSize(const UIBatchJobContext& context, float bucketFactor, int minimumCellSize)
    {
        const Vector3f& min = context.boundsMin;
        const Vector3f& max = context.boundsMax;
        // Empty means a corner still has its reset value: the minimum at plus infinity or the
        // maximum at minus infinity on all three axes.
        const bool empty = (std::isinf(min.x) && min.x > 0 && std::isinf(min.y) && min.y > 0 && std::isinf(min.z) && min.z > 0) ||
                           (std::isinf(max.x) && max.x < 0 && std::isinf(max.y) && max.y < 0 && std::isinf(max.z) && max.z < 0);
        int b = 120;
        if (context.elementCount != 0 && !empty)
        {
            // Bounds of 1920 x 1080 with factor 0.1 give 192, which then beats the default minimum
            // of 120.
            const float side = std::fabs(std::max(max.x - min.x, max.y - min.y)) * bucketFactor;
            // NaN and anything past the int range end at the cap.
            b = side < 2147483520.0f ? int(side) : 2147483520;
        }
        // The final 1 keeps the cell size positive even when the side and the minimum are both 0.
        return std::max(std::max(minimumCellSize, b), 1);
    }

    void EnsureCanvasGeometryBuffers(CanvasBatchData& data, uint32_t vertexCount, uint32_t indexCount, int32_t channelFlags)
    {
        // Set before any return, because buffers that are kept may now hold a different vertex
        // layout.
        data.vertexChannelMask = GetCanvasVertexChannelMask(channelFlags);
        // Computed in 64 bits so that a product past 32 bits is seen by the UINT32_MAX test below
        // instead of wrapping to a small size.
        const uint64_t vertexBytes = uint64_t(GetCanvasVertexStride(channelFlags)) * vertexCount;
        const uint64_t indexBytes = uint64_t(2) * indexCount;
        if (data.geometryBuffers != nullptr)
        {
            CanvasGeometryBuffers* buffers = data.geometryBuffers;
            // A reference count above 1 means someone else still uses these buffers, so their
            // contents must not be overwritten however large they are.
            if (buffers->GetRefCount() == 1 && buffers->GetVertexBytes() >= vertexBytes && buffers->GetIndexBytes() >= indexBytes &&
                buffers->GetVertexBuffer() != nullptr && buffers->GetIndexBuffer() != nullptr)
                return;
            SharedObject::Release(data.geometryBuffers);
        }
        if ((vertexBytes == 0 && indexBytes == 0) || vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX || !IsGfxDeviceValid())
            return;
        data.geometryBuffers = TRELM_NEW(CanvasGeometryBuffers, kMemGfxDevice)(GetGfxDevice(), uint32_t(vertexBytes), uint32_t(indexBytes));
    }

    void ScheduleCanvasBatchBuild(CanvasBatchData& data, int slotCount, const CanvasRenderSlot* slots, uint32_t vertexTotal, uint32_t indexTotal,
                                  const UIBatchRebuildSettings& settings)
    {
        // Both waits come before anything is reset: the previous chain writes to these batches and
        // buffers, and would otherwise race with the clearing below.
        CompleteCanvasGeometryJob(data);
        SyncFence(data.batchJobFence);
        data.batches.clear();
        data.subBatchesInUse = 0;
        // An inverted infinite box is the neutral start for UniteBounds: the first box added
        // replaces it whole. It also stays as the result when nothing is scheduled.
        data.boundsMin = Vector3f::infinity;
        data.boundsMax = -Vector3f::infinity;
        EnsureCanvasGeometryBuffers(data, vertexTotal, indexTotal, settings.channelFlags);
        if (slotCount <= 0 || vertexTotal == 0 || indexTotal == 0 || data.geometryBuffers == nullptr)
            return;

        UIBatchJobContext* context = AllocateJobArray<UIBatchJobContext>(1);
        // Room for the maximum number of submeshes per slot gives each fill range an output area
        // of its own, so the parallel jobs need no locking.
        UIBatchElement* elements = AllocateJobArray<UIBatchElement>(size_t(slotCount) * kMaxCanvasSubMeshes);
        UIFillJobData* fill = AllocateJobArray<UIFillJobData>(1);
        UISortJobData* sort = AllocateJobArray<UISortJobData>(1);
        UIGenerateJobData* generate = AllocateJobArray<UIGenerateJobData>(1);
        UIGeometryJobData* geometry = AllocateJobArray<UIGeometryJobData>(1);
        // All or nothing: no job has been scheduled yet, so this thread still owns the six blocks
        // and must free them itself.
        if (context == nullptr || elements == nullptr || fill == nullptr || sort == nullptr || generate == nullptr || geometry == nullptr)
        {
            for (void* block : { static_cast<void*>(context), static_cast<void*>(elements), static_cast<void*>(fill), static_cast<void*>(sort),
                                 static_cast<void*>(generate), static_cast<void*>(geometry) })
                FreeJobMemory(block);
            return;
        }
        *context = UIBatchJobContext{ 0, 0, 0, elements, nullptr, nullptr, Vector3f::infinity, -Vector3f::infinity };

        const int jobs = ComputeFillJobCount(slotCount, GetJobQueueThreadCount());
        // Rounded up, so there are never more ranges than jobs. 1025 slots in 2 jobs give 513 and
        // 512.
        const int perJob = (slotCount + jobs - 1) / jobs;
        fill->rangeCount = 0;
        for (int start = 0; start < slotCount; start += perJob)
            fill->ranges[fill->rangeCount++] = UIFillRange{ start, std::min(perJob, slotCount - start), 0, 0, 0, Vector3f::infinity, -Vector3f::infinity };
        fill->cullEmptyRects = settings.cullEmptyRects;
        fill->context = context;
        fill->slots = slots;
        *sort = UISortJobData{ context, settings.bucketFactor, settings.minimumCellSize };
        // Read once here so that the batch job and the geometry job work with the same colour
        // space.
        const bool linear = GetActiveColorSpace() == ColorSpace::Linear;
        *generate = UIGenerateJobData{ context, &data, linear };

        // Only the last fence is kept in the batch data; waiting for it covers the fill and sort
        // stages through their dependencies.
        JobFence filled;
        ScheduleJobForEach(filled, &FillThunk, fill, fill->rangeCount, &CombineThunk);
        JobFence sorted;
        ScheduleJobDepends(sorted, &SortThunk, sort, filled);
        ScheduleJobDepends(data.batchJobFence, &GenerateThunk, generate, sorted);

        GfxDevice& device = GetGfxDevice();
        // The geometry job data built next copies batchJobFence, so this has to follow the
        // scheduling of the generate job.
        const uint32_t stride = GetCanvasVertexStride(settings.channelFlags);
        *geometry = UIGeometryJobData{ GeometryJobData(), data.batchJobFence, context, linear, settings.channelFlags, stride };
        GeometryJobInstruction instruction;
        instruction.slot = device.AllocateGeometryJobIndex();
        instruction.output = &geometry->output;
        instruction.vertexBuffer = data.geometryBuffers->GetVertexBuffer();
        // The sizes come from this build's totals, not from the buffers' capacity, which may be
        // larger when old buffers were kept.
        instruction.vertexSize = stride * vertexTotal;
        instruction.indexBuffer = data.geometryBuffers->GetIndexBuffer();
        instruction.indexSize = 2 * indexTotal;
        data.geometryJob = instruction.slot;
        // Slot numbers are reused, so the round is stored with the slot to tell this job from a
        // later one with the same number.
        data.geometryJobRound = GetGeometryJobTasks().GetNumberingRound();
        device.ScheduleGeometryJobs(&GeometryThunk, &instruction, 1);
    }

    // Writes only to its own range and its own part of the element array. Visible elements are
    // packed at the front of that part, leaving a gap behind them for CombineElementsJob to close.
    void FillElementsJob(UIFillJobData* data, unsigned rangeIndex)
    {
        UIFillRange& range = data->ranges[rangeIndex];
        UIBatchElement* out = data->context->elements + size_t(range.start) * kMaxCanvasSubMeshes;
        int32_t visible = 0;
        for (int32_t i = range.start; i < range.start + range.count; ++i)
        {
            const CanvasRenderSlot& slot = data->slots[i];
            // A slot without materials still gives one element.
            const int subMeshes = std::clamp(slot.materialCount, 1, kMaxCanvasSubMeshes);
            for (int k = 0; k < subMeshes; ++k)
            {
                // An invisible element does not advance the count, so the next one is built over
                // it.
                UIBatchElement& element = out[visible];
                BuildBatchElement(element, slot, k, data->cullEmptyRects);
                if (!element.visible)
                    continue;
                // Numbered within the range for now; CombineElementsJob renumbers across all
                // ranges.
                element.elementIndex = visible++;
                range.vertexTotal += element.subMesh.vertexCount;
                range.indexTotal += element.subMesh.indexCount;
                UniteBounds(range.boundsMin, range.boundsMax, element.canvasBoundsMin, element.canvasBoundsMax);
            }
        }
        range.visibleCount = visible;
    }

    // Runs once after the ranges are finished, which makes it the last user of the fill data and
    // the one to free it.
    void CombineElementsJob(UIFillJobData* data)
    {
        UIBatchJobContext& context = *data->context;
        int32_t count = 0;
        for (int r = 0; r < data->rangeCount; ++r)
        {
            const UIFillRange& range = data->ranges[r];
            // Source and target can overlap, hence memmove. Going through the ranges in ascending
            // order keeps the target at or before the source, so no unread element is overwritten.
            // If range 0 has 300 visible elements and range 1 starts at slot 1000, its elements
            // move from 8000 to 300.
            std::memmove(static_cast<void*>(context.elements + count), context.elements + size_t(range.start) * kMaxCanvasSubMeshes,
                         size_t(range.visibleCount) * sizeof(UIBatchElement));
            count += range.visibleCount;
            context.vertexTotal += range.vertexTotal;
            context.indexTotal += range.indexTotal;
            // A range without vertices adds nothing to the canvas bounds.
            if (range.vertexTotal != 0)
                UniteBounds(context.boundsMin, context.boundsMax, range.boundsMin, range.boundsMax);
        }
        for (int32_t i = 0; i < count; ++i)
            context.elements[i].elementIndex = i;
        context.elementCount = count;
        FreeJobMemory(data);
    }

    void SortElementsJob(UISortJobData* data)
    {
        UIBatchJobContext& context = *data->context;
        // The sort writes to a second array; from here the sorted copies carry the geometry
        // references.
        context.sorted = AllocateJobArray<UIBatchElement>(size_t(context.elementCount));
        if (context.sorted == nullptr)
        {
            ReleaseElementGeometry(context.elements, context.elementCount);
            context.elementCount = 0;
        }
        else
            SortElementsByDepth(context.elements, context.elementCount, context.sorted, ComputeSortCellSize(context, data->bucketFactor, data->minimumCellSize));
        // Frees the array only: the references were either released above or passed on with the
        // copies.
        FreeJobMemory(context.elements);
        context.elements = nullptr;
        FreeJobMemory(data);
    }

    void GenerateBatchesJob(UIGenerateJobData* data)
    {
        UIBatchJobContext& context = *data->context;
        // One item per element, kept in the context for the geometry job to read.
        context.items = AllocateJobArray<UIGeometryItem>(size_t(context.elementCount));
        if (context.items == nullptr)
        {
            // If the sort stage failed, elementCount is already 0 and the null array is not
            // touched.
            ReleaseElementGeometry(context.sorted, context.elementCount);
            context.elementCount = 0;
        }
        else if (context.sorted != nullptr)
            GenerateBatches(*data->batchData, context.sorted, context.items, context.elementCount, data->linearColors);
        FreeJobMemory(context.sorted);
        context.sorted = nullptr;
        FreeJobMemory(data);
    }
}
