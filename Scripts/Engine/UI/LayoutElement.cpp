/*
 * Lets an object state its own layout sizes, priority and exclusion, and asks for a new layout
 * when it is switched on or off. Enabling and disabling both go through MarkDirty, which hands the
 * object's RectTransform to LayoutRootRebuilder. The registration exposes the values to scripts
 * through the two layout interfaces and marks the fields as serialized.
 */
#include "Scripts/Engine/UI/LayoutElement.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

// All six sizes start at -1, so an untouched element differs from one whose sizes were set to 0.
// The ignore flag is not assigned here.
void LayoutElement::Ctor()
{
    m_MinWidth = -1.0f;
    m_MinHeight = -1.0f;
    m_PreferredWidth = -1.0f;
    m_PreferredHeight = -1.0f;
    m_FlexibleWidth = -1.0f;
    m_FlexibleHeight = -1.0f;
    m_LayoutPriority = 1;
}

void LayoutElement::MarkDirty()
{
    // An inactive element requests no layout.
    if (!IsActive())
        return;
    TE::Transform* transform = GetTransform();
    // The class check must come before the static_cast, since an object may carry a plain
    // Transform, which has no rectangle to lay out. Such an object is skipped without an error.
    if (transform != nullptr && transform->GetClass()->HasParent(TE::RectTransform::StaticClass()))
        LayoutRootRebuilder::MarkForLayout(static_cast<TE::RectTransform*>(transform));
}

// The base class is enabled first, and the layout request follows.
void LayoutElement::OnEnable()
{
    CanvasBehaviour::OnEnable();
    MarkDirty();
}

// Mirrors OnEnable in reverse: the layout is requested before the base class handles the disable,
// because MarkDirty does nothing once IsActive returns false.
void LayoutElement::OnDisable()
{
    MarkDirty();
    CanvasBehaviour::OnDisable();
}

// Each MemberAttribute applies to the field named just before it, so a new serialized field needs
// its own pair of lines. Getters are registered as overrides because they implement the
// interfaces, while setters are plain accessors. MarkDirty has family access, which leaves it
// callable from script subclasses.
void RegisterLayoutElement(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using E = LayoutElement;
    ClassBuilder<E>(image, kNamespace, "LayoutElement")
        .Interface<ILayoutSizeSource>()
        .Interface<ILayoutExclusion>()
        .Field("m_IgnoreLayout", &E::m_IgnoreLayout, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_MinWidth", &E::m_MinWidth, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_MinHeight", &E::m_MinHeight, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_PreferredWidth", &E::m_PreferredWidth, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_PreferredHeight", &E::m_PreferredHeight, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_FlexibleWidth", &E::m_FlexibleWidth, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_FlexibleHeight", &E::m_FlexibleHeight, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_LayoutPriority", &E::m_LayoutPriority, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Constructor<&E::Ctor>()
        .Method("get_excludeFromLayout", &E::GetExcludeFromLayout, RH::kOverride)
        .Method("set_excludeFromLayout", &E::SetExcludeFromLayout, RH::kAccessor)
        .Method("get_minWidth", &E::GetMinWidth, RH::kOverride)
        .Method("set_minWidth", &E::SetMinWidth, RH::kAccessor)
        .Method("get_minHeight", &E::GetMinHeight, RH::kOverride)
        .Method("set_minHeight", &E::SetMinHeight, RH::kAccessor)
        .Method("get_preferredWidth", &E::GetPreferredWidth, RH::kOverride)
        .Method("set_preferredWidth", &E::SetPreferredWidth, RH::kAccessor)
        .Method("get_preferredHeight", &E::GetPreferredHeight, RH::kOverride)
        .Method("set_preferredHeight", &E::SetPreferredHeight, RH::kAccessor)
        .Method("get_flexibleWidth", &E::GetFlexibleWidth, RH::kOverride)
        .Method("set_flexibleWidth", &E::SetFlexibleWidth, RH::kAccessor)
        .Method("get_flexibleHeight", &E::GetFlexibleHeight, RH::kOverride)
        .Method("set_flexibleHeight", &E::SetFlexibleHeight, RH::kAccessor)
        .Method("get_priority", &E::GetPriority, RH::kOverride)
        .Method("set_priority", &E::SetPriority, RH::kAccessor)
        .Method("CalculateInputHorizontal", &E::CalculateInputHorizontal, RH::kOverride)
        .Method("CalculateInputVertical", &E::CalculateInputVertical, RH::kOverride)
        .Method("MarkDirty", &E::MarkDirty, MethodAttributes::Family);
}
} // namespace CanvasUI
