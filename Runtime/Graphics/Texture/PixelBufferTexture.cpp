/*
 * Looks after one CPU pixel buffer and its device copy from creation or loading to release.
 * Derived classes supply the size rule (ComputeExpectedDataSize) and the device call
 * (UploadTexture). New pixels come in through ReplaceData, and the layout fields must describe the
 * same bytes, since mip rebuilds and uploads step through m_Data by them. FinishUpload closes an
 * upload and may free the CPU copy, after which CanReload depends on the object being on disk.
 * m_TextureUploaded tells the release paths whether a device texture has to be deleted.
 */
#include "Runtime/Graphics/Texture/PixelBufferTexture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageMipMaps.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/AsyncUploadTexture.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Texture"

namespace PixelBufferTextureDetail
{
    constexpr size_t kAlignment = 32;
}

PixelBufferTexture::~PixelBufferTexture()
{
    // Also unloads the device copy. That call is virtual, but from a destructor it runs this
    // class's version and not an override in a derived class.
    DeleteImageData();
}

void PixelBufferTexture::CleanupOnUnregister()
{
    if (m_TextureUploaded && IsGfxDeviceValid())
        GetGfxDevice().DeleteTexture(m_TexID);
    // Cleared so that the destructor, which unloads again through DeleteImageData, does not delete
    // the device texture a second time.
    m_TextureUploaded = false;
    Texture::CleanupOnUnregister();
}

void PixelBufferTexture::AwakeFromLoad(int mode)
{
    Texture::AwakeFromLoad(mode);
    // The mask gives 0 for mode 0 as well as for mode 4, so both stop here without pixels. Mode 5
    // leaves 1 and goes on to the upload.
    if ((mode & ~4) == 0 && m_Data == nullptr)
        return;
    // UploadTexture works from m_Data and is the fallback when no streamed pixels were uploaded.
    if (!UploadFromStreamData())
        UploadTexture();
}

void PixelBufferTexture::AwakeFromLoadThreaded()
{
    Texture::AwakeFromLoadThreaded();
    RequestStreamedUpload(GetMipmapCount(), true);
}

void PixelBufferTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings = TextureSettings();
}

void PixelBufferTexture::ApplySettings()
{
    // Checked before the base applies the settings, so the device gets the corrected filter.
    m_TextureSettings.ValidateFilterForGraphicsFormat(GetLinearFormat(m_Format));
    Texture::ApplySettings();
}

bool PixelBufferTexture::CanReload() const
{
    return m_Data != nullptr || IsPersistentOnDisk();
}

void PixelBufferTexture::UnloadFromGfxDevice(bool)
{
    if (m_TextureUploaded && IsGfxDeviceValid())
        GetGfxDevice().DeleteTexture(m_TexID);
    // Cleared even when the device is already gone, as there is then no texture left to delete.
    m_TextureUploaded = false;
}

void PixelBufferTexture::UploadToGfxDevice()
{
    if (!ReloadFromFile(m_Data != nullptr, m_IsReadable))
        UploadTexture();
}

bool PixelBufferTexture::ExtractImage(const ImageReference& destination, int blitMode, bool, int) const
{
    if (m_Data == nullptr)
        return false;
    const int format = GraphicsFormatToTextureFormat(m_Format);
    // No offset is added: the first slice starts at m_Data and its top level comes first. Row size
    // and format are both given as the TextureFormat, to describe the pixels alike.
    const ImageReference top(m_Width, m_Height, int(GetRowBytesForTextureFormat(m_Width, format)), format, m_Data);
    BlitImage(destination, top, ImageBlitMode(blitMode));
    return true;
}

void PixelBufferTexture::Apply(bool updateMipmaps)
{
    // The rebuild needs the CPU pixels and so has to come first: the upload frees them when the
    // texture is not readable.
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture();
}

// Can be called again without effect: the pointer is nulled and the upload flag cleared. The
// layout fields and m_SliceDataSize keep their values, so m_Data has to be tested before they are
// used to reach pixels.
void PixelBufferTexture::DeleteImageData()
{
    if (m_Data != nullptr)
        TRELM_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
    UnloadFromGfxDevice(true);
}

bool PixelBufferTexture::InitStoredLayout(int width, int height, int depth, uint32_t graphicsFormat, int mipCount)
{
    // ComputeExpectedDataSize reads the members, not arguments, so the new layout is put in place
    // to be measured. These copies bring the old one back if it is refused.
    const int32_t saved[5] = {m_Width, m_Height, m_Depth, int32_t(m_Format), m_MipCount};
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = graphicsFormat;
    m_MipCount = mipCount;
    const uint64_t size = ComputeExpectedDataSize();
    // The padding adds one block behind the pixels; m_DataSize does not include it.
    if (size == 0 || !ReplaceData(size, GetBlockSize(graphicsFormat), 0))
    {
        m_Width = saved[0];
        m_Height = saved[1];
        m_Depth = saved[2];
        m_Format = uint32_t(saved[3]);
        m_MipCount = saved[4];
        return false;
    }
    AdoptLayout(width, height, depth, graphicsFormat, mipCount, SliceSizeOf(size));
    return true;
}

void PixelBufferTexture::AdoptLayout(int width, int height, int depth, uint32_t graphicsFormat, int mipCount, uint64_t sliceSize)
{
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = graphicsFormat;
    m_ColorSpace = IsSRGBFormat(graphicsFormat) ? 1 : 0;
    m_MipCount = mipCount;
    m_SliceDataSize = sliceSize;
    // Width and height must be at least 1 here, which the callers have checked.
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
}

uint64_t PixelBufferTexture::SliceSizeOf(uint64_t size) const
{
    const int slices = GetSliceCount();
    // 1008 bytes in 12 faces give 84 each. The test for no slices also keeps an invalid depth from
    // dividing by zero.
    return GetDimension() == 3 || slices <= 0 ? 0 : size / uint64_t(slices);
}

bool PixelBufferTexture::CheckArrayFormatAndSize(const char* shownName, uint32_t graphicsFormat, int width, int height) const
{
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    if (!IsValidGraphicsFormat(graphicsFormat))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Invalid texture format (%i) for %s", int(graphicsFormat), shownName);
        return false;
    }
    if (width < 1 || width > maxSize)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "%s has out of range width (got %i max supported %i)", shownName, width, maxSize);
        return false;
    }
    if (height < 1 || height > maxSize)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "%s has out of range height (got %i max supported %i)", shownName, height, maxSize);
        return false;
    }
    return true;
}

bool PixelBufferTexture::CanRebuildMips(const char* compressedError) const
{
    // RebuildSliceMips reads m_Data without a test of its own and relies on this one.
    if (m_MipCount == 1 || m_Data == nullptr)
        return false;
    if (IsCompressedFormat(m_Format))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "%s", compressedError);
        return false;
    }
    return true;
}

void PixelBufferTexture::FillStreamedUploadRequest(AsyncTextureUploadRequest& request, uint64_t uncompressedSize)
{
    request.format = GraphicsFormatToTextureFormat(m_Format);
    request.path = m_StreamData.path;
    request.fileOffset = m_StreamData.offset;
    request.width = m_Width;
    request.height = m_Height;
    request.depth = GetSliceCount();
    // The size of crunched data does not follow from width, height and mips, so the byte count of
    // the stream is used for it.
    request.imageSize = IsCrunchTextureFormat(request.format) ? m_StreamData.size : uncompressedSize;
    // Added to the flags already in the request, not put in their place.
    if (HasMipMap())
        request.flags |= kAsyncTextureHasMips;
    // Set as soon as the request is filled, so an unload or clean-up from here on deletes the
    // device texture.
    m_TextureUploaded = true;
}

bool PixelBufferTexture::ReplaceData(uint64_t size, uint64_t padding, uint8_t fill)
{
    // Where size_t has 32 bits, the casts below would cut a larger sum down to a buffer that is
    // too small.
    if (size + padding > SIZE_MAX)
        return false;
    uint8_t* data = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemTexture, size_t(size + padding), PixelBufferTextureDetail::kAlignment));
    if (data == nullptr)
        return false;
    std::memset(data, fill, size_t(size + padding));
    // The old buffer goes only once the new one exists and is filled, so a failed allocation
    // changes nothing. Both are held for a moment, which adds up for large textures. The device
    // copy goes with the old pixels.
    DeleteImageData();
    m_Data = data;
    m_DataSize = size;
    return true;
}

void PixelBufferTexture::FinishUpload()
{
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    GetGfxDevice().SetTextureName(m_TexID, GetName());
    m_TextureUploaded = true;
    // A texture that is not readable has m_Data null from here on while its layout fields stay, so
    // a later UploadTexture has to cope with missing pixels.
    if (!m_IsReadable && m_Data != nullptr)
    {
        TRELM_FREE(kMemTexture, m_Data);
        m_Data = nullptr;
        m_DataSize = 0;
    }
}

void PixelBufferTexture::RebuildSliceMips(int count, int width, int height)
{
    const int format = GraphicsFormatToTextureFormat(m_Format);
    const int fullChain = std::max(1, ComputeMipCount(width, height, 1, m_Format));
    const uint64_t keptSize = ComputeMipChainSizeBlocks(width, height, m_Format, m_MipCount);
    // The image routine fills the whole chain: a shorter one is built aside and copied back.
    dynamic_array<uint8_t> chain(kMemTempAlloc);
    // Size 8 x 8 with 2 levels kept has a full chain of 4. At 4 bytes a texel the side buffer
    // takes 256 + 64 + 16 + 4 = 340 bytes, of which 320 are copied back.
    if (m_MipCount < fullChain)
        chain.resize_uninitialized(size_t(ComputeMipChainSizeBlocks(width, height, m_Format, fullChain)));
    for (int slice = 0; slice < count; ++slice)
    {
        uint8_t* pixels = m_Data + uint64_t(slice) * m_SliceDataSize;
        // An empty side buffer means the texture keeps the full chain, which can be built in
        // place.
        if (chain.empty())
        {
            CreateMipMaps(pixels, width, height, 1, format);
            continue;
        }
        // Just the top level goes in; the levels below it are generated from it.
        std::memcpy(chain.data(), pixels, size_t(ComputeMipChainSizeBlocks(width, height, m_Format, 1)));
        CreateMipMaps(chain.data(), width, height, 1, format);
        // Stops at the levels the texture keeps. Copying the full chain would run into the next
        // slice, or past the buffer after the last one.
        std::memcpy(pixels, chain.data(), size_t(keptSize));
    }
}

void PixelBufferTexture::FixFormatAfterRead(bool storedAsTextureFormat)
{
    m_ColorSpace = m_ColorSpace > 0 ? 1 : 0;
    if (storedAsTextureFormat)
    {
        const int textureFormat = int(m_Format);
        GraphicsFormat format = ::GetGraphicsFormat(textureFormat, m_ColorSpace == 1);
        // Not each TextureFormat has an sRGB counterpart; one without it falls back to its linear
        // format.
        if (format == kFormatNone)
            format = ::GetGraphicsFormat(textureFormat, false);
        m_Format = uint32_t(format);
    }
    // An unknown format is left as it was read, for ComputeExpectedDataSize to judge.
    if (!IsValidGraphicsFormat(m_Format))
        return;
    // m_ColorSpace itself is not changed: a texture stored with 1 gets the linear format in a
    // gamma project but is still written back with 1.
    const bool srgb = GetActiveColorSpace() == ColorSpace::Linear && m_ColorSpace == 1;
    m_Format = uint32_t(srgb ? GetSRGBFormat(m_Format) : GetLinearFormat(m_Format));
}

template<class TransferFunction>
void PixelBufferTexture::TransferPixelData(TransferFunction& transfer, uint32_t storedDataSize)
{
    uint32_t count = 0;
    if constexpr (TransferFunction::kIsWriting)
    {
        // Without CPU pixels the block is written with a count of 0, and the stream info after it
        // tells where the pixels are.
        count = m_Data != nullptr ? uint32_t(m_DataSize) : 0;
        transfer.TransferTypelessCount(&count, "image data", 1);
        transfer.TransferTypelessBytes(count, m_Data, 1);
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        transfer.TransferTypelessCount(&count, "image data", 1);
        DeleteImageData();
        // Uses the sizes, format and mip count read before this point, so the callers must have
        // set them all.
        const uint64_t expected = ComputeExpectedDataSize();
        CachedReader& reader = transfer.GetCachedReader();
        // The comparison keeps the unsigned subtraction from wrapping when the position is at or
        // past the end.
        const uint64_t left = reader.GetRangeEnd() > reader.GetPosition() ? reader.GetRangeEnd() - reader.GetPosition() : 0;
        // Uploads, copies and pixel reads take the layout's sizes: bytes that are not exactly
        // what it describes are refused before anything is allocated.
        const bool sound = expected != 0 && storedDataSize == expected && (count == 0 || count == expected) && count <= left && !reader.HasFailed();
        const bool keep = sound && count != 0;
        if (keep && ReplaceData(count, GetBlockSize(m_Format), 0))
            transfer.TransferTypelessBytes(count, m_Data, 1);
        else
            transfer.TransferTypelessBytes(uint32_t(std::min<uint64_t>(count, left)), nullptr, 1);
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
        const bool streamed = !m_StreamData.path.empty();
        const bool streamSound = sound && count == 0 && uint64_t(m_StreamData.size) == expected;
        // A count of 0 without a stream path is no error: the texture just loads without pixels.
        if ((count != 0 && !keep) || (streamed && !streamSound))
        {
            TRELM_ERROR_OBJECT(GetInstanceID(),
                "%s '%s': the stored image data (%u bytes, %u streamed, %u recorded) does not match its layout (%dx%dx%d, format %u, %d mips: %llu bytes); "
                "the pixels are not loaded",
                GetKindName(), GetName(), count, m_StreamData.size, storedDataSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount,
                static_cast<unsigned long long>(expected));
            DeleteImageData();
            m_StreamData = StreamingInfo();
        }
        else if (streamed && !StreamFitsItsFile(m_StreamData, GetKindName(), GetName(), GetInstanceID()))
            m_StreamData = StreamingInfo();
        if (m_Data == nullptr)
            m_DataSize = 0;
        m_TexelSizeX = m_Width > 0 ? 1.0f / float(m_Width) : 1.0f;
        m_TexelSizeY = m_Height > 0 ? 1.0f / float(m_Height) : 1.0f;
    }
    else
    {
        // Transfers that neither read nor write values still visit the same fields in the same
        // order, with no pixel memory handed over.
        transfer.TransferTypelessCount(&count, "image data", 1);
        transfer.TransferTypelessBytes(count, nullptr, 1);
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
    }
}

template<class TransferFunction>
void PixelBufferTexture::TransferDataSizeAndPixels(TransferFunction& transfer, int32_t storedFormat, bool storedAsTextureFormat)
{
    uint32_t dataSize = GetStoredDataSize();
    transfer.Transfer(dataSize, "m_DataSize", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        // Has to precede TransferPixelData, which computes the expected size from m_Format.
        m_Format = uint32_t(storedFormat);
        FixFormatAfterRead(storedAsTextureFormat);
        // Taken from the stored size before it is checked; TransferPixelData then keeps pixels
        // only if that size equals the expected one.
        m_SliceDataSize = SliceSizeOf(dataSize);
    }
    else
        m_ColorSpace = m_ColorSpace > 0 ? 1 : 0;
    TransferPixelData(transfer, dataSize);
}

// The template body is in this file, so each transfer type that derived classes use elsewhere
// needs an instantiation here to link.
template void PixelBufferTexture::TransferDataSizeAndPixels<BinaryStreamWrite>(BinaryStreamWrite&, int32_t, bool);
template void PixelBufferTexture::TransferDataSizeAndPixels<BinaryStreamRead>(BinaryStreamRead&, int32_t, bool);
template void PixelBufferTexture::TransferDataSizeAndPixels<PPtrRemapper>(PPtrRemapper&, int32_t, bool);
template void PixelBufferTexture::TransferDataSizeAndPixels<TypeTreeBuilder>(TypeTreeBuilder&, int32_t, bool);
template void PixelBufferTexture::TransferDataSizeAndPixels<SafeBinaryRead>(SafeBinaryRead&, int32_t, bool);
