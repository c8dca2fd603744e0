/*
 * Turns the optional channel flags of a canvas into a vertex layout. The mask decides which
 * channels are present, and the channel table walks its bits in ascending order to assign offsets,
 * so the mask and the separately summed stride must agree on every flag.
 */
#include "Modules/UI/CanvasVertexLayout.h"

#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

#include <initializer_list>

namespace UI
{
    uint32_t GetCanvasVertexChannelMask(int32_t flags)
    {
        uint32_t mask = 1u | 8u | 16u;
        if (flags & kCanvasChannelNormal)
            mask |= 2u;
        if (flags & kCanvasChannelTangent)
            mask |= 4u;
        if (flags & kCanvasChannelTexCoord1)
            mask |= 32u;
        if (flags & kCanvasChannelTexCoord2)
            mask |= 64u;
        if (flags & kCanvasChannelTexCoord3)
            mask |= 128u;
        return mask;
    }

    uint32_t GetCanvasVertexStride(int32_t flags)
    {
        // Position takes 12 bytes, colour 4 and uv0 8.
        uint32_t stride = 24;
        if (flags & kCanvasChannelNormal)
            stride += 12;
        if (flags & kCanvasChannelTangent)
            stride += 16;
        for (int32_t uv : { kCanvasChannelTexCoord1, kCanvasChannelTexCoord2, kCanvasChannelTexCoord3 })
            if (flags & uv)
                stride += 8;
        return stride;
    }

    VertexChannelsInfo GetCanvasVertexChannels(int32_t flags)
    {
        const uint32_t mask = GetCanvasVertexChannelMask(flags);
        // The mask's bits 0-7 are the shader channels position, normal, tangent, colour, uv0-uv3.
        const uint8_t dimensions[8] = { 3, 3, 4, 4, 2, 2, 2, 2 };
        VertexChannelsInfo channels = {};
        // Eight bits are enough, as the full vertex ends at 76.
        uint8_t offset = 0;
        for (int c = 0; c < 8; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            // Colour uses one byte per component, the others four. With only the normal flag set,
            // the offsets are 0, 12, 24 and 28, ending at 36.
            const bool bytes = c == 3;
            channels.channels[c] = { 0, offset, uint8_t(bytes ? kVertexFormatUNorm8 : kVertexFormatFloat), dimensions[c] };
            offset = uint8_t(offset + dimensions[c] * (bytes ? 1 : 4));
        }
        return channels;
    }
}
