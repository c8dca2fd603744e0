/*
 * Checks the projection conversion against frustum values worked by hand, then the identity
 * fallbacks, the plain matrix copy and the tolerance comparison. One helper builds slope records
 * and another compares a result with identity element by element.
 */
#include "Modules/XR/XRProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    XRProjection Slopes(float left, float right, float top, float bottom)
    {
        XRProjection projection;
        // Clears the whole record, since the slopes fill just 16 of the union's 64 bytes.
        memset(&projection, 0, sizeof(projection));
        projection.kind = XRProjection::kSlopes;
        projection.slopes[0] = left;
        projection.slopes[1] = right;
        projection.slopes[2] = top;
        projection.slopes[3] = bottom;
        return projection;
    }

    void ExpectIdentity(const Matrix4x4f& m)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(Matrix4x4f::identity[i], m[i]) << "element " << i;
    }
}

// The frustum worked by hand: l = -1, r = 1, b = -1, t = 1 at near 1, far 3.
TEST(XRProjectionTests, SymmetricSlopesGiveThePerspectiveFrustum)
{
    const Matrix4x4f m = XRProjection::ToMatrix(Slopes(-1, 1, 1, -1), 1.0f, 3.0f);
    EXPECT_FLOAT_EQ(1.0f, m.Get(0, 0));
    EXPECT_FLOAT_EQ(1.0f, m.Get(1, 1));
    EXPECT_FLOAT_EQ(0.0f, m.Get(0, 2));
    EXPECT_FLOAT_EQ(0.0f, m.Get(1, 2));
    // -(far + near) / (far - near) = -4 / 2.
    EXPECT_FLOAT_EQ(-2.0f, m.Get(2, 2));
    // -2 * far * near / (far - near) = -6 / 2.
    EXPECT_FLOAT_EQ(-3.0f, m.Get(2, 3));
    EXPECT_FLOAT_EQ(-1.0f, m.Get(3, 2));
    EXPECT_EQ(0.0f, m.Get(3, 3));
    EXPECT_EQ(0.0f, m.Get(0, 1));
}

// An off-centre frustum tells top from bottom and left from right: l = -0.5, r = 1.5, b = -2,
// t = 1 at near 2 (slopes times near), far 10.
TEST(XRProjectionTests, AsymmetricSlopesScaleWithTheNearPlane)
{
    const Matrix4x4f m = XRProjection::ToMatrix(Slopes(-0.25f, 0.75f, 0.5f, -1.0f), 2.0f, 10.0f);
    // 2 * near / (right - left), with right - left = 1.5 + 0.5 = 2.
    EXPECT_FLOAT_EQ(2.0f * 2.0f / 2.0f, m.Get(0, 0));
    EXPECT_FLOAT_EQ(2.0f * 2.0f / 3.0f, m.Get(1, 1));
    // (right + left) / (right - left) = 1 / 2; the row below uses top and bottom likewise, -1 / 3.
    // Swapped edges would flip these signs.
    EXPECT_FLOAT_EQ(1.0f / 2.0f, m.Get(0, 2));
    EXPECT_FLOAT_EQ(-1.0f / 3.0f, m.Get(1, 2));
    EXPECT_FLOAT_EQ(-12.0f / 8.0f, m.Get(2, 2));
    EXPECT_FLOAT_EQ(-40.0f / 8.0f, m.Get(2, 3));
}

TEST(XRProjectionTests, FlatSlopesAndUnknownKindsGiveIdentityAndAMatrixIsKept)
{
    // -0.0001 lies exactly on the limit, which still counts as flat.
    ExpectIdentity(XRProjection::ToMatrix(Slopes(0.00005f, -0.0001f, 0.0f, 0.0f), 1.0f, 3.0f));

    // These slopes would give a real frustum, so the identity can come only from kind 7.
    XRProjection unknown = Slopes(-1, 1, 1, -1);
    unknown.kind = 7;
    ExpectIdentity(XRProjection::ToMatrix(unknown, 1.0f, 3.0f));

    XRProjection matrix;
    matrix.kind = XRProjection::kMatrix;
    // Every element differs, so a transposed or shifted copy would show.
    for (int i = 0; i < 16; ++i)
        matrix.matrix[i] = float(i) + 0.5f;
    const Matrix4x4f m = XRProjection::ToMatrix(matrix, 1.0f, 3.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(float(i) + 0.5f, m[i]);
}

TEST(XRProjectionTests, ApproximatelyEqual4IncludesTheToleranceAndRefusesNaN)
{
    const float a[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    // 1.5 - 1.0 is exactly 0.5 in binary, so this hits the tolerance without rounding.
    const float atTolerance[4] = {0.0f, 0.25f, 0.5f, 1.5f};
    const float past[4] = {0.0f, 0.25f, 0.5f, 1.5001f};
    const float nan[4] = {std::numeric_limits<float>::quiet_NaN(), 0.25f, 0.5f, 1.0f};
    EXPECT_TRUE(ApproximatelyEqual4(a, atTolerance, 0.5f));
    EXPECT_FALSE(ApproximatelyEqual4(a, past, 0.5f));
    EXPECT_TRUE(ApproximatelyEqual4(a, a, 0.0f));
    EXPECT_FALSE(ApproximatelyEqual4(a, nan, 1.0f));
}
