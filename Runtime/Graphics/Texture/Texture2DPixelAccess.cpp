/*
 * Reads and writes the texels of a Texture2D's CPU copy, copies render target pixels into it, and
 * builds textures from a function called per texel. Most functions first establish that data,
 * image and level exist, then find the level's bytes inside the store. Reads use the store in
 * place; writes of colours go through Texture2D::GetImageReference, which makes a shared store the
 * texture's own first. Apart from CreateFilledTexture nothing here calls for an upload, so changes
 * stay in the CPU copy until the caller uploads them. The attenuation writers at the end are fill
 * functions for CreateFilledTexture.
 */
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImagePixel.h"
#include "Runtime/Graphics/Image/ImagePixelAccess.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/ImageSize.h"
#include "Runtime/Graphics/Image/NativeTextureDecoder.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/FloatConversion.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Texture2D"

namespace Texture2DPixels
{
    // The usage bit of reading pixels back in the device's format capabilities.
    constexpr uint32_t kUsageReadPixels = 1u << 8;
    constexpr uint32_t kCreatedHideFlags = 125;

    // Callers pass their own __LINE__, so the log names the check that failed and not this helper.
    void Error(const Texture2D& texture, int line, const char* message)
    {
        TRELM_ERROR_AT_LINE(line, texture.GetInstanceID(), "%s", message);
    }

    // A texture without storage has format -1; the lookups get 5 in its place, so no negative
    // number reaches them.
    int FormatOrDefault(int format) { return format < 0 ? 5 : format; }

    // Each level halves the side, rounding down but never below 1: 20 gives 20, 10, 5, 2, 1, 1. A
    // negative or very large mip would make the shift undefined, so callers check it against the
    // level count first.
    int LevelSize(int size, int mip) { return std::max(1, size >> mip); }

    bool IsClamp(int wrap) { return wrap == TextureSettings::kWrapClamp; }

    // With an image count of 0 every index is refused, 0 included.
    bool ValidImage(const Texture2D& texture, int imageIndex) { return imageIndex >= 0 && imageIndex < texture.GetImageCount(); }

    // The level's bytes inside the store (any format, blocks included); null when outside it.
    const uint8_t* LevelData(const SharedTextureData& store, int imageIndex, int mip, uint64_t& size)
    {
        const int format = store.GetFormat();
        // Whole images come first and the levels follow inside each. Level 1 of image 0 in an 8x8
        // store of 4-byte texels starts at byte 256 and takes 4 x 4 x 4 = 64 bytes.
        const uint64_t offset = uint64_t(imageIndex) * store.GetImageSize()
            + SharedTextureData::GetMipOffset(store.GetWidth(), store.GetHeight(), format, mip);
        size = CalculateImageSize(LevelSize(store.GetWidth(), mip), LevelSize(store.GetHeight(), mip), format);
        // The offset is tested first so that the subtraction cannot wrap, and comparing against
        // the remainder avoids a sum that could overflow.
        if (offset > store.GetDataSize() || size > store.GetDataSize() - offset)
            return nullptr;
        return store.GetData() + offset;
    }

    // Shared by the float and 32-bit rectangle reads.
    template<class Color, class Reader>
    bool ReadRect(Texture2D& texture, int x, int y, int width, int height, int mip, Color* colors, int imageIndex, Reader read)
    {
        // An empty rectangle succeeds before anything else is checked, so it gives true, with no
        // error, even for a texture without data.
        if (width == 0 || height == 0)
            return true;
        if (!CheckPixelAccess(texture))
            return false;
        if (mip < 0 || mip >= texture.GetMipmapCount())
        {
            Error(texture, __LINE__, "Invalid mip level");
            return false;
        }
        if (!ValidImage(texture, imageIndex))
        {
            TRELM_ERROR_OBJECT(texture.GetInstanceID(),
                "GetPixels called on an undefined image (valid values are 0 - %d", texture.GetImageCount() - 1);
            return false;
        }
        // CheckPixelAccess has shown that the store exists, so it can be dereferenced. It is only
        // read, so a store shared with other textures needs no copy.
        const SharedTextureData& store = *texture.GetSharedTextureData();
        uint64_t size = 0;
        const uint8_t* data = LevelData(store, imageIndex, mip, size);
        if (data == nullptr)
            return false;
        // The rectangle is passed on as given, together with the size of the level; no clipping
        // happens here.
        return read(data, LevelSize(store.GetWidth(), mip), LevelSize(store.GetHeight(), mip), store.GetFormat(), x, y, width, height, colors);
    }
}

// True only when the texture has a store with data and neither side is zero. Callers rely on this
// to dereference the store without a test of their own. Each refusal logs one error, so callers
// return without logging again.
bool CheckPixelAccess(Texture2D& texture)
{
    using namespace Texture2DPixels;
    const SharedTextureData* store = texture.GetSharedTextureData();
    if (store != nullptr && store->HasData())
    {
        if (store->GetWidth() != 0 && store->GetHeight() != 0)
            return true;
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Texture '%s' is degenerate (dimensions %dx%d)",
            texture.GetName(), store->GetWidth(), store->GetHeight());
        return false;
    }
    // Readability only selects the message; the result is false either way.
    if (texture.IsReadable())
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Texture '%s' has no data", texture.GetName());
    else
        TRELM_ERROR_OBJECT(texture.GetInstanceID(),
            "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the "
            "Texture Import Settings.",
            texture.GetName());
    return false;
}

// Writes one texel of level 0. The lower levels keep their old contents until the mips are
// rebuilt, and the device sees the change only after an upload.
void SetPixel(Texture2D& texture, int imageIndex, int x, int y, const ColorRGBAf& color)
{
    using namespace Texture2DPixels;
    if (!CheckPixelAccess(texture))
        return;
    if (!ValidImage(texture, imageIndex))
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(),
            "SetPixel called on an undefined image (valid values are 0 - %d", texture.GetImageCount() - 1);
        return;
    }
    ImageReference image;
    if (texture.GetImageReference(image, imageIndex, 0))
    {
        const TextureSettings& settings = texture.GetSettings();
        // The coordinates are not checked here; the wrap mode of each axis goes along, so one axis
        // can clamp while the other does not.
        SetImagePixel(image, x, y, IsClamp(settings.m_WrapU), IsClamp(settings.m_WrapV), color);
    }
    else if (SharedTextureData::IsBlockCompressed(FormatOrDefault(texture.GetTextureFormat())))
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Unsupported TextureFormat(%d) for SetPixel operations.",
            texture.GetTextureFormat());
    else
        Error(texture, __LINE__, "Unable to retrieve image reference");
    texture.IncrementUpdateCount();
}

void SetPixels(Texture2D& texture, int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mip, int imageIndex)
{
    using namespace Texture2DPixels;
    // An empty rectangle returns before the access check, so it logs nothing even when the texture
    // has no data.
    if (width == 0 || height == 0 || !CheckPixelAccess(texture))
        return;
    if (mip < 0 || mip >= texture.GetMipmapCount())
    {
        Error(texture, __LINE__, "Invalid mip level");
        return;
    }
    if (!ValidImage(texture, imageIndex))
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(),
            "SetPixels called on an undefined image (valid values are 0 - %d", texture.GetImageCount() - 1);
        return;
    }
    // Unshared first (unlike writing into the current store), so that textures sharing the
    // store keep their pixels; block formats have no reference and the writer refuses them.
    ImageReference level;
    if (texture.GetImageReference(level, imageIndex, mip))
    {
        SetImagePixels(level.GetImageData(), level.GetWidth(), level.GetHeight(), level.GetFormat(), x, y, width, height, colorCount, colors);
        return;
    }
    // Data, level and image were checked above, so a missing reference means pixels that cannot be
    // addressed one by one; the store is known to exist.
    LogUnsupportedSetPixelFormat(texture.GetSharedTextureData()->GetFormat());
}

// Samples level 0 only and answers opaque white whenever it cannot read, so a caller cannot tell a
// refusal from a white texel by the result.
ColorRGBAf GetPixelBilinear(Texture2D& texture, int imageIndex, float u, float v)
{
    using namespace Texture2DPixels;
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckPixelAccess(texture))
        return white;
    if (!ValidImage(texture, imageIndex))
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(),
            "GetPixelBilinear called on an undefined image (valid values are 0 - %d", texture.GetImageCount() - 1);
        return white;
    }
    const SharedTextureData& store = *texture.GetSharedTextureData();
    uint64_t size = 0;
    const uint8_t* data = LevelData(store, imageIndex, 0, size);
    if (data == nullptr)
        return white;
    const TextureSettings& settings = texture.GetSettings();
    // The coordinates are passed on unclamped, with one clamp flag per axis from the texture's
    // wrap settings.
    return GetImagePixelBilinear(data, store.GetWidth(), store.GetHeight(), store.GetFormat(), IsClamp(settings.m_WrapU), IsClamp(settings.m_WrapV), u, v);
}

bool GetPixels(Texture2D& texture, int x, int y, int width, int height, int mip, ColorRGBAf* colors, int imageIndex)
{
    // Goes through the same checks as GetPixels32Rect; only the colour type and the reader passed
    // in differ.
    return Texture2DPixels::ReadRect(texture, x, y, width, height, mip, colors, imageIndex, GetImagePixels);
}

bool GetPixels32Rect(Texture2D& texture, int x, int y, int width, int height, int mip, ColorRGBA32* colors, int imageIndex)
{
    return Texture2DPixels::ReadRect(texture, x, y, width, height, mip, colors, imageIndex, GetImagePixels32);
}

// Reads one whole level of image 0 as RGBA32, by one of two routes: pixels that can be addressed
// are converted by a blit, and block-compressed ones are decoded. Missing data and a bad level
// give false without an error; a zero-sized image and a short buffer are logged.
bool GetPixels32(Texture2D& texture, int mip, ColorRGBA32* colors, int length)
{
    using namespace Texture2DPixels;
    SharedTextureData* store = texture.GetSharedTextureData();
    if (store == nullptr || !store->HasData())
        return false;
    if (store->GetWidth() == 0 || store->GetHeight() == 0)
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "GetPixels32 called on a degenerate image (dimensions %dx%d)",
            store->GetWidth(), store->GetHeight());
        return false;
    }
    if (mip < 0 || mip >= store->GetMipCount())
        return false;
    const int format = store->GetFormat();
    const int width = LevelSize(store->GetWidth(), mip);
    const int height = LevelSize(store->GetHeight(), mip);
    ImageReference level;
    // The reference is asked of the store and not of the texture, because the texture's own
    // function would first copy a shared store, which a read does not need.
    if (store->GetImageReference(level, 0, mip))
    {
        // A longer buffer is accepted and its tail left alone: a 16x8 level needs 128 colours. A
        // negative length is refused separately.
        if (length < 0 || int64_t(length) < int64_t(width) * height)
        {
            TRELM_ERROR_OBJECT(texture.GetInstanceID(),
                "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", length, width, height);
            return false;
        }
        BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA8, colors), level, kImageBlitCopy);
        return true;
    }
    // Crunch data needs the Crunch kit, which this build does not have: nothing to decode.
    if (!SharedTextureData::IsBlockCompressed(format) || IsCrunchTextureFormat(format) || (texture.GetCreationFlags() & Texture2D::kCrunched) != 0)
        return false;
    // Blocks are decoded whole, so a level smaller than the format's minimum comes out at the
    // minimum. With a minimum of 4, a 2x1 level is written as 4x4 and needs room for 16 colours,
    // not 2.
    const int minimum = GetTextureFormatMinimumSize(format);
    const int outWidth = std::max(width, minimum);
    const int outHeight = std::max(height, minimum);
    if (length < 0 || int64_t(length) < int64_t(outWidth) * outHeight)
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(),
            "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", length, outWidth, outHeight);
        return false;
    }
    uint64_t size = 0;
    const uint8_t* data = LevelData(*store, 0, mip, size);
    if (data == nullptr)
        return false;
    // Sizes that are multiples of the minimum decode straight into the caller's buffer, with no
    // copy in between.
    if (outWidth % minimum == 0 && outHeight % minimum == 0)
        return DecodeNativeTexture(format, kTexFormatRGBA8, width, height, data, size, outWidth, outHeight, reinterpret_cast<uint8_t*>(colors));
    // Otherwise the size is rounded up to whole blocks: with a minimum of 4, a 10x6 level is
    // decoded into a temporary 12x8 image and then copied to the caller's rows of 10. Decoding in
    // place would need 96 colours, where only 60 were asked for.
    const int paddedWidth = (outWidth + minimum - 1) / minimum * minimum;
    const int paddedHeight = (outHeight + minimum - 1) / minimum * minimum;
    Image padded(paddedWidth, paddedHeight, kTexFormatRGBA8, kMemTempAlloc);
    if (!DecodeNativeTexture(format, kTexFormatRGBA8, width, height, data, size, paddedWidth, paddedHeight, padded.GetImageData()))
        return false;
    BlitImage(ImageReference(outWidth, outHeight, outWidth * 4, kTexFormatRGBA8, colors), padded, kImageBlitCopy);
    return true;
}

// Replaces one whole level of image 0. There is no separate access check, because
// GetImageReference already fails without a CPU copy.
void SetPixels32(Texture2D& texture, int mip, const ColorRGBA32* colors, int count)
{
    using namespace Texture2DPixels;
    const int format = texture.GetTextureFormat();
    switch (format)
    {
        // Other formats are refused here, before GetImageReference could copy a shared store for
        // nothing.
        case 1: case 3: case 4: case 5: case 8: case 14: case 63:
            break;
        default:
        {
            const GraphicsFormat graphicsFormat = GetGraphicsFormat(FormatOrDefault(format), texture.GetActiveTextureColorSpace() != 0);
            TRELM_ERROR_OBJECT(texture.GetInstanceID(),
                "SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on GraphicsFormat %s (%d)",
                GetFormatString(graphicsFormat).c_str(), int(graphicsFormat));
            return;
        }
    }
    ImageReference level;
    if (!texture.GetImageReference(level, 0, mip))
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Invalid texture format (%d) for Texture2D::SetPixels32", format);
        return;
    }
    // The count must match exactly, unlike in GetPixels32: a 4x4 level takes 16 colours, and both
    // 15 and 17 are refused.
    if (int64_t(count) != int64_t(level.GetWidth()) * level.GetHeight() || colors == nullptr)
    {
        Error(texture, __LINE__, "SetPixels32 called with invalid number of pixels in the array");
        return;
    }
    // The const_cast serves only to build the reference; the colours are the source of the blit
    // and are not written.
    BlitImage(level, ImageReference(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA8, const_cast<ColorRGBA32*>(colors)),
        kImageBlitCopy);
}

void ReadPixels(Texture2D& texture, int imageIndex, int sourceX, int sourceY, int width, int height, int destinationX, int destinationY, uint32_t flags)
{
    using namespace Texture2DPixels;
    // Only the corner has to lie inside the texture; a rectangle reaching past the far edges is
    // cut down further on.
    if (destinationX < 0 || destinationY < 0 || destinationX >= texture.GetDataWidth() || destinationY >= texture.GetDataHeight())
    {
        Error(texture, __LINE__, "Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Negative read pixels rectangle %s",
            width < 0 ? "width" : "height");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // This is only logged; the read continues.
    if (!device.IsInsideFrame() && device.IsActiveRenderTargetBackBuffer())
        Error(texture, __LINE__, "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    if (!ValidImage(texture, imageIndex))
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(), "ReadPixels called on undefined image %d (valid values are 0 - %d",
            imageIndex, texture.GetImageCount() - 1);
        return;
    }
    const int format = FormatOrDefault(texture.GetTextureFormat());
    const GraphicsFormat graphicsFormat = GetGraphicsFormat(format, texture.GetActiveTextureColorSpace() != 0);
    if (!GetGraphicsCaps().IsFormatSupported(graphicsFormat, kUsageReadPixels))
    {
        TRELM_ERROR_OBJECT(texture.GetInstanceID(),
            "Texture2D: Unsupported texture format for ReadPixels (%s, %d). Use SystemInfo.IsFormatSupported(format, FormatUsage.ReadPixels) to "
            "check supported formats",
            GetFormatString(graphicsFormat).c_str(), format);
        return;
    }
    ImageReference image;
    // Taken after the format check, so an unsupported format does not cause a copy of a shared
    // store. Only level 0 is filled.
    if (!texture.GetImageReference(image, imageIndex, 0))
    {
        Error(texture, __LINE__, "Unable to retrieve image reference");
        return;
    }
    // A start before the source edge shortens the rectangle by the same amount: sourceX -3 with
    // width 10 becomes 0 with width 7.
    if (sourceX < 0)
    {
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0)
    {
        height += sourceY;
        sourceY = 0;
    }
    // Cuts the rectangle at the texture's far edges: with a width of 64 and destinationX 60 at
    // most 4 columns remain. The difference is positive because the corner was checked at the top.
    width = std::min(width, texture.GetDataWidth() - destinationX);
    height = std::min(height, texture.GetDataHeight() - destinationY);
    // The cuts can use up the rectangle, as sourceX -10 with width 8 leaves -2; the device is not
    // called then.
    if (width <= 0 || height <= 0)
        return;
    device.ReadPixels(&image, sourceX, sourceY, width, height, destinationX, destinationY);
    // Only the rectangle just read is turned over; the rest of the image keeps its rows.
    if ((flags & kReadPixelsFlipMask) != 0)
        FlipImageY(ClipImage(image, destinationX, destinationY, width, height));
    // Rebuilding has to follow the flip, or the lower levels would be made from upside-down rows.
    // It is skipped for a texture that has no mips and was not created for them.
    if ((flags & kReadPixelsRebuildMipsMask) != 0 && ((texture.GetCreationFlags() & Texture2D::kMipChain) != 0 || texture.HasMipMap()))
        texture.RebuildMipMap();
}

// Creates a texture, lets the writer fill level 0 one texel at a time, row by row from y 0, and
// uploads it. A null name leaves the texture unnamed, and a null writer leaves the pixels as
// InitTexture made them.
Texture2D* CreateFilledTexture(const char* name, int width, int height, uint32_t graphicsFormat, TexelWriter writer, bool mipFlag)
{
    using namespace Texture2DPixels;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetHideFlags(kCreatedHideFlags);
    // The mip count of -1 leaves the choice to the flag: the full chain with kMipChain, one level
    // without.
    texture->InitTextureFromGraphicsFormat(width, height, graphicsFormat, mipFlag ? Texture2D::kMipChain : 0, 1, -1, nullptr);
    if (name != nullptr)
        texture->SetName(name);
    texture->GetSettingsForWriting().m_Aniso = 0;
    // Has to come before the store is fetched: GetData gives the bytes themselves, and the writer
    // would otherwise change every texture sharing them.
    texture->UnshareTextureData();
    SharedTextureData* store = texture->GetSharedTextureData();
    if (store != nullptr && store->HasData() && writer != nullptr)
    {
        const int bytesPerPixel = GetBytesPerPixelForTextureFormat(store->GetFormat());
        uint8_t* pixel = store->GetData();
        const uint64_t needed = uint64_t(width) * height * bytesPerPixel;
        // The pointer moves on by one texel per call with no gap between rows, so this test is
        // what keeps it inside the store. A 256x4 texture of 2-byte texels needs 2048 bytes.
        // Formats without a per-pixel byte size are not filled.
        if (bytesPerPixel > 0 && needed <= store->GetDataSize())
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x, pixel += bytesPerPixel)
                    writer(texture, pixel, x, y, width, height);
    }
    // The writer filled level 0 only, so a mip chain has to be rebuilt from it before the upload.
    if (mipFlag)
        texture->RebuildMipMapsAndUpload();
    else
        texture->UploadWithoutMipRebuild();
    return texture;
}

// Falls from 1 at x = 0 as 1 / (1 + 25x), and from 0.64 on is also faded linearly to reach 0 at 1.
// At 0.64 the fade factor is still 1, so there is no step: the value is 1 / 17, about 0.059. At
// 0.82 it is 1 / 21.5 times 0.5, about 0.023.
float LightAttenuation(float x)
{
    if (x > 1.0f)
        return 0.0f;
    float value = 1.0f / (1.0f + 25.0f * x);
    if (x >= 0.64f)
        value *= 1.0f - (x - 0.64f) / 0.36f;
    return value;
}

namespace Texture2DPixels
{
    // The last column is forced to 0 because x / width never reaches 1. At width 256, column 255
    // would otherwise give about 0.0004, which is 27 in 16 bits, and clamped sampling would carry
    // that remainder on past the end.
    float RampValue(int x, int width) { return x == width - 1 ? 0.0f : LightAttenuation(float(x) / float(width)); }
}

void WriteAttenuation16(Texture2D*, void* pixel, int x, int, int width, int)
{
    // Adding 0.5 before the cast rounds to the nearest step. The largest value, 65535.5, is cut to
    // 65535, so the cast cannot overflow.
    const uint16_t value = uint16_t(Texture2DPixels::RampValue(x, width) * 65535.0f + 0.5f);
    // Copied as bytes because the pixel pointer is untyped and comes from a byte buffer. The texel
    // must be at least 2 bytes wide, or the write reaches into the next one.
    std::memcpy(pixel, &value, sizeof(value));
}

void WriteAttenuation8(Texture2D*, void* pixel, int x, int, int width, int)
{
    *static_cast<uint8_t*>(pixel) = uint8_t(Texture2DPixels::RampValue(x, width) * 255.0f + 0.5f);
}

void WriteAttenuationHalf(Texture2D*, void* pixel, int x, int, int width, int)
{
    // A half float holds the fraction itself, so there is no scaling and no 0.5 to add.
    const uint16_t value = FloatToHalf(Texture2DPixels::RampValue(x, width));
    std::memcpy(pixel, &value, sizeof(value));
}

void WriteAttenuationHalfRGBA(Texture2D*, void* pixel, int x, int, int width, int)
{
    const uint16_t value = FloatToHalf(Texture2DPixels::RampValue(x, width));
    // The same value goes to all four channels, so a shader may read any of them. The texel must
    // be 8 bytes wide: in a narrower format each write would run over the following texels, and
    // past the store at the last one.
    const uint16_t values[4] = { value, value, value, value };
    std::memcpy(pixel, values, sizeof(values));
}
