#pragma once
// The colliders' sprite-tiling shapes: a box or an outline authored for the sprite at its own
// size, mapped by the tiling shape generator through the sections and tiles the sprite renderer
// draws it with (sliced or tiled; the collider waits for the generator's jobs), and the merge
// of the tiled pieces into clean outlines (Clipper, at 10^7 units per world unit). Tiling values
// that are not finite or give more than 4096 tiles give no shapes. Main thread.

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

// The box [low, high] as drawn: one outline when sliced or when it covers the centre, else one
// per tile of its corners' sections; outlines narrower than detail are dropped.
void GenerateBoxTileOutlines(const SpriteTilingProperty& tiling, const Vector2f& low, const Vector2f& high, float detail, ColliderTileOutlines& out);
// The source's paths as drawn: one path per section piece and tile, cut at partial tiles.
void GenerateTiledOutline(const SpriteTilingProperty& tiling, const Polygon2D& source, float detail, Polygon2D& out);
// Union (non-zero fill), clean at 0.0005, offset +0.000005, -0.00001, +0.000005 with square
// joins, clean again. False when nothing is left (or a coordinate is beyond the range).
bool MergeTiledOutlines(const Polygon2D& pieces, Polygon2D& merged);
