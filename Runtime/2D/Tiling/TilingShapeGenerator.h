#pragma once
// TilingShapeGenerator: collider geometry authored for a plain sprite, mapped through the
// sections and tiles a sliced or tiled sprite is drawn with (the sections of
// SpriteTiling::ComputeSections), as jobs. Geometry is in the sprite's local space, pivot at
// the origin. The caller passes an empty output and reads it only after completing the fence;
// the output is filled on a worker thread, so its label must not be a thread's own (temp).
//
// Polygons: the outline is split into per-section pieces on the calling thread (each piece runs
// along the cell borders where the outline leaves its cell), one job tiles each section and a
// completion step appends the pieces, in section order, to the output. Boxes: one job maps the
// box's two corners and writes one or a grid of four-point boxes.
// Knows nothing of physics: the colliders unite the paths and build their shapes.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class Polygon2D;
struct JobFence;

// What the sprite renderer draws: sizes in local units (pixels / pixels per unit).
struct SpriteTilingInfo
{
    Vector4f border = Vector4f(0, 0, 0, 0); // left, bottom, right, top
    Vector2f pivot = Vector2f(0, 0);        // normalised
    Vector2f spriteSize = Vector2f(0, 0);
    Vector2f drawSize = Vector2f(0, 0);
    int32_t drawMode = 0;                   // 1 sliced, 2 tiled
    bool adaptive = false;
    float adaptiveThreshold = 0.0f;
};

namespace TilingShapeGenerator
{
    // More tiles than this over all sections generate nothing.
    constexpr double kMaximumTiles = 4096;

    // The tiles the sections are drawn with, summed (a non-finite or huge value when the info
    // is unusable); the generators refuse infos above kMaximumTiles.
    double CountTiles(const SpriteTilingInfo& info);
    // False (nothing scheduled, fence untouched) for an info that is not finite, has no
    // sections or too many tiles.
    bool GeneratePolygonPaths(JobFence& fence, const SpriteTilingInfo& info, int32_t minimumPoints, const Polygon2D& outline, Polygon2D& output,
        float tolerance);
    // The box [lowerLeft, upperRight].
    bool GenerateBoxes(JobFence& fence, const SpriteTilingInfo& info, const Vector2f& lowerLeft, const Vector2f& upperRight, Polygon2D& output,
        float tolerance);
}
