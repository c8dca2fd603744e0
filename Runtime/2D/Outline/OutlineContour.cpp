/*
 * Prepares a traced contour for simplification and keeps its bounds. Construction reduces the
 * points first, then measures them and saves them as the reference, so the reference holds the
 * reduced outline and not the traced one. Bounds are not tracked automatically: code that changes
 * the points has to update them.
 */
#include "Runtime/2D/Outline/OutlineContour.h"

#include "Runtime/2D/Outline/OutlineSegmentDistance.h"
#include "Runtime/Math/Vector2.h"

#include <algorithm>

namespace
{
    Vector2f Position(const OutlineVertex& v) { return Vector2f(v.x, v.y); }

    bool OnSegment(const OutlineVertex& c, const OutlineVertex& a, const OutlineVertex& b)
    {
        return DistanceToSegment(Position(c), Position(a), Position(b)) <= 1e-4f;
    }

    float Clamp(float value, int32_t limit)
    {
        return value < 0.0f ? 0.0f : std::min(value, float(limit));
    }
}

OutlineContour::OutlineContour(const dynamic_array<OutlineVertex>& traced, int width, int height, int32_t type, float area, float offsetDistance)
    : m_Points(traced), m_Width(width), m_Height(height), m_Type(type), m_Area(area), m_ReferencePoints(kMemGeometry), m_WorkList(kMemGeometry)
{
    InitialReduce(offsetDistance);
    UpdateBounds();
    m_ReferencePoints.assign(m_Points);
}

void OutlineContour::UpdateBounds()
{
    // Not the most negative float: a contour without points keeps max at the smallest normal.
    float minX = 3.4028235e38f, minY = 3.4028235e38f, maxX = 1.1754944e-38f, maxY = 1.1754944e-38f;
    // Without points the box comes out inverted: for a width of 64, m_MinX is clamped to 64 while
    // m_MaxX stays near 0.
    for (const OutlineVertex& v : m_Points)
    {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    m_MinX = Clamp(minX, m_Width);
    m_MinY = Clamp(minY, m_Height);
    m_MaxX = Clamp(maxX, m_Width);
    m_MaxY = Clamp(maxY, m_Height);
}

void OutlineContour::SetSizeAndUpdateBounds(int width, int height)
{
    m_Width = width;
    m_Height = height;
    UpdateBounds();
}

void OutlineContour::RemoveRedundantPoints(dynamic_array<OutlineVertex>& points)
{
    size_t p = 0;
    while (p + 2 < points.size())
    {
        // After an erase p stays put, so the new neighbour is tested against the same start:
        // (0,0), (1,0), (2,0), (3,0) shrinks to its two ends.
        if (OnSegment(points[p + 1], points[p], points[p + 2]))
            points.erase(points.begin() + p + 1);
        else
            ++p;
    }
    // The loop does not test the first and last points, whose segments wrap round the end of the
    // list.
    if (points.size() >= 3 && OnSegment(points[0], points.back(), points[1]))
        points.erase(points.begin());
    if (points.size() >= 3 && OnSegment(points.back(), points[points.size() - 2], points[0]))
        points.pop_back();
}
