// The tile map's life outside single tile operations: class set-up, load, the manager, the
// per-frame update with its animation clock, and finding the grid.
#include "Modules/Tilemap/Public/Tilemap.h"

#include "Modules/Grid/Public/Grid.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PendingAssetClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <cmath>

namespace
{
    // Sent as the argument of SendTilemapChanged: 2 tells receivers that the map was loaded, 4
    // that its grid was looked up again.
    const int32_t kTilemapLoaded = 2;
    const int32_t kGridReevaluated = 4;
    const int kBehaviourOrderKey = -1;

    // Stays -1 until InitializeClass registers the system. While it is -1, AddToManager and
    // RemoveFromManager leave the hierarchy's interest flags alone.
    int32_t s_ParentHierarchySystem = -1;

    // The cast holds because InitializeClass registers this callback for the Tilemap type.
    void OnGridDimensionsChanged(Object* receiver, int, void*)
    {
        static_cast<Tilemap*>(receiver)->RefreshGrid();
    }

    // Re-parented transforms: each tile map on their game objects re-finds its grid. The IDs
    // first, since a refresh sends messages whose receivers may change the hierarchy.
    void OnParentChanged(const TransformAccess* pairs, uint32_t count)
    {
        dynamic_array<int32_t> tilemaps(kMemTempAlloc);
        for (uint32_t i = 0; i < count; ++i)
        {
            const Transform* owner = pairs[i].hierarchy->m_Owner[pairs[i].index];
            GameObject* gameObject = owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
            // A re-parented transform may have no owner, no game object or no tile map on it; each
            // of these cases is passed over.
            if (Component* tilemap = gameObject != nullptr ? gameObject->FindComponentByTypeIndex(Tilemap::GetTypeStatic()) : nullptr)
                tilemaps.push_back(tilemap->GetInstanceID());
        }
        // An ID that no longer resolves belongs to a tile map destroyed during an earlier refresh
        // in this loop, and is skipped.
        for (int32_t id : tilemaps)
            if (Object* tilemap = Object::IDToPointer(id))
                static_cast<Tilemap*>(tilemap)->RefreshGrid();
    }
}

void Tilemap::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnGridDimensionsChangedMessage, &OnGridDimensionsChanged, nullptr);
    s_ParentHierarchySystem = GetTransformHierarchyChangeDispatch().RegisterSystem("Tilemap::kSystemParentHierarchy",
        TransformHierarchyChangeDispatch::kHierarchyParentChanged, &OnParentChanged);
}

void Tilemap::CleanupClass()
{
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&s_ParentHierarchySystem);
}

// Starts at the tile map's own game object and climbs the parents, so the nearest usable grid
// wins. A grid that is disabled or not in the manager doesn't end the search: with one disabled on
// the parent and one enabled on the root, the root's is returned. Null means that no ancestor has
// a usable grid.
Grid* Tilemap::FindParentGrid() const
{
    GameObject* gameObject = GetGameObjectPtr();
    while (gameObject != nullptr)
    {
        Grid* grid = static_cast<Grid*>(gameObject->FindComponentByTypeIndex(Grid::GetTypeStatic()));
        Transform* transform = gameObject->GetTransformPtr();
        if (grid != nullptr && grid->GetEnabled() && grid->IsAddedToManager())
            return grid;
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

// The message goes out even when the search finds the same grid as before, because that grid's
// dimensions may be what changed.
void Tilemap::RefreshGrid()
{
    SetGrid(FindParentGrid());
    SendTilemapChanged(kGridReevaluated);
}

// The mode's bits choose the work: 1, 4 and 8 look up the grid, 1 and 4 also restart the tile
// objects and animations, and 16 or a mode of 0 announces the load. Mode 17 (1 and 16) therefore
// does all three, while mode 8 only looks up the grid.
void Tilemap::AwakeFromLoad(int mode)
{
    const int32_t instanceID = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (!Object::StillExists(instanceID, this))
        return;
    if ((mode & (1 | 4 | 8)) != 0 && GetGameObjectPtr() != nullptr)
        SetGrid(FindParentGrid());
    if ((mode & (1 | 4)) != 0)
    {
        // No tile object is made during the load itself; the next Update makes them for all cells.
        m_InstantiationPending = true;
        ForgetAnimationFrames();
        const TimeManager* time = GetTimeManagerPtr();
        const double now = time != nullptr ? time->GetCurTime() : 0.0;
        for (AnimationMap::value_type& entry : m_AnimatedTiles)
        {
            // Each animation restarts at its own offset, with its clock set to the present so that
            // time before the load isn't counted. With no current frame, the first frame worked
            // out counts as a change and is shown.
            entry.second.lastUpdateTime = now;
            entry.second.animationTime = entry.second.m_AnimationTimeOffset;
            entry.second.currentFrame = TilemapIndex::kNone;
        }
    }
    if (mode == 0 || (mode & 16) != 0)
        SendTilemapChanged(kTilemapLoaded);
}

// Registers for the per-frame Update, then marks this object's transform so that the dispatch
// reports its re-parenting to OnParentChanged. Without the mark a moved tile map would keep its
// old grid.
void Tilemap::AddToManager()
{
    GetBehaviourManager().AddBehaviour(m_UpdateNode, kBehaviourOrderKey);
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform != nullptr && transform->GetHierarchy() != nullptr && s_ParentHierarchySystem != -1)
    {
        const TransformAccess access = transform->GetTransformAccessUnsynced();
        GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, s_ParentHierarchySystem, true);
    }
}

// Undoes AddToManager: the transform's mark is taken off before the update node leaves the
// manager.
void Tilemap::RemoveFromManager()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform != nullptr && transform->GetHierarchy() != nullptr && s_ParentHierarchySystem != -1)
    {
        const TransformAccess access = transform->GetTransformAccessUnsynced();
        GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, s_ParentHierarchySystem, false);
    }
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
}

void Tilemap::Update()
{
    const int32_t instanceID = GetInstanceID();
    if (m_InstantiationPending)
    {
        // The cells first: each start-up may change the map.
        dynamic_array<Vector3Int> cells(kMemTempAlloc);
        for (const TileMap::value_type& entry : m_Tiles)
            cells.push_back(entry.first);
        // Cleared before the walk, so a tile set by a start-up gets its object at once, and a
        // request raised again during the walk is kept for the next update.
        m_InstantiationPending = false;
        for (const Vector3Int& cell : cells)
        {
            // A cell emptied by an earlier start-up is harmless here, since CreateTileObject
            // returns when it finds no tile.
            CreateTileObject(cell);
            if (!Object::StillExists(instanceID, this))
                return;
        }
    }
    if (!m_AnimationRegions.empty())
    {
        AnimateTiles();
        if (!Object::StillExists(instanceID, this))
            return;
    }
    // Regions come again every frame: the storage is kept for them.
    m_AnimationRegions.clear();
}

// Without a time manager there is no clock, and the shown frames stay as they are.
void Tilemap::AnimateTiles()
{
    if (const TimeManager* time = GetTimeManagerPtr())
        AnimateTilesAt(AnimationClock{ time->GetCurTime(), time->GetDeltaTime(), time->GetUnscaledDeltaTime(), time->GetTimeScale() });
}

void Tilemap::AnimateTilesAt(const AnimationClock& clock)
{
    // A step needs scaled time to have passed, or a time scale of about 0 with real time still
    // running. In that paused case a record whose last update differs from the present can still
    // catch up.
    const bool stepped = clock.deltaTime > 0.0f || (std::fabs(clock.timeScale) <= 1e-6f && clock.unscaledDeltaTime > 0.0f);
    // Written as a negated comparison so that a NaN rate is refused too; the period below is
    // divided by this rate.
    if (!stepped || !(m_AnimationFrameRate > 0.0f))
        return;
    const double now = clock.now;
    const float rate = m_AnimationFrameRate;
    const int32_t instanceID = GetInstanceID();

    // The regions and the cells to visit are taken first: a frame change sends messages whose
    // receivers may change the records.
    dynamic_array<AnimationRegion> regions(m_AnimationRegions);
    dynamic_array<Vector3Int> cells(kMemTempAlloc);
    for (const AnimationRegion& region : regions)
    {
        if (region.yMin > region.yMax)
            continue;
        cells.clear();
        // Relies on the map ordering its keys by y first: the walk starts at the lowest key of row
        // yMin and stops at the first key past yMax. x is tested cell by cell, and z not at all,
        // so cells at every depth are taken.
        AnimationMap::iterator it = m_AnimatedTiles.lower_bound(Vector3Int(INT32_MIN, region.yMin, INT32_MIN));
        for (; it != m_AnimatedTiles.end() && it->first.y <= region.yMax; ++it)
            if (it->first.x >= region.xMin && it->first.x <= region.xMax)
                cells.push_back(it->first);
        for (const Vector3Int& cell : cells)
        {
            AnimationMap::iterator found = m_AnimatedTiles.find(cell);
            if (found == m_AnimatedTiles.end())
                continue;
            TileAnimationData& record = found->second;
            const uint32_t count = uint32_t(record.m_AnimatedSprites.size());
            // An empty sprite list is ruled out first, as count - 1 and the modulo below need at
            // least one. A non-looping animation on its last sprite is finished, and its time
            // stops there.
            if (count == 0 || (!record.m_IsLooping && record.currentFrame == count - 1) || !(record.m_AnimationSpeed > 0.0f))
                continue;
            // Also makes a cell lying in two overlapping regions advance once per step: on the
            // second visit its last update already equals the present.
            if (std::fabs(float(now) - float(record.lastUpdateTime)) <= 1e-6f)
                continue;
            record.animationTime = float((now - record.lastUpdateTime) * record.m_AnimationSpeed + record.animationTime);
            record.lastUpdateTime = now;
            const float frame = rate * record.animationTime;
            // Converting an out-of-range float to an integer is undefined, so the frame is clamped
            // first: NaN and negatives give 0, and anything from 4294967040 up gives 0xFFFFFF00,
            // the same number.
            uint32_t index = frame > 0.0f ? (frame < 4294967040.0f ? uint32_t(frame) : 0xFFFFFF00u) : 0u;
            if (index == record.currentFrame)
                continue;
            if (index >= count)
            {
                if (record.m_IsLooping)
                {
                    // With 4 sprites at rate 10, a time of 0.42 gives frame 4, which wraps to 0.
                    // The period is 0.4, so the time is folded back to 0.02 and doesn't grow
                    // without end.
                    index %= count;
                    const float period = float(count) / rate;
                    record.animationTime -= period * std::floor(record.animationTime / period);
                }
                else
                {
                    index = count - 1;
                    if (index == record.currentFrame)
                        continue;
                }
            }
            // Stored before the call, whose messages may remove the record; the record isn't
            // touched after it.
            record.currentFrame = index;
            SetTileAnimationFrame(cell, record.m_AnimatedSprites[index].GetInstanceID());
            if (!Object::StillExists(instanceID, this))
                return;
        }
    }
}
