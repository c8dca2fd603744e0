#include "Tools/BoardScene/BoardPicture.h"

#include "Tools/BoardScene/BoardScene.h"

#include <png.h>

#include <cmath>
#include <cstdlib>

namespace BoardScene
{
namespace
{
    struct Expected
    {
        Texel color;
        int tolerance;
    };

    uint8_t TintChannel(uint8_t texel, float tint)
    {
        return uint8_t(std::lround(texel * tint));
    }

    Expected ExpectedAt(int x, int y)
    {
        const int left = int(std::lround(kBoardX * kPixelsPerUnit)) + kWidth / 2;
        const int bottom = int(std::lround(kBoardY * kPixelsPerUnit)) + kHeight / 2;
        const int pitch = int(std::lround((kCellSize + kCellGap) * kPixelsPerUnit));
        const int cellPixels = int(std::lround(kCellSize * kPixelsPerUnit));
        const int texelPixels = cellPixels / kTextureSize;
        const Expected background = { kBackground, 0 };
        if (x < left || y < bottom)
            return background;
        const int column = (x - left) / pitch, row = (y - bottom) / pitch;
        const int inX = (x - left) % pitch, inY = (y - bottom) % pitch;
        if (column >= kColumns || row >= kRows || inX >= cellPixels || inY >= cellPixels)
            return background;
        const Texel texel = CellTexel(inX / texelPixels, inY / texelPixels);
        if (column != GameScriptNames::kBoardTintedColumn || row != GameScriptNames::kBoardTintedRow)
            return { texel, 0 };
        const GameScriptNames::BoardColour& tint = GameScriptNames::kBoardTint;
        return { { TintChannel(texel.r, tint.r), TintChannel(texel.g, tint.g), TintChannel(texel.b, tint.b), TintChannel(texel.a, tint.a) }, 1 };
    }
}

PictureCheck CheckBoardPicture(const std::vector<uint8_t>& pixels)
{
    PictureCheck check;
    if (pixels.size() != size_t(kWidth) * kHeight * 4)
    {
        check.wrongPixels = kWidth * kHeight;
        check.report = "the picture is not " + std::to_string(kWidth) + " x " + std::to_string(kHeight) + " RGBA pixels\n";
        return check;
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const Expected expected = ExpectedAt(x, y);
            const uint8_t* got = &pixels[(size_t(y) * kWidth + x) * 4];
            const uint8_t want[4] = { expected.color.r, expected.color.g, expected.color.b, expected.color.a };
            bool wrong = false;
            for (int c = 0; c < 4; ++c)
                wrong = wrong || std::abs(int(got[c]) - int(want[c])) > expected.tolerance;
            if (!wrong)
                continue;
            if (check.wrongPixels++ < 8)
                check.report += "pixel " + std::to_string(x) + ", " + std::to_string(y) + " is " + std::to_string(got[0]) + " " + std::to_string(got[1]) + " " +
                                std::to_string(got[2]) + " " + std::to_string(got[3]) + ", want " + std::to_string(want[0]) + " " + std::to_string(want[1]) + " " +
                                std::to_string(want[2]) + " " + std::to_string(want[3]) + (expected.tolerance ? " (within 1)" : "") + "\n";
        }
    return check;
}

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
}
