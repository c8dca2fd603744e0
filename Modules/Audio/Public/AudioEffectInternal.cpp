/*
 * Keeps the manager's list of known effects in step with the loaded plug-ins and makes kit units
 * from its entries. GetAll marks the entries that a library still publishes, adds new ones and
 * deletes the rest; GetByFlags filters that refreshed list. CreateDSP builds a unit from an entry
 * and, for a plug-in effect, an effect state that holds its own reference to the counted
 * description. SetUnitMuted later reaches that state through the unit's user data.
 */
#include "Modules/Audio/Public/AudioEffectInternal.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/effects/AudioEffectTrampolines.h"
#include "Modules/Audio/Public/effects/EffectDescription.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/Plugins/Plugins.h"

#include <atomic>
#include <cstring>

AudioEffectInternal::AudioEffectInternal(MemLabelId label) : name(label) {}

AudioEffectInternal::AudioEffectInternal(MemLabelId label, const AudioPluginEffectDefinition& definition)
    : name(label), effect(CreateEffectDescription(definition))
{
    name = effect->definition.name;
    flags = effect->definition.flags;
    FillPluginEffectKitDescription(*effect, description);
}

// Drops only this entry's reference; units made from the effect hold their own, so their
// description outlives the entry.
AudioEffectInternal::~AudioEffectInternal()
{
    ReleaseEffectDescription(effect);
}

namespace
{
    AudioEffectInternal* FindByName(dynamic_array<AudioEffectInternal*>& effects, const char* name)
    {
        for (AudioEffectInternal* effect : effects)
            if (effect->name == name)
                return effect;
        return nullptr;
    }

    // Every definition library index publishes (none without the function).
    void ScanLibrary(int index, dynamic_array<AudioEffectInternal*>& effects)
    {
        auto publish = reinterpret_cast<TrelmGetAudioEffectDefinitionsFunction>(
            FindPluginSymbol(GetPluginLibrary(index), TRELM_AUDIO_EFFECT_DEFINITIONS_SYMBOL));
        if (publish == nullptr)
            return;
        const AudioPluginEffectDefinition* const* definitions = nullptr;
        const int32_t count = publish(&definitions);
        if (definitions == nullptr)
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            const AudioPluginEffectDefinition* definition = definitions[i];
            if (definition == nullptr)
                continue;
            // One zeroed byte more than the field, so a name that fills the whole field still ends
            // with a terminator.
            char name[sizeof(definition->name) + 1] = {};
            std::memcpy(name, definition->name, sizeof(definition->name));
            if (AudioEffectInternal* known = FindByName(effects, name))
                known->seen = true;
            else
                effects.push_back(TRELM_NEW(AudioEffectInternal, kMemAudio)(kMemAudio, *definition));
        }
    }
}

// The array belongs to the manager, and the next refresh may move it or delete entries, so neither
// it nor its pointers should be kept across another GetAll or GetByFlags.
AudioEffectInternal** AudioEffectInternal::GetAll(size_t& count)
{
    count = 0;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    dynamic_array<AudioEffectInternal*>& effects = manager->GetEffectDefinitions();
    // Effects of no plug-in (built-in types, made in place) are always kept.
    for (AudioEffectInternal* effect : effects)
        effect->seen = effect->effect == nullptr;
    for (int i = 0; i < GetPluginCount(); ++i)
        ScanLibrary(i, effects);
    // The last entry takes the place of a removed one and the index stays put, so the moved entry
    // is checked too: A, B, C, D without B becomes A, D, C, and D is looked at next. The order is
    // therefore not stable.
    for (size_t i = 0; i < effects.size();)
    {
        if (effects[i]->seen)
        {
            ++i;
            continue;
        }
        TRELM_DELETE(effects[i], kMemAudio);
        effects[i] = effects.back();
        effects.pop_back();
    }
    count = effects.size();
    return effects.empty() ? nullptr : effects.data();
}

// One shared bit is enough: flags 18 match mask 2, and mask 0 matches nothing. When audio is off
// the count is 0 and the result stays empty.
void AudioEffectInternal::GetByFlags(uint64_t mask, dynamic_array<AudioEffectInternal*>& matching)
{
    matching.clear();
    size_t count = 0;
    AudioEffectInternal** effects = GetAll(count);
    for (size_t i = 0; i < count; ++i)
        if ((effects[i]->flags & mask) != 0)
            matching.push_back(effects[i]);
}

AudioKit::Dsp AudioEffectInternal::CreateDSP(const AudioEffectInternal& effect, AudioKit::System& system, void* effectData,
    float* sideChainBuffer, AmbisonicData* ambisonic, SpatializerData** spatializer)
{
    // Set first, so the caller sees null on each early return and for effects without spatializer
    // data.
    if (spatializer != nullptr)
        *spatializer = nullptr;
    AudioKit::Dsp unit;
    if (effect.builtInType != 0)
    {
        if (system.CreateDSPByType(effect.builtInType, &unit) != AudioKit::ResultOk)
            return AudioKit::Dsp();
        return unit;
    }
    if (effect.effect == nullptr)
    {
        if (system.CreateDSP(&effect.description, &unit) != AudioKit::ResultOk)
            return AudioKit::Dsp();
        return unit;
    }
    EffectState* state = TRELM_NEW(EffectState, kMemAudio)();
    if (state == nullptr)
        return AudioKit::Dsp(); // out of memory: no unit, as when the kit refuses one
    // Wipes whatever the construction set, so each field that must not be zero is assigned after
    // it.
    std::memset(static_cast<void*>(state), 0, sizeof(EffectState));
    state->structSize = EffectState::kStructSize;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->ambisonicData = ambisonic;
    AudioManager* manager = GetAudioManagerPtr();
    state->hostData = manager != nullptr ? &manager->GetEffectHostData() : nullptr;
    state->hostApiVersion = EffectState::kHostApiVersion;
    if ((effect.flags & kSideChainTarget) != 0)
        state->flags |= EffectState::kFlagSideChainTarget;
    // The unit's own reference, taken before creation so that the description stays valid if a
    // refresh removes the entry.
    RetainEffectDescription(*effect.effect);
    state->description = effect.effect;
    // A copy, because the user data differs for each unit while the effect's description is
    // shared.
    AudioKit::DspDescription description = effect.description;
    description.userData = state;
    // Without host data no unit is attempted. On failure the reference and the state are given
    // back here.
    if (state->hostData == nullptr || system.CreateDSP(&description, &unit) != AudioKit::ResultOk || !unit)
    {
        ReleaseEffectDescription(state->description);
        TRELM_DELETE(state, kMemAudio);
        return AudioKit::Dsp();
    }
    // Where the mixer finds the state (its muted flag).
    unit.SetUserData(state);
    // Looked at only after creation, during which the state's spatializer data may have been
    // filled in. The manager is not null here, since missing host data has already returned.
    if (spatializer != nullptr && state->spatializerData != nullptr)
        *spatializer = state->spatializerData;
    else if (state->spatializerData == nullptr && (effect.flags & kUsesListenerData) != 0)
        state->spatializerData = &manager->m_ListenerData;
    return unit;
}

void AudioEffectInternal::SetUnitMuted(AudioKit::Dsp unit, bool muted)
{
    void* data = nullptr;
    if (unit.GetUserData(&data) != AudioKit::ResultOk || data == nullptr)
        return;
    // The mixer thread refreshes the host's bits of the same word.
    std::atomic_ref<uint32_t> flags(static_cast<EffectState*>(data)->flags);
    // Atomic bit operations change only the muted bit, so an update the mixer makes at the same
    // moment is not lost. Relaxed order is enough because the flag announces no other data.
    if (muted)
        flags.fetch_or(EffectState::kFlagMuted, std::memory_order_relaxed);
    else
        flags.fetch_and(~uint32_t(EffectState::kFlagMuted), std::memory_order_relaxed);
}
