/*
 * Builds tile maps on game objects for the tests and writes tile records straight into their
 * private containers. Each object made here is noted by instance ID in m_Made, and TearDown
 * destroys whatever still exists. The recorder's list and hook are static and outlive a test, so
 * SetUp resets both.
 */
#include "Modules/Tilemap/Public/TilemapTestFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

// The cell has to be free: emplace keeps an existing record, but the asset's count would already
// have gone up.
void TilemapTestAccess::InsertTile(Tilemap& tilemap, const Vector3Int& position, Object& asset)
{
    Tile tile;
    tile.m_TileIndex = Tilemap::AcquireRefCounted(tilemap.m_TileAssetArray, PPtr<Object>(&asset));
    tilemap.m_Tiles.emplace(position, tile);
    tilemap.GrowBounds(position);
}

// Needs a tile at position, since at() throws for an empty cell.
uint32_t TilemapTestAccess::ShowFrameEntry(Tilemap& tilemap, const Vector3Int& position, int32_t spriteID)
{
    Tile& tile = tilemap.m_Tiles.at(position);
    // Gives up the entry the tile showed before; once the index is overwritten, nothing would lead
    // back to that entry to release it.
    tilemap.ReleaseAnimationFrame(tile);
    tile.m_TileFlags |= kTileFlagAnimationFrame;
    tile.animationSpriteIndex = Tilemap::AcquireRefCounted(tilemap.m_AnimationFrameSprites, PPtr<Sprite>(spriteID));
    return tile.animationSpriteIndex;
}

void TilemapTest::SetUp()
{
    TilemapMessageRecorder::s_Received.clear();
    TilemapMessageRecorder::s_OnMessage = nullptr;
}

void TilemapTest::TearDown()
{
    // Cleared before anything is destroyed, so that a message sent during destruction cannot call
    // a hook whose captured locals are gone.
    TilemapMessageRecorder::s_OnMessage = nullptr;
    for (int32_t id : m_Made)
        if (Object* made = Object::IDToPointer(id))
            GameObjectUtility::DestroyObjectFully(made);
}

Tilemap& TilemapTest::MakeTilemap()
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    m_Made.push_back(gameObject->GetInstanceID());
    GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
    Tilemap& tilemap = *static_cast<Tilemap*>(GameObjectUtility::AddComponent(*gameObject, Tilemap::GetTypeStatic()));
    GameObjectUtility::AddComponent(*gameObject, TilemapMessageRecorder::GetTypeStatic());
    return tilemap;
}

Object& TilemapTest::MakeAsset()
{
    GameObject* asset = CreateObjectFromCode<GameObject>();
    m_Made.push_back(asset->GetInstanceID());
    return *asset;
}

void TilemapTest::PlaceTile(Tilemap& tilemap, const Vector3Int& position, Object& asset, const ColorRGBAf& color)
{
    TilemapTestAccess::InsertTile(tilemap, position, asset);
    TileData data;
    data.color = color;
    tilemap.ApplyTileData(position, data);
}

// The swap hands over the list and leaves the shared one empty, so the next call returns only
// newer messages.
std::vector<std::string> TilemapTest::TakeReceived()
{
    std::vector<std::string> received;
    received.swap(TilemapMessageRecorder::s_Received);
    return received;
}
