#pragma once
// One closed outline of a sprite's opaque area, in pixels of the sprite rectangle (x right, y
// along the rows; "counter-clockwise" is with y up). Outer boundaries ('+') run
// counter-clockwise, holes ('-') clockwise, so vertex normals point away from the opaque area.
//
// Index: the vertex record · the contour · bounds · clean-up · simplification

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// 32 bytes; a freshly traced point has x and y set and every other field 0.
struct OutlineVertex
{
    float x, y;
    float normalX, normalY;   // unit vertex normal, or (0, 0)
    int32_t convexity;        // +1: removing the vertex adds area outside the shape; -1: cuts in
    float accumulatedCost;
    float cost;               // -1: not removable
    float moveDistance;
};
static_assert(sizeof(OutlineVertex) == 32, "OutlineVertex is the 32-byte record the tessellator strides over");

class OutlineContour
{
public:
    enum Type : int32_t { kOuter = '+', kHole = '-' };

    OutlineContour() : m_Points(kMemGeometry), m_ReferencePoints(kMemGeometry), m_WorkList(kMemGeometry) {}
    // A traced contour: stores it, reduces it to its corners pushed offsetDistance outward,
    // updates the bounds and keeps the result as the reference points.
    OutlineContour(const dynamic_array<OutlineVertex>& traced, int width, int height, int32_t type, float area, float offsetDistance);

    // --- bounds: the points' extremes, clamped to [0, width] and [0, height] ---
    void UpdateBounds();
    // For outlines a user supplied instead of traced ones.
    void SetSizeAndUpdateBounds(int width, int height);

    // --- clean-up ---
    // Removes every point within 1e-4 of the segment between its neighbours (duplicates too).
    static void RemoveRedundantPoints(dynamic_array<OutlineVertex>& points);

    // --- simplification ---
    // Keeps the corners of a traced outline (refining straight stretches to about half a pixel)
    // and moves every point offsetDistance along its normal. Fewer than 3 points: unchanged.
    void InitialReduce(float offsetDistance);
    // Restarts from the reference points and simplifies towards (1 - detail) of their count
    // (detail < 0: keep the count): method 1 removes the cheapest vertices without letting the
    // outline cut into the shape or cross itself; other methods split spans top-down.
    void Simplify(int method, float detail);
    void ComputeNormal(int index);
    void ComputeConvexity(int index);
    // Sutherland-Hodgman against the bounds rectangle, borders inclusive.
    void ClipToBounds();

    dynamic_array<OutlineVertex> m_Points;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Type = kOuter;
    float m_Area = 0.0f;            // absolute traced area, square pixels
    float m_MinX = 0.0f, m_MinY = 0.0f, m_MaxX = 0.0f, m_MaxY = 0.0f;
    dynamic_array<OutlineVertex> m_ReferencePoints;  // every simplification starts from these
    dynamic_array<int32_t> m_WorkList;               // vertex indices whose costs are stale

private:
    void SimplifyByRemoval(int target);
    void SimplifyBySplitting(int target);
    void ComputeCost(int index);
    bool RemoveCheapestVertex();
    bool SegmentCrossesContour(double ax, double ay, double bx, double by) const;
};
