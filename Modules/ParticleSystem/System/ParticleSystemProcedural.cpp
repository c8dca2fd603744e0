// The procedural path: a system whose modules depend on nothing but each particle's age is
// simulated outside the frame by queuing its emission in batches and rebuilding its particles
// from them in closed form (constant start speed, gravity, the rotation over lifetime, the linear
// velocity over lifetime and the force since birth).
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"

#include <cmath>

namespace
{
    constexpr int kMaxPolynomialSegments = 8;

    // A curve that steps only between its keys and clamps outside them.
    bool HasPolynomialCurve(const AnimationCurve& curve)
    {
        const int keys = curve.GetKeyCount();
        if (keys == 0)
            return true;
        const bool leading = curve.GetKey(0).time > 0.0f;
        const bool trailing = curve.GetKey(keys - 1).time < 1.0f;
        if (keys - 1 + int(leading) + int(trailing) > kMaxPolynomialSegments)
            return false;
        if (leading && curve.GetPreInfinityInternal() != kInternalWrapModeClamp)
            return false;
        return !trailing || curve.GetPostInfinityInternal() == kInternalWrapModeClamp;
    }

    bool HasPolynomialForm(const MinMaxCurve& curve)
    {
        if (curve.minMaxState == kModeScalar || curve.minMaxState == kModeRandomBetweenScalars)
            return true;
        if (const MinMaxCurveRecord* max = curve.GetMaxRecord(); max != nullptr && !HasPolynomialCurve(max->curve))
            return false;
        if (curve.minMaxState != kModeRandomBetweenCurves)
            return true;
        const MinMaxCurveRecord* min = curve.GetMinRecord();
        return min == nullptr || HasPolynomialCurve(min->curve);
    }

    bool IsZero(const MinMaxCurve& curve)
    {
        return curve.minMaxState == kModeScalar && curve.scalar == 0.0f;
    }
}

bool ParticleSystem::ComputeProcedural() const
{
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    const ParticleSystemModules& m = *m_Modules;
    if (settings.moveWithTransform != kSimulationSpaceLocal || settings.stopAction != kStopActionNone)
        return false;
    if (m.emission.data.rateOverDistance.scalar != 0.0f)
        return false;
    // Modules whose work needs each particle's own history. The trail module's ribbon mode
    // lands with that module; until then an enabled one draws particle trails.
    if (m.externalForces.enabled || m.clampVelocity.enabled || m.noise.enabled || m.rotationBySpeed.enabled || m.collision.enabled ||
        m.trigger.enabled || m.sub.enabled || m.trail.enabled)
        return false;
    // Custom data is written by the steps' module pass, which the closed form skips.
    if (m.customData.enabled)
        return false;
    if (m.initial.enabled && (m.initial.gravityModifier.minMaxState != kModeScalar || std::isinf(m.initial.startLifetime.scalar)))
        return false;
    const VelocityModule& velocity = m.velocity;
    if (velocity.enabled &&
        (!HasPolynomialForm(velocity.x) || !HasPolynomialForm(velocity.y) || !HasPolynomialForm(velocity.z) || !IsZero(velocity.orbitalX) ||
         !IsZero(velocity.orbitalY) || !IsZero(velocity.orbitalZ) || !IsZero(velocity.radial)))
        return false;
    const RotationModule& rotation = m.rotation;
    if (rotation.enabled &&
        (!HasPolynomialForm(rotation.curve) || (rotation.separateAxes && (!HasPolynomialForm(rotation.x) || !HasPolynomialForm(rotation.y)))))
        return false;
    // The closed forms leave out the speed modifier, which scales every step's motion.
    if (velocity.enabled && (velocity.speedModifier.minMaxState != kModeScalar || velocity.speedModifier.scalar != 1.0f))
        return false;
    // The looping and spread arc modes follow phases only a stepped system advances.
    const ShapeModule& shape = m.shape;
    if (shape.enabled)
    {
        const int32_t type = shape.type;
        if ((type == kShapeCone || type == kShapeConeVolume || type == kShapeCircle || type == kShapeDonut) && shape.arc.mode != kMultiModeRandom)
            return false;
        if (type == kShapeSingleSidedEdge && shape.radius.mode != kMultiModeRandom)
            return false;
    }
    // A force drawn anew every step has no closed form.
    const ForceModule& force = m.force;
    return !force.enabled ||
           (!force.randomizePerFrame && HasPolynomialForm(force.x) && HasPolynomialForm(force.y) && HasPolynomialForm(force.z));
}

void ParticleSystem::QueueEmission(size_t spreadCount, size_t count, float cycleTime, float emitTime)
{
    ParticleSystemState& state = *m_State;
    int64_t queued = 0;
    for (const ParticleEmissionBatch& batch : state.pendingEmissions)
        queued += batch.count;
    int64_t total = queued + int64_t(count);
    if (m_ReadOnlyState->ringBufferMode == 0)
        total = std::min<int64_t>(total, std::max(m_Modules->initial.maxNumParticles, 0));
    if (total <= queued)
        return;
    const ParticleSystemEmissionState& emission = state.emissionState;
    state.pendingEmissions.push_back(
        {cycleTime, 0.0f, emission.carry, emission.interval * emitTime, int32_t(std::min<int64_t>(total - queued, INT32_MAX)), int64_t(spreadCount)});
}

void ParticleSystem::ProceduralUpdate(ParticleSystemUpdateContext& context, ParticleBuffer& particles)
{
    ParticleSystemState& state = *context.state;
    dynamic_array<ParticleEmissionBatch>& batches = state.pendingEmissions;
    if (batches.empty())
        return;
    const ParticleSystemReadOnlyState& settings = *context.readOnly;
    InitialModule& initial = m_Modules->initial;
    Vector3f gravity = initial.GetGravity() * initial.gravityModifier.scalar;
    if (settings.moveWithTransform != kSimulationSpaceWorld)
        gravity = state.frame.worldToSimulation.MultiplyVector3x3(gravity);

    int64_t total = 0;
    for (const ParticleEmissionBatch& batch : batches)
        total += batch.count;
    particles.Clear();
    particles.Reserve(size_t(total + 34) & ~size_t(31));
    const float duration = settings.lengthInSec;
    // Every rebuild places the same particles alike.
    ShapeModule& shape = m_Modules->shape;
    if (shape.enabled)
        shape.m_Random.SetSeed(settings.randomSeed);
    Matrix3x3f identity;
    identity.SetIdentity();
    for (size_t b = 0; b < batches.size();)
    {
        const ParticleEmissionBatch& batch = batches[b];
        const size_t before = particles.GetParticleCount();
        initial.StartParticlesProcedural(particles, Matrix4x4f::identity, Vector3f(0.0f, 0.0f, 0.0f), batch.cycleTime / duration, batch.age,
                                         batch.carry, batch.spacing, size_t(batch.count), size_t(std::max<int64_t>(batch.spreadCount, 0)));
        if (shape.enabled)
            shape.Start(settings, state, particles, ShapeEmissionBatch{}, identity, before, true, particles.GetParticleCount() - before);
        // Particles already start at their age: the start speed at their birth, gravity in
        // closed form over that age.
        const float t = batch.cycleTime / duration;
        AnimationCurve::Cache maxCache, minCache;
        for (size_t i = before; i < particles.GetParticleCount(); ++i)
        {
            const float speed = initial.startSpeed.Evaluate(t, ParticleRandom01(particles.randomSeed[i], kStartSpeedSalt).value, &maxCache, &minCache);
            const float age = particles.agePercent[i] * 0.01f / particles.invStartLifetime[i];
            const Vector3f start(particles.velocity.x[i] * speed, particles.velocity.y[i] * speed, particles.velocity.z[i] * speed);
            const Vector3f moved = start * age + gravity * (0.5f * age * age);
            particles.position.x[i] += moved.x;
            particles.position.y[i] += moved.y;
            particles.position.z[i] += moved.z;
            particles.velocity.x[i] = start.x + gravity.x * age;
            particles.velocity.y[i] = start.y + gravity.y * age;
            particles.velocity.z[i] = start.z + gravity.z * age;
        }
        if (particles.GetParticleCount() == before)
        {
            // Nothing of it is alive any more: the last batch takes its place.
            batches[b] = batches.back();
            batches.pop_back();
        }
        else
            ++b;
    }
    if (m_Modules->rotation.enabled)
        m_Modules->rotation.AddIntegratedRotation(particles, initial.randomizeRotationDirection);
    if (m_Modules->velocity.enabled)
        m_Modules->velocity.UpdateProcedural(settings, state, particles);
    if (m_Modules->force.enabled)
        m_Modules->force.UpdateProcedural(settings, state, particles);
    size_t count = particles.GetParticleCount();
    for (size_t i = 0; i < count;)
    {
        if (particles.agePercent[i] > 100.0f)
            KillParticleWithSubEmitters(context, particles, i, count);
        else
            ++i;
    }
    particles.Resize(count);
}
