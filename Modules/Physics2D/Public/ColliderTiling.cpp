/*
 * Turns a tiled sprite into collider outlines and joins outlines that touch. Both generating
 * functions check the sprite values and tile count first, hand the work to the tiling generator
 * and wait on its fence, so their results are complete on return. The merge is separate: it
 * converts the pieces to Clipper's whole numbers, unites and tidies them there, and converts back.
 */
#include "Modules/Physics2D/Public/ColliderTiling.h"

#include "Modules/Physics2D/Public/ColliderTilingExtension.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/2D/Tiling/TilingShapeGenerator.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Physics2D/Public/ColliderTiling"

namespace
{
    constexpr double kClipperScale = 10000000.0;
    // In Clipper units, as is the step below: at 10,000,000 to the unit, 5000 is 0.0005 and 50 is
    // 0.000005.
    constexpr double kCleanDistance = 5000.0;
    constexpr double kOffsetStep = 50.0;

    SpriteTilingInfo ToInfo(const SpriteTilingProperty& tiling)
    {
        SpriteTilingInfo info;
        info.border = tiling.border;
        info.pivot = tiling.pivot;
        info.spriteSize = tiling.oldSize;
        info.drawSize = tiling.newSize;
        info.drawMode = tiling.drawMode;
        info.adaptive = tiling.adaptiveTiling;
        info.adaptiveThreshold = tiling.adaptiveTilingThreshold;
        return info;
    }

    // False, with a warning for the count, when the values give no tiles.
    bool IsTileable(const SpriteTilingProperty& tiling, SpriteTilingInfo& info)
    {
        // Checked first, so that no infinite or NaN size goes into the tile count.
        if (!tiling.IsFinite())
            return false;
        info = ToInfo(tiling);
        const double tiles = TilingShapeGenerator::CountTiles(info);
        if (tiles > TilingShapeGenerator::kMaximumTiles)
        {
            TRELM_WARNING("A tiled sprite of %g tiles is more than the %d a 2D collider follows; the collider has no tiled shape.", tiles,
                int(TilingShapeGenerator::kMaximumTiles));
            return false;
        }
        return true;
    }

    ClipperLib::IntPoint ToClipper(const Vector2f& p)
    {
        // Widened to double before scaling: a float holds every whole number only up to 2^24,
        // which is reached at a coordinate of about 1.68.
        return ClipperLib::IntPoint(ClipperLib::cInt(double(p.x) * kClipperScale), ClipperLib::cInt(double(p.y) * kClipperScale));
    }

    bool InClipperRange(const Vector2f& p)
    {
        // NaN fails both comparisons and so counts as out of range.
        return std::fabs(p.x) <= kLargestTiledCoordinate && std::fabs(p.y) <= kLargestTiledCoordinate;
    }

    void AppendPaths(const ClipperLib::Paths& paths, Polygon2D& out)
    {
        for (const ClipperLib::Path& path : paths)
        {
            Polygon2D::TPath points(kMemTempAlloc);
            points.reserve(path.size(), true);
            // 1e-7 undoes kClipperScale; the two must change together.
            for (const ClipperLib::IntPoint& p : path)
                points.push_back(Vector2f(float(double(p.X) * 1e-7), float(double(p.Y) * 1e-7)));
            out.SetPathCount(out.GetPathCount() + 1);
            out.GetPath(out.GetPathCount() - 1).assign(points);
        }
    }
}

void GenerateBoxTileOutlines(const SpriteTilingProperty& tiling, const Vector2f& low, const Vector2f& high, float detail, ColliderTileOutlines& out)
{
    SpriteTilingInfo info;
    if (!IsTileable(tiling, info))
        return;
    // Filled on a worker: under the job label, not the main thread's temporary one.
    Polygon2D boxes(kMemTempJobAlloc);
    JobFence fence;
    if (!TilingShapeGenerator::GenerateBoxes(fence, info, low, high, boxes, detail))
        return;
    // The worker may still be writing the boxes until this returns.
    SyncFence(fence);
    for (size_t b = 0; b < boxes.GetPathCount(); ++b)
    {
        const Polygon2D::TPath& box = boxes.GetPath(b);
        // Corners 0 and 2 lie opposite each other, so their minimum and maximum give the box
        // whichever way it was wound.
        const Vector2f a(std::min(box[0].x, box[2].x), std::min(box[0].y, box[2].y));
        const Vector2f c(std::max(box[0].x, box[2].x), std::max(box[0].y, box[2].y));
        // A box thinner than the detail on either axis is left out. The others are written
        // counter-clockwise from the low corner.
        if (c.x - a.x >= detail && c.y - a.y >= detail)
            out.push_back(ColliderTileOutline { { a, Vector2f(c.x, a.y), c, Vector2f(a.x, c.y) } });
    }
}

void GenerateTiledOutline(const SpriteTilingProperty& tiling, const Polygon2D& source, float detail, Polygon2D& out)
{
    SpriteTilingInfo info;
    if (!IsTileable(tiling, info))
        return;
    JobFence fence;
    if (TilingShapeGenerator::GeneratePolygonPaths(fence, info, 3, source, out, detail))
        SyncFence(fence);
}

bool MergeTiledOutlines(const Polygon2D& pieces, Polygon2D& merged)
{
    ClipperLib::Paths paths;
    for (size_t p = 0; p < pieces.GetPathCount(); ++p)
    {
        ClipperLib::Path path;
        for (const Vector2f& point : pieces.GetPath(p))
        {
            // Tested before the conversion to whole numbers. One point out of range gives up the
            // whole merge, with merged still untouched.
            if (!InClipperRange(point))
                return false;
            path.push_back(ToClipper(point));
        }
        paths.push_back(path);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths result;
    // With the non-zero rule, overlapping pieces wound the same way become one. Two wound in
    // opposite ways would add up to zero where they overlap and leave a hole.
    clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    if (!result.empty())
    {
        ClipperLib::CleanPolygons(result, kCleanDistance);
        // The steps sum to zero, so the outline keeps its size. Growing by 50 closes gaps narrower
        // than 100, shrinking by 100 removes slivers thinner than that, and the last 50 restores
        // the edge.
        for (double delta : { kOffsetStep, -2.0 * kOffsetStep, kOffsetStep })
        {
            // A new object each round, since the paths added to one pile up in it.
            ClipperLib::ClipperOffset offset(2.0, 0.25);
            offset.AddPaths(result, ClipperLib::jtSquare, ClipperLib::etClosedPolygon);
            ClipperLib::Paths next;
            offset.Execute(next, delta);
            result.swap(next);
        }
        ClipperLib::CleanPolygons(result, kCleanDistance);
    }
    AppendPaths(result, merged);
    // Counts whatever merged already held on entry too, so the result speaks for this union alone
    // only if merged came in empty.
    return merged.GetPathCount() > 0;
}
