/*
 * Pins the decode vectors for each group of lightmap formats, first without and then with an
 * intensity. The constants are written out again here rather than shared with the implementation,
 * so changing one there fails a test. The intensity cases mix linearEncoded and colorSpace on
 * purpose, since the formats differ in which of the two they obey.
 */
#include "Runtime/Graphics/Image/TextureDecodeValues.h"

#include <gtest/gtest.h>

namespace
{
    // Compares each component with gtest's float tolerance of 4 units in the last place; the label
    // tells which case failed.
    void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
        EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
        EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
        EXPECT_FLOAT_EQ(expected.w, actual.w) << what;
    }
}

TEST(TextureDecodeValuesTests, ByLightmapFormat)
{
    for (int format : {2, 5, 9})
    {
        ExpectVector(Vector4f(34.493244f, 2.2f, 0, 1), GetTextureDecodeValues(format, true), "RGBM linear");
        ExpectVector(Vector4f(5, 1, 0, 1), GetTextureDecodeValues(format, false), "RGBM gamma");
    }
    for (int format : {1, 7})
    {
        ExpectVector(Vector4f(4.5947938f, 1, 0, 0), GetTextureDecodeValues(format, true), "double LDR linear");
        ExpectVector(Vector4f(2, 1, 0, 0), GetTextureDecodeValues(format, false), "double LDR gamma");
    }
    ExpectVector(Vector4f(2, 1, -1, 0), GetTextureDecodeValues(4, true), "format 4");
    ExpectVector(Vector4f(1, 1, 0, 0), GetTextureDecodeValues(0, true), "format 0");
    // A negative code is in no group and gets the neutral vector.
    ExpectVector(Vector4f(1, 1, 0, 0), GetTextureDecodeValues(-3, false), "other");
}

TEST(TextureDecodeValuesTests, WithIntensity)
{
    // 0.5 in gamma is 0.21404114 in linear (the sRGB curve).
    const float linearHalf = 0.21404114f;
    // linearEncoded is false, yet the intensity is converted: format 0 looks at colorSpace alone.
    ExpectVector(Vector4f(linearHalf, 1, 0, 0), GetTextureDecodeValuesWithIntensity(0, false, 1, 0.5f), "format 0 linear space");
    ExpectVector(Vector4f(0.5f, 1, 0, 0), GetTextureDecodeValuesWithIntensity(0, false, 0, 0.5f), "format 0 gamma space");
    ExpectVector(Vector4f(1, 1, 0, 0), GetTextureDecodeValuesWithIntensity(1, true, 1, 0.5f), "double LDR: 2 x 0.5 linearised");
    // The reverse of format 0: colorSpace is 1 but the texture is gamma-encoded, so the result is
    // plain 2 x 2 = 4.
    ExpectVector(Vector4f(4, 1, 0, 0), GetTextureDecodeValuesWithIntensity(7, false, 1, 2.0f), "double LDR gamma");
    ExpectVector(Vector4f(linearHalf * 34.493244f, 2.2f, 0, 1), GetTextureDecodeValuesWithIntensity(5, true, 1, 0.5f), "RGBM linear");
    ExpectVector(Vector4f(5 * linearHalf, 1, 0, 1), GetTextureDecodeValuesWithIntensity(9, false, 1, 0.5f), "RGBM gamma-encoded, linear space");
    // An intensity of 3 would show in x if it were applied; this case and the next expect it to be
    // ignored.
    ExpectVector(Vector4f(2, 1, -1, 0), GetTextureDecodeValuesWithIntensity(4, true, 1, 3.0f), "format 4");
    ExpectVector(Vector4f(1, 1, 0, 0), GetTextureDecodeValuesWithIntensity(3, true, 1, 3.0f), "other");
}
