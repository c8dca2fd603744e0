// Matrix4x4: storage order and its index checks, the product, the two equalities and the hash,
// and the point and vector transforms with the unguarded projective divide.
#include "Scripts/Engine/Core/Matrix4x4.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Exception.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using TrelmEngine::Matrix4x4;
using TrelmEngine::Vector3;
using TrelmEngine::Vector4;

namespace
{
// "Class: message" of what the call raised.
std::string RaisedIndexError(const std::function<void()>& call)
{
    // Only the index error is asked for here; its message is compared as well, because GetItem,
    // SetItem and GetColumn all raise the same class.
    Tarnix::Exception* exception = ScriptingTest::RaisedAs<Tarnix::IndexOutOfRangeException>(call);
    // A call that raises nothing yields the word "nothing", so a missing exception fails the
    // comparison with readable text.
    return exception == nullptr ? "nothing" : "IndexOutOfRange: " + ScriptingTest::Utf8(exception->GetMessage());
}

// Rows as written on paper, stored column by column.
Matrix4x4 FromRows(const float (&rows)[4][4])
{
    // The loops overwrite all sixteen elements through SetItem(r, c): rows[0][3], the x
    // translation, lands at index 0 + 4 * 3 = 12, which is m03.
    Matrix4x4 m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.SetItem(r, c, rows[r][c]);
    return m;
}
} // namespace

TEST(Matrix4x4Tests, StorageIsColumnMajorAndIndicesAreChecked)
{
    // Each element holds its storage index plus one, so an expected number also tells the place:
    // m23 is index 2 + 4 * 3 = 14 and holds 15.
    Matrix4x4 m = Matrix4x4::FromColumns({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
    EXPECT_EQ(2.0f, m.m10) << "column 0 fills rows 0 to 3";
    EXPECT_EQ(5.0f, m.m01);
    EXPECT_EQ(15.0f, m.m23);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(float(i + 1), m.GetItem(i));
    EXPECT_EQ(m.m23, m.GetItem(2, 3)) << "row + 4 column";
    EXPECT_TRUE(m.GetColumn(3).Equals(Vector4{13, 14, 15, 16}));

    // The nearest index beyond either end of 0 to 15.
    for (int bad : {-1, 16})
    {
        EXPECT_EQ("IndexOutOfRange: Invalid matrix index!", RaisedIndexError([&] { m.SetItem(bad, 0.0f); }));
        EXPECT_EQ("IndexOutOfRange: Invalid matrix index!", RaisedIndexError([&] { (void)m.GetItem(bad); }));
    }
    EXPECT_EQ("IndexOutOfRange: Invalid matrix index!", RaisedIndexError([&] { m.SetItem(0, 4, 1.0f); }))
        << "row 0, column 4 is index 16";
    // GetColumn has a message of its own, which tells its check from the element check.
    EXPECT_EQ("IndexOutOfRange: Invalid column index!", RaisedIndexError([&] { (void)m.GetColumn(4); }));
    // m33 is index 15, right beside the refused 16. The refused stores carried 0 and 1, so either
    // would show here.
    EXPECT_EQ(16.0f, m.m33) << "a refused store changes nothing";
}

TEST(Matrix4x4Tests, ProductOfRowsByColumns)
{
    // Worked by hand: row i of a times column j of b.
    const Matrix4x4 a = FromRows({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}});
    const Matrix4x4 b = FromRows({{1, 0, 0, 3}, {4, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    // Row 0 of a, {1, 2, 0, 0}, times column 0 of b, {1, 4, 0, 0}, gives 1 + 8 = 9. In the other
    // order the same element is 1. Small whole numbers are exact in float, so the exact Equals can
    // be used.
    const Matrix4x4 product = a * b;
    EXPECT_TRUE(product.Equals(FromRows({{9, 2, 0, 3}, {4, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}})));
    EXPECT_FALSE((b * a).Equals(product)) << "not commutative";
    EXPECT_TRUE((Matrix4x4::GetIdentity() * b).Equals(b));
    EXPECT_TRUE((b * Matrix4x4::GetIdentity()).Equals(b));
}

TEST(Matrix4x4Tests, ApproximateOperatorExactEqualsAndTheHash)
{
    const Matrix4x4 m = FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 1}});
    Matrix4x4 nudged = m;
    // m12 is 7, where neighbouring floats lie about 4.8e-7 apart, so the nudge survives rounding.
    // Its square, about 1e-12, is under the limit of ==.
    nudged.m12 += 1e-6f;
    EXPECT_TRUE(m == nudged);
    EXPECT_FALSE(m != nudged);
    EXPECT_FALSE(m.Equals(nudged));
    // Now the difference is about 1e-3 and its square about 1e-6, far over the limit.
    nudged.m12 += 1e-3f;
    EXPECT_FALSE(m == nudged);
    EXPECT_TRUE(m.Equals(Tarnix::Box(m)));
    // The vector equals column 0 of m, so it is the boxed type that makes this false.
    EXPECT_FALSE(m.Equals(Tarnix::Box(Vector4{1, 5, 9, 0})));

    // h1 * 4 ^ h0 ^ (h2 >> 2) ^ (h3 >> 1) over the columns' hashes.
    const int32_t h0 = m.GetColumn(0).GetHashCode();
    const int32_t h1 = m.GetColumn(1).GetHashCode();
    const int32_t h2 = m.GetColumn(2).GetHashCode();
    const int32_t h3 = m.GetColumn(3).GetHashCode();
    // The product is taken unsigned, as a signed overflow would be undefined; the right shifts
    // stay signed and carry the sign bit down.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(h1) * 4u) ^ h0 ^ (h2 >> 2) ^ (h3 >> 1), m.GetHashCode());
    EXPECT_EQ(Tarnix::Box(m)->GetHashCode(), m.GetHashCode());
}

TEST(Matrix4x4Tests, PointsAndVectors)
{
    // A quarter turn about z, z doubled, then a move by (10, 20, 30): (0, 1, 0) turns to (-1, 0,
    // 0) and ends at (9, 20, 30).
    const Matrix4x4 affine = FromRows({{0, -1, 0, 10}, {1, 0, 0, 20}, {0, 0, 2, 30}, {0, 0, 0, 1}});
    struct Case
    {
        Vector3 in;
        Vector3 point;
        Vector3 vector;
    } cases[] = {
        {{1, 0, 0}, {10, 21, 30}, {0, 1, 0}},
        {{0, 1, 0}, {9, 20, 30}, {-1, 0, 0}},
        {{0, 0, 1}, {10, 20, 32}, {0, 0, 2}},
    };
    for (const Case& c : cases)
    {
        // The last row is {0, 0, 0, 1}, so w is 1 and both point methods must agree.
        EXPECT_TRUE(affine.MultiplyPoint(c.in).Equals(c.point));
        EXPECT_TRUE(affine.MultiplyPoint3x4(c.in).Equals(c.point));
        EXPECT_TRUE(affine.MultiplyVector(c.in).Equals(c.vector));
    }

    // A perspective row w = z: the divide applies to MultiplyPoint only, and z = 0 gives w = 0.
    const Matrix4x4 perspective = FromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}});
    // w is z = 2, so (4, 6, 2) is halved.
    EXPECT_TRUE(perspective.MultiplyPoint({4, 6, 2}).Equals(Vector3{2, 3, 1}));
    EXPECT_TRUE(perspective.MultiplyPoint3x4({4, 6, 2}).Equals(Vector3{4, 6, 2}));
    // w comes out as +0, so the signs of the infinities are those of x and y.
    const Vector3 onThePlane = perspective.MultiplyPoint({1, -1, 0});
    EXPECT_TRUE(std::isinf(onThePlane.x) && onThePlane.x > 0);
    EXPECT_TRUE(std::isinf(onThePlane.y) && onThePlane.y < 0);
    EXPECT_TRUE(std::isnan(onThePlane.z)) << "0 times infinity";
}
