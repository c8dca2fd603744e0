// GUI's text fields: the editor state object per control ID re-synchronised with the caller's
// text on every call, then either the on-screen keyboard path (a press opens the keyboard, each
// repaint mirrors its text) or the desktop path (pointer selection, key bindings, typed
// characters), and the scroll update.
#include "Scripts/Engine/IMGUI/GUI.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "Scripts/Engine/IMGUI/IMGUIChecks.h"
#include "Scripts/Engine/IMGUI/TextEditor.h"
#include "Scripts/Engine/TextRendering/Font.h"

namespace TrelmEngine
{
namespace GUITextFieldSteps
{
// Raises a managed exception when no event is being processed, so callers use the reference
// without a null check of their own.
Event& CurrentEvent()
{
    Event* current = Event::GetCurrent();
    if (current == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "There is no current GUI event.");
    return *current;
}

// A negative limit means no limit. The length counts UTF-16 units, and a text that already fits
// keeps its string object: with a limit of 3, "abc" stays as it is and "abcdef" is replaced by a
// new "abc".
void CutToMaxLength(GUIContent* content, int32_t maxLength)
{
    Tarnix::String* text = NotNull(content->GetText());
    if (maxLength >= 0 && text->GetLength() > maxLength)
        content->SetText(Tarnix::String::NewUtf16(text->GetChars(), maxLength));
}

// The store answers an object of exactly the editor's class, replacing any other.
TextEditor* EditorOf(int32_t id)
{
    Tarnix::Class* klass = TextEditor::StaticClass();
    Tarnix::Object* state = GUIUtility::GetStateObject(klass->GetTypeObject(), id);
    // The test is for the exact class, so even an object of a derived class is refused; the
    // static_cast below relies on it.
    if (state == nullptr || state->GetClass() != klass)
        Tarnix::RaiseNew(Tarnix::InvalidCastException::StaticClass(), "Specified cast is not valid.");
    return static_cast<TextEditor*>(state);
}

// The style's font, else the skin's; null when neither is a live font.
Font* FontFor(GUIStyle* style)
{
    TrelmEngine::Object* font = style->GetFont();
    if (!TrelmEngine::Object::op_Implicit(font))
        font = NotNull(GUI::GetSkin())->GetFont();
    // GetFont answers the base object type, so the class has to be checked before the cast.
    if (!TrelmEngine::Object::op_Implicit(font) || !Font::StaticClass()->IsAssignableFrom(font->GetClass()))
        return nullptr;
    return static_cast<Font*>(font);
}
} // namespace GUITextFieldSteps

using namespace GUITextFieldSteps;

// The control writes its result into the content object, which is why the text is read back from
// there and not from the argument.
Tarnix::String* GUI::EditTextField(Rect position, Tarnix::String* text)
{
    GUIContent* content = GUIContent::TempContent(text);
    const int32_t id = GUIUtility::GetControlID(0, kFocusKeyboard, position);
    TextFieldControl(position, id, content, false, -1, NotNull(GetSkin())->GetTextField());
    return content->GetText();
}

// Runs for every event. The editor is brought up to date first, because both platform paths read
// its text, position, style and ID.
void GUI::TextFieldControl(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength, GUIStyle* style)
{
    GUIUtility::RequireInsideGUI();
    NotNull(content);
    NotNull(style);
    // Cutting comes before the editor takes the text, so the editing text and its backup both
    // start within the limit.
    CutToMaxLength(content, maxLength);
    TextEditor* editor = EditorOf(id);
    editor->SetText(content->GetText());
    editor->SaveBackup();
    editor->SetPosition(position);
    Tarnix::Collector::StoreReference(&editor->m_Style, style);
    editor->m_Multiline = multiline;
    editor->m_ControlID = id;
    editor->DetectFocusChange();
    if (TouchScreenKeyboard::GetSupportedOnPlatform())
        HandleTextFieldTouch(position, id, content, multiline, maxLength, style, editor);
    else
        HandleTextFieldDesktop(position, id, content, multiline, maxLength, style, editor);
    // Reached after either path, including the desktop path's early returns, which leave only that
    // handler.
    editor->UpdateScrollOffsetIfNeeded(&CurrentEvent());
}

void GUI::HandleTextFieldTouch(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength, GUIStyle* style,
                               TextEditor* editor)
{
    Event& current = CurrentEvent();
    const int32_t type = current.GetType();
    // A press outside the field falls through both branches and stays unconsumed for other
    // controls.
    if (type == kEventMouseDown && position.Contains(current.GetMousePosition()))
    {
        GUIUtility::SetHotControl(id);
        // -1 stands for no field yet. The field that had the keyboard loses its reference here,
        // otherwise its next repaint would go on mirroring a keyboard meant for this one.
        if (s_HotTextField != -1 && s_HotTextField != id)
            Tarnix::Collector::StoreReference(&EditorOf(s_HotTextField)->m_ScreenKeyboard, static_cast<TouchScreenKeyboard*>(nullptr));
        s_HotTextField = id;
        if (GUIUtility::GetKeyboardControl() != id)
            GUIUtility::SetKeyboardControl(id);
        // Each press inside opens a keyboard anew, seeded with the current text, and replaces the
        // one the editor held.
        Tarnix::Collector::StoreReference(&editor->m_ScreenKeyboard,
                                          TouchScreenKeyboard::Open(content->GetText(), TouchScreenKeyboardType::Default, true, multiline, false));
        current.Use();
    }
    else if (type == kEventRepaint)
    {
        if (TouchScreenKeyboard* keyboard = editor->m_ScreenKeyboard)
        {
            // While a keyboard is attached its text wins over what the caller passed in; it can
            // exceed the limit, hence the second cut.
            content->SetText(keyboard->GetText());
            CutToMaxLength(content, maxLength);
            // The text was taken just above, so the keyboard's last state still reaches the caller
            // in the repaint that drops it. Only this step reports a change; mirroring under
            // status 0 does not.
            if (keyboard->GetStatus() != 0)
            {
                Tarnix::Collector::StoreReference(&editor->m_ScreenKeyboard, static_cast<TouchScreenKeyboard*>(nullptr));
                SetChanged(true);
            }
        }
        style->Draw(position, content, id);
    }
}

// Pointer and key cases edit through the editor. Only typed or bound keys set the changed flag,
// which makes the end of the method copy the editor's text back into the content.
void GUI::HandleTextFieldDesktop(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength, GUIStyle* style,
                                 TextEditor* editor)
{
    Event& current = CurrentEvent();
    bool changed = false;
    switch (current.GetType())
    {
    case kEventMouseDown:
        if (position.Contains(current.GetMousePosition()))
        {
            // Being the hot control lets the field receive the later drag and release even when
            // the pointer has left its rectangle.
            GUIUtility::SetHotControl(id);
            GUIUtility::SetKeyboardControl(id);
            editor->m_HasFocus = true;
            editor->MoveCursorToPosition(CurrentEvent().GetMousePosition());
            GUISettings* settings = NotNull(NotNull(GetSkin())->GetSettings());
            // The cursor has already moved to the pointer, so the word or paragraph selected is
            // the one under it. Drag snap 0 goes with words and 1 with paragraphs.
            if (current.GetClickCount() == 2 && settings->GetDoubleClickSelectsWord())
            {
                editor->SelectCurrentWord();
                editor->SetDragSnap(0);
                editor->SetDragWholeUnits(true);
            }
            if (current.GetClickCount() == 3 && settings->GetTripleClickSelectsLine())
            {
                editor->SelectCurrentParagraph();
                editor->SetDragWholeUnits(true);
                editor->SetDragSnap(1);
            }
            current.Use();
        }
        break;
    case kEventMouseDrag:
        if (GUIUtility::GetHotControl() == id)
        {
            if (current.GetShift())
                editor->MoveCursorToPosition(current.GetMousePosition());
            else
                editor->SelectToPosition(current.GetMousePosition());
            current.Use();
        }
        break;
    case kEventMouseUp:
        if (GUIUtility::GetHotControl() == id)
        {
            editor->SetDragWholeUnits(false);
            GUIUtility::SetHotControl(0);
            current.Use();
        }
        break;
    case kEventKeyDown:
    {
        // Without focus the whole handler ends here, so the text input flag below is not raised
        // either.
        if (GUIUtility::GetKeyboardControl() != id)
            return;
        // Bound keys go first, so that a key the editor handles is not typed as a character as
        // well.
        if (editor->HandleKeyEvent(&current))
        {
            current.Use();
            changed = true;
            content->SetText(editor->GetText());
            break;
        }
        const char16_t character = current.GetCharacter();
        // Tab can show up as a key code or as a character; either way it is left unconsumed for
        // the caller.
        if (current.GetKeyCode() == 9 || character == 9)
            return;
        if (character == 10 && !multiline && !current.GetAlt())
            return;
        Font* font = FontFor(style);
        // A line break is accepted without asking the font; other characters need a font that has
        // them. With no font, only line breaks can be typed.
        if (character == 10 || (font != nullptr && font->HasCharacter(character)))
        {
            editor->ReplaceSelection(Tarnix::String::NewUtf16(&character, 1));
            changed = true;
        }
        else if (character == 0)
        {
            // A key without a character deletes the selection only while an input composition is
            // under way; the event is consumed in both cases.
            if (!Tarnix::IsNullOrEmpty(Input::GetCompositionString()))
            {
                editor->ReplaceSelection(Tarnix::String::Empty());
                changed = true;
            }
            current.Use();
        }
        break;
    }
    case kEventRepaint:
        // With focus the editor draws the text together with its caret or selection, in place of
        // the style's plain drawing.
        if (GUIUtility::GetKeyboardControl() == id)
            editor->DrawCursor(content->GetText());
        else
            style->Draw(position, content, id);
        break;
    default:
        break;
    }
    if (GUIUtility::GetKeyboardControl() == id)
        GUIUtility::SetTextFieldInput(true);
    if (changed)
    {
        SetChanged(true);
        // Only the content is cut here. With a limit of 3, typing b after "aba" leaves "abab" in
        // the editor and "aba" in the content, and the next call gives the editor the cut text.
        content->SetText(editor->GetText());
        CutToMaxLength(content, maxLength);
        current.Use();
    }
}
} // namespace TrelmEngine
