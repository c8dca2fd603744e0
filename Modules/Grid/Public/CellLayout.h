#pragma once
// The four cell layouts of a grid: how a fractional cell maps to a point of the layout's space
// and back, how a point rounds to its cell, and each layout's cell outline. The layouts are
// stateless singletons in a table indexed by the grid's layout number; every operation takes
// the grid's values afresh (CellLayoutParams), so anything that answers a grid's getters gets
// the same results. Safe on any thread.
//
// Division by a cell extent is a multiplication by its reciprocal, 0 where the extent is below
// 1e-5 (Rectangle and both isometric layouts); Hexagon divides and gives 0 at or below 1e-6.
// Rectangle and isometric rounding to a cell adds 1e-5 first, so a point just below a boundary
// lands in the next cell; Hexagon rounds through cube coordinates.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector3Int.h"

#include <cstdint>

struct CellLayoutParams
{
    Vector3f cellSize;
    Vector3f cellGap;
    int32_t layout;
    int32_t swizzle;
};

class ICellLayout
{
public:
    // Fractional cell -> layout-space point.
    virtual Vector3f CellToLocal(const CellLayoutParams& params, const Vector3f& cell) const = 0;
    // Layout-space point -> fractional cell.
    virtual Vector3f LocalToCellInterpolated(const CellLayoutParams& params, const Vector3f& point) const = 0;
    // Fractional cell -> the cell that holds it.
    virtual Vector3Int InterpolatedToCell(const CellLayoutParams& params, const Vector3f& cell) const = 0;
    // Size in layout units of an area of `size` cells from `origin`.
    virtual Vector3f AreaSizeToLocal(const CellLayoutParams& params, const Vector3f& origin, const Vector3f& size) const = 0;
    // Minimum corner of that area.
    virtual Vector3f AreaOriginToLocal(const CellLayoutParams& params, const Vector3f& origin, const Vector3f& size) const = 0;
    // The cell outline in cell units (z = 0), a static table.
    virtual int32_t GetCellShapeVertexCount() const = 0;
    virtual const Vector3f* GetCellShapeVertices() const = 0;
    virtual const Vector3f* GetLayoutCellCenter() const = 0;

protected:
    ~ICellLayout() = default;
};

namespace CellLayouts
{
    // 0 Rectangle, 1 Hexagon (pointy top, odd rows shifted by half a cell), 2 Isometric,
    // 3 IsometricZAsY (z lifts the diamond along y).
    constexpr int32_t kCount = 4;
    bool IsValid(int32_t layout);
    // The layout of that number. A number outside 0-3 never indexes the table: it gets
    // Rectangle (the grid refuses and repairs such numbers before they get here).
    const ICellLayout& Get(int32_t layout);

    // Conversion toward zero to int32 as the vector unit does it: NaN and values outside the
    // int32 range give INT32_MIN.
    int32_t TruncateToInt(float value);
}
