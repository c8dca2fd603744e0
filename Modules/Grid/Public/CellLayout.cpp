/*
 * Maps fractional grid cells to points and back for four cell shapes, working only from the
 * arguments of each call. CellLayouts::Get picks a layout; CellToLocal gives a cell's point, and
 * the way back takes two steps, LocalToCellInterpolated for the fractional cell and
 * InterpolatedToCell for the whole one. The area methods size and place a block of cells. Results
 * are in the layout's own axes, since the swizzle value is not read here.
 */
#include "Modules/Grid/Public/CellLayout.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr float kReciprocalLimit = 1e-5f;
    constexpr float kHexagonDivisionLimit = 1e-6f;
    constexpr float kCellBoundaryEpsilon = 1e-5f;

    // The limit is on the magnitude, so a negative spacing still divides: -0.5 gives -2, while
    // 9e-6 gives 0 instead of a huge factor.
    float Reciprocal(float d)
    {
        return std::fabs(d) < kReciprocalLimit ? 0.0f : 1.0f / d;
    }

    Vector3f Reciprocal(const Vector3f& d)
    {
        return Vector3f(Reciprocal(d.x), Reciprocal(d.y), Reciprocal(d.z));
    }

    // trunc(v) AND 1: -1 counts as odd.
    int32_t Odd(float v)
    {
        // The mask gives 1 for -1, where -1 % 2 would give -1 and shift the row the other way. The
        // fraction is dropped first: 1.9 is odd, -0.5 is even.
        return CellLayouts::TruncateToInt(v) & 1;
    }

    // Truncation rounds negatives up, so the result steps down when it exceeds v: -0.5 truncates
    // to 0 and becomes -1. INT32_MIN is left alone, since for -3e9 the i - 1 would overflow.
    int32_t FloorToInt(float v)
    {
        const int32_t i = CellLayouts::TruncateToInt(v);
        return float(i) > v && i != std::numeric_limits<int32_t>::min() ? i - 1 : i;
    }

    // floor(c + 1e-5) per component.
    Vector3Int FloorWithBoundaryEpsilon(const Vector3f& c)
    {
        return Vector3Int(FloorToInt(c.x + kCellBoundaryEpsilon), FloorToInt(c.y + kCellBoundaryEpsilon), FloorToInt(c.z + kCellBoundaryEpsilon));
    }

    Vector3f Spacing(const CellLayoutParams& p)
    {
        return p.cellSize + p.cellGap;
    }

    // Vertices are offsets from the cell's CellToLocal point: the lower left corner of a square,
    // the centre of a hexagon, the bottom tip of a diamond.
    constexpr Vector3f kSquareOutline[] = { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0) };
    constexpr Vector3f kHexagonOutline[] = { Vector3f(0, 0.5f, 0), Vector3f(0.5f, 0.25f, 0), Vector3f(0.5f, -0.25f, 0),
                                             Vector3f(0, -0.5f, 0), Vector3f(-0.5f, -0.25f, 0), Vector3f(-0.5f, 0.25f, 0) };
    constexpr Vector3f kDiamondOutline[] = { Vector3f(0, 0, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 0) };
    // A fractional cell, not an offset like the outlines: the isometric CellToLocal turns (0.5,
    // 0.5) into (0, half a height), the middle of the diamond.
    constexpr Vector3f kCornerCellCenter(0.5f, 0.5f, 0.5f);
    constexpr Vector3f kMiddleCellCenter(0.0f, 0.0f, 0.0f);

    class RectangleCellLayout final : public ICellLayout
    {
    public:
        Vector3f CellToLocal(const CellLayoutParams& p, const Vector3f& c) const override { return Scale(c, Spacing(p)); }
        Vector3f LocalToCellInterpolated(const CellLayoutParams& p, const Vector3f& point) const override
        {
            return Scale(point, Reciprocal(Spacing(p)));
        }
        Vector3Int InterpolatedToCell(const CellLayoutParams&, const Vector3f& c) const override { return FloorWithBoundaryEpsilon(c); }
        Vector3f AreaSizeToLocal(const CellLayoutParams& p, const Vector3f&, const Vector3f& n) const override { return Scale(n, Spacing(p)); }
        Vector3f AreaOriginToLocal(const CellLayoutParams& p, const Vector3f& o, const Vector3f&) const override { return CellToLocal(p, o); }
        int32_t GetCellShapeVertexCount() const override { return 4; }
        const Vector3f* GetCellShapeVertices() const override { return kSquareOutline; }
        const Vector3f* GetLayoutCellCenter() const override { return &kCornerCellCenter; }
    };

    // Pointy-top hexagons, rows 0.75 of a cell apart, odd rows shifted right by half a cell.
    class HexagonalCellLayout final : public ICellLayout
    {
    public:
        Vector3f CellToLocal(const CellLayoutParams& p, const Vector3f& c) const override
        {
            const float w = p.cellSize.x + p.cellGap.x;
            const float h = 0.75f * p.cellSize.y + p.cellGap.y;
            const float d = p.cellSize.z + p.cellGap.z;
            return Vector3f(w * c.x + w * float(Odd(c.y)) * 0.5f, h * c.y, d * c.z);
        }

        Vector3f LocalToCellInterpolated(const CellLayoutParams& p, const Vector3f& point) const override
        {
            const float w = p.cellSize.x + p.cellGap.x;
            const float h = 0.75f * p.cellSize.y + p.cellGap.y;
            const float d = p.cellSize.z + p.cellGap.z;
            const float z = std::fabs(d) > kHexagonDivisionLimit ? point.z / d : 0.0f;
            const float y = std::fabs(h) > kHexagonDivisionLimit ? point.y / h : 0.0f;
            // Needs y first, whose parity says how much shift to take off. With unit cells (0.5,
            // 0.75) gives y = 1, then x = 0.5 - 0.5 = 0.
            const float x = std::fabs(w) > kHexagonDivisionLimit ? (point.x - 0.5f * w * float(Odd(y))) / w : 0.0f;
            return Vector3f(x, y, z);
        }

        // Cube rounding: the offset cell as cube coordinates (a, b, e) with a + b + e = 0, each
        // rounded, and the one with the largest rounding error recomputed from the other two.
        Vector3Int InterpolatedToCell(const CellLayoutParams&, const Vector3f& c) const override
        {
            // The Odd term cancels the one in LocalToCellInterpolated, leaving a = point.x / w - y
            // / 2, which does not jump between rows. Both must therefore take the parity of the
            // same truncated y.
            const float a = c.x - (c.y - float(Odd(c.y))) * 0.5f;
            const float b = -a - c.y;
            const float e = c.y;
            float ra = std::nearbyint(a);
            float rb = std::nearbyint(b);
            float re = std::nearbyint(e);
            const float da = std::fabs(ra - a);
            const float db = std::fabs(rb - b);
            const float de = std::fabs(re - e);
            // Rounding can break the zero sum, and one correction restores it. rb is not read
            // afterwards, but its branch matters because it leaves ra and re as rounded.
            if (da > db && da > de)
                ra = -rb - re;
            else if (db > de)
                rb = -ra - re;
            else
                re = -ra - rb;
            // Back to an offset cell: re minus its parity is even, so x is whole. For ra = 1, re =
            // -1 it is 1 + (-1 - 1) * 0.5 = 0.
            const float x = ra + (re - float(Odd(re))) * 0.5f;
            return Vector3Int(CellLayouts::TruncateToInt(x), CellLayouts::TruncateToInt(re), FloorToInt(c.z + 0.5f));
        }

        Vector3f AreaSizeToLocal(const CellLayoutParams& p, const Vector3f&, const Vector3f& n) const override
        {
            // The first row is a full cell high and each further one adds 0.75, so three rows give
            // 2.5; the extra half width covers the shifted rows.
            if (n.y > 1.0f)
                return Scale(Vector3f(n.x + 0.5f, (n.y - 1.0f) * 0.75f + 1.0f, n.z), Spacing(p));
            return Scale(n, Spacing(p));
        }

        Vector3f AreaOriginToLocal(const CellLayoutParams& p, const Vector3f& o, const Vector3f& n) const override
        {
            // CellToLocal gives the cell's centre, so half a cell reaches its corner. Below an odd
            // first row comes an even one that sticks out half a cell further left, hence the
            // whole width: with unit cells, origin (1, 1) and two rows start at x = 1.5 - 1 = 0.5.
            const float f = n.y > 1.0f && Odd(o.y) == 1 ? 1.0f : 0.5f;
            const Vector3f spacing = Spacing(p);
            return CellToLocal(p, o) - Vector3f(f * spacing.x, 0.5f * spacing.y, 0.0f);
        }

        int32_t GetCellShapeVertexCount() const override { return 6; }
        const Vector3f* GetCellShapeVertices() const override { return kHexagonOutline; }
        const Vector3f* GetLayoutCellCenter() const override { return &kMiddleCellCenter; }
    };

    // Diamonds: cell x runs right and up, cell y left and up, each by half a spacing.
    class IsometricCellLayout : public ICellLayout
    {
    public:
        Vector3f CellToLocal(const CellLayoutParams& p, const Vector3f& c) const override
        {
            const Vector3f half = Spacing(p) * 0.5f;
            return Vector3f((c.x - c.y) * half.x, (c.x + c.y) * half.y, (p.cellSize.z + p.cellGap.z) * c.z);
        }

        Vector3f LocalToCellInterpolated(const CellLayoutParams& p, const Vector3f& point) const override
        {
            const Vector3f uvw = DiamondCoordinates(p, point);
            // uvw.x is cell x - y and uvw.y is x + y, so half their difference is y. With half
            // spacing (0.5, 0.25), the point (-0.5, 1.25) gives -1 and 5, so t = 3 and x = 2.
            const float t = (uvw.y - uvw.x) * 0.5f;
            return Vector3f(uvw.x + t, t, uvw.z);
        }

        Vector3Int InterpolatedToCell(const CellLayoutParams&, const Vector3f& c) const override { return FloorWithBoundaryEpsilon(c); }

        Vector3f AreaSizeToLocal(const CellLayoutParams& p, const Vector3f&, const Vector3f& n) const override
        {
            const float m = (n.x + n.y) * 0.5f;
            const Vector3f spacing = Spacing(p);
            return Vector3f(m * spacing.x, m * spacing.y, n.z * spacing.z);
        }

        Vector3f AreaOriginToLocal(const CellLayoutParams& p, const Vector3f& o, const Vector3f& n) const override
        {
            // The block's leftmost tip lies n.y half-widths left of the origin's point, which is
            // itself the lowest tip, so y needs no shift.
            return CellToLocal(p, o) - Vector3f(0.5f * n.y * (p.cellSize.x + p.cellGap.x), 0.0f, 0.0f);
        }

        int32_t GetCellShapeVertexCount() const override { return 4; }
        const Vector3f* GetCellShapeVertices() const override { return kDiamondOutline; }
        const Vector3f* GetLayoutCellCenter() const override { return &kCornerCellCenter; }

    protected:
        // (p.x / half.x, p.y / half.y, p.z / depth) through reciprocals.
        static Vector3f DiamondCoordinates(const CellLayoutParams& p, const Vector3f& point)
        {
            const Vector3f half = Spacing(p) * 0.5f;
            return Vector3f(point.x * Reciprocal(half.x), point.y * Reciprocal(half.y), point.z * Reciprocal(p.cellSize.z + p.cellGap.z));
        }
    };

    // Isometric where each z step lifts the diamond by cellSize.z half-heights; the area origin
    // is Isometric's rule over this layout's CellToLocal.
    // Spelled so (not "Isometric"): the layout's own name, kept as it was written.
    class IsomatricZAsYCellLayout final : public IsometricCellLayout
    {
    public:
        Vector3f CellToLocal(const CellLayoutParams& p, const Vector3f& c) const override
        {
            const Vector3f half = Spacing(p) * 0.5f;
            return Vector3f((c.x - c.y) * half.x, (c.x + c.y + p.cellSize.z * c.z) * half.y, (p.cellSize.z + p.cellGap.z) * c.z);
        }

        Vector3f LocalToCellInterpolated(const CellLayoutParams& p, const Vector3f& point) const override
        {
            const Vector3f uvw = DiamondCoordinates(p, point);
            // The lift from z has to come off before x and y are separated. With cell size (1,
            // 0.5, 1) and no gap, (-0.5, 1.25, 2) gives uvw (-1, 5, 2), t = (5 - 2 + 1) / 2 = 2
            // and cell (1, 2, 2).
            const float t = (uvw.y - p.cellSize.z * uvw.z - uvw.x) * 0.5f;
            return Vector3f(uvw.x + t, t, uvw.z);
        }

        Vector3f AreaSizeToLocal(const CellLayoutParams& p, const Vector3f&, const Vector3f& n) const override
        {
            const float m = (n.x + n.y) * 0.5f;
            const Vector3f spacing = Spacing(p);
            return Vector3f(m * spacing.x, (m + (n.z - 1.0f) * p.cellSize.z) * spacing.y, n.z * spacing.z);
        }
    };

    const RectangleCellLayout s_Rectangle;
    const HexagonalCellLayout s_Hexagon;
    const IsometricCellLayout s_Isometric;
    const IsomatricZAsYCellLayout s_IsometricZAsY;
    // Indexed by layout number, so the order is fixed. Raising kCount without adding an entry
    // leaves a null pointer for Get to dereference.
    const ICellLayout* const s_Layouts[CellLayouts::kCount] = { &s_Rectangle, &s_Hexagon, &s_Isometric, &s_IsometricZAsY };
}

bool CellLayouts::IsValid(int32_t layout)
{
    // As unsigned, -1 becomes 4294967295, so one comparison rejects both ends.
    return uint32_t(layout) < uint32_t(kCount);
}

const ICellLayout& CellLayouts::Get(int32_t layout)
{
    return *s_Layouts[IsValid(layout) ? layout : 0];
}

// The range is tested before the cast because converting an out-of-range float to int is undefined
// in C++. The lower bound is the first float below -2^31, so -2^31 itself still converts.
int32_t CellLayouts::TruncateToInt(float value)
{
    // 2^31 is the first float above the int32 range; NaN fails both comparisons.
    if (!(value > -2147483904.0f && value < 2147483648.0f))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}
