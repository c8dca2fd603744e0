#pragma once
// EventDispatch: how UI events reach their receivers. Execute calls every receiver of a kind on
// one object (enabled behaviours of an active object only), in component order; a receiver's
// exception is logged and the next one runs, and one destroyed meanwhile is skipped.
// DispatchUpHierarchy tries the object and then each ancestor and stops at the first that had a
// receiver. Handler and component lists come from the shared pools. Main thread; nested
// dispatches from inside a receiver are allowed.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/EventReceivers.h"

namespace CanvasUI
{
class EventDataBase;

// One stored call per kind: the receiver interface, its operation and the event data class the
// operation takes.
struct HandlerCall
{
    TriggerEventType kind;
    Tarnix::Class* ReceiverClass() const;
    Tarnix::Class* DataClass() const;
    // Checks the data's class, then calls the receiver's operation; raises as the operation does.
    void Invoke(TrelmEngine::Component* receiver, EventDataBase* data) const;
};

class EventDispatch
{
public:
    using ComponentList = Tarnix::List<TrelmEngine::Component*>;
    using TransformList = Tarnix::List<TrelmEngine::Transform*>;

    static const HandlerCall pointerEnter;
    static const HandlerCall pointerExit;
    static const HandlerCall pointerDown;
    static const HandlerCall pointerUp;
    static const HandlerCall pointerClick;
    static const HandlerCall potentialDrag;
    static const HandlerCall beginDrag;
    static const HandlerCall drag;
    static const HandlerCall endDrag;
    static const HandlerCall drop;
    static const HandlerCall scroll;
    static const HandlerCall updateSelected;
    static const HandlerCall select;
    static const HandlerCall deselect;
    static const HandlerCall move;
    static const HandlerCall submit;
    static const HandlerCall cancel;
    // The stored call of a kind.
    static const HandlerCall& CallOf(TriggerEventType kind);

    // True when the target had at least one receiver, even when every one raised.
    static bool Execute(TrelmEngine::GameObject* target, EventDataBase* data, const HandlerCall& call);
    // The first object at or above root that had a receiver, or null.
    static TrelmEngine::GameObject* DispatchUpHierarchy(TrelmEngine::GameObject* root, EventDataBase* data, const HandlerCall& call);
    // The nearest object at or above root with a receiver of the kind, or null; nothing is sent.
    static TrelmEngine::GameObject* FindReceiverObject(TrelmEngine::GameObject* root, const HandlerCall& call);
    static bool HasReceiverFor(TrelmEngine::GameObject* object, const HandlerCall& call);
    // Appends the object's receivers of the kind; a null list raises ArgumentNullException.
    static void CollectReceivers(TrelmEngine::GameObject* object, ComponentList* results, const HandlerCall& call);
    static bool AcceptsEvents(TrelmEngine::Component* component, const HandlerCall& call);
    // Root's transform and its ancestors up to the scene root; cleared first.
    static void CollectAncestorChain(TrelmEngine::GameObject* root, TransformList* transforms);
    // The data when it is of the class; else raises ArgumentException naming both classes.
    static EventDataBase* ValidateData(EventDataBase* data, Tarnix::Class* expected);

private:
    static TransformList* SharedChain();
    static inline TransformList* s_Chain = nullptr;
};
} // namespace CanvasUI
