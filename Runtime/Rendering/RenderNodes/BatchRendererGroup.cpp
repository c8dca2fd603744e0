/*
 * Keeps the registry of batch renderer groups and runs their culling. AddBatch gives each batch a
 * renderer that knows its group's slot and its own index. CullAll prepares one context per live
 * group, lets the group's native callback or script object fill it, and returns them in a
 * reference-counted pass. Results are looked up by the same slot and index, so neither may shift
 * while a group exists. Jobs may go on writing the arrays after CullAll returns, and a context's
 * fence must be waited on before they are freed.
 */
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/RenderNodes/InstancedMeshRenderer.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstring>
#include <limits>

#define TRELM_LOG_SOURCE "./Runtime/Camera/BatchRendererGroup"

namespace BatchRendererGroupDetail
{
    // A group's slot is its index here. Destroyed groups leave a null entry and entries are never
    // removed, so every walk has to skip nulls.
    dynamic_array<BatchRendererGroup*>* s_Registry = nullptr;
    // Raised by AddBatch and Destroy, so a reader can compare it with a remembered value to notice
    // a change. Create leaves it alone, as a new group has no batches yet.
    uint64_t s_ChangeCount = 0;

    void CreateRegistry(void*)
    {
        s_Registry = TRELM_NEW(dynamic_array<BatchRendererGroup*>, kMemRenderer)(kMemRenderer);
    }

    // Destroy only sets the group's entry to null and does not resize the array, so the loop over
    // the registry stays valid.
    void DestroyRegistry(void*)
    {
        for (BatchRendererGroup* group : *s_Registry)
            if (group != nullptr)
                BatchRendererGroup::Destroy(group);
        TRELM_DELETE(s_Registry, kMemRenderer);
        s_Registry = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_RegistryNode(&CreateRegistry, &DestroyRegistry, 0);

    // Returns raw memory without running constructors, or null for a count of zero. The caller
    // must fill the elements before they are read.
    template<typename T>
    T* AllocateArray(size_t count)
    {
        return count != 0 ? static_cast<T*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(T) * count, 16)) : nullptr;
    }

    void FreeArray(void* block)
    {
        if (block != nullptr)
            TRELM_FREE(kMemTempJobAlloc, block);
    }

    // Gives GetRegistry something to refer to before the registry is created and after it is
    // destroyed, so its callers can loop without a null check.
    const dynamic_array<BatchRendererGroup*>& EmptyRegistry()
    {
        static const dynamic_array<BatchRendererGroup*> empty(kMemRenderer);
        return empty;
    }
}

// --- Culling pass ----------------------------------------------------------------------------

BatchRendererGroupCullingPass::BatchRendererGroupCullingPass() : m_Contexts(kMemTempJobAlloc) {}

// Frees the arrays without waiting for jobs, which is why Release syncs the fences first. Contexts
// of empty slots hold null arrays, and FreeArray skips those.
BatchRendererGroupCullingPass::~BatchRendererGroupCullingPass()
{
    using namespace BatchRendererGroupDetail;
    for (BatchCullingContext& context : m_Contexts)
    {
        FreeArray(context.cullingPlanes);
        FreeArray(context.batchVisibility);
        FreeArray(context.visibleIndices);
    }
}

// Every context starts zeroed. A slot that CullAll skips therefore keeps a batch count of 0, and
// FindBatch returns null for it.
BatchRendererGroupCullingPass* BatchRendererGroupCullingPass::Create(size_t slotCount)
{
    BatchRendererGroupCullingPass* pass = TRELM_NEW(BatchRendererGroupCullingPass, kMemTempJobAlloc)();
    pass->m_Contexts.resize_initialized(slotCount, BatchCullingContext{});
    return pass;
}

// Drops one reference, and null is accepted. fetch_sub returns the value before the subtraction:
// with two references the first call sees 2 and returns, the second sees 1 and deletes the pass.
void BatchRendererGroupCullingPass::Release(void* pass)
{
    BatchRendererGroupCullingPass* self = static_cast<BatchRendererGroupCullingPass*>(pass);
    if (self == nullptr || self->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Jobs may still write the arrays.
    self->SyncFences();
    TRELM_DELETE(self, kMemTempJobAlloc);
}

void BatchRendererGroupCullingPass::SyncFences()
{
    for (BatchCullingContext& context : m_Contexts)
        SyncFence(context.fence);
}

// Returns null when the pass has nothing for this slot or batch. That covers a group made after
// the pass, whose slot lies past the end, and a batch added after its context was prepared, whose
// index is not below batchCount.
const BatchVisibility* BatchRendererGroupCullingPass::FindBatch(int32_t slot, int32_t batch) const
{
    if (slot < 0 || size_t(slot) >= m_Contexts.size())
        return nullptr;
    const BatchCullingContext& context = m_Contexts[slot];
    return batch >= 0 && batch < context.batchCount ? &context.batchVisibility[batch] : nullptr;
}

// The slot must already be known to lie within the pass, for instance because FindBatch found an
// entry for it. The result is null for a group that had no instances.
const int32_t* BatchRendererGroupCullingPass::GetVisibleIndices(int32_t slot) const
{
    return m_Contexts[slot].visibleIndices;
}

// --- Groups ----------------------------------------------------------------------------------

BatchRendererGroup::BatchRendererGroup(BatchCullingFunction* callback, void* userData, int32_t slot)
    : m_Callback(callback)
    , m_UserData(userData)
    , m_Nodes(kMemRenderer)
    , m_Bounds(kMemRenderer)
    , m_InstanceCounts(kMemRenderer)
    , m_Slot(slot)
{
}

// The group owns the renderers that AddBatch created and deletes them with itself, so no scene
// node copied from it may be used afterwards.
BatchRendererGroup::~BatchRendererGroup()
{
    m_Callback = nullptr;
    m_ScriptObject.ReleaseAndClear();
    for (const SceneNode& node : m_Nodes)
        delete node.renderer;
    m_Nodes.clear_dealloc();
    m_Bounds.clear_dealloc();
    m_InstanceCounts.clear_dealloc();
}

// Returns null while no registry exists. The slot is the registry's size before the push: with
// three entries, empty ones included, the new group gets slot 3.
BatchRendererGroup* BatchRendererGroup::Create(BatchCullingFunction* callback, void* userData)
{
    using namespace BatchRendererGroupDetail;
    if (s_Registry == nullptr)
        return nullptr;
    BatchRendererGroup* group = TRELM_NEW(BatchRendererGroup, kMemRenderer)(callback, userData, int32_t(s_Registry->size()));
    s_Registry->push_back(group);
    return group;
}

void BatchRendererGroup::Destroy(BatchRendererGroup* group)
{
    using namespace BatchRendererGroupDetail;
    if (group == nullptr)
        return;
    // The entry is set to null and not erased, because erasing it would shift the slots that other
    // groups and their renderers already hold.
    if (s_Registry != nullptr && size_t(group->m_Slot) < s_Registry->size() && (*s_Registry)[group->m_Slot] == group)
        (*s_Registry)[group->m_Slot] = nullptr;
    ++s_ChangeCount;
    TRELM_DELETE(group, kMemRenderer);
}

const dynamic_array<BatchRendererGroup*>& BatchRendererGroup::GetRegistry()
{
    using namespace BatchRendererGroupDetail;
    return s_Registry != nullptr ? *s_Registry : EmptyRegistry();
}

bool BatchRendererGroup::HasGroups()
{
    const dynamic_array<BatchRendererGroup*>& registry = GetRegistry();
    return std::find_if(registry.begin(), registry.end(), [](const BatchRendererGroup* group) { return group != nullptr; }) != registry.end();
}

uint64_t BatchRendererGroup::GetChangeCount()
{
    return BatchRendererGroupDetail::s_ChangeCount;
}

// Returns the new batch's index in the group, or -1. Both failures return before any array is
// touched, so a refused batch leaves the group and the change count as they were.
int32_t BatchRendererGroup::AddBatch(const BatchDescription& batch)
{
    // The total has to fit an int32_t, because InitCullingContext narrows it to one and adds up
    // the batch offsets in that type.
    if (batch.instanceCount < 0 || m_TotalInstances + batch.instanceCount > std::numeric_limits<int32_t>::max())
    {
        TRELM_ERROR("A batch of %d instances does not fit its batch renderer group (%lld instances already).", batch.instanceCount, (long long)m_TotalInstances);
        return -1;
    }
    const int32_t index = int32_t(m_Nodes.size());
    InstancedMeshRenderer* renderer = InstancedMeshRenderer::Create(batch, m_Slot, index);
    if (renderer == nullptr)
    {
        TRELM_ERROR("No InstancedMeshRenderer block is left for a batch.");
        return -1;
    }
    SceneNode node;
    node.renderer = renderer;
    node.layer = uint16_t(renderer->GetLayer());
    node.rendererType = uint16_t(renderer->GetRendererType());
    // Nodes, bounds and instance counts are parallel arrays indexed by batch, so all three must
    // grow together.
    m_Nodes.push_back(node);
    m_Bounds.push_back(batch.bounds);
    m_InstanceCounts.push_back(batch.instanceCount);
    m_TotalInstances += batch.instanceCount;
    ++BatchRendererGroupDetail::s_ChangeCount;
    return index;
}

// The handle is weak and does not keep the script object alive, so Cull asks for the target each
// time and checks it for null.
void BatchRendererGroup::SetScriptObject(ScriptingObjectPtr object)
{
    m_ScriptObject.ReleaseAndClear();
    m_ScriptObject.AcquireWeak(object);
}

// Allocates a group's arrays and gives each batch its own range of the shared index array. Batches
// of 3, 0 and 5 instances start at offsets 0, 3 and 3, and the index array holds 8 entries. The
// caller's planes are copied, so jobs do not depend on the caller's memory.
BatchCullingContext BatchRendererGroup::InitCullingContext(const BatchRendererGroup& group, const Plane* planes, int32_t planeCount)
{
    using namespace BatchRendererGroupDetail;
    BatchCullingContext context{};
    const size_t batchCount = group.GetBatchCount();
    context.batchCount = int32_t(batchCount);
    context.instanceCount = int32_t(group.m_TotalInstances);
    context.planeCount = planeCount;
    context.batchVisibility = AllocateArray<BatchVisibility>(batchCount);
    int32_t offset = 0;
    for (size_t b = 0; b < batchCount; ++b)
    {
        context.batchVisibility[b] = BatchVisibility{offset, group.m_InstanceCounts[b], -1};
        offset += group.m_InstanceCounts[b];
    }
    // The indices are not initialized here. Writing them is the work of the callback or the
    // script.
    context.visibleIndices = AllocateArray<int32_t>(size_t(context.instanceCount));
    // A zero or negative plane count allocates nothing, and the null result then skips the copy,
    // which would otherwise turn a negative count into a huge size.
    context.cullingPlanes = AllocateArray<Plane>(size_t(std::max(planeCount, 0)));
    if (context.cullingPlanes != nullptr)
        std::memcpy(static_cast<void*>(context.cullingPlanes), planes, sizeof(Plane) * size_t(planeCount));
    return context;
}

// A native callback takes precedence over the script object. It is not called for a group without
// batches or instances, and its fence is stored for SyncFences to wait on. The slot must hold a
// live group, which CullAll checks just before.
void BatchRendererGroup::Cull(int32_t slot, BatchCullingContext& context, const LODParameters& lod)
{
    BatchRendererGroup& group = *GetRegistry()[slot];
    if (group.m_Callback != nullptr)
    {
        if (context.batchCount != 0 && context.instanceCount != 0)
            context.fence = group.m_Callback(group, context, lod, group.m_UserData);
        return;
    }
    ScriptingObjectPtr object = group.m_ScriptObject.GetTarget();
    ScriptingMethodPtr method = GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kBatchRendererGroup_InvokeOnPerformCulling);
    if (object == nullptr || method == nullptr)
        return;
    // The script side fills the counts and indices and leaves its job's fence in the context.
    Invoke_BatchRendererGroup_InvokeOnPerformCulling(object, &context, const_cast<LODParameters*>(&lod), nullptr);
}

// Returns null when no group is alive. Otherwise the caller receives the pass and gives it back
// through Release.
BatchRendererGroupCullingPass* BatchRendererGroup::CullAll(int32_t planeCount, const Plane* planes, const LODParameters& lod, uint64_t /*sceneCullingMask*/)
{
    // Empty slots alone have nothing to cull.
    if (!HasGroups())
        return nullptr;
    // The count is taken once. A group that a callback creates gets a slot past it, so it is left
    // out of this pass and culled from the next one on.
    const size_t slots = GetRegistry().size();
    BatchRendererGroupCullingPass* pass = BatchRendererGroupCullingPass::Create(slots);
    for (size_t slot = 0; slot < slots; ++slot)
    {
        // Read again each time: a callback may have destroyed or made groups.
        const BatchRendererGroup* group = GetRegistry()[slot];
        if (group == nullptr)
            continue;
        // The pass's contexts are not resized during the loop, so this reference stays valid even
        // when the callback changes the registry.
        BatchCullingContext& context = pass->GetContexts()[slot];
        context = InitCullingContext(*group, planes, planeCount);
        Cull(int32_t(slot), context, lod);
    }
    return pass;
}
