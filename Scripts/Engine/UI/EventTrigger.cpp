/*
 * Routes each event that reaches the component to callbacks stored as data. Every handler passes
 * its own event type to Execute, which walks the entry list and invokes the entries with that
 * type. The callbacks are generic events over UIEventData, while the C++ code handles them through
 * the shared Canon form, so the exact class is built at run time and passed where an object or
 * field needs it. Registration publishes the same list under a current and an obsolete property
 * name.
 */
#include "Scripts/Engine/UI/EventTrigger.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
namespace TEE = TrelmEngine::Events;

namespace
{
// Closes a generic definition of one parameter over UIEventData, so the definition passed in must
// take exactly one argument.
Tarnix::Class* OverEventData(Tarnix::Class* definition)
{
    Tarnix::Class* argument = UIEventData::StaticClass();
    return Tarnix::MakeGenericInstance(definition, &argument, 1);
}
} // namespace

Tarnix::Class* TriggerCallbackClass()
{
    // Resolved on the first call and then reused, so the event definition has to be available by
    // that time.
    static Tarnix::Class* const s_Class = OverEventData(TEE::GetEventDefinition(1));
    return s_Class;
}

Tarnix::Class* TriggerActionClass()
{
    static Tarnix::Class* const s_Class = OverEventData(TEE::GetActionDefinition(1));
    return s_Class;
}

void TriggerEntry::Ctor()
{
    // A new entry answers clicks until its type is changed. The callback is created from the
    // closed class because the C++ type alone does not say that the argument is UIEventData.
    eventID = TriggerEventType::PointerClick;
    Tarnix::Collector::StoreReference(&callback, TriggerCallback::New(TriggerCallbackClass()));
}

TriggerEntry* TriggerEntry::New()
{
    auto* entry = static_cast<TriggerEntry*>(StaticClass()->NewObject());
    // Checked before Ctor, which would otherwise write through a null pointer.
    if (entry == nullptr)
        throw std::bad_alloc();
    entry->Ctor();
    return entry;
}

EventTrigger::EntryList* EventTrigger::GetTriggers()
{
    // Hands out the live list, not a copy, so changes by the caller take effect on the next event.
    if (m_Delegates == nullptr)
        Tarnix::Collector::StoreReference(&m_Delegates, EntryList::New());
    return m_Delegates;
}

void EventTrigger::SetTriggers(EntryList* value)
{
    // Null is accepted: the next GetTriggers then makes a new empty list.
    Tarnix::Collector::StoreReference(&m_Delegates, value);
}

void EventTrigger::Execute(TriggerEventType type, EventDataBase* data)
{
    // Going through GetTriggers turns a missing list into an empty one, so the loop needs no null
    // check. Entries that a callback appends wait for the next event, because the count is already
    // fixed.
    EntryList* entries = GetTriggers();
    const int32_t count = entries->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        TriggerEntry* entry = (*entries)[i];
        // Null entries and entries without a callback are skipped. Several entries may share one
        // type, and all of them are run.
        if (entry != nullptr && entry->eventID == type && entry->callback != nullptr)
            entry->callback->Invoke(Tarnix::FromObject<Tarnix::Canon<0>*>(data));
    }
}

// The handlers differ just in the type they pass: an enter event runs the entries whose eventID is
// PointerEnter and passes over the rest. A wrong type here would silently run another kind's
// callbacks.
void EventTrigger::OnPointerEnter(UIPointerEventData* data)
{
    Execute(TriggerEventType::PointerEnter, data);
}
void EventTrigger::OnPointerExit(UIPointerEventData* data)
{
    Execute(TriggerEventType::PointerExit, data);
}
void EventTrigger::OnPointerDown(UIPointerEventData* data)
{
    Execute(TriggerEventType::PointerDown, data);
}
void EventTrigger::OnPointerUp(UIPointerEventData* data)
{
    Execute(TriggerEventType::PointerUp, data);
}
void EventTrigger::OnPointerClick(UIPointerEventData* data)
{
    Execute(TriggerEventType::PointerClick, data);
}
void EventTrigger::OnPotentialDrag(UIPointerEventData* data)
{
    Execute(TriggerEventType::PotentialDrag, data);
}
void EventTrigger::OnBeginDrag(UIPointerEventData* data)
{
    Execute(TriggerEventType::BeginDrag, data);
}
void EventTrigger::OnDrag(UIPointerEventData* data)
{
    Execute(TriggerEventType::Drag, data);
}
void EventTrigger::OnEndDrag(UIPointerEventData* data)
{
    Execute(TriggerEventType::EndDrag, data);
}
void EventTrigger::OnDrop(UIPointerEventData* data)
{
    Execute(TriggerEventType::Drop, data);
}
void EventTrigger::OnScroll(UIPointerEventData* data)
{
    Execute(TriggerEventType::Scroll, data);
}
void EventTrigger::OnUpdateSelected(UIEventData* data)
{
    Execute(TriggerEventType::UpdateSelected, data);
}
void EventTrigger::OnSelect(UIEventData* data)
{
    Execute(TriggerEventType::Select, data);
}
void EventTrigger::OnDeselect(UIEventData* data)
{
    Execute(TriggerEventType::Deselect, data);
}
// The callback's declared argument is UIEventData for moves too, so a listener that wants the
// direction has to cast it.
void EventTrigger::OnMove(NavigationEventData* data)
{
    Execute(TriggerEventType::Move, data);
}
void EventTrigger::OnSubmit(UIEventData* data)
{
    Execute(TriggerEventType::Submit, data);
}
void EventTrigger::OnCancel(UIEventData* data)
{
    Execute(TriggerEventType::Cancel, data);
}

void RegisterEventTrigger(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Called for their effect, as the results are dropped.
    TriggerCallback::StaticClass();
    TriggerAction::StaticClass();
    // FieldAs gives the field the closed event class as its type, since the type deduced from the
    // C++ member would be the shared form. The registered constructor is the same Ctor that New
    // calls.
    ClassBuilder<TriggerEntry>(image, kNamespace, "TriggerEntry", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("eventID", &TriggerEntry::eventID)
        .FieldAs("callback", &TriggerEntry::callback, TriggerCallbackClass()->GetType())
        .Constructor<&TriggerEntry::Ctor>();
    using Self = EventTrigger;
    // The list is private to scripts though public in C++, and SerializeField marks it for saving
    // all the same. The former name lets data stored under that name still load. Both property
    // pairs below bind to the same two functions, so old and new names reach one list.
    ImplementEveryReceiver(ClassBuilder<Self>(image, kNamespace, "EventTrigger")
        .Field("m_Delegates", &Self::m_Delegates, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerTriggers); }))
        .Method("get_triggers", &Self::GetTriggers, RH::kAccessor)
        .Method("set_triggers", &Self::SetTriggers, RH::kAccessor)
        .Method("get_delegates", &Self::GetTriggers, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kDelegatesObsolete); })
        .Method("set_delegates", &Self::SetTriggers, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kDelegatesObsolete); })
        .Method("OnPointerEnter", &Self::OnPointerEnter, RH::kOverride)
        .Method("OnPointerExit", &Self::OnPointerExit, RH::kOverride)
        .Method("OnPointerDown", &Self::OnPointerDown, RH::kOverride)
        .Method("OnPointerUp", &Self::OnPointerUp, RH::kOverride)
        .Method("OnPointerClick", &Self::OnPointerClick, RH::kOverride)
        .Method("OnPotentialDrag", &Self::OnPotentialDrag, RH::kOverride)
        .Method("OnBeginDrag", &Self::OnBeginDrag, RH::kOverride)
        .Method("OnDrag", &Self::OnDrag, RH::kOverride)
        .Method("OnEndDrag", &Self::OnEndDrag, RH::kOverride)
        .Method("OnDrop", &Self::OnDrop, RH::kOverride)
        .Method("OnScroll", &Self::OnScroll, RH::kOverride)
        .Method("OnUpdateSelected", &Self::OnUpdateSelected, RH::kOverride)
        .Method("OnSelect", &Self::OnSelect, RH::kOverride)
        .Method("OnDeselect", &Self::OnDeselect, RH::kOverride)
        .Method("OnMove", &Self::OnMove, RH::kOverride)
        .Method("OnSubmit", &Self::OnSubmit, RH::kOverride)
        .Method("OnCancel", &Self::OnCancel, RH::kOverride);
}
} // namespace CanvasUI
