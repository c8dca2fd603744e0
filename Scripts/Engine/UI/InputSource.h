#pragma once
// InputSource: the input every module reads, forwarding to the engine's Input. A subclass
// overrides the operations to feed input of its own (tests, replays). Main thread.
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"

namespace CanvasUI
{
class InputSource : public CanvasBehaviour
{
    TARNIX_CLASS(InputSource, CanvasBehaviour)
public:
    virtual Tarnix::String* GetCompositionString();
    virtual TrelmEngine::IMECompositionMode GetImeCompositionMode();
    virtual void SetImeCompositionMode(TrelmEngine::IMECompositionMode value);
    virtual TrelmEngine::Vector2 GetCompositionCursorPos();
    virtual void SetCompositionCursorPos(TrelmEngine::Vector2 value);
    virtual bool GetMousePresent();
    virtual bool GetMouseButtonDown(int32_t button);
    virtual bool GetMouseButtonUp(int32_t button);
    virtual bool GetMouseButton(int32_t button);
    // x and y of the engine's mouse position.
    virtual TrelmEngine::Vector2 GetMousePosition();
    virtual TrelmEngine::Vector2 GetMouseScrollDelta();
    virtual bool GetTouchSupported();
    virtual int32_t GetTouchCount();
    virtual TrelmEngine::Touch GetTouch(int32_t index);
    virtual float GetAxisRaw(Tarnix::String* axisName);
    virtual bool GetButtonDown(Tarnix::String* buttonName);
};

void RegisterInputSource(Tarnix::Image* image);
} // namespace CanvasUI
