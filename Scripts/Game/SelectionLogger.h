#pragma once
// Game.SelectionLogger, the behaviour of the canvas-navigation canvas scene's buttons: it prints
// "frame <n>: <object> select" or "... deselect" as the event system's selection reaches or
// leaves its object, n the engine's frame count.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/EventData.h"

namespace Game
{
class SelectionLogger : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SelectionLogger, TrelmEngine::MonoBehaviour)
public:
    void OnSelect(CanvasUI::UIEventData*) { Print("select"); }
    void OnDeselect(CanvasUI::UIEventData*) { Print("deselect"); }

private:
    void Print(const char* event);
};

void RegisterSelectionLogger(Tarnix::Image* game);
} // namespace Game
