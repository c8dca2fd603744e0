/*
 * Adapts audio kit callbacks to a plug-in's C callbacks and manages what a unit holds between
 * them. FillPluginEffectKitDescription installs the adapters, and each one reaches the plug-in's
 * definition through the state stored in the unit. Create and Read first copy the host's current
 * values into that state, so the plug-in sees fresh ones. A successful Create leaves the state to
 * Release, which frees it and drops its description; a failed Create detaches it from the unit
 * instead.
 */
#include "Modules/Audio/Public/effects/AudioEffectTrampolines.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPluginData.h"
#include "Modules/Audio/Public/effects/EffectDescription.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <atomic>
#include <cstring>

namespace
{
    // Null for a missing unit and also for one whose state was detached by a failed Create or by
    // Release, so callbacks arriving later stop at the caller's null check.
    EffectState* StateOf(AudioKit::DspState* unit)
    {
        return unit != nullptr ? static_cast<EffectState*>(unit->pluginData) : nullptr;
    }

    // The plug-in's own error number is not passed on: 1 and -5 both become ResultUnsupported.
    AudioKit::Result FromPlugin(int32_t result)
    {
        return result == 0 ? AudioKit::ResultOk : AudioKit::ResultUnsupported;
    }

    // The host's tick, rate, flags and block length as the plug-in sees them this callback;
    // the unit's own flag bits stay.
    void RefreshFromHost(EffectState& state)
    {
        const AudioEffectHostData& host = *state.hostData;
        state.sampleRate = uint32_t(host.sampleRate.load(std::memory_order_relaxed));
        state.currentDspTick = host.dspTick.load(std::memory_order_relaxed);
        // The main thread sets the muted bit of the same word.
        std::atomic_ref<uint32_t> flags(state.flags);
        const uint32_t hostFlags = host.flags.load(std::memory_order_relaxed) & EffectState::kHostFlagMask;
        // Clears only the host bits that are now off, so a bit that stays on never drops out in
        // between. With flags 0b0110 and host flags 0b0001, the and gives 0b0100 and the or gives
        // 0b0101; the muted bit survives. A plain load and store could lose a muted bit set
        // between the two.
        flags.fetch_and(~EffectState::kHostFlagMask | hostFlags, std::memory_order_relaxed);
        flags.fetch_or(hostFlags, std::memory_order_relaxed);
        state.dspBufferLength = host.dspBufferLength;
    }

    AudioKit::Result Create(AudioKit::DspState* unit)
    {
        EffectState* state = StateOf(unit);
        if (state == nullptr)
            return AudioKit::ResultInvalidHandle;
        RefreshFromHost(*state);
        const AudioPluginEffectDefinition& definition = state->description->definition;
        if ((definition.flags & AudioPluginEffectDefinition::kSpatializer) != 0)
        {
            // Allocated before the plug-in's create runs, because that callback may already read
            // it.
            state->spatializerData = TRELM_NEW(SpatializerData, kMemAudio)();
            ResetSpatializerData(*state->spatializerData);
        }
        const int32_t result = definition.create != nullptr ? definition.create(state) : 0;
        if (result != 0)
        {
            // The kit still runs the release callback of a unit whose create failed, after the
            // maker has freed the state: the unit forgets it now.
            if ((definition.flags & AudioPluginEffectDefinition::kSpatializer) != 0)
                TRELM_DELETE(state->spatializerData, kMemAudio);
            // Only a block allocated above is deleted; a pointer to data the unit does not own is
            // just dropped.
            state->spatializerData = nullptr;
            unit->pluginData = nullptr;
        }
        return FromPlugin(result);
    }

    AudioKit::Result Release(AudioKit::DspState* unit)
    {
        EffectState* state = StateOf(unit);
        if (state == nullptr)
            return AudioKit::ResultInvalidHandle;
        // Detached first, so the unit no longer leads to a state that is about to be freed.
        unit->pluginData = nullptr;
        EffectDescription* description = state->description;
        const AudioPluginEffectDefinition& definition = description->definition;
        // Runs while the state and its spatializer data are still whole. An error from the plug-in
        // does not stop the cleanup; it is only reported at the end.
        const int32_t result = definition.release != nullptr ? definition.release(state) : 0;
        if ((definition.flags & AudioPluginEffectDefinition::kSpatializer) != 0)
            TRELM_DELETE(state->spatializerData, kMemAudio);
        // Drops the state's reference, which may be the last one. Since definition refers into the
        // description, its flags and callbacks must be used before this point.
        ReleaseEffectDescription(description);
        TRELM_DELETE(state, kMemAudio);
        return FromPlugin(result);
    }

    AudioKit::Result Reset(AudioKit::DspState* unit)
    {
        EffectState* state = StateOf(unit);
        if (state == nullptr)
            return AudioKit::ResultInvalidHandle;
        AudioPluginResetCallback reset = state->description->definition.reset;
        return reset != nullptr ? FromPlugin(reset(state)) : AudioKit::ResultOk;
    }

    AudioKit::Result Read(AudioKit::DspState* unit, const float* in, float* out, uint32_t length, int inChannels, int outChannels)
    {
        EffectState* state = StateOf(unit);
        if (state == nullptr)
            return AudioKit::ResultInvalidHandle;
        RefreshFromHost(*state);
        AudioPluginProcessCallback process = state->description->definition.process;
        // A side-chain target reads what its senders added since the last block, then clears
        // it for the next; after a gap in the ticks what it holds is stale.
        const uint32_t flags = std::atomic_ref<uint32_t>(state->flags).load(std::memory_order_relaxed);
        float* sideChain = (flags & EffectState::kFlagSideChainTarget) != 0 ? state->sideChainBuffer : nullptr;
        // A negative channel count is taken as 0, as converting it to size_t would give a huge
        // size. 256 frames of 2 channels make 2048 bytes.
        const size_t sideChainBytes = size_t(length) * size_t(inChannels > 0 ? inChannels : 0) * sizeof(float);
        // With a length of 256, going from tick 1024 to 1280 is consecutive, while 1024 to 1536 is
        // a gap of 512 and counts as skipped. The subtraction is unsigned, so a tick that moved
        // backwards also counts as skipped.
        const bool skipped = state->currentDspTick - state->previousDspTick > length;
        // After a gap the clear comes before the process call, so the plug-in hears silence
        // instead of old samples. Otherwise it comes after the call, once the samples have been
        // used.
        if (sideChain != nullptr && skipped)
            std::memset(sideChain, 0, sideChainBytes);
        // The plug-in interface takes a non-const input, hence the cast. Without a process
        // callback out is not written and the block counts as a success.
        const int32_t result = process != nullptr ? process(state, const_cast<float*>(in), out, length, inChannels, outChannels) : 0;
        if (sideChain != nullptr && !skipped)
            std::memset(sideChain, 0, sideChainBytes);
        // Updated after the call so that the plug-in can compare both ticks during it. This
        // happens on a plug-in error too, so a failed block does not look like a gap next time.
        state->previousDspTick = state->currentDspTick;
        return FromPlugin(result);
    }

    AudioKit::Result SetPosition(AudioKit::DspState* unit, uint32_t position)
    {
        EffectState* state = StateOf(unit);
        if (state == nullptr)
            return AudioKit::ResultInvalidHandle;
        AudioPluginSetPositionCallback setPosition = state->description->definition.setPosition;
        return setPosition != nullptr ? FromPlugin(setPosition(state, position)) : AudioKit::ResultOk;
    }

    AudioKit::Result SetParameter(AudioKit::DspState* unit, int index, float value)
    {
        EffectState* state = StateOf(unit);
        if (state == nullptr)
            return AudioKit::ResultInvalidHandle;
        AudioPluginSetFloatParameterCallback set = state->description->definition.setFloatParameter;
        // Index and value go through unchecked; rejecting an unknown index is up to the plug-in.
        return set != nullptr ? FromPlugin(set(state, index, value)) : AudioKit::ResultOk;
    }

    AudioKit::Result GetParameter(AudioKit::DspState* unit, int index, float* value, char* valueText)
    {
        EffectState* state = StateOf(unit);
        if (state == nullptr)
            return AudioKit::ResultInvalidHandle;
        AudioPluginGetFloatParameterCallback get = state->description->definition.getFloatParameter;
        // Without a callback the answer is ResultOk, but value and valueText are left unwritten.
        return get != nullptr ? FromPlugin(get(state, index, value, valueText)) : AudioKit::ResultOk;
    }
}

void FillPluginEffectKitDescription(const EffectDescription& effect, AudioKit::DspDescription& description)
{
    // Starts from defaults so that nothing from an earlier use of the caller's description remains
    // in fields not set below.
    description = AudioKit::DspDescription();
    static_assert(sizeof(description.name) == sizeof(effect.definition.name), "both names hold 32 characters");
    std::memcpy(description.name, effect.definition.name, sizeof(description.name));
    description.create = &Create;
    description.release = &Release;
    description.reset = &Reset;
    description.read = &Read;
    description.setPosition = &SetPosition;
    description.setParameter = &SetParameter;
    description.getParameter = &GetParameter;
    description.numParameters = int(effect.kitParameters.size());
    // Borrowed from the effect, not copied: the effect must outlive the use of this description,
    // and its kitParameters must not be resized meanwhile.
    description.parameters = effect.kitParameters.empty() ? nullptr : effect.kitParameters.data();
}
