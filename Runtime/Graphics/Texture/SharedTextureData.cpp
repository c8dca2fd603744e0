/*
 * Holds a texture's pixels on the CPU as one buffer of equally sized images laid end to end, each
 * with its own mip chain. New stores start empty and receive their layout first, then their bytes.
 * Readers find a level at image index times image size plus the level's offset, and check that it
 * fits the buffer before using it. The image size is the caller's figure while level offsets are
 * worked out from width, height and format, so the two must agree. Stores are shared by reference
 * count and freed on the last release.
 */
#include "Runtime/Graphics/Texture/SharedTextureData.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/NativeTextureDecoder.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr uint8_t kFillByte = 0xCD;
}

SharedTextureData::SharedTextureData(MemLabelId label)
    : m_Label(label)
    , m_Data(label)
{
}

SharedTextureData* SharedTextureData::CreateEmpty(MemLabelId label)
{
    return TRELM_NEW(SharedTextureData, label)(label);
}

SharedTextureData* SharedTextureData::Create(MemLabelId label, int width, int height, int format, uint64_t imageSize, int imageCount, int mipCount, uint16_t options)
{
    SharedTextureData* store = CreateEmpty(label);
    if (store == nullptr)
        return nullptr;
    store->m_Width = width;
    store->m_Height = height;
    store->m_Format = format;
    store->m_ImageSize = imageSize;
    store->m_ImageCount = imageCount;
    store->m_MipCount = mipCount;
    // The high byte of options asks for a buffer and the low byte for the fill, so 0x0101
    // allocates and fills, 0x0100 leaves the bytes uninitialized, and 0x0001 does nothing.
    if ((options >> 8) != 0)
    {
        // One pixel is added after the images: a single 16-byte RGBA32 image gets 20 bytes. Block
        // formats add nothing, and a negative count is taken as zero.
        const uint64_t size = imageSize * uint64_t(std::max(imageCount, 0)) + uint64_t(GetExtraPixelBytes(format));
        store->m_Data.resize_uninitialized(size_t(size));
        if ((options & 0xFF) != 0 && !store->m_Data.empty())
            std::memset(store->m_Data.data(), kFillByte, store->m_Data.size());
    }
    return store;
}

SharedTextureData* SharedTextureData::CreateView(MemLabelId label, uint8_t* data, uint64_t size, int width, int height, int format, uint64_t imageSize, int imageCount, int mipCount)
{
    SharedTextureData* store = Create(label, width, height, format, imageSize, imageCount, mipCount, 0);
    // With null data or size zero the store keeps its layout but has no bytes, and the readers
    // below then return false.
    if (store != nullptr && data != nullptr && size != 0)
        store->m_Data.assign_external(data, data + size);
    return store;
}

SharedTextureData* SharedTextureData::Clone(MemLabelId label) const
{
    SharedTextureData* copy = CreateEmpty(label);
    if (copy == nullptr)
        return nullptr;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_Format = m_Format;
    copy->m_ImageSize = m_ImageSize;
    copy->m_ImageCount = m_ImageCount;
    copy->m_MipCount = m_MipCount;
    copy->m_Data.resize_uninitialized(m_Data.size());
    if (!m_Data.empty())
        std::memcpy(copy->m_Data.data(), m_Data.data(), m_Data.size());
    return copy;
}

void SharedTextureData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last owner.
    if (m_RefCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    // Pairs with the release decrements, so writes made by other owners are visible before the
    // store is destroyed.
    std::atomic_thread_fence(std::memory_order_acquire);
    TRELM_DELETE(this, m_Label);
}

bool SharedTextureData::HasSameLayout(const SharedTextureData& other) const
{
    return m_Width == other.m_Width && m_Height == other.m_Height && m_Format == other.m_Format && m_ImageSize == other.m_ImageSize
        && m_ImageCount == other.m_ImageCount && m_MipCount == other.m_MipCount;
}

bool SharedTextureData::IsBlockCompressed(int format)
{
    return GetBytesPerPixelForTextureFormat(format) == 0;
}

int SharedTextureData::GetExtraPixelBytes(int format)
{
    return GetBytesPerPixelForTextureFormat(format);
}

uint64_t SharedTextureData::GetImageSize(int width, int height, int format, int mipCount)
{
    return ComputeMipChainSize(width, height, GetGraphicsFormat(format, false), mipCount);
}

uint64_t SharedTextureData::GetMipOffset(int width, int height, int format, int mip)
{
    // A level starts where the chain of levels before it ends: in a 4x4 RGBA32 image, level 2 is
    // at 64 + 16 = 80.
    return mip <= 0 ? 0 : GetImageSize(width, height, format, mip);
}

bool SharedTextureData::GetImageReference(ImageReference& out, int imageIndex, int mip)
{
    if (m_Data.empty() || IsBlockCompressed(m_Format) || imageIndex < 0 || imageIndex >= m_ImageCount || mip < 0 || mip >= m_MipCount)
        return false;
    const int width = std::max(1, m_Width >> mip);
    const int height = std::max(1, m_Height >> mip);
    const uint64_t offset = uint64_t(imageIndex) * m_ImageSize + GetMipOffset(m_Width, m_Height, m_Format, mip);
    const uint64_t rowBytes = GetRowBytesForTextureFormat(width, m_Format);
    if (offset + rowBytes * uint64_t(height) > m_Data.size())
        return false;
    out.Init(width, height, int(rowBytes), m_Format, m_Data.data() + offset);
    return true;
}

namespace
{
    int CeilLog2(int value)
    {
        int exponent = 0;
        // The cap at 30 keeps the shift within an int. A value of 5 gives 3; 1 or less gives 0.
        while ((1 << exponent) < value && exponent < 30)
            ++exponent;
        return exponent;
    }
}

int MipForSize(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
{
    // The side that shrinks more decides: 256x256 into 256x64 gives max(0, 0, 2) = 2.
    return std::max({0, CeilLog2(sourceWidth) - CeilLog2(destinationWidth), CeilLog2(sourceHeight) - CeilLog2(destinationHeight)});
}

bool SharedTextureData::ExtractImage(const ImageReference& destination, int blitMode, bool mipForSize, int imageIndex) const
{
    if (IsCrunchTextureFormat(m_Format) || m_Data.empty() || imageIndex < 0 || imageIndex >= m_ImageCount)
        return false;
    int mip = mipForSize ? MipForSize(m_Width, m_Height, destination.GetWidth(), destination.GetHeight()) : 0;
    // The chain may be shorter than the sizes suggest, so the last stored level stands in.
    mip = std::min(mip, std::max(m_MipCount - 1, 0));
    const int width = std::max(1, m_Width >> mip);
    const int height = std::max(1, m_Height >> mip);
    const uint64_t offset = uint64_t(imageIndex) * m_ImageSize + GetMipOffset(m_Width, m_Height, m_Format, mip);
    const uint64_t levelSize = GetImageSize(width, height, m_Format, 1);
    if (offset + levelSize > m_Data.size())
        return false;
    uint8_t* level = const_cast<uint8_t*>(m_Data.data()) + offset;

    Image decoded(kMemTempAlloc);
    ImageReference source;
    if (IsBlockCompressed(m_Format))
    {
        // RGBA32 rows of whole blocks; the level is its top-left part.
        decoded.Resize((width + 3) / 4 * 4, (height + 3) / 4 * 4, 4);
        if (!DecodeNativeTexture(m_Format, 4, width, height, level, size_t(levelSize), decoded.GetWidth(), decoded.GetHeight(), decoded.GetImageData()))
            return false;
        source = ClipImage(decoded, 0, 0, width, height);
    }
    else
        source.Init(width, height, int(GetRowBytesForTextureFormat(width, m_Format)), m_Format, level);
    if (blitMode != 0)
        BlitImage(destination, source, ImageBlitMode(blitMode));
    else
    {
        BlitImage(destination, source, kImageBlitCopy);
        // Padding starts where the copied pixels end; a 4x4 level in an 8x8 destination passes 4
        // and 4.
        PadImageBorder(destination, std::min(width, destination.GetWidth()), std::min(height, destination.GetHeight()));
    }
    return true;
}
