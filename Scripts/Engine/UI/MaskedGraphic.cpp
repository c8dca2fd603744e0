/*
 * Gives a graphic both kinds of masking: a stencil material picked from the number of masks above
 * it, and a clip rectangle and cull state handed over by the rect mask it has joined. The stencil
 * depth is cached: changes raise m_ShouldRecalculateStencil and dirty the material, and
 * ModifyRenderMaterial counts again on the next request. The rect mask is settled at once by
 * UpdateClipParent, which keeps m_ParentMask in step with the mask's target list. The material in
 * m_MaskMaterial is a counted reference, replaced or dropped through ReleaseInto.
 */
#include "Scripts/Engine/UI/MaskedGraphic.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/GraphicInterfaces.h"
#include "Scripts/Engine/UI/Mask.h"
#include "Scripts/Engine/UI/MaskTargets.h"
#include "Scripts/Engine/UI/MaskUtility.h"
#include "Scripts/Engine/UI/RectMask2D.h"
#include "Scripts/Engine/UI/StencilMaterialCache.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

#include <algorithm>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
namespace SC = StencilCode;

namespace
{
// The replacement must be acquired before this call. When it is the same material as the old one,
// releasing first could drop the last reference and the entry with it.
void ReleaseInto(TE::Material*& field, TE::Material* replacement)
{
    StencilMaterialCache::Release(field);
    Collector::StoreReference(&field, replacement);
}
} // namespace

void MaskedGraphic::Ctor()
{
    m_ShouldRecalculateStencil = true;
    m_Maskable = true;
    Collector::StoreReference(&m_OnCullStateChanged, CullStateChangedEvent::New());
    // One array for the four corners, filled anew by each GetRootCanvasRect call, so its contents
    // do not outlast the next call.
    Collector::StoreReference(&m_Corners, Tarnix::ArrayOf<TE::Vector3>::New(4));
    Graphic::Ctor();
}

void MaskedGraphic::SetMaskable(bool value)
{
    if (m_Maskable == value)
        return;
    m_Maskable = value;
    m_ShouldRecalculateStencil = true;
    MarkMaterialDirty();
}

void MaskedGraphic::SetOnCullStateChanged(CullStateChangedEvent* value)
{
    Collector::StoreReference(&m_OnCullStateChanged, value);
}

TE::Material* MaskedGraphic::ModifyRenderMaterial(TE::Material* baseMaterial)
{
    if (m_ShouldRecalculateStencil)
    {
        // The search for masks stops at the nearest canvas that sorts on its own, so masks above
        // that canvas add nothing to the depth.
        TE::Transform* root = MaskUtility::FindSortingRootCanvas(GetTransform());
        // Masks write no bit from depth 8 on: a deeper graphic tests the eight bits above it.
        m_StencilValue = m_Maskable ? std::min(MaskUtility::StencilDepth(GetTransform(), root), Mask::kMaxDepth) : 0;
        m_ShouldRecalculateStencil = false;
    }
    // An active Mask on the same object brings its own stencil settings, so the base passes
    // through here unchanged.
    Mask* ownMask = GetComponent<Mask>();
    if (m_StencilValue > 0 && !(IsAlive(ownMask) && ownMask->IsActive()))
    {
        // One bit for each mask above: depth 3 gives (1 << 3) - 1 = 7. As both reference and read
        // mask it lets the graphic draw only where all three bits are set; the write mask of 0
        // leaves the stencil untouched.
        const int32_t reference = (1 << m_StencilValue) - 1;
        TE::Material* material = StencilMaterialCache::Acquire(baseMaterial, reference, SC::kKeep, SC::kEqual, SC::kColorAll, reference, 0);
        ReleaseInto(m_MaskMaterial, material);
        return m_MaskMaterial;
    }
    return baseMaterial;
}

void MaskedGraphic::Cull(TE::Rect clipRect, bool validRect)
{
    // An invalid rectangle means that nothing of the mask is left, so the graphic is culled
    // without measuring it.
    UpdateCull(!validRect || !clipRect.Overlaps(GetRootCanvasRect(), true));
}

void MaskedGraphic::UpdateCull(bool cull)
{
    TE::CanvasRenderer* renderer = RequireCanvasRenderer();
    // Leaving early on an unchanged state is what makes listeners hear of each change once and not
    // on every clipping pass.
    if (renderer->GetCull() == cull)
        return;
    renderer->SetCull(cull);
    TE::UISystemProfilerApi::AddMarker(Tarnix::String::New(kCullingChangedMarker), this);
    // The renderer already holds the new state here, so a listener that asks it gets the same
    // answer as the argument.
    m_OnCullStateChanged->Invoke(cull);
    // A listener may have destroyed the graphic.
    if (IsAlive(this))
        CullingChanged();
}

void MaskedGraphic::SetClipRect(TE::Rect clipRect, bool validRect)
{
    if (validRect)
        RequireCanvasRenderer()->EnableRectClipping(clipRect);
    else
        RequireCanvasRenderer()->DisableRectClipping();
}

void MaskedGraphic::RecalculateMasking()
{
    // Gives the reference back now; the raised flag and the dirty material bring a fresh one at
    // the next request, if a mask still applies.
    ReleaseInto(m_MaskMaterial, nullptr);
    m_ShouldRecalculateStencil = true;
    MarkMaterialDirty();
}

TE::Rect MaskedGraphic::GetRootCanvasRect()
{
    // Converts the world corners into the root canvas's local space, the space in which Cull
    // compares them. Without a live canvas they stay in world space.
    GetRectTransform()->GetCornersWorld(m_Corners);
    TE::Vector3* corners = m_Corners->Data();
    TE::Canvas* canvas = GetCanvas();
    if (IsAlive(canvas))
    {
        const TE::Matrix4x4 toRoot = canvas->GetRootCanvas()->GetTransform()->GetWorldToLocalMatrix();
        for (int32_t i = 0; i < 4; ++i)
            corners[i] = toRoot.MultiplyPoint(corners[i]);
    }
    // Takes the extremes of all four corners because the graphic may be rotated: a 20 by 20 square
    // turned by 45 degrees gives a box about 28.3 on each side.
    TE::Vector2 min{corners[0].x, corners[0].y};
    TE::Vector2 max = min;
    for (int32_t i = 1; i < 4; ++i)
    {
        min = {std::min(corners[i].x, min.x), std::min(corners[i].y, min.y)};
        max = {std::max(corners[i].x, max.x), std::max(corners[i].y, max.y)};
    }
    return {min.x, min.y, max.x - min.x, max.y - min.y};
}

void MaskedGraphic::UpdateClipParent()
{
    // A graphic that is inactive or not maskable wants no parent, so the same steps also serve to
    // leave the current mask.
    RectMask2D* parent = m_Maskable && IsActive() ? MaskUtility::RectMaskFor(this) : nullptr;
    // Leaves the old mask when another is chosen, and also when the old one has itself gone
    // inactive. It is shown again because that mask will no longer update its cull state.
    if (IsAlive(m_ParentMask) && (!TE::Object::op_Equality(m_ParentMask, parent) || !m_ParentMask->IsActive()))
    {
        m_ParentMask->RemoveClipTarget(this);
        UpdateCull(false);
    }
    // Also reached when the parent has not changed, so AddClipTarget can be given a target it
    // already holds.
    if (IsAlive(parent) && parent->IsActive())
        parent->AddClipTarget(this);
    // Stored last, since the steps above still need the previous mask.
    Collector::StoreReference(&m_ParentMask, parent);
}

void MaskedGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    MarkMaterialDirty();
    // Masks count only while their graphic is active, so turning this one on changes the depth of
    // the mask targets below.
    if (IsAlive(GetComponent<Mask>()))
        MaskUtility::NotifyStencilChanged(this);
}

void MaskedGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_ShouldRecalculateStencil = true;
    MarkMaterialDirty();
    // The graphic no longer counts as active, so this finds no parent and takes it off its rect
    // mask's target list.
    UpdateClipParent();
    ReleaseInto(m_MaskMaterial, nullptr);
    if (IsAlive(GetComponent<Mask>()))
        MaskUtility::NotifyStencilChanged(this);
}

void MaskedGraphic::ReconsiderMasks()
{
    // A disabled graphic can skip this, as OnEnable goes through the same steps when it is turned
    // on.
    if (!GetIsActiveAndEnabled())
        return;
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    MarkMaterialDirty();
}

void MaskedGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    ReconsiderMasks();
}

void MaskedGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    ReconsiderMasks();
}

void RegisterMaskedGraphic(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using M = MaskedGraphic;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    CullStateChangedEvent::StaticClass();
    // The interface methods below carry the names and argument counts that MaskTargetCalls uses to
    // reach them, so renaming one here alone breaks that link.
    ClassBuilder<M>(image, kNamespace, "MaskedGraphic", TypeAttributes::Public | TypeAttributes::Abstract)
        .Interface<IRenderMaterialModifier>()
        .Interface<IClipTarget>()
        .Interface<IMaskTarget>()
        .Field("m_ShouldRecalculateStencil", &M::m_ShouldRecalculateStencil, FieldAttributes::Family)
        .Field("m_MaskMaterial", &M::m_MaskMaterial, FieldAttributes::Family)
        .Field("m_ParentMask", &M::m_ParentMask, FieldAttributes::Private)
        .Field("m_Maskable", &M::m_Maskable, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_OnCullStateChanged", &M::m_OnCullStateChanged, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_StencilValue", &M::m_StencilValue, FieldAttributes::Family)
        .Field("m_Corners", &M::m_Corners, FieldAttributes::Private)
        .Constructor<&M::Ctor>()
        .Method("get_maskable", &M::GetMaskable, RH::kAccessor)
        .Method("set_maskable", &M::SetMaskable, RH::kAccessor)
        .Method("get_onCullStateChanged", &M::GetOnCullStateChanged, RH::kAccessor)
        .Method("set_onCullStateChanged", &M::SetOnCullStateChanged, RH::kAccessor)
        .Method("ModifyRenderMaterial", &M::ModifyRenderMaterial, kVirtual)
        .Method("Cull", &M::Cull, kVirtual)
        .Method("SetClipRect", &M::SetClipRect, kVirtual)
        .Method("RecalculateClipping", &M::RecalculateClipping, kVirtual)
        .Method("RecalculateMasking", &M::RecalculateMasking, kVirtual)
        .Method("get_rootCanvasRect", &M::GetRootCanvasRect, RH::kAccessor)
        .Method("UpdateCull", &M::UpdateCull, MethodAttributes::Private)
        .Method("UpdateClipParent", &M::UpdateClipParent, MethodAttributes::Private)
        .Method("OnEnable", &M::OnEnable, kMessage)
        .Method("OnDisable", &M::OnDisable, kMessage)
        .Method("OnTransformParentChanged", &M::OnTransformParentChanged, kMessage)
        .Method("OnCanvasHierarchyChanged", &M::OnCanvasHierarchyChanged, kMessage);
}
} // namespace CanvasUI
