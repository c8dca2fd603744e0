/*
 * Creates textures and gives scripts access to their settings and pixels through engine calls. A
 * constructor runs the base Ctor, validates the format, works out the graphics format and creation
 * flags where needed, and ends in Internal_Create, which raises when the engine refuses. An
 * unsupported format that cannot be substituted is only logged: the constructor then returns
 * normally, without having called Internal_Create. The Texture2D pixel methods call CheckReadable
 * before they touch the engine, except GetRawTextureData, which goes there directly.
 */
#include "Scripts/Engine/Core/Texture.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SystemInfo.h"

#include <cstdio>
#include <new>
#include <string>

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace TextureCalls
{
using Experimental::Rendering::DefaultFormat;
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;
using Experimental::Rendering::GraphicsFormatUtility;
using Experimental::Rendering::TextureCreationFlags;
using Tarnix::InternalCallSite;
// Used for flags in both directions: results are compared with 0, and bool arguments are turned
// into 1 or 0 before the call.
typedef unsigned char NativeBool;

// For instance methods the texture is the first C++ argument but is missing from the text
// signature. The static Internal_CreateImpl methods further down do list it as a parameter.
InternalCallSite<int32_t(Texture*)> s_GetDataWidth("TrelmEngine.Texture::GetDataWidth()");
InternalCallSite<int32_t(Texture*)> s_GetDataHeight("TrelmEngine.Texture::GetDataHeight()");
InternalCallSite<NativeBool(Texture*)> s_GetIsReadable("TrelmEngine.Texture::get_isReadable()");
InternalCallSite<TextureWrapMode(Texture*)> s_GetWrapMode("TrelmEngine.Texture::get_wrapMode()");
InternalCallSite<void(Texture*, TextureWrapMode)> s_SetWrapMode("TrelmEngine.Texture::set_wrapMode(TrelmEngine.TextureWrapMode)");
InternalCallSite<void(Texture*, FilterMode)> s_SetFilterMode("TrelmEngine.Texture::set_filterMode(TrelmEngine.FilterMode)");
// Structures such as Vector2, Color and Rect cross to the engine by pointer, which the & in the
// text signature marks. Results come back the same way, so these calls return void.
InternalCallSite<void(Texture*, Vector2*)> s_GetTexelSize("TrelmEngine.Texture::get_texelSize_Injected(TrelmEngine.Vector2&)");

// The last argument is a plain pointer here and System.IntPtr in the text. The array and 3D
// variants have no such argument and take a depth instead.
InternalCallSite<NativeBool(Texture2D*, int32_t, int32_t, GraphicsFormat, TextureCreationFlags, void*)> s_Create2D(
    "TrelmEngine.Texture2D::Internal_CreateImpl(TrelmEngine.Texture2D,System.Int32,System.Int32,TrelmEngine.Experimental.Rendering.GraphicsFormat,"
    "TrelmEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)");
InternalCallSite<Texture2D*()> s_GetWhiteTexture("TrelmEngine.Texture2D::get_whiteTexture()");
InternalCallSite<TextureFormat(Texture2D*)> s_GetFormat("TrelmEngine.Texture2D::get_format()");
InternalCallSite<NativeBool(Texture2D*)> s_GetIsReadable2D("TrelmEngine.Texture2D::get_isReadable()");
InternalCallSite<Tarnix::ArrayOf<uint8_t>*(Texture2D*)> s_GetRawTextureData("TrelmEngine.Texture2D::GetRawTextureData()");
InternalCallSite<void(Texture2D*, int32_t, int32_t, int32_t, const Color*)> s_SetPixelImpl(
    "TrelmEngine.Texture2D::SetPixelImpl_Injected(System.Int32,System.Int32,System.Int32,TrelmEngine.Color&)");
InternalCallSite<void(Texture2D*, int32_t, float, float, Color*)> s_GetPixelBilinearImpl(
    "TrelmEngine.Texture2D::GetPixelBilinearImpl_Injected(System.Int32,System.Single,System.Single,TrelmEngine.Color&)");
InternalCallSite<void(Texture2D*, const Rect*, int32_t, int32_t, NativeBool)> s_ReadPixelsImpl(
    "TrelmEngine.Texture2D::ReadPixelsImpl_Injected(TrelmEngine.Rect&,System.Int32,System.Int32,System.Boolean)");
// The array is passed as an object reference, not as a pointer to its first element. The last two
// numbers are the mip level and a value that SetPixels fixes at 0.
InternalCallSite<void(Texture2D*, int32_t, int32_t, int32_t, int32_t, Tarnix::ArrayOf<Color>*, int32_t, int32_t)> s_SetPixelsImpl(
    "TrelmEngine.Texture2D::SetPixelsImpl(System.Int32,System.Int32,System.Int32,System.Int32,TrelmEngine.Color[],System.Int32,System.Int32)");
InternalCallSite<void(Texture2D*, NativeBool, NativeBool)> s_ApplyImpl("TrelmEngine.Texture2D::ApplyImpl(System.Boolean,System.Boolean)");

InternalCallSite<NativeBool(Texture2DArray*, int32_t, int32_t, int32_t, GraphicsFormat, TextureCreationFlags)> s_Create2DArray(
    "TrelmEngine.Texture2DArray::Internal_CreateImpl(TrelmEngine.Texture2DArray,System.Int32,System.Int32,System.Int32,"
    "TrelmEngine.Experimental.Rendering.GraphicsFormat,TrelmEngine.Experimental.Rendering.TextureCreationFlags)");
InternalCallSite<NativeBool(Texture2DArray*)> s_GetIsReadable2DArray("TrelmEngine.Texture2DArray::get_isReadable()");
InternalCallSite<NativeBool(Texture3D*, int32_t, int32_t, int32_t, GraphicsFormat, TextureCreationFlags)> s_Create3D(
    "TrelmEngine.Texture3D::Internal_CreateImpl(TrelmEngine.Texture3D,System.Int32,System.Int32,System.Int32,"
    "TrelmEngine.Experimental.Rendering.GraphicsFormat,TrelmEngine.Experimental.Rendering.TextureCreationFlags)");
InternalCallSite<NativeBool(Texture3D*)> s_GetIsReadable3D("TrelmEngine.Texture3D::get_isReadable()");

// Shared by Texture2D and Texture3D; Texture2DArray passes a message of its own.
constexpr const char* kCreateFailed = "Failed to create texture because of invalid parameters.";

// Builds short log messages from at most two numbers. The format may hold no more than two %d;
// when it holds one, the spare argument is ignored. Output that does not fit the buffer is cut off
// but still terminated, so text of unknown length, such as a texture name, should not be built
// here.
std::string Text(const char* format, int32_t a, int32_t b = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), format, int(a), int(b));
    return buffer;
}

// Derives the creation flags from the old style of arguments. The bits are gathered in an integer
// and converted once at the end, so a crunched format with a mip chain gets both flags, and a
// plain format without one gets 0.
TextureCreationFlags FlagsFor(TextureFormat format, bool mipChain)
{
    int32_t flags = mipChain ? int32_t(TextureCreationFlags::MipChain) : 0;
    if (GraphicsFormatUtility::IsCrunchFormat(format))
        flags |= int32_t(TextureCreationFlags::Crunch);
    return TextureCreationFlags(flags);
}

// Takes the engine's answer directly, so the creation call can be written as the first argument.
// It returns normally only if the answer was not 0.
void RaiseIfRefused(NativeBool created, const char* message)
{
    if (created == 0)
        RaiseTrelmException(message);
}
} // namespace TextureCalls

// --- Texture ---------------------------------------------------------------------------------------

void Texture::SetWidth(int32_t) { Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), "The method or operation is not implemented."); }
// Raises whatever the value, as the width setter does. Both are registered as virtual accessors,
// so the property has a setter in script code even though this class cannot change its size.
void Texture::SetHeight(int32_t) { Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), "The method or operation is not implemented."); }
bool Texture::GetIsReadable() { return TextureCalls::s_GetIsReadable(this) != 0; }
int32_t Texture::GetDataWidth() { return TextureCalls::s_GetDataWidth(this); }
int32_t Texture::GetDataHeight() { return TextureCalls::s_GetDataHeight(this); }
TextureWrapMode Texture::GetWrapMode() { return TextureCalls::s_GetWrapMode(this); }
void Texture::SetWrapMode(TextureWrapMode mode) { TextureCalls::s_SetWrapMode(this, mode); }
void Texture::SetFilterMode(FilterMode mode) { TextureCalls::s_SetFilterMode(this, mode); }

Vector2 Texture::GetTexelSize()
{
    // Starts as zeros and is filled in by the engine through the pointer.
    Vector2 size{};
    TextureCalls::s_GetTexelSize(this, &size);
    return size;
}

// Has three outcomes: a supported format passes silently, an unsupported compressed format passes
// with a warning, and any other unsupported format logs an error and returns false. A number that
// is no TextureFormat member does not get that far, because SupportsTextureFormat raises for it.
bool Texture::ValidateFormat(TextureFormat format)
{
    if (SystemInfo::SupportsTextureFormat(format))
        return true;
    // Compressed data can still be used after decompression, as the warning says, so creation goes
    // on with the format unchanged.
    if (Experimental::Rendering::GraphicsFormatUtility::IsCompressedFormat(format))
    {
        const std::string text = TextureCalls::Text("'TextureFormat(%d)' is not supported on this platform. Decompressing texture. Use a supported format instead.", int32_t(format));
        Debug::LogWarning(Tarnix::String::New(text.c_str()), this);
        return true;
    }
    const std::string text = TextureCalls::Text("Texture creation failed. 'TextureFormat(%d)' is not supported on this platform.", int32_t(format));
    Debug::LogError(Tarnix::String::New(text.c_str()), this);
    // The constructors take false as the sign to return before Internal_Create. No exception is
    // raised, so the log entry is the only notice the script gets.
    return false;
}

// Stricter than the overload above in one way, as compressed formats get no second chance, and
// looser in another, as the number is not checked for being a defined member. The answer depends
// on the usage too; the constructors in this file ask for Sample.
bool Texture::ValidateFormat(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage)
{
    if (SystemInfo::IsFormatSupported(format, usage))
        return true;
    const std::string text =
        TextureCalls::Text("Texture creation failed. 'GraphicsFormat(%d)' is not supported for FormatUsage(%d) on this platform.", int32_t(format), int32_t(usage));
    Debug::LogError(Tarnix::String::New(text.c_str()), this);
    return false;
}

// Only builds the exception; raising it is left to the caller, as in CheckReadable. The texture
// must not be null, because its name is read for the message.
TrelmException* Texture::CreateNonReadableException(Texture* texture)
{
    Tarnix::String* name = texture->GetName();
    // Joined as a std::string because a name can have any length, which the fixed buffer in Text
    // could not hold.
    const std::string text = "Texture '" + Tarnix::Utf8Of(name) +
                             "' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.";
    return TrelmException::New(text.c_str());
}

// Guards the pixel methods. It leaves by raising, so a caller can go straight on to its engine
// call without testing a result.
void Texture::CheckReadable()
{
    if (!GetIsReadable())
        Tarnix::Raise(CreateNonReadableException(this));
}

// --- Texture2D -------------------------------------------------------------------------------------

void Texture2D::Ctor(int32_t width, int32_t height) { Ctor(width, height, TextureFormat::RGBA32, true, false, nullptr); }
// The shorter constructors only fill in defaults and leave all work, including the base Ctor, to
// the longest one. Here linear is false and there is no native texture; the two-argument form also
// chooses RGBA32 with a mip chain.
void Texture2D::Ctor(int32_t width, int32_t height, TextureFormat format, bool mipChain) { Ctor(width, height, format, mipChain, false, nullptr); }

void Texture2D::Ctor(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear, void* nativeTex)
{
    // The base Ctor comes before validation, since ValidateFormat passes this object along with
    // its log messages.
    Texture::Ctor();
    if (!ValidateFormat(format))
        return;
    // The second argument is the opposite of linear, so the default of linear = false passes true.
    const auto graphicsFormat = Experimental::Rendering::GraphicsFormatUtility::GetGraphicsFormat(format, !linear);
    Internal_Create(this, width, height, graphicsFormat, TextureCalls::FlagsFor(format, mipChain), nativeTex);
}

// Allocates the object and then runs the constructor as a separate step, so the fields are not set
// up until Ctor has returned.
Texture2D* Texture2D::New(int32_t width, int32_t height)
{
    auto* texture = static_cast<Texture2D*>(StaticClass()->NewObject());
    if (texture == nullptr)
        throw std::bad_alloc();
    texture->Ctor(width, height);
    return texture;
}

// A non-null result does not prove that the engine created a texture: with an unsupported,
// uncompressed format the constructor logs an error and returns, and the object is still handed
// back.
Texture2D* Texture2D::New(int32_t width, int32_t height, TextureFormat format, bool mipChain)
{
    auto* texture = static_cast<Texture2D*>(StaticClass()->NewObject());
    // Tested before Ctor is called on the object, and reported as a C++ exception rather than a
    // script one.
    if (texture == nullptr)
        throw std::bad_alloc();
    texture->Ctor(width, height, format, mipChain);
    return texture;
}

void Texture2D::Internal_Create(Texture2D* texture, int32_t width, int32_t height, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags, void* nativeTex)
{
    // The sizes are not checked on this side. The engine judges them, and a refusal becomes an
    // exception with the shared message.
    TextureCalls::RaiseIfRefused(TextureCalls::s_Create2D(texture, width, height, format, flags, nativeTex), TextureCalls::kCreateFailed);
}

Texture2D* Texture2D::GetWhiteTexture() { return TextureCalls::s_GetWhiteTexture(); }
TextureFormat Texture2D::GetFormat() { return TextureCalls::s_GetFormat(this); }
// Asks the engine function of Texture2D, not the general one that Texture uses. The array and 3D
// classes have their own as well.
bool Texture2D::GetIsReadable() { return TextureCalls::s_GetIsReadable2D(this) != 0; }
// No readability check is made on this side, unlike in the pixel methods below.
Tarnix::ArrayOf<uint8_t>* Texture2D::GetRawTextureData() { return TextureCalls::s_GetRawTextureData(this); }

void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    CheckReadable();
    // The color is passed by the address of the by-value parameter, which lives until the call
    // returns. The leading 0 is fixed, so callers choose only x and y.
    TextureCalls::s_SetPixelImpl(this, 0, x, y, &color);
}

// Neither the block nor the array is checked here; both go to the engine as given, including a
// null array. Note the order at the end of the call: the mip level comes first and the fixed 0
// last.
void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Tarnix::ArrayOf<Color>* colors, int32_t miplevel)
{
    CheckReadable();
    TextureCalls::s_SetPixelsImpl(this, x, y, blockWidth, blockHeight, colors, miplevel, 0);
}

// Covers the whole of level 0: a 4 by 2 texture is passed on as the block 0, 0, 4, 2. The
// readability check happens in the longer overload, after the size has been read.
void Texture2D::SetPixels(Tarnix::ArrayOf<Color>* colors)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    SetPixels(0, 0, width, height, colors, 0);
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    CheckReadable();
    // Cleared first, then overwritten by the engine through the pointer.
    Color color{};
    TextureCalls::s_GetPixelBilinearImpl(this, 0, u, v, &color);
    return color;
}

// The check applies here as well, so a texture that reports itself as not readable raises instead
// of being applied. After a call that gives up readability, further pixel work on the texture can
// be expected to fail in the same way.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    CheckReadable();
    TextureCalls::s_ApplyImpl(this, updateMipmaps ? 1 : 0, makeNoLongerReadable ? 1 : 0);
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    CheckReadable();
    // The rectangle is a by-value copy, so its address stays valid for the whole call and the
    // caller's own rectangle is not exposed to the engine.
    TextureCalls::s_ReadPixelsImpl(this, &source, destX, destY, recalculateMipMaps ? 1 : 0);
}

// --- Texture2DArray and Texture3D ------------------------------------------------------------------

void Texture2DArray::Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format, Experimental::Rendering::TextureCreationFlags flags)
{
    // Does not call Texture::Ctor itself, because the overload it delegates to does so and the
    // base would otherwise be set up twice.
    Ctor(width, height, depth, SystemInfo::GetGraphicsFormat(format), flags);
}

void Texture2DArray::Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags)
{
    Texture::Ctor();
    // When validation fails the error is already logged and the constructor simply ends, leaving
    // an object for which the engine was never asked to create a texture.
    if (ValidateFormat(format, Experimental::Rendering::FormatUsage::Sample))
        Internal_Create(this, width, height, depth, format, flags);
}

// Differs from the GraphicsFormat overload in that an unsupported compressed format still goes
// ahead with a warning, and in that the flags are derived from mipChain and the format instead of
// being given by the caller.
void Texture2DArray::Ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain, bool linear)
{
    Texture::Ctor();
    if (!ValidateFormat(format))
        return;
    // Inverted as in Texture2D: linear = true passes false.
    const auto graphicsFormat = Experimental::Rendering::GraphicsFormatUtility::GetGraphicsFormat(format, !linear);
    Internal_Create(this, width, height, depth, graphicsFormat, TextureCalls::FlagsFor(format, mipChain));
}

void Texture2DArray::Internal_Create(Texture2DArray* texture, int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                                     Experimental::Rendering::TextureCreationFlags flags)
{
    // Has its own message, so a failed array can be told apart from a failed 2D or 3D texture.
    TextureCalls::RaiseIfRefused(TextureCalls::s_Create2DArray(texture, width, height, depth, format, flags), "Failed to create 2D array texture because of invalid parameters.");
}

bool Texture2DArray::GetIsReadable() { return TextureCalls::s_GetIsReadable2DArray(this) != 0; }

void Texture3D::Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format, Experimental::Rendering::TextureCreationFlags flags)
{
    // The default format is resolved to a concrete one first, so the validation in the next
    // overload and any error it logs refer to the actual format number.
    Ctor(width, height, depth, SystemInfo::GetGraphicsFormat(format), flags);
}

// Follows the same steps as the array version: base setup, a check for Sample usage, then creation
// with the caller's flags untouched.
void Texture3D::Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags)
{
    Texture::Ctor();
    if (ValidateFormat(format, Experimental::Rendering::FormatUsage::Sample))
        Internal_Create(this, width, height, depth, format, flags);
}

void Texture3D::Ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain)
{
    Texture::Ctor();
    if (!ValidateFormat(format))
        return;
    // There is no linear parameter here. The fixed false is what the array constructor passes when
    // its linear argument is true, so the two classes convert the same TextureFormat differently
    // by default.
    const auto graphicsFormat = Experimental::Rendering::GraphicsFormatUtility::GetGraphicsFormat(format, false);
    Internal_Create(this, width, height, depth, graphicsFormat, TextureCalls::FlagsFor(format, mipChain));
}

void Texture3D::Internal_Create(Texture3D* texture, int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags)
{
    // Uses the same text as Texture2D, so the message alone does not tell which of the two classes
    // failed.
    TextureCalls::RaiseIfRefused(TextureCalls::s_Create3D(texture, width, height, depth, format, flags), TextureCalls::kCreateFailed);
}

bool Texture3D::GetIsReadable() { return TextureCalls::s_GetIsReadable3D(this) != 0; }

// --- Registration ----------------------------------------------------------------------------------

void RegisterTexture(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Experimental::Rendering::DefaultFormat;
    using Experimental::Rendering::GraphicsFormat;
    using Experimental::Rendering::TextureCreationFlags;
    // Both constants hold the same bits. The two names only keep apart the accessors that Texture
    // introduces from those that the derived classes override.
    constexpr uint16_t kVirtualAccessor = kAccessor | MethodAttributes::Virtual;
    constexpr uint16_t kOverrideAccessor = kAccessor | MethodAttributes::Virtual;
    ClassBuilder<TextureWrapMode>(core, "TrelmEngine", "TextureWrapMode");
    ClassBuilder<FilterMode>(core, "TrelmEngine", "FilterMode");
    // The constructor has family access, so script code can run it from a derived class but cannot
    // create a bare Texture. Member<> selects one overload by its signature, which is needed
    // because the address of an overloaded method is ambiguous by itself.
    ClassBuilder<Texture>(core, "TrelmEngine", "Texture")
        .Method(".ctor", &Texture::Ctor, MethodAttributes::Family | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName)
        .Method("get_width", &Texture::GetWidth, kVirtualAccessor)
        .Method("set_width", &Texture::SetWidth, kVirtualAccessor)
        .Method("get_height", &Texture::GetHeight, kVirtualAccessor)
        .Method("set_height", &Texture::SetHeight, kVirtualAccessor)
        .Method("get_isReadable", &Texture::GetIsReadable, kVirtualAccessor)
        .Method("GetDataWidth", &Texture::GetDataWidth, kInternal)
        .Method("GetDataHeight", &Texture::GetDataHeight, kInternal)
        .Method("get_wrapMode", &Texture::GetWrapMode, kAccessor)
        .Method("set_wrapMode", &Texture::SetWrapMode, kAccessor)
        .Method("set_filterMode", &Texture::SetFilterMode, kAccessor)
        .Method("get_texelSize", &Texture::GetTexelSize, kAccessor)
        .Method("ValidateFormat", Member<Texture, bool(TextureFormat)>(&Texture::ValidateFormat), kInternal)
        .Method("ValidateFormat", Member<Texture, bool(GraphicsFormat, Experimental::Rendering::FormatUsage)>(&Texture::ValidateFormat), kInternal)
        .Method("CreateNonReadableException", &Texture::CreateNonReadableException, kInternal);
    // Each overload is registered separately under the same script name, so a new C++ overload
    // stays invisible to scripts until it gets its own line with the exact parameter list.
    ClassBuilder<Texture2D>(core, "TrelmEngine", "Texture2D", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method(".ctor", Member<Texture2D, void(int32_t, int32_t)>(&Texture2D::Ctor), kConstructor)
        .Method(".ctor", Member<Texture2D, void(int32_t, int32_t, TextureFormat, bool)>(&Texture2D::Ctor), kConstructor)
        .Method(".ctor", Member<Texture2D, void(int32_t, int32_t, TextureFormat, bool, bool, void*)>(&Texture2D::Ctor), kConstructor)
        .Method("Internal_Create", &Texture2D::Internal_Create, kInternal)
        .Method("get_whiteTexture", &Texture2D::GetWhiteTexture, kAccessor)
        .Method("get_format", &Texture2D::GetFormat, kAccessor)
        .Method("get_isReadable", &Texture2D::GetIsReadable, kOverrideAccessor)
        .Method("GetRawTextureData", &Texture2D::GetRawTextureData)
        .Method("SetPixel", &Texture2D::SetPixel)
        .Method("SetPixels", Member<Texture2D, void(int32_t, int32_t, int32_t, int32_t, Tarnix::ArrayOf<Color>*, int32_t)>(&Texture2D::SetPixels))
        .Method("SetPixels", Member<Texture2D, void(Tarnix::ArrayOf<Color>*)>(&Texture2D::SetPixels))
        .Method("GetPixelBilinear", &Texture2D::GetPixelBilinear)
        .Method("Apply", Member<Texture2D, void(bool, bool)>(&Texture2D::Apply))
        .Method("Apply", Member<Texture2D, void()>(&Texture2D::Apply))
        .Method("ReadPixels", Member<Texture2D, void(Rect, int32_t, int32_t, bool)>(&Texture2D::ReadPixels))
        .Method("ReadPixels", Member<Texture2D, void(Rect, int32_t, int32_t)>(&Texture2D::ReadPixels));
    // The constructors share one name and differ only in their parameters: a DefaultFormat, a
    // GraphicsFormat, or a TextureFormat with one or two bools.
    ClassBuilder<Texture2DArray>(core, "TrelmEngine", "Texture2DArray", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method(".ctor", Member<Texture2DArray, void(int32_t, int32_t, int32_t, DefaultFormat, TextureCreationFlags)>(&Texture2DArray::Ctor), kConstructor)
        .Method(".ctor", Member<Texture2DArray, void(int32_t, int32_t, int32_t, GraphicsFormat, TextureCreationFlags)>(&Texture2DArray::Ctor), kConstructor)
        .Method(".ctor", Member<Texture2DArray, void(int32_t, int32_t, int32_t, TextureFormat, bool, bool)>(&Texture2DArray::Ctor), kConstructor)
        .Method(".ctor", Member<Texture2DArray, void(int32_t, int32_t, int32_t, TextureFormat, bool)>(&Texture2DArray::Ctor), kConstructor)
        .Method("Internal_Create", &Texture2DArray::Internal_Create, kInternal)
        .Method("get_isReadable", &Texture2DArray::GetIsReadable, kOverrideAccessor);
    // Has one constructor fewer than the array class, because no variant takes a linear argument.
    ClassBuilder<Texture3D>(core, "TrelmEngine", "Texture3D", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method(".ctor", Member<Texture3D, void(int32_t, int32_t, int32_t, DefaultFormat, TextureCreationFlags)>(&Texture3D::Ctor), kConstructor)
        .Method(".ctor", Member<Texture3D, void(int32_t, int32_t, int32_t, GraphicsFormat, TextureCreationFlags)>(&Texture3D::Ctor), kConstructor)
        .Method(".ctor", Member<Texture3D, void(int32_t, int32_t, int32_t, TextureFormat, bool)>(&Texture3D::Ctor), kConstructor)
        .Method("Internal_Create", &Texture3D::Internal_Create, kInternal)
        .Method("get_isReadable", &Texture3D::GetIsReadable, kOverrideAccessor);
}
} // namespace TrelmEngine
