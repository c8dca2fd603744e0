#include "Runtime/Graphics/LineBuilder/LineBuilder.h"

#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr uint8_t kGuard = 0xCD;

    // Builds into a buffer of exactly GetVertexCount vertices followed by guard bytes, and checks
    // that Build wrote them all and nothing past them.
    struct Built
    {
        std::vector<LineVertex> plain;
        std::vector<LineVertexLit> lit;
    };

    Built BuildLine(const LineParameters& parameters, const std::vector<Vector3f>& positions, bool loop, const Matrix4x4f& toOutput = Matrix4x4f::identity,
                    const float* widths = nullptr, float depthOffset = 0.0f)
    {
        const int32_t count = int32_t(positions.size()) + (loop ? 1 : 0);
        const int64_t vertices = LineBuilder::GetVertexCount(count, loop, parameters.numCornerVertices, parameters.numCapVertices);
        const size_t stride = parameters.generateLightingData ? 52 : 24;
        std::vector<uint8_t> bytes(size_t(vertices) * stride + 64, kGuard);
        uint8_t* cursor = bytes.data();
        LineBuilder::Build(cursor, parameters, Matrix4x4f::identity, toOutput, positions.data(), widths, count, loop, depthOffset);
        EXPECT_EQ(bytes.data() + vertices * int64_t(stride), cursor) << "writes the counted vertices";
        for (size_t i = size_t(vertices) * stride; i < bytes.size(); ++i)
            EXPECT_EQ(kGuard, bytes[i]) << "nothing past the counted vertices";
        Built built;
        if (stride == 24)
        {
            built.plain.resize(size_t(vertices));
            std::memcpy(built.plain.data(), bytes.data(), built.plain.size() * 24);
        }
        else
        {
            built.lit.resize(size_t(vertices));
            std::memcpy(built.lit.data(), bytes.data(), built.lit.size() * 52);
        }
        return built;
    }

    void ExpectPosition(float x, float y, float z, const Vector3f& p, const char* what)
    {
        EXPECT_NEAR(x, p.x, 1e-4f) << what;
        EXPECT_NEAR(y, p.y, 1e-4f) << what;
        EXPECT_NEAR(z, p.z, 1e-4f) << what;
    }

    LineBuilderPoints Prepare(const std::vector<Vector3f>& positions, bool loop, float width, float& total)
    {
        LineBuilderPoints points;
        const int32_t count = int32_t(positions.size()) + (loop ? 1 : 0);
        EXPECT_TRUE(points.Allocate(count, loop, kMemTempAlloc));
        points.count = count;
        points.loop = loop;
        total = LineBuilder::PreparePoints(points, Matrix4x4f::identity, positions.data(), width);
        return points;
    }
}

// A line along +x in front of a view-space camera: its side direction is (0, 1), its left.
TEST(LineBuilderTests, TwoPointsGiveEndPairsAndCapsWhenAsked)
{
    LineParameters parameters(kMemTempAlloc);
    parameters.widthMultiplier = 2.0f;
    const std::vector<Vector3f> line = {Vector3f(0, 0, -5), Vector3f(4, 0, -5)};
    const Built plain = BuildLine(parameters, line, false);
    ASSERT_EQ(4u, plain.plain.size());
    ExpectPosition(0, -1, -5, plain.plain[0].position, "start, v 1 on the -side edge");
    ExpectPosition(0, 1, -5, plain.plain[1].position, "start, v 0");
    ExpectPosition(4, -1, -5, plain.plain[2].position, "end, v 1");
    ExpectPosition(4, 1, -5, plain.plain[3].position, "end, v 0");
    EXPECT_EQ(1.0f, plain.plain[0].v);
    EXPECT_EQ(0.0f, plain.plain[1].v);

    parameters.numCapVertices = 3;
    const Built capped = BuildLine(parameters, line, false);
    ASSERT_EQ(4u + 2u * (2u * 3u + 4u), capped.plain.size()) << "2 x caps + 4 per end";
    // The start cap's rim runs half a turn round the first point, with v from 0 to 1; its
    // centre vertices sit at the point with v 0.5.
    for (int k = 0; k <= 4; ++k)
    {
        const LineVertex& rim = capped.plain[size_t(2 * k)];
        const LineVertex& centre = capped.plain[size_t(2 * k + 1)];
        ExpectPosition(0, 0, -5, centre.position, "cap centre");
        EXPECT_EQ(0.5f, centre.v);
        EXPECT_NEAR(float(k) / 4.0f, rim.v, 1e-6f);
        EXPECT_NEAR(1.0f, std::hypot(rim.position.x, rim.position.y), 1e-4f) << "rim at half the width";
        EXPECT_LE(rim.position.x, 1e-4f) << "the start cap bulges backwards";
    }
}

TEST(LineBuilderTests, CollinearPointsMiterMinusSideAndZeroAngleCorners)
{
    float total = 0.0f;
    LineBuilderPoints points = Prepare({Vector3f(0, 0, -5), Vector3f(2, 0, -5), Vector3f(4, 0, -5)}, false, 1.0f, total);
    EXPECT_FLOAT_EQ(4.0f, total);
    EXPECT_NEAR(-points.sides[1].x, points.miters[0].x, 1e-6f);
    EXPECT_NEAR(-points.sides[1].y, points.miters[0].y, 1e-6f);
    points.Free(kMemTempAlloc);

    LineParameters parameters(kMemTempAlloc);
    parameters.numCornerVertices = 4;
    const Built built = BuildLine(parameters, {Vector3f(0, 0, -5), Vector3f(2, 0, -5), Vector3f(4, 0, -5)}, false);
    ASSERT_EQ(2u * 3u + 2u * 4u, built.plain.size());
    // The middle point's fan: five pairs, all the same pair across the line.
    for (size_t k = 2; k < 12; k += 2)
    {
        ExpectPosition(2, -0.5f, -5, built.plain[k].position, "fan v 1");
        ExpectPosition(2, 0.5f, -5, built.plain[k + 1].position, "fan v 0");
    }
}

TEST(LineBuilderTests, DegenerateSegmentsTakeTheNextOrDefaultDirection)
{
    float total = 0.0f;
    // The repeated point's side comes from the segment after it.
    LineBuilderPoints repeated = Prepare({Vector3f(0, 0, -5), Vector3f(0, 0, -5), Vector3f(0, 3, -5)}, false, 1.0f, total);
    EXPECT_FLOAT_EQ(3.0f, total);
    EXPECT_NEAR(repeated.sides[2].x, repeated.sides[1].x, 1e-6f);
    EXPECT_NEAR(repeated.sides[2].y, repeated.sides[1].y, 1e-6f);
    EXPECT_NEAR(1.0f, std::fabs(repeated.sides[1].x), 1e-5f) << "a vertical line's side is along x";
    repeated.Free(kMemTempAlloc);

    // All points equal: every side from the position crossed with (1, 0, 0), (0, -1).
    LineBuilderPoints equal = Prepare({Vector3f(1, 1, -5), Vector3f(1, 1, -5), Vector3f(1, 1, -5)}, false, 1.0f, total);
    EXPECT_FLOAT_EQ(1e-06f, total) << "a zero length is raised";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(0.0f, equal.sides[i].x, 1e-6f);
        EXPECT_NEAR(-1.0f, equal.sides[i].y, 1e-5f);
    }
    equal.Free(kMemTempAlloc);
}

TEST(LineBuilderTests, SharpTurnOnLongSegmentsCapsTheMiterAtThreeHalfWidths)
{
    float total = 0.0f;
    // Out along +x and back almost onto itself: the edges meet far away.
    LineBuilderPoints points = Prepare({Vector3f(0, 0, -5), Vector3f(10, 0, -5), Vector3f(0, 0.5f, -5)}, false, 0.1f, total);
    EXPECT_NEAR(3.0f, std::hypot(points.miters[0].x, points.miters[0].y), 1e-4f);
    points.Free(kMemTempAlloc);
    // A right angle's miter is sqrt(2) long, under the limit.
    LineBuilderPoints square = Prepare({Vector3f(0, 0, -5), Vector3f(10, 0, -5), Vector3f(10, 10, -5)}, false, 0.1f, total);
    EXPECT_NEAR(std::sqrt(2.0f), std::hypot(square.miters[0].x, square.miters[0].y), 1e-3f);
    square.Free(kMemTempAlloc);
}

TEST(LineBuilderTests, LoopDrawsItsCornersAtTheClosingPoint)
{
    LineParameters parameters(kMemTempAlloc);
    parameters.numCornerVertices = 2;
    parameters.numCapVertices = 5; // loops have no caps
    const std::vector<Vector3f> square = {Vector3f(0, 0, -5), Vector3f(4, 0, -5), Vector3f(4, 4, -5), Vector3f(0, 4, -5)};
    const Built built = BuildLine(parameters, square, true);
    // Count 5: the first point one pair, the other four a fan of three pairs each.
    ASSERT_EQ(2u + 4u * 6u, built.plain.size());
    EXPECT_EQ(built.plain.size(), size_t(LineBuilder::GetVertexCount(5, true, 2, 5)));
    // The closing point's fan (the last six vertices) turns round the first position: its inner
    // vertices all sit at the same place, its outer ones differ.
    const size_t closing = built.plain.size() - 6;
    for (size_t k = closing; k < built.plain.size(); ++k)
        EXPECT_LT(std::hypot(built.plain[k].position.x, built.plain[k].position.y), 1.5f) << "round the first position";
    const Vector3f a = built.plain[closing].position, b = built.plain[closing + 4].position;
    const Vector3f c = built.plain[closing + 1].position, d = built.plain[closing + 5].position;
    const bool innerFirst = std::hypot(a.x - b.x, a.y - b.y) < 1e-4f;
    EXPECT_TRUE(innerFirst || std::hypot(c.x - d.x, c.y - d.y) < 1e-4f) << "one side of the fan stays at the inner point";
    EXPECT_GT(std::max(std::hypot(a.x - b.x, a.y - b.y), std::hypot(c.x - d.x, c.y - d.y)), 0.5f) << "the other side turns";
    // The first point's single pair ends where the closing fan ends.
    ExpectPosition(built.plain[closing + 4].position.x, built.plain[closing + 4].position.y, -5, built.plain[0].position, "closing pair");
}

TEST(LineBuilderTests, TextureModes)
{
    const std::vector<Vector3f> line = {Vector3f(0, 0, -5), Vector3f(1, 0, -5), Vector3f(4, 0, -5)};
    struct Case
    {
        int mode;
        float u[3];
    };
    const Case cases[] = {
        {0, {0.0f, 0.25f, 1.0f}}, // stretched by length
        {1, {0.0f, 1.0f, 4.0f}},  // tiled by length
        {2, {0.0f, 0.5f, 1.0f}},  // stretched per segment
        {3, {0.0f, 1.0f, 2.0f}},  // repeated per segment
    };
    for (const Case& c : cases)
    {
        LineParameters parameters(kMemTempAlloc);
        parameters.textureMode = c.mode;
        const Built built = BuildLine(parameters, line, false);
        ASSERT_EQ(6u, built.plain.size());
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(c.u[i], built.plain[size_t(2 * i)].u) << "mode " << c.mode << " point " << i;
            EXPECT_FLOAT_EQ(c.u[i], built.plain[size_t(2 * i + 1)].u) << "mode " << c.mode << " point " << i;
        }
    }
}

TEST(LineBuilderTests, WidthColourAndDepthOffsetPerPoint)
{
    LineParameters parameters(kMemTempAlloc);
    parameters.widthMultiplier = 2.0f;
    const Keyframe widthKeys[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.5f)};
    parameters.widthCurve.Assign(widthKeys, widthKeys + 2);
    GradientColorKey keys[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    parameters.colorGradient.SetColorKeys(keys, 2);
    const float widths[2] = {1.0f, 3.0f};
    const Built built = BuildLine(parameters, {Vector3f(0, 0, -5), Vector3f(4, 0, -5)}, false, Matrix4x4f::identity, widths, 0.5f);
    ASSERT_EQ(4u, built.plain.size());
    // Start: width 2 x 1 x 1 = 2, pushed back by 2 x 0.5. End: 2 x 0.5 x 3 = 3.
    ExpectPosition(0, -1, -4, built.plain[0].position, "start");
    ExpectPosition(4, -1.5f, -3.5f, built.plain[2].position, "end");
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), built.plain[0].color);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), built.plain[3].color);
}

TEST(LineBuilderTests, LitLayoutCarriesNormalAndTangent)
{
    LineParameters parameters(kMemTempAlloc);
    parameters.generateLightingData = true;
    // Output through a quarter turn about z and a move: normal = the third column.
    Matrix4x4f toOutput;
    toOutput.SetIdentity();
    toOutput[0] = 0.0f; toOutput[1] = 1.0f;  // x axis -> +y
    toOutput[4] = -1.0f; toOutput[5] = 0.0f; // y axis -> -x
    toOutput[12] = 10.0f;
    const std::vector<Vector3f> line = {Vector3f(0, 0, -5), Vector3f(4, 0, -5)};
    const Built lit = BuildLine(parameters, line, false, toOutput);
    parameters.generateLightingData = false;
    const Built plain = BuildLine(parameters, line, false, toOutput);
    ASSERT_EQ(4u, lit.lit.size());
    for (size_t k = 0; k < 4; ++k)
    {
        const LineVertexLit& v = lit.lit[k];
        ExpectPosition(plain.plain[k].position.x, plain.plain[k].position.y, plain.plain[k].position.z, v.position, "same position");
        EXPECT_EQ(plain.plain[k].u, v.u);
        EXPECT_EQ(plain.plain[k].v, v.v);
        EXPECT_EQ(plain.plain[k].color, v.color);
        ExpectPosition(0, 0, 1, v.normal, "normal");
        // Side (0, 1): the tangent (1, 0, 0) turned a quarter, (0, 1, 0).
        ExpectPosition(0, 1, 0, Vector3f(v.tangent.x, v.tangent.y, v.tangent.z), "tangent");
        EXPECT_EQ(1.0f, v.tangent.w);
    }
}

TEST(LineBuilderTests, VertexCountRule)
{
    struct Case
    {
        int32_t count;
        bool loop;
        int32_t corners, caps;
        int64_t vertices;
    };
    const Case cases[] = {
        {0, false, 3, 3, 0},
        {1, false, 0, 0, 2},
        {2, false, 5, 0, 4},        // no inner points, no corners
        {4, false, 2, 0, 8 + 8},    // two inner points
        {4, false, 0, 1, 8 + 12},   // two caps of 6
        {5, true, 3, 4, 10 + 24},   // four positions, no caps
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.vertices, LineBuilder::GetVertexCount(c.count, c.loop, c.corners, c.caps)) << c.count << (c.loop ? " loop" : "");
    // Build agrees with the rule on a bent line with everything on.
    LineParameters parameters(kMemTempAlloc);
    parameters.numCornerVertices = 3;
    parameters.numCapVertices = 2;
    const Built built = BuildLine(parameters, {Vector3f(0, 0, -5), Vector3f(1, 2, -5), Vector3f(3, 1, -6), Vector3f(4, 4, -5)}, false);
    EXPECT_EQ(size_t(LineBuilder::GetVertexCount(4, false, 3, 2)), built.plain.size());
}
