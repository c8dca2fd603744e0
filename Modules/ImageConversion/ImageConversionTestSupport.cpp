/*
 * Builds PNG files from a plain description and alters encoded PNG or JPEG bytes at chosen places.
 * MakeTestPng lets libpng write into a vector through Append. The editing functions take their
 * bytes by value, find the field by its place in the format, and return the copy, unchanged when
 * the field is not found.
 */
#include "Modules/ImageConversion/ImageConversionTestSupport.h"

#include <cstring>

#include <png.h>

namespace
{
    void Append(png_structp png, png_bytep data, png_size_t length)
    {
        std::vector<uint8_t>& out = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
        out.insert(out.end(), data, data + length);
    }
    void Flush(png_structp) {}
}

std::vector<uint8_t> MakeTestPng(const TestPngDescription& d)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &Append, &Flush);
    png_set_IHDR(png, info, d.width, d.height, d.bitDepth, d.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // A trailing incomplete entry is dropped: 7 bytes give 2 colours.
    for (size_t i = 0; i + 2 < d.paletteRGB.size(); i += 3)
        palette.push_back(png_color{ d.paletteRGB[i], d.paletteRGB[i + 1], d.paletteRGB[i + 2] });
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // The null argument is the key colour of grey and RGB files, which palette alphas do not use.
    if (!d.transparency.empty())
        png_set_tRNS(png, info, d.transparency.data(), int(d.transparency.size()), nullptr);
    if (d.gamma > 0.0)
        png_set_gAMA(png, info, d.gamma);
    // Writes the chunks set above, so palette, transparency and gamma must be in place before it.
    png_write_info(png, info);
    // Rows are packed to whole bytes: 3 pixels of 4 bits take 2 bytes.
    const size_t rowBytes = png_get_rowbytes(png, info);
    for (int y = 0; y < d.height; ++y)
        png_write_row(png, d.rows.data() + y * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> WithBrokenIdatCrc(std::vector<uint8_t> png)
{
    // Starts after the 8-byte signature. A chunk is length (4), name (4), data and CRC (4), so a
    // 13-byte IHDR at 8 puts the next chunk at 33.
    for (size_t i = 8; i + 8 <= png.size();)
    {
        const uint32_t length = (uint32_t(png[i]) << 24) | (uint32_t(png[i + 1]) << 16) | (uint32_t(png[i + 2]) << 8) | png[i + 3];
        if (std::memcmp(&png[i + 4], "IDAT", 4) == 0 && i + 12 + length <= png.size())
        {
            // The first CRC byte follows the data; XOR with a nonzero value is sure to change it.
            png[i + 8 + length] ^= 0x5A;
            return png;
        }
        i += 12 + length;
    }
    return png;
}

std::vector<uint8_t> WithPngHeaderSize(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    // The signature, then IHDR's length and name, then its width and height (big-endian).
    const size_t at = 16;
    if (png.size() < at + 8 || std::memcmp(&png[12], "IHDR", 4) != 0)
        return png;
    for (int i = 0; i < 4; ++i)
    {
        // Most significant byte first: 300 becomes 0, 0, 1, 44.
        png[at + size_t(i)] = uint8_t(width >> (24 - 8 * i));
        png[at + 4 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
    }
    return png;
}

std::vector<uint8_t> WithJpegFrameSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height)
{
    // The segments after the start-of-image marker: FF xx, then a length that counts itself. A
    // frame header holds its precision (1), height (2) and width (2).
    for (size_t i = 2; i + 9 <= jpeg.size() && jpeg[i] == 0xFF;)
    {
        if (jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2)
        {
            // Height comes before width, after the marker (2), length (2) and precision (1).
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
        // The length leaves out the two marker bytes: a segment at 2 with length 16 is followed by
        // one at 20.
        i += 2 + ((size_t(jpeg[i + 2]) << 8) | jpeg[i + 3]);
    }
    return jpeg;
}
