#pragma once
// Barycentric weights of a point in a triangle, taken in the coordinate plane that drops the
// normal's largest component (the projection with the least loss). A degenerate triangle (zero
// normal) gives weights that are not finite. Any thread.

struct Vector3f;

// The weights of a, b and c, summing to 1; for a point off the triangle's plane, those of its
// projection along the dropped axis.
Vector3f BarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);
