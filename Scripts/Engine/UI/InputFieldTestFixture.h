#pragma once
// The fixture of the input field's label, caret and editing tests: the control fixture with the
// default resources (the built-in Arial), an event system whose input module reads a scripted
// input source, and a field over a stretched text with the font, its value events recorded;
// the platform's on-screen keyboard played by a test driver that records what it is told.
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Scripts/Engine/UI/ControlTestFixture.h"
#include "Scripts/Engine/UI/DefaultResourcesTestSupport.h"

#include <string>
#include <vector>

namespace TrelmEngine
{
class TextGenerator;
}

namespace CanvasUI
{
class EventSystem;
class InputField;
class StandaloneInputModule;
class Text;
} // namespace CanvasUI

namespace CanvasUITest
{
class InputFieldProbe;
class ScriptedInput;

// The on-screen keyboard while it lives: what the player typed, its status and visibility, and
// what the engine told it ("open <text>", "text <text>", "limit <n>", "hide", "show").
class TestKeyboard
{
public:
    TestKeyboard();
    ~TestKeyboard();
    TestKeyboard(const TestKeyboard&) = delete;
    TestKeyboard& operator=(const TestKeyboard&) = delete;

    std::string text;
    KeyboardStatus status = KeyboardStatus::Done;
    bool visible = false;
    int32_t keyboardType = -1;
    bool multiline = false;
    bool secure = false;
    int32_t characterLimit = -1;
    int opens = 0;
    std::vector<std::string> told;

private:
    PlatformHooks m_Saved;
};

class InputFieldFixture : public ControlFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    static Tarnix::String* Str(const char* utf8);
    std::string Value();
    // What the label shows.
    std::string Shown();
    // The events the field's value and end-edit lists sent, in order ("changed x", "ended x").
    std::vector<std::string> Sent();
    void Size(float width, float height);
    // The text's own generator after laying out what the text shows, in pixels.
    TrelmEngine::TextGenerator* Laid();
    // A frame: the event system's update (selection, keys), then the field's late update.
    void Step(double seconds = 0.05);

    CanvasUI::InputField* field = nullptr;
    CanvasUI::Text* text = nullptr;
    CanvasUI::EventSystem* system = nullptr;
    CanvasUI::StandaloneInputModule* module = nullptr;
    ScriptedInput* scripted = nullptr;
    InputFieldProbe* probe = nullptr;

private:
    DefaultResourcesScope m_Resources;
};
} // namespace CanvasUITest
