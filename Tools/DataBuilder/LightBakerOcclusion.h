#pragma once
// What the baker's shadow masks see: the static triangles between a surface point and a light.
// Brute force over every triangle, for the small scenes the builder bakes; deterministic.
// Main thread.

#include "Runtime/Math/Vector3.h"
#include "Tools/DataBuilder/LightBaker.h"

#include <vector>

struct PrimitiveGeometry;
struct Quaternionf;

class BakedOccluders
{
public:
    // The geometry's triangles, placed by its object-to-world rotation and position; false (and
    // none added) when a triangle names a vertex the geometry lacks.
    bool Add(const PrimitiveGeometry& geometry, const Quaternionf& rotation, const Vector3f& position);
    // A triangle (either face) meets the ray from origin along the unit direction closer than
    // maxDistance.
    bool Blocks(const Vector3f& origin, const Vector3f& direction, float maxDistance) const;
    size_t TriangleCount() const { return m_Corners.size() / 3; }

private:
    std::vector<Vector3f> m_Corners;
};

// 1 where nothing stands between the point (lifted off its surface along the normal) and the
// light, else 0; 0 for a point light out of range.
float BakedLightVisibility(const BakedOccluders& occluders, const BakedLight& light, const Vector3f& position, const Vector3f& normal);
