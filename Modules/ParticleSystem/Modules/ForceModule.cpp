/*
 * Accelerates particles by a force given as one curve per axis. Update works step by step, adding
 * force times step to the velocities in groups of four, while UpdateProcedural adds the whole
 * effect since birth at once from the curves' integrals. Both build the same axis matrix and curve
 * kinds first, and both take a particle's random blend from its seed with the same salt. The
 * module's generators serve only the per-frame randomization in Update, and SeedRandom has to run
 * before it if the draws are to follow the system's seed.
 */
#include "Modules/ParticleSystem/Modules/ForceModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemCurveIntegrals.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemSpaceTransforms.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

namespace ForceKernels
{
    using namespace math4;

    // Tells which kinds get random numbers. In AddForce a kind not named here would see 0 for each
    // particle unless another axis draws or randomization is per frame.
    bool Draws(CurveEvaluationKind kind)
    {
        return kind == kCurveKindTwoConstants || kind == kCurveKindTwoFastCurves || kind == kCurveKindPlain;
    }

    // Keeps the low 23 bits, 0 to 8388607, which a float holds exactly, and scales them.
    float Fraction(uint32_t word)
    {
        return float(word & 0x7FFFFFu) * kParticleRandomScale;
    }

    // M: the force's space carried into the simulation space.
    void GetSpaceMatrix(const ForceModule& module, const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, Vector4f m[3])
    {
        // The three results are the images of the force's axes in simulation space, so a force is
        // carried over as m[0] * fx + m[1] * fy + m[2] * fz.
        GetModuleToSimulationRotation(m, settings.moveWithTransform == kSimulationSpaceWorld, module.inWorldSpace, state.frame.simulationToWorld,
                                      state.frame.worldToSimulation, state.frame.emitterScale);
    }

    struct Kinds
    {
        CurveEvaluationKind x, y, z;
    };

    Kinds GetKinds(const ForceModule& module)
    {
        const CurveEvaluationKind group = GetCurveGroupKind(module.x, module.y, module.z);
        return {group, GetCurveKindInGroup(group, module.y), GetCurveKindInGroup(group, module.z)};
    }

    // The kind of x and the source of randomness are fixed at compile time, while y and z are
    // chosen at run time through kinds. Whole groups of four are loaded and stored, so the streams
    // need room up to the end of the last group, even past end.
    template<CurveEvaluationKind Kind, bool PerFrame>
    void AddForce(ForceModule& module, ParticleBuffer& particles, size_t first, size_t end, const float* steps, float step, const Vector4f m[3],
                  const Kinds& kinds)
    {
        const bool draws = Draws(Kind) || Draws(kinds.y) || Draws(kinds.z);
        CurveEvaluationCaches cacheX, cacheY, cacheZ;
        ParticleStream3& velocity = particles.velocity;
        for (size_t i = first; i < end; i += 4)
        {
            alignas(16) float lanes[4];
            // Lanes at or past end get a step of 0, which leaves their velocity as it was: with
            // first 4 and end 10, lanes 10 and 11 of the second group add nothing. The steps array
            // is indexed from first, not from the start of the buffer.
            for (size_t k = 0; k < 4; ++k)
                lanes[k] = i + k >= end ? 0.0f : steps != nullptr ? steps[i + k - first] : step;
            const float4 h = Load(lanes);
            const float4 t = Load(particles.agePercent.data() + i) * Splat(0.01f);
            float4 rx = Splat(0.0f), ry = rx, rz = rx;
            if constexpr (PerFrame)
            {
                // Three draws of each generator for every group, whatever the kinds read.
                alignas(16) float draw[3][4];
                // Lane k draws x, y and z from generator k and moves it on, so the same particle
                // gets new values at the next update.
                for (int k = 0; k < 4; ++k)
                    for (int a = 0; a < 3; ++a)
                        draw[a][k] = Fraction(module.m_Random[k].Get());
                rx = Load(draw[0]), ry = Load(draw[1]), rz = Load(draw[2]);
            }
            else if (draws)
            {
                // Built from the particles' own seeds, so each particle gets the same three values
                // at every step. The order x, y, z must match UpdateProcedural.
                ParticleRandomStream4 random(particles.randomSeed.data() + i, kForceRandomSalt);
                rx = random.Next(), ry = random.Next(), rz = random.Next();
            }
            const float4 fx = EvaluateCurve4<Kind>(module.x, t, rx, cacheX) * h;
            const float4 fy = EvaluateCurve4ByKind(kinds.y, module.y, t, ry, cacheY) * h;
            const float4 fz = EvaluateCurve4ByKind(kinds.z, module.z, t, rz, cacheZ) * h;
            Store(velocity.x.data() + i, Load(velocity.x.data() + i) + (Splat(m[0].x) * fx + Splat(m[1].x) * fy + Splat(m[2].x) * fz));
            Store(velocity.y.data() + i, Load(velocity.y.data() + i) + (Splat(m[0].y) * fx + Splat(m[1].y) * fy + Splat(m[2].y) * fz));
            Store(velocity.z.data() + i, Load(velocity.z.data() + i) + (Splat(m[0].z) * fx + Splat(m[1].z) * fy + Splat(m[2].z) * fz));
        }
    }
}

ForceModule::ForceModule(MemLabelId label)
    : x(MakeModuleCurve(label)), y(MakeModuleCurve(label)), z(MakeModuleCurve(label))
{
    // Reset leaves the generators alone, so they get their first state here. Until SeedRandom
    // runs, all four share one seed and the lanes draw alike.
    for (Random& random : m_Random)
        random.SetSeed(0);
    Reset();
}

void ForceModule::Reset()
{
    enabled = false;
    inWorldSpace = false;
    randomizePerFrame = false;
    for (MinMaxCurve* curve : {&x, &y, &z})
        curve->Reset(kModeScalar, 0.0f);
}

template<class TransferFunction>
void ForceModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    TransferMinMaxCurveField(x, "x", transfer);
    TransferMinMaxCurveField(y, "y", transfer);
    TransferMinMaxCurveField(z, "z", transfer);
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    transfer.Align();
}

void ForceModule::SeedRandom(const ParticleSystemReadOnlyState& settings)
{
    // Spaces the seeds 367 apart so that the lanes differ: system seed 10 gives 10, 377, 744 and
    // 1111.
    for (uint32_t k = 0; k < 4; ++k)
        m_Random[k].SetSeed(settings.randomSeed + 367u * k);
}

void ForceModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t first,
                         size_t end, const float* steps, float step)
{
    using namespace ForceKernels;
    Vector4f m[3];
    GetSpaceMatrix(*this, settings, state, m);
    const Kinds kinds = GetKinds(*this);
    // Turns the run-time switch into a template argument, so that the choice is made once per call
    // and not inside the particle loop.
    auto run = [&]<CurveEvaluationKind Kind>() {
        if (randomizePerFrame)
            AddForce<Kind, true>(*this, particles, first, end, steps, step, m, kinds);
        else
            AddForce<Kind, false>(*this, particles, first, end, steps, step, m, kinds);
    };
    switch (kinds.x)
    {
        case kCurveKindTwoConstants: run.template operator()<kCurveKindTwoConstants>(); break;
        case kCurveKindConstant: run.template operator()<kCurveKindConstant>(); break;
        case kCurveKindTwoFastCurves: run.template operator()<kCurveKindTwoFastCurves>(); break;
        case kCurveKindFastCurve: run.template operator()<kCurveKindFastCurve>(); break;
        case kCurveKindPlain: run.template operator()<kCurveKindPlain>(); break;
    }
}

// Adds to the position and velocity already in the buffer, so these must hold the force-free
// values when it is called. randomizePerFrame is not consulted: a closed form needs one blend for
// the particle's whole life.
void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles) const
{
    using namespace ForceKernels;
    Vector4f m[3];
    GetSpaceMatrix(*this, settings, state, m);
    const Kinds kinds = GetKinds(*this);
    const MinMaxCurveIntegrals ax(x, kinds.x), ay(y, kinds.y), az(z, kinds.z);
    const size_t count = particles.GetParticleCount();
    for (size_t group = 0; group < count; group += 4)
    {
        // Draws for the whole group even if count ends inside it; the inner loop then skips the
        // lanes beyond count.
        ParticleRandomStream4 random(particles.randomSeed.data() + group, kForceRandomSalt);
        alignas(16) float draw[3][4];
        for (float* lanes : draw)
            math4::Store(lanes, random.Next());
        for (size_t k = 0; k < 4 && group + k < count; ++k)
        {
            const size_t i = group + k;
            const float lifetime = 1.0f / particles.invStartLifetime[i];
            const float t = particles.agePercent[i] * 0.01f;
            const Vector2f fx = ax.Evaluate(t, draw[0][k]), fy = ay.Evaluate(t, draw[1][k]), fz = az.Evaluate(t, draw[2][k]);
            const Vector3f v = Vector3f(m[0].x, m[0].y, m[0].z) * fx.x + Vector3f(m[1].x, m[1].y, m[1].z) * fy.x + Vector3f(m[2].x, m[2].y, m[2].z) * fz.x;
            const Vector3f p = Vector3f(m[0].x, m[0].y, m[0].z) * fx.y + Vector3f(m[1].x, m[1].y, m[1].z) * fy.y + Vector3f(m[2].x, m[2].y, m[2].z) * fz.y;
            // The integrals run over normalized age, so velocity needs one factor of lifetime and
            // position two. A constant force of 2 at 40% of 5 seconds gives 0.8 x 5 = 4 for
            // velocity and 0.16 x 25 = 4 for distance, as 2 seconds of that acceleration should.
            const float squared = lifetime * lifetime;
            particles.position.x[i] += p.x * squared;
            particles.position.y[i] += p.y * squared;
            particles.position.z[i] += p.z * squared;
            particles.velocity.x[i] += v.x * lifetime;
            particles.velocity.y[i] += v.y * lifetime;
            particles.velocity.z[i] += v.z * lifetime;
        }
    }
}

// Gives the range of displacement the force can cause within a lifetime: a constant 2 over 5
// seconds reaches 1 x 25 = 25 units. The result is in local space, so only a world-space force has
// to be rotated.
void ForceModule::GetBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& worldToLocal, float lifetime) const
{
    const Vector2f rx = x.FindMinMaxDoubleIntegrated(), ry = y.FindMinMaxDoubleIntegrated(), rz = z.FindMinMaxDoubleIntegrated();
    const float t2 = lifetime * lifetime;
    boundsMin = Vector3f(rx.x, ry.x, rz.x) * t2;
    boundsMax = Vector3f(rx.y, ry.y, rz.y) * t2;
    if (inWorldSpace)
        RotateBoundsOffset(boundsMin, boundsMax, worldToLocal);
}

// The template's body is in this source file, so other files can link only to the instances named
// here. A new transfer type needs its own line.
template void ForceModule::Transfer(SafeBinaryRead&);
template void ForceModule::Transfer(BinaryStreamRead&);
template void ForceModule::Transfer(BinaryStreamWrite&);
template void ForceModule::Transfer(TypeTreeBuilder&);
template void ForceModule::Transfer(PPtrRemapper&);
