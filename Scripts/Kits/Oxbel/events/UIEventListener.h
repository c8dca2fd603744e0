/*
 * Gives subscribers three ways to hear of one object's pointer, key and selection events. The
 * components' On methods carry the message names, and each component then picks its own route: the
 * listener has a delegate field per message, the trigger hands an EventDelegate list to Run, and
 * the forwarder passes a flag and a message name to Forward. The listener and the forwarder keep
 * their state per object, while the triggers share one static marker, so a list running on one
 * object holds back the lists of others.
 */
#pragma once
// UIEventListener: turns the event camera's messages to its object into calls of delegate fields,
// so code can subscribe without a component of its own ("Oxbel/Internal/Event Listener"). Drag
// start, drag and drag end are delivered always; the rest only while the object's collider is
// enabled (or needsActiveCollider is off). UIEventTrigger runs a callback list per message, none
// while another trigger's run ("Oxbel/Interaction/Event Trigger"); UIForwardEvents re-sends
// chosen messages to a target ("Oxbel/Interaction/Forward Events (Legacy)"). Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

// The generated classes differ just in the parameters of Invoke. The variadic part lets one macro
// serve signatures of one and of two parameters; the object comes first in each, so one handler
// can serve many objects and still tell them apart.
#define OXBEL_LISTENER_DELEGATE(Name, ...)                                                                                     \
    class Name : public Tarnix::MulticastDelegate                                                                              \
    {                                                                                                                          \
        TARNIX_CLASS(Name, Tarnix::MulticastDelegate)                                                                          \
    public:                                                                                                                    \
        void Invoke(__VA_ARGS__);                                                                                              \
    };
OXBEL_LISTENER_DELEGATE(UIEventListenerVoid, TE::GameObject* go)
OXBEL_LISTENER_DELEGATE(UIEventListenerBool, TE::GameObject* go, bool state)
OXBEL_LISTENER_DELEGATE(UIEventListenerFloat, TE::GameObject* go, float delta)
OXBEL_LISTENER_DELEGATE(UIEventListenerVector, TE::GameObject* go, TE::Vector2 delta)
OXBEL_LISTENER_DELEGATE(UIEventListenerObject, TE::GameObject* go, TE::GameObject* obj)
OXBEL_LISTENER_DELEGATE(UIEventListenerKeyCode, TE::GameObject* go, int32_t key)
#undef OXBEL_LISTENER_DELEGATE

// The object's 3-D collider is enabled, else its 2-D one; false without either.
bool HasEnabledColliderOn(TE::GameObject* gameObject);

class UIEventListener : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIEventListener, TE::MonoBehaviour)
public:
    // Collider gating is on from the start: with its box disabled, a new listener passes on a drag
    // start but no click until this flag is cleared.
    void Ctor() { needsActiveCollider = true; }
    // Asking twice for the same object gives the same listener, so separate subscribers share its
    // delegate fields and an assignment by one replaces what another stored.
    static UIEventListener* Get(TE::GameObject* gameObject);
    void Clear();
    bool GetIsColliderEnabled();

    void OnSubmit();
    void OnClick();
    void OnDoubleClick();
    void OnHover(bool isOver);
    void OnPress(bool isPressed);
    void OnSelect(bool selected);
    void OnScroll(float delta);
    void OnDragStart();
    void OnDrag(TE::Vector2 delta);
    void OnDragOver();
    void OnDragOut();
    void OnDragEnd();
    void OnDrop(TE::GameObject* go);
    // The delegate class takes an int32_t, so the key code has to be turned into its number on the
    // way to onKey.
    void OnKey(TE::KeyCode key);
    void OnTooltip(bool show);

    // No delegate class passes this on; a handler that needs it has to reach the listener from its
    // object, as in Get(go)->parameter.
    Tarnix::Object* parameter;
    UIEventListenerVoid* onSubmit;
    UIEventListenerVoid* onClick;
    UIEventListenerVoid* onDoubleClick;
    UIEventListenerBool* onHover;
    UIEventListenerBool* onPress;
    UIEventListenerBool* onSelect;
    UIEventListenerFloat* onScroll;
    UIEventListenerVoid* onDragStart;
    UIEventListenerVector* onDrag;
    UIEventListenerVoid* onDragOver;
    UIEventListenerVoid* onDragOut;
    UIEventListenerVoid* onDragEnd;
    UIEventListenerObject* onDrop;
    UIEventListenerKeyCode* onKey;
    UIEventListenerBool* onTooltip;
    bool needsActiveCollider;
};

class UIEventTrigger : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIEventTrigger, TE::MonoBehaviour)
public:
    void Ctor();
    void OnHover(bool isOver);
    void OnPress(bool pressed);
    void OnSelect(bool selected);
    void OnClick();
    void OnDoubleClick();
    void OnDragStart();
    void OnDragEnd();
    // Takes the dragged object, unlike the listener's method of the same name, which takes
    // nothing.
    void OnDragOver(TE::GameObject* dragged);
    void OnDragOut(TE::GameObject* dragged);
    void OnDrag(TE::Vector2 delta);

    // Shared by all triggers: while it is set, OnClick on another trigger runs nothing. It has to
    // be null again after a run even when a callback destroyed the trigger, or later triggers
    // would stay silent.
    static inline UIEventTrigger* current = nullptr;

    // Ten messages feed thirteen lists, because hover, press and select have one list for each
    // value of their bool.
    EventDelegate::EntryList* onHoverOver;
    EventDelegate::EntryList* onHoverOut;
    EventDelegate::EntryList* onPress;
    EventDelegate::EntryList* onRelease;
    EventDelegate::EntryList* onSelect;
    EventDelegate::EntryList* onDeselect;
    EventDelegate::EntryList* onClick;
    EventDelegate::EntryList* onDoubleClick;
    EventDelegate::EntryList* onDragStart;
    EventDelegate::EntryList* onDragEnd;
    EventDelegate::EntryList* onDragOver;
    EventDelegate::EntryList* onDragOut;
    EventDelegate::EntryList* onDrag;

private:
    // A callback may destroy this very object; the entries after it must then not run.
    void Run(EventDelegate::EntryList* list, bool needsCollider);
};

class UIForwardEvents : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIForwardEvents, TE::MonoBehaviour)
public:
    void OnHover(bool isOver);
    void OnPress(bool pressed);
    void OnClick();
    void OnDoubleClick();
    void OnSelect(bool selected);
    void OnDrag(TE::Vector2 delta);
    void OnDrop(TE::GameObject* go);
    void OnSubmit();
    void OnScroll(float delta);

    // Without a target a message is dropped, even when its flag is set.
    TE::GameObject* target;
    bool forwardHover;
    bool forwardPress;
    bool forwardClick;
    bool forwardDoubleClick;
    bool forwardSelect;
    bool forwardDrag;
    bool forwardDrop;
    bool forwardSubmit;
    bool forwardScroll;

private:
    // The argument travels as one object, so a bool, float or vector has to be wrapped before it
    // can be passed here.
    void Forward(bool flag, const char* message, Tarnix::Object* argument);
};

void RegisterUIEventListener(Tarnix::Image* game);
} // namespace Oxbel
