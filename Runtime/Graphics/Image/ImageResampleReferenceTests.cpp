// Our resampler against Debian's stb_image_resize, the reference for the filters both have:
// the cubic B-spline (3) and Mitchell (5), with clamped edges, linear colour and alpha taken as
// premultiplied, as ScaleImage is specified to call it.
#include "Runtime/Graphics/Image/ImageResample.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace
{
    // One resize to compare. The alpha field is the index of the alpha channel within a pixel, or
    // -1 when there is none, as the reference expects it.
    struct Case
    {
        int format;
        int channels;
        int alpha;
        stbir_datatype type;
        int elementBytes;
        int sw, sh, dw, dh;
    };

    // Mirrors the choice ScaleImage makes per axis for non-HDR sources, including the B-spline for
    // equal sizes. The two must change together or the comparison fails.
    stbir_filter FilterFor(int source, int destination)
    {
        return destination >= source ? STBIR_FILTER_CUBICBSPLINE : STBIR_FILTER_MITCHELL;
    }

    // Deterministic noise, so the comparison sees every weight.
    void Fill(std::vector<uint8_t>& bytes, const Case& c)
    {
        uint32_t state = 12345;
        for (size_t i = 0; i < bytes.size(); i += size_t(c.elementBytes))
        {
            state = state * 1664525u + 1013904223u;
            if (c.type == STBIR_TYPE_FLOAT)
            {
                // The top 24 bits fit a float exactly, so the quotient lies in 0..1 with 1
                // excluded.
                const float v = float(state >> 8) / float(1u << 24) * 4.0f; // HDR values up to 4
                std::memcpy(&bytes[i], &v, sizeof(v));
            }
            else
                std::memcpy(&bytes[i], &state, size_t(c.elementBytes));
        }
    }
}

TEST(ImageResampleReferenceTests, MatchesTheReferenceResizer)
{
    // The float case only enlarges because ScaleImage shrinks HDR sources with the non-negative
    // Mitchell form, which the reference lacks. The RGB8 case keeps its width at 9 to cover an
    // unchanged axis.
    const Case cases[] = {
        {kTexFormatRGBA8, 4, 3, STBIR_TYPE_UINT8, 1, 13, 7, 29, 5}, // up in x, down in y
        {kTexFormatRGBA8, 4, 3, STBIR_TYPE_UINT8, 1, 13, 7, 6, 16},
        {kTexFormatARGB8, 4, 0, STBIR_TYPE_UINT8, 1, 16, 16, 5, 3},
        {kTexFormatRGB8, 3, -1, STBIR_TYPE_UINT8, 1, 9, 11, 9, 4},
        {kTexFormatAlpha8, 1, -1, STBIR_TYPE_UINT8, 1, 31, 2, 7, 9},
        {kTexFormatR16, 1, -1, STBIR_TYPE_UINT16, 2, 10, 10, 23, 3},
        {kTexFormatRGBA32Float, 4, 3, STBIR_TYPE_FLOAT, 4, 5, 4, 11, 9}, // HDR: upscaling only
    };
    for (const Case& c : cases)
    {
        const int pixelBytes = c.channels * c.elementBytes;
        Image source(c.sw, c.sh, c.format);
        std::vector<uint8_t> input(size_t(c.sw) * size_t(c.sh) * size_t(pixelBytes));
        Fill(input, c);
        // One copy fills the whole image because no minimum row size was given, so its rows are
        // packed just like the input vector.
        std::memcpy(source.GetImageData(), input.data(), input.size());
        Image ours(c.dw, c.dh, c.format);
        ScaleImage(source, ours);

        std::vector<uint8_t> reference(size_t(c.dw) * size_t(c.dh) * size_t(pixelBytes));
        // The zero strides tell the reference that rows are tightly packed. The premultiplied flag
        // stops it from weighting colour by alpha, which ScaleImage does not do either.
        ASSERT_EQ(1, stbir_resize(input.data(), c.sw, c.sh, 0, reference.data(), c.dw, c.dh, 0, c.type, c.channels, c.alpha,
            STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, FilterFor(c.sw, c.dw), FilterFor(c.sh, c.dh),
            STBIR_COLORSPACE_LINEAR, nullptr));

        const uint8_t* mine = ours.GetImageData();
        int differing = 0;
        for (size_t i = 0; i < reference.size(); i += size_t(c.elementBytes))
        {
            if (c.type == STBIR_TYPE_FLOAT)
            {
                float a, b;
                std::memcpy(&a, mine + i, 4);
                std::memcpy(&b, &reference[i], 4);
                ASSERT_NEAR(b, a, 1e-4f) << "format " << c.format << " element " << i / 4;
                continue;
            }
            // Zeroed first, since only one or two bytes are copied in and the rest must not affect
            // the difference.
            uint32_t a = 0, b = 0;
            std::memcpy(&a, mine + i, size_t(c.elementBytes));
            std::memcpy(&b, &reference[i], size_t(c.elementBytes));
            // Float sums in another order may round one step apart.
            ASSERT_LE(std::abs(int(a) - int(b)), 1) << "format " << c.format << " element " << i / size_t(c.elementBytes);
            differing += a != b;
        }
        // Besides the one-step limit for each element, at most one element in 50 may differ, which
        // catches a steady rounding bias. The first case has 29 * 5 * 4 = 580 elements and allows
        // 11. Float elements skip the count and rely on the tolerance above.
        EXPECT_LE(differing, int(reference.size()) / c.elementBytes / 50) << "format " << c.format;
    }
}
