/*
 * Checks the pseudo-inverse against two kinds of reference. Where the matrix is invertible, the
 * result must match the ordinary inverse; where it is singular, it must meet the Moore-Penrose
 * conditions or equal a diagonal worked out by hand. The cases are mostly built by Compose, which
 * fixes the singular values in advance, and pass through a wrapper that converts between matrices
 * and column vectors. The last test calls the function directly, because it is about the buffers
 * themselves.
 */
#include "Runtime/Math/PseudoInverse.h"

#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/MathTestHelpers.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Copies the columns out and the result columns back in. The junk w of 99 would disturb the
    // result if the function read it, and the w of the output columns is checked on every call, so
    // each test using this wrapper covers both.
    Matrix3x3f PseudoInverse(const Matrix3x3f& m)
    {
        Vector4f columns[3];
        for (int c = 0; c < 3; ++c)
            columns[c] = Vector4f(m.Get(0, c), m.Get(1, c), m.Get(2, c), 99.0f);  // w is ignored
        Vector4f result[3];
        PseudoInverse3x3(columns, result);
        Matrix3x3f out;
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(0.0f, result[c].w);
            for (int r = 0; r < 3; ++r)
                out.Get(r, c) = result[c].GetPtr()[r];
        }
        return out;
    }

    Matrix3x3f ProductOf(const Matrix3x3f& a, const Matrix3x3f& b)
    {
        // The product is formed in place, so a copy keeps the caller's matrix intact.
        Matrix3x3f m = a;
        m *= b;
        return m;
    }

    // Rotation * scale * rotation: singular values are |scale| whatever the rotations.
    Matrix3x3f Compose(const Vector3f& leftEuler, const Vector3f& scale, const Vector3f& rightEuler)
    {
        Matrix3x3f left, right;
        QuaternionToMatrix(EulerToQuaternion(leftEuler, kOrderXYZ), left);
        QuaternionToMatrix(EulerToQuaternion(rightEuler, kOrderZXY), right);
        left.Scale(scale);
        return ProductOf(left, right);
    }

    // The four Moore-Penrose conditions: A P A = A, P A P = P, A P and P A symmetric.
    void ExpectPseudoInverse(const Matrix3x3f& a, const Matrix3x3f& p, float tolerance)
    {
        // Exactly one matrix meets these four conditions for a given A, so no reference result is
        // needed. The two symmetry checks matter: other generalised inverses can pass the first
        // two.
        EXPECT_PRED_FORMAT3(Matrix3x3Near, a, ProductOf(ProductOf(a, p), a), tolerance);
        EXPECT_PRED_FORMAT3(Matrix3x3Near, p, ProductOf(ProductOf(p, a), p), tolerance);
        Matrix3x3f ap = ProductOf(a, p), apT = ap;
        apT.Transpose();
        EXPECT_PRED_FORMAT3(Matrix3x3Near, ap, apT, tolerance);
        Matrix3x3f pa = ProductOf(p, a), paT = pa;
        paT.Transpose();
        EXPECT_PRED_FORMAT3(Matrix3x3Near, pa, paT, tolerance);
    }
}

TEST(PseudoInverseTests, InvertibleMatricesGiveTheInverse)
{
    // The singular values are known from the scales. The fourth case has a negative determinant
    // (-1 * 2 * 2 = -4) and a repeated singular value 2; the fifth is a pure rotation, whose
    // inverse is its transpose.
    const Matrix3x3f cases[] = {
        Matrix3x3f::identity,
        Compose(Vector3f::zero, Vector3f(2.0f, 0.5f, 4.0f), Vector3f::zero),
        Compose(Vector3f(0.3f, 1.2f, -0.7f), Vector3f(3.0f, 1.0f, 0.25f), Vector3f(-1.0f, 0.4f, 2.2f)),
        Compose(Vector3f(2.0f, -0.2f, 0.1f), Vector3f(-1.0f, 2.0f, 2.0f), Vector3f(0.0f, 0.0f, 0.0f)),
        Compose(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.5f, 0.5f, 0.5f)),
    };
    for (const Matrix3x3f& m : cases)
    {
        SCOPED_TRACE(::testing::Message() << "matrix " << m);
        Matrix3x3f inverse = m;
        ASSERT_TRUE(inverse.Invert());
        EXPECT_PRED_FORMAT3(Matrix3x3Near, inverse, PseudoInverse(m), 1e-4f);
    }
}

TEST(PseudoInverseTests, RandomMatricesAgainstTheInverse)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> element(-2.0f, 2.0f);
    int tested = 0;
    while (tested < 200)
    {
        Matrix3x3f m;
        // Elements are at most 2 in size, so the two largest singular values multiply to at most
        // 18. With a determinant of at least 0.5 the smallest is then at least 0.5 / 18, about
        // 0.028, and inverse entries stay below about 36. That size is why the tolerance is looser
        // here.
        for (float& f : m.m_Data)
            f = element(random);
        // Well-conditioned ones only: the comparison is against a float Gauss-Jordan inverse.
        if (std::fabs(m.GetDeterminant()) < 0.5f)
            continue;
        // Counted after the rejection, so 200 matrices are really compared.
        ++tested;
        Matrix3x3f inverse = m;
        ASSERT_TRUE(inverse.Invert());
        EXPECT_PRED_FORMAT3(Matrix3x3Near, inverse, PseudoInverse(m), 2e-3f) << "matrix " << m;
    }
}

TEST(PseudoInverseTests, SingularMatricesInvertOnTheirRange)
{
    // Flattened (rank 2), a line (rank 1) and the zero matrix.
    const Matrix3x3f flat = Compose(Vector3f(0.3f, 1.2f, -0.7f), Vector3f(3.0f, 0.0f, 0.5f), Vector3f(-1.0f, 0.4f, 2.2f));
    // The singular values are 3, 0.5 and 0. Rounding in the rotations can leave the zero slightly
    // off, and the cutoff has to drop it: its reciprocal would be a million or more.
    ExpectPseudoInverse(flat, PseudoInverse(flat), 1e-4f);

    const Matrix3x3f line = Compose(Vector3f(1.0f, 0.0f, 0.5f), Vector3f(0.0f, 2.0f, 0.0f), Vector3f(0.2f, -0.3f, 0.0f));
    ExpectPseudoInverse(line, PseudoInverse(line), 1e-4f);

    // Axis-aligned: the inverse scale on the kept axes, 0 on the lost one.
    Matrix3x3f diagonal = Matrix3x3f::identity;
    diagonal.Scale(Vector3f(4.0f, 0.0f, -0.5f));
    Matrix3x3f expected = Matrix3x3f::identity;
    expected.Scale(Vector3f(0.25f, 0.0f, -2.0f));
    EXPECT_PRED_FORMAT3(Matrix3x3Near, expected, PseudoInverse(diagonal), 1e-6f);

    // Singular values below 1e-6 count as zero.
    Matrix3x3f tiny = Matrix3x3f::identity;
    tiny.Scale(Vector3f(1.0f, 1e-7f, 1.0f));
    // Starts again from identity, since expected still holds the scale of the previous check.
    expected = Matrix3x3f::identity;
    expected.Scale(Vector3f(1.0f, 0.0f, 1.0f));
    // Without the cutoff the middle element would be 1 / 1e-7 = 1e7 instead of 0.
    EXPECT_PRED_FORMAT3(Matrix3x3Near, expected, PseudoInverse(tiny), 1e-6f);

    // Zero tolerance: the result has to be exactly zero, with no division by a vanished singular
    // value.
    EXPECT_PRED_FORMAT3(Matrix3x3Near, Matrix3x3f::zero, PseudoInverse(Matrix3x3f::zero), 0.0f);
}

TEST(PseudoInverseTests, ResultMayAliasTheInput)
{
    const Matrix3x3f m = Compose(Vector3f(0.3f, 1.2f, -0.7f), Vector3f(3.0f, 1.0f, 0.25f), Vector3f(-1.0f, 0.4f, 2.2f));
    Vector4f columns[3];
    for (int c = 0; c < 3; ++c)
        columns[c] = Vector4f(m.Get(0, c), m.Get(1, c), m.Get(2, c), 0.0f);
    Vector4f separate[3];
    // The separate call has to come first, because the in-place call overwrites its own input.
    PseudoInverse3x3(columns, separate);
    PseudoInverse3x3(columns, columns);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(separate[c], columns[c]);
}
