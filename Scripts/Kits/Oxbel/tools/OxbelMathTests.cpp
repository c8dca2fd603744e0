// The kit's geometry and number functions, one table per group from their edge cases, with the
// mends: ColorToInt holds each channel to a byte, DampenVelocity takes its limits at strength 0
// and 1000, WrapAngle ends for any angle.
#include "Platform/Tarnix/String.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"

#include <cmath>
#include <limits>

namespace OxbelMathTest
{
using Oxbel::OxbelMath;
using OxbelTest::Utf8;
namespace TE = TrelmEngine;

// Checks the stateless functions of OxbelMath against results worked out by hand. Larger groups
// are tables whose rows hold input and expected output, walked by one loop that names the failing
// row; single cases are plain expectations. Exact comparison is used where the numbers come out
// exactly, and a tolerance where powers, logarithms or roots are involved. The tests share no
// state with each other beyond what the fixture provides, so a row can be added without touching
// the rest.
class OxbelMathTests : public OxbelTest::OxbelFixture
{
};

TEST_F(OxbelMathTests, IndicesAnglesAndPivots)
{
    // The calls run while the table is built, so the loop below only compares. An empty range
    // gives -1 from ClampIndex but 0 from RepeatIndex. For INT32_MIN and 7 the remainder is -2,
    // which wraps to 5. Pivot codes run row by row from the top left, so (0, 1) is 0 and (1, 0) is
    // 8. Digits out of range end at 15 or 'F'.
    const struct
    {
        int32_t got;
        int32_t expected;
    } ints[] = {
        {OxbelMath::ClampIndex(5, 0), -1},
        {OxbelMath::ClampIndex(-3, 4), 0},
        {OxbelMath::ClampIndex(2, 4), 2},
        {OxbelMath::RepeatIndex(-1, 4), 3},
        {OxbelMath::RepeatIndex(9, 4), 1},
        {OxbelMath::RepeatIndex(3, 0), 0},
        {OxbelMath::RepeatIndex(INT32_MIN, 7), 5},
        {OxbelMath::GetPivot({0.3f, 0.7f}), 4},
        {OxbelMath::GetPivot({0.0f, 1.0f}), 0},
        {OxbelMath::GetPivot({1.0f, 0.0f}), 8},
        {OxbelMath::HexToDecimal(u'F'), 15},
        {OxbelMath::HexToDecimal(u'f'), 15},
        {OxbelMath::HexToDecimal(u'g'), 15},
        {OxbelMath::HexToDecimal(u'c'), 12},
        {OxbelMath::HexToDecimal(u'7'), 7},
        {OxbelMath::DecimalToHexChar(16), u'F'},
        {OxbelMath::DecimalToHexChar(11), u'B'},
        {OxbelMath::DecimalToHexChar(3), u'3'},
    };
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(ints[i].expected, ints[i].got) << "row " << i;

    // Both ends of the range stay as they are: 540 - 360 is 180 and is not turned into -180, and
    // -540 + 360 stays -180.
    EXPECT_EQ(180.0f, OxbelMath::WrapAngle(540.0f));
    EXPECT_EQ(-180.0f, OxbelMath::WrapAngle(-540.0f));
    EXPECT_EQ(180.0f, OxbelMath::WrapAngle(180.0f));
    EXPECT_EQ(-90.0f, OxbelMath::WrapAngle(270.0f));
    EXPECT_TRUE(std::fabs(OxbelMath::WrapAngle(1e30f)) <= 180.0f) << "a huge angle wraps, it does not spin for ever";
    EXPECT_TRUE(std::isnan(OxbelMath::WrapAngle(std::numeric_limits<float>::infinity())));
    EXPECT_EQ(30.0f, OxbelMath::RotateTowards(0.0f, 90.0f, 30.0f));
    // The short way is taken: 340 - 10 is 330, which wraps to -30. That is within the 45 allowed,
    // so the result is 10 - 30 = -20, not 340.
    EXPECT_EQ(-20.0f, OxbelMath::RotateTowards(10.0f, 340.0f, 45.0f));
    // Wrapping takes the floor away, also below zero: -1.75 - (-2) = 0.25.
    EXPECT_FLOAT_EQ(0.25f, OxbelMath::Wrap01(-1.75f));
    EXPECT_EQ(3.0f, OxbelMath::Lerp(1.0f, 2.0f, 2.0f)) << "the factor is not clamped";

    // The codes -1 and 9 lie just outside the valid range on either side and give the bottom-left
    // corner, the same as code 6.
    const struct
    {
        int32_t pivot;
        float x;
        float y;
    } offsets[] = {{-1, 0, 0}, {9, 0, 0}, {0, 0, 1}, {1, 0.5f, 1}, {4, 0.5f, 0.5f}, {5, 1, 0.5f}, {6, 0, 0}, {8, 1, 0}};
    for (const auto& row : offsets)
    {
        const TE::Vector2 offset = OxbelMath::GetPivotOffset(row.pivot);
        EXPECT_EQ(row.x, offset.x) << row.pivot;
        EXPECT_EQ(row.y, offset.y) << row.pivot;
    }
}

TEST_F(OxbelMathTests, HexBinaryAndColours)
{
    EXPECT_EQ(-1, OxbelMath::ColorToInt({1, 1, 1, 1}));
    // Held to a byte each: an HDR red does not spill into the next byte, NaN is 0.
    EXPECT_EQ(static_cast<int32_t>(0xFF0000FFu), OxbelMath::ColorToInt({2, 0, 0, 1}));
    EXPECT_EQ(static_cast<int32_t>(0x00FF00FFu), OxbelMath::ColorToInt({-1, 1, std::nanf(""), 1}));
    // Four channels in one value check the byte order: 128 is 0x80 and 64 is 0x40, with red in the
    // highest byte and alpha in the lowest.
    EXPECT_EQ(static_cast<int32_t>(0x80404080u), OxbelMath::ColorToInt({128 / 255.0f, 64 / 255.0f, 64 / 255.0f, 128 / 255.0f}));
    const TE::Color unpacked = OxbelMath::IntToColor(static_cast<int32_t>(0x80FF0000u));
    EXPECT_FLOAT_EQ(128.0f / 255.0f, unpacked.r);
    EXPECT_FLOAT_EQ(1.0f, unpacked.g);
    EXPECT_EQ(0.0f, unpacked.b);
    EXPECT_EQ(0.0f, unpacked.a);
    EXPECT_FLOAT_EQ(1.0f, OxbelMath::HexToColor(0xFFFFFFFFu).a);

    // Digits above the requested width are dropped: 0x137F keeps its low byte 7F, and the 24-bit
    // form below loses the leading 7F but keeps its zeros.
    EXPECT_EQ("7F", Utf8(OxbelMath::DecimalToHex8(0x137F)));
    EXPECT_EQ("00BEEF", Utf8(OxbelMath::DecimalToHex24(0x7F00BEEF)));
    EXPECT_EQ("FFFFFFFF", Utf8(OxbelMath::DecimalToHex32(-1)));
    EXPECT_EQ("00000000", Utf8(OxbelMath::DecimalToHex32(0)));
    // The space comes before a group of eight even when nothing precedes it, so eight bits start
    // with a space and three bits have none.
    EXPECT_EQ(" 00000101", Utf8(OxbelMath::IntToBinary(5, 8)));
    EXPECT_EQ("101", Utf8(OxbelMath::IntToBinary(5, 3)));
    EXPECT_EQ("1 00000000", Utf8(OxbelMath::IntToBinary(256, 9)));
    EXPECT_EQ("", Utf8(OxbelMath::IntToBinary(5, 0)));
    // 32 digits and three spaces, before the last 24, 16 and 8 bits, make 35 characters.
    EXPECT_EQ(35u, Utf8(OxbelMath::IntToBinary(-1, 1000000)).size()) << "32 bits at most";
}

TEST_F(OxbelMathTests, RectanglesAndConstraints)
{
    // Exact float comparison works here because the expected values are whole numbers or quarters,
    // which a float holds exactly.
    auto same = [](TE::Rect a, TE::Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; };
    EXPECT_TRUE(same({0, 0, 256, 128}, OxbelMath::ConvertToPixels({0, 0, 1, 1}, 256, 128, true)));
    // v up, y down: the top quarter of the texture is the first pixel rows.
    EXPECT_TRUE(same({64, 0, 64, 32}, OxbelMath::ConvertToPixels({0.25f, 0.75f, 0.25f, 0.25f}, 256, 128, false)));
    EXPECT_TRUE(same({0.25f, 0.75f, 0.25f, 0.25f}, OxbelMath::ConvertToTexCoords({64, 0, 64, 32}, 256, 128)));
    // With a width of 0 there is nothing to divide by, so the rectangle comes back unchanged.
    EXPECT_TRUE(same({64, 0, 64, 32}, OxbelMath::ConvertToTexCoords({64, 0, 64, 32}, 0, 128)));
    EXPECT_TRUE(same({10, 20, 101, 3}, OxbelMath::SnapRectToPixels({10.4f, 20.4f, 100.8f, 3.0f})));
    EXPECT_TRUE(same({0.25f, 0.75f, 0.25f, 0.25f}, OxbelMath::SnapRectToPixels({0.2501f, 0.7499f, 0.25f, 0.25f}, 256, 128)));

    const TE::Vector2 inside = OxbelMath::ConstrainRect({10, 10}, {20, 20}, {0, 0}, {100, 100});
    EXPECT_EQ(0.0f, inside.x);
    EXPECT_EQ(0.0f, inside.y);
    // On x the content starts 20 before the area and moves by +20; on y it ends at 120, 20 past
    // the area, and moves by -20.
    const TE::Vector2 past = OxbelMath::ConstrainRect({-20, 90}, {10, 120}, {0, 0}, {100, 100});
    EXPECT_EQ(20.0f, past.x);
    EXPECT_EQ(-20.0f, past.y);
    // Content larger than the area: the area widens by the difference on each side.
    const TE::Vector2 larger = OxbelMath::ConstrainRect({-5, 0}, {145, 10}, {0, 0}, {100, 100});
    EXPECT_EQ(0.0f, larger.x);
    // The content is 150 wide in an area of 100, so the area widens by 50 to -50..150. A left edge
    // at -70 is 20 outside that, whereas -5 above was within it.
    EXPECT_EQ(20.0f, OxbelMath::ConstrainRect({-70, 0}, {80, 10}, {0, 0}, {100, 100}).x);
}

// The moved column follows v * (f^n - 1) / ln(f) * 0.06, with f = 1 - strength / 1000 and n the
// milliseconds. As f nears 1 the fraction nears n, so strength 0 at 16 ms gives 10 * 16 * 0.06 =
// 9.6.
TEST_F(OxbelMathTests, DampingAndSpringsInMillisecondStepsWithTheirLimits)
{
    const struct
    {
        float strength;
        float deltaTime;
        float velocityAfter;
        float moved;
    } rows[] = {
        // dt above 1 is 1: 1000 steps of (1 - 0.009).
        {9.0f, 1.5f, std::pow(0.991f, 1000.0f) * 10.0f, 10.0f * (std::pow(0.991f, 1000.0f) - 1.0f) / std::log(0.991f) * 0.06f},
        {9.0f, 0.0f, 10.0f, 0.0f},
        {1000.0f, 0.016f, 0.0f, 0.0f},
        {2000.0f, 0.016f, 0.0f, 0.0f},
        // Strength 0 (the mend): the limit, no damping and velocity × ms travelled.
        {0.0f, 0.016f, 10.0f, 10.0f * 16.0f * 0.06f},
        {-5.0f, 0.016f, 10.0f, 10.0f * 16.0f * 0.06f},
        {std::nanf(""), 0.016f, 0.0f, 0.0f},
        {9.0f, std::nanf(""), 10.0f, 0.0f},
    };
    for (const auto& row : rows)
    {
        TE::Vector3 velocity{10.0f, 0.0f, 0.0f};
        const TE::Vector3 moved = OxbelMath::DampenVelocity(velocity, row.strength, row.deltaTime);
        EXPECT_NEAR(row.velocityAfter, velocity.x, 1e-3f) << row.strength << " " << row.deltaTime;
        EXPECT_NEAR(row.moved, moved.x, 1e-2f) << row.strength << " " << row.deltaTime;
        EXPECT_FALSE(std::isnan(velocity.x) || std::isnan(moved.x));
        // The first call has already damped its velocity in place, so the two-dimensional overload
        // starts from a fresh one. Its offset must match exactly, not just closely.
        TE::Vector2 flat{10.0f, 0.0f};
        EXPECT_EQ(moved.x, OxbelMath::DampenVelocity(flat, row.strength, row.deltaTime).x);
    }

    EXPECT_EQ(0.0f, OxbelMath::SpringFactor(8.0f, 0.0f));
    // One millisecond at strength 1000 covers the whole distance in a single step.
    EXPECT_EQ(1.0f, OxbelMath::SpringFactor(1000.0f, 0.001f));
    EXPECT_EQ(0.0f, OxbelMath::SpringFactor(1000.0f, 0.0005f)) << "half a millisecond rounds to none (halves to even)";
    EXPECT_EQ(OxbelMath::SpringFactor(8.0f, 1.0f), OxbelMath::SpringFactor(8.0f, 1.5f));
    EXPECT_NEAR(1.0f - std::pow(0.992f, 16.0f), OxbelMath::SpringFactor(8.0f, 0.016f), 1e-5f);
    EXPECT_NEAR(10.0f * (1.0f - std::pow(0.992f, 16.0f)), OxbelMath::SpringTowards(0.0f, 10.0f, 8.0f, 0.016f), 1e-4f);
    const TE::Vector3 sprung = OxbelMath::SpringTowards(TE::Vector3{0, 0, 0}, TE::Vector3{10, 0, 0}, 8.0f, 0.016f);
    EXPECT_NEAR(OxbelMath::SpringTowards(0.0f, 10.0f, 8.0f, 0.016f), sprung.x, 1e-4f);
}

TEST_F(OxbelMathTests, DistancesToSegmentsAndQuadrilaterals)
{
    EXPECT_EQ(5.0f, OxbelMath::DistancePointToLineSegment({3, 4}, {0, 0}, {0, 0}));
    EXPECT_EQ(2.0f, OxbelMath::DistancePointToLineSegment({5, 2}, {0, 0}, {10, 0}));
    // The nearest point is held to the segment's end (10, 0), leaving a 3-4-5 triangle; the
    // endless line would be only 4 away.
    EXPECT_EQ(5.0f, OxbelMath::DistancePointToLineSegment({13, 4}, {0, 0}, {10, 0}));
    // A square rotated 45 degrees about (0, 0): corners on the axes.
    auto* corners = Tarnix::ArrayOf<TE::Vector2>::New(4);
    corners->Data()[0] = {0, -10};
    corners->Data()[1] = {-10, 0};
    corners->Data()[2] = {0, 10};
    corners->Data()[3] = {10, 0};
    EXPECT_EQ(0.0f, OxbelMath::DistanceToRectangle(corners, {3, 3}));
    // Outside, the nearest edge, not the nearest corner.
    EXPECT_NEAR(std::sqrt(50.0f), OxbelMath::DistanceToRectangle(corners, {10, 10}), 1e-4f);
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              OxbelTest::Raised([] { OxbelMath::DistanceToRectangle(static_cast<Tarnix::ArrayOf<TE::Vector2>*>(nullptr), {0, 0}); }));
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.",
              OxbelTest::Raised([] { OxbelMath::DistanceToRectangle(Tarnix::ArrayOf<TE::Vector2>::New(3), {0, 0}); }));
}

TEST_F(OxbelMathTests, HeightsScaleByTheScreensDensityToEvenPixels)
{
    TestPlatformCalls platform;
    const struct
    {
        float dpi;
        float height;
        int32_t expected;
    } rows[] = {{96, 25, 26}, {96, 24, 24}, {192, 25, 12}, {320, 100, 30}, {0, 25, 16}}; // no density: 160 on this player
    for (const auto& row : rows)
    {
        platform.screenDpi = row.dpi;
        EXPECT_EQ(row.expected, OxbelMath::ScaleHeightByDpi(row.height)) << row.dpi << " " << row.height;
    }
}
} // namespace OxbelMathTest
