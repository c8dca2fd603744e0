#include "Modules/Physics2D/Public/ColliderTiling.h"

#include "Modules/Physics2D/Public/ColliderTilingExtension.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Logging/LogTiers.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Physics2D/Public/ColliderTiling"

namespace
{
    constexpr double kClipperScale = 10000000.0;
    constexpr double kCleanDistance = 5000.0;
    constexpr double kOffsetStep = 50.0;
    constexpr int kMaximumTiles = 4096;

    // One axis of the drawn sprite: where a coordinate of the sprite at its own size lands.
    struct SliceAxis
    {
        float spriteLow, drawnLow, size, drawn, lowBorder, highBorder;

        float Map(float v) const
        {
            const float u = v - spriteLow;
            const float borders = lowBorder + highBorder;
            if (drawn < borders)
            {
                const float f = borders > 0.0f ? drawn / borders : 0.0f;
                if (u <= lowBorder)
                    return drawnLow + u * f;
                if (u >= size - highBorder)
                    return drawnLow + drawn - (size - u) * f;
                return drawnLow + lowBorder * f;
            }
            if (u <= lowBorder)
                return drawnLow + u;
            if (u >= size - highBorder)
                return drawnLow + drawn - (size - u);
            const float middle = size - borders;
            return drawnLow + lowBorder + (middle > 0.0f ? (u - lowBorder) * (drawn - borders) / middle : 0.0f);
        }
        // The coordinates where the mapping bends.
        float FirstBend() const { return spriteLow + lowBorder; }
        float SecondBend() const { return spriteLow + size - highBorder; }
    };

    SliceAxis MakeAxis(float pivot, float size, float drawn, float lowBorder, float highBorder)
    {
        return SliceAxis { -pivot * size, -pivot * drawn, size, drawn, std::max(lowBorder, 0.0f), std::max(highBorder, 0.0f) };
    }

    struct TileGrid
    {
        SliceAxis x, y;
        int columns = 0, rows = 0;
    };

    // False, with a warning for counts, when the values give no tiles.
    bool MakeGrid(const SpriteTilingProperty& tiling, float detail, TileGrid& grid)
    {
        if (!tiling.IsFinite())
            return false;
        grid.x = MakeAxis(tiling.pivot.x, tiling.oldSize.x, tiling.newSize.x, tiling.border.x, tiling.border.z);
        grid.y = MakeAxis(tiling.pivot.y, tiling.oldSize.y, tiling.newSize.y, tiling.border.y, tiling.border.w);
        if (tiling.drawMode != SpriteTilingProperty::kTiled)
            return true;
        if (!(tiling.oldSize.x >= detail && tiling.oldSize.y >= detail))
            return false;
        const double columns = std::ceil(double(tiling.newSize.x) / tiling.oldSize.x);
        const double rows = std::ceil(double(tiling.newSize.y) / tiling.oldSize.y);
        if (columns * rows > kMaximumTiles)
        {
            TRELM_WARNING(
                "A tiled sprite of %g x %g tiles is more than the %d a 2D collider follows; the collider has no tiled shape.", columns, rows, kMaximumTiles);
            return false;
        }
        grid.columns = int(columns);
        grid.rows = int(rows);
        return true;
    }

    // Tile (i, j): its drawn rectangle and the shift from the sprite's own place to it.
    void TileRect(const TileGrid& grid, int i, int j, Vector2f& low, Vector2f& high, Vector2f& shift)
    {
        low = Vector2f(grid.x.drawnLow + float(i) * grid.x.size, grid.y.drawnLow + float(j) * grid.y.size);
        high = Vector2f(std::min(low.x + grid.x.size, grid.x.drawnLow + grid.x.drawn), std::min(low.y + grid.y.size, grid.y.drawnLow + grid.y.drawn));
        shift = Vector2f(low.x - grid.x.spriteLow, low.y - grid.y.spriteLow);
    }

    ClipperLib::IntPoint ToClipper(const Vector2f& p)
    {
        return ClipperLib::IntPoint(ClipperLib::cInt(double(p.x) * kClipperScale), ClipperLib::cInt(double(p.y) * kClipperScale));
    }

    bool InClipperRange(const Vector2f& p)
    {
        return std::fabs(p.x) <= kLargestTiledCoordinate && std::fabs(p.y) <= kLargestTiledCoordinate;
    }

    void AppendPaths(const ClipperLib::Paths& paths, Polygon2D& out)
    {
        for (const ClipperLib::Path& path : paths)
        {
            Polygon2D::TPath points(kMemTempAlloc);
            points.reserve(path.size(), true);
            for (const ClipperLib::IntPoint& p : path)
                points.push_back(Vector2f(float(double(p.X) * 1e-7), float(double(p.Y) * 1e-7)));
            out.SetPathCount(out.GetPathCount() + 1);
            out.GetPath(out.GetPathCount() - 1).assign(points);
        }
    }

    // Inserts the points where each edge of the closed path crosses x = a or x = b (or y).
    void SplitAtBends(const Polygon2D::TPath& path, bool alongX, float a, float b, Polygon2D::TPath& out)
    {
        out.clear();
        const size_t n = path.size();
        for (size_t i = 0; i < n; ++i)
        {
            const Vector2f p = path[i], q = path[(i + 1) % n];
            out.push_back(p);
            const float pc = alongX ? p.x : p.y, qc = alongX ? q.x : q.y;
            float cuts[2] = { a, b };
            if (qc < pc)
                std::swap(cuts[0], cuts[1]);
            for (float c : cuts)
                if ((pc < c && c < qc) || (qc < c && c < pc))
                {
                    const float t = (c - pc) / (qc - pc);
                    out.push_back(Vector2f(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t));
                }
        }
    }
}

void GenerateBoxTileOutlines(const SpriteTilingProperty& tiling, const Vector2f& low, const Vector2f& high, float detail, ColliderTileOutlines& out)
{
    TileGrid grid;
    if (!MakeGrid(tiling, detail, grid))
        return;
    if (tiling.drawMode != SpriteTilingProperty::kTiled)
    {
        const Vector2f a(grid.x.Map(low.x), grid.y.Map(low.y)), b(grid.x.Map(high.x), grid.y.Map(high.y));
        out.push_back(ColliderTileOutline { { a, Vector2f(b.x, a.y), b, Vector2f(a.x, b.y) } });
        return;
    }
    for (int j = 0; j < grid.rows; ++j)
        for (int i = 0; i < grid.columns; ++i)
        {
            Vector2f tileLow, tileHigh, shift;
            TileRect(grid, i, j, tileLow, tileHigh, shift);
            const Vector2f a(std::max(low.x + shift.x, tileLow.x), std::max(low.y + shift.y, tileLow.y));
            const Vector2f b(std::min(high.x + shift.x, tileHigh.x), std::min(high.y + shift.y, tileHigh.y));
            if (b.x - a.x >= detail && b.y - a.y >= detail)
                out.push_back(ColliderTileOutline { { a, Vector2f(b.x, a.y), b, Vector2f(a.x, b.y) } });
        }
}

void GenerateTiledOutline(const SpriteTilingProperty& tiling, const Polygon2D& source, float detail, Polygon2D& out)
{
    TileGrid grid;
    if (!MakeGrid(tiling, detail, grid))
        return;
    if (tiling.drawMode != SpriteTilingProperty::kTiled)
    {
        Polygon2D::TPath alongX(kMemTempAlloc), both(kMemTempAlloc);
        for (size_t p = 0; p < source.GetPathCount(); ++p)
        {
            SplitAtBends(source.GetPath(p), true, grid.x.FirstBend(), grid.x.SecondBend(), alongX);
            SplitAtBends(alongX, false, grid.y.FirstBend(), grid.y.SecondBend(), both);
            for (Vector2f& point : both)
                point = Vector2f(grid.x.Map(point.x), grid.y.Map(point.y));
            out.SetPathCount(out.GetPathCount() + 1);
            out.GetPath(out.GetPathCount() - 1).assign(both);
        }
        return;
    }
    // Each tile's copy of the outline, cut at the tile's rectangle.
    ClipperLib::Paths shape;
    for (size_t p = 0; p < source.GetPathCount(); ++p)
    {
        ClipperLib::Path path;
        for (const Vector2f& point : source.GetPath(p))
        {
            if (!InClipperRange(point))
                return;
            path.push_back(ToClipper(point));
        }
        shape.push_back(path);
    }
    for (int j = 0; j < grid.rows; ++j)
        for (int i = 0; i < grid.columns; ++i)
        {
            Vector2f low, high, shift;
            TileRect(grid, i, j, low, high, shift);
            if (!InClipperRange(low) || !InClipperRange(high) || !InClipperRange(shift))
                return;
            const ClipperLib::IntPoint d = ToClipper(shift);
            ClipperLib::Paths moved = shape;
            for (ClipperLib::Path& path : moved)
                for (ClipperLib::IntPoint& point : path)
                {
                    point.X += d.X;
                    point.Y += d.Y;
                }
            const ClipperLib::IntPoint a = ToClipper(low), b = ToClipper(high);
            ClipperLib::Path rect { a, ClipperLib::IntPoint(b.X, a.Y), b, ClipperLib::IntPoint(a.X, b.Y) };
            ClipperLib::Clipper clipper;
            clipper.AddPaths(moved, ClipperLib::ptSubject, true);
            clipper.AddPath(rect, ClipperLib::ptClip, true);
            ClipperLib::Paths cut;
            clipper.Execute(ClipperLib::ctIntersection, cut, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
            AppendPaths(cut, out);
        }
}

bool MergeTiledOutlines(const Polygon2D& pieces, Polygon2D& merged)
{
    ClipperLib::Paths paths;
    for (size_t p = 0; p < pieces.GetPathCount(); ++p)
    {
        ClipperLib::Path path;
        for (const Vector2f& point : pieces.GetPath(p))
        {
            if (!InClipperRange(point))
                return false;
            path.push_back(ToClipper(point));
        }
        paths.push_back(path);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    if (!result.empty())
    {
        ClipperLib::CleanPolygons(result, kCleanDistance);
        for (double delta : { kOffsetStep, -2.0 * kOffsetStep, kOffsetStep })
        {
            ClipperLib::ClipperOffset offset(2.0, 0.25);
            offset.AddPaths(result, ClipperLib::jtSquare, ClipperLib::etClosedPolygon);
            ClipperLib::Paths next;
            offset.Execute(next, delta);
            result.swap(next);
        }
        ClipperLib::CleanPolygons(result, kCleanDistance);
    }
    AppendPaths(result, merged);
    return merged.GetPathCount() > 0;
}
