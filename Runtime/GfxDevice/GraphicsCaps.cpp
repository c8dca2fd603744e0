#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"

namespace
{
    GraphicsCaps s_GraphicsCaps;

    // The flags that make two formats the same kind (sRGB, UNorm, SNorm, integers, floats).
    constexpr uint32_t kKindFlags = kFormatFlagSRGB | kFormatFlagNormalized | kFormatFlagUnsigned | kFormatFlagSigned | kFormatFlagInteger |
                                    kFormatFlagFloat | kFormatFlagDepth | kFormatFlagStencil | kFormatFlagCompressed | kFormatFlagPacked;
}

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}

bool IsNonPowerOfTwoTextureAllowed(bool hasMipMaps)
{
    return !hasMipMaps || s_GraphicsCaps.npotSupport == NPOTSupport::kFull;
}

uint32_t GraphicsCaps::GetMultisampleSupport(uint32_t format, int samples) const
{
    uint32_t bit = 0;
    switch (samples)
    {
    case 2: bit = kFormatUsageMSAA2; break;
    case 4: bit = kFormatUsageMSAA4; break;
    case 8: bit = kFormatUsageMSAA8; break;
    case 16: bit = kFormatUsageMSAA16; break;
    default: return 0;
    }
    return format < uint32_t(kGraphicsFormatCount) ? formatCaps[format] & bit : 0;
}

uint32_t GraphicsCaps::GetDepthFormatForKind(int depthKind) const
{
    // D16, D24 S8, D32 float; with stencil D24 S8, D32 float S8.
    static const uint32_t k16[] = {kFormatD16_UNorm, kFormatD24_UNorm_S8_UInt, kFormatD32_SFloat};
    static const uint32_t k24[] = {kFormatD24_UNorm_S8_UInt, kFormatD32_SFloat_S8_UInt};
    if (depthKind <= 0)
        return 0;
    const uint32_t* candidates = depthKind == 1 ? k16 : k24;
    const int count = depthKind == 1 ? 3 : 2;
    for (int i = 0; i < count; ++i)
        if (IsFormatSupported(candidates[i], kFormatUsageRender))
            return candidates[i];
    return 0;
}

uint32_t GraphicsCaps::GetCompatibleRenderFormat(uint32_t format) const
{
    if (format == 0 || format >= uint32_t(kGraphicsFormatCount))
        return 0;
    if (IsFormatSupported(format, kFormatUsageRender))
        return format;
    const GraphicsFormatDesc& wanted = GetGraphicsFormatDesc(format);
    for (uint32_t candidate = 1; candidate < uint32_t(kGraphicsFormatCount); ++candidate)
    {
        const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(candidate);
        if (desc.colorComponents == wanted.colorComponents && desc.alphaComponents == wanted.alphaComponents &&
            desc.blockSize == wanted.blockSize && (desc.flags & kKindFlags) == (wanted.flags & kKindFlags) &&
            IsFormatSupported(candidate, kFormatUsageRender))
            return candidate;
    }
    return 0;
}
