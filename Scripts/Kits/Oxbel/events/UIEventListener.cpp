/*
 * Offers three ways to react to an object's input messages. UIEventListener calls delegates that
 * code assigns, UIEventTrigger runs stored lists of event entries, and UIForwardEvents resends
 * chosen messages to another object. The first two check for an enabled collider before most
 * events but let drag start, drag and drag end through regardless. The delegate types at the top
 * pack their arguments for the run time's generic call, and registration exposes the handlers
 * under the message names they answer to.
 */
#include "Scripts/Kits/Oxbel/events/UIEventListener.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

// The run time takes arguments as an array of untyped pointers, in parameter order. An object
// reference goes in as it is, and the null second argument is passed by all six Invoke methods
// here.
void UIEventListenerVoid::Invoke(TE::GameObject* go)
{
    void* arguments[] = {go};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UIEventListenerBool::Invoke(TE::GameObject* go, bool state)
{
    // A value type is passed by its address, unlike the object before it. The address is of this
    // call's own parameter, so it is valid only until Invoke returns.
    void* arguments[] = {go, &state};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UIEventListenerFloat::Invoke(TE::GameObject* go, float delta)
{
    void* arguments[] = {go, &delta};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UIEventListenerVector::Invoke(TE::GameObject* go, TE::Vector2 delta)
{
    void* arguments[] = {go, &delta};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UIEventListenerObject::Invoke(TE::GameObject* go, TE::GameObject* obj)
{
    // Both arguments are object references, so neither has its address taken.
    void* arguments[] = {go, obj};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UIEventListenerKeyCode::Invoke(TE::GameObject* go, int32_t key)
{
    void* arguments[] = {go, &key};
    MulticastDelegate::Invoke(arguments, nullptr);
}

// Tells whether the object can currently be hit. An object that isn't live, or has no collider of
// either kind, gives false.
bool HasEnabledColliderOn(TE::GameObject* gameObject)
{
    if (!IsLive(gameObject))
        return false;
    // The first collider found here settles the answer. If it is disabled, the result is false
    // even when an enabled 2D collider sits on the same object, because the 2D one is looked up
    // only when this one is missing.
    if (TE::Component* collider = ColliderOf(gameObject); IsLive(collider))
        return ColliderEnabled(collider);
    auto* collider2D = gameObject->GetComponent<TE::Collider2D>();
    return IsLive(collider2D) && collider2D->GetEnabled();
}

// ---- Listener ----

UIEventListener* UIEventListener::Get(TE::GameObject* gameObject)
{
    // Repeated calls for one object give the same listener, so hooks set by different callers
    // share it. The component is added on first use, and an object that isn't live gives null,
    // which callers must check before assigning a hook.
    if (!IsLive(gameObject))
        return nullptr;
    auto* listener = gameObject->GetComponent<UIEventListener>();
    return IsLive(listener) ? listener : gameObject->AddComponent<UIEventListener>();
}

// Drops all fifteen hooks in one go. parameter and needsActiveCollider keep their values, so a
// reused listener still carries its old data and collider rule.
void UIEventListener::Clear()
{
    // The hooks have different delegate types, so their addresses are cast to the common base to
    // share one loop. A new hook has to be added to this list, or it will survive a Clear.
    for (Tarnix::MulticastDelegate** slot : {reinterpret_cast<Tarnix::MulticastDelegate**>(&onSubmit), reinterpret_cast<Tarnix::MulticastDelegate**>(&onClick),
                                             reinterpret_cast<Tarnix::MulticastDelegate**>(&onDoubleClick), reinterpret_cast<Tarnix::MulticastDelegate**>(&onHover),
                                             reinterpret_cast<Tarnix::MulticastDelegate**>(&onPress), reinterpret_cast<Tarnix::MulticastDelegate**>(&onSelect),
                                             reinterpret_cast<Tarnix::MulticastDelegate**>(&onScroll), reinterpret_cast<Tarnix::MulticastDelegate**>(&onDragStart),
                                             reinterpret_cast<Tarnix::MulticastDelegate**>(&onDrag), reinterpret_cast<Tarnix::MulticastDelegate**>(&onDragOver),
                                             reinterpret_cast<Tarnix::MulticastDelegate**>(&onDragOut), reinterpret_cast<Tarnix::MulticastDelegate**>(&onDragEnd),
                                             reinterpret_cast<Tarnix::MulticastDelegate**>(&onDrop), reinterpret_cast<Tarnix::MulticastDelegate**>(&onKey),
                                             reinterpret_cast<Tarnix::MulticastDelegate**>(&onTooltip)})
        Collector::StoreReference(slot, static_cast<Tarnix::MulticastDelegate*>(nullptr));
}

bool UIEventListener::GetIsColliderEnabled()
{
    // With needsActiveCollider off, every gated message passes. With it on, the collider is looked
    // up for each message, so switching it off takes effect at once.
    return !needsActiveCollider || HasEnabledColliderOn(GetGameObject());
}

// The gated handlers share this shape: the collider test comes first, then the hook test, and a
// message without a hook is dropped silently. The listener's own object is always the first
// argument, which lets one function serve many objects.
void UIEventListener::OnSubmit()
{
    if (GetIsColliderEnabled() && onSubmit != nullptr)
        onSubmit->Invoke(GetGameObject());
}

void UIEventListener::OnClick()
{
    if (GetIsColliderEnabled() && onClick != nullptr)
        onClick->Invoke(GetGameObject());
}

void UIEventListener::OnDoubleClick()
{
    if (GetIsColliderEnabled() && onDoubleClick != nullptr)
        onDoubleClick->Invoke(GetGameObject());
}

void UIEventListener::OnHover(bool isOver)
{
    if (GetIsColliderEnabled() && onHover != nullptr)
        onHover->Invoke(GetGameObject(), isOver);
}

void UIEventListener::OnPress(bool isPressed)
{
    if (GetIsColliderEnabled() && onPress != nullptr)
        onPress->Invoke(GetGameObject(), isPressed);
}

void UIEventListener::OnSelect(bool selected)
{
    if (GetIsColliderEnabled() && onSelect != nullptr)
        onSelect->Invoke(GetGameObject(), selected);
}

void UIEventListener::OnScroll(float delta)
{
    if (GetIsColliderEnabled() && onScroll != nullptr)
        onScroll->Invoke(GetGameObject(), delta);
}

void UIEventListener::OnDragStart()
{
    // The drag's start, moves and end skip the collider test. An object whose collider is turned
    // off while it is dragged still gets the rest of its drag, so code that began something here
    // can finish it in onDragEnd.
    if (onDragStart != nullptr)
        onDragStart->Invoke(GetGameObject());
}

void UIEventListener::OnDrag(TE::Vector2 delta)
{
    if (onDrag != nullptr)
        onDrag->Invoke(GetGameObject(), delta);
}

void UIEventListener::OnDragOver()
{
    // Unlike the three drag messages above and below, drag over and drag out are gated by the
    // collider.
    if (GetIsColliderEnabled() && onDragOver != nullptr)
        onDragOver->Invoke(GetGameObject());
}

void UIEventListener::OnDragOut()
{
    if (GetIsColliderEnabled() && onDragOut != nullptr)
        onDragOut->Invoke(GetGameObject());
}

void UIEventListener::OnDragEnd()
{
    // Left ungated to match OnDragStart, otherwise a drag could begin without its end being
    // reported.
    if (onDragEnd != nullptr)
        onDragEnd->Invoke(GetGameObject());
}

void UIEventListener::OnDrop(TE::GameObject* go)
{
    if (GetIsColliderEnabled() && onDrop != nullptr)
        onDrop->Invoke(GetGameObject(), go);
}

void UIEventListener::OnKey(TE::KeyCode key)
{
    if (GetIsColliderEnabled() && onKey != nullptr)
        onKey->Invoke(GetGameObject(), int32_t(key));
}

void UIEventListener::OnTooltip(bool show)
{
    if (GetIsColliderEnabled() && onTooltip != nullptr)
        onTooltip->Invoke(GetGameObject(), show);
}

// ---- Trigger ----

void UIEventTrigger::Ctor()
{
    // Each list starts empty rather than null, so entries can be added and Run can execute a list
    // without a null check. An event that gains a list needs a line here too.
    for (EventDelegate::EntryList** list : {&onHoverOver, &onHoverOut, &onPress, &onRelease, &onSelect, &onDeselect, &onClick, &onDoubleClick, &onDragStart,
                                             &onDragEnd, &onDragOver, &onDragOut, &onDrag})
        Collector::StoreReference(list, EventDelegate::EntryList::New());
}

// Runs one list with current set to this trigger, so a callback can find out which trigger called
// it. current is shared by all triggers and must be cleared after the list has run, since a live
// value blocks every later event.
void UIEventTrigger::Run(EventDelegate::EntryList* list, bool needsCollider)
{
    // Events raised from inside a callback are dropped, on this trigger or any other. If A's click
    // callback selects B, then B's OnSelect arrives while current is still A and returns without
    // running its list.
    if (IsLive(current))
        return;
    // Checked after the reentry test, so a nested event costs no collider lookup.
    if (needsCollider && !HasEnabledColliderOn(GetGameObject()))
        return;
    Collector::StoreReference(&current, this);
    EventDelegate::Execute(list);
    Collector::StoreReference(&current, static_cast<UIEventTrigger*>(nullptr));
}

// One message with a flag is split over two lists: true runs onHoverOver and false runs
// onHoverOut. Press and select work the same way.
void UIEventTrigger::OnHover(bool isOver) { Run(isOver ? onHoverOver : onHoverOut, true); }
void UIEventTrigger::OnPress(bool pressed) { Run(pressed ? onPress : onRelease, true); }
void UIEventTrigger::OnSelect(bool selected) { Run(selected ? onSelect : onDeselect, true); }
void UIEventTrigger::OnClick() { Run(onClick, true); }
void UIEventTrigger::OnDoubleClick() { Run(onDoubleClick, true); }
// Passing false skips the collider test, so a drag stays complete even if the collider is disabled
// midway.
void UIEventTrigger::OnDragStart() { Run(onDragStart, false); }
void UIEventTrigger::OnDragEnd() { Run(onDragEnd, false); }
// The other object is ignored, because the lists run without arguments. A callback can learn only
// the trigger, through current.
void UIEventTrigger::OnDragOver(TE::GameObject*) { Run(onDragOver, true); }
void UIEventTrigger::OnDragOut(TE::GameObject*) { Run(onDragOut, true); }
void UIEventTrigger::OnDrag(TE::Vector2) { Run(onDrag, false); }

// ---- Forwarder ----

void UIForwardEvents::Forward(bool flag, const char* message, Tarnix::Object* argument)
{
    // The message is looked up by name on the target, so the text passed in must match a handler's
    // name exactly. DontRequireReceiver makes a target without that handler a quiet no-op rather
    // than an error.
    if (flag && IsLive(target))
        target->SendMessage(Tarnix::String::New(message), argument, TE::SendMessageOptions::DontRequireReceiver);
}

// Values are boxed because SendMessage carries a single object. The box is made before Forward
// tests the flag, so it is allocated even when this message isn't forwarded.
void UIForwardEvents::OnHover(bool isOver) { Forward(forwardHover, "OnHover", Tarnix::Box(isOver)); }
void UIForwardEvents::OnPress(bool pressed) { Forward(forwardPress, "OnPress", Tarnix::Box(pressed)); }
// A message without a value passes null as its argument.
void UIForwardEvents::OnClick() { Forward(forwardClick, "OnClick", nullptr); }
void UIForwardEvents::OnDoubleClick() { Forward(forwardDoubleClick, "OnDoubleClick", nullptr); }
void UIForwardEvents::OnSelect(bool selected) { Forward(forwardSelect, "OnSelect", Tarnix::Box(selected)); }
void UIForwardEvents::OnDrag(TE::Vector2 delta) { Forward(forwardDrag, "OnDrag", Tarnix::Box(delta)); }
// The argument is already an object, so it needs no box.
void UIForwardEvents::OnDrop(TE::GameObject* go) { Forward(forwardDrop, "OnDrop", go); }
void UIForwardEvents::OnSubmit() { Forward(forwardSubmit, "OnSubmit", nullptr); }
void UIForwardEvents::OnScroll(float delta) { Forward(forwardScroll, "OnScroll", Tarnix::Box(delta)); }

void RegisterUIEventListener(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint32_t kNested = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    using L = UIEventListener;
    // The listener class is created first because the delegate types are nested in it. Its members
    // are added afterwards through Extend, once the delegate types used by its hook fields exist.
    Class* listener = ClassBuilder<L>(game, "", "UIEventListener");
    ClassBuilder<UIEventListenerVoid>(listener, "VoidDelegate", kNested).Method("Invoke", &UIEventListenerVoid::Invoke);
    ClassBuilder<UIEventListenerBool>(listener, "BoolDelegate", kNested).Method("Invoke", &UIEventListenerBool::Invoke);
    ClassBuilder<UIEventListenerFloat>(listener, "FloatDelegate", kNested).Method("Invoke", &UIEventListenerFloat::Invoke);
    ClassBuilder<UIEventListenerVector>(listener, "VectorDelegate", kNested).Method("Invoke", &UIEventListenerVector::Invoke);
    ClassBuilder<UIEventListenerObject>(listener, "ObjectDelegate", kNested).Method("Invoke", &UIEventListenerObject::Invoke);
    ClassBuilder<UIEventListenerKeyCode>(listener, "KeyCodeDelegate", kNested).Method("Invoke", &UIEventListenerKeyCode::Invoke);
    // Hooks are public for code to assign but aren't saved, so they must be set again each time
    // the object is loaded. needsActiveCollider lacks these flags, as it is a setting.
    constexpr uint16_t kHook = FieldAttributes::Public | FieldAttributes::NotSerialized;
    ClassBuilder<L>::Extend(listener)
        .Field("parameter", &L::parameter, kHook)
        .Field("onSubmit", &L::onSubmit, kHook)
        .Field("onClick", &L::onClick, kHook)
        .Field("onDoubleClick", &L::onDoubleClick, kHook)
        .Field("onHover", &L::onHover, kHook)
        .Field("onPress", &L::onPress, kHook)
        .Field("onSelect", &L::onSelect, kHook)
        .Field("onScroll", &L::onScroll, kHook)
        .Field("onDragStart", &L::onDragStart, kHook)
        .Field("onDrag", &L::onDrag, kHook)
        .Field("onDragOver", &L::onDragOver, kHook)
        .Field("onDragOut", &L::onDragOut, kHook)
        .Field("onDragEnd", &L::onDragEnd, kHook)
        .Field("onDrop", &L::onDrop, kHook)
        .Field("onKey", &L::onKey, kHook)
        .Field("onTooltip", &L::onTooltip, kHook)
        .Field("needsActiveCollider", &L::needsActiveCollider)
        .Constructor<&L::Ctor>()
        .Method("Get", &L::Get)
        .Method("Clear", &L::Clear)
        .Method("get_isColliderEnabled", &L::GetIsColliderEnabled, RH::kAccessor)
        .Method("OnSubmit", &L::OnSubmit, MethodAttributes::Private)
        .Method("OnClick", &L::OnClick, MethodAttributes::Private)
        .Method("OnDoubleClick", &L::OnDoubleClick, MethodAttributes::Private)
        .Method("OnHover", &L::OnHover, MethodAttributes::Private)
        .Method("OnPress", &L::OnPress, MethodAttributes::Private)
        .Method("OnSelect", &L::OnSelect, MethodAttributes::Private)
        .Method("OnScroll", &L::OnScroll, MethodAttributes::Private)
        .Method("OnDragStart", &L::OnDragStart, MethodAttributes::Private)
        .Method("OnDrag", &L::OnDrag, MethodAttributes::Private)
        .Method("OnDragOver", &L::OnDragOver, MethodAttributes::Private)
        .Method("OnDragOut", &L::OnDragOut, MethodAttributes::Private)
        .Method("OnDragEnd", &L::OnDragEnd, MethodAttributes::Private)
        .Method("OnDrop", &L::OnDrop, MethodAttributes::Private)
        .Method("OnKey", &L::OnKey, MethodAttributes::Private)
        .Method("OnTooltip", &L::OnTooltip, MethodAttributes::Private);
    using T = UIEventTrigger;
    // The lists are registered without the NotSerialized flag, unlike the listener's hooks.
    // current is a static field, which is what makes the reentry test in Run span all triggers.
    ClassBuilder<T>(game, "", "UIEventTrigger")
        .StaticField("current", &T::current)
        .Field("onHoverOver", &T::onHoverOver)
        .Field("onHoverOut", &T::onHoverOut)
        .Field("onPress", &T::onPress)
        .Field("onRelease", &T::onRelease)
        .Field("onSelect", &T::onSelect)
        .Field("onDeselect", &T::onDeselect)
        .Field("onClick", &T::onClick)
        .Field("onDoubleClick", &T::onDoubleClick)
        .Field("onDragStart", &T::onDragStart)
        .Field("onDragEnd", &T::onDragEnd)
        .Field("onDragOver", &T::onDragOver)
        .Field("onDragOut", &T::onDragOut)
        .Field("onDrag", &T::onDrag)
        .Constructor<&T::Ctor>()
        .Method("OnHover", &T::OnHover, MethodAttributes::Private)
        .Method("OnPress", &T::OnPress, MethodAttributes::Private)
        .Method("OnSelect", &T::OnSelect, MethodAttributes::Private)
        .Method("OnClick", &T::OnClick, MethodAttributes::Private)
        .Method("OnDoubleClick", &T::OnDoubleClick, MethodAttributes::Private)
        .Method("OnDragStart", &T::OnDragStart, MethodAttributes::Private)
        .Method("OnDragEnd", &T::OnDragEnd, MethodAttributes::Private)
        .Method("OnDragOver", &T::OnDragOver, MethodAttributes::Private)
        .Method("OnDragOut", &T::OnDragOut, MethodAttributes::Private)
        .Method("OnDrag", &T::OnDrag, MethodAttributes::Private);
    using F = UIForwardEvents;
    // The handler names registered here are the same ones Forward sends. One forwarder can
    // therefore target an object with another forwarder and pass a message along a chain.
    ClassBuilder<F>(game, "", "UIForwardEvents")
        .Field("target", &F::target)
        .Field("forwardHover", &F::forwardHover)
        .Field("forwardPress", &F::forwardPress)
        .Field("forwardClick", &F::forwardClick)
        .Field("forwardDoubleClick", &F::forwardDoubleClick)
        .Field("forwardSelect", &F::forwardSelect)
        .Field("forwardDrag", &F::forwardDrag)
        .Field("forwardDrop", &F::forwardDrop)
        .Field("forwardSubmit", &F::forwardSubmit)
        .Field("forwardScroll", &F::forwardScroll)
        .Method("OnHover", &F::OnHover, MethodAttributes::Private)
        .Method("OnPress", &F::OnPress, MethodAttributes::Private)
        .Method("OnClick", &F::OnClick, MethodAttributes::Private)
        .Method("OnDoubleClick", &F::OnDoubleClick, MethodAttributes::Private)
        .Method("OnSelect", &F::OnSelect, MethodAttributes::Private)
        .Method("OnDrag", &F::OnDrag, MethodAttributes::Private)
        .Method("OnDrop", &F::OnDrop, MethodAttributes::Private)
        .Method("OnSubmit", &F::OnSubmit, MethodAttributes::Private)
        .Method("OnScroll", &F::OnScroll, MethodAttributes::Private);
}
} // namespace Oxbel
