#pragma once
// SortingGroupManager: the registry of sorting groups, each a transform subtree of 2-D renderers
// that sorts as one unit under the group's own sorting layer and order. Once a frame
// ("PostLateUpdate/SortingGroupsUpdate", through the global callbacks) it brings dirty groups up
// to date and writes one record per root group, which culling copies into its snapshot for
// sorting. Renderers report changes of their sorting settings and of their parents here.
//
// No sorting-group component is built, so nothing registers and the registry stays empty: the
// records, the dirty list and the renderers' hooks stand ready for one. Main thread.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
class GameObject;
class Renderer;

// One record per registered group (28 bytes); only root groups' records are written.
struct SortingGroupData
{
    Vector3f position;   // the group's transform, world space
    Vector3f secondVector; // always zero
    uint32_t sortKey;    // layer and order packed as a renderer's sort key
};
static_assert(sizeof(SortingGroupData) == 28, "a sorting group record is 28 bytes");

// What the manager reads of a sorting group; the component would derive from it.
class SortingGroup
{
public:
    static constexpr uint32_t kNoGroup = 0xFFFFF;

    explicit SortingGroup(GameObject& gameObject) : m_GameObject(&gameObject), m_DirtyNode(this) {}
    virtual ~SortingGroup() = default;
    SortingGroup(const SortingGroup&) = delete;
    SortingGroup& operator=(const SortingGroup&) = delete;

    // Recomputes the group from its members (called by the update, dirty byte already cleared).
    virtual void UpdateGroup() = 0;
    // Enabled and its game object active.
    virtual bool IsEnabledAndActive() const = 0;

    GameObject& GetGameObject() const { return *m_GameObject; }
    int16_t sortingLayer = 0;
    int16_t sortingOrder = 0;
    uint8_t dirty = 0;
    // The enclosing group's index; kNoGroup for a root group.
    uint32_t parentGroupIndex = kNoGroup;
    // Its index in the registry; kNoGroup while not registered.
    uint32_t index = kNoGroup;

private:
    friend class SortingGroupManager;
    GameObject* m_GameObject;
    ListNode<SortingGroup> m_DirtyNode;
};

class SortingGroupManager
{
public:
    // Made by Create only.
    SortingGroupManager();
    // The start-up and shut-down pair: the single manager, its update hook in the global
    // callbacks and the renderers' hooks and parent-change system; Destroy undoes all of it.
    static void Create();
    static void Destroy();
    // The single manager, or null outside Create..Destroy.
    static SortingGroupManager* Get();
    // The frame's update when the manager exists.
    static void UpdateHook();

    // Dirty groups updated in list order, then a record for every root group.
    void Update();
    // The records, for culling.
    void CopyGroupData(dynamic_array<SortingGroupData>& destination) const;
    // After the renderer's sorting layer or order changed: its group, or the nearest group above
    // it, is marked dirty; with neither its group index becomes none.
    void UpdateRendererSortingGroup(Renderer& renderer);
    // Every part of the renderer belongs to no group.
    static void ClearRendererGroupIndices(BaseRenderer& renderer);
    // The nearest enabled, active and registered group at or above the game object, or null.
    SortingGroup* FindSortingGroupInParents(GameObject& gameObject) const;
    // Links the group at the end of the dirty list (once) and sets its dirty byte.
    void MarkDirty(SortingGroup& group);

    // The component's registration: the group takes the next index / leaves the registry (a
    // later group moves into its index).
    void AddGroup(SortingGroup& group);
    void RemoveGroup(SortingGroup& group);
    size_t GetGroupCount() const { return m_Groups.size(); }

    // layer and order as a renderer packs them: unsigned order by layer, then order.
    static uint32_t ComputeSortKey(int16_t layer, int16_t order);

private:
    dynamic_array<SortingGroup*> m_Groups;
    dynamic_array<SortingGroupData> m_GroupData;
    List<SortingGroup> m_DirtyList;
};
