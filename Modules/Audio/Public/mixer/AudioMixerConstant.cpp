/*
 * Searches and checks the mixer constant, a single memory block whose arrays are reached through
 * offsets stored in the block itself. Snapshots and exposed parameters are found by name hash,
 * groups by GUID, and stored names by walking a buffer of zero-terminated strings. The check runs
 * in stages, and the first one, which tests where the arrays lie, must come before those that read
 * their contents. The index lookups do not repeat these tests, so a constant has to pass the check
 * before they are used on it.
 */
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"

#include "Modules/Audio/Public/AudioAllocator.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>
#include <new>

uint32_t MixerNameHash(const char* name)
{
    // The terminating zero is not part of the hash, and upper and lower case give different
    // hashes. The name must not be null, since its length is measured first.
    return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name, std::strlen(name)));
}

uint32_t GetMixerParameterCount(const AudioMixerConstant& constant)
{
    // The first snapshot speaks for all, because CheckSnapshotsAndExposed refuses snapshots of
    // differing length. Without snapshots the count is 0 and no parameter index is valid, so a
    // constant with groups is refused: each group needs a volume and a pitch.
    return constant.numSnapshots == 0 ? 0 : constant.snapshots[0].numValues;
}

const char* GetMixerBufferEntry(const char* buffer, uint32_t size, uint32_t index)
{
    // Entries have no index table, so each lookup walks from the start. In a 13-byte buffer
    // holding "Master" and "Music", entry 1 skips past the zero at 6 and begins at 7; entry 2
    // would begin at 13, the size, and gives an empty string.
    uint32_t position = 0;
    for (uint32_t entry = 0; entry < index; ++entry)
    {
        const void* end = position < size ? std::memchr(buffer + position, 0, size - position) : nullptr;
        if (end == nullptr)
            return "";
        position = uint32_t(static_cast<const char*>(end) - buffer) + 1;
    }
    // The last entry must end inside the buffer too.
    if (position >= size || std::memchr(buffer + position, 0, size - position) == nullptr)
        return "";
    return buffer + position;
}

const char* GetMixerGroupName(const AudioMixerConstant& constant, uint32_t group)
{
    return GetMixerBufferEntry(constant.groupNameBuffer.Get(), constant.groupNameBufferSize, group);
}

const char* GetMixerPluginEffectName(const AudioMixerConstant& constant, uint32_t entry)
{
    return GetMixerBufferEntry(constant.pluginEffectNameBuffer.Get(), constant.pluginEffectNameBufferSize, entry);
}

int FindGroupByGUID(const AudioMixerConstant& constant, const GUID& guid)
{
    // The first match wins if a GUID occurs twice; -1 means none.
    for (uint32_t i = 0; i < constant.numGroups; ++i)
        if (constant.groupGUIDs[i] == guid)
            return int(i);
    return -1;
}

int FindSnapshotByName(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = MixerNameHash(name);
    // Only hashes are compared, so two names with the same hash can't be told apart and the first
    // snapshot wins.
    for (uint32_t i = 0; i < constant.numSnapshots; ++i)
        if (constant.snapshots[i].nameHash == hash)
            return int(i);
    return -1;
}

int FindExposedParameter(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = MixerNameHash(name);
    // The result is the position in the exposed list, not a parameter index;
    // exposedParameterIndices holds that at the same position.
    for (uint32_t i = 0; i < constant.numExposedParameters; ++i)
        if (constant.exposedParameterNames[i] == hash)
            return int(i);
    return -1;
}

namespace MixerConstantChecks
{
    // count elements of size bytes at pointer lie inside the block; no elements, no offset.
    template<class T>
    bool InsideBlock(const AudioMixerConstant& constant, const MixerBlockPointer<T>& pointer, uint64_t count)
    {
        if (count == 0)
            return pointer.offset == 0;
        const char* block = reinterpret_cast<const char*>(&constant);
        // An offset counts from the address of the pointer field itself, not from the start of the
        // block. A field at byte 40 with offset 160 gives start 200, which must lie behind the
        // header, within the block and on a multiple of T's alignment.
        const int64_t start = (reinterpret_cast<const char*>(&pointer) - block) + pointer.offset;
        if (pointer.offset == 0 || start < int64_t(sizeof(AudioMixerConstant)) || uint64_t(start) > constant.blockSize ||
            start % int64_t(alignof(T)) != 0)
            return false;
        // Dividing the remaining room avoids a product that could overflow. With start 200, a
        // block of 240 bytes and 4-byte elements, up to 10 fit.
        return count <= (constant.blockSize - uint64_t(start)) / sizeof(T);
    }

    bool Parameter(uint32_t index, uint32_t parameterCount)
    {
        return index < parameterCount;
    }

    bool OptionalIndex(uint32_t index, uint32_t count)
    {
        // kMixerNoIndex marks a link that is absent, which is allowed here, unlike in Parameter.
        return index == kMixerNoIndex || index < count;
    }

    const char* CheckArrays(const AudioMixerConstant& c)
    {
        if (!InsideBlock(c, c.groups, c.numGroups) || !InsideBlock(c, c.groupGUIDs, c.numGroups) || !InsideBlock(c, c.effects, c.numEffects) ||
            !InsideBlock(c, c.effectGUIDs, c.numEffects) || !InsideBlock(c, c.snapshots, c.numSnapshots) ||
            !InsideBlock(c, c.snapshotGUIDs, c.numSnapshots) || !InsideBlock(c, c.groupNameBuffer, c.groupNameBufferSize) ||
            !InsideBlock(c, c.snapshotNameBuffer, c.snapshotNameBufferSize) ||
            !InsideBlock(c, c.pluginEffectNameBuffer, c.pluginEffectNameBufferSize) ||
            !InsideBlock(c, c.exposedParameterNames, c.numExposedParameters) ||
            !InsideBlock(c, c.exposedParameterIndices, c.numExposedParameters))
            return "an array lies outside the constant's block";
        // The effects array itself was tested above, so its entries can be read to reach the
        // arrays they point to.
        for (uint32_t i = 0; i < c.numEffects; ++i)
            if (!InsideBlock(c, c.effects[i].parameterIndices, c.effects[i].numParameters))
                return "an effect's parameter indices lie outside the constant's block";
        for (uint32_t i = 0; i < c.numSnapshots; ++i)
        {
            const SnapshotConstant& snapshot = c.snapshots[i];
            if (!InsideBlock(c, snapshot.values, snapshot.numValues) || !InsideBlock(c, snapshot.transitionTypes, snapshot.numTransitions) ||
                !InsideBlock(c, snapshot.transitionIndices, snapshot.numTransitions))
                return "a snapshot's arrays lie outside the constant's block";
        }
        return nullptr;
    }

    const char* CheckGroups(const AudioMixerConstant& c, uint32_t parameterCount)
    {
        // No groups is accepted here, but then any effect is refused later, since no group index
        // is below 0.
        if (c.numGroups == 0)
            return nullptr;
        // The master is group 0 and is recognized by a negative parent index; the other groups
        // must name a parent.
        if (c.groups[0].parentConstantIndex >= 0)
            return "the master group has a parent";
        for (uint32_t i = 0; i < c.numGroups; ++i)
        {
            const GroupConstant& group = c.groups[i];
            if (i > 0 && (group.parentConstantIndex < 0 || uint32_t(group.parentConstantIndex) >= c.numGroups))
                return "a group's parent is not a group";
            if (!Parameter(group.volumeIndex, parameterCount) || !Parameter(group.pitchIndex, parameterCount))
                return "a group's volume or pitch is not a parameter";
            // Every walk up must reach the master: at most numGroups steps.
            uint32_t steps = 0;
            for (int32_t at = int32_t(i); at > 0; at = c.groups[uint32_t(at)].parentConstantIndex)
                if (++steps > c.numGroups)
                    return "the groups' parents form a loop";
        }
        return nullptr;
    }

    const char* CheckEffects(const AudioMixerConstant& c, uint32_t parameterCount)
    {
        for (uint32_t i = 0; i < c.numEffects; ++i)
        {
            const EffectConstant& effect = c.effects[i];
            // An effect needs a group, whereas its send target, previous effect and wet level may
            // be absent. It may not name itself as its previous effect.
            if (effect.groupConstantIndex >= c.numGroups)
                return "an effect's group is not a group";
            if (!OptionalIndex(effect.sendTargetEffectIndex, c.numEffects) || !OptionalIndex(effect.prevEffectIndex, c.numEffects) ||
                effect.prevEffectIndex == i)
                return "an effect's send target or previous effect is not an effect";
            if (!OptionalIndex(effect.wetMixLevelIndex, parameterCount))
                return "an effect's wet level is not a parameter";
            for (uint32_t k = 0; k < effect.numParameters; ++k)
                if (!Parameter(effect.parameterIndices[k], parameterCount))
                    return "an effect's parameter index is not a parameter";
        }
        return nullptr;
    }

    const char* CheckSnapshotsAndExposed(const AudioMixerConstant& c, uint32_t parameterCount)
    {
        for (uint32_t i = 0; i < c.numSnapshots; ++i)
        {
            const SnapshotConstant& snapshot = c.snapshots[i];
            // With equal lengths, an index below parameterCount fits the values of every snapshot,
            // so the index checks need only that one limit.
            if (snapshot.numValues != parameterCount)
                return "the snapshots hold different numbers of values";
            for (uint32_t k = 0; k < snapshot.numTransitions; ++k)
                if (!Parameter(snapshot.transitionIndices[k], parameterCount))
                    return "a snapshot's transition index is not a parameter";
        }
        for (uint32_t i = 0; i < c.numExposedParameters; ++i)
            if (!Parameter(c.exposedParameterIndices[i], parameterCount))
                return "an exposed parameter is not a parameter";
        return nullptr;
    }
}

bool CheckAudioMixerConstant(const AudioMixerConstant& constant, const char** error)
{
    using namespace MixerConstantChecks;
    *error = CheckArrays(constant);
    // The parameter count is read from the first snapshot, so the arrays must have passed before
    // it is asked for.
    if (*error != nullptr)
        return false;
    const uint32_t parameterCount = GetMixerParameterCount(constant);
    *error = CheckGroups(constant, parameterCount);
    // Each stage runs only if the one before found nothing, so the first fault is reported; on
    // success *error is null.
    if (*error == nullptr)
        *error = CheckEffects(constant, parameterCount);
    if (*error == nullptr)
        *error = CheckSnapshotsAndExposed(constant, parameterCount);
    return *error == nullptr;
}

AudioMixerConstant* NewEmptyAudioMixerConstant(audio::memory::HeapAllocator& allocator)
{
    void* block = allocator.Allocate(sizeof(AudioMixerConstant), alignof(AudioMixerConstant));
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, sizeof(AudioMixerConstant));
    AudioMixerConstant* constant = new (block) AudioMixerConstant();
    // The block is just the header until arrays are added. InsideBlock measures against blockSize,
    // so it must match the real allocation.
    constant->blockSize = sizeof(AudioMixerConstant);
    return constant;
}

void FreeAudioMixerConstant(AudioMixerConstant* constant, audio::memory::HeapAllocator& allocator)
{
    // The arrays lie in the same block as the header, so one call frees everything. It has to be
    // the allocator the block came from.
    allocator.Free(constant);
}
