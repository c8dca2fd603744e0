#include "Scripts/Engine/UI/EventSystem.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventDispatch.h"
#include "Scripts/Engine/UI/InputModule.h"
#include "Scripts/Engine/UI/RaycastOrder.h"
#include "Scripts/Engine/UI/TextForms.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

void EventSystem::Ctor()
{
    Collector::StoreReference(&m_SystemInputModules, Tarnix::List<InputModule*>::New());
    m_SendNavigationEvents = true;
    m_DragThreshold = 10;
    m_HasFocus = true;
}

Tarnix::List<EventSystem*>* EventSystem::EnabledSystems()
{
    if (s_EventSystems == nullptr)
        Collector::StoreReference(&s_EventSystems, Tarnix::List<EventSystem*>::New());
    return s_EventSystems;
}

EventSystem* EventSystem::GetCurrent()
{
    Tarnix::List<EventSystem*>* systems = EnabledSystems();
    return systems->Count() > 0 ? (*systems)[0] : nullptr;
}

void EventSystem::SetCurrent(EventSystem* value)
{
    Tarnix::List<EventSystem*>* systems = EnabledSystems();
    const int32_t index = systems->IndexOf(value);
    if (index < 0)
        return;
    systems->RemoveAt(index);
    systems->Insert(0, value);
}

void EventSystem::SetInitialSelection(TE::GameObject* value)
{
    Collector::StoreReference(&m_FirstSelected, value);
}

void EventSystem::RefreshModules()
{
    m_SystemInputModules->Clear();
    GetComponents<InputModule>(m_SystemInputModules);
    for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
    {
        InputModule* module = (*m_SystemInputModules)[i];
        if (!IsAlive(module) || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

void EventSystem::SetSelection(TE::GameObject* selected, UIEventData* eventData)
{
    if (m_SelectionGuard)
    {
        std::string text = std::string(kSelectionReentryBefore) + Describe(selected) + kSelectionReentryAfter;
        TE::Debug::LogError(Tarnix::String::New(text.c_str()), this);
        return;
    }
    m_SelectionGuard = true;
    if (TE::Object::CompareEngineObjects(selected, m_CurrentSelected))
    {
        m_SelectionGuard = false;
        return;
    }
    EventDispatch::Execute(m_CurrentSelected, eventData, EventDispatch::deselect);
    Collector::StoreReference(&m_CurrentSelected, selected);
    EventDispatch::Execute(m_CurrentSelected, eventData, EventDispatch::select);
    m_SelectionGuard = false;
}

void EventSystem::SetSelection(TE::GameObject* selected)
{
    if (m_DummyData == nullptr)
        Collector::StoreReference(&m_DummyData, UIEventData::New(this));
    SetSelection(selected, m_DummyData);
}

void EventSystem::RaycastAll(UIPointerEventData* eventData, RaycastResults* results)
{
    results->Clear();
    Tarnix::List<EventRaycaster*>* raycasters = RaycasterRegistry::GetRaycasters();
    for (int32_t i = 0; i < raycasters->Count(); ++i)
    {
        EventRaycaster* raycaster = (*raycasters)[i];
        if (IsAlive(raycaster) && raycaster->IsActive())
            raycaster->Raycast(eventData, results);
    }
    SortRaycastResults(results);
}

bool EventSystem::IsPointerOverObject(int32_t pointerId)
{
    return IsAlive(m_CurrentInputModule) && m_CurrentInputModule->IsPointerOverObject(pointerId);
}

void EventSystem::SwitchModule(InputModule* module)
{
    if (module == m_CurrentInputModule)
        return;
    if (IsAlive(m_CurrentInputModule))
        m_CurrentInputModule->Deactivate();
    if (IsAlive(module))
        module->Activate();
    Collector::StoreReference(&m_CurrentInputModule, module);
}

Tarnix::String* EventSystem::ToString()
{
    std::string text = "<b>"; // appended: GCC 12 warns falsely (-Warray-bounds) on std::string("<b>") + text
    text += kSelectedLabel;
    text += "</b>" + Describe(m_CurrentSelected) + "\n\n\n";
    text += IsAlive(m_CurrentInputModule) ? Tarnix::Utf8Of(m_CurrentInputModule->ToString()) : kNoModuleText;
    return Tarnix::String::New(text.c_str());
}

void EventSystem::OnEnable()
{
    EnabledSystems()->Add(this);
}

void EventSystem::OnDisable()
{
    if (IsAlive(m_CurrentInputModule))
    {
        m_CurrentInputModule->Deactivate();
        Collector::StoreReference(&m_CurrentInputModule, static_cast<InputModule*>(nullptr));
    }
    EnabledSystems()->Remove(this);
}

void EventSystem::OnApplicationFocus(bool hasFocus)
{
    m_HasFocus = hasFocus;
}

void EventSystem::Update()
{
    if (GetCurrent() != this)
        return;
    // A module's tick may destroy modules: each is checked before its call.
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        InputModule* module = (*m_SystemInputModules)[i];
        if (IsAlive(module))
            module->TickModule();
    }
    bool changed = false;
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        InputModule* module = (*m_SystemInputModules)[i];
        if (!IsAlive(module) || !module->IsSupported() || !module->WantsActivation())
            continue;
        if (module != m_CurrentInputModule)
        {
            SwitchModule(module);
            changed = true;
        }
        break;
    }
    if (m_CurrentInputModule == nullptr)
    {
        for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        {
            InputModule* module = (*m_SystemInputModules)[i];
            if (IsAlive(module) && module->IsSupported())
            {
                SwitchModule(module);
                changed = true;
                break;
            }
        }
    }
    if (!changed && IsAlive(m_CurrentInputModule))
        m_CurrentInputModule->Process();
}

void DeclareEventSystem(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<EventSystem>(image, kNamespace, "EventSystem");
}

void RegisterEventSystemMembers()
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = EventSystem;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kStored = FieldAttributes::Private;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    constexpr uint16_t kStaticAccessor = RH::kAccessor | MethodAttributes::Static;
    ClassBuilder<Self>::Extend(Self::StaticClass())
        .Field("m_SystemInputModules", &Self::m_SystemInputModules, kState)
        .Field("m_CurrentInputModule", &Self::m_CurrentInputModule, kState)
        .Field("m_FirstSelected", &Self::m_FirstSelected, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerFirstSelected); })
        .Field("m_sendNavigationEvents", &Self::m_SendNavigationEvents, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_DragThreshold", &Self::m_DragThreshold, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_CurrentSelected", &Self::m_CurrentSelected, kState)
        .Field("m_HasFocus", &Self::m_HasFocus, kState)
        .Field("m_SelectionGuard", &Self::m_SelectionGuard, kState)
        .Field("m_DummyData", &Self::m_DummyData, kState)
        .StaticField("m_EventSystems", &Self::s_EventSystems, RH::kPrivateStatic)
        .Constructor<&Self::Ctor>()
        .Method("get_current", &Self::GetCurrent, kStaticAccessor)
        .Method("set_current", &Self::SetCurrent, kStaticAccessor)
        .Method("get_navigationEventsOn", &Self::GetNavigationEventsOn, RH::kAccessor)
        .Method("set_navigationEventsOn", &Self::SetNavigationEventsOn, RH::kAccessor)
        .Method("get_dragThreshold", &Self::GetDragThreshold, RH::kAccessor)
        .Method("set_dragThreshold", &Self::SetDragThreshold, RH::kAccessor)
        .Method("get_activeModule", &Self::GetActiveModule, RH::kAccessor)
        .Method("get_initialSelection", &Self::GetInitialSelection, RH::kAccessor)
        .Method("set_initialSelection", &Self::SetInitialSelection, RH::kAccessor)
        .Method("get_selection", &Self::GetSelection, RH::kAccessor)
        .Method("get_lastSelectedGameObject", &Self::GetLastSelectedGameObject, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kLastSelectedObsolete); })
        .Method("get_appHasFocus", &Self::GetAppHasFocus, RH::kAccessor)
        .Method("get_selectionInProgress", &Self::GetSelectionInProgress, RH::kAccessor)
        .Method("RefreshModules", &Self::RefreshModules)
        .Method("SetSelection", RH::Member<Self, void(TE::GameObject*, UIEventData*)>(&Self::SetSelection))
        .Method("SetSelection", RH::Member<Self, void(TE::GameObject*)>(&Self::SetSelection))
        .Method("RaycastAll", &Self::RaycastAll)
        .Method("IsPointerOverObject", RH::Member<Self, bool()>(&Self::IsPointerOverObject))
        .Method("IsPointerOverObject", RH::Member<Self, bool(int32_t)>(&Self::IsPointerOverObject))
        .Method("ToString", &Self::ToString, RH::kOverride)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnApplicationFocus", &Self::OnApplicationFocus, kMessage)
        .Method("Update", &Self::Update, kMessage);
}
} // namespace CanvasUI
