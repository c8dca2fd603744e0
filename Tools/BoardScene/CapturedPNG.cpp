#include "Tools/BoardScene/CapturedPNG.h"

#include <png.h>

std::vector<uint8_t> ReadPNGRows(const char* path, int& width, int& height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rows(PNG_IMAGE_SIZE(image));
    // A negative stride reads the file's first (top) row into the buffer's last.
    if (!png_image_finish_read(&image, nullptr, rows.data(), -int(PNG_IMAGE_ROW_STRIDE(image)), nullptr))
    {
        png_image_free(&image);
        return {};
    }
    width = int(image.width);
    height = int(image.height);
    return rows;
}
