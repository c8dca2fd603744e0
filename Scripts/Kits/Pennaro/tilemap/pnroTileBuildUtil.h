#pragma once
// pnroTileBuildUtil: the tile map build's shared steps: keeping the run-time layers in step with
// the layer settings (matched by hash), the render-data tree (a root per map, an object per
// non-empty layer, an object per chunk with its mesh filter, renderer and mesh, placed in depth
// by layer and by loop order), the loop order of chunks and tiles, the tile flags' point
// transform, and the tile prefab instances (one clone per prefab tile under its chunk object,
// recorded by cell and layer and reused by later builds). Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

namespace Tarnix
{
class Image;
class String;
template<class K, class V>
class Dictionary;
template<class T>
class List;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroTileLayer;
class pnroTileMap;

using LayerActiveStates = Tarnix::Dictionary<pnroTileLayer*, bool>;

// Prefab records as the four parallel lists pnroTileMap::SetPrefabRecords takes.
struct PrefabRecordLists
{
    static PrefabRecordLists New();
    void Add(int32_t x, int32_t y, int32_t layer, TE::GameObject* instance);

    Tarnix::List<int32_t>* xs;
    Tarnix::List<int32_t>* ys;
    Tarnix::List<int32_t>* layers;
    Tarnix::List<TE::GameObject*>* instances;
};

class pnroTileBuildUtil : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileBuildUtil, Tarnix::Object)
public:
    // One layer per setting, reusing the first unclaimed layer of the same hash, and the colour
    // channel when there is none; true when the number of non-empty layers changed. Layers that
    // match no setting leave the list with their objects and meshes destroyed.
    static bool SyncLayers(pnroTileMap* map);
    // activeStates: each layer's object's own active state before the build, restored outside
    // edit mode.
    static void CreateRenderData(pnroTileMap* map, bool editMode, LayerActiveStates* activeStates);
    // Start, end (exclusive) and step along x and y; y is the outer loop. A method outside 0 to 3
    // logs one error and walks as BottomLeft.
    static void GetLoopOrder(pnroTileSortMethod sortMethod, int32_t numColumns, int32_t numRows, int32_t& xStart, int32_t& xEnd,
                             int32_t& xStep, int32_t& yStart, int32_t& yEnd, int32_t& yStep);
    // The lower-left corner of tile (x, y) in the map's local units, without the tile origin.
    static TE::Vector3 TileOrigin(pnroTileMap* map, int32_t x, int32_t y);
    // A quarter turn clockwise, then the mirrors, about the tile centre; z passes through.
    static TE::Vector3 ApplyTileFlags(pnroTileMap* map, bool flipX, bool flipY, bool rotate90, TE::Vector3 point);
    static TE::Vector2 ApplyTileFlags(pnroTileMap* map, bool flipX, bool flipY, bool rotate90, TE::Vector2 point);
    // The chunk object's name: prefix, row, separator, column.
    static Tarnix::String* ChunkName(int32_t column, int32_t row);

    // The instances of prefab tiles in rebuilt chunks (every chunk with tiles when forced, else
    // the dirty ones), reused from the records or cloned; the records of chunks not rebuilt
    // stay, those of rebuilt chunks are replaced.
    static void BuildPrefabs(pnroTileMap* map, bool force);
    // The first record's instance for the cell, or null.
    static TE::GameObject* FindPrefabInstance(pnroTileMap* map, int32_t x, int32_t y, int32_t layer);
    // Moves recorded instances that still stand on a chunk object or on a prefab tile under the
    // prefabs root (made when missing) and keeps only their records.
    static void CollectPrefabInstances(pnroTileMap* map);
};

void RegisterTileBuildUtil(Tarnix::Image* game);
} // namespace Pennaro
