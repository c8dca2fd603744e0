/*
 * Sizes an object's own rect transform to the minimum or preferred size that LayoutQuery reports
 * for it, with a separate mode for each axis. Changing a mode or enabling the component only marks
 * the rect for layout; the size itself is written in FitAlongAxis.
 */
#include "Scripts/Engine/UI/ContentSizeFitter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/LayoutQuery.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/PropertyChange.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

void ContentSizeFitter::SetHorizontalFit(FitMode value)
{
    // Setting the mode it already has marks nothing, so repeated assignments cost no layout.
    if (PropertyChange::SetValueIfChanged(m_HorizontalFit, value))
        SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode value)
{
    if (PropertyChange::SetValueIfChanged(m_VerticalFit, value))
        SetDirty();
}

TE::RectTransform* ContentSizeFitter::GetRectTransform()
{
    // The cached transform is looked up again when it is unset or no longer alive.
    if (!IsAlive(m_Rect))
        Tarnix::Collector::StoreReference(&m_Rect, GetComponent<TE::RectTransform>());
    return m_Rect;
}

void ContentSizeFitter::SetDirty()
{
    // An inactive fitter drops the mark; OnEnable makes it later, so mode changes made meanwhile
    // still take effect.
    if (IsActive())
        LayoutRootRebuilder::MarkForLayout(GetRectTransform());
}

void ContentSizeFitter::FitAlongAxis(int32_t axis)
{
    const FitMode fit = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    // Any other mode leaves this axis's size as it is.
    if (fit != FitMode::MinimumSize && fit != FitMode::PreferredSize)
        return;
    TE::RectTransform* rect = GetRectTransform();
    const float size = fit == FitMode::MinimumSize ? LayoutQuery::MinSize(rect, axis) : LayoutQuery::PreferredSize(rect, axis);
    // The cast needs SizeAxis to number its axes as here, 0 for horizontal and 1 for vertical.
    // With PreferredSize on axis 0 and a preferred width of 120, the rect is set 120 wide.
    rect->SetSizeAlongAxis(static_cast<TE::RectTransform::SizeAxis>(axis), size);
}

void ContentSizeFitter::OnEnable()
{
    CanvasBehaviour::OnEnable();
    // Marked after the base call, so the base's enabling is done when SetDirty asks IsActive.
    SetDirty();
}

void ContentSizeFitter::OnDisable()
{
    // Marks directly instead of through SetDirty, whose IsActive test could drop the mark while
    // the component is being disabled.
    LayoutRootRebuilder::MarkForLayout(GetRectTransform());
    CanvasBehaviour::OnDisable();
}

void RegisterContentSizeFitter(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using F = ContentSizeFitter;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<FitMode>(image, kNamespace, "FitMode");
    // Both modes are private to the class family yet stored, through SerializeField; m_Rect is
    // left out of stored data because GetRectTransform can find it again.
    ClassBuilder<F>(image, kNamespace, "ContentSizeFitter")
        .Interface<ILayoutDriver>()
        .Interface<ILayoutSelfDriver>()
        .Field("m_HorizontalFit", &F::m_HorizontalFit, FieldAttributes::Family)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_VerticalFit", &F::m_VerticalFit, FieldAttributes::Family)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Rect", &F::m_Rect, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Method("get_horizontalFit", &F::GetHorizontalFit, RH::kAccessor)
        .Method("set_horizontalFit", &F::SetHorizontalFit, RH::kAccessor)
        .Method("get_verticalFit", &F::GetVerticalFit, RH::kAccessor)
        .Method("set_verticalFit", &F::SetVerticalFit, RH::kAccessor)
        .Method("get_rectTransform", &F::GetRectTransform, MethodAttributes::Private | MethodAttributes::SpecialName)
        .Method("ApplyLayoutHorizontal", &F::ApplyLayoutHorizontal, RH::kOverride)
        .Method("ApplyLayoutVertical", &F::ApplyLayoutVertical, RH::kOverride)
        .Method("SetDirty", &F::SetDirty, MethodAttributes::Family)
        .Method("OnEnable", &F::OnEnable, kMessage)
        .Method("OnDisable", &F::OnDisable, kMessage)
        .Method("OnRectTransformDimensionsChange", &F::OnRectTransformDimensionsChange, kMessage);
}
} // namespace CanvasUI
