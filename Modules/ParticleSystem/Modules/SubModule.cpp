#include "Modules/ParticleSystem/Modules/SubModule.h"

#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <type_traits>
#include <utility>

// Named: the area builds in batches, where file-local names of several files meet.
namespace SubEmitters
{
    // One kept entry and its resolved child.
    struct Kept
    {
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
} // namespace SubEmitters

template<class TransferFunction>
void SubEmitterData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(emitter, "emitter");
    transfer.Transfer(type, "type");
    transfer.Transfer(properties, "properties");
    transfer.Transfer(emitProbability, "emitProbability");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
            properties &= ~kSubEmitterInheritLifetime;
        if (transfer.IsVersionSmallerOrEqual(2))
            properties &= ~kSubEmitterInheritAgeFraction;
    }
    if constexpr (kTransferClampsFields<TransferFunction>)
    {
        type = std::clamp(type, int32_t(kSubEmitterBirth), int32_t(kSubEmitterManual));
        emitProbability = !(emitProbability >= 0.0f) ? 0.0f : std::min(emitProbability, 1.0f);
    }
}

SubModule::SubModule(MemLabelId label)
    : subEmitters(label)
{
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
    transfer.SetVersion(2);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(subEmitters, "subEmitters");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            static const std::pair<const char*, int32_t> kLegacy[6] = {
                {"subEmitterBirth", kSubEmitterBirth},         {"subEmitterBirth1", kSubEmitterBirth}, {"subEmitterCollision", kSubEmitterCollision},
                {"subEmitterCollision1", kSubEmitterCollision}, {"subEmitterDeath", kSubEmitterDeath}, {"subEmitterDeath1", kSubEmitterDeath}};
            subEmitters.clear();
            for (const auto& [name, type] : kLegacy)
            {
                PPtr<ParticleSystem> reference;
                transfer.Transfer(reference, name);
                if (!reference.IsNull())
                    subEmitters.push_back(SubEmitterData{reference, type, 0, 1.0f});
            }
            if (subEmitters.empty())
                subEmitters.push_back(SubEmitterData());
        }
    }
}

template void SubModule::Transfer(SafeBinaryRead&);
template void SubModule::Transfer(BinaryStreamRead&);
template void SubModule::Transfer(BinaryStreamWrite&);
template void SubModule::Transfer(TypeTreeBuilder&);
template void SubModule::Transfer(PPtrRemapper&);

size_t SubModule::GetSubEmittersCount() const
{
    if (subEmitters.size() == 1 && subEmitters[0].emitter.Get() == nullptr)
        return 0;
    return subEmitters.size();
}

int32_t SubModule::CollectSubEmitters(ParticleSystem** systems, int32_t* properties, float* probabilities, int32_t counts[kSubEmitterTypeCount]) const
{
    using namespace SubEmitters;
    std::fill(counts, counts + kSubEmitterTypeCount, 0);
    if (!enabled || subEmitters.empty())
        return 0;
    Kept onStack[kStackEntries];
    dynamic_array<Kept> onHeap(kMemTempAlloc);
    Kept* kept = onStack;
    if (subEmitters.size() > kStackEntries)
    {
        onHeap.resize_uninitialized(subEmitters.size(), true);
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
    std::sort(kept, kept + keptCount, [](const Kept& a, const Kept& b) {
        if (a.entry->type != b.entry->type)
            return a.entry->type < b.entry->type;
        return a.system->GetInstanceID() < b.system->GetInstanceID();
    });
    int32_t written = 0;
    for (size_t i = 0; i < keptCount; ++i)
    {
        const Kept& k = kept[i];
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
