#include "Modules/UI/CanvasVertexLayout.h"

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
}
