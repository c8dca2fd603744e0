#pragma once
// What the 2-D colliders share to build Box2D shapes: the shape routines (new polygon and chain
// shapes with the contact offset as radius, and their release), the mapping of collider points
// into the body's frame through the shape matrix, and the test that Box2D's polygon set-up will
// accept a set of points. Main thread.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
class b2ChainShape;
class b2PolygonShape;
class b2Shape;

typedef dynamic_array<b2Shape*> Collider2DShapeArray;

// How far from its body's origin a shape may reach (less than this): near 2^24 a float no longer holds every
// whole unit, and contacts and the body's turning are lost in rounding.
constexpr float kCollider2DReach = 1e7f;

// Squared weld distances: box and polygon corners, chain points.
constexpr float kPolygonWeldDistanceSquared = 6.25e-6f;
constexpr float kChainWeldDistanceSquared = 5.0249997e-5f;

// Radius = the contact offset tunable; no vertices. Free with ReleaseCollider2DShape.
b2PolygonShape* NewCollider2DPolygonShape();
// Radius = the contact offset tunable; no vertices.
b2ChainShape* NewCollider2DChainShape();
// Frees a shape made above; null is ignored.
void ReleaseCollider2DShape(b2Shape* shape);
// Releases every shape of the array and empties it.
void ReleaseCollider2DShapes(Collider2DShapeArray& shapes);

// x' = m00 px + m01 py + m03, y' = m10 px + m11 py + m13.
Vector2f MapColliderPoint(const Matrix4x4f& matrix, const Vector2f& point);

// True when Box2D's polygon set-up accepts the points: 3 to 8 of them, at least 3 apart by more
// than the weld distance, a closed hull whose edges are longer than 1.2e-7 and whose area is
// finite and above 1.1920929e-7.
bool IsValidCollider2DPolygon(const Vector2f* points, int count, float weldDistanceSquared);

// An edge radius into [0, 1000000]; negative, NaN or infinite becomes 0.
float ClampCollider2DEdgeRadius(float radius);
