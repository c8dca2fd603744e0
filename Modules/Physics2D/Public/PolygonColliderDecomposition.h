#pragma once
// The polygon collider's outlines as convex Box2D polygons: each path moved by the offset,
// mapped through the shape matrix, snapped and welded, then all of them tessellated together
// under the odd winding rule (holes and overlaps are empty) and merged into convex pieces of at
// most 8 corners; pieces the polygon set-up would refuse are dropped. Main thread.

#include "Modules/Physics2D/Public/Collider2DShapes.h"

class Matrix4x4f;
class Polygon2D;
struct Vector2f;

// Appends the pieces to shapes; true when at least one was made. Paths with fewer than 3
// usable points, or a point beyond 10^6 from the origin or not finite, are skipped.
bool DecomposePolygonOutlines(const Polygon2D& outlines, const Matrix4x4f& matrix, const Vector2f& offset, float weldDistance,
    Collider2DShapeArray& shapes);
