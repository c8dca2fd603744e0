#pragma once
// pnroTileMap: the component that turns layers of sprite ids into scene geometry. It owns the
// run-time tile layers (kept in step with its data asset's layer settings by hash), one colour
// channel for all layers, and a render-data tree of one object per layer and per chunk, each
// chunk object with its own mesh. Nothing runs per frame: a build runs when the map wakes with
// its data out of date and when code asks for one, and rebuilds only chunks whose tiles or
// colours changed unless every chunk is asked for (or the collection was rebuilt since).
// Outside edit mode a build also makes the chunks' colliders (2-D or 3-D by the collection) and
// the instances of prefab tiles. Authoring tools set edit mode while painting: builds then make
// meshes only. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Mesh;
struct Color;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroColorChannel;
class pnroSpriteCollectionData;
class pnroTileInfo;
class pnroTileLayer;
class pnroTileMapData;

// Build flag bits; only BuildForce is read.
inline constexpr int32_t kBuildForce = 2;

// A spawned tile prefab instance and the cell it stands on.
class pnroTilePrefabRecord : public Tarnix::Object
{
    TARNIX_CLASS(pnroTilePrefabRecord, Tarnix::Object)
public:
    int32_t x;
    int32_t y;
    int32_t layer;
    TE::GameObject* instance;
};

class pnroTileMap : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroTileMap, TE::MonoBehaviour)
public:
    void Ctor();

    void Build(int32_t flags);
    void Build() { Build(0); }
    void ForceRebuild() { Build(kBuildForce); }
    // Leaves edit mode with a full rebuild.
    void EndEditMode();
    bool UsesCollection(pnroSpriteCollectionData* collection);
    // The effective collection of spriteCollection, or null.
    pnroSpriteCollectionData* GetActiveCollection();

    // Forwarded to the layer; a layer index outside the list (or no list yet) reads -1 and 0 and
    // writes nothing.
    int32_t GetTile(int32_t x, int32_t y, int32_t layer);
    int32_t GetTileFlags(int32_t x, int32_t y, int32_t layer);
    void SetTile(int32_t x, int32_t y, int32_t layer, int32_t id);
    void SetTileFlags(int32_t x, int32_t y, int32_t layer, int32_t flags);
    void ClearTile(int32_t x, int32_t y, int32_t layer);

    // The mesh disposal hook of the chunks.
    void DestroyMesh(TE::Mesh* mesh);
    // Called for every chunk mesh the mesh builder visited; does nothing.
    void MeshRebuiltHook(TE::Mesh* mesh);
    void SetPrefabsRootActive(bool active);

    int32_t PrefabRecordCount();
    // Raises ArgumentOutOfRangeException for an index outside the records.
    void GetPrefabRecord(int32_t index, int32_t& x, int32_t& y, int32_t& layer, TE::GameObject*& instance);
    // One record per instance, position i of each list.
    void SetPrefabRecords(Tarnix::List<int32_t>* xs, Tarnix::List<int32_t>* ys, Tarnix::List<int32_t>* layerIndices,
                          Tarnix::List<TE::GameObject*>* instances);
    // Recorded instances go under the prefabs root; every other child of every chunk object is
    // destroyed.
    void ClearSpawnedInstances();

    // Point queries in the map object's space with the data's tile size and origin. Isometric
    // maps pick the diamond under the point from a cell and its diagonal neighbours.
    // The world position of the tile's lower-left corner.
    TE::Vector3 GetTilePosition(int32_t x, int32_t y);
    // Fractional tile coordinates (isometric: whole ones); true inside the map.
    bool GetTileFracAtPosition(TE::Vector3 position, float& x, float& y);
    // The same truncated toward zero.
    bool GetTileAtPosition(TE::Vector3 position, int32_t& x, int32_t& y);
    // -1 outside the map or for a layer index outside the list.
    int32_t GetTileIdAtPosition(TE::Vector3 position, int32_t layer);
    pnroTileInfo* GetTileInfoForTileId(int32_t id);
    // The painted colour interpolated between the tile's corners; white on a map without
    // colours, the clear colour where nothing was painted.
    TE::Color GetInterpolatedColorAtPosition(TE::Vector3 position);

    void Awake();
    void OnDestroy();

    pnroSpriteCollectionData* get_spriteCollection() { return spriteCollection; }
    void set_spriteCollection(pnroSpriteCollectionData* value);
    Tarnix::List<pnroTileLayer*>* get_layers() { return layers; }
    void set_layers(Tarnix::List<pnroTileLayer*>* value);
    pnroColorChannel* get_colorChannel() { return colorChannel; }
    void set_colorChannel(pnroColorChannel* value);
    TE::GameObject* get_prefabsRoot() { return prefabsRoot; }
    void set_prefabsRoot(TE::GameObject* value);
    Tarnix::List<pnroTilePrefabRecord*>* get_prefabRecords() { return prefabRecords; }
    bool get_editMode() { return editMode; }

    Tarnix::String* authoringTag;
    pnroTileMapData* mapData;
    TE::GameObject* renderData;
    pnroSpriteCollectionData* spriteCollection;
    int32_t spriteCollectionStamp;
    int32_t width;
    int32_t height;
    int32_t partitionSizeX;
    int32_t partitionSizeY;
    Tarnix::List<pnroTileLayer*>* layers;
    pnroColorChannel* colorChannel;
    TE::GameObject* prefabsRoot;
    Tarnix::List<pnroTilePrefabRecord*>* prefabRecords;
    bool editMode;

private:
    // The layer at the index, or null.
    pnroTileLayer* LayerAt(int32_t layer);
    // Exactly the collection's entry count of prefab slots.
    void FitPrefabSlots(pnroSpriteCollectionData* collection);
};

void RegisterTileMap(Tarnix::Image* game);
} // namespace Pennaro
