// The field's selection, its frame (the touch keyboard or typed characters and composition,
// Return and Tab, the caret's blink), its keys and its start.
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIKeyNavigation.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"

#include <algorithm>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Selecting a field stamps the frame and saves label settings; a later Update opens the touch
// keyboard or the input method, and following frames feed text into Insert or Set before handling
// editing keys, the caret blink, Return and Tab. Deselecting restores the label and closes the
// keyboard. The selected field, open keyboard, scroll offset and last composition are static, so
// they belong to whichever field is selected. Callbacks run inside these steps may deselect or
// destroy the field, which is why liveness and selection are tested again after them.
constexpr int32_t kKeyTab = 9, kKeyReturn = 13, kKeyKeypadEnter = 271;
constexpr int32_t kKeyUp = 273, kKeyDown = 274, kKeyRight = 275, kKeyLeft = 276, kKeyHome = 278, kKeyEnd = 279;
constexpr int32_t kKeyBackspace = 8, kKeyDelete = 127, kKeyA = 97, kKeyC = 99, kKeyV = 118, kKeyX = 120;

bool Shift()
{
    return UICamera::KeyHeld(303) || UICamera::KeyHeld(304);
}

bool Control()
{
    return UICamera::KeyHeld(305) || UICamera::KeyHeld(306);
}

Tarnix::String* TextOf(const char* utf8)
{
    return Tarnix::String::New(utf8);
}

Tarnix::String* OneCharacter(char16_t c)
{
    return Tarnix::String::NewUtf16(&c, 1);
}
} // namespace

bool UIInput::UsesTouchKeyboard()
{
    const int32_t platform = TE::Application::GetPlatform();
    return platform == 8 || platform == 11 || (platform >= 18 && platform <= 22);
}

// ---- Selection ----

void UIInput::OnSelect(bool isSelected)
{
    if (!isSelected)
    {
        OnDeselectEvent();
        return;
    }
    if (IsLive(label) && label->supportEncoding)
        label->SetSupportEncoding(false);
    if (IsLive(this))
        OnSelectEvent();
}

void UIInput::OnSelectEvent()
{
    // Update skips the frame stamped here, so the key or click that selected the field isn't also
    // taken as input to it.
    selectTimeFrame = TE::Time::GetFrameCount();
    Collector::StoreReference(&selection, this);
    if (needsInit)
        Init();
    if (IsLive(label))
    {
        // The label's ellipsis setting is remembered and switched off for editing; OnDeselectEvent
        // compares against this copy and puts it back.
        savedEllipsis = label->overflowEllipsis;
        if (savedEllipsis)
        {
            label->SetOverflowEllipsis(false);
            label->MarkAsChanged();
        }
        // Opening the keyboard is only requested here. Update carries it out in a later frame and
        // resets the mark to -1, which means nothing is pending.
        if (GetGameObject()->GetActiveInHierarchy())
            selectMeFrame = TE::Time::GetFrameCount();
    }
}

void UIInput::OnDeselectEvent()
{
    if (needsInit)
        Init();
    if (IsLive(label))
    {
        if (label->overflowEllipsis != savedEllipsis)
            label->SetOverflowEllipsis(savedEllipsis);
        if (GetGameObject()->GetActiveInHierarchy())
        {
            if (keyboard != nullptr)
            {
                waitForKeyboard = false;
                // The shared reference is cleared before the keyboard is closed, so code reached
                // from the closing already finds no open keyboard.
                TE::TouchScreenKeyboard* open = keyboard;
                Collector::StoreReference(&keyboard, static_cast<TE::TouchScreenKeyboard*>(nullptr));
                open->SetActive(false);
            }
            Tarnix::String* value = GetValue();
            if (value->GetLength() == 0)
            {
                label->SetText(defaultTextValue);
                label->SetColor(defaultColorValue);
            }
            else
                label->SetText(value);
            TE::Input::SetIMECompositionMode(TE::IMECompositionMode::Auto);
            // Scrolling in UpdateLabel may have left the label aligned left or right, so the
            // field's own alignment is put back.
            if (label->alignment != savedAlignment)
                label->SetAlignment(savedAlignment);
        }
    }
    // Another field may already have taken the selection, in which case it must not be cleared.
    // Clearing comes before UpdateLabel, which then sees an unselected field and hides the caret
    // and highlight.
    if (selection == this)
        Collector::StoreReference(&selection, static_cast<UIInput*>(nullptr));
    UpdateLabel();
    if (submitOnUnselect && IsLive(this))
        Submit();
}

// ---- Press and drag ----

void UIInput::OnPress(bool isPressed)
{
    const InputScheme scheme = UICamera::GetCurrentScheme();
    if (!isPressed || !GetIsSelected() || !IsLive(label) || (scheme != InputScheme::Mouse && scheme != InputScheme::Touch))
        return;
    selectionEndIndex = GetCharUnderMouse();
    // The start index is the anchor. With the caret at 2, a press at 6 moves both indices to 6,
    // but with Shift held it selects 2..6.
    if (!Shift())
        selectionStartIndex = selectionEndIndex;
}

void UIInput::OnDrag(TE::Vector2)
{
    const InputScheme scheme = UICamera::GetCurrentScheme();
    // Only the end follows the pointer; the start stays where OnPress left it, so dragging back
    // past it simply puts the indices in reverse order.
    if (IsLive(label) && (scheme == InputScheme::Mouse || scheme == InputScheme::Touch))
        selectionEndIndex = GetCharUnderMouse();
}

// ---- Keys ----

void UIInput::OnKey(TE::KeyCode keyCode)
{
    const int32_t key = int32_t(keyCode);
    const int32_t frame = TE::Time::GetFrameCount();
    // The stamp is shared by the fields, so a Tab that moves the selection on isn't handled a
    // second time in the same frame by the field that receives it.
    if (ignoreKeyFrame == frame)
        return;
    UICamera* events = UICamera::current;
    if (IsLive(events) && (key == events->cancelKeyA || key == events->cancelKeyB) && key != 0)
    {
        ignoreKeyFrame = frame;
        SetIsSelected(false);
        return;
    }
    if (key != kKeyTab)
        return;
    // Stamped before deselecting, because deselection can run submit callbacks that lead back
    // here. Navigation follows only if the field survived them.
    ignoreKeyFrame = frame;
    SetIsSelected(false);
    if (!IsLive(this))
        return;
    if (auto* navigation = GetGameObject()->GetComponent<UIKeyNavigation>(); IsLive(navigation))
        navigation->OnKey(TE::KeyCode(kKeyTab));
}

// Caret moves, deletion forward and back, and the clipboard, for a field typed into directly.
void UIInput::EditingKeys()
{
    Tarnix::String* value = GetValue();
    const int32_t length = value->GetLength();
    // Moves the end index, and the start too unless Shift is held. From a selection of 2..5, Right
    // gives 6..6, or 2..6 with Shift, when the value is long enough.
    auto moveTo = [this](int32_t index) {
        selectionEndIndex = index;
        if (!Shift())
            selectionStartIndex = index;
        UpdateLabel();
    };
    if (UICamera::KeyDown(kKeyBackspace))
    {
        DoBackspace();
        // Insert has replaced the value by now, so the value and length read above no longer hold
        // and the other keys wait for another frame.
        return;
    }
    if (UICamera::KeyDown(kKeyDelete) && length > 0)
    {
        // A bare caret at 2 becomes the range 2..3, so inserting nothing removes the character
        // after it. At the end of the value there is nothing to widen over.
        if (selectionStartIndex == selectionEndIndex && selectionEndIndex < length)
            ++selectionEndIndex;
        Insert(Tarnix::String::Empty());
        return;
    }
    if (UICamera::KeyDown(kKeyLeft))
        moveTo(std::max(0, selectionEndIndex - 1));
    else if (UICamera::KeyDown(kKeyRight))
        moveTo(std::min(length, selectionEndIndex + 1));
    else if (UICamera::KeyDown(kKeyHome))
        moveTo(0);
    else if (UICamera::KeyDown(kKeyEnd))
        moveTo(length);
    else if ((UICamera::KeyDown(kKeyUp) || UICamera::KeyDown(kKeyDown)) && IsLive(label) && label->maxLineCount != 1)
        moveTo(std::clamp(label->GetCharacterIndex(selectionEndIndex, UICamera::KeyDown(kKeyUp) ? kKeyUp : kKeyDown), 0, length));
    else if (Control())
    {
        if (UICamera::KeyDown(kKeyA))
        {
            selectionStartIndex = 0;
            selectionEndIndex = length;
            UpdateLabel();
        }
        else if (UICamera::KeyDown(kKeyC) || UICamera::KeyDown(kKeyX))
        {
            Tarnix::String* selected = GetSelection();
            // A password's text isn't put on the clipboard, although the cut key still removes the
            // selected part.
            if (selected->GetLength() > 0 && inputType != int32_t(InputType::Password))
                OxbelTools::SetClipboard(selected);
            if (UICamera::KeyDown(kKeyX) && selected->GetLength() > 0)
                Insert(Tarnix::String::Empty());
        }
        else if (UICamera::KeyDown(kKeyV))
        {
            Tarnix::String* pasted = OxbelTools::GetClipboard();
            // Pasting goes through Insert, so it replaces the selection and is held to the filter
            // and the character limit like typing.
            if (pasted != nullptr && pasted->GetLength() > 0)
                Insert(pasted);
        }
    }
}

// ---- The frame ----

void UIInput::OpenKeyboardOrInputMethod()
{
    if (UsesTouchKeyboard())
    {
        Tarnix::String* text;
        const bool hidden = GetInputShouldBeHidden();
        if (hidden)
        {
            TE::TouchScreenKeyboard::SetHideInput(true);
            // With hidden input the keyboard holds only this one character instead of the value.
            // KeyboardText reads edits from how the keyboard's text differs from it.
            text = TextOf(kPlaceholder);
        }
        else
        {
            TE::TouchScreenKeyboard::SetHideInput(false);
            text = GetValue();
            selectionStartIndex = selectionEndIndex;
        }
        // A keyboard that was just opened may not be active yet, and KeyboardText treats an
        // inactive one as closed and would submit. Update therefore waits on this flag until the
        // keyboard reports itself active.
        waitForKeyboard = true;
        const auto type = TE::TouchScreenKeyboardType(keyboardType);
        TE::TouchScreenKeyboard* opened =
            inputType == int32_t(InputType::Password)
                ? TE::TouchScreenKeyboard::Open(text, type, false, false, true)
                : TE::TouchScreenKeyboard::Open(text, type, !hidden && inputType == int32_t(InputType::AutoCorrect),
                                                IsLive(label) && label->maxLineCount != 1 && !hideInput, false, false, GetDefaultText());
        Collector::StoreReference(&keyboard, opened);
        return;
    }
    TE::Input::SetIMECompositionMode(TE::IMECompositionMode::On);
    UICamera* events = UICamera::current;
    TE::Camera* camera = IsLive(events) ? events->GetCachedCamera() : nullptr;
    Tarnix::ArrayOf<TE::Vector3>* corners = IsLive(label) ? label->GetWorldCorners() : nullptr;
    if (IsLive(camera) && corners != nullptr && corners->GetLength() > 0)
    {
        const TE::Vector3 point = camera->WorldToScreenPoint((*corners)[0]);
        // Screen points are measured from the bottom and the composition position from the top, so
        // y is flipped: at height 600, a y of 100 becomes 500.
        TE::Input::SetCompositionCursorPos(TE::Vector2{point.x, float(TE::Screen::GetHeight()) - point.y});
    }
}

void UIInput::TypedCharacters()
{
    Tarnix::String* typed = TE::Input::GetInputString();
    Tarnix::String* composition = TE::Input::GetCompositionString();
    const bool composing = composition != nullptr && composition->GetLength() > 0;
    // While a composition is open its keystrokes belong to the input method, so the frame's typed
    // characters are left alone.
    if (!composing && typed != nullptr)
    {
        // A copy: the frame's text may change under the insertions' callbacks.
        const std::u16string characters(typed->GetChars(), size_t(typed->GetLength()));
        for (char16_t c : characters)
        {
            // Control characters are dropped because their keys are handled elsewhere: EditingKeys
            // reads backspace and ReturnKeys reads Return, and taking them here too would act
            // twice.
            if (c < u' ' || (c >= 0xF700 && c <= 0xF703) || c == 0xF728)
                continue;
            Insert(OneCharacter(c));
            if (!IsLive(this) || !GetIsSelected())
                return;
        }
    }
    Tarnix::String* last = lastComposition != nullptr ? lastComposition : Tarnix::String::Empty();
    Tarnix::String* now = composition != nullptr ? composition : Tarnix::String::Empty();
    if (!last->Equals(now))
    {
        // With a value of 4 characters and a composition of 2, the end becomes 6; once the
        // composition is empty, the end falls back to the start index.
        selectionEndIndex = now->GetLength() == 0 ? selectionStartIndex : GetValue()->GetLength() + now->GetLength();
        // Stored before the callbacks run, so a nested pass finds the composition unchanged and
        // doesn't report it again.
        Collector::StoreReference(&lastComposition, now);
        UpdateLabel();
        ExecuteOnChange();
    }
}

void UIInput::KeyboardText()
{
    TE::TouchScreenKeyboard* open = keyboard;
    const bool closed = open->GetDone() || !open->GetActive();
    // A closed keyboard isn't asked for its text; the last text seen stands in, so closing alone
    // isn't taken as an edit. Update calls this only with a keyboard set.
    Tarnix::String* t = closed ? cachedKeyboardText : open->GetText();
    if (t == nullptr)
        t = Tarnix::String::Empty();
    if (!GetInputShouldBeHidden())
    {
        if (!t->Equals(cachedKeyboardText))
        {
            Collector::StoreReference(&cachedKeyboardText, t);
            if (!closed)
                Set(t, true);
        }
    }
    else if (!t->Equals(TextOf(kPlaceholder)))
    {
        // The text after the placeholder is what was typed: "|ab" inserts "ab", and an empty text
        // means the placeholder itself was erased, so one character is deleted. The test on closed
        // keeps empty cached text from counting as a backspace.
        if (t->GetLength() > 0)
            Insert(Tarnix::String::NewUtf16(t->GetChars() + 1, t->GetLength() - 1));
        else if (!closed)
            DoBackspace();
        // Putting the placeholder back gives the next frame a fresh point of comparison; otherwise
        // the same characters would be inserted again.
        if (IsLive(this) && keyboard == open)
            open->SetText(TextOf(kPlaceholder));
    }
    if (!IsLive(this) || keyboard != open)
        return;
    if (closed)
    {
        const bool cancelled = open->GetWasCanceled();
        if (!cancelled)
            Submit();
        if (!IsLive(this))
            return;
        // Cleared before deselecting, so OnDeselectEvent finds no keyboard left to close.
        Collector::StoreReference(&keyboard, static_cast<TE::TouchScreenKeyboard*>(nullptr));
        SetIsSelected(false);
        Collector::StoreReference(&cachedKeyboardText, Tarnix::String::Empty());
    }
}

void UIInput::ReturnKeys()
{
    bool newLine = false;
    if (IsLive(label) && label->maxLineCount != 1)
    {
        const bool ctrl = Control();
        // On a multi-line label, the Submit setting makes Return submit and Ctrl+Return break the
        // line; the other settings swap the two. A single-line label leaves newLine false, so
        // Return submits.
        newLine = onReturnKey == int32_t(OnReturnKey::Submit) ? ctrl : !ctrl;
    }
    // Both keys are read into the list before the loop starts, so a callback that destroys the
    // camera can't upset the iteration. The checks inside stop the second key once the field or
    // camera is gone or the selection has moved.
    for (int32_t submitKey : {eventCamera->submitKeyA, eventCamera->submitKeyB})
    {
        if (!IsLive(this) || !IsLive(eventCamera) || !GetIsSelected())
            return;
        // A submit key of 0 is ignored, and the keypad's Enter counts wherever Return is a submit
        // key.
        const bool down = submitKey != 0 && (UICamera::KeyDown(submitKey) || (submitKey == kKeyReturn && UICamera::KeyDown(kKeyKeypadEnter)));
        if (!down)
            continue;
        if (newLine)
        {
            Insert(TextOf(kLineBreak));
            continue;
        }
        if (PointerState* controller = UICamera::controllerPointer; controller != nullptr && IsLive(controller->currentObject))
            controller->clickMode = int32_t(ClickMode::None);
        UICamera::SetCurrentKey(submitKey);
        Submit();
    }
}

void UIInput::Update()
{
    if (!GetIsSelected() || selectTimeFrame == TE::Time::GetFrameCount())
        return;
    if (needsInit)
        Init();
    if (waitForKeyboard && keyboard != nullptr && !keyboard->GetActive())
        return;
    waitForKeyboard = false;
    if (selectMeFrame != -1 && selectMeFrame != TE::Time::GetFrameCount())
    {
        selectMeFrame = -1;
        selectionEndIndex = GetValue()->GetLength();
        // The scroll offset is shared, so one left by the previously selected field must be
        // dropped. For a value of 5 characters the selection then starts as 0..5 with select-all,
        // else 5..5.
        drawStart = 0;
        selectionStartIndex = selectAllTextOnFocus ? 0 : selectionEndIndex;
        if (IsLive(label))
            label->SetColor(activeTextColor);
        OpenKeyboardOrInputMethod();
        if (!IsLive(this))
            return;
        UpdateLabel();
        Tarnix::String* typed = TE::Input::GetInputString();
        // Text typed in the opening frame falls through to be handled below; with none, the
        // field's other work begins next frame.
        if (typed == nullptr || typed->GetLength() == 0)
            return;
    }
    if (keyboard == nullptr)
    {
        TypedCharacters();
        if (IsLive(this) && GetIsSelected() && keyboard == nullptr)
            EditingKeys();
    }
    else
        KeyboardText();
    if (!IsLive(this) || !GetIsSelected())
        return;
    // UpdateLabel shows the caret and pushes this time forward, so the caret stays solid while
    // text is changing and blinks only after a pause.
    if (IsLive(caret) && nextBlink < UnscaledClock::GetTime())
    {
        nextBlink = UnscaledClock::GetTime() + UIInput::kBlinkSeconds;
        caret->SetEnabled(!caret->GetEnabled());
    }
    // UpdateLabel records the alpha it drew the overlays with, so a fading label gets its caret
    // and highlight redrawn to match.
    if (IsLive(label) && lastAlpha != label->effectiveAlpha)
        UpdateLabel();
    if (!IsLive(eventCamera))
        Collector::StoreReference(&eventCamera, UICamera::FindCameraForLayer(GetGameObject()->GetLayer()));
    if (!IsLive(eventCamera))
        return;
    ReturnKeys();
    // Tab is polled here only when the camera's keyboard handling is off.
    if (IsLive(this) && IsLive(eventCamera) && GetIsSelected() && !eventCamera->keyboardEnabled && UICamera::KeyUp(kKeyTab))
        OnKey(TE::KeyCode(kKeyTab));
}

void UIInput::Start()
{
    if (started)
        return;
    if (IsLive(selectOnTab))
    {
        auto* navigation = GetGameObject()->GetComponent<UIKeyNavigation>();
        if (!IsLive(navigation))
            navigation = GetGameObject()->AddComponent<UIKeyNavigation>();
        if (IsLive(navigation))
            Collector::StoreReference(&navigation->onDown, selectOnTab);
        // The target now lives in the navigation component, which OnKey calls for Tab, so the old
        // setting is emptied after the handover.
        Collector::StoreReference(&selectOnTab, static_cast<TE::GameObject*>(nullptr));
    }
    if (loadSavedValue && savedAs != nullptr && savedAs->GetLength() > 0)
        LoadValue();
    else
        Set(WithLineBreaks(GetValue()), true);
    started = true;
}
} // namespace Oxbel
