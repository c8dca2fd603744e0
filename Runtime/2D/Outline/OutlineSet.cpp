/*
 * Traces the borders of the opaque area into contours and simplifies them. Generate builds the
 * corner grid and copies it; TraceNextContour then repeatedly takes the first set corner of the
 * working copy, walks its border and erases the shape, while the untouched reference grid tells
 * outer borders from holes. Simplification waits until tracing is done, because automatic detail
 * depends on the totals over the kept contours. GetBounds and CopyContour only read the result.
 */
#include "Runtime/2D/Outline/OutlineSet.h"

#include "Runtime/Math/Rect.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The Moore neighbourhood in trace order.
    const int kNeighbours[8][2] = { { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { -1, 1 } };

    OutlineVertex TracedPoint(int x, int y)
    {
        OutlineVertex v = {};
        v.x = float(x);
        v.y = float(y);
        return v;
    }

    // The next boundary corner after C, coming from P: the neighbours are tried starting one
    // step past P's position. False when P is C or no neighbour is set.
    bool NextPoint(const OutlineCornerGrid& grid, int px, int py, int cx, int cy, int& nx, int& ny)
    {
        const int dx = px - cx, dy = py - cy;
        int start = -1;
        for (int k = 0; k < 8; ++k)
        {
            if (kNeighbours[k][0] == dx && kNeighbours[k][1] == dy)
                start = k;
        }
        if (start < 0)
            return false;
        // Step 8 is P itself, so the walk turns back at the end of a line one corner wide.
        for (int step = 1; step <= 8; ++step)
        {
            const int* offset = kNeighbours[(start + step) % 8];
            if (grid.Get(cx + offset[0], cy + offset[1]))
            {
                nx = cx + offset[0];
                ny = cy + offset[1];
                return true;
            }
        }
        return false;
    }

    void ToggleSpan(OutlineCornerGrid& grid, int y, int x, int anchor)
    {
        // Half-open: the larger column is not toggled, and x == anchor toggles nothing.
        for (int k = std::min(x, anchor); k < std::max(x, anchor); ++k)
            grid.Toggle(k, y);
    }

    // Parity fill: toggles the row spans between the contour and its first column so that the
    // inside of the contour flips, then clears the contour's own corners.
    void EraseContour(OutlineCornerGrid& grid, const dynamic_array<OutlineVertex>& points)
    {
        // Both sides of the shape toggle towards the same column, so shared parts cancel. With
        // sides at 3 and 8 and the anchor at 5, [3, 5) and [5, 8) flip, together [3, 8); column 8
        // is cleared at the end with the other contour corners.
        const size_t n = points.size();
        if (n == 0)
            return;
        const int anchor = int(points[0].x);
        float previousRow = points[n - 1].y;
        size_t i = 0;
        while (i < n)
        {
            const float y = points[i].y;
            float x = points[i].x;
            size_t j = i + 1;
            for (; j < n && points[j].y == y; ++j)
            {
                const float x2 = points[j].x;
                if ((x2 < x && previousRow > y) || (x2 > x && previousRow < y))
                    x = x2;
            }
            ToggleSpan(grid, int(y), int(x), anchor);
            // A run that returns to the row it came from is a peak or a dip, not a crossing, so
            // the second toggle undoes the first.
            if (j < n && y != previousRow && points[j].y == previousRow)
                ToggleSpan(grid, int(y), int(x), anchor);
            previousRow = y;
            i = j;
        }
        for (const OutlineVertex& v : points)
            grid.Clear(int(v.x), int(v.y));
    }
}

bool OutlineSet::TraceNextContour(dynamic_array<OutlineVertex>& points, int32_t& type, float& area)
{
    const int width = m_WorkingGrid.GetWidth();
    // Each corner is entered at most once from each of its eight neighbours.
    const int64_t maxSteps = 8 * int64_t(width) * m_WorkingGrid.GetHeight() + 8;
    while (true)
    {
        const int64_t first = m_WorkingGrid.FindFirstSet();
        if (first < 0)
            return false;
        const int sx = int(first % width), sy = int(first / width);
        // A corner clear in the reference grid can only be set here because erasing an enclosing
        // contour flipped it, so it belongs to a hole.
        type = m_ReferenceGrid.Get(sx, sy) ? OutlineContour::kOuter : OutlineContour::kHole;

        points.clear();
        area = 0.0f;
        // The walk pretends to come from the left, where the corner is outside or clear because
        // the scan found this one first.
        int px = sx - 1, py = sy, cx = sx, cy = sy;
        for (int64_t step = 0; step < maxSteps; ++step)
        {
            points.push_back(TracedPoint(cx, cy));
            int nx, ny;
            if (!NextPoint(m_WorkingGrid, px, py, cx, cy, nx, ny))
                break;
            // Shoelace term, added before the stop test so that the closing edge counts; a 3 x 3
            // block sums to 9.
            area += (float(ny) * float(cx) - float(nx) * float(cy)) * 0.5f;
            px = cx;
            py = cy;
            cx = nx;
            cy = ny;
            if (cx == sx && cy == sy)
                break;
        }
        // Erased before the area test: a speck left in the grid would be found again forever.
        EraseContour(m_WorkingGrid, points);
        if (std::fabs(area) < 4.0f)
            continue;
        if ((area < 0.0f && type == OutlineContour::kOuter) || (area > 0.0f && type == OutlineContour::kHole))
            std::reverse(points.begin(), points.end());
        area = std::fabs(area);
        return true;
    }
}

void OutlineSet::Generate(const uint8_t* pixels, int width, int height, uint8_t alphaTolerance, int holeDetection, int extrude, int method, float detail, float offsetDistance)
{
    m_ReferenceGrid.Build(pixels, width, height, alphaTolerance, extrude);
    m_WorkingGrid = m_ReferenceGrid;
    if (m_WorkingGrid.GetWidth() == 0)
        return;

    const bool automaticDetail = detail < 0.0f;
    float areaSum = 0.0f;
    float shapeWeight = 0.0f;
    dynamic_array<OutlineVertex> points(kMemGeometry);
    int32_t type;
    float area;
    while (TraceNextContour(points, type, area))
    {
        // The skipped hole is already erased, so shapes inside it are still found by later traces.
        if (type == OutlineContour::kHole && !(holeDetection & 1))
            continue;
        if (type == OutlineContour::kHole && automaticDetail && area < float(width) * float(height) * 0.25f)
            continue;
        m_Contours.emplace_back(points, width, height, type, area, offsetDistance);
        const OutlineContour& contour = m_Contours.back();
        areaSum += type == OutlineContour::kOuter ? area : -area;
        shapeWeight += type == OutlineContour::kHole ? 2.0f : float(contour.m_Points.size()) - 2.0f;
    }

    if (automaticDetail)
    {
        // More area per unit of weight lowers the detail: an area of 1000 over a weight of 2 gives
        // about 0.80. NaN passes through the clamp, so it can be tested afterwards.
        detail = std::clamp(1.0f - 0.00040690103f * areaSum / shapeWeight, 0.0f, 1.0f);
        // 0 / 0: nothing was kept.
        if (std::isnan(detail))
            detail = 0.0f;
    }
    for (OutlineContour& contour : m_Contours)
    {
        contour.Simplify(method, detail);
        for (OutlineVertex& v : contour.m_Points)
        {
            // Halves round up, also below zero: 2.5 becomes 3 and -0.5 becomes 0.
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
    }
}

bool OutlineSet::GetBounds(Rectf& out) const
{
    if (m_Contours.empty())
        return false;
    // These are the contours' stored bounds, not the extent of the rounded points, which may lie
    // outside them.
    float minX = m_Contours[0].m_MinX, minY = m_Contours[0].m_MinY, maxX = m_Contours[0].m_MaxX, maxY = m_Contours[0].m_MaxY;
    for (const OutlineContour& contour : m_Contours)
    {
        minX = std::min(minX, contour.m_MinX);
        minY = std::min(minY, contour.m_MinY);
        maxX = std::max(maxX, contour.m_MaxX);
        maxY = std::max(maxY, contour.m_MaxY);
    }
    out = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

OutlineContour OutlineSet::CopyContour(size_t index) const
{
    // The index is not checked and must be below the contour count.
    OutlineContour copy = m_Contours[index];
    OutlineContour::RemoveRedundantPoints(copy.m_Points);
    return copy;
}
