// Setting tile assets and refreshing cells from them: the batch of one set, the asset's
// callbacks, and the tile objects.
#include "Modules/Tilemap/Public/Tilemap.h"

#include "Modules/Tilemap/Public/TileAssetCallbacks.h"
#include "Modules/Tilemap/Public/TilemapMarshalling.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // One set serves all tile maps. Null means that none is installed, so every use below tests
    // for it.
    TileAssetCallbacks* s_Callbacks = nullptr;

    // The tile map's game object hides tile objects when its hide flags hold all of these.
    const uint32_t kNoTileObjectsHideFlags = 61;

    // 0 means no asset. Any other ID must also lead to an existing object, so the ID of a
    // destroyed asset counts as no asset.
    bool AssetResolves(int32_t assetID)
    {
        return assetID != 0 && PPtr<Object>(assetID).Get() != nullptr;
    }
}

TileAssetCallbacks* GetTileAssetCallbacks()
{
    return s_Callbacks;
}

// Only the pointer is kept: the caller must keep the set alive until it installs another one or
// null.
void SetTileAssetCallbacks(TileAssetCallbacks* callbacks)
{
    s_Callbacks = callbacks;
}

// Gives 0 for a tile without an asset, because its index lies outside the array.
int32_t Tilemap::GetTileAssetID(const Tile& tile) const
{
    return tile.m_TileIndex < m_TileAssetArray.size() ? m_TileAssetArray[tile.m_TileIndex].m_Data.GetInstanceID() : 0;
}

// Works in three stages: swap the cell's counted asset entry, let the old and new assets ask for
// cells, then refresh those cells in one go. An ID that doesn't resolve removes the tile, just as
// 0 does. Setting the asset already there, or removing from an empty cell, ends early with no
// messages. Receivers and callbacks may destroy the map, hence the repeated existence checks.
void Tilemap::SetTileAsset(const Vector3Int& position, int32_t assetID)
{
    const int32_t instanceID = GetInstanceID();
    const bool resolves = AssetResolves(assetID);
    int32_t previousAssetID = 0;
    Tile* tile = FindTile(position);
    if (tile == nullptr)
    {
        if (!resolves)
            return;
        // Creates an empty record, and only after the ID is known to resolve, so a failed set
        // leaves no tile behind.
        tile = &m_Tiles[position];
    }
    else
    {
        previousAssetID = GetTileAssetID(*tile);
        if (previousAssetID == assetID)
            return;
        ReleaseRefCounted(m_TileAssetArray, tile->m_TileIndex);
    }
    int32_t cellAssetID = assetID;
    if (resolves)
        tile->m_TileIndex = AcquireRefCounted(m_TileAssetArray, PPtr<Object>(assetID));
    else
    {
        // The released entry is no longer the tile's: a set made from the clear's messages must
        // not release it a second time.
        tile->m_TileIndex = TilemapIndex::kNone;
        ClearTileData(position);
        if (!Object::StillExists(instanceID, this))
            return;
        // A receiver may have set a new asset here: the cell is its, and stays.
        const Tile* current = FindTile(position);
        // What the cell holds now decides the rest: 0 if it is empty, else the asset a receiver
        // put there, so the refresh below doesn't clear the receiver's tile.
        cellAssetID = current != nullptr ? GetTileAssetID(*current) : 0;
        if (current != nullptr && cellAssetID == 0)
            m_Tiles.erase(position);
    }
    GrowBounds(position);
    if (!Object::StillExists(instanceID, this))
        return;

    // A set reached from a callback of another set's collection joins that batch.
    const bool outermost = !m_RefreshBatchActive;
    // While this is set, RefreshTileAsset only collects cells. The outermost set flushes them, so
    // a cell asked for by several assets is refreshed once.
    m_RefreshBatchActive = true;
    RefreshForAssetChange(position, previousAssetID, cellAssetID);
    if (outermost && Object::StillExists(instanceID, this))
        FlushPendingRefresh();
}

// The old asset is asked first, so that neighbours which depended on it are collected, then the
// new one. Without a resolving new asset, the cell loses its data and its animation here.
void Tilemap::RefreshForAssetChange(const Vector3Int& position, int32_t previousAssetID, int32_t assetID)
{
    const int32_t instanceID = GetInstanceID();
    TileAssetCallbacks* callbacks = GetTileAssetCallbacks();
    if (callbacks != nullptr && previousAssetID != assetID && AssetResolves(previousAssetID))
    {
        callbacks->RefreshTile(position, previousAssetID, *this);
        if (!Object::StillExists(instanceID, this))
            return;
    }
    if (assetID != 0 && AssetResolves(assetID))
    {
        if (callbacks != nullptr)
            callbacks->RefreshTile(position, assetID, *this);
        // The map may be gone at this point; SetTileAsset checks before it flushes.
        return;
    }
    ClearTileData(position);
    if (Object::StillExists(instanceID, this))
        SetTileAnimationData(position, TileAnimationData());
}

// The pending cells are taken out before the walk: a set reached from a callback during the
// flush finds the batch idle, collects into an empty set and flushes that itself.
void Tilemap::FlushPendingRefresh()
{
    const int32_t instanceID = GetInstanceID();
    // Must come before the walk: with the batch still active, RefreshTileAsset would queue the
    // cells again instead of refreshing them.
    m_RefreshBatchActive = false;
    CellSet pending;
    pending.swap(m_PendingRefresh);
    for (const Vector3Int& position : pending)
    {
        RefreshTileAsset(position);
        if (!Object::StillExists(instanceID, this))
            return;
    }
}

// Queues the cell during a batch and otherwise refreshes it now. A cell without a tile, or whose
// asset gives no data, is cleared along with its animation. Callbacks may therefore ask for a
// whole 3x3 block without checking which cells exist.
void Tilemap::RefreshTileAsset(const Vector3Int& position)
{
    if (m_RefreshBatchActive)
    {
        m_PendingRefresh.insert(position);
        return;
    }
    const int32_t instanceID = GetInstanceID();
    if (FindTile(position) != nullptr && GetTileDataFromAsset(position))
        return;
    if (!Object::StillExists(instanceID, this))
        return;
    ClearTileData(position);
    if (Object::StillExists(instanceID, this))
        SetTileAnimationData(position, TileAnimationData());
}

// False tells RefreshTileAsset to clear the cell; true means nothing is left to do, either because
// the data was applied or because the map is gone.
bool Tilemap::GetTileDataFromAsset(const Vector3Int& position)
{
    const Tile* tile = FindTile(position);
    if (tile == nullptr)
        return false;
    const int32_t assetID = GetTileAssetID(*tile);
    if (!AssetResolves(assetID))
        return false;
    TileAssetCallbacks* callbacks = GetTileAssetCallbacks();
    const int32_t instanceID = GetInstanceID();
    TileData data;
    const bool gotData = callbacks != nullptr && callbacks->GetTileData(position, assetID, *this, data);
    // Gone: the caller must not go on either; true stops it.
    if (!Object::StillExists(instanceID, this))
        return true;
    if (!gotData)
    {
        m_AnimatedTiles.erase(position);
        return false;
    }
    ApplyTileData(position, data);
    if (!Object::StillExists(instanceID, this))
        return true;
    TileAnimationData animation;
    // Set before the callback, so an asset that fills in only the sprites plays at speed 1.
    animation.m_AnimationSpeed = 1.0f;
    // The installed set is fetched again, since applying the data may have run code that replaced
    // or removed it.
    const bool animated = GetTileAssetCallbacks() != nullptr && GetTileAssetCallbacks()->GetTileAnimationData(position, assetID, *this, animation);
    if (!Object::StillExists(instanceID, this))
        return true;
    if (animated)
        SetTileAnimationData(position, std::move(animation));
    else
        m_AnimatedTiles.erase(position);
    return true;
}

// Replaces the cell's object: the old one is destroyed, the prefab is cloned and placed, and the
// asset's start-up runs last. StartUp is called even when no object was made.
void Tilemap::CreateTileObject(const Vector3Int& position)
{
    const int32_t instanceID = GetInstanceID();
    Tile* tile = FindTile(position);
    if (tile == nullptr)
        return;
    DestroyTileObject(*tile);
    // Destroying the old object can run code that changes the map, so the tile is looked up again
    // before the pointer is used.
    if (!Object::StillExists(instanceID, this) || (tile = FindTile(position)) == nullptr)
        return;

    int32_t cloneID = 0;
    GameObject* prefab = tile->m_ObjectToInstantiate.Get();
    GameObject* owner = GetGameObjectPtr();
    // All bits of 61 must be set: flags of 60 lack the lowest one, so the object is still made.
    const bool hidden = owner != nullptr && (owner->GetHideFlags() & kNoTileObjectsHideFlags) == kNoTileObjectsHideFlags;
    if (prefab != nullptr && !hidden)
    {
        Object* clone = InstantiateObject(*prefab, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity);
        // The clone's awake ran: anything may be gone.
        if (!Object::StillExists(instanceID, this) || (tile = FindTile(position)) == nullptr)
        {
            // No tile has recorded this clone yet, so nothing else would destroy it.
            if (clone != nullptr)
                GameObjectUtility::DestroyObjectFully(clone);
            return;
        }
        if (clone != nullptr && clone->IsDerivedFrom(GameObject::GetTypeStatic()))
        {
            GameObject& cloneObject = static_cast<GameObject&>(*clone);
            cloneID = cloneObject.GetInstanceID();
            // Recorded before the clone is parented and placed, so that the tile already owns the
            // object while those steps run.
            tile->instantiatedObjectID = cloneID;
            Transform* cloneTransform = cloneObject.GetTransformPtr();
            GameObject* ownerNow = GetGameObjectPtr();
            Transform* parent = ownerNow != nullptr ? ownerNow->GetTransformPtr() : nullptr;
            if (cloneTransform != nullptr)
            {
                // Parent first, position second: keeping the world position makes the re-parenting
                // rewrite the local one, so a position set earlier would be lost.
                cloneTransform->SetParent(parent, Transform::kWorldPositionStays);
                // The cell's position plus the anchor's offset. Without a grid both are zero, and
                // the object sits at the tile map's origin.
                cloneTransform->SetLocalPosition(CellToLocal(position) + CellToLocalInterpolated(m_TileAnchor));
            }
        }
    }
    const int32_t assetID = GetTileAssetID(*tile);
    TileAssetCallbacks* callbacks = GetTileAssetCallbacks();
    // Looked up by ID rather than through the old pointer, so a clone destroyed in the meantime is
    // passed as null.
    if (assetID != 0 && callbacks != nullptr)
        callbacks->StartUp(position, assetID, *this, cloneID != 0 ? static_cast<GameObject*>(Object::IDToPointer(cloneID)) : nullptr);
}
