/*
 * Encodes the first image of a texture as PNG, JPG, EXR or TGA into a byte array. EncodeTo rejects
 * compressed formats, gets a reference to the pixels and hands it to the encoder of the chosen
 * format; a failure is logged against the texture's instance ID and gives false. EncodeToJPG is a
 * front end that passes its quality as the flags.
 */
#include "Modules/ImageConversion/ImageConversion.h"

#include "Modules/ImageConversion/ImageConversionCore.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/ImageConversion/Texture2D_EncodeTo"

namespace Texture2DEncode
{
    bool IsCompressedSource(int format)
    {
        // The ranges include both ends and leave gaps: 34 counts as compressed, 35 to 40 do not.
        return (format >= 10 && format <= 12) || (format >= 24 && format <= 34) || (format >= 41 && format <= 53) || (format >= 64 && format <= 71);
    }

    const char* FormatName(int format)
    {
        switch (format)
        {
            case kTextureEncodePNG: return "PNG";
            case kTextureEncodeJPG: return "JPG";
            case kTextureEncodeEXR: return "EXR";
            case kTextureEncodeTGA: return "TGA";
            default: return "<Unknown 'TextureEncodeFormat' value>";
        }
    }
}

bool EncodeTo(Texture2D& texture, dynamic_array<uint8_t>& output, int format, int flags)
{
    using namespace Texture2DEncode;
    // A negative format is taken as ARGB8, for both the compressed and the HDR test below.
    const int textureFormat = texture.GetTextureFormat() < 0 ? kTexFormatARGB8 : texture.GetTextureFormat();
    if (IsCompressedSource(textureFormat))
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture formats.");
        return false;
    }
    ImageReference image;
    if (!texture.GetImageReference(image, 0, 0))
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Unable to retrieve image reference");
        return false;
    }
    bool encoded = false;
    switch (format)
    {
        case kTextureEncodePNG:
            // PNG and TGA share one path and differ in the writer passed in; neither looks at
            // flags.
            encoded = EncodePngOrTga(image, output, &WritePngFile);
            break;
        case kTextureEncodeJPG:
            encoded = EncodeJpg(image, output, flags);
            break;
        case kTextureEncodeEXR:
            // This returns at once, so that the general message below is not logged as well.
            if (!IsHDRTextureFormat(textureFormat))
            {
                TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Unsupported texture format - Texture2D::EncodeToEXR needs an uncompressed HDR texture format.");
                return false;
            }
            encoded = EncodeExr(image, output, flags);
            break;
        case kTextureEncodeTGA:
            encoded = EncodePngOrTga(image, output, &WriteTgaFile);
            break;
        // An unknown format leaves encoded false and is reported below under the fallback name.
        default:
            break;
    }
    if (!encoded)
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Failed to encode to %s", FormatName(format));
        return false;
    }
    return true;
}

bool EncodeToJPG(Texture2D& texture, dynamic_array<uint8_t>& output, int quality)
{
    // For JPG the flags carry the quality: 150 becomes 100 and -5 becomes 0.
    return EncodeTo(texture, output, kTextureEncodeJPG, std::clamp(quality, 0, 100));
}
