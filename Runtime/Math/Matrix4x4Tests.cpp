/*
 * Checks the 4x4 matrix code against hand-computed values, double-precision sums, a scalar
 * elimination and round trips. Small helpers build inputs from rows or from translation, Euler
 * angles and scale, and the tests then follow the class from layout through products, inverses,
 * queries and strided transforms to projections. A tolerance of 0 or a bit comparison marks
 * results that must not depend on the route taken, such as aliased outputs; other tolerances leave
 * room for float rounding. The tests share no mutable state, so they can run in any order.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/MathTestHelpers.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

namespace
{
    // Lets a test spell a matrix in reading order, row by row. Storage is column-major, so copying
    // such a list straight into m_Data would give the transpose; going through Get puts rows[0][3]
    // at m_Data[12], where a translation belongs.
    Matrix4x4f FromRows4x4(const float (&rows)[4][4])
    {
        Matrix4x4f m;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                m.Get(row, column) = rows[row][column];
        return m;
    }

    // Angles are in radians and the order is fixed to kOrderZXY. A test that needs the matching
    // quaternion has to call EulerToQuaternion with that same order, or its expected rotation will
    // differ from the one in this matrix.
    Matrix4x4f MakeTRS(const Vector3f& t, const Vector3f& eulerRadians, const Vector3f& s)
    {
        Matrix4x4f m;
        m.SetTRS(t, EulerToQuaternion(eulerRadians, kOrderZXY), s);
        return m;
    }

    // Compares by value, so -0 counts as zero, while a NaN fails because it is unequal to 0.
    bool IsAllZero(const Matrix4x4f& m)
    {
        for (float f : m.m_Data)
            if (f != 0.0f)
                return false;
        return true;
    }

    // Returning by value lets products nest. Vectors are columns, so b acts on a point first and a
    // second.
    Matrix4x4f Product4x4(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        Matrix4x4f out;
        MultiplyMatrices4x4(a, b, out);
        return out;
    }
}

// ---------------------------------------------------------------------------------------------
// construction and in-place operations

TEST(Matrix4x4Tests, ColumnMajorLayout)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(1.0f, m.m_Data[12]);
    EXPECT_EQ(2.0f, m.m_Data[13]);
    EXPECT_EQ(3.0f, m.m_Data[14]);
    EXPECT_EQ(3.0f, m.Get(2, 3));
    // The point gains the translation, (4 + 1, 5 + 2, 6 + 3), and the direction below must not.
    // Small integers are exact in float, so plain equality is enough.
    EXPECT_EQ(Vector3f(5.0f, 7.0f, 9.0f), m.MultiplyPoint3x4(Vector3f(4.0f, 5.0f, 6.0f)));
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), m.MultiplyVector3x3(Vector3f(4.0f, 5.0f, 6.0f)));
}

TEST(Matrix4x4Tests, SetTRSAppliesScaleThenRotationThenTranslation)
{
    const Vector3f t(1.0f, -2.0f, 3.0f);
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, -1.1f, 2.0f), kOrderZXY);
    // Three different magnitudes and one negative sign make a wrong order or a swapped axis
    // visible; a uniform scale would commute with the rotation and hide it.
    const Vector3f s(2.0f, 0.5f, -3.0f);
    Matrix4x4f trs;
    trs.SetTRS(t, q, s);

    Matrix4x4f translate, rotate, scale;
    translate.SetTranslate(t);
    rotate.SetTR(Vector3f::zero, q);
    scale.SetScale(s);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Product4x4(Product4x4(translate, rotate), scale), trs, 1e-6f);

    const Vector3f p(0.7f, 1.3f, -2.1f);
    EXPECT_PRED_FORMAT3(Vector3Near, t + RotateVectorByQuat(q, Scale(s, p)), trs.MultiplyPoint3x4(p), 1e-5f);

    // Scale and Translate are right-multiplications.
    Matrix4x4f composed;
    composed.SetTR(t, q);
    composed.Scale(s);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, trs, composed, 1e-6f);
    Matrix4x4f translated = trs;
    translated.Translate(p);
    // SetTranslate returns a reference to the temporary matrix, which lives until the end of the
    // full expression and so outlasts the product that reads it.
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Product4x4(trs, Matrix4x4f().SetTranslate(p)), translated, 1e-6f);
}

TEST(Matrix4x4Tests, SetTRInverseUndoesSetTR)
{
    const Vector3f t(4.0f, 5.0f, -6.0f);
    // The conjugate inverts a rotation only for a unit quaternion. These components have squared
    // length 0.01 + 0.49 + 0.09 + 0.36 = 0.95, so they must be normalised first.
    const Quaternionf q = Normalize(Quaternionf(0.1f, -0.7f, 0.3f, 0.6f));
    Matrix4x4f forward, inverse;
    forward.SetTR(t, q);
    inverse.SetTRInverse(t, q);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Matrix4x4f::identity, Product4x4(inverse, forward), 1e-5f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Matrix4x4f::identity, Product4x4(forward, inverse), 1e-5f);
}

TEST(Matrix4x4Tests, BasisBuilders)
{
    // The axes are deliberately neither unit length nor perpendicular: the builders copy them as
    // given, and distinct numbers show which element went where.
    const Vector3f x(1.0f, 2.0f, 3.0f), y(4.0f, 5.0f, 6.0f), z(7.0f, 8.0f, 9.0f), p(10.0f, 11.0f, 12.0f);
    Matrix4x4f basis, transposed, positioned;
    basis.SetBasis(x, y, z);
    transposed.SetBasisTransposed(x, y, z);
    positioned.SetPositionAndOrthoNormalBasis(p, x, y, z);
    EXPECT_EQ(y, basis.GetAxisY());
    EXPECT_EQ(Vector3f::zero, basis.GetPosition());
    EXPECT_EQ(1.0f, basis.Get(3, 3));
    // Transposing the whole matrix gives the expected result only because the basis has no
    // translation; otherwise the position would land in row 3.
    Matrix4x4f expectedTransposed = basis;
    expectedTransposed.Transpose();
    EXPECT_PRED_FORMAT3(Matrix4x4Near, expectedTransposed, transposed, 0.0f);
    EXPECT_EQ(p, positioned.GetPosition());
    EXPECT_EQ(z, positioned.GetAxisZ());
    EXPECT_EQ(0.0f, positioned.Get(3, 0));
}

// ---------------------------------------------------------------------------------------------
// products

TEST(Matrix4x4Tests, ProductIsFusedAndAliasSafe)
{
    // Element (0,0) = -(1 + 2^-11) * 1 + e * e with e = 1 + 2^-12, and e * e = 1 + 2^-11 + 2^-24
    // exactly. The 2^-24 survives only when the second product is fused into the sum;
    // rounded first, e * e is 1 + 2^-11 (a tie, to even) and the element 0.
    const float e = 1.0f + 1.0f / 4096.0f;
    // Row 0 of a meets column 0 of b as -(1 + 2^-11) * 1 + e * e + 0 + 0. The last two terms add
    // zeros, so they cannot disturb the small remainder.
    const Matrix4x4f a = FromRows4x4({{-1.0f - 1.0f / 2048.0f, e, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    const Matrix4x4f b = FromRows4x4({{1.0f, 0.0f, 0.0f, 0.0f}, {e, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    EXPECT_EQ(std::ldexp(1.0f, -24), Product4x4(a, b).Get(0, 0));
    Matrix4x4f viaOperator = a;
    // The same product with the output aliasing the left operand, which must keep the fused
    // rounding too.
    viaOperator *= b;
    EXPECT_EQ(std::ldexp(1.0f, -24), viaOperator.Get(0, 0));

    // A general product against a double-precision reference.
    const Matrix4x4f m = MakeTRS(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.4f, 0.5f, 0.6f), Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f n;
    // A perspective matrix has row 3 = (0, 0, -1, 0), so this product also exercises the fourth
    // row, which an affine pair would leave trivial.
    n.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    Matrix4x4f expected;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += double(n.Get(row, k)) * double(m.Get(k, c));
            expected.Get(row, c) = float(sum);
        }
    EXPECT_PRED_FORMAT3(Matrix4x4Near, expected, Product4x4(n, m), 1e-4f);

    Matrix4x4f self = n;
    // Here both operands and the output are one matrix. The tolerance is 0 because the product
    // gathers all four result columns before it writes any; storing column by column would feed
    // new values into later columns.
    self *= self;
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Product4x4(n, n), self, 0.0f);
    Matrix4x4f left = n;
    MultiplyMatrices4x4(left, m, left);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Product4x4(n, m), left, 0.0f);
}

TEST(Matrix4x4Tests, AffineProductForcesRowThree)
{
    Matrix4x4f a = MakeTRS(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.1f, 0.2f, 0.3f), Vector3f::one);
    Matrix4x4f b = MakeTRS(Vector3f(-3.0f, 0.5f, 2.0f), Vector3f(-0.5f, 1.2f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f));
    // Must be computed before row 3 is spoiled below, since the full product does read that row.
    const Matrix4x4f expected = Product4x4(a, b);
    a.Get(3, 0) = 5.0f;  // garbage in row 3 is ignored
    b.Get(3, 3) = 7.0f;
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    // Not compared exactly: the affine product uses separate multiplies and adds while the full
    // one fuses them, so the last bits may differ.
    EXPECT_PRED_FORMAT3(Matrix4x4Near, expected, out, 1e-5f);
    EXPECT_EQ(0.0f, out.Get(3, 0));
    EXPECT_EQ(1.0f, out.Get(3, 3));
}

// ---------------------------------------------------------------------------------------------
// inverses

TEST(Matrix4x4Tests, InvertFullTable)
{
    Matrix4x4f perspective;
    // Here (3,3) is 0, yet the matrix is invertible. Eliminating column 2 uses the factor -1 /
    // -1.004 = 0.996, and the last pivot becomes 0 + 0.996 * 0.2004, about 0.2.
    perspective.SetPerspective(75.0f, 0.75f, 0.1f, 50.0f);
    const Matrix4x4f invertible[] = {
        Matrix4x4f::identity,
        MakeTRS(Vector3f(1.0f, -2.0f, 3.0f), Vector3f(0.5f, 1.0f, -0.25f), Vector3f(2.0f, 0.5f, 4.0f)),
        MakeTRS(Vector3f(100.0f, 0.0f, -50.0f), Vector3f(3.0f, 0.1f, 1.0f), Vector3f(-1.0f, 1.0f, 1.0f)),
        perspective,
        // Needs row exchanges at every step: zeros on the diagonal.
        FromRows4x4({{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.0f}}),
        FromRows4x4({{2.0f, 1.0f, 1.0f, 3.0f}, {1.0f, 0.0f, 4.0f, 1.0f}, {0.5f, 3.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 1.0f, 0.0f}}),
    };
    for (const Matrix4x4f& m : invertible)
    {
        SCOPED_TRACE(::testing::Message() << "matrix " << m);
        Matrix4x4f inverse;
        ASSERT_TRUE(Matrix4x4f::Invert_Full(m, inverse));
        // Both orders are checked, so the result has to serve as a right and as a left inverse.
        EXPECT_PRED_FORMAT3(Matrix4x4Near, Matrix4x4f::identity, Product4x4(m, inverse), 1e-4f);
        EXPECT_PRED_FORMAT3(Matrix4x4Near, Matrix4x4f::identity, Product4x4(inverse, m), 1e-4f);
        Matrix4x4f inPlace = m;
        // In-place inversion must give the very same elements. It can, because the input is fully
        // loaded into registers before the first store to the output.
        ASSERT_TRUE(Matrix4x4f::Invert_Full(inPlace, inPlace));
        EXPECT_PRED_FORMAT3(Matrix4x4Near, inverse, inPlace, 0.0f);
    }
}

namespace
{
    // The elimination written out element by element: Gauss-Jordan with partial pivoting on
    // [m | I], the pivot found by a bubble from the bottom up that exchanges only on strictly
    // larger magnitudes, right-half subtractions skipped where the pivot row holds exactly 0.
    bool ReferenceInvertFull(const Matrix4x4f& m, Matrix4x4f& out)
    {
        float work[4][8];
        // Rows are reached through pointers, so an exchange swaps two pointers and leaves the
        // eight floats of each row where they are.
        float* r[4];
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                work[row][column] = m.Get(row, column);
                work[row][column + 4] = row == column ? 1.0f : 0.0f;
            }
            r[row] = work[row];
        }
        for (int pivot = 0; pivot < 3; ++pivot)
        {
            // With magnitudes 1, 3, 2, 3 in rows 0 to 3, row 3 passes row 2, then stops at row 1
            // because 3 is not larger than 3, and row 1 passes row 0. The order becomes 1, 0, 3,
            // 2. The order of the rows left below the pivot matters as well, since it decides
            // later ties and so the final bits.
            for (int row = 3; row > pivot; --row)
                if (std::fabs(r[row][pivot]) > std::fabs(r[row - 1][pivot]))
                    std::swap(r[row], r[row - 1]);
            // Leaves out untouched on failure, so the caller has to fill it. A NaN pivot is not
            // equal to 0 and carries on.
            if (r[pivot][pivot] == 0.0f)
                return false;
            float factor[4];
            for (int row = pivot + 1; row < 4; ++row)
                factor[row] = r[row][pivot] / r[pivot][pivot];
            // Starts right of the pivot column, so the lower rows keep stale entries in that
            // column. Nothing reads them again: later steps use only columns further right and
            // entries above the diagonal.
            for (int column = pivot + 1; column < 8; ++column)
            {
                const float s = r[pivot][column];
                // The skip changes results, not just speed: a NaN factor times 0 would spread NaN
                // into the right half, and -0 minus -0 would become +0. The test is also true for
                // s = -0.
                if (column >= 4 && s == 0.0f)
                    continue;
                for (int row = pivot + 1; row < 4; ++row)
                    r[row][column] -= factor[row] * s;
            }
        }
        // The last column has no row left to exchange with, so its pivot is only tested.
        if (r[3][3] == 0.0f)
            return false;
        for (int pivot = 3; pivot >= 0; --pivot)
        {
            // Multiplying by the reciprocal rounds differently from dividing each element, so this
            // form has to match Invert_Full for the bits to agree.
            const float s = 1.0f / r[pivot][pivot];
            for (int column = 4; column < 8; ++column)
                r[pivot][column] *= s;
            for (int row = 0; row < pivot; ++row)
            {
                // Still the value elimination left there, because back-substitution changes only
                // columns 4 to 7.
                const float f = r[row][pivot];
                for (int column = 4; column < 8; ++column)
                    r[row][column] -= r[pivot][column] * f;
            }
        }
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                out.Get(row, column) = r[row][column + 4];
        return true;
    }
}

TEST(Matrix4x4Tests, InvertFullIsTheElementwiseEliminationBitForBit)
{
    // Random matrices, and matrices with exact zeros (the skipped subtractions, zero pivots),
    // tiny, huge and denormal entries, signed zeros and NaNs, and matrices with repeated
    // magnitudes (ties in the pivot search, which keep the upper row): the same flag and the
    // same bits as the elementwise elimination.
    std::mt19937 random(7);
    // The fixed seed makes a failing trial repeatable with the same standard library. The standard
    // does not prescribe the distribution's algorithm, so another library may draw other matrices.
    std::uniform_real_distribution<float> element(-3.0f, 3.0f);
    const float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, 1e-30f, 1e30f, 1e-40f, std::numeric_limits<float>::quiet_NaN() };
    for (int trial = 0; trial < 20000; ++trial)
    {
        Matrix4x4f m;
        for (float& f : m.m_Data)
        {
            // On odd trials, picks 0 to 7 of 16 index the specials, so about half the elements are
            // special. Even trials use ordinary random values only.
            const uint32_t pick = random() % 16;
            f = pick < 8 && trial % 2 == 1 ? specials[pick] : element(random);
        }
        // One trial in four, and always an odd one, so these matrices can contain specials as
        // well. About a third of the elements become a copy of another element, half of those
        // negated, which gives equal magnitudes with either sign.
        if (trial % 4 == 3)
        {
            for (float& f : m.m_Data)
            {
                if (random() % 3 == 0)
                    f = random() % 2 == 0 ? m.m_Data[random() % 16] : -m.m_Data[random() % 16];
            }
        }
        Matrix4x4f expected, actual;
        std::memset(expected.m_Data, 0, sizeof(expected.m_Data));
        const bool expectedFlag = ReferenceInvertFull(m, expected);
        const bool actualFlag = Matrix4x4f::Invert_Full(m, actual);
        // The two sides find a zero pivot at different times: the reference stops at once, while
        // Invert_Full finishes and tests at the end. The flags still agree because later steps
        // never change a row whose pivot is already chosen.
        ASSERT_EQ(expectedFlag, actualFlag) << m;
        // A failed inversion must write all zeros, so failures go through the same bit comparison
        // as successes.
        if (!expectedFlag)
            std::memset(expected.m_Data, 0, sizeof(expected.m_Data));
        // A NaN's sign and payload depend on the operand order the compiler picks; any NaN
        // matches any NaN.
        for (int i = 0; i < 16; ++i)
        {
            if (std::isnan(expected.m_Data[i]) && std::isnan(actual.m_Data[i]))
                continue;
            // Compares bytes rather than values because == would accept -0 in place of +0.
            ASSERT_EQ(0, std::memcmp(&expected.m_Data[i], &actual.m_Data[i], sizeof(float))) << i << "\n" << m << "\n" << expected << "\n" << actual;
        }
    }
}

TEST(Matrix4x4Tests, InvertFullFailsOnlyOnAnExactZeroPivot)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        bool invertible;
    };
    // With two equal rows, the first elimination turns the second into zeros. The pivot exchanges
    // then carry that zero row down to the bottom, and the last pivot is exactly 0. A first column
    // of zeros already fails at pivot 0.
    const Case cases[] = {
        {"first column zero", FromRows4x4({{0.0f, 1.0f, 2.0f, 3.0f}, {0.0f, 4.0f, 5.0f, 6.0f}, {0.0f, 7.0f, 8.0f, 9.0f}, {0.0f, 1.0f, 1.0f, 1.0f}}), false},
        {"two equal rows", FromRows4x4({{1.0f, 2.0f, 3.0f, 4.0f}, {1.0f, 2.0f, 3.0f, 4.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}), false},
        {"zero matrix", FromRows4x4({{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}), false},
        // Singular in exact arithmetic (rows 0-2 are linearly dependent), but the pivots only
        // become tiny through rounding.
        {"rounding-singular", FromRows4x4({{0.1f, 0.2f, 0.3f, 0.0f}, {0.4f, 0.5f, 0.6f, 0.0f}, {0.7f, 0.8f, 0.9f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as a nonzero matrix, so an output that was never written cannot pass for the
        // zeros expected on failure.
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_EQ(c.invertible, Matrix4x4f::Invert_Full(c.m, out));
        if (!c.invertible)
        {
            EXPECT_TRUE(IsAllZero(out)) << out;
        }
    }
}

TEST(Matrix4x4Tests, InvertAffineTable)
{
    struct Case
    {
        Vector3f scale;
        bool invertible;
    };
    // det^2 against 1e-25: 1e-7 on every axis gives 1e-42, 1e-4 gives 1e-24.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f}, true},
        {{1e-4f, 1e-4f, 1e-4f}, true},
        {{1e-7f, 1e-7f, 1e-7f}, false},
        {{0.0f, 1.0f, 1.0f}, false},
        {{-2.0f, 3.0f, 0.5f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
        // The translation in the matrix's own units, so the round trip keeps its precision.
        Matrix4x4f m = MakeTRS(Scale(c.scale, Vector3f(3.0f, -1.0f, 2.0f)), Vector3f(0.2f, 0.9f, -1.3f), c.scale);
        Matrix4x4f inverse = Matrix4x4f::identity;
        ASSERT_EQ(c.invertible, Matrix4x4f::Invert_Affine(m, inverse));
        if (!c.invertible)
        {
            EXPECT_TRUE(IsAllZero(inverse)) << inverse;
            continue;
        }
        Matrix4x4f full;
        ASSERT_TRUE(Matrix4x4f::Invert_Full(m, full));
        // The tolerance grows with the inverse: a scale of 1e-4 gives elements up to about 1e4,
        // where a fixed small bound would be finer than float spacing. The added constant keeps
        // the bound useful when element (0,0) is near 0.
        EXPECT_PRED_FORMAT3(Matrix4x4Near, full, inverse, 1e-3f * std::fabs(full.Get(0, 0)) + 1e-5f);
        const Vector3f p(0.5f, -0.25f, 2.0f);
        EXPECT_PRED_FORMAT3(Vector3Near, p, inverse.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), 1e-4f);
    }
}

TEST(Matrix4x4Tests, InvertAffineIgnoresRowThreeAndAliases)
{
    Matrix4x4f m = MakeTRS(Vector3f(3.0f, -1.0f, 2.0f), Vector3f(0.2f, 0.9f, -1.3f), Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f clean;
    // The reference inverse is taken while row 3 is still (0, 0, 0, 1); the same matrix is then
    // given a different row 3 and inverted in place.
    ASSERT_TRUE(Matrix4x4f::Invert_Affine(m, clean));
    m.Get(3, 0) = 9.0f;
    m.Get(3, 1) = -4.0f;
    m.Get(3, 3) = 0.0f;
    ASSERT_TRUE(Matrix4x4f::Invert_Affine(m, m));
    EXPECT_PRED_FORMAT3(Matrix4x4Near, clean, m, 0.0f);
    EXPECT_EQ(0.0f, m.Get(3, 0));
    EXPECT_EQ(0.0f, m.Get(3, 1));
    EXPECT_EQ(1.0f, m.Get(3, 3));
}

// ---------------------------------------------------------------------------------------------
// queries

TEST(Matrix4x4Tests, DeterminantTable)
{
    struct Case
    {
        Matrix4x4f m;
        float expected;
    };
    // Rotation and translation leave a determinant alone, so the second case is 2 * 3 * -4 = -24.
    // Swapping two rows of the identity gives -1. For the fourth, the six products of 2x2 minors
    // are 2 + 14 - 3 - 8 - 0.5 + 27.5 = 32.
    const Case cases[] = {
        {Matrix4x4f::identity, 1.0f},
        {MakeTRS(Vector3f(5.0f, 6.0f, 7.0f), Vector3f(1.0f, 2.0f, 3.0f), Vector3f(2.0f, 3.0f, -4.0f)), -24.0f},
        {FromRows4x4({{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}), -1.0f},
        {FromRows4x4({{2.0f, 1.0f, 1.0f, 3.0f}, {1.0f, 0.0f, 4.0f, 1.0f}, {0.5f, 3.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 1.0f, 0.0f}}), 32.0f},
        // (2^20 + 1)(2^20 - 1) - 2^40 = -1: exact in double; in float the first product
        // rounds to 2^40 and the determinant to 0.
        {FromRows4x4({{1048577.0f, 1048576.0f, 0.0f, 0.0f}, {1048576.0f, 1048575.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}), -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, c.m.GetDeterminant(), 1e-4f * std::fabs(c.expected) + 1e-6f) << c.m;
}

TEST(Matrix4x4Tests, ClassifyScaleTable)
{
    struct Case
    {
        Vector3f scale;
        MatrixScaleClass expected;
    };
    // With epsilon 1e-4, a length of 1.00001 has square 1.00002 and still counts as no scale.
    // Lengths carry no sign, so (-2, 2, 2) is uniform. A zero length is settled before the ratio,
    // which keeps (0, 0, 0) away from 0 / 0.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.00001f}, kNoScale},
        {{1.0f, 1.0f, 1.0f}, kNoScale},
        {{2.0f, 2.0f, 2.0f}, kUniformScale},
        {{-2.0f, 2.0f, 2.0f}, kUniformScale},
        {{1.0f, 2.0f, 1.0f}, kNonUniformScale},
        {{1.0f, 0.0f, 1.0f}, kNonUniformScale},
        {{0.0f, 0.0f, 0.0f}, kNonUniformScale},
    };
    for (const Case& c : cases)
    {
        const Matrix4x4f m = MakeTRS(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.7f, -0.3f, 1.9f), c.scale);
        EXPECT_EQ(c.expected, m.ClassifyScale(1e-4f)) << "scale " << c.scale;
    }
}

TEST(Matrix4x4Tests, LossyScaleMovesAMirrorToX)
{
    const Vector3f rotation(0.3f, 1.2f, -0.4f);
    struct Case
    {
        Vector3f scale;
        Vector3f expected;
    };
    // Only the parity of the mirrors survives in the matrix. One negative axis makes the
    // determinant negative and the sign is reported on x; two together equal a half turn, so (-2,
    // -3, 4) comes back all positive.
    const Case cases[] = {
        {{2.0f, 3.0f, 4.0f}, {2.0f, 3.0f, 4.0f}},
        {{2.0f, -3.0f, 4.0f}, {-2.0f, 3.0f, 4.0f}},
        {{2.0f, 3.0f, -4.0f}, {-2.0f, 3.0f, 4.0f}},
        {{-2.0f, 3.0f, 4.0f}, {-2.0f, 3.0f, 4.0f}},
        {{-2.0f, -3.0f, 4.0f}, {2.0f, 3.0f, 4.0f}},
    };
    for (const Case& c : cases)
        EXPECT_PRED_FORMAT3(Vector3Near, c.expected, MakeTRS(Vector3f::one, rotation, c.scale).GetLossyScale(), 1e-5f);
}

TEST(Matrix4x4Tests, TRSDecomposesIntoPositionScaleAndRotation)
{
    struct Case
    {
        Vector3f position, euler, scale;
    };
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
        {{-5.0f, 0.5f, 8.0f}, {0.3f, -1.2f, 2.7f}, {2.0f, 0.5f, 3.0f}},
        {{0.0f, 0.0f, 0.0f}, {1.5f, 0.2f, -3.0f}, {0.01f, 100.0f, 1.0f}},
        // A mirror on x survives the round trip.
        {{4.0f, 4.0f, 4.0f}, {-0.7f, 0.9f, 0.1f}, {-2.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " euler " << c.euler);
        const Quaternionf rotation = EulerToQuaternion(c.euler, kOrderZXY);
        const Matrix4x4f m = MakeTRS(c.position, c.euler, c.scale);
        // Exact, because SetTRS stores the position as given and neither rotation nor scale
        // touches column 3.
        EXPECT_EQ(c.position, m.GetPosition());
        const Vector3f scale = m.GetLossyScale();
        EXPECT_PRED_FORMAT3(Vector3Near, c.scale, scale, 1e-5f * Magnitude(c.scale));

        Matrix4x4f unscaled = m;
        // Dividing by the signed scale also undoes the mirror: for (-2, 1, 1) column 0 is
        // multiplied by -0.5, which leaves a pure rotation. A quaternion cannot represent a
        // reflection, so this has to come before the conversion.
        unscaled.Scale(Vector3f(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z));
        EXPECT_PRED_FORMAT3(SameRotation, rotation, Matrix4x4ToQuaternion(unscaled), 1e-6f);
        Matrix4x4f rebuilt;
        rebuilt.SetTRS(m.GetPosition(), Matrix4x4ToQuaternion(unscaled), scale);
        EXPECT_PRED_FORMAT3(Matrix4x4Near, m, rebuilt, 1e-4f * Magnitude(c.scale));
    }
}

TEST(Matrix4x4Tests, CompareApproximately)
{
    Matrix4x4f a = Matrix4x4f::identity;
    Matrix4x4f b = a;
    EXPECT_TRUE(CompareApproximately(a, b, 0.0f));
    b.Get(2, 1) = 1e-6f;
    EXPECT_FALSE(CompareApproximately(a, b, 0.0f));
    // The bound is inclusive: the difference is exactly 1e-6f and still passes.
    EXPECT_TRUE(CompareApproximately(a, b, 1e-6f));
    // Both matrices hold NaN in the same place, and the comparison must still fail even with a
    // large epsilon, because NaN minus NaN is NaN.
    a.Get(0, 0) = b.Get(0, 0) = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(CompareApproximately(a, b, 1.0f));
}

// ---------------------------------------------------------------------------------------------
// bulk transforms

TEST(Matrix4x4Tests, TransformPointsAndVectorsWithStrides)
{
    // Interleaved vertices: position (12 bytes) then a float the transform must not touch.
    struct Vertex
    {
        Vector3f position;
        float tag;
    };
    Vertex vertices[3] = {{{1.0f, 0.0f, 0.0f}, 7.0f}, {{0.0f, 2.0f, 0.0f}, 8.0f}, {{-1.0f, 1.0f, 3.0f}, 9.0f}};
    const Matrix4x4f m = MakeTRS(Vector3f(10.0f, 20.0f, 30.0f), Vector3f(0.0f, 1.5707964f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f));

    Vector3f points[3];
    // Strides are in bytes and independent: the input advances 16 bytes per vertex, the output 12
    // per packed vector.
    m.TransformPoints3x4(&vertices[0].position, sizeof(Vertex), points, sizeof(Vector3f), 3);
    Vector3f vectors[3];
    m.TransformVectors3x3(&vertices[0].position, sizeof(Vertex), vectors, sizeof(Vector3f), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_PRED_FORMAT3(Vector3Near, m.MultiplyPoint3x4(vertices[i].position), points[i], 0.0f);
        EXPECT_PRED_FORMAT3(Vector3Near, m.MultiplyVector3x3(vertices[i].position), vectors[i], 0.0f);
    }
    // A quarter turn about y takes x to -z: (1, 0, 0) * 2 -> (0, 0, -2), plus the translation.
    EXPECT_PRED_FORMAT3(Vector3Near, Vector3f(10.0f, 20.0f, 28.0f), points[0], 1e-5f);

    // In place with equal strides: each element is copied out, transformed and written back before
    // the next is read. Only its 12 bytes are written, so the tags must survive.
    m.TransformPoints3x4(&vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_PRED_FORMAT3(Vector3Near, points[i], vertices[i].position, 0.0f);
        EXPECT_EQ(7.0f + i, vertices[i].tag);
    }
}

// ---------------------------------------------------------------------------------------------
// projections

TEST(Matrix4x4Tests, ProjectionsAgainstHandValues)
{
    Matrix4x4f ortho;
    // Width 8, height 4 and depth 10 give 2 / 8 = 0.25, 2 / 4 = 0.5 and -2 / 10 = -0.2. The
    // offsets are -4 / 8, -2 / 4 and -12 / 10.
    ortho.SetOrtho(-2.0f, 6.0f, -1.0f, 3.0f, 1.0f, 11.0f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, FromRows4x4({{0.25f, 0.0f, 0.0f, -0.5f}, {0.0f, 0.5f, 0.0f, -0.5f}, {0.0f, 0.0f, -0.2f, -1.2f}, {0.0f, 0.0f, 0.0f, 1.0f}}), ortho, 1e-7f);

    Matrix4x4f frustum;
    // Off-centre in x only: (0,0) = 2 * 2 / 4 = 1 and (0,2) = (-1 + 3) / 4 = 0.5. Depth gives -12
    // / 8 = -1.5 and -40 / 8 = -5.
    frustum.SetFrustum(-1.0f, 3.0f, -2.0f, 2.0f, 2.0f, 10.0f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, FromRows4x4({{1.0f, 0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.5f, -5.0f}, {0.0f, 0.0f, -1.0f, 0.0f}}), frustum, 1e-7f);

    // 90 degrees: cot(45) = 1; (2,2) = 11 / -9, (2,3) = 2 * 1 * 10 / -9.
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, FromRows4x4({{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -11.0f / 9.0f, -20.0f / 9.0f}, {0.0f, 0.0f, -1.0f, 0.0f}}), perspective, 1e-6f);

    // 60 degrees at aspect 2: cot(30) = sqrt(3).
    perspective.SetPerspective(60.0f, 2.0f, 0.5f, 100.0f);
    EXPECT_NEAR(1.7320508f, perspective.Get(1, 1), 1e-6f);
    EXPECT_NEAR(0.8660254f, perspective.Get(0, 0), 1e-6f);

    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(1.7320508f, 0.5f, 100.0f);
    EXPECT_EQ(cotan.Get(1, 1), cotan.Get(0, 0));
    // Exact, because SetPerspective takes its depth terms from SetPerspectiveCotan and afterwards
    // replaces only element (0,0).
    EXPECT_EQ(perspective.Get(2, 2), cotan.Get(2, 2));
    EXPECT_EQ(perspective.Get(2, 3), cotan.Get(2, 3));

    // A perspective frustum maps its near and far planes to clip z = -w and z = +w.
    const Vector4f nearPoint(0.0f, 0.0f, -0.5f, 1.0f), farPoint(0.0f, 0.0f, -100.0f, 1.0f);
    // Visible points have negative z, and w = -z. At the near plane z is 0.505 - 1.005 = -0.5 with
    // w = 0.5, giving -1; at the far plane it is 101.005 - 1.005 = 100 with w = 100, giving 1.
    auto clipZOverW = [&](const Vector4f& p) {
        const float z = cotan.Get(2, 2) * p.z + cotan.Get(2, 3);
        const float w = cotan.Get(3, 2) * p.z;
        return z / w;
    };
    EXPECT_NEAR(-1.0f, clipZOverW(nearPoint), 1e-5f);
    EXPECT_NEAR(1.0f, clipZOverW(farPoint), 1e-5f);
}

TEST(Matrix4x4Tests, AdjustDepthRangeKeepsTheRest)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2.0f, 6.0f, -1.0f, 3.0f, 1.0f, 11.0f);
    Matrix4x4f adjusted = ortho;
    // Row 3 decides which depth formula is used; here it is (0, 0, 0, 1), the orthographic one.
    // The new planes give (2,2) = -2 / 2 = -1 and (2,3) = -8 / 2 = -4.
    adjusted.AdjustDepthRange(3.0f, 5.0f);
    Matrix4x4f expected;
    expected.SetOrtho(-2.0f, 6.0f, -1.0f, 3.0f, 3.0f, 5.0f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, expected, adjusted, 0.0f);
    EXPECT_EQ(ortho.Get(0, 3), adjusted.Get(0, 3));
    EXPECT_EQ(ortho.Get(1, 3), adjusted.Get(1, 3));

    Matrix4x4f perspective;
    perspective.SetPerspective(50.0f, 1.3f, 0.1f, 10.0f);
    adjusted = perspective;
    adjusted.AdjustDepthRange(2.0f, 200.0f);
    expected.SetPerspective(50.0f, 1.3f, 2.0f, 200.0f);
    // Needs a small tolerance, unlike the orthographic case: the perspective depth terms are
    // grouped differently here than in SetPerspectiveCotan, so rounding may differ.
    EXPECT_PRED_FORMAT3(Matrix4x4Near, expected, adjusted, 1e-6f);
}

TEST(Matrix4x4Tests, DecomposeProjectionRecoversThePlanes)
{
    struct Case
    {
        bool perspective;
        ProjectionPlanes planes;
    };
    const Case cases[] = {
        {false, {-2.0f, 6.0f, -1.0f, 3.0f, 1.0f, 11.0f}},
        {false, {-400.0f, 400.0f, -300.0f, 300.0f, -1.0f, 1.0f}},
        {true, {-1.0f, 3.0f, -2.0f, 2.0f, 2.0f, 10.0f}},
        {true, {-0.1f, 0.1f, -0.075f, 0.075f, 0.3f, 1000.0f}},
    };
    for (const Case& c : cases)
    {
        const ProjectionPlanes& p = c.planes;
        Matrix4x4f m;
        if (c.perspective)
            m.SetFrustum(p.left, p.right, p.bottom, p.top, p.zNear, p.zFar);
        else
            m.SetOrtho(p.left, p.right, p.bottom, p.top, p.zNear, p.zFar);
        // For the first frustum (2,2) = -1.5 and (2,3) = -5, so near = -5 / -2.5 = 2 and far = -5
        // / -0.5 = 10. The side planes scale with near: left = (0.5 - 1) * 2 / 1 = -1 and right =
        // 1.5 * 2 = 3.
        const ProjectionPlanes d = DecomposeProjection(m);
        SCOPED_TRACE(::testing::Message() << (c.perspective ? "perspective" : "orthographic") << " far " << p.zFar);
        // Far from near the depth terms lose precision: relative tolerance.
        EXPECT_NEAR(p.left, d.left, 1e-5f * std::fabs(p.left));
        EXPECT_NEAR(p.right, d.right, 1e-5f * std::fabs(p.right));
        EXPECT_NEAR(p.bottom, d.bottom, 1e-5f * std::fabs(p.bottom));
        EXPECT_NEAR(p.top, d.top, 1e-5f * std::fabs(p.top));
        EXPECT_NEAR(p.zNear, d.zNear, 1e-5f * std::fabs(p.zNear));
        // With near 0.3 and far 1000, (2,2) is about -1.0006, and adding 1 leaves only -0.0006. A
        // rounding error near 6e-8 in that element is then a relative error of about 1e-4 in far,
        // hence the wider bound.
        EXPECT_NEAR(p.zFar, d.zFar, 1e-3f * std::fabs(p.zFar));
    }
}
