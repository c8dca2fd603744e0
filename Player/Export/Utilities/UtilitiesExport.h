#pragma once
// The script API's own low-level internal calls: freeing unmanaged memory by allocator,
// playable handle checks, kicking batched jobs, and sorting-layer values. Main thread.

#include <cstdint>

struct InternalCallBindingTable;

// The record a playable handle points at; it names the version it accepts now. Playables
// themselves come with the director, so nothing makes records yet but tests.
struct PlayableHandleRecord
{
    uint32_t version;
};

// Trelm's PlayableHandle value as script code passes it: the record and the handle's version
// (its lowest bit is not part of the comparison).
struct PlayableHandleValue
{
    PlayableHandleRecord* record;
    uint32_t version;
};

namespace UtilitiesBindings
{
    bool IsPlayableHandleValid(const PlayableHandleValue& handle);
}

const InternalCallBindingTable& GetUtilitiesBindings();
