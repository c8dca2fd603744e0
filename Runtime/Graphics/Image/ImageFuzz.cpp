// libFuzzer target: image blits, scaling, mips and pixel access over any format code that stored
// texture data can name, with buffers sized by the image sizes. Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageMipMaps.h"
#include "Runtime/Graphics/Image/ImagePixelAccess.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/ImageResample.h"
#include "Runtime/Graphics/Image/ImageSize.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/FloatConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    // Hands out the fuzzer's bytes one at a time, so each decision in the target follows from the
    // input's position. The data is borrowed and must outlive the object.
    class Input
    {
    public:
        Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
        // Yields 0 once the input has run out, so short inputs still drive the whole target.
        uint8_t Byte() { return m_Position < m_Size ? m_Data[m_Position++] : 0; }
        // Codes -1..72 and the image codes.
        int Format()
        {
            // Picks 0..73 give codes -1..72; 74..76 give kTexFormatABGR8 and the two codes after
            // it.
            const int pick = Byte() % 77;
            return pick < 74 ? pick - 1 : kTexFormatABGR8 + (pick - 74);
        }
        void Fill(std::vector<uint8_t>& buffer)
        {
            for (uint8_t& b : buffer)
                b = Byte();
        }

    private:
        const uint8_t* m_Data;
        size_t m_Size;
        size_t m_Position = 0;
    };

    std::vector<uint8_t> ImageBytes(int width, int height, int format)
    {
        // A format whose size comes out as 0 still gets 17 bytes, so data() is not null.
        return std::vector<uint8_t>(size_t(std::max<uint64_t>(CalculateImageSize(width, height, format), 1)) + 16);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static makes the table set-up run once per process, on the first input.
    static const bool initialized = (InitializeHalfConversionTable(), true);
    (void)initialized;
    Input input(data, size);
    const int sourceFormat = input.Format(), destinationFormat = input.Format();
    // Sizes run from 1 to 17, which covers odd sizes and both sides of 16 without large buffers.
    const int sw = 1 + input.Byte() % 17, sh = 1 + input.Byte() % 17;
    const int dw = 1 + input.Byte() % 17, dh = 1 + input.Byte() % 17;
    const ImageBlitMode mode = ImageBlitMode(input.Byte() % 4);

    std::vector<uint8_t> source = ImageBytes(sw, sh, sourceFormat);
    input.Fill(source);
    std::vector<uint8_t> destination = ImageBytes(dw, dh, destinationFormat);
    const int sourceRow = int(GetRowBytesForTextureFormat(sw, sourceFormat));
    const int destinationRow = int(GetRowBytesForTextureFormat(dw, destinationFormat));
    const ImageReference from(sw, sh, sourceRow, sourceFormat, source.data());
    const ImageReference to(dw, dh, destinationRow, destinationFormat, destination.data());
    BlitImage(to, from, mode);
    // Offsets from -128 to 127 reach partly clipped and fully outside positions on all sides.
    BlitImageAt(to, int(input.Byte()) - 128, int(input.Byte()) - 128, from);
    BlitImageAtFlipped(to, int(input.Byte() % 8), int(input.Byte() % 8), from);
    // ScaleImage takes the source first, the reverse of BlitImage.
    ScaleImage(from, to);
    ClearImage(to, ColorRGBA32(input.Byte(), 0, 0, 0), input.Byte());
    PadImageBorder(to, input.Byte() % 20, input.Byte() % 20);

    // Positions start at -2 and sizes at -1, and both can pass the 17-pixel limit, so rectangles
    // may be empty, negative or overhanging.
    const int x = int(input.Byte() % 20) - 2, y = int(input.Byte() % 20) - 2;
    const int rw = int(input.Byte() % 20) - 1, rh = int(input.Byte() % 20) - 1;
    // Negative sizes count as 0, and the extra element keeps the vector from being empty.
    std::vector<ColorRGBAf> colors(size_t(std::max(rw, 0)) * size_t(std::max(rh, 0)) + 1);
    GetImagePixels(source.data(), sw, sh, sourceFormat, x, y, rw, rh, colors.data());
    SetImagePixels(destination.data(), dw, dh, destinationFormat, x, y, rw, rh, int(colors.size()), colors.data());
    GetTexturePixel(source.data(), sw, sh, sourceFormat, (x & 1) != 0, (y & 1) != 0, x * 3, y * 3);
    GetImagePixelBilinear(source.data(), sw, sh, sourceFormat, false, true, float(x) / 7.0f, float(y) / 5.0f);

    // A full mip chain of an uncompressed volume.
    const int depth = 1 + input.Byte() % 5;
    const int bpp = GetBytesPerPixelForTextureFormat(sourceFormat);
    size_t chain = 0;
    // Halves the sizes as CreateMipMaps does, to add up what it will fill. For 5 x 3 x 2 the
    // levels hold 30, 2 and 1 pixels, 33 in all.
    for (int w = sw, h = sh, d = depth;; w = std::max(1, w / 2), h = std::max(1, h / 2), d = std::max(1, d / 2))
    {
        chain += size_t(bpp) * size_t(w) * size_t(h) * size_t(d);
        if (w == 1 && h == 1 && d == 1)
            break;
    }
    // One byte more than the chain, so the pointer is valid even if the format has 0 bytes per
    // pixel.
    std::vector<uint8_t> mips(chain + 1);
    input.Fill(mips);
    CreateMipMaps(mips.data(), sw, sh, depth, sourceFormat);
    return 0;
}
