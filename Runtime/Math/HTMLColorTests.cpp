/*
 * Checks colour text parsing, colour temperature conversion and the packing of float colours into
 * bytes. The parser tests cover accepted and rejected text, and look at both the return value and
 * the output, because a failed parse must still write opaque white. The temperature and packing
 * tests call the conversion functions directly and share no state with the parser tests.
 */
#include "Runtime/Math/HTMLColor.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#include <gtest/gtest.h>

TEST(HTMLColorTests, ValidText)
{
    struct Case { const char* text; ColorRGBA32 color; };
    // Short forms double each digit, so the final 8 of #F008 becomes 0x88 = 136. Without alpha
    // digits the alpha is 255.
    const Case cases[] = {
        {"#f00", ColorRGBA32(255, 0, 0, 255)},
        {"#F008", ColorRGBA32(255, 0, 0, 136)},
        {"#1234", ColorRGBA32(0x11, 0x22, 0x33, 0x44)},
        {"#a1B2c3", ColorRGBA32(0xA1, 0xB2, 0xC3, 255)},
        {"#12345678", ColorRGBA32(18, 52, 86, 120)},
        {"RED", ColorRGBA32(255, 0, 0, 255)},
        {"darkBlue", ColorRGBA32(0, 0, 160, 255)},
        {"lightblue", ColorRGBA32(173, 216, 230, 255)},
        {"grey", ColorRGBA32(128, 128, 128, 255)},
        {"Aqua", ColorRGBA32(0, 255, 255, 255)},
        {"magenta", ColorRGBA32(255, 0, 255, 255)},
        {"transparent", ColorRGBA32(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // Starts from a colour no case expects, so an output left unwritten shows up.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_TRUE(ParseHTMLColor(core::string(c.text), out)) << c.text;
        EXPECT_EQ(out, c.color) << c.text;
    }
}

TEST(HTMLColorTests, MalformedTextLeavesWhite)
{
    // Digit counts 0, 1, 2, 5, 7 and 9 fail on length, others on a character that is not hex.
    // Names must match whole: blanks are not trimmed, and only the spelling "grey" is in the
    // table.
    const char* cases[] = {"", "#", "#1", "#12", "#12345", "#1234567", "#123456789", "#GG0000", "#12 456", "#ff00zz", "gray", "redd", " red", "#-12", "##123"};
    for (const char* text : cases)
    {
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_FALSE(ParseHTMLColor(core::string(text), out)) << "'" << text << "'";
        EXPECT_EQ(out, ColorRGBA32(255, 255, 255, 255)) << "'" << text << "'";
    }
    // An embedded NUL ends neither the hex check, the name comparison nor the length.
    ColorRGBA32 out;
    // The octal escape takes three digits, so the text is '#', 'f', 'f', NUL, '0': a valid length
    // for #RGBA, rejected only because NUL is not a hex digit.
    EXPECT_FALSE(ParseHTMLColor(core::string("#ff\0000", 5), out));
    EXPECT_FALSE(ParseHTMLColor(core::string("red\0x", 5), out));
    EXPECT_EQ(out, ColorRGBA32(255, 255, 255, 255));
    EXPECT_FALSE(ParseHTMLColor(core::string("red\0", 4), out));
}

TEST(HTMLColorTests, ColorTemperature)
{
    // Expected values: the same rational fits evaluated in double by a Python script.
    struct Case { float kelvin; float r, g, b; };
    // 500 gives the same colour as 1000, and 100000 the same as 40000: input outside that range is
    // clamped.
    const Case cases[] = {
        {500.0f, 1.0f, 0.04161165f, 0.003336698f},
        {1000.0f, 1.0f, 0.04161165f, 0.003336698f},
        {2700.0f, 1.0f, 0.3989093f, 0.09633338f},
        {6500.0f, 1.0f, 0.9433625f, 0.9827903f},
        {6570.0f, 1.0f, 0.9517204f, 0.9983156f},  // upper r and g fits, lower b fit
        {10000.0f, 0.6028888f, 0.7100564f, 1.0f},
        {100000.0f, 0.3291131f, 0.502752f, 1.0f},
        {40000.0f, 0.3291131f, 0.502752f, 1.0f},
    };
    for (const Case& c : cases)
    {
        const ColorRGBAf rgb = CorrelatedColorTemperatureToRGB(c.kelvin);
        EXPECT_NEAR(rgb.r, c.r, 2e-5f) << c.kelvin;
        EXPECT_NEAR(rgb.g, c.g, 2e-5f) << c.kelvin;
        EXPECT_NEAR(rgb.b, c.b, 2e-5f) << c.kelvin;
        EXPECT_EQ(rgb.a, 1.0f);
    }
}

TEST(HTMLColorTests, PackingClampsAndRounds)
{
    // 0.5 * 255 + 0.5 is exactly 128, while -1 and 2 clamp to 0 and 255.
    EXPECT_EQ(ToColorRGBA32(ColorRGBAf(-1.0f, 0.5f, 2.0f, 1.0f)), ColorRGBA32(0, 128, 255, 255));
    EXPECT_EQ(ToColorRGBA32(ColorRGBAf(__builtin_nanf(""), 0.0f, 0.0f, 0.0f)).r, 0);
    EXPECT_EQ(ToColorRGBA32(kColorDarkBlueGrey), ColorRGBA32(34, 44, 54, 255));
    EXPECT_EQ(ToColorRGBA32(kColorDarkWarmGrey), ColorRGBA32(35, 31, 32, 255));
}
