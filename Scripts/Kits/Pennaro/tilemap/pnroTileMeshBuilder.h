#pragma once
// pnroTileMeshBuilder: one mesh per changed chunk. Each tile adds a copy of its sprite entry's
// geometry, turned and mirrored by its flags about the tile centre and moved to its cell (odd
// rows of isometric maps shifted by half a tile), tinted from the corner colours (interpolated
// or the lower-left corner's) when its layer uses them, with its second texture coordinates
// when the data asks, and its triangles in the sub-mesh of its material slot (one sub-mesh per
// slot in use, in slot order). Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
class pnroColorChunk;
class pnroTileChunk;
class pnroTileMap;

class pnroTileMeshBuilder : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileMeshBuilder, Tarnix::Object)
public:
    // Every chunk whose tiles or colours changed, or every chunk when forced; empty chunks get
    // an empty mesh.
    static void Build(pnroTileMap* map, bool editMode, bool force);
    // firstRow: the chunk's first tile row in the layer (for the parity of shifted rows).
    static void BuildForChunk(pnroTileMap* map, pnroTileChunk* chunk, pnroColorChunk* colorChunk, bool useColor, bool skipPrefabTiles,
                              int32_t firstRow);
};

void RegisterTileMeshBuilder(Tarnix::Image* game);
} // namespace Pennaro
