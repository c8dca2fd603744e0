#pragma once
// SharedTextureData: the reference-counted pixel store of 2-D textures (and cube maps): every
// image with its mip chain back to back. Several owners may hold one store; a writer makes its
// own copy first when the count is not 1. Counts are atomic (the device and the upload jobs
// release references on their threads); the bytes are written by one owner at a time.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>

class ImageReference;
#include <cstdint>

class SharedTextureData
{
public:
    // Options: the high byte non-zero sizes the bytes to imageSize x imageCount plus one pixel
    // of the format (none for block formats); the low byte also non-zero fills them with 0xCD.
    static constexpr uint16_t kAllocate = 0x100;
    static constexpr uint16_t kAllocateAndFill = 0x101;

    // Reference count 1. Allocation failure leaves the store without bytes.
    static SharedTextureData* Create(MemLabelId label, int width, int height, int format, uint64_t imageSize, int imageCount, int mipCount, uint16_t options);
    static SharedTextureData* CreateEmpty(MemLabelId label);
    // A store over bytes it does not own (released like any other; the bytes stay the caller's).
    static SharedTextureData* CreateView(MemLabelId label, uint8_t* data, uint64_t size, int width, int height, int format, uint64_t imageSize, int imageCount, int mipCount);
    // A private copy (count 1) of this store's bytes and layout.
    SharedTextureData* Clone(MemLabelId label) const;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release frees the bytes and the store under the store's label.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    bool HasSameLayout(const SharedTextureData& other) const;
    // False without bytes, for a block-compressed format, or for an image or level outside the
    // store; else level mip of image imageIndex.
    bool GetImageReference(ImageReference& out, int imageIndex, int mip);
    // Copies level 0 of image imageIndex (with mipForSize, the level nearest the destination's
    // size) into destination: blitMode non-zero blits with that mode; 0 copies and repeats the
    // last column and row over the rest. Block formats are decoded first (through the image
    // layer's decoder). False for Crunch data or when decoding fails.
    bool ExtractImage(const ImageReference& destination, int blitMode, bool mipForSize, int imageIndex) const;

    // The bytes a block of this format needs after the pixels: one pixel for uncompressed
    // formats, 0 for block-compressed ones.
    static int GetExtraPixelBytes(int format);
    // Bytes of levels 0 .. mip - 1 of one image.
    static uint64_t GetMipOffset(int width, int height, int format, int mip);
    // Bytes of the first mipCount levels of one image.
    static uint64_t GetImageSize(int width, int height, int format, int mipCount);
    static bool IsBlockCompressed(int format);

    MemLabelId GetLabel() const { return m_Label; }
    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetDataSize() const { return m_Data.size(); }
    bool HasData() const { return !m_Data.empty(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetFormat() const { return m_Format; }
    uint64_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }

private:
    explicit SharedTextureData(MemLabelId label);
    ~SharedTextureData() = default;
    friend struct LabelledNew<SharedTextureData>;
    friend void DeleteLabelled<SharedTextureData>(SharedTextureData*, MemLabelId);

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<uint8_t> m_Data;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 0;
    uint64_t m_ImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_MipCount = 0;
};

// The level of a source whose size is nearest a destination's: max(0, the differences of the
// exponents of the smallest powers of two not below each size).
int MipForSize(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);
