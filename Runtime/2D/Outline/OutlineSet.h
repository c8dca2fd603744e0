#pragma once
// OutlineSet: the outlines of the opaque area of a sprite rectangle, traced from its pixels,
// simplified to a level of detail and triangulated for the sprite mesh builder.

#include "Runtime/2D/Outline/OutlineContour.h"
#include "Runtime/2D/Outline/OutlineCornerGrid.h"

struct Rectf;
struct Vector2f;

class OutlineSet
{
public:
    OutlineSet() : m_Contours(kMemGeometry) {}

    // Replaces the grids and appends the traced contours. pixels: width * height RGBA pixels;
    // alpha above alphaTolerance is opaque; bit 0 of holeDetection keeps holes; extrude grows
    // the opaque area first (0: not at all); method 1 simplifies by removal, others by
    // splitting; detail in [0, 1] or negative for automatic; offsetDistance pushes the points
    // outward (pixels).
    void Generate(const uint8_t* pixels, int width, int height, uint8_t alphaTolerance, int holeDetection, int extrude, int method, float detail, float offsetDistance);

    // The rectangle around every contour's bounds; false (out untouched) without contours.
    bool GetBounds(Rectf& out) const;
    // A copy of the contour with its redundant points removed.
    OutlineContour CopyContour(size_t index) const;

    // Triangulates all contours together (non-zero winding) into de-duplicated vertices and
    // 16-bit indices, three per triangle; snap rounds the vertices to whole pixels. Without
    // contours the outputs are left as they are. When the triangles need more vertices than
    // 16-bit indices address (65,536) it logs an error, leaves both outputs empty and returns
    // false.
    bool Tessellate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool snap) const;

    dynamic_array<OutlineContour>& GetContours() { return m_Contours; }
    const dynamic_array<OutlineContour>& GetContours() const { return m_Contours; }

private:
    bool TraceNextContour(dynamic_array<OutlineVertex>& points, int32_t& type, float& area);

    dynamic_array<OutlineContour> m_Contours;
    OutlineCornerGrid m_ReferenceGrid;   // never changed after building
    OutlineCornerGrid m_WorkingGrid;     // traced contours are erased from it
};
