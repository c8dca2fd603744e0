/*
 * Encodes one image through libpng in a single call that holds the file and the libpng structures
 * from opening to release. Once the file is open, libpng failures meet at one clean-up path, which
 * reports them and may leave a partial file.
 */
#include "Platform/EAGL/EAGLCapture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

bool WriteCapturePNG(const char* path, const unsigned char* pixels, int width, int height, bool bottomUp)
{
    if (width <= 0 || height <= 0)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "capture: cannot write '%s' (%s)\n", path, std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(size_t(height), nullptr);
    const size_t stride = size_t(width) * 4u;
    // Row pointers flip the image without copying pixels: with height 3 and bottomUp, y = 0 points
    // at source row 2.
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(pixels + stride * size_t(bottomUp ? height - 1 - y : y));
    bool written = false;
    // libpng reports an error by jumping back here with a nonzero value, so the clean-up runs with
    // written still false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may show only here.
    if (std::fclose(file) != 0)
        written = false;
    if (!written)
        std::fprintf(stderr, "capture: failed writing '%s'\n", path);
    return written;
}
