#pragma once
// Triangulation of closed contours through the GLU polygon tessellator, and the merge of its
// triangles into convex polygons. The sprite mesh builder (OutlineSet::Tessellate) and the 2-D
// polygon collider both triangulate through TessellateContours.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum class TessellationWinding
{
    kNonZero,
    kOdd
};

struct TessellatedContours
{
    dynamic_array<Vector2f> vertices { kMemGeometry }; // the input points, then points made at crossings
    dynamic_array<uint32_t> corners { kMemGeometry };  // three per triangle, into vertices
};

// points holds the contours one after the other, contourSizes their point counts (empty ones
// are skipped). With facingUp the triangles turn counter-clockwise (the plane's normal is +z);
// else the tessellator picks the normal. False when the tessellator failed (the output then
// holds no triangles), or, with an error logged and the output untouched, when the sizes do
// not add up to the points.
bool TessellateContours(const dynamic_array<Vector2f>& points, const dynamic_array<size_t>& contourSizes, TessellationWinding winding,
    bool facingUp, TessellatedContours& out);

// Merges neighbouring counter-clockwise triangles (sharing an edge by vertex index) while the
// result stays convex and has at most maxVertices corners. Each polygon is a list of vertex
// indices, counter-clockwise; polygons are appended to out.
void MergeIntoConvexPolygons(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint32_t>& corners, size_t maxVertices,
    dynamic_array<dynamic_array<uint32_t>>& out);
