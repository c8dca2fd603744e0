// The input field over a grid-font label: the validation kinds as typed, the character limit,
// the password mask and its keeping out of the preferences, a stored value across a restart, the
// touch keyboard's path (a fake platform keyboard: typing, done, cancel), Return by line count and
// onReturnKey, single-line scrolling, hostile stored values, and change and submit entries that
// destroy the field.
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/KeyboardRecord.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/interaction/UIKeyBinding.h"
#include "Scripts/Kits/Oxbel/localisation/LocalisationTestScripts.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/TextTestSupport.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <string>
#include <vector>

namespace UIInputTest
{
using namespace Oxbel;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Tarnix::Collector;

// The platform's one keyboard, as a test drives it.
struct FakeKeyboard
{
    std::string text;
    bool visible = false;
    // create puts this back to Visible, so a Done or Canceled left by one field does not end the
    // next one on its first frame.
    KeyboardStatus status = KeyboardStatus::Visible;
    int opened = 0;
    bool secure = false;
};
FakeKeyboard& Keyboard()
{
    static FakeKeyboard s_Keyboard;
    return s_Keyboard;
}

void InstallFakeKeyboard(PlatformHooks& hooks)
{
    PlatformKeyboardCalls& calls = hooks.keyboard;
    calls.create = [](KeyboardRecord*, const char* text, int32_t, bool, bool, bool secure, bool, const char*, int32_t) {
        Keyboard().text = text;
        Keyboard().visible = true;
        Keyboard().status = KeyboardStatus::Visible;
        Keyboard().secure = secure;
        ++Keyboard().opened;
    };
    calls.destroyParams = [](KeyboardRecord*) {};
    calls.isVisible = [] { return Keyboard().visible; };
    calls.status = [] { return Keyboard().status; };
    calls.setInputHidden = [](bool) {};
    // The receiver gets a pointer and a length into the shared string, not a copy, so they hold
    // only until the text is next changed.
    calls.text = [](PlatformTextReceiver receive, void* context) { receive(context, PlatformText{Keyboard().text.data(), Keyboard().text.size()}); };
    calls.setText = [](const char* text) { Keyboard().text = text; };
    // setActive and hide touch only visible, never the status, so closing the keyboard from the
    // field's side cannot pass for Done or Canceled.
    calls.setActive = [](bool active) { Keyboard().visible = active; };
    calls.hide = [] { Keyboard().visible = false; };
}

class UIInputTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        inputManager = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, inputManager);
        ResetUICameraState();
        ResetUIInputState();
        OxbelTest::Input() = {};
        OxbelTest::InstallInputHooks();
        OxbelTest::StoredPreferences().clear();
        OxbelTest::InstallMemoryPreferences();
        // The current hooks are copied, changed in their keyboard part and set again as a whole,
        // so hooks put in place before this survive.
        PlatformHooks hooks = GetPlatformHooks();
        InstallFakeKeyboard(hooks);
        SetPlatformHooks(hooks);
        // Brings opened back to 0, so that the tests can compare it with an exact count.
        Keyboard() = {};
        ScriptKitTest::Recorded().clear();
        font = OxbelTest::NewGridFont("grid");
        OxbelTest::ResetLayout();
    }
    void TearDown() override
    {
        ResetUIInputState();
        ResetUICameraState();
        OxbelTest::UninstallMemoryPreferences();
        OxbelTest::ResetLayout();
        TE::Object::DestroyImmediate(font);
        WidgetFixture::TearDown();
        // The slot is emptied before the manager is destroyed, so it does not name a dead object.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(inputManager);
    }
    // The label is finished before the input joins it: its text, "Name" unless told otherwise,
    // then serves as the field's default text. lines becomes maxLineCount; the tests pass 1 for a
    // single-line field and 3 or 0 for one that keeps line breaks.
    UIInput* NewField(const char* shown = "Name", int32_t width = 200, int32_t lines = 1)
    {
        TE::GameObject* go = NewWrapped("field");
        auto* label = go->AddComponent<UILabel>();
        label->width = width;
        label->height = 20;
        label->overflowMethod = int32_t(LabelOverflow::ClampContent);
        label->maxLineCount = lines;
        label->pivot = int32_t(UIWidget::Pivot::Left);
        label->SetBitmapFont(font);
        label->SetText(Text(shown));
        auto* input = go->AddComponent<UIInput>();
        Collector::StoreReference(&input->label, label);
        return input;
    }
    // Types each character as the keyboard would hand it over.
    static std::string Typed(UIInput* input, const char* text)
    {
        // One Insert for each character lets validation judge it against the text so far: for "5-"
        // as an integer, 5 goes in and the minus is then refused. Each byte becomes its own
        // string, so this suits ASCII text only.
        const std::string typed = text;
        for (char c : typed)
            input->Insert(Tarnix::String::NewWithLength(&c, 1));
        return Utf8(input->GetValue());
    }
    // Selected, and its first frame run: the keyboard is open.
    void Select(UIInput* input)
    {
        EXPECT_EQ("", OxbelTest::Raised([input] { UICamera::SetSelectedObject(input->GetGameObject()); }));
        Frame();
        EXPECT_EQ("", OxbelTest::Raised([input] { input->Update(); }));
    }
    // The event camera the field's frame asks for its submit keys.
    void GiveEventCamera(UIInput* input)
    {
        TE::GameObject* go = NewWrapped("camera");
        go->AddComponent<TE::Camera>();
        Collector::StoreReference(&input->eventCamera, go->AddComponent<UICamera>());
    }
    UIFontAsset* font = nullptr;
    InputManager* inputManager = nullptr;
};

TEST_F(UIInputTests, EachValidationKindFiltersTypedCharacters)
{
    struct Case
    {
        UIInput::Validation kind;
        const char* typed;
        const char* value;
    };
    using V = UIInput::Validation;
    // Integer takes a minus only at the front, so "--5" keeps one. Float drops the second point:
    // "1.2.3" becomes "1.23". Username lowers its letters and drops the underscore. Name raises
    // the first letter of each word, lowers later capitals, leaves the n after the apostrophe
    // small and folds two spaces into one. Filename drops the slash but keeps the question mark,
    // and None leaves the same text untouched.
    for (const Case& c : {Case{V::Integer, "-5", "-5"}, Case{V::Integer, "5-", "5"}, Case{V::Integer, "--5", "-5"}, Case{V::Float, "1.2.3", "1.23"},
                          Case{V::Float, "-1.5", "-1.5"}, Case{V::Alphanumeric, "a-b_C1", "abC1"}, Case{V::Username, "AbC_9", "abc9"},
                          Case{V::Name, "john  o'neil", "John O'neil"}, Case{V::Name, "aNN", "Ann"}, Case{V::Filename, "a/b?c", "ab?c"},
                          Case{V::None, "a/b?c", "a/b?c"}})
    {
        UIInput* input = NewField();
        input->validation = int32_t(c.kind);
        EXPECT_EQ(c.value, Typed(input, c.typed)) << c.typed << " as kind " << int(c.kind);
        // Emptied first, so the next line tests SetValue's own filtering: a whole string must end
        // up the same as one typed character by character.
        input->SetValue(Text(""));
        input->SetValue(Text(c.typed));
        EXPECT_EQ(c.value, Utf8(input->GetValue())) << c.typed << " set as a whole";
        TE::Object::DestroyImmediate(input->GetGameObject());
    }
}

TEST_F(UIInputTests, TheCharacterLimitCutsSetValuesAndRefusesTyping)
{
    UIInput* input = NewField();
    input->characterLimit = 5;
    input->SetValue(Text("hello world"));
    EXPECT_EQ("hello", Utf8(input->GetValue()));
    // The field already holds its 5 characters, so the x is refused; it neither replaces the last
    // one nor pushes the text along.
    EXPECT_EQ("hello", Typed(input, "x"));
    // No limit below 1; a long stored value is taken whole, in work proportional to it.
    input->characterLimit = -1;
    const std::string longValue(100000, 'a');
    input->SetValue(Tarnix::String::NewWithLength(longValue.data(), longValue.size()));
    EXPECT_EQ(100000, input->GetValue()->GetLength());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UIInputTests, HundredThousandCharacterStoredValuesLoadShowAndTakeTyping)
{
    // A stored value of escaped line breaks: each pair read as one break, in one pass.
    UIInput* stored = NewField("", 200, 0);
    stored->characterLimit = -1;
    // No preference exists under this name, since SetUp emptied the store, so Start falls back on
    // valueText.
    Collector::StoreReference(&stored->savedAs, Text("notes"));
    std::string escaped;
    // 50,000 pairs of backslash and n plus one lone backslash make 100,001 characters; loaded,
    // each pair shrinks to one line break, which leaves 50,001.
    for (int32_t i = 0; i < 50000; ++i)
        escaped += "\\n";
    escaped += "\\";
    Collector::StoreReference(&stored->valueText, Tarnix::String::NewWithLength(escaped.data(), escaped.size()));
    stored->Start();
    const std::string loaded = Utf8(stored->GetValue());
    EXPECT_EQ(50001u, loaded.size());
    EXPECT_EQ(std::string(50000, '\n') + "\\", loaded) << "the lone backslash at the end stays";

    // A stored preference of 100,000 characters on one line: shown scrolled to the caret at its
    // end, and typing goes on past it without a limit.
    OxbelTest::StoredPreferences()["name"] = std::string(100000, 'a');
    UIInput* input = NewField("Name", 50);
    input->characterLimit = -1;
    input->hideInput = true;
    // Off, so that taking the focus selects nothing: an insert over a selection would replace the
    // 100,000 characters instead of adding to them.
    input->selectAllTextOnFocus = false;
    Collector::StoreReference(&input->savedAs, Text("name"));
    input->Start();
    EXPECT_EQ(100000, input->GetValue()->GetLength());
    Select(input);
    input->Insert(Text("b"));
    EXPECT_EQ(100001, input->GetValue()->GetLength());
    EXPECT_EQ(100001, input->GetCursorPosition());
    // The field is 50 units wide and shows about 5 glyphs, so drawing should start near 99,996;
    // the check only asks for more than 99,991. drawStart is static, so it is read from the class
    // and not from this field.
    EXPECT_GT(UIInput::drawStart, 100001 - 10) << "the label shows the line's end";
    const std::string shown = Utf8(input->label->GetText());
    EXPECT_LT(shown.size(), 20u);
    EXPECT_EQ('b', shown.back());
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(UIInputTests, APasswordShowsMasksAndStaysOutOfThePreferences)
{
    UIInput* input = NewField();
    input->inputType = int32_t(UIInput::InputType::Password);
    Collector::StoreReference(&input->savedAs, Text("pin"));
    // A value already under the key works as a marker: Start must not load it, and the two sets
    // and the submit below must not overwrite it.
    OxbelTest::StoredPreferences()["pin"] = "1111";
    input->Start();
    EXPECT_EQ("", Utf8(input->GetValue())) << "a stored key is not read for a password";
    input->SetValue(Text("abcd"));
    EXPECT_EQ("****", Utf8(input->label->GetText()));
    input->Submit();
    input->SetValue(Text("abce"));
    EXPECT_EQ("1111", OxbelTest::StoredPreferences()["pin"]);
    EXPECT_EQ(1u, Warnings().size()) << "one warning, naming the field";
    EXPECT_NE(std::string::npos, Warnings().at(0).find("field"));
}

TEST_F(UIInputTests, AStoredValueComesBackAtStart)
{
    UIInput* input = NewField();
    Collector::StoreReference(&input->savedAs, Text("name"));
    input->Start();
    input->SetValue(Text("Ann"));
    EXPECT_EQ("Ann", OxbelTest::StoredPreferences()["name"]);
    input->SetValue(Text(""));
    EXPECT_EQ(0u, OxbelTest::StoredPreferences().count("name")) << "an empty value deletes the key";
    // Written straight into the store, as if left by an earlier run, so the second field can get
    // it only by loading.
    OxbelTest::StoredPreferences()["name"] = "Bo";
    UIInput* again = NewField();
    Collector::StoreReference(&again->savedAs, Text("name"));
    again->Start();
    EXPECT_EQ("Bo", Utf8(again->GetValue()));
    EXPECT_EQ("Bo", Utf8(again->label->GetText()));
}

TEST_F(UIInputTests, TheKeyboardTypesIntoTheFieldAndDoneSubmits)
{
    UIInput* input = NewField();
    auto* recorder = input->GetGameObject()->AddComponent<OxbelTest::CallRecorder>();
    EventDelegate::Add(input->onSubmit, EventDelegate::New(recorder, Text("OnPlay")));
    EXPECT_EQ("Name", Utf8(input->label->GetText())) << "the default text";
    Select(input);
    EXPECT_EQ(1, Keyboard().opened);
    EXPECT_EQ("", Keyboard().text);
    // Changing the fake's text calls nothing in the field; the field finds the new text when its
    // next Update reads the keyboard.
    Keyboard().text = "Ann";
    Frame();
    input->Update();
    EXPECT_EQ("Ann", Utf8(input->GetValue()));
    EXPECT_TRUE(ScriptKitTest::Recorded().empty()) << "no submit while typing";
    Keyboard().status = KeyboardStatus::Done;
    Frame();
    input->Update();
    EXPECT_EQ(std::vector<std::string>{"field play"}, ScriptKitTest::Recorded());
    EXPECT_FALSE(input->GetIsSelected());
    EXPECT_EQ("Ann", Utf8(input->label->GetText()));
    // Cancelled: closed without a submit.
    ScriptKitTest::Recorded().clear();
    Select(input);
    // "Annie" is on the keyboard for one Update before the cancel. The checks below fix only that
    // nothing is submitted and the focus goes; they leave open which value remains.
    Keyboard().text = "Annie";
    Frame();
    input->Update();
    Keyboard().status = KeyboardStatus::Canceled;
    Frame();
    input->Update();
    EXPECT_TRUE(ScriptKitTest::Recorded().empty());
    EXPECT_FALSE(input->GetIsSelected());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UIInputTests, CallbacksThatDestroyTheFieldEndItsFrame)
{
    // Its change entry destroys it while the keyboard types, and its submit entry as done is
    // pressed: the frame that called out stops there, and the next field opens the keyboard.
    for (const char* list : {"change", "submit"})
    {
        UIInput* input = NewField();
        TE::GameObject* go = input->GetGameObject();
        auto* recorder = go->AddComponent<OxbelTest::CallRecorder>();
        EventDelegate::Add(std::string(list) == "change" ? input->onChange : input->onSubmit, EventDelegate::New(recorder, Text("DestroySelf")));
        Select(input);
        Keyboard().text = "Ann";
        // The change entry fires in the first Update that sees "Ann". The submit entry needs that
        // frame to pass with the field alive, then a second one that sees Done.
        if (std::string(list) == "submit")
        {
            Frame();
            input->Update();
            ASSERT_TRUE(IsLive(go));
            Keyboard().status = KeyboardStatus::Done;
        }
        Frame();
        EXPECT_EQ("", OxbelTest::Raised([input] { input->Update(); })) << list;
        EXPECT_FALSE(IsLive(go)) << list;
        EXPECT_FALSE(IsLive(UIInput::selection)) << list;
        // The count starts again from 0, so the 1 expected below is the next field's own opening.
        Keyboard() = {};
        UIInput* next = NewField();
        Select(next);
        EXPECT_EQ(1, Keyboard().opened) << list << ": the next field opens the keyboard";
        UICamera::SetSelectedObject(nullptr);
        TE::Object::DestroyImmediate(next->GetGameObject());
    }
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(UIInputTests, ReturnSubmitsOrBreaksTheLineByLineCountAndSetting)
{
    struct Case
    {
        int32_t lines;
        UIInput::OnReturnKey onReturn;
        bool control;
        bool submits;
    };
    using R = UIInput::OnReturnKey;
    // Both single-line rows submit, one of them despite the NewLine setting and control. With 3
    // lines, Default breaks the line and Submit submits, and holding control turns each of them
    // round.
    for (const Case& c : {Case{1, R::Default, false, true}, Case{1, R::NewLine, true, true}, Case{3, R::Default, false, false}, Case{3, R::Default, true, true},
                          Case{3, R::Submit, false, true}, Case{3, R::Submit, true, false}})
    {
        ScriptKitTest::Recorded().clear();
        UIInput* input = NewField("Name", 200, c.lines);
        input->onReturnKey = int32_t(c.onReturn);
        auto* recorder = input->GetGameObject()->AddComponent<OxbelTest::CallRecorder>();
        EventDelegate::Add(input->onSubmit, EventDelegate::New(recorder, Text("OnPlay")));
        GiveEventCamera(input);
        Select(input);
        // The text and the Return key arrive in the same Update, so the typed text has to be taken
        // in before the key is acted on: "ab" is submitted, or gets a line break after it.
        Keyboard().text = "ab";
        // Key 13 is Return and 306 one of the two control keys.
        OxbelTest::Input().down = {13};
        OxbelTest::Input().held = c.control ? std::vector<int32_t>{306} : std::vector<int32_t>{};
        Frame();
        input->Update();
        OxbelTest::Input() = {};
        const std::string what = std::to_string(c.lines) + " lines, setting " + std::to_string(int(c.onReturn)) + (c.control ? ", control" : "");
        EXPECT_EQ(c.submits, ScriptKitTest::Recorded().size() == 1) << what;
        EXPECT_EQ(c.submits ? "ab" : "ab\n", Utf8(input->GetValue())) << what;
        UICamera::SetSelectedObject(nullptr);
        TE::Object::DestroyImmediate(input->GetGameObject());
    }
}

TEST_F(UIInputTests, ALongSingleLineScrollsToKeepTheCaretInView)
{
    // 50 units show 5 grid glyphs; a hidden keyboard input leaves the caret to the field.
    UIInput* input = NewField("Name", 50);
    input->hideInput = true;
    Select(input);
    EXPECT_EQ("|", Keyboard().text) << "a hidden input starts from the placeholder";
    input->Insert(Text("abcdefghij"));
    EXPECT_EQ(10, input->GetCursorPosition());
    // Ten characters do not fit into five places, so the line's start is cut off and the label is
    // aligned right to keep its end, with the caret, in view.
    EXPECT_GT(UIInput::drawStart, 0);
    EXPECT_EQ(int32_t(LineAlignment::Right), input->label->alignment);
    // Both ends of the selection go to 0. Moving only one would leave characters selected, and the
    // Z typed later would replace them.
    input->SetCursorPosition(0);
    input->SetSelectionStart(0);
    EXPECT_EQ(0, UIInput::drawStart);
    EXPECT_EQ(int32_t(LineAlignment::Left), input->label->alignment);
    EXPECT_EQ("abcdefghij", Utf8(input->label->GetText()).substr(0, 10));
    // Typing through the hidden keyboard: what follows the placeholder is inserted at the caret.
    Keyboard().text = "|Z";
    Frame();
    input->Update();
    EXPECT_EQ("Zabcdefghij", Utf8(input->GetValue()));
    // The field puts the bare placeholder back after taking the Z, so the next Update does not
    // insert it a second time.
    EXPECT_EQ("|", Keyboard().text);
    UICamera::SetSelectedObject(nullptr);
    EXPECT_EQ(int32_t(LineAlignment::Automatic), input->label->alignment) << "the saved alignment back";
}

TEST_F(UIInputTests, AKeyBindingIsSilentWhileAFieldHasTheFocusExceptNumLock)
{
    UIInput* input = NewField();
    auto* binding = NewComponent<UIKeyBinding>("binding");
    binding->GetGameObject()->AddComponent<OxbelTest::EventRecorder>();
    auto* numLock = NewComponent<UIKeyBinding>("numlock");
    numLock->GetGameObject()->AddComponent<OxbelTest::EventRecorder>();
    binding->keyCode = 97;
    numLock->keyCode = 300;
    OxbelTest::Heard().clear();
    UICamera::SetSelectedObject(input->GetGameObject());
    // Without the focus the plain binding would speak up too, so the test stops here if the field
    // did not get it.
    ASSERT_TRUE(UICamera::GetInputFocused());
    OxbelTest::Input().down = {97, 300};
    binding->Update();
    numLock->Update();
    // Only the press is heard: the key does not go up in this test, so neither a release nor a
    // click follows.
    EXPECT_EQ(std::vector<std::string>{"numlock OnPress true"}, OxbelTest::Heard());
}
} // namespace UIInputTest
