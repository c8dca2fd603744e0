/*
 * Turns a plug-in's projection record into a camera matrix and compares groups of four floats
 * within a tolerance.
 */
#include "Modules/XR/XRProjection.h"

#include <cmath>
#include <cstring>

Matrix4x4f XRProjection::ToMatrix(const XRProjection& projection, float nearPlane, float farPlane)
{
    Matrix4x4f result;
    if (projection.kind == kMatrix)
    {
        memcpy(result.m_Data, projection.matrix, sizeof(result.m_Data));
        return result;
    }
    result.SetIdentity();
    if (projection.kind != kSlopes)
        return result;
    const float* s = projection.slopes;
    const float kFlat = 0.0001f;
    if (std::fabs(s[0]) <= kFlat && std::fabs(s[1]) <= kFlat && std::fabs(s[2]) <= kFlat && std::fabs(s[3]) <= kFlat)
        return result;
    // Slopes store top before bottom but the frustum takes bottom first, hence index 3 before 2.
    // Slope -0.25 at near 2 puts the left edge at -0.5.
    result.SetFrustum(s[0] * nearPlane, s[1] * nearPlane, s[3] * nearPlane, s[2] * nearPlane, nearPlane, farPlane);
    return result;
}

bool ApproximatelyEqual4(const float* a, const float* b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (!(tolerance >= std::fabs(a[i] - b[i])))
            return false;
    return true;
}
