#pragma once
// Batch renderer groups: sets of batches, each one mesh drawn as many instances, that code
// drives. Every cull takes each registered group as one renderer source (source 6 + its
// registry slot) whose scene nodes are the batches, culled by their boxes and layers; the
// group's own culling callback (native, else the script method "InvokeOnPerformCulling")
// then says which instances of each batch are visible. A visible batch with a visible
// instance becomes one render node of renderer type 13 that draws those instances one by one
// with their matrices from the batch sheet's "trelm_ObjectToWorldArray".
//
// Registry slots are never compacted: a destroyed group leaves an empty slot (an empty
// source). Groups are made by engine code (Create, AddBatch); scripts only destroy theirs.
// Main thread, except the callbacks' jobs, which write their culling context.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/SceneNode.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BatchRendererGroup;
class Plane;
class ShaderPropertySheet;
struct LODParameters;

// One batch's visible instances: visibleIndices[offset] .. [offset + visibleCount - 1] of
// its context name instances of the batch; visibleCount starts at -1 (not written).
struct BatchVisibility
{
    int32_t offset;
    int32_t instanceCount;
    int32_t visibleCount;
};

// What a group's culling callback reads and writes for one cull. Its three arrays are
// temp-job memory of the culling pass.
struct BatchCullingContext
{
    // The callback's work; node filling waits for it.
    JobFence fence;
    Plane* cullingPlanes;
    BatchVisibility* batchVisibility;
    int32_t* visibleIndices;
    int32_t planeCount;
    int32_t batchCount;
    int32_t instanceCount;
};

// One cull's contexts, one per registry slot (zeroed for an empty slot); reference counted:
// the cull results hold one, a render node queue that drew its nodes another.
class BatchRendererGroupCullingPass
{
public:
    static BatchRendererGroupCullingPass* Create(size_t slotCount);
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops a reference (pass is a BatchRendererGroupCullingPass); the last completes the
    // fences and frees the contexts' arrays and the pass. The shape of a queue cleanup.
    static void Release(void* pass);
    void SyncFences();

    dynamic_array<BatchCullingContext>& GetContexts() { return m_Contexts; }
    // The batch's visibility, or null when the slot or batch has no context entry (a group
    // made or grown after this cull).
    const BatchVisibility* FindBatch(int32_t slot, int32_t batch) const;
    const int32_t* GetVisibleIndices(int32_t slot) const;

    // Through Create and Release.
    BatchRendererGroupCullingPass();
    ~BatchRendererGroupCullingPass();
    BatchRendererGroupCullingPass(const BatchRendererGroupCullingPass&) = delete;
    BatchRendererGroupCullingPass& operator=(const BatchRendererGroupCullingPass&) = delete;

private:
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<BatchCullingContext> m_Contexts;
};

// A native culling callback: fills context's visible counts and indices (now or in a job
// whose fence it returns). Called only for a group with batches and instances.
typedef JobFence BatchCullingFunction(BatchRendererGroup& group, BatchCullingContext& context, const LODParameters& lod, void* userData);

// One batch: instanceCount instances of the mesh's subMesh drawn with the material, inside
// bounds (world space) on layer; properties holds the instances' matrices in the float4x4
// array "trelm_ObjectToWorldArray" (a reference is added; null for none).
struct BatchDescription
{
    int32_t meshID = 0;
    int32_t subMesh = 0;
    int32_t materialID = 0;
    int32_t layer = 0;
    AABB bounds;
    int32_t instanceCount = 0;
    ShaderPropertySheet* properties = nullptr;
};

class BatchRendererGroup
{
public:
    // A group in a new registry slot; null before start-up and after shut-down.
    static BatchRendererGroup* Create(BatchCullingFunction* callback, void* userData);
    // Empties the group's slot and destroys it (the native side of the script's Destroy).
    static void Destroy(BatchRendererGroup* group);
    static const dynamic_array<BatchRendererGroup*>& GetRegistry();
    // Some slot holds a live group.
    static bool HasGroups();
    // Counts additions of batches and destroyed groups: a cull's sources stay valid while it
    // is unchanged.
    static uint64_t GetChangeCount();

    // The new batch's index, or -1 (with an error) for a negative instance count, a count
    // that would take the group past 2^31 - 1 instances, or no renderer block left.
    int32_t AddBatch(const BatchDescription& batch);
    // The group's script object, resolved for the script culling method (weak handle).
    void SetScriptObject(ScriptingObjectPtr object);

    int32_t GetSlot() const { return m_Slot; }
    const SceneNode* GetSceneNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    size_t GetBatchCount() const { return m_Nodes.size(); }
    int32_t GetInstanceCount(size_t batch) const { return m_InstanceCounts[batch]; }
    int64_t GetTotalInstanceCount() const { return m_TotalInstances; }

    // The context's batch entries (running offsets, visible count -1), an index slot per
    // instance and a copy of the planes.
    static BatchCullingContext InitCullingContext(const BatchRendererGroup& group, const Plane* planes, int32_t planeCount);
    // One context per slot, each live group's callback called; null while the registry is
    // empty. Callbacks may destroy or make groups.
    static BatchRendererGroupCullingPass* CullAll(int32_t planeCount, const Plane* planes, const LODParameters& lod, uint64_t sceneCullingMask);

    // Through Create and Destroy.
    BatchRendererGroup(BatchCullingFunction* callback, void* userData, int32_t slot);
    ~BatchRendererGroup();
    BatchRendererGroup(const BatchRendererGroup&) = delete;
    BatchRendererGroup& operator=(const BatchRendererGroup&) = delete;

private:
    // Runs the callback for the group in slot; the group may be gone when it returns.
    static void Cull(int32_t slot, BatchCullingContext& context, const LODParameters& lod);

    BatchCullingFunction* m_Callback;
    void* m_UserData;
    ScriptingGCHandle m_ScriptObject;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<int32_t> m_InstanceCounts;
    int64_t m_TotalInstances = 0;
    int32_t m_Slot;
};
