/*
 * Checks sizes, fills in pixel rectangles and manages the memory behind owned images. Construction
 * and Resize both go through CheckedRowBytes and Footprint before Allocate, so a rejected size
 * ends with zero row bytes and null data. Assignment resizes first and then blits, and the copy
 * constructor relies on assignment.
 */
#include "Runtime/Graphics/Image/ImageReference.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"

#include <algorithm>
#include <climits>

bool IsValidImage(int width, int height, int format)
{
    if (width <= 0 || height <= 0)
        return false;
    return (format >= 1 && format <= 9) || (format >= 13 && format <= 23) || format == kTexFormatRG8 || format == kTexFormatR8 ||
           format == kTexFormatABGR8 || format == kTexFormatA1RGB5;
}

void ImageReference::Init(int width, int height, int rowBytes, int format, void* data)
{
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_Format = format;
    m_Data = IsValidImage(width, height, format) ? static_cast<uint8_t*>(data) : nullptr;
}

namespace
{
    // Row bytes of a valid image, or -1 when a row or the whole image would not fit the 32-bit
    // row field and sizes the blits compute.
    int64_t CheckedRowBytes(int width, int height, int format, int minimumRowBytes)
    {
        const int64_t rowBytes = std::max<int64_t>(int64_t(width) * GetBytesPerPixelForTextureFormat(format), minimumRowBytes);
        // The row limit is tested before the product, so two values below 2^31 are multiplied and
        // 64 bits cannot overflow.
        if (!IsValidImage(width, height, format) || rowBytes > INT32_MAX || rowBytes * height > INT32_MAX)
            return -1;
        return rowBytes;
    }

    // Adds one pixel after the last row: a 3 x 2 image of 4-byte pixels takes 12 * 2 + 4 = 28
    // bytes.
    int64_t Footprint(int64_t rowBytes, int height, int format) { return rowBytes * height + GetBytesPerPixelForTextureFormat(format); }
}

Image::Image(int width, int height, int format, MemLabelId label, int minimumRowBytes) : m_Label(label)
{
    const int64_t rowBytes = CheckedRowBytes(width, height, format, minimumRowBytes);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = int(std::max<int64_t>(rowBytes, 0));
    if (rowBytes > 0)
        Allocate(Footprint(rowBytes, height, format));
}

Image::Image(const Image& other) : ImageReference(), m_Label(other.m_Label)
{
    *this = other;
}

Image::~Image()
{
    Release();
}

Image& Image::operator=(const Image& other)
{
    if (this == &other)
        return *this;
    // The target keeps its own label, which Release needs to match the one used for allocation.
    Resize(other.GetWidth(), other.GetHeight(), other.GetFormat());
    BlitImage(*this, other, kImageBlitCopy);
    return *this;
}

void Image::Resize(int width, int height, int format, bool exactSize)
{
    const int64_t rowBytes = CheckedRowBytes(width, height, format, 0);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = int(std::max<int64_t>(rowBytes, 0));
    if (rowBytes <= 0)
    {
        Release();
        return;
    }
    const int64_t footprint = Footprint(rowBytes, height, format);
    // A smaller image keeps the larger block, and m_AllocatedBytes still records its full
    // capacity. With 4-byte pixels, going from 64 x 64 (16388 bytes) to 32 x 32 (4100) reallocates
    // only with exactSize.
    if (m_Data == nullptr || footprint > m_AllocatedBytes || (exactSize && footprint != m_AllocatedBytes))
    {
        Release();
        Allocate(footprint);
    }
}

void Image::Allocate(int64_t bytes)
{
    m_Data = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(m_Label, size_t(bytes), 16));
    m_AllocatedBytes = m_Data != nullptr ? bytes : 0;
}

void Image::Release()
{
    if (m_Data != nullptr)
        TRELM_FREE(m_Label, m_Data);
    m_Data = nullptr;
    m_AllocatedBytes = 0;
}
