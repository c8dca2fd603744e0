// The input field's model: the content-type presets and the switch to Custom, the value set from
// code (removed characters, the limit, validation as if typed, a script validator, the events
// it sends), the built-in validation of each kind with ICU's letters, the clamped positions and
// the character limit handed to an open keyboard.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/UI/ControlTestFixture.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/EventTestScripts.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputFieldTestFixture.h"
#include "Scripts/Engine/UI/InputFieldTestScripts.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using Strings = std::vector<std::string>;

class InputFieldTests : public CanvasUITest::ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // The input module's source answers the composition, as the player's input would.
        TE::GameObject* events = RectObject("Events", nullptr);
        auto* system = events->AddComponent<EventSystem>();
        input = events->AddComponent<CanvasUITest::ScriptedInput>();
        auto* module = events->AddComponent<StandaloneInputModule>();
        module->SetInputSourceOverride(input);
        system->SwitchModule(module);
        TE::GameObject* object = RectObject("Field", canvas, "CanvasRenderer");
        field = object->AddComponent<InputField>();
        probe = object->AddComponent<CanvasUITest::InputFieldProbe>();
        field->GetOnValueChanged()->Subscribe(probe->TextAction());
        TE::GameObject* label = Stretched("Text", object);
        label->AddComponent<TE::CanvasRenderer>();
        text = label->AddComponent<Text>();
        ScriptKitTest::Recorded().clear();
    }
    static Tarnix::String* Str(const char* utf8) { return Tarnix::String::New(utf8); }
    std::string Value() { return Tarnix::Utf8Of(field->GetText()); }
    // The field's value made without validation, then the validation and selection set.
    void Prepare(CharacterValidation validation, const char* value, int32_t anchor, int32_t focus)
    {
        field->SetCharacterValidation(CharacterValidation::None);
        field->SetTextWithoutNotify(Str(value));
        field->SetCharacterValidation(validation);
        field->SetSelectionAnchorPosition(anchor);
        field->SetSelectionFocusPosition(focus);
    }

    InputField* field = nullptr;
    CanvasUITest::InputFieldProbe* probe = nullptr;
    Text* text = nullptr;
    CanvasUITest::ScriptedInput* input = nullptr;
};

TEST_F(InputFieldTests, ContentTypesApplyTheirPresetsAndOtherChangesSwitchToCustom)
{
    struct Row
    {
        ContentType type;
        LineType line;
        InputType input;
        int32_t keyboard;
        CharacterValidation validation;
    };
    // Each from a multi-line auto-correcting field with keyboard 9 and e-mail validation, so the
    // cells a preset leaves alone show.
    const Row kRows[] = {
        {ContentType::Standard, LineType::MultiLineNewline, InputType::Standard, 0, CharacterValidation::None},
        {ContentType::Autocorrected, LineType::MultiLineNewline, InputType::AutoCorrect, 0, CharacterValidation::None},
        {ContentType::IntegerNumber, LineType::SingleLine, InputType::Standard, 4, CharacterValidation::Integer},
        {ContentType::DecimalNumber, LineType::SingleLine, InputType::Standard, 2, CharacterValidation::Decimal},
        {ContentType::Alphanumeric, LineType::SingleLine, InputType::Standard, 1, CharacterValidation::Alphanumeric},
        {ContentType::Name, LineType::SingleLine, InputType::Standard, 6, CharacterValidation::Name},
        {ContentType::EmailAddress, LineType::SingleLine, InputType::Standard, 7, CharacterValidation::EmailAddress},
        {ContentType::Password, LineType::SingleLine, InputType::Password, 0, CharacterValidation::None},
        {ContentType::Pin, LineType::SingleLine, InputType::Password, 4, CharacterValidation::Integer},
        {ContentType::Custom, LineType::MultiLineNewline, InputType::AutoCorrect, 9, CharacterValidation::EmailAddress},
    };
    field->SetTextComponent(text);
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(static_cast<int>(row.type));
        field->SetContentType(ContentType::Custom);
        field->SetLineType(LineType::MultiLineNewline);
        field->SetInputType(InputType::AutoCorrect);
        field->SetKeyboardType(9);
        field->SetCharacterValidation(CharacterValidation::EmailAddress);
        field->SetContentType(row.type);
        EXPECT_EQ(row.type, field->GetContentType());
        EXPECT_EQ(row.line, field->GetLineType());
        EXPECT_EQ(row.input, field->GetInputType());
        EXPECT_EQ(row.keyboard, field->GetKeyboardType());
        EXPECT_EQ(row.validation, field->GetCharacterValidation());
        EXPECT_EQ(row.line == LineType::SingleLine ? TE::HorizontalWrapMode::Overflow : TE::HorizontalWrapMode::Wrap, text->GetHorizontalOverflow());
    }

    // A line type leaves Standard and Autocorrected as they are and makes any other preset custom,
    // keeping its settings; the other settings always make it custom.
    field->SetContentType(ContentType::Standard);
    field->SetLineType(LineType::MultiLineSubmit);
    EXPECT_EQ(ContentType::Standard, field->GetContentType());
    EXPECT_EQ(TE::HorizontalWrapMode::Wrap, text->GetHorizontalOverflow());
    field->SetContentType(ContentType::Pin);
    EXPECT_EQ(TE::HorizontalWrapMode::Overflow, text->GetHorizontalOverflow());
    field->SetLineType(LineType::MultiLineNewline);
    EXPECT_EQ(ContentType::Custom, field->GetContentType());
    EXPECT_EQ(InputType::Password, field->GetInputType());
    EXPECT_EQ(4, field->GetKeyboardType());
    EXPECT_EQ(CharacterValidation::Integer, field->GetCharacterValidation());
    EXPECT_EQ(TE::HorizontalWrapMode::Wrap, text->GetHorizontalOverflow());
    field->SetContentType(ContentType::Autocorrected);
    field->SetKeyboardType(3);
    EXPECT_EQ(ContentType::Custom, field->GetContentType());
}

TEST_F(InputFieldTests, TextSetFromCodeIsStrippedCutOrValidatedAsTypedAtTheEnd)
{
    struct Row
    {
        CharacterValidation validation;
        int32_t limit;
        const char* value;
        const char* stored;
    };
    const Row kRows[] = {
        {CharacterValidation::None, 0, "a\nb\rc", "abc"},
        {CharacterValidation::None, 5, "abcdefgh", "abcde"},
        {CharacterValidation::Integer, 0, "12a-3", "123"},
        {CharacterValidation::Integer, 0, "-5-", "-5"},
        // The limit counts the characters looked at, refused ones too.
        {CharacterValidation::Integer, 3, "a12345", "12"},
        {CharacterValidation::Decimal, 0, "1.2,3", "1.23"},
        {CharacterValidation::Decimal, 0, "1,5.2", "1,52"},
        {CharacterValidation::Alphanumeric, 0, "ab_c 9Z", "abc9Z"},
        {CharacterValidation::Name, 0, "john smith", "John Smith"},
        {CharacterValidation::Name, 0, "JOHN", "John"},
        {CharacterValidation::Name, 0, " ann  lee", "Ann Lee"},
        {CharacterValidation::Name, 0, "o' neil", "O'neil"},
        {CharacterValidation::Name, 0, "d'art'y", "D'arty"},
        {CharacterValidation::Name, 0, "\xC5\xBE" "an \xC5\xBDIVA", "\xC5\xBD" "an \xC5\xBD" "iva"},
        {CharacterValidation::Name, 0, "\xCE\xB1\xCE\x92" "2", "\xCE\x91\xCE\xB2"},
        {CharacterValidation::EmailAddress, 0, "a@b@c", "a@bc"},
        {CharacterValidation::EmailAddress, 0, "a..b", "a.b"},
        {CharacterValidation::EmailAddress, 0, ".x+y_z", ".x+y_z"},
        {CharacterValidation::EmailAddress, 0, "a b,c", "abc"},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.value);
        field->SetTextWithoutNotify(Str(""));
        field->SetCharacterValidation(row.validation);
        field->SetCharacterLimit(row.limit);
        field->SetText(Str(row.value));
        EXPECT_EQ(row.stored, Value());
        EXPECT_EQ(Strings{"\"" + std::string(row.stored) + "\""}, ScriptKitTest::Recorded());
        ScriptKitTest::Recorded().clear();
    }

    // The same value again sends nothing; a multi-line field keeps its line breaks; null is "".
    field->SetCharacterValidation(CharacterValidation::None);
    field->SetCharacterLimit(0);
    field->SetText(Str("abcd"));
    field->SetText(Str("abcd"));
    field->SetLineType(LineType::MultiLineNewline);
    field->SetText(Tarnix::String::NewUtf16(u"x\ny\0z", 5));
    EXPECT_EQ("x\nyz", Value());
    field->SetText(nullptr);
    EXPECT_EQ("", Value());
    EXPECT_EQ((Strings{"\"abcd\"", "\"x\nyz\"", "\"\""}), ScriptKitTest::Recorded());
}

TEST_F(InputFieldTests, AScriptValidatorReplacesTheBuiltInOneAndTheCaretFollowsTheValue)
{
    field->SetCharacterValidation(CharacterValidation::Alphanumeric);
    field->SetOnValidateInput(probe->Validator());
    field->SetText(Str("a_1b"));
    EXPECT_EQ("a-b", Value());
    EXPECT_EQ(3, field->GetCaretPosition());

    // Everything refused: nothing stored and both positions at 0.
    field->SetText(Str("123"));
    EXPECT_EQ("", Value());
    EXPECT_EQ(0, field->GetSelectionAnchorPosition());
    EXPECT_EQ(0, field->GetSelectionFocusPosition());
    EXPECT_EQ((Strings{"\"a-b\"", "\"\""}), ScriptKitTest::Recorded());
    ScriptKitTest::Recorded().clear();

    // Without notify no event; shorter text pulls the caret back; positions clamp into the value.
    field->SetOnValidateInput(nullptr);
    field->SetCharacterValidation(CharacterValidation::None);
    field->SetTextWithoutNotify(Str("hello"));
    field->SetCaretPosition(99);
    EXPECT_EQ(5, field->GetCaretPosition());
    field->SetSelectionAnchorPosition(-4);
    EXPECT_EQ(0, field->GetSelectionAnchorPosition());
    EXPECT_TRUE(field->HasTextSelection());
    field->SetTextWithoutNotify(Str("he"));
    EXPECT_EQ(0, field->GetSelectionAnchorPosition());
    EXPECT_EQ(2, field->GetSelectionFocusPosition());
    EXPECT_TRUE(ScriptKitTest::Recorded().empty());

    // While text is being composed the positions read past it and the public setters wait.
    Tarnix::Collector::StoreReference(&input->composition, Str("xy"));
    EXPECT_EQ(4, field->GetCaretPosition());
    field->SetCaretPosition(1);
    EXPECT_EQ(2, field->GetSelectionAnchorPosition());
    EXPECT_EQ(4, field->GetSelectionFocusPosition());
    field->SetCaretPositionInternal(1);
    EXPECT_EQ(3, field->GetSelectionAnchorPosition());
}

TEST_F(InputFieldTests, ValidationJudgesTheInsertionPointAndTheSelection)
{
    struct Row
    {
        CharacterValidation validation;
        const char* value;
        int32_t anchor, focus, pos;
        char16_t typed;
        char16_t result;
    };
    const Row kRows[] = {
        {CharacterValidation::Integer, "5", 0, 0, 0, u'-', u'-'},
        // Before a minus sign only when the selection takes it in.
        {CharacterValidation::Integer, "-5", 0, 0, 0, u'7', 0},
        {CharacterValidation::Integer, "-5", 0, 2, 0, u'7', u'7'},
        {CharacterValidation::Integer, "-5", 2, 0, 0, u'-', u'-'},
        {CharacterValidation::Integer, "55", 1, 1, 1, u'-', 0},
        {CharacterValidation::Integer, "5", 1, 1, 1, u'.', 0},
        {CharacterValidation::Decimal, "1.5", 3, 3, 3, u',', 0},
        {CharacterValidation::Name, "Jo hn", 2, 2, 2, u' ', 0},
        {CharacterValidation::Name, "Jo'hn", 2, 2, 2, u' ', 0},
        {CharacterValidation::Name, "John", 0, 0, 0, u' ', 0},
        {CharacterValidation::Name, "ohn", 0, 0, 0, u'\'', u'\''},
        {CharacterValidation::Name, "Jo hn", 3, 3, 3, u'\'', 0},
        {CharacterValidation::Name, "Jo", 1, 1, 1, u'\x017D', u'\x017E'},
        // A full stop beside another, on either side of the insertion point, anywhere.
        {CharacterValidation::EmailAddress, "a.", 2, 2, 2, u'.', 0},
        {CharacterValidation::EmailAddress, "a.b", 2, 2, 2, u'.', 0},
        {CharacterValidation::EmailAddress, "a.b", 1, 1, 1, u'.', 0},
        {CharacterValidation::EmailAddress, "ab.", 1, 1, 1, u'.', u'.'},
        {CharacterValidation::EmailAddress, "", 0, 0, 0, u'.', u'.'},
        {CharacterValidation::EmailAddress, "a@b", 3, 3, 3, u'@', 0},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(std::string(row.value) + " at " + std::to_string(row.pos));
        Prepare(row.validation, row.value, row.anchor, row.focus);
        EXPECT_EQ(row.result, field->ValidateChar(field->GetText(), row.pos, row.typed));
    }

    // A disabled field, and no validation, take anything.
    Prepare(CharacterValidation::Integer, "1", 1, 1);
    field->SetEnabled(false);
    EXPECT_EQ(u'x', field->ValidateChar(field->GetText(), 1, u'x'));
    field->SetEnabled(true);
    field->SetCharacterValidation(CharacterValidation::None);
    EXPECT_EQ(u'x', field->ValidateChar(field->GetText(), 1, u'x'));
}

TEST_F(InputFieldTests, SettingsAndTheirReadings)
{
    // A negative limit is none, and an open keyboard is told none, not the negative number; a
    // limit that stays none tells it nothing. The value set from code reaches it too.
    CanvasUITest::TestKeyboard platformKeyboard;
    TE::TouchScreenKeyboard* keyboard = TE::TouchScreenKeyboard::Open(Str(""), TE::TouchScreenKeyboardType::Default, false, false, false);
    Tarnix::Collector::StoreReference(&field->m_Keyboard, keyboard);
    field->SetCharacterLimit(10);
    field->SetCharacterLimit(-3);
    EXPECT_EQ(0, field->GetCharacterLimit());
    field->SetCharacterLimit(-3);
    field->SetText(Str("typed"));
    EXPECT_EQ((Strings{"open ", "limit 10", "limit 0", "text typed"}), platformKeyboard.told);
    field->m_Keyboard = nullptr;
    keyboard->Destroy();

    // The caret colour is the text's unless a custom one is chosen; without a text it cannot be read.
    EXPECT_NE("", ScriptKitTest::Raised([&] { field->GetCaretColor(); }));
    field->SetTextComponent(text);
    text->SetColor(TE::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(0.5f, field->GetCaretColor().g);
    field->SetCustomCaretColor(true);
    EXPECT_NEAR(50.0f / 255.0f, field->GetCaretColor().g, 1e-6f);

    // This host has the on-screen keyboard, so the stored choice holds.
    ASSERT_EQ(8, TE::Application::GetPlatform());
    EXPECT_FALSE(field->GetShouldHideMobileInput());
    field->SetShouldHideMobileInput(true);
    EXPECT_TRUE(field->GetShouldHideMobileInput());
    EXPECT_FALSE(field->GetMultiLine());
    EXPECT_FALSE(field->GetIsFocused());
}
} // namespace
