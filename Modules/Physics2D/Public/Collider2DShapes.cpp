/*
 * Makes, frees and checks the Box2D shapes that colliders build. Creation and release use the same
 * memory label, and release reads the shape's own type tag to find the class to delete. The
 * polygon test touches no Box2D object: it welds the points, wraps a hull around what is left,
 * then measures edges and area, each stage working on the result of the one before. Nothing is
 * kept between calls; the contact offset is read from the tuning whenever a shape is made.
 */
#include "Modules/Physics2D/Public/Collider2DShapes.h"

#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int kMaxPolygonVertices = 8;
    // The square of 1.1920929e-7, so that edges are compared by squared length without a square
    // root.
    constexpr float kShortestEdgeSquared = 1.4210855e-14f;
    constexpr float kSmallestArea = 1.1920929e-7f;

    float Cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }
    float DistanceSquared(const Vector2f& a, const Vector2f& b) { return SqrMagnitude(a - b); }
}

b2PolygonShape* NewCollider2DPolygonShape()
{
    b2PolygonShape* shape = TRELM_NEW(b2PolygonShape, kMemPhysics2D)();
    shape->m_radius = GetPhysics2DTuning().contactOffset;
    return shape;
}

b2ChainShape* NewCollider2DChainShape()
{
    b2ChainShape* shape = TRELM_NEW(b2ChainShape, kMemPhysics2D)();
    shape->m_radius = GetPhysics2DTuning().contactOffset;
    return shape;
}

void ReleaseCollider2DShape(b2Shape* shape)
{
    if (shape == nullptr)
        return;
    switch (shape->GetType())
    {
        // The cast gives the delete the same class and label the shape was created with.
        case b2Shape::e_polygon: TRELM_DELETE(static_cast<b2PolygonShape*>(shape), kMemPhysics2D); break;
        case b2Shape::e_chain: TRELM_DELETE(static_cast<b2ChainShape*>(shape), kMemPhysics2D); break;
        default: break; // never made here
    }
}

void ReleaseCollider2DShapes(Collider2DShapeArray& shapes)
{
    // Null entries are skipped by the single release, but a shape listed twice would be deleted
    // twice.
    for (b2Shape* shape : shapes)
        ReleaseCollider2DShape(shape);
    shapes.clear();
}

Vector2f MapColliderPoint(const Matrix4x4f& m, const Vector2f& p)
{
    // The point counts as (x, y, 0, 1), so the z column drops out. With m00 = 0, m10 = -1 and a
    // translation of (1, 0), the point (0.5, 0) lands on (1, -0.5).
    return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3), m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
}

bool IsValidCollider2DPolygon(const Vector2f* points, int count, float weldDistanceSquared)
{
    // Also guards the fixed arrays below, which have room for eight entries.
    if (count < 3 || count > kMaxPolygonVertices)
        return false;
    Vector2f unique[kMaxPolygonVertices];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool kept = true;
        // Compared with the points kept so far, so the first of a close group stays. (1.001,
        // 0.001) is 2e-6 from (1, 0) in squared distance, under 6.25e-6, and is dropped.
        for (int j = 0; j < n && kept; ++j)
            kept = !(DistanceSquared(points[i], unique[j]) < weldDistanceSquared);
        if (kept)
            unique[n++] = points[i];
    }
    if (n < 3)
        return false;

    // Gift wrapping as the polygon set-up does it: from the rightmost (then lowest) point, the
    // next hull point is the one clockwise of all others, the farther of collinear ones.
    int start = 0;
    // An extreme point is certain to be a hull corner, so the walk can end by coming back to it.
    for (int i = 1; i < n; ++i)
        if (unique[i].x > unique[start].x || (unique[i].x == unique[start].x && unique[i].y < unique[start].y))
            start = i;
    int hull[kMaxPolygonVertices];
    int m = 0;
    int current = start;
    bool closed = false;
    while (m < kMaxPolygonVertices)
    {
        hull[m++] = current;
        int next = 0;
        for (int j = 1; j < n; ++j)
        {
            // A candidate equal to the current point gives no direction to compare with, so it is
            // replaced at once.
            if (next == current)
            {
                next = j;
                continue;
            }
            const Vector2f r = unique[next] - unique[current];
            const Vector2f v = unique[j] - unique[current];
            const float c = Cross(r, v);
            // A negative cross product puts v clockwise of r. In the unit square the walk goes
            // from (1, 0) to (1, 1), so the hull runs counter-clockwise whatever the input order.
            // Taking the farther collinear point leaves out those in the middle of a straight
            // edge.
            if (c < 0.0f || (c == 0.0f && SqrMagnitude(v) > SqrMagnitude(r)))
                next = j;
        }
        current = next;
        if (current == start)
        {
            closed = true;
            break;
        }
    }
    // Points on one line close after two picks, out to the far end and back, and fail here.
    if (!closed || m < 3)
        return false;

    Vector2f mean(0.0f, 0.0f);
    for (int i = 0; i < m; ++i)
    {
        const Vector2f edge = unique[hull[(i + 1) % m]] - unique[hull[i]];
        if (SqrMagnitude(edge) <= kShortestEdgeSquared)
            return false;
        mean += unique[hull[i]];
    }
    mean *= 1.0f / float(m);
    float area = 0.0f;
    // Measured from the mean to keep the products small for a polygon far from the origin. The
    // counter-clockwise hull makes the sum positive, so no absolute value is needed.
    for (int i = 0; i < m; ++i)
        area += 0.5f * Cross(unique[hull[i]] - mean, unique[hull[(i + 1) % m]] - mean);
    return std::isfinite(area) && area > kSmallestArea;
}

// The finite test is what catches NaN: NaN < 0 is false, and std::min with NaN first would return
// NaN.
float ClampCollider2DEdgeRadius(float radius)
{
    // Infinite as well as negative or NaN: 0, as the stored form's repair does.
    if (!std::isfinite(radius) || radius < 0.0f)
        return 0.0f;
    return std::min(radius, 1000000.0f);
}
