#pragma once
// The particle geometry of one camera pass: one job per particle renderer with live particles,
// each writing its billboard quads, or its mesh copies with their indices, into ranges of the
// device's shared dynamic buffers, and one job writing the quad indices every billboard range
// draws with, all under one geometry-job slot. An instanced mesh renderer's job is a record of its
// own, on a slot of its own, writing its instance records into memory that the slot's end copies
// into the renderer's instance buffer. The set-up runs on the main thread; the jobs on workers,
// each reading the system's particles through a counted reference on its buffer.
//
//   ScheduleAll ....... the pass's set-up: layouts, constants, sizes, the batch
//   Run, FreeBatch .... the job function per record and the batch's release
//   RunInstanced ...... an instanced renderer's job, which frees its record
//   Generate .......... order and colours (ParticleDrawOrder), then the billboards or the
//                       mesh copies (ParticleMeshGeometry)

#include "Modules/ParticleSystem/Geometry/ParticleMeshSet.h"
#include "Modules/ParticleSystem/Renderer/ParticleGeometryConstants.h"
#include "Modules/ParticleSystem/Renderer/ParticleRendererSettings.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
class ParticleSystemModules;
class ParticleSystemRenderer;
struct SpriteUVEntry;
class UVModule;

// One entry of a draw order: the particle and its key.
struct ParticleSortEntry
{
    uint32_t index;
    float key;
};

// A job's per-particle arrays in one allocation (job label), each of the alive count rounded up
// to 4 entries: colours, frames (texture sheets) and the draw order (sorted renderers).
struct ParticleGeometryScratch
{
    uint32_t* colors = nullptr;
    float* frames = nullptr;
    ParticleSortEntry* order = nullptr;
    size_t count = 0;

    static void Allocate(ParticleGeometryScratch& scratch, size_t count, bool needFrames, bool needOrder);
    static void Free(ParticleGeometryScratch& scratch);
};

// The most quads one shared index block holds: 65,536 vertices, the 16-bit limit.
constexpr uint32_t kParticleQuadBlockQuads = 16384;

// One renderer's job: its snapshot of the pass and the settings, and the system's particles.
struct alignas(16) ParticleSystemGeometryJob
{
    MemLabelId label = kMemParticles;
    ParticleGeometryConstants constants;
    // No meshes: billboards. The job holds the set's references.
    ParticleMeshSet meshSet;
    // The meshes' instance records instead of copies.
    uint8_t instanced = 0;
    ParticleRendererSettings settings;
    // One counted reference while set; null for the shared quad-index record.
    ParticleBuffer* buffer = nullptr;
    ParticleSystemModules* modules = nullptr;
    // The sheet's sprite table in sprite mode, the job's own copy (the main thread rebuilds the
    // module's for the next pass while this job runs); null otherwise.
    SpriteUVEntry* sprites = nullptr;
    uint32_t spriteCount = 0;

    // The system's label, buffer and modules (null without a system); no meshes.
    static void Bind(ParticleSystemGeometryJob& job, ParticleSystem* system);
    // Schedules the pass's geometry for the renderers' systems (renderers without a system or
    // particles schedule nothing) and leaves each renderer's draw data.
    static void ScheduleAll(ParticleSystemRenderer* const* renderers, int count, const ParticleRenderPassContext& pass);
    // The job's copy of the sheet's sprite table in sprite mode (none otherwise), after the
    // renderer's constants rebuilt it; FreeSprites gives it back (Release does too).
    static void CopySprites(ParticleSystemGeometryJob& job, const UVModule& sheet);
    static void FreeSprites(ParticleSystemGeometryJob& job);
    // The job of record index of a batch: a renderer's quads, or the shared quad indices.
    static void Run(void* batch, unsigned index);
    // An instanced renderer's job: handed the address of its memory pointer (the record's
    // header), it writes the instance records there (none without memory), releases the record
    // and frees it.
    static void RunInstanced(void* memoryField);
    // Frees a batch once all its jobs are done.
    static void FreeBatch(void* batch);
    // Orders and colours the particles, then writes their quads into vertices.
    static void Generate(ParticleSystemGeometryJob& job, void* vertices, void* indices);
    // Gives back the meshes' references and the buffer reference (the last holder frees the
    // buffer and its modules) and frees the sprite table.
    static void Release(ParticleSystemGeometryJob& job);
};

// Quads first .. first + count - 1 of the shared block: 4k, 4k+1, 4k+2 and 4k, 4k+2, 4k+3.
void WriteParticleQuadIndices(uint16_t* indices, uint32_t quadCount);
