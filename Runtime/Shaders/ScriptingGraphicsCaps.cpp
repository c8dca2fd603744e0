#include "Runtime/Shaders/ScriptingGraphicsCaps.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

#include <bitset>

namespace ScriptingGraphicsCaps
{
namespace Detail
{
    constexpr uint32_t kSampleBit = 1u << 0;
    constexpr uint32_t kRenderBit = 1u << 4;

    bool HasUsageBit(const GraphicsCaps& caps, uint32_t format, uint32_t usage)
    {
        return format != 0 && format < uint32_t(kGraphicsFormatCount) && (caps.formatCaps[format] & (1u << (usage % 32u))) != 0;
    }

    // The format or the first on its fallback chain with the bit; 0 when the chain ends or loops.
    uint32_t CompatibleFormat(const GraphicsCaps& caps, uint32_t format, uint32_t usage)
    {
        std::bitset<kGraphicsFormatCount> visited;
        while (format != 0 && format < uint32_t(kGraphicsFormatCount) && !visited.test(format))
        {
            if (HasUsageBit(caps, format, usage))
                return format;
            visited.set(format);
            format = GetGraphicsFormatDesc(format).fallbackFormat;
        }
        return 0;
    }
}

int32_t ShaderLevelFromCaps(uint32_t caps)
{
    auto all = [caps](uint32_t bits) { return (caps & bits) == bits; };
    auto any = [caps](uint32_t bits) { return (caps & bits) != 0; };
    static constexpr int32_t kLevels[8] = {20, 25, 30, 35, 40, 45, 46, 50};
    int index = -1;
    if (any(0x1))
        index = 0;
    if (all(0x21))
        index = 1;
    if (all(0xE3) || any(0x8))
        index = 2;
    if (any(0x400 | 0x800))
        index = 3;
    if (any(0x1000))
        index = 4;
    if (any(0x4000 | 0x100000))
        index = 5;
    if (any(0x20000))
        index = 6;
    if (any(0x40000) || all(0x4000 | 0x20000))
        index = 7;
    return kLevels[index < 0 ? 2 : index];
}

std::string GetGraphicsDeviceVersion() { return GetGraphicsCaps().fixedVersionString; }
int32_t GetGraphicsShaderLevel() { return ShaderLevelFromCaps(GetGraphicsCaps().shaderCaps); }
bool SupportsTextureFormat(int32_t textureFormat) { return SupportsTextureFormat(GetGraphicsCaps(), textureFormat); }
bool IsFormatSupported(int32_t format, int32_t usage) { return IsFormatSupported(GetGraphicsCaps(), format, usage); }
int32_t GetGraphicsFormat(int32_t kind) { return GetGraphicsFormat(GetGraphicsCaps(), kind); }

bool SupportsTextureFormat(const GraphicsCaps& caps, int32_t textureFormat)
{
    if (textureFormat < 0 || textureFormat >= kTextureFormatTableCount)
        return false;
    // The linear column: the answer must not depend on the colour space.
    const uint32_t format = uint32_t(::GetGraphicsFormat(textureFormat, false));
    if (format == 0)
        return false;
    const bool probe = !IsFloatFormat(format) && !IsCompressedFormat(format);
    if (Detail::HasUsageBit(caps, format, 0))
        return true;
    return probe && Detail::CompatibleFormat(caps, format, 0) != 0;
}

bool IsFormatSupported(const GraphicsCaps& caps, int32_t format, int32_t usage)
{
    const uint32_t graphicsFormat = uint32_t(format);
    if (graphicsFormat == 0 || graphicsFormat >= uint32_t(kGraphicsFormatCount))
        return false;
    const uint32_t bit = uint32_t(usage);
    const uint32_t word = caps.formatCaps[graphicsFormat];
    const bool base = (word & (1u << (bit % 32u))) != 0;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(graphicsFormat);
    if (bit <= 2)
        return base && (word & Detail::kSampleBit) != 0 && desc.textureFormat != 0;
    if (bit == 4 || bit == 5 || (bit >= 8 && bit <= 13))
        return base && (word & Detail::kRenderBit) != 0 && (desc.renderTextureFormat != kNoRenderTextureFormat || caps.renderTargetsByGraphicsFormat);
    return base;
}

int32_t GetGraphicsFormat(const GraphicsCaps& caps, int32_t kind)
{
    switch (kind)
    {
        case 0: return int32_t(caps.defaultFormat);
        case 1: return int32_t(caps.defaultHDRFormat);
        default: return 0;
    }
}
}
