#pragma once
// The distance from a point to a segment, shared by the contour cleanup and the simplification.

#include "Runtime/Math/Vector2.h"

// From c to the closest point of the segment from a to b (to a when they coincide).
inline float DistanceToSegment(const Vector2f& c, const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = b - a;
    const float t = Dot(d, c - a);
    if (t <= 0.0f)
        return Magnitude(c - a);
    const float lengthSqr = SqrMagnitude(d);
    if (t >= lengthSqr)
        return Magnitude(c - b);
    return Magnitude(c - (a + d * (t / lengthSqr)));
}
