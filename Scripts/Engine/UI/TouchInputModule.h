#pragma once
// TouchInputModule (obsolete: the standalone module handles touches): touches only, or one touch
// faked with the left mouse button where the device has no touch input. Main thread.
#include "Scripts/Engine/UI/PointerPress.h"

namespace CanvasUI
{
class TouchInputModule : public PointerModuleBase
{
    TARNIX_CLASS(TouchInputModule, PointerModuleBase)
public:
    void Ctor() { PointerModuleBase::Ctor(); }
    void TickModule() override;
    bool IsSupported() override;
    bool WantsActivation() override;
    void Deactivate() override;
    void Process() override;
    Tarnix::String* ToString() override;

    bool UsesFakeTouches();
    void FakeTouches();
    void HandleTouches();

    bool GetForceModuleActive() { return m_ForceModuleActive; }
    void SetForceModuleActive(bool value) { m_ForceModuleActive = value; }

    TrelmEngine::Vector2 m_LastMousePosition;
    TrelmEngine::Vector2 m_MousePosition;
    UIPointerEventData* m_InputPointerEvent;
    bool m_ForceModuleActive;
};

void RegisterTouchInputModule(Tarnix::Image* image);
} // namespace CanvasUI
