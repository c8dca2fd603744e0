// Particles are born: room under the maximum or in the ring, start values, the spread over the
// step and the advance to its end, and the script's three ways to emit.
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/SubEmitterEmission.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Ages are percentages of the start lifetime. A particle counts as dead only when strictly
    // above 100, so one at exactly 100 is still alive.
    constexpr float kDeadAge = 100.0f;
    // The cap rounds to the first float above 100, so an age clamped to it still passes the >
    // kDeadAge test. Capping at 100 itself would keep expired particles alive.
    constexpr float kAgeCap = 100.00001f;

    // Next multiple of four: 0 stays 0, 5 becomes 8, 8 stays 8.
    size_t RoundUp4(size_t n)
    {
        return (n + 3) & ~size_t(3);
    }

    // A negative setting counts as zero; cast straight to size_t it would become an enormous
    // limit.
    size_t MaxParticles(const ParticleSystemModules& modules)
    {
        return size_t(std::max(modules.initial.maxNumParticles, 0));
    }

    bool IsNonZero(const float v[3])
    {
        return v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f;
    }
}

// Makes room for up to count new particles and returns the slot of the first. New ones start on a
// group of four, which can leave a gap after the living: with 5 alive, a maximum of 100 and 3
// asked for, they take slots 8 to 10 and the buffer is resized to 12. count comes back as the
// number granted and oldCount as the number alive; FinishEmission needs both to close the gap.
size_t ParticleSystem::AllocateParticles(ParticleBuffer& particles, size_t& count, size_t& oldCount) const
{
    const size_t alive = particles.GetParticleCount();
    const size_t maximum = MaxParticles(*m_Modules);
    oldCount = alive;
    size_t target;
    if (m_ReadOnlyState->ringBufferMode != 0)
    {
        // A ring keeps at most its size; more would only replace each other.
        target = alive + std::min(count, maximum);
    }
    else
    {
        // Already full: nothing is granted and the buffer keeps its size. The returned index then
        // has no slot behind it, so callers must look at count first.
        if (alive >= maximum)
        {
            count = 0;
            return RoundUp4(alive);
        }
        // With 98 alive, a maximum of 100 and 5 asked for, the target is 100 and count drops to 2.
        target = std::min(maximum, alive + count);
    }
    count = std::min(target - alive, count);
    const size_t start = RoundUp4(alive);
    const size_t end = RoundUp4(start + count);
    // The size may pass the maximum here, since the gap and the padding are counted too. It is
    // temporary: the caller has to resize down once the particles are filled in.
    particles.Reserve(end);
    particles.Resize(end);
    return start;
}

// Ends an emission begun by AllocateParticles: closes the gap before the new particles, trims the
// padding and then applies the ring rules. count is the number that survived, which may be lower
// than the number granted.
void ParticleSystem::FinishEmission(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t first, size_t oldCount, size_t count)
{
    // Fills the gap from the tail, so at most three particles move. With oldCount 5, first 8 and
    // count 10, slots 15 to 17 go to 5 to 7 and the living end at 15. The new particles therefore
    // don't keep their birth order.
    if (first != oldCount)
    {
        const size_t moved = std::min(count, first - oldCount);
        for (size_t j = 0; j < moved; ++j)
            particles.Move(oldCount + j, first + count - moved + j);
    }
    const size_t total = oldCount + count;
    particles.Resize(total);
    const size_t maximum = MaxParticles(*m_Modules);
    // A reference into the state: the cursor carries on from one emission to the next, and so
    // moves round the ring.
    int32_t& cursor = m_State->ringCursor;
    const int32_t mode = m_ReadOnlyState->ringBufferMode;
    if (total <= maximum || mode == 0)
        return;
    // Has to be handled before the code below, which takes the cursor modulo the maximum.
    if (maximum == 0)
    {
        cursor = 0;
        if (mode == 1)
        {
            // The death events need the particles' data, so they fire before the buffer is
            // emptied.
            for (size_t i = 0; i < total; ++i)
                TriggerDeathSubEmitters(context, particles, i);
            particles.Resize(0);
        }
        return;
    }
    if (mode == 1)
    {
        // Each particle past the maximum replaces the one at the cursor, which dies.
        for (size_t i = maximum; i < total; ++i)
        {
            // The death event reads the old particle, so it comes before the move that overwrites
            // it. With maximum 4, cursor 3 and particles 4 and 5 new, 4 goes to slot 3, 5 goes to
            // slot 0 and the cursor ends at 1.
            TriggerDeathSubEmitters(context, particles, size_t(cursor));
            particles.Move(size_t(cursor), i);
            cursor = int32_t((size_t(cursor) + 1) % maximum);
        }
        particles.Resize(maximum);
    }
    else
    {
        // The new particles take the ring's slots; the displaced ones sit past the maximum,
        // where the next step removes them.
        const size_t scratch = total;
        // One extra slot past the end serves as the temporary for the swaps and is dropped again
        // after the loop.
        particles.Resize(total + 1);
        for (size_t i = oldCount; i < total; ++i)
        {
            const size_t slot = size_t(cursor);
            // A new particle that already sits in the cursor's slot needs no swap, but the cursor
            // still advances.
            if (slot != i)
            {
                // A three-way swap: the old particle stays whole in the new one's former place
                // instead of being overwritten, so it can still be removed as a normal death.
                particles.Move(scratch, slot);
                particles.Move(slot, i);
                particles.Move(i, scratch);
            }
            cursor = int32_t((slot + 1) % maximum);
        }
        particles.Resize(total);
    }
}

// Emits count particles for the step of length dt that ends at T. The first spreadCount are spread
// over the step and the rest are born at its end. Because the spread ones come first, a full
// system cuts the others before them.
void ParticleSystem::EmitParticles(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t spreadCount, size_t count, float T, float dt,
                                   float lag)
{
    if (count == 0)
        return;
    size_t oldCount = 0;
    size_t granted = count;
    const size_t first = AllocateParticles(particles, granted, oldCount);
    if (granted != 0)
    {
        const ParticleSystemReadOnlyState& settings = *context.readOnly;
        const ParticleSystemState& state = *context.state;
        const float duration = settings.lengthInSec;
        // In local space the particles are simulated relative to the emitter, so the frame is the
        // identity and there is no emitter movement to compensate.
        const bool moving = settings.moveWithTransform != kSimulationSpaceLocal;
        const Vector3f compensated = moving ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
        const Matrix4x4f& frame = moving ? state.frame.emitterMatrix : Matrix4x4f::identity;
        // The step's start and end are passed as fractions of the system's duration. The result
        // replaces granted, because particles that died within the step are already gone.
        granted = EmitKernel(context, particles, first, granted, spreadCount, (T - dt) / duration, T / duration, dt, lag, frame, compensated,
                             state.emissionState, true);
    }
    // Needed even when nothing was granted or nothing survived: it cuts the buffer back from its
    // padded size to the living particles.
    FinishEmission(context, particles, first, oldCount, granted);
}

// Gives the slots from first their start values and carries each particle from its birth to the
// step's end. Both the system's own emission and sub-emitter events come through here. The slots
// must already be allocated; the return value is the number still alive, packed from first on.
size_t ParticleSystem::EmitKernel(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t first, size_t count, size_t spreadCount,
                                  float t0, float t1, float dt, float lag, const Matrix4x4f& frame, const Vector3f& compensatedVelocity,
                                  const ParticleSystemEmissionState& emission, bool axisFlag)
{
    const ParticleSystemReadOnlyState& settings = *context.readOnly;
    m_Modules->initial.StartParticles(particles, frame, first, t1);
    if (ShapeModule& shape = m_Modules->shape; shape.enabled)
    {
        // Bursts alone are born at the step's end.
        const ShapeEmissionBatch batch = spreadCount != 0 ? ShapeEmissionBatch{emission.interval, emission.carry} : ShapeEmissionBatch{};
        Matrix3x3f emitter;
        emitter.SetFromMatrix4x4(frame);
        shape.Start(settings, *context.state, particles, batch, emitter, first, axisFlag, count);
    }
    if (m_Modules->lights.enabled)
        m_Modules->lights.SelectParticles(particles, first, count);
    // The module pass may read the new particles' sizes (the drag by cross-section).
    EvaluateSizes(particles, first, first + count);

    // In chunks on the stack: each particle's share of the step (the rate-driven ones spread,
    // the rest at its end), start speed at its birth time, the module pass over its own age,
    // then the advance to the step's end, placed back where the emitter was at its birth.
    constexpr size_t kChunk = 256;
    // A chunk is a multiple of four, so the groups of four below never straddle two chunks. The
    // arrays are indexed from the chunk's start, the particles from the buffer's.
    alignas(16) float fractions[kChunk];
    alignas(16) float times[kChunk];
    alignas(16) float ages[kChunk];
    const bool world = settings.moveWithTransform != kSimulationSpaceLocal;
    const float speed = settings.simulationSpeed;
    // Divides the simulation speed back out of the step, as the emitter's movement does not speed
    // up with it: dt 0.04 at speed 2 gives 0.02. A zero step or speed gives no offset rather than
    // a division by zero.
    const float back = dt != 0.0f && speed > 0.0f ? dt / speed : 0.0f;
    const bool modifier = particles.GetStreams().hasSpeedModifier;
    const bool angular = particles.GetStreams().hasAngularVelocity;
    const bool rotation3D = particles.GetStreams().hasRotation3D;
    const bool births = m_Modules->sub.enabled && context.GetSubEmitterCount(kSubEmitterBirth) != 0;
    for (size_t chunk = 0; chunk < count; chunk += kChunk)
    {
        const size_t n = std::min(kChunk, count - chunk);
        for (size_t j = 0; j < n; ++j)
        {
            const size_t k = chunk + j;
            // The share is the part of the step already lived. With interval 0.25 and carry 0.5
            // the particles get 0.125, 0.375, 0.625 and 0.875. k counts across chunks, so the
            // spread carries on unbroken from one to the next.
            const float share = k < spreadCount ? emission.interval * (emission.carry + float(k)) : 0.0f;
            const float a = std::clamp(share, 0.000001f, 1.0f);
            fractions[j] = a;
            // A share of 1 is the step's start and one near 0 its end: from t0 0.2 to t1 0.3, a
            // share of 0.25 gives 0.275. The start speed curve is read at this time.
            times[j] = std::clamp(t1 + a * (t0 - t1), 0.0f, 1.0f);
            ages[j] = a * dt;
        }
        const size_t from = first + chunk;
        // Has to precede the module pass. It multiplies the velocity, so run later it would also
        // scale whatever the modules had added.
        ApplyStartSpeed(particles, from, from + n, times, 0.0f, true, world);
        UpdateModules(context, particles, from, from + n, ages, 0.0f);
        if (TrailModule& trail = m_Modules->trail; trail.enabled && trail.mode == kTrailModePerParticle && particles.GetStreams().hasTrailRings)
            trail.Update(settings, *context.state, particles, from, from + n, 0.0f);
        for (size_t j = 0; j < n; ++j)
        {
            const size_t i = from + j;
            const float tau = ages[j];
            // With a lifetime of 2 seconds, 0.01 seconds lived adds 0.5 percent. A particle whose
            // lifetime is shorter than its share ends at the cap and is removed after the loop.
            particles.agePercent[i] = std::min(particles.agePercent[i] + tau * 100.0f * particles.invStartLifetime[i], kAgeCap);
            const float move = modifier ? tau * particles.speedModifier[i] : tau;
            // How long ago the birth was, in the emitter's time. Without lag, a share of 0.25 and
            // a back of 0.04 give 0.01 seconds, so an emitter moving at 10 units per second leaves
            // the particle 0.1 units behind.
            const float behind = (lag + fractions[j]) * back;
            particles.position.x[i] += (particles.velocity.x[i] + particles.animatedVelocity.x[i]) * move - behind * compensatedVelocity.x;
            particles.position.y[i] += (particles.velocity.y[i] + particles.animatedVelocity.y[i]) * move - behind * compensatedVelocity.y;
            particles.position.z[i] += (particles.velocity.z[i] + particles.animatedVelocity.z[i]) * move - behind * compensatedVelocity.z;
            // The angular velocity arrays are only touched when their stream is on, and x and y
            // only when the rotation is 3D as well.
            if (angular)
            {
                particles.rotation.z[i] += particles.angularVelocity.z[i] * tau;
                if (rotation3D)
                {
                    particles.rotation.x[i] += particles.angularVelocity.x[i] * tau;
                    particles.rotation.y[i] += particles.angularVelocity.y[i] * tau;
                }
            }
        }
        // Each group of four against the colliders over the part of the step it lived; then the
        // birth children emit over it.
        for (size_t g = 0; g < n; g += 4)
        {
            // The last group may hold fewer than four, so its end is clipped to the chunk.
            const size_t end = from + std::min(g + 4, n);
            if (m_Modules->collision.enabled)
            {
                // The ages have advanced since the sizes were first evaluated, so they are
                // refreshed before the collision uses them. Only systems with collision pay for
                // it.
                EvaluateSizes(particles, from + g, end);
                Collide(context, particles, from + g, end, ages + g);
            }
            if (births)
                SubModule::UpdateBirthSubEmitters(context, particles, from + g, end, ages + g);
        }
    }

    // Born already dead: the last new particle takes the slot, which is looked at again.
    size_t end = first + count;
    // end shrinks with each kill, which is what lets the loop finish although i stays where it is.
    for (size_t i = first; i < end;)
    {
        // A dead particle may be kept by the trail module; it then stays in the buffer and counts
        // among the survivors.
        if (particles.agePercent[i] > kDeadAge && !m_Modules->trail.KeepsDeadParticle(particles, i))
            KillParticleWithSubEmitters(context, particles, i, end);
        else
            ++i;
    }
    return end - first;
}

// Scales the velocities in [from, to) by the start speed, then adds the inherited emitter velocity
// outside local use. times holds one curve time per particle, indexed from the start of the range;
// when it is null, time serves for them all.
void ParticleSystem::ApplyStartSpeed(ParticleBuffer& particles, size_t from, size_t to, const float* times, float time, bool applySpeed,
                                     bool worldSpace) const
{
    if (applySpeed)
    {
        const MinMaxCurve& startSpeed = m_Modules->initial.startSpeed;
        AnimationCurve::Cache maxCache, minCache;
        for (size_t i = from; i < to; ++i)
        {
            const float t = times != nullptr ? times[i - from] : time;
            // The random value comes from the particle's own seed and a fixed salt, so the same
            // particle draws the same speed whatever order the particles are handled in.
            const float speed = startSpeed.Evaluate(t, ParticleRandom01(particles.randomSeed[i], kStartSpeedSalt).value, &maxCache, &minCache);
            particles.velocity.x[i] *= speed;
            particles.velocity.y[i] *= speed;
            particles.velocity.z[i] *= speed;
        }
    }
    // Stands outside the speed branch, so particles whose velocity came from the script can still
    // inherit the emitter's.
    const InheritVelocityModule& inherit = m_Modules->inheritVelocity;
    if (worldSpace && inherit.enabled)
        inherit.StartParticles(particles, from, to, times, time, m_State->emitterVelocity);
}

// Runs the enabled modules over [from, to) in a fixed order, in which later ones see the
// velocities left by earlier ones. Time comes per particle in steps or as the single step.
// Positions are not advanced here; EmitKernel does that afterwards for new particles.
void ParticleSystem::UpdateModules(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t from, size_t to, const float* steps,
                                   float step)
{
    // Not const: the force module draws from its generators.
    ParticleSystemModules& modules = *m_Modules;
    // The other modules of the pass join in their order as they are built.
    if (modules.initial.enabled)
        modules.initial.Update(*context.readOnly, *context.state, particles, from, to, steps, step,
                               modules.rotation.enabled || modules.rotationBySpeed.enabled);
    if (modules.externalForces.enabled && !context.forces.records.empty())
        modules.externalForces.ApplyForces(context.forces, GetExternalForceFrame(*context.readOnly, *context.state), particles, from, to, steps,
                                           step);
    // Both rotation modules get the same threshold, so they agree on which particles turn the
    // other way.
    const float flipThreshold = modules.initial.randomizeRotationDirection;
    if (modules.rotation.enabled)
        modules.rotation.Update(particles, flipThreshold, from, to);
    if (modules.velocity.enabled)
        modules.velocity.Update(*context.readOnly, *context.state, particles, from, to, steps, step);
    if (modules.noise.enabled)
        modules.noise.Update(*context.readOnly, particles, from, to, steps, step, context.state->playbackTime);
    if (modules.inheritVelocity.enabled)
        modules.inheritVelocity.Update(*context.readOnly, *context.state, particles, from, to);
    if (modules.force.enabled)
        modules.force.Update(*context.readOnly, *context.state, particles, from, to, steps, step);
    // Stands after the velocity, noise and force modules, so that what they add also falls under
    // the limit, and before the rotation by speed, which then sees the limited speed.
    if (modules.clampVelocity.enabled)
        modules.clampVelocity.Update(*context.readOnly, *context.state, particles, from, to, steps, step);
    if (modules.rotationBySpeed.enabled)
        modules.rotationBySpeed.Update(particles, from, to, flipThreshold);
    if (modules.customData.enabled)
        modules.customData.Update(particles, from, to);
}

// ---- emission from a parent particle ---------------------------------------------------------

void ParticleSystem::EmitFromSubEmitter(ParticleSystemUpdateContext* given, const ParticleSystemStepTimes& times, const SubEmitterEmission& event)
{
    // Emission can set off sub-emitters, which may lead back to this system. m_Busy drops such a
    // nested event, which would otherwise resize the buffer while its particles are being worked
    // on.
    if (event.count == 0 || m_Busy)
        return;
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    ParticleSystemState& state = *m_State;
    // While the world plays an event this old would give particles already dead.
    if (times.worldPlaying && event.age >= m_Modules->initial.startLifetime.scalar)
        return;
    // Set only after the early returns and cleared on the last line. A return added in between
    // must clear it too, or the system ignores every later event.
    m_Busy = true;
    ParticleSystemUpdateContext local(*this, *m_ReadOnlyState, state, event.step, times);
    ParticleSystemUpdateContext& context = given != nullptr ? *given : local;

    // The frame looks along the parent's velocity, the up hint leaning to y as it turns to z.
    const float speed = Magnitude(event.velocity);
    // A parent nearly at rest has no usable direction. The zero vector makes up equal to z, so the
    // fallback below turns z onto z, which is no turn at all.
    const Vector3f direction = speed < 0.00001f ? Vector3f(0.0f, 0.0f, 0.0f) : event.velocity * (1.0f / speed);
    const float towardZ = std::fabs(direction.z);
    // Keeps the hint from running parallel to the direction: moving along z gives up = y, moving
    // along y gives up = z.
    const Vector3f up = Vector3f(0.0f, 1.0f, 0.0f) * towardZ + Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - towardZ);
    Matrix3x3f rotation;
    if (!rotation.SetLookRotation(direction, up))
        rotation.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), Normalize(up));
    rotation *= state.frame.emitterRotationMatrix;
    Matrix4x4f frame;
    frame.SetPositionAndOrthoNormalBasis(event.position, rotation.MultiplyVector3(Vector3f(1.0f, 0.0f, 0.0f)),
                                         rotation.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f)), rotation.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f)));
    Vector3f velocity = event.velocity;
    // Outside world space both the frame and the velocity go over to simulation space. The
    // velocity uses only the 3x3 part, as a translation means nothing to it.
    if (settings.moveWithTransform != kSimulationSpaceWorld)
    {
        Matrix4x4f simulation;
        MultiplyMatrices4x4(state.frame.worldToSimulation, frame, simulation);
        frame = simulation;
        velocity = state.frame.worldToSimulation.MultiplyVector3x3(velocity);
    }
    Matrix4x4f scale;
    scale.SetScale(state.frame.emitterScale);
    Matrix4x4f scaled;
    MultiplyMatrices4x4(frame, scale, scaled);

    // An old event's particles catch up in fixed steps, longer ones for a long way back.
    float step = GetStepTime(times, true, settings.useUnscaledTime, 0.0f);
    // At a step of 0.02, an event 12 seconds old would need 600 updates; with steps of 1 it needs
    // 12. One 7 seconds old takes 35 steps of 0.2. The step never exceeds the system's length.
    if (event.age > 10.0f && step <= 1.0f)
        step = std::min(settings.lengthInSec, 1.0f);
    else if (event.age > 5.0f && step <= 0.2f)
        step = std::min(settings.lengthInSec, 0.2f);

    ParticleBuffer& particles = *m_Particles;
    InitialModule& initial = m_Modules->initial;
    // The inherited values sit in the shared initial module only while this event's particles
    // start. They are reset right after the kernel, so that later emissions don't pick them up.
    initial.SetInheritedStartValues(event.inherited);
    size_t oldCount = 0;
    size_t granted = event.count;
    const size_t first = AllocateParticles(particles, granted, oldCount);
    if (granted != 0)
        granted = EmitKernel(context, particles, first, granted, event.spreadCount, event.t0, event.t1, event.step, 0.0f, scaled, velocity, event.emission,
                             SqrMagnitude(event.axis) < 0.00001f);
    initial.SetInheritedStartValues(InheritedStartValues());
    float age = event.age;
    // The particles are already at the end of the event's own step; this plays the time since. An
    // age of 0.05 with steps of 0.02 gives two updates, and the remaining 0.01 is not simulated.
    // The lower bound on step prevents an endless loop when time stands still.
    while (step > 0.0001f && age >= step && granted != 0)
    {
        // UpdateParticles returns the new end of the range, so subtracting first gives the
        // survivors. When none are left the loop stops early.
        granted = UpdateParticles(context, particles, first, first + granted, step) - first;
        age -= step;
    }
    if (!NeedsSizesDuringStep(*m_Modules))
        EvaluateSizes(particles, first, first + granted);
    // Comes after the catch-up, which needs the new particles still together from first on and
    // apart from the older ones.
    FinishEmission(context, particles, first, oldCount, granted);
    m_Busy = false;
}

// ---- the script's emission ------------------------------------------------------------------

void ParticleSystem::Emit(int32_t n)
{
    // Checked before the cast to size_t, where a negative count would turn into a huge one.
    if (n <= 0)
        return;
    EnsurePlaying();
    ParticleSystemState& state = *m_State;
    ParticleBuffer& particles = *m_Particles;
    EnsureStreams(particles, *m_Modules, state);
    // The emission uses the transform as it is now, but the stored frame is put back at the end,
    // so the next update finds the one it left.
    const ParticleSystemTransformFrame saved = state.frame;
    UpdateTransformFrame();
    if (m_Modules->shape.enabled)
        m_Modules->shape.AcquireMeshData(GetInstanceID(), state.frame);
    ParticleSystemUpdateContext context(*this, *m_ReadOnlyState, state, 0.0f, ParticleSystemStepTimes::FromTimeManager());
    // With a step of zero and nothing spread, all n are born at the current playback time with no
    // age and no advance.
    EmitParticles(context, particles, 0, size_t(n), state.playbackTime, 0.0f, 0.0f);
    // A pending update job still emits from the geometry: SyncJobs drops it then.
    if (!m_JobPending)
        m_Modules->shape.ReleaseMeshData();
    state.frame = saved;
}

// Adds one particle exactly as the record describes it, without the shape or the start modules.
// Even a record that is refused stops the procedural path and raises the largest scripted size.
void ParticleSystem::EmitParticleExternal(const ParticleRecord& given)
{
    // Jobs have to finish first, since the code below changes the state and the buffer they may be
    // using.
    SyncJobs(true);
    ParticleSystemState& state = *m_State;
    state.proceduralBlocked = true;
    ParticleRecord record = given;
    record.remainingLifetime = std::min(record.remainingLifetime, record.startLifetime);
    state.maxScriptedSize = std::max({state.maxScriptedSize, record.startSize[0], record.startSize[1], record.startSize[2]});
    // Written as a negation so that a NaN lifetime is refused too.
    if (!(record.remainingLifetime > 0.0f))
        return;
    EnsurePlaying();
    ParticleBuffer& particles = *m_Particles;
    EnsureStreams(particles, *m_Modules, state);
    EnableRecordStreams(particles, record);

    size_t oldCount = 0;
    size_t granted = 1;
    // The returned index is ignored: the particle goes directly after the living, so there is no
    // gap to close. With 5 alive the record fills slots 5 to 7, and the resize then leaves 6.
    AllocateParticles(particles, granted, oldCount);
    if (granted == 0)
        return;
    const Vector3f birth = m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
    std::memcpy(record.birthVelocity, &birth, sizeof(record.birthVelocity));
    // The record pads the rest of its group of four.
    for (size_t i = oldCount; i < RoundUp4(oldCount + 1); ++i)
        particles.SetFromParticleRecord(i, record);
    particles.Resize(oldCount + 1);
    // A system that is not playing gets its bounds refreshed here, so that they take in the new
    // particle.
    if (state.playState != kPlayStatePlaying)
        UpdateBounds(particles, state, *m_ReadOnlyState, *m_Modules);
}

void ParticleSystem::EmitParticlesExternal(const ParticleEmitParams& params, int32_t n)
{
    // A count from script is not trusted: nothing for 0 or less, never more than the settings
    // can grant, so the copies below stay bounded.
    if (n <= 0)
        return;
    SyncJobs(true);
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    state.proceduralBlocked = true;
    EnsurePlaying();
    ParticleBuffer& particles = *m_Particles;
    EnsureStreams(particles, *m_Modules, state);
    EnableRecordStreams(particles, params.particle);

    const size_t alive = particles.GetParticleCount();
    const size_t maximum = MaxParticles(*m_Modules);
    // Mirrors the limit in AllocateParticles, so the later call grants exactly count. In a ring
    // the living don't reduce it, as new particles replace them.
    const size_t grantable = settings.ringBufferMode != 0 ? maximum : (alive < maximum ? maximum - alive : 0);
    const size_t count = std::min(size_t(n), grantable);
    if (count == 0)
        return;

    dynamic_array<ParticleRecord> records(kMemTempAlloc);
    // Every record starts as a copy of the script's particle, rounded up to whole groups of four:
    // 5 particles make 8 records.
    records.resize_initialized(RoundUp4(count), params.particle);
    const bool world = settings.moveWithTransform == kSimulationSpaceWorld;
    const Vector3f birth = world ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
    for (ParticleRecord& record : records)
        std::memcpy(record.birthVelocity, &birth, sizeof(record.birthVelocity));
    const Matrix4x4f& frame = settings.moveWithTransform == kSimulationSpaceLocal ? Matrix4x4f::identity : state.frame.emitterMatrix;
    m_Modules->initial.FillEmitParams(settings, state, particles, frame, params, records.data(), count);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleRecord& record = records[i];
        // Done after FillEmitParams, which may have changed the lifetimes and sizes in the
        // records.
        record.remainingLifetime = std::min(record.remainingLifetime, record.startLifetime);
        state.maxScriptedSize = std::max({state.maxScriptedSize, record.startSize[0], record.startSize[1], record.startSize[2]});
    }

    size_t oldCount = 0;
    size_t granted = count;
    const size_t first = AllocateParticles(particles, granted, oldCount);
    // Fills whole groups of four; the slots past granted repeat the first record, so they hold
    // valid values until FinishEmission trims them.
    for (size_t i = 0; i < RoundUp4(granted); ++i)
        particles.SetFromParticleRecord(first + i, i < granted ? records[i] : records[0]);
    // A position given by the script switches the shape off, unless the script asks for it to be
    // applied on top.
    if (ShapeModule& shape = m_Modules->shape; shape.enabled && (!params.positionSet || params.applyShapeToPosition))
    {
        shape.AcquireMeshData(GetInstanceID(), state.frame);
        Matrix3x3f emitter;
        emitter.SetFromMatrix4x4(frame);
        shape.Start(settings, state, particles, ShapeEmissionBatch{}, emitter, first, !params.axisOfRotationSet, granted);
        shape.ReleaseMeshData();
        // The shape's start may write velocities, so the script's own is put back afterwards.
        if (params.velocitySet)
            for (size_t i = first; i < first + granted; ++i)
            {
                particles.velocity.x[i] = params.particle.velocity[0];
                particles.velocity.y[i] = params.particle.velocity[1];
                particles.velocity.z[i] = params.particle.velocity[2];
            }
    }
    if (m_Modules->lights.enabled)
        m_Modules->lights.SelectParticles(particles, first, granted);
    // New particles start outside every trigger; the others keep their history.
    if (m_Modules->trigger.enabled && m_Modules->trigger.NeedsInsideBits() && !particles.GetStreams().hasTriggerBits)
        particles.SetTriggerBits(true);
    // Slots are reused, so whatever an earlier particle left in streams the record doesn't fill is
    // cleared here.
    const ParticleBufferStreams& streams = particles.GetStreams();
    for (size_t i = first; i < first + granted; ++i)
    {
        if (streams.hasTriggerBits && i < particles.triggerBits.size())
            particles.triggerBits.reset(i);
        for (int c = 0; c < 2; ++c)
            if (streams.hasCustomData[c])
                particles.customData[c][i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        if (streams.hasTrailRings)
        {
            // An empty trail: with the newest index on the last point, the next one, wrapped
            // round, is slot 0, where oldest already points.
            particles.trails.m_Newest[i] = particles.trails.GetPointsPerTrail() - 1;
            particles.trails.m_Oldest[i] = 0;
            particles.trails.m_Count[i] = 0;
        }
    }
    // A velocity set by the script is final and is not multiplied by the start speed.
    ApplyStartSpeed(particles, first, first + granted, nullptr, state.playbackTime / settings.lengthInSec, !params.velocitySet, world);
    ParticleSystemUpdateContext context(*this, *m_ReadOnlyState, state, 0.0f, ParticleSystemStepTimes::FromTimeManager());
    // The context is needed although the step is zero, because a full ring may fire death events
    // for the particles it replaces.
    FinishEmission(context, particles, first, oldCount, granted);
    if (state.playState != kPlayStatePlaying)
        UpdateBounds(particles, state, settings, *m_Modules);
}

// Turns on the optional streams this record needs, and has to run before the record is written to
// the buffer. Zero vectors leave their streams off. 3D rotation and size are noted in the state as
// well as in the buffer.
void ParticleSystem::EnableRecordStreams(ParticleBuffer& particles, const ParticleRecord& record)
{
    if (IsNonZero(record.angularVelocity))
        particles.EnableAngularVelocity();
    if ((record.flags & kParticleRecordRotation3D) != 0)
    {
        particles.EnableRotation3D();
        m_State->rotation3DRequested = true;
    }
    if ((record.flags & kParticleRecordSize3D) != 0)
    {
        particles.EnableSize3D();
        m_State->size3DRequested = true;
    }
    if ((record.flags & kParticleRecordMeshIndex) != 0)
        particles.EnableMeshIndex();
    if (IsNonZero(record.axisOfRotation))
        particles.EnableAxisOfRotation();
}

// Estimates the peak particle count from the longest lifetime, the highest rates and the bursts.
// With lifetime 5, rate 10 and bursts of 30 at 0, 1 and 8 seconds, that is 50 plus 60, so 110. The
// configured maximum is not applied here.
size_t ParticleSystem::EstimateMaxParticles() const
{
    const ParticleSystemModules& modules = *m_Modules;
    const ParticleSystemEmissionData& emission = modules.emission.data;
    const double lifetime = GetCurveRange(modules.initial.startLifetime).y;
    // The rate over distance is simply added, which amounts to an emitter moving one unit per
    // second.
    const double rate = double(GetCurveRange(emission.rateOverTime).y) + GetCurveRange(emission.rateOverDistance).y;
    double estimate = std::ceil(lifetime * rate);
    // The bursts that can be alive together: from each burst, the later ones within a lifetime.
    const int32_t bursts = std::clamp(emission.burstCount, 0, int32_t(ParticleSystemEmissionData::kMaxBursts));
    double most = 0.0;
    for (int32_t i = 0; i < bursts; ++i)
    {
        double sum = 0.0;
        for (int32_t j = i; j < bursts; ++j)
            if (emission.bursts[j].time <= emission.bursts[i].time + lifetime)
                sum += emission.bursts[j].countCurve.scalar;
        most = std::max(most, sum);
    }
    // A NaN total fails the comparison below and gives 0, while an infinite one ends at the cap,
    // so the cast to size_t stays in range.
    estimate += most;
    // NaN and the absurd are capped where Play caps them.
    return estimate > 0.0 ? size_t(std::min(estimate, 1.0e9)) : 0;
}
