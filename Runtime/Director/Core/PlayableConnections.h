#pragma once
// The ports record of a playable, taken from the director's pool (PlayableConnectionPool).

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

struct PlayableConnections : AtomicLink
{
    static constexpr int kSizeClassCount = 5;
    // Both arrays of a record of class k start with this capacity.
    static constexpr size_t CapacityOf(int sizeClass) { return size_t(4) << sizeClass; }

    explicit PlayableConnections(int32_t klass);

    dynamic_array<PlayableInput> inputs;
    // The consumer reading each output port; null when free.
    dynamic_array<Playable*> outputs;
    int32_t sizeClass;
};
