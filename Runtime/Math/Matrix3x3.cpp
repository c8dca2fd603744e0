#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <utility>

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromMatrix4x4(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) *= s.GetPtr()[column];
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    // A copy, so that m *= m reads the original while rows are overwritten.
    const Matrix3x3f right = b;
    for (int row = 0; row < 3; ++row)
    {
        float result[3];
        for (int column = 0; column < 3; ++column)
            result[column] = Get(row, 0) * right.Get(0, column) + Get(row, 1) * right.Get(1, column) + Get(row, 2) * right.Get(2, column);
        for (int column = 0; column < 3; ++column)
            Get(row, column) = result[column];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1))
         - Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0))
         + Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f wide;
    wide.SetFromMatrix3x3(*this);
    const bool invertible = Matrix4x4f::Invert_Full(wide, wide);
    SetFromMatrix4x4(wide);
    return invertible;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool invertible = Invert();
    Transpose();
    return invertible;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    // Thresholds in double: the dot product is formed in float and widened for the tests.
    const double e = Dot(from, to);
    if (e > 0.9999990000000025)
        return SetIdentity();

    if (e < -0.9999990000000025)
    {
        // Opposite: half a turn about any axis perpendicular to from. The x axis with its
        // component along from removed, or the y axis when from is (nearly) along x.
        const Vector3f axis = from.y * from.y + from.z * from.z < 1e-6f ? Vector3f::yAxis : Vector3f::xAxis;
        const Vector3f u = Normalize(axis - from * Dot(from, axis));
        // R = 2 u u^T - I
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                Get(row, column) = 2.0f * u.GetPtr()[row] * u.GetPtr()[column] - (row == column ? 1.0f : 0.0f);
        return *this;
    }

    // R = e I + h v v^T + K(v), with v = from x to and K(v) x = v x x.
    const Vector3f v = Cross(from, to);
    const float ef = static_cast<float>(e);
    const float h = (1.0f - ef) / Dot(v, v);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = h * v.GetPtr()[row] * v.GetPtr()[column] + (row == column ? ef : 0.0f);
    Get(1, 0) += v.z;
    Get(0, 1) -= v.z;
    Get(0, 2) += v.y;
    Get(2, 0) -= v.y;
    Get(2, 1) += v.x;
    Get(1, 2) -= v.x;
    return *this;
}

bool Matrix3x3f::SetLookRotation(const Vector3f& forward, const Vector3f& up)
{
    // Written as "not at least" so that NaN input fails instead of passing as a rotation.
    const float forwardLength = Magnitude(forward);
    const Vector3f unitForward = forward / forwardLength;
    const Vector3f right = Cross(up, unitForward);
    const float rightLength = Magnitude(right);
    if (!(forwardLength >= 1e-5f) || !(rightLength >= 1e-5f))
    {
        SetIdentity();
        return false;
    }

    const Vector3f unitRight = right / rightLength;
    const Vector3f orthoUp = Cross(unitForward, unitRight);
    if (!(std::fabs(SqrMagnitude(orthoUp) - 1.0f) <= 1e-6f))
        return false;

    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) = unitRight.GetPtr()[row];
        Get(row, 1) = orthoUp.GetPtr()[row];
        Get(row, 2) = unitForward.GetPtr()[row];
    }
    return true;
}
