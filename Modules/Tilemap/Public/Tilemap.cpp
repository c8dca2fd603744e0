/*
 * Edits the tile records behind a map of cells, keeps the reference counts of their shared values
 * right, and passes layout questions on to the attached grid. An edit of an existing record
 * typically finds the tile, sends a pre-change message, finds the tile again, releases the old
 * array indices, acquires the new ones and sends the changed message last. Messages and object
 * destruction both run foreign code that may erase the tile or destroy the map, so pointers
 * obtained before such a call are not used after it. ApplyTileData and ClearTileData work as a
 * pair: clearing sets the indices to kNone, and the next apply then treats the tile as new.
 */
#include "Modules/Tilemap/Public/Tilemap.h"

#include "Modules/Grid/Public/Grid.h"
#include "Modules/Tilemap/Public/TilemapMarshalling.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PendingAssetClasses.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#define TRELM_LOG_SOURCE "Modules/Tilemap/Public/Tilemap"

TRELM_IMPLEMENT_OBJECT_CLASS(Tilemap)

namespace
{
    // The first two values go out with the whole-map message from SendTilemapChanged. The other
    // three go with the per-cell pre-change and changed messages, where they tell a receiver which
    // part of the tile is concerned.
    const int32_t kBoundsGrew = 1;
    const int32_t kAllTilesCleared = 7;
    const int32_t kTileDataChanged = 0x10000;
    const int32_t kTileAnimationChanged = 0x40000;
    const int32_t kTileColorChanged = 0x100000;

    Matrix4x4f IdentityMatrix()
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        return identity;
    }

    // These overloads decide when two tiles may share one array entry. Each type held in a
    // SharedArray needs one, because AcquireRefCounted calls them for its search.
    bool SharedValuesEqual(const PPtr<Object>& a, const PPtr<Object>& b) { return a == b; }
    bool SharedValuesEqual(const PPtr<Sprite>& a, const PPtr<Sprite>& b) { return a == b; }
    bool SharedValuesEqual(const ColorRGBAf& a, const ColorRGBAf& b)
    {
        // Colours must match exactly, so 0.5 and 0.50001 in one channel take two entries.
        // SetTileColor relies on this to tell a real change from a repeated one.
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
    bool SharedValuesEqual(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        // Matrices match within 1e-5 per element: 1.0 and 1.000005 share an entry, 1.0 and 1.0001
        // do not. The test is written as a negated <= so that a NaN element, for which every
        // comparison is false, makes the matrices unequal.
        for (int i = 0; i < 16; ++i)
            if (!(std::fabs(a[i] - b[i]) <= 1e-5f))
                return false;
        return true;
    }

    // Plain values may stay behind in a free entry, where a later equal value can find them again.
    // References take the more specialised overload below, so a free entry does not go on naming
    // an object that no tile uses.
    template<class T> void ClearReleasedValue(T&) {}
    template<class T> void ClearReleasedValue(PPtr<T>& reference) { reference = PPtr<T>(); }

    // Null without a game object, a transform or transform storage: local space is world space.
    Transform* PlacingTransform(const Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        return transform != nullptr && transform->GetHierarchy() != nullptr ? transform : nullptr;
    }
}

// An empty map has no extent in x and y but is one layer deep in z, the same state ClearAllTiles
// restores. A first cell at z 0 therefore leaves the z bounds alone.
Tilemap::Tilemap(MemLabelId label)
    : GridLayout(label)
    , m_TileAssetArray(kMemDynamicArray)
    , m_TileSpriteArray(kMemDynamicArray)
    , m_TileMatrixArray(kMemDynamicArray)
    , m_TileColorArray(kMemDynamicArray)
    , m_AnimationFrameRate(1.0f)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_Origin(0, 0, 0)
    , m_Size(0, 0, 1)
    , m_TileAnchor(0.5f, 0.5f, 0.0f)
    , m_TileOrientation(0)
    , m_TileOrientationMatrix(IdentityMatrix())
    , m_UpdateNode(this)
    , m_AnimationFrameSprites(kMemTilemap)
    , m_AnimationRegions(kMemTilemap)
    , m_GridID(0)
    , m_InstantiationPending(false)
    , m_RefreshBatchActive(false)
{
}

// Tile objects are children of the tile map's transform and go with its game object.
Tilemap::~Tilemap() {}

void Tilemap::Reset()
{
    Super::Reset();
    m_InstantiationPending = false;
    m_AnimationFrameSprites.clear_dealloc();
    m_AnimationRegions.clear_dealloc();
}

// ClearAllTiles comes last because it destroys objects and sends a message, and either may end
// this map. No member may be touched after it.
void Tilemap::ResetToDefaults()
{
    m_AnimationFrameRate = 1.0f;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_TileAnchor = Vector3f(0.5f, 0.5f, 0.0f);
    m_TileOrientation = 0;
    m_TileOrientationMatrix = IdentityMatrix();
    ClearAllTiles();
}

// The ID is resolved on each call, and 0 means no grid. Ask again after anything that can run
// foreign code rather than keeping the pointer.
Grid* Tilemap::GetGrid() const
{
    return m_GridID != 0 ? static_cast<Grid*>(Object::IDToPointer(m_GridID)) : nullptr;
}

void Tilemap::SetGrid(Grid* grid)
{
    m_GridID = grid != nullptr ? grid->GetInstanceID() : 0;
}

// --- Shared arrays ---------------------------------------------------------------------------

template<class T>
uint32_t Tilemap::AcquireRefCounted(SharedArray<T>& array, const T& value)
{
    // Both indices start at the array's size, which stands for "not found". An equal entry ends
    // the search at once, even one with count 0, which is thereby revived; free entries are only
    // remembered. With counts 2, 0, 1, 0 and no equal value, lastFree ends as 3 and that slot is
    // reused.
    size_t chosen = array.size();
    size_t lastFree = array.size();
    for (size_t i = 0; i < array.size(); ++i)
    {
        if (SharedValuesEqual(array[i].m_Data, value))
        {
            chosen = i;
            break;
        }
        if (array[i].m_RefCount == 0)
            lastFree = i;
    }
    if (chosen == array.size())
        chosen = lastFree;
    if (chosen == array.size())
        array.push_back(TilemapRefCountedData<T>());
    // The value is written on every path, since a reused or new slot does not hold it yet. For a
    // matrix matched within the tolerance, the shared entry takes the newest value too.
    array[chosen].m_RefCount++;
    array[chosen].m_Data = value;
    return uint32_t(chosen);
}

// Entries are never removed from the array, only marked free by a count of 0, because removal
// would shift the indices stored in other tiles. The caller must overwrite its own index
// afterwards, or a second release would take away a count that belongs to another tile.
template<class T>
void Tilemap::ReleaseRefCounted(SharedArray<T>& array, uint32_t index)
{
    if (index == TilemapIndex::kNone || index >= array.size())
        return;
    TilemapRefCountedData<T>& entry = array[index];
    // The test for a positive count keeps the decrement from going below zero on an entry that is
    // already free.
    if (entry.m_RefCount > 0 && --entry.m_RefCount == 0)
        ClearReleasedValue(entry.m_Data);
}

// The template bodies live in this source file, so other translation units can link only to the
// types instantiated here. A new kind of shared value needs a pair of lines here and its own
// SharedValuesEqual.
template uint32_t Tilemap::AcquireRefCounted(SharedArray<PPtr<Object>>&, const PPtr<Object>&);
template uint32_t Tilemap::AcquireRefCounted(SharedArray<PPtr<Sprite>>&, const PPtr<Sprite>&);
template uint32_t Tilemap::AcquireRefCounted(SharedArray<Matrix4x4f>&, const Matrix4x4f&);
template uint32_t Tilemap::AcquireRefCounted(SharedArray<ColorRGBAf>&, const ColorRGBAf&);
template void Tilemap::ReleaseRefCounted(SharedArray<PPtr<Object>>&, uint32_t);
template void Tilemap::ReleaseRefCounted(SharedArray<PPtr<Sprite>>&, uint32_t);
template void Tilemap::ReleaseRefCounted(SharedArray<Matrix4x4f>&, uint32_t);
template void Tilemap::ReleaseRefCounted(SharedArray<ColorRGBAf>&, uint32_t);

// --- Notifications ---------------------------------------------------------------------------

bool Tilemap::SendTilemapChanged(int32_t mask)
{
    // The ID is read before sending because this object may be gone afterwards. The mask itself
    // travels in the pointer argument, so receivers must convert it back to an integer and not
    // dereference it.
    const int32_t instanceID = GetInstanceID();
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(EngineMessages::kOnTilemapChangedMessage, reinterpret_cast<void*>(intptr_t(mask)));
    return Object::StillExists(instanceID, this);
}

// Unlike the whole-map message, this one passes the address of a local struct, which receivers may
// read only while the message runs. A false result means this map is gone, and the caller must
// return without touching a member.
bool Tilemap::SendTileChange(const MessageIdentifier& message, const Vector3Int& position, int32_t mask)
{
    const int32_t instanceID = GetInstanceID();
    TilemapTileChange change{ position, mask };
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, &change);
    return Object::StillExists(instanceID, this);
}

// --- Records ---------------------------------------------------------------------------------

Tile* Tilemap::FindTile(const Vector3Int& position)
{
    // The pointer leads into a std::map node, so adding other cells leaves it valid, but erasing
    // this cell or clearing the map does not. That is why callers look the tile up again after
    // each message.
    TileMap::iterator found = m_Tiles.find(position);
    return found != m_Tiles.end() ? &found->second : nullptr;
}

const ColorRGBAf* Tilemap::GetTileColor(const Vector3Int& position) const
{
    TileMap::const_iterator found = m_Tiles.find(position);
    if (found == m_Tiles.end() || found->second.m_TileColorIndex >= m_TileColorArray.size())
        return nullptr;
    // The pointer leads into the shared colour array. Adding an entry may move the array and
    // reusing a slot may overwrite it, so read the colour before the next change to the map.
    return &m_TileColorArray[found->second.m_TileColorIndex].m_Data;
}

// The flag tells whether the tile holds a count in the frame-sprite array. Callers must run this
// before they overwrite m_TileFlags, or the count would never be given back.
void Tilemap::ReleaseAnimationFrame(Tile& tile)
{
    if ((tile.m_TileFlags & kTileFlagAnimationFrame) != 0)
        ReleaseRefCounted(m_AnimationFrameSprites, tile.animationSpriteIndex);
    tile.m_TileFlags &= ~int32_t(kTileFlagAnimationFrame);
    tile.animationSpriteIndex = TilemapIndex::kNone;
}

void Tilemap::ForgetAnimationFrames()
{
    // Flags and indices must go together with the array. A tile that kept them would later release
    // an entry that by then belongs to another tile.
    for (TileMap::value_type& entry : m_Tiles)
    {
        entry.second.m_TileFlags &= ~int32_t(kTileFlagAnimationFrame);
        entry.second.animationSpriteIndex = TilemapIndex::kNone;
    }
    m_AnimationFrameSprites.clear_dealloc();
}

void Tilemap::DestroyTileObject(Tile& tile)
{
    // The ID is taken out of the record before the destruction runs. A callback that comes back to
    // this tile then finds no object to destroy twice, and the record, which may be erased
    // meanwhile, is not touched afterwards.
    const int32_t objectID = tile.instantiatedObjectID;
    tile.instantiatedObjectID = 0;
    if (Object* object = objectID != 0 ? Object::IDToPointer(objectID) : nullptr)
        GameObjectUtility::DestroyObjectFully(object);
}

// Bounds are half-open: they cover origin up to, but not including, origin + size. From origin (0,
// 0, 0) and size (0, 0, 1), cell (3, -2, 0) gives origin (0, -2, 0) and size (4, 2, 1). The map
// may be gone on return, as the message is sent last.
void Tilemap::GrowBounds(const Vector3Int& p)
{
    // In 64 bits: a cell at the int32 limits must not wrap the size.
    int64_t origin[3] = { m_Origin.x, m_Origin.y, m_Origin.z };
    int64_t size[3] = { m_Size.x, m_Size.y, m_Size.z };
    const int64_t cell[3] = { p.x, p.y, p.z };
    bool changed = false;
    for (int i = 0; i < 3; ++i)
    {
        if (origin[i] > cell[i])
        {
            // The size grows by as much as the origin moves down, which leaves the far edge where
            // it was.
            size[i] += origin[i] - cell[i];
            origin[i] = cell[i];
            changed = true;
        }
        if (cell[i] + 1 > origin[i] + size[i])
        {
            size[i] = cell[i] + 1 - origin[i];
            changed = true;
        }
    }
    if (!changed)
        return;
    // Only the upper limit needs a clamp, since sizes do not shrink here. Cells at both int32
    // limits on one axis would span 2^32 cells, which is stored as INT32_MAX.
    auto clamp = [](int64_t v) { return int32_t(std::min<int64_t>(v, INT32_MAX)); };
    m_Origin = Vector3Int(int32_t(origin[0]), int32_t(origin[1]), int32_t(origin[2]));
    m_Size = Vector3Int(clamp(size[0]), clamp(size[1]), clamp(size[2]));
    SendTilemapChanged(kBoundsGrew);
}

void Tilemap::SetTileColor(const Vector3Int& position, const ColorRGBAf& color)
{
    Tile* tile = FindTile(position);
    if (tile == nullptr || (tile->m_TileFlags & kTileFlagLockColor) != 0)
        return;
    // The first equal entry is the one AcquireRefCounted would choose. If the tile already uses it
    // nothing would change, so no message is sent.
    for (size_t i = 0; i < m_TileColorArray.size(); ++i)
        if (SharedValuesEqual(m_TileColorArray[i].m_Data, color))
        {
            if (i == tile->m_TileColorIndex)
                return;
            break;
        }
    if (!SendTileChange(EngineMessages::kOnTilemapTilePreChangeMessage, position, kTileColorChanged))
        return;
    // A receiver may have removed the tile.
    tile = FindTile(position);
    if (tile == nullptr)
        return;
    // Releasing first lets a sole user get its own slot back. With red at index 0 and count 1, a
    // change to blue frees slot 0 and then fills it again, so neither the index nor the array's
    // size changes.
    ReleaseRefCounted(m_TileColorArray, tile->m_TileColorIndex);
    tile->m_TileColorIndex = AcquireRefCounted(m_TileColorArray, color);
    SendTileChange(EngineMessages::kOnTilemapTileChangedMessage, position, kTileColorChanged);
}

// The bounds are reset before any object is destroyed, so callbacks already see them empty. The
// records and the arrays go only after the last callback, in one uninterrupted run, so no message
// finds indices into emptied arrays.
void Tilemap::ClearAllTiles()
{
    const int32_t instanceID = GetInstanceID();
    m_Origin = Vector3Int(0, 0, 0);
    m_Size = Vector3Int(0, 0, 1);
    // The objects' IDs first: destroying one runs callbacks that may change the map.
    dynamic_array<int32_t> objects(kMemTempAlloc);
    for (TileMap::value_type& entry : m_Tiles)
        if (entry.second.instantiatedObjectID != 0)
            objects.push_back(entry.second.instantiatedObjectID);
    for (int32_t objectID : objects)
    {
        // An earlier destruction may have taken this object with it, in which case its ID resolves
        // to null and is skipped.
        if (Object* object = Object::IDToPointer(objectID))
            GameObjectUtility::DestroyObjectFully(object);
        if (!Object::StillExists(instanceID, this))
            return;
    }
    m_Tiles.clear();
    m_AnimatedTiles.clear();
    m_TileAssetArray.clear_dealloc();
    m_TileSpriteArray.clear_dealloc();
    m_TileMatrixArray.clear_dealloc();
    m_TileColorArray.clear_dealloc();
    m_AnimationFrameSprites.clear_dealloc();
    m_AnimationRegions.clear_dealloc();
    SendTilemapChanged(kAllTilesCleared);
}

// The record stays in the map with its asset index, so the cell still counts as occupied and can
// be filled again by ApplyTileData.
void Tilemap::ClearTileData(const Vector3Int& position)
{
    if (FindTile(position) == nullptr)
        return;
    if (!SendTileChange(EngineMessages::kOnTilemapTilePreChangeMessage, position, kTileDataChanged))
        return;
    Tile* tile = FindTile(position);
    if (tile == nullptr)
        return;
    // The indices forget what they released: the next ApplyTileData must not release it again.
    ReleaseRefCounted(m_TileSpriteArray, tile->m_TileSpriteIndex);
    ReleaseRefCounted(m_TileMatrixArray, tile->m_TileMatrixIndex);
    ReleaseRefCounted(m_TileColorArray, tile->m_TileColorIndex);
    tile->m_TileSpriteIndex = TilemapIndex::kNone;
    tile->m_TileMatrixIndex = TilemapIndex::kNone;
    tile->m_TileColorIndex = TilemapIndex::kNone;
    // This must come before the flags are zeroed, because it reads the animation-frame flag to
    // know whether there is a count to give back.
    ReleaseAnimationFrame(*tile);
    tile->m_TileFlags = 0;
    tile->m_ColliderType = 0;
    const int32_t instanceID = GetInstanceID();
    // Destruction waits until the record is fully cleared, so callbacks that look at this cell see
    // a consistent, empty tile. The tile pointer may be stale from here on.
    DestroyTileObject(*tile);
    if (!Object::StillExists(instanceID, this))
        return;
    SendTileChange(EngineMessages::kOnTilemapTileChangedMessage, position, kTileDataChanged);
}

void Tilemap::ApplyTileData(const Vector3Int& position, const TileData& data)
{
    Tile* tile = FindTile(position);
    if (tile == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    // One missing index is enough to count as new. That covers a fresh tile and one emptied by
    // ClearTileData, but also a tile whose last data had no sprite, which may still hold a matrix
    // and a colour. A new tile gets no pre-change message.
    const bool isNew = tile->m_TileSpriteIndex == TilemapIndex::kNone || tile->m_TileMatrixIndex == TilemapIndex::kNone
        || tile->m_TileColorIndex == TilemapIndex::kNone;
    if (!isNew)
    {
        if (!SendTileChange(EngineMessages::kOnTilemapTilePreChangeMessage, position, kTileDataChanged))
            return;
        tile = FindTile(position);
        if (tile == nullptr)
            return;
        if (tile->instantiatedObjectID != data.gameObject.GetInstanceID())
        {
            // Destroying the old object can run callbacks, so both the map and the tile are
            // checked again before the record is written.
            DestroyTileObject(*tile);
            if (!Object::StillExists(instanceID, this) || (tile = FindTile(position)) == nullptr)
                return;
        }
    }
    ReleaseRefCounted(m_TileSpriteArray, tile->m_TileSpriteIndex);
    // A sprite that does not resolve is stored as kNone and takes no entry in the array.
    tile->m_TileSpriteIndex = data.sprite.Get() != nullptr ? AcquireRefCounted(m_TileSpriteArray, data.sprite) : TilemapIndex::kNone;
    // Without the lock flags, an existing tile keeps its own matrix and colour. A tile painted red
    // through SetTileColor thus stays red when its asset is refreshed with white and no colour
    // lock. The release also matters for a new tile, since it may still hold one of these entries.
    if (isNew || (data.flags & kTileFlagLockTransform) != 0)
    {
        ReleaseRefCounted(m_TileMatrixArray, tile->m_TileMatrixIndex);
        tile->m_TileMatrixIndex = AcquireRefCounted(m_TileMatrixArray, data.transform);
    }
    if (isNew || (data.flags & kTileFlagLockColor) != 0)
    {
        ReleaseRefCounted(m_TileColorArray, tile->m_TileColorIndex);
        tile->m_TileColorIndex = AcquireRefCounted(m_TileColorArray, data.color);
    }
    // CreateTileObject is given only the position, so the prefab has to be in the record before it
    // runs, whether that is below or in a later update.
    tile->m_ObjectToInstantiate = data.gameObject;
    // The old flags are still needed here to release the frame, so the new ones are stored after
    // it. The frame bit is masked out of them because it records a count taken by
    // SetTileAnimationFrame, which the asset's data cannot claim.
    ReleaseAnimationFrame(*tile);
    tile->m_TileFlags = data.flags & ~int32_t(kTileFlagAnimationFrame);
    tile->m_ColliderType = data.colliderType;
    // While instantiation is pending the object is left for Update to create. Otherwise it is
    // created before the changed message, so receivers find it in place.
    if (!m_InstantiationPending)
    {
        CreateTileObject(position);
        if (!Object::StillExists(instanceID, this))
            return;
    }
    SendTileChange(EngineMessages::kOnTilemapTileChangedMessage, position, kTileDataChanged);
}

void Tilemap::SetTileAnimationData(const Vector3Int& position, TileAnimationData&& animation)
{
    if (!SendTileChange(EngineMessages::kOnTilemapTilePreChangeMessage, position, kTileAnimationChanged))
        return;
    if (animation.m_AnimatedSprites.empty())
    {
        m_AnimatedTiles.erase(position);
        return;
    }
    // The operator creates the record when the cell has none. Swapping takes over the sprite list
    // without copying it and leaves the caller with the previous one.
    TileAnimationData& record = m_AnimatedTiles[position];
    record.m_AnimatedSprites.swap(animation.m_AnimatedSprites);
    record.m_AnimationSpeed = animation.m_AnimationSpeed;
    record.m_AnimationTimeOffset = animation.m_AnimationTimeOffset;
    record.lastUpdateTime = 0.0;
    // The clock starts at the offset rather than at zero, and with currentFrame at kNone no frame
    // counts as shown yet.
    record.animationTime = record.m_AnimationTimeOffset;
    record.currentFrame = TilemapIndex::kNone;
    SendTileChange(EngineMessages::kOnTilemapTileChangedMessage, position, kTileAnimationChanged);
}

void Tilemap::SetTileAnimationFrame(const Vector3Int& position, int32_t spriteID)
{
    if (FindTile(position) == nullptr)
        return;
    if (!SendTileChange(EngineMessages::kOnTilemapTilePreChangeMessage, position, kTileAnimationChanged))
        return;
    Tile* tile = FindTile(position);
    if (tile == nullptr)
        return;
    ReleaseAnimationFrame(*tile);
    // The flag is set even when the sprite does not resolve. The index is then kNone, which a
    // later release ignores, so the counts still balance.
    tile->m_TileFlags |= kTileFlagAnimationFrame;
    const PPtr<Sprite> sprite(spriteID);
    tile->animationSpriteIndex = sprite.Get() != nullptr ? AcquireRefCounted(m_AnimationFrameSprites, sprite) : TilemapIndex::kNone;
    SendTileChange(EngineMessages::kOnTilemapTileChangedMessage, position, kTileAnimationChanged);
}

// --- Grid setters ----------------------------------------------------------------------------

void Tilemap::SetCellSize(const Vector3f& size)
{
    // The tile map keeps no cell size of its own. The change is made on the grid and so shows
    // through every layout that reads from that grid; the three setters below work the same way.
    if (Grid* grid = GetGrid())
        grid->SetCellSize(size);
    else
        TRELM_WARNING_AT_LINE(220, GetInstanceID(), "SetCellSize failed on Tilemap as it is not attached to a Grid.");
}

void Tilemap::SetCellGap(const Vector3f& gap)
{
    if (Grid* grid = GetGrid())
        grid->SetCellGap(gap);
    else
        TRELM_WARNING_AT_LINE(231, GetInstanceID(), "SetCellGap failed on Tilemap as it is not attached to a Grid.");
}

void Tilemap::SetCellLayout(int32_t layout)
{
    if (Grid* grid = GetGrid())
        grid->SetCellLayout(layout);
    else
        TRELM_WARNING_AT_LINE(242, GetInstanceID(), "SetCellLayout failed on Tilemap as it is not attached to a Grid.");
}

void Tilemap::SetCellSwizzle(int32_t swizzle)
{
    if (Grid* grid = GetGrid())
        grid->SetCellSwizzle(swizzle);
    else
        TRELM_WARNING_AT_LINE(253, GetInstanceID(), "SetCellSwizzle failed on Tilemap as it is not attached to a Grid.");
}

// --- GridLayout, forwarded -------------------------------------------------------------------

Vector3f Tilemap::GetCellSize() const
{
    // Without a grid the cell size reads as one unit, yet CellToLocal answers the origin for every
    // cell. The fallbacks are plain defaults, not a unit grid to calculate with.
    const Grid* grid = GetGrid();
    return grid != nullptr ? grid->GetCellSize() : Vector3f(1.0f, 1.0f, 1.0f);
}

// The macro declares a local and returns, so it has to be the whole body of a function. Commas
// inside the parentheses of a call or fallback do not split the macro's arguments.
#define TILEMAP_FORWARD(call, fallback)      \
    const Grid* grid = GetGrid();            \
    return grid != nullptr ? grid->call : fallback;

Vector3f Tilemap::GetCellGap() const { TILEMAP_FORWARD(GetCellGap(), Vector3f(0.0f, 0.0f, 0.0f)) }
int32_t Tilemap::GetCellLayout() const { TILEMAP_FORWARD(GetCellLayout(), 0) }
int32_t Tilemap::GetCellSwizzle() const { TILEMAP_FORWARD(GetCellSwizzle(), 0) }
Vector3f Tilemap::CellToLocal(const Vector3Int& cell) const { TILEMAP_FORWARD(CellToLocal(cell), Vector3f(0.0f, 0.0f, 0.0f)) }
Vector3Int Tilemap::LocalToCell(const Vector3f& p) const { TILEMAP_FORWARD(LocalToCell(p), Vector3Int(0, 0, 0)) }
Vector3f Tilemap::CellToLocalInterpolated(const Vector3f& cell) const { TILEMAP_FORWARD(CellToLocalInterpolated(cell), Vector3f(0.0f, 0.0f, 0.0f)) }
Vector3f Tilemap::LocalToCellInterpolated(const Vector3f& p) const { TILEMAP_FORWARD(LocalToCellInterpolated(p), Vector3f(0.0f, 0.0f, 0.0f)) }
AABB Tilemap::GetBoundsLocal(const Vector3Int& cell) const { TILEMAP_FORWARD(GetBoundsLocal(cell), AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f))) }
AABB Tilemap::GetBoundsLocal(const Vector3f& origin, const Vector3f& size) const
{
    TILEMAP_FORWARD(GetBoundsLocal(origin, size), AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)))
}
int32_t Tilemap::GetCellShapeVertexCount() const { TILEMAP_FORWARD(GetCellShapeVertexCount(), 0) }
const Vector3f* Tilemap::GetCellShapeVertices() const { TILEMAP_FORWARD(GetCellShapeVertices(), nullptr) }
Vector3f Tilemap::GetLayoutCellCenter() const { TILEMAP_FORWARD(GetLayoutCellCenter(), Vector3f(0.0f, 0.0f, 0.0f)) }

#undef TILEMAP_FORWARD

// The tile map's own transform places the grid's layout in the world.
Vector3f Tilemap::CellToWorld(const Vector3Int& cell) const
{
    // Without a grid the local point is the origin, so every cell lands on the transform's own
    // position.
    return LocalToWorld(CellToLocal(cell));
}

Vector3Int Tilemap::WorldToCell(const Vector3f& worldPosition) const
{
    // The steps run in the reverse order of CellToWorld: the transform is undone first, because
    // the grid understands only local positions.
    return LocalToCell(WorldToLocal(worldPosition));
}

Vector3f Tilemap::LocalToWorld(const Vector3f& localPosition) const
{
    Transform* transform = PlacingTransform(*this);
    return transform != nullptr ? transform->TransformPoint(localPosition) : localPosition;
}

Vector3f Tilemap::WorldToLocal(const Vector3f& worldPosition) const
{
    Transform* transform = PlacingTransform(*this);
    return transform != nullptr ? transform->InverseTransformPoint(worldPosition) : worldPosition;
}
