/*
 * Implements the script constructors of cube textures and cube texture arrays, and the kernel
 * lookup of compute shaders, on top of engine calls bound by name. Each constructor reduces its
 * arguments to a GraphicsFormat and creation flags, validates the format, and hands the result to
 * its class's Internal_Create. That step calls the engine and turns a zero result into a
 * TrelmException. A constructor can therefore return normally without a native texture, but only
 * when validation refused the format. RegisterCubemap publishes the classes to the script runtime.
 */
#include "Scripts/Engine/Core/Cubemap.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/CoreTexts.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SystemInfo.h"

namespace TrelmEngine
{
using Experimental::Rendering::DefaultFormat;
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;
using Experimental::Rendering::GraphicsFormatUtility;
using Experimental::Rendering::TextureCreationFlags;

// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace CubemapCalls
{
using Tarnix::InternalCallSite;
// One byte, compared with 0 by the callers. Taking the result as a C++ bool would be undefined for
// a byte other than 0 or 1.
typedef unsigned char NativeBool;
// The template arguments must agree with the signature spelled in the text, since nothing checks
// one against the other at compile time. Internal_CreateImpl lists the texture among its named
// parameters, while get_isReadable and FindKernel take their receiver as a first native argument
// that the text does not show.
InternalCallSite<NativeBool(Cubemap*, int32_t, GraphicsFormat, TextureCreationFlags, void*)> s_CreateCubemap(
    "TrelmEngine.Cubemap::Internal_CreateImpl(TrelmEngine.Cubemap,System.Int32,TrelmEngine.Experimental.Rendering.GraphicsFormat,"
    "TrelmEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)");
InternalCallSite<NativeBool(Cubemap*)> s_GetIsReadableCubemap("TrelmEngine.Cubemap::get_isReadable()");
InternalCallSite<NativeBool(CubemapArray*, int32_t, int32_t, GraphicsFormat, TextureCreationFlags)> s_CreateCubemapArray(
    "TrelmEngine.CubemapArray::Internal_CreateImpl(TrelmEngine.CubemapArray,System.Int32,System.Int32,"
    "TrelmEngine.Experimental.Rendering.GraphicsFormat,TrelmEngine.Experimental.Rendering.TextureCreationFlags)");
InternalCallSite<NativeBool(CubemapArray*)> s_GetIsReadableCubemapArray("TrelmEngine.CubemapArray::get_isReadable()");
InternalCallSite<int32_t(ComputeShader*, Tarnix::String*)> s_FindKernel("TrelmEngine.ComputeShader::FindKernel(System.String)");

// A mip chain asked for by a boolean is creation flag 1, nothing else.
TextureCreationFlags MipChainFlags(bool mipChain)
{
    return mipChain ? TextureCreationFlags::MipChain : TextureCreationFlags(0);
}
} // namespace CubemapCalls

// Leaves Texture::Ctor and the validation to the GraphicsFormat overload, so both run once. The
// default format is resolved first, and it is the resolved format that gets validated.
void Cubemap::Ctor(int32_t width, DefaultFormat format, TextureCreationFlags flags)
{
    Ctor(width, SystemInfo::GetGraphicsFormat(format), flags);
}

// The base constructor runs before the format is looked at, so the wrapper is set up even when
// validation fails and nothing native is made.
void Cubemap::Ctor(int32_t width, GraphicsFormat format, TextureCreationFlags flags)
{
    Texture::Ctor();
    if (ValidateFormat(format, FormatUsage::Sample))
        Internal_Create(this, width, format, flags, nullptr);
}

// Validates the TextureFormat itself, before it is converted. The false passed to
// GetGraphicsFormat asks for the non-sRGB variant. nativeTex goes to the engine unchanged and is
// null when the caller used the shorter overload.
void Cubemap::Ctor(int32_t width, TextureFormat format, bool mipChain, void* nativeTex)
{
    Texture::Ctor();
    if (ValidateFormat(format))
        Internal_Create(this, width, GraphicsFormatUtility::GetGraphicsFormat(format, false), CubemapCalls::MipChainFlags(mipChain), nativeTex);
}

// Static, with the texture as an explicit argument, because that is the shape registered for
// scripts. It does not validate the format, so a direct caller gets only the engine's own
// acceptance or refusal.
void Cubemap::Internal_Create(Cubemap* cubemap, int32_t width, GraphicsFormat format, TextureCreationFlags flags, void* nativeTex)
{
    if (CubemapCalls::s_CreateCubemap(cubemap, width, format, flags, nativeTex) == 0)
        RaiseTrelmException(CoreTexts::kCubemapCreateFailed);
}

bool Cubemap::GetIsReadable() { return CubemapCalls::s_GetIsReadableCubemap(this) != 0; }

// Forwards like the cube version: the GraphicsFormat overload does the base construction, the
// validation and the creation.
void CubemapArray::Ctor(int32_t width, int32_t cubemapCount, DefaultFormat format, TextureCreationFlags flags)
{
    Ctor(width, cubemapCount, SystemInfo::GetGraphicsFormat(format), flags);
}

void CubemapArray::Ctor(int32_t width, int32_t cubemapCount, GraphicsFormat format, TextureCreationFlags flags)
{
    Texture::Ctor();
    if (ValidateFormat(format, FormatUsage::Sample))
        Internal_Create(this, width, cubemapCount, format, flags);
}

// The conversion takes an sRGB flag, the opposite of linear, hence the negation: linear = false
// requests sRGB, linear = true the plain format. Cubemap's matching constructor has no such
// choice.
void CubemapArray::Ctor(int32_t width, int32_t cubemapCount, TextureFormat format, bool mipChain, bool linear)
{
    Texture::Ctor();
    if (ValidateFormat(format))
        Internal_Create(this, width, cubemapCount, GraphicsFormatUtility::GetGraphicsFormat(format, !linear), CubemapCalls::MipChainFlags(mipChain));
}

// Has no native texture parameter, unlike Cubemap's, so an array cannot be wrapped around an
// existing native texture through this path.
void CubemapArray::Internal_Create(CubemapArray* array, int32_t width, int32_t cubemapCount, GraphicsFormat format, TextureCreationFlags flags)
{
    if (CubemapCalls::s_CreateCubemapArray(array, width, cubemapCount, format, flags) == 0)
        RaiseTrelmException(CoreTexts::kCubemapArrayCreateFailed);
}

bool CubemapArray::GetIsReadable() { return CubemapCalls::s_GetIsReadableCubemapArray(this) != 0; }

// Adds no check of its own: the name goes to the engine as given, and an exception raised there
// reaches the script caller.
int32_t ComputeShader::FindKernel(Tarnix::String* name) { return CubemapCalls::s_FindKernel(this, name); }

void RegisterCubemap(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::ClassBuilder;
    constexpr uint32_t kSealed = Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed;
    constexpr uint16_t kOverrideAccessor = kOverride | Tarnix::MethodAttributes::SpecialName;
    // The constructor overloads share one name, so Member with an explicit signature selects each.
    // The short forms with defaulted arguments are registered as constructors in their own right,
    // which lets scripts bind to them directly.
    ClassBuilder<Cubemap>(coreModule, "TrelmEngine", "Cubemap", kSealed)
        .Method(".ctor", Member<Cubemap, void(int32_t, DefaultFormat, TextureCreationFlags)>(&Cubemap::Ctor), kConstructor)
        .Method(".ctor", Member<Cubemap, void(int32_t, GraphicsFormat, TextureCreationFlags)>(&Cubemap::Ctor), kConstructor)
        .Method(".ctor", Member<Cubemap, void(int32_t, TextureFormat, bool, void*)>(&Cubemap::Ctor), kConstructor)
        .Method(".ctor", Member<Cubemap, void(int32_t, TextureFormat, bool)>(&Cubemap::Ctor), kConstructor)
        .Method("Internal_Create", &Cubemap::Internal_Create, kInternal)
        .Method("get_isReadable", &Cubemap::GetIsReadable, kOverrideAccessor);
    // Same layout as Cubemap. The overload without the linear argument is the one that ends up
    // asking for sRGB formats.
    ClassBuilder<CubemapArray>(coreModule, "TrelmEngine", "CubemapArray", kSealed)
        .Method(".ctor", Member<CubemapArray, void(int32_t, int32_t, DefaultFormat, TextureCreationFlags)>(&CubemapArray::Ctor), kConstructor)
        .Method(".ctor", Member<CubemapArray, void(int32_t, int32_t, GraphicsFormat, TextureCreationFlags)>(&CubemapArray::Ctor), kConstructor)
        .Method(".ctor", Member<CubemapArray, void(int32_t, int32_t, TextureFormat, bool, bool)>(&CubemapArray::Ctor), kConstructor)
        .Method(".ctor", Member<CubemapArray, void(int32_t, int32_t, TextureFormat, bool)>(&CubemapArray::Ctor), kConstructor)
        .Method("Internal_Create", &CubemapArray::Internal_Create, kInternal)
        .Method("get_isReadable", &CubemapArray::GetIsReadable, kOverrideAccessor);
    // Gets no constructor here, only the kernel lookup.
    ClassBuilder<ComputeShader>(coreModule, "TrelmEngine", "ComputeShader", kSealed).Method("FindKernel", &ComputeShader::FindKernel);
}
} // namespace TrelmEngine
