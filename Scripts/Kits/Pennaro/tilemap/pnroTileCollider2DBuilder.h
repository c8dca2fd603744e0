#pragma once
// pnroTileCollider2DBuilder: the 2-D colliders of changed chunks. The box and mesh shapes of a
// chunk's tiles (turned and mirrored with their tiles, prefab tiles left out) are gathered as
// edges, welded, their shared sides dropped and the rest chained into paths; each path goes to
// one edge collider on the chunk object, reusing the chunk's colliders by position. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <vector>

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroTileChunk;
class pnroTileMap;

// A chunk's collider outline before welding: chunk-local points and edges as index pairs.
struct TileChunkEdges
{
    std::vector<TE::Vector2> points;
    std::vector<int32_t> edges;
};

class pnroTileCollider2DBuilder : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileCollider2DBuilder, Tarnix::Object)
public:
    // Chunks of layers that generate colliders, every chunk with tiles when forced, else the
    // dirty ones; each gets its layer's 2-D material.
    static void Build(pnroTileMap* map, bool force);
    // firstColumn, firstRow: the chunk's first tile column and row in its layer.
    static void BuildForChunk(pnroTileMap* map, pnroTileChunk* chunk, int32_t firstColumn, int32_t firstRow);
    static TileChunkEdges GatherChunkEdges(pnroTileMap* map, pnroTileChunk* chunk, int32_t firstRow);
};

void RegisterTileCollider2DBuilder(Tarnix::Image* game);
} // namespace Pennaro
