#pragma once
// Polygon2D: a list of closed 2-D paths (the last point joins the first), the shape of 2-D
// colliders and generated sprite shapes. Storage plus builders only: no area, winding or
// containment logic, and nothing checks that a path is simple or has three points. Every path
// the polygon creates or assigns takes the polygon's memory label at that moment.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> TPath;

    explicit Polygon2D(MemLabelId label = kMemDefault) : m_Paths(label) {}

    MemLabelId GetMemoryLabel() const { return m_Paths.get_memory_label(); }
    size_t GetPathCount() const { return m_Paths.size(); }
    // No range check.
    TPath& GetPath(size_t index) { return m_Paths[index]; }
    const TPath& GetPath(size_t index) const { return m_Paths[index]; }
    // The paths themselves, for transfers.
    dynamic_array<TPath>& GetPaths() { return m_Paths; }

    // New paths are empty; paths beyond count are destroyed.
    void SetPathCount(size_t count);
    // New paths are copies of the prototype's points.
    void SetPathCount(size_t count, const TPath& prototype);
    // Replaces the points of path index; index 0 on a polygon without paths creates it. An
    // index outside the paths logs an error and leaves the polygon unchanged.
    void SetPath(int index, const TPath& points);
    // Exactly one path holding the count points.
    void SetSinglePath(const Vector2f* points, size_t count);

    // One path of pointCount points on the ellipse with the radii about the centre, the first
    // straight above it and the rest counter-clockwise (y up). pointCount < 1: an empty path.
    void MakeRegularPolygon(int pointCount, const Vector2f& radius, const Vector2f& center);
    // Appends the corners of the square [-1, 1]^2 to the first path (made when missing).
    void MakeDefaultSquare();
    // Replaces every point with a non-finite coordinate by (0, 0); the counts stay.
    void ScrubNonFinitePoints();

private:
    TPath NewPath() const { return TPath(GetMemoryLabel()); }

    dynamic_array<TPath> m_Paths;
};
