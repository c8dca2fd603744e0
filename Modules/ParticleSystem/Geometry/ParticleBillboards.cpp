#include "Modules/ParticleSystem/Geometry/ParticleBillboards.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleVertexStreamWriter.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr uint32_t kFlipXSalt = 693089735;
    constexpr uint32_t kFlipYSalt = 13945730;
    constexpr float kTurnsPerRadian = 0.15915494f;
    constexpr float kQuarterTurn = 0.25f;

    // sin(2 pi t) for t in [-0.25, 0.25].
    float SinTurnPolynomial(float t)
    {
        const float t2 = t * t;
        return t * (6.283185f + t2 * (-41.34166f + t2 * (81.60182f + t2 * (-76.56862f + t2 * 39.657032f))));
    }

    // Sine and cosine of an angle in radians, through turns.
    void SinCos(float radians, float& s, float& c)
    {
        const float x = radians * kTurnsPerRadian;
        c = SinTurnPolynomial(kQuarterTurn - std::fabs(x - std::nearbyint(x)));
        const float y = x - kQuarterTurn;
        s = SinTurnPolynomial(kQuarterTurn - std::fabs(y - std::nearbyint(y)));
    }

    float AtanPolynomial(float z)
    {
        const float z2 = z * z;
        return z * (0.99999946f +
                    z2 * (-0.3332646f + z2 * (0.19881524f + z2 * (-0.13487266f + z2 * (0.08387136f + z2 * (-0.037013143f + z2 * 0.007862508f))))));
    }

    float AcosApproximation(float x)
    {
        if (x == 0.0f)
            return 1.5707964f;
        const float z = std::sqrt(std::max(1.0f - x * x, 0.0f)) / std::fabs(x);
        const float angle = z > 1.0f ? 1.5707964f - AtanPolynomial(1.0f / z) : AtanPolynomial(z);
        return x < 0.0f ? 3.1415927f - angle : angle;
    }

    Vector3f Normalized(const Vector3f& v, const Vector3f& fallback)
    {
        const float squared = Dot(v, v);
        return squared > 1e-30f ? v * (1.0f / std::sqrt(squared)) : fallback;
    }

    Vector3f Scaled(const Vector3f& a, const Vector3f& s) { return Vector3f(a.x * s.x, a.y * s.y, a.z * s.z); }

    // x, then y, then z: the right-handed rotations of the 3-D members.
    Vector3f RotateZ(const Vector3f& v, float angle)
    {
        float s, c;
        SinCos(angle, s, c);
        return Vector3f(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
    }
    Vector3f RotateX(const Vector3f& v, float angle)
    {
        float s, c;
        SinCos(angle, s, c);
        return Vector3f(v.x, v.y * c - v.z * s, v.y * s + v.z * c);
    }
    Vector3f RotateY(const Vector3f& v, float angle)
    {
        float s, c;
        SinCos(angle, s, c);
        return Vector3f(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
    }

    enum class BillboardKind
    {
        kFixed,     // one basis for the job: view, world or local
        kFacing,    // towards the camera position
        kVelocity,  // along the particle's velocity
        kStretched,
        kFlat,      // horizontal and vertical
    };

    // What every particle of a job shares.
    struct BillboardJob
    {
        const ParticleBuffer* buffer;
        const ParticleGeometryConstants* c;
        const ParticleRendererSettings* settings;
        Vector3f s;
        Vector3f r, u, w;  // the scaled basis of fixed members
        Vector3f right, up, third;  // the scaled camera axes
        Vector3f cameraPosition, cameraUp, cameraThird;
        float roll;
        float shadowBias;
        Vector2f limitsLow, limitsHigh;  // (orthographic, per unit of depth) for min and max
    };

    // A particle's half sizes under the pass's size limits; 0 for a dead particle.
    void HalfSizes(const BillboardJob& job, size_t i, float sx, float sy, float& hw, float& hh, float& k)
    {
        const ParticleBuffer& b = *job.buffer;
        const Vector4f& plane = job.c->depthPlane;
        const float d = plane.x * b.position.x[i] + plane.y * b.position.y[i] + plane.z * b.position.z[i] + plane.w;
        const float m = std::max(std::max(sx, sy), 1e-6f);
        const float lo = job.c->orthographicSizeLimits.x + d * job.c->perspectiveSizeLimits.x;
        const float hi = job.c->orthographicSizeLimits.y + d * job.c->perspectiveSizeLimits.y;
        float h = lo >= 0.0f ? std::max(m, lo) * 0.5f : 0.0f;
        if (hi >= 0.0f)
            h = std::min(h, hi * 0.5f);
        k = h / m;
        const bool dead = b.agePercent[i] >= 100.0f;
        hw = dead ? 0.0f : sx * k;
        hh = dead ? 0.0f : sy * k;
    }

    template<BillboardKind kKind, bool kFull, bool kRotation3D>
    void BuildQuad(const BillboardJob& job, uint32_t i, ParticleQuads4& quads, int p)
    {
        const ParticleBuffer& b = *job.buffer;
        const ParticleGeometryConstants& c = *job.c;
        const ParticleRendererSettings& settings = *job.settings;
        const bool size3D = kFull && b.GetStreams().hasSize3D;
        const float sx = b.startSize.x[i];
        const float sy = size3D ? b.startSize.y[i] : sx;
        const Vector3f position(b.position.x[i], b.position.y[i], b.position.z[i]);
        const Vector3f center = c.systemMatrix.MultiplyPoint3x4(position) + job.cameraThird * (job.shadowBias * sx);
        quads.particle[p] = i;
        quads.center[p] = center;
        Vector3f* corner = quads.corner[p];
        float hw, hh, k;
        HalfSizes(job, i, sx, sy, hw, hh, k);
        const float px = kFull ? settings.pivot.x * sx : 0.0f;
        const float py = kFull ? settings.pivot.y * sy : 0.0f;
        const float pz = kFull ? settings.pivot.z * sx : 0.0f;

        if constexpr (kKind == BillboardKind::kStretched)
        {
            Vector3f v(b.velocity.x[i] + b.animatedVelocity.x[i], b.velocity.y[i] + b.animatedVelocity.y[i], b.velocity.z[i] + b.animatedVelocity.z[i]);
            if (b.GetStreams().hasSpeedModifier)
                v *= b.speedModifier[i];
            const Vector3f cameraSpace = c.viewMatrix.MultiplyPoint3x4(center);
            const Vector3f q = c.viewMatrix.MultiplyVector3x3(c.systemMatrix.MultiplyVector3x3(v)) -
                               c.cameraVelocity * (settings.cameraVelocityScale * job.s.x);
            const float squared = Dot(q, q);
            const float inverse = squared > 1e-30f ? 1.0f / std::sqrt(squared) : 0.0f;
            Vector3f head = cameraSpace + q * (inverse * (2.0f * (kFull ? settings.pivot.y : 0.0f) * job.s.y * sy));
            Vector3f tail = head - q * (settings.velocityScale + sy * settings.lengthScale * job.s.x * inverse);
            const Vector3f normal = Cross(head, tail) * -1.0f;
            const Vector3f e2 = Normalized(Vector3f(normal.x, normal.y, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)) * hw;
            if (kFull)
            {
                const Vector3f shift = e2 * (2.0f * settings.pivot.x * job.s.x);
                head += shift;
                tail += shift;
            }
            const Vector3f h = c.cameraToWorld.MultiplyPoint3x4(head), t = c.cameraToWorld.MultiplyPoint3x4(tail);
            const Vector3f e = job.right * e2.x + job.up * e2.y;
            corner[0] = h + e;
            corner[1] = t + e;
            corner[2] = t - e;
            corner[3] = h - e;
        }
        else if constexpr (kKind == BillboardKind::kFlat)
        {
            const float theta = b.rotation.z[i];
            const Vector3f& A = c.axisA;
            const Vector3f& B = c.axisB;
            Vector3f pivot(0.0f, 0.0f, 0.0f);
            if (kFull)
            {
                float s, co;
                SinCos(theta, s, co);
                pivot = job.right * px + job.up * (pz * co - py * s) + job.third * (py * co + pz * s);
            }
            for (int corner4 = 0; corner4 < 4; ++corner4)
            {
                float s, co;
                SinCos(theta + 0.7853982f + float(corner4) * 1.5707964f, s, co);
                const Vector3f local = A * (co * hw) + B * (s * hh);
                corner[corner4] = center + pivot + job.right * local.x + job.up * local.y + job.third * local.z;
            }
        }
        else
        {
            Vector3f r = job.r, u = job.u, w = job.w;
            if constexpr (kKind == BillboardKind::kFacing)
            {
                const Vector3f n = Normalized(center - job.cameraPosition, Vector3f(0.0f, 0.0f, 1.0f));
                const Vector3f right = Normalized(Cross(job.cameraUp, n), Vector3f(1.0f, 0.0f, 0.0f));
                r = right * job.s.x;
                u = Cross(n, right) * job.s.y;
                w = n * job.s.z;
            }
            else if constexpr (kKind == BillboardKind::kVelocity)
            {
                Vector3f v(b.velocity.x[i] + b.animatedVelocity.x[i], b.velocity.y[i] + b.animatedVelocity.y[i], b.velocity.z[i] + b.animatedVelocity.z[i]);
                if (b.GetStreams().hasSpeedModifier)
                    v *= b.speedModifier[i];
                const Vector3f direction = Normalized(c.systemMatrix.MultiplyVector3x3(v), Vector3f(0.0f, 0.0f, 1.0f));
                const Vector3f right = Normalized(c.systemMatrix.GetAxisY() * v.x - c.systemMatrix.GetAxisX() * v.y, Vector3f(1.0f, 0.0f, 0.0f));
                r = right * job.s.x;
                u = Cross(direction, right) * job.s.y;
                w = direction * job.s.z;
            }
            const float roll = kKind == BillboardKind::kVelocity ? 0.0f : job.roll;
            const float offsets[4][2] = {{px - hw, py + hh}, {px + hw, py + hh}, {px + hw, py - hh}, {px - hw, py - hh}};
            if constexpr (kRotation3D)
            {
                for (int k4 = 0; k4 < 4; ++k4)
                {
                    Vector3f local = RotateZ(Vector3f(offsets[k4][0], offsets[k4][1], pz), -(b.rotation.z[i] + roll));
                    local = RotateY(RotateX(local, -b.rotation.x[i]), -b.rotation.y[i]);
                    corner[k4] = center + r * local.x + u * local.y + w * local.z;
                }
            }
            else
            {
                float s, co;
                SinCos(b.rotation.z[i] + roll, s, co);
                const Vector3f R = r * co - u * s, U = r * s + u * co;
                for (int k4 = 0; k4 < 4; ++k4)
                    corner[k4] = center + R * offsets[k4][0] + U * offsets[k4][1] + w * pz;
            }
        }
        if (b.agePercent[i] >= 100.0f)
            for (int k4 = 0; k4 < 4; ++k4)
                corner[k4] = center;

        uint8_t* permutation = quads.permutation[p];
        if ((c.flags & kParticleRandomFlip) != 0)
            ApplyRandomFlip(settings.flip, b.randomSeed[i], permutation);
        else
            for (int k4 = 0; k4 < 4; ++k4)
                permutation[k4] = uint8_t(k4);
    }

    const Vector2f kFullRectangle[4] = {Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 0.0f)};

    void SheetUVs(const ParticleGeometryConstants& c, const ParticleRendererSettings& settings, float frame, ParticleQuads4& quads, int p)
    {
        std::copy(kFullRectangle, kFullRectangle + 4, quads.uv[p]);
        std::copy(kFullRectangle, kFullRectangle + 4, quads.uvNext[p]);
        if ((c.flags & kParticleAnimatedUVs) == 0)
            return;
        const float f = frame * c.totalFrames;
        const uint32_t mask = c.GetUVChannelMask();
        if ((mask & 1) != 0)
            ComputeSheetUVs(f, c.GetTilesX(), c.GetTilesY(), quads.uv[p]);
        if (settings.useCustomVertexStreams && (mask & 2) != 0)
            ComputeSheetUVs(f + 1.0f, c.GetTilesX(), c.GetTilesY(), quads.uvNext[p]);
    }

    template<BillboardKind kKind, bool kFull, bool kRotation3D>
    void GenerateMember(const BillboardJob& job, const ParticleGeometryScratch& scratch, const ParticleQuadWriter& writer, uint8_t* out)
    {
        const size_t n = job.buffer->GetParticleCount();
        for (size_t group = 0; group < scratch.count; group += 4)
        {
            ParticleQuads4 quads;
            for (int p = 0; p < 4; ++p)
            {
                const size_t entry = group + size_t(p);
                const uint32_t i = scratch.order != nullptr ? scratch.order[entry].index : uint32_t(std::min(entry, n - 1));
                BuildQuad<kKind, kFull, kRotation3D>(job, i, quads, p);
                SheetUVs(*job.c, *job.settings, scratch.frames != nullptr ? scratch.frames[i] : 0.0f, quads, p);
            }
            out = WriteQuadVertices(out, quads, writer, *job.buffer, *job.c, scratch.colors);
        }
    }

    template<BillboardKind kKind>
    void GenerateKind(const BillboardJob& job, const ParticleGeometryScratch& scratch, const ParticleQuadWriter& writer, uint8_t* out, bool full, bool rotation3D)
    {
        if (full)
            rotation3D ? GenerateMember<kKind, true, true>(job, scratch, writer, out) : GenerateMember<kKind, true, false>(job, scratch, writer, out);
        else
            rotation3D ? GenerateMember<kKind, false, true>(job, scratch, writer, out) : GenerateMember<kKind, false, false>(job, scratch, writer, out);
    }

    // The members' shared set-up: emitter scale, shadow bias, the basis and the roll.
    BillboardJob MakeBillboardJob(const ParticleSystemGeometryJob& record)
    {
        const ParticleGeometryConstants& c = record.constants;
        const ParticleRendererSettings& settings = record.settings;
        BillboardJob job;
        job.buffer = record.buffer;
        job.c = &c;
        job.settings = &settings;
        job.s = c.emitterScale;
        job.shadowBias = (c.flags & kParticleShadowCasterPass) != 0 ? settings.shadowBias : 0.0f;
        job.cameraPosition = c.cameraToWorld.GetPosition();
        job.cameraUp = c.cameraToWorld.GetAxisY();
        job.cameraThird = c.cameraToWorld.GetAxisZ();
        job.right = Scaled(c.cameraToWorld.GetAxisX(), job.s);
        job.up = Scaled(job.cameraUp, job.s);
        job.third = Scaled(job.cameraThird, job.s);
        Vector3f r = c.cameraToWorld.GetAxisX(), u = job.cameraUp, w = job.cameraThird;
        Vector3f s = job.s;
        if (settings.renderAlignment == kParticleAlignWorld)
        {
            r = Vector3f(1.0f, 0.0f, 0.0f);
            u = Vector3f(0.0f, 1.0f, 0.0f);
            w = Vector3f(0.0f, 0.0f, 1.0f);
        }
        else if (settings.renderAlignment == kParticleAlignLocal && (c.flags & kParticleLocalUsesSystemMatrix) != 0)
        {
            r = c.systemMatrix.GetAxisX();
            u = c.systemMatrix.GetAxisY();
            w = c.systemMatrix.GetAxisZ();
            s = Vector3f(1.0f, 1.0f, 1.0f);
        }
        else if (settings.renderAlignment == kParticleAlignLocal)
        {
            const Quaternionf& q = c.systemRotation;
            r = Vector3f(1 - 2 * q.y * q.y - 2 * q.z * q.z, 2 * q.x * q.y + 2 * q.w * q.z, 2 * q.x * q.z - 2 * q.w * q.y);
            u = Vector3f(2 * q.x * q.y - 2 * q.w * q.z, 1 - 2 * q.x * q.x - 2 * q.z * q.z, 2 * q.y * q.z + 2 * q.w * q.x);
            w = Vector3f(2 * q.x * q.z + 2 * q.w * q.y, 2 * q.y * q.z - 2 * q.w * q.x, 1 - 2 * q.x * q.x - 2 * q.y * q.y);
        }
        job.r = Scaled(r, s);
        job.u = Scaled(u, s);
        job.w = Scaled(w, s);
        const bool viewLike = settings.renderAlignment == kParticleAlignView || settings.renderAlignment == kParticleAlignFacing;
        job.roll = !settings.allowRoll && viewLike ? ComputeCameraRoll(c.cameraRotation) : 0.0f;
        return job;
    }
}

float ComputeCameraRoll(const Quaternionf& q)
{
    const Vector3f f = RotateVectorByQuat(q, Vector3f(0.0f, 0.0f, 1.0f));
    Quaternionf a(-f.y, f.x, 0.0f, 1.0f + f.z);
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w);
    // Looking down -z the shortest arc is any half turn about an axis in the plane.
    a = length > 1e-15f ? Quaternionf(a.x / length, a.y / length, a.z / length, a.w / length) : Quaternionf(1.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f v = RotateVectorByQuat(a, Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f up = RotateVectorByQuat(q, Vector3f(0.0f, 1.0f, 0.0f));
    const float roll = AcosApproximation(std::clamp(Dot(up, v), -1.0f, 1.0f));
    return Dot(f, Cross(v, up)) < 0.0f ? -roll : roll;
}

void ApplyRandomFlip(const Vector3f& flip, uint32_t seed, uint8_t permutation[4])
{
    static const uint8_t kPermutations[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
    const bool x = flip.x > ParticleRandom01(seed, kFlipXSalt).value;
    const bool y = flip.y > ParticleRandom01(seed, kFlipYSalt).value;
    std::copy(kPermutations[(x ? 1 : 0) | (y ? 2 : 0)], kPermutations[(x ? 1 : 0) | (y ? 2 : 0)] + 4, permutation);
}

void ComputeSheetUVs(float f, uint32_t tilesX, uint32_t tilesY, Vector2f uv[4])
{
    const float tx = float(std::max(tilesX, 1u)), ty = float(std::max(tilesY, 1u));
    const float i = std::floor(f);
    const float row = std::floor(f / tx);
    const float uL = (i - row * tx) / tx, uR = uL + 1.0f / tx;
    const float vB = 1.0f - 1.0f / ty - row / ty, vT = vB + 1.0f / ty;
    uv[0] = Vector2f(uL, vT);
    uv[1] = Vector2f(uR, vT);
    uv[2] = Vector2f(uR, vB);
    uv[3] = Vector2f(uL, vB);
}

void GenerateBillboards(ParticleSystemGeometryJob& record, const ParticleGeometryScratch& scratch, uint8_t* vertices)
{
    const ParticleRendererSettings& settings = record.settings;
    const ParticleBuffer& buffer = *record.buffer;
    if (buffer.GetParticleCount() == 0)
        return;
    const BillboardJob job = MakeBillboardJob(record);

    ParticleQuadWriter writer;
    writer.custom = settings.useCustomVertexStreams;
    writer.stride = settings.layout.stride;
    writer.recordSize = settings.layout.recordSize;
    ParticleVertexStreamTargets targets;
    dynamic_array<uint8_t> records(record.label);
    const bool rotation3D = buffer.GetStreams().hasRotation3D;
    if (writer.custom)
    {
        records.resize_initialized(scratch.count * writer.recordSize + 16, 0);
        writer.records = records.data();
        writer.targets = &targets;
        WriteParticleStreamRecords(settings.layout.activeStreams, writer.records, writer.recordSize, rotation3D, record.constants, record.meshCount, buffer,
                                   scratch, targets, false);
    }

    const bool full = Dot(settings.pivot, settings.pivot) > 1e-5f || buffer.GetStreams().hasSize3D;
    const bool shadow = (record.constants.flags & kParticleShadowCasterPass) != 0;
    switch (settings.renderMode)
    {
        case kParticleRenderStretchedBillboard: GenerateKind<BillboardKind::kStretched>(job, scratch, writer, vertices, full, false); break;
        case kParticleRenderHorizontalBillboard:
        case kParticleRenderVerticalBillboard: GenerateKind<BillboardKind::kFlat>(job, scratch, writer, vertices, full, false); break;
        default:
            if (settings.renderAlignment == kParticleAlignFacing && !shadow)
                GenerateKind<BillboardKind::kFacing>(job, scratch, writer, vertices, full, rotation3D);
            else if (settings.renderAlignment == kParticleAlignVelocity)
                GenerateKind<BillboardKind::kVelocity>(job, scratch, writer, vertices, full, rotation3D);
            else
                GenerateKind<BillboardKind::kFixed>(job, scratch, writer, vertices, full, rotation3D);
            break;
    }
}
