#pragma once
// The receiver interfaces of the 17 event kinds; each extends IUIEventReceiver and has one
// operation taking the kind's event data. A component receives a kind by implementing its
// interface (ClassBuilder::Interface) and registering the operation by name. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
struct IUIEventReceiver
{
    TARNIX_INTERFACE(IUIEventReceiver)
};
struct IPointerEnterReceiver
{
    TARNIX_INTERFACE(IPointerEnterReceiver)
};
struct IPointerExitReceiver
{
    TARNIX_INTERFACE(IPointerExitReceiver)
};
struct IPointerDownReceiver
{
    TARNIX_INTERFACE(IPointerDownReceiver)
};
struct IPointerUpReceiver
{
    TARNIX_INTERFACE(IPointerUpReceiver)
};
struct IPointerClickReceiver
{
    TARNIX_INTERFACE(IPointerClickReceiver)
};
struct IPotentialDragReceiver
{
    TARNIX_INTERFACE(IPotentialDragReceiver)
};
struct IDragBeginReceiver
{
    TARNIX_INTERFACE(IDragBeginReceiver)
};
struct IDragReceiver
{
    TARNIX_INTERFACE(IDragReceiver)
};
struct IDragEndReceiver
{
    TARNIX_INTERFACE(IDragEndReceiver)
};
struct IDropReceiver
{
    TARNIX_INTERFACE(IDropReceiver)
};
struct IScrollReceiver
{
    TARNIX_INTERFACE(IScrollReceiver)
};
struct ISelectedUpdateReceiver
{
    TARNIX_INTERFACE(ISelectedUpdateReceiver)
};
struct ISelectReceiver
{
    TARNIX_INTERFACE(ISelectReceiver)
};
struct IDeselectReceiver
{
    TARNIX_INTERFACE(IDeselectReceiver)
};
struct IMoveReceiver
{
    TARNIX_INTERFACE(IMoveReceiver)
};
struct ISubmitReceiver
{
    TARNIX_INTERFACE(ISubmitReceiver)
};
struct ICancelReceiver
{
    TARNIX_INTERFACE(ICancelReceiver)
};

// The kinds, in the dispatcher's order; also the event trigger's stored type numbers.
enum class TriggerEventType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    PotentialDrag = 5,
    BeginDrag = 6,
    Drag = 7,
    EndDrag = 8,
    Drop = 9,
    Scroll = 10,
    UpdateSelected = 11,
    Select = 12,
    Deselect = 13,
    Move = 14,
    Submit = 15,
    Cancel = 16,
};
TARNIX_ENUM(TriggerEventType)
inline constexpr int32_t kEventKindCount = 17;

// The interfaces with their operations, after the event data classes.
void RegisterEventReceivers(Tarnix::Image* image);

// Declares all 17 receiver interfaces on a class being built (a ClassBuilder).
template<class Builder>
Builder& ImplementEveryReceiver(Builder& builder)
{
    return builder
        .template Interface<IPointerEnterReceiver>()
        .template Interface<IPointerExitReceiver>()
        .template Interface<IPointerDownReceiver>()
        .template Interface<IPointerUpReceiver>()
        .template Interface<IPointerClickReceiver>()
        .template Interface<IPotentialDragReceiver>()
        .template Interface<IDragBeginReceiver>()
        .template Interface<IDragReceiver>()
        .template Interface<IDragEndReceiver>()
        .template Interface<IDropReceiver>()
        .template Interface<IScrollReceiver>()
        .template Interface<ISelectedUpdateReceiver>()
        .template Interface<ISelectReceiver>()
        .template Interface<IDeselectReceiver>()
        .template Interface<IMoveReceiver>()
        .template Interface<ISubmitReceiver>()
        .template Interface<ICancelReceiver>();
}
} // namespace CanvasUI
