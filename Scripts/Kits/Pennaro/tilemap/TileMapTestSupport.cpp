/*
 * Builds the small scenes that tile-map tests run on and reads back what came of them. A test
 * calls NewSheet first, which fills the shared sheet and materials; NewMap then hands that sheet
 * to a new map, and SetLayers can replace the layer settings in the map's data. The readers copy
 * engine arrays into standard vectors, so a test can compare them by value.
 */
#include "Scripts/Kits/Pennaro/tilemap/TileMapTestSupport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

#include <string>

namespace PennaroTileMapTest
{
using namespace Pennaro;
using Tarnix::Collector;
using PennaroTest::Text;

namespace
{
template<class T>
Tarnix::ArrayOf<T>* Values(std::initializer_list<T> items)
{
    auto* array = Tarnix::ArrayOf<T>::New(int32_t(items.size()));
    int32_t i = 0;
    for (const T& item : items)
        (*array)[i++] = item;
    return array;
}

// A null array reads as an empty vector, so the mesh readers below need no null check of their
// own.
template<class T>
std::vector<T> Copy(Tarnix::ArrayOf<T>* array)
{
    return array != nullptr ? std::vector<T>(array->begin(), array->end()) : std::vector<T>();
}
} // namespace

void TileMapFixture::SetUp()
{
    // The sheet stays null until NewSheet runs, so a map made before that is given a null
    // collection.
    PennaroFixture::SetUp();
    materials.clear();
    sheet = nullptr;
}

// Replaces both sheet and materials, so later calls of SetEntrySlot and NewMap work on the newest
// sheet.
pnroSpriteCollectionData* TileMapFixture::NewSheet(int32_t count, int32_t materialCount)
{
    sheet = NewCollection("tiles");
    auto* atlas = Tarnix::ArrayOf<TE::Material*>::New(materialCount);
    materials.clear();
    for (int32_t m = 0; m < materialCount; ++m)
    {
        materials.push_back(NewMaterial(("tiles " + std::to_string(m)).c_str()));
        // The atlas array and the vector hold the same materials in the same order, so a slot
        // number means the same in both.
        Collector::StoreReference(&(*atlas)[m], materials.back());
    }
    Collector::StoreReference(&sheet->atlasMaterials, atlas);
    auto* entries = Tarnix::ArrayOf<pnroSpriteEntry*>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        pnroSpriteEntry* entry = pnroSpriteEntry::New();
        Collector::StoreReference(&entry->spriteName, Text(("tile" + std::to_string(i)).c_str()));
        // Corners run lower left, lower right, upper left, upper right, and the uvs below follow
        // the same order.
        Collector::StoreReference(&entry->vertexPositions, Values<TE::Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
        Collector::StoreReference(&entry->vertexUvs, Values<TE::Vector2>({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
        // Bounds are a centre and a size: a quad from 0 to 1 has its centre at 0.5 and size 1.
        Collector::StoreReference(&entry->fullBounds, Values<TE::Vector3>({{0.5f, 0.5f, 0}, {1, 1, 0}}));
        Collector::StoreReference(&entry->trimmedBounds, Values<TE::Vector3>({{0.5f, 0.5f, 0}, {1, 1, 0}}));
        Collector::StoreReference(&entry->atlasMaterial, materialCount > 0 ? materials[0] : nullptr);
        Collector::StoreReference(&(*entries)[i], entry);
    }
    Collector::StoreReference(&sheet->entries, entries);
    sheet->buildStamp = 100;
    return sheet;
}

// The slot must be below the material count given to the last NewSheet, and the entry below its
// entry count.
void TileMapFixture::SetEntrySlot(int32_t entry, int32_t slot)
{
    Collector::StoreReference(&(*sheet->entries)[entry]->atlasMaterial, materials[size_t(slot)]);
    // Slots resolved before the change could still reflect the old material, so the sheet is
    // marked as unresolved.
    sheet->materialSlotsResolved = false;
}

pnroTileMap* TileMapFixture::NewMap(const char* name)
{
    auto* map = NewWrapped(name)->AddComponent<pnroTileMap>();
    auto* data = NewAsset<pnroTileMapData>();
    data->tileSize = {1, 1, 0};
    Collector::StoreReference(&map->mapData, data);
    map->set_spriteCollection(sheet);
    return map;
}

// Settings keep the order of the hashes, and a repeated hash gets a setting of its own. Hash 7 is
// named "layer 7".
void TileMapFixture::SetLayers(pnroTileMapData* data, std::vector<int32_t> hashes)
{
    auto* infos = Tarnix::List<pnroTileLayerInfo*>::New();
    for (int32_t hash : hashes)
    {
        pnroTileLayerInfo* info = pnroTileLayerInfo::New();
        info->hash = hash;
        Collector::StoreReference(&info->name, Text(("layer " + std::to_string(hash)).c_str()));
        infos->Add(info);
    }
    Collector::StoreReference(&data->layerInfos, infos);
}

// The index is a place in the list, not a hash: after SetLayers with 7 and 3, index 1 gives the
// setting with hash 3.
pnroTileLayerInfo* TileMapFixture::LayerSetting(pnroTileMap* map, int32_t index)
{
    return (*map->mapData->layerInfos)[index];
}

// Looks in the map's own layers, not in its data's settings, so the layers must exist before this
// is called.
pnroTileChunk* TileMapFixture::Chunk(pnroTileMap* map, int32_t layer, int32_t column, int32_t row)
{
    return (*map->layers)[layer]->GetChunk(column, row);
}

TE::Vector3 TileMapFixture::LocalPosition(TE::GameObject* object)
{
    return object->GetTransform()->GetLocalPosition();
}

std::vector<TE::Vector3> TileMapFixture::Vertices(TE::Mesh* mesh)
{
    return Copy(mesh->GetVertices());
}

std::vector<int32_t> TileMapFixture::Indices(TE::Mesh* mesh, int32_t submesh)
{
    return Copy(mesh->GetIndices(submesh));
}

std::vector<TE::Color> TileMapFixture::Colours(TE::Mesh* mesh)
{
    using Attribute = TE::Rendering::VertexAttribute;
    // Four floats per vertex match the layout of TE::Color.
    return Copy(mesh->GetAllocArrayFromChannel<TE::Color>(Attribute::Color, TE::Mesh::InternalVertexChannelType::Float, 4));
}

// Counts by a search at the moment of the call, so a test can compare the numbers before and after
// a step.
int32_t TileMapFixture::LiveCount(const TypeRecord* type)
{
    dynamic_array<::Object*> found(kMemTempAlloc);
    ::Object::FindObjectsOfType(type, found);
    return int32_t(found.size());
}
} // namespace PennaroTileMapTest
