#pragma once
// Game.EchoField, the behaviour of the canvas-input canvas scene, on the canvas: its Start makes
// an input field by UiControlFactory.CreateInputField (standard content, one line) under its own
// transform at fieldPosition, with characterLimit, the field drawing its own caret under the
// on-screen keyboard; the field's end-edit event shows the edited text on echo.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace CanvasUI
{
class InputField;
class Text;
} // namespace CanvasUI

namespace Game
{
class EchoField : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(EchoField, TrelmEngine::MonoBehaviour)
public:
    void Start();
    void Echo(Tarnix::String* text);

    CanvasUI::Text* echo;
    TrelmEngine::Vector2 fieldPosition;
    int32_t characterLimit;

    // Run time: the field made at Start.
    CanvasUI::InputField* m_Field;
};

void RegisterEchoField(Tarnix::Image* game);
} // namespace Game
