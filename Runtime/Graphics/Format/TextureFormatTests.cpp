/*
 * Checks the mapping from texture codes to graphics formats and the per-code property functions,
 * against fixed expectations and against the separate graphics format table. The fixture installs
 * a colour-space hook that reads a file-level variable, so a test picks the active colour space by
 * assigning that variable before it queries. Hook and variable are process-wide state, which is
 * why both are put back after each test.
 */
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"

#include <gtest/gtest.h>

namespace
{
    int g_ColorSpace = -1;
    // The hook is a plain function pointer and can't carry state, so the answer has to come from a
    // global.
    ColorSpace TestColorSpace() { return static_cast<ColorSpace>(g_ColorSpace); }

    class TextureFormatTests : public ::testing::Test
    {
    protected:
        void SetUp() override { SetTextureFormatHooks({ &TestColorSpace }); }
        void TearDown() override
        {
            // A default-constructed struct holds a null hook, so GetActiveColorSpace answers
            // Uninitialized again for whatever runs next in the process.
            SetTextureFormatHooks({});
            g_ColorSpace = -1;
        }
    };

    // Codes whose linear graphics format names another code: the crunched and the invalid ones.
    bool MapsToAnotherCode(int code) { return code == 28 || code == 29 || code == 60 || code == 61 || code == 64 || code == 65; }
}

TEST_F(TextureFormatTests, SRGBVariantOnlyInTheLinearColorSpace)
{
    g_ColorSpace = 1;
    EXPECT_EQ(4u, GetGraphicsFormat(4, true));
    EXPECT_EQ(8u, GetGraphicsFormat(4, false));
    EXPECT_EQ(21u, GetGraphicsFormat(9, true)); // no sRGB variant
    // Code 34 pairs an ETC linear format with an ETC2 sRGB one, so the result isn't the sRGB twin
    // of the same compression.
    EXPECT_EQ(119u, GetGraphicsFormat(34, true));
    g_ColorSpace = 0;
    EXPECT_EQ(8u, GetGraphicsFormat(4, true));
    g_ColorSpace = -1;
    EXPECT_EQ(8u, GetGraphicsFormat(4, true));
    // With no hook installed the colour space is Uninitialized, not Linear, so the sRGB request
    // falls back to the linear format.
    SetTextureFormatHooks({});
    EXPECT_EQ(8u, GetGraphicsFormat(4, true));
}

TEST_F(TextureFormatTests, CodesWithoutAMappingGiveNone)
{
    // -1, 72, 1000 and 1002 fail the range check; 35, 40, 54 and 59 are inside the table, but
    // their rows hold None.
    for (int code : {-1, 35, 40, 54, 59, 72, 1000, 1002})
        EXPECT_EQ(0u, GetGraphicsFormat(code, false)) << "code " << code;
}

TEST_F(TextureFormatTests, MappingAgreesWithTheGraphicsFormatTable)
{
    // Without the linear colour space the sRGB query below would just return the linear format
    // again.
    g_ColorSpace = 1;
    for (int code = 1; code < kTextureFormatTableCount; ++code)
    {
        const GraphicsFormat linear = GetGraphicsFormat(code, false);
        if (linear == kFormatNone)
            continue;
        // Several codes share one graphics format and the reverse lookup names a single code, so
        // 28 comes back as 10. Codes 60 and 61 are spelled out because GetUncrunchedTextureFormat
        // returns them unchanged.
        const int expected = MapsToAnotherCode(code) ? (code == 60 ? 34 : code == 61 ? 47 : GetUncrunchedTextureFormat(code)) : code;
        EXPECT_EQ(expected, GraphicsFormatToTextureFormat(linear)) << "code " << code;
        const GraphicsFormat srgb = GetGraphicsFormat(code, true);
        // Equality covers the codes without an sRGB variant, for which the linear format is
        // returned.
        EXPECT_TRUE(srgb == linear || IsSRGBFormat(srgb)) << "code " << code;
        if (!IsCompressedFormat(linear) && code != kTexFormatYUV)
        {
            EXPECT_EQ(uint64_t(GetBytesPerPixelForTextureFormat(code)), ComputeTextureSize(1, 1, linear)) << "code " << code;
        }
    }
}

TEST_F(TextureFormatTests, BytesPerPixel)
{
    EXPECT_EQ(16, GetBytesPerPixelForTextureFormat(kTexFormatARGB32Float));
    EXPECT_EQ(12, GetBytesPerPixelForTextureFormat(kTexFormatRGB32Float));
    EXPECT_EQ(0, GetBytesPerPixelForTextureFormat(kTexFormatDXT5));
    EXPECT_EQ(4, GetBytesPerPixelForTextureFormat(kTexFormatABGR8));
    EXPECT_EQ(1, GetBytesPerPixelForTextureFormat(kTexFormatLuminance8));
    EXPECT_EQ(2, GetBytesPerPixelForTextureFormat(kTexFormatA1RGB5));
    // 999 lies in the gap between the main table (0..71) and the image-code table (1000..1002).
    EXPECT_EQ(0, GetBytesPerPixelForTextureFormat(999));
    EXPECT_EQ(0, GetBytesPerPixelForTextureFormat(-1));
    EXPECT_EQ(30u, GetRowBytesForTextureFormat(10, kTexFormatRGB8));
}

TEST_F(TextureFormatTests, PropertiesByCode)
{
    struct Case
    {
        int code;
        bool valid;
        int alignment;
        int minimum;
        bool hdr;
        bool half;
        bool float32;
        bool alpha;
    };
    // Alignment and minimum size are independent: PVRTC codes 30 and 33 have alignment 1 but
    // minimums of 16 and 8. Code 54 is invalid as it stands, while 48, to which it remaps, is
    // valid.
    const Case cases[] = {
        {0, false, 1, 1, false, false, false, false},
        {1, true, 1, 1, false, false, false, true},
        {3, true, 1, 1, false, false, false, false},
        {6, true, 1, 1, true, false, true, true},
        {10, true, 4, 4, false, false, false, false},
        {12, true, 4, 4, false, false, false, true},
        {17, true, 1, 1, true, true, false, true},
        {21, true, 1, 1, false, false, false, false},
        {23, true, 1, 1, true, false, true, false},
        {24, true, 4, 4, true, false, false, false},
        {29, true, 4, 4, false, false, false, true},
        {30, true, 1, 16, false, false, false, false},
        {33, true, 1, 8, false, false, false, true},
        {35, false, 1, 1, false, false, false, false},
        {46, true, 4, 4, false, false, false, true},
        {48, true, 1, 1, false, false, false, true},
        {54, false, 1, 1, false, false, false, false},
        {62, true, 1, 1, false, false, false, false},
        {65, true, 4, 4, false, false, false, true},
        {71, true, 1, 1, true, false, false, true},
        {1000, true, 1, 1, false, false, false, false},
        {1001, false, 1, 1, false, false, false, false},
        {1002, true, 1, 1, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.valid, IsValidTextureFormat(c.code)) << "code " << c.code;
        EXPECT_EQ(c.alignment, GetTextureFormatSizeAlignment(c.code)) << "code " << c.code;
        EXPECT_EQ(c.minimum, GetTextureFormatMinimumSize(c.code)) << "code " << c.code;
        EXPECT_EQ(c.hdr, IsHDRTextureFormat(c.code)) << "code " << c.code;
        EXPECT_EQ(c.half, IsHalfTextureFormat(c.code)) << "code " << c.code;
        EXPECT_EQ(c.float32, IsFloatTextureFormat(c.code)) << "code " << c.code;
        EXPECT_EQ(c.alpha, HasAlphaTextureFormat(c.code)) << "code " << c.code;
    }
}

TEST_F(TextureFormatTests, CrunchedAndOlderASTCCodes)
{
    EXPECT_EQ(10, GetUncrunchedTextureFormat(28));
    EXPECT_EQ(12, GetUncrunchedTextureFormat(29));
    EXPECT_EQ(34, GetUncrunchedTextureFormat(64));
    EXPECT_EQ(47, GetUncrunchedTextureFormat(65));
    EXPECT_EQ(47, GetUncrunchedTextureFormat(47));
    EXPECT_EQ(48, RemapASTCTextureFormat(54));
    EXPECT_EQ(53, RemapASTCTextureFormat(59));
    // 60 and 53 sit just outside the remapped range 54..59 on either side and must pass through
    // unchanged.
    EXPECT_EQ(60, RemapASTCTextureFormat(60));
    EXPECT_EQ(53, RemapASTCTextureFormat(53));
}
