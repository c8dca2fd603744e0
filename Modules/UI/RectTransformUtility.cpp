/*
 * Tests screen points against rectangles and snaps points and rectangles to the pixel grid of a
 * pixel-perfect canvas. The hit test takes the rectangle's corners to world space, then measures
 * in the plane or casts a camera ray at two triangles. Snapping first looks for a grid, carries
 * the point into the grid's space, rounds it there and brings it back. Where no grid applies, the
 * input geometry is returned unchanged.
 */
#include "Modules/UI/RectTransformUtility.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasLookup.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace
{
    float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
    {
        const Vector2f d = b - a;
        const float lengthSquared = d.x * d.x + d.y * d.y;
        const Vector2f fromA = p - a;
        // A segment of zero length would divide by zero; -1 selects its start point instead.
        const float t = lengthSquared == 0 ? -1.0f : (d.x * fromA.x + d.y * fromA.y) / lengthSquared;
        Vector2f nearest = a;
        if (t > 1)
            nearest = b;
        else if (t >= 0)
            nearest = a + d * t;
        const Vector2f offset = p - nearest;
        return std::sqrt(offset.x * offset.x + offset.y * offset.y);
    }

    // 0 inside (even-odd over the edges, an edge point inside), else the distance to the edges.
    float DistanceToQuad(const Vector2f& p, const Vector3f corners[4])
    {
        Vector2f q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = Vector2f(corners[i].x, corners[i].y);
        bool inside = false;
        for (int i = 0; i < 4; ++i)
        {
            const Vector2f& from = q[(i + 1) % 4];
            const Vector2f& to = q[i];
            // The strict test on one side and its negation on the other count a corner shared by
            // two edges consistently. It also skips horizontal edges, so the division below never
            // meets a zero height.
            if ((from.y > p.y) != (to.y > p.y))
            {
                const float x = from.x + (p.y - from.y) * (to.x - from.x) / (to.y - from.y);
                if (p.x < x)
                    inside = !inside;
            }
        }
        if (inside)
            return 0;
        // Reached for outside points and for edge points the crossing test missed; the latter get
        // distance 0 here and so still count as inside.
        float distance = DistanceToSegment(p, q[0], q[1]);
        for (int i = 1; i < 4; ++i)
            distance = std::min(distance, DistanceToSegment(p, q[i], q[(i + 1) % 4]));
        return distance;
    }

    Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& v)
    {
        const float x = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3);
        const float y = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3);
        const float z = m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z + m.Get(2, 3);
        const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
        // With w close to zero the division would blow up, so such a point becomes the origin.
        if (std::fabs(w) > 0.0000001f)
            return Vector3f(x / w, y / w, z / w);
        return Vector3f(0, 0, 0);
    }

    // Into the pixel grid of a pixel-perfect canvas run: M (element to the grid's rect) and
    // back, the grid's origin and the root's scale.
    struct PixelGrid
    {
        Matrix4x4f toGrid;
        Matrix4x4f fromGrid;
        Vector2f origin;
        float scale;

        Vector2f Snap(const Vector2f& point) const
        {
            Vector3f local = ProjectPoint(toGrid, Vector3f(point.x, point.y, 0));
            // Rounds to the nearest pixel counted from the grid's origin. With origin -50 and
            // scale 2, -49.7 lies 0.6 pixels in, rounds to 1 and becomes -49.5. Using floor sends
            // halves upwards on both sides of zero.
            local.x = origin.x + std::floor((local.x - origin.x) * scale + 0.5f) / scale;
            local.y = origin.y + std::floor((local.y - origin.y) * scale + 0.5f) / scale;
            const Vector3f back = ProjectPoint(fromGrid, local);
            return Vector2f(back.x, back.y);
        }
    };

    bool FindPixelGrid(Transform& element, UI::Canvas* canvas, PixelGrid& grid)
    {
        // A zero scale factor is refused because Snap divides by it.
        if (canvas == nullptr || canvas->GetRenderMode() == UI::kWorldSpace || canvas->GetScaleFactor() == 0 || !canvas->GetPixelPerfect())
            return false;
        UI::Canvas* highest = canvas;
        // The climb ends at the first parent that is not pixel perfect, even if a canvas above
        // that one is.
        for (UI::Canvas* up = canvas->GetParentCanvas(); up != nullptr && up->GetPixelPerfect(); up = up->GetParentCanvas())
            highest = up;
        Transform* gridTransform = UI::TransformOf(*highest);
        if (gridTransform == nullptr || !gridTransform->IsDerivedFrom(UI::RectTransform::GetTypeStatic()))
            return false;
        UI::RectTransform& gridRect = *static_cast<UI::RectTransform*>(gridTransform);
        Matrix4x4f worldToGrid, elementToWorld;
        gridRect.GetWorldToLocalMatrix(worldToGrid);
        element.GetLocalToWorldMatrix(elementToWorld);
        // The element's matrix applies first: element to world, then world to grid.
        MultiplyMatrices4x4(worldToGrid, elementToWorld, grid.toGrid);
        Matrix4x4f::Invert_Full(grid.toGrid, grid.fromGrid);
        const Rectf rect = gridRect.GetRect();
        grid.origin = Vector2f(rect.x, rect.y);
        // The scale comes from the canvas passed in, while origin and axes come from the highest
        // one.
        grid.scale = canvas->GetScaleFactor();
        return true;
    }
}

namespace RectTransformUtility
{
    bool PointInRectangle(const Vector2f& screenPoint, UI::RectTransform* rect, Camera* camera)
    {
        if (rect == nullptr)
            return false;
        const Rectf r = rect->GetRect();
        // The corners run around the rectangle, so neighbours form its edges and corners 0 and 2
        // the diagonal shared by both triangles below.
        Vector3f corners[4] = { Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0), Vector3f(r.x + r.width, r.y + r.height, 0),
                                Vector3f(r.x + r.width, r.y, 0) };
        for (Vector3f& corner : corners)
            corner = rect->TransformPoint(corner);
        // Without a camera, world x and y are compared directly with the screen point.
        if (camera == nullptr)
            return DistanceToQuad(screenPoint, corners) == 0;
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        return RayTriangleHit(ray, corners[0], corners[1], corners[2]) || RayTriangleHit(ray, corners[0], corners[2], corners[3]);
    }

    Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, UI::Canvas* canvas)
    {
        PixelGrid grid;
        if (element == nullptr || !FindPixelGrid(*element, canvas, grid))
            return point;
        return grid.Snap(point);
    }

    Rectf PixelAdjustRect(UI::RectTransform* rect, UI::Canvas* canvas)
    {
        if (rect == nullptr)
            return Rectf(0, 0, 0, 0);
        const Rectf r = rect->GetRect();
        PixelGrid grid;
        if (!FindPixelGrid(*rect, canvas, grid))
            return r;
        // Each side is snapped at its midpoint, and only the coordinate across that side is kept.
        // Sides round independently, so the size can change: with matching axes, origin 0 and
        // scale 1, a span from 10.4 to 30.7 becomes 10 to 31, and the width grows from 20.3 to 21.
        const Vector2f left = grid.Snap(Vector2f(r.x, r.y + r.height / 2));
        const Vector2f bottom = grid.Snap(Vector2f(r.x + r.width / 2, r.y));
        const Vector2f right = grid.Snap(Vector2f(r.x + r.width, r.y + r.height / 2));
        const Vector2f top = grid.Snap(Vector2f(r.x + r.width / 2, r.y + r.height));
        return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
    }
}
