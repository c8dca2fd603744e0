/*
 * Turns the process-wide caps record into plain numbers, booleans and text for scripts. The
 * overloads without a caps argument fetch the record and forward to the ones that take it, so the
 * real logic can run on a record the caller builds. Texture format codes are first mapped to a
 * graphics format, then the record is asked about that format.
 */
#include "Runtime/Shaders/ScriptingGraphicsCaps.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

namespace ScriptingGraphicsCaps
{
// The tests run from low to high and each match overwrites index, so the last match wins: 0x1 |
// 0x1000 sets 0, then 4, giving 40. Keep them in ascending order.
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
    // Either the single bit or the pair reaches 50: 0x4000 | 0x20000 passes through 5 and 6 before
    // ending at 7.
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
    // Rejects codes outside the table before they are used for the lookup.
    if (textureFormat < 0 || textureFormat >= kTextureFormatTableCount)
        return false;
    // The linear column: the answer must not depend on the colour space.
    const uint32_t format = uint32_t(::GetGraphicsFormat(textureFormat, false));
    if (format == 0)
        return false;
    const bool probe = !IsFloatFormat(format) && !IsCompressedFormat(format);
    return caps.IsFormatSupported(format, 0, probe ? 1 : 0);
}

bool IsFormatSupported(const GraphicsCaps& caps, int32_t format, int32_t usage)
{
    return caps.IsFormatUsable(uint32_t(format), usage);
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
