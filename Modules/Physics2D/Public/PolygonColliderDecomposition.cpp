/*
 * Turns outlines into Box2D shapes in two passes over flat arrays. The first maps the paths one
 * after another into a shared point list, with a parallel list of counts that tells the
 * tessellator where a path ends. The second takes the merged convex pieces, which are index lists
 * into the tessellator's vertices, welds them again and makes a shape from those that pass the
 * check. A path that is given up is cut off the point list again, so points and counts stay in
 * step.
 */
#include "Modules/Physics2D/Public/PolygonColliderDecomposition.h"

#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/2D/Outline/PolygonTessellation.h"
#include "Runtime/Math/Matrix4x4.h"

#include <box2d/b2_polygon_shape.h>

#include <cmath>

namespace
{
    constexpr int kMaxPieceVertices = 8;
    constexpr float kSnapToZero = 1.1920929e-6f;
    // The square of 10^6, compared with squared lengths so that no root is taken.
    constexpr float kFarthestSquared = 1e12f;

    float Snap(float v) { return std::fabs(v) < kSnapToZero ? 0.0f : v; }

    // Appends the path's mapped points to out; false (out as it was) when the path is rejected.
    bool TransformAndWeld(const Polygon2D::TPath& path, const Matrix4x4f& m, const Vector2f& offset, float weldSquared, dynamic_array<Vector2f>& out)
    {
        const size_t start = out.size();
        for (const Vector2f& p : path)
        {
            const float qx = p.x + offset.x, qy = p.y + offset.y;
            const float x = m.Get(0, 0) * qx + m.Get(0, 1) * qy + m.Get(0, 3);
            const float y = m.Get(1, 0) * qx + m.Get(1, 1) * qy + m.Get(1, 3);
            const float z = m.Get(2, 0) * qx + m.Get(2, 1) * qy + m.Get(2, 3);
            // The distance is tested besides the parts: x = 1e20 is finite, but its square
            // overflows to infinity and fails the comparison.
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !(x * x + y * y + z * z <= kFarthestSquared))
            {
                out.resize_uninitialized(start);
                return false;
            }
            const Vector2f kept(Snap(x), Snap(y));
            // With a weld distance of 0.01 the limit is 0.0001: after (0, 0), a point at x = 0.005
            // (0.000025) is dropped, and one at x = 0.012 (0.000144), still measured from (0, 0),
            // is kept.
            if (out.size() == start || SqrMagnitude(kept - out.back()) > weldSquared)
                out.push_back(kept);
        }
        return true;
    }
}

bool DecomposePolygonOutlines(const Polygon2D& outlines, const Matrix4x4f& matrix, const Vector2f& offset, float weldDistance, Collider2DShapeArray& shapes)
{
    const float weldSquared = weldDistance * weldDistance;
    dynamic_array<Vector2f> points(kMemTempAlloc);
    dynamic_array<size_t> sizes(kMemTempAlloc);
    for (size_t p = 0; p < outlines.GetPathCount(); ++p)
    {
        const Polygon2D::TPath& path = outlines.GetPath(p);
        if (path.size() < 3)
            continue;
        const size_t start = points.size();
        if (!TransformAndWeld(path, matrix, offset, weldSquared, points))
            continue;
        if (points.size() - start < 3)
        {
            points.resize_uninitialized(start);
            continue;
        }
        sizes.push_back(points.size() - start);
    }
    if (sizes.empty())
        return false;

    TessellatedContours triangles;
    if (!TessellateContours(points, sizes, TessellationWinding::kOdd, true, triangles) || triangles.corners.empty())
        return false;
    dynamic_array<dynamic_array<uint32_t>> pieces(kMemTempAlloc);
    MergeIntoConvexPolygons(triangles.vertices, triangles.corners, kMaxPieceVertices, pieces);

    const size_t before = shapes.size();
    for (const dynamic_array<uint32_t>& piece : pieces)
    {
        // The two arrays below have room for kMaxPieceVertices entries, so a larger piece must not
        // reach the loop.
        if (piece.size() > size_t(kMaxPieceVertices))
            continue;
        Vector2f kept[kMaxPieceVertices];
        int count = 0;
        for (uint32_t index : piece)
        {
            const Vector2f& v = triangles.vertices[index];
            if (count == 0 || SqrMagnitude(v - kept[count - 1]) > weldSquared)
                kept[count++] = v;
        }
        if (count < 3 || !IsValidCollider2DPolygon(kept, count, weldSquared))
            continue;
        b2Vec2 vertices[kMaxPieceVertices];
        for (int i = 0; i < count; ++i)
            vertices[i].Set(kept[i].x, kept[i].y);
        b2PolygonShape* shape = NewCollider2DPolygonShape();
        shape->Set(vertices, count);
        shapes.push_back(shape);
    }
    // The caller's array may hold shapes already, so growth is what counts.
    return shapes.size() > before;
}
