/*
 * Keeps each transform's place in the tree and its local values in two forms that have to agree:
 * the m_Father and m_Children pointers, and a slot in a storage block shared by the whole tree.
 * Until BuildHierarchy gives the tree its slots, the values live in the serialized copies, and
 * ReleaseHierarchy writes them back there. Getters and setters sync the storage and hand the slot
 * to free functions; the plain setters then queue the hierarchy for change dispatch. Structural
 * edits change the pointers first, relink the slots to match, and then tell systems and message
 * receivers. Those may destroy or move transforms, so code that runs after them checks again what
 * it still holds.
 */
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/SceneManager/SceneRootHooks.h"
#include "Runtime/Transform/FatherLoopCheck.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHasChanged.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformPath.h"
#include "Runtime/Transform/TransformSubtreeMoves.h"
#include "Runtime/Transform/TransformValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Transform/Transform"

TRELM_IMPLEMENT_OBJECT_CLASS_IN_ARENA(Transform)

namespace
{
    typedef TransformChangeDispatch ChangeDispatch;
    typedef TransformHierarchyChangeDispatch HierarchyDispatch;

    // Falls back to a literal for a null transform or one without a game object, so callers can
    // pass the result straight to strcmp or a log format.
    const char* GameObjectName(const Transform* transform)
    {
        const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        return gameObject != nullptr ? gameObject->GetName() : "";
    }

    // A null transform counts as having no flags set, which lets SetParent test the old and the
    // new father without asking first whether there is one.
    int ActivationState(const Transform* transform)
    {
        const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        return gameObject != nullptr ? gameObject->GetActivationState() : 0;
    }

    // SetParent refuses a move while the old or the new father has one or more of these bits set.
    const int kActivating = GameObject::kActivatingChildren | GameObject::kActivatingComponents | GameObject::kDeactivatingChildren | GameObject::kDeactivatingComponents;

    // The transform's own type, then every other component type of its game object.
    void CollectTypeIndices(const Transform& transform, dynamic_array<uint32_t>& out)
    {
        out.push_back(transform.GetRuntimeTypeIndex());
        const GameObject* gameObject = transform.GetGameObjectPtr();
        if (gameObject == nullptr)
            return;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            const Component* component = gameObject->GetComponentPtrAtIndex(i);
            // The transform is itself a component of the game object and its type was pushed
            // first; without this test it would be listed twice.
            if (component != nullptr && !component->IsDerivedFrom(Transform::GetTypeStatic()))
                out.push_back(uint32_t(gameObject->GetComponentTypeIndexAtIndex(i)));
        }
    }

    // Works out the interest masks of one slot again from the full list of component types. It
    // takes the unsynced access because BuildHierarchy calls it for slots of a hierarchy that is
    // still being filled, before the subtree sizes are summed up.
    void RecomputeTypeInterest(Transform& transform)
    {
        dynamic_array<uint32_t> types(kMemTempAlloc);
        CollectTypeIndices(transform, types);
        const TransformAccess access = transform.GetTransformAccessUnsynced();
        GetTransformChangeDispatch().RecomputeTypeInterest(*access.hierarchy, access.index, types.data(), int(types.size()));
        GetTransformHierarchyChangeDispatch().RecomputeTypeInterest(*access.hierarchy, access.index, types.data(), int(types.size()));
    }

    // An added component can only widen the interest, so its one type is merged into the slot's
    // masks. Without storage there is nothing to merge into: BuildHierarchy collects the types of
    // all components when it gives the transform its first slot.
    void OnDidAddComponent(Object* receiver, int, void* data)
    {
        Transform* transform = static_cast<Transform*>(receiver);
        if (transform->GetHierarchy() == nullptr || data == nullptr)
            return;
        const TransformAccess access = transform->GetTransformAccess();
        const uint32_t type = static_cast<Component*>(data)->GetRuntimeTypeIndex();
        GetTransformChangeDispatch().AddComponentTypeInterest(*access.hierarchy, access.index, type);
        GetTransformHierarchyChangeDispatch().AddComponentTypeInterest(*access.hierarchy, access.index, type);
    }

    void OnDidRemoveComponent(Object* receiver, int, void* data)
    {
        Transform* transform = static_cast<Transform*>(receiver);
        if (transform->GetHierarchy() == nullptr || data == nullptr)
            return;
        // Called for its sync alone; RecomputeTypeInterest below reads the slot without syncing.
        transform->GetTransformAccess();
        const uint32_t type = static_cast<Component*>(data)->GetRuntimeTypeIndex();
        // Bits can't just be cleared for the removed type, since another component may want the
        // same systems, so the masks are computed afresh. When neither dispatcher has an entry for
        // the type, the masks can't depend on it and the work is saved.
        if (GetTransformChangeDispatch().HasTypeInterestEntry(type) || GetTransformHierarchyChangeDispatch().HasTypeInterestEntry(type))
            RecomputeTypeInterest(*transform);
    }

    // Messages and hierarchy systems may destroy any transform the caller still holds: the ones
    // below take the transform's instance ID from before those calls and skip a dead one.
    bool IsAlive(int32_t instanceID, const Transform* transform)
    {
        return transform != nullptr && Object::StillExists(instanceID, transform);
    }

    // The 0 for a null transform is never looked up, because IsAlive tests the pointer before the
    // ID.
    int32_t InstanceIDOf(const Transform* transform)
    {
        return transform != nullptr ? transform->GetInstanceID() : 0;
    }

    void SendToGameObject(Transform* transform, int32_t instanceID, const MessageIdentifier& message)
    {
        if (IsAlive(instanceID, transform))
        {
            if (GameObject* gameObject = transform->GetGameObjectPtr())
                gameObject->SendMessageAny(message, nullptr);
        }
    }

    // Passing a null, dead or storage-less transform is allowed and does nothing, so SetParent can
    // hand over both fathers without testing them.
    void NotifyChildrenChanged(Transform* from, int32_t instanceID)
    {
        if (IsAlive(instanceID, from) && from->GetHierarchy() != nullptr)
            GetTransformHierarchyChangeDispatch().NotifyAncestors(*from->GetHierarchy(), from->GetTransformAccessUnsynced().index, HierarchyDispatch::kHierarchyChildrenChanged);
    }
}

// --- Construction and type ------------------------------------------------------------------

Transform::Transform(MemLabelId label)
    : Component(label)
    , m_Hierarchy(nullptr)
    , m_Index(0)
    , m_LocalRotation(0, 0, 0, 1)
    , m_LocalPosition(0, 0, 0)
    , m_LocalScale(1, 1, 1)
    , m_Children(label)
    , m_Father(nullptr)
    , m_SceneRootNode(this)
    , m_Scene(nullptr)
{
}

// Cuts the pointer links in both directions, so neither the father nor a child keeps a dangling
// pointer. The slot is not given back here; RemoveFromParentForDestroy and CleanupOnUnregister do
// that.
Transform::~Transform()
{
    DetachFromParent();
    for (Transform* child : m_Children)
    {
        // A child that already has another father keeps it.
        if (child != nullptr && child->m_Father == this)
            child->m_Father = nullptr;
    }
}

void Transform::InitializeClass()
{
    RegisterTransformHasChangedSystem(*GetTypeStatic());
    // These two callbacks keep the interest masks current while components come and go. A later
    // rebuild would not do it, as BuildHierarchy copies the old masks of a transform that already
    // has a slot.
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidAddComponentMessage, &OnDidAddComponent, Component::GetTypeStatic());
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidRemoveComponentMessage, &OnDidRemoveComponent, Component::GetTypeStatic());
}

void Transform::CleanupClass()
{
    UnregisterTransformHasChangedSystem();
}

// Changes the pointers only. The slots still describe the old tree afterwards, so the caller has
// to release them, as RemoveFromParentForDestroy does, or build new ones.
void Transform::DetachFromParent()
{
    if (m_Father == nullptr)
        return;
    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
        siblings.erase(it);
    m_Father = nullptr;
}

// --- Storage ----------------------------------------------------------------------------------

TransformAccess Transform::GetTransformAccess()
{
    // Without storage the returned hierarchy is null. Getters such as GetLocalPosition dereference
    // it at once, so they may be called only after BuildHierarchy has succeeded.
    if (m_Hierarchy != nullptr)
        SyncTransformHierarchy(*m_Hierarchy);
    return TransformAccess{ m_Hierarchy, m_Index };
}

uint32_t Transform::GetHierarchyTransformCount()
{
    if (m_Hierarchy == nullptr)
        return CountSubtree();
    SyncTransformHierarchy(*m_Hierarchy);
    // Slot 0 belongs to the root, and its subtree size counts the root and all its descendants.
    return m_Hierarchy->m_SubtreeSize[0];
}

// Needs storage: m_Hierarchy is dereferenced without a test.
void Transform::QueueHierarchy()
{
    GetTransformChangeDispatch().QueueHierarchy(*m_Hierarchy);
}

// Makes room for a number of transforms on top of those in the tree, and doubles the need when it
// has to grow. With 6 transforms, a capacity of 8 and 4 extra, 10 slots are needed and 20 are
// allocated. Growing notifies systems, so the caller must check afterwards that its transforms are
// still there and in place.
bool Transform::EnsureCapacity(uint32_t extra)
{
    SyncTransformHierarchy(*m_Hierarchy);
    const uint32_t needed = extra + m_Hierarchy->m_SubtreeSize[0];
    if (m_Hierarchy->m_Capacity >= needed)
        return true;
    return ReallocateHierarchy(2 * needed);
}

bool Transform::ReallocateHierarchy(uint32_t capacity)
{
    if (capacity == m_Hierarchy->m_Capacity)
        return true;
    TransformHierarchy* grown = ReallocateHierarchyStorage(m_Hierarchy, capacity);
    if (grown == nullptr)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Out of memory growing a transform hierarchy to %u slots", capacity);
        return false;
    }
    // All owners are pointed at the new block before the dispatcher and the systems hear of it,
    // since a system may read any transform of the tree as soon as it is told.
    Rebind(*grown, 0);
    GetTransformChangeDispatch().QueueHierarchy(*grown);
    GetTransformHierarchyChangeDispatch().NotifySubtree(*grown, 0, HierarchyDispatch::kHierarchyStorageMoved);
    return true;
}

// Gives the whole tree one new block, whichever of its transforms this is called on, with slots
// numbered in pre-order. Transforms that had a slot bring their values, flags and masks along; the
// others start from their serialized copies. When memory runs out, an error is logged and
// m_Hierarchy stays as it was, so callers that need the storage test the member afterwards.
void Transform::BuildHierarchy()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    const uint32_t n = root->CountSubtree();
    TransformHierarchy* h = TransformHierarchy::Create(n, root->GetMemoryLabel());
    if (h == nullptr)
    {
        TRELM_ERROR_OBJECT(root->GetInstanceID(), "Out of memory building a transform hierarchy of %u slots", n);
        return;
    }
    // The loop below hands out slots 0 to n - 1 in counter order and never writes m_Next, so the
    // chain has to run through them in that order already.
    ReserveFront(*h, int32_t(n) - 1);
    // The root's old block is read slot by slot in the loop, so it is synced here and destroyed
    // only once the loop is done.
    TransformHierarchy* previous = root->m_Hierarchy;
    if (previous != nullptr)
        SyncTransformHierarchy(*previous);

    ChangeDispatch& dispatch = GetTransformChangeDispatch();
    const uint64_t hasChanged = dispatch.GetHasChangedMask();

    // Depth-first with an explicit stack: trees can be deeper than the thread stack allows.
    struct Pending
    {
        Transform* transform;
        int32_t parentSlot;
    };
    dynamic_array<Pending> stack(kMemTempAlloc);
    stack.push_back(Pending{ root, -1 });
    uint32_t counter = 0;
    while (!stack.empty())
    {
        const Pending next = stack.back();
        stack.pop_back();
        Transform& t = *next.transform;
        const uint32_t slot = counter++;
        // Old block and old slot are saved before the two members are overwritten a few lines
        // down; the copy below still reads from them.
        TransformHierarchy* old = t.m_Hierarchy;
        const uint32_t oldSlot = t.m_Index;
        h->m_Parent[slot] = next.parentSlot;
        h->m_Owner[slot] = &t;
        t.m_Hierarchy = h;
        t.m_Index = slot;
        if (old != nullptr)
        {
            h->m_Local[slot] = old->m_Local[oldSlot];
            h->m_ScaleKind[slot] = old->m_ScaleKind[oldSlot];
            h->m_Changed[slot] = old->m_Changed[oldSlot];
            h->m_Interest[slot] = old->m_Interest[oldSlot];
            h->m_HierarchyInterest[slot] = old->m_HierarchyInterest[oldSlot];
        }
        else
        {
            // Writes through m_Hierarchy and m_Index, so the transform must already be bound to
            // its new slot.
            t.ApplySerializedCopies();
            // A transform with its first slot starts out marked as changed for the has-changed
            // system, and as of interest to it.
            h->m_Changed[slot] = hasChanged;
            h->m_Interest[slot] = hasChanged;
            h->m_HierarchyInterest[slot] = 0;
            RecomputeTypeInterest(t);
        }
        h->m_ChangedAny |= h->m_Changed[slot];
        h->m_InterestAny |= h->m_Interest[slot];
        // Counts the transform itself; the backward pass after the loop adds the descendants. Take
        // a root in slot 0, its child A in 1, A's child C in 2 and a second child B in 3: slot 3
        // raises the root to 2, slot 2 raises A to 2, and slot 1 then raises the root to 4.
        h->m_SubtreeSize[slot] = 1;
        // Pushed from last to first, so the first child is popped next and gets the following
        // slot. The slots then run in sibling order, which GetLastDescendantSlot and the sibling
        // moves depend on.
        for (size_t i = t.m_Children.size(); i-- > 0;)
            stack.push_back(Pending{ t.m_Children[i], int32_t(slot) });
    }
    // Pre-order puts every slot after its parent: sizes accumulate from the back.
    for (uint32_t slot = n; slot-- > 1;)
        h->m_SubtreeSize[h->m_Parent[slot]] += h->m_SubtreeSize[slot];

    dispatch.QueueHierarchy(*h);
    TransformHierarchy::Destroy(previous);
    // Comes last, when the new block is complete and the old one is gone, because systems may use
    // or destroy transforms while they are told.
    GetTransformHierarchyChangeDispatch().NotifySubtree(*h, 0, HierarchyDispatch::kHierarchyStorageMoved);
}

// Gives up the storage of the whole tree, whichever of its transforms this is called on. The local
// values survive in the serialized copies, and BuildHierarchy can make a new block from them;
// changed flags and interest masks are not kept and start afresh.
void Transform::ReleaseHierarchy()
{
    TransformHierarchy* h = m_Hierarchy;
    if (h == nullptr)
        return;
    SyncTransformHierarchy(*h);
    for (int32_t slot = 0; slot != -1; slot = h->m_Next[slot])
    {
        Transform* owner = h->m_Owner[slot];
        // Has to come before the pointer is cleared, as it reads the slot through m_Hierarchy.
        owner->CopyToSerializedCopies();
        owner->m_Hierarchy = nullptr;
    }
    TransformHierarchy::Destroy(h);
}

// Makes the owners of a subtree agree with their slots after a move or a reallocation. It follows
// the chain for as many steps as the subtree has transforms, so slots behind it are left alone.
// The m_Father pointers must already show the new tree.
void Transform::Rebind(TransformHierarchy& h, uint32_t first)
{
    int32_t slot = int32_t(first);
    for (uint32_t i = 0, n = h.m_SubtreeSize[first]; i < n; ++i, slot = h.m_Next[slot])
    {
        Transform* owner = h.m_Owner[slot];
        owner->m_Hierarchy = &h;
        owner->m_Index = uint32_t(slot);
        // The chain runs parent before child, so within the subtree the father's m_Index has just
        // been updated. The father of the first slot lies outside the subtree and must be bound
        // correctly beforehand.
        h.m_Parent[slot] = owner->m_Father != nullptr ? int32_t(owner->m_Father->m_Index) : -1;
    }
}

// Builds the pointers of a copied tree from its slots. sourceTransforms must list the originals in
// the order of the copy's chain from the first slot on, and the walk runs to the end of the chain,
// so nothing but the copy may follow. The originals need storage too, because their children are
// looked up by slot.
void Transform::RelinkCopiedTransforms(TransformHierarchy& h, Transform* const* sourceTransforms, const int32_t* newSlotOfSourceSlot, uint32_t first)
{
    int32_t slot = int32_t(first);
    for (size_t k = 0; slot != -1; ++k, slot = h.m_Next[slot])
    {
        Transform* copy = h.m_Owner[slot];
        copy->m_Hierarchy = &h;
        copy->m_Index = uint32_t(slot);
        copy->m_Father = h.m_Parent[slot] == -1 ? nullptr : h.m_Owner[h.m_Parent[slot]];
        const Transform* source = sourceTransforms[k];
        // The new entries hold garbage until the loop below has filled each of them. If a source
        // child sits in slot 7 and newSlotOfSourceSlot[7] is 2, the copy's child is the owner of
        // slot 2.
        copy->m_Children.resize_uninitialized(source->m_Children.size());
        for (size_t c = 0; c < source->m_Children.size(); ++c)
            copy->m_Children[c] = h.m_Owner[newSlotOfSourceSlot[source->m_Children[c]->m_Index]];
    }
}

// --- Values -----------------------------------------------------------------------------------

Vector3f Transform::GetLocalPosition() { TransformAccess a = GetTransformAccess(); return a.hierarchy->m_Local[a.index].t; }
Quaternionf Transform::GetLocalRotation() { TransformAccess a = GetTransformAccess(); return a.hierarchy->m_Local[a.index].q; }
Vector3f Transform::GetLocalScale() { TransformAccess a = GetTransformAccess(); return a.hierarchy->m_Local[a.index].s; }

// The free function of the same name does the write, and the hierarchy is queued only when it
// returns true. The other queueing setters follow the same pattern.
void Transform::SetLocalPosition(const Vector3f& position)
{
    if (::SetLocalPosition(GetTransformAccess(), position))
        QueueHierarchy();
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (::SetLocalRotation(GetTransformAccess(), rotation))
        QueueHierarchy();
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (::SetLocalScale(GetTransformAccess(), scale))
        QueueHierarchy();
}

// This setter and the three after it pass a mask of systems to leave out or to add, and unlike the
// plain setters they do not queue the hierarchy. A caller that needs it dispatched has to see to
// that itself.
void Transform::SetLocalPositionExcluding(const Vector3f& position, uint64_t excludedSystems) { ::SetLocalPosition(GetTransformAccess(), position, excludedSystems, 0); }
void Transform::SetLocalPositionAdding(const Vector3f& position, uint64_t extraSystems) { ::SetLocalPosition(GetTransformAccess(), position, 0, extraSystems); }
void Transform::SetLocalRotationAdding(const Quaternionf& rotation, uint64_t extraSystems) { ::SetLocalRotation(GetTransformAccess(), rotation, 0, extraSystems); }
void Transform::SetLocalScaleAdding(const Vector3f& scale, uint64_t extraSystems) { ::SetLocalScale(GetTransformAccess(), scale, 0, extraSystems); }

// Needs storage, and must run before the slot is given up.
void Transform::CopyToSerializedCopies()
{
    const TransformTRS& trs = m_Hierarchy->m_Local[m_Index];
    m_LocalRotation = trs.q;
    m_LocalPosition = trs.t;
    m_LocalScale = trs.s;
}

// The counterpart of CopyToSerializedCopies. The scale kind is stored apart from the scale, so it
// has to be worked out again whenever the scale is written directly like this. No change is
// raised; AwakeFromLoad does that itself after calling this.
void Transform::ApplySerializedCopies()
{
    TransformTRS& trs = m_Hierarchy->m_Local[m_Index];
    trs = TransformTRS{ m_LocalPosition, 0, m_LocalRotation, m_LocalScale, 0 };
    m_Hierarchy->m_ScaleKind[m_Index] = ComputeScaleKind(m_LocalScale);
}

// Changes the serialized copies only. A transform that already has a slot keeps its live values
// until ApplySerializedCopies runs, for example from AwakeFromLoad in default mode.
void Transform::SetSerializedValues(const Quaternionf& rotation, const Vector3f& position, const Vector3f& scale)
{
    m_LocalRotation = rotation;
    m_LocalPosition = position;
    m_LocalScale = scale;
}

Vector3f Transform::GetPosition() { return GetWorldPosition(GetTransformAccess()); }
Quaternionf Transform::GetRotation() { return GetWorldRotation(GetTransformAccess()); }
void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) { GetWorldPositionAndRotation(GetTransformAccess(), position, rotation); }
void Transform::GetLocalToWorldMatrix(Matrix4x4f& out) { ::GetLocalToWorldMatrix(GetTransformAccess(), out); }
void Transform::GetWorldToLocalMatrix(Matrix4x4f& out) { ::GetWorldToLocalMatrix(GetTransformAccess(), out); }
void Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& out) { ::GetLocalToWorldMatrixNoScale(GetTransformAccess(), out); }
void Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& out) { ::GetWorldToLocalMatrixNoScale(GetTransformAccess(), out); }
void Transform::GetWorldScaleMatrix(Matrix3x3f& out) { ::GetWorldScaleMatrix(GetTransformAccess(), out); }
Vector3f Transform::GetWorldScaleLossy() { return ::GetWorldScaleLossy(GetTransformAccess()); }
TransformScaleKind Transform::GetWorldScaleKind() { return ::GetWorldScaleKind(GetTransformAccess()); }
Vector3f Transform::TransformPoint(const Vector3f& point) { return ::TransformPoint(GetTransformAccess(), point); }
Vector3f Transform::TransformDirection(const Vector3f& direction) { return ::TransformDirection(GetTransformAccess(), direction); }
Vector3f Transform::InverseTransformPoint(const Vector3f& point) { return ::InverseTransformPoint(GetTransformAccess(), point); }
Vector3f Transform::InverseTransformDirection(const Vector3f& direction) { return ::InverseTransformDirection(GetTransformAccess(), direction); }

void Transform::SetPosition(const Vector3f& position)
{
    if (SetWorldPosition(GetTransformAccess(), position))
        QueueHierarchy();
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    if (SetWorldRotation(GetTransformAccess(), rotation))
        QueueHierarchy();
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    if (SetWorldPositionAndRotation(GetTransformAccess(), position, rotation))
        QueueHierarchy();
}

void Transform::SetPositionNoQueue(const Vector3f& position) { SetWorldPosition(GetTransformAccess(), position); }
void Transform::SetRotationNoQueue(const Quaternionf& rotation) { SetWorldRotation(GetTransformAccess(), rotation); }

// Moves the transform so that a point given in its local space lands on worldPoint. Rotation and
// scale stay, so the point shifts exactly as far as the position does. With the position at x = 1
// and the point at x = 3, a target of 10 gives 10 - 3 + 1 = 8, and the point, 2 further on, ends
// at 10.
void Transform::SetWorldPositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint)
{
    const Vector3f landed = TransformPoint(localPoint);
    SetPosition(worldPoint - landed + GetPosition());
}

void Transform::LookAt(const Vector3f& target, const Vector3f& worldUp)
{
    if (::LookAt(GetTransformAccess(), target, worldUp))
        QueueHierarchy();
}

bool Transform::GetHasChanged() { return GetTransformHasChanged(GetTransformAccess()); }
void Transform::SetHasChanged(bool value) { SetTransformHasChanged(GetTransformAccess(), value); }

// --- Tree -------------------------------------------------------------------------------------

Transform* Transform::FindChildAt(int index) const
{
    if (index < 0 || size_t(index) >= m_Children.size())
        return nullptr;
    return m_Children[size_t(index)];
}

// A child that is not in the list gives m_Children.size(), so callers compare the result with the
// size before they use it as an index.
size_t Transform::FindChildEntry(const Transform* child) const
{
    return size_t(std::find(m_Children.begin(), m_Children.end(), child) - m_Children.begin());
}

// A root reports 0, the same as a first child.
int Transform::GetSiblingIndex() const
{
    return m_Father == nullptr ? 0 : int(m_Father->FindChildEntry(this));
}

// A transform counts as a child of itself. SetParent relies on that: its check for a loop also
// catches a transform that is to become its own parent.
bool Transform::IsChildOf(const Transform* ancestor) const
{
    if (ancestor == nullptr)
        return false;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == ancestor)
            return true;
    }
    return false;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

Transform& Transform::GetRoot()
{
    // The owner of slot 0 is the root, which saves the climb through the fathers.
    if (m_Hierarchy != nullptr)
        return *m_Hierarchy->m_Owner[0];
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return *root;
}

// Counts this transform too. It goes by the pointers alone, so BuildHierarchy can use it to size a
// block before there are slots.
uint32_t Transform::CountSubtree() const
{
    // An explicit stack: trees can be deeper than the thread stack allows.
    dynamic_array<const Transform*> stack(kMemTempAlloc);
    stack.push_back(this);
    uint32_t count = 0;
    while (!stack.empty())
    {
        const Transform* t = stack.back();
        stack.pop_back();
        ++count;
        for (const Transform* child : t->m_Children)
            stack.push_back(child);
    }
    return count;
}

// Follows the last child down to a leaf, which in pre-order is where the subtree ends; a transform
// without children gives its own slot. New slots are linked in behind this one. It reads the child
// lists, so a caller must ask before it adds a newcomer there.
uint32_t Transform::GetLastDescendantSlot() const
{
    const Transform* t = this;
    while (!t->m_Children.empty())
        t = t->m_Children.back();
    return t->m_Index;
}

void Transform::SendTransformMessage(const MessageIdentifier& message, void* data)
{
    // Pre-order with an explicit stack: trees can be deeper than the thread stack allows.
    struct Visit
    {
        Transform* transform;
        int32_t instanceID;
        size_t nextChild;
    };
    dynamic_array<Visit> stack(kMemTempAlloc);
    Transform* next = this;
    for (;;)
    {
        // Taken before the message goes out, since the transform may be gone when the call
        // returns.
        const int32_t instanceID = next->GetInstanceID();
        if (GameObject* gameObject = next->GetGameObjectPtr())
            gameObject->SendMessageAny(message, data);
        stack.push_back(Visit{ next, instanceID, 0 });
        next = nullptr;
        // By index: a receiver may change any child list, or destroy any transform on the stack.
        while (next == nullptr && !stack.empty())
        {
            // This refers into the stack, so nothing may be pushed while it is in use; the child
            // found here is pushed in the next round. A dead transform is popped without its
            // children being visited through it.
            Visit& top = stack.back();
            if (IsAlive(top.instanceID, top.transform) && top.nextChild < top.transform->m_Children.size())
                next = top.transform->m_Children[top.nextChild++];
            else
                stack.pop_back();
        }
        if (next == nullptr)
            return;
    }
}

// Moves this transform and its subtree below a new father, or makes it a root when parent is null.
// False means that this call moved nothing, either because it was refused or because memory ran
// out. True means that the move took place or the father was right already, even if a receiver
// destroyed the transform afterwards. Whatever can fail or run foreign code before the move comes
// first, and the tree is checked again after it.
bool Transform::SetParent(Transform* parent, SetParentOption option)
{
    if (m_Hierarchy != nullptr)
        SyncTransformHierarchy(*m_Hierarchy);
    if (parent != nullptr && parent->m_Hierarchy != nullptr)
        SyncTransformHierarchy(*parent->m_Hierarchy);
    if (parent == m_Father)
        return true;

    const int context = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetInstanceID() : GetInstanceID();
    if (ActivationState(this) & GameObject::kBeingDestroyed)
    {
        TRELM_ERROR_OBJECT(context, "Cannot set the parent of the GameObject '%s' while it is being destroyed.", GameObjectName(this));
        return false;
    }
    if (ActivationState(parent) & GameObject::kBeingDestroyed)
    {
        TRELM_ERROR_OBJECT(context, "Cannot set the parent of the GameObject '%s' while its new parent '%s' is being destroyed", GameObjectName(this), GameObjectName(parent));
        return false;
    }
    if ((ActivationState(m_Father) & kActivating) || (ActivationState(parent) & kActivating))
    {
        const Transform* named = m_Father != nullptr ? m_Father : parent;
        TRELM_ERROR_OBJECT(context, "Cannot set the parent of the GameObject '%s' while activating or deactivating the parent GameObject '%s'.", GameObjectName(this), GameObjectName(named));
        return false;
    }
    // Meeting this transform on the way up from the new parent means the move would close a loop.
    // A parent equal to this is caught in the first step.
    for (const Transform* t = parent; t != nullptr; t = t->m_Father)
    {
        if (t == this)
            return false;
    }

    Transform* const oldFather = m_Father;
    const int32_t instanceID = GetInstanceID();
    const int32_t parentID = InstanceIDOf(parent);
    const int32_t oldFatherID = InstanceIDOf(oldFather);
    // Receivers and storage-moved systems may destroy or re-parent any of the three; the move
    // below needs the tree the guards saw.
    auto treeUnchanged = [&]() {
        return IsAlive(instanceID, this) && (parent == nullptr || IsAlive(parentID, parent)) && (oldFather == nullptr || IsAlive(oldFatherID, oldFather))
            && m_Father == oldFather && (parent == nullptr || !parent->IsChildOf(this));
    };
    SendTransformMessage(EngineMessages::kOnBeforeTransformParentChangedMessage, nullptr);
    if (!treeUnchanged())
        return false;

    // Both trees need their storage before slots can move.
    if (m_Hierarchy == nullptr)
        BuildHierarchy();
    // The build before this told systems about the new storage, so the tree is checked again
    // before the second build relies on it.
    if (parent != nullptr && parent->m_Hierarchy == nullptr && treeUnchanged())
        parent->BuildHierarchy();
    if (!treeUnchanged() || m_Hierarchy == nullptr || (parent != nullptr && parent->m_Hierarchy == nullptr))
        return false;
    // A rect transform keeps its rect size and world pivot; bringing its rect up to date sends
    // messages, so this comes before the room is made.
    UI::RectTransform* const rect = option == kWorldPositionStays && GetType() == UI::RectTransform::GetTypeStatic() ? static_cast<UI::RectTransform*>(this) : nullptr;
    Vector3f rectWorldPosition;
    Vector2f rectSize;
    if (rect != nullptr)
    {
        rect->CaptureWorldPlacement(rectWorldPosition, rectSize);
        if (!treeUnchanged() || m_Hierarchy == nullptr || (parent != nullptr && parent->m_Hierarchy == nullptr))
            return false;
    }
    // Room before anything moves, so that running out of memory leaves everything as it was.
    const uint32_t n = m_Hierarchy->m_SubtreeSize[m_Index];
    // Slots are needed only when the subtree comes from another hierarchy; a move within one
    // relinks the slots it already has.
    if (parent != nullptr && (oldFather == nullptr || oldFather->m_Hierarchy != parent->m_Hierarchy) && !parent->EnsureCapacity(n))
        return false;
    // Growing the parent's storage notifies systems, and these may have changed the tree.
    if (!treeUnchanged())
        return false;

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    if (option == kWorldPositionStays)
    {
        // World values depend on the fathers above, so they are read before a pointer or a slot
        // changes.
        GetPositionAndRotation(worldPosition, worldRotation);
        GetWorldScaleMatrix(worldScale);
    }
    // Read while the father links still lead to the old root.
    TrelmScene* const oldScene = GetRootSceneHandle();

    // The old place in the list is kept so that a failed detach can put the transform back among
    // its siblings where it was.
    const size_t oldPlace = oldFather != nullptr ? oldFather->FindChildEntry(this) : 0;
    if (oldFather != nullptr && oldPlace < oldFather->m_Children.size())
        oldFather->m_Children.erase(oldFather->m_Children.begin() + oldPlace);
    int32_t after = -1;
    if (parent != nullptr)
    {
        // Has to be read before the push below; afterwards this transform would be the parent's
        // last child, and the answer would lie inside the subtree that is being moved.
        after = int32_t(parent->GetLastDescendantSlot());
        parent->m_Children.push_back(this);
    }
    m_Father = parent;

    uint32_t kind = HierarchyDispatch::kHierarchyParentChanged | HierarchyDispatch::kHierarchyStorageMoved;
    TransformHierarchy* h;
    uint32_t slot;
    // A former root moves with its entire tree. A child whose father is in the parent's hierarchy
    // has its slots relinked there and keeps its storage, so the storage-moved flag is dropped. A
    // child from another hierarchy brings only its own subtree. Without a parent, the subtree gets
    // a hierarchy of its own.
    if (parent != nullptr && oldFather == nullptr)
    {
        h = parent->m_Hierarchy;
        slot = uint32_t(MoveTreeInto(m_Hierarchy, *h, int32_t(parent->m_Index), after));
    }
    else if (parent != nullptr && oldFather->m_Hierarchy == parent->m_Hierarchy)
    {
        h = parent->m_Hierarchy;
        slot = uint32_t(MoveSubtreeWithin(*h, int32_t(m_Index), int32_t(parent->m_Index), after));
        kind = HierarchyDispatch::kHierarchyParentChanged;
    }
    else if (parent != nullptr)
    {
        h = parent->m_Hierarchy;
        slot = uint32_t(MoveSubtreeAcross(*m_Hierarchy, int32_t(m_Index), *h, int32_t(parent->m_Index), after));
    }
    else
    {
        // Reached only with an old father: had both fathers been null, the function would have
        // returned at the start. The undo below can therefore use oldFather without a test.
        h = DetachSubtree(*m_Hierarchy, int32_t(m_Index), GetMemoryLabel());
        if (h == nullptr)
        {
            // Out of memory: undo the pointer half and keep the old storage.
            m_Father = oldFather;
            oldFather->m_Children.insert(oldFather->m_Children.begin() + oldPlace, this);
            TRELM_ERROR_OBJECT(context, "Out of memory detaching the transform of '%s'", GameObjectName(this));
            return false;
        }
        slot = 0;
    }
    // The subtree may now have other slot numbers or another block, so its owners are bound again
    // before anything reads m_Index.
    Rebind(*h, slot);

    ChangeDispatch& dispatch = GetTransformChangeDispatch();
    // A new father can change the world position, rotation and scale of the whole subtree even
    // when its local values stay the same, so systems for all of these kinds are marked along with
    // those for the parent.
    const uint64_t moved = dispatch.GetSystemsForKinds(ChangeDispatch::kChangeTranslation | ChangeDispatch::kChangeRotation | ChangeDispatch::kChangeScale | ChangeDispatch::kChangeParent);
    RaiseChanges(*h, slot, moved, moved);
    dispatch.QueueHierarchy(*h);
    // Without this option the local values stay as they are and the world placement follows the
    // new father. With it, the world values captured earlier are written through the new slot.
    if (option == kWorldPositionStays)
    {
        SetWorldValuesKeepingScale(TransformAccess{ h, slot }, worldPosition, worldRotation, worldScale);
        if (rect != nullptr)
        {
            // Receivers of the rect messages may destroy or move this transform.
            rect->RestoreWorldPlacement(rectWorldPosition, rectSize, true);
            if (!IsAlive(instanceID, this) || m_Hierarchy == nullptr)
                return true;
            // A receiver may have moved the transform to another block or slot, so the values from
            // before the call can't be used any more.
            h = m_Hierarchy;
            slot = m_Index;
        }
        dispatch.QueueHierarchy(*h);
    }

    // The move is done. From here on systems, the activation change and receivers may destroy
    // this transform (then the rest is left out) or the fathers (then they are skipped).
    HierarchyDispatch& hierarchyDispatch = GetTransformHierarchyChangeDispatch();
    hierarchyDispatch.NotifySubtree(*h, slot, kind);
    if (!IsAlive(instanceID, this))
        return true;
    NotifyChildrenChanged(oldFather, oldFatherID);
    if (!IsAlive(instanceID, this))
        return true;
    NotifyChildrenChanged(parent, parentID);
    if (!IsAlive(instanceID, this))
        return true;

    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->ReevaluateActivation();
    if (!IsAlive(instanceID, this))
        return true;

    SendTransformMessage(EngineMessages::kOnTransformParentChangedMessage, nullptr);
    if (!IsAlive(instanceID, this))
        return true;
    SendToGameObject(oldFather, oldFatherID, EngineMessages::kOnTransformChildrenChangedMessage);
    if (!IsAlive(instanceID, this))
        return true;
    SendToGameObject(parent, parentID, EngineMessages::kOnTransformChildrenChangedMessage);
    if (!IsAlive(instanceID, this))
        return true;

    // Only roots sit in a scene's list. A child that became a root joins the scene it was in,
    // unless it is persistent, and a former root leaves its list.
    if (oldFather != nullptr && m_Father == nullptr && oldScene != nullptr && !IsPersistent())
        LinkSceneRoot(*oldScene);
    if (oldFather == nullptr)
        UnlinkSceneRoot();
    // Read after the list edits, as a listed root answers from its own link and a child from its
    // root's.
    TrelmScene* const newScene = GetRootSceneHandle();
    if (newScene != oldScene && GetGameObjectPtr() != nullptr && GetSceneRootHooks().sceneChanged != nullptr)
        GetSceneRootHooks().sceneChanged(*GetGameObjectPtr(), oldScene, newScene);
    return true;
}

// An index outside the list means the last place: with five siblings, both -1 and 9 become 4. A
// root has no siblings here and is left alone.
void Transform::MoveToSiblingIndex(int index)
{
    if (m_Hierarchy != nullptr)
        SyncTransformHierarchy(*m_Hierarchy);
    if (m_Father == nullptr)
        return;
    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    const int count = int(siblings.size());
    if (index < 0 || index >= count)
        index = count - 1;
    const size_t current = m_Father->FindChildEntry(this);
    if (current >= siblings.size() || int(current) == index)
        return;
    // The index counts in the finished list. Moving A to 2 in A, B, C, D first leaves B, C, D and
    // then gives B, C, A, D, with A at 2.
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, this);

    // Without storage the list is all there is to change; a later BuildHierarchy takes the order
    // from it.
    if (m_Hierarchy == nullptr)
        return;
    TransformHierarchy& h = *m_Hierarchy;
    const int32_t first = int32_t(m_Index);
    const int32_t last = GetLastSubtreeSlot(h, first);
    // The subtree goes right behind the father's slot when it comes first, else behind the last
    // descendant of the sibling now before it. That keeps the chain in pre-order. Parent slots and
    // subtree sizes are the same after a reorder, so only links change.
    const int32_t after = index == 0 ? int32_t(m_Father->m_Index) : int32_t(siblings[size_t(index) - 1]->GetLastDescendantSlot());
    UnlinkChain(h, first, last);
    LinkChain(h, after, first, last);

    // Hierarchy systems may destroy or move this transform: the rest uses what is there then.
    const int32_t instanceID = GetInstanceID();
    NotifyChildrenChanged(m_Father, InstanceIDOf(m_Father));
    if (!IsAlive(instanceID, this) || m_Hierarchy == nullptr)
        return;
    ChangeDispatch& dispatch = GetTransformChangeDispatch();
    const uint64_t systems = dispatch.GetSystemsForKinds(ChangeDispatch::kChangeSiblingOrder);
    RaiseChanges(*m_Hierarchy, m_Index, systems, systems);
    dispatch.QueueHierarchy(*m_Hierarchy);
    SendToGameObject(m_Father, InstanceIDOf(m_Father), EngineMessages::kOnTransformChildrenChangedMessage);
}

// Puts this transform in old's place: the father's entry, the children, the values, the scene link
// and the slot. Old is left without father, storage or scene link, so destroying it later does not
// disturb the tree it came from.
void Transform::TakeOverHierarchyFrom(Transform& old)
{
    // A lone hierarchy of the newcomer gives way to old's slot.
    if (m_Hierarchy != nullptr && m_Father == nullptr && m_Children.empty())
    {
        TransformHierarchy* own = m_Hierarchy;
        NullOwnersOfWholeHierarchy();
        TransformHierarchy::Destroy(own);
    }
    if (old.m_Father != nullptr)
    {
        dynamic_array<Transform*>& siblings = old.m_Father->m_Children;
        // The entry is overwritten where it stands, which keeps the order of the siblings.
        auto it = std::find(siblings.begin(), siblings.end(), &old);
        if (it != siblings.end())
            *it = this;
        m_Father = old.m_Father;
        old.m_Father = nullptr;
    }
    m_Children.swap(old.m_Children);
    for (Transform* child : m_Children)
        child->m_Father = this;
    m_LocalRotation = old.m_LocalRotation;
    m_LocalPosition = old.m_LocalPosition;
    m_LocalScale = old.m_LocalScale;
    if (old.m_SceneRootNode.IsInList())
    {
        // Saved first, because unlinking clears old's m_Scene.
        TrelmScene* scene = old.m_Scene;
        old.UnlinkSceneRoot();
        LinkSceneRoot(*scene);
    }
    if (old.m_Hierarchy != nullptr)
    {
        TransformHierarchy& h = *old.m_Hierarchy;
        SyncTransformHierarchy(h);
        // The slot number stays the same, so the other slots need no change; only the owner is
        // exchanged. Old's pointer is cleared so that its cleanup can't destroy a block that is
        // still in use.
        m_Hierarchy = &h;
        m_Index = old.m_Index;
        h.m_Owner[m_Index] = this;
        old.m_Hierarchy = nullptr;
        GetTransformHierarchyChangeDispatch().NotifySingle(h, m_Index, HierarchyDispatch::kHierarchyTransformReplaced);
    }
}

// Gives back the slots of this transform and its descendants, which then have no storage but keep
// their pointers to each other. It serves destruction, so the values are not written to the
// serialized copies. The storage must exist and be synced.
void Transform::ReleaseSubtreeSlots()
{
    TransformHierarchy& h = *m_Hierarchy;
    const int32_t first = int32_t(m_Index);
    const uint32_t n = h.m_SubtreeSize[first];
    const int32_t last = GetLastSubtreeSlot(h, first);
    int32_t slot = first;
    for (uint32_t i = 0; i < n; ++i, slot = h.m_Next[slot])
    {
        h.m_Owner[slot]->m_Hierarchy = nullptr;
        h.m_Owner[slot] = nullptr;
    }
    // The father's slot and the count n are read before the chain is freed, as the last step still
    // needs both. Taking a subtree of 3 out of a tree of 10 leaves the root with a size of 7.
    const int32_t fatherSlot = h.m_Parent[first];
    UnlinkChain(h, first, last);
    FreeChain(h, first, last);
    AddSubtreeSize(h, fatherSlot, -int32_t(n));
}

// Clears m_Hierarchy of this transform as well, so a caller that wants to destroy the block must
// save the pointer first. The block itself stays allocated.
void Transform::NullOwnersOfWholeHierarchy()
{
    TransformHierarchy& h = *m_Hierarchy;
    for (int32_t slot = 0; slot != -1; slot = h.m_Next[slot])
    {
        if (h.m_Owner[slot] != nullptr)
            h.m_Owner[slot]->m_Hierarchy = nullptr;
        h.m_Owner[slot] = nullptr;
    }
}

// Takes this transform and its subtree out of the tree ahead of destruction. Systems hear of it
// first, while the slots are still valid; then the pointers are cut, the slots released and the
// father told. For a root the whole block is destroyed instead.
void Transform::RemoveFromParentForDestroy()
{
    const int32_t instanceID = GetInstanceID();
    // From CleanupOnUnregister this transform has already left the registry.
    const bool registered = Object::IsRegistered(instanceID, this);
    if (m_Hierarchy != nullptr)
    {
        SyncTransformHierarchy(*m_Hierarchy);
        // After this call the transform must be checked again. IsAlive would report an
        // unregistered one as dead, so for that case the loss of its storage is the sign to stop.
        GetTransformHierarchyChangeDispatch().NotifySubtree(*m_Hierarchy, m_Index, HierarchyDispatch::kHierarchyDestroyed);
        // A system may have destroyed the father (its teardown then let go of this subtree).
        if (registered ? !IsAlive(instanceID, this) : m_Hierarchy == nullptr)
            return;
    }
    if (m_Father != nullptr)
    {
        Transform* father = m_Father;
        const int32_t fatherID = father->GetInstanceID();
        DetachFromParent();
        if (m_Hierarchy != nullptr && father->m_Hierarchy == m_Hierarchy)
            ReleaseSubtreeSlots();
        NotifyChildrenChanged(father, fatherID);
        SendToGameObject(father, fatherID, EngineMessages::kOnTransformChildrenChangedMessage);
    }
    else if (m_Hierarchy != nullptr)
    {
        TransformHierarchy* h = m_Hierarchy;
        NullOwnersOfWholeHierarchy();
        TransformHierarchy::Destroy(h);
    }
}

void Transform::BecomeRootAfterParentDestroyed(TrelmScene* scene)
{
    // Must come before the build: BuildHierarchy climbs to the topmost father, and only after the
    // detach is that this transform.
    DetachFromParent();
    if (m_Hierarchy == nullptr)
        BuildHierarchy();
    if (scene != nullptr && !IsPersistent() && !m_SceneRootNode.IsInList())
        LinkSceneRoot(*scene);
}

// --- Paths ------------------------------------------------------------------------------------

Transform* Transform::FindChildByName(const char* name)
{
    // The search includes the transform it starts from and goes depth-first in sibling order, so
    // the first match wins. A transform without a game object can't match, but its children are
    // still searched.
    if (std::strcmp(GameObjectName(this), name) == 0 && GetGameObjectPtr() != nullptr)
        return this;
    for (Transform* child : m_Children)
    {
        if (Transform* found = child->FindChildByName(name))
            return found;
    }
    return nullptr;
}

// Takes one step of the path and calls itself for the rest; beyond the guard's depth limit the
// answer is null.
Transform* Transform::FindByRelativePath(const char* path, bool activeOnly)
{
    TransformPathDepthGuard guard;
    if (guard.Exceeded())
        return nullptr;
    const TransformPathStep step = ParseTransformPathStep(path);
    switch (step.kind)
    {
    case kPathStepSelf:
        return this;
    case kPathStepFather:
        return m_Father;
    case kPathStepFatherThen:
        return m_Father != nullptr ? m_Father->FindByRelativePath(step.rest, activeOnly) : nullptr;
    case kPathStepAbsolute:
        return FindByAbsolutePath(path);
    case kPathStepChild:
        break;
    }
    for (Transform* child : m_Children)
    {
        const GameObject* gameObject = child->GetGameObjectPtr();
        if (gameObject == nullptr || (activeOnly && !gameObject->IsActive()))
            continue;
        if (!TransformNameMatchesSegment(gameObject->GetName(), step.segment, step.length))
            continue;
        if (step.rest == nullptr)
            return child;
        // If the rest isn't found below this child, the loop goes on to the next sibling with the
        // same name. For Arm/Hand with two children called Arm, of which only the second has a
        // Hand, the second one's Hand is returned. The active filter is not passed on to deeper
        // names.
        if (Transform* found = child->FindByRelativePath(step.rest, false))
            return found;
    }
    return nullptr;
}

// With a leading slash the first name must belong to a root; without one, a game object anywhere
// in the tree can be the start. Tagged game objects are tried before untagged ones, and a path
// that is only a slash finds nothing.
Transform* Transform::FindByAbsolutePath(const char* path)
{
    const bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    if (path[0] == '\0')
        return nullptr;
    GameObjectLists* lists = GetGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    for (const GameObjectList* list : { &lists->taggedNodes, &lists->untaggedNodes })
    {
        for (const GameObjectNode* node = list->first(); node != list->end(); node = node->GetNext())
        {
            GameObject* gameObject = node->GetOwner();
            const char* rest = MatchRootNameInPath(path, gameObject->GetName());
            if (rest == nullptr)
                continue;
            Transform* transform = gameObject->GetTransformPtr();
            if (transform == nullptr || (absolute && transform->m_Father != nullptr))
                continue;
            // The path ends at this game object. If it is inactive the search continues, since
            // another one further on may have the same name.
            if (rest[0] == '\0')
            {
                if (gameObject->IsActive())
                    return transform;
                continue;
            }
            if (Transform* found = transform->FindByRelativePath(rest, true))
                return found;
        }
    }
    return nullptr;
}

// The names run from just below root down to this transform; root itself is left out. If root is
// null or not among the fathers, the path starts at the topmost one. From C below B below A, with
// A as root, the chain is C, B, and walking it backwards appends B and then C.
void Transform::BuildPathFrom(const Transform* root, core::string& path) const
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    chain.reserve(32);
    for (const Transform* t = this; t != nullptr && t != root; t = t->m_Father)
        chain.push_back(t);
    path = "";
    path.reserve(512);
    for (size_t i = chain.size(); i-- > 0;)
        AppendPathComponent(path, GameObjectName(chain[i]));
}

// --- Scene roots --------------------------------------------------------------------------------

void Transform::LinkSceneRoot(TrelmScene& scene)
{
    // The list link and m_Scene are set and cleared as a pair, because GetRootSceneHandle trusts
    // m_Scene whenever the node is in a list.
    scene.GetRoots().push_back(m_SceneRootNode);
    m_Scene = &scene;
}

void Transform::UnlinkSceneRoot()
{
    m_SceneRootNode.RemoveFromList();
    m_Scene = nullptr;
}

TrelmScene* Transform::GetRootSceneHandle() const
{
    if (m_SceneRootNode.IsInList())
        return m_Scene;
    const Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    // A root that is in no list gives null, as m_Scene starts out null and unlinking clears it.
    return root->m_Scene;
}

// --- Object life --------------------------------------------------------------------------------

void Transform::CleanupOnUnregister()
{
    // Done before the test for storage, so a transform without slots leaves its scene's list too.
    UnlinkSceneRoot();
    if (m_Hierarchy == nullptr)
        return;
    // A child destroyed without RemoveFromParentForDestroy frees only its own subtree: the
    // hierarchy belongs to its root.
    if (m_Father != nullptr)
    {
        RemoveFromParentForDestroy();
        return;
    }
    // Only a root gets here, so slot 0 is its own and the whole block can go. Systems are told
    // before the owners are cleared, while slots still lead to their transforms.
    TransformHierarchy* h = m_Hierarchy;
    SyncTransformHierarchy(*h);
    GetTransformHierarchyChangeDispatch().NotifySubtree(*h, 0, HierarchyDispatch::kHierarchyDestroyed);
    NullOwnersOfWholeHierarchy();
    TransformHierarchy::Destroy(h);
}

void Transform::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    const int32_t instanceID = GetInstanceID();
    // The build covers the whole tree, so when several of its transforms awake, the first one to
    // get here makes the slots for the others as well.
    if (m_Hierarchy == nullptr)
        BuildHierarchy();
    // Storage-moved systems ran inside the build.
    if (!IsAlive(instanceID, this) || m_Hierarchy == nullptr)
        return;
    SyncTransformHierarchy(*m_Hierarchy);
    // In default mode the serialized copies win over what is in the slot, and the change is raised
    // and queued. In other modes the slot's values stay.
    if (mode == kDefaultAwakeFromLoad)
    {
        TransformHierarchy& h = *m_Hierarchy;
        ApplySerializedCopies();
        const TransformKindMasks& kinds = *h.m_Kinds;
        RaiseChanges(h, m_Index, kinds.local | kinds.translation | kinds.rotation | kinds.scale, kinds.translation | kinds.rotation | kinds.scale);
        QueueHierarchy();
    }
    // Only a root that is not persistent joins the target scene. It was in no list before, so the
    // hook gets null as the scene it came from.
    if (!m_SceneRootNode.IsInList())
    {
        const SceneRootHooks& hooks = GetSceneRootHooks();
        TrelmScene* scene = hooks.targetSceneForLoadedRoot != nullptr ? hooks.targetSceneForLoadedRoot() : nullptr;
        if (m_Father == nullptr && scene != nullptr && !IsPersistent())
        {
            LinkSceneRoot(*scene);
            if (GetGameObjectPtr() != nullptr && hooks.sceneChanged != nullptr)
                hooks.sceneChanged(*GetGameObjectPtr(), nullptr, scene);
        }
    }
}

// Repairs the serialized values and the pointers and touches no slots. The order matters: the loop
// is opened before this transform is added to its father's list, and its own child list is cleaned
// last.
void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    float* values[] = { &m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
        &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x, &m_LocalScale.y, &m_LocalScale.z };
    // Has to come before the length is measured. With a NaN in the rotation, both comparisons
    // below would be false and it would stay as it is.
    for (float* value : values)
    {
        if (!std::isfinite(*value))
            *value = 0.0f;
    }
    Quaternionf& q = m_LocalRotation;
    // A rotation of almost no length, such as one of all zeros, becomes the identity. One of
    // length 2, such as (0, 0, 0, 2), is divided down to (0, 0, 0, 1), and one within 1e-5 of unit
    // length is left untouched.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 1e-5f)
        q = Quaternionf(0, 0, 0, 1);
    else if (std::fabs(length - 1.0f) >= 1e-5f)
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);

    if (m_Father != nullptr && IsOnFatherLoop(*this))
    {
        // The first transform of the loop to be checked leaves it; the rest then hang below it.
        TRELM_ERROR_OBJECT(GetInstanceID(), "CheckConsistency: Transform '%s' is its own parent through its fathers; it becomes a root", GameObjectName(this));
        // Removes all entries of this transform, since the father's list may still hold duplicates
        // at this point.
        dynamic_array<Transform*>& siblings = m_Father->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_Father = nullptr;
    }
    // The child's father pointer decides: if the father's list lacks this transform, it is added
    // at the end.
    if (m_Father != nullptr && m_Father->FindChildEntry(this) == m_Father->m_Children.size())
        m_Father->m_Children.push_back(this);

    // The index moves on only past an entry that is kept; after an erase the next child already
    // stands at i.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            TRELM_ERROR_OBJECT(GetInstanceID(), "CheckConsistency: Transform child can't be loaded");
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // Here too the child's own father pointer decides: the entry is dropped and the child is
        // not changed.
        if (child->m_Father != this)
        {
            TRELM_ERROR_OBJECT(child->GetInstanceID(), "CheckConsistency: Transform child has another parent");
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool duplicates = false;
        // Goes from the back down to i + 1, so the first entry keeps its place and an erase
        // doesn't shift entries still to be tested. For A, B, A, A at i = 0 the entries at 3 and 2
        // go, which leaves A, B, and one error is logged for both.
        for (size_t j = m_Children.size(); j-- > i + 1;)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                duplicates = true;
            }
        }
        if (duplicates)
            TRELM_ERROR_OBJECT(child->GetInstanceID(), "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent");
        ++i;
    }
}

// Sets the serialized copies only; a slot that exists keeps its values until they are applied to
// it.
void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf(0, 0, 0, 1);
    m_LocalPosition = Vector3f(0, 0, 0);
    m_LocalScale = Vector3f(1, 1, 1);
}
