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
    ScriptKitTest::Recorded().push_back(text != nullptr ? "\"" + Tarnix::Utf8Of(text) + "\"" : "<null>");
}

char16_t InputFieldProbe::Judge(Tarnix::String*, int32_t, char16_t addedChar)
{
    if (addedChar >= u'0' && addedChar <= u'9')
        return 0;
    return addedChar == u'_' ? u'-' : addedChar;
}

TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>* InputFieldProbe::TextAction()
{
    Tarnix::Class* argument = Tarnix::String::StaticClass();
    Tarnix::Class* action = Tarnix::MakeGenericInstance(TrelmEngine::Events::GetActionDefinition(1), &argument, 1);
    return static_cast<TrelmEngine::Events::TrelmAction<Tarnix::Canon<0>*>*>(
        Tarnix::Delegate::Create(action, this, GetClass()->FindOwnMethod("TakeText", 1)));
}

CanvasUI::OnValidateInput* InputFieldProbe::Validator()
{
    return static_cast<CanvasUI::OnValidateInput*>(
        Tarnix::Delegate::Create(CanvasUI::OnValidateInput::StaticClass(), this, GetClass()->FindOwnMethod("Judge", 3)));
}

void RegisterInputFieldTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<InputFieldProbe>(game, "CanvasUITests", "InputFieldProbe")
        .Method("TakeText", &InputFieldProbe::TakeText)
        .Method("Judge", &InputFieldProbe::Judge);
}
} // namespace CanvasUITest
