/*
 * Turns a left click or a submit into one invocation of the click event, and gives a submit, which
 * has no pointer press of its own, a short pressed look. Both handlers go through Press, which
 * checks the state and invokes the listeners. OnSubmit then checks the state again before it
 * applies the pressed state and starts a ButtonPressRoutine. The routine counts unscaled time and
 * at the end applies whatever state the button has by then.
 */
#include "Scripts/Engine/UI/Button.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

void Button::Ctor()
{
    Selectable::Ctor();
    Collector::Store(&m_OnClick, ButtonClickEvent::New());
}

void Button::SetOnClick(ButtonClickEvent* value)
{
    Collector::Store(&m_OnClick, value);
}

void Button::Press()
{
    // OnPointerClick relies on this check; it makes none of its own.
    if (!IsActive() || !IsInteractable())
        return;
    TE::UISystemProfilerApi::AddMarker(Tarnix::String::New(kButtonPressMarker), this);
    // SetOnClick accepts null, so the event may be absent; the profiler marker is added all the
    // same.
    if (m_OnClick != nullptr)
        m_OnClick->Invoke();
}

void Button::OnPointerClick(UIPointerEventData* eventData)
{
    if (eventData->button == PointerButton::Left)
        Press();
}

void Button::OnSubmit(UIEventData*)
{
    Press();
    // A listener may have destroyed, disabled or locked the button.
    if (IsDestroyed() || !IsActive() || !IsInteractable())
        return;
    // The pressed state is applied directly and is not what CurrentState reports, which is how the
    // routine can later return to the real state.
    ApplyState(SelectableState::Pressed, false);
    StartCoroutine(ButtonPressRoutine::New(this)->AsEnumerator());
}

ButtonPressRoutine* ButtonPressRoutine::New(Button* button)
{
    auto* routine = static_cast<ButtonPressRoutine*>(StaticClass()->NewObject());
    if (routine == nullptr)
        throw std::bad_alloc();
    // Nothing here sets m_State: the first step relies on a new object being zeroed, kStart being
    // 0.
    Collector::Store(&routine->m_Button, button);
    return routine;
}

bool ButtonPressRoutine::MoveNext()
{
    if (m_State == kStart)
    {
        m_FadeTime = m_Button->m_Colors.m_FadeDuration;
        m_Elapsed = 0.0f;
        m_State = kWaiting;
    }
    // Reached with kDone after the routine has finished or Dispose was called; the button's look
    // is then left alone.
    if (m_State != kWaiting)
        return false;
    // With a fade of 0.1 and frames of 0.05, the first step brings m_Elapsed to 0.05, the second
    // to 0.10, and the third finds 0.10 < 0.10 false and restores the state. A fade of 0 finishes
    // in the first step.
    if (m_Elapsed < m_FadeTime)
    {
        m_Elapsed += TE::Time::GetUnscaledDeltaTime();
        return true;
    }
    m_State = kDone;
    // The button may have been destroyed while the routine waited.
    if (IsAlive(m_Button))
        m_Button->ApplyState(m_Button->CurrentState(), false);
    return false;
}

void ButtonPressRoutine::Reset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), kPressRoutineReset);
}

void RegisterButton(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    using B = Button;
    ClassBuilder<B>(image, kNamespace, "Button")
        .Interface<IPointerClickReceiver>()
        .Interface<ISubmitReceiver>()
        .Field("m_OnClick", &B::m_OnClick, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerOnClick); })
        .Constructor<&B::Ctor>()
        .Method("get_onClick", &B::GetOnClick, RH::kAccessor)
        .Method("set_onClick", &B::SetOnClick, RH::kAccessor)
        .Method("OnPointerClick", &B::OnPointerClick, kVirtual)
        .Method("OnSubmit", &B::OnSubmit, kVirtual);
    using R = ButtonPressRoutine;
    ClassBuilder<R>(image, kNamespace, "ButtonPressRoutine", TypeAttributes::NotPublic | TypeAttributes::Sealed)
        .Field("m_Button", &R::m_Button, FieldAttributes::Private)
        .Field("m_FadeTime", &R::m_FadeTime, FieldAttributes::Private)
        .Field("m_Elapsed", &R::m_Elapsed, FieldAttributes::Private)
        .Field("m_State", &R::m_State, FieldAttributes::Private)
        .Enumerator();
}
} // namespace CanvasUI
