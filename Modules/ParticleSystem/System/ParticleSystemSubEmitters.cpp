// Sub-emitters from the parent's side: the records gathered before a pass, a parent particle
// firing one (the probability test, the counts, what it hands on) and the death path.
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/SubEmitterEmission.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Named: the area builds in batches, where file-local names of several files meet.
namespace SubEmitterFiring
{
    // The per-particle random value of the probability test.
    constexpr uint32_t kProbabilitySalt = 0x5AA47F98u;
    // Scratch arrays below this many bytes live on the stack.
    constexpr size_t kStackBytes = 2000;

    // A count the emission carries as a float, bounded before it becomes an integer.
    size_t WholeParticles(float& carry)
    {
        // A carry of 2.7 returns 2 and keeps 0.7 for later. A negative carry returns 0 and is left
        // as it was, so later emission has to make it up first.
        const float whole = std::floor(std::clamp(carry, 0.0f, 1.0e9f));
        carry -= whole;
        return size_t(whole);
    }

    // A scratch array of n elements: on the stack when small, else from the temporary allocator.
    template<class T, size_t StackCount>
    class Scratch
    {
    public:
        explicit Scratch(size_t n) : m_Heap(kMemTempAlloc)
        {
            // The test is strict, so an array of kStackBytes / sizeof(T) elements always has room:
            // with four-byte elements it holds 500, and 499 is the largest count kept on the
            // stack.
            if (ParticleSystem::SubEmitterScratchOnStack(n, sizeof(T)))
                m_Data = m_Stack;
            else
            {
                m_Heap.resize_uninitialized(n, true);
                // Data() is null when the allocation did not deliver n elements, so callers test
                // it before use. The elements start uninitialized.
                m_Data = m_Heap.size() == n ? m_Heap.data() : nullptr;
            }
        }
        T* Data() { return m_Data; }

    private:
        T m_Stack[StackCount];
        dynamic_array<T> m_Heap;
        // May point into m_Stack of this same object, so an instance has to stay where it was
        // constructed.
        T* m_Data;
    };
} // namespace SubEmitterFiring

bool ParticleSystem::SubEmitterScratchOnStack(size_t count, size_t elementSize)
{
    return count * elementSize < SubEmitterFiring::kStackBytes;
}

void ParticleSystem::PrepareSubEmitters(ParticleSystemUpdateContext& context, ParticleSystem& system)
{
    using namespace SubEmitterFiring;
    // Cleared before any early return, so a disabled module or a failed allocation does not leave
    // the previous pass's records in use.
    context.ClearSubEmitters();
    context.subEmitterSeed = system.m_State->emissionState.random.x;
    const SubModule& sub = system.m_Modules->sub;
    if (!sub.enabled)
        return;
    const size_t count = sub.GetSubEmittersCount();
    Scratch<ParticleSystem*, kStackBytes / sizeof(ParticleSystem*)> systems(count);
    Scratch<int32_t, kStackBytes / sizeof(int32_t)> properties(count);
    Scratch<float, kStackBytes / sizeof(float)> probabilities(count);
    if (count != 0 && (systems.Data() == nullptr || properties.Data() == nullptr || probabilities.Data() == nullptr))
        return;
    int32_t counts[kSubEmitterTypeCount];
    const int32_t written = count != 0 ? sub.CollectSubEmitters(systems.Data(), properties.Data(), probabilities.Data(), counts) : 0;
    if (written == 0)
        return;
    // A child under an inactive parent can never play: it takes no emission, so nothing is
    // written into a system no update waits for.
    context.subEmitters.reserve(size_t(written));
    // Runs on across the types, because the collected arrays hold one type's entries after
    // another's. With counts of 2 and then 1, k is 0 and 1 for the first type and 2 for the next.
    // It advances in the loop header so that a skipped child still uses up its entry.
    int32_t k = 0;
    for (int type = 0; type < kSubEmitterTypeCount; ++type)
    {
        context.subEmitterStart[type] = context.subEmitters.size();
        for (int32_t n = 0; n < counts[type]; ++n, ++k)
        {
            ParticleSystem& child = *systems.Data()[k];
            if (!child.IsActive())
                continue;
            // Its buffer is written by this pass: the streams it needs, its shape's data, and no
            // emission or closed form of its own.
            EnsureStreams(*child.m_Particles, *child.m_Modules, *child.m_State);
            ParticleSystemState& state = *child.m_State;
            state.emissionStopped = true;
            state.proceduralBlocked = true;
            state.isSubEmitterTarget = true;
            if (child.m_Modules->shape.enabled)
                child.m_Modules->shape.AcquireMeshData(child.GetInstanceID(), state.frame);
            context.subEmitters.push_back(SubEmitterRecord{properties.Data()[k], probabilities.Data()[k], &child, nullptr});
        }
        // Taken from the list and not from counts[type], since inactive children add no record:
        // three entries with one inactive give 2.
        context.subEmitterCount[type] = context.subEmitters.size() - context.subEmitterStart[type];
    }
    // Follows the birth records actually added and stops at 2, so five births still ask for 2.
    // Without births the buffer's setting is not touched.
    if (const size_t births = context.subEmitterCount[kSubEmitterBirth]; births != 0)
        system.m_Particles->SetAccumulatorCount(int(std::min<size_t>(births, 2)));
}

// Fires one sub-emitter record for one parent particle. The particle's values are taken to world
// space, the counts are worked out, the inherited values gathered, and the child then receives up
// to two emissions, one by distance and one by time or burst. The random state and fraction in
// record are read and written back, so a caller that keeps the record carries part particles over
// to its next call.
void ParticleSystem::TriggerSubEmitter(SubEmitterEmitRecord& record, ParticleSystemUpdateContext& context, const ParticleBuffer& parent, int type,
                                       size_t index, size_t particle, float t0, float t1, float previous, float current, float extra)
{
    using namespace SubEmitterFiring;
    const SubEmitterRecord& entry = context.GetSubEmitters(type)[index];
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(entry.emitProbability > 0.0f))
        return;
    const uint32_t seed = parent.randomSeed[particle];
    // The draw depends only on the particle's seed, so repeated calls for a particle decide alike.
    // All entries share it too: a draw of 0.4 lets a probability of 0.5 fire and stops one of 0.3.
    if (entry.emitProbability < ParticleRandom01(seed, kProbabilitySalt).value)
        return;

    ParticleRecord values;
    parent.CopyToParticleRecords(&values, 1, particle);
    Vector3f position(values.position[0], values.position[1], values.position[2]);
    Vector3f velocity(values.velocity[0] + values.animatedVelocity[0], values.velocity[1] + values.animatedVelocity[1],
                      values.velocity[2] + values.animatedVelocity[2]);
    if (context.readOnly->moveWithTransform != kSimulationSpaceWorld)
    {
        // The event carries world-space values. The velocity goes through the 3x3 part alone,
        // because a translation would corrupt a direction.
        const Matrix4x4f& toWorld = context.state->frame.simulationToWorld;
        position = toWorld.MultiplyPoint3x4(position);
        velocity = toWorld.MultiplyVector3x3(velocity);
    }

    // The counts draw from the record's own generator and carry.
    ParticleSystem& child = *entry.system;
    const ParticleSystemEmissionData& data = child.m_Modules->emission.data;
    const float length = child.m_ReadOnlyState->lengthInSec;
    SubEmitterEmission event;
    event.emission.random = record.random;
    event.emission.carry = record.fraction;
    size_t byDistance = 0;
    size_t byTime = 0;
    // Births emit by distance and by rate over a span of time; the other types use only the first
    // burst of the child's list.
    if (type == kSubEmitterBirth)
    {
        // Seconds of the child's life, no further than its duration.
        const float from = std::clamp(t0, 0.0f, extra);
        // With extra at 2, a step from 1.9 to 2.1 counts as 1.9 to 2.0. Once both ends lie past 2
        // the step is 0 and the rate adds nothing. extra must not be negative, as the clamp needs
        // ordered bounds.
        const float to = std::clamp(t1, 0.0f, extra);
        // For a length of 5, a time of 12 is 2 in a looping child and stays at 5 in one that does
        // not loop.
        const float cycle = child.m_ReadOnlyState->looping ? std::fmod(to, length) : std::min(to, length);
        const float step = to - from;
        byDistance = EmissionModule::EmitOverDistance(event.emission, data, velocity, cycle, step, length);
        if (data.rateOverTime.scalar > 0.0f && step > 0.0f)
        {
            AnimationCurve::Cache maxCache, minCache;
            // The floor of 0 keeps a curve that dips below zero from draining the carry.
            const float rate = std::max(data.rateOverTime.Evaluate(cycle / length, event.emission.random.GetFloat(), &maxCache, &minCache), 0.0f);
            const float amount = rate * step;
            if (amount > 0.0f)
            {
                // A rate of 10 over 0.25 seconds adds 2.5; on a carry of 0.7 that makes 3.2, so 3
                // particles are emitted and 0.2 remains. The interval is then 0.4 of the step.
                event.emission.carry += amount;
                event.emission.interval = amount < 0.0001f ? 1.0f : 1.0f / amount;
                byTime = WholeParticles(event.emission.carry);
            }
        }
    }
    else if (std::clamp(data.burstCount, 0, int32_t(ParticleSystemEmissionData::kMaxBursts)) != 0)
        byTime = EmissionModule::BurstCount(event.emission, data.bursts[0], current);
    // Stored before the early return, or small amounts would be lost: at 0.3 a call, starting from
    // 0, the first particle appears on the fourth call.
    record.random = event.emission.random;
    record.fraction = event.emission.carry;
    if (byDistance == 0 && byTime == 0)
        return;

    // What the parent hands on.
    const ParticleSystemModules& modules = *context.system->m_Modules;
    const int32_t bits = entry.properties;
    InheritedStartValues& inherited = event.inherited;
    inherited.parentRandomSeed = int32_t(seed);
    if ((bits & kSubEmitterInheritColor) != 0)
    {
        // The child inherits the colour after the parent's colour modules have acted on it, not
        // the bare start colour.
        ColorRGBA32 color;
        std::memcpy(&color, &values.color, sizeof(color));
        if (modules.color.enabled)
            modules.color.EvaluateParticleColor(values, color);
        if (modules.colorBySpeed.enabled)
            modules.colorBySpeed.ApplyToParticle(values, color);
        std::memcpy(&inherited.color, &color, sizeof(color));
    }
    if ((bits & kSubEmitterInheritSize) != 0)
    {
        const bool threeAxes = parent.GetStreams().hasSize3D;
        float size[3] = {values.startSize[0], values.startSize[1], values.startSize[2]};
        if (modules.size.enabled)
            modules.size.ScaleParticleSize(values, threeAxes, size);
        if (modules.sizeBySpeed.enabled)
            modules.sizeBySpeed.ScaleParticleSize(values, threeAxes, size);
        // With a single size axis only the first component is meaningful, so it is copied to the
        // others after the modules have scaled it.
        if (!threeAxes)
            size[1] = size[2] = size[0];
        std::copy(size, size + 3, inherited.size);
    }
    if ((bits & kSubEmitterInheritRotation) != 0)
    {
        std::copy(values.rotation, values.rotation + 3, inherited.rotation);
        std::copy(values.axisOfRotation, values.axisOfRotation + 3, inherited.axisOfRotation);
        event.axis = Vector3f(values.axisOfRotation[0], values.axisOfRotation[1], values.axisOfRotation[2]);
    }
    if ((bits & kSubEmitterInheritLifetime) != 0)
        inherited.lifetime = values.remainingLifetime;
    if ((bits & kSubEmitterInheritAgeFraction) != 0)
        inherited.ageFraction = current;

    event.position = position;
    event.velocity = velocity;
    event.step = t1 - t0;
    event.t0 = previous;
    event.t1 = current;
    ParticleSystemUpdateContext* target = entry.pending;
    if (byDistance != 0)
    {
        event.count = event.spreadCount = byDistance;
        child.EmitFromSubEmitter(target, context.times, event);
    }
    if (byTime != 0)
    {
        event.count = byTime;
        // Particles from a birth's rate are spread over the step; those of a burst share one
        // moment, so none are spread.
        event.spreadCount = type == kSubEmitterBirth ? byTime : 0;
        child.EmitFromSubEmitter(target, context.times, event);
    }
}

void ParticleSystem::TriggerDeathSubEmitters(ParticleSystemUpdateContext& context, const ParticleBuffer& particles, size_t particle)
{
    const size_t count = context.GetSubEmitterCount(kSubEmitterDeath);
    for (size_t j = 0; j < count; ++j)
    {
        SubEmitterEmitRecord record;
        // A death keeps nothing between calls, so its record is temporary. Its seed comes from the
        // pass and the particle, which makes the result repeatable and starts every death entry of
        // that particle from the same random state.
        record.random.SetSeed(context.subEmitterSeed + particles.randomSeed[particle]);
        // No time passes at death, so the event's step is 0, and an inherited age fraction is 1.
        TriggerSubEmitter(record, context, particles, kSubEmitterDeath, j, particle, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    }
}

void ParticleSystem::KillParticleWithSubEmitters(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t index, size_t& count)
{
    // Has to run first, because the move below overwrites the particle's data that the
    // sub-emitters read.
    TriggerDeathSubEmitters(context, particles, index);
    // The last live particle fills the gap: with a count of 5, killing index 1 moves particle 4
    // there and leaves 4. Order is not kept, and a caller walking the buffer must visit index
    // again.
    --count;
    if (index != count)
        particles.Move(index, count);
}
