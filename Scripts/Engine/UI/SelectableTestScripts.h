#pragma once
// Script classes of the selectable and button tests, in "CanvasUITests": a listener that records
// each click, colour and float it gets and may turn off or destroy a button from inside a click.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
class Button;
}

namespace CanvasUITest
{
class ClickCounter : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ClickCounter, TrelmEngine::MonoBehaviour)
public:
    // Records "click"; disables `disable`, makes `lock` not interactable and destroys the object
    // of `destroy`, each when set.
    void Count();
    // Records "r g b a" and the float with two decimals.
    void TakeColor(TrelmEngine::Color color);
    void TakeFloat(float value);
    // Delegates of the three, for events' runtime listeners.
    TrelmEngine::Events::TrelmAction<>* CountAction();
    TrelmEngine::Events::TrelmAction<TrelmEngine::Color>* ColorAction();
    TrelmEngine::Events::TrelmAction<float>* FloatAction();

    CanvasUI::Button* disable;
    CanvasUI::Button* lock;
    CanvasUI::Button* destroy;
};

void RegisterSelectableTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
