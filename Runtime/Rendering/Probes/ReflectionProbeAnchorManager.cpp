/*
 * Keeps a reference-counted table of anchor transforms, keyed by instance ID, with a cached world
 * position and cube probe for each. Renderers' references come in through the callback registry
 * that Initialize installs and reach the single instance in s_Instance. Anchors whose transform
 * can't be found wait in m_Pending; Update retries those, then refreshes the positions that moved,
 * then looks up the probes. One transform system is polled by Update for movement, the other calls
 * back when a hierarchy is destroyed. The queries read cached values, so a moved transform shows
 * up after the next Update.
 */
#include "Runtime/Rendering/Probes/ReflectionProbeAnchorManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Probes/ReflectionProbe.h"
#include "Runtime/Graphics/Renderer/ProbeAnchorRegistry.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace ReflectionProbeAnchorManagerDetail
{
    ReflectionProbeAnchorManager* s_Instance = nullptr;

    // The type check has to come before the cast, because an ID may belong to an object that is
    // not a transform. That case gives null, the same as an ID with no object.
    Transform* FindTransform(int32_t id)
    {
        Object* object = Object::IDToPointer(id);
        return object != nullptr && object->IsDerivedFrom(Transform::GetTypeStatic()) ? static_cast<Transform*>(object) : nullptr;
    }

    // The renderers' references reach the instance through the registry below them.
    void AddReference(int32_t anchorID)
    {
        if (s_Instance != nullptr)
            s_Instance->AddAnchorReference(anchorID);
    }

    void RemoveReference(int32_t anchorID)
    {
        if (s_Instance != nullptr)
            s_Instance->RemoveAnchorReference(anchorID);
    }

    // The callbacks look up s_Instance on each call, so this table can be constant and needs no
    // instance pointer.
    const ProbeAnchorRegistry kRegistry = { &AddReference, &RemoveReference };

    // A registered cube probe on the anchor's game object: its data index and importance.
    void FindAnchorProbe(int32_t anchorID, int16_t& probeIndex, int16_t& importance)
    {
        // Preset to "none", so the early return below also clears a probe that an earlier Update
        // had found.
        probeIndex = -1;
        importance = -1;
        Transform* transform = FindTransform(anchorID);
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        const ReflectionProbe* probe =
            gameObject != nullptr ? static_cast<const ReflectionProbe*>(gameObject->FindComponentByExactType(ReflectionProbe::GetTypeStatic())) : nullptr;
        // The index must fit int16_t: 40000, for instance, would wrap to -25536 in the cast below,
        // so such a probe counts as none.
        if (probe == nullptr || probe->GetProbeType() != ReflectionProbe::kTypeCube || probe->GetDataIndex() == -1 || probe->GetDataIndex() > INT16_MAX)
            return;
        probeIndex = int16_t(probe->GetDataIndex());
        importance = probe->GetImportance();
    }
}


// An anchor and its bare ID must hash alike for lookups by ID to work, which is why the Anchor
// overload forwards here. The mixing runs on uint32_t, where overflow wraps by definition.
uint32_t ReflectionProbeAnchorManager::IDHash::operator()(int32_t id) const
{
    // Robert Jenkins' 32-bit integer hash.
    uint32_t a = uint32_t(id);
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    return a;
}

ReflectionProbeAnchorManager* GetReflectionProbeAnchorManagerPtr()
{
    return ReflectionProbeAnchorManagerDetail::s_Instance;
}

ReflectionProbeAnchorManager::ReflectionProbeAnchorManager()
{
    // The cached value is a world position, which depends on the rotation and scale of parents as
    // well as on translation.
    m_ChangeSystem = GetTransformChangeDispatch().RegisterSystem("ReflectionProbeAnchorManager::kChangeSystem",
        TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale);
    // The callback is static and receives no object, so it finds the manager through s_Instance.
    m_HierarchySystem = GetTransformHierarchyChangeDispatch().RegisterSystem("ReflectionProbeAnchorManager::kHierarchyChangeSystem",
        TransformHierarchyChangeDispatch::kHierarchyDestroyed, &ReflectionProbeAnchorManager::OnHierarchyChanged);
}

ReflectionProbeAnchorManager::~ReflectionProbeAnchorManager()
{
    GetTransformChangeDispatch().UnregisterSystem(&m_ChangeSystem);
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&m_HierarchySystem);
}

void ReflectionProbeAnchorManager::Initialize()
{
    // A repeated call keeps the existing instance, its anchors and its systems, and just installs
    // the registry again.
    if (ReflectionProbeAnchorManagerDetail::s_Instance == nullptr)
        ReflectionProbeAnchorManagerDetail::s_Instance = TRELM_NEW(ReflectionProbeAnchorManager, kMemDefault)();
    SetProbeAnchorRegistry(&ReflectionProbeAnchorManagerDetail::kRegistry);
}

void ReflectionProbeAnchorManager::Cleanup()
{
    // The registry goes first, so no reference can arrive through it while the instance is being
    // destroyed.
    SetProbeAnchorRegistry(nullptr);
    TRELM_DELETE(ReflectionProbeAnchorManagerDetail::s_Instance, kMemDefault);
    ReflectionProbeAnchorManagerDetail::s_Instance = nullptr;
}

// Switches both systems together at the transform's current place in its hierarchy. Does nothing
// when the transform no longer exists.
void ReflectionProbeAnchorManager::SetInterest(int32_t transformID, bool interested) const
{
    Transform* transform = ReflectionProbeAnchorManagerDetail::FindTransform(transformID);
    if (transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, m_ChangeSystem, interested);
    GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, m_HierarchySystem, interested);
}

// On failure the anchor is left untouched, so a position cached earlier survives. On success the
// pending flag is cleared but m_Pending is not: Update takes the ID out of that set itself.
bool ReflectionProbeAnchorManager::Resolve(Anchor& anchor)
{
    Transform* transform = ReflectionProbeAnchorManagerDetail::FindTransform(anchor.id);
    if (transform == nullptr)
        return false;
    SetInterest(anchor.id, true);
    anchor.position = transform->GetPosition();
    anchor.pending = 0;
    return true;
}

void ReflectionProbeAnchorManager::AddAnchorReference(int32_t anchorID)
{
    if (anchorID == 0)
        return;
    auto found = m_Anchors.find(anchorID);
    if (found == m_Anchors.end())
        found = m_Anchors.insert(Anchor{ anchorID, 1, 0, Vector3f::zero }).first;
    // The first reference resolves at once, so the position is usable before the next Update;
    // later references are just counted.
    if (found->references == 0 && !Resolve(*found))
    {
        found->pending = 1;
        m_Pending.insert(anchorID);
    }
    ++found->references;
}

void ReflectionProbeAnchorManager::RemoveAnchorReference(int32_t anchorID)
{
    auto found = m_Anchors.find(anchorID);
    if (anchorID == 0 || found == m_Anchors.end())
        return;
    if (--found->references > 0)
        return;
    // A pending anchor has no interest to clear: a failed Resolve never set it, and
    // OnHierarchyChanged has already dropped it.
    if (found->pending)
        m_Pending.erase(anchorID);
    else
        SetInterest(anchorID, false);
    m_Anchors.erase(found);
}

void ReflectionProbeAnchorManager::Update()
{
    // Resolved IDs are collected first, because erasing from m_Pending while looping over it would
    // upset the iteration.
    dynamic_array<int32_t> resolved(kMemTempAlloc);
    for (const int32_t id : m_Pending)
    {
        auto found = m_Anchors.find(id);
        if (found != m_Anchors.end() && Resolve(*found))
            resolved.push_back(id);
    }
    for (const int32_t id : resolved)
        m_Pending.erase(id);

    TransformChangeDispatch::AccessArray changed;
    GetTransformChangeDispatch().GatherChanged(m_ChangeSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->m_Owner[access.index];
        if (transform == nullptr)
            continue;
        auto found = m_Anchors.find(transform->GetInstanceID());
        if (found != m_Anchors.end())
            found->position = transform->GetPosition();
    }
    // The probe on each anchor, for the node fills that read it from job threads.
    for (Anchor& anchor : m_Anchors)
        ReflectionProbeAnchorManagerDetail::FindAnchorProbe(anchor.id, anchor.probeIndex, anchor.probeImportance);
}

// Drops both interests of a tracked anchor and marks it pending, so Update looks for its ID again.
// The reference count and last position stay, so renderers don't have to register again.
void ReflectionProbeAnchorManager::OnHierarchyChanged(const TransformAccess* pairs, uint32_t count)
{
    ReflectionProbeAnchorManager* self = ReflectionProbeAnchorManagerDetail::s_Instance;
    if (self == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = pairs[i].hierarchy->m_Owner[pairs[i].index];
        if (transform == nullptr)
            continue;
        const int32_t id = transform->GetInstanceID();
        GetTransformChangeDispatch().SetSystemInterested(*pairs[i].hierarchy, pairs[i].index, self->m_ChangeSystem, false);
        GetTransformHierarchyChangeDispatch().SetSystemInterested(*pairs[i].hierarchy, pairs[i].index, self->m_HierarchySystem, false);
        auto found = self->m_Anchors.find(id);
        if (found == self->m_Anchors.end())
            found = self->m_Anchors.insert(Anchor{ id, 1, 0, Vector3f::zero }).first;
        found->pending = 1;
        self->m_Pending.insert(id);
    }
}

bool ReflectionProbeAnchorManager::IsAnchor(int32_t transformID) const
{
    return m_Anchors.find(transformID) != m_Anchors.end();
}

Vector3f ReflectionProbeAnchorManager::GetAnchorPosition(int32_t anchorID) const
{
    auto found = m_Anchors.find(anchorID);
    return found != m_Anchors.end() ? found->position : Vector3f::zero;
}

void ReflectionProbeAnchorManager::GetProbeSampleBounds(int32_t anchorID, const AABB& nodeBounds, AABB& out, int16_t& probeIndex, int16_t& probeImportance) const
{
    probeIndex = -1;
    probeImportance = -1;
    auto found = anchorID != 0 ? m_Anchors.find(anchorID) : m_Anchors.end();
    if (found == m_Anchors.end())
    {
        out = nodeBounds;
        return;
    }
    // Anchored to a probe: the renderer uses exactly that one, over its own bounds.
    if (found->probeIndex != -1)
    {
        out = nodeBounds;
        probeIndex = found->probeIndex;
        probeImportance = found->probeImportance;
        return;
    }
    // With the anchor at (4, 5, 6) and extents (1, 2, 3), the box runs from (3, 3, 3) to (5, 7,
    // 9), wherever the renderer itself is.
    out = AABB(found->position, nodeBounds.m_Extent);
}
