#pragma once
// Fills one vertex channel of sprite mesh data from an array with one element per vertex (old
// sprite data converted on load).

#include <cstddef>

class SharedMeshData;

namespace SpriteDataAccess
{
    // Channels 0-11 take their standard element (position, normal and tangent floats, a packed
    // colour, two-float coordinates); 12 takes a BoneWeights4 and fills the blend indices too.
    // A missing channel is added, one in another format is converted to the standard one first.
    // At most the vertex count of elements is copied; other channels log an error.
    void SetChannelData(SharedMeshData& mesh, int channel, const void* source, size_t elementCount);
}
