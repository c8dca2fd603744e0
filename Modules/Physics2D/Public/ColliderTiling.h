#pragma once
// The colliders' sprite-tiling shapes: how a box or an outline drawn at the sprite's own size
// follows the sprite renderer when it draws the sprite sliced or tiled, and the merge of the
// tiled pieces into clean outlines (Clipper, at 10^7 units per world unit).
//
// Sliced: the sprite's borders keep their size and the middle stretches to the drawn size (the
// borders shrink in proportion when the drawn size is smaller than both together). Tiled: the
// sprite is repeated at its own size from the drawn rectangle's lower-left corner, the last row
// and column cut at its edge; the borders and adaptive tiling are not taken into account.
// Tiling values that are not finite, tiles smaller than the detail or more than 4096 tiles give
// no shapes. Main thread.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Polygon2D;
struct SpriteTilingProperty;

struct ColliderTileOutline
{
    Vector2f corners[4]; // counter-clockwise from the lower-left
};
typedef dynamic_array<ColliderTileOutline> ColliderTileOutlines;

// The detail the colliders pass: tiles and pieces below it are dropped.
constexpr float kTilingDetail = 0.0025f;
// Coordinates beyond this give no tiled shape (Clipper's integer range at 10^7 units).
constexpr float kLargestTiledCoordinate = 1e6f;

// The box [low, high] as drawn: one outline when sliced, one per tile it touches when tiled.
void GenerateBoxTileOutlines(const SpriteTilingProperty& tiling, const Vector2f& low, const Vector2f& high, float detail, ColliderTileOutlines& out);
// The source's paths as drawn: stretched when sliced, repeated and cut per tile when tiled.
void GenerateTiledOutline(const SpriteTilingProperty& tiling, const Polygon2D& source, float detail, Polygon2D& out);
// Union (non-zero fill), clean at 0.0005, offset +0.000005, -0.00001, +0.000005 with square
// joins, clean again. False when nothing is left (or a coordinate is beyond the range).
bool MergeTiledOutlines(const Polygon2D& pieces, Polygon2D& merged);
