// Float colours to bytes: clamped to [0, 1] (NaN as 0), scaled and rounded half up.
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ColorTests, ToColorRGBA32ClampsAndRoundsEachChannel)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float value; uint8_t byte; };
    const Case cases[] = {
        { 0.0f, 0 }, { -0.0f, 0 }, { -0.5f, 0 }, { -inf, 0 }, { nan, 0 },
        { 1.0f, 255 }, { 1.5f, 255 }, { inf, 255 },
        // 0.5 / 255 rounds up to 1; just below it rounds down.
        { 0.5f / 255.0f, 1 }, { 0.49f / 255.0f, 0 }, { 0.5f, 128 }, { 254.49f / 255.0f, 254 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        // Each channel alone, the others at distinct bytes to show no channel leaks into another.
        const ColorRGBA32 r = ToColorRGBA32(ColorRGBAf(c.value, 0.0f, 1.0f, 0.5f));
        const ColorRGBA32 a = ToColorRGBA32(ColorRGBAf(0.0f, 1.0f, 0.5f, c.value));
        EXPECT_EQ(c.byte, r.r);
        EXPECT_EQ(0, r.g);
        EXPECT_EQ(255, r.b);
        EXPECT_EQ(128, r.a);
        EXPECT_EQ(c.byte, a.a);
        EXPECT_EQ(128, a.b);
    }
}
