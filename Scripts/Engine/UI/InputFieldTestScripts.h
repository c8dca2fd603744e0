#pragma once
// The input field tests' script: records the texts its events send, validates characters for a
// field's OnValidateInput (digits refused, "_" replaced by "-"), and destroys the field on its
// object from inside a callback.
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
    // Records "end" and the text in quotes.
    void TakeEnd(Tarnix::String* text);
    // Destroys the input field on this object now.
    void Vanish(Tarnix::String* text);
    char16_t VanishJudge(Tarnix::String* text, int32_t charIndex, char16_t addedChar);
    // Listeners of TrelmEvent`1<string> calling TakeText, TakeEnd and Vanish.
    TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>* TextAction();
    TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>* EndAction();
    TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>* VanishAction();
    CanvasUI::OnValidateInput* Validator();
    CanvasUI::OnValidateInput* VanishingValidator();
};

void RegisterInputFieldTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
