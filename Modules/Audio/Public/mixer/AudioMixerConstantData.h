#pragma once
// The stored form of AudioMixerConstant ("m_MixerConstant" of the mixer asset): every array
// with its own count, as the stream holds it. A read fills this form (the readers bound each
// count by the bytes left), and BuildAudioMixerConstant packs it into the flat block, refusing
// a shared pair whose two counts differ; a write unpacks the block into it. The data builder
// fills it directly.
//
// Field order: groups, groupGUIDs, effects, effectGUIDs, numSideChainBuffers, snapshots,
// snapshotGUIDs, groupNameBuffer, snapshotNameBuffer, pluginEffectNameBuffer,
// exposedParameterNames, exposedParameterIndices; each name buffer is followed by alignment.

#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

struct EffectConstantData
{
    int32_t type = -1;
    uint32_t groupConstantIndex = kMixerNoIndex;
    uint32_t sendTargetEffectIndex = kMixerNoIndex;
    uint32_t wetMixLevelIndex = kMixerNoIndex;
    uint32_t prevEffectIndex = kMixerNoIndex;
    bool bypass = false;
    dynamic_array<uint32_t> parameterIndices { kMemAudio };

    static const char* GetTypeString() { return "EffectConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SnapshotConstantData
{
    uint32_t nameHash = 0;
    dynamic_array<float> values { kMemAudio };
    dynamic_array<uint32_t> transitionTypes { kMemAudio };
    dynamic_array<uint32_t> transitionIndices { kMemAudio };

    static const char* GetTypeString() { return "SnapshotConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AudioMixerConstantData
{
    dynamic_array<GroupConstant> groups { kMemAudio };
    dynamic_array<GUID> groupGUIDs { kMemAudio };
    dynamic_array<EffectConstantData> effects { kMemAudio };
    dynamic_array<GUID> effectGUIDs { kMemAudio };
    uint32_t numSideChainBuffers = 0;
    dynamic_array<SnapshotConstantData> snapshots { kMemAudio };
    dynamic_array<GUID> snapshotGUIDs { kMemAudio };
    dynamic_array<char> groupNameBuffer { kMemAudio };
    dynamic_array<char> snapshotNameBuffer { kMemAudio };
    dynamic_array<char> pluginEffectNameBuffer { kMemAudio };
    dynamic_array<uint32_t> exposedParameterNames { kMemAudio };
    dynamic_array<uint32_t> exposedParameterIndices { kMemAudio };

    static const char* GetTypeString() { return "AudioMixerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The flat block of data, checked (CheckAudioMixerConstant); null with the fault in *error.
AudioMixerConstant* BuildAudioMixerConstant(const AudioMixerConstantData& data, audio::memory::HeapAllocator& allocator, const char** error);
// data becomes the stored form of constant.
void UnpackAudioMixerConstant(const AudioMixerConstant& constant, AudioMixerConstantData& data);
