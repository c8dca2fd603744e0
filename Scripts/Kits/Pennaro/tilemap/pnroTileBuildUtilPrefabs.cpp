// pnroTileBuildUtil's tile prefab steps: spawning, finding and collecting the instances that
// stand in for prefab tiles.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/TileGridMath.h"
#include "Scripts/Kits/Pennaro/tilemap/TileMapTexts.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"

#include <string>
#include <vector>

namespace Pennaro
{
using Tarnix::Collector;

namespace TilePrefabParts
{
// One pass's records and the count of instances per sprite id that numbers new clones. Held by
// the pass, not by the class: a clone's wake-up may build another map meanwhile.
struct PrefabPass
{
    PrefabRecordLists records;
    std::vector<int32_t> counts;
};

TE::GameObject* PrefabOf(pnroTileMap* map, int32_t id)
{
    Tarnix::List<TE::GameObject*>* prefabs = map->mapData->tilePrefabs;
    if (prefabs == nullptr || id < 0 || id >= prefabs->Count())
        return nullptr;
    TE::GameObject* prefab = (*prefabs)[id];
    return IsLive(prefab) ? prefab : nullptr;
}

// Whether this pass replaces the record: its cell lies in a chunk the pass rebuilds (every chunk
// when forced, else the dirty ones, also a dirty one left without tiles).
bool InRebuiltChunk(pnroTileMap* map, pnroTilePrefabRecord* record, bool force)
{
    if (force)
        return true;
    if (record == nullptr || record->layer < 0 || record->layer >= map->layers->Count())
        return false;
    pnroTileLayer* layer = (*map->layers)[record->layer];
    if (layer == nullptr || layer->chunkWidth <= 0 || layer->chunkHeight <= 0 || record->x < 0 || record->y < 0)
        return false;
    pnroTileChunk* chunk = layer->GetChunk(record->x / layer->chunkWidth, record->y / layer->chunkHeight);
    return chunk != nullptr && chunk->dirty;
}

// The clone's wake-up and parenting reach other scripts: false once the map is gone.
bool PlaceInstance(pnroTileMap* map, pnroTileChunk* chunk, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t layer, TE::GameObject* prefab,
                   int32_t id, PrefabPass& pass)
{
    const int32_t number = ++pass.counts[size_t(id)];
    TE::GameObject* instance = pnroTileBuildUtil::FindPrefabInstance(map, tx, ty, layer);
    const bool found = IsLive(instance);
    // What the prefab gives is read before cloning: the clone's wake-up may destroy the prefab.
    float oddShift = 0.0f, unusedY = 0.0f;
    map->mapData->GetTileOffset(oddShift, unusedY);
    const TE::Vector3 size = map->mapData->tileSize;
    TE::Vector3 position{size.x * (oddShift * float(ty & 1) + float(x)), size.y * float(y), 0.0f};
    pnroTileInfo* info = map->mapData->GetTileInfoForSprite(id);
    if (info != nullptr && info->addPrefabPosition)
        position = position + prefab->GetTransform()->GetPosition();
    if (!found)
    {
        const std::string name = Utf8(prefab->GetName()) + kChunkNameSeparator + std::to_string(number);
        // The untyped clone: stored data may hold another kind of object in the slot.
        TE::Object* clone = TE::Object::Instantiate(static_cast<TE::Object*>(prefab), TE::Vector3::s_Zero, TE::Quaternion::GetIdentity());
        instance = TE::SoftCast<TE::GameObject>(clone);
        // A clone that is not an object of the scene stands for nothing: it goes again.
        if (instance == nullptr)
            pnroUtil::DestroyImmediate(clone);
        if (!IsLive(map))
            return false;
        if (!IsLive(instance))
            return true;
        instance->SetName(Text(name));
    }
    pnroUtil::SetTransformParent(instance->GetTransform(), IsLive(chunk->chunkObject) ? chunk->chunkObject->GetTransform() : nullptr);
    if (!IsLive(map))
        return false;
    if (!IsLive(instance))
        return true;
    instance->GetTransform()->SetLocalPosition(position);
    pass.records.Add(tx, ty, layer, instance);
    return true;
}

// False once the map is gone.
bool BuildPrefabsForChunk(pnroTileMap* map, pnroTileChunk* chunk, int32_t firstColumn, int32_t firstRow, int32_t layer, PrefabPass& pass)
{
    for (int32_t y = 0; y < map->partitionSizeY; ++y)
        for (int32_t x = 0; x < map->partitionSizeX; ++x)
        {
            if (chunk->tileIds == nullptr)
                return true;
            const int32_t raw = (*chunk->tileIds)[TileGrid::Index(x + int64_t(y) * map->partitionSizeX)];
            if (raw == kEmptyTile)
                continue;
            const int32_t id = raw & kTileIdMask;
            TE::GameObject* prefab = size_t(id) < pass.counts.size() ? PrefabOf(map, id) : nullptr;
            if (prefab == nullptr)
                continue;
            if (!PlaceInstance(map, chunk, x, y, firstColumn + x, firstRow + y, layer, prefab, id, pass))
                return false;
        }
    return true;
}

bool IsPrefabCell(pnroTileMap* map, pnroTilePrefabRecord* record)
{
    if (record->x < 0 || record->x >= map->width || record->y < 0 || record->y >= map->height)
        return false;
    return PrefabOf(map, map->GetTile(record->x, record->y, record->layer)) != nullptr;
}
} // namespace TilePrefabParts

void PrefabRecordLists::Add(int32_t x, int32_t y, int32_t layer, TE::GameObject* instance)
{
    xs->Add(x);
    ys->Add(y);
    layers->Add(layer);
    instances->Add(instance);
}

PrefabRecordLists PrefabRecordLists::New()
{
    return {Tarnix::List<int32_t>::New(), Tarnix::List<int32_t>::New(), Tarnix::List<int32_t>::New(), Tarnix::List<TE::GameObject*>::New()};
}

void pnroTileBuildUtil::BuildPrefabs(pnroTileMap* map, bool force)
{
    using namespace TilePrefabParts;
    if (map == nullptr || map->mapData == nullptr || map->layers == nullptr)
        RaiseNullReference();
    PrefabPass pass{PrefabRecordLists::New(), {}};
    pass.counts.assign(size_t(map->mapData->tilePrefabs != nullptr ? map->mapData->tilePrefabs->Count() : 0), 0);
    // A build that rebuilds some chunks keeps what it knows of the others, so that a later build
    // of those finds their instances instead of cloning them again.
    for (int32_t j = 0; map->prefabRecords != nullptr && j < map->prefabRecords->Count(); ++j)
        if (pnroTilePrefabRecord* record = (*map->prefabRecords)[j]; record != nullptr && !InRebuiltChunk(map, record, force))
            pass.records.Add(record->x, record->y, record->layer, record->instance);

    Tarnix::ArrayOf<pnroTileLayerInfo*>* settings = map->mapData->GetLayerInfos();
    for (int32_t i = 0; i < map->layers->Count() && i < int32_t(settings->GetLength()); ++i)
    {
        pnroTileLayer* layer = (*map->layers)[i];
        pnroTileLayerInfo* setting = (*settings)[i];
        if (layer == nullptr || layer->IsEmpty() || setting == nullptr || setting->skipMeshGeneration)
            continue;
        for (int32_t row = 0; row < layer->numRows; ++row)
            for (int32_t column = 0; column < layer->numColumns; ++column)
            {
                pnroTileChunk* chunk = layer->GetChunk(column, row);
                if (chunk->IsEmpty() || !(force || chunk->dirty))
                    continue;
                if (!BuildPrefabsForChunk(map, chunk, column * layer->chunkWidth, row * layer->chunkHeight, i, pass))
                    return;
            }
    }
    map->SetPrefabRecords(pass.records.xs, pass.records.ys, pass.records.layers, pass.records.instances);
}

TE::GameObject* pnroTileBuildUtil::FindPrefabInstance(pnroTileMap* map, int32_t x, int32_t y, int32_t layer)
{
    Tarnix::List<pnroTilePrefabRecord*>* records = map->prefabRecords;
    for (int32_t j = 0; records != nullptr && j < records->Count(); ++j)
    {
        pnroTilePrefabRecord* record = (*records)[j];
        if (record != nullptr && record->x == x && record->y == y && record->layer == layer)
            return record->instance;
    }
    return nullptr;
}

void pnroTileBuildUtil::CollectPrefabInstances(pnroTileMap* map)
{
    using namespace TilePrefabParts;
    if (!IsLive(map->renderData) || map->layers == nullptr)
        return;
    if (!IsLive(map->prefabsRoot))
    {
        map->set_prefabsRoot(pnroUtil::CreateGameObject(Text(kPrefabsRootName)));
        TE::Transform* root = map->prefabsRoot->GetTransform();
        root->SetParent(map->renderData->GetTransform());
        root->SetLocalPosition(TE::Vector3::s_Zero);
        root->SetLocalRotation(TE::Quaternion::GetIdentity());
        root->SetLocalScale(TE::Vector3::s_One);
    }
    Tarnix::List<pnroTilePrefabRecord*>* records = map->prefabRecords;
    const int32_t count = records != nullptr ? records->Count() : 0;
    std::vector<bool> keep(size_t(count), false);
    for (pnroTileLayer* layer : *map->layers)
    {
        if (layer == nullptr || layer->IsEmpty())
            continue;
        for (pnroTileChunk* chunk : *layer->channel->chunks)
        {
            if (chunk == nullptr || !IsLive(chunk->chunkObject))
                continue;
            TE::Transform* parent = chunk->chunkObject->GetTransform();
            for (int32_t c = 0; c < parent->GetChildCount(); ++c)
            {
                TE::GameObject* child = parent->GetChild(c)->GetGameObject();
                for (int32_t j = 0; j < count; ++j)
                    if ((*records)[j] != nullptr && (*records)[j]->instance == child)
                    {
                        keep[size_t(j)] = true;
                        break;
                    }
            }
        }
    }
    PrefabRecordLists kept = PrefabRecordLists::New();
    for (int32_t j = 0; j < count; ++j)
    {
        pnroTilePrefabRecord* record = (*records)[j];
        if (record == nullptr || !(keep[size_t(j)] || IsPrefabCell(map, record)))
            continue;
        kept.Add(record->x, record->y, record->layer, record->instance);
    }
    map->SetPrefabRecords(kept.xs, kept.ys, kept.layers, kept.instances);
    // Reparenting reaches other scripts; the records are already set.
    for (int32_t j = 0; j < kept.instances->Count(); ++j)
    {
        if (!IsLive(map) || !IsLive(map->prefabsRoot))
            return;
        if (TE::GameObject* instance = (*kept.instances)[j]; IsLive(instance))
            pnroUtil::SetTransformParent(instance->GetTransform(), map->prefabsRoot->GetTransform());
    }
}
} // namespace Pennaro
