#pragma once
// The binding tests' tile asset classes in the game image over the tile-map module's TileBase:
// they record what reaches them and run a hook from inside each method (which may destroy
// anything). ITilemap.CreateInstance is routed through test hooks that can make it raise, answer
// another class or destroy things first.

#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/VectorInt.h"
#include "Scripts/Engine/Tilemap/Tilemaps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tarnix
{
template<class T>
class ArrayOf;
}

namespace TilemapTest
{
using ITilemap = TrelmEngine::Tilemaps::ITilemap;
using TileData = TrelmEngine::Tilemaps::TileData;
using TileAnimationData = TrelmEngine::Tilemaps::TileAnimationData;
using TileBase = TrelmEngine::Tilemaps::TileBase;

// What ITilemap.CreateInstance does first: the tests' registration routes the module's method
// through these.
struct ITilemapHooks
{
    static inline int s_Created = 0;
    // CreateInstance raises instead.
    static inline bool s_FailCreate = false;
    // CreateInstance answers an object of another class (a string) instead.
    static inline bool s_CreateOther = false;
    // Run first by CreateInstance (once, then cleared).
    static inline std::function<void()> s_OnCreate;
};

// What the tests' asset methods do beyond recording themselves.
struct AssetHooks
{
    TrelmEngine::Color color{1, 1, 1, 1};
    TrelmEngine::Object* sprite = nullptr;     // a wrapper; kept alive by the test's native object
    TrelmEngine::GameObject* prefab = nullptr; // likewise
    int32_t flags = 0;
    bool animates = false;
    // Methods that raise instead of answering ("RefreshTile", "GetTileData", ...).
    std::vector<std::string> raising;
    // Run inside the named method, before it answers.
    std::function<void(const char* method, const TrelmEngine::Vector3Int&, ITilemap*)> during;
};

// Game.PaintedTile: overrides GetTileData, GetTileAnimationData and StartUp. Calls are recorded
// as "GetTileData <tile map name> (x,y,z)".
class PaintedTile : public TileBase
{
    TARNIX_CLASS(PaintedTile, TileBase)
public:
    void GetTileData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileData& data) override;
    bool GetTileAnimationData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileAnimationData& data) override;
    bool StartUp(TrelmEngine::Vector3Int position, ITilemap* tilemap, TrelmEngine::GameObject* tileObject) override;
};

// Game.NeighbourTile: a painted tile whose RefreshTile asks for its cell and the eight around it.
class NeighbourTile : public PaintedTile
{
    TARNIX_CLASS(NeighbourTile, PaintedTile)
public:
    void RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap) override;
};

// Game.PlainTile: TileBase's methods only.
class PlainTile : public TileBase
{
    TARNIX_CLASS(PlainTile, TileBase)
};

// Game.MisshapenTile: its GetTileData takes a parameter more than the callback passes (it is
// not the override, only a method of that name); it records the extra value it was given.
class MisshapenTile : public TileBase
{
    TARNIX_CLASS(MisshapenTile, TileBase)
public:
    void GetTileDataWithExtra(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileData& data, int32_t extra);
};

// Game.RaisingTile: a painted tile whose own RefreshTile goes through the hooks (so it can
// raise or destroy).
class RaisingTile : public PaintedTile
{
    TARNIX_CLASS(RaisingTile, PaintedTile)
public:
    void RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap) override;
};

// The hooks of every test asset and the calls they recorded, in order.
AssetHooks& Hooks();
std::vector<std::string>& Calls();

void RegisterTilemapTestScripts();
} // namespace TilemapTest
