#pragma once
// PNG files for the image conversion tests, written with libpng itself, and a few edits of
// encoded bytes.

#include <cstdint>
#include <vector>

struct TestPngDescription
{
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = 2; // PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    std::vector<uint8_t> rows; // packed rows, file order (top row first)
    std::vector<uint8_t> paletteRGB; // 3 bytes an entry
    std::vector<uint8_t> transparency; // tRNS: alphas of palette entries
    double gamma = 0.0; // gAMA chunk when above 0
};

std::vector<uint8_t> MakeTestPng(const TestPngDescription& description);
// The same bytes with the CRC of the first IDAT chunk changed.
std::vector<uint8_t> WithBrokenIdatCrc(std::vector<uint8_t> png);
// The same bytes with the IHDR's size changed (its CRC left as it was).
std::vector<uint8_t> WithPngHeaderSize(std::vector<uint8_t> png, uint32_t width, uint32_t height);
// The same bytes with the first frame header's (SOF0 to SOF2) size changed.
std::vector<uint8_t> WithJpegFrameSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height);
