// The input field's pointer: a press selects the field and, once it edits, places the caret
// under the pointer; a drag moves the selection's focus with it and, while the pointer is
// outside the text, a loop on real time keeps extending the selection towards it.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// The drag loop's pause between steps, in real seconds.
constexpr float kMultiLineDragStep = 0.1f;
// At most about twenty steps a second, against ten for multi-line text, where one step covers a
// whole line instead of a character.
constexpr float kSingleLineDragStep = 0.05f;
} // namespace

TE::Vector2 InputField::LocalPointOf(UIPointerEventData* eventData)
{
    // The point is in the text rectangle's own space, the same space as GetRect, which is why
    // DragOutsideStep can compare the two directly.
    TE::Vector2 local{0.0f, 0.0f};
    TE::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->GetRectTransform(), eventData->position, eventData->GetPressCamera(), local);
    return local;
}

bool InputField::CanDrag(UIPointerEventData* eventData)
{
    // Each pointer handler here asks this first, and the live text component it checks for is what
    // they then dereference. Where a touch keyboard is supported, in-place editing or a hidden
    // mobile input is also needed.
    return IsActive() && IsInteractable() && eventData->button == PointerButton::Left && IsAlive(m_TextComponent) &&
           (!TE::TouchScreenKeyboard::GetSupportedOnPlatform() || m_KeyboardAllowsInPlaceEditing || m_HideMobileInput);
}

void InputField::OnPointerDown(UIPointerEventData* eventData)
{
    if (!CanDrag(eventData))
        return;
    EventSystem* system = EventSystem::GetCurrent();
    if (IsAlive(system))
    {
        system->SetSelection(GetGameObject(), eventData);
        // Selecting can run handlers that destroy this field, so it is checked again before any
        // member is used. The same holds after the base handler below.
        if (IsDestroyed())
            return;
    }
    // Read before the base handler runs. When it is false, the press leaves the caret where it
    // was.
    const bool hadFocus = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    if (IsDestroyed())
        return;
    if (!EditsInPlace() && (m_Keyboard == nullptr || !m_Keyboard->GetActive()))
    {
        OnSelect(eventData);
        return;
    }
    if (hadFocus)
    {
        // The hit index counts from the first drawn character, so m_DrawStart turns it into an
        // index in the whole value: hit 3 with drawing from 10 gives 13.
        const int32_t at = CharacterIndexAtPosition(LocalPointOf(eventData)) + m_DrawStart;
        SetCaretPositionInternal(at);
        SetCaretSelectPositionInternal(at);
    }
    UpdateLabel();
    eventData->Use();
}

void InputField::OnBeginDrag(UIPointerEventData* eventData)
{
    if (CanDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(UIPointerEventData* eventData)
{
    // Clearing the flag does not stop the loop at once. The routine sees it on its next resume and
    // ends itself.
    if (CanDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDrag(UIPointerEventData* eventData)
{
    if (!CanDrag(eventData))
        return;
    // Only the focus follows the pointer; the caret position stays as the selection's fixed end.
    SetCaretSelectPositionInternal(CharacterIndexAtPosition(LocalPointOf(eventData)) + m_DrawStart);
    MarkCaretDirty();
    m_DragPositionOutOfBounds = !TE::RectTransformUtility::ScreenPointInRectangle(m_TextComponent->GetRectTransform(), eventData->position, eventData->GetPressCamera());
    // At most one loop runs per field. This relies on MoveNext clearing the handle when it ends.
    if (m_DragPositionOutOfBounds && m_DragCoroutine == nullptr)
        Collector::StoreReference(&m_DragCoroutine, StartCoroutine(DragOutsideRoutine::New(this, eventData)->AsEnumerator()));
    eventData->Use();
}

TE::WaitForRealSeconds* InputField::DragOutsideStep(UIPointerEventData* eventData)
{
    const TE::Vector2 local = LocalPointOf(eventData);
    const TE::Rect rect = m_TextComponent->GetRectTransform()->GetRect();
    // Multi-line text looks only at y and single-line text only at x. Shift is always passed so
    // the selection grows, and the second flag lets a line move on the first or last line reach
    // the very end of the value.
    if (GetMultiLine())
    {
        if (local.y > rect.GetYMax())
            MoveUp(true, true);
        else if (local.y < rect.GetY())
            MoveDown(true, true);
    }
    else if (local.x < rect.GetX())
    {
        MoveLeft(true, false);
    }
    else if (local.x > rect.GetXMax())
    {
        MoveRight(true, false);
    }
    UpdateLabel();
    const float delay = GetMultiLine() ? kMultiLineDragStep : kSingleLineDragStep;
    // One wait object serves all steps of the field. Its duration is set again each time, as the
    // line type may have changed since.
    if (m_DragWait == nullptr)
        Collector::StoreReference(&m_DragWait, TE::WaitForRealSeconds::New(delay));
    else
        m_DragWait->SetDuration(delay);
    return m_DragWait;
}

DragOutsideRoutine* DragOutsideRoutine::New(InputField* field, UIPointerEventData* eventData)
{
    auto* routine = static_cast<DragOutsideRoutine*>(StaticClass()->NewObject());
    if (routine == nullptr)
        throw std::bad_alloc();
    Collector::Store(&routine->m_Field, field);
    Collector::Store(&routine->m_EventData, eventData);
    return routine;
}

bool DragOutsideRoutine::MoveNext()
{
    // Once done, a further call must not reach the clearing below, as the field's handle could by
    // then belong to a newer loop.
    if (m_Done)
        return false;
    if (IsAlive(m_Field) && m_Field->m_UpdateDrag && m_Field->m_DragPositionOutOfBounds)
    {
        // The selection moves before the wait is handed out, so the first step comes without a
        // pause.
        Collector::StoreReference(&m_Wait, m_Field->DragOutsideStep(m_EventData));
        return true;
    }
    m_Done = true;
    Collector::StoreReference(&m_Field->m_DragCoroutine, static_cast<TE::Coroutine*>(nullptr));
    return false;
}

void DragOutsideRoutine::Reset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), kInputRoutineReset);
}
} // namespace CanvasUI
