/*
 * Drives the map's builds and forwards tile reads and writes to its layers. Awake compares the
 * collection's build stamp with the stored one and, when they differ or render data is lacking,
 * reaches Build directly or through EndEditMode. Build checks sizes, syncs the layers, then hands
 * the map to the render, mesh, collider and prefab builders in turn; dirty flags are cleared and
 * the stamp is stored only at the end. Tile writes change layer storage alone and show after a
 * later Build. Build tests that the map is still live after each step that may run other scripts.
 */
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/TileGridMath.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileCollider2DBuilder.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileCollider3DBuilder.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMeshBuilder.h"

#include <string>

namespace Pennaro
{
using Tarnix::Collector;

namespace TileMapParts
{
// The platforms of the authoring editor (on a desktop system); every other value is a player.
constexpr int32_t kEditorPlatforms[] = {0, 7};

// Only Awake asks this, to choose between its player and its editor rules.
bool InEditor()
{
    const int32_t platform = TE::Application::GetPlatform();
    for (int32_t editor : kEditorPlatforms)
        if (platform == editor)
            return true;
    return false;
}

// 2-D colliders when the collection's first usable entry asks for them, else 3-D ones.
bool UsesFlatColliders(pnroSpriteCollectionData* collection)
{
    // Without a collection, or without a usable entry in it, the answer is 3-D. One entry decides
    // for the whole map, so the two kinds are never mixed in a build.
    pnroSpriteEntry* first = collection != nullptr ? collection->FirstUsableEntry() : nullptr;
    return first != nullptr && first->colliderSpace == pnroColliderSpace::Space2D;
}

// Empty when the map's own grid, its held layers' and its colour channel's stay within the kit's
// bounds, else the first refusal: all are stored sizes a build would allocate by.
std::string SizeRefusal(pnroTileMap* map)
{
    // A map with the constructor's sizes has 128 / 32 = 4 chunks each way, of 32 x 32 tiles.
    const int32_t columns = TileGrid::ChunkCount(map->width, map->partitionSizeX);
    const int32_t rows = TileGrid::ChunkCount(map->height, map->partitionSizeY);
    std::string refused = TileGrid::GridRefusal(columns, rows, map->partitionSizeX, map->partitionSizeY);
    // Layers keep their own grid and chunk sizes, which can differ from the map's, so each is
    // checked by its own numbers. The test of refused in the loop condition stops at the first
    // refusal, which a later good layer would otherwise overwrite with an empty string.
    for (int32_t i = 0; refused.empty() && map->layers != nullptr && i < map->layers->Count(); ++i)
        if (pnroTileLayer* layer = (*map->layers)[i])
            refused = TileGrid::GridRefusal(layer->numColumns, layer->numRows, layer->chunkWidth, layer->chunkHeight);
    if (pnroColorChannel* channel = map->colorChannel; refused.empty() && channel != nullptr)
        refused = TileGrid::GridRefusal(channel->numColumns, channel->numRows, channel->chunkWidth, channel->chunkHeight);
    return refused;
}
} // namespace TileMapParts

// Sets sizes that divide evenly, four chunks each way, and makes the record list. The layer list
// and the data asset are not made here, so code that can run before the first build has to accept
// a map without layers.
void pnroTileMap::Ctor()
{
    Collector::StoreReference(&authoringTag, Tarnix::String::Empty());
    width = 128;
    height = 128;
    partitionSizeX = 32;
    partitionSizeY = 32;
    Collector::StoreReference(&prefabRecords, Tarnix::List<pnroTilePrefabRecord*>::New());
}

pnroSpriteCollectionData* pnroTileMap::GetActiveCollection()
{
    // Liveness is tested rather than null, because a destroyed collection can leave a pointer that
    // is not null. The effective collection may differ from the assigned one; callers test the
    // result for null.
    return IsLive(spriteCollection) ? spriteCollection->GetEffective() : nullptr;
}

bool pnroTileMap::UsesCollection(pnroSpriteCollectionData* collection)
{
    if (!IsLive(spriteCollection))
        return false;
    // Both the assigned collection and the one it resolves to count as used, so a change to either
    // can be matched to this map.
    return collection == spriteCollection || collection == spriteCollection->GetEffective();
}

// Keeps slot i in step with collection entry i. Trimming and padding happen at the end only, so
// prefabs already assigned keep their index: 5 slots for 8 entries gain three nulls, 8 slots for 5
// entries lose the last three. No collection means no slots. The caller must have checked that
// mapData is live.
void pnroTileMap::FitPrefabSlots(pnroSpriteCollectionData* collection)
{
    const int32_t count = collection != nullptr ? LengthOf(collection->entries) : 0;
    Tarnix::List<TE::GameObject*>* slots = mapData->tilePrefabs;
    if (slots == nullptr)
    {
        slots = Tarnix::List<TE::GameObject*>::New(count);
        Collector::StoreReference(&mapData->tilePrefabs, slots);
    }
    while (slots->Count() > count)
        slots->RemoveAt(slots->Count() - 1);
    while (slots->Count() < count)
        slots->Add(nullptr);
}

// Every early return leaves the dirty flags and the stored stamp as they were, so a later build
// still sees the same work as due.
void pnroTileMap::Build(int32_t flags)
{
    if (!IsLive(mapData) || !IsLive(spriteCollection))
        return;
    // Checked before any step that allocates by these sizes. A refusal is logged, not raised, so a
    // bad stored map does not break its caller.
    if (const std::string refused = TileMapParts::SizeRefusal(this); !refused.empty())
    {
        LogError("pnroTileMap " + Utf8(GetName()) + ": " + refused + "; the map is not built");
        return;
    }
    pnroSpriteCollectionData* collection = GetActiveCollection();
    FitPrefabSlots(collection);
    // Has to come before anything that walks the layers: the loops below dereference the list
    // without testing it.
    pnroTileBuildUtil::SyncLayers(this);
    if (collection != nullptr)
        collection->ResolveMaterialSlots();
    // Only the bit of value 2 is looked at, so flags 3 forces a build and flags 1 does not. A
    // stamp that differs from the one stored by the last finished build forces it too, since
    // unchanged tiles may then need new geometry.
    const bool force = (flags & kBuildForce) != 0 || (collection != nullptr && collection->buildStamp != spriteCollectionStamp);

    // Remembers which layer objects are switched on, taken before the steps below can change that,
    // and handed to CreateRenderData. A layer without a live object has no entry.
    auto* activeStates = Tarnix::Dictionary<pnroTileLayer*, bool>::New();
    for (pnroTileLayer* layer : *layers)
        if (layer != nullptr && IsLive(layer->layerObject))
            activeStates->Set(layer, layer->layerObject->GetActiveSelf());

    // Activation, destruction and cloning reach other scripts, which may destroy the map.
    if (force)
    {
        // Runs for a forced build only; otherwise the spawned children of the chunks stay in
        // place.
        ClearSpawnedInstances();
        // After destruction the object can still be reached through this, but the build must not
        // go on with it. The same test follows each later step that may run scripts.
        if (!IsLive(this))
            return;
    }
    pnroTileBuildUtil::CreateRenderData(this, editMode, activeStates);
    if (!IsLive(this))
        return;
    pnroTileMeshBuilder::Build(this, editMode, force);
    if (!IsLive(this))
        return;
    // Edit mode ends here with meshes only, yet the dirty flags are still cleared below. Colliders
    // and prefabs for chunks painted meanwhile therefore depend on the forced build in
    // EndEditMode.
    if (!editMode)
    {
        if (TileMapParts::UsesFlatColliders(collection))
            pnroTileCollider2DBuilder::Build(this, force);
        else
            pnroTileCollider3DBuilder::Build(this, force);
        if (!IsLive(this))
            return;
        pnroTileBuildUtil::BuildPrefabs(this, force);
        if (!IsLive(this))
            return;
    }

    // Kept until the builders are done, since the flags tell them which chunks changed. Clearing
    // sooner would make a build cut short look complete.
    for (pnroTileLayer* layer : *layers)
        if (layer != nullptr)
            layer->ClearDirtyFlag();
    if (colorChannel != nullptr)
        colorChannel->ClearDirtyFlag();
    // Stored last, so a build that stopped early still finds a different stamp next time and is
    // forced again.
    if (collection != nullptr)
        spriteCollectionStamp = collection->buildStamp;
}

void pnroTileMap::EndEditMode()
{
    // Must be cleared before Build, which reads it to decide whether to make colliders and prefab
    // instances.
    editMode = false;
    SetPrefabsRootActive(true);
    // Forced because builds in edit mode cleared the dirty flags without making colliders or
    // prefabs; an unforced one would pass over those chunks.
    Build(kBuildForce);
    // Waits until after the build, because the forced build collects recorded instances under this
    // root before prefabs are built. What is still under it goes with it. The build may also have
    // destroyed it, hence the live test.
    if (IsLive(prefabsRoot))
        pnroUtil::DestroyImmediate(prefabsRoot);
    Collector::StoreReference(&prefabsRoot, nullptr);
}

// A null entry in the list gives the same result as a bad index, so callers need just one null
// test.
pnroTileLayer* pnroTileMap::LayerAt(int32_t layer)
{
    if (layers == nullptr || layer < 0 || layer >= layers->Count())
        return nullptr;
    return (*layers)[layer];
}

int32_t pnroTileMap::GetTile(int32_t x, int32_t y, int32_t layer)
{
    pnroTileLayer* found = LayerAt(layer);
    return found != nullptr ? found->GetTile(x, y) : kEmptyTile;
}

int32_t pnroTileMap::GetTileFlags(int32_t x, int32_t y, int32_t layer)
{
    pnroTileLayer* found = LayerAt(layer);
    return found != nullptr ? found->GetTileFlags(x, y) : 0;
}

// Changes the layer's storage and marks its chunk, but no mesh; the tile appears with the next
// Build. Flags already on the cell are kept.
void pnroTileMap::SetTile(int32_t x, int32_t y, int32_t layer, int32_t id)
{
    if (pnroTileLayer* found = LayerAt(layer))
        found->SetTile(x, y, id);
}

// A cell without a tile ignores flags, so set the tile first and its flags after.
void pnroTileMap::SetTileFlags(int32_t x, int32_t y, int32_t layer, int32_t flags)
{
    if (pnroTileLayer* found = LayerAt(layer))
        found->SetTileFlags(x, y, flags);
}

// Removes the flags along with the id, so a tile set here later starts unflipped.
void pnroTileMap::ClearTile(int32_t x, int32_t y, int32_t layer)
{
    if (pnroTileLayer* found = LayerAt(layer))
        found->ClearTile(x, y);
}

void pnroTileMap::DestroyMesh(TE::Mesh* mesh)
{
    pnroUtil::DestroyImmediate(mesh);
}

void pnroTileMap::MeshRebuiltHook(TE::Mesh*) {}

void pnroTileMap::SetPrefabsRootActive(bool active)
{
    if (IsLive(prefabsRoot))
        pnroUtil::SetActive(prefabsRoot, active);
}

int32_t pnroTileMap::PrefabRecordCount()
{
    // A missing list counts as 0, so a loop up to this count never reaches the exception in
    // GetPrefabRecord.
    return prefabRecords != nullptr ? prefabRecords->Count() : 0;
}

void pnroTileMap::GetPrefabRecord(int32_t index, int32_t& x, int32_t& y, int32_t& layer, TE::GameObject*& instance)
{
    if (prefabRecords == nullptr || index < 0 || index >= prefabRecords->Count())
        Tarnix::RaiseArgumentOutOfRange("index");
    pnroTilePrefabRecord* record = (*prefabRecords)[index];
    // A record slot can itself be null. The outputs are written only after both checks, so a
    // raised exception leaves the caller's variables unchanged.
    if (record == nullptr)
        RaiseNullReference();
    x = record->x;
    y = record->y;
    layer = record->layer;
    instance = record->instance;
}

void pnroTileMap::SetPrefabRecords(Tarnix::List<int32_t>* xs, Tarnix::List<int32_t>* ys, Tarnix::List<int32_t>* layerIndices,
                                   Tarnix::List<TE::GameObject*>* instances)
{
    if (xs == nullptr || ys == nullptr || layerIndices == nullptr || instances == nullptr)
        RaiseNullReference();
    // The number of instances sets the number of records. The other three lists need at least that
    // many items; extra ones are ignored.
    auto* records = Tarnix::List<pnroTilePrefabRecord*>::New(instances->Count());
    for (int32_t i = 0; i < instances->Count(); ++i)
    {
        auto* record = static_cast<pnroTilePrefabRecord*>(pnroTilePrefabRecord::StaticClass()->NewObject());
        record->x = (*xs)[i];
        record->y = (*ys)[i];
        record->layer = (*layerIndices)[i];
        // Reference fields are written through the collector throughout this file, while plain
        // numbers are assigned directly.
        Collector::StoreReference(&record->instance, (*instances)[i]);
        records->Add(record);
    }
    // The finished list is swapped in at the end, so an exception part way leaves the old records
    // whole.
    Collector::StoreReference(&prefabRecords, records);
}

void pnroTileMap::ClearSpawnedInstances()
{
    if (layers == nullptr)
        return;
    // Comes first, so that recorded instances have moved out from under the chunk objects and are
    // not among the children destroyed below.
    pnroTileBuildUtil::CollectPrefabInstances(this);
    // Children are gathered before any goes: destruction reaches other scripts.
    auto* children = Tarnix::List<TE::GameObject*>::New();
    // The list and its count are read again on each turn instead of using an iterator, since the
    // call above may have led other code to replace or shorten it.
    for (int32_t i = 0; layers != nullptr && i < layers->Count(); ++i)
    {
        pnroTileLayer* layer = (*layers)[i];
        if (layer == nullptr || layer->IsEmpty())
            continue;
        for (pnroTileChunk* chunk : *layer->channel->chunks)
        {
            if (chunk == nullptr || !IsLive(chunk->chunkObject))
                continue;
            TE::Transform* parent = chunk->chunkObject->GetTransform();
            // Only direct children are gathered, as deeper ones go with their parents. Destroying
            // inside this loop would shift the child indices and skip every second child.
            for (int32_t c = 0; c < parent->GetChildCount(); ++c)
                children->Add(parent->GetChild(c)->GetGameObject());
        }
    }
    // Stops as soon as one of the destroyed children takes the map with it.
    for (int32_t i = 0; i < children->Count() && IsLive(this); ++i)
        pnroUtil::DestroyImmediate((*children)[i]);
}

void pnroTileMap::Awake()
{
    pnroSpriteCollectionData* collection = GetActiveCollection();
    // No collection counts as up to date, since there is nothing to build from. A collection that
    // clones its materials never does, so such a map is rebuilt on waking even when the stamps
    // match.
    const bool upToDate = collection == nullptr || (collection->buildStamp == spriteCollectionStamp && !collection->cloneMaterials);
    if (!TileMapParts::InEditor())
    {
        // In a player, a map saved in edit mode leaves it at once, and the forced build inside
        // also brings the map up to date.
        if (editMode)
            return EndEditMode();
        if (!upToDate)
            return Build(kBuildForce);
    }
    else if (!TE::Application::GetIsPlaying())
    {
        // In the editor while not playing, an up-to-date map stays in edit mode, so painting can
        // go on; only stale data ends it.
        if (!upToDate)
            return EndEditMode();
    }
    else if (editMode || !upToDate)
    {
        // Playing in the editor needs colliders and prefab instances, so edit mode ends even when
        // the stamps match.
        return EndEditMode();
    }
    // Reached when none of the rules above applied. The stamp may match although the scene tree is
    // gone, and then every chunk has to be made again.
    if (IsLive(spriteCollection) && IsLive(mapData) && !IsLive(renderData))
        Build(kBuildForce);
}

void pnroTileMap::OnDestroy()
{
    // The list is tested again in the loop condition because DestroyGameData is given the map and
    // may run code that changes its layers.
    if (layers != nullptr)
        for (int32_t i = 0; layers != nullptr && i < layers->Count(); ++i)
            if (pnroTileLayer* layer = (*layers)[i])
                layer->DestroyGameData(this);
    // The tree goes last, after the layers have released their own data, because it holds the
    // chunk objects that they refer to.
    if (IsLive(renderData))
        pnroUtil::DestroyImmediate(renderData);
}

void pnroTileMap::set_spriteCollection(pnroSpriteCollectionData* value)
{
    // Builds nothing by itself. The next Build or Awake compares the new collection's stamp with
    // the stored one.
    Collector::StoreReference(&spriteCollection, value);
}

void pnroTileMap::set_layers(Tarnix::List<pnroTileLayer*>* value)
{
    Collector::StoreReference(&layers, value);
}

void pnroTileMap::set_colorChannel(pnroColorChannel* value)
{
    Collector::StoreReference(&colorChannel, value);
}

void pnroTileMap::set_prefabsRoot(TE::GameObject* value)
{
    Collector::StoreReference(&prefabsRoot, value);
}

// Registers both classes under the names by which they and their members are looked up. Each Out
// applies to the method named just before it and counts parameters from 0: GetPrefabRecord takes
// index at 0 and fills x, y, layer and instance at 1 to 4. Reordering parameters therefore means
// changing these numbers too.
void RegisterTileMap(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Only the record class is given these attributes; the map is registered with the builder's
    // defaults.
    const uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<pnroTilePrefabRecord>(game, "", "pnroTilePrefabRecord", kRecord)
        .Field("x", &pnroTilePrefabRecord::x)
        .Field("y", &pnroTilePrefabRecord::y)
        .Field("layer", &pnroTilePrefabRecord::layer)
        .Field("instance", &pnroTilePrefabRecord::instance);
    using Self = pnroTileMap;
    // Build is registered twice, and the Member casts name the signature because the bare address
    // of an overloaded method is ambiguous.
    ClassBuilder<Self>(game, "", "pnroTileMap")
        .Field("authoringTag", &Self::authoringTag)
        .Field("mapData", &Self::mapData)
        .Field("renderData", &Self::renderData)
        .Field("spriteCollection", &Self::spriteCollection)
        .Field("spriteCollectionStamp", &Self::spriteCollectionStamp)
        .Field("width", &Self::width)
        .Field("height", &Self::height)
        .Field("partitionSizeX", &Self::partitionSizeX)
        .Field("partitionSizeY", &Self::partitionSizeY)
        .Field("layers", &Self::layers)
        .Field("colorChannel", &Self::colorChannel)
        .Field("prefabsRoot", &Self::prefabsRoot)
        .Field("prefabRecords", &Self::prefabRecords)
        .Field("editMode", &Self::editMode)
        .Constructor<&Self::Ctor>()
        .Method("Build", RH::Member<Self, void(int32_t)>(&Self::Build))
        .Method("Build", RH::Member<Self, void()>(&Self::Build))
        .Method("ForceRebuild", &Self::ForceRebuild)
        .Method("EndEditMode", &Self::EndEditMode)
        .Method("UsesCollection", &Self::UsesCollection)
        .Method("GetActiveCollection", &Self::GetActiveCollection)
        .Method("GetTile", &Self::GetTile)
        .Method("GetTileFlags", &Self::GetTileFlags)
        .Method("SetTile", &Self::SetTile)
        .Method("SetTileFlags", &Self::SetTileFlags)
        .Method("ClearTile", &Self::ClearTile)
        .Method("DestroyMesh", &Self::DestroyMesh)
        .Method("MeshRebuiltHook", &Self::MeshRebuiltHook)
        .Method("SetPrefabsRootActive", &Self::SetPrefabsRootActive)
        .Method("PrefabRecordCount", &Self::PrefabRecordCount)
        .Method("GetPrefabRecord", &Self::GetPrefabRecord)
        .Out(1)
        .Out(2)
        .Out(3)
        .Out(4)
        .Method("SetPrefabRecords", &Self::SetPrefabRecords)
        .Method("ClearSpawnedInstances", &Self::ClearSpawnedInstances)
        .Method("GetTilePosition", &Self::GetTilePosition)
        .Method("GetTileFracAtPosition", &Self::GetTileFracAtPosition)
        .Out(1)
        .Out(2)
        .Method("GetTileAtPosition", &Self::GetTileAtPosition)
        .Out(1)
        .Out(2)
        .Method("GetTileIdAtPosition", &Self::GetTileIdAtPosition)
        .Method("GetTileInfoForTileId", &Self::GetTileInfoForTileId)
        .Method("GetInterpolatedColorAtPosition", &Self::GetInterpolatedColorAtPosition)
        .Method("get_spriteCollection", &Self::get_spriteCollection, RH::kAccessor)
        .Method("set_spriteCollection", &Self::set_spriteCollection, RH::kAccessor)
        .Method("get_layers", &Self::get_layers, RH::kAccessor)
        .Method("set_layers", &Self::set_layers, RH::kAccessor)
        .Method("get_colorChannel", &Self::get_colorChannel, RH::kAccessor)
        .Method("set_colorChannel", &Self::set_colorChannel, RH::kAccessor)
        .Method("get_prefabsRoot", &Self::get_prefabsRoot, RH::kAccessor)
        .Method("set_prefabsRoot", &Self::set_prefabsRoot, RH::kAccessor)
        .Method("get_prefabRecords", &Self::get_prefabRecords, RH::kAccessor)
        .Method("get_editMode", &Self::get_editMode, RH::kAccessor)
        .Method("Awake", &Self::Awake)
        .Method("OnDestroy", &Self::OnDestroy);
}
} // namespace Pennaro
