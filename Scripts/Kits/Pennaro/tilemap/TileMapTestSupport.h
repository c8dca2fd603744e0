#pragma once
// The tile-map tests' fixture: a sprite collection of unit quads centred in unit tiles (entry i
// named "tile<i>", drawn with material slot 0 unless a test moves it), a map data asset of unit
// tiles, and tile maps over them; readers of what a build made (the render-data tree, the chunk
// meshes) and a count of live engine objects of a native type.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"

#include <vector>

struct TypeRecord;

namespace TrelmEngine
{
class Mesh;
}

namespace Pennaro
{
class pnroSpriteEntry;
class pnroTileChunk;
class pnroTileMap;
class pnroTileMapData;
class pnroTileLayerInfo;
} // namespace Pennaro

namespace PennaroTileMapTest
{
namespace TE = TrelmEngine;

class TileMapFixture : public PennaroTest::PennaroFixture
{
protected:
    void SetUp() override;

    // A collection of `count` quad entries over `materialCount` materials.
    Pennaro::pnroSpriteCollectionData* NewSheet(int32_t count, int32_t materialCount = 1);
    // Entry i of the sheet draws with that material.
    void SetEntrySlot(int32_t entry, int32_t slot);
    // An active map over the sheet and a new data asset of unit tiles.
    Pennaro::pnroTileMap* NewMap(const char* name);
    // Layer settings of these hashes (z 0.1 each) in place of the data's.
    void SetLayers(Pennaro::pnroTileMapData* data, std::vector<int32_t> hashes);
    Pennaro::pnroTileLayerInfo* LayerSetting(Pennaro::pnroTileMap* map, int32_t index);
    Pennaro::pnroTileChunk* Chunk(Pennaro::pnroTileMap* map, int32_t layer, int32_t column, int32_t row);
    TE::Vector3 LocalPosition(TE::GameObject* object);
    std::vector<TE::Vector3> Vertices(TE::Mesh* mesh);
    std::vector<int32_t> Indices(TE::Mesh* mesh, int32_t submesh);
    std::vector<TE::Color> Colours(TE::Mesh* mesh);
    // The engine objects of the native type alive now.
    static int32_t LiveCount(const TypeRecord* type);

    Pennaro::pnroSpriteCollectionData* sheet = nullptr;
    std::vector<TE::Material*> materials;
};
} // namespace PennaroTileMapTest
