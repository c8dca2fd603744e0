/*
 * Clips graphics to the rectangle of their mask and of the masks that apply along with it. Targets
 * add themselves to one of two sets, and changes to targets, parents or canvas only raise flags;
 * the work waits for the clipping call that the registry makes while the mask is enabled. That
 * call refreshes the mask list if flagged, intersects the rectangles in canvas space, hands the
 * result to the targets when it changed or a hand-out is forced, and culls the graphics concerned.
 * The canvas and rect transform are looked up on demand and kept.
 */
#include "Scripts/Engine/UI/RectMask2D.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/ClippingRegistry.h"
#include "Scripts/Engine/UI/GraphicInterfaces.h"
#include "Scripts/Engine/UI/MaskTargets.h"
#include "Scripts/Engine/UI/MaskUtility.h"
#include "Scripts/Engine/UI/MaskedGraphic.h"
#include "Scripts/Engine/UI/SharedListPool.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
using CanvasPool = SharedListPool<TE::Canvas*>;
using Corners = Tarnix::ArrayOf<TE::Vector3>;

// The rectangle from corner 0 to corner 2 of the rect transform, in the space of `space`.
TE::Rect CornerRect(TE::RectTransform* rect, TE::Transform* space, Corners* world, Corners* local)
{
    rect->GetCornersWorld(world);
    // World and local may be the same array, as in GetRootCanvasRect: each corner is read before
    // its own slot is overwritten. Without a space the corners stay in world coordinates.
    for (int32_t i = 0; i < 4; ++i)
        local->Data()[i] = space != nullptr ? space->InverseTransformPoint(world->Data()[i]) : world->Data()[i];
    const TE::Vector3* c = local->Data();
    // Sizes are plain differences and can be negative for a mirrored transform: corners (10, 5)
    // and (4, 9) give {10, 5, -6, 4}.
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

bool SameRect(const TE::Rect& a, const TE::Rect& b)
{
    // Exact comparison, with no tolerance: the smallest movement counts as a change, and a
    // not-a-number value never equals itself, so it counts as one each time.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

RectCornerClipper* RectCornerClipper::New()
{
    auto* clipper = static_cast<RectCornerClipper*>(StaticClass()->NewObject());
    if (clipper == nullptr)
        throw std::bad_alloc();
    // The two arrays are made once and reused by each CanvasRect call, so a result has to be taken
    // out before the next call overwrites them.
    Collector::StoreReference(&clipper->m_WorldCorners, Corners::New(4));
    Collector::StoreReference(&clipper->m_CanvasCorners, Corners::New(4));
    return clipper;
}

TE::Rect RectCornerClipper::CanvasRect(TE::RectTransform* transform, TE::Canvas* canvas)
{
    // Without a live canvas there is no space to measure in, and the answer is the zero rectangle.
    if (!IsAlive(canvas))
        return TE::Rect::GetZero();
    return CornerRect(transform, canvas->GetTransform(), m_WorldCorners, m_CanvasCorners);
}

void RectMask2D::Ctor()
{
    // The other methods use these objects without a null check, so all of them have to exist
    // before the first message arrives.
    Collector::StoreReference(&m_VertexClipper, RectCornerClipper::New());
    Collector::StoreReference(&m_MaskableTargets, IndexedList<MaskedGraphic*>::New());
    Collector::StoreReference(&m_ClipTargets, IndexedList<Tarnix::Object*>::New());
    Collector::StoreReference(&m_Clippers, Tarnix::List<RectMask2D*>::New());
    Collector::StoreReference(&m_Corners, Corners::New(4));
}

TE::Rect RectMask2D::GetCanvasRect()
{
    return m_VertexClipper->CanvasRect(GetRectTransform(), GetCanvas());
}

TE::Rect RectMask2D::GetRootCanvasRect()
{
    TE::Canvas* canvas = GetCanvas();
    // With no canvas the root stays null, and CornerRect then answers in world space.
    TE::Transform* root = canvas != nullptr ? canvas->GetRootCanvas()->GetTransform() : nullptr;
    return CornerRect(GetRectTransform(), root, m_Corners, m_Corners);
}

TE::Canvas* RectMask2D::GetCanvas()
{
    // The kept canvas is trusted only while it is alive; a destroyed one leads to a new search.
    if (!IsAlive(m_Canvas))
    {
        Tarnix::List<TE::Canvas*>* canvases = CanvasPool::Get();
        GetGameObject()->GetComponentsInParent<TE::Canvas>(false, canvases);
        // Takes the last canvas found. When there is none, null is stored and the next call
        // searches again.
        Collector::StoreReference(&m_Canvas, canvases->Count() > 0 ? (*canvases)[canvases->Count() - 1] : static_cast<TE::Canvas*>(nullptr));
        CanvasPool::Release(canvases);
    }
    return m_Canvas;
}

TE::RectTransform* RectMask2D::GetRectTransform()
{
    // Looked up once and then kept.
    if (m_RectTransform == nullptr)
        Collector::StoreReference(&m_RectTransform, GetComponent<TE::RectTransform>());
    return m_RectTransform;
}

// Called by the clipping registry under its registered name, ApplyClipping. Without a canvas it
// returns before touching any flag, so pending work is kept for a later call.
void RectMask2D::PerformClipping()
{
    TE::Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    // The list of masks is rebuilt only after something flagged it; the rectangles are measured
    // afresh on each call, since masks can move without a flag.
    if (m_ShouldRecalculateClipRects)
    {
        MaskUtility::RectMasksFor(this, m_Clippers);
        m_ShouldRecalculateClipRects = false;
    }
    Tarnix::List<TE::Rect>* rects = SharedListPool<TE::Rect>::Get();
    for (int32_t i = 0; i < m_Clippers->Count(); ++i)
        rects->Add((*m_Clippers)[i]->GetCanvasRect());
    bool valid = true;
    TE::Rect clipRect = ClippingRegistry::IntersectMaskRects(rects, valid);
    SharedListPool<TE::Rect>::Release(rects);

    // Compares by number, so it depends on the screen-bound render modes coming before WorldSpace
    // in the enum. If the common area doesn't meet this mask's own rectangle in root canvas space,
    // nothing can show, and the clip becomes the zero rectangle marked invalid.
    if (static_cast<int32_t>(canvas->GetRootCanvas()->GetRenderMode()) < static_cast<int32_t>(TE::RenderMode::WorldSpace) &&
        !clipRect.Overlaps(GetRootCanvasRect(), true))
    {
        clipRect = TE::Rect::GetZero();
        valid = false;
    }

    const bool changed = !SameRect(clipRect, m_LastClipRectCanvasSpace);
    // A forced hand-out is for targets added since the last call: they need the rectangle even
    // when it hasn't changed.
    const bool handOut = changed || m_ForceClip;
    m_LastClipRectCanvasSpace = clipRect;
    // Cleared before any target is called, so a handler that adds or removes a target can raise it
    // again for the next call.
    m_ForceClip = false;
    // The targets' handlers (cull-state listeners) may change the sets or destroy anything: the
    // walk goes over a copy and skips what left its set meanwhile.
    Tarnix::List<Tarnix::Object*>* targets = SharedListPool<Tarnix::Object*>::Get();
    for (int32_t i = 0; i < m_ClipTargets->Count(); ++i)
        targets->Add(m_ClipTargets->GetItem(i));
    for (int32_t i = 0; i < m_MaskableTargets->Count(); ++i)
        targets->Add(m_MaskableTargets->GetItem(i));
    // A handler can also destroy this mask, so its life is tested before each step; the loop then
    // ends and the pooled list is still released.
    for (int32_t i = 0; i < targets->Count() && IsAlive(this); ++i)
    {
        Tarnix::Object* target = (*targets)[i];
        if (!target->GetClass()->HasParent(MaskedGraphic::StaticClass()))
        {
            // The set is asked again because an earlier handler may have removed this target after
            // the copy was made.
            if (handOut && m_ClipTargets->IndexOf(target) >= 0)
                MaskTargetCalls::SetClipRect(target, clipRect, valid);
            continue;
        }
        auto* graphic = static_cast<MaskedGraphic*>(target);
        if (handOut && IsAlive(graphic) && m_MaskableTargets->IndexOf(graphic) >= 0)
            graphic->SetClipRect(clipRect, valid);
        // The tests are repeated because SetClipRect may have run listeners. Culling depends on a
        // changed rectangle or a moved graphic, not on the forced flag: a graphic newly added
        // under an unchanged mask gets the rectangle, but is culled here only if it has moved.
        if (IsAlive(graphic) && m_MaskableTargets->IndexOf(graphic) >= 0 && (changed || graphic->RequireCanvasRenderer()->GetHasMoved()))
            graphic->Cull(clipRect, valid);
    }
    SharedListPool<Tarnix::Object*>::Release(targets);
}

void RectMask2D::AddClipTarget(Tarnix::Object* target)
{
    if (target == nullptr)
        return;
    m_ShouldRecalculateClipRects = true;
    // Graphics go in a set of their own because only they are culled; other targets just receive
    // the rectangle. RemoveClipTarget must choose by the same test.
    if (target->GetClass()->HasParent(MaskedGraphic::StaticClass()))
        m_MaskableTargets->AddUnique(static_cast<MaskedGraphic*>(target));
    else
        m_ClipTargets->AddUnique(target);
    m_ForceClip = true;
}

void RectMask2D::RemoveClipTarget(Tarnix::Object* target)
{
    if (target == nullptr)
        return;
    m_ShouldRecalculateClipRects = true;
    // Clipping is switched off on the target directly, since after its removal the mask no longer
    // reaches it.
    MaskTargetCalls::SetClipRect(target, TE::Rect::GetZero(), false);
    if (target->GetClass()->HasParent(MaskedGraphic::StaticClass()))
        m_MaskableTargets->Remove(static_cast<MaskedGraphic*>(target));
    else
        m_ClipTargets->Remove(target);
    m_ForceClip = true;
}

bool RectMask2D::AcceptsRaycastAt(TE::Vector2 screenPoint, TE::Camera* eventCamera)
{
    // A disabled mask filters nothing, so points outside its rectangle are accepted too.
    if (!GetIsActiveAndEnabled())
        return true;
    return TE::RectTransformUtility::ScreenPointInRectangle(GetRectTransform(), screenPoint, eventCamera);
}

void RectMask2D::OnEnable()
{
    CanvasBehaviour::OnEnable();
    m_ShouldRecalculateClipRects = true;
    // From here the registry calls this mask in each rebuild. The flag above makes the first call
    // collect the masks anew.
    ClippingRegistry::Register(this);
    MaskUtility::NotifyRectMaskChanged(this);
}

void RectMask2D::OnDisable()
{
    CanvasBehaviour::OnDisable();
    // The sets are emptied without a call to the targets; the change of mask is announced at the
    // end, once this mask is out of the registry.
    m_ClipTargets->Clear();
    m_MaskableTargets->Clear();
    m_Clippers->Clear();
    ClippingRegistry::Unregister(this);
    MaskUtility::NotifyRectMaskChanged(this);
}

void RectMask2D::OnTransformParentChanged()
{
    CanvasBehaviour::OnTransformParentChanged();
    // A new parent can bring other masks above this one, so the list is collected again.
    m_ShouldRecalculateClipRects = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    // Dropped before the base handler runs, so a canvas lookup from there on searches the new
    // hierarchy.
    Collector::StoreReference(&m_Canvas, static_cast<TE::Canvas*>(nullptr));
    CanvasBehaviour::OnCanvasHierarchyChanged();
    m_ShouldRecalculateClipRects = true;
}

void DeclareRectMask2D(Tarnix::Image* image)
{
    // Only creates the class. The members are added later by extending it, so this must run before
    // RegisterRectMask2DMembers.
    Tarnix::ClassBuilder<RectMask2D>(image, kNamespace, "RectMask2D");
}

void RegisterRectMask2DMembers(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using C = RectCornerClipper;
    ClassBuilder<C>(image, kNamespace, "RectCornerClipper")
        .Field("m_WorldCorners", &C::m_WorldCorners, FieldAttributes::Private)
        .Field("m_CanvasCorners", &C::m_CanvasCorners, FieldAttributes::Private)
        .Method("CanvasRect", &C::CanvasRect);
    using R = RectMask2D;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    // Messages are registered with family access, while the interface methods above are public.
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<R>::Extend(R::StaticClass())
        .Interface<IClippingProvider>()
        .Interface<IRaycastLocationFilter>()
        .Field("m_VertexClipper", &R::m_VertexClipper, FieldAttributes::Private)
        .Field("m_RectTransform", &R::m_RectTransform, FieldAttributes::Private)
        .Field("m_MaskableTargets", &R::m_MaskableTargets, FieldAttributes::Private)
        .Field("m_ClipTargets", &R::m_ClipTargets, FieldAttributes::Private)
        .Field("m_ShouldRecalculateClipRects", &R::m_ShouldRecalculateClipRects, FieldAttributes::Private)
        .Field("m_Clippers", &R::m_Clippers, FieldAttributes::Private)
        .Field("m_LastClipRectCanvasSpace", &R::m_LastClipRectCanvasSpace, FieldAttributes::Private)
        .Field("m_ForceClip", &R::m_ForceClip, FieldAttributes::Private)
        .Field("m_Canvas", &R::m_Canvas, FieldAttributes::Private)
        .Field("m_Corners", &R::m_Corners, FieldAttributes::Private)
        .Constructor<&R::Ctor>()
        .Method("get_canvasRect", &R::GetCanvasRect, RH::kAccessor)
        .Method("get_rootCanvasRect", &R::GetRootCanvasRect, RH::kAccessor)
        .Method("get_canvas", &R::GetCanvas, RH::kAccessor)
        .Method("get_rectTransform", &R::GetRectTransform, RH::kAccessor)
        .Method("ApplyClipping", &R::PerformClipping, kVirtual)
        .Method("AddClipTarget", &R::AddClipTarget)
        .Method("RemoveClipTarget", &R::RemoveClipTarget)
        .Method("AcceptsRaycastAt", &R::AcceptsRaycastAt, kVirtual)
        .Method("OnEnable", &R::OnEnable, kMessage)
        .Method("OnDisable", &R::OnDisable, kMessage)
        .Method("OnTransformParentChanged", &R::OnTransformParentChanged, kMessage)
        .Method("OnCanvasHierarchyChanged", &R::OnCanvasHierarchyChanged, kMessage);
}
} // namespace CanvasUI
