#pragma once
// The ports record of a playable: made beside it in its graph's storage, then taken from the
// director's pool (PlayableConnectionPool) once its ports outgrow that.

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Playable;

// One input port; sourceOutputPort is -1 once cleared.
struct PlayableInput
{
    Playable* source;
    float weight;
    int32_t sourceOutputPort;
};

// A record and the first storage of both its arrays are one block (the pool's NewRecord), so a
// walk over a playable's ports meets one block, not three; an array that outgrows it moves to
// storage of its own.
struct PlayableConnections : AtomicLink
{
    static constexpr int kSizeClassCount = 5;
    // Both arrays of a record of class k start with this capacity.
    static constexpr size_t CapacityOf(int sizeClass) { return size_t(4) << sizeClass; }
    // The bytes of a record of class k with its arrays' first storage after it.
    static constexpr size_t BlockSizeOf(int sizeClass);

    // inlineStorage: BlockSizeOf(klass) - sizeof(PlayableConnections) bytes right after the record.
    PlayableConnections(int32_t klass, void* inlineStorage);

    dynamic_array<PlayableInput> inputs;
    // The consumer reading each output port; null when free.
    dynamic_array<Playable*> outputs;
    int32_t sizeClass;
    // Made in its playable's own storage (PlayableConnectionPool::MakeInPlace), never pooled.
    bool inPlace = false;
};

constexpr size_t PlayableConnections::BlockSizeOf(int sizeClass)
{
    static_assert(sizeof(PlayableConnections) % alignof(PlayableInput) == 0, "inputs follow the record");
    static_assert(sizeof(PlayableInput) % alignof(Playable*) == 0, "outputs follow the inputs");
    return sizeof(PlayableConnections) + CapacityOf(sizeClass) * (sizeof(PlayableInput) + sizeof(Playable*));
}
