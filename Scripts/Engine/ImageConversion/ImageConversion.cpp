/*
 * Script calls that encode or load a texture end in two engine functions, each reached through a
 * call site bound to a signature string. The short overloads fill in one default and go through
 * the full ones, so each call site is used in one place. Registration publishes all four overloads
 * under one script class.
 */
#include "Scripts/Engine/ImageConversion/ImageConversion.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"

namespace TrelmEngine
{
namespace ImageConversionCalls
{
// One byte wide and not bool, so LoadImage converts both ways itself: true goes out as 1, and any
// nonzero byte coming back counts as true.
typedef unsigned char NativeBool;

Tarnix::InternalCallSite<Tarnix::ArrayOf<uint8_t>*(Texture2D*, int32_t)> s_EncodeToJPG(
    "TrelmEngine.ImageConversion::EncodeToJPG(TrelmEngine.Texture2D,System.Int32)");
Tarnix::InternalCallSite<NativeBool(Texture2D*, Tarnix::ArrayOf<uint8_t>*, NativeBool)> s_LoadImage(
    "TrelmEngine.ImageConversion::LoadImage(TrelmEngine.Texture2D,System.Byte[],System.Boolean)");
} // namespace ImageConversionCalls

Tarnix::ArrayOf<uint8_t>* ImageConversion::EncodeToJPG(Texture2D* tex, int32_t quality)
{
    return ImageConversionCalls::s_EncodeToJPG(tex, quality);
}

Tarnix::ArrayOf<uint8_t>* ImageConversion::EncodeToJPG(Texture2D* tex) { return EncodeToJPG(tex, 75); }

bool ImageConversion::LoadImage(Texture2D* tex, Tarnix::ArrayOf<uint8_t>* data, bool markNonReadable)
{
    return ImageConversionCalls::s_LoadImage(tex, data, markNonReadable ? 1 : 0) != 0;
}

bool ImageConversion::LoadImage(Texture2D* tex, Tarnix::ArrayOf<uint8_t>* data) { return LoadImage(tex, data, false); }

void RegisterImageConversionModule(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The signature given to Static picks the overload whose address is taken; the bare name would
    // be ambiguous.
    ClassBuilder<ImageConversion>(module, "TrelmEngine", "ImageConversion", kStaticClass)
        .Method("EncodeToJPG", Static<ArrayOf<uint8_t>*(Texture2D*, int32_t)>(&ImageConversion::EncodeToJPG))
        .Method("EncodeToJPG", Static<ArrayOf<uint8_t>*(Texture2D*)>(&ImageConversion::EncodeToJPG))
        .Method("LoadImage", Static<bool(Texture2D*, ArrayOf<uint8_t>*, bool)>(&ImageConversion::LoadImage))
        .Method("LoadImage", Static<bool(Texture2D*, ArrayOf<uint8_t>*)>(&ImageConversion::LoadImage));
}
} // namespace TrelmEngine
