/*
 * Makes the script textures for player photos: a real photo is encoded as PNG and decoded into a
 * new Texture2D, and where no usable photo came a square placeholder takes its place. Results are
 * script wrappers, or null when the texture could not be set up.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterTextures.h"

#include "Modules/ImageConversion/ImageConversion.h"
#include "Platform/UIKit/UIImage.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <vector>

namespace GameCenter
{
namespace
{
constexpr int kPlaceholderSide = 76;

Texture2D* NewTexture(int width, int height)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (!texture->InitTexture(width, height, kTexFormatARGB8, 0, 1, 1, nullptr))
    {
        // The object exists before its storage does, so a failed setup destroys it here and
        // callers see just the null.
        Object::DestroyObject(texture);
        return nullptr;
    }
    return texture;
}
} // namespace

ScriptingObjectPtr CreatePlaceholderUserImage()
{
    Texture2D* texture = NewTexture(kPlaceholderSide, kPlaceholderSide);
    return texture != nullptr ? Scripting::ScriptingWrapperFor(texture) : nullptr;
}

ScriptingObjectPtr TextureFromUIImage(UIImage* image)
{
    if (image == nullptr)
        return nullptr;
    // The casts cut fractions: a width of 75.5 gives 75.
    Texture2D* texture = NewTexture(static_cast<int>(image->size().width), static_cast<int>(image->size().height));
    if (texture == nullptr)
        return nullptr;
    const std::vector<uint8_t> png = UIImagePNGRepresentation(image);
    // If encoding or decoding fails, the upload is skipped and the texture is still returned, so
    // the caller gets an object either way.
    if (!png.empty() && LoadImage(*texture, png.data(), png.size(), false, false))
        UploadLoadedImage(*texture);
    return Scripting::ScriptingWrapperFor(texture);
}

ScriptingObjectPtr ImageFromPhotoResult(UIImage* photo, NSError*)
{
    // With or without an error, a photo that came is used.
    if (photo != nullptr && photo->pixelWidth() > 0 && photo->pixelHeight() > 0)
        return TextureFromUIImage(photo);
    return CreatePlaceholderUserImage();
}
} // namespace GameCenter
