/*
 * Keeps all occluder triangles as one flat list of world-space corners, three per triangle, and
 * answers shadow rays by testing them in turn. BakedLightVisibility turns a light and a surface
 * point into such a ray and the answer into 0 or 1. A query sees only what Add has stored so far,
 * so occluders go in first.
 */
#include "Tools/DataBuilder/LightBakerOcclusion.h"

#include "Runtime/Math/Quaternion.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <cmath>

namespace
{
    // Far enough off the surface that its own triangles do not shadow it.
    constexpr float kSurfaceLift = 1e-3f;
}

bool BakedOccluders::Add(const PrimitiveGeometry& geometry, const Quaternionf& rotation, const Vector3f& position)
{
    // Checked in full before the first push, so a failed call leaves m_Corners untouched.
    for (uint16_t index : geometry.indices)
        if (index >= geometry.positions.size())
            return false;
    // One or two leftover indices are dropped, which keeps m_Corners a multiple of three.
    for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
        for (size_t k = 0; k < 3; ++k)
            m_Corners.push_back(RotateVectorByQuat(rotation, geometry.positions[geometry.indices[t + k]]) + position);
    return true;
}

bool BakedOccluders::Blocks(const Vector3f& origin, const Vector3f& direction, float maxDistance) const
{
    // Moller-Trumbore in double precision.
    const double d[3] = { direction.x, direction.y, direction.z };
    for (size_t t = 0; t + 2 < m_Corners.size(); t += 3)
    {
        const Vector3f& p0 = m_Corners[t];
        const double e1[3] = { double(m_Corners[t + 1].x) - p0.x, double(m_Corners[t + 1].y) - p0.y, double(m_Corners[t + 1].z) - p0.z };
        const double e2[3] = { double(m_Corners[t + 2].x) - p0.x, double(m_Corners[t + 2].y) - p0.y, double(m_Corners[t + 2].z) - p0.z };
        const double h[3] = { d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0] };
        const double det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
        // The ray runs parallel to the triangle or the triangle has no area; fabs lets both faces
        // through.
        if (std::fabs(det) < 1e-14)
            continue;
        const double s[3] = { double(origin.x) - p0.x, double(origin.y) - p0.y, double(origin.z) - p0.z };
        const double u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / det;
        if (u < 0.0 || u > 1.0)
            continue;
        const double q[3] = { s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0] };
        const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
        if (v < 0.0 || u + v > 1.0)
            continue;
        const double distance = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        // Measured in world units because direction is unit length; hits behind the origin or at
        // the light do not count.
        if (distance > 0.0 && distance < double(maxDistance))
            return true;
    }
    return false;
}

float BakedLightVisibility(const BakedOccluders& occluders, const BakedLight& light, const Vector3f& position, const Vector3f& normal)
{
    // For ground at y = 0 the origin rises to 0.001, so an upward ray meets the ground at -0.001,
    // which Blocks rejects.
    const Vector3f origin = position + normal * kSurfaceLift;
    if (light.kind == BakedLight::Kind::Directional)
        return occluders.Blocks(origin, -light.direction, 1e30f) ? 0.0f : 1.0f;
    const Vector3f to = light.position - origin;
    const float distance = Magnitude(to);
    // The negated comparisons also catch NaN, and a zero distance never reaches the division
    // below.
    if (!(distance > 0.0f) || !(distance < light.range))
        return 0.0f;
    return occluders.Blocks(origin, to / distance, distance) ? 0.0f : 1.0f;
}
