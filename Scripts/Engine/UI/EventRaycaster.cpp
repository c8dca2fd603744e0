#include "Scripts/Engine/UI/EventRaycaster.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/TextForms.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
Tarnix::InternalCallSite<int32_t(int32_t, int32_t, int32_t&, int32_t&)> s_RelativeMouseAt(
    "TrelmEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)");
} // namespace

TE::Vector3 EventRaycaster::DisplayRelativePosition(TE::Vector2 position)
{
    int32_t x = 0;
    int32_t y = 0;
    const int32_t display = s_RelativeMouseAt(static_cast<int32_t>(position.x), static_cast<int32_t>(position.y), x, y);
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(display)};
}

void EventRaycaster::Raycast(UIPointerEventData*, RaycastResults*)
{
}

TE::Camera* EventRaycaster::GetRaycastCamera()
{
    return nullptr;
}

EventRaycaster* EventRaycaster::GetOutermostRaycaster()
{
    if (!IsAlive(m_RootRaycaster))
    {
        Tarnix::ArrayOf<EventRaycaster*>* found = GetComponentsInParent<EventRaycaster>();
        const int32_t count = found != nullptr ? found->GetLength() : 0;
        Tarnix::Collector::StoreReference(&m_RootRaycaster, count > 0 ? found->Data()[count - 1] : nullptr);
    }
    return m_RootRaycaster;
}

Tarnix::String* EventRaycaster::ToString()
{
    std::string text;
    AppendLine(text, "Name", Describe(GetGameObject()));
    AppendLine(text, "eventCamera", Describe(GetRaycastCamera()));
    AppendLine(text, "sortOrderPriority", Describe(GetSortOrderPriority()));
    AppendLine(text, "renderOrderPriority", Describe(GetRenderOrderPriority()));
    return Tarnix::String::New(text.c_str());
}

void EventRaycaster::OnEnable()
{
    CanvasBehaviour::OnEnable();
    RaycasterRegistry::AddRaycaster(this);
}

void EventRaycaster::OnDisable()
{
    RaycasterRegistry::RemoveRaycaster(this);
    CanvasBehaviour::OnDisable();
}

void EventRaycaster::OnCanvasHierarchyChanged()
{
    CanvasBehaviour::OnCanvasHierarchyChanged();
    Tarnix::Collector::StoreReference(&m_RootRaycaster, static_cast<EventRaycaster*>(nullptr));
}

void EventRaycaster::OnTransformParentChanged()
{
    CanvasBehaviour::OnTransformParentChanged();
    Tarnix::Collector::StoreReference(&m_RootRaycaster, static_cast<EventRaycaster*>(nullptr));
}

Tarnix::List<EventRaycaster*>* RaycasterRegistry::GetRaycasters()
{
    if (s_Raycasters == nullptr)
        Tarnix::Collector::StoreReference(&s_Raycasters, Tarnix::List<EventRaycaster*>::New());
    return s_Raycasters;
}

void RaycasterRegistry::AddRaycaster(EventRaycaster* raycaster)
{
    if (!GetRaycasters()->Contains(raycaster))
        GetRaycasters()->Add(raycaster);
}

void RaycasterRegistry::RemoveRaycaster(EventRaycaster* raycaster)
{
    GetRaycasters()->Remove(raycaster);
}

void DeclareEventRaycaster(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<EventRaycaster>(image, kNamespace, "EventRaycaster", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Abstract);
}

void RegisterEventRaycasterMembers()
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = EventRaycaster;
    constexpr uint16_t kVirtualAccessor = RH::kAccessor | MethodAttributes::Virtual;
    ClassBuilder<Self>::Extend(Self::StaticClass())
        .Field("m_RootRaycaster", &Self::m_RootRaycaster, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .AbstractMethod<void(UIPointerEventData*, RaycastResults*)>("Raycast")
        .AbstractMethod<TE::Camera*()>("get_raycastCamera", RH::kAccessor)
        .Method("get_priority", &Self::GetPriority, kVirtualAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New("Please use sortOrderPriority and renderOrderPriority"); })
        .Method("get_sortOrderPriority", &Self::GetSortOrderPriority, kVirtualAccessor)
        .Method("get_renderOrderPriority", &Self::GetRenderOrderPriority, kVirtualAccessor)
        .Method("get_outermostRaycaster", &Self::GetOutermostRaycaster, RH::kAccessor)
        .Method("ToString", &Self::ToString, RH::kOverride)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnCanvasHierarchyChanged", &Self::OnCanvasHierarchyChanged, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnTransformParentChanged", &Self::OnTransformParentChanged, MethodAttributes::Family | MethodAttributes::Virtual);
}
} // namespace CanvasUI
