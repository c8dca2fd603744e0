#pragma once
// TrelmEngine.Matrix4x4, the script API's 4x4 float matrix, stored column by column as the
// engine's: in mRC the first digit is the row, the second the column, and element (r, c) is
// index r + 4c. Arithmetic here; TRS is an internal call (main thread), the rest any thread.
//
// == compares columns approximately (squared difference below 9.9999994e-11); Equals is exact.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
struct Quaternion;

struct Matrix4x4
{
    TARNIX_VALUE_TYPE(Matrix4x4)
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    static const Matrix4x4 s_Zero;
    static const Matrix4x4 s_Identity;

    static Matrix4x4 FromColumns(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);
    static Matrix4x4 GetIdentity() { return s_Identity; }
    static Matrix4x4 GetZero() { return s_Zero; }

    // Index 0 to 15 in storage order; any other raises IndexOutOfRangeException.
    float GetItem(int32_t index) const;
    void SetItem(int32_t index, float value);
    // Through the index row + 4 column, so row 0, column 4 is refused as index 16.
    float GetItem(int32_t row, int32_t column) const { return GetItem(row + column * 4); }
    void SetItem(int32_t row, int32_t column, float value) { SetItem(row + column * 4, value); }
    // Column 0 to 3; any other raises IndexOutOfRangeException.
    Vector4 GetColumn(int32_t index) const;

    // Translation, then rotation (used as given, not normalised), then scale applied first.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    void SetTRS(Vector3 position, Quaternion rotation, Vector3 scale);

    // The point through the matrix, divided by the fourth row's w; no guard against w = 0, so a
    // point on the projection's plane comes out infinite or NaN.
    Vector3 MultiplyPoint(Vector3 point) const;
    // The upper 3x4 part: rotation, scale and translation, no projection.
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    // The upper 3x3 part: no translation.
    Vector3 MultiplyVector(Vector3 vector) const;

    bool Equals(const Matrix4x4& other) const;
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    // Row by row, five decimals, tabs between elements.
    Tarnix::String* ToString() const;

    static void TRS_Injected(Vector3& position, Quaternion& rotation, Vector3& scale, Matrix4x4& result);
};
static_assert(sizeof(Matrix4x4) == 64 && offsetof(Matrix4x4, m01) == 16 && offsetof(Matrix4x4, m33) == 60);

inline constexpr Matrix4x4 Matrix4x4::s_Zero{};
inline constexpr Matrix4x4 Matrix4x4::s_Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Column j of the product is the sum over k of lhs column k times rhs(k, j).
Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);
bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs);
inline bool operator!=(const Matrix4x4& lhs, const Matrix4x4& rhs) { return !(lhs == rhs); }

void RegisterMatrix4x4(Tarnix::Image* coreModule);
} // namespace TrelmEngine
