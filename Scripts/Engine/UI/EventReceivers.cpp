#include "Scripts/Engine/UI/EventReceivers.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"

namespace CanvasUI
{
namespace
{
template<class I, class Data>
void Receiver(Tarnix::Image* image, const char* name, const char* operation)
{
    Tarnix::ClassBuilder<I>(image, kNamespace, name).template Interface<IUIEventReceiver>().template AbstractMethod<void(Data*)>(operation);
}
} // namespace

void RegisterEventReceivers(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<TriggerEventType>(image, kNamespace, "TriggerEventType");
    Tarnix::ClassBuilder<IUIEventReceiver>(image, kNamespace, "IUIEventReceiver");
    Receiver<IPointerEnterReceiver, UIPointerEventData>(image, "IPointerEnterReceiver", "OnPointerEnter");
    Receiver<IPointerExitReceiver, UIPointerEventData>(image, "IPointerExitReceiver", "OnPointerExit");
    Receiver<IPointerDownReceiver, UIPointerEventData>(image, "IPointerDownReceiver", "OnPointerDown");
    Receiver<IPointerUpReceiver, UIPointerEventData>(image, "IPointerUpReceiver", "OnPointerUp");
    Receiver<IPointerClickReceiver, UIPointerEventData>(image, "IPointerClickReceiver", "OnPointerClick");
    Receiver<IPotentialDragReceiver, UIPointerEventData>(image, "IPotentialDragReceiver", "OnPotentialDrag");
    Receiver<IDragBeginReceiver, UIPointerEventData>(image, "IDragBeginReceiver", "OnBeginDrag");
    Receiver<IDragReceiver, UIPointerEventData>(image, "IDragReceiver", "OnDrag");
    Receiver<IDragEndReceiver, UIPointerEventData>(image, "IDragEndReceiver", "OnEndDrag");
    Receiver<IDropReceiver, UIPointerEventData>(image, "IDropReceiver", "OnDrop");
    Receiver<IScrollReceiver, UIPointerEventData>(image, "IScrollReceiver", "OnScroll");
    Receiver<ISelectedUpdateReceiver, UIEventData>(image, "ISelectedUpdateReceiver", "OnUpdateSelected");
    Receiver<ISelectReceiver, UIEventData>(image, "ISelectReceiver", "OnSelect");
    Receiver<IDeselectReceiver, UIEventData>(image, "IDeselectReceiver", "OnDeselect");
    Receiver<IMoveReceiver, NavigationEventData>(image, "IMoveReceiver", "OnMove");
    Receiver<ISubmitReceiver, UIEventData>(image, "ISubmitReceiver", "OnSubmit");
    Receiver<ICancelReceiver, UIEventData>(image, "ICancelReceiver", "OnCancel");
}
} // namespace CanvasUI
