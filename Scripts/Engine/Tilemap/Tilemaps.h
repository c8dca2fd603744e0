#pragma once
// "TrelmEngine.TilemapModule.dll", namespace "TrelmEngine.Tilemaps": the script side of tile
// maps. The native tile map asks tile assets what a cell shows by calling TileBase's methods by
// name ("RefreshTile", "GetTileData", "GetTileAnimationData", "StartUp") with the shared
// ITilemap pointed at it and a record preset to its defaults, then reads the record back. Tile is
// the ready-made asset with a sprite, colour, matrix, object, flags and collider type. Main
// thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/VectorInt.h"
#include "Scripts/Engine/Grid/GridLayout.h"

#include <cstdint>

namespace Tarnix
{
class Image;
template<class T>
class ArrayOf;
}

namespace TrelmEngine
{
class Sprite;

namespace Tilemaps
{
class Tilemap;

// What a tile shows at a cell; the fields in the order the native side reads them.
struct TileData
{
    TARNIX_VALUE_TYPE(TileData)
    Sprite* m_Sprite;
    Color m_Color;
    Matrix4x4 m_Transform;
    GameObject* m_GameObject;
    int32_t m_Flags;
    int32_t m_ColliderType;
};

struct TileAnimationData
{
    TARNIX_VALUE_TYPE(TileAnimationData)
    Tarnix::ArrayOf<Sprite*>* m_AnimatedSprites;
    float m_AnimationSpeed;
    float m_AnimationStartTime;
};

// The view of a tile map handed to the callbacks: one shared instance, which the native side
// points at the calling map before each call (so callbacks must not keep it).
class ITilemap : public Tarnix::Object
{
    TARNIX_CLASS(ITilemap, Tarnix::Object)
public:
    // Called by the native side by name: a new empty instance replaces the shared one.
    static ITilemap* CreateInstance();
    // NullReferenceException when no tile map was set.
    void RefreshTile(Vector3Int position);

    Tilemap* m_Tilemap;

    static inline ITilemap* s_Instance;
};

class TileBase : public ScriptableObject
{
    TARNIX_CLASS(TileBase, ScriptableObject)
public:
    // Refreshes the tile's own cell; NullReferenceException for a null tilemap.
    virtual void RefreshTile(Vector3Int position, ITilemap* tilemap);
    // Leaves the record as given.
    virtual void GetTileData(Vector3Int position, ITilemap* tilemap, TileData& tileData);
    virtual bool GetTileAnimationData(Vector3Int position, ITilemap* tilemap, TileAnimationData& tileAnimationData);
    virtual bool StartUp(Vector3Int position, ITilemap* tilemap, GameObject* go);

    // From an all-zero record, not the native defaults.
    TileData GetTileDataCopy(Vector3Int position, ITilemap* tilemap);
    TileAnimationData GetTileAnimationDataCopy(Vector3Int position, ITilemap* tilemap);
};

class Tile : public TileBase
{
    TARNIX_CLASS(Tile, TileBase)
public:
    // White, identity, flags 1, collider type 1.
    void Ctor();

    Sprite* GetSprite() { return m_Sprite; }
    void SetSprite(Sprite* sprite);
    Color GetColor() { return m_Color; }
    void SetColor(Color color) { m_Color = color; }
    Matrix4x4 GetTransform() { return m_Transform; }
    void SetTransform(Matrix4x4 transform) { m_Transform = transform; }
    GameObject* GetGameObject() { return m_GameObject; }
    void SetGameObject(GameObject* gameObject);
    int32_t GetFlags() { return m_Flags; }
    void SetFlags(int32_t flags) { m_Flags = flags; }
    int32_t GetColliderType() { return m_ColliderType; }
    void SetColliderType(int32_t colliderType) { m_ColliderType = colliderType; }

    // Copies the six fields.
    void GetTileData(Vector3Int position, ITilemap* tilemap, TileData& tileData) override;

    Sprite* m_Sprite;
    Color m_Color;
    Matrix4x4 m_Transform;
    GameObject* m_GameObject;
    int32_t m_Flags;
    int32_t m_ColliderType;
};

// The tile map component; a null or destroyed map raises NullReferenceException.
class Tilemap : public GridLayout
{
    TARNIX_CLASS(Tilemap, GridLayout)
public:
    void SetTile(Vector3Int position, TileBase* tile);
    void RefreshTile(Vector3Int position);
    void SetColor(Vector3Int position, Color color);
    void ClearAllTiles();
};
} // namespace Tilemaps

void RegisterTilemapModule(Tarnix::Image* module);
} // namespace TrelmEngine
