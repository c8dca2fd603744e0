/*
 * Turns pointer input into values of the progress bar it extends. OnStart attaches the press and
 * drag handlers to the listeners of the background and thumb objects, found by their registered
 * names. Each handler first passes through TakePointer, which rejects the controller scheme and
 * stores the event camera, and then converts the screen point with ScreenToValue. Background input
 * sets that value directly, while thumb input adds the offset recorded at the press. Upgrade moves
 * older stored settings into the base class's fields.
 */
#include "Scripts/Kits/Oxbel/interaction/UISlider.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIEventListener.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

// Starting at Upgraded makes Upgrade return at once, unless loaded data brings in one of the older
// directions.
void UISlider::Ctor()
{
    UIProgressBar::Ctor();
    legacyRawValue = 1.0f;
    legacyDirection = int32_t(LegacyDirection::Upgraded);
}

// The collider found by ColliderOf decides alone: if it is there but disabled the answer is false,
// even with an enabled 2D collider on the same object.
bool UISlider::GetIsColliderEnabled()
{
    if (TE::Component* collider = ColliderOf(GetGameObject()); IsLive(collider))
        return ColliderEnabled(collider);
    auto* collider2D = GetGameObject()->GetComponent<TE::Collider2D>();
    return IsLive(collider2D) && collider2D->GetEnabled();
}

// Copies the older settings into the progress bar's fields, then sets the marker that stops a
// second run. Without it a later call would overwrite storedValue with the old raw value.
void UISlider::Upgrade()
{
    if (legacyDirection == int32_t(LegacyDirection::Upgraded))
        return;
    storedValue = legacyRawValue;
    // The older data points at a transform, the bar at a widget, so the widget is looked up on the
    // same object. With no live transform the foreground stays as it is.
    if (IsLive(legacyForeground))
        Collector::StoreReference(&foreground, legacyForeground->GetComponent<UIWidget>());
    // The older flag becomes part of the direction: Horizontal and inverted gives RightToLeft,
    // Vertical and inverted gives TopToBottom.
    if (legacyDirection == int32_t(LegacyDirection::Horizontal))
        fillDirection = int32_t(legacyInverted ? FillDirection::RightToLeft : FillDirection::LeftToRight);
    else
        fillDirection = int32_t(legacyInverted ? FillDirection::TopToBottom : FillDirection::BottomToTop);
    legacyDirection = int32_t(LegacyDirection::Upgraded);
}

// The names must match those given in RegisterUISlider, since the handlers are looked up through
// the class's registered methods.
void UISlider::HookListener(TE::GameObject* go, const char* press, const char* drag)
{
    UIEventListener* listener = UIEventListener::Get(go);
    if (listener == nullptr)
        return;
    auto* onPress = static_cast<UIEventListenerBool*>(
        Tarnix::CreateDelegate(UIEventListenerBool::StaticClass(), this, Tarnix::FindMethodByName(UISlider::StaticClass(), press)));
    auto* onDrag = static_cast<UIEventListenerVector*>(
        Tarnix::CreateDelegate(UIEventListenerVector::StaticClass(), this, Tarnix::FindMethodByName(UISlider::StaticClass(), drag)));
    // Combined with the present delegates, so handlers others put on the listener keep running.
    Collector::StoreReference(&listener->onPress, static_cast<UIEventListenerBool*>(Tarnix::MulticastDelegate::Combine(listener->onPress, onPress)));
    Collector::StoreReference(&listener->onDrag, static_cast<UIEventListenerVector*>(Tarnix::MulticastDelegate::Combine(listener->onDrag, onDrag)));
}

void UISlider::OnStart()
{
    // The background takes the input only if it has a collider to be hit; otherwise the slider's
    // own object does.
    TE::GameObject* backgroundInput =
        IsLive(background) && HasAnyCollider(background->GetGameObject()) ? background->GetGameObject() : GetGameObject();
    HookListener(backgroundInput, "OnPressBackground", "OnDragBackground");
    // A thumb that is the foreground's own transform gets no separate handlers.
    if (IsLive(thumb) && HasAnyCollider(thumb->GetGameObject()) && (!IsLive(foreground) || thumb != foreground->GetTransform()))
        HookListener(thumb->GetGameObject(), "OnPressForeground", "OnDragForeground");
}

// Pans pass to the base class only while the component and its collider are enabled, so a slider
// closed to touches ignores them too.
void UISlider::OnPan(TE::Vector2 delta)
{
    if (GetEnabled() && GetIsColliderEnabled())
        UIProgressBar::OnPan(delta);
}

// On false screenPoint is left unset, so callers must stop. The camera is stored before they call
// ScreenToValue, which receives nothing but the point.
bool UISlider::TakePointer(TE::Vector2& screenPoint)
{
    if (UICamera::GetCurrentScheme() == InputScheme::Controller)
        return false;
    Collector::StoreReference(&cameraCache, UICamera::currentCamera);
    screenPoint = UICamera::GetLastEventPosition();
    return true;
}

// Press and release both set the value; the release then reports the end of the drag. Handlers run
// by SetValue may destroy the slider, hence the test before onDragFinished is read.
void UISlider::OnPressBackground(TE::GameObject*, bool isPressed)
{
    TE::Vector2 point;
    if (!TakePointer(point))
        return;
    SetValue(ScreenToValue(point));
    if (IsLive(this) && !isPressed && onDragFinished != nullptr)
        onDragFinished->Invoke();
}

void UISlider::OnDragBackground(TE::GameObject*, TE::Vector2)
{
    TE::Vector2 point;
    if (TakePointer(point))
        SetValue(ScreenToValue(point));
}

void UISlider::OnPressForeground(TE::GameObject*, bool isPressed)
{
    TE::Vector2 point;
    if (!TakePointer(point))
        return;
    // The press records the grab distance and leaves the value alone, so the thumb does not jump.
    // Grabbed at 0.47 with a value of 0.5, the offset is 0.03; dragging to 0.6 then gives 0.63.
    if (isPressed)
        dragOffset = IsLive(foreground) ? GetValue() - ScreenToValue(point) : 0.0f;
    else if (onDragFinished != nullptr)
        onDragFinished->Invoke();
}

void UISlider::OnDragForeground(TE::GameObject*, TE::Vector2)
{
    TE::Vector2 point;
    if (TakePointer(point))
        SetValue(dragOffset + ScreenToValue(point));
}

void RegisterUISlider(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UISlider;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // The older settings are private but marked for serialization, so stored data still reaches
    // Upgrade.
    ClassBuilder<Self>(game, "", "UISlider")
        .Field("legacyForeground", &Self::legacyForeground, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyRawValue", &Self::legacyRawValue, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyDirection", &Self::legacyDirection, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyInverted", &Self::legacyInverted, kStored).MemberAttribute<TE::SerializeField>()
        .Constructor<&Self::Ctor>()
        .Method("get_sliderValue", &Self::GetSliderValue, RH::kAccessor)
        .Method("set_sliderValue", &Self::SetSliderValue, RH::kAccessor)
        .Method("get_inverted", &Self::GetInverted, RH::kAccessor)
        .Method("set_inverted", &Self::SetInverted, RH::kAccessor)
        .Method("get_isColliderEnabled", &Self::GetIsColliderEnabled, RH::kAccessor)
        .Method("Upgrade", &Self::Upgrade, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnStart", &Self::OnStart, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnPan", &Self::OnPan, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnPressBackground", &Self::OnPressBackground, MethodAttributes::Family)
        .Method("OnDragBackground", &Self::OnDragBackground, MethodAttributes::Family)
        .Method("OnPressForeground", &Self::OnPressForeground, MethodAttributes::Family)
        .Method("OnDragForeground", &Self::OnDragForeground, MethodAttributes::Family);
}
} // namespace Oxbel
