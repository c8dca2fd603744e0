#pragma once
// The trails of one system for one camera pass: a job writing every trail (per-particle mode) or
// ribbon (ribbon mode) of the system into its range of the pass's vertex chunk, as one
// non-indexed triangle strip whose trails are joined by repeated vertices. The set-up
// (ParticleSystemGeometryJob::ScheduleAll) binds one record per system with an enabled trail
// module and live particles, after the particle records of the same batch; the job runs on a
// worker and reads the particles through a counted reference on their buffer.
//
//   Bind, GetVertexCount ... the set-up's record and the vertices it reserves
//   Run .................... the job of one record
//   Generate ............... per-particle trails, or ribbons (ParticleRibbonGeometry.cpp)

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
class ParticleSystemModules;
class ParticleSystemRenderer;
struct LineBuilderPoints;
struct ParticleGeometryConstants;
struct DynamicGeometryJobData;

// The trail vertices: position, colour, uv (channel mask 25, 24 bytes); with normal and tangent
// (mask 31, 52 bytes).
constexpr uint32_t kTrailVertexStride = 24;
constexpr uint32_t kTrailVertexLitStride = 52;
constexpr uint32_t kParticleTrailChannelMask = 25;
constexpr uint32_t kParticleTrailLitChannelMask = 31;

struct alignas(16) ParticleTrailGeometryJob
{
    MemLabelId label = kMemParticles;
    // One counted reference while set.
    ParticleBuffer* buffer = nullptr;
    ParticleSystemModules* modules = nullptr;
    // Simulation space (world space for world trails) to camera space.
    Matrix4x4f trailView = Matrix4x4f::identity;
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    // The simulation frame's local-to-world matrix.
    Matrix4x4f systemLocalToWorld = Matrix4x4f::identity;
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    // The trail module's shadow bias in a shadow-caster pass, else 0.
    float shadowBias = 0.0f;
    bool meshMode = false;
    // Per-particle points kept in world space while the system simulates in another.
    bool worldTrails = false;

    // The record of the system's trails for the pass's constants (no buffer, and no reference,
    // without a system or renderer). Main thread, after the system's jobs are synced.
    static void Bind(ParticleTrailGeometryJob& job, ParticleSystem* system, const ParticleSystemRenderer* renderer, const ParticleGeometryConstants& constants,
                     bool shadowPass);
    // The vertices the trails of the record's system take: the count the update kept (per
    // particle), or 2n + 2 min(n, R) (+ 2 min(n, R) attached to the origin) doubled with split
    // ribbons. 0 without a buffer or an enabled module; at most INT32_MAX.
    static uint32_t GetVertexCount(const ParticleTrailGeometryJob& job);
    static uint32_t GetVertexStride(const ParticleTrailGeometryJob& job);

    // The job of one record of the pass's batch: its trails into the record's vertices, then
    // the buffer reference back.
    static void Run(ParticleTrailGeometryJob& job, const DynamicGeometryJobData& record);
    // Writes the trails into vertexOut, never more than reservedVertexCount vertices: exactly
    // that many in per-particle mode and for ribbons without cuts.
    static void Generate(ParticleTrailGeometryJob& job, uint8_t* vertexOut, uint32_t reservedVertexCount);
    static void GenerateRibbons(ParticleTrailGeometryJob& job, uint8_t* vertexOut, uint32_t reservedVertexCount);
    // Gives back the buffer reference: the last holder frees the buffer and its modules.
    static void Release(ParticleTrailGeometryJob& job);
};

// What one particle brings to the points of its trail.
struct TrailParticleValues
{
    float widthFactor;
    float widthRandom; // [0, 1]
    float colorRandom; // [0, 1]
    ColorRGBA32 color;
};

// Particle i's values: its size measure times the emitter scale factor S, its colour (white
// unless inherited, through the colour modules) times the trail's colour over lifetime.
void ComputeTrailParticleValues(TrailParticleValues& values, const ParticleBuffer& particles, size_t i, const ParticleTrailGeometryJob& job, float S);

// The vertices of point k of the prepared trail (2, or 3 at its ends, where the strip's first
// and last vertices are doubled), with the v = 1 edge on the +normal side; out advances.
void WriteTrailPointVertices(int32_t k, uint8_t*& out, const Matrix4x4f& cameraToWorld, const LineBuilderPoints& builder, float width, float u,
                             ColorRGBA32 color);
void WriteTrailPointVerticesLit(int32_t k, uint8_t*& out, const Matrix4x4f& cameraToWorld, const LineBuilderPoints& builder, float width, float u,
                                ColorRGBA32 color);
