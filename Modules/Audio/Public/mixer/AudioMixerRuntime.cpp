/*
 * Builds, updates and tears down the running form of a mixer: a tree of kit channel groups with
 * effect, fader and meter units, driven by the values of the mixer's constant. Creation allocates
 * the record, makes the groups, hands out side-chain buffers, creates the units and wires them,
 * then runs a first update. An update blends the start values towards the target snapshot, lays
 * overrides on top and pushes the values that differ from those applied last. What the units work
 * on lives in one reference-counted block, so it can outlast the record. The constant is kept by
 * pointer and has to outlive the record.
 */
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"

#include "Modules/Audio/Public/AudioAllocator.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixerMath.h"
#include "Modules/Audio/Public/mixer/AudioMixerUnits.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/mixer/AudioMixerRuntime"

namespace MixerRuntime
{
    constexpr const char* kRuntimeFile = "./Modules/Audio/Public/mixer/audiomixerruntime.cpp";
    // Marks both an exposed parameter without an override and a parameter that was not applied
    // yet. Any finite value compares unequal to it, so the first update pushes those values.
    constexpr float kNoValue = -std::numeric_limits<float>::infinity();

    // Logs a failure and returns, so callers carry on after a failed kit call. The line is passed
    // in because __LINE__ has to be expanded at the call.
    void Check(AudioKit::Result result, int line)
    {
        if (result != AudioKit::ResultOk)
            printf_console("FMOD error in %s line %d: code=%s (%d)\n", kRuntimeFile, line, AudioKit::ResultText(result), int(result));
    }

    // Null means either a count of zero or a failed allocation, so a caller has to look at the
    // count to tell them apart. The T() form also zeroes plain floats and bytes.
    template<class T>
    T* NewArray(audio::memory::HeapAllocator& allocator, uint32_t count)
    {
        if (count == 0)
            return nullptr;
        T* array = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T)));
        if (array != nullptr)
            for (uint32_t i = 0; i < count; ++i)
                new (&array[i]) T();
        return array;
    }

    // The count has to be the one the array was made with. A null array is skipped, which lets a
    // partly allocated record go through the same cleanup.
    template<class T>
    void FreeArray(audio::memory::HeapAllocator& allocator, T*& array, uint32_t count)
    {
        if (array == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
            array[i].~T();
        allocator.Free(array);
        array = nullptr;
    }

    // The unit block: header, fader and meter records per group, send records and duck states
    // per effect, a unit state per effect and per group, then the side-chain buffers.
    struct UnitBlockLayout
    {
        // Rounds up to a multiple of 16, for example 20 to 32, so every section starts on the
        // alignment the block is allocated with.
        static size_t Align(size_t size) { return (size + 15) & ~size_t(15); }
        size_t faders, meters, sends, ducks, states, sideChains, total;

        // Each offset builds on the one before, and the side-chain size enters the total alone.
        // Code that just looks up a section can therefore pass 0 floats and still get the offsets
        // used at allocation, as long as the group and effect counts are the same.
        UnitBlockLayout(uint32_t groups, uint32_t effects, uint64_t sideChainFloats)
        {
            faders = Align(sizeof(MixerUnitBlock));
            meters = faders + Align(sizeof(MixerFaderRecord) * groups);
            sends = meters + Align(sizeof(MixerFaderRecord) * groups);
            ducks = sends + Align(sizeof(MixerSendRecord) * effects);
            states = ducks + Align(sizeof(MixerDuckState) * effects);
            sideChains = states + Align(sizeof(MixerUnitState) * (effects + groups));
            total = sideChains + size_t(sideChainFloats) * sizeof(float);
        }
    };

    // Builds records inside memory that the unit block already owns. The returned pointer is not
    // an allocation of its own and must not be freed separately.
    template<class T>
    T* ConstructAt(char* base, size_t offset, uint32_t count)
    {
        T* first = reinterpret_cast<T*>(base + offset);
        for (uint32_t i = 0; i < count; ++i)
            new (&first[i]) T();
        return first;
    }

    // A range test, so it depends on the mixer's own unit types staying adjacent in the
    // enumeration. CreateEffectUnits uses it to decide which units still have to be added to their
    // group.
    bool IsOwnUnit(int32_t type)
    {
        return type >= kMixerEffectDuckVolume && type <= kMixerEffectFader;
    }

    // Types below 0 that are none of the mixer's own units, and type 0 (neither a built-in unit
    // nor a plug-in), make the plain built-in unit 1.
    int32_t BuiltInKitType(int32_t type)
    {
        return type >= 1 && type < kMixerEffectFirstPlugin ? type : 1;
    }

    // Searches the registered definitions at each call and takes the first whose name equals the
    // given text; null when none does.
    const AudioEffectInternal* FindPluginDefinition(const char* name)
    {
        size_t count = 0;
        AudioEffectInternal** effects = AudioEffectInternal::GetAll(count);
        for (size_t i = 0; i < count; ++i)
            if (effects[i]->name == name)
                return effects[i];
        return nullptr;
    }

    // A plug-in that is not registered counts as needing no buffer, so it does not use one up that
    // a later unit could take.
    bool NeedsSideChain(const EffectConstant& effect, const AudioMixerConstant& constant)
    {
        if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
            return true;
        if (effect.type < kMixerEffectFirstPlugin)
            return false;
        const AudioEffectInternal* definition = FindPluginDefinition(GetMixerPluginEffectName(constant, uint32_t(effect.type - kMixerEffectFirstPlugin)));
        return definition != nullptr && (definition->flags & AudioEffectInternal::kSideChainTarget) != 0;
    }

    // f is the linear progress and s the smoothed one. From -20 to 0 at f = 0.25, type 0 gives
    // -15, type 1 (s = 0.15625) gives -16.875, type 2 gives -18.75 and type 3 gives -10. Type 4
    // jumps to the target as soon as progress leaves zero, type 5 holds the start value until the
    // end, and an unknown type yields 0.
    float Interpolate(float a, float b, float f, float s, uint32_t type)
    {
        // a + 1 x (b - a) need not round to b: a finished transition lands on b exactly.
        if (f >= 1.0f && type <= 5)
            return b;
        switch (type)
        {
        case 0: return a + f * (b - a);
        case 1: return a + s * (b - a);
        case 2: return a + f * f * (b - a);
        case 3: return a + std::sqrt(f) * (b - a);
        case 4: return f > 1e-9f ? b : a;
        case 5: return f >= 1.0f ? b : a;
        default: return 0.0f;
        }
    }

    // Duck, receive and fader units are not bypassed here whatever the flags say. A send is
    // bypassed when its wet level is exactly 0, and the group's and effect's bypass flags do not
    // silence it otherwise. For types from 0 up, any one of the three conditions is enough.
    bool WantsBypass(const AudioMixerMemory& memory, uint32_t index)
    {
        const EffectConstant& effect = memory.constant->effects[index];
        const float wet = memory.effects[index].wetLevel;
        const bool mayBypass = effect.type >= 0 || (effect.type == kMixerEffectSend && wet == 0.0f);
        return mayBypass && (wet == 0.0f || memory.constant->groups[effect.groupConstantIndex].bypassEffects || effect.bypass);
    }

    // The effect must have a unit; both callers test that first. The current state is read so that
    // the kit is called with a new one just when it changes.
    void ApplyEffectBypass(AudioMixerMemory& memory, uint32_t index)
    {
        AudioKit::Dsp unit = memory.effects[index].unit;
        const bool bypass = WantsBypass(memory, index);
        bool current = false;
        Check(unit.GetBypass(&current), __LINE__);
        if (current != bypass)
            Check(unit.SetBypass(bypass), __LINE__);
    }

    // The caller chooses the slot: effect i uses slot i and the meter of group g uses numEffects +
    // g. With 3 effects, the meter of group 2 sits in slot 5. Two units must not share a slot,
    // because the kit unit is made around the address of its state.
    MixerUnitState* NextUnitState(AudioMixerMemory& memory, uint32_t slot, void* record, float* sideChain)
    {
        char* base = reinterpret_cast<char*>(memory.unitBlock);
        const UnitBlockLayout layout(memory.constant->numGroups, memory.constant->numEffects, 0);
        MixerUnitState* state = reinterpret_cast<MixerUnitState*>(base + layout.states) + slot;
        state->block = memory.unitBlock;
        state->sampleRate = memory.sampleRate;
        state->sideChain = sideChain;
        state->sideChainFloats = sideChain != nullptr ? memory.sideChainFloats : 0;
        state->record = record;
        return state;
    }

    AudioKit::Dsp CreateOwnUnit(AudioKit::System& system, MixerUnitKind kind, MixerUnitState* state)
    {
        // Set for the unit a buffer was handed to and not for a send, which merely borrows its
        // target's buffer. The state has to be filled in before the description is made from it.
        state->clearsSideChain = kind == MixerUnitKind::kDuckVolume || kind == MixerUnitKind::kReceive;
        const AudioKit::DspDescription description = MakeMixerUnitDescription(kind, state);
        AudioKit::Dsp unit;
        Check(system.CreateDSP(&description, &unit), __LINE__);
        return unit;
    }

    // The unit joins the chain bypassed and stays so while the rest of the mixer is being built;
    // SetAllBypass lifts that once the wiring is done.
    void AppendUnit(AudioMixerMemory& memory, uint32_t group, AudioKit::Dsp unit)
    {
        Check(unit.SetBypass(true), __LINE__);
        Check(memory.groupChannelGroups[group].AddDSP(unit, nullptr), __LINE__);
    }

    // Expects sampleRate and sideChainFloats to be set already. On failure it returns with
    // whatever was made so far still in the record, and the caller has to release it through
    // FreeRecordArrays.
    bool AllocateRecord(AudioMixerMemory& memory, const AudioMixerConstant& constant, audio::memory::HeapAllocator& allocator)
    {
        const uint32_t groups = constant.numGroups;
        const uint32_t effects = constant.numEffects;
        const uint32_t parameters = GetMixerParameterCount(constant);
        memory.groupChannelGroups = NewArray<AudioKit::ChannelGroup>(allocator, groups);
        memory.meterUnits = NewArray<AudioKit::Dsp>(allocator, groups);
        memory.effects = NewArray<MixerEffectRecord>(allocator, effects);
        memory.groupMuted = NewArray<uint8_t>(allocator, groups);
        // Stored before the arrays are made, since the cleanup after a failure takes its counts
        // from here.
        memory.parameterCount = parameters;
        memory.startValues = NewArray<float>(allocator, parameters);
        memory.currentValues = NewArray<float>(allocator, parameters);
        memory.appliedValues = NewArray<float>(allocator, parameters);
        memory.changed = NewArray<uint8_t>(allocator, parameters);
        memory.overrides = NewArray<float>(allocator, constant.numExposedParameters);
        // A null array is a failure just when its count is not zero; a mixer without effects or
        // exposed parameters is legal.
        const bool arraysMade = (groups == 0 || (memory.groupChannelGroups && memory.meterUnits && memory.groupMuted)) &&
                                (effects == 0 || memory.effects) &&
                                (parameters == 0 || (memory.startValues && memory.currentValues && memory.appliedValues && memory.changed)) &&
                                (constant.numExposedParameters == 0 || memory.overrides);
        if (!arraysMade)
            return false;

        // Widened before multiplying, so that the product of two 32-bit counts cannot wrap.
        const uint64_t sideChainFloats = uint64_t(constant.numSideChainBuffers) * memory.sideChainFloats;
        const UnitBlockLayout layout(groups, effects, sideChainFloats);
        char* base = static_cast<char*>(allocator.Allocate(layout.total, 16));
        if (base == nullptr)
            return false;
        // The side-chain buffers get no constructor of their own, so this is what makes them start
        // silent.
        std::memset(base, 0, layout.total);
        // The count starts at 1 for the record's own reference, which FreeRecordArrays gives back.
        // The block keeps the allocator because it may be released after the record is gone.
        memory.unitBlock = new (base) MixerUnitBlock { { 1 }, allocator };
        memory.faderRecords = ConstructAt<MixerFaderRecord>(base, layout.faders, groups);
        memory.meterRecords = ConstructAt<MixerFaderRecord>(base, layout.meters, groups);
        MixerSendRecord* sends = ConstructAt<MixerSendRecord>(base, layout.sends, effects);
        MixerDuckState* ducks = ConstructAt<MixerDuckState>(base, layout.ducks, effects);
        ConstructAt<MixerUnitState>(base, layout.states, effects + groups);
        for (uint32_t i = 0; i < effects; ++i)
        {
            // Every effect gets a send record, not just the sends: WireWetDry and PushEffects
            // store the wet level through this pointer without looking at the type.
            memory.effects[i].send = &sends[i];
            ResetMixerDuckState(ducks[i]);
        }
        return true;
    }

    MixerDuckState* DuckStateOf(AudioMixerMemory& memory, uint32_t effect)
    {
        const UnitBlockLayout layout(memory.constant->numGroups, memory.constant->numEffects, 0);
        return reinterpret_cast<MixerDuckState*>(reinterpret_cast<char*>(memory.unitBlock) + layout.ducks) + effect;
    }

    // Buffers lie one after another. With 1024 frames and 8 channels one buffer is 8192 floats, so
    // buffer 2 starts 16384 floats into the section. The index must be below numSideChainBuffers.
    float* SideChainBuffer(AudioMixerMemory& memory, uint32_t buffer)
    {
        const UnitBlockLayout layout(memory.constant->numGroups, memory.constant->numEffects, 0);
        return reinterpret_cast<float*>(reinterpret_cast<char*>(memory.unitBlock) + layout.sideChains) + uint64_t(buffer) * memory.sideChainFloats;
    }

    // In effect order, one buffer to each duck, receive and side-chain plug-in, while buffers
    // last: a unit past them gets none and passes its input.
    void HandOutSideChains(AudioMixerMemory& memory)
    {
        const AudioMixerConstant& constant = *memory.constant;
        // Runs before any unit is created because a send looks up the buffer of its target, and
        // that target may come later in the effect order.
        uint32_t next = 0;
        bool reported = false;
        for (uint32_t i = 0; i < constant.numEffects; ++i)
        {
            if (!NeedsSideChain(constant.effects[i], constant))
                continue;
            // The buffer length is 0 when the kit reported no size or no channels; then no unit
            // gets a buffer.
            if (next < constant.numSideChainBuffers && memory.sideChainFloats != 0)
            {
                memory.effects[i].sideChain = SideChainBuffer(memory, next++);
                continue;
            }
            // One warning per mixer is enough, however many units go without.
            if (!reported)
                TRELM_WARNING_OBJECT(memory.ownerInstanceID,
                    "AudioMixer: more units take a side-chain signal than the mixer's %u side-chain buffers; those beyond pass their input "
                    "unchanged.",
                    constant.numSideChainBuffers);
            reported = true;
        }
    }

    // Both failures report an error themselves and leave the record's unit empty, which the caller
    // reads as already reported. On success the unit is added to its group here, not by
    // AppendUnit.
    void CreatePluginUnit(AudioMixerMemory& memory, AudioKit::System& system, uint32_t index)
    {
        const EffectConstant& effect = memory.constant->effects[index];
        const char* name = GetMixerPluginEffectName(*memory.constant, uint32_t(effect.type - kMixerEffectFirstPlugin));
        const AudioEffectInternal* definition = FindPluginDefinition(name);
        static const char* const kMissing =
            "Audio effect %s could not be found. Check that the project contains the correct native audio plugin libraries and that the "
            "importer settings are set up correctly.";
        if (definition == nullptr)
        {
            TRELM_ERROR_OBJECT(memory.ownerInstanceID, kMissing, name);
            return;
        }
        const AudioKit::Dsp unit = AudioEffectInternal::CreateDSP(*definition, system, nullptr, memory.effects[index].sideChain, nullptr, nullptr);
        if (!unit)
        {
            TRELM_ERROR_OBJECT(memory.ownerInstanceID, kMissing, definition->name.c_str());
            return;
        }
        memory.effects[index].unit = unit;
        Check(memory.groupChannelGroups[effect.groupConstantIndex].AddDSP(unit, nullptr), __LINE__);
    }

    // Makes the unit of each effect in effect order and adds it to the channel group the effect
    // belongs to. A failed effect leaves an empty unit, and later steps test for that, so the rest
    // of the mixer still works.
    void CreateEffectUnits(AudioMixerMemory& memory, AudioKit::System& system)
    {
        const AudioMixerConstant& constant = *memory.constant;
        for (uint32_t i = 0; i < constant.numEffects; ++i)
        {
            const EffectConstant& effect = constant.effects[i];
            MixerEffectRecord& record = memory.effects[i];
            const uint32_t group = effect.groupConstantIndex;
            bool skipped = false;
            if (effect.type == kMixerEffectDuckVolume)
            {
                record.unitState = NextUnitState(memory, i, DuckStateOf(memory, i), record.sideChain);
                record.unit = CreateOwnUnit(system, MixerUnitKind::kDuckVolume, record.unitState);
            }
            else if (effect.type == kMixerEffectReceive)
            {
                record.unitState = NextUnitState(memory, i, nullptr, record.sideChain);
                record.unit = CreateOwnUnit(system, MixerUnitKind::kReceive, record.unitState);
            }
            else if (effect.type == kMixerEffectSend)
            {
                const uint32_t target = effect.sendTargetEffectIndex;
                // A send with no target, or whose target got no buffer, has nowhere to write. It
                // is left without a unit and without an error.
                if (target == kMixerNoIndex || memory.effects[target].sideChain == nullptr)
                    continue;
                record.unitState = NextUnitState(memory, i, record.send, memory.effects[target].sideChain);
                record.unit = CreateOwnUnit(system, MixerUnitKind::kSend, record.unitState);
            }
            else if (effect.type == kMixerEffectFader)
            {
                MixerFaderRecord& fader = memory.faderRecords[group];
                // The group has a fader of its own, so the job of applying the volume moves from
                // the meter record to the fader record. If both kept the flag, the gain would be
                // applied twice.
                SetMixerMeterCoefficients(fader, memory.sampleRate);
                fader.flags.fetch_or(MixerFaderRecord::kApplyGain, std::memory_order_relaxed);
                memory.meterRecords[group].flags.fetch_and(~int32_t(MixerFaderRecord::kApplyGain), std::memory_order_relaxed);
                record.unitState = NextUnitState(memory, i, &fader, nullptr);
                record.unit = CreateOwnUnit(system, MixerUnitKind::kEmbeddedFader, record.unitState);
            }
            else if (effect.type < kMixerEffectFirstPlugin)
            {
                AudioKit::Dsp unit;
                if (system.CreateDSPByType(BuiltInKitType(effect.type), &unit) != AudioKit::ResultOk || !unit)
                    TRELM_ERROR_OBJECT(memory.ownerInstanceID, "Could not initialise internal audio effect");
                else
                {
                    record.unit = unit;
                    Check(memory.groupChannelGroups[group].AddDSP(unit, nullptr), __LINE__);
                }
            }
            else
            {
                CreatePluginUnit(memory, system, i);
                // Keeps the general message below from repeating the error that CreatePluginUnit
                // has logged.
                skipped = !record.unit;
            }
            if (IsOwnUnit(effect.type) && record.unit)
                AppendUnit(memory, group, record.unit);
            if (!record.unit && !skipped)
                TRELM_ERROR_OBJECT(memory.ownerInstanceID,
                    "AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support it.\n", effect.type);
        }
    }

    // Has to follow CreateEffectUnits, which clears the gain flag of groups that have their own
    // fader. Such a group needs no further unit here unless it is metered; group 0 has the meter
    // flag and so gets one in either case.
    void CreateMeterUnits(AudioMixerMemory& memory, AudioKit::System& system)
    {
        const AudioMixerConstant& constant = *memory.constant;
        for (uint32_t g = 0; g < constant.numGroups; ++g)
        {
            MixerFaderRecord& meter = memory.meterRecords[g];
            if ((meter.flags.load(std::memory_order_relaxed) & (MixerFaderRecord::kApplyGain | MixerFaderRecord::kMeter)) == 0)
                continue;
            MixerUnitState* state = NextUnitState(memory, constant.numEffects + g, &meter, nullptr);
            memory.meterUnits[g] = CreateOwnUnit(system, MixerUnitKind::kVUFader, state);
            if (memory.meterUnits[g])
                AppendUnit(memory, g, memory.meterUnits[g]);
        }
    }

    // Gives an effect with a wet level parameter a second path around it, from its input straight
    // to its output, so that wet and dry can be mixed. The neighbours are those the unit has at
    // this moment, so the units must be in their chains already.
    void WireWetDry(AudioMixerMemory& memory)
    {
        const AudioMixerConstant& constant = *memory.constant;
        for (uint32_t i = 0; i < constant.numEffects; ++i)
        {
            const EffectConstant& effect = constant.effects[i];
            MixerEffectRecord& record = memory.effects[i];
            record.wetConnection = AudioKit::DspConnection();
            record.dryConnection = AudioKit::DspConnection();
            // Full wet until the first update sets the real level; an effect without a unit counts
            // as 0.
            record.wetLevel = record.unit ? 1.0f : 0.0f;
            record.send->wet.store(record.wetLevel, std::memory_order_relaxed);
            // Duck, receive and send units get no dry path: their wet level reaches them through
            // the send record, not through connection mixes.
            const bool sendLike = effect.type >= kMixerEffectDuckVolume && effect.type <= kMixerEffectSend;
            if (sendLike || !record.unit || effect.wetMixLevelIndex == kMixerNoIndex)
                continue;
            AudioKit::Dsp input;
            AudioKit::Dsp output;
            Check(record.unit.GetInput(0, &input, nullptr), __LINE__);
            Check(record.unit.GetOutput(0, &output, &record.wetConnection), __LINE__);
            if (input && output)
                Check(output.AddInput(input, &record.dryConnection), __LINE__);
        }
    }

    void SetAllBypass(AudioMixerMemory& memory, bool bypass)
    {
        for (uint32_t i = 0; i < memory.constant->numEffects; ++i)
            if (memory.effects[i].unit)
                Check(memory.effects[i].unit.SetBypass(bypass), __LINE__);
        for (uint32_t g = 0; g < memory.constant->numGroups; ++g)
            if (memory.meterUnits[g])
                Check(memory.meterUnits[g].SetBypass(bypass), __LINE__);
    }

    // Computes the value of each parameter in rising priority: the snapshot's default transition,
    // then its per-parameter transitions, then overrides. Nothing is sent to the kit here; the
    // changed flags tell the push steps what to send.
    void AdvanceValues(AudioMixerMemory& memory, float deltaTime)
    {
        // A duration of 0 or less finishes at once. Otherwise progress grows by the elapsed share:
        // 0.5 of a duration of 2 adds 0.25, and the next line stops it at 1.
        memory.progress = memory.duration <= 0.0f ? 1.0f : memory.progress + deltaTime / memory.duration;
        memory.progress = std::min(memory.progress, 1.0f);
        const float f = memory.progress;
        const float g = std::max(f, 0.0f);
        const float s = 3.0f * g * g - 2.0f * g * g * g;
        const SnapshotConstant& target = memory.constant->snapshots[uint32_t(memory.targetSnapshot)];
        const auto value = [&](uint32_t i, uint32_t type) {
            const float a = memory.startValues[i];
            const float b = target.values[i];
            // The equality test also covers two equal infinities, whose difference would make the
            // blend NaN.
            return a == b ? b : Interpolate(a, b, f, s, type);
        };
        for (uint32_t i = 0; i < memory.parameterCount; ++i)
            memory.currentValues[i] = value(i, uint32_t(target.defaultTransitionType));
        // Works the listed parameters out again from the same start and target, replacing the
        // default curve's result.
        for (uint32_t k = 0; k < target.numTransitions; ++k)
        {
            const uint32_t i = target.transitionIndices[k];
            memory.currentValues[i] = value(i, target.transitionTypes[k]);
        }
        // Comes last so that an override wins over the snapshot. The loop index counts exposed
        // parameters and has to be mapped to a parameter index first.
        for (uint32_t e = 0; e < memory.constant->numExposedParameters; ++e)
            if (memory.overrides[e] != kNoValue)
                memory.currentValues[memory.constant->exposedParameterIndices[e]] = memory.overrides[e];
        // Compared with what was last pushed, not with the previous blend, so steady values cost
        // no kit calls.
        for (uint32_t i = 0; i < memory.parameterCount; ++i)
            memory.changed[i] = memory.currentValues[i] != memory.appliedValues[i];
    }

    // Volumes are stored in decibels and go out as linear gain; pitch goes out as stored.
    void PushGroups(AudioMixerMemory& memory)
    {
        const AudioMixerConstant& constant = *memory.constant;
        for (uint32_t g = 0; g < constant.numGroups; ++g)
        {
            const GroupConstant& group = constant.groups[g];
            if (memory.changed[group.volumeIndex])
            {
                const float gain = MixerMath::DecibelToGain(memory.currentValues[group.volumeIndex]);
                for (MixerFaderRecord* record : { &memory.meterRecords[g], &memory.faderRecords[g] })
                {
                    // CreateEffectUnits left the gain flag on one record per group, the fader's if
                    // there is one and else the meter's, and that record receives the gain.
                    if ((record->flags.load(std::memory_order_relaxed) & MixerFaderRecord::kApplyGain) == 0)
                        continue;
                    record->targetGain.store(gain, std::memory_order_relaxed);
                    Check(memory.groupChannelGroups[g].SetAudibilityFactor(gain), __LINE__);
                }
            }
            if (memory.changed[group.pitchIndex])
                Check(memory.groupChannelGroups[g].SetPitch(memory.currentValues[group.pitchIndex]), __LINE__);
        }
    }

    // Must run after AdvanceValues, whose changed flags and current values it reads. Effects
    // without a unit are passed over.
    void PushEffects(AudioMixerMemory& memory)
    {
        const AudioMixerConstant& constant = *memory.constant;
        for (uint32_t i = 0; i < constant.numEffects; ++i)
        {
            const EffectConstant& effect = constant.effects[i];
            MixerEffectRecord& record = memory.effects[i];
            if (!record.unit)
                continue;
            if (effect.wetMixLevelIndex != kMixerNoIndex && memory.changed[effect.wetMixLevelIndex])
            {
                record.wetLevel = MixerMath::DecibelToGain(memory.currentValues[effect.wetMixLevelIndex]);
                record.send->wet.store(record.wetLevel, std::memory_order_relaxed);
                if (record.wetConnection)
                    Check(record.wetConnection.SetMix(record.wetLevel), __LINE__);
                if (record.dryConnection)
                {
                    // A chained wet effect weighs the dry path by the previous effect's wet
                    // level, which is stored linear already.
                    float factor = 1.0f;
                    if (effect.prevEffectIndex != kMixerNoIndex && memory.effects[effect.prevEffectIndex].dryConnection)
                        factor = memory.effects[effect.prevEffectIndex].wetLevel;
                    // With a wet level of 0.1 and a previous wet level of 0.5, the dry path gets
                    // 0.9 x 0.5 = 0.45.
                    Check(record.dryConnection.SetMix((1.0f - record.wetLevel) * factor), __LINE__);
                }
                // Whether the unit is bypassed depends on the wet level just stored, so it is
                // decided again here: reaching 0 bypasses it and leaving 0 may bring it back.
                ApplyEffectBypass(memory, i);
            }
            // k is the unit's own parameter number, while parameterIndices[k] says where the mixer
            // keeps its value.
            for (uint32_t k = 0; k < effect.numParameters; ++k)
            {
                const uint32_t parameter = effect.parameterIndices[k];
                if (!memory.changed[parameter])
                    continue;
                // A non-finite value (a parameter no snapshot sets) is refused quietly.
                const AudioKit::Result result = record.unit.SetParameter(int(k), memory.currentValues[parameter]);
                if (result != AudioKit::ResultInvalidFloat)
                    Check(result, __LINE__);
            }
        }
    }

    // Puts a quiet mixer to sleep and wakes one that has channels playing. Playing is tested
    // first, so a mixer with a running channel is not suspended however low its level is.
    void CheckSuspension(AudioMixerMemory& memory, AudioKit::System& system, float threshold)
    {
        if (memory.constant->numGroups == 0)
            return;
        if (IsMixerPlaying(memory))
        {
            SetMixerActive(memory, system, false);
            return;
        }
        MixerFaderRecord& master = memory.meterRecords[0];
        // Three things must hold: detection is enabled, the master's level is below the threshold
        // and the hold counter stands at 0. SetMixerActive refills that counter while the mixer
        // plays, which delays suspension after the last channel ends.
        if ((master.flags.load(std::memory_order_relaxed) & MixerFaderRecord::kDetectActivity) != 0 &&
            threshold > master.activityLevel.load(std::memory_order_relaxed) && master.suspendHoldCounter.load(std::memory_order_relaxed) == 0)
        {
            // Anything but 0 blocks the test above, so a suspended mixer is not suspended again at
            // each update.
            master.suspendHoldCounter.store(-1, std::memory_order_relaxed);
            SetMixerActive(memory, system, true);
        }
    }

    // Works on a full record and on one that AllocateRecord left half made. It needs the constant
    // and the parameter count for the array sizes, and it does not free the record itself.
    void FreeRecordArrays(AudioMixerMemory& memory)
    {
        audio::memory::HeapAllocator& allocator = *memory.allocator;
        const AudioMixerConstant& constant = *memory.constant;
        FreeArray(allocator, memory.groupChannelGroups, constant.numGroups);
        FreeArray(allocator, memory.meterUnits, constant.numGroups);
        FreeArray(allocator, memory.effects, constant.numEffects);
        FreeArray(allocator, memory.groupMuted, constant.numGroups);
        FreeArray(allocator, memory.startValues, memory.parameterCount);
        FreeArray(allocator, memory.currentValues, memory.parameterCount);
        FreeArray(allocator, memory.appliedValues, memory.parameterCount);
        FreeArray(allocator, memory.changed, memory.parameterCount);
        FreeArray(allocator, memory.overrides, constant.numExposedParameters);
        // Gives up the record's reference instead of freeing the block, as units may still be
        // holding theirs.
        if (memory.unitBlock != nullptr)
            ReleaseMixerUnitBlock(memory.unitBlock);
        memory.unitBlock = nullptr;
    }
}

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, AudioKit::System& system, audio::memory::HeapAllocator& allocator,
    int startSnapshot, bool suspendEnabled, int32_t ownerInstanceID)
{
    using namespace MixerRuntime;
    // A runtime needs a master group and values for the group's parameters.
    if (constant.numGroups == 0 || constant.numSnapshots == 0)
        return nullptr;
    AudioMixerMemory* memory = NewArray<AudioMixerMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    // Null pointers and zero counts are what allow FreeRecordArrays to run after an allocation
    // failed halfway.
    std::memset(static_cast<void*>(memory), 0, sizeof(AudioMixerMemory));
    memory->constant = &constant;
    memory->allocator = &allocator;
    memory->ownerInstanceID = ownerInstanceID;

    // These values stand when the format query fails.
    memory->sampleRate = 48000;
    memory->outputChannels = 8;
    int rate = memory->sampleRate;
    int channels = memory->outputChannels;
    if (system.GetSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr) == AudioKit::ResultOk)
    {
        memory->sampleRate = rate;
        memory->outputChannels = channels;
    }
    uint32_t bufferLength = 0;
    Check(system.GetDSPBufferSize(&bufferLength, nullptr), __LINE__);
    // Samples in one mix buffer over all channels; a negative channel count is taken as 0.
    // AllocateRecord sizes the side-chain section with it, so it has to be known by then.
    memory->sideChainFloats = bufferLength * uint32_t(std::max(memory->outputChannels, 0));

    // No kit object exists yet, so giving back the memory undoes everything.
    if (!AllocateRecord(*memory, constant, allocator))
    {
        FreeRecordArrays(*memory);
        allocator.Free(memory);
        return nullptr;
    }

    // GetMixerGroupTarget hands out this group in place of a mixer group that is muted.
    Check(system.CreateChannelGroup("MuteGroup", &memory->muteGroup), __LINE__);
    Check(memory->muteGroup.SetMute(true), __LINE__);
    for (uint32_t g = 0; g < constant.numGroups; ++g)
    {
        MixerFaderRecord& meter = memory->meterRecords[g];
        // Just the master is metered, since its level is what the suspension test reads.
        if (g == 0)
        {
            SetMixerMeterCoefficients(meter, memory->sampleRate);
            meter.flags.fetch_or(MixerFaderRecord::kMeter, std::memory_order_relaxed);
        }
        // Every group starts with its gain on the meter record; CreateEffectUnits takes it away
        // again where the group has a fader.
        meter.flags.fetch_or(MixerFaderRecord::kApplyGain, std::memory_order_relaxed);
        Check(system.CreateChannelGroup(GetMixerGroupName(constant, g), &memory->groupChannelGroups[g]), __LINE__);
    }
    Check(memory->muteGroup.AddGroup(memory->groupChannelGroups[0]), __LINE__);
    // A separate pass, because a parent may have a higher index than its child and must exist
    // before the child is added.
    for (uint32_t g = 1; g < constant.numGroups; ++g)
        Check(memory->groupChannelGroups[constant.groups[g].parentConstantIndex].AddGroup(memory->groupChannelGroups[g]), __LINE__);

    // The order matters: sends need the buffers handed out, meters need to know which groups have
    // faders, and the dry paths need the finished chains.
    HandOutSideChains(*memory);
    CreateEffectUnits(*memory, system);
    CreateMeterUnits(*memory, system);
    WireWetDry(*memory);

    // With 3 snapshots a start of 7 becomes 2 and a start of -1 becomes 0.
    memory->targetSnapshot = std::clamp(startSnapshot, 0, int(constant.numSnapshots) - 1);
    for (uint32_t i = 0; i < memory->parameterCount; ++i)
    {
        memory->appliedValues[i] = kNoValue;
        // Taken from the first snapshot whichever one is the target. With progress at 1 the first
        // update lands on the target, so these values are not heard.
        memory->startValues[i] = constant.snapshots[0].values[i];
    }
    for (uint32_t e = 0; e < constant.numExposedParameters; ++e)
        memory->overrides[e] = kNoValue;
    memory->progress = 1.0f;
    memory->duration = 0.0f;

    // Done before the first update, which may bypass single effects again according to their wet
    // level.
    SetAllBypass(*memory, false);
    if (suspendEnabled)
        memory->meterRecords[0].flags.fetch_or(MixerFaderRecord::kDetectActivity, std::memory_order_relaxed);
    // Pushes all start values at once. With so high a threshold, a mixer that has detection
    // enabled and nothing playing goes straight to sleep.
    UpdateAudioMixerMemory(*memory, system, 0.0f, 10000.0f);
    return memory;
}

// The copy to the applied values comes after both push steps and takes in refused values too, so a
// refused value is not sent again until it changes.
void UpdateAudioMixerMemory(AudioMixerMemory& memory, AudioKit::System& system, float deltaTime, float suspendThreshold)
{
    using namespace MixerRuntime;
    AdvanceValues(memory, deltaTime);
    PushGroups(memory);
    PushEffects(memory);
    std::copy(memory.currentValues, memory.currentValues + memory.parameterCount, memory.appliedValues);
    CheckSuspension(memory, system, suspendThreshold);
}

// With a null system no kit object is touched and the memory alone is given back. A null record is
// ignored.
void DestroyAudioMixerMemory(AudioMixerMemory* memory, AudioKit::System* system)
{
    using namespace MixerRuntime;
    if (memory == nullptr)
        return;
    const AudioMixerConstant& constant = *memory->constant;
    if (system != nullptr)
    {
        // Units go before the channel groups they were added to, and the mute group, the parent of
        // the master, goes last.
        for (uint32_t i = 0; i < constant.numEffects; ++i)
            if (memory->effects[i].unit)
                Check(memory->effects[i].unit.Release(), __LINE__);
        for (uint32_t g = 0; g < constant.numGroups; ++g)
        {
            if (memory->meterUnits[g])
                Check(memory->meterUnits[g].Release(), __LINE__);
            if (memory->groupChannelGroups[g])
                Check(memory->groupChannelGroups[g].Release(), __LINE__);
        }
        if (memory->muteGroup)
            Check(memory->muteGroup.Release(), __LINE__);
        // Units the mixer has let go drop their references on the unit block here.
        Check(system->Update(), __LINE__);
    }
    audio::memory::HeapAllocator& allocator = *memory->allocator;
    FreeRecordArrays(*memory);
    allocator.Free(memory);
}

// A new target starts from the values as they are now, overrides included, so a change in
// mid-transition does not jump. For the target already set, progress is kept and just the duration
// changes: halfway through, a new duration of 4 leaves 2 to go. The index is not checked here and
// must name an existing snapshot.
void StartTransition(AudioMixerMemory& memory, int snapshot, float duration)
{
    if (snapshot != memory.targetSnapshot)
    {
        std::copy(memory.currentValues, memory.currentValues + memory.parameterCount, memory.startValues);
        memory.progress = 0.0f;
        memory.targetSnapshot = snapshot;
    }
    memory.duration = duration;
}

// Stores the value for the next update to push; the index must be a valid exposed parameter.
// Negative infinity would read as no override.
void SetOverride(AudioMixerMemory& memory, int exposedParameter, float value)
{
    memory.overrides[exposedParameter] = value;
}

// At the next update the parameter returns straight to the snapshot blend, without a fade of its
// own.
void ClearOverride(AudioMixerMemory& memory, int exposedParameter)
{
    memory.overrides[exposedParameter] = MixerRuntime::kNoValue;
}

void ClearAllOverrides(AudioMixerMemory& memory)
{
    for (uint32_t e = 0; e < memory.constant->numExposedParameters; ++e)
        memory.overrides[e] = MixerRuntime::kNoValue;
}

// An override is reported as soon as it is set, even before an update has pushed it. Otherwise the
// result is the value computed by the last update.
float GetExposedValue(const AudioMixerMemory& memory, int exposedParameter)
{
    const float override = memory.overrides[exposedParameter];
    if (override != MixerRuntime::kNoValue)
        return override;
    return memory.currentValues[memory.constant->exposedParameterIndices[exposedParameter]];
}

// Works out which groups are silent and passes that on to the plug-in units. The result stays in
// groupMuted, where GetMixerGroupTarget reads it, so this has to run again after a mute or solo
// flag changes.
void ApplyMixerMuteSolo(AudioMixerMemory& memory)
{
    const AudioMixerConstant& constant = *memory.constant;
    bool anySolo = false;
    for (uint32_t g = 0; g < constant.numGroups; ++g)
        anySolo = anySolo || constant.groups[g].solo;
    for (uint32_t g = 0; g < constant.numGroups; ++g)
    {
        bool soloed = false;
        // Mute and solo are inherited: the walk goes from the group up to the master, whose parent
        // index is negative.
        bool muted = false;
        // The parents were checked to reach the master.
        for (int32_t at = int32_t(g); at >= 0; at = constant.groups[uint32_t(at)].parentConstantIndex)
        {
            soloed = soloed || constant.groups[uint32_t(at)].solo;
            muted = muted || constant.groups[uint32_t(at)].mute;
        }
        // One solo anywhere makes the mute flags irrelevant. If a music group is soloed, a drums
        // group below it stays audible, while a voice group beside it is marked muted even with
        // its own mute off.
        memory.groupMuted[g] = anySolo ? !soloed : muted;
    }
    for (uint32_t i = 0; i < constant.numEffects; ++i)
    {
        const EffectConstant& effect = constant.effects[i];
        MixerUnitState* state = memory.effects[i].unitState;
        if (effect.type >= kMixerEffectFirstPlugin && memory.effects[i].unit)
            AudioEffectInternal::SetUnitMuted(memory.effects[i].unit, memory.groupMuted[effect.groupConstantIndex] != 0);
        if (effect.type < 0 || !memory.effects[i].unit || state == nullptr)
            continue;
        if (memory.groupMuted[effect.groupConstantIndex])
            state->flags.fetch_or(4u, std::memory_order_relaxed);
        else
            state->flags.fetch_and(~4u, std::memory_order_relaxed);
    }
}

// Reaches effects that the update leaves alone, such as those whose wet level did not change or
// that have none, so it is the way to bring changed bypass flags into effect.
void ApplyMixerBypass(AudioMixerMemory& memory)
{
    for (uint32_t i = 0; i < memory.constant->numEffects; ++i)
        if (memory.effects[i].unit)
            MixerRuntime::ApplyEffectBypass(memory, i);
}

// Switches the head unit of the master group, under which the mixer's other groups hang. When the
// head cannot be had, nothing changes.
void SetMixerActive(AudioMixerMemory& memory, AudioKit::System& system, bool suspend)
{
    using namespace MixerRuntime;
    if (memory.constant->numGroups == 0)
        return;
    AudioKit::Dsp head;
    if (memory.groupChannelGroups[0].GetDSPHead(&head) != AudioKit::ResultOk || !head)
        return;
    bool active = false;
    Check(head.GetActive(&active), __LINE__);
    // Already awake and asked to stay so: the hold counter is set to one second of samples, 48000
    // at 48 kHz. A mixer that is just being woken gets its refill at the next such call, since the
    // state was read before the switch.
    if (active && !suspend)
    {
        int rate = 0;
        Check(system.GetSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr), __LINE__);
        memory.meterRecords[0].suspendHoldCounter.store(rate, std::memory_order_relaxed);
    }
    Check(head.SetActive(!suspend), __LINE__);
}

// Walks the kit's own tree from the master down, not the constant's group list, so channel groups
// attached below from elsewhere count as well. It stops at the first group with a channel.
bool IsMixerPlaying(const AudioMixerMemory& memory)
{
    if (memory.constant->numGroups == 0)
        return false;
    // The kit's groups form a tree; the bound only guards the walk.
    AudioKit::ChannelGroup pending[256];
    int count = 0;
    pending[count++] = memory.groupChannelGroups[0];
    int visited = 0;
    while (count > 0 && visited < 65536)
    {
        const AudioKit::ChannelGroup group = pending[--count];
        ++visited;
        int channels = 0;
        if (group.GetNumChannels(&channels) == AudioKit::ResultOk && channels > 0)
            return true;
        int children = 0;
        // A group whose child count cannot be read is treated as having no children.
        if (group.GetNumGroups(&children) != AudioKit::ResultOk)
            continue;
        for (int i = 0; i < children && count < 256; ++i)
        {
            AudioKit::ChannelGroup child;
            if (group.GetGroup(i, &child) == AudioKit::ResultOk && child)
                pending[count++] = child;
        }
    }
    return false;
}

// An index out of range gives an empty channel group, which the caller has to test for. The answer
// holds until the next ApplyMixerMuteSolo, after which a group may have moved to or from the mute
// group.
AudioKit::ChannelGroup GetMixerGroupTarget(const AudioMixerMemory& memory, int group)
{
    if (group < 0 || uint32_t(group) >= memory.constant->numGroups)
        return AudioKit::ChannelGroup();
    return memory.groupMuted[group] ? memory.muteGroup : memory.groupChannelGroups[group];
}
