#pragma once
// pnroTileMapData: the tile map's data asset: tile size and layout, the chunk and tile loop
// order, how vertex colours are taken, the per-layer settings (pnroTileLayerInfo) and the
// per-sprite-id prefab and info tables (pnroTileInfo). A data asset without layer settings gets
// one default layer on first use. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class PhysicsMaterial2D;
}

namespace Pennaro
{
namespace TE = TrelmEngine;

enum class pnroTileType : int32_t
{
    Rectangular = 0,
    // Rows tileSize.y apart, every odd row shifted right by half a tile.
    Isometric = 1,
};
TARNIX_ENUM(pnroTileType)

enum class pnroTileColorMode : int32_t
{
    Interpolated = 0,
    Solid = 1,
};
TARNIX_ENUM(pnroTileColorMode)

enum class pnroTileSortMethod : int32_t
{
    BottomLeft = 0,
    TopLeft = 1,
    BottomRight = 2,
    TopRight = 3,
};
TARNIX_ENUM(pnroTileSortMethod)

// The hash of the layer setting a new data asset gets.
inline constexpr int32_t kDefaultLayerHash = 0x70D32B98;

class pnroTileLayerInfo : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileLayerInfo, Tarnix::Object)
public:
    void Ctor();
    static pnroTileLayerInfo* New();

    Tarnix::String* name;
    int32_t hash;
    bool useColor;
    bool generateCollider;
    float z;
    int32_t objectLayer;
    Tarnix::String* sortingLayerName;
    int32_t sortingOrder;
    bool skipMeshGeneration;
    // The 3-D colliders' material, held as an engine object: the script API has no 3-D physics.
    TE::Object* physicMaterial;
    TE::PhysicsMaterial2D* physicsMaterial2D;
};

class pnroTileInfo : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileInfo, Tarnix::Object)
public:
    void Ctor();

    Tarnix::String* textValue;
    // Authoring values no run-time code reads.
    int32_t intValue;
    float floatValue;
    // Prefab instances of this sprite id add the prefab's own position to their tile position.
    bool addPrefabPosition;
};

class pnroTileMapData : public TE::ScriptableObject
{
    TARNIX_CLASS(pnroTileMapData, TE::ScriptableObject)
public:
    void Ctor();

    // The number of layer settings, after InitLayers when there are none.
    int32_t NumLayers();
    // One default layer setting in place of the list.
    void InitLayers();
    // A copy of the layer settings (after InitLayers when there are none).
    Tarnix::ArrayOf<pnroTileLayerInfo*>* GetLayerInfos();
    // Null for an id outside the table.
    pnroTileInfo* GetTileInfoForSprite(int32_t id);
    Tarnix::List<pnroTileInfo*>* get_tileInfo() { return tileInfo; }
    // The shift of odd rows in tiles (x) and of odd columns (y, always 0).
    void GetTileOffset(float& x, float& y);

    TE::Vector3 tileSize;
    TE::Vector3 tileOrigin;
    pnroTileType tileType;
    pnroTileColorMode colorMode;
    pnroTileSortMethod sortMethod;
    bool generateSecondUvs;
    bool layersFixedZ;
    bool useSortingLayers;
    Tarnix::List<TE::GameObject*>* tilePrefabs;
    Tarnix::List<pnroTileInfo*>* tileInfo;
    Tarnix::List<pnroTileLayerInfo*>* layerInfos;
};

void RegisterTileMapData(Tarnix::Image* game);
} // namespace Pennaro
