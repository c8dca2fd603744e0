/*
 * Keeps two descriptions of a rectangle in step: its anchored values, relative to the parent's
 * rect, and the transform's local position. The setters go through SetProperty, which stores the
 * value and lets UpdateRect write the local position, recompute m_Rect and pass a changed rect
 * down to the children. Moves made on the transform itself travel the other way: changed bits of
 * the translation system mark them, and they become anchored positions before a rect is read or a
 * property is set. Messages sent on the way may destroy the object, so methods note the instance
 * ID first and check it before going on.
 */
#include "Runtime/Transform/RectTransform.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <cstring>

namespace UI
{
TRELM_IMPLEMENT_OBJECT_CLASS(RectTransform)
}

using UI::RectTransform;

namespace
{
    int32_t s_TranslationSystem = -1;
    int32_t s_ParentHierarchySystem = -1;
    RectTransform::ReapplyDrivenPropertiesHandler* s_ReapplyHandler = nullptr;

    // Rect operations in progress; pending translations are applied only at depth 1 or less.
    int s_RectDepth = 0;

    // Puts the outermost rect operation at depth 1 and whatever it triggers at 2 or more. GetRect
    // opens depth 1 and applies pending moves; the SetAnchoredPosition this leads to opens depth
    // 2, where ApplyPendingTranslation returns at once instead of starting over.
    struct RectDepthScope
    {
        RectDepthScope() { ++s_RectDepth; }
        ~RectDepthScope() { --s_RectDepth; }
        // A copy would lower the depth a second time on destruction.
        RectDepthScope(const RectDepthScope&) = delete;
        RectDepthScope& operator=(const RectDepthScope&) = delete;
    };

    // The system's bit in a slot's changed mask: system 3 gives 8. Before registration the id is
    // -1, which must not be used as a shift, so the mask is 0 and matches no slot.
    uint64_t TranslationMask() { return s_TranslationSystem < 0 ? 0 : uint64_t(1) << s_TranslationSystem; }

    bool IsRect(const Transform* transform) { return transform != nullptr && transform->IsDerivedFrom(RectTransform::GetTypeStatic()); }

    // The ID has to be read before the call that may destroy the object, since afterwards the
    // object can no longer be asked for it.
    bool IsAlive(int32_t instanceID, const Object* object) { return object != nullptr && Object::StillExists(instanceID, object); }

    Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }

    // Rect transforms named by instance ID: each update sends messages that may destroy the others.
    void UpdateAnchoredPositions(const dynamic_array<int32_t>& instanceIDs, bool notify)
    {
        for (int32_t instanceID : instanceIDs)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object != nullptr)
                static_cast<RectTransform*>(object)->UpdateAnchoredPositionFromLocalPosition(notify);
        }
    }

    void QueueHierarchyOf(Transform& transform)
    {
        if (transform.GetHierarchy() != nullptr)
            GetTransformChangeDispatch().QueueHierarchy(*transform.GetHierarchy());
    }

    // The parent-changed system: the moved rects follow their new parent's rect.
    void OnParentChanged(const TransformAccess* pairs, uint32_t count)
    {
        // IDs are collected before the first update, because the messages an update sends may
        // destroy rects or reshape the hierarchies that the pairs point into.
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        for (uint32_t i = 0; i < count; ++i)
        {
            const Transform* owner = pairs[i].hierarchy->m_Owner[pairs[i].index];
            if (IsRect(owner))
                instanceIDs.push_back(owner->GetInstanceID());
        }
        for (int32_t instanceID : instanceIDs)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object == nullptr)
                continue;
            RectDepthScope depth;
            static_cast<RectTransform*>(object)->UpdateRect(true);
        }
    }

    // Pending moves become anchored positions before the tree changes shape under them.
    void OnBeforeParentChanged(Object*, int, void*)
    {
        RectTransform::UpdateChangedRectTransforms();
    }
}

namespace UI
{
// Equal when at most 10 representable floats apart, so the tolerance scales with the value: about
// 0.0000012 just above 1, about 0.000076 near 100. Values of different sign are equal only as the
// two zeros, however small they are. A NaN equals the same NaN here, unlike with ==.
bool RectPropertyComponentsEqual(float a, float b)
{
    uint32_t bitsA, bitsB;
    std::memcpy(&bitsA, &a, sizeof(bitsA));
    std::memcpy(&bitsB, &b, sizeof(bitsB));
    if ((bitsA ^ bitsB) & 0x80000000u)
        return a == b; // +0 and -0
    const uint32_t magnitudeA = bitsA & 0x7fffffffu;
    const uint32_t magnitudeB = bitsB & 0x7fffffffu;
    return (magnitudeA > magnitudeB ? magnitudeA - magnitudeB : magnitudeB - magnitudeA) <= 10;
}

// --- Construction and type ------------------------------------------------------------------

RectTransform::RectTransform(MemLabelId label)
    : Transform(label)
    , m_Rect(0, 0, 0, 0)
    , m_AnchorMin(0.5f, 0.5f)
    , m_AnchorMax(0.5f, 0.5f)
    , m_AnchoredPosition(0, 0)
    , m_SizeDelta(100, 100)
    , m_Pivot(0.5f, 0.5f)
    , m_PositionFromAnchors(0)
    , m_RectDirty(1)
{
}

void RectTransform::InitializeClass()
{
    s_TranslationSystem = GetTransformChangeDispatch().RegisterSystemForTypes("gRectTransformGlobalTChangeSystem", *GetTypeStatic(), TransformChangeDispatch::kChangeTranslation);
    s_ParentHierarchySystem = GetTransformHierarchyChangeDispatch().RegisterSystemForTypes("gRectTransformParentHierarchyChangeSystem", *GetTypeStatic(),
        TransformHierarchyChangeDispatch::kHierarchyParentChanged, &OnParentChanged);
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnBeforeTransformParentChangedMessage, &OnBeforeParentChanged, nullptr);
    // Older data stored the anchored position under the transform's name for it.
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
}

void RectTransform::CleanupClass()
{
    GetTransformChangeDispatch().UnregisterSystem(&s_TranslationSystem);
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&s_ParentHierarchySystem);
}

int32_t RectTransform::GetTranslationSystem()
{
    return s_TranslationSystem;
}

void RectTransform::SetReapplyDrivenPropertiesHandler(ReapplyDrivenPropertiesHandler* handler)
{
    s_ReapplyHandler = handler;
}

// Does nothing until a handler is set and the kMonoManager slot is filled.
void RectTransform::SendReapplyDrivenProperties()
{
    if (s_ReapplyHandler != nullptr && IsManagerSlotFilled(ManagerContext::kMonoManager))
        s_ReapplyHandler(*this);
}

// --- Rect maths -------------------------------------------------------------------------------

void RectTransform::GetParentAnchorPoints(Vector2f& minPoint, Vector2f& maxPoint)
{
    Rectf parentRect(0, 0, 0, 0);
    Transform* father = GetParent();
    if (IsRect(father))
    {
        RectTransform& rectFather = *static_cast<RectTransform*>(father);
        // A dirty father is brought up to date first, without messages. Its update clears its
        // dirty flag before it visits its children, so when it reaches this rect again the call
        // does not climb back up.
        if (rectFather.m_RectDirty)
            rectFather.UpdateRect(false);
        parentRect = rectFather.m_Rect;
    }
    const Vector2f origin(parentRect.x, parentRect.y);
    const Vector2f size(parentRect.width, parentRect.height);
    minPoint = origin + Scale(size, m_AnchorMin);
    maxPoint = origin + Scale(size, m_AnchorMax);
}

// The size is m_SizeDelta added to the span between the anchors. In a father 200 wide from -100 to
// 100, with anchors 0 and 1, size delta -20, pivot 0.5 and anchored position 0, x is -100 + 10 =
// -90 and the width is 200 - 20 = 180.
Rectf RectTransform::GetRectInParent()
{
    Vector2f minPoint, maxPoint;
    GetParentAnchorPoints(minPoint, maxPoint);
    return Rectf(minPoint.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x, minPoint.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y,
        m_SizeDelta.x + (maxPoint.x - minPoint.x), m_SizeDelta.y + (maxPoint.y - minPoint.y));
}

// The pivot's place in the father's space. The size delta has no part in it: the rect grows around
// its pivot, so resizing alone does not move the transform.
Vector2f RectTransform::GetLocalPositionFromAnchors()
{
    Vector2f minPoint, maxPoint;
    GetParentAnchorPoints(minPoint, maxPoint);
    return minPoint + m_AnchoredPosition + Scale(maxPoint - minPoint, m_Pivot);
}

Vector3f RectTransform::GetLocalPositionFromAnchorsWithZ()
{
    const Vector2f xy = GetLocalPositionFromAnchors();
    return Vector3f(xy.x, xy.y, GetLocalPosition().z);
}

// --- Updates ----------------------------------------------------------------------------------

int RectTransform::UpdateRectAndPosition()
{
    int flags = 0;
    if (GetHierarchy() != nullptr)
    {
        const Vector3f current = GetLocalPosition();
        const Vector2f target = GetLocalPositionFromAnchors();
        if (target.x != current.x || target.y != current.y)
        {
            // Excluding our own system: the write must not come back as a pending translation.
            SetLocalPositionExcluding(Vector3f(target.x, target.y, current.z), TranslationMask());
            QueueHierarchyOf(*this);
            flags |= kLocalPositionChanged;
        }
    }
    const Rectf inParent = GetRectInParent();
    // m_Rect is relative to the pivot: a size of 180 x 80 with pivot (0.5, 0.25) gives (-90, -20,
    // 180, 80). The anchored position does not enter, so a pure move leaves kRectChanged unset.
    const Rectf local(-inParent.width * m_Pivot.x, -inParent.height * m_Pivot.y, inParent.width, inParent.height);
    if (local.x != m_Rect.x || local.y != m_Rect.y || local.width != m_Rect.width || local.height != m_Rect.height)
    {
        m_Rect = local;
        flags |= kRectChanged;
    }
    m_RectDirty = 0;
    return flags;
}

void RectTransform::UpdateRect(bool notify)
{
    // Children are laid out from m_Rect alone, so when it is unchanged there is nothing to pass
    // down and nobody to notify.
    if (!(UpdateRectAndPosition() & kRectChanged))
        return;
    const int32_t instanceID = GetInstanceID();
    // By index: receivers of the children's messages may change the child list or destroy us.
    for (size_t i = 0; i < GetChildrenCount();)
    {
        Transform* child = &GetChild(i);
        if (IsRect(child))
            static_cast<RectTransform*>(child)->UpdateRect(notify);
        if (!IsAlive(instanceID, this))
            return;
        // Advance only if the child is still in its place. If it was removed, its successor has
        // moved to index i and would otherwise be skipped.
        if (i < GetChildrenCount() && &GetChild(i) == child)
            ++i;
    }
    if (notify)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->SendMessageAny(EngineMessages::kOnRectTransformDimensionsChangeMessage, nullptr);
    }
}

// Turns moves made on the transform into anchored positions, for this rect and the marked ones
// around it. It acts only in the outermost operation, with the system registered and a hierarchy
// present.
void RectTransform::ApplyPendingTranslation(RectTransform& rectTransform, bool notify)
{
    if (s_RectDepth > 1 || s_TranslationSystem < 0 || rectTransform.GetHierarchy() == nullptr)
        return;
    const uint64_t mask = TranslationMask();
    const TransformAccess access = rectTransform.GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    int32_t start = int32_t(access.index);
    // Climb while the parent is marked too, since this rect's anchored position depends on its
    // father's rect. With B and C marked in the chain A, B, C, a call for C starts at B and covers
    // B's whole subtree.
    while (h.m_Parent[start] != -1 && (h.m_Changed[h.m_Parent[start]] & mask))
        start = h.m_Parent[start];

    // Bits first, updates after: the notified updates may restructure or destroy the subtree.
    dynamic_array<int32_t> pending(kMemTempAlloc);
    int32_t slot = start;
    for (uint32_t i = 0, n = h.m_SubtreeSize[start]; i < n; ++i, slot = h.m_Next[slot])
    {
        const bool raised = (h.m_Changed[slot] & mask) != 0;
        h.m_Changed[slot] &= ~mask;
        const Transform* owner = h.m_Owner[slot];
        if (raised && owner != nullptr && owner->GetType() == RectTransform::GetTypeStatic())
            pending.push_back(owner->GetInstanceID());
    }
    const int32_t instanceID = rectTransform.GetInstanceID();
    UpdateAnchoredPositions(pending, notify);
    if (IsAlive(instanceID, &rectTransform))
        QueueHierarchyOf(rectTransform);
}

// The inverse of GetLocalPositionFromAnchors: the local position minus the anchor reference point.
// With both anchors at a father corner of (-100, -50), a transform moved to (-70, -40) gets the
// anchored position (30, 10).
void RectTransform::UpdateAnchoredPositionFromLocalPosition(bool notify)
{
    if (GetHierarchy() == nullptr)
        return;
    Vector3f position = GetLocalPosition();
    // While AwakeFromLoad lays out the rect, the stored anchored values win: the local position is
    // rewritten from them, so the subtraction below does not replace them with a stale position.
    if (m_PositionFromAnchors)
    {
        const Vector2f xy = GetLocalPositionFromAnchors();
        position.x = xy.x;
        position.y = xy.y;
        SetLocalPositionExcluding(position, TranslationMask());
        QueueHierarchyOf(*this);
        m_PositionFromAnchors = 0;
    }
    Vector2f minPoint, maxPoint;
    GetParentAnchorPoints(minPoint, maxPoint);
    const Vector2f reference = minPoint + Scale(maxPoint - minPoint, m_Pivot);
    const Vector2f anchored(position.x - reference.x, position.y - reference.y);
    if (notify)
        SetAnchoredPosition(anchored);
    else
        m_AnchoredPosition = anchored;
}

void RectTransform::UpdateChangedRectTransforms()
{
    if (s_TranslationSystem < 0)
        return;
    TransformChangeDispatch::AccessArray pairs;
    GetTransformChangeDispatch().GatherChanged(s_TranslationSystem, pairs);
    dynamic_array<int32_t> changed(kMemTempAlloc);
    for (const TransformAccess& pair : pairs)
    {
        const Transform* owner = pair.hierarchy->m_Owner[pair.index];
        if (IsRect(owner))
            changed.push_back(owner->GetInstanceID());
    }
    // Holds depth 1 over the loop, so the SetProperty calls inside run at depth 2 and do not apply
    // pending translations themselves.
    RectDepthScope depth;
    for (int32_t instanceID : changed)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            continue;
        RectTransform& rectTransform = *static_cast<RectTransform*>(object);
        rectTransform.UpdateAnchoredPositionFromLocalPosition(true);
        if (IsAlive(instanceID, &rectTransform))
            QueueHierarchyOf(rectTransform);
    }
}

Rectf RectTransform::GetRect()
{
    RectDepthScope depth;
    const int32_t instanceID = GetInstanceID();
    ApplyPendingTranslation(*this, true);
    if (!IsAlive(instanceID, this))
        return Rectf(0, 0, 0, 0);
    // The flag is set by writes that skip the update, such as SetSerializedRectValues, so the
    // first read pays for the recomputation and sends no dimension message.
    if (m_RectDirty)
        UpdateRect(false);
    return m_Rect;
}

// --- Properties -------------------------------------------------------------------------------

Vector2f RectTransform::GetAnchoredPositionGuarded()
{
    RectDepthScope depth;
    const int32_t instanceID = GetInstanceID();
    ApplyPendingTranslation(*this, true);
    if (!IsAlive(instanceID, this))
        return Vector2f(0, 0);
    return m_AnchoredPosition;
}

// Shared path of the five setters; field is a reference to one of this object's own members.
// Returns true only when the value was stored, false when it was nearly equal or the object was
// destroyed.
bool RectTransform::SetProperty(Vector2f& field, const Vector2f& value)
{
    RectDepthScope depth;
    const int32_t instanceID = GetInstanceID();
    // Has to come before the comparison: field may be m_AnchoredPosition, which a pending move is
    // about to change.
    ApplyPendingTranslation(*this, true);
    if (!IsAlive(instanceID, this))
        return false;
    if (RectPropertyComponentsEqual(field.x, value.x) && RectPropertyComponentsEqual(field.y, value.y))
        return false;
    field = value;
    // Its messages may destroy this object, so no member is touched afterwards.
    UpdateRect(true);
    return true;
}

bool RectTransform::SetAnchorMin(const Vector2f& value) { return SetProperty(m_AnchorMin, value); }
bool RectTransform::SetAnchorMax(const Vector2f& value) { return SetProperty(m_AnchorMax, value); }
bool RectTransform::SetAnchoredPosition(const Vector2f& value) { return SetProperty(m_AnchoredPosition, value); }
bool RectTransform::SetSizeDelta(const Vector2f& value) { return SetProperty(m_SizeDelta, value); }
bool RectTransform::SetPivot(const Vector2f& value) { return SetProperty(m_Pivot, value); }

// Stores the values without messages or layout; the dirty flag leaves that to the next rect read
// or update.
void RectTransform::SetSerializedRectValues(const Vector2f& anchorMin, const Vector2f& anchorMax, const Vector2f& anchoredPosition, const Vector2f& sizeDelta, const Vector2f& pivot)
{
    m_AnchorMin = anchorMin;
    m_AnchorMax = anchorMax;
    m_AnchoredPosition = anchoredPosition;
    m_SizeDelta = sizeDelta;
    m_Pivot = pivot;
    m_RectDirty = 1;
}

float RectTransform::GetLocalPositionZ()
{
    return GetHierarchy() != nullptr ? GetLocalPosition().z : GetSerializedPosition().z;
}

void RectTransform::SetLocalPositionZ(float z)
{
    if (GetHierarchy() == nullptr)
        return;
    Vector3f position = GetLocalPosition();
    if (position.z == z)
        return;
    position.z = z;
    SetLocalPositionAdding(position, 0);
    QueueHierarchyOf(*this);
    // A notified rect update and the driven-property re-apply.
    AwakeFromLoad(16);
}

// --- Placement --------------------------------------------------------------------------------

void RectTransform::CaptureWorldPlacement(Vector3f& worldPosition, Vector2f& size)
{
    const int32_t instanceID = GetInstanceID();
    const Rectf rect = GetRect();
    size = Vector2f(rect.width, rect.height);
    worldPosition = IsAlive(instanceID, this) && GetHierarchy() != nullptr ? GetPosition() : Vector3f(0, 0, 0);
}

void RectTransform::RestoreWorldPlacement(const Vector3f& worldPosition, const Vector2f& size, bool notify)
{
    RectDepthScope depth;
    const Rectf inParent = GetRectInParent();
    // Corrects the size by the difference: if the rect is now 180 wide and was captured at 200,
    // the size delta grows by 20 whatever the anchors span.
    m_SizeDelta += size - Vector2f(inParent.width, inParent.height);
    // Moves the transform to where the anchors now place it, so that the offset below is measured
    // from there and can simply be added to the anchored position.
    UpdateRectAndPosition();
    if (GetHierarchy() != nullptr)
    {
        const Vector3f offset = worldPosition - GetPosition();
        // A root's local space is world space: its own world-to-local matrix would turn the
        // offset by its own rotation and scale.
        Vector3f local = offset;
        if (Transform* father = GetParent())
        {
            Matrix4x4f worldToLocal;
            father->GetWorldToLocalMatrix(worldToLocal);
            // The offset is a difference of two points, so only the 3x3 part applies and the
            // father's translation must stay out.
            local = worldToLocal.MultiplyVector3x3(offset);
        }
        m_AnchoredPosition += Vector2f(local.x, local.y);
    }
    UpdateRect(notify);
}

// --- Object life ------------------------------------------------------------------------------

void RectTransform::AwakeFromLoad(int mode)
{
    const int32_t instanceID = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (!IsAlive(instanceID, this))
        return;
    RectDepthScope depth;
    if (mode & kActivateAwakeFromLoad)
    {
        ApplyPendingTranslation(*this, true);
        if (!IsAlive(instanceID, this))
            return;
    }
    // Modes with a bit of 0xd set update without dimension messages. The 16 passed by
    // SetLocalPositionZ has none of them, so it notifies and re-applies the driven properties.
    const bool quiet = (mode & 0xd) != 0;
    m_PositionFromAnchors = 1;
    UpdateRect(!quiet);
    if (!IsAlive(instanceID, this))
        return;
    m_PositionFromAnchors = 0;
    if (mode == kActivateAwakeFromLoad || !quiet)
        SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = 1;
    m_AnchoredPosition = Vector2f(0, 0);
}

// Unlike Reset, this keeps the anchored position and leaves the base transform's values to whoever
// handles the reset message.
void RectTransform::ResetRectDefaults()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = 1;
    SendResetMessage();
}

void RectTransform::Deactivate(int operation)
{
    // Operation 1: the component leaves an active game object.
    const int kRemovedFromActiveGameObject = 1;
    Super::Deactivate(operation);
    const int32_t instanceID = GetInstanceID();
    if (operation == kRemovedFromActiveGameObject)
    {
        SendTransformMessage(EngineMessages::kOnRectTransformRemovedMessage, nullptr);
        // A receiver may have destroyed the component, and the re-apply handler must not be given
        // a dead one.
        if (!IsAlive(instanceID, this))
            return;
    }
    SendReapplyDrivenProperties();
}
}
