#pragma once
// The records a tile map keeps per cell (Tile, TileAnimationData), the shared-array entry they
// index (TilemapRefCountedData) and the cell order every walk follows (y, then x, then z).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;
class Sprite;

namespace TilemapIndex
{
    // An index naming no entry of a shared array.
    constexpr uint32_t kNone = 0xFFFFFFFF;
}

// Tile flag values.
enum TileFlags : int32_t
{
    kTileFlagLockColor = 1,      // the colour comes from the tile asset
    kTileFlagLockTransform = 2,  // the matrix comes from the tile asset
    kTileFlagAnimationFrame = 8, // runtime only: the sprite shown is the animation frame
};

struct TilemapCellOrder
{
    bool operator()(const Vector3Int& a, const Vector3Int& b) const
    {
        if (a.y != b.y)
            return a.y < b.y;
        if (a.x != b.x)
            return a.x < b.x;
        return a.z < b.z;
    }
};

struct Tile
{
    uint32_t m_TileIndex = 0;
    uint32_t m_TileSpriteIndex = TilemapIndex::kNone;
    uint32_t m_TileMatrixIndex = TilemapIndex::kNone;
    uint32_t m_TileColorIndex = TilemapIndex::kNone;
    PPtr<GameObject> m_ObjectToInstantiate;
    int32_t m_TileFlags = 0;
    int32_t m_ColliderType = 0;
    // Runtime only.
    uint32_t animationSpriteIndex = TilemapIndex::kNone; // meaningful while flag 8 is set
    int32_t instantiatedObjectID = 0;

    static const char* GetTypeString() { return "Tile"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TileAnimationData
{
    dynamic_array<PPtr<Sprite>> m_AnimatedSprites;
    float m_AnimationSpeed = 0.0f;
    float m_AnimationTimeOffset = 0.0f;
    bool m_IsLooping = true;
    // Runtime only.
    double lastUpdateTime = 0.0;
    float animationTime = 0.0f;
    uint32_t currentFrame = TilemapIndex::kNone;

    TileAnimationData();

    static const char* GetTypeString() { return "TileAnimationData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One entry of a shared array: count 0 is free. Entries never move, so indices stay valid.
template<class T>
struct TilemapRefCountedData
{
    uint32_t m_RefCount = 0;
    T m_Data = T();

    static const char* GetTypeString() { return "TilemapRefCountedData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RefCount, "m_RefCount", 0x10);
        transfer.Transfer(m_Data, "m_Data");
    }
};

// The parameter of "kOnTilemapTilePreChange" and "kOnTilemapTileChanged".
struct TilemapTileChange
{
    Vector3Int position;
    int32_t changeMask;
};
