#pragma once
// The canvas vertex: position, normal (channel flag 8), tangent (16), 8-bit RGBA colour, uv0,
// then uv1, uv2, uv3 (flags 1, 2, 4); 16-bit indices. Stride 24 to 76 bytes.

#include <cstdint>

struct VertexChannelsInfo;

namespace UI
{
    enum CanvasShaderChannelFlags : int32_t
    {
        kCanvasChannelTexCoord1 = 1,
        kCanvasChannelTexCoord2 = 2,
        kCanvasChannelTexCoord3 = 4,
        kCanvasChannelNormal = 8,
        kCanvasChannelTangent = 16,
    };

    // Bit 0 position, 3 colour and 4 uv0 always; 1 normal, 2 tangent, 5-7 uv1-uv3 by the flags.
    uint32_t GetCanvasVertexChannelMask(int32_t channelFlags);
    uint32_t GetCanvasVertexStride(int32_t channelFlags);
    // The layout of one stream of those vertices.
    VertexChannelsInfo GetCanvasVertexChannels(int32_t channelFlags);
}
