// Colours and boxes: the byte conversion's clamp, truncation and NaN rule, the round trip, the
// named colours, tolerance against exact equality, and the derived corners of Bounds.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Color.h"

#include "Platform/Tarnix/Boxing.h"

#include <gtest/gtest.h>

#include <limits>

using TrelmEngine::Bounds;
using TrelmEngine::Color;
using TrelmEngine::Color32;
using TrelmEngine::Vector3;

namespace
{
// Color32 declares no equality operator, so the channels are compared one by one.
bool SameBytes(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

TEST(ColorTests, ToBytesClampsTruncatesAndZeroesNaN)
{
    struct Case
    {
        Color color;
        Color32 bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last row sits next to the limits: 0.0039215687 is 1/255 as a float and must give 1,
    // while 0.99999994, the largest float below 1, gives about 254.99998 and must stay 254.
    const Case cases[] = {
        {{1.5f, -0.2f, 0.5f, 1.0f}, {255, 0, 127, 255}}, // 0.5 * 255 = 127.5 truncates
        {Color::GetYellow(), {255, 235, 4, 255}},
        {{nan, nan, 0.999f, nan}, {0, 0, 254, 0}},
        {{-0.0f, 1.0f, 0.0039215687f, 0.99999994f}, {0, 255, 1, 254}},
    };
    for (const Case& c : cases)
    {
        const Color32 bytes = TrelmEngine::ToColor32(c.color);
        // The casts to int print numbers; a uint8_t would be streamed as a character.
        EXPECT_TRUE(SameBytes(c.bytes, bytes)) << int(bytes.r) << " " << int(bytes.g) << " " << int(bytes.b) << " " << int(bytes.a);
    }
}

TEST(ColorTests, EveryByteSurvivesTheRoundTrip)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int value = 0; value < 256; ++value)
    {
        const uint8_t byte = static_cast<uint8_t>(value);
        const Color32 back = TrelmEngine::ToColor32(TrelmEngine::ToColor(Color32{byte, byte, byte, byte}));
        ASSERT_TRUE(SameBytes(Color32{byte, byte, byte, byte}, back)) << value;
    }
    // The round trip would also accept a quotient slightly too large, so the exact division is
    // checked separately.
    EXPECT_EQ(235.0f / 255.0f, TrelmEngine::ToColor(Color32{0, 235, 0, 0}).g);
}

TEST(ColorTests, NamedColoursEqualityAndInterpolation)
{
    EXPECT_TRUE(Color::GetYellow().Equals(Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
    EXPECT_EQ(235.0f / 255.0f, Color::GetYellow().g);
    EXPECT_EQ(4.0f / 255.0f, Color::GetYellow().b);
    EXPECT_TRUE(Color::GetGray().Equals(Color{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_TRUE(Color::GetClear().Equals(Color{0, 0, 0, 0}));

    const Color white = Color::GetWhite();
    // About eight float steps above 1: a different value, yet within the tolerance of ==.
    const Color nearlyWhite{1, 1, 1, 1.000001f};
    EXPECT_TRUE(white == nearlyWhite);
    EXPECT_FALSE(white.Equals(nearlyWhite));
    EXPECT_FALSE(Tarnix::Box(white)->Equals(Tarnix::Box(nearlyWhite)));
    EXPECT_EQ(TrelmEngine::ToVector4(white).GetHashCode(), white.GetHashCode());

    const Color from{0, 0.5f, 1, 0};
    const Color to{1, 1, 0, 1};
    // Unclamped, t = 2 would give red 2 and blue -1 instead of the end colour.
    EXPECT_TRUE(Color::Lerp(from, to, 2).Equals(to));
    EXPECT_TRUE(Color::Lerp(from, to, -1).Equals(from));
    // Green is 0.5 + (1 - 0.5) * 0.5 = 0.75. These inputs are exact in binary, so exact Equals can
    // be used.
    EXPECT_TRUE(Color::Lerp(from, to, 0.5f).Equals(Color{0.5f, 0.75f, 0.5f, 0.5f}));
    EXPECT_EQ(0.7f, (Color{0.2f, 0.7f, 0.1f, 5.0f}.GetMaxColorComponent())) << "alpha is ignored";
    EXPECT_TRUE((from + to).Equals(Color{1, 1.5f, 1, 1}));
    EXPECT_TRUE((to * 2.0f).Equals(Color{2, 2, 0, 2}));
}

TEST(BoundsTests, CornersFollowCentreAndExtents)
{
    Bounds box = Bounds::FromCenterAndSize({0, 0, 0}, {2, 4, 6});
    EXPECT_TRUE(box.GetMin().Equals(Vector3{-1, -2, -3}));
    EXPECT_TRUE(box.GetMax().Equals(Vector3{1, 2, 3}));
    EXPECT_TRUE(box.GetSize().Equals(Vector3{2, 4, 6}));

    // Moving the minimum leaves the maximum at x = 1, so the centre becomes (-3 + 1) / 2 = -1 and
    // the extent (1 + 3) / 2 = 2.
    box.SetMin({-3, -2, -3});
    EXPECT_TRUE(box.GetCenter().Equals(Vector3{-1, 0, 0}));
    EXPECT_TRUE(box.GetExtents().Equals(Vector3{2, 2, 3}));

    const Bounds before = box;
    box.GrowToInclude(Vector3{0, 1, 2});
    EXPECT_TRUE(box == before);
    box.GrowToInclude(Vector3{5, 0, 0});
    EXPECT_TRUE(box.GetMax().Equals(Vector3{5, 2, 3}));
    EXPECT_TRUE(box.GetMin().Equals(Vector3{-3, -2, -3}));

    // A box of zero size still counts as a point: the minimum x stays 0 rather than jumping to 9,
    // and the maximum becomes 10 + 1 = 11.
    Bounds grown = Bounds::FromCenterAndSize({0, 0, 0}, {0, 0, 0});
    grown.GrowToInclude(Bounds::FromCenterAndSize({10, 0, 0}, {2, 2, 2}));
    EXPECT_TRUE(grown.GetMin().Equals(Vector3{0, -1, -1}));
    EXPECT_TRUE(grown.GetMax().Equals(Vector3{11, 1, 1}));
}

TEST(BoundsTests, ToleranceAgainstExactEquality)
{
    const Bounds a{{1, 2, 3}, {1, 1, 1}};
    const Bounds b{{1, 2, 3.000001f}, {1, 1, 1}};
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_FALSE(a.Equals(Tarnix::Box(b)));
    EXPECT_TRUE(a.Equals(Tarnix::Box(a)));
    // The shift is done unsigned because the hash may be negative.
    EXPECT_EQ(a.center.GetHashCode() ^ static_cast<int32_t>(static_cast<uint32_t>(a.extents.GetHashCode()) << 2), a.GetHashCode());
}
