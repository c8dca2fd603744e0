#include "Runtime/Geometry/Plane.h"

#include <cmath>

void Plane::Normalize(float threshold)
{
    if (!(std::fabs(normal.x) > threshold) && !(std::fabs(normal.y) > threshold) && !(std::fabs(normal.z) > threshold))
    {
        normal = Vector3f(0.0f, 1.0f, 0.0f);
        distance = 0.0f;
        return;
    }
    const float inverse = 1.0f / Magnitude(normal);
    normal = normal * inverse;
    distance *= inverse;
}
