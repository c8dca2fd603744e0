/*
 * Carries the script render texture's constructors and properties to the engine through internal
 * calls. A constructor runs the base constructor, checks its input, creates the native texture and
 * only then applies the settings, since the setters work on that native object. Bad descriptors
 * raise an argument exception, while a rejected format in the size-and-format constructors ends
 * construction early. Size and descriptor are not cached on the script side: reading them asks the
 * engine each time.
 */
#include "Scripts/Engine/Core/RenderTexture.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SystemInfo.h"

#include <string>

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace RenderTextureCalls
{
using Experimental::Rendering::GraphicsFormat;
using Tarnix::InternalCallSite;
// One byte for a script boolean at the native boundary; SetSRGBReadWrite turns its bool into 1 or
// 0 for it.
typedef unsigned char NativeBool;

// In each of these sites the text names the script method with its parameter types, and the
// template argument is the C++ signature used for the call. The two must be changed together, and
// the text says nothing of the return type.
InternalCallSite<void(RenderTexture*)> s_Create("TrelmEngine.RenderTexture::Internal_Create(TrelmEngine.RenderTexture)");
InternalCallSite<int32_t(RenderTexture*)> s_GetWidth("TrelmEngine.RenderTexture::get_width()");
InternalCallSite<void(RenderTexture*, int32_t)> s_SetWidth("TrelmEngine.RenderTexture::set_width(System.Int32)");
InternalCallSite<int32_t(RenderTexture*)> s_GetHeight("TrelmEngine.RenderTexture::get_height()");
InternalCallSite<void(RenderTexture*, int32_t)> s_SetHeight("TrelmEngine.RenderTexture::set_height(System.Int32)");
InternalCallSite<void(RenderTexture*, int32_t)> s_SetDepth("TrelmEngine.RenderTexture::set_depth(System.Int32)");
InternalCallSite<void(RenderTexture*, GraphicsFormat)> s_SetGraphicsFormat(
    "TrelmEngine.RenderTexture::set_graphicsFormat(TrelmEngine.Experimental.Rendering.GraphicsFormat)");
InternalCallSite<void(RenderTexture*, NativeBool)> s_SetSRGBReadWrite("TrelmEngine.RenderTexture::SetSRGBReadWrite(System.Boolean)");
// Descriptors cross by address, as the & in the text shows. The getter below likewise fills a
// descriptor owned by the caller instead of returning one.
InternalCallSite<void(RenderTexture*, const RenderTextureDescriptor*)> s_SetDescriptor(
    "TrelmEngine.RenderTexture::SetRenderTextureDescriptor_Injected(TrelmEngine.RenderTextureDescriptor&)");
InternalCallSite<void(RenderTexture*, RenderTextureDescriptor*)> s_GetDescriptor("TrelmEngine.RenderTexture::GetDescriptor_Injected(TrelmEngine.RenderTextureDescriptor&)");

// Never returns, so the checks that call it need no return of their own. A zero width gives the
// text "RenderTextureDesc width must be greater than zero." followed by a second line, "Parameter
// name: desc.width".
[[noreturn]] void RaiseArgument(const char* message, const char* parameter)
{
    const std::string text = std::string(message) + "\nParameter name: " + parameter;
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), text.c_str());
}

// Builds the table on first use and hands out the same array afterwards. Positions 0, 1 and 2 hold
// 0, 16 and 24 bits.
Tarnix::ArrayOf<int32_t>* DepthFormatBits()
{
    if (RenderTextureDescriptor::depthFormatBits == nullptr)
    {
        auto* table = Tarnix::ArrayOf<int32_t>::New(3);
        if (table == nullptr)
            throw std::bad_alloc();
        (*table)[0] = 0;
        (*table)[1] = 16;
        (*table)[2] = 24;
        // Published only once all three entries are written, so a failed allocation leaves the
        // field null and the next call tries again.
        RenderTextureDescriptor::depthFormatBits = table;
    }
    return RenderTextureDescriptor::depthFormatBits;
}
} // namespace RenderTextureCalls

// The descriptor stores a position in the table, not a bit count: an index of 2 reads as 24 bits.
int32_t RenderTextureDescriptor::GetDepthBufferBits() const { return (*RenderTextureCalls::DepthFormatBits())[depthBufferBitsIndex]; }

// --- Construction ----------------------------------------------------------------------------------

void RenderTexture::Ctor(RenderTextureDescriptor descriptor)
{
    Texture::Ctor();
    // Checked before Internal_Create, so a refused descriptor raises before a native texture is
    // made.
    ValidateRenderTextureDesc(descriptor);
    Internal_Create(this);
    SetRenderTextureDescriptor(descriptor);
}

void RenderTexture::Ctor(RenderTexture* textureToCopy)
{
    Texture::Ctor();
    // Must come before the first GetDescriptor, which passes the source texture to native code.
    if (Object::op_Equality(textureToCopy, nullptr))
        Tarnix::Raise(Tarnix::ArgumentNullException::New("textureToCopy"));
    ValidateRenderTextureDesc(textureToCopy->GetDescriptor());
    Internal_Create(this);
    // Only the source's descriptor is taken over; no pixels are copied here.
    SetRenderTextureDescriptor(textureToCopy->GetDescriptor());
}

void RenderTexture::Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format)
{
    // Resolves the default format to a concrete one and leaves the checks and the creation to the
    // next constructor.
    Ctor(width, height, depth, SystemInfo::GetGraphicsFormat(format));
}

void RenderTexture::Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format)
{
    Texture::Ctor();
    // Raises nothing here, unlike the descriptor constructors. On a rejected format only the base
    // constructor has run: Internal_Create is skipped and none of the sizes is applied.
    if (!ValidateFormat(format, Experimental::Rendering::FormatUsage::Render))
        return;
    Internal_Create(this);
    SetWidth(width);
    SetHeight(height);
    // Takes the bit count itself, such as 24, where a descriptor would hold the table index 2.
    SetDepth(depth);
    SetGraphicsFormat(format);
    // Derived from the format, so the sRGB setting cannot disagree with it.
    SetSRGBReadWrite(Experimental::Rendering::GraphicsFormatUtility::IsSRGBFormat(format));
}

void RenderTexture::Ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format, RenderTextureReadWrite readWrite)
{
    // Folds the older format and its read-write mode into one GraphicsFormat, so the sRGB choice
    // made by readWrite travels inside the format.
    Ctor(width, height, depth, Experimental::Rendering::GraphicsFormatUtility::GetGraphicsFormat(format, readWrite));
}

// --- Members ---------------------------------------------------------------------------------------

void RenderTexture::Internal_Create(RenderTexture* texture) { RenderTextureCalls::s_Create(texture); }
int32_t RenderTexture::GetWidth() { return RenderTextureCalls::s_GetWidth(this); }
void RenderTexture::SetWidth(int32_t value) { RenderTextureCalls::s_SetWidth(this, value); }
int32_t RenderTexture::GetHeight() { return RenderTextureCalls::s_GetHeight(this); }
void RenderTexture::SetHeight(int32_t value) { RenderTextureCalls::s_SetHeight(this, value); }
void RenderTexture::SetDepth(int32_t bits) { RenderTextureCalls::s_SetDepth(this, bits); }
void RenderTexture::SetGraphicsFormat(Experimental::Rendering::GraphicsFormat format) { RenderTextureCalls::s_SetGraphicsFormat(this, format); }
void RenderTexture::SetSRGBReadWrite(bool sRGB) { RenderTextureCalls::s_SetSRGBReadWrite(this, sRGB ? 1 : 0); }
// The parameter is already a copy, so the address handed over is that of a local and the caller's
// descriptor is out of reach.
void RenderTexture::SetRenderTextureDescriptor(RenderTextureDescriptor descriptor) { RenderTextureCalls::s_SetDescriptor(this, &descriptor); }

RenderTextureDescriptor RenderTexture::GetDescriptor()
{
    // Zeroed first, so the native call starts from known contents.
    RenderTextureDescriptor descriptor{};
    RenderTextureCalls::s_GetDescriptor(this, &descriptor);
    return descriptor;
}

// The checks run in order and the first failure raises, so a descriptor with several bad values
// reports only one: format, width, height, volume depth, samples, then depth bits.
void RenderTexture::ValidateRenderTextureDesc(RenderTextureDescriptor descriptor)
{
    using RenderTextureCalls::RaiseArgument;
    if (!SystemInfo::IsFormatSupported(descriptor.graphicsFormat, Experimental::Rendering::FormatUsage::Render))
    {
        const std::string text = "RenderTextureDesc graphicsFormat must be a supported GraphicsFormat. " + std::to_string(int32_t(descriptor.graphicsFormat)) +
                                 " is not supported.";
        RaiseArgument(text.c_str(), "desc.graphicsFormat");
    }
    if (descriptor.width <= 0)
        RaiseArgument("RenderTextureDesc width must be greater than zero.", "desc.width");
    if (descriptor.height <= 0)
        RaiseArgument("RenderTextureDesc height must be greater than zero.", "desc.height");
    if (descriptor.volumeDepth <= 0)
        RaiseArgument("RenderTextureDesc volumeDepth must be greater than zero.", "desc.volumeDepth");
    const int32_t samples = descriptor.msaaSamples;
    // A power of two shares no bit with the number below it: 4 & 3 is 0 and passes, 6 & 5 is 4 and
    // fails. The range tests are still needed, because 0 and 16 would both pass the bit test.
    if (samples > 8 || samples <= 0 || (samples & (samples - 1)) != 0)
        RaiseArgument("RenderTextureDesc msaaSamples must be 1, 2, 4, or 8.", "desc.msaaSamples");
    // Compares bits after the table lookup, not the stored index.
    if (descriptor.GetDepthBufferBits() != 0 && descriptor.GetDepthBufferBits() != 16 && descriptor.GetDepthBufferBits() != 24)
        RaiseArgument("RenderTextureDesc depthBufferBits must be 0, 16, or 24.", "desc.depthBufferBits");
}

// --- Registration ----------------------------------------------------------------------------------

void RegisterRenderTexture(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Experimental::Rendering::DefaultFormat;
    using Experimental::Rendering::GraphicsFormat;
    // Width and height are registered as virtual because they override accessors of the base
    // texture class; the other accessors here are not.
    constexpr uint16_t kOverrideAccessor = kAccessor | MethodAttributes::Virtual;
    ClassBuilder<RenderTextureDescriptor>(core, "TrelmEngine", "RenderTextureDescriptor", kValueType)
        .Field("width", &RenderTextureDescriptor::width)
        .Field("height", &RenderTextureDescriptor::height)
        .Field("msaaSamples", &RenderTextureDescriptor::msaaSamples)
        .Field("volumeDepth", &RenderTextureDescriptor::volumeDepth)
        .Field("graphicsFormat", &RenderTextureDescriptor::graphicsFormat, FieldAttributes::Private)
        .Field("depthBufferBitsIndex", &RenderTextureDescriptor::depthBufferBitsIndex, FieldAttributes::Private)
        .Field("dimension", &RenderTextureDescriptor::dimension, FieldAttributes::Private)
        .Field("shadowSamplingMode", &RenderTextureDescriptor::shadowSamplingMode, FieldAttributes::Private)
        .Field("vrUsage", &RenderTextureDescriptor::vrUsage, FieldAttributes::Private)
        .Field("flags", &RenderTextureDescriptor::flags, FieldAttributes::Private)
        .Field("memoryless", &RenderTextureDescriptor::memoryless, FieldAttributes::Private)
        .StaticField("depthFormatBits", &RenderTextureDescriptor::depthFormatBits, kPrivateStatic)
        .Method("get_depthBufferBits", &RenderTextureDescriptor::GetDepthBufferBits, kAccessor);
    // Ctor is overloaded, so Member picks each overload by its exact signature, and the eight
    // .ctor entries differ only in their parameters. The one without parameters is open to derived
    // classes only. GetDescriptor is registered under two names, as the property's getter and as
    // an internal method.
    ClassBuilder<RenderTexture>(core, "TrelmEngine", "RenderTexture")
        .Method(".ctor", Member<RenderTexture, void()>(&RenderTexture::Ctor), MethodAttributes::Family | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName)
        .Method(".ctor", Member<RenderTexture, void(RenderTextureDescriptor)>(&RenderTexture::Ctor), kConstructor)
        .Method(".ctor", Member<RenderTexture, void(RenderTexture*)>(&RenderTexture::Ctor), kConstructor)
        .Method(".ctor", Member<RenderTexture, void(int32_t, int32_t, int32_t, DefaultFormat)>(&RenderTexture::Ctor), kConstructor)
        .Method(".ctor", Member<RenderTexture, void(int32_t, int32_t, int32_t, GraphicsFormat)>(&RenderTexture::Ctor), kConstructor)
        .Method(".ctor", Member<RenderTexture, void(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite)>(&RenderTexture::Ctor), kConstructor)
        .Method(".ctor", Member<RenderTexture, void(int32_t, int32_t, int32_t, RenderTextureFormat)>(&RenderTexture::Ctor), kConstructor)
        .Method(".ctor", Member<RenderTexture, void(int32_t, int32_t, int32_t)>(&RenderTexture::Ctor), kConstructor)
        .Method("Internal_Create", &RenderTexture::Internal_Create, kInternal)
        .Method("get_width", &RenderTexture::GetWidth, kOverrideAccessor)
        .Method("set_width", &RenderTexture::SetWidth, kOverrideAccessor)
        .Method("get_height", &RenderTexture::GetHeight, kOverrideAccessor)
        .Method("set_height", &RenderTexture::SetHeight, kOverrideAccessor)
        .Method("set_depth", &RenderTexture::SetDepth, kAccessor)
        .Method("set_graphicsFormat", &RenderTexture::SetGraphicsFormat, kAccessor)
        .Method("SetSRGBReadWrite", &RenderTexture::SetSRGBReadWrite, kInternal)
        .Method("SetRenderTextureDescriptor", &RenderTexture::SetRenderTextureDescriptor, kInternal)
        .Method("get_descriptor", &RenderTexture::GetDescriptor, kAccessor)
        .Method("GetDescriptor", &RenderTexture::GetDescriptor, kInternal)
        .Method("ValidateRenderTextureDesc", &RenderTexture::ValidateRenderTextureDesc, kInternal);
}
} // namespace TrelmEngine
