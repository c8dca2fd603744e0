#pragma once
// pnroTileCollider3DBuilder: the 3-D collider of changed chunks. The box walls and collider
// meshes of a chunk's tiles (turned and mirrored with their tiles, prefab tiles left out) are
// gathered as triangles, welded and their shared faces dropped; the rest becomes a new collider
// mesh on the chunk object's one mesh collider. 3-D physics is reached through the sprite
// collider calls: without them no chunk gets a 3-D collider. Main thread.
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

// A chunk's collider surface before welding: chunk-local vertices and index triples.
struct TileChunkFaces
{
    std::vector<TE::Vector3> vertices;
    std::vector<int32_t> triangles;
};

class pnroTileCollider3DBuilder : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileCollider3DBuilder, Tarnix::Object)
public:
    // Chunks of layers that generate colliders, every chunk with tiles when forced, else the
    // dirty ones; each collider gets its layer's physic material.
    static void Build(pnroTileMap* map, bool force);
    static void BuildForChunk(pnroTileMap* map, pnroTileChunk* chunk, int32_t firstColumn, int32_t firstRow);
    static TileChunkFaces GatherChunkFaces(pnroTileMap* map, pnroTileChunk* chunk, int32_t firstRow);
};

void RegisterTileCollider3DBuilder(Tarnix::Image* game);
} // namespace Pennaro
