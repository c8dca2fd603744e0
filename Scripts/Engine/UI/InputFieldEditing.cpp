// The input field's editing state: activation requested and begun in the next late update,
// deactivation with the end-edit event (the value put back first when cancelled), the late
// update that copies the on-screen keyboard's text back through the validation, selection and
// the handlers that lead there, and enabling and disabling the component.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputFieldStrings.h"
#include "Scripts/Engine/UI/InputModule.h"
#include "Scripts/Engine/UI/InputSource.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using InputFieldStrings::NewString;
using InputFieldStrings::SameText;
using InputFieldStrings::View;

namespace
{
// The keyboard's status values the field tells apart.
constexpr int32_t kKeyboardVisible = 0;
// EndFromKeyboard turns this status into m_WasCanceled, which makes DeactivateInputField put back
// the value from before the edit.
constexpr int32_t kKeyboardCanceled = 2;

bool KeyboardSupported()
{
    return TE::TouchScreenKeyboard::GetSupportedOnPlatform();
}
} // namespace

// The ends may come in either order, and the direction is lost: anchor 9 and focus 3 give start 3,
// length 6.
TE::IntRange InputField::KeyboardSelection(int32_t anchor, int32_t focus)
{
    return TE::IntRange{std::min(anchor, focus), std::abs(focus - anchor)};
}

// True when the field itself handles the editing. LateUpdate then stops before it reads anything
// back from the keyboard.
bool InputField::EditsInPlace()
{
    return !KeyboardSupported() || m_KeyboardAllowsInPlaceEditing;
}

void InputField::PushTextToKeyboard()
{
    if (m_Keyboard != nullptr && EditsInPlace())
        m_Keyboard->SetText(m_Text);
}

// Only raises the request; LateUpdate carries it out through ActivateNow. A field already editing
// never reaches ActivateNow, so an inactive keyboard is brought back here with the current value.
void InputField::ActivateInputField()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(m_TextComponent->GetFont()) || !IsActive() || !IsInteractable())
        return;
    if (m_AllowInput && m_Keyboard != nullptr && !m_Keyboard->GetActive())
    {
        m_Keyboard->SetActive(true);
        m_Keyboard->SetText(m_Text);
    }
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateNow()
{
    EventSystem* system = EventSystem::GetCurrent();
    if (!IsAlive(system))
        return;
    if (system->GetSelection() != GetGameObject())
    {
        system->SetSelection(GetGameObject());
        // The selection's handlers ran.
        if (IsDestroyed())
            return;
    }
    InputSource* source = CurrentInputSource();
    if (KeyboardSupported())
    {
        if (source != nullptr && source->GetTouchSupported())
            TE::TouchScreenKeyboard::SetHideInput(GetShouldHideMobileInput());
        Collector::StoreReference(&m_Keyboard,
                                  TE::TouchScreenKeyboard::Open(m_Text, static_cast<TE::TouchScreenKeyboardType>(m_KeyboardType), m_InputType == InputType::AutoCorrect,
                                                                GetMultiLine(), m_InputType == InputType::Password, false, Tarnix::String::New(""), m_CharacterLimit));
        m_KeyboardAllowsInPlaceEditing = TE::TouchScreenKeyboard::GetInPlaceEditing();
        MoveTextEnd(false);
    }
    else
    {
        if (source != nullptr)
            source->SetImeCompositionMode(TE::IMECompositionMode::On);
        SelectAll();
    }
    // Set before UpdateLabel, because the label scrolls to the caret only while editing and
    // otherwise shows the value from its first character.
    m_AllowInput = true;
    // Kept for a cancelled edit. Later edits replace m_Text with new strings, so this reference
    // still holds the starting value.
    Collector::StoreReference(&m_TextBeforeEdit, m_Text);
    m_WasCanceled = false;
    RestartCaretBlink();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    // Cleared before any listener runs, so a listener that deactivates the field again returns at
    // the check above and the end-edit event is not sent twice.
    m_AllowInput = false;
    if (IsAlive(m_Placeholder))
        m_Placeholder->SetEnabled(m_Text->GetLength() == 0);
    if (IsAlive(m_TextComponent) && IsInteractable())
    {
        // The listeners may destroy the field; the keyboard is closed all the same.
        if (m_WasCanceled)
            SetText(m_TextBeforeEdit, true);
        if (!IsDestroyed())
            SendEndEdit();
        if (m_Keyboard != nullptr)
        {
            m_Keyboard->SetActive(false);
            Collector::StoreReference(&m_Keyboard, static_cast<TE::TouchScreenKeyboard*>(nullptr));
        }
        m_CaretPosition = m_CaretSelectPosition = 0;
        if (InputSource* source = CurrentInputSource())
            source->SetImeCompositionMode(TE::IMECompositionMode::Auto);
    }
    if (!IsDestroyed())
        MarkCaretDirty();
}

void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        // Read before ActivateNow, which sets m_AllowInput. The update that begins an edit ends
        // here, so the keyboard is first polled in the next one; a field already editing just
        // drops the request and carries on.
        const bool editing = m_AllowInput;
        if (!editing)
            ActivateNow();
        // Cleared after ActivateNow, not before: selecting the field there can run OnSelect, which
        // raises the request again.
        m_ShouldActivateNextUpdate = false;
        if (!editing)
            return;
    }
    CopyLayoutToCaret();
    if (!m_AllowInput || EditsInPlace())
        return;
    if (m_Keyboard == nullptr || m_Keyboard->GetStatus() != kKeyboardVisible)
    {
        EndFromKeyboard();
        return;
    }
    Tarnix::String* typed = m_Keyboard->GetText();
    // A text difference is settled first, and selections are exchanged only in updates where both
    // texts agree. They then go one way: to the keyboard when its input box is hidden, from it
    // otherwise.
    if (!SameText(m_Text, typed))
    {
        if (m_ReadOnly)
            m_Keyboard->SetText(m_Text);
        else if (!TakeKeyboardText(typed))
            return;
    }
    else if (m_HideMobileInput && m_Keyboard->GetSelectionWritable())
    {
        m_Keyboard->SetSelection(KeyboardSelection(GetCaretPositionInternal(), GetCaretSelectPositionInternal()));
    }
    else if (m_Keyboard->GetSelectionReadable() && !m_HideMobileInput)
    {
        SyncCaretFromKeyboard();
    }
    // The value's listeners may have ended the edit or closed the keyboard.
    if (IsDestroyed() || !m_AllowInput)
        return;
    if (m_Keyboard == nullptr || m_Keyboard->GetStatus() != kKeyboardVisible)
        EndFromKeyboard();
}

// Rebuilds the value from the keyboard's text one character at a time. Returns false when a
// newline submitted the edit, and the caller must then stop. With MultiLineSubmit and no
// validation, "ab\ncd" stores "ab", deselects the field and drops "cd".
bool InputField::TakeKeyboardText(Tarnix::String* typed)
{
    const std::u16string units(View(typed));
    std::u16string accepted;
    // A validator reads the value typed so far, so it is stored after each character; without
    // one it is stored once.
    const bool validating = m_OnValidateInput != nullptr || m_CharacterValidation != CharacterValidation::None;
    Collector::StoreReference(&m_Text, Tarnix::String::New(""));
    for (char16_t c : units)
    {
        if (c == u'\r' || c == u'\x03')
            c = u'\n';
        // The validator may replace the character or return 0 to drop it. The submit test comes
        // afterwards, so it looks at the validated character. With a digits-only validator, "1a2"
        // is checked against "", "1" and "1", and gives "12".
        if (validating)
            c = Validate(m_Text, m_Text->GetLength(), c);
        if (c == u'\n' && m_LineType == LineType::MultiLineSubmit)
        {
            Collector::StoreReference(&m_Text, NewString(accepted));
            if (m_Keyboard != nullptr)
                m_Keyboard->SetText(m_Text);
            OnDeselect(nullptr);
            return false;
        }
        if (c == 0)
            continue;
        accepted.push_back(c);
        if (validating)
            Collector::StoreReference(&m_Text, NewString(accepted));
    }
    Collector::StoreReference(&m_Text, NewString(accepted));
    // Cut after validation, so rejected characters don't use up the limit: with limit 3 and digits
    // only, "a1b2c3" gives "123". A limit of 0 means none.
    if (m_CharacterLimit > 0 && m_Text->GetLength() > m_CharacterLimit)
        Collector::StoreReference(&m_Text, NewString(View(m_Text).substr(0, static_cast<size_t>(m_CharacterLimit))));
    if (m_Keyboard != nullptr && m_Keyboard->GetSelectionReadable())
        SyncCaretFromKeyboard();
    else
        m_CaretPosition = m_CaretSelectPosition = m_Text->GetLength();
    // Validation, the limit or a converted newline may have changed the text. Unless the keyboard
    // is given the result, the next LateUpdate finds a difference again and repeats all this.
    if (m_Keyboard != nullptr && !SameText(m_Text, typed))
        m_Keyboard->SetText(m_Text);
    SendValueChangedAndUpdateLabel();
    return true;
}

void InputField::EndFromKeyboard()
{
    if (m_Keyboard != nullptr)
    {
        // Read before SetText, whose listeners may close or change the keyboard.
        const int32_t status = m_Keyboard->GetStatus();
        if (!m_ReadOnly)
            SetText(m_Keyboard->GetText(), true);
        // Must be set before OnDeselect, which leads to DeactivateInputField. If the edit began
        // with "abc" and is cancelled at "abcd", the value becomes "abcd" here and goes back to
        // "abc" there.
        if (status == kKeyboardCanceled)
            m_WasCanceled = true;
    }
    if (!IsDestroyed())
        OnDeselect(nullptr);
}

// The keyboard must not be null; both callers check it. A range with start 2 and length 3 puts the
// anchor at 2 and the focus at 5.
void InputField::SyncCaretFromKeyboard()
{
    const TE::IntRange range = m_Keyboard->GetSelection();
    const int32_t end = range.start + range.length;
    bool moved = false;
    if (GetCaretPositionInternal() != range.start)
    {
        SetCaretPositionInternal(range.start);
        moved = true;
    }
    if (GetCaretSelectPositionInternal() != end)
    {
        SetCaretSelectPositionInternal(end);
        moved = true;
    }
    // LateUpdate can come here on every update, and restarting the blink each time would keep the
    // caret from ever hiding.
    if (!moved)
        return;
    m_BlinkStartTime = TE::Time::GetUnscaledTime();
    UpdateLabel();
}

void InputField::SendValueChangedAndUpdateLabel()
{
    SendValueChanged();
    if (!IsDestroyed())
        UpdateLabel();
}

void InputField::OnSelect(UIEventData* eventData)
{
    Selectable::OnSelect(eventData);
    // On platform value 31 selection alone does not begin an edit; a left click or a submit still
    // does.
    if (TE::Application::GetPlatform() != 31)
        ActivateInputField();
}

// eventData is null when the keyboard ends the edit. The end-edit listeners run first and may
// destroy the field, hence the check before the base call.
void InputField::OnDeselect(UIEventData* eventData)
{
    DeactivateInputField();
    if (!IsDestroyed())
        Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(UIPointerEventData* eventData)
{
    if (eventData->button == PointerButton::Left)
        ActivateInputField();
}

void InputField::OnSubmit(UIEventData*)
{
    if (IsActive() && IsInteractable() && !m_AllowInput)
        m_ShouldActivateNextUpdate = true;
}

// The first press is shown as Pressed; every later state is shown as Highlighted until
// DeactivateInputField clears the flag, so the field keeps its focused look while editing.
void InputField::ApplyState(SelectableState state, bool instant)
{
    if (m_HasDoneFocusTransition)
        state = SelectableState::Highlighted;
    else if (state == SelectableState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::ApplyState(state, instant);
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // The value must not be null from here on, as its length is read without a check.
    if (m_Text == nullptr)
        Collector::StoreReference(&m_Text, Tarnix::String::New(""));
    m_DrawStart = 0;
    m_DrawEnd = m_Text->GetLength();
    UpdateCaretMaterial();
    if (IsAlive(m_TextComponent))
    {
        AddTextListeners();
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    Collector::StoreReference(&m_BlinkCoroutine, static_cast<TE::Coroutine*>(nullptr));
    // Comes before UnregisterFromRebuild, because deactivating marks the caret dirty and so queues
    // a rebuild that must not outlive the enabled state.
    DeactivateInputField();
    RemoveTextListeners();
    CanvasRebuildRegistry::UnregisterFromRebuild(this);
    if (IsAlive(m_CaretRenderer))
        m_CaretRenderer->Clear();
    if (m_Mesh != nullptr)
        TE::Object::DestroyImmediate(m_Mesh);
    // The caret renderer is only emptied and stays for the next enabling, but the mesh is
    // destroyed, so its reference has to go too.
    Collector::StoreReference(&m_Mesh, static_cast<TE::Mesh*>(nullptr));
    Selectable::OnDisable();
}
} // namespace CanvasUI
