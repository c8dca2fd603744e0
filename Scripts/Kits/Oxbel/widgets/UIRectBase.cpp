/*
 * Keeps a rectangle attached to other objects by pinning its four sides to fractions of a target's
 * sides plus whole offsets. UpdateMessage drives the work: ResetAnchors resolves targets and
 * cameras, UpdateAnchorsForFrame brings the targets up to date, then OnAnchor and OnUpdate follow.
 * The parent and the root are cached behind parentKnown and rootKnown. The childRects lists mirror
 * parentRect, so OnInit, OnDisable and ParentHasChanged must keep both in step for Invalidate to
 * reach the descendants. The registration at the end gives the fields and methods their names in
 * the class system.
 */
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

// A stored reference can be non-null although its engine object is gone, so comparing with nullptr
// is not enough. The null check has to come first, before the object is handed on.
bool IsLive(TE::Object* object)
{
    return object != nullptr && TE::Object::op_Implicit(object);
}

// A failed allocation ends in an exception, so callers such as Ctor can store the result without a
// check.
UIRectAnchorPoint* UIRectAnchorPoint::New(float fraction)
{
    auto* anchor = static_cast<UIRectAnchorPoint*>(StaticClass()->NewObject());
    if (anchor == nullptr)
        throw std::bad_alloc();
    anchor->fraction = fraction;
    return anchor;
}

// Rounds halves up for both signs: 2.5 gives 3 and -2.5 gives -2.
void UIRectAnchorPoint::Set(float fractionValue, float offsetValue)
{
    fraction = fractionValue;
    offset = int32_t(std::floor(offsetValue + 0.5f));
}

// Changes the target but leaves targetRect and targetCamera as they were. They belong to the old
// target until ResetAnchors runs, which is why SetAnchor ends in ResetAndUpdateAnchors.
void UIRectAnchorPoint::Set(TE::Transform* targetValue, float fractionValue, float offsetValue)
{
    Collector::StoreReference(&target, targetValue);
    Set(fractionValue, offsetValue);
}

// Takes the fraction whose offset is smallest in size. Both comparisons are strict, so a tie for
// the smallest falls to the third pair: offsets 5, -5 and 9 select f2 with 9.
void UIRectAnchorPoint::SnapToNearest(float f0, float f1, float f2, float o0, float o1, float o2)
{
    const float a0 = std::fabs(o0), a1 = std::fabs(o1), a2 = std::fabs(o2);
    if (a0 < a1 && a0 < a2)
        Set(f0, o0);
    else if (a1 < a0 && a1 < a2)
        Set(f1, o1);
    else
        Set(f2, o2);
}

// Works backwards from a wanted x, given in the parent's space, to the offset that puts the side
// there. With target sides at -50 and 50 and fraction 0.25 the base is -25, so x = 10 stores an
// offset of 35. Without a live targetRect the target's position is the base, so the target must
// then be set.
void UIRectAnchorPoint::SetOffsetForX(TE::Transform* parent, float x)
{
    float base;
    if (IsLive(targetRect))
    {
        Tarnix::ArrayOf<TE::Vector3>* sides = targetRect->GetSides(parent);
        // Point 0 gives the left x and point 2 the right x. The array may be the shared
        // sideBuffer, so it is read before another GetSides call.
        base = TE::Mathf::Lerp(sides->Data()[0].x, sides->Data()[2].x, fraction);
    }
    else
    {
        const TE::Vector3 position = target->GetPosition();
        base = IsLive(parent) ? parent->InverseTransformPoint(position).x : position.x;
    }
    offset = int32_t(std::floor(x - base + 0.5f));
}

void UIRectAnchorPoint::SetOffsetForY(TE::Transform* parent, float y)
{
    float base;
    if (IsLive(targetRect))
    {
        Tarnix::ArrayOf<TE::Vector3>* sides = targetRect->GetSides(parent);
        // For y the pair is point 3 at the bottom and point 1 at the top, so fraction 0 means the
        // bottom.
        base = TE::Mathf::Lerp(sides->Data()[3].y, sides->Data()[1].y, fraction);
    }
    else
    {
        const TE::Vector3 position = target->GetPosition();
        base = IsLive(parent) ? parent->InverseTransformPoint(position).y : position.y;
    }
    offset = int32_t(std::floor(y - base + 0.5f));
}

// Null means that there are no sides to measure against: the target is gone, or it carries neither
// a rect nor a camera. Callers have to be ready for that.
Tarnix::ArrayOf<TE::Vector3>* UIRectAnchorPoint::GetTargetSides(TE::Transform* relativeTo)
{
    if (!IsLive(target))
        return nullptr;
    if (IsLive(targetRect))
        return targetRect->GetSides(relativeTo);
    auto* camera = target->GetComponent<TE::Camera>();
    if (!IsLive(camera))
        return nullptr;
    // A camera has no depth of its own to measure at, so the sides are taken halfway between its
    // clip planes: near 1 and far 9 give 5.
    const float depth = TE::Mathf::Lerp(camera->GetNearClipPlane(), camera->GetFarClipPlane(), 0.5f);
    return OxbelTools::GetSides(camera, depth, relativeTo);
}

// Fractions 0 and 1 on opposite sides make a rect with offsets of 0 cover its target exactly. Both
// dirty flags start set, and lastUpdateFrame starts at -1, which marks that no update has been
// done.
void UIRectBase::Ctor()
{
    // The static sideBuffer comes from Cctor, so the class is initialised before an instance can
    // use it.
    StaticClass()->EnsureInitialized();
    Collector::StoreReference(&anchorLeft, AnchorPoint::New(0.0f));
    Collector::StoreReference(&anchorRight, AnchorPoint::New(1.0f));
    Collector::StoreReference(&anchorBottom, AnchorPoint::New(0.0f));
    Collector::StoreReference(&anchorTop, AnchorPoint::New(1.0f));
    anchorUpdateMode = int32_t(AnchorUpdateMode::EveryFrame);
    Collector::StoreReference(&childRects, NewObjectList<UIRectBase>());
    changed = true;
    anchorsDirty = true;
    lastUpdateFrame = -1;
    effectiveAlpha = 1.0f;
}

void UIRectBase::Cctor()
{
    // One buffer of four points serves the instances together, which is why results of GetSides
    // are short-lived.
    Collector::StoreReference(&sideBuffer, Tarnix::ArrayOf<TE::Vector3>::New(4));
}

// The index must be 0 to 3; it is not checked.
UIRectAnchorPoint* UIRectBase::Anchor(int32_t side)
{
    // Left, bottom, right, top: the order anchors are resolved and evaluated in.
    AnchorPoint* const anchors[] = {anchorLeft, anchorBottom, anchorRight, anchorTop};
    return anchors[side];
}

TE::GameObject* UIRectBase::GetCachedGameObject()
{
    // The cached reference is fetched again when it is missing or its object is gone, so this also
    // works before Awake has filled it.
    if (!IsLive(cachedGameObject))
        Collector::StoreReference(&cachedGameObject, GetGameObject());
    return cachedGameObject;
}

TE::Transform* UIRectBase::GetCachedTransform()
{
    if (!IsLive(cachedTransform))
        Collector::StoreReference(&cachedTransform, GetTransform());
    return cachedTransform;
}

// May still return null after ResetAnchors, when no camera is found for the layer. The search is
// then repeated on the next call.
TE::Camera* UIRectBase::GetAnchorCamera()
{
    if (!IsLive(anchorCamera) || !anchorsResolved)
        ResetAnchors();
    return anchorCamera;
}

bool UIRectBase::GetIsFullyAnchored()
{
    return IsLive(anchorLeft->target) && IsLive(anchorBottom->target) && IsLive(anchorRight->target) && IsLive(anchorTop->target);
}

bool UIRectBase::GetIsAnchoredHorizontally()
{
    return IsLive(anchorLeft->target) || IsLive(anchorRight->target);
}

bool UIRectBase::GetIsAnchoredVertically()
{
    return IsLive(anchorBottom->target) || IsLive(anchorTop->target);
}

// Having a target is not enough; the rect must also accept anchors. The two direction tests above
// it look at the targets alone.
bool UIRectBase::GetIsAnchored()
{
    return (GetIsAnchoredHorizontally() || GetIsAnchoredVertically()) && GetAcceptsAnchors();
}

// A result of null is cached too, since parentKnown and not the pointer says whether the search
// was done. The search starts at the parent transform, so a rect does not find itself.
UIRectBase* UIRectBase::GetParentRect()
{
    if (!parentKnown)
    {
        parentKnown = true;
        TE::Transform* parent = GetCachedTransform()->GetParent();
        Collector::StoreReference(&parentRect, parent != nullptr ? OxbelTools::FindInParents<UIRectBase>(parent) : nullptr);
    }
    return parentRect;
}

// The root is stored on the topmost rect, so rects under the same top share one search. Their own
// rootKnown matters once they become the top themselves.
UIRoot* UIRectBase::GetRoot()
{
    UIRectBase* top = this;
    // A chain of parents is finite in a tree; the bound keeps a corrupt one from spinning.
    for (int32_t depth = 0; depth < 4096 && IsLive(top->GetParentRect()); ++depth)
        top = top->GetParentRect();
    if (!top->rootKnown)
    {
        top->rootKnown = true;
        Collector::StoreReference(&top->cachedRoot, OxbelTools::FindInParents<UIRoot>(top->GetCachedTransform()));
    }
    return IsLive(top->cachedRoot) ? top->cachedRoot : nullptr;
}

// Gives the depth at which the camera's sides are measured. A camera at z = -10 looking along +z
// at a rect in the plane z = 0 has facing -1 and a dot product of -10, so the distance is 10. An
// orthographic camera, a view along the plane or a plane behind the camera falls back to the
// middle of the clip range.
float UIRectBase::GetCameraDistance()
{
    TE::Camera* camera = GetAnchorCamera();
    if (!IsLive(camera))
        return 0.0f;
    TE::Transform* cameraTransform = camera->GetTransform();
    if (!camera->GetOrthographic())
    {
        // The ray along the camera's view against the plane of this rect.
        TE::Transform* own = GetCachedTransform();
        const TE::Vector3 normal = own->GetRotation() * TE::Vector3{0, 0, -1};
        const TE::Vector3 origin = cameraTransform->GetPosition(), direction = cameraTransform->GetForward();
        const float facing = TE::Vector3::Dot(direction, normal);
        // A view almost parallel to the plane would divide by nearly zero, so it is left to the
        // fallback.
        if (std::fabs(facing) > 1e-6f)
        {
            const TE::Vector3 toPlane = own->GetPosition() - origin;
            const float distance = TE::Vector3::Dot(toPlane, normal) / facing;
            if (distance >= 0.0f)
                return distance;
        }
    }
    return TE::Mathf::Lerp(camera->GetNearClipPlane(), camera->GetFarClipPlane(), 0.5f);
}

// Reaches descendants through childRects, so a rect that is not entered in its parent's list is
// passed over. With false, just this rect is marked.
void UIRectBase::Invalidate(bool includeChildren)
{
    changed = true;
    if (!includeChildren)
        return;
    for (int32_t i = 0; i < childRects->size; ++i)
        ItemOf<UIRectBase>(childRects, i)->Invalidate(true);
}

// Without a camera the four points coincide at the rect's position, and the result is the shared
// buffer. The next such call on another rect overwrites it, so read the values before that.
Tarnix::ArrayOf<TE::Vector3>* UIRectBase::GetSides(TE::Transform* relativeTo)
{
    TE::Camera* camera = GetAnchorCamera();
    if (IsLive(camera))
        return OxbelTools::GetSides(camera, GetCameraDistance(), relativeTo);
    const TE::Vector3 position = GetCachedTransform()->GetPosition();
    for (int32_t i = 0; i < 4; ++i)
        sideBuffer->Data()[i] = IsLive(relativeTo) ? relativeTo->InverseTransformPoint(position) : position;
    return sideBuffer;
}

// Clearing started keeps the OnEnable that follows from running OnInit early; StartMessage does
// that the first time.
void UIRectBase::Awake()
{
    started = false;
    Collector::StoreReference(&cachedGameObject, GetGameObject());
    Collector::StoreReference(&cachedTransform, GetTransform());
}

// The first time, started is false and the entry in the parent's list waits for StartMessage. On
// later enabling OnInit runs here, as OnDisable had taken the rect out of the list.
void UIRectBase::OnEnable()
{
    lastUpdateFrame = -1;
    if (anchorUpdateMode == int32_t(AnchorUpdateMode::WhenEnabled))
    {
        // For anchors evaluated on enabling, both flags are needed: one makes UpdateMessage look
        // up the targets again, the other makes it evaluate them once.
        anchorsResolved = false;
        anchorsDirty = true;
    }
    if (started)
        OnInit();
    lastUpdateFrame = -1;
}

void UIRectBase::StartMessage()
{
    started = true;
    OnInit();
    OnStart();
}

// Forgets the cached parent and root before asking, so a move in the tree is noticed. The rect is
// added to the list without looking for an existing entry, so OnDisable belongs between two calls.
void UIRectBase::OnInit()
{
    changed = true;
    parentKnown = false;
    rootKnown = false;
    UIRectBase* parent = GetParentRect();
    if (parent != nullptr)
        parent->childRects->Add(AsItem(this));
}

// The entry in the parent's list has to go before parentRect is cleared, as that pointer is the
// way to the list.
void UIRectBase::OnDisable()
{
    if (IsLive(parentRect))
        parentRect->childRects->Remove(AsItem(this));
    parentKnown = false;
    Collector::StoreReference(&cachedRoot, static_cast<UIRoot*>(nullptr));
    Collector::StoreReference(&parentRect, static_cast<UIRectBase*>(nullptr));
    rootKnown = false;
}

// A camera is looked up just for a target without a rect, since a rect supplies its own sides. In
// the other cases an old camera is replaced by null.
void UIRectBase::ResolveTargetCamera(UIRectBase* rect, AnchorPoint* anchor)
{
    (void)rect;
    TE::Camera* camera = nullptr;
    if (IsLive(anchor->target) && !IsLive(anchor->targetRect))
        camera = OxbelTools::FindCameraForLayer(anchor->target->GetGameObject()->GetLayer());
    Collector::StoreReference(&anchor->targetCamera, camera);
}

// The order of the two loops matters: ResolveTargetCamera reads targetRect, so the rects of the
// four sides are settled first. Ending with anchorsDirty set makes the next update evaluate the
// anchors, whatever the update mode.
void UIRectBase::ResetAnchors()
{
    anchorsResolved = true;
    for (int32_t side = 0; side < 4; ++side)
    {
        AnchorPoint* anchor = Anchor(side);
        UIRectBase* rect = IsLive(anchor->target) ? anchor->target->GetComponent<UIRectBase>() : nullptr;
        Collector::StoreReference(&anchor->targetRect, IsLive(rect) ? rect : nullptr);
    }
    Collector::StoreReference(&anchorCamera, OxbelTools::FindCameraForLayer(GetCachedGameObject()->GetLayer()));
    for (int32_t side = 0; side < 4; ++side)
        ResolveTargetCamera(this, Anchor(side));
    anchorsDirty = true;
}

// Evaluates at once, regardless of the update mode and of an update already made in this frame. A
// rect without usable anchors is left untouched.
void UIRectBase::UpdateAnchors()
{
    if (!GetIsAnchored())
        return;
    lastUpdateFrame = -1;
    anchorsDirty = true;
    UpdateAnchorsForFrame(TE::Time::GetFrameCount());
}

void UIRectBase::ResetAndUpdateAnchors()
{
    ResetAnchors();
    UpdateAnchors();
}

// The frame is noted before the targets are visited. If two rects are anchored to each other, the
// second finds the first already marked and the recursion ends.
void UIRectBase::UpdateAnchorsForFrame(int32_t frame)
{
    lastUpdateFrame = frame;
    anchorsDirty = false;
    bool anchored = false;
    for (int32_t side = 0; side < 4; ++side)
    {
        AnchorPoint* anchor = Anchor(side);
        if (!IsLive(anchor->target))
            continue;
        anchored = true;
        // A target is brought up to date before its dependants read it.
        if (IsLive(anchor->targetRect) && anchor->targetRect->lastUpdateFrame != frame)
            anchor->targetRect->UpdateMessage();
        // Updating a target runs code of other rects, which can destroy this one, so it is checked
        // before its fields are used again.
        if (!IsLive(this))
            return;
    }
    // OnAnchor runs once, after the four sides have been visited, so it reads targets that are up
    // to date.
    if (anchored)
        OnAnchor();
}

void UIRectBase::UpdateMessage()
{
    if (!IsLive(anchorCamera))
    {
        ResetAnchors();
        UpdateAnchors();
        // UpdateAnchors has just recorded the present frame. Without this reset the comparison
        // below would return early and OnUpdate would be skipped.
        lastUpdateFrame = -1;
    }
    else if (!anchorsResolved)
        ResetAnchors();
    const int32_t frame = TE::Time::GetFrameCount();
    // A target may already have been updated by a dependant in this frame, and its own message
    // then ends here.
    if (lastUpdateFrame == frame)
        return;
    if (anchorUpdateMode == int32_t(AnchorUpdateMode::EveryFrame) || anchorsDirty)
        UpdateAnchorsForFrame(frame);
    if (IsLive(this))
        OnUpdate();
}

// Moves the rect from the old parent's list to the new one. If the search finds the same rect
// again, nothing is touched, which avoids a second entry in the list. The root is forgotten
// because the new branch may have another.
void UIRectBase::ParentHasChanged()
{
    parentKnown = false;
    TE::Transform* parent = GetCachedTransform()->GetParent();
    UIRectBase* found = parent != nullptr ? OxbelTools::FindInParents<UIRectBase>(parent) : nullptr;
    if (found == parentRect)
        return;
    if (IsLive(parentRect))
        parentRect->childRects->Remove(AsItem(this));
    Collector::StoreReference(&parentRect, found);
    if (IsLive(found))
        found->childRects->Add(AsItem(this));
    rootKnown = false;
}

// Carries the target's position from its own camera's view into the view of this rect's camera.
// Without one of the cameras the rect's present local position is returned, so it stays where it
// is. The target must be set.
TE::Vector3 UIRectBase::AnchorLocalPosition(AnchorPoint* anchor, TE::Transform* relativeTo)
{
    if (anchor->targetCamera == nullptr)
        ResolveTargetCamera(this, anchor);
    TE::Camera* camera = GetAnchorCamera();
    if (!IsLive(camera) || !IsLive(anchor->targetCamera))
        return GetCachedTransform()->GetLocalPosition();
    const TE::Rect viewport = anchor->targetCamera->GetRect();
    const TE::Vector3 v = anchor->targetCamera->WorldToViewportPoint(anchor->target->GetPosition());
    // The target camera may cover just a part of the screen. With x = 0.5 and width = 0.5, the
    // middle of its view (0.5) becomes 0.5 x 0.5 + 0.5 = 0.75 of the screen.
    TE::Vector3 point = camera->ViewportToWorldPoint(TE::Vector3{v.x * viewport.width + viewport.x, v.y * viewport.height + viewport.y, v.z});
    if (IsLive(relativeTo))
        point = relativeTo->InverseTransformPoint(point);
    // Halves go up as in Set; z keeps its fraction.
    point.x = std::floor(point.x + 0.5f);
    point.y = std::floor(point.y + 0.5f);
    return point;
}

// Replaces the targets and keeps the fractions and offsets. Null detaches the four sides, and
// UpdateAnchors then returns without moving the rect.
void UIRectBase::SetAnchor(TE::Transform* t)
{
    for (int32_t side = 0; side < 4; ++side)
        Collector::StoreReference(&Anchor(side)->target, t);
    ResetAndUpdateAnchors();
}

void UIRectBase::SetAnchor(TE::GameObject* g)
{
    SetAnchor(IsLive(g) ? g->GetTransform() : nullptr);
}

// Four ints are offsets and four floats, in the next overload, are fractions, so the argument
// types decide the meaning: 0, 0, 1, 1 as ints is one unit past the right and top sides, while as
// floats it is the target's full rectangle.
void UIRectBase::SetAnchor(TE::GameObject* g, int32_t left, int32_t bottom, int32_t right, int32_t top)
{
    SetAnchor(g, 0.0f, left, 0.0f, bottom, 1.0f, right, 1.0f, top);
}

void UIRectBase::SetAnchor(TE::GameObject* g, float left, float bottom, float right, float top)
{
    SetAnchor(g, left, 0, bottom, 0, right, 0, top, 0);
}

void UIRectBase::SetAnchor(TE::GameObject* g, float leftFraction, int32_t leftOffset, float bottomFraction, int32_t bottomOffset, float rightFraction,
                           int32_t rightOffset, float topFraction, int32_t topOffset)
{
    TE::Transform* t = IsLive(g) ? g->GetTransform() : nullptr;
    anchorLeft->Set(t, leftFraction, float(leftOffset));
    anchorBottom->Set(t, bottomFraction, float(bottomOffset));
    anchorRight->Set(t, rightFraction, float(rightOffset));
    anchorTop->Set(t, topFraction, float(topOffset));
    ResetAndUpdateAnchors();
}

// Anchors to the parent in the transform tree, which need not carry a rect. At the top of the tree
// the target becomes null, which detaches the rect.
void UIRectBase::SetAnchor(float leftFraction, int32_t leftOffset, float bottomFraction, int32_t bottomOffset, float rightFraction, int32_t rightOffset,
                           float topFraction, int32_t topOffset)
{
    TE::Transform* parent = GetCachedTransform()->GetParent();
    SetAnchor(parent != nullptr ? parent->GetGameObject() : nullptr, leftFraction, leftOffset, bottomFraction, bottomOffset, rightFraction, rightOffset,
              topFraction, topOffset);
}

// Top is counted downwards from the parent's upper side, so the vertical offsets turn negative:
// 10, 20, 100, 50 gives left 10, right 110, top -20 and bottom -70. Opposite sides share a
// fraction, so the size does not follow the parent's.
void UIRectBase::SetScreenRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    SetAnchor(0.0f, left, 1.0f, -top - height, 0.0f, left + width, 1.0f, -top);
}

// Must run before RegisterUIRectBase, which extends the class made here and nests the anchor type
// in it.
void DeclareUIRectBase(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIRectBase;
    ClassBuilder<Self>(game, "", "UIRectBase", TypeAttributes::Public | TypeAttributes::Abstract);
}

void RegisterUIRectBase(Tarnix::Image*)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIRectBase;
    Class* rect = Self::StaticClass();
    using Anchor = UIRectAnchorPoint;
    using Transform = TE::Transform;
    // The target's rect and camera are not serialized, as ResetAnchors derives them from the
    // target.
    ClassBuilder<Anchor>(rect, "AnchorPoint", TypeAttributes::NestedPublic | TypeAttributes::Serializable)
        .Field("target", &Anchor::target)
        .Field("fraction", &Anchor::fraction)
        .Field("offset", &Anchor::offset)
        .Field("targetRect", &Anchor::targetRect, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("targetCamera", &Anchor::targetCamera, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Constructor<&Anchor::Ctor>()
        .Method(".ctor", &Anchor::CtorWithFraction, RH::kConstructor)
        .Method("Set", RH::Member<Anchor, void(float, float)>(&Anchor::Set))
        .Method("Set", RH::Member<Anchor, void(Transform*, float, float)>(&Anchor::Set))
        .Method("SnapToNearest", RH::Member<Anchor, void(float, float, float)>(&Anchor::SnapToNearest))
        .Method("SnapToNearest", RH::Member<Anchor, void(float, float, float, float, float, float)>(&Anchor::SnapToNearest))
        .Method("SetOffsetForX", &Anchor::SetOffsetForX)
        .Method("SetOffsetForY", &Anchor::SetOffsetForY)
        .Method("GetTargetSides", &Anchor::GetTargetSides);
    // Marks run-time state that is kept out of the stored data; the anchors and the update mode
    // are registered without it and are stored.
    constexpr uint16_t kRunTime = FieldAttributes::Family | FieldAttributes::NotSerialized;

    ClassBuilder<Self>::Extend(rect)
        .Field("anchorLeft", &Self::anchorLeft)
        .Field("anchorRight", &Self::anchorRight)
        .Field("anchorBottom", &Self::anchorBottom)
        .Field("anchorTop", &Self::anchorTop)
        .Field("anchorUpdateMode", &Self::anchorUpdateMode)
        .Field("cachedGameObject", &Self::cachedGameObject, kRunTime)
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("childRects", &Self::childRects, kRunTime)
        .Field("changed", &Self::changed, kRunTime)
        .Field("parentKnown", &Self::parentKnown, kRunTime)
        .Field("anchorsDirty", &Self::anchorsDirty, kRunTime)
        .Field("lastUpdateFrame", &Self::lastUpdateFrame, kRunTime)
        .Field("anchorsResolved", &Self::anchorsResolved, kRunTime)
        .Field("cachedRoot", &Self::cachedRoot, kRunTime)
        .Field("parentRect", &Self::parentRect, kRunTime)
        .Field("rootKnown", &Self::rootKnown, kRunTime)
        .Field("anchorCamera", &Self::anchorCamera, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Field("effectiveAlpha", &Self::effectiveAlpha, kRunTime)
        .StaticField("sideBuffer", &Self::sideBuffer, RH::kPrivateStatic)
        .TypeInitializer<&Self::Cctor>()
        .Constructor<&Self::Ctor>()
        .Method("get_cachedGameObject", &Self::GetCachedGameObject, RH::kAccessor)
        .Method("get_cachedTransform", &Self::GetCachedTransform, RH::kAccessor)
        .Method("get_anchorCamera", &Self::GetAnchorCamera, RH::kAccessor)
        .Method("get_isFullyAnchored", &Self::GetIsFullyAnchored, RH::kAccessor)
        .Method("get_isAnchoredHorizontally", &Self::GetIsAnchoredHorizontally, RH::kAccessor)
        .Method("get_isAnchoredVertically", &Self::GetIsAnchoredVertically, RH::kAccessor)
        .Method("get_isAnchored", &Self::GetIsAnchored, RH::kAccessor)
        .Method("get_parentRect", &Self::GetParentRect, RH::kAccessor)
        .Method("get_root", &Self::GetRoot, RH::kAccessor)
        .Method("get_cameraDistance", &Self::GetCameraDistance, RH::kAccessor)
        .Method("Invalidate", &Self::Invalidate)
        .Method("GetSides", &Self::GetSides)
        .Method("ResetAnchors", &Self::ResetAnchors)
        .Method("UpdateAnchors", &Self::UpdateAnchors)
        .Method("ResetAndUpdateAnchors", &Self::ResetAndUpdateAnchors)
        .Method("ParentHasChanged", &Self::ParentHasChanged)
        .Method("SetAnchor", RH::Member<Self, void(Transform*)>(&Self::SetAnchor))
        .Method("SetAnchor", RH::Member<Self, void(TE::GameObject*)>(&Self::SetAnchor))
        .Method("SetAnchor", RH::Member<Self, void(TE::GameObject*, int32_t, int32_t, int32_t, int32_t)>(&Self::SetAnchor))
        .Method("SetAnchor", RH::Member<Self, void(TE::GameObject*, float, float, float, float)>(&Self::SetAnchor))
        .Method("SetScreenRect", &Self::SetScreenRect)
        .Method("AnchorLocalPosition", &Self::AnchorLocalPosition)
        .Method("Awake", &Self::Awake, MethodAttributes::Family)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Family)
        .Method("Start", &Self::StartMessage, MethodAttributes::Family)
        .Method("Update", &Self::UpdateMessage, MethodAttributes::Family)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Family);
}
} // namespace Oxbel
