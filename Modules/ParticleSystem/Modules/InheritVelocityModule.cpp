/*
 * Adds a share of the emitter's velocity to particles, weighted by a curve value. StartParticles
 * acts at emission: for a constant value it changes the velocity once, for a curve it stores the
 * birth velocity. Update then acts in the steps and writes to the animated velocity. The two
 * divide the initial mode between them by the same test, IsConstantMode, so a particle gets its
 * share from one or the other. The birth velocity columns link them: NeedsBirthVelocity says when
 * they are wanted, StartParticles fills them and the kernel reads them.
 */
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

namespace InheritVelocityKernels
{
    using namespace math4;

    // True when the value does not change with age. Two random constants count too, since a
    // particle's pick is fixed by its seed. This is wider than kCurveKindConstant in Update, which
    // covers a single scalar.
    bool IsConstantMode(int mode)
    {
        return mode == kModeScalar || mode == kModeRandomBetweenScalars;
    }

    // The birth velocity (initial mode) or the emitter's (current mode) times the value.
    template<CurveEvaluationKind Kind, bool Initial>
    void AddInherited(const MinMaxCurve& curve, ParticleBuffer& particles, size_t first, size_t end, const Vector3f& emitter)
    {
        CurveEvaluationCaches caches;
        ParticleStream3& animated = particles.animatedVelocity;
        const ParticleStream3& birth = particles.birthVelocity;
        // Works in whole groups, so the last one may pass end: with end = 5, places 4 to 7 are
        // read and written. The columns must have room up to the next multiple of four.
        for (size_t i = first; i < end; i += 4)
        {
            // Age is stored as 0 to 100, the curve is read over 0 to 1.
            const float4 t = Load(particles.agePercent.data() + i) * Splat(0.01f);
            // Kinds without a random part skip the draw. The others use the same salt as
            // StartParticles.
            const float4 r = Kind == kCurveKindConstant || Kind == kCurveKindFastCurve ? Splat(0.0f)
                                                                                        : ParticleRandom01x4(particles.randomSeed.data() + i, kInheritVelocitySalt);
            const float4 w = EvaluateCurve4<Kind>(curve, t, r, caches);
            const float4 ex = Initial ? Load(birth.x.data() + i) : Splat(emitter.x);
            const float4 ey = Initial ? Load(birth.y.data() + i) : Splat(emitter.y);
            const float4 ez = Initial ? Load(birth.z.data() + i) : Splat(emitter.z);
            // Adds to what is already there; clearing the animated velocity between steps is left
            // to the caller.
            Store(animated.x.data() + i, Load(animated.x.data() + i) + ex * w);
            Store(animated.y.data() + i, Load(animated.y.data() + i) + ey * w);
            Store(animated.z.data() + i, Load(animated.z.data() + i) + ez * w);
        }
    }
}

InheritVelocityModule::InheritVelocityModule(MemLabelId label)
    : m_Curve(MakeModuleCurve(label))
{
    Reset();
}

void InheritVelocityModule::Reset()
{
    enabled = false;
    m_Mode = kInheritVelocityInitial;
    m_Curve.Reset(kModeScalar, 0.0f);
}

template<class TransferFunction>
void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    constexpr bool kClamp = kTransferClampsFields<TransferFunction>;
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    // A comparison and not a cast, so whatever integer was stored ends as one of the two modes: 5
    // gives 1, -2 gives 0.
    if constexpr (kClamp)
        m_Mode = m_Mode > 0 ? kInheritVelocityCurrent : kInheritVelocityInitial;
    TransferMinMaxCurveField(m_Curve, "m_Curve", transfer);
    if constexpr (kClamp)
        ClampCurveConstantsSigned(m_Curve);
}

// Must agree with the branches in StartParticles and Update: a mode that reads the columns there
// has to answer true here.
bool InheritVelocityModule::NeedsBirthVelocity() const
{
    return enabled && m_Mode == kInheritVelocityInitial && !InheritVelocityKernels::IsConstantMode(m_Curve.minMaxState);
}

// Neither enabled nor the simulation space is looked at here, so the caller must settle both
// before the call.
void InheritVelocityModule::StartParticles(ParticleBuffer& particles, size_t from, size_t to, const float* times, float time,
                                           const Vector3f& emitterVelocity) const
{
    if (m_Mode != kInheritVelocityInitial)
        return;
    if (!InheritVelocityKernels::IsConstantMode(m_Curve.minMaxState))
    {
        // The steps read it; without the columns the steps add nothing either.
        if (particles.GetStreams().hasBirthVelocity)
            for (size_t i = from; i < to; ++i)
            {
                particles.birthVelocity.x[i] = emitterVelocity.x;
                particles.birthVelocity.y[i] = emitterVelocity.y;
                particles.birthVelocity.z[i] = emitterVelocity.z;
            }
        return;
    }
    AnimationCurve::Cache maxCache, minCache;
    for (size_t i = from; i < to; ++i)
    {
        // times starts at the first new particle, not at the first in the buffer: with from = 10,
        // particle 10 reads times[0].
        const float t = times != nullptr ? times[i - from] : time;
        const float w = m_Curve.Evaluate(t, ParticleRandom01(particles.randomSeed[i], kInheritVelocitySalt).value, &maxCache, &minCache);
        // Goes into the lasting velocity and not the animated one, which is why Update has nothing
        // left to do for constants.
        particles.velocity.x[i] += emitterVelocity.x * w;
        particles.velocity.y[i] += emitterVelocity.y * w;
        particles.velocity.z[i] += emitterVelocity.z * w;
    }
}

void InheritVelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles,
                                   size_t first, size_t end) const
{
    using namespace InheritVelocityKernels;
    // Custom space is left out as well as local space.
    if (settings.moveWithTransform != kSimulationSpaceWorld)
        return;
    if (m_Mode == kInheritVelocityInitial)
    {
        // The emission applied a constant value; a curve reads the birth velocity.
        if (IsConstantMode(m_Curve.minMaxState) || !particles.GetStreams().hasBirthVelocity)
            return;
        // The zero vector only fills the parameter: with Initial true the kernel reads the birth
        // columns instead.
        DispatchCurveKind(m_Curve, [&]<CurveEvaluationKind Kind>() { AddInherited<Kind, true>(m_Curve, particles, first, end, Vector3f(0.0f, 0.0f, 0.0f)); });
        return;
    }
    const Vector3f emitter = state.emitterVelocity;
    // Two random constants do not come this way, since their weight differs between particles;
    // they go through the kernel below.
    if (GetCurveEvaluationKind(m_Curve) == kCurveKindConstant)
    {
        // One product for the whole range.
        const Vector3f add = emitter * m_Curve.scalar;
        ParticleStream3& animated = particles.animatedVelocity;
        for (size_t i = first; i < end; ++i)
        {
            animated.x[i] += add.x;
            animated.y[i] += add.y;
            animated.z[i] += add.z;
        }
        return;
    }
    DispatchCurveKind(m_Curve, [&]<CurveEvaluationKind Kind>() { AddInherited<Kind, false>(m_Curve, particles, first, end, emitter); });
}

// These match the extern declarations in the header. The template's body is visible only here, so
// another transfer type needs a line in both places or it will not link.
template void InheritVelocityModule::Transfer(SafeBinaryRead&);
template void InheritVelocityModule::Transfer(BinaryStreamRead&);
template void InheritVelocityModule::Transfer(BinaryStreamWrite&);
template void InheritVelocityModule::Transfer(TypeTreeBuilder&);
template void InheritVelocityModule::Transfer(PPtrRemapper&);
