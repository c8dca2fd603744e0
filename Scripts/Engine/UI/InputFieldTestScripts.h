#pragma once
// The input field tests' script: records the texts its events send, and validates characters
// for a field's OnValidateInput (digits refused, "_" replaced by "-").
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"

namespace CanvasUI
{
class OnValidateInput;
}

namespace CanvasUITest
{
class InputFieldProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(InputFieldProbe, TrelmEngine::MonoBehaviour)
public:
    // Records the text in quotes.
    void TakeText(Tarnix::String* text);
    char16_t Judge(Tarnix::String* text, int32_t charIndex, char16_t addedChar);
    // A listener of TrelmEvent`1<string> calling TakeText.
    TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>* TextAction();
    CanvasUI::OnValidateInput* Validator();
};

void RegisterInputFieldTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
