/*
 * Converts a mixer's constant between its stored form, one growable array per field, and the flat
 * block. The Transfer methods fix the field order and padding of the stream.
 * BuildAudioMixerConstant compares the paired counts, adds up the size, allocates once, fills the
 * block and checks it; UnpackAudioMixerConstant copies a block back into arrays. The sizing pass
 * and the filling pass have to cover the same arrays with the same counts, or filling would run
 * past the allocation.
 */
#include "Modules/Audio/Public/mixer/AudioMixerConstantData.h"

#include "Modules/Audio/Public/AudioAllocator.h"
#include "Runtime/Serialize/IdentifierSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cstring>

template<class TransferFunction>
void GroupConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(parentConstantIndex, "parentConstantIndex");
    transfer.Transfer(volumeIndex, "volumeIndex");
    transfer.Transfer(pitchIndex, "pitchIndex");
    transfer.Transfer(sendIndex, "sendIndex");
    transfer.Transfer(mute, "mute");
    transfer.Transfer(solo, "solo");
    transfer.Transfer(bypassEffects, "bypassEffects");
    // The three flags take one byte each, so one byte of padding follows them and the next group
    // starts on a word.
    transfer.Align();
}

// The call order is the stream's layout for a reader that goes by position, so a field moved here
// changes what stored mixers mean.
template<class TransferFunction>
void EffectConstantData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(type, "type");
    transfer.Transfer(groupConstantIndex, "groupConstantIndex");
    transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
    transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
    transfer.Transfer(prevEffectIndex, "prevEffectIndex");
    transfer.Transfer(bypass, "bypass");
    // Pads the single flag byte with three more, so the array's count starts on a word. An effect
    // with one parameter then takes 20 + 4 + 4 + 4 = 32 bytes.
    transfer.Align();
    transfer.Transfer(parameterIndices, "parameterIndices");
}

// Needs no alignment, as the hash, the counts and the elements are 4 bytes each. The block's
// defaultTransitionType has no counterpart here and is not written.
template<class TransferFunction>
void SnapshotConstantData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(values, "values");
    transfer.Transfer(transitionTypes, "transitionTypes");
    transfer.Transfer(transitionIndices, "transitionIndices");
}

template<class TransferFunction>
void AudioMixerConstantData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(groups, "groups");
    transfer.Transfer(groupGUIDs, "groupGUIDs");
    transfer.Transfer(effects, "effects");
    transfer.Transfer(effectGUIDs, "effectGUIDs");
    transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    transfer.Transfer(snapshots, "snapshots");
    transfer.Transfer(snapshotGUIDs, "snapshotGUIDs");
    transfer.Transfer(groupNameBuffer, "groupNameBuffer");
    // Names are bytes of any total length, so the padding brings the next count back to a word: 5
    // bytes of names are followed by 3 of padding.
    transfer.Align();
    transfer.Transfer(snapshotNameBuffer, "snapshotNameBuffer");
    transfer.Align();
    transfer.Transfer(pluginEffectNameBuffer, "pluginEffectNameBuffer");
    transfer.Align();
    transfer.Transfer(exposedParameterNames, "exposedParameterNames");
    transfer.Transfer(exposedParameterIndices, "exposedParameterIndices");
}

// The Transfer bodies are visible in this source file alone, so each transfer class used elsewhere
// needs an explicit instantiation here; without it the callers fail to link.
#define TRELM_MIXER_CONSTANT_TRANSFERS(Type) \
    template void Type::Transfer<BinaryStreamWrite>(BinaryStreamWrite&); \
    template void Type::Transfer<BinaryStreamRead>(BinaryStreamRead&); \
    template void Type::Transfer<TypeTreeBuilder>(TypeTreeBuilder&); \
    template void Type::Transfer<SafeBinaryRead>(SafeBinaryRead&);
TRELM_MIXER_CONSTANT_TRANSFERS(GroupConstant)
TRELM_MIXER_CONSTANT_TRANSFERS(EffectConstantData)
TRELM_MIXER_CONSTANT_TRANSFERS(SnapshotConstantData)
TRELM_MIXER_CONSTANT_TRANSFERS(AudioMixerConstantData)
#undef TRELM_MIXER_CONSTANT_TRANSFERS

namespace MixerConstantPacking
{
    // The records hold 64-bit offsets, so each array starts on a multiple of 8 from the start of
    // the block.
    constexpr uint64_t kAlignment = 8;

    // Rounds up to the next multiple of 8: 0 stays 0, 5 becomes 8, 24 stays 24. The mask works
    // because kAlignment is a power of two.
    uint64_t AlignUp(uint64_t size)
    {
        return (size + kAlignment - 1) & ~(kAlignment - 1);
    }

    // Hands out the arrays of a block in the order its size was counted.
    class BlockLayout
    {
    public:
        // Rounds each array on its own, exactly as Take does, so the total matches what the
        // filling pass consumes. Three 4-byte elements count as 16 bytes, not 12.
        void Count(uint64_t count, uint64_t elementSize) { m_Size += AlignUp(count * elementSize); }
        uint64_t Size() const { return m_Size; }

        // Has to come before the first Take, which hands out memory from m_Next. The arrays begin
        // behind the record, whose space m_Size includes from the start.
        void Start(char* block) { m_Next = block + AlignUp(sizeof(AudioMixerConstant)); }
        template<class T>
        T* Take(uint32_t count)
        {
            // An empty array gets no storage, and the null result becomes offset 0 in
            // MixerBlockPointer::Set.
            if (count == 0)
                return nullptr;
            T* first = reinterpret_cast<T*>(m_Next);
            m_Next += AlignUp(uint64_t(count) * sizeof(T));
            return first;
        }

    private:
        uint64_t m_Size = AlignUp(sizeof(AudioMixerConstant));
        char* m_Next = nullptr;
    };

    // Sets the offset in place, as it is measured from the pointer's own address. The copy's
    // length comes from source and not from the count given to Take, so the two have to agree;
    // CheckPairs ensures that for arrays sharing one count.
    template<class T>
    void CopyArray(MixerBlockPointer<T>& pointer, T* storage, const dynamic_array<T>& source)
    {
        pointer.Set(storage);
        if (storage != nullptr)
            std::memcpy(storage, source.data(), source.size() * sizeof(T));
    }

    // Replaces whatever target held. With a count of 0 the pointer may be null, so nothing is read
    // through it and target ends up empty.
    template<class T>
    void CopyOut(const MixerBlockPointer<T>& pointer, uint32_t count, dynamic_array<T>& target)
    {
        target.clear();
        if (count != 0)
            target.insert(target.end(), pointer.Get(), pointer.Get() + count);
    }

    // Counts held once in the block and twice in the stream.
    const char* CheckPairs(const AudioMixerConstantData& data)
    {
        // The block takes its count from the first array of a pair while CopyArray copies the
        // second by its own size. With 2 groups and 3 GUIDs, the third GUID would land in the
        // storage of the next array.
        if (data.groups.size() != data.groupGUIDs.size())
            return "the counts of groups and groupGUIDs differ";
        if (data.effects.size() != data.effectGUIDs.size())
            return "the counts of effects and effectGUIDs differ";
        if (data.snapshots.size() != data.snapshotGUIDs.size())
            return "the counts of snapshots and snapshotGUIDs differ";
        if (data.exposedParameterNames.size() != data.exposedParameterIndices.size())
            return "the counts of exposedParameterNames and exposedParameterIndices differ";
        for (const SnapshotConstantData& snapshot : data.snapshots)
            if (snapshot.transitionTypes.size() != snapshot.transitionIndices.size())
                return "the counts of a snapshot's transitionTypes and transitionIndices differ";
        // Every count goes into a 32-bit field.
        for (size_t size : { data.groups.size(), data.effects.size(), data.snapshots.size(), data.groupNameBuffer.size(), data.snapshotNameBuffer.size(),
                 data.pluginEffectNameBuffer.size(), data.exposedParameterNames.size() })
            if (size > 0xFFFFFFFFu)
                return "an array is too long";
        return nullptr;
    }
}

AudioMixerConstant* BuildAudioMixerConstant(const AudioMixerConstantData& data, audio::memory::HeapAllocator& allocator, const char** error)
{
    using namespace MixerConstantPacking;
    *error = CheckPairs(data);
    // Stops before anything is allocated, so there is nothing to free here.
    if (*error != nullptr)
        return nullptr;

    // First pass: only adds up sizes. An array added to the block needs a Count here and a
    // matching Take below.
    BlockLayout layout;
    layout.Count(data.groups.size(), sizeof(GroupConstant));
    layout.Count(data.groups.size(), sizeof(GUID));
    layout.Count(data.effects.size(), sizeof(EffectConstant));
    layout.Count(data.effects.size(), sizeof(GUID));
    // The parameter lists are separate arrays, each rounded by itself: two effects with one
    // parameter each need 8 + 8 bytes, not 8.
    for (const EffectConstantData& effect : data.effects)
        layout.Count(effect.parameterIndices.size(), sizeof(uint32_t));
    layout.Count(data.snapshots.size(), sizeof(SnapshotConstant));
    layout.Count(data.snapshots.size(), sizeof(GUID));
    for (const SnapshotConstantData& snapshot : data.snapshots)
    {
        layout.Count(snapshot.values.size(), sizeof(float));
        layout.Count(snapshot.transitionTypes.size(), sizeof(uint32_t));
        layout.Count(snapshot.transitionIndices.size(), sizeof(uint32_t));
    }
    layout.Count(data.groupNameBuffer.size(), 1);
    layout.Count(data.snapshotNameBuffer.size(), 1);
    layout.Count(data.pluginEffectNameBuffer.size(), 1);
    layout.Count(data.exposedParameterNames.size(), sizeof(uint32_t));
    layout.Count(data.exposedParameterIndices.size(), sizeof(uint32_t));

    char* block = static_cast<char*>(allocator.Allocate(size_t(layout.Size()), kAlignment));
    if (block == nullptr)
    {
        *error = "no memory for the mixer's constant";
        return nullptr;
    }
    // The gaps that rounding leaves behind short arrays hold zeros instead of leftover memory.
    std::memset(block, 0, size_t(layout.Size()));
    // Constructed at the very start of the block, so the address of the record is also the address
    // of the allocation.
    AudioMixerConstant* constant = new (block) AudioMixerConstant();
    // Set before the check below, which tests whether the arrays lie inside the block.
    constant->blockSize = layout.Size();
    layout.Start(block);

    constant->numGroups = uint32_t(data.groups.size());
    // Groups have the same record type in both forms and hold no offsets, so they are copied as
    // bytes; effects and snapshots have to be built one by one.
    CopyArray(constant->groups, layout.Take<GroupConstant>(constant->numGroups), data.groups);
    CopyArray(constant->groupGUIDs, layout.Take<GUID>(constant->numGroups), data.groupGUIDs);

    constant->numEffects = uint32_t(data.effects.size());
    EffectConstant* effects = layout.Take<EffectConstant>(constant->numEffects);
    constant->effects.Set(effects);
    CopyArray(constant->effectGUIDs, layout.Take<GUID>(constant->numEffects), data.effectGUIDs);
    for (uint32_t i = 0; i < constant->numEffects; ++i)
    {
        const EffectConstantData& source = data.effects[i];
        // Built directly in its final place: parameterIndices stores a distance from its own
        // address, so an effect filled elsewhere and copied in would point to the wrong bytes.
        EffectConstant& effect = *new (&effects[i]) EffectConstant();
        effect.type = source.type;
        effect.groupConstantIndex = source.groupConstantIndex;
        effect.sendTargetEffectIndex = source.sendTargetEffectIndex;
        effect.wetMixLevelIndex = source.wetMixLevelIndex;
        effect.prevEffectIndex = source.prevEffectIndex;
        effect.bypass = source.bypass;
        effect.numParameters = uint32_t(source.parameterIndices.size());
        CopyArray(effect.parameterIndices, layout.Take<uint32_t>(effect.numParameters), source.parameterIndices);
    }

    constant->numSideChainBuffers = data.numSideChainBuffers;
    constant->numSnapshots = uint32_t(data.snapshots.size());
    SnapshotConstant* snapshots = layout.Take<SnapshotConstant>(constant->numSnapshots);
    constant->snapshots.Set(snapshots);
    CopyArray(constant->snapshotGUIDs, layout.Take<GUID>(constant->numSnapshots), data.snapshotGUIDs);
    for (uint32_t i = 0; i < constant->numSnapshots; ++i)
    {
        const SnapshotConstantData& source = data.snapshots[i];
        // The constructor leaves defaultTransitionType at 0, as the stored form has no value for
        // it.
        SnapshotConstant& snapshot = *new (&snapshots[i]) SnapshotConstant();
        snapshot.nameHash = source.nameHash;
        snapshot.numValues = uint32_t(source.values.size());
        CopyArray(snapshot.values, layout.Take<float>(snapshot.numValues), source.values);
        snapshot.numTransitions = uint32_t(source.transitionTypes.size());
        CopyArray(snapshot.transitionTypes, layout.Take<uint32_t>(snapshot.numTransitions), source.transitionTypes);
        // Uses the count of transitionTypes for both arrays, which CheckPairs has found equal.
        CopyArray(snapshot.transitionIndices, layout.Take<uint32_t>(snapshot.numTransitions), source.transitionIndices);
    }

    constant->groupNameBufferSize = uint32_t(data.groupNameBuffer.size());
    CopyArray(constant->groupNameBuffer, layout.Take<char>(constant->groupNameBufferSize), data.groupNameBuffer);
    constant->snapshotNameBufferSize = uint32_t(data.snapshotNameBuffer.size());
    CopyArray(constant->snapshotNameBuffer, layout.Take<char>(constant->snapshotNameBufferSize), data.snapshotNameBuffer);
    constant->pluginEffectNameBufferSize = uint32_t(data.pluginEffectNameBuffer.size());
    CopyArray(constant->pluginEffectNameBuffer, layout.Take<char>(constant->pluginEffectNameBufferSize), data.pluginEffectNameBuffer);
    constant->numExposedParameters = uint32_t(data.exposedParameterNames.size());
    CopyArray(constant->exposedParameterNames, layout.Take<uint32_t>(constant->numExposedParameters), data.exposedParameterNames);
    CopyArray(constant->exposedParameterIndices, layout.Take<uint32_t>(constant->numExposedParameters), data.exposedParameterIndices);

    // Indices are checked only now, on the packed block. On a fault the block is freed here and
    // the caller gets null, with the check's message in *error.
    if (!CheckAudioMixerConstant(*constant, error))
    {
        FreeAudioMixerConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

// Follows the offsets without testing them, so it expects a constant that has passed
// CheckAudioMixerConstant. The result is made of copies and stays valid after the block is freed.
void UnpackAudioMixerConstant(const AudioMixerConstant& constant, AudioMixerConstantData& data)
{
    using namespace MixerConstantPacking;
    CopyOut(constant.groups, constant.numGroups, data.groups);
    CopyOut(constant.groupGUIDs, constant.numGroups, data.groupGUIDs);
    // Clearing before the resize drops the old records, so nothing from an earlier use of data
    // remains in the new ones.
    data.effects.clear();
    data.effects.resize_initialized(constant.numEffects);
    for (uint32_t i = 0; i < constant.numEffects; ++i)
    {
        // Has to stay a reference: in a local copy of the record, the offset of parameterIndices
        // would be measured from the copy's address.
        const EffectConstant& source = constant.effects[i];
        EffectConstantData& effect = data.effects[i];
        effect.type = source.type;
        effect.groupConstantIndex = source.groupConstantIndex;
        effect.sendTargetEffectIndex = source.sendTargetEffectIndex;
        effect.wetMixLevelIndex = source.wetMixLevelIndex;
        effect.prevEffectIndex = source.prevEffectIndex;
        effect.bypass = source.bypass;
        CopyOut(source.parameterIndices, source.numParameters, effect.parameterIndices);
    }
    CopyOut(constant.effectGUIDs, constant.numEffects, data.effectGUIDs);
    data.numSideChainBuffers = constant.numSideChainBuffers;
    data.snapshots.clear();
    data.snapshots.resize_initialized(constant.numSnapshots);
    for (uint32_t i = 0; i < constant.numSnapshots; ++i)
    {
        const SnapshotConstant& source = constant.snapshots[i];
        SnapshotConstantData& snapshot = data.snapshots[i];
        snapshot.nameHash = source.nameHash;
        CopyOut(source.values, source.numValues, snapshot.values);
        // One count serves both transition arrays, so the pair comes out equal in length and
        // passes CheckPairs when built again.
        CopyOut(source.transitionTypes, source.numTransitions, snapshot.transitionTypes);
        CopyOut(source.transitionIndices, source.numTransitions, snapshot.transitionIndices);
    }
    CopyOut(constant.snapshotGUIDs, constant.numSnapshots, data.snapshotGUIDs);
    CopyOut(constant.groupNameBuffer, constant.groupNameBufferSize, data.groupNameBuffer);
    CopyOut(constant.snapshotNameBuffer, constant.snapshotNameBufferSize, data.snapshotNameBuffer);
    CopyOut(constant.pluginEffectNameBuffer, constant.pluginEffectNameBufferSize, data.pluginEffectNameBuffer);
    CopyOut(constant.exposedParameterNames, constant.numExposedParameters, data.exposedParameterNames);
    CopyOut(constant.exposedParameterIndices, constant.numExposedParameters, data.exposedParameterIndices);
}
