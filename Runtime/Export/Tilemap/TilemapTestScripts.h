#pragma once
// The binding tests' stand-ins of the tile-map module's script classes (the module's script API
// is not built yet): ITilemap, TileData, TileAnimationData and TileBase in
// "TrelmEngine.TilemapModule.dll" with the layouts and default methods the native callbacks
// rely on, and tile asset classes of the tests in the game image that record what reaches
// them and run a hook from inside each method (which may destroy anything).

#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/VectorInt.h"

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
// TrelmEngine.Tilemaps.ITilemap: the tile map it serves; CreateInstance keeps the instance in a
// static field; RefreshTile reaches the tile map's refresh, and raises without a tile map.
class ITilemap : public Tarnix::Object
{
    TARNIX_CLASS(ITilemap, Tarnix::Object)
public:
    static ITilemap* CreateInstance();
    void RefreshTile(TrelmEngine::Vector3Int position);

    TrelmEngine::Object* m_Tilemap;

    static inline ITilemap* s_Instance;
    static inline int s_Created = 0;
    // CreateInstance raises instead.
    static inline bool s_FailCreate = false;
    // CreateInstance answers an object of another class (a string) instead.
    static inline bool s_CreateOther = false;
    // Run first by CreateInstance (once, then cleared).
    static inline std::function<void()> s_OnCreate;
};

struct TileData
{
    TARNIX_VALUE_TYPE(TileData)
    TrelmEngine::Object* m_Sprite;
    TrelmEngine::Color m_Color;
    TrelmEngine::Matrix4x4 m_Transform;
    TrelmEngine::GameObject* m_GameObject;
    int32_t m_Flags;
    int32_t m_ColliderType;
};

struct TileAnimationData
{
    TARNIX_VALUE_TYPE(TileAnimationData)
    Tarnix::ArrayOf<TrelmEngine::Object*>* m_AnimatedSprites;
    float m_AnimationSpeed;
    float m_AnimationStartTime;
};

// TrelmEngine.Tilemaps.TileBase: RefreshTile asks for the cell itself; the other three do
// nothing and answer false.
class TileBase : public TrelmEngine::ScriptableObject
{
    TARNIX_CLASS(TileBase, TrelmEngine::ScriptableObject)
public:
    void RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap);
    void GetTileData(TrelmEngine::Vector3Int, ITilemap*, TileData&) {}
    bool GetTileAnimationData(TrelmEngine::Vector3Int, ITilemap*, TileAnimationData&) { return false; }
    bool StartUp(TrelmEngine::Vector3Int, ITilemap*, TrelmEngine::GameObject*) { return false; }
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
    void GetTileData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileData& data);
    bool GetTileAnimationData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileAnimationData& data);
    bool StartUp(TrelmEngine::Vector3Int position, ITilemap* tilemap, TrelmEngine::GameObject* tileObject);
};

// Game.NeighbourTile: a painted tile whose RefreshTile asks for its cell and the eight around it.
class NeighbourTile : public PaintedTile
{
    TARNIX_CLASS(NeighbourTile, PaintedTile)
public:
    void RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap);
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
    void GetTileData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileData& data, int32_t extra);
};

// Game.RaisingTile: a painted tile whose own RefreshTile goes through the hooks (so it can
// raise or destroy).
class RaisingTile : public PaintedTile
{
    TARNIX_CLASS(RaisingTile, PaintedTile)
public:
    void RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap);
};

// The hooks of every test asset and the calls they recorded, in order.
AssetHooks& Hooks();
std::vector<std::string>& Calls();

void RegisterTilemapTestScripts();
} // namespace TilemapTest
