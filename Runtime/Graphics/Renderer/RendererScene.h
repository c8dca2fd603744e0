#pragma once
// RendererScene: the one registry of everything camera culling sees. Every enabled renderer of
// an active game object owns a slot: a SceneNode, a world box (written by the renderers' bounds
// update) and a visibility byte. The scene tracks visibility from frame to frame for
// "OnBecameVisible" and "OnBecameInvisible", and while culling or message sending is under way
// (locked) it queues additions and removals and applies them later, so the arrays keep their
// size and order for the jobs and the draws that read them.
//
// No occlusion module exists here, so the static part (slots ordered after precomputed
// occlusion data) is always empty: every node is dynamic.
//
// The scene also holds the scene-wide list of one-frame renderers, which shares its lock.
//
// Main thread only; culling jobs read the arrays while the main thread waits for them.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/IntermediateRenderers.h"
#include "Runtime/Graphics/Renderer/SceneNode.h"
#include "Runtime/Utilities/dynamic_array.h"

class Renderer;

// Camera and shadow culling call these after each culling pass with its visible lists, one per
// renderer source in source order (0 static nodes, 1 dynamic nodes, then the other sources),
// and the list count. At most 128 entries.
typedef CallbackArray<const VisibleIndexList*, int32_t> CullingDoneCallbacks;
CullingDoneCallbacks& GetCullingDoneCallbacks();

class RendererScene
{
public:
    explicit RendererScene(MemLabelId label);
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new scene handle, or -1 when the scene is locked and the addition is queued.
    int32_t AddRenderer(Renderer& renderer);
    // The renderer whose node the handle named. An out-of-range handle logs "Invalid
    // SceneHandle" and changes nothing (null). While locked the node is only marked (bit 29 of
    // its LOD word) and queued for removal.
    Renderer* RemoveRenderer(int32_t handle);
    // Forgets the first queued addition of the renderer: for a renderer leaving the scene
    // while its handle is still -1.
    void CancelPendingAdd(Renderer& renderer);

    // Raises (true) or lowers (false) the lock count, and the one-frame lists' (the scene's and
    // the cameras'); while above 0 additions and removals are queued (and one-frame renderers
    // refused).
    void SetPreventAddRemoveRenderer(bool prevent);
    bool IsLocked() const { return m_LockCount > 0; }

    // Applies the queued changes: additions made before a removal of the same renderer first,
    // then the removals from the highest handle down, then the other additions. Each queued
    // renderer brings its own registration up to date, so one that was disabled again is not
    // added. Nothing while locked.
    void ApplyPendingAddRemove();
    // The same, and a rebuild of the static part when it was marked dirty.
    void ApplyPendingAndReloadIfDirty();
    void SetOcclusionDataDirty() { m_OcclusionDataDirty = true; }

    // After a culling pass: marks the visible nodes seen and sends "OnBecameVisible" to those
    // that were not seen last frame, once a frame. lists[0] holds static node indices,
    // lists[1] dynamic ones (counted after the static nodes).
    void NotifyVisible(const VisibleIndexList* lists, int32_t listCount);
    // Early each frame: "OnBecameInvisible" to the nodes seen last frame and not since, ages
    // the visibility bytes, then applies the queued changes.
    void NotifyInvisible();

    // The scene-wide one-frame renderers; emptied early in each frame.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    const IntermediateRenderers& GetIntermediateRenderers() const { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

    // Counts the changes that move or drop nodes of culling's sources (an immediate addition
    // or removal here, any one-frame list's change): culling results read by node index stay
    // valid while it is unchanged.
    uint64_t GetSourceChangeCount() const { return m_NodeChangeCount + IntermediateRenderers::GetChangeCount(); }

    // --- Culling accessors ----------------------------------------------------------------
    SceneNode* GetAllNodes() { return m_Nodes.data(); }
    const SceneNode* GetAllNodes() const { return m_Nodes.data(); }
    int32_t GetNodeCount() const { return int32_t(m_Nodes.size()); }
    // Always 0 here (no occlusion data).
    int32_t GetStaticNodeCount() const { return 0; }
    SceneNode* GetDynamicNodes() { return m_Nodes.data() + GetStaticNodeCount(); }
    int32_t GetDynamicNodeCount() const { return GetNodeCount() - GetStaticNodeCount(); }
    AABB* GetBoundingBoxes() { return m_BoundingBoxes.data(); }
    const AABB* GetBoundingBoxes() const { return m_BoundingBoxes.data(); }
    AABB* GetDynamicBoundingBoxes() { return m_BoundingBoxes.data() + GetStaticNodeCount(); }
    uint8_t* GetVisibilityBytes() { return m_Visibility.data(); }
    const uint8_t* GetVisibilityBytes() const { return m_Visibility.data(); }
    // The node's renderer as a component (every node of this scene holds one), or null for
    // an empty slot.
    Renderer* GetRenderer(int32_t handle) const;
    SceneNode& GetNode(int32_t handle) { return m_Nodes[handle]; }

    // --- Tests ----------------------------------------------------------------------------
    size_t GetPendingAddCount() const { return m_PendingAdd.size(); }
    size_t GetPendingRemoveCount() const { return m_PendingRemove.size(); }

private:
    struct PendingAdd
    {
        Renderer* renderer;
        uint8_t applyBeforeRemovals;
    };

    static void OnCullingDone(const void* scene, const VisibleIndexList* lists, int32_t listCount);
    void RemoveNow(int32_t handle);
    void MarkSeen(const VisibleIndexList& list, int32_t offset);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<PendingAdd> m_PendingAdd;
    dynamic_array<int32_t> m_PendingRemove;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_BoundingBoxes;
    dynamic_array<uint8_t> m_Visibility;
    int32_t m_LockCount = 0;
    uint64_t m_NodeChangeCount = 0;
    bool m_OcclusionDataDirty = false;
};

// The global scene, created at start-up and destroyed at shutdown.
RendererScene& GetRendererScene();
// Null before start-up made it and after shutdown destroyed it.
RendererScene* GetRendererSceneIfCreated();
