#pragma once
// A display plug-in's projection of one eye: four frustum slopes or a whole matrix, turned into
// the camera's projection matrix for its near and far planes.

#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>
#include <cstdint>

struct XRProjection
{
    enum Kind : int32_t
    {
        kSlopes = 0,
        kMatrix = 1,
    };

    // 0 slopes, 1 matrix; any other value reads as no projection (identity).
    int32_t kind;
    union
    {
        // Edge slopes at unit distance: left, right, top, bottom.
        float slopes[4];
        // Column-major.
        float matrix[16];
    };

    // Kind 1: the matrix; kind 0: the perspective frustum (identity when every slope is within
    // 0.0001 of 0); any other kind: identity.
    static Matrix4x4f ToMatrix(const XRProjection& projection, float nearPlane, float farPlane);
};
static_assert(offsetof(XRProjection, slopes) == 4 && offsetof(XRProjection, matrix) == 4, "the record the plug-in fills");
static_assert(sizeof(XRProjection) == 68, "kind, then 64 bytes");

// True when each of the four differences is at most tolerance (a NaN difference is not).
bool ApproximatelyEqual4(const float* a, const float* b, float tolerance);
