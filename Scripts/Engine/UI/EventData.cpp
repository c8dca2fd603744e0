/*
 * Creates the records that travel with UI events and describes them to the managed runtime. Each
 * New goes through one helper that allocates the managed object and then runs that type's Ctor,
 * which runs its base's Ctor first. The selection and active module queries forward to the event
 * system given at construction, while the camera queries go through the raycasters stored in the
 * two raycast results. Object references are written through the collector, not by plain
 * assignment. The registration functions at the end tie the managed names to these C++ members, so
 * a change to a field or signature has to be matched there.
 */
#include "Scripts/Engine/UI/EventData.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventRaycaster.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputModule.h"
#include "Scripts/Engine/UI/TextForms.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Ctor is not virtual, so the call binds to T's own version and T must be the exact type wanted.
// No Ctor here writes m_Used, so its false start comes from the memory NewObject returns. A failed
// allocation becomes std::bad_alloc before Ctor can touch a null pointer.
template<class T>
T* NewEventData(EventSystem* eventSystem)
{
    auto* data = static_cast<T*>(T::StaticClass()->NewObject());
    if (data == nullptr)
        throw std::bad_alloc();
    data->Ctor(eventSystem);
    return data;
}

// The liveness test comes first because a stored result can outlast its raycaster, for instance
// when the press raycast is read after that raycaster was destroyed. An empty result has no module
// and gives null as well.
TE::Camera* CameraOf(const RaycastResult& result)
{
    return IsAlive(result.module) ? result.module->GetRaycastCamera() : nullptr;
}
} // namespace

void UIEventData::Ctor(EventSystem* eventSystem)
{
    Collector::StoreReference(&m_EventSystem, eventSystem);
}

UIEventData* UIEventData::New(EventSystem* eventSystem)
{
    return NewEventData<UIEventData>(eventSystem);
}

// The shared gate for the three members below, which lets them dereference the system without
// checks of their own. A null system is accepted at construction and only raises here, when
// something asks for it.
EventSystem* UIEventData::EventSystemOrRaise()
{
    if (m_EventSystem == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    return m_EventSystem;
}

InputModule* UIEventData::GetActiveModule()
{
    return EventSystemOrRaise()->GetActiveModule();
}

TE::GameObject* UIEventData::GetSelectedTarget()
{
    return EventSystemOrRaise()->GetSelection();
}

// The record passes itself along, so the event system has the event data that caused the change of
// selection.
void UIEventData::SetSelectedTarget(TE::GameObject* value)
{
    EventSystemOrRaise()->SetSelection(value, this);
}

void NavigationEventData::Ctor(EventSystem* eventSystem)
{
    UIEventData::Ctor(eventSystem);
    // Has to be set explicitly: None is 4, while a zeroed field would read as Left.
    m_NavDirection = NavigationDirection::None;
}

NavigationEventData* NavigationEventData::New(EventSystem* eventSystem)
{
    return NewEventData<NavigationEventData>(eventSystem);
}

// Each record gets its own hoverChain list, so the chains of two pointers never mix and callers
// can use the list without a null check. The raycasts, positions and click fields are not set here
// and keep their zero start.
void UIPointerEventData::Ctor(EventSystem* eventSystem)
{
    UIEventData::Ctor(eventSystem);
    Collector::StoreReference(&hoverChain, ObjectList::New());
    pointerKey = -1;
    applyDragThreshold = true;
    button = PointerButton::Left;
}

UIPointerEventData* UIPointerEventData::New(EventSystem* eventSystem)
{
    return NewEventData<UIPointerEventData>(eventSystem);
}

// Starting empty, setting A, then B, then null leaves the last pressed object as null, A and B in
// turn, with nothing pressed at the end. Releasing a press by setting null therefore still
// remembers what was pressed.
void UIPointerEventData::SetPressedObject(TE::GameObject* value)
{
    if (TE::Object::CompareEngineObjects(m_PointerPress, value))
        return;
    // Must come before the next store, which overwrites the only reference to the old object.
    Collector::StoreReference(&lastPressedObject, m_PointerPress);
    Collector::StoreReference(&m_PointerPress, value);
}

void UIPointerEventData::SetEnteredObject(TE::GameObject* value)
{
    Collector::StoreReference(&enteredObject, value);
}

// Overwrites the value that SetPressedObject maintains, without touching the pressed object
// itself.
void UIPointerEventData::SetLastPressedObject(TE::GameObject* value)
{
    Collector::StoreReference(&lastPressedObject, value);
}

void UIPointerEventData::SetRawPressedObject(TE::GameObject* value)
{
    Collector::StoreReference(&rawPressedObject, value);
}

void UIPointerEventData::SetDragObject(TE::GameObject* value)
{
    Collector::StoreReference(&dragObject, value);
}

TE::Camera* UIPointerEventData::GetHoverCamera()
{
    return CameraOf(pointerCurrentRaycast);
}

TE::Camera* UIPointerEventData::GetPressCamera()
{
    return CameraOf(pointerPressRaycast);
}

// Builds a multi-line dump with bold tags as UTF-8, then converts it to a managed string once. It
// covers only part of the state: the button, click count, scroll amount and hover chain, among
// others, are left out. The last raycast gets no line break after it.
Tarnix::String* UIPointerEventData::ToString()
{
    std::string text;
    AppendLine(text, "<b>Position</b>", Describe(position));
    AppendLine(text, "<b>delta</b>", Describe(delta));
    AppendLine(text, "<b>eligibleForClick</b>", Describe(clickEligible));
    AppendLine(text, "<b>pointerEnter</b>", Describe(enteredObject));
    AppendLine(text, "<b>pointerPress</b>", Describe(m_PointerPress));
    AppendLine(text, "<b>lastPointerPress</b>", Describe(lastPressedObject));
    AppendLine(text, "<b>pointerDrag</b>", Describe(dragObject));
    AppendLine(text, "<b>Use Drag Threshold</b>", Describe(applyDragThreshold));
    text += "<b>Current Raycast:</b>\n";
    text += Tarnix::Utf8Of(pointerCurrentRaycast.ToString()) + "\n";
    text += "<b>Press Raycast:</b>\n";
    text += Tarnix::Utf8Of(pointerPressRaycast.ToString());
    return Tarnix::String::New(text.c_str());
}

// The navigation and pointer records registered below have fields of these two types.
void RegisterEventDataEnums(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<NavigationDirection>(image, kNamespace, "NavigationDirection");
    Tarnix::ClassBuilder<PointerButton>(image, kNamespace, "PointerButton");
}

// Registers base classes before the classes derived from them. The quoted strings are the names
// managed code sees, so renaming a C++ member leaves them as they are, while changing a string
// changes the managed interface.
void RegisterEventData(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kVirtualAccessor = RH::kAccessor | MethodAttributes::Virtual;
    // The three methods carry the virtual flag to match their C++ declarations, so both sides
    // agree that they can be overridden.
    ClassBuilder<EventDataBase>(image, kNamespace, "EventDataBase", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("m_Used", &EventDataBase::m_Used, FieldAttributes::Private)
        .Method("Reset", &EventDataBase::Reset, kVirtual)
        .Method("Use", &EventDataBase::Use, kVirtual)
        .Method("get_used", &EventDataBase::GetUsed, kVirtualAccessor);
    ClassBuilder<UIEventData>(image, kNamespace, "UIEventData")
        .Field("m_EventSystem", &UIEventData::m_EventSystem, FieldAttributes::Family)
        .Method(".ctor", &UIEventData::Ctor, RH::kConstructor)
        .Method("get_activeModule", &UIEventData::GetActiveModule, RH::kAccessor)
        .Method("get_selectedTarget", &UIEventData::GetSelectedTarget, RH::kAccessor)
        .Method("set_selectedTarget", &UIEventData::SetSelectedTarget, RH::kAccessor);
    ClassBuilder<NavigationEventData>(image, kNamespace, "NavigationEventData")
        .Field("m_NavVector", &NavigationEventData::m_NavVector, FieldAttributes::Private)
        .Field("m_NavDirection", &NavigationEventData::m_NavDirection, FieldAttributes::Private)
        .Method(".ctor", &NavigationEventData::Ctor, RH::kConstructor)
        .Method("get_navVector", &NavigationEventData::GetNavVector, RH::kAccessor)
        .Method("set_navVector", &NavigationEventData::SetNavVector, RH::kAccessor)
        .Method("get_navDirection", &NavigationEventData::GetNavDirection, RH::kAccessor)
        .Method("set_navDirection", &NavigationEventData::SetNavDirection, RH::kAccessor);
    using P = UIPointerEventData;
    // Most state is exposed as plain fields, but m_PointerPress is private and reached through its
    // accessor pair, because its setter also maintains lastPressedObject. Each MemberAttribute
    // call follows the field it marks, here the two obsolete world-space fields.
    ClassBuilder<P>(image, kNamespace, "UIPointerEventData")
        .Field("enteredObject", &P::enteredObject)
        .Field("m_PointerPress", &P::m_PointerPress, FieldAttributes::Private)
        .Field("lastPressedObject", &P::lastPressedObject)
        .Field("rawPressedObject", &P::rawPressedObject)
        .Field("dragObject", &P::dragObject)
        .Field("pointerCurrentRaycast", &P::pointerCurrentRaycast)
        .Field("pointerPressRaycast", &P::pointerPressRaycast)
        .Field("hoverChain", &P::hoverChain)
        .Field("clickEligible", &P::clickEligible)
        .Field("pointerKey", &P::pointerKey)
        .Field("position", &P::position)
        .Field("delta", &P::delta)
        .Field("pressScreenPosition", &P::pressScreenPosition)
        .Field("worldPosition", &P::worldPosition)
        .MemberAttribute([] { return ObsoleteAttribute::New(kWorldPositionObsolete); })
        .Field("worldNormal", &P::worldNormal)
        .MemberAttribute([] { return ObsoleteAttribute::New(kWorldNormalObsolete); })
        .Field("lastClickTime", &P::lastClickTime)
        .Field("clickCount", &P::clickCount)
        .Field("scrollAmount", &P::scrollAmount)
        .Field("applyDragThreshold", &P::applyDragThreshold)
        .Field("dragging", &P::dragging)
        .Field("button", &P::button)
        .Method(".ctor", &P::Ctor, RH::kConstructor)
        .Method("get_pressedObject", &P::GetPressedObject, RH::kAccessor)
        .Method("set_pressedObject", &P::SetPressedObject, RH::kAccessor)
        .Method("PointerHasMoved", &P::PointerHasMoved)
        .Method("HasScroll", &P::HasScroll)
        .Method("get_hoverCamera", &P::GetHoverCamera, RH::kAccessor)
        .Method("get_pressCamera", &P::GetPressCamera, RH::kAccessor)
        .Method("ToString", &P::ToString, RH::kOverride);
}
} // namespace CanvasUI
