/*
 * Moves an object with the pointer by listening to two sources. The bound item's press and touch
 * end start and stop the drag, and the manager's FrameInputDone event moves the object in between.
 * The dragging flag mirrors the subscription to that frame event, so the two must change together.
 * Disabling or destroying the component ends a running drag without needing the item.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIDragItem.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"

namespace Pennaro
{
TE::Vector3 pnroUIDragItem::PointerWorldPosition()
{
    if (!IsLive(boundItem))
        RaiseNullReference();
    const TE::Vector2 p = boundItem->get_LastTouch().GetScreenPos();
    TE::Camera* camera = pnroUIManager::Shared()->FindCameraForObject(GetGameObject());
    if (!IsLive(camera))
        RaiseNullReference();
    const float z = GetTransform()->GetPosition().z;
    // ScreenToWorldPoint takes a distance from the camera, here measured along world z: an object
    // at z 5 and a camera at z -10 give 15.
    const float depth = z - camera->GetTransform()->GetPosition().z;
    const TE::Vector3 w = camera->ScreenToWorldPoint(TE::Vector3{p.x, p.y, depth});
    // The object's own z is used instead of w.z, so rounding in the conversion cannot make the
    // depth drift from frame to frame.
    return TE::Vector3{w.x, w.y, z} + grabOffset;
}

void pnroUIDragItem::BeginDrag()
{
    // A second press during a drag must not subscribe again: the object would be moved twice a
    // frame, and EndDrag removes only one handler.
    if (!dragging)
        pnroUIManager::Shared()->add_FrameInputDone(HandlerOf<pnroUISignal>(this, "FollowPointer", 0));
    dragging = true;
    // PointerWorldPosition adds grabOffset, so the old value has to be cleared before the new one
    // is measured. With the object at 0, the pointer at 2 and an old offset of -2, the result
    // would be 0 instead of -2.
    grabOffset = TE::Vector3{0.0f, 0.0f, 0.0f};
    grabOffset = GetTransform()->GetPosition() - PointerWorldPosition();
}

void pnroUIDragItem::FollowPointer()
{
    GetTransform()->SetPosition(PointerWorldPosition());
}

void pnroUIDragItem::EndDrag()
{
    if (!dragging)
        return;
    pnroUIManager::Shared()->remove_FrameInputDone(HandlerOf<pnroUISignal>(this, "FollowPointer", 0));
    dragging = false;
}

void pnroUIDragItem::OnEnable()
{
    // An item bound after this point is not listened to until the component is enabled again.
    if (!IsLive(boundItem))
        return;
    boundItem->add_PressStarted(HandlerOf<pnroUISignal>(this, "BeginDrag", 0));
    boundItem->add_TouchEnded(HandlerOf<pnroUISignal>(this, "EndDrag", 0));
}

void pnroUIDragItem::OnDisable()
{
    if (IsLive(boundItem))
    {
        boundItem->remove_PressStarted(HandlerOf<pnroUISignal>(this, "BeginDrag", 0));
        boundItem->remove_TouchEnded(HandlerOf<pnroUISignal>(this, "EndDrag", 0));
    }
    // Outside the check above, so a drag also ends when its item has already been destroyed.
    LeaveFrameEvent();
}

void pnroUIDragItem::LeaveFrameEvent()
{
    if (!dragging)
        return;
    // Unlike EndDrag this does not call Shared(), which would create a manager during teardown
    // just to unsubscribe from it.
    if (pnroUIManager* manager = pnroUIManager::SharedIfPresent(); IsLive(manager))
        manager->remove_FrameInputDone(HandlerOf<pnroUISignal>(this, "FollowPointer", 0));
    dragging = false;
}

void RegisterUIDragItem(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = pnroUIDragItem;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<Self>(game, "", "pnroUIDragItem")
        .Field("boundItem", &Self::boundItem)
        .Field("grabOffset", &Self::grabOffset)
        .Field("dragging", &Self::dragging)
        .Method("PointerWorldPosition", &Self::PointerWorldPosition)
        .Method("BeginDrag", &Self::BeginDrag)
        .Method("EndDrag", &Self::EndDrag)
        .Method("FollowPointer", &Self::FollowPointer)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnDestroy", &Self::OnDestroy, kMessage);
}
} // namespace Pennaro
