#include "Runtime/Math/BarycentricCoordinates.h"

#include "Runtime/Math/Vector3.h"

#include <cmath>

Vector3f BarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    const Vector3f normal = Cross(b - a, c - a);
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    const int axis = (nx >= ny && nx >= nz) ? 0 : (ny >= nz ? 1 : 2);
    // Twice the signed areas of (p, b, c) and (p, c, a) in that plane, over the triangle's.
    const float area = normal.GetPtr()[axis];
    const float u = Cross(b - p, c - p).GetPtr()[axis] / area;
    const float v = Cross(c - p, a - p).GetPtr()[axis] / area;
    return Vector3f(u, v, 1.0f - u - v);
}
