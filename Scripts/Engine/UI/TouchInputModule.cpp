/*
 * Turns touches into pointer presses, moves and drags, and lets the left mouse button play the
 * finger when the input source reports no touch support. TickModule samples the mouse position,
 * which WantsActivation uses to notice movement, and gives up the current pointer event while the
 * application has no focus. Process picks real or fake touches on each call, and both paths go
 * through PointerPress::TouchPress with the shared m_InputPointerEvent before any move or drag.
 */
#include "Scripts/Engine/UI/TouchInputModule.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventDispatch.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputSource.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

void TouchInputModule::TickModule()
{
    if (!EventSystemOrRaise()->GetAppHasFocus())
    {
        // A drag in progress gets its endDrag as soon as focus is gone. This has to happen before
        // the reference is cleared below, because the event holds the object being dragged.
        if (m_InputPointerEvent != nullptr && m_InputPointerEvent->dragObject != nullptr && m_InputPointerEvent->dragging)
            EventDispatch::Execute(m_InputPointerEvent->dragObject, m_InputPointerEvent, EventDispatch::endDrag);
        Collector::StoreReference(&m_InputPointerEvent, static_cast<UIPointerEventData*>(nullptr));
    }
    // The old sample is saved before the new one is read, so their difference is the movement
    // between two ticks. Sampling goes on without focus too.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = GetInputSource()->GetMousePosition();
}

bool TouchInputModule::UsesFakeTouches()
{
    return !GetInputSource()->GetTouchSupported();
}

// Forcing the module makes it count as supported even without touch input, and Process then works
// from the mouse.
bool TouchInputModule::IsSupported()
{
    return m_ForceModuleActive || GetInputSource()->GetTouchSupported();
}

bool TouchInputModule::WantsActivation()
{
    if (!PointerModuleBase::WantsActivation())
        return false;
    // The base class may refuse first; after that the forced flag wins without a look at the
    // input.
    if (m_ForceModuleActive)
        return true;
    if (UsesFakeTouches())
    {
        const bool pressed = GetInputSource()->GetMouseButtonDown(0);
        // There is no threshold, so the smallest movement counts: a step of (3, 4) gives 25, a
        // still mouse 0. The squared length is enough for a comparison with zero.
        const bool moved = (m_MousePosition - m_LastMousePosition).GetSqrMagnitude() > 0.0f;
        return pressed || moved;
    }
    return GetInputSource()->GetTouchCount() > 0;
}

void TouchInputModule::Deactivate()
{
    PointerModuleBase::Deactivate();
    ClearSelection();
}

void TouchInputModule::Process()
{
    if (UsesFakeTouches())
        FakeTouches();
    else
        HandleTouches();
}

void TouchInputModule::FakeTouches()
{
    ButtonPressData* left = FetchMouseState(0)->GetButton(PointerButton::Left)->eventData;
    UIPointerEventData* pointer = left->buttonData;
    // A finger has not moved at the moment it lands, so the mouse travel that led up to the press
    // is wiped and does not count as movement of the touch.
    if (left->WentDownThisFrame())
        pointer->delta = {0.0f, 0.0f};
    PointerPress::TouchPress(*this, pointer, left->WentDownThisFrame(), left->WentUpThisFrame(), m_InputPointerEvent);
    // Moves and drags are handled only while the button is held, as a lifted finger has no
    // position. Once it is up, TouchPress alone deals with the release.
    if (GetInputSource()->GetMouseButton(0))
    {
        HandleMove(pointer);
        HandleDrag(pointer);
    }
}

void TouchInputModule::HandleTouches()
{
    // Handlers run for one touch may destroy this module, so it is tested before each turn, ahead
    // of the input source being used again.
    for (int32_t i = 0; IsAlive(this) && i < GetInputSource()->GetTouchCount(); ++i)
    {
        TE::Touch touch = GetInputSource()->GetTouch(i);
        if (touch.m_Type == TE::TouchType::Indirect)
            continue;
        bool pressed = false;
        bool released = false;
        UIPointerEventData* pointer = FetchTouchPointerData(touch, pressed, released);
        PointerPress::TouchPress(*this, pointer, pressed, released, m_InputPointerEvent);
        // A touch that has ended gets no move or drag. Its pointer data is dropped only after
        // TouchPress, which still needs it to handle the release.
        if (!released)
        {
            HandleMove(pointer);
            HandleDrag(pointer);
        }
        else
            DropPointerData(pointer);
    }
}

Tarnix::String* TouchInputModule::ToString()
{
    std::string text = std::string(UsesFakeTouches() ? kFakeTouchesText : kRealTouchesText) + "\n";
    if (UsesFakeTouches())
    {
        // There may be no data for the left mouse pointer yet, and then the heading line is the
        // whole text.
        if (UIPointerEventData* pointer = FetchLastPointerData(kMouseLeftId))
            text += Tarnix::Utf8Of(pointer->ToString());
    }
    else
    {
        // Each pointer with data gives one line that starts with its id, such as "[0: " for id 0;
        // null entries are skipped.
        for (auto& entry : *m_PointerData)
            if (entry.m_Value != nullptr)
                text += "[" + std::to_string(entry.m_Key) + ": " + Tarnix::Utf8Of(entry.m_Value->ToString()) + "]\n";
    }
    return Tarnix::String::New(text.c_str());
}

void RegisterTouchInputModule(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = TouchInputModule;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The sampled positions and the pointer event are run-time state and are not serialized; the
    // forced flag is, and data saved under its former name still loads. Both pairs of property
    // accessors lead to the same two methods, so the obsolete name reads and writes the same flag.
    ClassBuilder<Self>(image, kNamespace, "TouchInputModule")
        .ClassAttribute([] { return ObsoleteAttribute::New(kTouchModuleObsolete); })
        .Field("m_LastMousePosition", &Self::m_LastMousePosition, kState)
        .Field("m_MousePosition", &Self::m_MousePosition, kState)
        .Field("m_InputPointerEvent", &Self::m_InputPointerEvent, kState)
        .Field("m_ForceModuleActive", &Self::m_ForceModuleActive, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerForceOnStandalone); })
        .Constructor<&Self::Ctor>()
        .Method("TickModule", &Self::TickModule, RH::kOverride)
        .Method("IsSupported", &Self::IsSupported, RH::kOverride)
        .Method("WantsActivation", &Self::WantsActivation, RH::kOverride)
        .Method("Deactivate", &Self::Deactivate, RH::kOverride)
        .Method("Process", &Self::Process, RH::kOverride)
        .Method("ToString", &Self::ToString, RH::kOverride)
        .Method("UsesFakeTouches", &Self::UsesFakeTouches, MethodAttributes::Private)
        .Method("FakeTouches", &Self::FakeTouches, MethodAttributes::Private)
        .Method("HandleTouches", &Self::HandleTouches, MethodAttributes::Private)
        .Method("get_forceModuleActive", &Self::GetForceModuleActive, RH::kAccessor)
        .Method("set_forceModuleActive", &Self::SetForceModuleActive, RH::kAccessor)
        .Method("get_allowActivationOnStandalone", &Self::GetForceModuleActive, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kAllowOnStandaloneObsolete); })
        .Method("set_allowActivationOnStandalone", &Self::SetForceModuleActive, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kAllowOnStandaloneObsolete); });
}
} // namespace CanvasUI
