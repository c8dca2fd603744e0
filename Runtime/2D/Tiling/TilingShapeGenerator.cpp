/*
 * Repeats a sprite's 2-D outline or box over the sections and tiles the sprite is drawn with, so
 * that shapes follow sliced and tiled sprites. Both generators first refuse input whose tile count
 * is unusable or too high, then put everything the work needs into one heap block. For outlines,
 * the path is split by section on the calling thread, one job per section makes the tiled copies,
 * and a completion step appends them to the output. Boxes take a single job that maps two corners.
 * The output polygon is borrowed, so it must stay alive and untouched until the fence is done; the
 * last job frees the block.
 */
#include "Runtime/2D/Tiling/TilingShapeGenerator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/2D/Tiling/SpriteTiling.h"
#include "Runtime/2D/Tiling/SpriteTilingCounts.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TilingShapeGenerator
{
namespace
{
    typedef Polygon2D::TPath Path;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // A squared distance: points within 1e-5 units count as the same.
    constexpr float kSameSplitPoint = 1e-10f;

    float SquaredDistance(const Vector2f& a, const Vector2f& b)
    {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    }

    // The slice lines of the sprite at its own size, pivot at the origin.
    struct SliceLines
    {
        // For a 1 x 1 sprite with pivot 0.5 and borders of 0.25, the lower-left corner is -0.5 and
        // the lines lie at -0.25 and 0.25.
        float x[2], y[2];     // xL, xR; yB, yT
        float spriteLow[2];   // the sprite's lower-left corner

        explicit SliceLines(const SpriteTilingInfo& info)
        {
            const float w = info.spriteSize.x, h = info.spriteSize.y;
            spriteLow[0] = -w * info.pivot.x;
            spriteLow[1] = -h * info.pivot.y;
            x[0] = info.border.x + spriteLow[0];
            x[1] = (w - info.border.z) + spriteLow[0];
            y[0] = info.border.y + spriteLow[1];
            y[1] = (h - info.border.w) + spriteLow[1];
        }
        // A value exactly on a line belongs to the band above it. A tolerance lowers both lines,
        // so a value just short of one through rounding is still put in the upper band.
        static int Band(float v, const float (&lines)[2], float tolerance) { return v >= lines[1] - tolerance ? 2 : v >= lines[0] - tolerance ? 1 : 0; }
        // Uses the same row * 3 + column numbering as SpriteTilingSection::index, which is what
        // lets pieces and sections be matched.
        int Section(const Vector2f& p, float tolerance = 0.0f) const { return Band(p.y, y, tolerance) * 3 + Band(p.x, x, tolerance); }
        // Subtracting this makes a point local to its section, with 0 at the section's low side,
        // as the tiling code expects.
        Vector2f Origin(int section) const
        {
            const int column = section % 3, row = section / 3;
            return Vector2f(column == 0 ? spriteLow[0] : x[column - 1], row == 0 ? spriteLow[1] : y[row - 1]);
        }
        // The cell of the 3 x 3 grid, open to infinity at the outer sides.
        void Cell(int section, Vector2f& low, Vector2f& high) const
        {
            // The open outer sides let outline points that overhang the sprite keep their position
            // instead of being pulled to its edge.
            const int column = section % 3, row = section / 3;
            low = Vector2f(column == 0 ? -kInfinity : x[column - 1], row == 0 ? -kInfinity : y[row - 1]);
            high = Vector2f(column == 2 ? kInfinity : x[column], row == 2 ? kInfinity : y[row]);
        }
    };

    // Everything the jobs share. The sections are packed and found by position, while pieces and
    // outputs are addressed by section index, so the two numbers must not be mixed up. Each
    // section job writes only its own entry of outputs, which is why no lock is needed.
    struct JobData
    {
        explicit JobData(MemLabelId label)
        {
            for (int i = 0; i < 9; ++i)
            {
                pieces[i] = dynamic_array<Path>(label);
                outputs[i] = dynamic_array<Path>(label);
            }
        }

        SpriteTilingSection sections[9];
        dynamic_array<Path> pieces[9]; // by section index: one path per outline path
        SpriteTilingInfo info;
        // Borrowed from the caller; it is neither copied nor freed here.
        Polygon2D* output = nullptr;
        float tolerance = 0.0f;
        int32_t minimumPoints = 1;
        int32_t sectionCount = 0;
        dynamic_array<Path> outputs[9]; // by section index
        bool boxes = false;
        Vector2f corners[2];
    };

    // Screens out NaN and infinity before they reach the tile loops, and sprite sizes of zero or
    // below. Only the sliced and tiled modes pass.
    bool IsUsable(const SpriteTilingInfo& info)
    {
        const float values[] = { info.border.x, info.border.y, info.border.z, info.border.w, info.pivot.x, info.pivot.y, info.spriteSize.x,
                                 info.spriteSize.y, info.drawSize.x, info.drawSize.y, info.adaptiveThreshold };
        for (float v : values)
            if (!std::isfinite(v))
                return false;
        return info.spriteSize.x > 0 && info.spriteSize.y > 0 && (info.drawMode == 1 || info.drawMode == 2);
    }

    void ComputeSectionsOf(const SpriteTilingInfo& info, SpriteTilingSection (&sections)[9], int32_t& count)
    {
        // The same origin formula as the mesh generator, so the shapes land on the drawn geometry.
        const Vector2f origin(-info.pivot.x * info.drawSize.x, -info.pivot.y * info.drawSize.y);
        SpriteTiling::ComputeSections(info.border, origin, info.drawSize, info.spriteSize, sections, count);
    }

    // Tile counts and tile size of a section.
    void TileLayout(const SpriteTilingInfo& info, const SpriteTilingSection& section, double& nx, double& ny, Vector2f& tile)
    {
        // The counts are whole for sliced and adaptive sections but may be fractional for
        // continuous ones, where the tile keeps its source size and the last one is cut. Callers
        // round up themselves.
        const Vector2f s = section.sourceSize, d = section.destinationSize;
        if (info.drawMode != 2)
        {
            nx = ny = 1;
            tile = d;
        }
        else if (info.adaptive)
        {
            nx = SpriteTiling::TileCount(d.x, s.x, true, info.adaptiveThreshold);
            ny = SpriteTiling::TileCount(d.y, s.y, true, info.adaptiveThreshold);
            tile = Vector2f(float(d.x / nx), float(d.y / ny));
        }
        else
        {
            nx = double(d.x) / s.x;
            ny = double(d.y) / s.y;
            tile = s;
        }
    }

    // Appends p unless a point of the path lies within the tolerance.
    void AddPoint(Path& path, const Vector2f& p, float tolerance)
    {
        // Compared with every point already in the path, not just the last, so an outline that
        // returns to an earlier point does not repeat it.
        const float limit = tolerance * tolerance;
        for (const Vector2f& q : path)
            if (SquaredDistance(p, q) <= limit)
                return;
        path.push_back(p);
    }

    // One axis of a whole tile: inside the source extent (or below it on an inner side) scaled
    // about the centre, the overhang unscaled.
    float MapWhole(float p, float s, float t, bool lowInner)
    {
        // The result is relative to the tile's centre. With a source of 1 stretched to 1.15, p = 1
        // maps to 0.575, while p = 1.2 maps to 0.775: the overhang of 0.2 keeps its length instead
        // of being stretched.
        if ((p >= 0 && p <= s) || (p < 0 && lowInner))
            return (p - 0.5f * s) * (t / s);
        const float sign = p < 0 ? -1.0f : 1.0f;
        return sign * (0.5f * s * (t / s) + std::fabs(p - 0.5f * s) - 0.5f * s);
    }

    // Where a -> b crosses the axis line at value, when it does.
    bool CrossLine(const Vector2f& a, const Vector2f& b, int axis, float value, Vector2f& out)
    {
        const float da = axis == 0 ? b.x - a.x : b.y - a.y;
        // An edge almost parallel to the line has no usable crossing, and dividing by such a
        // difference would blow up.
        if (std::fabs(da) <= 1e-6f)
            return false;
        const float t = ((axis == 0 ? value - a.x : value - a.y)) / da;
        // The small margin beyond 0 and 1 keeps a crossing that sits on an end point from being
        // lost to rounding.
        if (t < -1e-5f || t > 1.00001f)
            return false;
        out = Vector2f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        return true;
    }

    // A side is inner when another section adjoins it. Section 0, the lower-left corner, has inner
    // sides to the right and above only.
    struct Sides
    {
        bool lowX, highX, lowY, highY; // inner sides of the section
        explicit Sides(int index) : lowX(index % 3 > 0), highX(index % 3 < 2), lowY(index / 3 > 0), highY(index / 3 < 2) {}
    };

    // A partial tile (continuous mode, tile = source size): the candidates p brings into the
    // visible part [0, visible], sorted from the previous point.
    void PartialCandidates(const Vector2f& p, const Vector2f& previous, const Vector2f& visible, const SpriteTilingSection& section,
        const Sides& sides, bool boxes, float tolerance, const Path& placed, const Vector2f& origin, dynamic_array<Vector2f>& out)
    {
        // The caller reuses one array for all points, so it is emptied first.
        out.clear();
        const float limit = tolerance * tolerance;
        // Candidates are local to the tile while placed points are in the renderer's space, so the
        // origin is added before comparing with the latter.
        auto gather = [&](const Vector2f& c) {
            for (const Vector2f& q : out)
                if (SquaredDistance(c, q) <= limit)
                    return;
            for (const Vector2f& q : placed)
                if (SquaredDistance(origin + c, q) <= limit)
                    return;
            out.push_back(c);
        };
        const bool beyondX = p.x > visible.x, beyondY = p.y > visible.y;
        // A visible point is kept as it is, except that an overhang below an inner side is pulled
        // back to that side, where the neighbouring section takes over.
        if (!beyondX && !beyondY)
            gather(Vector2f(p.x < 0 && sides.lowX ? 0.0f : p.x, p.y < 0 && sides.lowY ? 0.0f : p.y));
        else if ((beyondX && !sides.highX) || (beyondY && !sides.highY))
        {
            // Beyond only where the section ends at the sprite's edge: the overhang follows the cut.
            if ((!beyondX || !sides.highX) && (!beyondY || !sides.highY))
            {
                Vector2f q = p;
                const float s[2] = { section.sourceSize.x, section.sourceSize.y };
                const float d[2] = { section.destinationSize.x, section.destinationSize.y };
                const float v[2] = { visible.x, visible.y };
                float* c[2] = { &q.x, &q.y };
                for (int a = 0; a < 2; ++a)
                {
                    // When the whole destination is shorter than one tile, an overhanging point
                    // moves with the cut: source 1, destination 0.4 and p = 1.2 give 0.6, still
                    // 0.2 past the end.
                    if (*c[a] > s[a])
                        *c[a] += d[a] < s[a] ? d[a] - s[a] : 0.0f;
                    else if (*c[a] > v[a])
                        *c[a] = v[a];
                }
                gather(q);
            }
        }
        if (boxes)
        {
            // A box corner arrives as a path of one point, whose previous point is itself, so no
            // edge could cross the cut. The corner is clamped to the visible part instead, but
            // only at inner sides.
            Vector2f q = p;
            if (sides.highX)
                q.x = std::min(q.x, visible.x);
            if (sides.lowX)
                q.x = std::max(q.x, 0.0f);
            if (sides.highY)
                q.y = std::min(q.y, visible.y);
            if (sides.lowY)
                q.y = std::max(q.y, 0.0f);
            gather(q);
        }
        else
        {
            // Where the edge from the previous point meets the cut, the outline needs a new point,
            // or the visible part would lose its straight border.
            Vector2f crossing;
            if (sides.highX && CrossLine(previous, p, 0, visible.x, crossing))
                gather(Vector2f(std::clamp(crossing.x, 0.0f, visible.x), std::clamp(crossing.y, 0.0f, visible.y)));
            if (sides.highY && CrossLine(previous, p, 1, visible.y, crossing))
                gather(Vector2f(std::clamp(crossing.x, 0.0f, visible.x), std::clamp(crossing.y, 0.0f, visible.y)));
        }
        // One edge can bring several points; ordering them by distance from its start keeps the
        // outline's direction.
        std::sort(out.begin(), out.end(), [&](const Vector2f& a, const Vector2f& b) { return SquaredDistance(a, previous) < SquaredDistance(b, previous); });
    }

    // Every tile's copy of each path of the section, rows from the bottom, left to right; a
    // copy with fewer than minimumPoints points is dropped.
    void TileSection(const SpriteTilingInfo& info, const SpriteTilingSection& section, const dynamic_array<Path>& paths, int32_t minimumPoints,
        float tolerance, bool boxes, dynamic_array<Path>& out)
    {
        double nx, ny;
        Vector2f tile;
        TileLayout(info, section, nx, ny, tile);
        // Written as negated comparisons so that NaN counts return as well.
        if (!(ny > 0) || !(nx > 0))
            return;
        const bool continuous = info.drawMode == 2 && !info.adaptive;
        const Vector2f s = section.sourceSize;
        const Sides sides(section.index);
        dynamic_array<Vector2f> candidates(kMemTempJobAlloc);
        // With a fractional count of 2.5 the index runs through 0, 1 and 2, and the last tile gets
        // a fraction of 0.5.
        for (int j = 0; ny - j > 0; ++j)
            for (int i = 0; nx - i > 0; ++i)
            {
                const float fx = continuous ? float(std::min(1.0, nx - i)) : 1.0f, fy = continuous ? float(std::min(1.0, ny - j)) : 1.0f;
                const Vector2f origin = section.destinationPosition + Vector2f(tile.x * float(i), tile.y * float(j));
                // MapWhole gives offsets from the centre, whereas partial tiles are placed from
                // the lower-left origin.
                const Vector2f centre = origin + tile * 0.5f;
                for (const Path& path : paths)
                {
                    Path placed(out.get_memory_label());
                    // The exact comparison works because min yields precisely 1 for a tile that
                    // fits completely.
                    if (fx == 1.0f && fy == 1.0f)
                    {
                        for (const Vector2f& p : path)
                            AddPoint(placed, centre + Vector2f(MapWhole(p.x, s.x, tile.x, sides.lowX), MapWhole(p.y, s.y, tile.y, sides.lowY)), tolerance);
                    }
                    else
                    {
                        const Vector2f visible(fx * tile.x, fy * tile.y);
                        for (size_t k = 0; k < path.size(); ++k)
                        {
                            // The outline is closed, so the point before the first is the last
                            // one.
                            const Vector2f& previous = path[k == 0 ? path.size() - 1 : k - 1];
                            PartialCandidates(path[k], previous, visible, section, sides, boxes, tolerance, placed, origin, candidates);
                            for (const Vector2f& c : candidates)
                                AddPoint(placed, origin + c, tolerance);
                        }
                    }
                    // Cutting can leave a copy with too few points to form a shape, and those are
                    // not passed on.
                    if (int32_t(placed.size()) >= minimumPoints)
                        out.push_back(placed);
                }
            }
    }

    // Appends p (section-local) to the path unless it repeats the path's last or first point.
    void AppendSplitPoint(Path& path, const Vector2f& p)
    {
        // The first point is tested too because paths close on themselves; repeating it would add
        // an edge of no length.
        if (!path.empty() && (SquaredDistance(p, path.back()) <= kSameSplitPoint || SquaredDistance(p, path.front()) <= kSameSplitPoint))
            return;
        path.push_back(p);
    }

    // The outline's points by section, with the crossings of the slice lines in every section
    // next to a line the outline crosses, clamped into each section's cell.
    void SplitOutline(const SliceLines& lines, const Polygon2D& outline, JobData& data)
    {
        const size_t pathCount = outline.GetPathCount();
        // Each section gets one path per outline path, possibly empty, so that k means the same
        // outline path in all nine lists.
        for (dynamic_array<Path>& list : data.pieces)
            list.resize_initialized(pathCount, Path(list.get_memory_label()));
        struct Crossing
        {
            Vector2f point;
            float distance;
        };
        dynamic_array<Crossing> crossings[9];
        for (size_t k = 0; k < pathCount; ++k)
        {
            const Path& path = outline.GetPath(k);
            if (path.empty())
                continue;
            // Starting from the last point makes the first pass handle the closing edge.
            Vector2f p = path.back();
            for (const Vector2f& q : path)
            {
                const int ps = lines.Section(p), qs = lines.Section(q);
                // Only the start of an edge is added here; its end is added as the start of the
                // next, so each outline point is handled once.
                AppendSplitPoint(data.pieces[ps][k], p - lines.Origin(ps));
                if (qs != ps)
                {
                    for (dynamic_array<Crossing>& list : crossings)
                        list.clear();
                    // The crossing goes to all six cells along the line, not just the two it
                    // touches. Cells further along receive it clamped to their own corner, which
                    // lets their piece run round that corner. With lines at -0.25 and 0.25, a hit
                    // at (0, -0.25) reaches cell 0 as (-0.25, -0.25).
                    auto collect = [&](const Vector2f& hit, const int (&cells)[6]) {
                        for (int cell : cells)
                        {
                            Vector2f low, high;
                            lines.Cell(cell, low, high);
                            const Vector2f clamped(std::clamp(hit.x, low.x, high.x), std::clamp(hit.y, low.y, high.y));
                            crossings[cell].push_back(Crossing{clamped, SquaredDistance(clamped, p)});
                        }
                    };
                    const int pr = ps / 3, qr = qs / 3, pc = ps % 3, qc = qs % 3;
                    for (int line = std::min(pr, qr); line < std::max(pr, qr); ++line)
                    {
                        Vector2f hit;
                        // The three cells below the line, then the three above it.
                        const int cells[6] = { line * 3, line * 3 + 1, line * 3 + 2, line * 3 + 3, line * 3 + 4, line * 3 + 5 };
                        if (CrossLine(p, q, 1, lines.y[line], hit))
                            collect(hit, cells);
                    }
                    for (int line = std::min(pc, qc); line < std::max(pc, qc); ++line)
                    {
                        Vector2f hit;
                        // In each of the three rows, the cell left of the line and the one right
                        // of it.
                        const int cells[6] = { line, line + 1, line + 3, line + 4, line + 6, line + 7 };
                        if (CrossLine(p, q, 0, lines.x[line], hit))
                            collect(hit, cells);
                    }
                    for (int cell = 0; cell < 9; ++cell)
                    {
                        dynamic_array<Crossing>& list = crossings[cell];
                        // Row and column crossings were gathered separately, so they are put in
                        // order along the edge before being added. The sort measures from the
                        // edge's start.
                        std::sort(list.begin(), list.end(), [](const Crossing& a, const Crossing& b) { return a.distance < b.distance; });
                        for (const Crossing& crossing : list)
                            AppendSplitPoint(data.pieces[cell][k], crossing.point - lines.Origin(cell));
                    }
                }
                p = q;
            }
        }
        for (dynamic_array<Path>& list : data.pieces)
        {
            // A section whose paths hold at most one point each has no outline worth repeating;
            // with its list emptied, its job produces nothing.
            bool anyLonger = false;
            for (const Path& path : list)
                anyLonger = anyLonger || path.size() > 1;
            if (!anyLonger)
                list.clear();
        }
    }

    // Null means the section has no extent at this draw size and was left out by ComputeSections.
    const SpriteTilingSection* FindSection(const JobData& data, int index)
    {
        for (int32_t i = 0; i < data.sectionCount; ++i)
            if (data.sections[i].index == index)
                return &data.sections[i];
        return nullptr;
    }

    void FreeJobData(JobData* data)
    {
        TRELM_DELETE(data, kMemTempJobAlloc);
    }

    // Runs once per kept section, possibly in parallel with the others. It reads the shared data
    // and writes only to the output list of its own section.
    void TileSectionJob(void* userData, unsigned position)
    {
        JobData& data = *static_cast<JobData*>(userData);
        const SpriteTilingSection& section = data.sections[position];
        TileSection(data.info, section, data.pieces[section.index], data.minimumPoints, data.tolerance, false, data.outputs[section.index]);
    }

    // Appends the copies in section order, so the result does not depend on which job finished
    // first. Paths already in the output are kept. This step also ends the life of the job data.
    void CompletePolygonJob(void* userData)
    {
        JobData* data = static_cast<JobData*>(userData);
        for (int32_t s = 0; s < data->sectionCount; ++s)
            for (const Path& path : data->outputs[data->sections[s].index])
                if (!path.empty())
                {
                    data->output->SetPathCount(data->output->GetPathCount() + 1);
                    data->output->GetPath(data->output->GetPathCount() - 1).assign(path);
                }
        FreeJobData(data);
    }

    // A corner's position in each tile of its section (one-point paths through the tiling).
    void MapCorner(const JobData& data, const SpriteTilingSection& section, const Vector2f& local, dynamic_array<Vector2f>& out)
    {
        dynamic_array<Path> paths(kMemTempJobAlloc), tiles(kMemTempJobAlloc);
        Path point(kMemTempJobAlloc);
        point.push_back(local);
        paths.push_back(point);
        // A minimum of 1 keeps the one-point copies that an outline would lose. Tiles come back
        // row by row from the bottom, an order BoxJob relies on when it computes indices.
        TileSection(data.info, section, paths, 1, data.tolerance, true, tiles);
        out.clear();
        for (const Path& tile : tiles)
            out.push_back(tile[0]);
    }

    void AddBox(Polygon2D& output, float x0, float y0, float x1, float y1)
    {
        // Clockwise from the lower-left corner when the second corner is above and to the right of
        // the first.
        const Vector2f box[4] = { Vector2f(x0, y0), Vector2f(x0, y1), Vector2f(x1, y1), Vector2f(x1, y0) };
        output.SetPathCount(output.GetPathCount() + 1);
        Path& path = output.GetPath(output.GetPathCount() - 1);
        for (const Vector2f& corner : box)
            path.push_back(corner);
    }

    // The section a box corner falls in or, when that one has no extent, the first substitute that
    // has one, else the other corner's section.
    int CornerSection(const JobData& data, int section, int otherSection)
    {
        if (FindSection(data, section) != nullptr)
            return section;
        // Candidates are tried from left to right and -1 ends a row. If the middle column is gone,
        // a corner in section 4 skips 1 and settles on 3; the corner sections have no substitutes.
        static const int kSubstitutes[9][4] = { { -1 }, { 0, 2, -1 }, { -1 }, { 6, 0, -1 }, { 1, 3, 5, 7 }, { 8, 2, -1 }, { -1 }, { 8, 6, -1 }, { -1 } };
        for (int candidate : kSubstitutes[section])
        {
            if (candidate < 0)
                break;
            if (FindSection(data, candidate) != nullptr)
                return candidate;
        }
        // This one may be missing too, so the caller has to check the section it finds.
        return otherSection;
    }

    // How far a corner lies inside the middle band, as a fraction of the band. With lines at -0.25
    // and 0.25, a low corner at -0.15 gives 0.2. Zero means it is on the line, outside the band,
    // or the band is too thin to measure.
    float Inset(float value, float low, float high, bool fromLow)
    {
        const float span = high - low;
        if (span <= 1e-6f || value < low || value > high)
            return 0.0f;
        return fromLow ? (value - low) / span : (high - value) / span;
    }

    // Maps the box's two corners through the tiling and joins them again, either into one box
    // across the sprite or into one box per tile. Every way out has to free the job data, since no
    // completion step follows.
    void BoxJob(void* userData)
    {
        JobData* data = static_cast<JobData*>(userData);
        const SliceLines lines(data->info);
        Vector2f corners[2] = { data->corners[0], data->corners[1] };
        int sections[2] = { lines.Section(corners[0], 1e-6f), lines.Section(corners[1], 1e-6f) };
        // Both original classifications are kept, so that the second lookup falls back on where
        // the first corner really was and not on its substitute.
        const int classified[2] = { sections[0], sections[1] };
        sections[0] = CornerSection(*data, classified[0], classified[1]);
        sections[1] = CornerSection(*data, classified[1], classified[0]);
        const SpriteTilingSection* first = FindSection(*data, sections[0]);
        const SpriteTilingSection* last = FindSection(*data, sections[1]);
        const bool middleRows = sections[0] / 3 == 1 && sections[1] / 3 == 1;
        const bool middleColumns = sections[0] % 3 == 1 && sections[1] % 3 == 1;
        // The box lies wholly to one side of the middle band although both corners were assigned
        // to it, so there is nothing to repeat.
        const bool outside = (middleRows && (corners[1].y < lines.y[0] || corners[0].y > lines.y[1]))
            || (middleColumns && (corners[1].x < lines.x[0] || corners[0].x > lines.x[1]));
        if (first == nullptr || last == nullptr || outside)
        {
            FreeJobData(data);
            return;
        }
        // After a substitution a corner can lie outside its section, so it is pulled to the slice
        // lines before it is made local to that section.
        for (int c = 0; c < 2; ++c)
        {
            if (sections[c] / 3 == 1)
                corners[c].y = std::clamp(corners[c].y, lines.y[0], lines.y[1]);
            if (sections[c] % 3 == 1)
                corners[c].x = std::clamp(corners[c].x, lines.x[0], lines.x[1]);
        }
        dynamic_array<Vector2f> c(kMemTempJobAlloc), d(kMemTempJobAlloc);
        MapCorner(*data, *first, corners[0] - lines.Origin(sections[0]), c);
        MapCorner(*data, *last, corners[1] - lines.Origin(sections[1]), d);
        if (c.empty() || d.empty())
        {
            FreeJobData(data);
            return;
        }
        // Measured on the untouched corners, because clamping above may have moved the local
        // copies onto a line.
        const float lowInsetX = Inset(data->corners[0].x, lines.x[0], lines.x[1], true);
        const float lowInsetY = Inset(data->corners[0].y, lines.y[0], lines.y[1], true);
        const float highInsetX = Inset(data->corners[1].x, lines.x[0], lines.x[1], false);
        const float highInsetY = Inset(data->corners[1].y, lines.y[0], lines.y[1], false);
        Polygon2D& output = *data->output;
        // Without insets the boxes of neighbouring tiles would touch everywhere, so one box from
        // the first tile's low corner to the last tile's high corner covers the same area.
        if (data->info.drawMode != 2 || (lowInsetX == 0 && lowInsetY == 0 && highInsetX == 0 && highInsetY == 0))
        {
            AddBox(output, c[0].x, c[0].y, d.back().x, d.back().y);
            FreeJobData(data);
            return;
        }
        // A corner without inset matters only at the outer end of the tiling, so just the first
        // low and the last high position are kept.
        if (lowInsetX == 0 && lowInsetY == 0)
            c.resize_uninitialized(1);
        if (highInsetX == 0 && highInsetY == 0)
        {
            const Vector2f only = d.back();
            d.clear();
            d.push_back(only);
        }
        double n[4];
        Vector2f tile0, tile1;
        TileLayout(data->info, *first, n[0], n[1], tile0);
        TileLayout(data->info, *last, n[2], n[3], tile1);
        // Whole tile counts: E columns and F rows in the first corner's section, G and H in the
        // last one's.
        const int E = int(std::ceil(n[0])), F = int(std::ceil(n[1])), G = int(std::ceil(n[2])), H = int(std::ceil(n[3]));
        const Vector2f D0 = first->destinationPosition, D1 = last->destinationPosition;
        // Goes over the larger of the two grids on each axis. For a 1 x 1 sprite without borders,
        // pivot 0.5, tiled to 2 x 1, a box from (-0.3, -0.5) to (0.5, 0.5) gives two boxes, with x
        // from -0.8 to 0 and from 0.2 to 1.
        for (int J = 0; J < std::max(F, H); ++J)
            for (int L = 0; L < std::max(E, G); ++L)
            {
                // Row-major, as MapCorner delivers the positions; past the section's last row or
                // column the index stays on that last one.
                const size_t ci = size_t(E) * size_t(std::min(J, F - 1)) + size_t(std::min(L, E - 1));
                // The second limit covers the case where c was cut down to one entry.
                const Vector2f cp = c[std::min(ci, c.size() - 1)];
                const float x0 = L < E ? cp.x : D1.x + float(L) * tile1.x;
                const float y0 = J < F ? cp.y : D1.y + float(J) * tile1.y;
                const size_t di = size_t(G) * size_t(std::min(J, H - 1)) + size_t(std::min(L, G - 1));
                // When d was cut to one entry, the far corner of the tile stands in for the
                // missing position.
                const Vector2f dp = di < d.size() ? d[di] : Vector2f(D0.x + float(L + 1) * tile0.x, D0.y + float(J + 1) * tile0.y);
                // With no inset at the high side, each box but the last in its row runs to the
                // tile's edge.
                const float x1 = L < E - 1 && highInsetX == 0 ? D0.x + float(L + 1) * tile0.x : dp.x;
                const float y1 = J < F - 1 && highInsetY == 0 ? D0.y + float(J + 1) * tile0.y : dp.y;
                AddBox(output, x0, y0, x1, y1);
            }
        FreeJobData(data);
    }

    // The caller owns the result until a job is scheduled with it, and has to check sectionCount
    // first.
    JobData* MakeJobData(const SpriteTilingInfo& info, Polygon2D& output, float tolerance, int32_t minimumPoints, bool boxes)
    {
        JobData* data = TRELM_NEW(JobData, kMemTempJobAlloc)(kMemTempJobAlloc);
        data->info = info;
        data->output = &output;
        data->tolerance = tolerance;
        data->minimumPoints = minimumPoints;
        data->boxes = boxes;
        ComputeSectionsOf(info, data->sections, data->sectionCount);
        return data;
    }
}

// Unusable input counts as infinitely many tiles, so the generators reject it with the same
// comparison as a size that is too big. Cut tiles count as whole ones, and the double total cannot
// wrap for huge sizes.
double CountTiles(const SpriteTilingInfo& info)
{
    if (!IsUsable(info))
        return std::numeric_limits<double>::infinity();
    SpriteTilingSection sections[9];
    int32_t count = 0;
    ComputeSectionsOf(info, sections, count);
    double total = 0;
    for (int32_t s = 0; s < count; ++s)
    {
        double nx, ny;
        Vector2f tile;
        TileLayout(info, sections[s], nx, ny, tile);
        total += std::ceil(nx) * std::ceil(ny);
    }
    return total;
}

// False means no job was scheduled and the output was not changed. The outline is read only during
// this call, whereas the output is written later by the completion step.
bool GeneratePolygonPaths(JobFence& fence, const SpriteTilingInfo& info, int32_t minimumPoints, const Polygon2D& outline, Polygon2D& output,
    float tolerance)
{
    // Checked before anything is allocated; the negated form also refuses a NaN count.
    if (!(CountTiles(info) <= kMaximumTiles))
        return false;
    JobData* data = MakeJobData(info, output, tolerance, minimumPoints, false);
    if (data->sectionCount == 0)
    {
        // No job has taken the data over yet, so it has to be freed here.
        FreeJobData(data);
        return false;
    }
    SplitOutline(SliceLines(info), outline, *data);
    // From here on the jobs own the data, and it may already be gone when this call returns.
    ScheduleJobForEach(fence, &TileSectionJob, data, data->sectionCount, &CompletePolygonJob);
    return true;
}

// The corners are given in the space of the sprite at its own size, pivot at the origin. As with
// outlines, false leaves the output as it was.
bool GenerateBoxes(JobFence& fence, const SpriteTilingInfo& info, const Vector2f& lowerLeft, const Vector2f& upperRight, Polygon2D& output,
    float tolerance)
{
    if (!(CountTiles(info) <= kMaximumTiles))
        return false;
    JobData* data = MakeJobData(info, output, tolerance, 1, true);
    if (data->sectionCount == 0)
    {
        FreeJobData(data);
        return false;
    }
    // Set before scheduling, since the job may start at once.
    data->corners[0] = lowerLeft;
    data->corners[1] = upperRight;
    ScheduleJob(fence, &BoxJob, data);
    return true;
}
}
