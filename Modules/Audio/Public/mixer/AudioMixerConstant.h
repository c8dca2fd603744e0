#pragma once
// AudioMixerConstant: the compiled, read-only description of one mixer (its group tree, the
// effects of each group, the snapshots and the exposed parameters), built once when the mixer
// asset is read and the only input of the mixer runtime.
//
// It is one flat block: every array is a count and a 64-bit offset measured from the offset
// field itself (0: no elements), so the block can be copied or moved whole. Built and freed
// through the mixer's allocator (AudioMixerConstantBuild.cpp); the stored form is in
// AudioMixerConstantTransfer.h.
//
// Index conventions: a parameter index is a position in every snapshot's values; group 0 is the
// master and the root, group i >= 1 a child of parentConstantIndex; an effect belongs to
// groupConstantIndex and prevEffectIndex links it to the one before it in that group.

#include "Runtime/Utilities/GUID.h"

#include <cstdint>

namespace audio::memory { class HeapAllocator; }

// A self-relative reference to the first element of an array inside the block.
template<class T>
struct MixerBlockPointer
{
    int64_t offset = 0;

    T* Get() { return offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(this) + offset); }
    const T* Get() const { return offset == 0 ? nullptr : reinterpret_cast<const T*>(reinterpret_cast<const char*>(this) + offset); }
    T& operator[](uint32_t index) { return Get()[index]; }
    const T& operator[](uint32_t index) const { return Get()[index]; }
    void Set(T* first) { offset = first == nullptr ? 0 : reinterpret_cast<char*>(first) - reinterpret_cast<char*>(this); }
};

constexpr uint32_t kMixerNoIndex = 0xFFFFFFFFu;

// Effect types below 0 are the mixer's own units; 1..999 built-in kit units; 1000 and above
// plug-in effects named by entry (type - 1000) of the plug-in name buffer.
enum MixerEffectType : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectFader = -2,
    kMixerEffectFirstPlugin = 1000
};

// Stored as 20 bytes: four words, the three flags, padding.
struct GroupConstant
{
    int32_t parentConstantIndex = -1;
    uint32_t volumeIndex = 0; // parameter, decibels
    uint32_t pitchIndex = 0;  // parameter, ratio
    uint32_t sendIndex = 0;   // parameter; not read by the runtime
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;

    static const char* GetTypeString() { return "GroupConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EffectConstant
{
    int32_t type = -1;
    uint32_t groupConstantIndex = kMixerNoIndex;
    uint32_t sendTargetEffectIndex = kMixerNoIndex;
    uint32_t wetMixLevelIndex = kMixerNoIndex; // parameter, decibels
    uint32_t prevEffectIndex = kMixerNoIndex;
    bool bypass = false;
    uint32_t numParameters = 0;
    MixerBlockPointer<uint32_t> parameterIndices; // in the unit's parameter order
};

struct SnapshotConstant
{
    uint32_t nameHash = 0; // CRC-32 of the name
    uint32_t numValues = 0;
    MixerBlockPointer<float> values; // one per parameter
    // Of every parameter transitionIndices does not list; never stored, 0 (linear) once read.
    int32_t defaultTransitionType = 0;
    uint32_t numTransitions = 0;
    MixerBlockPointer<uint32_t> transitionTypes;
    MixerBlockPointer<uint32_t> transitionIndices;
};

struct AudioMixerConstant
{
    uint32_t numGroups = 0;
    MixerBlockPointer<GroupConstant> groups;
    MixerBlockPointer<GUID> groupGUIDs;
    uint32_t numEffects = 0;
    MixerBlockPointer<EffectConstant> effects;
    MixerBlockPointer<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    uint32_t numSnapshots = 0;
    MixerBlockPointer<SnapshotConstant> snapshots;
    MixerBlockPointer<GUID> snapshotGUIDs;
    uint32_t groupNameBufferSize = 0;
    MixerBlockPointer<char> groupNameBuffer; // NUL-terminated names in group order
    uint32_t snapshotNameBufferSize = 0;
    MixerBlockPointer<char> snapshotNameBuffer;
    uint32_t pluginEffectNameBufferSize = 0;
    MixerBlockPointer<char> pluginEffectNameBuffer;
    uint32_t numExposedParameters = 0;
    MixerBlockPointer<uint32_t> exposedParameterNames; // CRC-32 of each name
    MixerBlockPointer<uint32_t> exposedParameterIndices;
    // The bytes of the whole block, this record first.
    uint64_t blockSize = 0;
};

// CRC-32 of name without its terminator, as names are hashed and stored.
uint32_t MixerNameHash(const char* name);

// Parameters: the value count of snapshot 0 (0 without snapshots).
uint32_t GetMixerParameterCount(const AudioMixerConstant& constant);
// Entry index of a NUL-separated buffer; "" when the buffer holds fewer entries.
const char* GetMixerBufferEntry(const char* buffer, uint32_t size, uint32_t index);
const char* GetMixerGroupName(const AudioMixerConstant& constant, uint32_t group);
const char* GetMixerPluginEffectName(const AudioMixerConstant& constant, uint32_t entry);

// Look-ups: the first match, or -1.
int FindGroupByGUID(const AudioMixerConstant& constant, const GUID& guid);
int FindSnapshotByName(const AudioMixerConstant& constant, const char* name);
int FindExposedParameter(const AudioMixerConstant& constant, const char* name);

// Every array inside the block and every index in range of what it refers to (groups'
// parents form a tree rooted at group 0). False with the first fault in *error.
bool CheckAudioMixerConstant(const AudioMixerConstant& constant, const char** error);

// A zeroed block holding just the record (no arrays); null when the allocator has no memory.
AudioMixerConstant* NewEmptyAudioMixerConstant(audio::memory::HeapAllocator& allocator);
void FreeAudioMixerConstant(AudioMixerConstant* constant, audio::memory::HeapAllocator& allocator);
