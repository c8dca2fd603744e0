/*
 * Tests the 3x3 matrix: products, inversion and the two ways of building a rotation. Matrices are
 * written as rows through FromRows, and results are checked mostly by property, such as a matrix
 * times its inverse giving the identity, rather than against stored numbers. A tolerance of 0
 * marks results that must be exact, such as small integer products and the identity or zero matrix
 * written on failure.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Goes through Get because storage is column-major; copying the nine numbers in written order
    // would give the transpose.
    Matrix3x3f FromRows(const float (&rows)[3][3])
    {
        Matrix3x3f m;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                m.Get(row, column) = rows[row][column];
        return m;
    }

    // Works on a copy, since *= overwrites its left operand.
    Matrix3x3f Product(const Matrix3x3f& a, const Matrix3x3f& b)
    {
        Matrix3x3f m = a;
        m *= b;
        return m;
    }

    // Orthonormal with determinant +1.
    void ExpectRotation(const Matrix3x3f& m)
    {
        // The transpose of an orthonormal matrix is its inverse. A reflection passes that check
        // too, and only the determinant, -1 instead of +1, tells it apart.
        Matrix3x3f transposed = m;
        transposed.Transpose();
        EXPECT_PRED_FORMAT3(Matrix3x3Near, Matrix3x3f::identity, Product(transposed, m), 1e-5f);
        EXPECT_NEAR(1.0f, m.GetDeterminant(), 1e-5f);
    }
}

TEST(Matrix3x3Tests, ProductAndAliasing)
{
    const Matrix3x3f a = FromRows({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 10.0f}});
    const Matrix3x3f b = FromRows({{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 1.0f}});
    EXPECT_PRED_FORMAT3(Matrix3x3Near, FromRows({{7.0f, 1.0f, 7.0f}, {13.0f, 4.0f, 16.0f}, {22.0f, 7.0f, 26.0f}}), Product(a, b), 0.0f);
    Matrix3x3f square = a;
    // Both operands are the same object: without the copy inside *=, row 1 would be computed from
    // the new row 0 (30, 36, 45) instead of (1, 2, 3).
    square *= square;
    EXPECT_PRED_FORMAT3(Matrix3x3Near, FromRows({{30.0f, 36.0f, 45.0f}, {66.0f, 81.0f, 102.0f}, {109.0f, 134.0f, 169.0f}}), square, 0.0f);

    Matrix3x3f scaled = a;
    // The factors apply to columns, so the 0 clears the middle column and leaves the rows
    // otherwise intact.
    scaled.Scale(Vector3f(2.0f, 0.0f, -1.0f));
    EXPECT_PRED_FORMAT3(Matrix3x3Near, FromRows({{2.0f, 0.0f, -3.0f}, {8.0f, 0.0f, -6.0f}, {14.0f, 0.0f, -10.0f}}), scaled, 0.0f);
    // 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3.
    EXPECT_NEAR(-3.0f, a.GetDeterminant(), 1e-6f);
}

TEST(Matrix3x3Tests, InvertTable)
{
    struct Case
    {
        Matrix3x3f m;
        bool invertible;
    };
    // The third matrix has 0 in its top left corner, which elimination without row swaps could not
    // handle. In the fourth, row 1 is twice row 0, so it is singular without being zero.
    const Case cases[] = {
        {Matrix3x3f::identity, true},
        {FromRows({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 10.0f}}), true},
        {FromRows({{0.0f, 0.0f, 2.0f}, {0.0f, 3.0f, 0.0f}, {-4.0f, 0.0f, 0.0f}}), true},
        {FromRows({{1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f}, {0.0f, 1.0f, 1.0f}}), false},
        {Matrix3x3f::zero, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "matrix " << c.m);
        Matrix3x3f inverse = c.m;
        ASSERT_EQ(c.invertible, inverse.Invert());
        if (!c.invertible)
        {
            // A singular matrix becomes all zeros.
            EXPECT_PRED_FORMAT3(Matrix3x3Near, Matrix3x3f::zero, inverse, 0.0f);
            continue;
        }
        EXPECT_PRED_FORMAT3(Matrix3x3Near, Matrix3x3f::identity, Product(c.m, inverse), 1e-5f);

        Matrix3x3f inverseTranspose = c.m;
        ASSERT_TRUE(inverseTranspose.InvertTranspose());
        inverse.Transpose();
        // Exact, because InvertTranspose runs the same Invert and then the same Transpose.
        EXPECT_PRED_FORMAT3(Matrix3x3Near, inverse, inverseTranspose, 0.0f);
    }
}

TEST(Matrix3x3Tests, FromToRotationTable)
{
    // Makes (r, r, r) a unit vector, which SetFromToRotation requires of both arguments.
    const float r = 1.0f / std::sqrt(3.0f);
    struct Case
    {
        Vector3f from, to;
    };
    // The first case takes the identity branch and the next three the half turn; of those, only
    // the one along x needs the y axis as helper. The last has a dot product of -0.9999, above the
    // -0.999999 limit, so the general formula runs with h near 10000, where rounding errors grow
    // most.
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
        {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {{0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{r, r, r}, {-r, -r, -r}},
        {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, 0.6f, 0.8f}, {0.8f, 0.0f, -0.6f}},
        {{r, -r, r}, {0.0f, 0.0f, 1.0f}},
        // Nearly opposite, just inside the general formula.
        {{1.0f, 0.0f, 0.0f}, {-0.9999f, 0.014141782f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        // Mapping from onto to is not enough, as a reflection can do that as well; hence the
        // rotation check after it.
        EXPECT_PRED_FORMAT3(Vector3Near, c.to, m.MultiplyVector3(c.from), 1e-5f);
        ExpectRotation(m);
    }

    Matrix3x3f m;
    m.SetFromToRotation(Vector3f::zAxis, Vector3f::zAxis);
    EXPECT_PRED_FORMAT3(Matrix3x3Near, Matrix3x3f::identity, m, 0.0f);
    m.SetFromToRotation(Vector3f::xAxis, -Vector3f::xAxis);
    EXPECT_PRED_FORMAT3(Matrix3x3Near, FromRows({{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}}), m, 0.0f);
}

TEST(Matrix3x3Tests, LookRotationBuildsAnOrthonormalBasis)
{
    Matrix3x3f m;
    ASSERT_TRUE(m.SetLookRotation(Vector3f(0.0f, 0.0f, 5.0f), Vector3f::yAxis));
    EXPECT_PRED_FORMAT3(Matrix3x3Near, Matrix3x3f::identity, m, 1e-7f);

    // The up hint need not be perpendicular to forward or of unit length.
    const Vector3f forward(1.0f, 2.0f, -2.0f);
    ASSERT_TRUE(m.SetLookRotation(forward, Vector3f(0.0f, 10.0f, 0.0f)));
    ExpectRotation(m);
    // The length of (1, 2, -2) is 3, so the third column is forward divided by 3.
    EXPECT_PRED_FORMAT3(Vector3Near, forward / 3.0f, m.GetColumn(2), 1e-6f);
    // A basis with right and up both negated would still be a rotation; this rules it out.
    EXPECT_GT(m.GetColumn(1).y, 0.0f);
    EXPECT_NEAR(0.0f, m.GetColumn(0).y, 1e-6f);  // right stays horizontal with a vertical hint
}

TEST(Matrix3x3Tests, LookRotationRejectsDegenerateInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        Vector3f forward, up;
    };
    // Parallel vectors and a zero up give a cross product of length 0, and 1e-6 is under the 1e-5
    // limit. Zero forward divides 0 by 0, and the resulting NaN fails the negated comparisons just
    // as a NaN input does.
    const Case cases[] = {
        {"forward parallel to up", {0.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"forward opposite to up", {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"zero forward", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"tiny forward", {0.0f, 0.0f, 1e-6f}, {0.0f, 1.0f, 0.0f}},
        {"zero up", {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        {"NaN forward", {nan, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as zero, so the identity found afterwards must have been written by the failing
        // call.
        Matrix3x3f m = Matrix3x3f::zero;
        EXPECT_FALSE(m.SetLookRotation(c.forward, c.up));
        EXPECT_PRED_FORMAT3(Matrix3x3Near, Matrix3x3f::identity, m, 0.0f);
    }
}
