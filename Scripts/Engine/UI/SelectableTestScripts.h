#pragma once
// Script classes of the selectable and button tests, in "CanvasUITests": a listener that records
// each click, colour, float and bool it gets and may turn off or destroy a button from inside a
// click, or destroy an object from inside a bool.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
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
    // Records "r g b a" and the float with two decimals (then destroys destroyOnValue when set).
    void TakeColor(TrelmEngine::Color color);
    void TakeFloat(float value);
    // Records "<object> on" or "<object> off", then destroys destroyOnValue when set.
    void TakeBool(bool value);
    // Record "x y" with two decimals, and the integer; then destroy destroyOnValue when set.
    void TakeVector(TrelmEngine::Vector2 value);
    void TakeInt(int32_t value);
    // Delegates of the three, for events' runtime listeners.
    TrelmEngine::Events::TrelmAction<>* CountAction();
    TrelmEngine::Events::TrelmAction<TrelmEngine::Color>* ColorAction();
    TrelmEngine::Events::TrelmAction<float>* FloatAction();
    TrelmEngine::Events::TrelmAction<bool>* BoolAction();
    TrelmEngine::Events::TrelmAction<TrelmEngine::Vector2>* VectorAction();
    TrelmEngine::Events::TrelmAction<int32_t>* IntAction();

    CanvasUI::Button* disable;
    CanvasUI::Button* lock;
    CanvasUI::Button* destroy;
    TrelmEngine::GameObject* destroyOnValue;
};

void RegisterSelectableTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
