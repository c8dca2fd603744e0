/*
 * Translates between engine texture formats and Metal pixel formats and answers questions about
 * the latter from fixed tables. GetMetalPixelFormat gives the pixel format along with the engine
 * format the data must be converted to; the other functions take a raw pixel format and share no
 * state. The lists are independent of each other, so a new format has to be entered in each one
 * that applies.
 */
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"

#include <algorithm>
#include <initializer_list>

namespace
{
    struct Row
    {
        int engine;
        int converted; // -1: the format itself
        uint32_t pixel;
        bool sRGBPlusOne;
    };
    constexpr int kSame = -1;
    // Engine numbers appear once each, so the order of the rows does not matter. Where sRGBPlusOne
    // is set, the sRGB variant is the next pixel format: engine format 3 gives 70, or 71 for sRGB,
    // with its data converted to format 4.
    const Row kRows[] = {
        {1, 1, 1, false}, {2, 13, 42, false}, {13, 13, 42, false},
        {3, 4, 70, true}, {5, 4, 70, true}, {8, 4, 70, true}, {4, 4, 70, true},
        {6, kSame, 125, false}, {20, kSame, 125, false},
        {7, 7, 40, false}, {9, 9, 20, false}, {14, 14, 80, true}, {15, 15, 25, false}, {16, 16, 65, false},
        {17, 17, 115, false}, {18, 18, 55, false}, {19, 19, 105, false}, {21, 21, 240, false}, {22, 22, 93, false},
        {30, 30, 160, true}, {31, 31, 164, true}, {32, 32, 162, true}, {33, 33, 166, true},
        {34, kSame, 180, true}, {45, kSame, 180, true},
        {41, 41, 170, false}, {42, 42, 172, false}, {43, 43, 174, false}, {44, 44, 176, false},
        {46, 46, 182, true}, {47, 47, 178, true},
        {62, 62, 30, true}, {63, 63, 10, true},
    };
    // ASTC 4x4 to 12x12 (engine formats 48 to 53): sRGB and linear pixel formats.
    const uint32_t kASTCSRGB[] = {186, 188, 190, 194, 198, 200};
    // The values are not evenly spaced, hence tables instead of arithmetic: engine format 50 is
    // entry 2, which is 208 linear and 190 sRGB.
    const uint32_t kASTCLinear[] = {204, 206, 208, 212, 216, 218};

    bool In(uint32_t value, std::initializer_list<uint32_t> set) { return std::find(set.begin(), set.end(), value) != set.end(); }
    bool Within(uint32_t value, uint32_t first, uint32_t last) { return value >= first && value <= last; }
}

MetalPixelFormatChoice GetMetalPixelFormat(int engineFormat, bool sRGB)
{
    if (engineFormat >= 48 && engineFormat <= 53)
        return {MTLPixelFormat((sRGB ? kASTCSRGB : kASTCLinear)[engineFormat - 48]), engineFormat};
    for (const Row& row : kRows)
        if (row.engine == engineFormat)
            return {MTLPixelFormat(row.pixel + (row.sRGBPlusOne && sRGB ? 1 : 0)), row.converted == kSame ? engineFormat : row.converted};
    return {MTLPixelFormatInvalid, engineFormat};
}

int GetEngineFormatForMetalPixelFormat(uint32_t pixelFormat)
{
    // Not an exact inverse: 70 and 71 both give 4, losing the sRGB choice, and unlisted values, 0
    // included, give 14.
    switch (pixelFormat)
    {
        case 10: return 63;
        case 20: return 9;
        case 30: case 60: return 62;
        case 65: return 16;
        case 70: case 71: return 4;
        case 115: return 17;
        case 125: return 20;
        default: return 14;
    }
}

int GetMetalPixelFormatBytesPerPixel(uint32_t f)
{
    if (In(f, {1, 10, 11, 253}))
        return 1;
    if (In(f, {20, 25, 30, 31, 40, 41, 42}))
        return 2;
    if (In(f, {180, 181}))
        return 3;
    if (In(f, {53, 54, 55, 60, 63, 65, 70, 71, 80, 81, 90, 92, 93, 170, 172, 178, 179, 182, 183, 252, 554, 555}))
        return 4;
    if (In(f, {103, 104, 105, 110, 113, 115, 174, 176, 260, 552, 553}) || Within(f, 160, 167))
        return 8;
    // For the ASTC formats this is the size of a whole block, 16 bytes whether it spans 4x4 or
    // 12x12 pixels.
    if (In(f, {123, 124, 125, 186, 188, 190, 194, 198, 200, 204, 206, 208, 212, 216, 218}))
        return 16;
    // 0 means the size is not known here, so check it before dividing by it.
    return 0;
}

int GetMetalPixelFormatBlockSize(uint32_t f)
{
    if (In(f, {160, 161, 164, 165}))
        return 16;
    if (In(f, {162, 163, 166, 167}))
        return 8;
    if (Within(f, 170, 183) || In(f, {186, 204}))
        return 4;
    if (In(f, {188, 206}))
        return 5;
    if (In(f, {190, 208}))
        return 6;
    if (In(f, {194, 212}))
        return 8;
    if (In(f, {198, 216}))
        return 10;
    if (In(f, {200, 218}))
        return 12;
    // Formats not listed above count as blocks of one pixel.
    return 1;
}

bool CanRenderToMetalPixelFormat(uint32_t f)
{
    return In(f, {10, 11, 20, 25, 30, 31, 40, 41, 42, 53, 55, 60, 65, 70, 71, 80, 81, 90, 92, 93, 103, 105, 110, 115, 123, 125}) || Within(f, 552, 555);
}
