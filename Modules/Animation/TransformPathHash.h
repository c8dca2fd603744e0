#pragma once
// Transform path hashes: the CRC-32 of a transform's path below a root ("A/B"), built by running
// one CRC state down the hierarchy. The root's state is the initial one (its hash 0); a child
// continues its parent's state with "/" (none below the root) and its own name.

#include "Runtime/Utilities/CRC32.h"

#include <cstring>

inline uint32_t ContinueTransformPathState(uint32_t parentState, const char* name)
{
    uint32_t state = parentState;
    if (state != CRC32::Begin())
        state = CRC32::UpdateBytes(state, "/", 1);
    return CRC32::UpdateBytes(state, name, std::strlen(name));
}

inline uint32_t TransformPathHashOfState(uint32_t state) { return CRC32::End(state); }

inline uint32_t TransformNameHash(const char* name) { return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name, std::strlen(name))); }
