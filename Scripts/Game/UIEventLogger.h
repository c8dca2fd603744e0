#pragma once
// Game.UIEventLogger, the behaviour of the ui-events canvas scene: on each object the event
// system's pointer reaches, it prints every pointer event it receives as
// "frame <n>: <object> <event>" (enter, exit, down, up, "click <count>", begin-drag, drag,
// end-drag), n the engine's frame count.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/EventData.h"

namespace Game
{
class UIEventLogger : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(UIEventLogger, TrelmEngine::MonoBehaviour)
public:
    using PointerData = CanvasUI::UIPointerEventData;
    void OnPointerEnter(PointerData*) { Print("enter"); }
    void OnPointerExit(PointerData*) { Print("exit"); }
    void OnPointerDown(PointerData*) { Print("down"); }
    void OnPointerUp(PointerData*) { Print("up"); }
    void OnPointerClick(PointerData* data);
    void OnBeginDrag(PointerData*) { Print("begin-drag"); }
    void OnDrag(PointerData*) { Print("drag"); }
    void OnEndDrag(PointerData*) { Print("end-drag"); }

private:
    void Print(const char* event);
};

void RegisterUIEventLogger(Tarnix::Image* game);
} // namespace Game
