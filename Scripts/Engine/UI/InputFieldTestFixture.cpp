/*
 * Puts a fake on-screen keyboard in place of the platform's and builds a small scene around one
 * input field for tests. While a TestKeyboard lives, its hooks answer the keyboard calls from its
 * own members and log some of them in told; its destructor puts the saved hooks back. The fixture
 * feeds an event system from scripted input and subscribes a probe to the field's value and end
 * events. Tests advance the scene with Step, then compare the value, the shown text and the
 * recorded calls.
 */
#include "Scripts/Engine/UI/InputFieldTestFixture.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/EventTestScripts.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputFieldTestScripts.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace CanvasUITest
{
namespace TE = TrelmEngine;
using namespace CanvasUI;

namespace
{
// The hook lambdas capture nothing, so they find the keyboard through this pointer. Only one
// TestKeyboard may live at a time: a second would take over the calls, and destroying either
// clears the pointer.
TestKeyboard* s_Keyboard = nullptr;
} // namespace

TestKeyboard::TestKeyboard() : m_Saved(GetPlatformHooks())
{
    s_Keyboard = this;
    PlatformHooks hooks = m_Saved;
    PlatformKeyboardCalls& calls = hooks.keyboard;
    // Blanks the keyboard group only, so a call not set below does not reach the real platform,
    // while the other hooks keep their saved values.
    calls = PlatformKeyboardCalls{};
    calls.create = [](KeyboardRecord*, const char* opened, int32_t type, bool, bool multiline, bool secure, bool, const char*, int32_t limit) {
        s_Keyboard->text = opened != nullptr ? opened : "";
        s_Keyboard->status = KeyboardStatus::Visible;
        s_Keyboard->visible = true;
        s_Keyboard->keyboardType = type;
        s_Keyboard->multiline = multiline;
        s_Keyboard->secure = secure;
        s_Keyboard->characterLimit = limit;
        ++s_Keyboard->opens;
        s_Keyboard->told.push_back("open " + s_Keyboard->text);
    };
    calls.destroyParams = [](KeyboardRecord*) {};
    calls.isVisible = [] { return s_Keyboard->visible; };
    calls.status = [] { return s_Keyboard->status; };
    calls.text = [](PlatformTextReceiver receive, void* context) { receive(context, PlatformText{s_Keyboard->text.data(), s_Keyboard->text.size()}); };
    calls.setText = [](const char* value) {
        s_Keyboard->text = value != nullptr ? value : "";
        s_Keyboard->told.push_back("text " + s_Keyboard->text);
    };
    // Hidden from code, the input ends as a lost focus.
    calls.setActive = [](bool active) {
        s_Keyboard->visible = active;
        // Only a visible keyboard becomes LostFocus; a different status already set by a test is
        // kept.
        if (!active && s_Keyboard->status == KeyboardStatus::Visible)
            s_Keyboard->status = KeyboardStatus::LostFocus;
        s_Keyboard->told.push_back(active ? "show" : "hide");
    };
    calls.setCharacterLimit = [](KeyboardRecord*, int32_t limit) { s_Keyboard->told.push_back("limit " + std::to_string(limit)); };
    SetPlatformHooks(hooks);
}

TestKeyboard::~TestKeyboard()
{
    // The hooks go back first, so none of these lambdas is installed once the pointer is null.
    SetPlatformHooks(m_Saved);
    s_Keyboard = nullptr;
}

void InputFieldFixture::SetUp()
{
    ControlFixture::SetUp();
    UseTextures();
    // Made before the default resources open: a material made after them loads their error
    // shader, which outlives the test.
    TE::Material* material = UIMaterial();
    ASSERT_TRUE(m_Resources.Open());
    TE::GameObject* events = RectObject("Events", nullptr);
    system = events->AddComponent<EventSystem>();
    scripted = events->AddComponent<ScriptedInput>();
    module = events->AddComponent<StandaloneInputModule>();
    module->SetInputSourceOverride(scripted);
    system->SwitchModule(module);
    TE::GameObject* object = Track("Field", {60.0f, 30.0f});
    field = object->AddComponent<InputField>();
    probe = object->AddComponent<InputFieldProbe>();
    field->GetOnValueChanged()->Subscribe(probe->TextAction());
    field->GetOnEndEdit()->Subscribe(probe->EndAction());
    TE::GameObject* label = Stretched("Text", object);
    label->AddComponent<TE::CanvasRenderer>();
    text = label->AddComponent<Text>();
    text->SetMaterial(material);
    text->UseDefaultFont();
    field->SetTextComponent(text);
    // Drops whatever the set-up itself recorded, so a test's first Sent starts empty.
    ScriptKitTest::Recorded().clear();
}

void InputFieldFixture::TearDown()
{
    ControlFixture::TearDown();
    m_Resources.Close();
}

Tarnix::String* InputFieldFixture::Str(const char* utf8)
{
    return Tarnix::String::New(utf8);
}

std::string InputFieldFixture::Value()
{
    return Tarnix::Utf8Of(field->GetText());
}

std::string InputFieldFixture::Shown()
{
    return Tarnix::Utf8Of(text->GetText());
}

std::vector<std::string> InputFieldFixture::Sent()
{
    // Copied before clearing, so each call returns only what was recorded since the last one.
    std::vector<std::string> sent = ScriptKitTest::Recorded();
    ScriptKitTest::Recorded().clear();
    return sent;
}

void InputFieldFixture::Size(float width, float height)
{
    Rect(field)->SetSizeDelta({width, height});
}

TE::TextGenerator* InputFieldFixture::Laid()
{
    TE::TextGenerator* generator = text->GetTextGenerator();
    // Lays out the shown text again at the rectangle's current size, so positions read from it
    // match a size just changed.
    generator->Populate(text->GetText(), text->GenerationSettings(text->GetRectTransform()->GetRect().GetSize()));
    return generator;
}

void InputFieldFixture::Step(double seconds)
{
    system->Update();
    // The update can run handlers that destroy the field, so it is checked before its late update
    // is called by hand.
    if (IsAlive(field))
        field->LateUpdate();
    Frame(seconds);
}
} // namespace CanvasUITest
