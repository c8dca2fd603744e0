#pragma once
// Geometry on view volumes: frustum corners and slices, bounding spheres, spot-light
// pyramids, the clip-space rectangle of world polygons and the points that bound every
// possible shadow caster of a visible region.
//
// Frustum corners are 8 points: the near plane's (-1,-1), (+1,-1), (+1,+1), (-1,+1) in
// normalised device x and y, then the far plane's in the same order.

#include "Runtime/Math/Vector3.h"
template<typename T> class dynamic_array;

#include <cstdint>

class Matrix4x4f;
struct MinMaxAABB;
struct Plane;

// Each corner is xyz / w of inverseViewProjection (x, y, z, 1) with z = -1 near and +1 far;
// (0, 0, 0) where |w| <= 1e-7.
void FrustumCornersFromInverse(const Matrix4x4f& inverseViewProjection, Vector3f corners[8]);
// The part between the fractions nearFraction and farFraction of the way from near to far.
// out may alias corners.
void FrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8]);
// A sphere holding the slice: one of the two diagonals of the far or near face when it holds
// the other face's diagonal ends, else the sphere through both diagonals' ends.
void FrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// The circumscribed sphere; four coplanar points give a non-finite result.
void SphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius);
// The apex (the light's position) then the four base corners at distance d along column 2,
// half-width d / divisor along columns 0 and 1.
void SpotPyramidPoints(const Matrix4x4f& lightToWorld, float distance, float divisor, Vector3f out[5]);

// The normalised-device box covered by the polygons after clipping to w >= 0 and z + w >= 0,
// limited to [-1, 1]; "empty" (min +inf, max -inf) when nothing of them is on screen.
// counts[i] is the vertex count of polygon i; each polygon has at most 64 vertices.
void ProjectedPolygonsBounds(const Vector3f* points, const uint8_t* counts, int polygonCount, const Matrix4x4f& worldToClip, MinMaxAABB& out);

// One clipping step, keeping the part in front of the plane: out receives up to 2 * count
// points; every new point on the plane is also appended to capPoints (capCount counts them).
// False, with outCount 0, when nothing remains or the polygon has fewer than 3 points.
bool ClipPolygonByPlane(int count, const Vector3f* polygon, const Plane& plane, int& outCount, Vector3f* out, int& capCount, Vector3f* capPoints);

// Appends the corners of the frustum's part inside the scene bounds, each followed by the
// point where the ray from it against the light direction leaves the bounds: every point a
// caster that shadows the visible part can occupy lies within the convex hull of these.
void ShadowCasterPoints(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& sceneBounds, dynamic_array<Vector3f>& out);

// Two discs of one radius about two points, as the end caps of a cylinder.
struct EndDiscs
{
    Vector3f p1;
    Vector3f p2;
    float radius;
};
// True when the sphere strictly holds both discs: r^2 > a^2 + |c - p|^2 for both points.
bool SphereContainsEndDiscs(const EndDiscs& discs, const Vector3f& center, float sphereRadius);
