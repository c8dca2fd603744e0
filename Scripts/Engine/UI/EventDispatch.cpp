/*
 * Delivers UI events to the components that implement the matching receiver interface, either on
 * one object or on the nearest ancestor that has a receiver. A HandlerCall holds just an event
 * kind; a table turns the kind into the interface, method and data class to use. Execute collects
 * the receivers that accept the call, then invokes them one by one, and the hierarchy walks build
 * on that. Temporary component lists come from a shared pool and go back after use, while upward
 * dispatches share a single ancestor list.
 */
#include "Scripts/Engine/UI/EventDispatch.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/InterfaceOperation.h"
#include "Scripts/Engine/UI/SharedListPool.h"

#include <array>

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
// Holds the addresses of the StaticClass functions and not their results, so filling the table at
// static initialisation looks up no class.
struct KindRecord
{
    InterfaceOperation operation;
    Tarnix::Class* (*data)();
};

// In TriggerEventType order.
const std::array<KindRecord, kEventKindCount> kKinds = {{
    {{&IPointerEnterReceiver::StaticClass, "OnPointerEnter", 1}, &UIPointerEventData::StaticClass},
    {{&IPointerExitReceiver::StaticClass, "OnPointerExit", 1}, &UIPointerEventData::StaticClass},
    {{&IPointerDownReceiver::StaticClass, "OnPointerDown", 1}, &UIPointerEventData::StaticClass},
    {{&IPointerUpReceiver::StaticClass, "OnPointerUp", 1}, &UIPointerEventData::StaticClass},
    {{&IPointerClickReceiver::StaticClass, "OnPointerClick", 1}, &UIPointerEventData::StaticClass},
    {{&IPotentialDragReceiver::StaticClass, "OnPotentialDrag", 1}, &UIPointerEventData::StaticClass},
    {{&IDragBeginReceiver::StaticClass, "OnBeginDrag", 1}, &UIPointerEventData::StaticClass},
    {{&IDragReceiver::StaticClass, "OnDrag", 1}, &UIPointerEventData::StaticClass},
    {{&IDragEndReceiver::StaticClass, "OnEndDrag", 1}, &UIPointerEventData::StaticClass},
    {{&IDropReceiver::StaticClass, "OnDrop", 1}, &UIPointerEventData::StaticClass},
    {{&IScrollReceiver::StaticClass, "OnScroll", 1}, &UIPointerEventData::StaticClass},
    {{&ISelectedUpdateReceiver::StaticClass, "OnUpdateSelected", 1}, &UIEventData::StaticClass},
    {{&ISelectReceiver::StaticClass, "OnSelect", 1}, &UIEventData::StaticClass},
    {{&IDeselectReceiver::StaticClass, "OnDeselect", 1}, &UIEventData::StaticClass},
    {{&IMoveReceiver::StaticClass, "OnMove", 1}, &NavigationEventData::StaticClass},
    {{&ISubmitReceiver::StaticClass, "OnSubmit", 1}, &UIEventData::StaticClass},
    {{&ICancelReceiver::StaticClass, "OnCancel", 1}, &UIEventData::StaticClass},
}};

// The kind is used directly as an index with no range check. A new kind needs its row at the same
// position in this table and in CallOf's list; a row missing from the table still compiles and
// leaves zeroed entries at the end.
const KindRecord& RecordOf(TriggerEventType kind)
{
    return kKinds[static_cast<size_t>(kind)];
}

using ComponentPool = SharedListPool<TE::Component*>;
} // namespace

Tarnix::Class* HandlerCall::ReceiverClass() const
{
    return RecordOf(kind).operation.InterfaceClass();
}

Tarnix::Class* HandlerCall::DataClass() const
{
    return RecordOf(kind).data();
}

// The data is checked before the receiver sees it: a move call given a pointer record raises
// instead of reaching OnMove. Execute calls this once per live receiver, so the check repeats for
// each of them.
void HandlerCall::Invoke(TE::Component* receiver, EventDataBase* data) const
{
    // The plain event data kinds take any event data.
    if (DataClass() != UIEventData::StaticClass())
        EventDispatch::ValidateData(data, DataClass());
    void* arguments[] = {data};
    RecordOf(kind).operation.Call(receiver, arguments);
}

// Each constant carries only its kind; the interface and data class are looked up in the table
// when the call is used.
const HandlerCall EventDispatch::pointerEnter{TriggerEventType::PointerEnter};
const HandlerCall EventDispatch::pointerExit{TriggerEventType::PointerExit};
const HandlerCall EventDispatch::pointerDown{TriggerEventType::PointerDown};
const HandlerCall EventDispatch::pointerUp{TriggerEventType::PointerUp};
const HandlerCall EventDispatch::pointerClick{TriggerEventType::PointerClick};
const HandlerCall EventDispatch::potentialDrag{TriggerEventType::PotentialDrag};
const HandlerCall EventDispatch::beginDrag{TriggerEventType::BeginDrag};
const HandlerCall EventDispatch::drag{TriggerEventType::Drag};
const HandlerCall EventDispatch::endDrag{TriggerEventType::EndDrag};
const HandlerCall EventDispatch::drop{TriggerEventType::Drop};
const HandlerCall EventDispatch::scroll{TriggerEventType::Scroll};
const HandlerCall EventDispatch::updateSelected{TriggerEventType::UpdateSelected};
const HandlerCall EventDispatch::select{TriggerEventType::Select};
const HandlerCall EventDispatch::deselect{TriggerEventType::Deselect};
const HandlerCall EventDispatch::move{TriggerEventType::Move};
const HandlerCall EventDispatch::submit{TriggerEventType::Submit};
const HandlerCall EventDispatch::cancel{TriggerEventType::Cancel};

// The list has to follow the enumeration's order, as the kind is the index. It holds addresses of
// the constants above, so callers get the shared objects and not copies.
const HandlerCall& EventDispatch::CallOf(TriggerEventType kind)
{
    static const std::array<const HandlerCall*, kEventKindCount> s_Calls = {
        &pointerEnter, &pointerExit, &pointerDown, &pointerUp, &pointerClick, &potentialDrag, &beginDrag, &drag, &endDrag,
        &drop, &scroll, &updateSelected, &select, &deselect, &move, &submit, &cancel};
    return *s_Calls[static_cast<size_t>(kind)];
}

// Null fails like a wrong type and appears as "null" in the message. Records of a class derived
// from the expected one pass.
EventDataBase* EventDispatch::ValidateData(EventDataBase* data, Tarnix::Class* expected)
{
    if (data == nullptr || !data->GetClass()->HasParent(expected))
    {
        Tarnix::String* message = TE::InvariantText::Format(
            kInvalidEventDataFormat, {Tarnix::String::New(data != nullptr ? data->GetClass()->GetFullName() : "null"),
                                      Tarnix::String::New(expected->GetFullName())});
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), Tarnix::Utf8Of(message).c_str());
    }
    return data;
}

// The interface test comes first, so the enabled state is read only for components that could take
// the call. Components that are not behaviours have no enabled state and are accepted on the
// interface alone.
bool EventDispatch::AcceptsEvents(TE::Component* component, const HandlerCall& call)
{
    if (component == nullptr || !component->GetClass()->IsSubclassOf(call.ReceiverClass(), true))
        return false;
    if (component->GetClass()->HasParent(TE::Behaviour::StaticClass()))
        return static_cast<TE::Behaviour*>(component)->GetIsActiveAndEnabled();
    return true;
}

// Appends to the results without clearing them, so the caller supplies an empty list if it wants
// only this object's receivers. A null list raises even when the object is dead; a dead or
// inactive object simply adds nothing.
void EventDispatch::CollectReceivers(TE::GameObject* object, ComponentList* results, const HandlerCall& call)
{
    if (results == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New(kReceiverListNull));
    if (!IsAlive(object) || !object->GetActiveInHierarchy())
        return;
    ComponentList* components = ComponentPool::Get();
    object->GetComponents(components);
    for (int32_t i = 0; i < components->Count(); ++i)
        if (AcceptsEvents((*components)[i], call))
            results->Add((*components)[i]);
    ComponentPool::Release(components);
}

// The receivers are gathered before the first one runs, so components added by a receiver are not
// called this time. The result tells whether any were found, not whether they succeeded: if the
// first of two destroys the second, one call is made and the result is still true.
bool EventDispatch::Execute(TE::GameObject* target, EventDataBase* data, const HandlerCall& call)
{
    ComponentList* receivers = ComponentPool::Get();
    CollectReceivers(target, receivers, call);
    const int32_t count = receivers->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        TE::Component* receiver = (*receivers)[i];
        // An earlier receiver may have destroyed this one.
        if (!IsAlive(receiver))
            continue;
        try
        {
            call.Invoke(receiver, data);
        }
        catch (const Tarnix::ManagedException& e)
        {
            // Logged and not passed on, so one failing receiver does not keep the event from those
            // after it.
            TE::Debug::LogException(e.GetException());
        }
    }
    ComponentPool::Release(receivers);
    return count > 0;
}

// Created on first use and then kept for every later dispatch. Its contents hold only until the
// next CollectAncestorChain call on it.
EventDispatch::TransformList* EventDispatch::SharedChain()
{
    if (s_Chain == nullptr)
        Tarnix::Collector::StoreReference(&s_Chain, TransformList::New(30));
    return s_Chain;
}

// Lists the root first and the topmost ancestor last. Clearing comes before the liveness check, so
// a dead root leaves an empty chain and not the previous walk's entries.
void EventDispatch::CollectAncestorChain(TE::GameObject* root, TransformList* transforms)
{
    transforms->Clear();
    if (!IsAlive(root))
        return;
    for (TE::Transform* t = root->GetTransform(); IsAlive(t); t = t->GetParent())
        transforms->Add(t);
}

TE::GameObject* EventDispatch::DispatchUpHierarchy(TE::GameObject* root, EventDataBase* data, const HandlerCall& call)
{
    TransformList* chain = SharedChain();
    CollectAncestorChain(root, chain);
    // A nested dispatch reuses the chain: once a receiver ran, this walk has its answer.
    for (int32_t i = 0; i < chain->Count(); ++i)
    {
        TE::Transform* transform = (*chain)[i];
        if (!IsAlive(transform))
            continue;
        TE::GameObject* object = transform->GetGameObject();
        // False means no receiver was found and so none ran, which leaves the shared chain
        // untouched for the next step. A receiver that raised still counts, so the event does not
        // climb past its object.
        if (Execute(object, data, call))
            return object;
    }
    return nullptr;
}

// Uses the same collection as Execute, so disabled behaviours and inactive objects do not count,
// but nothing is invoked.
bool EventDispatch::HasReceiverFor(TE::GameObject* object, const HandlerCall& call)
{
    ComponentList* receivers = ComponentPool::Get();
    CollectReceivers(object, receivers, call);
    const bool found = receivers->Count() > 0;
    ComponentPool::Release(receivers);
    return found;
}

// Returns the nearest object that would take the call, possibly the root itself. It follows the
// live parents and does not use the shared chain, so calling it from inside a receiver does not
// disturb a dispatch in progress.
TE::GameObject* EventDispatch::FindReceiverObject(TE::GameObject* root, const HandlerCall& call)
{
    if (!IsAlive(root))
        return nullptr;
    for (TE::Transform* t = root->GetTransform(); IsAlive(t); t = t->GetParent())
        if (HasReceiverFor(t->GetGameObject(), call))
            return t->GetGameObject();
    return nullptr;
}
} // namespace CanvasUI
