/*
 * Loads and stores the list of child systems, turns it into a table of active children grouped by
 * type, and makes the birth children emit along a parent particle's life. The transfers bring
 * older stored data to the current entry form, so later steps deal with one layout.
 * CollectSubEmitters filters, sorts and strips duplicates without changing the list.
 * UpdateBirthSubEmitters is static and does not read the list: it takes its children from the
 * update context and keeps the unfinished part of a particle in the parent's buffer between
 * updates.
 */
#include "Modules/ParticleSystem/Modules/SubModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>

// Named: the area builds in batches, where file-local names of several files meet.
namespace SubEmitters
{
    // One kept entry and its resolved child.
    struct Kept
    {
        // Points into the module's list, so it holds only while that list is not resized; a Kept
        // lives no longer than one collecting call.
        const SubEmitterData* entry;
        ParticleSystem* system;
    };

    // Up to 1,992 bytes of kept entries live on the stack, more in the temporary allocator.
    constexpr size_t kStackEntries = 1992 / sizeof(Kept);

    // The child when it resolves to a system whose own game object is active.
    ParticleSystem* ActiveChild(const SubEmitterData& entry)
    {
        ParticleSystem* system = entry.emitter.Get();
        if (system == nullptr)
            return nullptr;
        const GameObject* gameObject = system->GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsSelfActive() ? system : nullptr;
    }

    // The per-particle random value of a birth child's start delay.
    constexpr uint32_t kStartDelaySalt = 884974490u;
} // namespace SubEmitters

template<class TransferFunction>
void SubEmitterData::Transfer(TransferFunction& transfer)
{
    // The version covers one entry and is separate from the module's own, so a module at version 2
    // can hold entries of version 1, 2 or 3.
    transfer.SetVersion(3);
    transfer.Transfer(emitter, "emitter");
    transfer.Transfer(type, "type");
    transfer.Transfer(properties, "properties");
    transfer.Transfer(emitProbability, "emitProbability");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The two tests add up: with all five bits stored (0x1F), version 1 data passes both and
        // ends at 0x07, version 2 data passes the second alone and ends at 0x0F.
        if (transfer.IsVersionSmallerOrEqual(1))
            properties &= ~kSubEmitterInheritLifetime;
        if (transfer.IsVersionSmallerOrEqual(2))
            properties &= ~kSubEmitterInheritAgeFraction;
    }
    if constexpr (kTransferClampsFields<TransferFunction>)
    {
        type = std::clamp(type, int32_t(kSubEmitterBirth), int32_t(kSubEmitterManual));
        // The negated comparison is true for NaN as well as for negatives, so both become 0; a
        // plain "less than 0" test would let NaN through.
        emitProbability = !(emitProbability >= 0.0f) ? 0.0f : std::min(emitProbability, 1.0f);
    }
}

SubModule::SubModule(MemLabelId label)
    : subEmitters(label)
{
    // A virtual call from a constructor runs this class's own Reset, not that of a class derived
    // from it.
    Reset();
}

void SubModule::Reset()
{
    enabled = false;
    subEmitters.clear();
}

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    // Data at version 1 or less has no "subEmitters" list, so the legacy branch below builds one
    // from separate references.
    transfer.SetVersion(2);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(subEmitters, "subEmitters");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The order here is the order of the resulting entries: both birth slots, then both
            // collision slots, then both death slots.
            static const std::pair<const char*, int32_t> kLegacy[6] = {
                {"subEmitterBirth", kSubEmitterBirth},         {"subEmitterBirth1", kSubEmitterBirth}, {"subEmitterCollision", kSubEmitterCollision},
                {"subEmitterCollision1", kSubEmitterCollision}, {"subEmitterDeath", kSubEmitterDeath}, {"subEmitterDeath1", kSubEmitterDeath}};
            // Entries the module held before the read would otherwise stay in front of the
            // converted ones.
            subEmitters.clear();
            for (const auto& [name, type] : kLegacy)
            {
                PPtr<ParticleSystem> reference;
                transfer.Transfer(reference, name);
                if (!reference.IsNull())
                    subEmitters.push_back(SubEmitterData{reference, type, 0, 1.0f});
            }
            // GetSubEmittersCount answers 0 for this lone placeholder, so it costs callers no
            // array space.
            if (subEmitters.empty())
                subEmitters.push_back(SubEmitterData());
        }
    }
}

// The template bodies are in this file alone, so a further transfer type used elsewhere needs its
// own line here and in the header's extern list.
template void SubModule::Transfer(SafeBinaryRead&);
template void SubModule::Transfer(BinaryStreamRead&);
template void SubModule::Transfer(BinaryStreamWrite&);
template void SubModule::Transfer(TypeTreeBuilder&);
template void SubModule::Transfer(PPtrRemapper&);

size_t SubModule::GetSubEmittersCount() const
{
    // Only a list of one entry is resolved here. Two null entries still count as 2, an upper bound
    // that spares resolving the whole list.
    if (subEmitters.size() == 1 && subEmitters[0].emitter.Get() == nullptr)
        return 0;
    return subEmitters.size();
}

int32_t SubModule::CollectSubEmitters(ParticleSystem** systems, int32_t* properties, float* probabilities, int32_t counts[kSubEmitterTypeCount]) const
{
    using namespace SubEmitters;
    // Cleared before the early returns, so a caller that ignores the result still reads zero for
    // each type.
    std::fill(counts, counts + kSubEmitterTypeCount, 0);
    if (!enabled || subEmitters.empty())
        return 0;
    Kept onStack[kStackEntries];
    dynamic_array<Kept> onHeap(kMemTempAlloc);
    Kept* kept = onStack;
    if (subEmitters.size() > kStackEntries)
    {
        onHeap.resize_uninitialized(subEmitters.size(), true);
        // If the temporary list did not reach the wanted size, nothing is collected; the counts
        // are already zero.
        if (onHeap.size() != subEmitters.size())
            return 0;
        kept = onHeap.data();
    }
    size_t keptCount = 0;
    for (const SubEmitterData& entry : subEmitters)
    {
        // The transfers keep the type in range; an entry set otherwise in memory has no group.
        if (uint32_t(entry.type) >= uint32_t(kSubEmitterTypeCount))
            continue;
        if (ParticleSystem* system = ActiveChild(entry))
            kept[keptCount++] = Kept{&entry, system};
    }
    // Sorting by type makes each type one unbroken run, so counts alone locate the groups: {1, 0,
    // 2, 0, 1} means systems[0] is Birth, [1] and [2] are Death, [3] is Manual. The instance ID
    // then brings entries of the same child together for the duplicate test below.
    std::sort(kept, kept + keptCount, [](const Kept& a, const Kept& b) {
        if (a.entry->type != b.entry->type)
            return a.entry->type < b.entry->type;
        return a.system->GetInstanceID() < b.system->GetInstanceID();
    });
    int32_t written = 0;
    for (size_t i = 0; i < keptCount; ++i)
    {
        const Kept& k = kept[i];
        // Equal pairs are neighbours after the sort, so comparing with the previous kept entry is
        // enough, even when that one was itself skipped.
        if (i > 0 && k.entry->type == kept[i - 1].entry->type && k.system == kept[i - 1].system)
            continue;
        systems[written] = k.system;
        if (properties != nullptr)
            properties[written] = k.entry->properties;
        if (probabilities != nullptr)
            probabilities[written] = k.entry->emitProbability;
        ++written;
        ++counts[k.entry->type];
    }
    return written;
}

// Works in lanes of four to match dtLanes. The first inner loop finds each lane's time window
// since the child's delayed start, in seconds (t0 to t1) and as a fraction of the parent's life
// (prev to cur); the second emits for the lanes that qualify.
void SubModule::UpdateBirthSubEmitters(ParticleSystemUpdateContext& context, ParticleBuffer& parent, size_t first, size_t end, const float dtLanes[4])
{
    using namespace SubEmitters;
    const size_t children = context.GetSubEmitterCount(kSubEmitterBirth);
    const SubEmitterRecord* records = context.GetSubEmitters(kSubEmitterBirth);
    for (size_t c = 0; c < children; ++c)
    {
        ParticleSystem& child = *records[c].system;
        const ParticleSystemReadOnlyState& settings = child.GetReadOnlyState();
        // A looping child has no end, and FLT_MAX keeps the t1 test below true for it.
        const float duration = settings.looping ? FLT_MAX : settings.lengthInSec;
        const ParticleSystemEmissionData& emission = child.GetModules().emission.data;
        const float perSecond = emission.rateOverTime.scalar;
        const float perUnit = emission.rateOverDistance.scalar;
        const bool stored = c < size_t(parent.GetAccumulatorCount());
        for (size_t group = first; group < end; group += 4)
        {
            float cur[4], prev[4], t0[4], t1[4];
            bool any = false;
            // Lanes past the end of the range stay false here, which keeps the second loop from
            // reading their unset cur, prev, t0 and t1.
            bool takes[4] = {false, false, false, false};
            for (size_t k = 0; k < 4 && group + k < end; ++k)
            {
                const size_t i = group + k;
                const float inverse = parent.invStartLifetime[i];
                // Drawn from the particle's seed with a fixed salt, so each update finds the same
                // random value for the same particle and the delay need not be stored.
                const float delay = settings.startDelay.Evaluate(0.0f, ParticleRandom01(parent.randomSeed[i], kStartDelaySalt).value);
                const float age = parent.agePercent[i];
                // With a 2 second life (inverse 0.5), a 0.5 second delay and an age of 50 percent,
                // cur is 0.5 - 0.25 = 0.25 and t1 is 0.5 seconds. A step of 0.1 seconds is 5
                // percent of that life, so prev is 0.20 and t0 is 0.4.
                cur[k] = age * 0.01f - inverse * delay;
                t1[k] = cur[k] / inverse;
                prev[k] = (age - 100.0f * dtLanes[k] * inverse) * 0.01f - inverse * delay;
                t0[k] = prev[k] / inverse;
                // A negative cur means the delay has not run out yet. Only the window's end is
                // tested, so prev and t0 can be negative in the step where the child starts.
                takes[k] = cur[k] >= 0.0f && cur[k] < 1.0f && t1[k] < duration;
                any = any || takes[k];
            }
            if (!any)
                continue;
            for (size_t k = 0; k < 4; ++k)
            {
                if (!takes[k])
                    continue;
                const size_t i = group + k;
                SubEmitterEmitRecord record;
                record.random.SetSeed(context.subEmitterSeed + parent.randomSeed[i]);
                if (stored)
                    record.fraction = parent.emitAccumulator[c][i];
                else
                {
                    // Past the stored two: a part of a particle that follows the parent's time.
                    const float vx = parent.velocity.x[i] + parent.animatedVelocity.x[i];
                    const float vy = parent.velocity.y[i] + parent.animatedVelocity.y[i];
                    const float vz = parent.velocity.z[i] + parent.animatedVelocity.z[i];
                    const float x = t1[k] * (perSecond + std::sqrt(vx * vx + vy * vy + vz * vz) * perUnit);
                    // Keeps the part after the whole particles: 0.5 seconds at 10 per second plus
                    // speed 2 at 1.2 per unit gives 6.2, so 0.2. This is worked out afresh each
                    // time, since there is no accumulator to write it back to.
                    record.fraction = x - std::floor(x);
                }
                ParticleSystem::TriggerSubEmitter(record, context, parent, kSubEmitterBirth, c, i, t0[k], t1[k], prev[k], cur[k], duration);
                // The fraction goes into the call through the record and is taken back here, so
                // the next update continues from it.
                if (stored)
                    parent.emitAccumulator[c][i] = record.fraction;
            }
        }
    }
}
