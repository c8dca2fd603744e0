/*
 * Keeps one event record per pointer id and refreshes it from touch or mouse input.
 * FetchTouchPointerData and FetchMouseState get their records through FindPointerData, fill in
 * position, movement and button, and raycast through the event system into the shared
 * m_RaycastResultCache, which they empty again. Mouse buttons are reported through m_MouseState,
 * one object that each fetch overwrites. HandleMove and HandleDrag act on the hit and movement
 * stored in a record, so the fetch has to come before them. A record stays in the table, with its
 * press and drag state, until DropPointerData or ClearSelection removes it.
 */
#include "Scripts/Engine/UI/PointerModule.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventDispatch.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputSource.h"
#include "Scripts/Engine/UI/SharedListPool.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Allocates through the type's runtime class and turns a null result into std::bad_alloc, so the
// New methods use the pointer unchecked. It runs no Ctor: a type that has one must call it itself,
// as MouseFrameState::New does.
template<class T>
T* NewRecord()
{
    auto* object = static_cast<T*>(T::StaticClass()->NewObject());
    if (object == nullptr)
        throw std::bad_alloc();
    return object;
}
} // namespace

bool CursorLocked()
{
    return TE::Cursor::GetLockState() == TE::CursorLockMode::Locked;
}

ButtonPressData* ButtonPressData::New()
{
    return NewRecord<ButtonPressData>();
}

MouseButtonEntry* MouseButtonEntry::New(PointerButton button)
{
    auto* entry = NewRecord<MouseButtonEntry>();
    entry->button = button;
    // The press data is made together with the entry because SetButton and the two Any...ThisFrame
    // queries dereference eventData without a null check.
    Collector::StoreReference(&entry->eventData, ButtonPressData::New());
    return entry;
}

void MouseFrameState::Ctor()
{
    // The methods below use the list unchecked, so this has to run before the first of them.
    Collector::StoreReference(&m_TrackedButtons, Tarnix::List<MouseButtonEntry*>::New());
}

MouseFrameState* MouseFrameState::New()
{
    auto* state = NewRecord<MouseFrameState>();
    state->Ctor();
    return state;
}

// A button that went down and up within one frame counts both here and in AnyReleaseThisFrame.
// With no tracked buttons both answer false.
bool MouseFrameState::AnyPressThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->eventData->WentDownThisFrame())
            return true;
    return false;
}

bool MouseFrameState::AnyReleaseThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->eventData->WentUpThisFrame())
            return true;
    return false;
}

// Appending only after a failed search keeps one entry per button, however often the button is
// asked for.
MouseButtonEntry* MouseFrameState::GetButton(PointerButton button)
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->button == button)
            return (*m_TrackedButtons)[i];
    MouseButtonEntry* entry = MouseButtonEntry::New(button);
    m_TrackedButtons->Add(entry);
    return entry;
}

// Overwrites the existing entry in place, so an entry obtained from GetButton earlier shows the
// new state as well.
void MouseFrameState::SetButton(PointerButton button, ButtonFrameState state, UIPointerEventData* data)
{
    ButtonPressData* press = GetButton(button)->eventData;
    press->buttonState = state;
    Collector::StoreReference(&press->buttonData, data);
}

void PointerModuleBase::Ctor()
{
    // The base is set up first; the table and the mouse state must then exist before any fetch,
    // since the methods use both without a null check.
    InputModule::Ctor();
    Collector::StoreReference(&m_PointerData, PointerTable::New());
    Collector::StoreReference(&m_MouseState, MouseFrameState::New());
}

// False has two meanings: the record was already there, or it is absent and was not to be made.
// Callers that pass create as false must therefore look at data, not at the result.
bool PointerModuleBase::FindPointerData(int32_t id, UIPointerEventData*& data, bool create)
{
    if (m_PointerData->TryGetValue(id, data))
        return false;
    // This null is how FetchLastPointerData reports an unknown id.
    data = nullptr;
    if (!create)
        return false;
    data = UIPointerEventData::New(m_EventSystem);
    // The record carries its own table key because DropPointerData removes it by that value; the
    // two must stay equal.
    data->pointerKey = id;
    m_PointerData->Add(id, data);
    return true;
}

void PointerModuleBase::DropPointerData(UIPointerEventData* data)
{
    m_PointerData->Remove(data->pointerKey);
}

// A finger id without a record counts as pressed whatever its phase, so a touch first met while
// moving still gets its press. Both flags can be true in one call, for instance for a new id whose
// phase is already Ended.
UIPointerEventData* PointerModuleBase::FetchTouchPointerData(TE::Touch touch, bool& pressed, bool& released)
{
    UIPointerEventData* data = nullptr;
    const bool created = FindPointerData(touch.m_FingerId, data, true);
    data->Reset();
    pressed = created || touch.m_Phase == TE::TouchPhase::Began;
    released = touch.m_Phase == TE::TouchPhase::Ended || touch.m_Phase == TE::TouchPhase::Canceled;
    if (created)
        data->position = touch.m_Position;
    // The movement is measured against the previous position, so this must precede the assignment
    // below. From (100, 50) to (104, 53) it is (4, 3); on a press it is zero, because the old
    // position belongs to no current contact.
    data->delta = pressed ? TE::Vector2{0.0f, 0.0f} : touch.m_Position - data->position;
    data->position = touch.m_Position;
    data->button = PointerButton::Left;
    // A cancelled touch gets an empty hit instead of a raycast, so PointerPress::TouchPress
    // releases it over no object.
    if (touch.m_Phase == TE::TouchPhase::Canceled)
        data->pointerCurrentRaycast = RaycastResult{};
    else
    {
        EventSystemOrRaise()->RaycastAll(data, m_RaycastResultCache);
        data->pointerCurrentRaycast = FirstHit(m_RaycastResultCache);
        // The mouse fetch uses the same list, so it is emptied as soon as the first hit has been
        // taken out.
        m_RaycastResultCache->Clear();
    }
    return data;
}

// Copies only what the mouse buttons have in common. Key, button, press, click and drag fields
// stay the destination's own, which lets each button run its own press and drag.
void PointerModuleBase::CopyPointerData(UIPointerEventData* from, UIPointerEventData* to)
{
    to->position = from->position;
    to->delta = from->delta;
    to->scrollAmount = from->scrollAmount;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    to->SetEnteredObject(from->enteredObject);
}

ButtonFrameState PointerModuleBase::FrameStateOfMouseButton(int32_t button)
{
    InputSource* input = GetInputSource();
    const bool down = input->GetMouseButtonDown(button);
    const bool up = input->GetMouseButtonUp(button);
    // Tested first because either single test below would lose the other change. A button that is
    // merely held reports NotChanged, just as an idle one does.
    if (down && up)
        return ButtonFrameState::PressedAndReleased;
    if (down)
        return ButtonFrameState::Pressed;
    return up ? ButtonFrameState::Released : ButtonFrameState::NotChanged;
}

UIPointerEventData* PointerModuleBase::FetchLastPointerData(int32_t id)
{
    UIPointerEventData* data = nullptr;
    FindPointerData(id, data, false);
    return data;
}

// Comparing squares avoids a square root. With a threshold of 10, a move of (6, 8) gives 100 >=
// 100 and begins the drag, while (6, 7) gives 85 and does not.
bool PointerModuleBase::ShouldBeginDrag(TE::Vector2 pressPosition, TE::Vector2 position, float threshold, bool useThreshold)
{
    if (!useThreshold)
        return true;
    return (pressPosition - position).GetSqrMagnitude() >= threshold * threshold;
}

void PointerModuleBase::ClearSelection()
{
    UIEventData* data = GetUIEventData();
    // Exit receivers may change the table: its pointers are walked from a copy.
    auto* pointers = SharedListPool<UIPointerEventData*>::Get();
    for (auto& entry : *m_PointerData)
        pointers->Add(entry.m_Value);
    // The hover updates run while the table is still filled, so a receiver that asks about a
    // pointer can still find its record; only then is the table cleared.
    for (int32_t i = 0; i < pointers->Count(); ++i)
        UpdateHover((*pointers)[i], nullptr);
    // Hands the borrowed list back to the pool; it must not be touched after this.
    SharedListPool<UIPointerEventData*>::Release(pointers);
    m_PointerData->Clear();
    EventSystemOrRaise()->SetSelection(nullptr, data);
}

// The selection survives only when the select receiver found for the pressed object is the
// selected object itself. Otherwise it is cleared; choosing a new selection is not done here.
void PointerModuleBase::DeselectOnPressElsewhere(TE::GameObject* pressedObject, UIEventData* pointerData)
{
    TE::GameObject* selectable = EventDispatch::FindReceiverObject(pressedObject, EventDispatch::select);
    EventSystem* eventSystem = EventSystemOrRaise();
    if (!TE::Object::CompareEngineObjects(selectable, eventSystem->GetSelection()))
        eventSystem->SetSelection(nullptr, pointerData);
}

// The id is ignored. The left record takes the input and the single raycast, and the other two
// buttons copy from it. The returned state is overwritten by the next call, so it should not be
// kept as a snapshot.
MouseFrameState* PointerModuleBase::FetchMouseState(int32_t)
{
    UIPointerEventData* left = nullptr;
    const bool created = FindPointerData(kMouseLeftId, left, true);
    left->Reset();
    InputSource* input = GetInputSource();
    // A new record starts at the current mouse position, so its first movement is zero and not a
    // jump from the initial position.
    if (created)
        left->position = input->GetMousePosition();
    const TE::Vector2 position = input->GetMousePosition();
    // While the cursor is locked the pointer is parked at (-1, -1) without movement, and the
    // raycast below uses that position.
    if (CursorLocked())
    {
        left->position = {-1.0f, -1.0f};
        left->delta = {0.0f, 0.0f};
    }
    else
    {
        left->delta = position - left->position;
        left->position = position;
    }
    left->scrollAmount = input->GetMouseScrollDelta();
    left->button = PointerButton::Left;
    EventSystemOrRaise()->RaycastAll(left, m_RaycastResultCache);
    left->pointerCurrentRaycast = FirstHit(m_RaycastResultCache);
    m_RaycastResultCache->Clear();

    // The copies are made after the raycast so that the right and middle records receive this
    // frame's hit too.
    UIPointerEventData* right = nullptr;
    FindPointerData(kMouseRightId, right, true);
    CopyPointerData(left, right);
    right->button = PointerButton::Right;
    UIPointerEventData* middle = nullptr;
    FindPointerData(kMouseMiddleId, middle, true);
    CopyPointerData(left, middle);
    middle->button = PointerButton::Middle;

    // Input indices 0, 1 and 2 stand for left, right and middle here; each button has its own
    // frame state although the position and hit are shared.
    m_MouseState->SetButton(PointerButton::Left, FrameStateOfMouseButton(0), left);
    m_MouseState->SetButton(PointerButton::Right, FrameStateOfMouseButton(1), right);
    m_MouseState->SetButton(PointerButton::Middle, FrameStateOfMouseButton(2), middle);
    return m_MouseState;
}

// A locked cursor hovers over nothing, whatever the raycast hit.
void PointerModuleBase::HandleMove(UIPointerEventData* pointer)
{
    UpdateHover(pointer, CursorLocked() ? nullptr : pointer->pointerCurrentRaycast.m_GameObject);
}

void PointerModuleBase::HandleDrag(UIPointerEventData* pointer)
{
    if (!pointer->PointerHasMoved() || CursorLocked() || pointer->dragObject == nullptr)
        return;
    if (!pointer->dragging)
    {
        const float threshold = static_cast<float>(EventSystemOrRaise()->GetDragThreshold());
        // The distance runs from the press position, not from the last frame, so slow movement
        // adds up. With a threshold of 5, steps of 2 in one direction give distances 2, 4 and 6,
        // and the third step begins the drag.
        if (!ShouldBeginDrag(pointer->pressScreenPosition, pointer->position, threshold, pointer->applyDragThreshold))
            return;
        EventDispatch::Execute(pointer->dragObject, pointer, EventDispatch::beginDrag);
        // Set so that begin-drag is sent once per drag; Release relies on it to decide on drop and
        // end-drag.
        pointer->dragging = true;
    }
    // A drag taken by another object than the pressed one ends the press: that object gets its
    // pointer-up and Release will send no click. When both are the same object, the press stays
    // and can still end in a click.
    if (pointer->GetPressedObject() != pointer->dragObject)
    {
        EventDispatch::Execute(pointer->GetPressedObject(), pointer, EventDispatch::pointerUp);
        pointer->clickEligible = false;
        pointer->SetPressedObject(nullptr);
        pointer->SetRawPressedObject(nullptr);
    }
    EventDispatch::Execute(pointer->dragObject, pointer, EventDispatch::drag);
}

// An unknown pointer id answers false, and so does an entered object that has since been
// destroyed.
bool PointerModuleBase::IsPointerOverObject(int32_t pointerId)
{
    UIPointerEventData* data = FetchLastPointerData(pointerId);
    return data != nullptr && IsAlive(data->enteredObject);
}

Tarnix::String* PointerModuleBase::ToString()
{
    // The name comes from the runtime class, so a derived module shows its own type.
    std::string text = std::string("<b>Pointer Input Module of type: </b>") + GetClass()->GetName() + "\n\n";
    for (auto& entry : *m_PointerData)
    {
        if (entry.m_Value == nullptr)
            continue;
        text += "<B>Pointer:</b> " + std::to_string(entry.m_Key) + "\n";
        text += Tarnix::Utf8Of(entry.m_Value->ToString()) + "\n";
    }
    return Tarnix::String::New(text.c_str());
}

void RegisterPointerModule(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Family keeps these methods to the class and its descendants on the runtime side, although
    // C++ declares them public.
    constexpr uint16_t kVirtual = MethodAttributes::Family | MethodAttributes::Virtual;
    constexpr uint16_t kAccessor = RH::kAccessor;
    ClassBuilder<ButtonFrameState>(image, kNamespace, "ButtonFrameState");
    ClassBuilder<ButtonPressData>(image, kNamespace, "ButtonPressData")
        .Field("buttonState", &ButtonPressData::buttonState)
        .Field("buttonData", &ButtonPressData::buttonData)
        .Method("get_wentDownThisFrame", &ButtonPressData::WentDownThisFrame, kAccessor)
        .Method("get_wentUpThisFrame", &ButtonPressData::WentUpThisFrame, kAccessor);
    ClassBuilder<MouseButtonEntry>(image, kNamespace, "MouseButtonEntry")
        .Field("button", &MouseButtonEntry::button)
        .Field("eventData", &MouseButtonEntry::eventData);
    ClassBuilder<MouseFrameState>(image, kNamespace, "MouseFrameState")
        .Field("m_TrackedButtons", &MouseFrameState::m_TrackedButtons, FieldAttributes::Private)
        .Constructor<&MouseFrameState::Ctor>()
        .Method("AnyPressThisFrame", &MouseFrameState::AnyPressThisFrame)
        .Method("AnyReleaseThisFrame", &MouseFrameState::AnyReleaseThisFrame)
        .Method("GetButton", &MouseFrameState::GetButton)
        .Method("SetButton", &MouseFrameState::SetButton);
    using Self = PointerModuleBase;
    // The table and the mouse state are built by Ctor and hold live input, so they are marked as
    // not serialized.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // FetchMouseState has two overloads, so RH::Member names the signature to pick each one.
    ClassBuilder<Self>(image, kNamespace, "PointerModuleBase", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("m_PointerData", &Self::m_PointerData, kState)
        .Field("m_MouseState", &Self::m_MouseState, kState)
        .Constructor<&Self::Ctor>()
        .Method("FindPointerData", &Self::FindPointerData, MethodAttributes::Family)
        .Method("DropPointerData", &Self::DropPointerData, MethodAttributes::Family)
        .Method("FetchTouchPointerData", &Self::FetchTouchPointerData, MethodAttributes::Family)
        .Method("CopyPointerData", &Self::CopyPointerData, MethodAttributes::Family | MethodAttributes::Static)
        .Method("FrameStateOfMouseButton", &Self::FrameStateOfMouseButton, MethodAttributes::Family)
        .Method("FetchLastPointerData", &Self::FetchLastPointerData, MethodAttributes::Family)
        .Method("ShouldBeginDrag", &Self::ShouldBeginDrag, MethodAttributes::Private | MethodAttributes::Static)
        .Method("ClearSelection", &Self::ClearSelection, MethodAttributes::Family)
        .Method("DeselectOnPressElsewhere", &Self::DeselectOnPressElsewhere, MethodAttributes::Family)
        .Method("FetchMouseState", RH::Member<Self, MouseFrameState*()>(&Self::FetchMouseState), kVirtual)
        .Method("FetchMouseState", RH::Member<Self, MouseFrameState*(int32_t)>(&Self::FetchMouseState), kVirtual)
        .Method("HandleMove", &Self::HandleMove, kVirtual)
        .Method("HandleDrag", &Self::HandleDrag, kVirtual)
        .Method("IsPointerOverObject", &Self::IsPointerOverObject, RH::kOverride)
        .Method("ToString", &Self::ToString, RH::kOverride);
}
} // namespace CanvasUI
