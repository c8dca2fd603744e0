#pragma once
// The pure steps of the tile colliders: points of neighbouring tiles that lie within 0.01 on
// every axis are welded into one, edges (2-D) or triangles (3-D) that two tiles share are
// dropped in pairs, and the remaining edges are chained into point paths. Edges are flat index
// pairs (start, end), triangles flat index triples. Also the box tables the gathering steps
// share. Any thread (pure).
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>
#include <vector>

namespace Pennaro
{
namespace TE = TrelmEngine;

namespace TileCollider
{
// How far apart two points may lie on each axis and still be one point.
inline constexpr float kWeldTolerance = 0.01f;

// The four sides of a box over its corners (lo.x, lo.y), (hi.x, lo.y), (hi.x, hi.y),
// (lo.x, hi.y), counter-clockwise, each side starting where the one before ends; the second
// table is the same sides clockwise, for a tile mirrored by exactly one flag (the mirror turns
// its corners clockwise, the table turns them back).
inline constexpr int32_t kBoxSides[8] = {0, 1, 1, 2, 2, 3, 3, 0};
inline constexpr int32_t kMirroredBoxSides[8] = {0, 3, 3, 2, 2, 1, 1, 0};

// The box's four side walls over its 8 corners (bit 0 of a corner index selects hi z, bit 1 hi x,
// bit 2 hi y), two triangles each, facing outward. Every wall is cut along the diagonal from its
// (lo, lo) to its (hi, hi) corner, so the walls two neighbouring boxes share are the same two
// triangles and drop. Read back to front, every triangle turns inward.
inline constexpr int32_t kBoxWalls[24] = {
    0, 1, 5, 0, 5, 4, // x lo
    2, 7, 3, 2, 6, 7, // x hi
    0, 3, 1, 0, 2, 3, // y lo
    4, 5, 7, 4, 7, 6, // y hi
};

// -1, 0 or 1: x first, then y (then z), each equal within the weld tolerance.
int32_t CompareVertices(TE::Vector2 a, TE::Vector2 b);
int32_t CompareVertices(TE::Vector3 a, TE::Vector3 b);
// The retained points in sorted order; every index in `indices` is rewritten to its point's
// retained one.
std::vector<TE::Vector2> WeldVertices(const std::vector<TE::Vector2>& points, std::vector<int32_t>& indices);
std::vector<TE::Vector3> WeldVertices(const std::vector<TE::Vector3>& points, std::vector<int32_t>& indices);
// Edges ordered by (smaller, larger index); a pair of the same two points in either direction
// goes, a third copy stays. Each kept edge keeps its own direction.
std::vector<int32_t> DropSharedEdges(const std::vector<int32_t>& edges);
// Triangles ordered by their sorted index triple; two of the same three points go together.
std::vector<int32_t> DropSharedFaces(const std::vector<int32_t>& triangles);
// Paths grown forward from the lowest untaken edge, each next edge the lowest untaken one that
// starts where the path ends; a joint on a straight line (directions within dot 0.999) is left
// out. A closed outline ends on its first point again.
std::vector<std::vector<TE::Vector2>> ChainEdges(const std::vector<TE::Vector2>& points, const std::vector<int32_t>& edges);
} // namespace TileCollider
} // namespace Pennaro
