/*
 * Shared base of the input modules: it picks the input source, hands out reusable event data,
 * turns stick axes into directions and sends pointer enter and exit events as the hovered object
 * changes. Enabling a module binds it to the event system on its own object, and both enabling and
 * disabling make that system refresh its modules. Hover state lives in the pointer's event data,
 * not in the module, so each pointer is tracked separately.
 */
#include "Scripts/Engine/UI/InputModule.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventDispatch.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputSource.h"

#include <cmath>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

void InputModule::Ctor()
{
    Collector::StoreReference(&m_RaycastResultCache, RaycastResults::New());
}

// The override wins while it is alive, then the cached default, then a plain source found on this
// object, and last a newly added one. Liveness is tested on each call, so a destroyed source is
// replaced at the next request.
InputSource* InputModule::GetInputSource()
{
    if (IsAlive(m_InputOverride))
        return m_InputOverride;
    if (IsAlive(m_DefaultInput))
        return m_DefaultInput;
    Tarnix::ArrayOf<InputSource*>* sources = GetComponents<InputSource>();
    for (int32_t i = 0; sources != nullptr && i < sources->GetLength(); ++i)
    {
        InputSource* source = sources->Data()[i];
        // The class must match exactly: a derived source on the same object is passed over and
        // takes effect only as the override.
        if (IsAlive(source) && source->GetClass() == InputSource::StaticClass())
        {
            Collector::StoreReference(&m_DefaultInput, source);
            return m_DefaultInput;
        }
    }
    Collector::StoreReference(&m_DefaultInput, GetGameObject()->AddComponent<InputSource>());
    return m_DefaultInput;
}

void InputModule::SetInputSourceOverride(InputSource* value)
{
    Collector::StoreReference(&m_InputOverride, value);
}

EventSystem* InputModule::EventSystemOrRaise()
{
    if (!IsAlive(m_EventSystem))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    return m_EventSystem;
}

// The same object is returned by each call and refilled, so a caller must not hold on to it past
// the next call.
NavigationEventData* InputModule::GetNavigationData(float x, float y, float deadZone)
{
    if (m_AxisEventData == nullptr)
        Collector::StoreReference(&m_AxisEventData, NavigationEventData::New(m_EventSystem));
    m_AxisEventData->Reset();
    m_AxisEventData->SetNavVector({x, y});
    m_AxisEventData->SetNavDirection(ToMoveDirection(x, y, deadZone));
    return m_AxisEventData;
}

// Shared and reset in the same way as the navigation data: its contents last only until the next
// call.
UIEventData* InputModule::GetUIEventData()
{
    if (m_BaseEventData == nullptr)
        Collector::StoreReference(&m_BaseEventData, UIEventData::New(m_EventSystem));
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

bool InputModule::WantsActivation()
{
    return GetIsActiveAndEnabled();
}

// The list's order decides, so it must already be sorted by priority. Hits on destroyed objects
// are skipped, and with no live hit the result is a default one.
RaycastResult InputModule::FirstHit(RaycastResults* results)
{
    for (int32_t i = 0; i < results->Count(); ++i)
        if (IsAlive((*results)[i].m_GameObject))
            return (*results)[i];
    return RaycastResult{};
}

NavigationDirection InputModule::ToMoveDirection(float x, float y, float deadZone)
{
    // Comparing squares avoids a root. With a dead zone of 0.6, the input (0.5, 0.5) gives 0.5
    // against 0.36 and counts as a move.
    if (x * x + y * y < deadZone * deadZone)
        return NavigationDirection::None;
    // A tie goes to the vertical axis, so (0.5, 0.5) is Up.
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? NavigationDirection::Right : NavigationDirection::Left;
    return y > 0.0f ? NavigationDirection::Up : NavigationDirection::Down;
}

// Finds the shared ancestor nearest to the first object. An object counts as its own ancestor, so
// for a parent and its child the answer is the parent; separate hierarchies give null.
TE::GameObject* InputModule::CommonAncestor(TE::GameObject* a, TE::GameObject* b)
{
    if (!IsAlive(a) || !IsAlive(b))
        return nullptr;
    for (TE::Transform* first = a->GetTransform(); IsAlive(first); first = first->GetParent())
        for (TE::Transform* second = b->GetTransform(); IsAlive(second); second = second->GetParent())
            if (first == second)
                return first->GetGameObject();
    return nullptr;
}

// Sends exits from the old target upwards, then enters from the new one upwards, both stopping
// below their common ancestor. Moving from button A to button B under one panel exits A and enters
// B, while the panel hears nothing.
void InputModule::UpdateHover(UIPointerEventData* pointer, TE::GameObject* newTarget)
{
    if (newTarget == nullptr || pointer->enteredObject == nullptr)
    {
        // Receivers may change the list: it is read again at each step.
        for (int32_t i = 0; i < pointer->hoverChain->Count(); ++i)
            EventDispatch::Execute((*pointer->hoverChain)[i], pointer, EventDispatch::pointerExit);
        // Cleared only after the exits are sent, as the loop above reads its receivers from this
        // list.
        pointer->hoverChain->Clear();
        if (newTarget == nullptr)
        {
            pointer->SetEnteredObject(nullptr);
            return;
        }
    }
    if (pointer->enteredObject == newTarget && IsAlive(newTarget))
        return;
    // Null when nothing is shared or there was no previous target; both walks then run up to the
    // top of the hierarchy.
    TE::GameObject* root = CommonAncestor(pointer->enteredObject, newTarget);
    if (pointer->enteredObject != nullptr)
    {
        TE::Transform* stop = IsAlive(root) ? root->GetTransform() : nullptr;
        TE::GameObject* entered = pointer->enteredObject;
        for (TE::Transform* t = IsAlive(entered) ? entered->GetTransform() : nullptr; IsAlive(t) && t != stop; t = t->GetParent())
        {
            TE::GameObject* object = t->GetGameObject();
            EventDispatch::Execute(object, pointer, EventDispatch::pointerExit);
            pointer->hoverChain->Remove(object);
        }
    }
    // Set between the two walks: exit receivers still find the old target in the event data, enter
    // receivers find the new one.
    pointer->SetEnteredObject(newTarget);
    if (newTarget == nullptr)
        return;
    for (TE::Transform* t = IsAlive(newTarget) ? newTarget->GetTransform() : nullptr; IsAlive(t); t = t->GetParent())
    {
        TE::GameObject* object = t->GetGameObject();
        // The common ancestor and everything above it were entered earlier and are still hovered,
        // so entering them again would repeat their events.
        if (root != nullptr && object == root)
            break;
        EventDispatch::Execute(object, pointer, EventDispatch::pointerEnter);
        pointer->hoverChain->Add(object);
    }
}

void InputModule::OnEnable()
{
    CanvasBehaviour::OnEnable();
    // Looked up again at each enabling. The event system must sit on this same object, otherwise
    // the next line raises.
    Collector::StoreReference(&m_EventSystem, GetComponent<EventSystem>());
    EventSystemOrRaise()->RefreshModules();
}

void InputModule::OnDisable()
{
    // Unlike enabling, this tolerates a missing event system, which may have been destroyed before
    // the module.
    if (IsAlive(m_EventSystem))
        m_EventSystem->RefreshModules();
    CanvasBehaviour::OnDisable();
}

void DeclareInputModule(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<InputModule>(image, kNamespace, "InputModule", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Abstract);
}

void RegisterInputModuleMembers()
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = InputModule;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    // Extends the class made by DeclareInputModule, which must therefore have run first.
    ClassBuilder<Self>::Extend(Self::StaticClass())
        .Field("m_RaycastResultCache", &Self::m_RaycastResultCache, kState)
        .Field("m_AxisEventData", &Self::m_AxisEventData, kState)
        .Field("m_EventSystem", &Self::m_EventSystem, kState)
        .Field("m_BaseEventData", &Self::m_BaseEventData, kState)
        .Field("m_InputOverride", &Self::m_InputOverride, kState)
        .Field("m_DefaultInput", &Self::m_DefaultInput, kState)
        .Constructor<&Self::Ctor>()
        .Method("get_inputSource", &Self::GetInputSource, RH::kAccessor)
        .Method("get_inputSourceOverride", &Self::GetInputSourceOverride, RH::kAccessor)
        .Method("set_inputSourceOverride", &Self::SetInputSourceOverride, RH::kAccessor)
        .Method("get_owningEventSystem", &Self::GetOwningEventSystem, RH::kAccessor)
        .Method("Process", &Self::Process, kVirtual)
        .Method("GetNavigationData", &Self::GetNavigationData, kVirtual)
        .Method("GetUIEventData", &Self::GetUIEventData, kVirtual)
        .Method("IsPointerOverObject", &Self::IsPointerOverObject, kVirtual)
        .Method("WantsActivation", &Self::WantsActivation, kVirtual)
        .Method("Deactivate", &Self::Deactivate, kVirtual)
        .Method("Activate", &Self::Activate, kVirtual)
        .Method("TickModule", &Self::TickModule, kVirtual)
        .Method("IsSupported", &Self::IsSupported, kVirtual)
        .Method("FirstHit", &Self::FirstHit, MethodAttributes::Family | MethodAttributes::Static)
        .Method("ToMoveDirection", RH::Static<NavigationDirection(float, float, float)>(&Self::ToMoveDirection),
                MethodAttributes::Family | MethodAttributes::Static)
        .Method("CommonAncestor", &Self::CommonAncestor, MethodAttributes::Family | MethodAttributes::Static)
        .Method("UpdateHover", &Self::UpdateHover, MethodAttributes::Family)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage);
}
} // namespace CanvasUI
