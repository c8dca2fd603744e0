/*
 * Turns literal coordinates into vertices and contours, then measures polygons in double
 * arithmetic so that tests can check area, turn direction and edge crossings. Point lists are
 * closed implicitly: the last point joins the first, which need not be repeated. No state is kept
 * between calls.
 */
#pragma once
// Test-only helpers for outlines: contours from point lists, signed areas and crossing checks.

#include "Runtime/2D/Outline/OutlineContour.h"

#include <initializer_list>
#include <utility>

inline OutlineVertex MakeVertex(float x, float y)
{
    OutlineVertex v = {};
    v.x = x;
    v.y = y;
    return v;
}

inline dynamic_array<OutlineVertex> MakePoints(std::initializer_list<std::pair<float, float>> points)
{
    dynamic_array<OutlineVertex> out(kMemGeometry);
    for (const auto& p : points)
        out.push_back(MakeVertex(p.first, p.second));
    return out;
}

// A contour of the given points as its own reference points.
inline OutlineContour MakeContour(const dynamic_array<OutlineVertex>& points, int width, int height, int32_t type = OutlineContour::kOuter)
{
    OutlineContour contour;
    contour.m_Points.assign(points);
    contour.m_ReferencePoints.assign(points);
    contour.m_Type = type;
    contour.SetSizeAndUpdateBounds(width, height);
    return contour;
}

// Shoelace area, y up: counter-clockwise positive.
inline double SignedArea(const dynamic_array<OutlineVertex>& points)
{
    double sum = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const OutlineVertex& a = points[i];
        const OutlineVertex& b = points[(i + 1) % points.size()];
        // Widening to double before multiplying keeps each product of two floats exact. The unit
        // square (0,0), (1,0), (1,1), (0,1) sums 0 + 1 + 1 + 0 = 2, so the area is 1; reversed it
        // is -1.
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum * 0.5;
}

// True when two edges that share no end point cross or touch.
inline bool HasCrossingEdges(const dynamic_array<OutlineVertex>& points)
{
    const size_t n = points.size();
    const auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
        {
            // Edge n - 1 ends at point 0, so it is a neighbour of edge 0 although their indices
            // are far apart. A triangle therefore has no pair to test.
            if (i == 0 && j == n - 1)
                continue;
            const OutlineVertex& a = points[i];
            const OutlineVertex& b = points[(i + 1) % n];
            const OutlineVertex& c = points[j];
            const OutlineVertex& d = points[(j + 1) % n];
            // The signs of d1 and d2 tell on which side of edge ab the points c and d lie; d3 and
            // d4 do the same for a and b against edge cd.
            const double d1 = cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
            const double d2 = cross(b.x - a.x, b.y - a.y, d.x - a.x, d.y - a.y);
            const double d3 = cross(d.x - c.x, d.y - c.y, a.x - c.x, a.y - c.y);
            const double d4 = cross(d.x - c.x, d.y - c.y, b.x - c.x, b.y - c.y);
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
                return true;
        }
    return false;
}
