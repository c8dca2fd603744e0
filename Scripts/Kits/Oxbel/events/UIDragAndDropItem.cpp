/*
 * Lets an item follow a pointer and then puts it into a container or back under its parent. A
 * press records the pointer, and OnDragStart or the hold timer in Update starts the drag; in
 * click-to-drag mode OnClick starts it and hooks on UICamera move and end it. StartDragging works
 * on the item or on a copy, OnDrag moves it, and each ending reaches OnDragDropRelease and then
 * OnDragDropEnd. activePointer ties a drag to one pointer, isDragging keeps it from ending twice,
 * and draggedItems lists the items under way.
 */
#include "Scripts/Kits/Oxbel/events/UIDragAndDropItem.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/EventTexts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIDragScrollView.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/layout/UITable.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr const char* kEnableDragScrollView = "EnableDragScrollView";
constexpr int32_t kLeftButton = -1, kRightButton = -2, kMiddleButton = -3;

// Makes a new delegate on each call. Taking a hook off therefore relies on delegates matching by
// target and method, not by identity.
template<class Hook>
Hook* HookOf(UIDragAndDropItem* item, const char* method, int32_t parameters)
{
    return static_cast<Hook*>(
        Tarnix::CreateDelegate(Hook::StaticClass(), item, UIDragAndDropItem::StaticClass()->FindOwnMethod(method, parameters)));
}

// Combine and Remove return the resulting delegate instead of changing the field, so the result
// has to be stored back through the reference.
template<class Hook>
void Change(Hook*& field, Hook* handler, bool add)
{
    Tarnix::MulticastDelegate* changed = add ? Tarnix::MulticastDelegate::Combine(field, handler) : Tarnix::MulticastDelegate::Remove(field, handler);
    Collector::StoreReference(&field, static_cast<Hook*>(changed));
}
} // namespace

void UIDragAndDropItem::Ctor()
{
    interactable = true;
    pressAndHoldDelay = 1.0f;
}

void UIDragAndDropItem::Cctor()
{
    Collector::StoreReference(&draggedItems, NewObjectList<UIDragAndDropItem>());
}

// Static, so it may be called before any item exists; the initializer makes sure the list is
// there. Destroyed entries are passed over.
bool UIDragAndDropItem::IsDragged(TE::GameObject* gameObject)
{
    UIDragAndDropItem::StaticClass()->EnsureInitialized();
    for (int32_t i = 0; i < draggedItems->size; ++i)
    {
        auto* item = ItemOf<UIDragAndDropItem>(draggedItems, i);
        if (IsLive(item) && item->GetGameObject() == gameObject)
            return true;
    }
    return false;
}

// A component that isn't live is stored as plain null, here and in Start.
void UIDragAndDropItem::Awake()
{
    Collector::StoreReference(&cachedTransform, GetTransform());
    Collector::StoreReference(&itemCollider, ColliderOf(GetGameObject()));
    auto* collider2D = GetGameObject()->GetComponent<TE::Collider2D>();
    Collector::StoreReference(&itemCollider2D, IsLive(collider2D) ? collider2D : nullptr);
}

// StartDragging also calls this directly on a fresh copy, so it must give the same result when run
// twice.
void UIDragAndDropItem::Start()
{
    auto* button = GetGameObject()->GetComponent<UIButton>();
    Collector::StoreReference(&itemButton, IsLive(button) ? button : nullptr);
    auto* forwarder = GetGameObject()->GetComponent<UIDragScrollView>();
    Collector::StoreReference(&dragScrollView, IsLive(forwarder) ? forwarder : nullptr);
}

// Ending the drag with no surface returns the item to its parent, or destroys it if it is a copy;
// hence the test before the hooks are taken off.
void UIDragAndDropItem::OnDisable()
{
    if (!isDragging)
        return;
    StopDragging(nullptr);
    if (IsLive(this))
        Hook(false);
}

// Hooks for click-to-drag, where no button is held. The delegates sit in static UICamera fields
// and refer to this item, so each Hook(true) needs a matching Hook(false).
void UIDragAndDropItem::Hook(bool add)
{
    Change(UICamera::onMouseMove, HookOf<UICameraMoveHook>(this, "OnDrag", 1), add);
    Change(UICamera::onPress, HookOf<UICameraBoolHook>(this, "OnGlobalPress", 2), add);
    Change(UICamera::onClick, HookOf<UICameraObjectHook>(this, "OnGlobalClick", 1), add);
}

void UIDragAndDropItem::OnPress(bool pressed)
{
    const int32_t id = UICamera::currentPointerID;
    if (!interactable || id == kRightButton || id == kMiddleButton)
        return;
    if (pressed)
    {
        // A second press while one is held is ignored, so another finger can't take over the item
        // or restart the hold time.
        if (isPressed)
            return;
        Collector::StoreReference(&activePointer, UICamera::currentPointer);
        // The moment a hold turns into a drag: pressed at 10.0 with a delay of 1, the item starts
        // once the clock is past 11.0.
        dragStartTime = UnscaledClock::GetTime() + pressAndHoldDelay;
        isPressed = true;
        return;
    }
    // Only the pointer that pressed the item may release it.
    if (!isPressed || activePointer != UICamera::currentPointer)
        return;
    isPressed = false;
    // A click-to-drag goes on after the button is up, and OnDrag compares against this pointer, so
    // it is kept in that case.
    if (!(isDragging && clickToDrag))
        Collector::StoreReference(&activePointer, static_cast<PointerState*>(nullptr));
}

void UIDragAndDropItem::OnClick()
{
    UIDragAndDropItem::StaticClass()->EnsureInitialized();
    // The click that drops an item can reach this method in the same frame; without the frame test
    // it would pick the item up again. Nothing starts either while another item is being dragged.
    if (dragEndFrame == TE::Time::GetFrameCount() || !clickToDrag || isDragging || UICamera::currentPointerID != kLeftButton || draggedItems->size != 0)
        return;
    Collector::StoreReference(&activePointer, UICamera::currentPointer);
    // In clone mode the copy is returned, so the hooks go to the item that moves and not to this
    // one.
    UIDragAndDropItem* dragged = StartDragging();
    if (IsLive(dragged))
        dragged->Hook(true);
}

// Pressing a button other than the left cancels a click-to-drag. A left press is ignored, as the
// click that follows decides the drop in OnGlobalClick.
void UIDragAndDropItem::OnGlobalPress(TE::GameObject*, bool pressed)
{
    if (!pressed || UICamera::currentPointerID == kLeftButton)
        return;
    // Recorded first, so an OnClick later in this frame doesn't start a new drag.
    dragEndFrame = TE::Time::GetFrameCount();
    StopDragging(nullptr);
    if (IsLive(this))
        Hook(false);
}

void UIDragAndDropItem::OnGlobalClick(TE::GameObject* go)
{
    dragEndFrame = TE::Time::GetFrameCount();
    if (isDragging)
    {
        // Cleared before the release, because releasing can destroy the item, and OnDisable would
        // otherwise end the drag a second time.
        isDragging = false;
        // A left click drops on the object clicked; another button passes null, which sends the
        // item back.
        OnDragDropRelease(UICamera::currentPointerID == kLeftButton ? go : nullptr);
    }
    if (IsLive(this))
        Hook(false);
}

void UIDragAndDropItem::Update()
{
    // The one way a press-and-hold drag starts from a press, as OnDragStart turns that mode away.
    // isDragging stops it from starting again in later frames.
    if (restriction == int32_t(Restriction::PressAndHold) && isPressed && !isDragging && dragStartTime < UnscaledClock::GetTime())
        StartDragging();
}

void UIDragAndDropItem::OnDragStart()
{
    if (!interactable || !GetEnabled() || activePointer != UICamera::currentPointer || activePointer == nullptr)
        return;
    if (restriction == int32_t(Restriction::PressAndHold))
        return;
    const TE::Vector2 total = activePointer->totalDelta;
    // Movement mainly along the other axis is left alone: a total of (10, 4) doesn't start a
    // vertical drag, nor (4, 10) a horizontal one. Equal amounts pass both tests.
    if (restriction == int32_t(Restriction::Vertical) && std::fabs(total.x) > std::fabs(total.y))
        return;
    if (restriction == int32_t(Restriction::Horizontal) && std::fabs(total.x) < std::fabs(total.y))
        return;
    StartDragging();
}

// Returns the item that really moves: this one, its copy in clone mode, or null if no drag began
// or the item died while starting. A parent is required, since the copy is placed under it.
UIDragAndDropItem* UIDragAndDropItem::StartDragging()
{
    if (!interactable || !IsLive(cachedTransform) || !IsLive(cachedTransform->GetParent()) || isDragging)
        return nullptr;
    if (!cloneOnDrag)
    {
        isDragging = true;
        OnDragDropStart();
        return IsLive(this) ? this : nullptr;
    }
    // The copy takes the press over, so this item must no longer count as pressed; otherwise
    // Update could start another drag.
    isPressed = false;
    TE::GameObject* copy = OxbelTools::AddChild(cachedTransform->GetParent(), GetGameObject());
    if (!IsLive(copy))
        return nullptr;
    TE::Transform* copyTransform = copy->GetTransform();
    // The copy has the same parent, so local values place it exactly over the original.
    copyTransform->SetLocalPosition(cachedTransform->GetLocalPosition());
    copyTransform->SetLocalRotation(cachedTransform->GetLocalRotation());
    copyTransform->SetLocalScale(cachedTransform->GetLocalScale());
    // The drag begins in mid-press, so the copy is given the original's default colour explicitly.
    if (auto* copyColour = copy->GetComponent<UIButtonColor>(); IsLive(copyColour))
        if (auto* colour = GetGameObject()->GetComponent<UIButtonColor>(); IsLive(colour))
            copyColour->SetDefaultColor(colour->GetDefaultColor());
    // Redirects the pointer to the copy, so that the rest of the gesture concerns the copy. It is
    // done only if this object was the one pressed.
    if (activePointer != nullptr && activePointer->pressedObject == GetGameObject())
    {
        Collector::StoreReference(&activePointer->currentObject, copy);
        Collector::StoreReference(&activePointer->pressedObject, copy);
        Collector::StoreReference(&activePointer->draggedObject, copy);
        Collector::StoreReference(&activePointer->previousObject, copy);
    }
    auto* item = copy->GetComponent<UIDragAndDropItem>();
    if (IsLive(item))
    {
        Collector::StoreReference(&item->activePointer, activePointer);
        item->isPressed = true;
        item->isDragging = true;
        // Called by hand because OnDragDropStart, just below, already needs the button and the
        // drag forwarder that Start looks up.
        item->Start();
        if (IsLive(item))
            item->OnClone(GetGameObject());
        if (IsLive(item))
            item->OnDragDropStart();
    }
    // With no current pointer, as may be the case when Update starts the drag, the item's own is
    // used. This must come before activePointer is cleared.
    if (UICamera::currentPointer == nullptr)
        Collector::StoreReference(&UICamera::currentPointer, activePointer);
    Collector::StoreReference(&activePointer, static_cast<PointerState*>(nullptr));
    // Tells the original that press and hover are over, as the pointer now belongs to the copy.
    // Its own OnPress returns at once because isPressed is already false. A handler may destroy
    // the object, hence the test before the second message.
    UICamera::Notify(GetGameObject(), EventTexts::MessageName(EventTexts::kOnPress), Tarnix::Box(false));
    if (IsLive(this))
        UICamera::Notify(GetGameObject(), EventTexts::MessageName(EventTexts::kOnHover), Tarnix::Box(false));
    return IsLive(item) ? item : nullptr;
}

// Switches only the first of these that exists, with the button preferred over a bare collider. It
// is off during a drag so that picking finds what lies beneath the item.
void UIDragAndDropItem::SetHitArea(bool enabled)
{
    if (IsLive(itemButton))
        itemButton->SetIsEnabled(enabled);
    else if (IsLive(itemCollider))
        SetColliderEnabled(itemCollider, enabled);
    else if (IsLive(itemCollider2D))
        itemCollider2D->SetEnabled(enabled);
}

// Run at both ends of a drag: first for the parent being left, then for the one the item lands in.
// Null replaces an earlier layout when the new parent has none.
void UIDragAndDropItem::FindLayouts(TE::Transform* from)
{
    auto* grid = OxbelTools::FindInParents<UIGrid>(from);
    auto* table = OxbelTools::FindInParents<UITable>(from);
    Collector::StoreReference(&parentGrid, IsLive(grid) ? grid : nullptr);
    Collector::StoreReference(&parentTable, IsLive(table) ? table : nullptr);
}

void UIDragAndDropItem::RepositionLayouts()
{
    if (IsLive(parentTable))
        parentTable->SetRepositionNow(true);
    if (IsLive(parentGrid))
        parentGrid->SetRepositionNow(true);
}

void UIDragAndDropItem::OnDragDropStart()
{
    UIDragAndDropItem::StaticClass()->EnsureInitialized();
    // Guards against a double entry, since OnDragDropEnd calls Remove just once.
    if (!draggedItems->Contains(AsItem(this)))
        draggedItems->Add(AsItem(this));
    // Keeps the item's own forwarder from scrolling the view while the item moves.
    // OnDragDropRelease arranges for it to come back on.
    if (IsLive(dragScrollView))
        dragScrollView->SetEnabled(false);
    if (!IsLive(this))
        return;
    SetHitArea(false);
    // The parent, root and layouts are looked up before the item moves under the drag root;
    // afterwards the search would start from the wrong place.
    TE::Transform* parent = cachedTransform->GetParent();
    Collector::StoreReference(&returnParent, parent);
    auto* root = OxbelTools::FindInParents<UIRoot>(parent);
    Collector::StoreReference(&uiRoot, IsLive(root) ? root : nullptr);
    FindLayouts(parent);
    if (IsLive(UIDragAndDropRoot::root))
        cachedTransform->SetParent(UIDragAndDropRoot::root);
    const TE::Vector3 p = cachedTransform->GetLocalPosition();
    cachedTransform->SetLocalPosition(TE::Vector3{p.x, p.y, 0});
    // A position tween or spring still running would pull the item away from the pointer.
    if (auto* tween = GetGameObject()->GetComponent<TweenPosition>(); IsLive(tween))
        tween->SetEnabled(false);
    if (auto* spring = GetGameObject()->GetComponent<SpringPosition>(); IsLive(spring))
        spring->SetEnabled(false);
    OxbelTools::MarkParentAsChanged(GetGameObject());
    // Comes after the change of parent, so the old grid or table can close the gap.
    if (IsLive(this))
        RepositionLayouts();
}

void UIDragAndDropItem::OnDrag(TE::Vector2 delta)
{
    if (!interactable || !isDragging || !GetEnabled() || activePointer != UICamera::currentPointer)
        return;
    // Converts the pointer's delta into interface units: 10 at 0.5 units per pixel moves the item
    // by 5. Without a root the delta is used as it is.
    if (IsLive(uiRoot))
        delta = delta * uiRoot->GetUnitsPerPixel();
    OnDragDropMove(delta);
}

void UIDragAndDropItem::OnDragDropMove(TE::Vector2 delta)
{
    // returnParent is set at the start and cleared at the end of a drag, so outside one the item
    // stays put.
    if (!IsLive(returnParent))
        return;
    // The item may be rotated, so the delta is turned into its own directions before it is added.
    const TE::Vector3 local = cachedTransform->InverseTransformDirection(TE::Vector3{delta.x, delta.y, 0});
    cachedTransform->SetLocalPosition(cachedTransform->GetLocalPosition() + local);
}

void UIDragAndDropItem::OnDragEnd()
{
    // Another pointer ending its drag must not drop this item.
    if (!interactable || !GetEnabled() || activePointer != UICamera::currentPointer)
        return;
    // The 2-D modes hit no 3-D collider: the object their pick found is the surface there.
    TE::GameObject* surface = IsLive(UICamera::lastHit.collider) ? UICamera::lastHit.collider->GetGameObject() : UICamera::raycastHitObject;
    StopDragging(IsLive(surface) ? surface : nullptr);
}

// Does nothing unless a drag is under way, so callers needn't check. The flag is cleared before
// the release, whose steps may disable the item and come back here through OnDisable.
void UIDragAndDropItem::StopDragging(TE::GameObject* surface)
{
    if (!isDragging)
        return;
    isDragging = false;
    OnDragDropRelease(surface);
}

void UIDragAndDropItem::OnDragDropRelease(TE::GameObject* surface)
{
    // A copy skips all of this: it isn't put anywhere, only reported to OnDragDropEnd and
    // destroyed.
    if (!cloneOnDrag)
    {
        // The item may land in a different scroll view, so the forwarders below it must forget the
        // one they were using.
        Tarnix::ArrayOf<UIDragScrollView*>* forwarders = GetComponentsInChildren<UIDragScrollView>();
        for (int32_t i = 0; forwarders != nullptr && i < forwarders->GetLength(); ++i)
            if (UIDragScrollView* forwarder = (*forwarders)[i]; IsLive(forwarder))
                Collector::StoreReference(&forwarder->scrollView, static_cast<UIScrollView*>(nullptr));
        SetHitArea(true);
        // The container is searched for from the surface upwards, so a drop on something inside a
        // container counts as well. With none found the item goes back to returnParent.
        auto* container = IsLive(surface) ? OxbelTools::FindInParents<UIDragAndDropContainer>(surface->GetTransform()) : nullptr;
        if (IsLive(container))
        {
            TE::Transform* target = IsLive(container->reparentTarget) ? container->reparentTarget : container->GetTransform();
            cachedTransform->SetParent(target);
            const TE::Vector3 p = cachedTransform->GetLocalPosition();
            cachedTransform->SetLocalPosition(TE::Vector3{p.x, p.y, 0});
        }
        else if (IsLive(returnParent))
        {
            cachedTransform->SetParent(returnParent);
        }
        // Read again because the parent may be new; the layouts refreshed below are those of the
        // item's new place.
        TE::Transform* parent = cachedTransform->GetParent();
        Collector::StoreReference(&returnParent, parent);
        FindLayouts(parent);
        // Delayed a little instead of done now, so the forwarder stays off while the rest of the
        // release runs.
        if (IsLive(dragScrollView))
            Invoke(Tarnix::String::New(kEnableDragScrollView), 0.001f);
        OxbelTools::MarkParentAsChanged(GetGameObject());
        if (!IsLive(this))
            return;
        RepositionLayouts();
    }
    OnDragDropEnd(surface);
    // Destroyed last, after OnDragDropEnd has taken the copy off draggedItems.
    if (IsLive(this) && cloneOnDrag)
        DestroySelf();
}

void UIDragAndDropItem::DestroySelf()
{
    OxbelTools::Destroy(GetGameObject());
}

// Taking the item off the list lets OnClick start the next drag, which it refuses while the list
// isn't empty.
void UIDragAndDropItem::OnDragDropEnd(TE::GameObject*)
{
    UIDragAndDropItem::StaticClass()->EnsureInitialized();
    draggedItems->Remove(AsItem(this));
    Collector::StoreReference(&returnParent, static_cast<TE::Transform*>(nullptr));
}

void UIDragAndDropItem::EnableDragScrollView()
{
    if (IsLive(dragScrollView))
        dragScrollView->SetEnabled(true);
}

// Losing focus ends the drag as if it had been let go over nothing.
void UIDragAndDropItem::OnApplicationFocus(bool focused)
{
    if (!focused)
        StopDragging(nullptr);
}

void UIDragAndDropContainer::Start()
{
    // An assigned target is kept; otherwise dropped items go directly under the container.
    // OnDragDropRelease makes the same choice itself, so a drop before Start works too.
    if (!IsLive(reparentTarget))
        Collector::StoreReference(&reparentTarget, GetTransform());
}

// The root enabled last is the one used for drags that start from then on.
void UIDragAndDropRoot::OnEnable()
{
    Collector::StoreReference(&root, GetTransform());
}

void UIDragAndDropRoot::OnDisable()
{
    // Only the current root clears the field: if A and then B were enabled, disabling A leaves B
    // in place.
    if (root == GetTransform())
        Collector::StoreReference(&root, static_cast<TE::Transform*>(nullptr));
}

void RegisterUIDragAndDropItem(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIDragAndDropItem;
    // Marks state that belongs to a running item and is left out of its saved data.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kSlot = MethodAttributes::Family | MethodAttributes::Virtual;
    // HookOf finds "OnDrag", "OnGlobalPress" and "OnGlobalClick" by the names and parameter counts
    // given here, so a change in one place needs the other. The delayed call in OnDragDropRelease
    // shares kEnableDragScrollView for the same reason.
    ClassBuilder<Self>(game, "", "UIDragAndDropItem")
        .StaticField("draggedItems", &Self::draggedItems)
        .StaticField("dragEndFrame", &Self::dragEndFrame)
        .Field("restriction", &Self::restriction)
        .Field("clickToDrag", &Self::clickToDrag)
        .Field("cloneOnDrag", &Self::cloneOnDrag)
        .Field("interactable", &Self::interactable)
        .Field("pressAndHoldDelay", &Self::pressAndHoldDelay)
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("returnParent", &Self::returnParent, kRunTime)
        .Field("itemCollider", &Self::itemCollider, kRunTime)
        .Field("itemCollider2D", &Self::itemCollider2D, kRunTime)
        .Field("itemButton", &Self::itemButton, kRunTime)
        .Field("uiRoot", &Self::uiRoot, kRunTime)
        .Field("parentGrid", &Self::parentGrid, kRunTime)
        .Field("parentTable", &Self::parentTable, kRunTime)
        .Field("dragStartTime", &Self::dragStartTime, kRunTime)
        .Field("dragScrollView", &Self::dragScrollView, kRunTime)
        .Field("isPressed", &Self::isPressed, kRunTime)
        .Field("isDragging", &Self::isDragging, kRunTime)
        .Field("activePointer", &Self::activePointer, kRunTime)
        .Constructor<&Self::Ctor>()
        .TypeInitializer<&Self::Cctor>()
        .Method("IsDragged", &Self::IsDragged)
        .Method("Awake", &Self::Awake, kSlot)
        .Method("OnEnable", &Self::OnEnable, kSlot)
        .Method("OnDisable", &Self::OnDisable, kSlot)
        .Method("Start", &Self::Start, kSlot)
        .Method("OnPress", &Self::OnPress, kSlot)
        .Method("OnClick", &Self::OnClick, kSlot)
        .Method("Update", &Self::Update, kSlot)
        .Method("OnDragStart", &Self::OnDragStart, kSlot)
        .Method("StartDragging", &Self::StartDragging, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("OnClone", &Self::OnClone, kSlot)
        .Method("OnDrag", &Self::OnDrag, kSlot)
        .Method("OnDragEnd", &Self::OnDragEnd, kSlot)
        .Method("OnDragDropStart", &Self::OnDragDropStart, kSlot)
        .Method("OnDragDropMove", &Self::OnDragDropMove, kSlot)
        .Method("OnDragDropRelease", &Self::OnDragDropRelease, kSlot)
        .Method("DestroySelf", &Self::DestroySelf, kSlot)
        .Method("OnDragDropEnd", &Self::OnDragDropEnd, kSlot)
        .Method("OnGlobalPress", &Self::OnGlobalPress, MethodAttributes::Family)
        .Method("OnGlobalClick", &Self::OnGlobalClick, MethodAttributes::Family)
        .Method("StopDragging", &Self::StopDragging)
        .Method(kEnableDragScrollView, &Self::EnableDragScrollView, MethodAttributes::Family)
        .Method("OnApplicationFocus", &Self::OnApplicationFocus, MethodAttributes::Family);
    ClassBuilder<UIDragAndDropContainer>(game, "", "UIDragAndDropContainer")
        .Field("reparentTarget", &UIDragAndDropContainer::reparentTarget)
        .Method("Start", &UIDragAndDropContainer::Start, MethodAttributes::Family);
    ClassBuilder<UIDragAndDropRoot>(game, "", "UIDragAndDropRoot")
        .StaticField("root", &UIDragAndDropRoot::root)
        .Method("OnEnable", &UIDragAndDropRoot::OnEnable, MethodAttributes::Family)
        .Method("OnDisable", &UIDragAndDropRoot::OnDisable, MethodAttributes::Family);
}
} // namespace Oxbel
