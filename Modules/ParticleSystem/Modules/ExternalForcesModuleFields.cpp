// The force-field kernels of the external-forces module: one template over the field's shape.
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/ForceField/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

// Named: the area builds in batches, where file-local names of several files meet.
namespace ForceFieldKernels
{
    using namespace math4;

    constexpr float kTwoPi = 6.28318531f;
    constexpr float kPi = 3.14159265f;

    // A salt turns the particle's seed into a draw of its own for one use. Two forces sharing a
    // salt would vary in lockstep, and a particle keeps its draws from step to step as long as its
    // seed stays the same.
    constexpr uint32_t kLinearSalt = 0x49CA3FC1u;  // draws 1, 2, 3 for x, y, z
    constexpr uint32_t kGravitySalt = 0xF04DBBABu;
    constexpr uint32_t kSpinSpeedSalt = 0xBFB09356u;
    constexpr uint32_t kSpinAttractionSalt = 0xA12A3ABAu;
    constexpr uint32_t kVectorSpeedSalt = 0x06539BFFu;
    constexpr uint32_t kVectorAttractionSalt = 0x011BBAF4u;
    constexpr uint32_t kDragSalt = 0x653AECF2u;
    constexpr uint32_t kTiltXSalt = 0xEEF627ABu;
    constexpr uint32_t kTiltZSalt = 0x89375938u;

    // Vectors of four particles at once, one register per component, so lane k of x, y and z
    // belongs to particle i + k.
    struct Lanes3
    {
        float4 x, y, z;
    };

    Lanes3 Load3(const ParticleStream3& s, size_t i)
    {
        return {Load(s.x.data() + i), Load(s.y.data() + i), Load(s.z.data() + i)};
    }

    void Store3(ParticleStream3& s, size_t i, const Lanes3& v)
    {
        Store(s.x.data() + i, v.x);
        Store(s.y.data() + i, v.y);
        Store(s.z.data() + i, v.z);
    }

    // The matrix is column-major with its translation in elements 12 to 14. There is no divide by
    // w, so m has to be affine.
    Lanes3 Point(const Matrix4x4f& m, const Lanes3& p)
    {
        return {Splat(m[0]) * p.x + Splat(m[4]) * p.y + Splat(m[8]) * p.z + Splat(m[12]),
                Splat(m[1]) * p.x + Splat(m[5]) * p.y + Splat(m[9]) * p.z + Splat(m[13]),
                Splat(m[2]) * p.x + Splat(m[6]) * p.y + Splat(m[10]) * p.z + Splat(m[14])};
    }

    // Leaves the translation out but keeps the scale, so a direction taken through a field scaled
    // by 2 comes out twice as long. Callers that want only the direction normalize afterwards.
    Lanes3 Vector(const Matrix4x4f& m, const Lanes3& v)
    {
        return {Splat(m[0]) * v.x + Splat(m[4]) * v.y + Splat(m[8]) * v.z, Splat(m[1]) * v.x + Splat(m[5]) * v.y + Splat(m[9]) * v.z,
                Splat(m[2]) * v.x + Splat(m[6]) * v.y + Splat(m[10]) * v.z};
    }

    Lanes3 Scale(const Lanes3& v, float4 s)
    {
        return {v.x * s, v.y * s, v.z * s};
    }

    Lanes3 Add(const Lanes3& a, const Lanes3& b)
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }

    Lanes3 Sub(const Lanes3& a, const Lanes3& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }

    // a where mask, else b.
    Lanes3 Choose(float4 mask, const Lanes3& a, const Lanes3& b)
    {
        return {Select(mask, a.x, b.x), Select(mask, a.y, b.y), Select(mask, a.z, b.z)};
    }

    float4 Abs(float4 v)
    {
        // INT32_MAX has every bit set but the top one, so the And clears just the sign bit of each
        // float.
        return And(v, AsFloat(SplatInt(INT32_MAX)));
    }

    // v / |v|, zero when |v|^2 is 1e-30 or less.
    Lanes3 Normalize(const Lanes3& v)
    {
        const float4 q = v.x * v.x + v.y * v.y + v.z * v.z;
        // The reciprocal root of a zero lane is not usable, so Select drops it. Particles at a
        // field's centre or on its axis thus get a zero direction instead of a NaN that would stay
        // in their velocity.
        const float4 scale = Select(CompareGreater(q, Splat(1e-30f)), Rsqrt(q), Splat(0.0f));
        return Scale(v, scale);
    }

    // The per-particle tilt: sines and cosines of the angles about x and z.
    struct Tilt
    {
        float4 sx, cx, sz, cz;

        // Rx(x) Rz(z) p.
        Lanes3 Apply(const Lanes3& p) const
        {
            // Turns about z first and then about x. Undo has to take the x turn back first, since
            // the two rotations do not commute.
            const float4 x = p.x * cz - p.y * sz;
            const float4 y = p.x * sz + p.y * cz;
            return {x, y * cx - p.z * sx, y * sx + p.z * cx};
        }
        // The transpose: Rz(-z) Rx(-x) v.
        Lanes3 Undo(const Lanes3& v) const
        {
            const float4 y = v.y * cx + v.z * sx;
            const float4 z = v.z * cx - v.y * sx;
            return {v.x * cz + y * sz, y * cz - v.x * sz, z};
        }
    };

    // Depends only on the seeds and the randomness, so a particle meets the field under the same
    // tilt in each step while both stay unchanged.
    Tilt MakeTilt(const uint32_t* seeds, const Vector2f& randomness)
    {
        alignas(16) float rx[4], rz[4];
        Store(rx, ParticleRandom01x4(seeds, kTiltXSalt));
        Store(rz, ParticleRandom01x4(seeds, kTiltZSalt));
        alignas(16) float sx[4], cx[4], sz[4], cz[4];
        for (int k = 0; k < 4; ++k)
        {
            // The angle lies within half a turn either way, scaled by the randomness: a draw of
            // 0.75 with randomness 1 gives 2 pi x 0.25, a quarter turn.
            const float ax = kTwoPi * (rx[k] - 0.5f) * randomness.x;
            const float az = kTwoPi * (rz[k] - 0.5f) * randomness.y;
            sx[k] = std::sin(ax), cx[k] = std::cos(ax);
            sz[k] = std::sin(az), cz[k] = std::cos(az);
        }
        return {Load(sx), Load(cx), Load(sz), Load(cz)};
    }

    // The voxel index along one axis: the tilted local coordinate over [-end, end] into cells.
    void VoxelIndices(float4 c, float halfInvEnd, int32_t cells, int32_t out[4])
    {
        alignas(16) float u[4];
        // Maps -end to 0 and end to the cell count. With end 2 and 2 cells, -0.1 becomes (-0.025 +
        // 0.5) x 2 = 0.95, cell 0, while 2 becomes 2 and needs the clamp below to land in cell 1.
        Store(u, (c * Splat(halfInvEnd) + Splat(0.5f)) * Splat(float(cells)));
        for (int k = 0; k < 4; ++k)
        {
            // NaN and values past the ends clamp.
            const float t = !(u[k] >= 0.0f) ? 0.0f : std::min(u[k], float(cells - 1));
            // The value is at least 0 here, so the truncating cast rounds down.
            out[k] = int32_t(t);
        }
    }

    // The steps of the group at i; lanes at or past the end step 0.
    float4 StepsAt(const ExternalForceStep& step, size_t i)
    {
        // The steps array begins at the range's first particle, not at particle 0: with first 8
        // and i 12, lane 1 reads steps[5]. The end is tested before the array is read, so a
        // partial last group does not run past it.
        alignas(16) float lanes[4];
        for (size_t k = 0; k < 4; ++k)
            lanes[k] = i + k >= step.end ? 0.0f : step.steps != nullptr ? step.steps[i + k - step.first] : step.step;
        return Load(lanes);
    }

    // What one field's call reads in every group.
    struct FieldCurve
    {
        // Held by reference, so the curve must outlive this object. The kind is found once per
        // call instead of once per group, and At is not const because it hands the caches to the
        // evaluation.
        const MinMaxCurve& curve;
        CurveEvaluationKind kind;
        CurveEvaluationCaches caches;

        explicit FieldCurve(const MinMaxCurve& c) : curve(c), kind(GetCurveEvaluationKind(c)) {}
        float4 At(float4 t, float4 r) { return EvaluateCurve4ByKind(kind, curve, t, r, caches); }
    };

    // The shape is a compile-time choice and decides only how distance is measured, what counts as
    // outside and which way gravity points. For each group the kernel finds the particles in
    // range, turns their distance into a position s from 0 to 1, evaluates the active forces'
    // curves at s and writes the velocities back.
    template<ForceFieldShape Shape>
    void ApplyField(const ExternalForceStep& step, const Matrix4x4f& simToField, const Matrix4x4f& fieldToSim, const ForceFieldSettings& field)
    {
        // Must come before the division by end below.
        if (field.rangeEnd == 0.0f)
            return;
        ParticleBuffer& particles = step.particles;
        const float start = field.rangeStart, end = field.rangeEnd;
        const float invEnd = 1.0f / end;
        const float span = end - start;
        // A range of no width puts every particle inside it at its start.
        const float rangeScale = span != 0.0f ? end / span : 0.0f;
        // A distance in the field's local units: a range of 0 to 10 with a focus fraction of 0.5
        // puts the focus at 5.
        const float focus = start + span * field.focusFraction;
        const bool tilted = field.tiltRandomness.x * kTwoPi > 1e-6f || field.tiltRandomness.y * kTwoPi > 1e-6f;
        const float halfLength = field.cylinderLength * 0.5f;

        // A force is switched by its curve's scalar alone, whatever the curve's mode, so a scalar
        // of 0 skips the evaluation for the whole call.
        const bool linear = field.linearForceX.scalar != 0.0f || field.linearForceY.scalar != 0.0f || field.linearForceZ.scalar != 0.0f;
        const bool gravity = field.gravityStrength.scalar != 0.0f;
        // Both are needed. A zero spin speed alone would leave a target velocity of zero, and the
        // attraction would then brake the particles.
        const bool spin = field.spinSpeed.scalar != 0.0f && field.spinAttraction.scalar != 0.0f;
        // Negative dimensions become 0 before the cast, which would otherwise make them huge. The
        // size test in the next line then keeps every clamped voxel index inside the array.
        const size_t voxelCount = size_t(std::max(field.voxelWidth, 0)) * size_t(std::max(field.voxelHeight, 0)) * size_t(std::max(field.voxelDepth, 0));
        const bool vectors = !field.voxels.empty() && voxelCount != 0 && field.voxels.size() >= voxelCount && field.vectorAttraction.scalar > 0.0f;
        const bool drag = field.dragStrength.scalar != 0.0f;

        FieldCurve multiplier(step.multiplier);
        FieldCurve linearX(field.linearForceX), linearY(field.linearForceY), linearZ(field.linearForceZ);
        FieldCurve gravityStrength(field.gravityStrength), spinSpeed(field.spinSpeed), spinAttraction(field.spinAttraction);
        FieldCurve vectorSpeed(field.vectorSpeed), vectorAttraction(field.vectorAttraction), dragStrength(field.dragStrength);

        const ParticleBufferStreams& streams = particles.GetStreams();
        // Read only by drag that depends on size; start sizes stand in when the system has no size
        // stream of its own.
        const ParticleStream3& sizes = streams.hasSize ? particles.size : particles.startSize;
        const float4 zero = Splat(0.0f);
        // Whole groups are loaded and stored even when end is not a multiple of 4, so the streams
        // need room up to the next multiple.
        for (size_t i = step.first; i < step.end; i += 4)
        {
            const uint32_t* seeds = particles.randomSeed.data() + i;
            // Ranges are compared in local space, so scaling the field's transform scales its
            // reach too.
            Lanes3 p = Point(simToField, Load3(particles.position, i));
            Tilt tilt{};
            if (tilted)
            {
                tilt = MakeTilt(seeds, field.tiltRandomness);
                p = tilt.Apply(p);
            }
            float4 d, outside;
            if constexpr (Shape == kForceFieldCylinder)
            {
                // Distance from the local y axis. The caps are exclusive: with length 4, a
                // particle at y = 2 is outside and one at 1.99 is inside.
                d = Sqrt(p.x * p.x + p.z * p.z);
                outside = CompareGreaterEqual(Abs(p.y), Splat(halfLength));
            }
            else if constexpr (Shape == kForceFieldBox)
            {
                // The largest coordinate, so rangeEnd is half the box's edge and a start above 0
                // hollows out a smaller cube.
                d = Max(Abs(p.x), Max(Abs(p.y), Abs(p.z)));
                outside = zero;
            }
            else
            {
                d = Sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                outside = Shape == kForceFieldHemisphere ? CompareLess(p.y, zero) : zero;
            }
            const float4 inRange = And(CompareGreaterEqual(d, Splat(start)), CompareLessEqual(d, Splat(end)));
            // Xor with all bits set inverts the outside mask; both ends of the range itself are
            // inclusive.
            const float4 inside = And(inRange, Xor(outside, AsFloat(SplatInt(-1))));
            if (MoveMask(inside) == 0)
                continue;
            // Works out to (d - start) / (end - start): for a range of 2 to 6 and d = 4, (4/6 -
            // 2/6) x 6/4 = 0.5. The bounds also keep lanes outside the range within the curve's 0
            // to 1.
            const float4 s = Max((Min(d, Splat(end)) * Splat(invEnd) - Splat(start * invEnd)) * Splat(rangeScale), zero);
            const float4 age = Load(particles.agePercent.data() + i) * Splat(0.01f);
            const float4 m = multiplier.At(age, ParticleRandom01x4(seeds, kExternalForcesMultiplierSalt));
            const float4 dt = StepsAt(step, i);
            // The forces below build on this value in turn, so their order matters: spin and the
            // vector field pull a velocity that already holds the push and gravity, and drag slows
            // the sum.
            Lanes3 velocity = Load3(particles.velocity, i);

            if (linear)
            {
                ParticleRandomStream4 random(seeds, kLinearSalt);
                // Drawn one after another in x, y, z order; changing the order would swap the
                // axes' random values.
                const float4 rx = random.Next(), ry = random.Next(), rz = random.Next();
                const Lanes3 f = {linearX.At(s, rx), linearY.At(s, ry), linearZ.At(s, rz)};
                velocity = Choose(inside, Add(velocity, Scale(Vector(fieldToSim, f), m * dt)), velocity);
            }
            if (gravity)
            {
                const float4 g = gravityStrength.At(s, ParticleRandom01x4(seeds, kGravitySalt));
                // A cylinder pulls towards its axis, so y is dropped while the point is still in
                // the tilted frame. The tilt is undone afterwards because fieldToSim expects
                // untilted local directions.
                Lanes3 q = Shape == kForceFieldCylinder ? Lanes3{p.x, zero, p.z} : p;
                if (tilted)
                    q = tilt.Undo(q);
                // Normalized after the transform, so the field's scale bends the direction but
                // does not change the strength.
                Lanes3 u = Normalize(Vector(fieldToSim, q));
                // Inside the focus distance the pull turns into a push.
                const float4 flip = CompareLess(d, Splat(focus));
                u = Choose(flip, Scale(u, Splat(-1.0f)), u);
                velocity = Choose(inside, Add(velocity, Scale(u, zero - m * g)), velocity);
            }
            if (spin)
            {
                const float4 w = spinSpeed.At(s, ParticleRandom01x4(seeds, kSpinSpeedSalt));
                const float4 a = spinAttraction.At(s, ParticleRandom01x4(seeds, kSpinAttractionSalt));
                // Perpendicular to the particle's offset from the y axis; its length does not
                // matter since it is normalized below. At x = 2, z = 0 it is (0, 0, -2), a spin
                // towards -z.
                Lanes3 tangent = {p.z, zero, zero - p.x};
                if (tilted)
                    tangent = tilt.Undo(tangent);
                const Lanes3 target = Scale(Normalize(Vector(fieldToSim, tangent)), m * w);
                // Moves the whole velocity by the fraction m x a towards the target, radial and
                // axial parts included. The multiplier counts twice, in the target's speed and in
                // this fraction.
                velocity = Choose(inside, Add(velocity, Scale(Sub(target, velocity), m * a)), velocity);
            }
            if (vectors)
            {
                int32_t ix[4], iy[4], iz[4];
                VoxelIndices(p.x, 0.5f * invEnd, field.voxelWidth, ix);
                VoxelIndices(p.y, 0.5f * invEnd, field.voxelHeight, iy);
                VoxelIndices(p.z, 0.5f * invEnd, field.voxelDepth, iz);
                alignas(16) float vx[4], vy[4], vz[4];
                for (int k = 0; k < 4; ++k)
                {
                    // x runs fastest, then y, then z: in a 2 x 2 x 2 field, voxel (1, 0, 1) is
                    // entry 1 + 0 + 4 = 5.
                    const size_t index = size_t(ix[k]) + size_t(iy[k]) * size_t(field.voxelWidth) +
                                         size_t(iz[k]) * size_t(field.voxelWidth) * size_t(field.voxelHeight);
                    const Vector4f& voxel = field.voxels[index];
                    vx[k] = voxel.x, vy[k] = voxel.y, vz[k] = voxel.z;
                }
                const float4 sp = vectorSpeed.At(s, ParticleRandom01x4(seeds, kVectorSpeedSalt));
                const float4 at = vectorAttraction.At(s, ParticleRandom01x4(seeds, kVectorAttractionSalt));
                // Not normalized, so the voxel's length and the field's scale both set the target
                // speed. A vector speed of 0 gives a zero target, and the attraction then brakes
                // the particle.
                const Lanes3 target = Scale(Vector(fieldToSim, {Load(vx), Load(vy), Load(vz)}), sp);
                velocity = Choose(inside, Add(velocity, Scale(Sub(target, velocity), m * at)), velocity);
            }
            if (drag)
            {
                const float4 k = dragStrength.At(s, ParticleRandom01x4(seeds, kDragSalt));
                const Lanes3 animated = Load3(particles.animatedVelocity, i);
                // Drag works on the full motion, animated part included. That part is subtracted
                // again at the end because only the particle's own velocity is stored.
                const Lanes3 u = Add(velocity, animated);
                const float4 q = u.x * u.x + u.y * u.y + u.z * u.z;
                const float4 speed = Sqrt(q);
                float4 size = Load(sizes.x.data() + i);
                if (streams.hasSize3D)
                    size = Max(size, Max(Load(sizes.y.data() + i), Load(sizes.z.data() + i)));
                // The disc whose diameter is the largest size component; size 2 gives about 3.14.
                const float4 area = field.dragBySize ? Splat(kPi * 0.25f) * size * size : Splat(1.0f);
                const float4 speedFactor = field.dragBySpeed ? q : Splat(1.0f);
                // The floor at 0 lets strong drag stop a particle but not reverse it. Speed 5 with
                // strength 2 over 0.5 seconds becomes 4, a scale of 0.8.
                const float4 slowed = Max(speed - m * dt * k * area * speedFactor, zero);
                const float4 moving = CompareGreater(speed, Splat(1e-15f));
                // Lanes at rest divide by 1 to avoid 0 / 0, then take scale 0.
                const float4 scale = Select(moving, slowed / Select(moving, speed, Splat(1.0f)), zero);
                velocity = Choose(inside, Sub(Scale(u, scale), animated), velocity);
            }
            // Lanes outside the field get back the value loaded above, so nothing else may write
            // this group's velocities meanwhile.
            Store3(particles.velocity, i, velocity);
        }
    }
}

// The four entry points do not look at the field's own shape value; the caller has to pick the one
// that matches it.
void ExternalForcesModule::ApplyForceFieldSphere(const ExternalForceStep& step, const Matrix4x4f& simToField, const Matrix4x4f& fieldToSim,
                                                 const ForceFieldSettings& field)
{
    ForceFieldKernels::ApplyField<kForceFieldSphere>(step, simToField, fieldToSim, field);
}

// The cut at local y = 0 is tested after the tilt, so with tilt randomness each particle meets its
// own half.
void ExternalForcesModule::ApplyForceFieldHemisphere(const ExternalForceStep& step, const Matrix4x4f& simToField, const Matrix4x4f& fieldToSim,
                                                     const ForceFieldSettings& field)
{
    ForceFieldKernels::ApplyField<kForceFieldHemisphere>(step, simToField, fieldToSim, field);
}

// The one shape that takes cylinderLength into account.
void ExternalForcesModule::ApplyForceFieldCylinder(const ExternalForceStep& step, const Matrix4x4f& simToField, const Matrix4x4f& fieldToSim,
                                                   const ForceFieldSettings& field)
{
    ForceFieldKernels::ApplyField<kForceFieldCylinder>(step, simToField, fieldToSim, field);
}

void ExternalForcesModule::ApplyForceFieldBox(const ExternalForceStep& step, const Matrix4x4f& simToField, const Matrix4x4f& fieldToSim,
                                              const ForceFieldSettings& field)
{
    ForceFieldKernels::ApplyField<kForceFieldBox>(step, simToField, fieldToSim, field);
}
