#pragma once
// Button: a selectable that invokes its click event ("onClick") on a left click or a submit,
// while active and interactable. A submit also shows the pressed look and puts the current state
// back once the colours' fade duration has passed on the unscaled clock. Main thread.
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/UI/Selectable.h"

namespace CanvasUI
{
// The click event's type: no arguments.
using ButtonClickEvent = TrelmEngine::Events::TrelmEvent<>;

class Button : public Selectable
{
    TARNIX_CLASS(Button, Selectable)
public:
    void Ctor();

    ButtonClickEvent* GetOnClick() { return m_OnClick; }
    void SetOnClick(ButtonClickEvent* value);

    virtual void OnPointerClick(UIPointerEventData* eventData);
    virtual void OnSubmit(UIEventData* eventData);

    ButtonClickEvent* m_OnClick;

private:
    void Press();
};

// The submit's routine: waits out the fade duration read at its first step, then shows the
// button's current state.
class ButtonPressRoutine final : public Tarnix::Object
{
    TARNIX_CLASS(ButtonPressRoutine, Tarnix::Object)
public:
    static ButtonPressRoutine* New(Button* button);
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    [[noreturn]] void Reset();
    void Dispose() { m_State = kDone; }

    Button* m_Button;
    float m_FadeTime;
    float m_Elapsed;
    int32_t m_State;

private:
    static constexpr int32_t kStart = 0;
    static constexpr int32_t kWaiting = 1;
    static constexpr int32_t kDone = 2;
};

void RegisterButton(Tarnix::Image* image);
} // namespace CanvasUI
