#include "Modules/ImageConversion/ImageConversion.h"

#include "Modules/ImageConversion/ImageConversionCore.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

namespace Texture2DEncode
{
    const char kSource[] = "Modules/ImageConversion/Texture2D_EncodeTo";

    bool IsCompressedSource(int format)
    {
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
    const int textureFormat = texture.GetTextureFormat() < 0 ? kTexFormatARGB8 : texture.GetTextureFormat();
    if (IsCompressedSource(textureFormat))
    {
        DebugStringToFile("Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture formats.", kSource, __LINE__,
            LogMode::kError, texture.GetInstanceID());
        return false;
    }
    ImageReference image;
    if (!texture.GetImageReference(image, 0, 0))
    {
        DebugStringToFile("Unable to retrieve image reference", kSource, __LINE__, LogMode::kError, texture.GetInstanceID());
        return false;
    }
    bool encoded = false;
    switch (format)
    {
        case kTextureEncodePNG:
            encoded = EncodePngOrTga(image, output, &WritePngFile);
            break;
        case kTextureEncodeJPG:
            encoded = EncodeJpg(image, output, flags);
            break;
        case kTextureEncodeEXR:
            if (!IsHDRTextureFormat(textureFormat))
            {
                DebugStringToFile("Unsupported texture format - Texture2D::EncodeToEXR needs an uncompressed HDR texture format.", kSource, __LINE__,
                    LogMode::kError, texture.GetInstanceID());
                return false;
            }
            encoded = EncodeExr(image, output, flags);
            break;
        case kTextureEncodeTGA:
            encoded = EncodePngOrTga(image, output, &WriteTgaFile);
            break;
        default:
            break;
    }
    if (!encoded)
    {
        DebugStringToFileFormat(kSource, __LINE__, LogMode::kError, texture.GetInstanceID(), "Failed to encode to %s", FormatName(format));
        return false;
    }
    return true;
}

bool EncodeToJPG(Texture2D& texture, dynamic_array<uint8_t>& output, int quality)
{
    return EncodeTo(texture, output, kTextureEncodeJPG, std::clamp(quality, 0, 100));
}
