#pragma once
// EventTrigger: a component that receives every event kind and invokes the callbacks its stored
// entries configure for that kind, in list order. TriggerCallback is the persistent event of one
// UIEventData argument (TrelmEvent`1<UIEventData>). Main thread.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/EventReceivers.h"

namespace TrelmEngine::Events
{
template<class... T>
class TrelmEvent;
template<class... T>
class TrelmAction;
} // namespace TrelmEngine::Events

namespace CanvasUI
{
class EventDataBase;
class NavigationEventData;
class UIEventData;
class UIPointerEventData;

using TriggerCallback = TrelmEngine::Events::TrelmEvent<Tarnix::Canon<0>*>;
using TriggerAction = TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>;
// The classes TrelmEvent`1<UIEventData> and TrelmAction`1<UIEventData>.
Tarnix::Class* TriggerCallbackClass();
Tarnix::Class* TriggerActionClass();

class TriggerEntry : public Tarnix::Object
{
    TARNIX_CLASS(TriggerEntry, Tarnix::Object)
public:
    void Ctor();
    static TriggerEntry* New();

    TriggerEventType eventID;
    TriggerCallback* callback;
};

class EventTrigger : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(EventTrigger, TrelmEngine::MonoBehaviour)
public:
    using EntryList = Tarnix::List<TriggerEntry*>;
    // The entry list, made empty first when there is none.
    EntryList* GetTriggers();
    void SetTriggers(EntryList* value);

    void OnPointerEnter(UIPointerEventData* data);
    void OnPointerExit(UIPointerEventData* data);
    void OnPointerDown(UIPointerEventData* data);
    void OnPointerUp(UIPointerEventData* data);
    void OnPointerClick(UIPointerEventData* data);
    void OnPotentialDrag(UIPointerEventData* data);
    void OnBeginDrag(UIPointerEventData* data);
    void OnDrag(UIPointerEventData* data);
    void OnEndDrag(UIPointerEventData* data);
    void OnDrop(UIPointerEventData* data);
    void OnScroll(UIPointerEventData* data);
    void OnUpdateSelected(UIEventData* data);
    void OnSelect(UIEventData* data);
    void OnDeselect(UIEventData* data);
    void OnMove(NavigationEventData* data);
    void OnSubmit(UIEventData* data);
    void OnCancel(UIEventData* data);

    EntryList* m_Delegates;

private:
    // Invokes the callback of every entry of the type; the count is read once, so a callback
    // that removes entries makes the pass fail with the list's index error.
    void Execute(TriggerEventType type, EventDataBase* data);
};

void RegisterEventTrigger(Tarnix::Image* image);
} // namespace CanvasUI
