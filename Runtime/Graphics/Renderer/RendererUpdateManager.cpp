/*
 * Brings renderers up to date after their transforms changed. Each registered renderer type is a
 * system of the transform change dispatch, with callbacks that prepare data, take the changed
 * transforms and finish. AddRenderer makes the type's system interested in a transform and marks
 * it changed; later updates hand the pending changes to the type's callback. The update runs
 * either over all types, for one type, or for a single renderer, which bypasses the dispatch and
 * clears its pending bits itself. The pending and interest bits live in the transform hierarchy,
 * one bit per system.
 */
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace RendererUpdateManagerDetail
{
    RuntimeStatic<RendererUpdateManager> s_Manager(kMemRenderer, "Graphics", "RendererUpdateManager");

    // Indexed by RendererType, so the order must follow that enumeration. A name is used as the
    // system's name in the dispatch.
    const char* const kTypeNames[kRendererTypeCount] = {
        "Unknown", "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "TilemapRenderer", "TrailRenderer", "LineRenderer", "ParticleSystemRenderer",
        "BillboardRenderer", "SpriteMask", "SpriteShapeRenderer", "VFXRenderer", "IntermediateRenderer", "BatchRendererGroup", "QuadTreeBatchedNodeRenderer", "IntermediateInstancedBatched"
    };

    // Moves, rotations, scales and marks.
    constexpr uint32_t kRendererChangeKinds = 0xF;

    // Carries the type's callback and data through the dispatch's untyped user pointer. It lives
    // on the stack of Dispatch, so it must not be kept beyond that call.
    struct DispatchContext
    {
        RendererUpdateManager::TransformChangedCallback callback;
        RendererUpdateData* data;
    };

    void DispatchBatch(void* userData, int jobIndex, const TransformAccess* pairs, const uint64_t* masks, int count)
    {
        DispatchContext& context = *static_cast<DispatchContext*>(userData);
        context.callback(*context.data, jobIndex, pairs, masks, count);
    }

    // The renderer's transform slot, or false for a renderer without a game object.
    bool GetRendererAccess(Renderer& renderer, TransformAccess& out)
    {
        GameObject* gameObject = renderer.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        if (transform == nullptr || transform->GetHierarchy() == nullptr)
            return false;
        out = transform->GetTransformAccess();
        return true;
    }
}

RendererUpdateManager& RendererUpdateManager::Get()
{
    return *RendererUpdateManagerDetail::s_Manager.Get();
}

RendererUpdateManager::~RendererUpdateManager()
{
    for (Entry& entry : m_Entries)
    {
        if (entry.registered)
            GetTransformChangeDispatch().UnregisterSystem(&entry.systemIndex);
    }
}

// Registering a type again first gives up its old system and then resets the whole entry,
// including its pre-update hook, so a hook has to be set after this call.
void RendererUpdateManager::RegisterRendererType(RendererType type, uint64_t extraMask, TransformChangedCallback changed, PrepareBatchCallback prepareBatch, PrepareSingleCallback prepareSingle, FinishCallback finish)
{
    Entry& entry = m_Entries[type];
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    if (entry.registered)
        dispatch.UnregisterSystem(&entry.systemIndex);
    entry = Entry();
    entry.transformChanged = changed;
    entry.prepareBatch = prepareBatch;
    entry.prepareSingle = prepareSingle;
    entry.finish = finish;
    entry.systemIndex = dispatch.RegisterSystem(RendererUpdateManagerDetail::kTypeNames[type], RendererUpdateManagerDetail::kRendererChangeKinds);
    // Without a system index the entry stays unregistered, and the updates over all types or one
    // type skip it.
    if (entry.systemIndex == -1)
        return;
    // The type reacts to its own system's bit and to those in extraMask. With system index 5 and
    // an extra mask of 0x40, the interest mask is 0x60.
    entry.interestMask = (uint64_t(1) << entry.systemIndex) | extraMask;
    entry.registered = true;
    m_CombinedMask = dispatch.GetSystemsForKinds(TransformChangeDispatch::kChangeMarked);
}

// Runs the hooks whether or not their type is registered. UpdateAll does not call this, so hooks
// run just when the caller asks for it.
void RendererUpdateManager::CallPreUpdateHooks(void* context)
{
    for (Entry& entry : m_Entries)
    {
        if (entry.preUpdate != nullptr)
            entry.preUpdate(context, m_UpdateCounter);
    }
}

RendererUpdateData RendererUpdateManager::Prepare(const Entry& entry, void* context)
{
    RendererUpdateData data = entry.prepareBatch != nullptr ? entry.prepareBatch(context, kMemTempAlloc) : RendererUpdateData();
    // The masks are filled in after prepareBatch, because its result replaces the whole structure.
    data.combinedMask = m_CombinedMask;
    data.ownSystemBit = uint64_t(1) << entry.systemIndex;
    return data;
}

void RendererUpdateManager::Dispatch(Entry& entry, RendererUpdateData& data)
{
    RendererUpdateManagerDetail::DispatchContext context{ entry.transformChanged, &data };
    GetTransformChangeDispatch().DispatchChanges(entry.interestMask, &RendererUpdateManagerDetail::DispatchBatch, &context);
}

// Works in three passes rather than type by type: all types are prepared before the first
// dispatch, and all dispatches come before the first finish. A finish callback can therefore rely
// on the other types' changes having been handed out. The data stays in one array because each
// type needs it in all three passes.
void RendererUpdateManager::UpdateAll(void* context)
{
    RendererUpdateData data[kRendererTypeCount];
    for (int i = 0; i < int(kRendererTypeCount); ++i)
    {
        if (m_Entries[i].registered)
            data[i] = Prepare(m_Entries[i], context);
    }
    for (int i = 0; i < int(kRendererTypeCount); ++i)
    {
        if (m_Entries[i].registered)
            Dispatch(m_Entries[i], data[i]);
    }
    for (int i = 0; i < int(kRendererTypeCount); ++i)
    {
        if (m_Entries[i].registered && m_Entries[i].finish != nullptr)
            m_Entries[i].finish(data[i], kMemTempAlloc);
    }
}

void RendererUpdateManager::UpdateRendererType(void* context, RendererType type)
{
    Entry& entry = m_Entries[type];
    if (!entry.registered)
        return;
    RendererUpdateData data = Prepare(entry, context);
    Dispatch(entry, data);
    if (entry.finish != nullptr)
        entry.finish(data, kMemTempAlloc);
}

// Returns true only when the type is registered, its system watches this transform, and no bit of
// the interest mask is pending.
bool RendererUpdateManager::IsRendererUpToDate(Renderer& renderer) const
{
    const Entry& entry = m_Entries[renderer.GetRendererType()];
    TransformAccess access;
    if (!entry.registered || !RendererUpdateManagerDetail::GetRendererAccess(renderer, access))
        return false;
    // Changes are raised just for interested systems, so for a renderer that was not added a clear
    // pending mask would prove nothing.
    if (!GetTransformChangeDispatch().IsSystemInterested(*access.hierarchy, access.index, entry.systemIndex))
        return false;
    return (access.hierarchy->m_Changed[access.index] & entry.interestMask) == 0;
}

void RendererUpdateManager::UpdateSingleRenderer(Renderer& renderer, void* context)
{
    Entry& entry = m_Entries[renderer.GetRendererType()];
    if (IsRendererUpToDate(renderer) || entry.prepareSingle == nullptr)
        return;
    TransformAccess access;
    if (!RendererUpdateManagerDetail::GetRendererAccess(renderer, access))
        return;
    RendererUpdateData data = entry.prepareSingle(context, renderer, kMemTempAlloc);
    data.combinedMask = m_CombinedMask;
    data.ownSystemBit = uint64_t(1) << entry.systemIndex;
    // The callbacks get no user data for a renderer outside the scene, so they must cope with null
    // here.
    if (!renderer.IsInScene())
        data.userData = nullptr;
    uint64_t& pending = access.hierarchy->m_Changed[access.index];
    // The type's own bit is always passed, even if it was not pending, so the callback treats the
    // transform as changed. With interest 0x60 and pending 0x41, the mask is 0x60 and 0x01 stays
    // pending for other systems. The mask must be built before the next line clears those bits.
    const uint64_t mask = data.ownSystemBit | (entry.interestMask & pending);
    pending &= ~entry.interestMask;
    entry.transformChanged(data, 0, &access, &mask, 1);
    if (entry.finish != nullptr)
        entry.finish(data, kMemTempAlloc);
}

void RendererUpdateManager::MarkRendererChanged(Renderer& renderer)
{
    TransformAccess access;
    if (!RendererUpdateManagerDetail::GetRendererAccess(renderer, access))
        return;
    TransformHierarchy& hierarchy = *access.hierarchy;
    // Bits are raised for marking systems that watch this transform; others would never consume
    // them.
    const uint64_t raised = m_CombinedMask & hierarchy.m_Interest[access.index];
    hierarchy.m_Changed[access.index] |= raised;
    // The hierarchy keeps a union of its transforms' bits, which has to be raised along with the
    // single entry.
    hierarchy.m_ChangedAny |= raised;
    GetTransformChangeDispatch().QueueHierarchy(hierarchy);
}

void RendererUpdateManager::AddRenderer(Renderer& renderer)
{
    const Entry& entry = m_Entries[renderer.GetRendererType()];
    TransformAccess access;
    if (entry.systemIndex == -1 || !RendererUpdateManagerDetail::GetRendererAccess(renderer, access))
        return;
    // Interest has to be set before marking, since MarkRendererChanged raises no bit for a system
    // that is not interested. The mark makes the next update pick up the new renderer even if its
    // transform never moves.
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, entry.systemIndex, true);
    MarkRendererChanged(renderer);
}

// Must run while the renderer still has its game object and the type it was added with; otherwise
// the transform or the system to clear cannot be found.
void RendererUpdateManager::RemoveRenderer(Renderer& renderer)
{
    const Entry& entry = m_Entries[renderer.GetRendererType()];
    TransformAccess access;
    if (entry.systemIndex == -1 || !RendererUpdateManagerDetail::GetRendererAccess(renderer, access))
        return;
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, entry.systemIndex, false);
}
