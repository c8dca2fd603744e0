/*
 * Works out what velocity the velocity-over-lifetime curves give the particles, four at a time.
 * Update first fills the speed modifier column, then adds the linear curves' value to the animated
 * velocity, and last hands an OrbitalPass to UpdateOrbital, whose kernels read that column back
 * from the buffer. UpdateProcedural takes no step: it integrates the linear curves from birth to
 * the present age and moves the position directly. Both paths leave early unless the three linear
 * curves share a mode, and both redraw a particle's random numbers from its seed instead of
 * storing them.
 */
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemCurveIntegrals.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemSpaceTransforms.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/Modules/VelocityModule"

// Named: the area builds in batches, where file-local names of several files meet.
namespace VelocityKernels
{
    using namespace math4;

    // Whether a value of this kind is given a real random number. The plain kind counts as drawing
    // too, so a plain curve always gets its draw, whatever its mode.
    bool Draws(CurveEvaluationKind kind)
    {
        return kind == kCurveKindTwoConstants || kind == kCurveKindTwoFastCurves || kind == kCurveKindPlain;
    }

    // The kinds "x", "y" and "z" are read in: x's kernel kind, and each other axis in it where
    // it has what that kind reads.
    struct LinearKinds
    {
        CurveEvaluationKind x, y, z;
    };

    // The group kind is settled first and the kinds of y and z follow from it, so kinds.x is both
    // x's kind and the template argument that Update picks its kernel by.
    LinearKinds GetLinearKinds(const VelocityModule& module)
    {
        const CurveEvaluationKind group = GetCurveGroupKind(module.x, module.y, module.z);
        return {group, GetCurveKindInGroup(group, module.y), GetCurveKindInGroup(group, module.z)};
    }

    // M: the linear velocity's space carried into the simulation space.
    void GetLinearSpaceMatrix(const VelocityModule& module, const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                              Vector4f m[3])
    {
        GetModuleToSimulationRotation(m, settings.moveWithTransform == kSimulationSpaceWorld, module.inWorldSpace, state.frame.simulationToWorld,
                                      state.frame.worldToSimulation, state.frame.emitterScale);
    }

    // The speed modifier at each particle's age; in the random modes one draw per group of
    // four, from the group's first seed.
    void FillSpeedModifiers(const MinMaxCurve& modifier, ParticleBuffer& particles, size_t first, size_t end)
    {
        const CurveEvaluationKind kind = GetCurveEvaluationKind(modifier);
        CurveEvaluationCaches caches;
        for (size_t i = first; i < end; i += 4)
        {
            // Ages are stored as 0 to 100 and the curves are read over 0 to 1: an age of 50 gives
            // t = 0.5.
            const float4 t = Load(particles.agePercent.data() + i) * Splat(0.01f);
            const float4 r = Draws(kind) ? Splat(ParticleRandom01(particles.randomSeed[i], kVelocitySpeedModifierSalt).value) : Splat(0.0f);
            // Overwrites the column instead of adding to it, and writes all four lanes even when
            // end falls inside the group.
            Store(particles.speedModifier.data() + i, EvaluateCurve4ByKind(kind, modifier, t, r, caches));
        }
    }

    struct LinearValues
    {
        float4 x, y, z;
    };

    // The caches of one call: plain curves are read from job threads.
    struct LinearCaches
    {
        CurveEvaluationCaches x, y, z;
    };

    // Kind must equal kinds.x: x is evaluated with the kind fixed at compile time, while y and z
    // go through their run-time kinds. When draws is false the random inputs stay 0 and no stream
    // is set up.
    template<CurveEvaluationKind Kind>
    LinearValues EvaluateLinear(const VelocityModule& module, const LinearKinds& kinds, const ParticleBuffer& particles, size_t i, bool draws,
                                LinearCaches& caches)
    {
        const float4 t = Load(particles.agePercent.data() + i) * Splat(0.01f);
        float4 rx = Splat(0.0f), ry = rx, rz = rx;
        if (draws)
        {
            // One stream gives all three axes their numbers, in the order x, y, z.
            // UpdateProcedural restarts the same stream and depends on this order, so a change
            // here has to be made there and in EvaluateLinearByKind as well.
            ParticleRandomStream4 random(particles.randomSeed.data() + i, kVelocityLinearSalt);
            rx = random.Next(), ry = random.Next(), rz = random.Next();
        }
        return {EvaluateCurve4<Kind>(module.x, t, rx, caches.x), EvaluateCurve4ByKind(kinds.y, module.y, t, ry, caches.y),
                EvaluateCurve4ByKind(kinds.z, module.z, t, rz, caches.z)};
    }

    // The same with every axis's kind chosen at run time: for the procedural pass, once per group.
    LinearValues EvaluateLinearByKind(const VelocityModule& module, const LinearKinds& kinds, const ParticleBuffer& particles, size_t i,
                                      LinearCaches& caches)
    {
        const float4 t = Load(particles.agePercent.data() + i) * Splat(0.01f);
        // Draws without looking at the kinds, unlike EvaluateLinear, but from the same seeds, salt
        // and order, so a particle gets the same numbers on either path.
        ParticleRandomStream4 random(particles.randomSeed.data() + i, kVelocityLinearSalt);
        const float4 rx = random.Next(), ry = random.Next(), rz = random.Next();
        return {EvaluateCurve4ByKind(kinds.x, module.x, t, rx, caches.x), EvaluateCurve4ByKind(kinds.y, module.y, t, ry, caches.y),
                EvaluateCurve4ByKind(kinds.z, module.z, t, rz, caches.z)};
    }

    // a + M v per component, M's columns m[0..2].
    void AddTransformed(ParticleStream3& stream, size_t i, const Vector4f m[3], const LinearValues& v)
    {
        // With m a quarter turn about z, its columns are (0, 1, 0), (-1, 0, 0) and (0, 0, 1), and
        // v = (2, 0, 0) adds (0, 2, 0). The sum goes on top of what the stream already holds.
        Store(stream.x.data() + i, Load(stream.x.data() + i) + (Splat(m[0].x) * v.x + Splat(m[1].x) * v.y + Splat(m[2].x) * v.z));
        Store(stream.y.data() + i, Load(stream.y.data() + i) + (Splat(m[0].y) * v.x + Splat(m[1].y) * v.y + Splat(m[2].y) * v.z));
        Store(stream.z.data() + i, Load(stream.z.data() + i) + (Splat(m[0].z) * v.x + Splat(m[1].z) * v.y + Splat(m[2].z) * v.z));
    }

    template<CurveEvaluationKind Kind>
    void AddLinearVelocity(const VelocityModule& module, ParticleBuffer& particles, size_t first, size_t end, const Vector4f m[3],
                           const LinearKinds& kinds)
    {
        // One axis that needs a random number makes all three draw, which keeps each axis at its
        // own place in the stream. The test is made once, as the kinds are the same for the whole
        // range.
        const bool draws = Draws(Kind) || Draws(kinds.y) || Draws(kinds.z);
        LinearCaches caches;
        for (size_t i = first; i < end; i += 4)
            AddTransformed(particles.animatedVelocity, i, m, EvaluateLinear<Kind>(module, kinds, particles, i, draws, caches));
    }

    // A value that gives 0 whatever the particle.
    bool IsZero(const MinMaxCurve& curve)
    {
        // The scalar alone decides, except between two random scalars, where the lower bound
        // counts too: scalar 0 with minScalar -2 can still give -2, so it is not zero.
        return curve.scalar == 0.0f && (curve.minMaxState != kModeRandomBetweenScalars || curve.minScalar == 0.0f);
    }
}

VelocityModule::VelocityModule(MemLabelId label)
    : x(MakeModuleCurve(label)), y(MakeModuleCurve(label)), z(MakeModuleCurve(label)), orbitalX(MakeModuleCurve(kMemParticles)), orbitalY(MakeModuleCurve(kMemParticles)), orbitalZ(MakeModuleCurve(kMemParticles)), orbitalOffsetX(MakeModuleCurve(kMemParticles)), orbitalOffsetY(MakeModuleCurve(kMemParticles)), orbitalOffsetZ(MakeModuleCurve(kMemParticles)), radial(MakeModuleCurve(kMemParticles)), speedModifier(MakeModuleCurve(label))
{
    // A virtual call made in a constructor runs this class's own Reset, so the curves start with
    // the values set there.
    Reset();
}

void VelocityModule::Reset()
{
    enabled = false;
    for (MinMaxCurve* curve : {&x, &y, &z, &orbitalX, &orbitalY, &orbitalZ, &orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ, &radial})
        curve->Reset(kModeScalar, 0.0f);
    // The modifier is a factor, so its neutral value is 1 where the other curves have 0.
    speedModifier.Reset(kModeScalar, 1.0f);
    inWorldSpace = false;
}

template<class TransferFunction>
void VelocityModule::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first, and the order of the calls below is the order in the
    // binary streams; moving one would change the layout of the data.
    ParticleSystemModule::Transfer(transfer);
    TransferMinMaxCurveField(x, "x", transfer);
    TransferMinMaxCurveField(y, "y", transfer);
    TransferMinMaxCurveField(z, "z", transfer);
    TransferMinMaxCurveField(orbitalX, "orbitalX", transfer);
    TransferMinMaxCurveField(orbitalY, "orbitalY", transfer);
    TransferMinMaxCurveField(orbitalZ, "orbitalZ", transfer);
    TransferMinMaxCurveField(orbitalOffsetX, "orbitalOffsetX", transfer);
    TransferMinMaxCurveField(orbitalOffsetY, "orbitalOffsetY", transfer);
    TransferMinMaxCurveField(orbitalOffsetZ, "orbitalOffsetZ", transfer);
    TransferMinMaxCurveField(radial, "radial", transfer);
    TransferMinMaxCurveField(speedModifier, "speedModifier", transfer);
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    // Pads the stream after the lone bool, so that whatever is transferred next starts aligned.
    transfer.Align();
}

bool VelocityModule::HasOneLinearMode() const
{
    // Comparing y and z with x is enough for all three to be equal. Update relies on this when it
    // takes x's mode to stand for the others.
    if (x.minMaxState == y.minMaxState && x.minMaxState == z.minMaxState)
        return true;
    TRELM_ERROR("Particle Velocity curves must all be in the same mode");
    return false;
}

bool VelocityModule::HasOrbitalStage() const
{
    using VelocityKernels::IsZero;
    // The offset curves are left out on purpose of the test's meaning: a centre alone moves
    // nothing, since with no turn and no push the displacement is 0 wherever the centre lies.
    return !IsZero(orbitalX) || !IsZero(orbitalY) || !IsZero(orbitalZ) || !IsZero(radial);
}

void VelocityModule::GetOrbitalFrames(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, OrbitalFrames& frames)
{
    const bool world = settings.moveWithTransform == kSimulationSpaceWorld;
    const float* to = world ? state.frame.worldToSimulation.m_Data : Matrix4x4f::identity.m_Data;
    const float* from = world ? state.frame.simulationToWorld.m_Data : Matrix4x4f::identity.m_Data;
    // m_Data is laid out by columns, so column c starts at element 4 * c; c = 3 reads elements 12,
    // 13 and 14, the translation.
    for (int c = 0; c < 4; ++c)
        frames.toOrbit[c] = Vector4f(to[4 * c], to[4 * c + 1], to[4 * c + 2], 0.0f);
    // Three columns suffice, because only displacements are carried back and a translation does
    // not act on them.
    for (int c = 0; c < 3; ++c)
        frames.fromOrbit[c] = Vector4f(from[4 * c], from[4 * c + 1], from[4 * c + 2], 0.0f);
}

void VelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t first,
                            size_t end, const float* steps, float step) const
{
    using namespace VelocityKernels;
    // Checked before the range, so mixed modes are reported even when the range is empty.
    if (!HasOneLinearMode())
        return;
    if (first >= end)
        return;
    // Has to come before the orbital stage: ApplyOrbitalStep tests the same flag and then reads
    // this column for its group.
    if (particles.GetStreams().hasSpeedModifier)
        FillSpeedModifiers(speedModifier, particles, first, end);

    // x's mode speaks for y and z, which HasOneLinearMode has shown to be equal.
    const bool random = x.minMaxState == kModeRandomBetweenCurves || x.minMaxState == kModeRandomBetweenScalars;
    // Zero scalars alone do not prove zero velocity: between random scalars, scalar 0 and
    // minScalar -3 still give motion. So the random modes always run, and the other modes are
    // skipped when all three scalars are 0.
    if (x.scalar != 0.0f || y.scalar != 0.0f || z.scalar != 0.0f || random)
    {
        Vector4f m[3];
        GetLinearSpaceMatrix(*this, settings, state, m);
        const LinearKinds kinds = GetLinearKinds(*this);
        auto run = [&]<CurveEvaluationKind Kind>() { AddLinearVelocity<Kind>(*this, particles, first, end, m, kinds); };
        // Turns the run-time kind into a template argument once per call, so the loop inside does
        // not choose x's kind again for each group.
        switch (kinds.x)
        {
            case kCurveKindTwoConstants: run.template operator()<kCurveKindTwoConstants>(); break;
            case kCurveKindConstant: run.template operator()<kCurveKindConstant>(); break;
            case kCurveKindTwoFastCurves: run.template operator()<kCurveKindTwoFastCurves>(); break;
            case kCurveKindFastCurve: run.template operator()<kCurveKindFastCurve>(); break;
            case kCurveKindPlain: run.template operator()<kCurveKindPlain>(); break;
        }
    }

    if (HasOrbitalStage())
    {
        // The pass refers to the caller's buffer and step array without owning them, so it must
        // not outlive this call. Only this stage needs the steps: it works out a displacement and
        // has to divide it by time, whereas the linear curves already give a velocity.
        OrbitalPass pass{particles, first, end, {}, steps, step};
        GetOrbitalFrames(settings, state, pass.frames);
        UpdateOrbital(pass);
    }
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles) const
{
    using namespace VelocityKernels;
    if (!HasOneLinearMode())
        return;
    Vector4f m[3];
    GetLinearSpaceMatrix(*this, settings, state, m);
    const LinearKinds kinds = GetLinearKinds(*this);
    // Built from the same kinds as the velocity below, so that travel and present speed come from
    // the same reading of each curve.
    const MinMaxCurveIntegrals ix(x, kinds.x), iy(y, kinds.y), iz(z, kinds.z);
    const size_t count = particles.GetParticleCount();
    LinearCaches caches;
    for (size_t group = 0; group < count; group += 4)
    {
        const LinearValues v = EvaluateLinearByKind(*this, kinds, particles, group, caches);
        AddTransformed(particles.animatedVelocity, group, m, v);
        // Restarts the stream EvaluateLinearByKind has just used. With the same seeds, salt and
        // order the integrals get the same numbers as the velocity; otherwise a particle would be
        // placed along one random curve and move along another.
        ParticleRandomStream4 random(particles.randomSeed.data() + group, kVelocityLinearSalt);
        alignas(16) float draw[3][4];
        for (float* lanes : draw)
            Store(lanes, random.Next());
        // Positions change for live particles only, unlike the animated velocity, which is written
        // for the whole group. With a count of 6, the second group handles k = 0 and 1.
        for (size_t k = 0; k < 4 && group + k < count; ++k)
        {
            const size_t i = group + k;
            const float lifetime = 1.0f / particles.invStartLifetime[i];
            const float t = particles.agePercent[i] * 0.01f;
            // The integral runs over normalised age, so the lifetime turns it into distance. A
            // constant speed of 3 with a lifetime of 2 seconds at age 50 gives 3 * 0.5 = 1.5,
            // times 2 = 3 units, which is one second of travel.
            const Vector3f d = Vector3f(ix.Evaluate(t, draw[0][k]).x, iy.Evaluate(t, draw[1][k]).x, iz.Evaluate(t, draw[2][k]).x) * lifetime;
            particles.position.x[i] += m[0].x * d.x + m[1].x * d.y + m[2].x * d.z;
            particles.position.y[i] += m[0].y * d.x + m[1].y * d.y + m[2].y * d.z;
            particles.position.z[i] += m[0].z * d.x + m[1].z * d.y + m[2].z * d.z;
        }
    }
}

void VelocityModule::GetBoundsOffset(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& worldToLocal, float lifetime) const
{
    const Vector2f rx = x.GetRange(), ry = y.GetRange(), rz = z.GetRange();
    // Takes the extreme speeds as held for the whole lifetime: a range of -1 to 2 over 3 seconds
    // gives -3 to 6. The lifetime must not be negative, or the two corners would change places.
    boundsMin = Vector3f(rx.x, ry.x, rz.x) * lifetime;
    boundsMax = Vector3f(rx.y, ry.y, rz.y) * lifetime;
    if (inWorldSpace)
        RotateBoundsOffset(boundsMin, boundsMax, worldToLocal);
}

// Transfer is defined in this source file, so each stream type used elsewhere needs its
// instantiation here, matched by an extern declaration in the header.
template void VelocityModule::Transfer(SafeBinaryRead&);
template void VelocityModule::Transfer(BinaryStreamRead&);
template void VelocityModule::Transfer(BinaryStreamWrite&);
template void VelocityModule::Transfer(TypeTreeBuilder&);
template void VelocityModule::Transfer(PPtrRemapper&);
