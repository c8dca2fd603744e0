/*
 * Checks the filter kernels at points with known values, then ScaleImage on small images built in
 * memory. Each scaling test fills a source through GetImageData, scales it into a destination that
 * already has its own size and format, and inspects the bytes that come out. The expectations are
 * properties of the result, such as flat colour, sign and total, so they hold without a stored
 * reference image.
 */
#include "Runtime/Graphics/Image/ImageResample.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Kernel values: the Mitchell-Netravali filter with B = C = 1/3 has m(0) = 8/9 and m(1) = 1/18
// (Mitchell and Netravali, "Reconstruction Filters in Computer Graphics", 1988); the cubic
// B-spline (B = 1, C = 0) has 2/3 and 1/6.
TEST(ImageResampleTests, KernelValues)
{
    EXPECT_FLOAT_EQ(8.0f / 9.0f, EvaluateResampleKernel(kResampleFilterMitchell, 0.0f));
    EXPECT_FLOAT_EQ(1.0f / 18.0f, EvaluateResampleKernel(kResampleFilterMitchell, 1.0f));
    EXPECT_FLOAT_EQ(1.0f / 18.0f, EvaluateResampleKernel(kResampleFilterMitchell, -1.0f));
    EXPECT_EQ(0.0f, EvaluateResampleKernel(kResampleFilterMitchell, 2.0f));
    // Mitchell dips below zero between 1 and 2: at 1.5 it is -5/144, about -0.035. This lobe is
    // what makes the plain filter ring.
    EXPECT_LT(EvaluateResampleKernel(kResampleFilterMitchell, 1.5f), 0.0f);
    EXPECT_FLOAT_EQ(2.0f / 3.0f, EvaluateResampleKernel(kResampleFilterCubicBSpline, 0.0f));
    EXPECT_FLOAT_EQ(1.0f / 6.0f, EvaluateResampleKernel(kResampleFilterCubicBSpline, 1.0f));
    EXPECT_EQ(0.0f, EvaluateResampleKernel(kResampleFilterCubicBSpline, 2.5f));

    // The values at -1, 0 and 1 sum to 26/35 + 2/10 = 33/35, not 1, so weights from this kernel
    // need dividing by their sum for a flat image to stay flat.
    EXPECT_FLOAT_EQ(26.0f / 35.0f, EvaluateResampleKernel(kResampleFilterMitchellNonNegative, 0.0f));
    EXPECT_FLOAT_EQ(1.0f / 10.0f, EvaluateResampleKernel(kResampleFilterMitchellNonNegative, 1.0f));
    EXPECT_EQ(0.0f, EvaluateResampleKernel(kResampleFilterMitchellNonNegative, 2.0f));
    EXPECT_EQ(0.0f, EvaluateResampleKernel(kResampleFilterMitchellNonNegative, -7.0f));
    for (float x = -1.99f; x < 2.0f; x += 0.01f)
        EXPECT_GE(EvaluateResampleKernel(kResampleFilterMitchellNonNegative, x), 0.0f) << x;
}

// A flat image must come out flat whatever the filter, so a weight sum other than 1, at the
// borders too, shows as a changed byte.
TEST(ImageResampleTests, ConstantImagesStayConstant)
{
    struct Case
    {
        int format;
        int bytesPerPixel;
    };
    const Case cases[] = {{kTexFormatRGBA8, 4}, {kTexFormatAlpha8, 1}, {kTexFormatR16, 2}, {kTexFormatRGB8, 3}};
    // From 5 x 4 these cover growing in one direction while shrinking in the other, and collapsing
    // to a single row or column.
    const int sizes[][2] = {{7, 3}, {2, 2}, {16, 1}, {1, 9}};
    for (const Case& c : cases)
        for (const auto& size : sizes)
        {
            Image source(5, 4, c.format);
            // The same byte everywhere makes each channel equal at any channel width, 0x6060 for a
            // 16-bit one, so the check can go byte by byte.
            std::memset(source.GetImageData(), 0x60, size_t(5 * 4 * c.bytesPerPixel));
            Image destination(size[0], size[1], c.format);
            ScaleImage(source, destination);
            for (int i = 0; i < size[0] * size[1] * c.bytesPerPixel; ++i)
                ASSERT_EQ(0x60, destination.GetImageData()[i]) << "format " << c.format << " to " << size[0] << "x" << size[1];
        }
}

TEST(ImageResampleTests, HDRDownscalingNeverRingsBelowZero)
{
    // One bright texel among zeros: a Mitchell downscale would give its neighbours negative
    // values; the HDR filter keeps every output at or above zero and the energy in place.
    Image source(16, 1, kTexFormatRGBA32Float);
    std::vector<float> texels(16 * 4, 0.0f);
    // Four floats per texel: texel 7 starts at float 28.
    for (int i = 0; i < 4; ++i)
        texels[7 * 4 + i] = 100.0f;
    std::memcpy(source.GetImageData(), texels.data(), texels.size() * sizeof(float));
    Image destination(4, 1, kTexFormatRGBA32Float);
    ScaleImage(source, destination);
    std::vector<float> out(4 * 4);
    std::memcpy(out.data(), destination.GetImageData(), out.size() * sizeof(float));
    float total = 0.0f;
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_GE(out[size_t(x) * 4], 0.0f) << x;
        total += out[size_t(x) * 4];
    }
    // Shrinking 16 texels to 4 averages four into each output, so the outputs sum to a quarter of
    // the input, 25. Texel 7 falls in output pixel 1 (texels 4 to 7), whose red is out[4].
    EXPECT_NEAR(100.0f / 4.0f, total, 0.5f);
    EXPECT_GT(out[4], out[0]); // the texel's own output pixel is the brightest
}

TEST(ImageResampleTests, DestinationsOfAnotherLayoutAreLeftAlone)
{
    Image source(4, 4, kTexFormatRGBA8);
    std::memset(source.GetImageData(), 0x10, 64);
    Image destination(2, 2, kTexFormatRGB8);
    std::memset(destination.GetImageData(), 0x77, 12);
    ScaleImage(source, destination);
    // Byte 11 is the last of 2 x 2 x 3 bytes; the source's 0x10 differs from the 0x77 fill, so a
    // write there would show.
    EXPECT_EQ(0x77, destination.GetImageData()[11]);
}
