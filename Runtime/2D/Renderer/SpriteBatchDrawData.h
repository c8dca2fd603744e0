#pragma once
// A sprite node's draw from its own device buffers, for render loops that batch draws
// themselves: buffers, strides, declaration and the submesh's range.

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"

#include <cstdint>

class RenderNodeQueue;

struct SpriteBatchDrawData
{
    MeshDrawBuffers buffers;
    MeshDrawInfo range;
};

// False when the node's buffer set has no vertex format, its mesh no vertices or no single
// submesh, there is no index buffer, or no stream came out. Quads draw as the triangle list the
// upload made of them.
bool FillSpriteBatchDrawData(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, SpriteBatchDrawData& out);
