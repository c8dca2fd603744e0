/*
 * Limits particle speeds and then applies drag, four particles at a time. Update wraps the range
 * and its steps in a ClampPass and picks each kernel by curve kind: a per-axis or a magnitude
 * limit when dampen is above 0, then drag when its scalar is not 0. The kernels work on velocity
 * plus animated velocity and subtract the animated part again before storing, so only the velocity
 * columns change. Drag starts from what the limit has just stored, so their order matters.
 * Transfer brings values into the ranges the kernels count on, such as a dampen of at most 1.
 */
#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemSpaceTransforms.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <cmath>
#include <cstdint>
#include <utility>

// Named: the area builds in batches, where file-local names of several files meet.
namespace ClampVelocityKernels
{
    using namespace math4;

    constexpr float kPi = 3.14159265358979323846f;

    // A limit below 0 means none can be met; NaN is left to compare false in the kernels.
    void ClampLimit(MinMaxCurve& limit)
    {
        // The test is <= and not <, so a negative zero becomes a plain 0 as well.
        if (limit.scalar <= 0.0f)
            limit.scalar = 0.0f;
        limit.BuildCurves();
        if (limit.minScalar <= 0.0f)
            limit.minScalar = 0.0f;
    }

    // What every kernel of one call reads.
    struct ClampPass
    {
        ParticleBuffer& particles;
        size_t first;
        // Not necessarily a multiple of 4. The kernels still load and store the whole last group:
        // with first 0 and end 6 they touch particles 4 to 7, so the columns need room up to the
        // next multiple of 4.
        size_t end;
        const float* steps;
        float step;

        // The steps of the group at i; lanes at or past end step 0 and so change nothing.
        float4 StepsAt(size_t i) const
        {
            alignas(16) float lanes[4];
            // With first 4, end 6 and a steps array, the group at 4 gets steps[0], steps[1], 0, 0.
            // The test against end comes first, so steps is not read beyond its end - first
            // entries.
            for (size_t k = 0; k < 4; ++k)
                lanes[k] = i + k >= end ? 0.0f : steps != nullptr ? steps[i + k - first] : step;
            return Load(lanes);
        }
        // Ages are kept in percent while the curves take 0 to 1: an agePercent of 50 is read at
        // 0.5.
        float4 TimesAt(size_t i) const { return Load(particles.agePercent.data() + i) * Splat(0.01f); }
        const uint32_t* SeedsAt(size_t i) const { return particles.randomSeed.data() + i; }
    };

    // k = 1 - (1 - dampen)^(30 step) per lane.
    float4 DampenFactors(float dampen, float4 steps)
    {
        alignas(16) float lanes[4];
        Store(lanes, steps);
        // What is left of the excess multiplies from step to step, so two steps of 1/30 s remove
        // as much as one of 2/30 s. With dampen 0.5 the factor is 0.5 for 1/30 s and 1 - 0.25 =
        // 0.75 for 2/30 s. A step of 0 gives 0 even at dampen 1, because pow(0, 0) is 1. A dampen
        // above 1 would make the base negative and the result NaN for most steps.
        for (float& lane : lanes)
            lane = 1.0f - std::pow(1.0f - dampen, 30.0f * lane);
        return Load(lanes);
    }

    float4 Abs(float4 v)
    {
        // INT32_MAX has every bit set but the top one, so the mask clears just the sign.
        return And(v, AsFloat(SplatInt(INT32_MAX)));
    }

    float4 Sign(float4 v)
    {
        const float4 zero = Splat(0.0f);
        // Zero gives 0, and so does NaN, for which both comparisons are false.
        return Select(CompareGreater(v, zero), Splat(1.0f), Select(CompareLess(v, zero), Splat(-1.0f), zero));
    }

    // |v| from |v|^2 through the refined reciprocal square root; 0 for a zero vector.
    float4 Length(float4 q)
    {
        // The reciprocal root of 0 is not finite and 0 times it is NaN. Both arms are computed in
        // each lane, so the selection is what keeps that NaN out of the result.
        return Select(CompareEqual(q, Splat(0.0f)), Splat(0.0f), q * Rsqrt(q));
    }

    // Moves m the fraction k of the way down to limit, and leaves it alone when it is not above.
    // With m 5, limit 1 and k 0.5 the result is 5 + 0.5 * (1 - 5) = 3. A NaN on either side
    // compares false and returns m.
    float4 PullTowards(float4 m, float4 limit, float4 k)
    {
        return Select(CompareGreater(m, limit), m + k * (limit - m), m);
    }

    // Four vectors at once, one component to a register, as the particle columns hold them.
    struct Lanes3
    {
        float4 x, y, z;
    };

    // c holds the matrix's columns, so each result component mixes one component of all three.
    // There is no translation, as these are velocities and not positions.
    Lanes3 Rotate(const Vector4f c[3], const Lanes3& v)
    {
        return {Splat(c[0].x) * v.x + Splat(c[1].x) * v.y + Splat(c[2].x) * v.z,
                Splat(c[0].y) * v.x + Splat(c[1].y) * v.y + Splat(c[2].y) * v.z,
                Splat(c[0].z) * v.x + Splat(c[1].z) * v.y + Splat(c[2].z) * v.z};
    }

    // i must be a multiple of 4, as the loads are aligned ones; the same goes for StoreVector.
    Lanes3 LoadVector(const ParticleStream3& s, size_t i)
    {
        return {Load(s.x.data() + i), Load(s.y.data() + i), Load(s.z.data() + i)};
    }

    void StoreVector(ParticleStream3& s, size_t i, const Lanes3& v)
    {
        Store(s.x.data() + i, v.x);
        Store(s.y.data() + i, v.y);
        Store(s.z.data() + i, v.z);
    }

    template<CurveEvaluationKind Kind>
    void LimitPerAxis(const ClampVelocityModule& module, const ClampPass& pass, const ParticleSystemReadOnlyState& settings,
                      const ParticleSystemState& state)
    {
        const bool simulationInWorld = settings.moveWithTransform == kSimulationSpaceWorld;
        // The limits' axes are the module's: the speed is turned from the simulation space into
        // them (the inverse of the module-to-simulation rotation) and back.
        Vector4f toSimulation[3], toModule[3];
        const bool turn = GetModuleSpaceRotations(toSimulation, toModule, simulationInWorld, module.inWorldSpace, state.frame.simulationToWorld,
                                                  state.frame.worldToSimulation);
        // The kernel is built for one kind, but y and z may be in another mode. Their kind within
        // this kernel is the same for all particles, so it is settled once before the loop.
        const CurveEvaluationKind kindY = GetCurveKindInGroup(Kind, module.y);
        const CurveEvaluationKind kindZ = GetCurveKindInGroup(Kind, module.z);
        CurveEvaluationCaches cacheX, cacheY, cacheZ;
        ParticleBuffer& particles = pass.particles;
        for (size_t i = pass.first; i < pass.end; i += 4)
        {
            const float4 k = DampenFactors(module.dampen, pass.StepsAt(i));
            const float4 t = pass.TimesAt(i);
            ParticleRandomStream4 random(pass.SeedsAt(i), kClampVelocityLimitSalt);
            // All three values are drawn whatever the kinds, so y has the second draw and z the
            // third in each mode. The declarators are evaluated from left to right, which function
            // arguments would not guarantee.
            const float4 rx = random.Next(), ry = random.Next(), rz = random.Next();
            const float4 limitX = EvaluateCurve4<Kind>(module.x, t, rx, cacheX);
            const float4 limitY = EvaluateCurve4ByKind(kindY, module.y, t, ry, cacheY);
            const float4 limitZ = EvaluateCurve4ByKind(kindZ, module.z, t, rz, cacheZ);

            const Lanes3 animated = LoadVector(particles.animatedVelocity, i);
            const Lanes3 velocity = LoadVector(particles.velocity, i);
            Lanes3 v = {velocity.x + animated.x, velocity.y + animated.y, velocity.z + animated.z};
            if (turn)
                v = Rotate(toModule, v);
            // The limit works on the size of the component and the sign is put back afterwards: -4
            // with limit 2 and k 1 becomes 2 * -1 = -2.
            v.x = PullTowards(Abs(v.x), limitX, k) * Sign(v.x);
            v.y = PullTowards(Abs(v.y), limitY, k) * Sign(v.y);
            v.z = PullTowards(Abs(v.z), limitZ, k) * Sign(v.z);
            // Back in the simulation space, where the animated velocity lives, so that velocity
            // plus animated velocity is the limited speed.
            if (turn)
                v = Rotate(toSimulation, v);
            // The animated velocity has to come off in the same space in which it was added, hence
            // after the turn back.
            StoreVector(particles.velocity, i, {v.x - animated.x, v.y - animated.y, v.z - animated.z});
        }
    }

    template<CurveEvaluationKind Kind>
    void LimitMagnitude(const ClampVelocityModule& module, const ClampPass& pass)
    {
        CurveEvaluationCaches caches;
        ParticleBuffer& particles = pass.particles;
        for (size_t i = pass.first; i < pass.end; i += 4)
        {
            const float4 k = DampenFactors(module.dampen, pass.StepsAt(i));
            // A constant or a single curve has no two values to choose between, so no random value
            // is drawn. Kind is a template argument, so this is decided at compile time.
            const float4 r = Kind == kCurveKindConstant || Kind == kCurveKindFastCurve ? Splat(0.0f)
                                                                                        : ParticleRandom01x4(pass.SeedsAt(i), kClampVelocityLimitSalt);
            const float4 limit = EvaluateCurve4<Kind>(module.magnitude, pass.TimesAt(i), r, caches);
            const Lanes3 animated = LoadVector(particles.animatedVelocity, i);
            const Lanes3 velocity = LoadVector(particles.velocity, i);
            const Lanes3 v = {velocity.x + animated.x, velocity.y + animated.y, velocity.z + animated.z};
            const float4 q = v.x * v.x + v.y * v.y + v.z * v.z;
            // Only the length is pulled back and the direction stays. A total of (5, 0, 0) with
            // limit 2 and k 1 has s = 2 and unit = 0.2, giving x = 5 * 0.2 * 2 = 2. If 2 of the 5
            // was animated velocity, the stored velocity is 0.
            const float4 s = PullTowards(Length(q), limit, k);
            // Below a speed of about 1e-15 there is no usable direction. The factor 0 makes the
            // total zero instead of multiplying by a huge or infinite reciprocal.
            const float4 unit = Select(CompareGreater(q, Splat(1e-30f)), Rsqrt(q), Splat(0.0f));
            StoreVector(particles.velocity, i, {v.x * unit * s - animated.x, v.y * unit * s - animated.y, v.z * unit * s - animated.z});
        }
    }

    template<CurveEvaluationKind Kind>
    void ApplyDrag(const ClampVelocityModule& module, const ClampPass& pass)
    {
        CurveEvaluationCaches caches;
        ParticleBuffer& particles = pass.particles;
        const bool size3D = particles.GetStreams().hasSize3D;
        // The size stream is used when the buffer has one, otherwise the size the particles
        // started with.
        const ParticleStream3& size = particles.GetStreams().hasSize ? particles.size : particles.startSize;
        const float4 quarterPi = Splat(kPi * 0.25f);
        for (size_t i = pass.first; i < pass.end; i += 4)
        {
            const float4 step = pass.StepsAt(i);
            const float4 r = Kind == kCurveKindConstant || Kind == kCurveKindFastCurve ? Splat(0.0f)
                                                                                        : ParticleRandom01x4(pass.SeedsAt(i), kClampVelocityDragSalt);
            float4 d = EvaluateCurve4<Kind>(module.drag, pass.TimesAt(i), r, caches);
            const Lanes3 animated = LoadVector(particles.animatedVelocity, i);
            const Lanes3 velocity = LoadVector(particles.velocity, i);
            const Lanes3 v = {velocity.x + animated.x, velocity.y + animated.y, velocity.z + animated.z};
            const float4 s = Length(v.x * v.x + v.y * v.y + v.z * v.z);
            if (module.multiplyDragByParticleSize)
            {
                float4 g = Load(size.x.data() + i);
                // With separate axis sizes the largest one counts as the diameter; otherwise only
                // the x column is read.
                if (size3D)
                    g = Max(g, Max(Load(size.y.data() + i), Load(size.z.data() + i)));
                // pi (g / 2)^2: the cross-section of a sphere of diameter g.
                d = d * (quarterPi * g * g);
            }
            // Speed 3 with drag 1 gives a deceleration of 9, so a step of 0.01 s takes off 0.09.
            if (module.multiplyDragByParticleVelocity)
                d = d * (s * s);
            // The floor of 0 keeps a large step from turning the particle round: speed 3, drag 1
            // and 10 s would give -7 and stops at 0.
            const float4 slowed = Max(s - step * d, Splat(0.0f));
            const float4 moving = CompareGreater(s, Splat(1e-15f));
            // A resting particle keeps a zero velocity.
            const float4 scale = Select(moving, slowed / Select(moving, s, Splat(1.0f)), Splat(0.0f));
            StoreVector(particles.velocity, i, {v.x * scale - animated.x, v.y * scale - animated.y, v.z * scale - animated.z});
        }
    }
}


ClampVelocityModule::ClampVelocityModule(MemLabelId label)
    : x(MakeModuleCurve(label)), y(MakeModuleCurve(label)), z(MakeModuleCurve(label)), magnitude(MakeModuleCurve(label)), drag(MakeModuleCurve(label))
{
    // In a constructor the virtual call reaches this class's Reset even when a derived object is
    // being built.
    Reset();
}

void ClampVelocityModule::Reset()
{
    enabled = false;
    inWorldSpace = false;
    separateAxis = false;
    multiplyDragByParticleSize = true;
    multiplyDragByParticleVelocity = true;
    dampen = 0.0f;
    // With drag and dampen both 0 Update runs neither kernel, so a module that has just been reset
    // leaves the velocities as they are.
    drag.Reset(kModeScalar, 0.0f);
}

template<class TransferFunction>
void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    // Known at compile time: for transfers that do not limit fields, the limiting code below is
    // left out altogether.
    constexpr bool kClamp = kTransferClampsFields<TransferFunction>;
    ParticleSystemModule::Transfer(transfer);
    // The order of this list and of the calls after it is the order of the stored fields, so
    // moving an entry changes the layout the stream reader expects. The drag stays apart because
    // it is stored last and has an upper bound too.
    for (auto [limit, name] : {std::pair{&x, "x"}, std::pair{&y, "y"}, std::pair{&z, "z"}, std::pair{&magnitude, "magnitude"}})
    {
        TransferMinMaxCurveField(*limit, name, transfer);
        if constexpr (kClamp)
            ClampVelocityKernels::ClampLimit(*limit);
    }
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(multiplyDragByParticleSize, "multiplyDragByParticleSize");
    transfer.Transfer(multiplyDragByParticleVelocity, "multiplyDragByParticleVelocity");
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
    // Written as a negated >= so that NaN, which fails every comparison, ends up as 0.
    if constexpr (kClamp)
        dampen = !(dampen >= 0.0f) ? 0.0f : dampen > 1.0f ? 1.0f : dampen;
    TransferMinMaxCurveField(drag, "drag", transfer);
    if constexpr (kClamp)
        ClampCurveConstants(drag, 0.0f, 100000.0f);
}

// The enabled flag is not looked at here; a caller that wants a disabled module to do nothing has
// to test it first.
void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t first,
                                 size_t end, const float* steps, float step) const
{
    const ClampVelocityKernels::ClampPass pass{particles, first, end, steps, step};
    // With dampen 0 each factor would be 0 and the limits would change nothing, so the curves are
    // not evaluated at all.
    if (dampen > 0.0f)
    {
        if (separateAxis)
        {
            // x's kind chooses the kernel; y and z are read in it where they can be.
            switch (GetCurveGroupKind(x, y, z))
            {
                case kCurveKindTwoConstants: ClampVelocityKernels::LimitPerAxis<kCurveKindTwoConstants>(*this, pass, settings, state); break;
                case kCurveKindConstant: ClampVelocityKernels::LimitPerAxis<kCurveKindConstant>(*this, pass, settings, state); break;
                case kCurveKindTwoFastCurves: ClampVelocityKernels::LimitPerAxis<kCurveKindTwoFastCurves>(*this, pass, settings, state); break;
                case kCurveKindFastCurve: ClampVelocityKernels::LimitPerAxis<kCurveKindFastCurve>(*this, pass, settings, state); break;
                case kCurveKindPlain: ClampVelocityKernels::LimitPerAxis<kCurveKindPlain>(*this, pass, settings, state); break;
            }
        }
        else
            DispatchCurveKind(magnitude, [&]<CurveEvaluationKind Kind>() { ClampVelocityKernels::LimitMagnitude<Kind>(*this, pass); });
    }
    // A two-constants drag with only its lower bound set stays off.
    if (drag.scalar != 0.0f)
        DispatchCurveKind(drag, [&]<CurveEvaluationKind Kind>() { ClampVelocityKernels::ApplyDrag<Kind>(*this, pass); });
}

// The template's body is visible only in this file and the header declares these instances extern,
// so a new kind of transfer needs a line in both places.
template void ClampVelocityModule::Transfer(SafeBinaryRead&);
template void ClampVelocityModule::Transfer(BinaryStreamRead&);
template void ClampVelocityModule::Transfer(BinaryStreamWrite&);
template void ClampVelocityModule::Transfer(TypeTreeBuilder&);
template void ClampVelocityModule::Transfer(PPtrRemapper&);
