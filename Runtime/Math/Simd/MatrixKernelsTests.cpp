/*
 * Tests the matrix kernels for exact agreement with MultiplyMatrices4x4, for outputs that
 * overwrite an input, and for element order in the array forms. The reference multiply is itself
 * checked against a plain sum in double.
 */
#include "Runtime/Math/Simd/MatrixKernels.h"

#include "Runtime/Math/MathTestHelpers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Sixteen consecutive values in storage order, all different, so an element that lands in the
    // wrong place shows up; Numbered(1) holds 1 to 16.
    Matrix4x4f Numbered(float first)
    {
        Matrix4x4f m;
        for (int i = 0; i < 16; ++i)
            m.m_Data[i] = first + float(i);
        return m;
    }
}

TEST(MatrixKernelsTests, TransposeSwapsRowsAndColumnsInPlaceToo)
{
    Matrix4x4f m = Numbered(1);
    Matrix4x4f t;
    MatrixKernels::Transpose(m, t);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(m.Get(row, column), t.Get(column, row));
    // The in-place result is compared with t, which the loop above has already verified.
    MatrixKernels::Transpose(m, m);
    EXPECT_EQ(0, std::memcmp(&m, &t, sizeof(m)));
}

TEST(MatrixKernelsTests, ProductOfIdentitiesAndAliasedOutput)
{
    Matrix4x4f out;
    MatrixKernels::Product(Matrix4x4f::identity, Matrix4x4f::identity, out);
    EXPECT_EQ(0, std::memcmp(&out, &Matrix4x4f::identity, sizeof(out)));

    Matrix4x4f a, b;
    a.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), Vector3f(2, 1, 0.5f));
    b.SetTRS(Vector3f(-3, 0, 1), Normalize(Quaternionf(-0.4f, 0.1f, 0.0f, 0.7f)), Vector3f(1, 3, 1));
    Matrix4x4f expected;
    MultiplyMatrices4x4(a, b, expected);
    Matrix4x4f aliasA = a, aliasB = b;
    // The output overwrites the left operand here and the right operand in the next call; a kernel
    // that stored early would read its own results.
    MatrixKernels::Product(aliasA, b, aliasA);
    MatrixKernels::Product(a, aliasB, aliasB);
    EXPECT_EQ(0, std::memcmp(&aliasA, &expected, sizeof(expected)));
    EXPECT_EQ(0, std::memcmp(&aliasB, &expected, sizeof(expected)));
    // Against the textbook row-by-column sum.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.Get(row, k)) * b.Get(k, column);
            // A tolerance is needed because the float product rounds at its steps while the sum is
            // kept in double.
            EXPECT_NEAR(sum, expected.Get(row, column), 1e-5);
        }
}

TEST(MatrixKernelsTests, ArrayProductsPerElement)
{
    const size_t count = 5;
    Matrix4x4f a[count], b[count], c[count], out[count], outWithBase[count];
    for (size_t i = 0; i < count; ++i)
    {
        a[i] = Numbered(float(i));
        // Translation and y scale change with i, so a kernel that reused one element for all would
        // fail; b[2] moves by (2, 1, 0) and scales y by 3.
        b[i].SetTRS(Vector3f(float(i), 1, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, float(i + 1), 1));
        c[i] = Numbered(-float(i) * 0.5f);
    }
    MatrixKernels::ProductArray(a, b, out, count);
    MatrixKernels::ProductArrayWithBase(a[0], b, c, outWithBase, count);
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f expected;
        MultiplyMatrices4x4(a[i], b[i], expected);
        EXPECT_EQ(0, std::memcmp(&out[i], &expected, sizeof(expected))) << i;
        Matrix4x4f baseTimesB, expectedWithBase;
        MultiplyMatrices4x4(a[0], b[i], baseTimesB);
        MultiplyMatrices4x4(baseTimesB, c[i], expectedWithBase);
        EXPECT_EQ(0, std::memcmp(&outWithBase[i], &expectedWithBase, sizeof(expected))) << i;
    }
    // A count of zero only has to return; no result is compared afterwards.
    MatrixKernels::ProductArray(a, b, out, 0);
}
