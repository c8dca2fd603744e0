/*
 * Test callbacks that write what an input field sends into the shared record, judge typed
 * characters, or destroy the field in mid-call. The action and validator getters wrap them in
 * delegates, looking each method up by name and parameter count on the probe's class. That class
 * must therefore be registered before a getter is called.
 */
#include "Scripts/Engine/UI/InputFieldTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/UI/InputField.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <string>

namespace CanvasUITest
{
void InputFieldProbe::TakeText(Tarnix::String* text)
{
    // Null is recorded without quotes, so it stays distinct from an empty text, which is recorded
    // as two quotes.
    ScriptKitTest::Recorded().push_back(text != nullptr ? "\"" + Tarnix::Utf8Of(text) + "\"" : "<null>");
}

// Returning 0 refuses the character. From "a_1b" the field keeps "a-b": the underscore becomes a
// dash and the 1 is dropped.
char16_t InputFieldProbe::Judge(Tarnix::String*, int32_t, char16_t addedChar)
{
    if (addedChar >= u'0' && addedChar <= u'9')
        return 0;
    return addedChar == u'_' ? u'-' : addedChar;
}

void InputFieldProbe::TakeEnd(Tarnix::String* text)
{
    ScriptKitTest::Recorded().push_back("end \"" + Tarnix::Utf8Of(text) + "\"");
}

void InputFieldProbe::Vanish(Tarnix::String*)
{
    // The field is gone before this returns, so its caller resumes on a destroyed component.
    TrelmEngine::Object::DestroyImmediate(GetComponent<CanvasUI::InputField>());
}

char16_t InputFieldProbe::VanishJudge(Tarnix::String* text, int32_t, char16_t addedChar)
{
    // The character is still accepted after the field is destroyed, so the caller gets a usable
    // answer from a dead field.
    Vanish(text);
    return addedChar;
}

namespace
{
TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>* TextListener(InputFieldProbe* probe, const char* method)
{
    Tarnix::Class* argument = Tarnix::String::StaticClass();
    // Closes the one-argument action over string.
    Tarnix::Class* action = Tarnix::MakeGenericInstance(TrelmEngine::Events::GetActionDefinition(1), &argument, 1);
    return static_cast<TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>*>(
        Tarnix::Delegate::Create(action, probe, probe->GetClass()->FindOwnMethod(method, 1)));
}

CanvasUI::OnValidateInput* ValidatorOf(InputFieldProbe* probe, const char* method)
{
    return static_cast<CanvasUI::OnValidateInput*>(
        Tarnix::Delegate::Create(CanvasUI::OnValidateInput::StaticClass(), probe, probe->GetClass()->FindOwnMethod(method, 3)));
}
} // namespace

TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>* InputFieldProbe::TextAction() { return TextListener(this, "TakeText"); }
TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>* InputFieldProbe::EndAction() { return TextListener(this, "TakeEnd"); }
TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>* InputFieldProbe::VanishAction() { return TextListener(this, "Vanish"); }
CanvasUI::OnValidateInput* InputFieldProbe::Validator() { return ValidatorOf(this, "Judge"); }
CanvasUI::OnValidateInput* InputFieldProbe::VanishingValidator() { return ValidatorOf(this, "VanishJudge"); }

void RegisterInputFieldTestScripts(Tarnix::Image* game)
{
    // These names must match the strings the getters pass.
    Tarnix::ClassBuilder<InputFieldProbe>(game, "CanvasUITests", "InputFieldProbe")
        .Method("TakeText", &InputFieldProbe::TakeText)
        .Method("TakeEnd", &InputFieldProbe::TakeEnd)
        .Method("Vanish", &InputFieldProbe::Vanish)
        .Method("Judge", &InputFieldProbe::Judge)
        .Method("VanishJudge", &InputFieldProbe::VanishJudge);
}
} // namespace CanvasUITest
