#pragma once
// CPU pixel rectangles by TextureFormat code. ImageReference describes pixels it does not own;
// Image owns its memory (label 111 unless given another). Rows are stored bottom row first; a
// negative rowBytes is a vertically flipped view. No shared state: any thread, as long as no
// two threads write the same pixels.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

// True for width and height above 0 and an image format (1..9, 13..23, 62, 63, 1000, 1002).
bool IsValidImage(int width, int height, int format);

class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, int format, void* data) { Init(width, height, rowBytes, format, data); }

    // Keeps data only when the reference is valid; otherwise data is null.
    void Init(int width, int height, int rowBytes, int format, void* data);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int row) const { return m_Data + int64_t(row) * m_RowBytes; }

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

class Image : public ImageReference
{
public:
    explicit Image(MemLabelId label = kMemImage) : m_Label(label) {}
    // rowBytes is width x bytes per pixel, or minimumRowBytes when that is larger.
    Image(int width, int height, int format, MemLabelId label = kMemImage, int minimumRowBytes = 0);
    Image(const Image& other);
    ~Image();

    // Resizes to the source and copies its pixels (blit mode 0).
    Image& operator=(const Image& other);

    // New fields; the memory (contents not kept) is replaced when the new footprint exceeds the
    // old one or, with exactSize, whenever it differs.
    void Resize(int width, int height, int format, bool exactSize = false);

private:
    void Allocate(int64_t bytes);
    void Release();

    MemLabelId m_Label;
    int64_t m_AllocatedBytes = 0;
};
