/*
 * Turns a graphic into a stencil mask: its material is swapped for one that writes the stencil,
 * and its canvas renderer gets a pop material that takes the write back. ModifyRenderMaterial
 * derives both from the base material, with one stencil bit per nesting depth. Both come from
 * StencilMaterialCache and are held in fields until replaced or until OnDisable releases them.
 * Enabling, disabling and changing the show setting mark the graphic's material dirty.
 */
#include "Scripts/Engine/UI/Mask.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/GraphicInterfaces.h"
#include "Scripts/Engine/UI/MaskUtility.h"
#include "Scripts/Engine/UI/StencilMaterialCache.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
namespace SC = StencilCode;

void Mask::Ctor()
{
    m_ShowGraphic = true;
}

TE::RectTransform* Mask::GetRectTransform()
{
    // Looked up on first use and then kept; a lookup that found nothing is repeated on the next
    // call.
    if (m_RectTransform == nullptr)
        Collector::StoreReference(&m_RectTransform, GetComponent<TE::RectTransform>());
    return m_RectTransform;
}

void Mask::SetShowGraphic(bool value)
{
    if (m_ShowGraphic == value)
        return;
    // Only the colour mask of the mask material depends on this. The stencil is written either
    // way, so a hidden graphic still masks.
    m_ShowGraphic = value;
    if (Graphic* graphic = GetGraphic(); graphic != nullptr)
        graphic->MarkMaterialDirty();
}

Graphic* Mask::GetGraphic()
{
    // Tests for plain null only, which is why MaskActive also asks IsAlive about the cached
    // graphic.
    if (m_Graphic == nullptr)
        Collector::StoreReference(&m_Graphic, GetComponent<Graphic>());
    return m_Graphic;
}

bool Mask::MaskActive()
{
    return IsActive() && IsAlive(GetGraphic());
}

TE::Material* Mask::ModifyRenderMaterial(TE::Material* baseMaterial)
{
    if (!MaskActive())
        return baseMaterial;
    TE::Transform* root = MaskUtility::FindSortingRootCanvas(GetTransform());
    const int32_t depth = MaskUtility::StencilDepth(GetTransform(), root);
    // Each depth needs a stencil bit of its own. Past the limit the mask warns and its graphic
    // draws with the unchanged material.
    if (depth >= kMaxDepth)
    {
        TE::Debug::LogWarning(Tarnix::String::New(kMaskTooDeep), GetGameObject());
        return baseMaterial;
    }
    // Depths 0, 1 and 2 give bits 1, 2 and 4. bit - 1 then holds the bits of all outer masks, 3 at
    // depth 2.
    const int32_t bit = 1 << depth;
    const int32_t colorMask = m_ShowGraphic ? SC::kColorAll : SC::kColorNone;
    TE::CanvasRenderer* renderer = GetGraphic()->RequireCanvasRenderer();
    TE::Material* mask;
    TE::Material* unmask;
    if (depth == 0)
    {
        // The outermost mask has no outer bits to test, so it writes 1 wherever it draws and its
        // pop material writes zero there. The new material is acquired before the old one is
        // released, so a material that serves as both stays in use throughout.
        mask = StencilMaterialCache::Acquire(baseMaterial, 1, SC::kReplace, SC::kAlways, colorMask);
        StencilMaterialCache::Release(m_MaskMaterial);
        Collector::StoreReference(&m_MaskMaterial, mask);
        unmask = StencilMaterialCache::Acquire(baseMaterial, 1, SC::kZero, SC::kAlways, SC::kColorNone);
    }
    else
    {
        // At depth 2 this compares under read mask 3 and writes 7: only pixels inside both outer
        // masks pass, and they gain bit 4.
        mask = StencilMaterialCache::Acquire(baseMaterial, bit | (bit - 1), SC::kReplace, SC::kEqual, colorMask, bit - 1, bit | (bit - 1));
        StencilMaterialCache::Release(m_MaskMaterial);
        Collector::StoreReference(&m_MaskMaterial, mask);
        renderer->SetHasPopInstruction(true);
        // Puts the outer value back: at depth 2 it writes 3 under write mask 7, which clears bit 4
        // and leaves the outer masks' bits set.
        unmask = StencilMaterialCache::Acquire(baseMaterial, bit - 1, SC::kReplace, SC::kEqual, SC::kColorNone, bit - 1, bit | (bit - 1));
    }
    StencilMaterialCache::Release(m_UnmaskMaterial);
    Collector::StoreReference(&m_UnmaskMaterial, unmask);
    renderer->SetPopMaterialCount(1);
    renderer->SetPopMaterial(m_UnmaskMaterial, 0);
    return m_MaskMaterial;
}

bool Mask::AcceptsRaycastAt(TE::Vector2 screenPoint, TE::Camera* eventCamera)
{
    // A disabled mask filters nothing. An enabled one tests its rectangle, not the shape of its
    // graphic.
    if (!GetIsActiveAndEnabled())
        return true;
    return TE::RectTransformUtility::ScreenPointInRectangle(GetRectTransform(), screenPoint, eventCamera);
}

void Mask::OnEnable()
{
    CanvasBehaviour::OnEnable();
    if (Graphic* graphic = GetGraphic(); graphic != nullptr)
    {
        graphic->RequireCanvasRenderer()->SetHasPopInstruction(true);
        graphic->MarkMaterialDirty();
    }
    // Sent even without a graphic, as in OnDisable.
    MaskUtility::NotifyStencilChanged(this);
}

void Mask::OnDisable()
{
    CanvasBehaviour::OnDisable();
    if (Graphic* graphic = GetGraphic(); graphic != nullptr)
    {
        graphic->MarkMaterialDirty();
        // The renderer drops its pop instruction and slot before the materials behind them are
        // released.
        graphic->RequireCanvasRenderer()->SetHasPopInstruction(false);
        graphic->RequireCanvasRenderer()->SetPopMaterialCount(0);
    }
    StencilMaterialCache::Release(m_MaskMaterial);
    // Clearing the field keeps a later ModifyRenderMaterial or OnDisable from releasing the same
    // material twice.
    Collector::StoreReference(&m_MaskMaterial, static_cast<TE::Material*>(nullptr));
    StencilMaterialCache::Release(m_UnmaskMaterial);
    Collector::StoreReference(&m_UnmaskMaterial, static_cast<TE::Material*>(nullptr));
    MaskUtility::NotifyStencilChanged(this);
}

void RegisterMask(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using M = Mask;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    // Only the show setting is serialized; the other four fields are caches that are filled again
    // on use.
    ClassBuilder<M>(image, kNamespace, "Mask")
        .Interface<IRenderMaterialModifier>()
        .Interface<IRaycastLocationFilter>()
        .Field("m_RectTransform", &M::m_RectTransform, FieldAttributes::Private)
        .Field("m_ShowGraphic", &M::m_ShowGraphic, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Graphic", &M::m_Graphic, FieldAttributes::Private)
        .Field("m_MaskMaterial", &M::m_MaskMaterial, FieldAttributes::Private)
        .Field("m_UnmaskMaterial", &M::m_UnmaskMaterial, FieldAttributes::Private)
        .Constructor<&M::Ctor>()
        .Method("get_rectTransform", &M::GetRectTransform, RH::kAccessor)
        .Method("get_showGraphic", &M::GetShowGraphic, RH::kAccessor)
        .Method("set_showGraphic", &M::SetShowGraphic, RH::kAccessor)
        .Method("get_graphic", &M::GetGraphic, RH::kAccessor)
        .Method("MaskActive", &M::MaskActive, kVirtual)
        .Method("ModifyRenderMaterial", &M::ModifyRenderMaterial, kVirtual)
        .Method("AcceptsRaycastAt", &M::AcceptsRaycastAt, kVirtual)
        .Method("OnEnable", &M::OnEnable, kMessage)
        .Method("OnDisable", &M::OnDisable, kMessage);
}
} // namespace CanvasUI
