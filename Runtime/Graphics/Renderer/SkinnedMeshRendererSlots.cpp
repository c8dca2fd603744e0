// The skinned mesh renderer's side of the skinned-mesh-renderer manager: the slot it takes while
// in the scene, the bone cache it builds from its bones' hierarchy, its check before each use,
// and the two transform-change systems whose interests the manager clears on removal.
#include "Runtime/Graphics/Renderer/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <vector>

namespace SkinnedMeshRendererSlotsDetail
{
    // Slots handed back, reused before new ones are numbered.
    dynamic_array<int32_t>& FreeSlots()
    {
        static dynamic_array<int32_t> s_Free(kMemRenderer);
        return s_Free;
    }
    int32_t s_NextSlot = 0;

    int32_t TakeSlot()
    {
        dynamic_array<int32_t>& free = FreeSlots();
        if (free.empty())
            return s_NextSlot++;
        const int32_t slot = free.back();
        free.pop_back();
        return slot;
    }

    void RegisterSystems(SkinnedMeshRendererManager& manager)
    {
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        if (manager.m_BoneHierarchySystem == -1)
            manager.m_BoneHierarchySystem = dispatch.RegisterSystem("SkinnedMeshBoneHierarchy", TransformChangeDispatch::kChangeParent);
        if (manager.m_RendererTransformSystem == -1)
            manager.m_RendererTransformSystem = dispatch.RegisterSystem(
                "SkinnedMeshRendererTransform", TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale);
    }

    Transform* BoneTransform(int32_t id)
    {
        Object* object = Object::IDToPointer(id);
        return object != nullptr && object->IsDerivedFrom(Transform::GetTypeStatic()) ? static_cast<Transform*>(object) : nullptr;
    }

    // The cache of bones that all live in one hierarchy: entry 0 the root, then every bone and
    // ancestor of one in the hierarchy's depth-first order (parents first); slots receives each
    // entry's hierarchy slot. Null when a bone is gone or the bones span several hierarchies.
    SkinnedMeshBoneCache* BuildCache(const dynamic_array<int32_t>& boneIDs, dynamic_array<int32_t>& slots)
    {
        if (boneIDs.empty())
            return nullptr;
        TransformHierarchy* hierarchy = nullptr;
        std::vector<uint32_t> boneSlots;
        for (int32_t id : boneIDs)
        {
            Transform* bone = BoneTransform(id);
            if (bone == nullptr || bone->GetHierarchy() == nullptr || (hierarchy != nullptr && bone->GetHierarchy() != hierarchy))
                return nullptr;
            const TransformAccess access = bone->GetTransformAccess();
            hierarchy = access.hierarchy;
            boneSlots.push_back(access.index);
        }
        const uint32_t capacity = hierarchy->m_Capacity;
        std::vector<uint8_t> needed(capacity, 0);
        for (uint32_t slot : boneSlots)
        {
            // Bounded by the capacity, so a damaged parent chain cannot loop.
            uint32_t steps = 0;
            for (int32_t s = int32_t(slot); s >= 0 && steps <= capacity && needed[size_t(s)] == 0; s = hierarchy->m_Parent[s], ++steps)
                needed[size_t(s)] = 1;
        }
        std::vector<int32_t> entryOf(capacity, -1);
        slots.clear();
        slots.push_back(-1);
        uint32_t steps = 0;
        for (int32_t s = 0; s >= 0 && steps <= capacity; s = hierarchy->m_Next[s], ++steps)
        {
            if (needed[size_t(s)] == 0)
                continue;
            entryOf[size_t(s)] = int32_t(slots.size());
            slots.push_back(s);
        }
        SkinnedMeshBoneCache* cache = SkinnedMeshRendererManager::CreateBoneCache(uint32_t(slots.size()), uint32_t(boneSlots.size()));
        Transform* root = hierarchy->m_Owner[0];
        cache->valid = 1;
        cache->key = root != nullptr ? root->GetInstanceID() : 0;
        cache->hierarchy = hierarchy;
        for (size_t e = 1; e < slots.size(); ++e)
        {
            const int32_t parent = hierarchy->m_Parent[slots[e]];
            cache->parentIndices[e] = parent >= 0 && entryOf[size_t(parent)] > 0 ? uint32_t(entryOf[size_t(parent)]) : 0;
            cache->localOffsets[e] = uint32_t(slots[e]) * uint32_t(sizeof(TransformTRS));
        }
        for (size_t k = 0; k < boneSlots.size(); ++k)
            cache->outputIndices[k] = uint32_t(entryOf[boneSlots[k]]);
        return cache;
    }
}

bool SkinnedMeshRenderer::IsManagerCacheCurrent() const
{
    const SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
    const SkinnedMeshBoneCache* cache = m_ManagerSlot >= 0 ? manager.GetCache(m_ManagerSlot) : nullptr;
    if (cache == nullptr || manager.IsMarkedForRebuild(m_ManagerSlot) || cache->maxOutputCount != m_BoneIDs.size())
        return false;
    // Each bone where it was; a bone living in the cached hierarchy proves the hierarchy alive.
    for (size_t k = 0; k < m_BoneIDs.size(); ++k)
    {
        Transform* bone = SkinnedMeshRendererSlotsDetail::BoneTransform(m_BoneIDs[k]);
        if (bone == nullptr || bone->GetHierarchy() != cache->hierarchy)
            return false;
        // The first access completes the hierarchy's jobs before its parents are read.
        const uint32_t index = k == 0 ? bone->GetTransformAccess().index : bone->GetTransformAccessUnsynced().index;
        if (int32_t(index) != m_CacheSlots[cache->outputIndices[k]])
            return false;
    }
    // Every entry's parent as recorded.
    const TransformHierarchy& hierarchy = *cache->hierarchy;
    for (size_t e = 1; e < m_CacheSlots.size(); ++e)
    {
        const int32_t parent = hierarchy.m_Parent[m_CacheSlots[e]];
        const int32_t recorded = m_CacheSlots[cache->parentIndices[e]];
        if (parent != recorded)
            return false;
    }
    return true;
}

void SkinnedMeshRenderer::RefreshManagerSlot()
{
    using namespace SkinnedMeshRendererSlotsDetail;
    if (!m_InScene)
        return;
    if (IsManagerCacheCurrent())
        return;
    LeaveManager();
    SkinnedMeshBoneCache* cache = BuildCache(m_BoneIDs, m_CacheSlots);
    if (cache == nullptr)
        return;
    SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
    RegisterSystems(manager);
    const int32_t slot = TakeSlot();
    manager.SetSlot(slot, cache, this);
    m_ManagerSlot = slot;
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    if (manager.m_BoneHierarchySystem != -1)
        dispatch.SetSystemInterested(*cache->hierarchy, 0, manager.m_BoneHierarchySystem, true);
    const TransformAccess own = GetRendererTransformAccess();
    if (manager.m_RendererTransformSystem != -1 && own.hierarchy != nullptr)
        dispatch.SetSystemInterested(*own.hierarchy, own.index, manager.m_RendererTransformSystem, true);
}

void SkinnedMeshRenderer::LeaveManager()
{
    if (m_ManagerSlot < 0)
        return;
    SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
    // The cache names a hierarchy that may be gone: the manager clears its interest only through
    // a bone still living in it.
    SkinnedMeshBoneCache* cache = manager.GetCache(m_ManagerSlot);
    if (cache != nullptr && !IsManagerCacheCurrent())
        cache->hierarchy = nullptr;
    manager.RemoveRenderer(*this);
    SkinnedMeshRendererSlotsDetail::FreeSlots().push_back(m_ManagerSlot);
    m_ManagerSlot = -1;
    m_CacheSlots.clear();
}

void SkinnedMeshRenderer::RegisterProbeAnchor()
{
    Super::RegisterProbeAnchor();
    m_InScene = true;
    RefreshManagerSlot();
}

void SkinnedMeshRenderer::UnregisterProbeAnchor()
{
    Super::UnregisterProbeAnchor();
    m_InScene = false;
    LeaveManager();
}
