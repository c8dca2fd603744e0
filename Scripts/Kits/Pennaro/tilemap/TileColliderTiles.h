#pragma once
// The tiles of a chunk that the collider builders gather, in row-major order (independent of
// the map's sort method): every cell holding an id of the collection whose slot has no prefab
// (a prefab tile stands in with its own colliders), with its flags and its chunk-local place.
// Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"

#include <functional>
#include <vector>

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroSpriteEntry;
class pnroTileChunk;
class pnroTileLayerInfo;
class pnroTileMap;

struct ColliderTile
{
    pnroSpriteEntry* entry;
    bool flipX;
    bool flipY;
    bool rotate90;
    // Exactly one mirror: the shape's outline turns the other way.
    bool mirrored;
    // The cell's lower-left corner in the chunk, odd rows of isometric maps shifted; z 0.
    TE::Vector3 position;
};

// firstRow: the chunk's first tile row in its layer, for the parity of shifted rows.
std::vector<ColliderTile> ColliderTilesOf(pnroTileMap* map, pnroTileChunk* chunk, int32_t firstRow);

// Visits the chunks with tiles of the layers that generate colliders (every one when forced,
// else the dirty ones) with the layer's settings and the chunk's first tile column and row.
// The walk ends when a visit destroys the map.
using ColliderChunkVisit = std::function<void(pnroTileChunk* chunk, pnroTileLayerInfo* setting, int32_t firstColumn, int32_t firstRow)>;
void ForEachColliderChunk(pnroTileMap* map, bool force, const ColliderChunkVisit& visit);
} // namespace Pennaro
