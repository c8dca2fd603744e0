#pragma once
// GridLayout: the face of anything that lays cells out in a game object's space (the grid, and
// a tile map, which forwards every operation to its grid). Cells are integer coordinates; a
// cell's position is its layout position (for rectangles its lower corner), swizzled into the
// object's local space, then taken through the object's transform into world space.
//
//   Getters ......... cell size, gap, layout number, swizzle number
//   Local mapping ... CellToLocal .. LocalToCellInterpolated (no transform)
//   World mapping ... CellToWorld .. WorldToLocal (through the game object's transform)
//   Bounds, outline . GetBoundsLocal, the cell outline and centre of the layout
//
// Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector3Int.h"

#include <cstdint>

struct AABB;

class GridLayout : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(GridLayout, Behaviour)
public:
    enum CellLayout
    {
        kRectangle = 0,
        kHexagon = 1,
        kIsometric = 2,
        kIsometricZAsY = 3
    };

    enum CellSwizzle
    {
        kXYZ = 0,
        kXZY = 1,
        kYXZ = 2,
        kYZX = 3,
        kZXY = 4,
        kZYX = 5
    };

    explicit GridLayout(MemLabelId label) : Behaviour(label) {}

    virtual Vector3f GetCellSize() const = 0;
    virtual Vector3f GetCellGap() const = 0;
    virtual int32_t GetCellLayout() const = 0;
    virtual int32_t GetCellSwizzle() const = 0;

    virtual Vector3f CellToLocal(const Vector3Int& cell) const = 0;
    // The cell holding the point; the cell is not swizzled back.
    virtual Vector3Int LocalToCell(const Vector3f& localPosition) const = 0;
    virtual Vector3f CellToLocalInterpolated(const Vector3f& cell) const = 0;
    virtual Vector3f LocalToCellInterpolated(const Vector3f& localPosition) const = 0;

    virtual Vector3f CellToWorld(const Vector3Int& cell) const = 0;
    virtual Vector3Int WorldToCell(const Vector3f& worldPosition) const = 0;
    // Without a game object (or its transform) local and world space are one.
    virtual Vector3f LocalToWorld(const Vector3f& localPosition) const = 0;
    virtual Vector3f WorldToLocal(const Vector3f& worldPosition) const = 0;

    // Centred on the cell's layout position, extents half a cell (the gap plays no part).
    virtual AABB GetBoundsLocal(const Vector3Int& cell) const = 0;
    // The area of `size` cells from `origin`.
    virtual AABB GetBoundsLocal(const Vector3f& origin, const Vector3f& size) const = 0;
    virtual int32_t GetCellShapeVertexCount() const = 0;
    // A static table of GetCellShapeVertexCount() points in cell units, z = 0.
    virtual const Vector3f* GetCellShapeVertices() const = 0;
    virtual Vector3f GetLayoutCellCenter() const = 0;

protected:
    ~GridLayout() override {}
};
