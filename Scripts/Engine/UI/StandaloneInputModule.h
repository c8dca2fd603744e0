#pragma once
// StandaloneInputModule: mouse buttons, touches and keyboard or controller navigation. A press
// becomes a click when released over the object that took it; presses on one object less than
// 0.3 s apart count up; drags start past the event system's threshold; scroll goes through the
// left mouse pointer; move, submit, cancel and update-selected go to the selection, moves with a
// repeat delay and rate. Touches come first: when there are any, the mouse waits a frame.
// Main thread.
#include "Scripts/Engine/UI/PointerPress.h"

namespace CanvasUI
{
class StandaloneInputModule : public PointerModuleBase
{
    TARNIX_CLASS(StandaloneInputModule, PointerModuleBase)
public:
    static constexpr float kMoveDeadZone = 0.6f;

    void Ctor();

    void TickModule() override;
    bool IsSupported() override;
    bool WantsActivation() override;
    void Activate() override;
    void Deactivate() override;
    void Process() override;

    // True on the operating-system families 1 to 3; this system's engine reports 0.
    static bool IgnoresInputWithoutFocus();
    void ReleasePointer(UIPointerEventData* pointer, TrelmEngine::GameObject* target);
    bool HandleTouches();
    void HandleTouchPress(UIPointerEventData* pointer, bool pressed, bool released);
    bool SendSubmit();
    bool SendMove();
    bool SendUpdateSelected();
    TrelmEngine::Vector2 RawMoveVector();
    void HandleMouse() { HandleMouse(0); }
    void HandleMouse(int32_t id);
    void HandleMousePress(ButtonPressData* data);

    TrelmEngine::GameObject* GetCurrentFocusedObject() { return m_CurrentFocusedGameObject; }
    Tarnix::String* GetHorizontalAxisName() { return m_HorizontalAxis; }
    void SetHorizontalAxisName(Tarnix::String* value);
    Tarnix::String* GetVerticalAxisName() { return m_VerticalAxis; }
    void SetVerticalAxisName(Tarnix::String* value);
    Tarnix::String* GetSubmitButtonName() { return m_SubmitButton; }
    void SetSubmitButtonName(Tarnix::String* value);
    Tarnix::String* GetCancelButtonName() { return m_CancelButton; }
    void SetCancelButtonName(Tarnix::String* value);
    bool GetForceModuleActive() { return m_ForceModuleActive; }
    void SetForceModuleActive(bool value) { m_ForceModuleActive = value; }
    float GetNavigationRepeatRate() { return m_InputActionsPerSecond; }
    void SetNavigationRepeatRate(float value) { m_InputActionsPerSecond = value; }
    float GetNavigationRepeatDelay() { return m_RepeatDelay; }
    void SetNavigationRepeatDelay(float value) { m_RepeatDelay = value; }

    float m_PrevActionTime;
    TrelmEngine::Vector2 m_LastMoveVector;
    int32_t m_ConsecutiveMoveCount;
    TrelmEngine::Vector2 m_LastMousePosition;
    TrelmEngine::Vector2 m_MousePosition;
    TrelmEngine::GameObject* m_CurrentFocusedGameObject;
    UIPointerEventData* m_InputPointerEvent;
    Tarnix::String* m_HorizontalAxis;
    Tarnix::String* m_VerticalAxis;
    Tarnix::String* m_SubmitButton;
    Tarnix::String* m_CancelButton;
    float m_InputActionsPerSecond;
    float m_RepeatDelay;
    bool m_ForceModuleActive;

private:
    bool FocusIgnored();
};

void RegisterStandaloneInputModule(Tarnix::Image* image);
} // namespace CanvasUI
