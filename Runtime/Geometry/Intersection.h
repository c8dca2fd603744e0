#pragma once
// Overlap, visibility and hit tests on boxes, spheres, planes, rays, segments and triangles.
// Single precision. The borders (strict or inclusive) and epsilons are part of each contract:
// culling, lighting and picking code depends on exactly these.

#include <cstdint>

class Matrix4x4f;
struct AABB;
struct Plane;
struct PlanesSoA;
struct Ray;
struct Sphere;
struct Vector2f;
struct Vector3f;

float TriangleAreaOf(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Two-sided ray/triangle test with inclusive borders (edges and vertices hit); a ray parallel
// to the triangle (|det| < 1e-6) misses. t is the hit distance.
bool RayTriangleHit(const Ray& ray, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, float& t);
bool RayTriangleHit(const Ray& ray, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2);

// Strict: a sphere just touching the box does not overlap it.
bool BoxSphereOverlap(const AABB& box, const Sphere& sphere);
// box in its local space, matrix from local to world, sphere in world space. transformKind:
// bit 1 set for general or non-uniformly scaled matrices; 0 for rigid ones (any scale in the
// matrix is then ignored); other values for uniformly scaled ones.
bool TransformedBoxSphereOverlap(const AABB& box, const Matrix4x4f& matrix, int transformKind, const Sphere& sphere);

// The box is culled by the first tested plane it lies wholly behind; a box touching a plane
// stays visible. The mask form tests plane k when bit k is set.
bool BoxPlaneMaskVisible(const AABB& box, const Plane* planes, uint32_t mask);
bool BoxPlanesVisible(const AABB& box, const Plane* planes, int count);
// paddedCount as returned by PackPlanesSoA.
bool BoxPlanesSoAVisible(const AABB& box, const PlanesSoA* planes, int paddedCount);
// Visible while no plane has the centre further than radius behind it.
bool SpherePlanesSoAVisible(const Sphere& sphere, const PlanesSoA* planes, int paddedCount);

// Only planes facing the ray count (dot(normal, direction) < 0, and not within 1e-6 of 0);
// hits need t > 0.
bool RayFacingPlaneHit(const Ray& ray, const Plane& plane, float& t);
// The nearest RayFacingPlaneHit over the planes (the first wins ties): returns t and sets
// index, or returns -1 with index -1 when nothing is hit.
float RayNearestFacingPlane(const Ray& ray, const Plane* planes, int count, int& index);
// Two-sided: only rays within 1e-6 of parallel miss; hits need t > 0.
bool RayPlaneHit(const Ray& ray, const Plane& plane, float& t);
// The point of segment [a, b] on the plane (end points included).
bool SegmentPlaneHit(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);
// Segment a-b against the infinite line through c and d; only the parameter along a->b is
// limited, to [-1e-5, 1.00001].
bool Segment2DLineHit(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d, Vector2f& point);

// How far the point lies behind the nearest plane it is behind (0 when it is in front of or on
// every plane).
float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count);
