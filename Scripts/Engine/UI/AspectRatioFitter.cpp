/*
 * Resizes a rect transform so that its sides keep a ratio of width to height. OnEnable, and the
 * setters when they change a value, go through SetDirty to UpdateRect, which does all the sizing
 * at once rather than in a layout pass. UpdateRect returns early while the component is inactive,
 * so settings changed then are only stored and take effect when OnEnable applies them. The
 * registration at the end exposes the type's fields and methods by name.
 */
#include "Scripts/Engine/UI/AspectRatioFitter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/PropertyChange.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

void AspectRatioFitter::Ctor()
{
    m_AspectRatio = 1.0f;
}

void AspectRatioFitter::SetAspectMode(AspectMode value)
{
    if (PropertyChange::SetValueIfChanged(m_AspectMode, value))
        SetDirty();
}

void AspectRatioFitter::SetAspectRatio(float value)
{
    if (PropertyChange::SetValueIfChanged(m_AspectRatio, value))
        SetDirty();
}

TE::RectTransform* AspectRatioFitter::GetRectTransform()
{
    // The cached reference is looked up again when it is null or its object was destroyed. The
    // store goes through the collector because the field is a managed reference.
    if (!IsAlive(m_Rect))
        Tarnix::Collector::StoreReference(&m_Rect, GetComponent<TE::RectTransform>());
    return m_Rect;
}

void AspectRatioFitter::UpdateRect()
{
    if (!IsActive())
        return;
    TE::RectTransform* rect = GetRectTransform();
    switch (m_AspectMode)
    {
    case AspectMode::FitInsideParent:
    case AspectMode::CoverParent:
    {
        // The full stretch has to be in place for the size deltas below, which are worked out
        // against the parent's size; with other anchors they would give another size.
        rect->SetAnchorMin({0.0f, 0.0f});
        rect->SetAnchorMax({1.0f, 1.0f});
        rect->SetAnchoredPosition({0.0f, 0.0f});
        const TE::Vector2 parent = rect->GetParentRectSize();
        const float width = parent.y * m_AspectRatio;
        // Stretched over the parent, a size delta is the wanted size less the parent's.
        const bool heightFromWidth = m_AspectMode == AspectMode::FitInsideParent ? width >= parent.x : width < parent.x;
        // With a 200 x 100 parent and ratio 1, width is 100. Fitting takes the second branch: a
        // delta of (-100, 0) and a 100 x 100 rect. Covering derives the height instead: a delta of
        // (0, 100) and a 200 x 200 rect.
        if (heightFromWidth)
            rect->SetSizeDelta({0.0f, parent.x / m_AspectRatio - parent.y});
        else
            rect->SetSizeDelta({width - parent.x, 0.0f});
        break;
    }
    case AspectMode::HeightFromWidth:
        // The width is the input and stays as it is: 200 wide at ratio 2 becomes 100 high.
        rect->SetSizeAlongAxis(TE::RectTransform::SizeAxis::Vertical, rect->GetRect().width / m_AspectRatio);
        break;
    case AspectMode::WidthFromHeight:
        rect->SetSizeAlongAxis(TE::RectTransform::SizeAxis::Horizontal, rect->GetRect().height * m_AspectRatio);
        break;
    default:
        break;
    }
}

void AspectRatioFitter::OnEnable()
{
    CanvasBehaviour::OnEnable();
    SetDirty();
}

void AspectRatioFitter::OnDisable()
{
    // The size UpdateRect gave is not restored here; the rect is only marked for a new layout.
    LayoutRootRebuilder::MarkForLayout(GetRectTransform());
    CanvasBehaviour::OnDisable();
}

void RegisterAspectRatioFitter(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using F = AspectRatioFitter;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<AspectMode>(image, kNamespace, "AspectMode");
    // m_Rect stays out of serialization because GetRectTransform can find it again.
    ClassBuilder<F>(image, kNamespace, "AspectRatioFitter")
        .Interface<ILayoutDriver>()
        .Interface<ILayoutSelfDriver>()
        .Field("m_AspectMode", &F::m_AspectMode, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_AspectRatio", &F::m_AspectRatio, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Rect", &F::m_Rect, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&F::Ctor>()
        .Method("get_aspectMode", &F::GetAspectMode, RH::kAccessor)
        .Method("set_aspectMode", &F::SetAspectMode, RH::kAccessor)
        .Method("get_aspectRatio", &F::GetAspectRatio, RH::kAccessor)
        .Method("set_aspectRatio", &F::SetAspectRatio, RH::kAccessor)
        .Method("get_rectTransform", &F::GetRectTransform, MethodAttributes::Private | MethodAttributes::SpecialName)
        .Method("ApplyLayoutHorizontal", &F::ApplyLayoutHorizontal, RH::kOverride)
        .Method("ApplyLayoutVertical", &F::ApplyLayoutVertical, RH::kOverride)
        .Method("SetDirty", &F::SetDirty, MethodAttributes::Family)
        .Method("UpdateRect", &F::UpdateRect, MethodAttributes::Private)
        .Method("OnEnable", &F::OnEnable, kMessage)
        .Method("OnDisable", &F::OnDisable, kMessage)
        .Method("OnRectTransformDimensionsChange", &F::OnRectTransformDimensionsChange, kMessage);
}
} // namespace CanvasUI
