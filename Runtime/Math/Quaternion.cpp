/*
 * Converts rotations between quaternions and matrices, and interpolates between quaternions. Both
 * matrix forms share one writer that differs by column stride. In the other direction, everything
 * that starts from a matrix, a pair of directions or a forward and up vector ends in
 * MatrixToQuaternion, which normalises its result.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
    // Writes the rotation of q into a column-major matrix with the given column stride.
    void WriteRotation(const Quaternionf& q, float* m, int stride)
    {
        // Assumes a unit q. For a quarter turn about z, q = (0, 0, 0.7071, 0.7071) and z2 =
        // 1.4142, so the first column becomes (0, 1, 0): x turns onto y.
        const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        auto at = [m, stride](int row, int column) -> float& { return m[row + column * stride]; };
        at(0, 0) = 1.0f - (q.y * y2 + q.z * z2);
        at(1, 0) = q.x * y2 + q.w * z2;
        at(2, 0) = q.x * z2 - q.w * y2;
        at(0, 1) = q.x * y2 - q.w * z2;
        at(1, 1) = 1.0f - (q.x * x2 + q.z * z2);
        at(2, 1) = q.y * z2 + q.w * x2;
        at(0, 2) = q.x * z2 + q.w * y2;
        at(1, 2) = q.y * z2 - q.w * x2;
        at(2, 2) = 1.0f - (q.x * x2 + q.y * y2);
    }
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    WriteRotation(q, m.m_Data, 3);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    WriteRotation(q, m.m_Data, 4);
    // The writer leaves the fourth row and column alone, so old translation would survive without
    // these lines.
    m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0.0f;
    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.0f;
    m.Get(3, 3) = 1.0f;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        // For a unit quaternion the trace is 4w^2 - 1, so s = 2w and f = 1 / (4w). A positive
        // trace keeps s above 1.
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        q = Quaternionf(f * (m.Get(2, 1) - m.Get(1, 2)), f * (m.Get(0, 2) - m.Get(2, 0)), f * (m.Get(1, 0) - m.Get(0, 1)), s * 0.5f);
    }
    else
    {
        // Start from the largest diagonal element, which keeps s well away from 0.
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // j and k follow i cyclically, which gives the difference for w the right sign. A half
        // turn about x has the diagonal (1, -1, -1): i = 0, s = 2, and the result is (1, 0, 0, 0).
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        const float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        const float f = 0.5f / s;
        float* v = q.GetPtr();
        v[i] = s * 0.5f;
        v[j] = f * (m.Get(j, i) + m.Get(i, j));
        v[k] = f * (m.Get(k, i) + m.Get(i, k));
        q.w = f * (m.Get(k, j) - m.Get(j, k));
    }
    // Absorbs scale and drift in the matrix, which make the raw components longer or shorter than
    // 1.
    const float length = Magnitude(q);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m)
{
    Matrix3x3f rotation;
    rotation.SetFromMatrix4x4(m);
    return MatrixToQuaternion(rotation);
}

Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf to = b;
    // b and -b are the same rotation; negating takes the shorter arc and leaves d at or above 0.
    if (d < 0.0f)
    {
        to = -b;
        d = -d;
    }

    if (d < 0.95f)
    {
        // d lies in [0, 0.95) for unit inputs, so acos is defined and the sine is at least about
        // 0.31.
        const float angle = std::acos(d);
        const float invSin = 1.0f / std::sin(angle);
        return (to * std::sin(angle * t) + a * std::sin((1.0f - t) * angle)) * invSin;
    }

    // Nearly parallel: sin(angle) is too small to divide by; the blend is accurate here.
    const Quaternionf blend = a + (to - a) * t;
    const float length = Magnitude(blend);
    return Quaternionf(blend.x / length, blend.y / length, blend.z / length, blend.w / length);
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    return MatrixToQuaternion(m);
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& result)
{
    Matrix3x3f m;
    // Returns before result is written, so a failure keeps the caller's value.
    if (!m.SetLookRotation(forward, up))
        return false;
    result = MatrixToQuaternion(m);
    return true;
}
