#pragma once
// PointerModuleBase: an input module with one UIPointerEventData per pointer (touch finger ids;
// −1, −2, −3 for the left, right and middle mouse buttons), the mouse buttons' changes of the
// frame, and the shared move and drag handling. Main thread.
#include "Platform/Tarnix/Dictionary.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/UI/InputModule.h"

namespace CanvasUI
{
enum class ButtonFrameState : int32_t
{
    Pressed = 0,
    Released = 1,
    PressedAndReleased = 2,
    NotChanged = 3,
};
TARNIX_ENUM(ButtonFrameState)

class ButtonPressData : public Tarnix::Object
{
    TARNIX_CLASS(ButtonPressData, Tarnix::Object)
public:
    static ButtonPressData* New();
    bool WentDownThisFrame() const { return buttonState == ButtonFrameState::Pressed || buttonState == ButtonFrameState::PressedAndReleased; }
    bool WentUpThisFrame() const { return buttonState == ButtonFrameState::Released || buttonState == ButtonFrameState::PressedAndReleased; }

    ButtonFrameState buttonState;
    UIPointerEventData* buttonData;
};

class MouseButtonEntry : public Tarnix::Object
{
    TARNIX_CLASS(MouseButtonEntry, Tarnix::Object)
public:
    static MouseButtonEntry* New(PointerButton button);

    PointerButton button;
    ButtonPressData* eventData;
};

class MouseFrameState : public Tarnix::Object
{
    TARNIX_CLASS(MouseFrameState, Tarnix::Object)
public:
    void Ctor();
    static MouseFrameState* New();
    bool AnyPressThisFrame();
    bool AnyReleaseThisFrame();
    // The button's entry, appended when there is none.
    MouseButtonEntry* GetButton(PointerButton button);
    void SetButton(PointerButton button, ButtonFrameState state, UIPointerEventData* data);

    Tarnix::List<MouseButtonEntry*>* m_TrackedButtons;
};

class PointerModuleBase : public InputModule
{
    TARNIX_CLASS(PointerModuleBase, InputModule)
public:
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;
    using PointerTable = Tarnix::Dictionary<int32_t, UIPointerEventData*>;

    void Ctor();

    // The pointer's data, made for this module's event system when create is set; answers
    // whether it was made now.
    bool FindPointerData(int32_t id, UIPointerEventData*& data, bool create);
    void DropPointerData(UIPointerEventData* data);
    UIPointerEventData* FetchTouchPointerData(TrelmEngine::Touch touch, bool& pressed, bool& released);
    static void CopyPointerData(UIPointerEventData* from, UIPointerEventData* to);
    ButtonFrameState FrameStateOfMouseButton(int32_t button);
    UIPointerEventData* FetchLastPointerData(int32_t id);
    // True without the threshold; else when the squared distance is at least threshold².
    static bool ShouldBeginDrag(TrelmEngine::Vector2 pressPosition, TrelmEngine::Vector2 position, float threshold, bool useThreshold);
    void ClearSelection();
    void DeselectOnPressElsewhere(TrelmEngine::GameObject* pressedObject, UIEventData* pointerData);

    virtual MouseFrameState* FetchMouseState() { return FetchMouseState(0); }
    virtual MouseFrameState* FetchMouseState(int32_t id);
    virtual void HandleMove(UIPointerEventData* pointer);
    virtual void HandleDrag(UIPointerEventData* pointer);
    bool IsPointerOverObject(int32_t pointerId) override;
    Tarnix::String* ToString() override;

    PointerTable* m_PointerData;
    MouseFrameState* m_MouseState;
};

// True when the engine's cursor is locked.
bool CursorLocked();

void RegisterPointerModule(Tarnix::Image* image);
} // namespace CanvasUI
