#pragma once
// TrelmEngine.Matrix4x4, the script API's 4x4 float matrix, stored column by column as the
// engine's: in mRC the first digit is the row, the second the column. Any thread.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
struct Matrix4x4
{
    TARNIX_VALUE_TYPE(Matrix4x4)
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    // The point through the matrix, divided by the fourth row's w; no guard against w = 0, so a
    // point on the projection's plane comes out infinite or NaN.
    Vector3 MultiplyPoint(Vector3 point) const;
};
static_assert(sizeof(Matrix4x4) == 64 && offsetof(Matrix4x4, m01) == 16 && offsetof(Matrix4x4, m33) == 60);

void RegisterMatrix4x4(Tarnix::Image* coreModule);
} // namespace TrelmEngine
