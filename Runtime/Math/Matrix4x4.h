#pragma once
// 4x4 float matrix, column-major: the element of row r and column c is m_Data[4c + r].
// Columns 0-2 are the transformed axes, column 3 (indices 12-14) the translation; an affine
// matrix has row 3 = (0, 0, 0, 1). Vectors are columns: p' = M p. Plain value: the default
// constructor leaves the elements uninitialised. No operation allocates.
//
// Index: construction · in-place operations · products and inverses · queries ·
//        bulk transforms · projections

#include "Runtime/Math/Vector3.h"

#include <cstddef>

class Matrix3x3f;
struct Quaternionf;

// Result of Matrix4x4f::ClassifyScale.
enum MatrixScaleClass
{
    kNoScale = 0,
    kUniformScale = 1,
    kNonUniformScale = 2
};

class Matrix4x4f
{
public:
    float m_Data[16];

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    float Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    // --- construction (every element written) ---
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);  // translation 0, (3,3) = 1
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);  // columns 0-2
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);  // rows 0-2
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    // Translation * rotation * scale: scale applied first.
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The inverse of SetTR(position, rotation) for a unit quaternion.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    // --- in-place operations ---
    // this = this * scale matrix: columns 0-2 (all four rows) times s.x, s.y, s.z.
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this * translation matrix.
    Matrix4x4f& Translate(const Vector3f& t);
    // this = this * b, accumulated with fused multiply-adds; b may alias this.
    Matrix4x4f& operator*=(const Matrix4x4f& b);
    Matrix4x4f& Transpose();
    void Copy(Matrix4x4f& destination) const { destination = *this; }

    // --- inverses (out may alias m; on failure out is all zeros) ---
    // Gauss-Jordan with partial pivoting; false only when a pivot is exactly 0.
    static bool Invert_Full(const Matrix4x4f& m, Matrix4x4f& out);
    // Reads only the upper 3x4 and writes row 3 = (0, 0, 0, 1); false when det^2 < 1e-25.
    static bool Invert_Affine(const Matrix4x4f& m, Matrix4x4f& out);

    // --- queries ---
    float GetDeterminant() const;  // evaluated in double
    // Squared column lengths against 1 +- epsilon, then the length ratio against 1 + epsilon.
    MatrixScaleClass ClassifyScale(float epsilon) const;
    // Column lengths; x negated when the upper 3x3 mirrors (negative determinant).
    Vector3f GetLossyScale() const;

    // --- bulk transforms (strides in bytes; input may alias output) ---
    Vector3f MultiplyPoint3x4(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    Vector3f MultiplyVector3x3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // Points by the upper 3x4 (translation added, no divide).
    void TransformPoints3x4(const Vector3f* input, size_t inputStride, Vector3f* output, size_t outputStride, size_t count) const;
    // Directions by the upper 3x3.
    void TransformVectors3x3(const Vector3f* input, size_t inputStride, Vector3f* output, size_t outputStride, size_t count) const;

    // --- projections (clip space z in [-1, 1], camera looking down -z) ---
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Rewrites the depth mapping of a perspective or orthographic projection for new planes.
    Matrix4x4f& AdjustDepthRange(float zNear, float zFar);

    static const Matrix4x4f identity;
};

// Copied as 64 bytes to the script API and to shader constants.
static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is sixteen packed floats");

inline constexpr Matrix4x4f Matrix4x4f::identity{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};

// out = a * b, each element one multiply then three fused multiply-adds; out may alias a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// The affine product of the upper 3x4 parts; out's row 3 is (0, 0, 0, 1) whatever a and b hold.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// True when every |a[i] - b[i]| <= epsilon (NaN never compares equal).
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// The planes a projection matrix was built from (orthographic or perspective).
struct ProjectionPlanes
{
    float left, right, bottom, top, zNear, zFar;
};
ProjectionPlanes DecomposeProjection(const Matrix4x4f& projection);
