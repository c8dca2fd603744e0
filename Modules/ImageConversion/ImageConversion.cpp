#include "Modules/ImageConversion/ImageConversion.h"

#include "Modules/ImageConversion/ImageDecoder.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace ImageConversionLoad
{
    constexpr int kPlaceholderSize = 8;

    // R = red, W = white; rows in memory order.
    const char* const kPlaceholderRows[kPlaceholderSize] = {
        "WWWRRWWW",
        "WWWRRWWW",
        "WWWWWWWW",
        "WWWRRWWW",
        "WWWWRRWW",
        "WRRWWRRW",
        "WRRWWRRW",
        "WWRRRRWW",
    };

    struct Placeholder
    {
        uint8_t pixels[kPlaceholderSize * kPlaceholderSize * 3];
        Placeholder()
        {
            for (int row = 0; row < kPlaceholderSize; ++row)
                for (int x = 0; x < kPlaceholderSize; ++x)
                {
                    uint8_t* pixel = pixels + (row * kPlaceholderSize + x) * 3;
                    const bool red = kPlaceholderRows[row][x] == 'R';
                    pixel[0] = 0xFF;
                    pixel[1] = red ? 0x00 : 0xFF;
                    pixel[2] = red ? 0x00 : 0xFF;
                }
        }
    };

    // Header, texture storage at the file's size (kept when it already matches), pixels.
    bool DecodeInto(Texture2D& texture, ImageDecoder& decoder, const uint8_t* bytes, size_t count, int format)
    {
        MemoryImageSource source;
        source.data = bytes;
        source.remaining = count;
        if (!decoder.Open(&source, &MemoryImageSource::Read, count))
            return false;
        // InitTexture names sizes it refuses, before any pixel memory is taken.
        const int width = int(std::min<uint32_t>(decoder.GetWidth(), INT_MAX));
        const int height = int(std::min<uint32_t>(decoder.GetHeight(), INT_MAX));
        const bool keepMips = (texture.GetCreationFlags() & Texture2D::kMipChain) != 0 || texture.HasMipMap();
        const SharedTextureData* store = texture.GetSharedTextureData();
        const bool sameStorage = store != nullptr && store->HasData() && store->GetWidth() == width && store->GetHeight() == height
            && texture.GetTextureFormat() == format;
        if (!sameStorage && !texture.InitTexture(width, height, format, (keepMips ? Texture2D::kMipChain : 0) | Texture2D::kNoFill, 1, -1, nullptr))
            return false;
        ImageReference destination;
        if (!texture.GetImageReference(destination, 0, 0) || destination.GetWidth() != width || destination.GetHeight() != height)
            return false;
        return decoder.ReadPixels(destination.GetImageData(), destination.GetRowBytes(), true, format) && !decoder.HasError();
    }
}

const uint8_t* GetPlaceholderImage()
{
    static const ImageConversionLoad::Placeholder placeholder;
    return placeholder.pixels;
}

bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t count, bool compressHint, bool markNonReadable)
{
    using namespace ImageConversionLoad;
    // Compressing on load would need a DXT encoder; the decoded pixels are kept instead.
    (void)compressHint;
    texture.UnshareTextureData();
    bool loaded = false;
    if (bytes != nullptr && count > 0)
    {
        if (bytes[0] == 0xFF)
        {
            JpegDecoder jpeg;
            loaded = DecodeInto(texture, jpeg, bytes, count, kTexFormatRGB8);
        }
        if (!loaded && bytes[0] == 0x89)
        {
            PngDecoder png;
            loaded = DecodeInto(texture, png, bytes, count, kTexFormatARGB8);
        }
    }
    if (!loaded)
    {
        if (!texture.InitTexture(kPlaceholderSize, kPlaceholderSize, kTexFormatRGB8, 0, 1, -1, nullptr))
            return false;
        texture.UnshareTextureData();
        ImageReference image;
        if (texture.GetImageReference(image, 0, 0))
            for (int row = 0; row < kPlaceholderSize; ++row)
                std::memcpy(image.GetRowPtr(row), GetPlaceholderImage() + row * kPlaceholderSize * 3, kPlaceholderSize * 3);
    }
    if (markNonReadable)
    {
        texture.SetIsReadable(false);
        texture.SetCannotReload(true);
    }
    return loaded;
}

void UploadLoadedImage(Texture2D& texture)
{
    const int format = texture.GetTextureFormat();
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        texture.UploadWithoutMipRebuild();
    else
        texture.RebuildMipMapsAndUpload();
}
