#pragma once
// 3x3 float matrix, column-major: the element of row r and column c is m_Data[3c + r].
// Rotations, normal matrices and inertia tensors. Plain value: the default constructor
// leaves the elements uninitialised.

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    Vector3f GetColumn(int column) const { return Vector3f(m_Data[column * 3], m_Data[column * 3 + 1], m_Data[column * 3 + 2]); }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetFromMatrix4x4(const Matrix4x4f& m);  // upper 3x3

    // Column c multiplied by s[c]: a right-multiplication by a scale matrix.
    Matrix3x3f& Scale(const Vector3f& s);
    // this = this * b; b may alias this.
    Matrix3x3f& operator*=(const Matrix3x3f& b);
    Matrix3x3f& Transpose();

    float GetDeterminant() const;
    // Through the 4x4 general inverse; a singular matrix becomes all zeros and gives false.
    bool Invert();
    // The inverse transposed (the normal matrix of this one); false as Invert.
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }

    // Rotation taking the unit vector from onto the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    // Orthonormal basis looking along forward with up as a hint: columns right, up, forward.
    // False when forward is (near) zero or parallel to up; the matrix is then the identity.
    bool SetLookRotation(const Vector3f& forward, const Vector3f& up);

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

static_assert(sizeof(Matrix3x3f) == 36, "Matrix3x3f is nine packed floats");

inline constexpr Matrix3x3f Matrix3x3f::identity{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
inline constexpr Matrix3x3f Matrix3x3f::zero{{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
