#pragma once
// The script API's format numbers (the engine defines their meaning) and
// Experimental.Rendering.GraphicsFormatUtility, which converts between them through the engine.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
// Texture-format numbers; 4 is RGBA32. Defined members: 1-5, 7, 9, 10, 12-22, 24-34, 41-71.
enum class TextureFormat : int32_t
{
    RGBA32 = 4,
};
TARNIX_ENUM(TextureFormat)

// Render-texture-format numbers; 7 and 9 are the device's two default colour formats.
enum class RenderTextureFormat : int32_t
{
    Default = 7,
    DefaultHDR = 9,
};
TARNIX_ENUM(RenderTextureFormat)

// 0 follows the colour space (sRGB in linear space), 1 linear, 2 sRGB.
enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};
TARNIX_ENUM(RenderTextureReadWrite)

bool IsDefinedTextureFormat(int32_t value);

namespace Experimental::Rendering
{
// Indexes the engine's graphics-format table (151 entries); 0 is no format.
enum class GraphicsFormat : int32_t
{
    None = 0,
};
TARNIX_ENUM(GraphicsFormat)

// Usage bit numbers: 0 sampling, 4 rendering.
enum class FormatUsage : int32_t
{
    Sample = 0,
    Linear = 1,
    Render = 4,
};
TARNIX_ENUM(FormatUsage)

enum class DefaultFormat : int32_t
{
    LDR = 0,
    HDR = 1,
};
TARNIX_ENUM(DefaultFormat)

// Bits: 1 a full mip chain, 0x40 crunch-compressed.
enum class TextureCreationFlags : int32_t
{
    None = 0,
    MipChain = 1,
    Crunch = 0x40,
};
TARNIX_ENUM(TextureCreationFlags)

class GraphicsFormatUtility : public Tarnix::Object
{
    TARNIX_CLASS(GraphicsFormatUtility, Tarnix::Object)
public:
    // The sRGB variant only when asked and rendering in linear space.
    static GraphicsFormat GetGraphicsFormat(TextureFormat format, bool isSRGB);
    static GraphicsFormat GetGraphicsFormat(RenderTextureFormat format, bool isSRGB);
    // Default and sRGB give the sRGB variant exactly in linear space, Linear never.
    static GraphicsFormat GetGraphicsFormat(RenderTextureFormat format, RenderTextureReadWrite readWrite);
    static bool IsSRGBFormat(GraphicsFormat format);
    static bool IsCompressedFormat(TextureFormat format);
    // No crunch formats in this system.
    static bool IsCrunchFormat(TextureFormat) { return false; }

    // The internal calls behind the GetGraphicsFormat forms.
    static GraphicsFormat GetGraphicsFormat_Native_TextureFormat(TextureFormat format, bool isSRGB);
    static GraphicsFormat GetGraphicsFormat_Native_RenderTextureFormat(RenderTextureFormat format, bool isSRGB);
};
} // namespace Experimental::Rendering

void RegisterGraphicsFormats(Tarnix::Image* coreModule);
} // namespace TrelmEngine
