/*
 * Matches a tile map's layers to its layer settings and builds the objects that show them: a
 * render-data root, an object for each layer that holds tiles, and chunk objects below those.
 * SyncLayers has to come before CreateRenderData, which raises when the map has no layers and
 * pairs layers with settings by index. The results are kept on the map, its layers and its chunks,
 * so a later build reuses what is still live. Destroying or activating objects can run callbacks
 * that take the map away, so the build checks it after such steps and stops. The remaining
 * functions are small helpers for walk order, positions, tile turns and names.
 */
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/TileMapTexts.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"

#include <string>
#include <vector>

namespace Pennaro
{
using Tarnix::Collector;
using LayerList = Tarnix::List<pnroTileLayer*>;

namespace TileBuildParts
{
// Chunk depths step by this much in loop order.
constexpr float kChunkDepthStep = 0.000001f;

// Null entries are passed over and count as empty.
int32_t CountNonEmpty(LayerList* layers)
{
    int32_t count = 0;
    for (pnroTileLayer* layer : *layers)
        if (layer != nullptr && !layer->IsEmpty())
            ++count;
    return count;
}

// Null when the root is gone, which a callback during the build can bring about.
TE::Transform* RootTransform(pnroTileMap* map)
{
    return IsLive(map->renderData) ? map->renderData->GetTransform() : nullptr;
}

// Everything is set relative to the parent, so the parent has to be assigned first. Rotation and
// scale are reset on each build, which undoes any change made to a reused object.
void PlaceAtHome(TE::GameObject* object, TE::Vector3 localPosition, int32_t objectLayer)
{
    TE::Transform* transform = object->GetTransform();
    transform->SetLocalPosition(localPosition);
    transform->SetLocalRotation(TE::Quaternion::GetIdentity());
    transform->SetLocalScale(TE::Vector3::s_One);
    object->SetLayer(objectLayer);
}

// The chunk's object under the layer object, with its filter, renderer and mesh (the chunk's
// mesh kept when it still has one).
void CreateChunkObject(pnroTileChunk* chunk, TE::GameObject* layerObject, int32_t column, int32_t row)
{
    TE::GameObject* object = pnroUtil::CreateGameObject(pnroTileBuildUtil::ChunkName(column, row));
    Collector::StoreReference(&chunk->chunkObject, object);
    pnroUtil::SetTransformParent(object->GetTransform(), layerObject->GetTransform());
    TE::MeshFilter* filter = pnroUtil::AddComponent<TE::MeshFilter>(object);
    pnroUtil::AddComponent<TE::MeshRenderer>(object);
    // The mesh can outlive the chunk's object; keeping it avoids leaving an ownerless mesh behind
    // on every rebuild.
    if (!IsLive(chunk->renderMesh))
    {
        TE::Mesh* mesh = pnroUtil::CreateMesh();
        // Keeps the generated mesh from being saved with the scene.
        mesh->SetHideFlags(TE::HideFlags::DontSave);
        Collector::StoreReference(&chunk->renderMesh, mesh);
    }
    if (IsLive(filter))
        filter->SetMesh(chunk->renderMesh);
}

// Returns false once the map is gone (a destroyed object's callbacks may take it).
bool BuildLayerChunks(pnroTileMap* map, pnroTileLayer* layer, pnroTileLayerInfo* setting, bool editMode)
{
    int32_t xStart = 0, xEnd = 0, xStep = 1, yStart = 0, yEnd = 0, yStep = 1;
    pnroTileBuildUtil::GetLoopOrder(map->mapData->sortMethod, layer->numColumns, layer->numRows, xStart, xEnd, xStep, yStart, yEnd, yStep);
    float chunkZ = 0.0f;
    for (int32_t y = yStart; y != yEnd; y += yStep)
    {
        for (int32_t x = xStart; x != xEnd; x += xStep)
        {
            pnroTileChunk* chunk = layer->GetChunk(x, y);
            // An empty layer makes all its chunks empty. Outside edit mode such chunks lose their
            // game data; in edit mode an empty chunk still gets an object, provided the layer has
            // a live one.
            const bool empty = layer->IsEmpty() || chunk->IsEmpty();
            if (empty && !editMode)
            {
                if (chunk->HasGameData())
                {
                    chunk->DestroyGameData(map);
                    if (!IsLive(map))
                        return false;
                }
            }
            else if (!IsLive(chunk->chunkObject) && IsLive(layer->layerObject))
            {
                CreateChunkObject(chunk, layer->layerObject, x, y);
            }
            if (IsLive(chunk->chunkObject))
            {
                // Chunk coordinates become tile coordinates first: column 2 with 32 tiles per
                // chunk starts at tile 64, which at a tile width of 0.5 lies at x = 32.
                TE::Vector3 position = pnroTileBuildUtil::TileOrigin(map, x * map->partitionSizeX, y * map->partitionSizeY);
                position.z = chunkZ;
                PlaceAtHome(chunk->chunkObject, position, setting->objectLayer);
                if (editMode)
                {
                    chunk->DestroyColliderData(map);
                    if (!IsLive(map))
                        return false;
                }
            }
            // Stepped for every chunk, with or without an object, so a chunk's depth depends only
            // on its place in the walk. With 3 columns and 2 rows the last chunk lies at about
            // -0.000005, and filling or clearing another chunk doesn't move it.
            chunkZ -= kChunkDepthStep;
        }
    }
    return true;
}
} // namespace TileBuildParts

// Rebuilds the layer list in the order of the settings, matching old layers by hash. With old
// hashes 5 and 7 and settings 7 and 9, the old 7 moves to the front, 9 is new and 5 is dropped.
// Answers whether the number of non-empty layers changed, and true when the map had no list yet.
bool pnroTileBuildUtil::SyncLayers(pnroTileMap* map)
{
    if (map == nullptr || map->mapData == nullptr)
        RaiseNullReference();
    const int32_t count = map->mapData->NumLayers();
    Tarnix::ArrayOf<pnroTileLayerInfo*>* settings = map->mapData->GetLayerInfos();
    auto* made = LayerList::New(count);
    bool changed = true;
    if (LayerList* old = map->layers)
    {
        std::vector<bool> claimed(size_t(old->Count()), false);
        for (int32_t i = 0; i < count; ++i)
        {
            // A missing setting counts as hash 0 and still gets a layer, which keeps list and
            // settings aligned by index.
            const int32_t hash = (*settings)[i] != nullptr ? (*settings)[i]->hash : 0;
            pnroTileLayer* reused = nullptr;
            // Each old layer serves one setting: two settings of one hash must not share tiles.
            for (int32_t j = 0; j < old->Count() && reused == nullptr; ++j)
                if (!claimed[size_t(j)] && (*old)[j] != nullptr && (*old)[j]->hash == hash)
                {
                    claimed[size_t(j)] = true;
                    reused = (*old)[j];
                }
            made->Add(reused != nullptr ? reused : pnroTileLayer::New(hash, map->width, map->height, map->partitionSizeX, map->partitionSizeY));
        }
        // Counted before the dropped layers are destroyed below, while both lists are still whole.
        // Only the numbers are compared, so a mere change of order answers false.
        changed = TileBuildParts::CountNonEmpty(made) != TileBuildParts::CountNonEmpty(old);
        map->set_layers(made);
        // A dropped layer's objects and meshes would otherwise outlive it.
        for (int32_t j = 0; j < old->Count(); ++j)
        {
            pnroTileLayer* dropped = (*old)[j];
            if (claimed[size_t(j)] || dropped == nullptr)
                continue;
            // The chunks' data goes first, while the layer's object still exists; then the object
            // itself, and last the reference to it.
            dropped->DestroyGameData(map);
            pnroUtil::DestroyImmediate(dropped->layerObject);
            Collector::StoreReference(&dropped->layerObject, nullptr);
        }
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t hash = (*settings)[i] != nullptr ? (*settings)[i]->hash : 0;
            made->Add(pnroTileLayer::New(hash, map->width, map->height, map->partitionSizeX, map->partitionSizeY));
        }
        map->set_layers(made);
    }
    // An existing channel is kept, so syncing the layers doesn't discard its colours.
    if (map->colorChannel == nullptr)
        map->set_colorChannel(pnroColorChannel::New(map->width, map->height, map->partitionSizeX, map->partitionSizeY));
    return changed;
}

// Can be run again on a built map: live objects are kept and placed anew, missing ones made, and
// those of empty layers destroyed. activeStates may be null and is ignored in edit mode.
void pnroTileBuildUtil::CreateRenderData(pnroTileMap* map, bool editMode, LayerActiveStates* activeStates)
{
    if (map == nullptr || map->mapData == nullptr || map->layers == nullptr)
        RaiseNullReference();
    if (!IsLive(map->renderData))
    {
        std::string name = Utf8(map->GetGameObject()->GetName()) + kRenderDataSuffix;
        Collector::StoreReference(&map->renderData, pnroUtil::CreateGameObject(Text(name)));
    }
    // Set on every build, so the root follows a map that has moved since the last one.
    map->renderData->GetTransform()->SetPosition(map->GetTransform()->GetPosition());

    Tarnix::ArrayOf<pnroTileLayerInfo*>* settings = map->mapData->GetLayerInfos();
    float sum = 0.0f;
    for (int32_t i = 0; i < map->layers->Count() && i < int32_t(settings->GetLength()); ++i)
    {
        pnroTileLayer* layer = (*map->layers)[i];
        pnroTileLayerInfo* setting = (*settings)[i];
        if (layer == nullptr || setting == nullptr)
            RaiseNullReference();
        // The object is removed, but the chunk walk at the end of the loop still runs for this
        // layer so that its chunks' leftover data is cleared too.
        if (layer->IsEmpty())
        {
            if (IsLive(layer->layerObject))
            {
                pnroUtil::DestroyImmediate(layer->layerObject);
                Collector::StoreReference(&layer->layerObject, nullptr);
                if (!IsLive(map))
                    return;
            }
        }
        else if (!IsLive(layer->layerObject))
        {
            TE::GameObject* object = pnroUtil::CreateGameObject(Tarnix::String::Empty());
            Collector::StoreReference(&layer->layerObject, object);
            pnroUtil::SetTransformParent(object->GetTransform(), TileBuildParts::RootTransform(map));
        }
        // The first layer's own z is left out, and empty layers still add theirs, so the layers
        // behind or in front keep their depth when one is emptied.
        if (i > 0)
            sum -= setting->z;
        if (IsLive(layer->layerObject))
        {
            // Only a layer found in activeStates is changed, and only when its state differs,
            // which avoids needless activation callbacks.
            bool wasActive = true;
            if (!editMode && activeStates != nullptr && activeStates->TryGetValue(layer, wasActive) &&
                layer->layerObject->GetActiveSelf() != wasActive)
            {
                layer->layerObject->SetActive(wasActive);
                if (!IsLive(map))
                    return;
            }
        }
        // Asked again because the activation above can run callbacks that destroy the layer's
        // object.
        if (IsLive(layer->layerObject))
        {
            layer->layerObject->SetName(setting->name);
            // With z settings of 5, 2 and 3, fixed depths give -5, -2 and -3, while summed depths
            // give 0, -2 and -5.
            const float z = map->mapData->layersFixedZ ? -setting->z : sum;
            TileBuildParts::PlaceAtHome(layer->layerObject, TE::Vector3{0.0f, 0.0f, z}, setting->objectLayer);
        }
        if (!TileBuildParts::BuildLayerChunks(map, layer, setting, editMode))
            return;
    }
}

// The ends are exclusive and meant for a != test, so they work in both directions: 3 columns from
// the right give start 2, end -1 and step -1, visiting 2, 1, 0.
void pnroTileBuildUtil::GetLoopOrder(pnroTileSortMethod sortMethod, int32_t numColumns, int32_t numRows, int32_t& xStart,
                                     int32_t& xEnd, int32_t& xStep, int32_t& yStart, int32_t& yEnd, int32_t& yStep)
{
    const int32_t method = static_cast<int32_t>(sortMethod);
    // An unknown method is logged but not refused: it matches no case below and walks left to
    // right, bottom up.
    if (method < 0 || method > 3)
        LogError(kUnknownSortMethodError);
    const bool rightToLeft = method == int32_t(pnroTileSortMethod::BottomRight) || method == int32_t(pnroTileSortMethod::TopRight);
    const bool topDown = method == int32_t(pnroTileSortMethod::TopLeft) || method == int32_t(pnroTileSortMethod::TopRight);
    xStart = rightToLeft ? numColumns - 1 : 0;
    xEnd = rightToLeft ? -1 : numColumns;
    xStep = rightToLeft ? -1 : 1;
    yStart = topDown ? numRows - 1 : 0;
    yEnd = topDown ? -1 : numRows;
    yStep = topDown ? -1 : 1;
    // An empty range (no columns or rows) starts at its end, so every walk stops at once.
    if (numColumns <= 0)
        xStart = xEnd;
    // Negative counts depend on this too. With -2 rows walked bottom up, y would start at 0 and
    // step away from its end at -2.
    if (numRows <= 0)
        yStart = yEnd;
}

// Takes tile coordinates, not chunk coordinates, and leaves out the map data's tileOrigin. Tile
// (2, 3) of size 0.5 x 0.25 gives (1, 0.75, 0).
TE::Vector3 pnroTileBuildUtil::TileOrigin(pnroTileMap* map, int32_t x, int32_t y)
{
    const TE::Vector3 size = map->mapData->tileSize;
    return TE::Vector3{size.x * float(x), size.y * float(y), 0.0f};
}

TE::Vector3 pnroTileBuildUtil::ApplyTileFlags(pnroTileMap* map, bool flipX, bool flipY, bool rotate90, TE::Vector3 point)
{
    const TE::Vector2 turned = ApplyTileFlags(map, flipX, flipY, rotate90, TE::Vector2{point.x, point.y});
    return TE::Vector3{turned.x, turned.y, point.z};
}

// Works on the offset from the tile's centre, turning clockwise first and flipping after; the
// order matters. For a 2 x 2 tile at the origin, (2, 1) has offset (1, 0), turns to (0, -1) and
// with flipY ends at (1, 2). Flipping first would end at (1, 0).
TE::Vector2 pnroTileBuildUtil::ApplyTileFlags(pnroTileMap* map, bool flipX, bool flipY, bool rotate90, TE::Vector2 point)
{
    const pnroTileMapData* data = map->mapData;
    const float cx = data->tileOrigin.x + data->tileSize.x * 0.5f;
    const float cy = data->tileOrigin.y + data->tileSize.y * 0.5f;
    float dx = point.x - cx;
    float dy = point.y - cy;
    if (rotate90)
    {
        const float turnedX = dy;
        dy = -dx;
        dx = turnedX;
    }
    if (flipX)
        dx = -dx;
    if (flipY)
        dy = -dy;
    return TE::Vector2{cx + dx, cy + dy};
}

// The row is written before the column, the reverse of the parameters: column 2, row 5 puts 5
// ahead of 2.
Tarnix::String* pnroTileBuildUtil::ChunkName(int32_t column, int32_t row)
{
    return Text(std::string(kChunkNamePrefix) + std::to_string(row) + kChunkNameSeparator + std::to_string(column));
}

void RegisterTileBuildUtil(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroTileBuildUtil;
    // Out takes parameter positions counted from 0: after the method and the two counts, 3 to 8
    // are the six reference results of GetLoopOrder. The two ApplyTileFlags overloads need their
    // full signatures spelled out, since the bare name would be ambiguous.
    ClassBuilder<Self>(game, "", "pnroTileBuildUtil", RH::kStaticClass)
        .Method("SyncLayers", &Self::SyncLayers)
        .Method("CreateRenderData", &Self::CreateRenderData)
        .Method("GetLoopOrder", &Self::GetLoopOrder)
        .Out(3)
        .Out(4)
        .Out(5)
        .Out(6)
        .Out(7)
        .Out(8)
        .Method("TileOrigin", &Self::TileOrigin)
        .Method("ApplyTileFlags", RH::Static<TE::Vector3(pnroTileMap*, bool, bool, bool, TE::Vector3)>(&Self::ApplyTileFlags))
        .Method("ApplyTileFlags", RH::Static<TE::Vector2(pnroTileMap*, bool, bool, bool, TE::Vector2)>(&Self::ApplyTileFlags))
        .Method("ChunkName", &Self::ChunkName)
        .Method("BuildPrefabs", &Self::BuildPrefabs)
        .Method("FindPrefabInstance", &Self::FindPrefabInstance)
        .Method("CollectPrefabInstances", &Self::CollectPrefabInstances);
}
} // namespace Pennaro
