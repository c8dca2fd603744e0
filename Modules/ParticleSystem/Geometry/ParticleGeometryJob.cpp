/*
 * Gathers the particles, meshes and trails of one pass's renderers into a batch of records that
 * the graphics device runs as a geometry job, with instanced mesh renderers filling buffers of
 * their own. ScheduleAll sizes the records, lays out their byte offsets, stores those in each
 * renderer's draw data and schedules the batch. The device then calls Run for a record, which goes
 * through Generate to the vertex writers and releases the job. A scheduled job holds a reference
 * to its particle buffer, which Run, RunInstanced or the drop path gives back.
 */
#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleBillboards.h"
#include "Modules/ParticleSystem/Geometry/ParticleBufferPool.h"
#include "Modules/ParticleSystem/Geometry/ParticleDrawOrder.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshGeometry.h"
#include "Modules/ParticleSystem/Geometry/ParticleTrailGeometryJob.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include <algorithm>
#include <new>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/ParticleSystemGeometryJob"

namespace
{
    // Before a batch's records: where its jobs lie. The device hands the job function the
    // records' address, which the geometry-job service reads first. Records from trailFirst on
    // are the systems' trails, written into the same vertex chunk after the particles (a pass
    // has one chunk of the shared dynamic buffer per kind).
    struct alignas(16) BatchHeader
    {
        ParticleSystemGeometryJob* jobs;
        ParticleTrailGeometryJob* trails;
        int32_t capacity;
        int32_t trailFirst;
    };

    // Works only on the address of the first record, since the header lies directly before it; the
    // address of a later record would land inside the records.
    BatchHeader& HeaderOf(void* records)
    {
        return *reinterpret_cast<BatchHeader*>(static_cast<uint8_t*>(records) - sizeof(BatchHeader));
    }

    // Divides instead of masking, because vertex strides need not be powers of two: 100 aligned to
    // 48 gives 144. The alignment must not be zero.
    size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

    // Records for capacity particle jobs and trailCapacity trail jobs after the header, and the
    // jobs, one allocation of the job label.
    DynamicGeometryJobData* AllocateBatch(int capacity, int trailCapacity)
    {
        // The block holds the header, the records, the particle jobs and the trail jobs in that
        // order. The first two arrays are padded to 16 bytes so that the next one starts aligned,
        // and a single free in FreeBatch returns everything.
        const int recordCount = capacity + trailCapacity;
        const size_t recordsBytes = AlignUp(sizeof(DynamicGeometryJobData) * size_t(recordCount), 16);
        const size_t jobsBytes = AlignUp(sizeof(ParticleSystemGeometryJob) * size_t(capacity), 16);
        const size_t bytes = sizeof(BatchHeader) + recordsBytes + jobsBytes + sizeof(ParticleTrailGeometryJob) * size_t(trailCapacity);
        uint8_t* memory = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
        auto* records = reinterpret_cast<DynamicGeometryJobData*>(memory + sizeof(BatchHeader));
        uint8_t* jobs = memory + sizeof(BatchHeader) + recordsBytes;
        // trailFirst starts at the record count, so no index counts as a trail until ScheduleAll
        // knows where the trails begin.
        BatchHeader& header = *new (memory) BatchHeader{reinterpret_cast<ParticleSystemGeometryJob*>(jobs),
                                                        reinterpret_cast<ParticleTrailGeometryJob*>(jobs + jobsBytes), capacity, recordCount};
        for (int i = 0; i < recordCount; ++i)
            new (&records[i]) DynamicGeometryJobData();
        for (int i = 0; i < capacity; ++i)
            new (&header.jobs[i]) ParticleSystemGeometryJob();
        for (int i = 0; i < trailCapacity; ++i)
            new (&header.trails[i]) ParticleTrailGeometryJob();
        return records;
    }

    // The systems wait for the pass's jobs before they change their particles in place.
    void PublishFence(void*, const JobFence& fence)
    {
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->PublishGeometryFence(fence);
    }

    // A whole pool buffer for the pass's bytes of the kind, else a range of the calling thread's
    // shared dynamic buffer.
    DynamicBufferChunk TakeBuffer(GfxDevice& device, uint32_t kind, size_t bytes, uint32_t count, uint32_t elementSize)
    {
        // The pool takes a 32-bit size, so a larger request skips it and goes to the shared
        // dynamic buffer, as does a request the pool cannot serve.
        const GeometryBufferHandle pooled = bytes <= UINT32_MAX ? GetParticleBufferPool().Acquire(device, kind, uint32_t(bytes)) : GeometryBufferHandle();
        if (pooled.valid == 0)
            return GetDynamicBufferForTopology(device, kind, count, elementSize);
        DynamicBufferChunk chunk;
        chunk.buffer = pooled.buffer;
        chunk.isStandalone = 1;
        chunk.kind = kind;
        return chunk;
    }

    // An instanced renderer's record on its own: the header first, whose memory pointer the
    // device fills and whose address it hands the job.
    struct alignas(16) InstancedJobHeader
    {
        // Must stay the first field: the device gets this field's address, and RunInstanced casts
        // it back to the whole header.
        void* memory;
        ParticleSystemGeometryJob* job;
    };

    InstancedJobHeader* NewInstancedJob()
    {
        uint8_t* block = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(InstancedJobHeader) + sizeof(ParticleSystemGeometryJob), 16));
        auto* job = new (block + sizeof(InstancedJobHeader)) ParticleSystemGeometryJob();
        return new (block) InstancedJobHeader{nullptr, job};
    }

    // Release gives back the buffer reference taken when the renderer was queued, so it has to run
    // before the job is destroyed. Job and header share one block, and one free ends both.
    void FreeInstancedJob(InstancedJobHeader* header)
    {
        ParticleSystemGeometryJob::Release(*header->job);
        header->job->~ParticleSystemGeometryJob();
        TRELM_FREE(kMemTempJobAlloc, header);
    }

    ParticleSystem* FindSystem(ParticleSystemRenderer& renderer)
    {
        GameObject* gameObject = renderer.GetGameObjectPtr();
        return gameObject != nullptr ? static_cast<ParticleSystem*>(gameObject->FindComponentByTypeIndex(ParticleSystem::GetTypeStatic())) : nullptr;
    }
}

void ParticleGeometryScratch::Allocate(ParticleGeometryScratch& scratch, size_t count, bool needFrames, bool needOrder)
{
    // At least four entries are allocated even for no particles, while scratch.count stays 0 then.
    // Five particles give m = 8, with colours at byte 0, frames at 32 and the order at 64. A
    // multiple of four 4-byte values keeps each array on a 16-byte boundary.
    const size_t m = AlignUp(std::max<size_t>(count, 1), 4);
    const size_t bytes = m * (sizeof(uint32_t) + (needFrames ? sizeof(float) : 0) + (needOrder ? sizeof(ParticleSortEntry) : 0));
    uint8_t* memory = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
    scratch.count = AlignUp(count, 4);
    scratch.colors = reinterpret_cast<uint32_t*>(memory);
    memory += m * sizeof(uint32_t);
    scratch.frames = needFrames ? reinterpret_cast<float*>(memory) : nullptr;
    memory += needFrames ? m * sizeof(float) : 0;
    scratch.order = needOrder ? reinterpret_cast<ParticleSortEntry*>(memory) : nullptr;
}

void ParticleGeometryScratch::Free(ParticleGeometryScratch& scratch)
{
    // The colours start the block, so freeing them frees the frames and the order as well.
    TRELM_FREE(kMemTempJobAlloc, scratch.colors);
    scratch = ParticleGeometryScratch();
}

// Two triangles per quad over four consecutive vertices: quad 1 gives 4, 5, 6 and 4, 6, 7. The
// last index, 4 * k + 3, fits 16 bits up to 16384 quads, and a larger count would wrap around.
void WriteParticleQuadIndices(uint16_t* indices, uint32_t quadCount)
{
    for (uint32_t k = 0; k < quadCount; ++k)
    {
        const uint16_t v = uint16_t(4 * k);
        const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)};
        std::copy(quad, quad + 6, indices + 6 * size_t(k));
    }
}

// Takes no reference: whoever keeps the job for scheduling adds one to the buffer, and a job that
// is only bound must be reset by assignment instead of going through Release. The sprite pointer
// is overwritten without a free, so sprites have to be freed before a job is bound again.
// Constants and settings are left alone.
void ParticleSystemGeometryJob::Bind(ParticleSystemGeometryJob& job, ParticleSystem* system)
{
    ParticleMeshSet::Release(job.meshSet);
    job.instanced = 0;
    job.buffer = nullptr;
    job.modules = nullptr;
    job.sprites = nullptr;
    job.spriteCount = 0;
    if (system == nullptr)
        return;
    job.label = system->GetMemoryLabel();
    job.buffer = &system->GetParticles();
    job.modules = &system->GetModules();
}

// Gives the job its own copy of the sprite rectangles, which it keeps until Release. Without an
// enabled sheet in sprite mode, or with an empty list, the job ends up with a null pointer and a
// count of 0.
void ParticleSystemGeometryJob::CopySprites(ParticleSystemGeometryJob& job, const UVModule& sheet)
{
    FreeSprites(job);
    if (!sheet.enabled || sheet.mode != kUVModeSprites || sheet.spriteUVs.empty())
        return;
    const size_t bytes = sheet.spriteUVs.size() * sizeof(SpriteUVEntry);
    job.sprites = static_cast<SpriteUVEntry*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
    std::copy(sheet.spriteUVs.begin(), sheet.spriteUVs.end(), job.sprites);
    job.spriteCount = uint32_t(sheet.spriteUVs.size());
}

void ParticleSystemGeometryJob::FreeSprites(ParticleSystemGeometryJob& job)
{
    if (job.sprites != nullptr)
        TRELM_FREE(kMemTempJobAlloc, job.sprites);
    job.sprites = nullptr;
    job.spriteCount = 0;
}

// Gives back what a scheduled job holds: sprites, meshes and one buffer reference. The pointers
// are cleared, so a second call does nothing more, and a job that was never bound, such as the one
// beside the quad index record, passes through.
void ParticleSystemGeometryJob::Release(ParticleSystemGeometryJob& job)
{
    FreeSprites(job);
    ParticleMeshSet::Release(job.meshSet);
    if (job.buffer == nullptr)
        return;
    ParticleBuffer::Release(job.buffer);
    job.buffer = nullptr;
    job.modules = nullptr;
}

void ParticleSystemGeometryJob::Generate(ParticleSystemGeometryJob& job, void* vertices, void* indices)
{
    const ParticleBuffer& buffer = *job.buffer;
    ParticleGeometryScratch scratch;
    const uint16_t sort = job.settings.sortMode;
    const bool sheet = job.modules != nullptr && job.modules->uv.enabled;
    // Frames are allocated only for an enabled sheet and the order only for the sorted modes. The
    // range test relies on the sort modes from distance to youngest being consecutive values.
    ParticleGeometryScratch::Allocate(scratch, buffer.GetParticleCount(), sheet, sort >= kParticleSortByDistance && sort <= kParticleSortYoungestInFront);
    if (sheet)
        job.modules->uv.UpdateSheetPositions(buffer, scratch.frames, job.meshSet.meshCount);
    PrepareParticles(scratch, buffer, job.constants, job.settings);
    // A mesh set selects the mesh writer, which receives null indices when the job is instanced.
    // Billboards get no index pointer because they draw with the shared quad indices.
    if (job.meshSet.meshCount > 0)
        GenerateMeshParticleGeometry(job, scratch, static_cast<uint8_t*>(vertices), static_cast<uint8_t*>(indices));
    else
        GenerateBillboards(job, scratch, static_cast<uint8_t*>(vertices));
    ParticleGeometryScratch::Free(scratch);
}

// One batch mixes three kinds of record, told apart by index and pointers: trails from trailFirst
// on, particle jobs with vertex memory and a bound buffer, and the quad index record, which has
// indices but no vertices.
void ParticleSystemGeometryJob::Run(void* batch, unsigned index)
{
    const DynamicGeometryJobData& record = static_cast<DynamicGeometryJobData*>(batch)[index];
    BatchHeader& header = HeaderOf(batch);
    if (int32_t(index) >= header.trailFirst)
    {
        ParticleTrailGeometryJob::Run(header.trails[int32_t(index) - header.trailFirst], record);
        return;
    }
    ParticleSystemGeometryJob& job = header.jobs[index];
    if (record.vertices != nullptr && job.buffer != nullptr)
        Generate(job, record.vertices, record.indices);
    else if (record.vertices == nullptr && record.indices != nullptr)
        WriteParticleQuadIndices(static_cast<uint16_t*>(record.indices), record.indexCount / 6);
    // Runs even when the device supplied no memory and nothing was written, so that the buffer
    // reference is given back in that case too.
    Release(job);
}

// The device has stored the buffer's memory in the header by now, and null means there is nothing
// to fill. The header is freed on either path, so it must not be touched once this has run.
void ParticleSystemGeometryJob::RunInstanced(void* memoryField)
{
    auto* header = static_cast<InstancedJobHeader*>(memoryField);
    ParticleSystemGeometryJob& job = *header->job;
    if (header->memory != nullptr && job.buffer != nullptr)
        Generate(job, header->memory, nullptr);
    FreeInstancedJob(header);
}

// Frees the memory alone. References held by the jobs must already have been given back, by Run
// for a scheduled batch or by the drop path in ScheduleAll.
void ParticleSystemGeometryJob::FreeBatch(void* batch)
{
    TRELM_FREE(kMemTempJobAlloc, &HeaderOf(batch));
}

void ParticleSystemGeometryJob::ScheduleAll(ParticleSystemRenderer* const* renderers, int count, const ParticleRenderPassContext& pass)
{
    if (count <= 0)
        return;
    // One particle slot more than there are renderers, for the quad index record. A renderer has
    // at most one trail, so count trail slots are enough.
    DynamicGeometryJobData* records = AllocateBatch(count + 1, count);
    BatchHeader& header = HeaderOf(records);
    ParticleSystemGeometryJob* jobs = header.jobs;
    // Trail records wait here until the particle records' count is known.
    dynamic_array<DynamicGeometryJobData> trailRecords(kMemTempAlloc);
    trailRecords.reserve(size_t(count));
    dynamic_array<ParticleRendererDrawData*> drawn(kMemTempAlloc);
    dynamic_array<ParticleRendererDrawData*> trailDrawn(kMemTempAlloc);
    drawn.reserve(size_t(count));
    // Instanced renderers: their records, draw data and instance buffers.
    struct Instanced
    {
        InstancedJobHeader* header;
        ParticleRendererDrawData* draw;
        ComputeBuffer* buffer;
        uint32_t bytes;
    };
    dynamic_array<Instanced> instanced(kMemTempAlloc);
    // Counts the slots in use. A renderer that draws nothing leaves it unchanged and the next one
    // takes the same slot, so each skip after Bind has to reset the job it used.
    int written = 0;
    size_t vertexBytes = 0;
    size_t indexBytes = 0;
    uint32_t largestRounded = 0;
    // Starts at 1 so that the rounding division for the vertex buffer cannot divide by zero.
    uint32_t largestStride = 1;
    // Stand in for a job's own constants and settings when a renderer draws only trails, which
    // still need the constants.
    ParticleGeometryConstants constants;
    ParticleRendererSettings settingsCopy;
    for (int r = 0; r < count; ++r)
    {
        ParticleSystemRenderer& renderer = *renderers[r];
        ParticleRendererDrawData& draw = renderer.GetWritableDrawData();
        // A fill of an earlier pass may still be pending: the renderer ends it before it frees
        // the buffer the fill copies into.
        const int32_t pendingFill = draw.instanceFillJob;
        const uint32_t pendingRound = draw.instanceFillRound;
        // Clears the results of the previous pass first, so a renderer skipped further down keeps
        // no old counts, offsets or job slots.
        draw = ParticleRendererDrawData();
        draw.instanceFillJob = pendingFill;
        draw.instanceFillRound = pendingRound;
        ParticleSystem* system = FindSystem(renderer);
        // Has to come before the particle count is read, because every size and offset below is
        // derived from that count.
        if (system != nullptr)
            system->SyncJobs(false);
        const size_t n = system != nullptr ? system->GetParticles().GetParticleCount() : 0;
        draw.particleCount = uint32_t(n);
        // A hash of 0 marks a layout not built yet; it is built even without particles, since
        // stride and format are copied to the draw data next.
        if (n > 0 || renderer.GetSettings().layout.hash == 0)
            renderer.UpdateVertexLayout(false);
        const ParticleRendererSettings& settings = renderer.GetSettings();
        draw.vertexStride = settings.layout.stride;
        draw.format = settings.layout.format;
        const TrailModule* trail = system != nullptr ? &system->GetModules().trail : nullptr;
        renderer.GetWritableSettings().layout.trailLighting = trail != nullptr && trail->enabled && trail->generateLightingData ? -1 : 0;
        // Past this point the system and its trail module are known to exist, because without a
        // system n is 0.
        if (n == 0)
            continue;
        // A stored mode past None draws no particles, but the trails of any mode are drawn; a
        // mesh renderer without a usable first mesh draws nothing.
        const bool meshMode = settings.renderMode == kParticleRenderMesh;
        if (meshMode && settings.layout.stride == 0)
            continue;
        const bool billboards = settings.IsBillboardMode() && settings.layout.stride != 0;
        const bool writes = billboards || meshMode;
        const bool instancing = meshMode && renderer.CanUseMeshInstancing();
        // The material's shader decides, and may have changed since the layout was built.
        if (meshMode && (instancing ? 1 : 0) != settings.layout.meshInstanced)
        {
            renderer.UpdateVertexLayout(true);
            draw.vertexStride = settings.layout.stride;
            draw.format = settings.layout.format;
        }
        // An instanced job lives in its own block and takes no batch slot. Instancing implies mesh
        // mode and so writes, which means the early exit for renderers without particle output
        // cannot leave this block behind.
        InstancedJobHeader* own = instancing ? NewInstancedJob() : nullptr;
        ParticleSystemGeometryJob& job = own != nullptr ? *own->job : jobs[written];
        Bind(job, system);
        job.instanced = own != nullptr ? 1 : 0;
        job.meshSet.instanced = job.instanced;
        renderer.FillGeometryConstants(*system, pass, writes ? job.constants : constants, writes ? job.settings : settingsCopy, pass.shadowCaster);
        if (trail->enabled)
        {
            // The number of kept trail records is also the trail slot, so trailRecords, trailDrawn
            // and header.trails share one index. A trail without vertices is reset and its slot is
            // reused.
            ParticleTrailGeometryJob& trailJob = header.trails[trailRecords.size()];
            ParticleTrailGeometryJob::Bind(trailJob, system, &renderer, writes ? job.constants : constants, pass.shadowCaster);
            DynamicGeometryJobData record;
            record.vertexCount = ParticleTrailGeometryJob::GetVertexCount(trailJob);
            record.vertexStride = ParticleTrailGeometryJob::GetVertexStride(trailJob);
            record.indexStride = sizeof(uint16_t);
            draw.trailLighting = record.vertexStride == kTrailVertexLitStride ? 1 : 0;
            if (record.vertexCount != 0)
            {
                draw.trailVertexCount = record.vertexCount;
                // A second reference to the same buffer, separate from the particle job's, because
                // the two jobs are released independently.
                trailJob.buffer->AddReference();
                trailRecords.push_back(record);
                trailDrawn.push_back(&draw);
            }
            else
                trailJob = ParticleTrailGeometryJob();
        }
        if (!writes)
        {
            // Reset by assignment, not Release: no reference was taken yet, so Release would give
            // back one that belongs to someone else.
            job = ParticleSystemGeometryJob();
            continue;
        }
        if (own != nullptr)
        {
            renderer.PrepareMeshSet(job.meshSet, *system, job.constants, job.settings);
            const ParticleMeshSet& set = job.meshSet;
            ComputeBuffer* buffer = renderer.GetMeshInstanceBuffer();
            draw.meshCount = set.meshCount;
            draw.meshInstanced = 1;
            draw.meshHasColors = set.meshHasColors;
            draw.meshIndices32 = set.indexFormat == 1 ? 1 : 0;
            draw.instanceBufferID = buffer != nullptr ? buffer->GetID() : 0;
            for (int k = 0; k < set.meshCount; ++k)
                draw.meshParticleCounts[k] = set.meshes[k].particleCount;
            // Reads the four components as consecutive floats starting at x.
            std::copy(&set.uvShift.x, &set.uvShift.x + 4, draw.uvShift);
            job.buffer->AddReference();
            // Sized by the exact particle count, not the count rounded up to four that billboards
            // use.
            instanced.push_back({own, &draw, buffer, uint32_t(n * set.instanceStride)});
            continue;
        }
        DynamicGeometryJobData& record = records[written];
        record.vertexStride = settings.layout.stride;
        if (meshMode)
        {
            if (!renderer.PrepareMeshSet(job.meshSet, *system, job.constants, job.settings))
                TRELM_WARNING_OBJECT(renderer.GetInstanceID(), "Trying to render a mesh with 32 bit indices, but only 16 bit indices are supported on this platform.");
            else if (job.meshSet.vertexTotal != 0)
            {
                const ParticleMeshSet& set = job.meshSet;
                record.vertexCount = set.vertexTotal;
                record.indexCount = set.indexTotal;
                record.indexStride = set.GetIndexStride();
                // Meshes with 16-bit and 32-bit indices can share the chunk, so each start is
                // aligned to its own index size: after three 16-bit indices, 6 bytes, a 32-bit
                // mesh starts at byte 8.
                indexBytes = AlignUp(indexBytes, record.indexStride);
                draw.indexOffset = uint32_t(indexBytes);
                indexBytes += size_t(record.indexCount) * record.indexStride;
                draw.meshCount = set.meshCount;
                draw.meshVertexTotal = set.vertexTotal;
                draw.meshIndexTotal = set.indexTotal;
                draw.meshIndices32 = set.indexFormat == 1 ? 1 : 0;
            }
            // Reached when the mesh set was refused or came out empty. The meshes are released,
            // and the slot is cleared for the next renderer; the particle buffer has no reference
            // to give back yet.
            if (record.vertexCount == 0)
            {
                ParticleMeshSet::Release(job.meshSet);
                job = ParticleSystemGeometryJob();
                record = DynamicGeometryJobData();
                continue;
            }
        }
        else
        {
            // Matches the padded count of the scratch arrays: 5 particles give 8 quads and 32
            // vertices. No index count is set here, since the indices come from the shared quad
            // block.
            const uint32_t rounded = uint32_t(AlignUp(n, 4));
            record.vertexCount = 4 * rounded;
            record.indexStride = sizeof(uint16_t);
            largestRounded = std::max(largestRounded, rounded);
        }
        // Copied only once the renderer is certain to be drawn, so the skip paths above have no
        // sprites to free.
        CopySprites(job, system->GetModules().uv);
        // Each range starts at a multiple of its own stride. After 32 vertices of 24 bytes, 768 in
        // all, a renderer with a stride of 36 starts at 792.
        vertexBytes = AlignUp(vertexBytes, record.vertexStride);
        draw.vertexOffset = uint32_t(vertexBytes);
        vertexBytes += size_t(record.vertexCount) * record.vertexStride;
        job.buffer->AddReference();
        largestStride = std::max<uint32_t>(largestStride, record.vertexStride);
        drawn.push_back(&draw);
        ++written;
    }
    // Each instanced record fills its renderer's buffer through a slot of its own.
    if (!instanced.empty() && !IsGfxDeviceValid())
    {
        for (const Instanced& entry : instanced)
        {
            entry.draw->meshInstanced = 0;
            FreeInstancedJob(entry.header);
        }
        instanced.clear();
    }
    if (!instanced.empty())
    {
        GfxDevice& device = GetGfxDevice();
        dynamic_array<ComputeBufferJobInstruction> instructions(kMemTempAlloc);
        instructions.resize_initialized(instanced.size());
        const uint32_t round = GetGeometryJobTasks().GetNumberingRound();
        for (size_t i = 0; i < instanced.size(); ++i)
        {
            ComputeBufferJobInstruction& instruction = instructions[i];
            // An earlier pass's fill into the same buffer ends first: the renderer tracks one.
            ParticleRendererDrawData& draw = *instanced[i].draw;
            // A slot number is matched together with the round it was handed out in, so a number
            // kept from another round is not ended by mistake. A negative slot means no fill.
            if (draw.instanceFillJob >= 0 && draw.instanceFillRound == round)
                device.EndGeometryJob(draw.instanceFillJob);
            instruction.slot = device.AllocateGeometryJobIndex();
            // The device writes the mapped pointer here and passes this same address to
            // RunInstanced.
            instruction.memory = &instanced[i].header->memory;
            instruction.computeBuffer = instanced[i].buffer != nullptr ? instanced[i].buffer->GetGfxBuffer() : nullptr;
            instruction.size = instanced[i].bytes;
            draw.instanceFillJob = instruction.slot;
            draw.instanceFillRound = round;
        }
        device.ScheduleComputeBufferJobs(&ParticleSystemGeometryJob::RunInstanced, &PublishFence, instructions.data(), int(instructions.size()));
    }
    const int trailCount = int(trailRecords.size());
    // Undoes the batch when it cannot be scheduled: references go back, the index and trail counts
    // in the draw data become 0, and the block is freed. Captures by reference, so it sees the
    // value of written at the time of the call. Instanced jobs are not part of it, as they have
    // been scheduled or freed by then.
    auto drop = [&] {
        for (int i = 0; i < written; ++i)
            Release(jobs[i]);
        for (int i = 0; i < trailCount; ++i)
            ParticleTrailGeometryJob::Release(header.trails[i]);
        for (ParticleRendererDrawData* draw : drawn)
        {
            draw->quadBlockQuads = 0;
            draw->meshIndexTotal = 0;
        }
        for (ParticleRendererDrawData* draw : trailDrawn)
            draw->trailVertexCount = 0;
        FreeBatch(records);
    };
    if ((written == 0 && trailCount == 0) || !IsGfxDeviceValid())
        return drop();
    // The shared quad indices, after every mesh's indices.
    const uint32_t quads = std::min(largestRounded, kParticleQuadBlockQuads);
    if (quads != 0)
    {
        // Uses the extra slot. Its vertex count stays 0 and the job beside it is unbound, which is
        // how Run ends up writing indices for it.
        DynamicGeometryJobData& indexRecord = records[written];
        indexRecord.indexCount = 6 * quads;
        indexRecord.vertexStride = 1;
        indexRecord.indexStride = sizeof(uint16_t);
        indexBytes = AlignUp(indexBytes, sizeof(uint16_t));
        // Mesh renderers keep the offset of their own indices.
        for (ParticleRendererDrawData* draw : drawn)
        {
            if (draw->meshCount != 0)
                continue;
            draw->indexOffset = uint32_t(indexBytes);
            draw->quadBlockQuads = quads;
        }
        indexBytes += size_t(indexRecord.indexCount) * sizeof(uint16_t);
        ++written;
    }
    // The trails after the particles, each aligned to its stride as the device lays them out.
    header.trailFirst = written;
    for (int i = 0; i < trailCount; ++i)
    {
        records[written + i] = trailRecords[size_t(i)];
        const uint32_t stride = trailRecords[size_t(i)].vertexStride;
        vertexBytes = AlignUp(vertexBytes, stride);
        trailDrawn[size_t(i)]->trailVertexOffset = uint32_t(vertexBytes);
        vertexBytes += size_t(trailRecords[size_t(i)].vertexCount) * stride;
        largestStride = std::max(largestStride, stride);
    }
    const int total = written + trailCount;

    GfxDevice& device = GetGfxDevice();
    // The size is passed both in bytes, for the pool, and in elements of the largest stride,
    // rounded up, for the shared buffer: 1000 bytes at a stride of 48 become 21 elements.
    const DynamicBufferChunk vertices =
        TakeBuffer(device, kDynamicBufferVertices, vertexBytes, uint32_t((vertexBytes + largestStride - 1) / largestStride), largestStride);
    const DynamicBufferChunk indices = indexBytes != 0 ? TakeBuffer(device, kDynamicBufferIndices, indexBytes, uint32_t((indexBytes + 1) / 2), sizeof(uint16_t))
                                                       : DynamicBufferChunk();
    const bool ready = IsDynamicBufferChunkUsable(vertices) && (indexBytes == 0 || IsDynamicBufferChunkUsable(indices));
    // A slot is requested only when the chunks are usable, so a failed buffer does not use one up.
    const int slot = ready ? device.AllocateGeometryJobIndex() : -1;
    if (slot < 0)
        return drop();
    // From here on the records and jobs belong to the scheduled batch, which is given FreeBatch to
    // free them, so only the draw data is touched below.
    device.ScheduleDynamicGeometryJob(slot, &ParticleSystemGeometryJob::Run, &ParticleSystemGeometryJob::FreeBatch, &PublishFence, records, total, &vertices,
                                      indexBytes != 0 ? &indices : nullptr);
    // Written only after scheduling, so a dropped batch leaves no slot or chunk behind. The draws
    // share one slot and the same chunks and differ by the offsets set earlier.
    for (ParticleRendererDrawData* draw : drawn)
    {
        draw->geometryJob = slot;
        draw->vertices = vertices;
        draw->indices = indices;
    }
    for (ParticleRendererDrawData* draw : trailDrawn)
    {
        draw->trailGeometryJob = slot;
        draw->trailVertices = vertices;
    }
}
