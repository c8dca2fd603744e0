/*
 * Turns PNG bytes into RGBA8 images and back through libpng's simplified png_image interface. A
 * name becomes a bundle path, a path becomes bytes, and the bytes end in imageWithPNGData, so its
 * size checks hold for each way in. Decoding takes two steps, header first and pixels second, and
 * the pixel buffer is made between them.
 */
#include "Platform/UIKit/UIImage.h"

#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/NSBundle.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
    constexpr png_uint_32 kMaxSide = 16384;
    constexpr size_t kMaxFileBytes = size_t(256) << 20;
    // Deflate expands a byte to at most 1032, and one of those holds at most 8 pixels (1 bit
    // each): no PNG of n bytes has more pixels than this times n.
    constexpr uint64_t kMaxPixelsPerByte = 1032u * 8u;
}

UIImage* UIImage::imageWithPNGData(const unsigned char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return nullptr;
    // The header's size is outside data: bounded before anything is allocated for it.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
        uint64_t(image.width) * image.height > uint64_t(size) * kMaxPixelsPerByte)
    {
        // The begin call left decoder state behind image; without a finish call, this is what
        // frees it.
        png_image_free(&image);
        return nullptr;
    }
    // Set between the two steps, so that libpng converts grey, palette and 16-bit files to four
    // bytes a pixel: a 2 x 1 image then fills exactly the 8 bytes resized below.
    image.format = PNG_FORMAT_RGBA;
    UIImage* result = new UIImage();
    result->m_Width = int(image.width);
    result->m_Height = int(image.height);
    result->m_Pixels.resize(size_t(image.width) * size_t(image.height) * 4u);
    if (!png_image_finish_read(&image, nullptr, result->m_Pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        result->release();
        return nullptr;
    }
    return result;
}

UIImage* UIImage::imageWithContentsOfFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    std::string bytes;
    if (ReadFileWithinBound(path, kMaxFileBytes, bytes).status != BoundedReadStatus::kRead)
        return nullptr;
    return imageWithPNGData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

UIImage* UIImage::imageNamed(const char* name)
{
    const std::string path = NSBundle::mainBundle().pathForResource(name, "png");
    return path.empty() ? nullptr : imageWithContentsOfFile(path.c_str());
}

std::vector<uint8_t> UIImagePNGRepresentation(const UIImage* image)
{
    std::vector<uint8_t> bytes;
    if (image == nullptr || image->pixelWidth() <= 0 || image->pixelHeight() <= 0)
        return bytes;
    png_image description;
    std::memset(&description, 0, sizeof(description));
    description.version = PNG_IMAGE_VERSION;
    description.width = static_cast<png_uint_32>(image->pixelWidth());
    description.height = static_cast<png_uint_32>(image->pixelHeight());
    description.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this only measures. The write below puts the count it really used into size,
    // and the vector is cut to that.
    if (!png_image_write_get_memory_size(description, size, 0, image->pixels().data(), 0, nullptr))
        return bytes;
    bytes.resize(size);
    if (!png_image_write_to_memory(&description, bytes.data(), &size, 0, image->pixels().data(), 0, nullptr))
        bytes.clear();
    else
        bytes.resize(size);
    return bytes;
}
