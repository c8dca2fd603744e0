#pragma once
// Game.WidgetEventPrinter, the behaviour of the widget kit's touch scene: it gives its widget
// object the 2-D box the event camera tests (in Start) and prints every notification the object
// receives, one line each, "WidgetEventPrinter: <object> <message> [<argument>] frame <n>" (n the
// engine's frame count).
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Input.h"

namespace Game
{
class WidgetEventPrinter : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(WidgetEventPrinter, TrelmEngine::MonoBehaviour)
public:
    void Start();
    void OnHover(bool state);
    void OnPress(bool state);
    void OnSelect(bool state);
    void OnClick();
    void OnDoubleClick();
    void OnLongPress();
    void OnDragStart();
    void OnDrag(TrelmEngine::Vector2 delta);
    void OnDragOver(TrelmEngine::GameObject* dragged);
    void OnDragOut(TrelmEngine::GameObject* dragged);
    void OnDragEnd();
    void OnDrop(TrelmEngine::GameObject* dragged);
    void OnScroll(float delta);
    void OnKey(TrelmEngine::KeyCode key);
    void OnNavigate(TrelmEngine::KeyCode key);
    void OnPan(TrelmEngine::Vector2 delta);
    void OnTooltip(bool state);
};

void RegisterWidgetEventPrinter(Tarnix::Image* game);
} // namespace Game
