/*
 * Converts texture and render-texture formats to graphics formats and answers questions about them
 * by asking the engine. The public overloads settle the sRGB choice as a bool, the _Native_
 * functions turn it into a byte and make the call, and the registration exposes both layers, the
 * lower one as private. Separately, a pure range test tells whether an integer is a defined
 * texture format, without any engine call.
 */
#include "Scripts/Engine/Core/GraphicsFormats.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace GraphicsFormatCalls
{
using Experimental::Rendering::GraphicsFormat;
typedef unsigned char NativeBool;

// The two conversions have different managed names, one per source enum, so each overload of
// GetGraphicsFormat must reach its own site; the enums are distinct C++ types, which lets the
// compiler catch a mix-up.
Tarnix::InternalCallSite<GraphicsFormat(TextureFormat, NativeBool)> s_FromTextureFormat(
    "TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(TrelmEngine.TextureFormat,System.Boolean)");
Tarnix::InternalCallSite<GraphicsFormat(RenderTextureFormat, NativeBool)> s_FromRenderTextureFormat(
    "TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_RenderTextureFormat(TrelmEngine.RenderTextureFormat,System.Boolean)");
Tarnix::InternalCallSite<NativeBool(GraphicsFormat)> s_IsSRGBFormat(
    "TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::IsSRGBFormat(TrelmEngine.Experimental.Rendering.GraphicsFormat)");
Tarnix::InternalCallSite<NativeBool(TextureFormat)> s_IsCompressedTextureFormat(
    "TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat(TrelmEngine.TextureFormat)");
} // namespace GraphicsFormatCalls

// Takes a raw integer so that a number can be tested before it is treated as a TextureFormat. The
// accepted values are not contiguous: 5 and 7 pass, but 6 falls in a gap and fails, as do 8, 11,
// 23 and 35 to 40. Zero, negative numbers and anything from 72 up fail too.
bool IsDefinedTextureFormat(int32_t value)
{
    // Each range is inclusive at both ends. A value added to the enum must be added here as well,
    // or it will be reported as undefined.
    return (value >= 1 && value <= 5) || value == 7 || value == 9 || value == 10 || (value >= 12 && value <= 22) || (value >= 24 && value <= 34) ||
           (value >= 41 && value <= 71);
}

namespace Experimental::Rendering
{
GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat(TextureFormat format, bool isSRGB)
{
    return GetGraphicsFormat_Native_TextureFormat(format, isSRGB);
}

GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat(RenderTextureFormat format, bool isSRGB)
{
    return GetGraphicsFormat_Native_RenderTextureFormat(format, isSRGB);
}

// Reduces the read-write mode to the bool the native call takes: Default and sRGB both give true,
// and any other mode gives false. So Default and sRGB always produce the same request for a given
// format, and the engine decides whether sRGB is granted.
GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat(RenderTextureFormat format, RenderTextureReadWrite readWrite)
{
    // Mode 0 asks for sRGB exactly in linear space; the engine grants sRGB only there (its own
    // colour space, the one it renders in), so asking for it gives the same answer.
    const bool sRGB = readWrite == RenderTextureReadWrite::Default || readWrite == RenderTextureReadWrite::sRGB;
    return GetGraphicsFormat_Native_RenderTextureFormat(format, sRGB);
}

// The one place where a texture format request enters the engine; the bool becomes an explicit 1
// or 0 to fit the one-byte parameter.
GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(TextureFormat format, bool isSRGB)
{
    return GraphicsFormatCalls::s_FromTextureFormat(format, isSRGB ? 1 : 0);
}

GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat_Native_RenderTextureFormat(RenderTextureFormat format, bool isSRGB)
{
    return GraphicsFormatCalls::s_FromRenderTextureFormat(format, isSRGB ? 1 : 0);
}

// Any nonzero byte counts as true. This test takes a GraphicsFormat, the result of the conversions
// above, while IsCompressedFormat takes the TextureFormat that goes into them.
bool GraphicsFormatUtility::IsSRGBFormat(GraphicsFormat format) { return GraphicsFormatCalls::s_IsSRGBFormat(format) != 0; }
bool GraphicsFormatUtility::IsCompressedFormat(TextureFormat format) { return GraphicsFormatCalls::s_IsCompressedTextureFormat(format) != 0; }
} // namespace Experimental::Rendering

void RegisterGraphicsFormats(Tarnix::Image* core)
{
    using namespace Tarnix;
    using Experimental::Rendering::GraphicsFormatUtility;
    // The enums need only a name and namespace here, so their builders add no members. They come
    // before the utility class, whose method signatures use several of them.
    ClassBuilder<TextureFormat>(core, "TrelmEngine", "TextureFormat");
    ClassBuilder<RenderTextureFormat>(core, "TrelmEngine", "RenderTextureFormat");
    ClassBuilder<RenderTextureReadWrite>(core, "TrelmEngine", "RenderTextureReadWrite");
    ClassBuilder<Experimental::Rendering::GraphicsFormat>(core, "TrelmEngine.Experimental.Rendering", "GraphicsFormat");
    ClassBuilder<Experimental::Rendering::FormatUsage>(core, "TrelmEngine.Experimental.Rendering", "FormatUsage");
    ClassBuilder<Experimental::Rendering::DefaultFormat>(core, "TrelmEngine.Experimental.Rendering", "DefaultFormat");
    ClassBuilder<Experimental::Rendering::TextureCreationFlags>(core, "TrelmEngine.Experimental.Rendering", "TextureCreationFlags");
    // Three overloads share the name GetGraphicsFormat, and a bare address would not say which is
    // meant, so each cast picks one by its parameter types. A new overload needs its own cast and
    // its own entry.
    ClassBuilder<GraphicsFormatUtility>(core, "TrelmEngine.Experimental.Rendering", "GraphicsFormatUtility", RegistrationHelpers::kStaticClass)
        .Method("GetGraphicsFormat", static_cast<Experimental::Rendering::GraphicsFormat (*)(TextureFormat, bool)>(&GraphicsFormatUtility::GetGraphicsFormat))
        .Method("GetGraphicsFormat",
                static_cast<Experimental::Rendering::GraphicsFormat (*)(RenderTextureFormat, bool)>(&GraphicsFormatUtility::GetGraphicsFormat))
        .Method("GetGraphicsFormat",
                static_cast<Experimental::Rendering::GraphicsFormat (*)(RenderTextureFormat, RenderTextureReadWrite)>(&GraphicsFormatUtility::GetGraphicsFormat))
        .Method("GetGraphicsFormat_Native_TextureFormat", &GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat, MethodAttributes::Private)
        .Method("GetGraphicsFormat_Native_RenderTextureFormat", &GraphicsFormatUtility::GetGraphicsFormat_Native_RenderTextureFormat,
                MethodAttributes::Private)
        .Method("IsSRGBFormat", &GraphicsFormatUtility::IsSRGBFormat)
        .Method("IsCompressedFormat", &GraphicsFormatUtility::IsCompressedFormat)
        .Method("IsCrunchFormat", &GraphicsFormatUtility::IsCrunchFormat);
}
} // namespace TrelmEngine
