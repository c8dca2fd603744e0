/*
 * Tests particles against trigger colliders, then kills them, lists them or fires sub-emitters for
 * them. GatherColliders fills the collider set that Update later reads through its TriggerStep.
 * Update packs the particles' last moves into groups of four, lets the 2-D physics interface mark
 * the ones that touch, then applies the actions particle by particle in index order. The buffer's
 * trigger bits carry the result to the next call, which is how entering and leaving are told from
 * staying. A kill changes only the age here and moves no particle, so recorded indices keep their
 * meaning throughout a call.
 */
#include "Modules/ParticleSystem/Modules/TriggerModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>

// Named: the area builds in batches, where file-local names of several files meet.
namespace Triggers
{
    int32_t ClampAction(int32_t action)
    {
        return std::clamp(action, int32_t(kTriggerIgnore), int32_t(kTriggerCallback));
    }

    // Marks the particle as having used up its life; its slot and the particle count stay as they
    // are.
    void Kill(ParticleBuffer& particles, size_t i)
    {
        particles.agePercent[i] = 100.0f;
    }
} // namespace Triggers

TriggerModule::TriggerModule(MemLabelId)
{
    Reset();
}

void TriggerModule::Reset()
{
    enabled = false;
    inside = kTriggerKill;
    outside = kTriggerIgnore;
    enter = kTriggerIgnore;
    exit = kTriggerIgnore;
    radiusScale = 1.0f;
}

template<class TransferFunction>
void TriggerModule::Transfer(TransferFunction& transfer)
{
    using Triggers::ClampAction;
    ParticleSystemModule::Transfer(transfer);
    static const char* const kShapeNames[6] = {"collisionShape0", "collisionShape1", "collisionShape2",
                                               "collisionShape3", "collisionShape4", "collisionShape5"};
    // Each reference is stored under its own numbered name, not as an array, so the order here is
    // the stored layout.
    for (int i = 0; i < 6; ++i)
        transfer.Transfer(collisionShapes[i], kShapeNames[i]);
    transfer.Transfer(inside, "inside");
    inside = ClampAction(inside);
    transfer.Transfer(outside, "outside");
    outside = ClampAction(outside);
    transfer.Transfer(enter, "enter");
    enter = ClampAction(enter);
    transfer.Transfer(exit, "exit");
    exit = ClampAction(exit);
    transfer.Transfer(radiusScale, "radiusScale");
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.0001.
    if (!(radiusScale >= 0.0001f))
        radiusScale = 0.0001f;
}

// The template's body is visible only here, so the five transfer kinds declared extern in the
// header must be instantiated here to link.
template void TriggerModule::Transfer(SafeBinaryRead&);
template void TriggerModule::Transfer(BinaryStreamRead&);
template void TriggerModule::Transfer(BinaryStreamWrite&);
template void TriggerModule::Transfer(TypeTreeBuilder&);
template void TriggerModule::Transfer(PPtrRemapper&);

void TriggerModule::GatherColliders(TriggerColliders& out) const
{
    out.colliders2D.clear();
    out.count3D = 0;
    // The physics modules sit beside this one: their classes are known by name.
    const TypeRecord* collider2D = GetTypeManager().FindTypeByName("Collider2D");
    // A null type means that no such class is registered; components are then not tested for that
    // kind.
    const TypeRecord* collider3D = GetTypeManager().FindTypeByName("Collider");
    for (const PPtr<Trelm::Component>& shape : collisionShapes)
    {
        // Live objects only: a reference to one not loaded is skipped.
        Object* object = Object::IDToPointer(shape.GetInstanceID());
        if (object == nullptr || !object->IsDerivedFrom(Trelm::Component::GetTypeStatic()))
            continue;
        const GameObject* gameObject = static_cast<Trelm::Component*>(object)->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        // The first collider of either kind ends the search: with a 3-D one listed before a 2-D
        // one, the object adds to count3D and its 2-D collider is not used. Two shapes on the same
        // object add its collider twice.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Trelm::Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (collider3D != nullptr && component->IsDerivedFrom(collider3D))
            {
                ++out.count3D;
                break;
            }
            if (collider2D != nullptr && component->IsDerivedFrom(collider2D))
            {
                // A Collider2D is a component at the same address (single inheritance).
                out.colliders2D.push_back(reinterpret_cast<Collider2D*>(component));
                break;
            }
        }
    }
}

void TriggerModule::Update(const TriggerStep& step, ParticleBuffer& particles, size_t first, size_t end, const float dtLanes[4]) const
{
    using Triggers::Kill;
    // Emptied before the early return, so indices from an earlier call don't linger when there is
    // nothing to test.
    particles.triggerLists[kTriggerListInside].clear();
    particles.triggerLists[kTriggerListOutside].clear();
    if (first >= end || (inside == kTriggerIgnore && outside == kTriggerIgnore && enter == kTriggerIgnore && exit == kTriggerIgnore))
        return;
    // Turning the bits on starts every particle outside; they are kept while needed.
    const bool bits = NeedsInsideBits();
    if (bits != particles.GetStreams().hasTriggerBits)
        particles.SetTriggerBits(bits);
    ParticleBitSet& was = particles.triggerBits;

    // With no collider at all, whoever was inside has left: the exit action runs for them and the
    // bits are cleared. The outside action and the sub-emitters are not run on this path.
    if (step.colliders.colliders2D.empty() && step.colliders.count3D == 0)
    {
        for (size_t i = 0; i < end && bits; ++i)
            if (was[i])
            {
                if (exit == kTriggerKill)
                    Kill(particles, i);
                else if (exit == kTriggerCallback)
                    particles.triggerLists[kTriggerListExit].push_back(uint32_t(i));
            }
        if (bits)
            was.reset();
        return;
    }

    // The particles' steps in groups of four, in world space.
    const size_t count = end - first;
    dynamic_array<ParticleTriggerGroup> groups(kMemTempAlloc);
    groups.resize_uninitialized((count + 3) / 4, true);
    // If the groups could not be allocated, the test is skipped and the inside bits keep their
    // last state.
    if (groups.size() != (count + 3) / 4)
        return;
    const ParticleBufferStreams& streams = particles.GetStreams();
    const ParticleStream3& sizes = streams.hasSize ? particles.size : particles.startSize;
    for (size_t g = 0; g < groups.size(); ++g)
    {
        ParticleTriggerGroup& group = groups[g];
        ParticleSweepGroup& s = group.sweep;
        for (size_t k = 0; k < 4; ++k)
        {
            // Lanes past the end get the index end and copy the group's first particle, so they
            // hold valid numbers. With first 2 and end 7 the second group holds particle 6 and
            // three copies of it, whose results are never read.
            const size_t i = std::min(first + 4 * g + k, end);
            const size_t from = i < end ? i : first + 4 * g;
            Vector3f p(particles.position.x[from], particles.position.y[from], particles.position.z[from]);
            const Vector3f v(particles.velocity.x[from] + particles.animatedVelocity.x[from], particles.velocity.y[from] + particles.animatedVelocity.y[from],
                             particles.velocity.z[from] + particles.animatedVelocity.z[from]);
            // The start of the move is worked back from the current position, so positions must
            // already be stepped. The lane of dtLanes follows the particle's own index, not its
            // place in the group: with first 2, particle 2 sits in lane 0 but uses dtLanes[2].
            Vector3f previous = p - v * dtLanes[from % 4];
            if (step.simulationToWorld != nullptr)
            {
                p = step.simulationToWorld->MultiplyPoint3x4(p);
                previous = step.simulationToWorld->MultiplyPoint3x4(previous);
            }
            float size = sizes.x[from];
            if (streams.hasSize3D)
                size = std::max({size, sizes.y[from], sizes.z[from]});
            s.index[k] = int32_t(i);
            s.startX[k] = previous.x, s.startY[k] = previous.y, s.startZ[k] = previous.z;
            s.endX[k] = p.x, s.endY[k] = p.y, s.endZ[k] = p.z;
            s.radius[k] = size * radiusScale * 0.5f;
            // Cleared because the physics call below may not run; with only 3-D colliders every
            // particle then counts as outside.
            group.inside[k] = 0;
        }
    }
    if (!step.colliders.colliders2D.empty() && step.physics2D != nullptr)
        step.physics2D->TestParticleTriggers(groups.data(), groups.size(), step.colliders.colliders2D.data(), int32_t(step.colliders.colliders2D.size()));

    // Undoes the grouping above: with first 2, particle 7 is group 1, lane 1.
    auto touched = [&](size_t i) { return groups[(i - first) / 4].inside[(i - first) % 4] != 0; };
    dynamic_array<uint32_t>* lists = particles.triggerLists;
    ParticleSystemUpdateContext* context = step.context;
    auto record = [&](dynamic_array<uint32_t>* list, size_t i) { RecordTriggerEvent(list, i, context, particles); };
    // The age is set first, so sub-emitters fired for a kill see a full life.
    auto kill = [&](size_t i) {
        Kill(particles, i);
        RecordTriggerEvent(nullptr, i, context, particles);
    };
    for (size_t i = first; i < end; ++i)
    {
        const bool in = touched(i);
        // Read before the bit is overwritten below, as the enter and exit tests compare the last
        // test with this one.
        const bool wasInside = bits && was[i];
        if (in && inside == kTriggerCallback)
            record(&lists[kTriggerListInside], i);
        if (!in && outside == kTriggerCallback)
            record(&lists[kTriggerListOutside], i);
        if (in && !wasInside && enter == kTriggerCallback)
            record(&lists[kTriggerListEnter], i);
        if (!in && wasInside && exit == kTriggerCallback)
            record(&lists[kTriggerListExit], i);
        if (!in && wasInside && exit == kTriggerKill)
            kill(i);
        if (bits)
            was[i] = in;
        // Killing on enter needs no earlier state: any particle found inside is killed at once, so
        // NeedsInsideBits leaves this action out. Callbacks come before this step and so see the
        // age before the kill.
        if (in && (inside == kTriggerKill || enter == kTriggerKill))
            kill(i);
        if (!in && outside == kTriggerKill)
            kill(i);
    }
}

void TriggerModule::RecordTriggerEvent(dynamic_array<uint32_t>* list, size_t particle, ParticleSystemUpdateContext* context, ParticleBuffer& particles)
{
    if (list != nullptr)
        list->push_back(uint32_t(particle));
    if (context == nullptr)
        return;
    const size_t count = context->GetSubEmitterCount(kSubEmitterTrigger);
    if (count == 0)
        return;
    const float age = std::clamp(particles.agePercent[particle] * 0.01f, 0.0f, 1.0f);
    // Age as a fraction divided by the inverse lifetime gives seconds lived: 50 percent with an
    // inverse of 0.5 (a 2 s life) is 0.5 / 0.5 = 1 s.
    const float seconds = age / particles.invStartLifetime[particle];
    for (size_t j = 0; j < count; ++j)
    {
        SubEmitterEmitRecord record;
        // Seeded from the pass and the particle alone, so each sub-emitter's record starts from
        // the same random state, whatever the order of events.
        record.random.SetSeed(context->subEmitterSeed + particles.randomSeed[particle]);
        ParticleSystem::TriggerSubEmitter(record, *context, particles, kSubEmitterTrigger, j, particle, 0.0f, seconds, age, age, 0.0f);
    }
}
