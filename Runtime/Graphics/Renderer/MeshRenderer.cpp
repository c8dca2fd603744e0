/*
 * Keeps a renderer's resolved meshes, user links and local box in step with its mesh references,
 * and computes world placement for this renderer kind in jobs. Setters and loading go through
 * UpdateCachedMesh, which resolves the references, moves the links and ends in UpdateLocalAABB;
 * mesh change messages enter at UpdateLocalAABB directly. That marks the bounds dirty, and a later
 * bounds update runs in three stages: create the shared data, let jobs write the boxes, then
 * finish on the main thread what jobs had to defer. The registered count, kept by the probe anchor
 * overrides, sizes the deferred list.
 */
#include "Runtime/Graphics/Renderer/MeshRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRendererHooks.h"
#include "Runtime/Graphics/Renderer/MeshRendererBounds.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <algorithm>
#include <atomic>
#include <limits>

TRELM_IMPLEMENT_OBJECT_CLASS(MeshRenderer)

namespace MeshRendererDetail
{
    // Changed by RegisterProbeAnchor and UnregisterProbeAnchor, and read when a full bounds update
    // allocates its data.
    int32_t s_RegisteredCount = 0;

    MeshRenderer& AsMeshRenderer(Component& component) { return static_cast<MeshRenderer&>(component); }

    MeshRendererHooks MakeHooks()
    {
        MeshRendererHooks hooks;
        hooks.rendererType = MeshRenderer::GetTypeStatic();
        hooks.getSharedMesh = [](Component& renderer) { return AsMeshRenderer(renderer).GetSharedMesh().GetInstanceID(); };
        hooks.setSharedMesh = [](Component& renderer, int32_t mesh) { AsMeshRenderer(renderer).SetSharedMesh(PPtr<Mesh>(mesh)); };
        hooks.getStaticBatchRange = [](Component& renderer) {
            MeshRenderer& meshRenderer = AsMeshRenderer(renderer);
            // First sub-mesh in the low 16 bits, count in the high 16: first 1 and count 3 pack to
            // 0x00030001. The setter below unpacks the same layout, so both must change together.
            return uint32_t(meshRenderer.GetFirstSubMesh()) | uint32_t(meshRenderer.GetSubMeshCount()) << 16;
        };
        hooks.setStaticBatchRange = [](Component& renderer, uint32_t range) { AsMeshRenderer(renderer).SetStaticBatchInfo(uint16_t(range), uint16_t(range >> 16)); };
        return hooks;
    }
    const MeshRendererHooks s_Hooks = MakeHooks();

    // One bounds update's data and its deferred list, one allocation.
    struct BoundsUpdateData
    {
        // Null while the scene has no nodes; the placement code then writes the renderer's own box
        // and skips the scene's.
        AABB* boxes;
        int32_t updateCounter;
        int32_t capacity;
        // Jobs reserve slots by incrementing this before they check the capacity, so it can end up
        // larger than the list.
        std::atomic<int32_t> deferredCount;
        MeshRenderer** deferred;
    };

    BoundsUpdateData* CreateData(int32_t capacity, MemLabelId label)
    {
        // At least one slot, so an update created with no registered renderer still has a valid
        // list.
        capacity = std::max(capacity, 1);
        void* memory = TRELM_MALLOC(label, sizeof(BoundsUpdateData) + sizeof(MeshRenderer*) * size_t(capacity));
        BoundsUpdateData* data = new (memory) BoundsUpdateData();
        RendererScene& scene = GetRendererScene();
        data->boxes = scene.GetNodeCount() != 0 ? scene.GetBoundingBoxes() : nullptr;
        data->updateCounter = RendererUpdateManager::Get().GetUpdateCounter();
        data->capacity = capacity;
        data->deferredCount.store(0, std::memory_order_relaxed);
        // The pointer list starts directly behind the struct in the same block, so freeing the
        // block frees both.
        data->deferred = reinterpret_cast<MeshRenderer**>(data + 1);
        return data;
    }

    RendererUpdateData CreateBoundsUpdateData(void*, MemLabelId label)
    {
        RendererUpdateData update;
        update.userData = CreateData(MeshRenderer::GetRegisteredCount(), label);
        return update;
    }

    RendererUpdateData CreateSingleBoundsUpdateData(void*, Renderer&, MemLabelId label)
    {
        RendererUpdateData update;
        // One renderer is updated, so one deferred slot is enough.
        update.userData = CreateData(1, label);
        return update;
    }

    // The statically batched renderer's root when it is in memory (never loads: jobs run this).
    Transform* FindLoadedBatchRoot(const MeshRenderer& renderer)
    {
        const int32_t id = renderer.GetStaticBatchRoot().GetInstanceID();
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        // The ID could name an object of another type, so the type is checked before the cast.
        return object != nullptr && object->IsDerivedFrom(Transform::GetTypeStatic()) ? static_cast<Transform*>(object) : nullptr;
    }

    // Places each renderer by one of three routes: its own transform when it is not batched, the
    // identity matrix when its batch root is not loaded, or the batch root's transform. A root in
    // a different hierarchy is queued for FinishBoundsUpdate.
    void UpdateBoundsJob(RendererUpdateData& update, int, const TransformAccess* accesses, const uint64_t*, int count)
    {
        // A single update of a renderer without a node has no data; it still has its own.
        BoundsUpdateData* data = static_cast<BoundsUpdateData*>(update.userData);
        for (int i = 0; i < count; ++i)
        {
            // The access names just a hierarchy slot, so the renderer is found through the slot's
            // owning transform and its game object.
            Transform* transform = accesses[i].hierarchy->m_Owner[accesses[i].index];
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            Component* component = gameObject != nullptr ? gameObject->FindComponentByTypeIndex(MeshRenderer::GetTypeStatic()) : nullptr;
            if (component == nullptr)
                continue;
            MeshRenderer& renderer = AsMeshRenderer(*component);
            // A copy, because a batched renderer swaps it for its root's access below.
            TransformAccess access = accesses[i];
            const int32_t updateCounter = data != nullptr ? data->updateCounter : RendererUpdateManager::Get().GetUpdateCounter();
            AABB* boxes = data != nullptr ? data->boxes : nullptr;
            if (renderer.GetSubMeshCount() != 0)
            {
                Transform* root = FindLoadedBatchRoot(renderer);
                if (root == nullptr)
                {
                    UpdateRendererBoundsInWorldSpace(renderer, updateCounter, boxes);
                    continue;
                }
                if (root->GetHierarchy() != access.hierarchy)
                {
                    // Another hierarchy is not read from a job: the main thread finishes it.
                    if (data != nullptr)
                    {
                        // Relaxed order is enough to give each job its own slot; the increment
                        // orders no other data.
                        const int32_t slot = data->deferredCount.fetch_add(1, std::memory_order_relaxed);
                        if (slot < data->capacity)
                            data->deferred[slot] = &renderer;
                    }
                    continue;
                }
                // The root lies in the hierarchy this job was already handed, so its access is
                // taken without synchronising.
                access = root->GetTransformAccessUnsynced();
            }
            UpdateRendererBoundsFromTransform(renderer, access, updateCounter, boxes);
        }
    }

    void FinishBoundsUpdate(RendererUpdateData& update, MemLabelId label)
    {
        BoundsUpdateData* data = static_cast<BoundsUpdateData*>(update.userData);
        if (data == nullptr)
            return;
        // The counter may have passed the capacity: with 4 slots and 6 attempts, 4 entries are
        // valid.
        const int32_t deferred = std::min(data->deferredCount.load(std::memory_order_relaxed), data->capacity);
        for (int32_t i = 0; i < deferred; ++i)
        {
            MeshRenderer& renderer = *data->deferred[i];
            // The root is looked up again rather than passed along, and here it is read through
            // the synchronising access that the job avoided.
            if (Transform* root = FindLoadedBatchRoot(renderer))
                UpdateRendererBoundsFromTransform(renderer, root->GetTransformAccess(), data->updateCounter, data->boxes);
            else
                UpdateRendererBoundsInWorldSpace(renderer, data->updateCounter, data->boxes);
        }
        // The struct was built by placement new in raw memory, so it is destroyed by hand before
        // the block is freed.
        data->~BoundsUpdateData();
        TRELM_FREE(label, data);
        update.userData = nullptr;
    }
}

MeshRenderer::MeshRenderer(MemLabelId label)
    : Renderer(label, kRendererMesh)
    , m_MeshUser(this)
    , m_AdditionalMeshUser(this)
{
    // No mesh is cached yet, so this sets the zero box and marks the bounds dirty.
    UpdateLocalAABB();
}

MeshRenderer::~MeshRenderer() {}

void MeshRenderer::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<MeshRenderer>("MeshRenderer", "", "Core", kClassID);
    registration.initCallback = &MeshRenderer::InitializeClass;
    registration.cleanupCallback = &MeshRenderer::CleanupClass;
    GetTypeManager().RegisterType(registration);
}

// Connects the class to the mesh messages, the bounds update and the mesh-side hooks. Bounds
// changes and other mesh changes share one handler, because both need just the local box
// recomputed.
void MeshRenderer::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidModifyMeshBoundsMessage, &MeshRenderer::OnMeshChanged, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidModifyMeshMessage, &MeshRenderer::OnMeshChanged, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidModifyMeshDeleteMessage, &MeshRenderer::OnMeshDeleted, nullptr);
    RendererUpdateManager::Get().RegisterRendererType(kRendererMesh, 0, &MeshRendererDetail::UpdateBoundsJob, &MeshRendererDetail::CreateBoundsUpdateData,
        &MeshRendererDetail::CreateSingleBoundsUpdateData, &MeshRendererDetail::FinishBoundsUpdate);
    SetMeshRendererHooks(MeshRendererDetail::s_Hooks);
}

void MeshRenderer::CleanupClass()
{
    // Empty hooks replace the table, so mesh code no longer calls into this class.
    SetMeshRendererHooks({});
}

void MeshRenderer::OnMeshChanged(Object* receiver, int, void*)
{
    static_cast<MeshRenderer*>(receiver)->UpdateLocalAABB();
}

void MeshRenderer::OnMeshDeleted(Object* receiver, int, void*)
{
    // The links are left to the mesh's own clean-up; the next UpdateCachedMesh moves them.
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(receiver);
    // Both pointers are dropped whichever mesh is going away; the next UpdateCachedMesh resolves
    // the remaining one again.
    renderer.m_CachedMesh = nullptr;
    renderer.m_CachedAdditionalMesh = nullptr;
    renderer.UpdateLocalAABB();
}

int32_t MeshRenderer::GetRegisteredCount()
{
    return MeshRendererDetail::s_RegisteredCount;
}

void MeshRenderer::RegisterProbeAnchor()
{
    Super::RegisterProbeAnchor();
    ++MeshRendererDetail::s_RegisteredCount;
}

void MeshRenderer::UnregisterProbeAnchor()
{
    --MeshRendererDetail::s_RegisteredCount;
    Super::UnregisterProbeAnchor();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // This can return with the renderer already destroyed, so no member may be touched after it.
    UpdateCachedMesh();
}

void MeshRenderer::SetAdditionalVertexStreams(PPtr<Mesh> mesh)
{
    m_AdditionalVertexStreams = mesh;
    UpdateCachedMesh();
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    // A sub-mesh count of 0 means not batched, as in the job and in UpdateLocalAABB.
    return m_CachedMesh != nullptr && GetSubMeshCount() != 0 ? m_CachedMesh->GetInstanceID() : 0;
}

void MeshRenderer::UpdateCachedMesh()
{
    // Taken first, because the ID cannot be read from this object once a load has destroyed it.
    const int32_t id = GetInstanceID();
    Mesh* mesh = m_Mesh.Get();
    // Resolving may load and awake objects that destroy this renderer.
    if (!Object::StillExists(id, this))
        return;
    if (mesh != m_CachedMesh)
    {
        // A batch range describes sub-meshes of the old mesh, so it is dropped on a change. With
        // no cached mesh, as on the first resolve or after a delete message, the range is kept.
        if (m_CachedMesh != nullptr)
            ClearStaticBatchAndSetBoundsDirty();
        m_CachedMesh = mesh;
        // Detaching a link that is not attached does nothing.
        m_MeshUser.Detach();
        if (mesh != nullptr)
            mesh->GetObjectUsers().AttachLink(m_MeshUser);
    }
    // This second resolve can load too, so the survival check is repeated before members are used.
    Mesh* additional = m_AdditionalVertexStreams.Get();
    if (!Object::StillExists(id, this))
        return;
    if (additional != m_CachedAdditionalMesh)
    {
        m_CachedAdditionalMesh = additional;
        m_AdditionalMeshUser.Detach();
        if (additional != nullptr)
            additional->GetObjectUsers().AttachLink(m_AdditionalMeshUser);
    }
    // Runs even when neither mesh changed, so a call here also picks up a changed batch range.
    UpdateLocalAABB();
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = GetWritableTransformInfo().localAABB;
    const uint16_t first = GetFirstSubMesh();
    const uint16_t count = GetSubMeshCount();
    if (m_CachedMesh == nullptr)
    {
        local = AABB(Vector3f::zero, Vector3f::zero);
    }
    else if (count == 0)
    {
        local = m_CachedMesh->GetBounds();
    }
    else
    {
        // Sub-meshes beyond the mesh's own (stale batch data) are left out.
        Vector3f min(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
        // The empty box runs from plus to minus infinity, so the first sub-mesh box replaces both
        // corners.
        Vector3f max = -min;
        // With first 2, count 5 and a mesh of 4 sub-meshes, end is 4 and only boxes 2 and 3 are
        // merged.
        const size_t end = std::min<size_t>(size_t(first) + count, m_CachedMesh->GetSubMeshCount());
        for (size_t i = first; i < end; ++i)
        {
            const AABB& box = m_CachedMesh->GetSubMesh(i).localAABB;
            const Vector3f boxMin = box.GetMin(), boxMax = box.GetMax();
            min = Vector3f(std::min(min.x, boxMin.x), std::min(min.y, boxMin.y), std::min(min.z, boxMin.z));
            max = Vector3f(std::max(max.x, boxMax.x), std::max(max.y, boxMax.y), std::max(max.z, boxMax.z));
        }
        // If first lies at or past the end, no box was merged and the infinite corners would give
        // a NaN centre, so the zero box is used. Corners at x 9 and 31 give centre 20 and extent
        // 11.
        local = end > first ? AABB((min + max) * 0.5f, (max - min) * 0.5f) : AABB(Vector3f::zero, Vector3f::zero);
    }
    // The world box derives from the local one, so it must be recomputed after each path above.
    SetBoundsDirty();
}

void MeshRenderer::AwakeFromLoad(int mode)
{
    // Saved before the base class runs, since its awake work may destroy this renderer.
    const int32_t id = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (Object::StillExists(id, this))
        UpdateCachedMesh();
}

void MeshRenderer::WillDestroyComponent()
{
    // The links leave the meshes' user lists before the component goes, so no mesh keeps a link
    // into a destroyed renderer.
    m_MeshUser.Detach();
    m_AdditionalMeshUser.Detach();
    Super::WillDestroyComponent();
}

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams");
}
TRELM_IMPLEMENT_SERIALIZE(MeshRenderer)
