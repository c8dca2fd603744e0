/*
 * Turns the tiles of a chunk into one mesh. Build walks layers, chunk rows and chunk columns,
 * picks the chunks that need work, clears their old mesh and calls BuildForChunk. That reads the
 * tile ids in sort order and lets AddTile append to a ChunkGeometry, which WriteMesh then copies
 * into the engine mesh and hands to the chunk's renderer and filter. Positions, uvs and optional
 * colours and second uvs grow in step, one element per vertex, so an index means the same vertex
 * in each list.
 */
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMeshBuilder.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/TileGridMath.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

#include <cstdint>
#include <vector>

namespace Pennaro
{
using Tarnix::Collector;

namespace TileMeshParts
{
// The working lists of one chunk.
struct ChunkGeometry
{
    // One entry per vertex. Its size before a tile is added is the offset of that tile's triangle
    // indices.
    std::vector<TE::Vector3> positions;
    // Stays empty when colour data is present but the colour mode adds none; otherwise as long as
    // positions.
    std::vector<TE::Color> colours;
    std::vector<TE::Vector2> uvs;
    std::vector<TE::Vector2> secondUvs;
    // Indexed by material slot, so its length is the number of atlas materials, and slots without
    // a tile stay empty.
    std::vector<std::vector<int32_t>> trianglesBySlot;
};

// The corner colours of one tile, from its chunk's colour chunk.
struct TileCorners
{
    // The first digit is the x side and the second the y side: c10 is lower right, c01 upper left.
    TE::Color c00, c10, c01, c11;
};

// Copies a working list into a managed array. An empty list gives an array of length zero, and a
// failed allocation throws instead of returning null.
template<class T>
Tarnix::ArrayOf<T>* ToArray(const std::vector<T>& values)
{
    auto* array = Tarnix::ArrayOf<T>::New(static_cast<int32_t>(values.size()));
    if (array == nullptr)
        throw std::bad_alloc();
    for (size_t i = 0; i < values.size(); ++i)
        array->Data()[i] = values[i];
    return array;
}

// Reads one stored corner. The index counts corners, not tiles, so it must come from the grid that
// is one wider than the chunk.
TE::Color CornerAt(pnroColorChunk* chunk, int32_t index)
{
    return TE::ToColor((*chunk->colors)[index]);
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// A slot counts only while its object is live, so a tile whose prefab was destroyed is drawn as an
// ordinary sprite. A list shorter than the id means no prefab. The id must already be masked, as
// there is no test for negative values.
bool IsPrefabTile(pnroTileMapData* data, int32_t id)
{
    Tarnix::List<TE::GameObject*>* prefabs = data->tilePrefabs;
    return prefabs != nullptr && id < prefabs->Count() && IsLive((*prefabs)[id]);
}

// The vertex colour by the colour mode; false when the mode adds none.
bool VertexColour(pnroTileMapData* data, pnroSpriteEntry* entry, TE::Vector3 point, const TileCorners& corners, TE::Color& colour)
{
    switch (data->colorMode)
    {
    case pnroTileColorMode::Interpolated:
    {
        // Only the interpolated mode needs the bounds, so an entry without them raises here and
        // not in the solid mode.
        if (entry->fullBounds == nullptr)
            RaiseNullReference();
        const TE::Vector3 centre = (*entry->fullBounds)[0];
        const TE::Vector3 size = data->tileSize;
        // Fraction of the tile's width at which the vertex lies. With centre 0.5 and width 1, x =
        // 0.25 gives 0.25, while x = -0.5 gives -0.5 and is clamped to 0, so geometry hanging over
        // the edge keeps the border colour.
        const float fx = Clamp01((point.x - centre.x + size.x * 0.5f) / size.x);
        const float fy = Clamp01((point.y - centre.y + size.y * 0.5f) / size.y);
        // Blends along x on the lower and upper edges first, then between the two results along y.
        colour = TE::Color::Lerp(TE::Color::Lerp(corners.c00, corners.c10, fx), TE::Color::Lerp(corners.c01, corners.c11, fx), fy);
        return true;
    }
    case pnroTileColorMode::Solid:
        colour = corners.c00;
        return true;
    default:
        return false;
    }
}

// Appends one tile. The raw value carries the flags, and cornerIndex is the tile's lower-left
// corner in the colour grid. A null colorChunk means each vertex takes baseColour.
void AddTile(pnroTileMap* map, pnroSpriteEntry* entry, int32_t raw, TE::Vector3 tilePosition, pnroColorChunk* colorChunk, int64_t cornerIndex,
             TE::Color baseColour, ChunkGeometry& geometry)
{
    pnroTileMapData* data = map->mapData;
    const bool flipX = (raw & int32_t(pnroTileFlags::FlipX)) != 0;
    const bool flipY = (raw & int32_t(pnroTileFlags::FlipY)) != 0;
    const bool rotate90 = (raw & int32_t(pnroTileFlags::Rotate90)) != 0;
    // Taken before any vertex is pushed. For the second of two quads it is 4, so the entry's index
    // 3 becomes 7.
    const int32_t base = static_cast<int32_t>(geometry.positions.size());
    TileCorners corners{};
    if (colorChunk != nullptr)
    {
        // A row of n tiles has n + 1 corners. With 32 tiles the stride is 33, so tile (2, 3)
        // starts at 3 * 33 + 2 = 101 and uses corners 101, 102, 134 and 135.
        const int64_t stride = int64_t(map->partitionSizeX) + 1;
        corners = {CornerAt(colorChunk, TileGrid::Index(cornerIndex)), CornerAt(colorChunk, TileGrid::Index(cornerIndex + 1)),
                   CornerAt(colorChunk, TileGrid::Index(cornerIndex + stride)), CornerAt(colorChunk, TileGrid::Index(cornerIndex + stride + 1))};
    }
    const int32_t vertexCount = LengthOf(entry->vertexPositions);
    const int32_t unitUvCount = LengthOf(entry->unitUvs);
    for (int32_t j = 0; j < vertexCount; ++j)
    {
        // The flags are applied before the colour is worked out, so tints stay fixed to the map
        // cell when the sprite is mirrored or turned.
        const TE::Vector3 point = pnroTileBuildUtil::ApplyTileFlags(map, flipX, flipY, rotate90, (*entry->vertexPositions)[j]);
        TE::Color colour = baseColour;
        if (colorChunk == nullptr || VertexColour(data, entry, point, corners, colour))
            geometry.colours.push_back(colour);
        // An entry without unit uvs still pushes zeros; skipping them would shift the second uvs
        // of the tiles after it.
        if (data->generateSecondUvs)
            geometry.secondUvs.push_back(unitUvCount == 0 ? TE::Vector2{0.0f, 0.0f} : (*entry->unitUvs)[j]);
        geometry.positions.push_back(tilePosition + point);
        if (entry->vertexUvs == nullptr)
            RaiseNullReference();
        geometry.uvs.push_back((*entry->vertexUvs)[j]);
    }
    if (geometry.trianglesBySlot.empty())
        return;
    // A slot outside the material list falls back to 0, so the tile is still drawn. With no
    // materials at all the method has already returned, leaving vertices without triangles.
    int32_t slot = entry->materialSlot;
    if (slot < 0 || slot >= static_cast<int32_t>(geometry.trianglesBySlot.size()))
        slot = 0;
    std::vector<int32_t>& triangles = geometry.trianglesBySlot[size_t(slot)];
    // Exactly one mirror reverses the winding; a quarter turn does not.
    const int32_t count = LengthOf(entry->triangleIndices);
    // Mirroring on one axis turns the triangles to face away, and walking the index list backwards
    // turns them back: 0 3 1, 2 3 0 becomes 0 3 2, 1 3 0. Two mirrors cancel out.
    const bool reversed = flipX != flipY;
    for (int32_t m = 0; m < count; ++m)
    {
        const int32_t k = reversed ? count - 1 - m : m;
        // Unsigned: a stored index beyond the vertices stays an index the mesh refuses.
        triangles.push_back(static_cast<int32_t>(static_cast<uint32_t>((*entry->triangleIndices)[k]) + static_cast<uint32_t>(base)));
    }
}

// Fills the chunk's mesh, creating it only if none is live, so holders of the mesh object keep a
// valid reference across rebuilds. A chunk without a live game object still gets its mesh; only
// the renderer and filter steps are left out.
void WriteMesh(pnroTileMap* map, pnroTileChunk* chunk, pnroSpriteCollectionData* collection, const ChunkGeometry& geometry, bool recalcNormals)
{
    if (!IsLive(chunk->renderMesh))
    {
        TE::Mesh* made = pnroUtil::CreateMesh();
        made->SetHideFlags(TE::HideFlags::DontSave);
        Collector::StoreReference(&chunk->renderMesh, made);
    }
    TE::Mesh* mesh = chunk->renderMesh;
    // Removes the old triangles before the vertex list changes, since they could point past the
    // end of a shorter one.
    mesh->Clear();
    mesh->SetVertices(ToArray(geometry.positions));
    mesh->SetUV(ToArray(geometry.uvs));
    if (map->mapData->generateSecondUvs)
        mesh->SetUV2(ToArray(geometry.secondUvs));
    mesh->SetColors(ToArray(geometry.colours));

    // Packs the used slots together. With tiles in slots 0 and 2 this holds 0 and 2, so sub-mesh 1
    // draws with material 2.
    std::vector<int32_t> slots;
    for (size_t slot = 0; slot < geometry.trianglesBySlot.size(); ++slot)
        if (!geometry.trianglesBySlot[slot].empty())
            slots.push_back(static_cast<int32_t>(slot));
    TE::GameObject* object = IsLive(chunk->chunkObject) ? chunk->chunkObject : nullptr;
    if (!slots.empty())
    {
        // Built in the same order as the sub-meshes, because the renderer pairs material k with
        // sub-mesh k. A slot beyond the live materials gets null, which keeps the later ones in
        // place.
        auto* materials = Tarnix::ArrayOf<Material*>::New(static_cast<int32_t>(slots.size()));
        for (size_t k = 0; k < slots.size(); ++k)
        {
            Tarnix::ArrayOf<Material*>* live = collection->liveMaterials;
            Material* material = slots[k] < LengthOf(live) ? (*live)[slots[k]] : nullptr;
            Collector::StoreReference(&(*materials)[int32_t(k)], material);
        }
        mesh->SetSubMeshCount(static_cast<int32_t>(slots.size()));
        if (object != nullptr)
            if (TE::MeshRenderer* renderer = object->GetComponent<TE::MeshRenderer>(); IsLive(renderer))
                renderer->SetSharedMaterials(materials);
        for (size_t k = 0; k < slots.size(); ++k)
            mesh->SetTriangles(ToArray(geometry.trianglesBySlot[size_t(slots[k])]), static_cast<int32_t>(k), false);
    }
    // Runs after all sub-meshes are in, so one pass covers the whole chunk.
    mesh->RecalculateBounds();
    if (recalcNormals)
        mesh->RecalculateNormals();
    if (object != nullptr)
        if (TE::MeshFilter* filter = object->GetComponent<TE::MeshFilter>(); IsLive(filter))
            filter->SetSharedMesh(mesh);
}
} // namespace TileMeshParts

void pnroTileMeshBuilder::BuildForChunk(pnroTileMap* map, pnroTileChunk* chunk, pnroColorChunk* colorChunk, bool useColor, bool skipPrefabTiles,
                                        int32_t firstRow)
{
    using namespace TileMeshParts;
    if (map == nullptr || chunk == nullptr || map->mapData == nullptr)
        RaiseNullReference();
    pnroSpriteCollectionData* collection = map->GetActiveCollection();
    if (collection == nullptr)
        RaiseNullReference();
    pnroTileMapData* data = map->mapData;
    const int32_t entryCount = LengthOf(collection->entries);
    pnroSpriteEntry* firstUsable = collection->FirstUsableEntry();
    // The first usable entry decides for the whole chunk whether normals are computed; the other
    // entries are not asked.
    const bool recalcNormals = firstUsable != nullptr && LengthOf(firstUsable->vertexNormals) > 0;

    // Chosen before useColor is dropped below. That way a coloured layer whose chunk holds no
    // colours takes the clear colour, while a layer without colour is white.
    const TE::Color base = useColor && map->colorChannel != nullptr ? map->colorChannel->clearColor : TE::Color::GetWhite();
    // The round trip through bytes limits the base colour to the steps a byte colour can hold.
    const TE::Color baseColour = TE::ToColor(TE::ToColor32(base));
    if (colorChunk == nullptr || colorChunk->IsEmpty())
        useColor = false;
    pnroColorChunk* colours = useColor ? colorChunk : nullptr;
    const int64_t stride = int64_t(map->partitionSizeX) + 1;
    float oddShift = 0.0f, unusedY = 0.0f;
    data->GetTileOffset(oddShift, unusedY);

    ChunkGeometry geometry;
    geometry.trianglesBySlot.resize(size_t(LengthOf(collection->atlasMaterials)));
    int32_t xStart = 0, xEnd = 0, xStep = 1, yStart = 0, yEnd = 0, yStep = 1;
    pnroTileBuildUtil::GetLoopOrder(data->sortMethod, map->partitionSizeX, map->partitionSizeY, xStart, xEnd, xStep, yStart, yEnd, yStep);
    const TE::Vector3 size = data->tileSize;
    // The end is exclusive and compared with !=, so the same loop runs upwards or downwards
    // according to the sort method.
    for (int32_t y = yStart; y != yEnd; y += yStep)
    {
        // Parity comes from the row in the layer, not in the chunk: local row 1 is odd when
        // firstRow is 32 but even when it is 31.
        const bool oddRow = ((int64_t(firstRow) + y) & 1) != 0;
        for (int32_t x = xStart; x != xEnd; x += xStep)
        {
            if (chunk->tileIds == nullptr)
                RaiseNullReference();
            const int32_t raw = (*chunk->tileIds)[TileGrid::Index(x + int64_t(y) * map->partitionSizeX)];
            // Compared before masking, because the mask removes the upper bits that belong to the
            // empty value.
            if (raw == kEmptyTile)
                continue;
            const int32_t id = raw & kTileIdMask;
            if (id >= entryCount || (skipPrefabTiles && IsPrefabTile(data, id)))
                continue;
            pnroSpriteEntry* entry = (*collection->entries)[id];
            if (entry == nullptr)
                continue;
            // The shift is a fraction of a tile. Column 3 of an odd row with width 2 and shift 0.5
            // lies at 2 * 3.5 = 7. The result is relative to the chunk.
            const TE::Vector3 tilePosition{size.x * (float(x) + (oddRow ? oddShift : 0.0f)), size.y * float(y), 0.0f};
            AddTile(map, entry, raw, tilePosition, colours, y * stride + x, baseColour, geometry);
        }
    }
    WriteMesh(map, chunk, collection, geometry, recalcNormals);
}

// The dirty flags are read here and not reset. editMode draws prefab tiles as sprites too and
// overrides a layer's skip setting.
void pnroTileMeshBuilder::Build(pnroTileMap* map, bool editMode, bool force)
{
    if (map == nullptr || map->mapData == nullptr || map->layers == nullptr)
        RaiseNullReference();
    Tarnix::ArrayOf<pnroTileLayerInfo*>* settings = map->mapData->GetLayerInfos();
    const int32_t layerCount = map->mapData->NumLayers();
    pnroColorChannel* channel = map->colorChannel;
    // Bounded by both counts, as the data and the map may hold different numbers of layers.
    for (int32_t i = 0; i < layerCount && i < map->layers->Count(); ++i)
    {
        pnroTileLayer* layer = (*map->layers)[i];
        if (layer == nullptr || layer->IsEmpty())
            continue;
        pnroTileLayerInfo* setting = (*settings)[i];
        const bool useColor = channel != nullptr && !channel->IsEmpty() && setting->useColor;
        for (int32_t row = 0; row < layer->numRows; ++row)
        {
            for (int32_t column = 0; column < layer->numColumns; ++column)
            {
                pnroColorChunk* colorChunk = channel != nullptr ? channel->PeekChunk(column, row) : nullptr;
                pnroTileChunk* chunk = layer->GetChunk(column, row);
                // A changed colour chunk rebuilds the tile chunks at its place in each layer that
                // isn't empty, whether or not that layer uses colour.
                if (!force && !(colorChunk != nullptr && colorChunk->dirty) && !chunk->dirty)
                    continue;
                // Must come before the empty and skip tests: both leave the chunk without new
                // geometry, and the old tiles would otherwise stay visible.
                if (IsLive(chunk->renderMesh))
                    chunk->renderMesh->Clear();
                if (chunk->IsEmpty())
                    continue;
                if (editMode || !setting->skipMeshGeneration)
                {
                    // The row product turns the chunk row into its first tile row, which
                    // BuildForChunk needs for the parity of shifted rows.
                    BuildForChunk(map, chunk, colorChunk, useColor, !editMode, row * layer->chunkHeight);
                    if (map->mapData->useSortingLayers && IsLive(chunk->chunkObject))
                    {
                        TE::MeshRenderer* renderer = chunk->chunkObject->GetComponent<TE::MeshRenderer>();
                        if (IsLive(renderer))
                        {
                            renderer->SetSortingLayerName(setting->sortingLayerName);
                            renderer->SetSortingOrder(setting->sortingOrder);
                        }
                    }
                }
                // Also reached when the layer skips mesh generation, so the hook may receive a
                // mesh that was just cleared. Emptied chunks have already left the loop and do not
                // call it.
                if (IsLive(chunk->renderMesh))
                    map->MeshRebuiltHook(chunk->renderMesh);
            }
        }
    }
}

void RegisterTileMeshBuilder(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<pnroTileMeshBuilder>(game, "", "pnroTileMeshBuilder", RH::kStaticClass)
        .Method("Build", &pnroTileMeshBuilder::Build)
        .Method("BuildForChunk", &pnroTileMeshBuilder::BuildForChunk);
}
} // namespace Pennaro
