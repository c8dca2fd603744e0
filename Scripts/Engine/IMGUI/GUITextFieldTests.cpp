// GUI's text fields in real GUI passes (a test behaviour's OnGUI dispatched events by the engine's
// GUI module): the maximum length, the state object per control ID, the touch path with the
// on-screen keyboard this player opens, and the desktop path's pointer, key and character
// handling, called directly (this player always reports an on-screen keyboard): its caret and
// selection as drawn, and copy and paste between two fields.
#include "Scripts/Engine/IMGUI/GUI.h"

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIRenderer.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/IMGUI/IMGUITestScripts.h"
#include "Player/Export/TextRendering/TextRenderingTestScripts.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIAutoLayout.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "Scripts/Engine/IMGUI/TextEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace TE = TrelmEngine;

namespace
{
// The two rectangles share x 10 to 130 but not y: 10 to 30 against 40 to 60. So (20, 20) hits only
// the first, (20, 50) only the second and (200, 200) neither.
const TE::Rect kField = {10.0f, 10.0f, 120.0f, 20.0f};
const TE::Rect kOtherField = {10.0f, 40.0f, 120.0f, 20.0f};

// The on-screen keyboard as the platform keeps it.
struct Keyboard
{
    // Static, because the hooks that use these members are lambdas without captures. The opened
    // list gets one entry per opening, holding the text the keyboard started with.
    static inline std::string s_Text;
    static inline std::vector<std::string> s_Opened;
    static inline KeyboardStatus s_Status = KeyboardStatus::Visible;
};

// Narrows each UTF-16 unit to one char, which is exact for the ASCII texts used here. A null
// string gives an empty result.
std::string Utf8(Tarnix::String* text)
{
    std::string utf8;
    for (int32_t i = 0; text != nullptr && i < text->GetLength(); ++i)
        utf8 += static_cast<char>(text->GetChars()[i]);
    return utf8;
}

// A repaint's quads and texts; a text's ink lies inside its layout bounds at its point.
struct DrawRecorder : IGUIRenderer
{
    struct Text
    {
        float left, right;
    };
    void SetViewport(const RectInt&) override {}
    void SetProjection(const Matrix4x4f&) override {}
    void SetClipTextureMatrix(const Matrix4x4f&) override {}
    void DrawTexture(const GUITextureDraw& draw) override { quads.push_back(draw); }
    void DrawText(TextRendering::TextMeshGenerator& generator, const Vector2f& point, int32_t) override
    {
        const Rectf bounds = GetITextRendering()->GetBounds(generator);
        // The bounds are relative to the draw point, so both edges are shifted by it: bounds from
        // 2 with width 30, drawn at x 10, give 12 to 42.
        texts.push_back({point.x + bounds.x, point.x + bounds.x + bounds.width});
    }
    std::vector<GUITextureDraw> quads;
    std::vector<Text> texts;
};

class TextFieldTests : public TextRenderingTest::Fixture
{
protected:
    void SetUp() override
    {
        TextRenderingTest::Fixture::SetUp();
        LoadIMGUIModule();
        // Fields measure, hit-test and draw their text through the text module.
        m_LoadedTextModule = GetITextRendering() == nullptr;
        LoadTextRenderingModule();
        platform.screenWidth = 320;
        platform.screenHeight = 240;
        IMGUITest::GUIRecorder::s_OnGUI = nullptr;
        GetGUIEventManager().Clear();
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        // The copy kept in the member is what TearDown puts back; only the second copy has its
        // keyboard calls replaced.
        m_Hooks = GetPlatformHooks();
        PlatformHooks hooks = m_Hooks;
        PlatformKeyboardCalls& calls = hooks.keyboard;
        // Cleared first, so no keyboard call of the real platform stays behind beside the ones set
        // below.
        calls = PlatformKeyboardCalls{};
        calls.create = [](KeyboardRecord*, const char* text, int32_t, bool, bool, bool, bool, const char*, int32_t) {
            Keyboard::s_Text = text != nullptr ? text : "";
            Keyboard::s_Opened.push_back(Keyboard::s_Text);
        };
        calls.destroyParams = [](KeyboardRecord*) {};
        // Visibility follows the status, so a test closes the keyboard simply by setting another
        // status.
        calls.isVisible = [] { return Keyboard::s_Status == KeyboardStatus::Visible; };
        calls.status = [] { return Keyboard::s_Status; };
        calls.text = [](PlatformTextReceiver receive, void* context) { receive(context, PlatformText{Keyboard::s_Text.data(), Keyboard::s_Text.size()}); };
        calls.setText = [](const char* text) { Keyboard::s_Text = text != nullptr ? text : ""; };
        calls.setActive = [](bool) {};
        calls.hide = [] {};
        SetPlatformHooks(hooks);
        // These values are static and would otherwise carry over from the test before.
        Keyboard::s_Text.clear();
        Keyboard::s_Opened.clear();
        Keyboard::s_Status = KeyboardStatus::Visible;
        TE::GUI::s_HotTextField = -1;
        // Editors live in the store for the process; each test starts with none.
        Tarnix::Collector::StoreReference(&TE::GUIControlStateStore::s_StateCache, static_cast<Tarnix::Dictionary<int32_t, Tarnix::Object*>*>(nullptr));

        GameObject& gameObject = NewGameObject("gui");
        // The recorder component is what turns a dispatched event into an OnGUI call, and through
        // it into the function each test stores in s_OnGUI.
        Trelm::Component* added = AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(IMGUITest::GUIRecorder::StaticClass()));
        ASSERT_NE(nullptr, added);
        static_cast<IMGUITest::GUIRecorder*>(Scripting::ScriptingWrapperFor(added))->m_Label = reinterpret_cast<Tarnix::String*>(Scripting::NewString("gui"));
        m_Font = static_cast<TE::Font*>(WrapperOf(&StaticFont()));
    }
    void TearDown() override
    {
        // The stored function usually captures locals of the test by reference, and those are gone
        // by now, so it must not be called again.
        IMGUITest::GUIRecorder::s_OnGUI = nullptr;
        // Hot control, keyboard focus and the hot text field are global state; left set, they
        // would give the next test a field that is already focused.
        GetSharedGUIState().m_HotControl = 0;
        GetGUIState().m_KeyboardControl = 0;
        TE::GUI::s_HotTextField = -1;
        SetPlatformHooks(m_Hooks);
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        Object::DestroyObject(m_Input);
        if (m_LoadedTextModule)
            UnloadTextRenderingModule();
        TextRenderingTest::Fixture::TearDown();
        UnloadIMGUIModule();
    }

    struct Key
    {
        char16_t character;
        int32_t keyCode;
        int32_t modifiers;
    };
    // Sends one event through the GUI manager as the player would. A single dispatch can run OnGUI
    // more than once, since a layout event comes ahead of the event itself.
    static void Dispatch(int64_t type, float x, float y, Key key = {0, 0, 0}, int32_t clickCount = 1)
    {
        InputEvent event;
        event.m_Type = type;
        event.m_MousePosition[0] = x;
        event.m_MousePosition[1] = y;
        event.m_Character = static_cast<int16_t>(key.character);
        event.m_KeyCode = static_cast<uint16_t>(key.keyCode);
        event.m_Modifiers = key.modifiers;
        event.m_ClickCount = clickCount;
        GetGUIManagerPtr()->DoGUIEvent(event, type != TE::kEventRepaint);
    }
    static void Press(float x, float y, int32_t clickCount = 1) { Dispatch(TE::kEventMouseDown, x, y, {0, 0, 0}, clickCount); }
    // The character doubles as the key code, so Type(0) is a key press with neither.
    static void Type(char16_t character, int32_t modifiers = 0) { Dispatch(TE::kEventKeyDown, 0, 0, {character, character, modifiers}); }

    // A field taken through the desktop path as the control takes it on a desktop: steps of
    // TextFieldControl with HandleTextFieldDesktop for the platform split.
    struct DesktopField
    {
        int32_t id = 0;
        TE::Rect rect = kField;
        std::string text;
        bool multiline = false;
        int32_t maxLength = -1;
        std::vector<std::string> used; // "type:used" for each event the field consumed
        bool textFieldInput = false;

        void Run(int64_t type, TE::Font* font, InputManager* input)
        {
            TE::GUISkin* skin = TE::GUI::GetSkin();
            // The handler looks for a font in the style first and then in the skin, so this
            // supplies the fallback that decides which characters can be typed.
            skin->SetFont(font);
            id = TE::GUIUtility::GetControlID(0, TE::kFocusKeyboard, rect);
            TE::GUIContent* content = TE::GUIContent::TempContent(Tarnix::String::New(text.c_str()));
            auto* editor = static_cast<TE::TextEditor*>(TE::GUIUtility::GetStateObject(TE::TextEditor::StaticClass()->GetTypeObject(), id));
            editor->SetText(content->GetText());
            editor->SetPosition(rect);
            Tarnix::Collector::StoreReference(&editor->m_Style, skin->GetTextField());
            editor->m_Multiline = multiline;
            editor->m_ControlID = id;
            editor->DetectFocusChange();
            // Cleared before the handler runs, so the value read afterwards tells whether this
            // very event raised it.
            input->SetTextFieldInput(false);
            TE::GUI::HandleTextFieldDesktop(rect, id, content, multiline, maxLength, skin->GetTextField(), editor);
            textFieldInput = input->GetTextFieldInput();
            text = Utf8(content->GetText());
            // Consuming an event changes its type, so the type passed in is recorded instead: a
            // consumed press adds "0" and a consumed key "4".
            if (type != TE::kEventLayout && TE::Event::GetCurrent()->GetRawType() == TE::kEventUsed)
                used.push_back(std::to_string(type));
        }
        // Uses the ID found by the last run, so at least one event has to be dispatched first.
        TE::TextEditor* Editor()
        {
            return static_cast<TE::TextEditor*>(TE::GUIUtility::GetStateObject(TE::TextEditor::StaticClass()->GetTypeObject(), id));
        }
    };
    // The field is captured by reference and must outlive each dispatch of the test.
    void Install(DesktopField& field)
    {
        IMGUITest::GUIRecorder::s_OnGUI = [this, &field](IMGUITest::GUIRecorder&, int64_t type) { field.Run(type, m_Font, m_Input); };
    }

    TestPlatformCalls platform;
    InputManager* m_Input = nullptr;
    PlatformHooks m_Hooks;
    TE::Font* m_Font = nullptr;
    bool m_LoadedTextModule = false;
};
} // namespace

// Follows one field with a limit of 3 through its whole touch life: plain repaint, press, mirrored
// repaint, closed keyboard and a press elsewhere.
TEST_F(TextFieldTests, TheControlCutsToTheMaximumBeforeEditingAndMirrorsTheKeyboard)
{
    std::string text = "abcdef";
    int32_t fieldID = 0;
    bool changed = false;
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t) {
        fieldID = TE::GUIUtility::GetControlID(0, TE::kFocusKeyboard, kField);
        TE::GUIContent* content = TE::GUIContent::TempContent(Tarnix::String::New(text.c_str()));
        TE::GUI::TextFieldControl(kField, fieldID, content, false, 3, TE::GUI::GetSkin()->GetTextField());
        // The result is fed back as the next input, as a caller's own variable would be.
        text = Utf8(content->GetText());
        changed = GetGUIState().m_Changed != 0;
    };
    Dispatch(TE::kEventRepaint, 0, 0);
    EXPECT_EQ("abc", text) << "cut before any editing";
    auto* editor = static_cast<TE::TextEditor*>(TE::GUIUtility::GetStateObject(TE::TextEditor::StaticClass()->GetTypeObject(), fieldID));
    EXPECT_EQ("abc", Utf8(editor->GetText()));
    EXPECT_EQ("abc", Utf8(editor->m_BackupText));
    EXPECT_EQ(fieldID, editor->m_ControlID);
    EXPECT_EQ(nullptr, editor->m_ScreenKeyboard);

    Press(20, 20);
    EXPECT_EQ(std::vector<std::string>({"abc"}), Keyboard::s_Opened) << "the keyboard opens with the field's text";
    EXPECT_NE(nullptr, editor->m_ScreenKeyboard);
    EXPECT_EQ(fieldID, TE::GUI::s_HotTextField);
    EXPECT_EQ(fieldID, TE::GUIUtility::GetHotControl());
    EXPECT_EQ(fieldID, GetGUIState().m_KeyboardControl);

    // Six characters from the keyboard against a limit of 3: only "xyz" may reach the caller, and
    // with the keyboard still open no change is reported.
    Keyboard::s_Text = "xyzw12";
    Dispatch(TE::kEventRepaint, 0, 0);
    EXPECT_EQ("xyz", text) << "the keyboard's text, cut to the maximum";
    EXPECT_NE(nullptr, editor->m_ScreenKeyboard);
    EXPECT_FALSE(changed);

    // Done is a status other than 0, so the next repaint takes the text one last time, drops the
    // keyboard and reports the change.
    Keyboard::s_Status = KeyboardStatus::Done;
    Dispatch(TE::kEventRepaint, 0, 0);
    EXPECT_EQ(nullptr, editor->m_ScreenKeyboard) << "a closed keyboard is dropped";
    EXPECT_TRUE(changed);
    Press(200, 200);
    EXPECT_EQ(1u, Keyboard::s_Opened.size()) << "a press outside opens nothing";
}

// Both fields run in each pass and pass constant texts, so the list of openings shows which field
// opened the keyboard and in what order.
TEST_F(TextFieldTests, ASecondTouchFieldTakesTheKeyboardFromTheFirst)
{
    int32_t ids[2] = {0, 0};
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t) {
        const TE::Rect rects[2] = {kField, kOtherField};
        for (int i = 0; i < 2; ++i)
        {
            ids[i] = TE::GUIUtility::GetControlID(0, TE::kFocusKeyboard, rects[i]);
            TE::GUI::TextFieldControl(rects[i], ids[i], TE::GUIContent::TempContent(Tarnix::String::New(i == 0 ? "one" : "two")), false, -1,
                                      TE::GUI::GetSkin()->GetTextField());
        }
    };
    auto editor = [&](int i) {
        return static_cast<TE::TextEditor*>(TE::GUIUtility::GetStateObject(TE::TextEditor::StaticClass()->GetTypeObject(), ids[i]));
    };
    Press(20, 20);
    ASSERT_NE(nullptr, editor(0)->m_ScreenKeyboard);
    // The first field sees this press too but lies above y 50; the second one takes it and clears
    // the first editor's keyboard.
    Press(20, 50);
    EXPECT_EQ(nullptr, editor(0)->m_ScreenKeyboard) << "the first field's keyboard is cleared";
    EXPECT_NE(nullptr, editor(1)->m_ScreenKeyboard);
    EXPECT_EQ(ids[1], TE::GUI::s_HotTextField);
    EXPECT_EQ(std::vector<std::string>({"one", "two"}), Keyboard::s_Opened);
}

TEST_F(TextFieldTests, DesktopKeysNeedFocusAndLeaveTabsAndSingleLineBreaks)
{
    DesktopField field;
    field.text = "ab";
    Install(field);
    // The handler returns at its focus check, so the key stays unconsumed and the text input flag
    // stays down.
    Type(u'a');
    EXPECT_EQ("ab", field.text) << "no keyboard focus";
    EXPECT_TRUE(field.used.empty());
    EXPECT_FALSE(field.textFieldInput);

    Press(20, 20);
    EXPECT_TRUE(field.textFieldInput);
    EXPECT_EQ(field.id, GetGUIState().m_KeyboardControl);
    // The press put the cursor wherever the pointer was. Setting both indices to 2 places it
    // behind "ab" with nothing selected, so typed characters are appended.
    field.Editor()->SetCursorIndex(2);
    field.Editor()->SetSelectIndex(2);
    field.used.clear();

    // The two forms of tab: character together with key code, then the key code alone.
    Dispatch(TE::kEventKeyDown, 0, 0, {u'\t', 9, 0});
    Dispatch(TE::kEventKeyDown, 0, 0, {0, 9, 0});
    EXPECT_EQ("ab", field.text);
    EXPECT_TRUE(field.used.empty()) << "tab is left to the caller";

    Type(u'\n');
    EXPECT_EQ("ab", field.text) << "no line break in a single-line field";
    EXPECT_TRUE(field.used.empty());
    Type(u'\n', TE::kModifierAlt);
    EXPECT_EQ("ab\n", field.text) << "unless alt is held";
    Type(u'b');
    // This key is neither typed nor consumed, which is why the list below holds two entries, for
    // the alt line break and the b.
    Type(u'x');
    EXPECT_EQ("ab\nb", field.text) << "a character the font lacks is not typed";
    EXPECT_EQ(std::vector<std::string>({"4", "4"}), field.used);

    field.multiline = true;
    Type(u'\n');
    EXPECT_EQ("ab\nb\n", field.text);
}

TEST_F(TextFieldTests, DesktopEditsAreCutToTheMaximumAfterAChange)
{
    DesktopField field;
    field.text = "aba";
    field.maxLength = 3;
    Install(field);
    Press(20, 20);
    field.Editor()->SetCursorIndex(3);
    field.Editor()->SetSelectIndex(3);
    // The editor holds "abab" for a moment; the cut after the change brings the field back to
    // "aba", yet the key still counts as consumed.
    Type(u'b');
    EXPECT_EQ("aba", field.text) << "typed, then cut back to three";
    // The run hands the editor the cut "aba" again, so one character off gives "ab"; from the
    // uncut "abab" it would have been "aba".
    Dispatch(TE::kEventKeyDown, 0, 0, {0, 8, TE::kModifierFunctionKey}); // backspace, bound
    EXPECT_EQ("ab", field.text);
    EXPECT_EQ(std::vector<std::string>({"0", "4", "4"}), field.used) << "the press and both keys were consumed";
}

TEST_F(TextFieldTests, CharacterZeroIsConsumedAndKeepsTheSelectionWithoutComposition)
{
    DesktopField field;
    field.text = "abab";
    Install(field);
    Press(20, 20);
    // With everything selected, a wrongly performed replacement by the empty string would wipe the
    // text, so the unchanged "abab" shows that none took place.
    field.Editor()->SelectEverything();
    field.used.clear();
    Type(0);
    EXPECT_EQ(std::vector<std::string>({"4"}), field.used);
    EXPECT_EQ("abab", field.text);
    EXPECT_TRUE(field.Editor()->GetHasSelection());
}

TEST_F(TextFieldTests, DoubleAndTripleClicksSnapOnlyWhenTheSkinSaysSo)
{
    DesktopField field;
    field.text = "ab ab\nba";
    Install(field);
    TE::GUISettings* settings = nullptr;
    // Also hands out the skin's settings from inside the pass, so that the flags can be switched
    // between events.
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t type) {
        settings = TE::GUI::GetSkin()->GetSettings();
        field.Run(type, m_Font, m_Input);
    };
    Dispatch(TE::kEventRepaint, 0, 0);
    ASSERT_NE(nullptr, settings);
    // The settings belong to the skin and not to this test, so the values found are put back at
    // the end.
    const bool keptWord = settings->m_DoubleClickSelectsWord;
    const bool keptLine = settings->m_TripleClickSelectsLine;

    settings->m_DoubleClickSelectsWord = false;
    // One point inside the field's top left corner, which is near the start of the text.
    Press(11, 11, 2);
    EXPECT_FALSE(field.Editor()->GetHasSelection()) << "the cursor only moves";
    EXPECT_FALSE(field.Editor()->m_DragWholeUnits);

    settings->m_DoubleClickSelectsWord = true;
    Press(11, 11, 2);
    TE::TextEditor* editor = field.Editor();
    // Cursor and selection index may come in either order, so the smaller one is taken as the
    // start of the selection.
    const int32_t at = std::min(editor->GetCursorIndex(), editor->GetSelectIndex());
    EXPECT_TRUE(editor->GetHasSelection());
    EXPECT_TRUE(editor->m_JustSelectedWord);
    EXPECT_TRUE(editor->m_DragWholeUnits);
    EXPECT_EQ(0, editor->m_DragSnap);
    EXPECT_EQ(editor->GetCursorIndex(), editor->m_DragAnchor);
    EXPECT_EQ(editor->FindEndOfClassification(at, 0), std::max(editor->GetCursorIndex(), editor->GetSelectIndex())) << "a whole run";

    // A click count of 3 does not enter the double-click branch, so the snap going from 0 to 1
    // comes from the triple click alone.
    settings->m_TripleClickSelectsLine = true;
    Press(11, 11, 3);
    EXPECT_EQ(1, editor->m_DragSnap);
    EXPECT_TRUE(editor->m_DragWholeUnits);
    // The release is accepted because the press before it made this field the hot control; it then
    // clears the hot control to 0.
    Dispatch(TE::kEventMouseUp, 11, 11);
    EXPECT_FALSE(editor->m_DragWholeUnits) << "a release ends the whole-unit drag";
    EXPECT_EQ(0, TE::GUIUtility::GetHotControl());

    settings->m_DoubleClickSelectsWord = keptWord;
    settings->m_TripleClickSelectsLine = keptLine;
}

TEST_F(TextFieldTests, TheTextFieldFormsReturnTheTextAndRefuseOutsideAPass)
{
    std::vector<std::string> results;
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t) {
        results.push_back(Utf8(TE::GUI::EditTextField(kField, Tarnix::String::New("name"))));
        results.push_back(Utf8(TE::GUIAutoLayout::AutoTextField(Tarnix::String::New("auto"), TE::GUI::GetSkin()->GetTextField(), nullptr)));
    };
    Dispatch(TE::kEventRepaint, 0, 0);
    // Two forms run for two events give four entries, in call order.
    EXPECT_EQ(std::vector<std::string>({"name", "auto", "name", "auto"}), results) << "the layout event and the repaint";
    // Called directly and not from OnGUI, the control refuses with an exception whose name is
    // looked for in the raised text.
    EXPECT_NE(std::string::npos, ExportTest::RaisedBy([] { TE::GUI::EditTextField(kField, Tarnix::String::New("x")); }).find("System.ArgumentException"));
}

// The desktop path's picture: with keyboard focus the field draws its text, then the caret one
// point wide at the engine's own cursor position after the last glyph, or after a double click
// the selection highlight over the word's whole glyph run; without focus neither.
TEST_F(TextFieldTests, TheDesktopFieldDrawsTheCaretAfterTheLastGlyphAndTheSelectionOverTheWord)
{
    DesktopField field;
    field.text = "abab";
    Install(field);
    DrawRecorder recorder;
    SetGUIRenderer(&recorder);
    struct Restore
    {
        // Runs on any way out, also when an ASSERT returns early. Being declared after the
        // recorder, it is destroyed first, so the GUI never keeps a pointer to a dead recorder.
        ~Restore() { SetGUIRenderer(nullptr); }
    } restore;
    // Four characters have five cursor positions: 0 before the first glyph and 4 after the last.
    float cursorX[5] = {};
    float lineHeight = 0.0f;
    TE::Color cursorColor = {}, selectionColor = {};
    float keptFlash = 0.0f;
    TE::GUISettings* settings = nullptr;
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t type) {
        if (settings == nullptr)
        {
            settings = TE::GUI::GetSkin()->GetSettings();
            keptFlash = settings->m_CursorFlashSpeed;
            settings->m_CursorFlashSpeed = 0.0f; // a steady caret, whatever the clock
        }
        field.Run(type, m_Font, m_Input);
        TE::GUIStyle* style = TE::GUI::GetSkin()->GetTextField();
        // Measured after the run, when the skin already has the test's font, so these positions
        // come from the same glyph widths as the drawing.
        for (int32_t i = 0; i <= 4; ++i)
            cursorX[i] = style->GetCursorPixelPosition(kField, TE::GUIContent::TempContent(Tarnix::String::New("abab")), i).x;
        lineHeight = style->GetLineHeight();
        cursorColor = TE::GUI::GetSkin()->GetSettings()->GetCursorColor();
        selectionColor = TE::GUI::GetSkin()->GetSettings()->GetSelectionColor();
    };
    // The caret and the highlight arrive with texture ID 0, which sets them apart from quads that
    // carry a texture.
    auto whiteQuads = [&] {
        std::vector<GUITextureDraw> quads;
        for (const GUITextureDraw& quad : recorder.quads)
            if (quad.textureID == 0)
                quads.push_back(quad);
        return quads;
    };

    Dispatch(TE::kEventRepaint, 0, 0);
    ASSERT_EQ(1u, recorder.texts.size()) << "the text, drawn once";
    EXPECT_TRUE(whiteQuads().empty()) << "no caret without keyboard focus";
    ASSERT_GT(lineHeight, 0.0f);
    ASSERT_LT(cursorX[0], cursorX[4]) << "the glyphs have widths";
    // One point of tolerance at each end of the run.
    EXPECT_LE(cursorX[0], recorder.texts[0].left + 1.0f);
    EXPECT_GE(cursorX[4] + 1.0f, recorder.texts[0].right) << "the glyph run lies between the first and last cursor positions";

    // This is x 128, y 12: two points inside the right edge and well past the short text.
    Press(kField.x + kField.width - 2.0f, kField.y + 2.0f);
    ASSERT_EQ(4, field.Editor()->GetCursorIndex()) << "a press right of the text puts the cursor after it";
    // Empties the lists in place; the object keeps its address, so the renderer set earlier
    // remains valid.
    recorder = DrawRecorder{};
    Dispatch(TE::kEventRepaint, 0, 0);
    ASSERT_EQ(1u, recorder.texts.size());
    std::vector<GUITextureDraw> caret = whiteQuads();
    ASSERT_EQ(1u, caret.size()) << "the caret";
    EXPECT_FLOAT_EQ(cursorX[4], caret[0].rect.x) << "after the last glyph";
    EXPECT_FLOAT_EQ(1.0f, caret[0].rect.width);
    EXPECT_FLOAT_EQ(lineHeight, caret[0].rect.height);
    EXPECT_GE(caret[0].rect.x + 1.0f, recorder.texts[0].right) << "right of the last glyph's ink";
    // Colour channels from 0 to 1 are scaled to 255 and rounded, so 0.5 becomes 128.
    EXPECT_EQ(static_cast<uint8_t>(std::lround(cursorColor.r * 255.0f)), caret[0].color[0]) << "in the skin's cursor colour";

    // Halfway between the first two cursor positions, and so on the first character. The text has
    // no break, so the word runs from 0 to 4.
    Press((cursorX[0] + cursorX[1]) * 0.5f, kField.y + 2.0f, 2);
    ASSERT_EQ(0, std::min(field.Editor()->GetCursorIndex(), field.Editor()->GetSelectIndex()));
    ASSERT_EQ(4, std::max(field.Editor()->GetCursorIndex(), field.Editor()->GetSelectIndex())) << "the double click takes the word";
    recorder = DrawRecorder{};
    Dispatch(TE::kEventRepaint, 0, 0);
    ASSERT_EQ(1u, recorder.texts.size());
    std::vector<GUITextureDraw> selection = whiteQuads();
    ASSERT_EQ(1u, selection.size()) << "one line, one highlight";
    EXPECT_FLOAT_EQ(cursorX[0], selection[0].rect.x);
    // The highlight is one point wider than the distance between the two cursor positions.
    EXPECT_FLOAT_EQ(cursorX[4] - cursorX[0] + 1.0f, selection[0].rect.width);
    EXPECT_LE(selection[0].rect.x, recorder.texts[0].left) << "the highlight covers the word's glyph run";
    EXPECT_GE(selection[0].rect.x + selection[0].rect.width, recorder.texts[0].right);
    EXPECT_EQ(static_cast<uint8_t>(std::lround(selectionColor.b * 255.0f)), selection[0].color[2]) << "in the skin's selection colour";
    settings->m_CursorFlashSpeed = keptFlash;
}

// Copy and paste on the desktop path through the pasteboard: the bound keys select the first
// field's text and copy its rendered form; the second field, focused, pastes it.
TEST_F(TextFieldTests, CopyAndPasteMoveTheTextIntoASecondField)
{
    DesktopField first, second;
    first.text = "aba";
    second.rect = kOtherField;
    // Both fields run for each event, always in the same order, and the one without keyboard focus
    // ignores the keys.
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t type) {
        first.Run(type, m_Font, m_Input);
        second.Run(type, m_Font, m_Input);
    };
    // A known text in the buffer beforehand, so that finding "aba" there later can only come from
    // the copy.
    TE::GUIUtility::SetSystemCopyBuffer(Tarnix::String::New("kept"));
    // The parsed event supplies character, key code and modifiers together, which the editor needs
    // to recognise a bound key.
    auto key = [](const char* text) {
        TE::Event* event = TE::Event::ParseKeyEvent(Tarnix::String::New(text));
        Dispatch(TE::kEventKeyDown, 0, 0, {event->GetCharacter(), event->GetKeyCode(), event->GetModifiers()});
    };
    Press(kField.x + 2.0f, kField.y + 2.0f);
    key("^a");
    key("^c");
    EXPECT_EQ("aba", Utf8(TE::GUIUtility::GetSystemCopyBuffer())) << "the first field's rendered text";
    // The press moves keyboard focus, so the paste key that follows is turned away by the first
    // field and handled by the second.
    Press(kOtherField.x + 2.0f, kOtherField.y + 2.0f);
    EXPECT_EQ(second.id, GetGUIState().m_KeyboardControl);
    key("^v");
    EXPECT_EQ("aba", second.text);
    EXPECT_EQ("aba", first.text) << "a copy leaves the first field as it was";
    // The pasted text is three characters long and the cursor ends up behind it.
    EXPECT_EQ(3, second.Editor()->GetCursorIndex());
}
