// The input field's keys and edits: the engine's queued key events while the field is selected
// and editing, the shortcut commands with the clipboard, typed characters through the
// validation, and the deleting edits.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/SystemInfo.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputFieldStrings.h"
#include "Scripts/Engine/UI/Text.h"

#include <algorithm>
#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using InputFieldStrings::NewString;
using InputFieldStrings::View;

namespace
{
// Typing stops past this many code units.
constexpr int32_t kMostTypedUnits = 16381;
// The desktop family whose shortcut modifier is the command key.
constexpr int32_t kCommandKeyFamily = 1;

enum KeyCode : int32_t
{
    kBackspace = 8,
    kReturn = 13,
    kEscape = 27,
    kKeyA = 97,
    kKeyC = 99,
    kKeyV = 118,
    kKeyX = 120,
    kDelete = 127,
    kKeypadEnter = 271,
    kUp = 273,
    kDown = 274,
    kRight = 275,
    kLeft = 276,
    kHome = 278,
    kEnd = 279,
};

// Covers both halves of a pair, so AppendChar drops a character outside the basic plane whole:
// U+1F600 comes as D83D and DE00, and neither is inserted.
bool IsSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}
} // namespace

// Handles the queued events in one go and refreshes the label once at the end, not per key. It
// stops early when the edit ends, by Return or Escape or through a listener.
void InputField::OnUpdateSelected(UIEventData* eventData)
{
    if (!m_AllowInput)
        return;
    if (m_ProcessingEvent == nullptr)
        Collector::StoreReference(&m_ProcessingEvent, TE::Event::New(0));
    bool consumed = false;
    bool finished = false;
    // The flag is tested before PopEvent, so no further event is taken from the queue once the
    // edit is over.
    while (!finished && TE::Event::PopEvent(m_ProcessingEvent))
    {
        TE::Event* event = m_ProcessingEvent;
        if (event->GetRawType() == TE::kEventKeyDown)
        {
            if (HandleKey(event) == EditResult::Finish)
            {
                // Ending sends the end-edit event, and its listener may destroy the field, hence
                // the check before the label.
                DeactivateInputField();
                if (!IsDestroyed())
                    UpdateLabel();
                finished = true;
                break;
            }
            consumed = true;
        }
        const int32_t type = event->GetType();
        if ((type == TE::kEventFirstCommand || type == TE::kEventSecondCommand) && Tarnix::Utf8Of(event->GetCommandName()) == kSelectAllCommand)
        {
            SelectAll();
            consumed = true;
        }
        // A listener ended the edit or took the field away: the rest stays queued.
        if (IsDestroyed() || !m_AllowInput)
            finished = true;
    }
    // Finishing has refreshed the label already, and after a listener's doing there may be no
    // field left to refresh.
    if (!finished && consumed)
        UpdateLabel();
    if (eventData != nullptr)
        eventData->Use();
}

// Works in two passes: first the key code, then, for keys that leave the switch, the character.
// Finish only asks the caller to end the edit; nothing is ended here.
EditResult InputField::HandleKey(TE::Event* event)
{
    const int32_t modifiers = event->GetModifiers();
    const int32_t shortcutBit = TE::SystemInfo::GetOperatingSystemFamily() == kCommandKeyFamily ? TE::kModifierCommand : TE::kModifierControl;
    const bool ctrl = (modifiers & shortcutBit) != 0;
    const bool shift = (modifiers & TE::kModifierShift) != 0;
    // Shift or Alt beside the shortcut key makes the press typing again: Control with Shift and
    // "A" skips select-all and reaches AppendChar.
    const bool ctrlOnly = ctrl && (modifiers & (TE::kModifierShift | TE::kModifierAlt)) == 0;
    switch (event->GetKeyCode())
    {
    case kBackspace:
        Backspace();
        return EditResult::Continue;
    case kDelete:
        ForwardDelete();
        return EditResult::Continue;
    case kReturn:
    case kKeypadEnter:
        // A MultiLineNewline field goes on to the character instead, where the line feed is
        // inserted.
        if (m_LineType != LineType::MultiLineNewline)
            return EditResult::Finish;
        break;
    case kEscape:
        m_WasCanceled = true;
        return EditResult::Finish;
    case kKeyA:
        if (!ctrlOnly)
            break;
        SelectAll();
        return EditResult::Continue;
    case kKeyC:
        if (!ctrlOnly)
            break;
        Copy();
        return EditResult::Continue;
    case kKeyV:
        if (!ctrlOnly)
            break;
        AppendText(TE::GUIUtility::GetSystemCopyBuffer());
        if (!IsDestroyed())
            UpdateLabel();
        return EditResult::Continue;
    case kKeyX:
        if (!ctrlOnly)
            break;
        // The order counts: Copy reads the selection that DeleteSelection removes, and the change
        // event goes last, since its listener may destroy the field.
        Copy();
        DeleteSelection();
        PushTextToKeyboard();
        SendValueChangedAndUpdateLabel();
        return EditResult::Continue;
    case kUp:
        MoveUp(shift, true);
        return EditResult::Continue;
    case kDown:
        MoveDown(shift, true);
        return EditResult::Continue;
    case kRight:
        MoveRight(shift, ctrl);
        return EditResult::Continue;
    case kLeft:
        MoveLeft(shift, ctrl);
        return EditResult::Continue;
    case kHome:
        MoveTextStart(shift);
        return EditResult::Continue;
    case kEnd:
        MoveTextEnd(shift);
        return EditResult::Continue;
    default:
        break;
    }

    char16_t c = event->GetCharacter();
    if (!GetMultiLine())
    {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            return EditResult::Continue;
        if (c == u'\x03')
            c = u'\n';
    }
    else if (c == u'\r' || c == u'\x03')
    {
        // Both are stored as line feeds, so typing puts a single kind of break into a multi-line
        // value.
        c = u'\n';
    }
    if (IsValidChar(c))
        AppendChar(c);
    // A key without a character may still come with a composition under way; FullText shows that
    // in the label though m_Text stays as it is.
    if (c == 0 && !IsDestroyed() && GetCompositionString()->GetLength() != 0)
        UpdateLabel();
    return EditResult::Continue;
}

void InputField::Copy()
{
    // Nothing of a password leaves the field.
    TE::GUIUtility::SetSystemCopyBuffer(m_InputType == InputType::Password ? Tarnix::String::New("") : SelectedString());
}

// Tab and line feed pass without asking the font; other characters need a live font that has them.
bool InputField::IsValidChar(char16_t c)
{
    if (c == u'\x7F')
        return false;
    if (c == u'\t' || c == u'\n')
        return true;
    // The text may have been taken away while editing.
    TE::Font* font = IsAlive(m_TextComponent) ? m_TextComponent->GetFont() : nullptr;
    return IsAlive(font) && font->HasCharacter(c);
}

void InputField::AppendText(Tarnix::String* input)
{
    if (m_ReadOnly || !EditsInPlace())
        return;
    // A copy, since AppendChar runs validators and listeners while the loop is still reading.
    const std::u16string units(View(input));
    const bool singleLine = !GetMultiLine();
    for (char16_t c : units)
    {
        // A single-line field never holds a line break, pasted ones included.
        if (singleLine && (c == u'\n' || c == u'\r'))
            continue;
        // Pasting sends a change event for each inserted character, through InsertChar, and
        // doesn't ask the font as typing does.
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            AppendChar(c);
        // A value listener may have destroyed the field.
        if (IsDestroyed())
            return;
    }
}

void InputField::AppendChar(char16_t input)
{
    // A value of 16381 units still takes one more; at 16382 typing stops.
    if (IsSurrogate(input) || m_ReadOnly || m_Text->GetLength() > kMostTypedUnits || !EditsInPlace())
        return;
    // The lower end is where the character will land once InsertChar has removed the selection;
    // the validator still sees the value with the selection in it.
    const int32_t pos = std::min(GetSelectionFocusPosition(), GetSelectionAnchorPosition());
    if (m_OnValidateInput != nullptr || m_CharacterValidation != CharacterValidation::None)
        input = Validate(m_Text, pos, input);
    // A zero from Validate refuses the character, and the validator itself may destroy the field.
    if (input != 0 && !IsDestroyed())
        InsertChar(input);
}

void InputField::InsertChar(char16_t c)
{
    if (m_ReadOnly)
        return;
    // Comes before the limit check, so a full field can be typed over: with limit 4 and one unit
    // of "1234" selected, three remain and the new one fits.
    DeleteSelection();
    if (m_CharacterLimit > 0 && m_Text->GetLength() >= m_CharacterLimit)
        return;
    std::u16string value(View(m_Text));
    value.insert(std::min(static_cast<size_t>(std::max(m_CaretPosition, 0)), value.size()), 1, c);
    Collector::StoreReference(&m_Text, NewString(value));
    const int32_t next = GetCaretPositionInternal() + 1;
    SetCaretPositionInternal(next);
    SetCaretSelectPositionInternal(next);
    PushTextToKeyboard();
    SendValueChanged();
}

// Changes only the value and the positions; telling the keyboard and the listeners is left to the
// callers.
void InputField::DeleteSelection()
{
    if (m_ReadOnly || !HasTextSelection())
        return;
    std::u16string value(View(m_Text));
    const auto length = static_cast<int32_t>(value.size());
    const int32_t anchor = std::clamp(GetCaretPositionInternal(), 0, length);
    const int32_t focus = std::clamp(GetCaretSelectPositionInternal(), 0, length);
    const int32_t from = std::min(anchor, focus);
    value.erase(static_cast<size_t>(from), static_cast<size_t>(std::max(anchor, focus) - from));
    Collector::StoreReference(&m_Text, NewString(value));
    // The higher end is brought down to the lower, so both meet where the gap closed: 11 and 6
    // become 6 and 6.
    if (anchor < focus)
        SetCaretSelectPositionInternal(anchor);
    else
        SetCaretPositionInternal(focus);
}

void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (HasTextSelection())
    {
        DeleteSelection();
    }
    else
    {
        // A caret beyond the value counts as its end; at 0 nothing is erased and no event is sent.
        const int32_t anchor = std::min(GetCaretPositionInternal(), m_Text->GetLength());
        if (anchor <= 0)
            return;
        std::u16string value(View(m_Text));
        value.erase(static_cast<size_t>(anchor - 1), 1);
        Collector::StoreReference(&m_Text, NewString(value));
        SetCaretPositionInternal(anchor - 1);
        SetCaretSelectPositionInternal(anchor - 1);
    }
    PushTextToKeyboard();
    SendValueChangedAndUpdateLabel();
}

void InputField::ForwardDelete()
{
    if (m_ReadOnly)
        return;
    if (HasTextSelection())
    {
        DeleteSelection();
    }
    else
    {
        // The caret stays where it is while the rest moves up to it. At the end of the value, 11
        // of 11, nothing changes and no event is sent.
        const int32_t anchor = GetCaretPositionInternal();
        if (anchor < 0 || anchor >= m_Text->GetLength())
            return;
        std::u16string value(View(m_Text));
        value.erase(static_cast<size_t>(anchor), 1);
        Collector::StoreReference(&m_Text, NewString(value));
    }
    PushTextToKeyboard();
    SendValueChangedAndUpdateLabel();
}

// Without a selection this is the empty string, and Copy then puts that on the clipboard.
// Direction doesn't matter: 5 to 2 and 2 to 5 give the same three units.
Tarnix::String* InputField::SelectedString()
{
    if (!HasTextSelection())
        return Tarnix::String::New("");
    const std::u16string_view value = View(m_Text);
    const auto length = static_cast<int32_t>(value.size());
    const int32_t anchor = std::clamp(GetCaretPositionInternal(), 0, length);
    const int32_t focus = std::clamp(GetCaretSelectPositionInternal(), 0, length);
    const int32_t from = std::min(anchor, focus);
    return NewString(value.substr(static_cast<size_t>(from), static_cast<size_t>(std::max(anchor, focus) - from)));
}
} // namespace CanvasUI
