/*
 * Turns particle trails into one continuous triangle strip of view-facing line vertices. Bind
 * fills the job's record, the vertex count and stride size the reservation, and Run generates into
 * it and then releases the buffer reference. Generation sends each polyline through one
 * ParticleTrailStrip, whose scratch arrays are reused and whose cursor only moves forward through
 * the reserved range. A polyline of n points takes 2n + 2 vertices, and the counting, fitting,
 * writing and filler code all depend on that figure.
 */
#include "Modules/ParticleSystem/Geometry/ParticleTrailGeometryJob.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Geometry/ParticleTrailStrip.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/Renderer/ParticleGeometryConstants.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GeometryJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Named: the area builds in batches, where file-local names of several files meet.
namespace TrailGeometry
{
    // Works for any non-zero alignment, not only powers of two: 60 to 16 gives 75 / 16 * 16 = 64.
    size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

    // Two RGBA8 colours channel by channel, (a (b + 1)) >> 8.
    ColorRGBA32 Multiply(ColorRGBA32 a, ColorRGBA32 b)
    {
        // The + 1 makes 255 an exact identity on either side: 128 by 255 gives 128 * 256 >> 8 =
        // 128. Truncation makes the order matter slightly: 128 by 127 gives 64, 127 by 128 gives
        // 63.
        auto channel = [](uint8_t x, uint8_t y) { return uint8_t((uint32_t(x) * (uint32_t(y) + 1u)) >> 8); };
        return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
    }

    // Red sits in the lowest byte and alpha in the highest.
    ColorRGBA32 Unpack(uint32_t c) { return ColorRGBA32(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)); }

    float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
}

// ---- the set-up's record --------------------------------------------------------------------

void ParticleTrailGeometryJob::Bind(ParticleTrailGeometryJob& job, ParticleSystem* system, const ParticleSystemRenderer* renderer,
                                    const ParticleGeometryConstants& constants, bool shadowPass)
{
    // Resetting first means a null system or renderer leaves a null buffer, for which the vertex
    // count is 0 and Run writes nothing.
    job = ParticleTrailGeometryJob();
    if (system == nullptr || renderer == nullptr)
        return;
    const TrailModule& trail = system->GetModules().trail;
    const ParticleSystemTransformFrame& frame = system->GetState().frame;
    job.label = system->GetMemoryLabel();
    job.buffer = &system->GetParticles();
    job.modules = &system->GetModules();
    // Says which space the stored trail points are in. The view matrix below and the head point in
    // Generate both follow it, so the three must agree.
    job.worldTrails = trail.mode == kTrailModePerParticle && trail.StoresWorldPoints(system->GetReadOnlyState());
    job.trailView = constants.viewMatrix;
    // Points not stored in world space still need the system matrix before the view; world points
    // must not get it twice.
    if (!job.worldTrails)
        job.trailView *= constants.systemMatrix;
    job.cameraToWorld = constants.cameraToWorld;
    job.cameraToWorld.Get(3, 0) = job.cameraToWorld.Get(3, 1) = job.cameraToWorld.Get(3, 2) = 0.0f;
    job.cameraToWorld.Get(3, 3) = 1.0f;
    job.systemLocalToWorld = frame.simulationToWorld;
    job.emitterScale = frame.emitterScale;
    job.shadowBias = shadowPass ? trail.shadowBias : 0.0f;
    job.meshMode = renderer->GetSettings().renderMode == kParticleRenderMesh;
}

// Must cover what generation writes. For ribbons, 10 particles in 3 tracks make strips of 4, 3 and
// 3 points: 10 + 8 + 8 = 26 = 2 * 10 + 2 * 3. An attached ribbon has one more point, so 4 per
// track instead of 2.
uint32_t ParticleTrailGeometryJob::GetVertexCount(const ParticleTrailGeometryJob& job)
{
    if (job.buffer == nullptr || job.modules == nullptr || !job.modules->trail.enabled)
        return 0;
    const TrailModule& trail = job.modules->trail;
    if (trail.mode == kTrailModePerParticle)
        return uint32_t(std::max(job.buffer->GetTrailVertexBudget(), 0));
    const uint64_t n = job.buffer->GetParticleCount();
    const uint64_t tracks = std::min<uint64_t>(n, uint64_t(std::max(trail.ribbonCount, 1)));
    uint64_t vertices = 2 * n + (trail.attachRibbonsToTransform ? 4 : 2) * tracks;
    // Each cut between parents adds end vertices, and doubling leaves room for them without
    // counting the cuts. It is not a bound: 10 attached particles of 10 parents in one track need
    // 10 * 6 = 60 vertices against 48 reserved, and the strip then stops early.
    if (trail.splitSubEmitterRibbons)
        vertices *= 2;
    return uint32_t(std::min<uint64_t>(vertices, INT32_MAX));
}

// Reads the same flag as the strip's lit choice, so stride and written layout match. Ask before
// Release, which clears modules and so drops the answer to the unlit stride.
uint32_t ParticleTrailGeometryJob::GetVertexStride(const ParticleTrailGeometryJob& job)
{
    return job.modules != nullptr && job.modules->trail.generateLightingData ? kTrailVertexLitStride : kTrailVertexStride;
}

// ---- the job -------------------------------------------------------------------------------

void ParticleTrailGeometryJob::Run(ParticleTrailGeometryJob& job, const DynamicGeometryJobData& record)
{
    if (record.vertices != nullptr && job.buffer != nullptr)
        Generate(job, static_cast<uint8_t*>(record.vertices), record.vertexCount);
    // Runs even when no vertices were mapped, so the buffer reference is given up on either path.
    Release(job);
}

void ParticleTrailGeometryJob::Release(ParticleTrailGeometryJob& job)
{
    // The null buffer marks a released or unbound job, which makes a second call harmless.
    if (job.buffer == nullptr)
        return;
    ParticleBuffer::Release(job.buffer);
    job.buffer = nullptr;
    job.modules = nullptr;
}

// ---- per-particle values and vertices -------------------------------------------------------

void ComputeTrailParticleValues(TrailParticleValues& values, const ParticleBuffer& particles, size_t i, const ParticleTrailGeometryJob& job, float S)
{
    using namespace TrailGeometry;
    const ParticleSystemModules& modules = *job.modules;
    const TrailModule& trail = modules.trail;
    // The colour modules evaluate a record, so the particle is gathered from the buffer's streams
    // first.
    ParticleRecord record;
    particles.CopyToParticleRecords(&record, 1, i);

    // Separate axes are reduced to one width by their geometric mean: sizes 2 and 8 give 4, and in
    // mesh mode 1, 8 and 27 give 6.
    float m = 1.0f;
    if (trail.sizeAffectsWidth)
    {
        const ParticleStream3& sizes = TrailModule::GetSizes(particles);
        if (!particles.GetStreams().hasSize3D)
            m = sizes.x[i];
        else if (job.meshMode)
            m = std::cbrt(sizes.x[i] * sizes.y[i] * sizes.z[i]);
        else
            m = std::sqrt(sizes.x[i] * sizes.y[i]);
    }
    values.widthFactor = m * S;
    // The width and the two colour gradients use different salts on the one seed, so their random
    // draws are separate.
    values.widthRandom = ParticleRandom01(record.randomSeed, kTrailWidthSalt).value;

    // White leaves the lifetime colour below unchanged when the particle's colour is not
    // inherited. Otherwise colour over lifetime is applied before colour by speed.
    ColorRGBA32 base(255, 255, 255, 255);
    if (trail.inheritParticleColor)
    {
        base = Unpack(record.color);
        if (modules.color.enabled)
            modules.color.EvaluateParticleColor(record, base);
        if (modules.colorBySpeed.enabled)
            modules.colorBySpeed.ApplyToParticle(record, base);
    }
    // Normalized age: a lifetime of 4 with 1 remaining gives 0.75. A zero lifetime counts as age 0
    // to avoid the division.
    const float age = record.startLifetime == 0.0f ? 0.0f : (record.startLifetime - record.remainingLifetime) / record.startLifetime;
    const ColorRGBA32 overLifetime = trail.colorOverLifetime.Evaluate(age, ParticleRandom01(record.randomSeed, kTrailColorOverLifetimeSalt).value);
    values.color = Multiply(base, overLifetime);
    values.colorRandom = ParticleRandom01(record.randomSeed, kTrailColorOverTrailSalt).value;
}

namespace TrailGeometry
{
    // Writes one point's share of the strip: three vertices at the first and last points, two in
    // between, so 4 points give 3 + 2 + 2 + 3 = 10. The cursor is taken by reference and moves on
    // with each vertex.
    template<bool kLit>
    void WritePoint(int32_t k, uint8_t*& out, const Matrix4x4f& cameraToWorld, const LineBuilderPoints& builder, float width, float u, ColorRGBA32 color)
    {
        const int32_t last = builder.pointCount - 1;
        const Vector4f& q = builder.positions[k];
        const float half = width * 0.5f;
        // The first point takes side 1, and the last point stays on its own index instead of
        // reading past the end.
        const Vector2f normal = builder.sides[std::min(k + 1, last)];
        auto write = [&](float x, float y, float v) {
            if (kLit)
                WriteLineVertexLit(out, cameraToWorld, Vector3f(x, y, q.z), color, u, normal, v);
            else
                WriteLineVertex(out, cameraToWorld, Vector3f(x, y, q.z), color, u, v);
        };
        if (k > 0 && k < last)
        {
            const Vector2f& join = builder.miters[k - 1];
            write(q.x - half * join.x, q.y - half * join.y, 1.0f);
            write(q.x + half * join.x, q.y + half * join.y, 0.0f);
            return;
        }
        const float gx = half * normal.x, gy = half * normal.y;
        write(q.x + gx, q.y + gy, 1.0f);
        // The first vertex here and the final one of the last point are doubled, so the triangles
        // linking this polyline to its neighbours in the strip have no area.
        if (k == 0)
            write(q.x + gx, q.y + gy, 1.0f);
        write(q.x - gx, q.y - gy, 0.0f);
        if (k == last)
            write(q.x - gx, q.y - gy, 0.0f);
    }
}

void WriteTrailPointVertices(int32_t k, uint8_t*& out, const Matrix4x4f& cameraToWorld, const LineBuilderPoints& builder, float width, float u,
                             ColorRGBA32 color)
{
    TrailGeometry::WritePoint<false>(k, out, cameraToWorld, builder, width, u, color);
}

void WriteTrailPointVerticesLit(int32_t k, uint8_t*& out, const Matrix4x4f& cameraToWorld, const LineBuilderPoints& builder, float width, float u,
                                ColorRGBA32 color)
{
    TrailGeometry::WritePoint<true>(k, out, cameraToWorld, builder, width, u, color);
}

// ---- the strip ------------------------------------------------------------------------------

ParticleTrailStrip::ParticleTrailStrip(const ParticleTrailGeometryJob& job, uint8_t* out, uint32_t reservedVertexCount, int32_t capacity)
    : m_Job(job), m_Trail(job.modules->trail), m_Cursor(out), m_Start(out), m_Stride(ParticleTrailGeometryJob::GetVertexStride(job)),
      m_Lit(m_Trail.generateLightingData)
{
    m_End = out + uint64_t(reservedVertexCount) * m_Stride;
    // Two is the fewest points that make a segment.
    capacity = std::max(capacity, 2);
    // Positions and values share one block, with the values starting on a 16-byte boundary: 5
    // points take 60 bytes, so values begin at 64.
    const size_t positionBytes = TrailGeometry::AlignUp(sizeof(Vector3f) * size_t(capacity), 16);
    uint8_t* memory = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, positionBytes + sizeof(TrailParticleValues) * size_t(capacity), 16));
    if (memory == nullptr)
        return;
    if (!m_Points.Allocate(capacity, false, kMemTempJobAlloc))
    {
        // The block is freed here because m_Positions, which the destructor frees by, is set only
        // once both allocations have succeeded.
        TRELM_FREE(kMemTempJobAlloc, memory);
        return;
    }
    m_Positions = reinterpret_cast<Vector3f*>(memory);
    m_Values = reinterpret_cast<TrailParticleValues*>(memory + positionBytes);
}

ParticleTrailStrip::~ParticleTrailStrip()
{
    // This frees the values too, as they lie in the same block.
    if (m_Positions != nullptr)
        TRELM_FREE(kMemTempJobAlloc, m_Positions);
    m_Points.Free(kMemTempJobAlloc);
}

// Expects the first n positions and values filled in, n at least 2 and within capacity, and room
// for 2n + 2 vertices already checked with Fits, since nothing here tests the end of the range.
void ParticleTrailStrip::Emit(int32_t n, float builderWidth, bool applyShadowBias)
{
    using namespace TrailGeometry;
    m_Points.count = n;
    m_Points.loop = false;
    m_Points.alignment = 0;
    const float total = LineBuilder::PreparePoints(m_Points, m_Job.trailView, m_Positions, builderWidth);
    const int32_t segments = n - 1;
    const int32_t mode = m_Trail.textureMode;
    const bool perSegment = mode == kTrailTextureStretchPerSegment || mode == kTrailTextureTilePerSegment;
    // With 5 points, a length of 8 and the third point 2 along, u is 0.25 stretched, 2 tiled, 0.5
    // stretched per segment and 2 tiled per segment.
    const float uScale = mode == kTrailTextureTile ? total : mode == kTrailTextureTilePerSegment ? float(segments) : 1.0f;
    float running = 0.0f;
    AnimationCurve::Cache maxCache, minCache;
    for (int32_t k = 0; k < n; ++k)
    {
        running += m_Points.distances[k];
        const float tk = perSegment ? float(k) / float(segments) : running / total;
        const float u = uScale * tk;
        // Summed distances can round to just past the total, so the gradient and curve position is
        // clamped while u is not.
        const float t = Clamp01(tk);
        const TrailParticleValues& values = m_Values[k];
        const ColorRGBA32 overTrail = m_Trail.colorOverTrail.Evaluate(t, values.colorRandom);
        const ColorRGBA32 color = Multiply(overTrail, values.color);
        const float width = values.widthFactor * m_Trail.widthOverTrail.Evaluate(t, values.widthRandom, &maxCache, &minCache);
        // Has to come before the vertex write, which reads this z. The shift grows with the width
        // at the point.
        if (applyShadowBias)
            m_Points.positions[k].z += m_Job.shadowBias * width;
        if (m_Lit)
            WriteTrailPointVerticesLit(k, m_Cursor, m_Job.cameraToWorld, m_Points, width, u, color);
        else
            WriteTrailPointVertices(k, m_Cursor, m_Job.cameraToWorld, m_Points, width, u, color);
    }
}

// Takes the 2k + 2 vertices a polyline of k points would, all at one place, so nothing is drawn: 4
// for one point, 2 for none.
void ParticleTrailStrip::WriteFiller(int32_t k)
{
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    const ColorRGBA32 white(255, 255, 255, 255);
    for (int32_t v = 0; v < 2 * k + 2; ++v)
    {
        if (m_Lit)
        {
            // A tangent of (0, 0, 0, 1): the direction whose turn is nothing.
            WriteLineVertexLit(m_Cursor, m_Job.cameraToWorld, origin, white, 0.0f, Vector2f(0.0f, 0.0f), 0.0f);
        }
        else
            WriteLineVertex(m_Cursor, m_Job.cameraToWorld, origin, white, 0.0f, 0.0f);
    }
}

void ParticleTrailStrip::RepeatLastToEnd()
{
    // With nothing written there is no last vertex to copy, and reading one stride back would
    // leave the range.
    if (m_Cursor == m_Start)
    {
        ZeroToEnd();
        return;
    }
    const uint8_t* last = m_Cursor - m_Stride;
    for (; m_Cursor + m_Stride <= m_End; m_Cursor += m_Stride)
        std::memcpy(m_Cursor, last, m_Stride);
}

// Zeroed vertices all coincide and so have no area. The cursor ends at m_End, so a later
// RepeatLastToEnd adds nothing.
void ParticleTrailStrip::ZeroToEnd()
{
    std::memset(m_Cursor, 0, size_t(m_End - m_Cursor));
    m_Cursor = m_End;
}

// ---- per-particle trails --------------------------------------------------------------------

void ParticleTrailGeometryJob::Generate(ParticleTrailGeometryJob& job, uint8_t* vertexOut, uint32_t reservedVertexCount)
{
    const TrailModule& trail = job.modules->trail;
    if (trail.mode == kTrailModeRibbon)
    {
        GenerateRibbons(job, vertexOut, reservedVertexCount);
        return;
    }
    const ParticleBuffer& particles = *job.buffer;
    const ParticleTrails& trails = particles.trails;
    const int64_t P = trails.GetPointsPerTrail();
    // One more than the ring holds, for the particle's current position at the head.
    ParticleTrailStrip strip(job, vertexOut, reservedVertexCount, int32_t(std::min<int64_t>(P + 1, INT32_MAX)));
    if (!particles.GetStreams().hasTrailRings || !strip.IsReady())
    {
        strip.ZeroToEnd();
        return;
    }
    const float S = std::pow(std::fabs(job.emitterScale.x * job.emitterScale.y * job.emitterScale.z), 0.33333334f);
    const float clock = trail.GetClock();
    Vector3f* p = strip.GetPositions();
    const size_t count = std::min<size_t>(particles.GetParticleCount(), size_t(trails.GetParticleCapacity()));
    for (size_t i = 0; i < count; ++i)
    {
        const int64_t c = trails.m_Count[i];
        if (c <= 0)
            continue;
        // The trail has c + 1 points, hence 2(c + 1) + 2 vertices: 10 for c = 3. Stopping before a
        // trail that does not fit keeps the strip from ending partway through one.
        if (!strip.Fits(uint64_t(2 * c + 4)))
            break;
        const ParticleTrailPoint* ring = trails.m_Points.data() + int64_t(i) * P;
        // p[1] .. p[c]: newest to oldest.
        for (int64_t k = 1; k <= c; ++k)
        {
            // The remainder is negative when the walk passes slot 0, so P is added and the
            // remainder taken again: with P = 4 and newest 1, the third point is -1, then 3.
            const ParticleTrailPoint& point = ring[((trails.m_Newest[i] - (k - 1)) % P + P) % P];
            p[k] = Vector3f(point.x, point.y, point.z);
        }
        p[0] = Vector3f(particles.position.x[i], particles.position.y[i], particles.position.z[i]);
        // Ring points are already in world space here, so the head must join them. Past 100
        // percent age the head stays on the newest stored point instead of following the particle.
        if (job.worldTrails)
            p[0] = particles.agePercent[i] > 100.0f ? p[1] : job.systemLocalToWorld.MultiplyPoint3x4(p[0]);
        if (c >= 2)
        {
            // The tail ends where the particle was a lifetime ago, between the two oldest points;
            // two points of one time stamp draw the oldest whole.
            const int64_t tail = trails.m_Oldest[i];
            // Slots rise from older to newer, so the next slot, wrapped, holds the second oldest
            // point.
            const float t0 = ring[tail].time, t1 = ring[(tail + 1) % P].time;
            float f = 1.0f;
            if (t1 != t0)
            {
                // With times 2 and 3, a clock of 10 and a lifetime of 7.5, f is 10 - 7.5 - 2 = 0.5
                // and the tail stops halfway. The comparison below also turns a NaN into 0.
                f = (clock - trail.GetLifetime(particles, i) - t0) / (t1 - t0);
                f = f >= 0.0f ? std::min(f, 1.0f) : 0.0f;
            }
            p[c] = p[c] + (p[c - 1] - p[c]) * f;
        }
        TrailParticleValues values;
        ComputeTrailParticleValues(values, particles, i, job, S);
        TrailParticleValues* perPoint = strip.GetValues();
        // All points of a trail belong to one particle and share its values, unlike a ribbon,
        // where each point has its own particle.
        for (int64_t k = 0; k <= c; ++k)
            perPoint[k] = values;
        strip.Emit(int32_t(c + 1), values.widthFactor, true);
    }
    // Only a count the update did not keep leaves room: zero-area repeats keep the strip whole.
    strip.RepeatLastToEnd();
}
