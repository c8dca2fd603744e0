/*
 * Walks the hierarchy for stencil and rect masking: downward to tell targets that masks above them
 * changed, upward to count stencil masks or collect rect masks. An override-sorting canvas cuts
 * elements off from masks above it: FindSortingRootCanvas supplies the stopping point for
 * StencilDepth, while the rect mask searches ask OverrideSortingBetween. Component searches fill
 * lists borrowed from shared pools, and each list goes back before its function returns.
 */
#include "Scripts/Engine/UI/MaskUtility.h"

#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/Mask.h"
#include "Scripts/Engine/UI/MaskTargets.h"
#include "Scripts/Engine/UI/RectMask2D.h"
#include "Scripts/Engine/UI/SharedListPool.h"
#include "Scripts/Engine/UIModule/Canvas.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
using ComponentPool = SharedListPool<TE::Component*>;
using CanvasPool = SharedListPool<TE::Canvas*>;
using RectMaskPool = SharedListPool<RectMask2D*>;

// The component's children's (and its own object's) components implementing the interface,
// but for those on its own object, each told by the call; one the calls destroyed is skipped.
void NotifyBelow(TE::Component* component, Tarnix::Class* interfaceClass, void (*call)(Tarnix::Object*))
{
    if (!IsAlive(component))
        return;
    TE::GameObject* own = component->GetGameObject();
    Tarnix::List<TE::Component*>* found = ComponentPool::Get();
    component->GetComponentsInChildren<TE::Component>(false, found);
    // The loop works on a snapshot, so a component destroyed by an earlier call can still be in
    // the list; hence the liveness check for each entry.
    for (int32_t i = 0; i < found->Count(); ++i)
    {
        TE::Component* target = (*found)[i];
        if (!IsAlive(target) || TE::Object::op_Equality(target->GetGameObject(), own) || !target->GetClass()->IsSubclassOf(interfaceClass, true))
            continue;
        call(target);
    }
    // A call may borrow a component list of its own while this one is being read, so it goes back
    // only after the loop.
    ComponentPool::Release(found);
}

// Whether one of the canvases that is not above (or on) the candidate sorts on its own.
bool OverrideSortingBetween(Tarnix::List<TE::Canvas*>* canvases, TE::Transform* candidate)
{
    // With root canvas, rect mask, nested canvas and graphic from top to bottom, the root is
    // passed over as the mask's ancestor and only the nested canvas can cut the graphic off. A
    // canvas on the candidate's own object does not count either.
    for (int32_t i = canvases->Count() - 1; i >= 0; --i)
    {
        TE::Canvas* canvas = (*canvases)[i];
        if (!MaskUtility::IsDescendantOrSelf(canvas->GetTransform(), candidate) && canvas->GetOverrideSorting())
            return true;
    }
    return false;
}
} // namespace

namespace MaskUtility
{
void NotifyStencilChanged(TE::Component* component)
{
    NotifyBelow(component, IMaskTarget::StaticClass(), &MaskTargetCalls::RecalculateMasking);
}

void NotifyRectMaskChanged(TE::Component* component)
{
    NotifyBelow(component, IClipTarget::StaticClass(), &MaskTargetCalls::RecalculateClipping);
}

TE::Transform* FindSortingRootCanvas(TE::Transform* start)
{
    Tarnix::List<TE::Canvas*>* canvases = CanvasPool::Get();
    start->GetGameObject()->GetComponentsInParent<TE::Canvas>(false, canvases);
    TE::Canvas* root = nullptr;
    for (int32_t i = 0; i < canvases->Count(); ++i)
    {
        // Overwritten at each step going upward, so without a break it ends as the outermost
        // canvas, and with no canvas it stays null.
        root = (*canvases)[i];
        if (root->GetOverrideSorting())
            break;
    }
    CanvasPool::Release(canvases);
    return root != nullptr ? root->GetTransform() : nullptr;
}

int32_t StencilDepth(TE::Transform* transform, TE::Transform* stopAfter)
{
    int32_t depth = 0;
    // An element on the stopping canvas's own object has depth 0, whatever masks lie further up.
    if (TE::Object::op_Equality(transform, stopAfter))
        return depth;
    for (TE::Transform* at = transform->GetParent(); at != nullptr; at = at->GetParent())
    {
        Mask* mask = at->GetComponent<Mask>();
        if (IsAlive(mask) && mask->MaskActive() && mask->GetGraphic()->IsActive())
            ++depth;
        // Tested after the count, so a mask on the stopping object itself is included. With a null
        // stopAfter the walk goes on to the top of the hierarchy.
        if (TE::Object::op_Equality(at, stopAfter))
            break;
    }
    return depth;
}

bool IsDescendantOrSelf(TE::Transform* ancestor, TE::Transform* child)
{
    if (ancestor == nullptr || child == nullptr)
        return false;
    if (TE::Object::op_Equality(ancestor, child))
        return true;
    for (TE::Transform* at = child->GetParent(); at != nullptr; at = at->GetParent())
        if (TE::Object::op_Equality(at, ancestor))
            return true;
    return false;
}

RectMask2D* RectMaskFor(Tarnix::Object* clipTarget)
{
    TE::GameObject* own = MaskTargetCalls::GameObjectOf(clipTarget);
    Tarnix::List<RectMask2D*>* candidates = RectMaskPool::Get();
    Tarnix::List<TE::Canvas*>* canvases = CanvasPool::Get();
    own->GetComponentsInParent<RectMask2D>(false, candidates);
    own->GetComponentsInParent<TE::Canvas>(false, canvases);
    RectMask2D* found = nullptr;
    for (int32_t i = 0; i < candidates->Count(); ++i)
    {
        RectMask2D* candidate = (*candidates)[i];
        if (TE::Object::op_Equality(candidate->GetGameObject(), own) || !candidate->IsActive())
            continue;
        if (!OverrideSortingBetween(canvases, candidate->GetTransform()))
            found = candidate;
        // The nearest usable candidate decides. If a sorting canvas cuts it off, the answer is
        // null and no farther mask is tried, because that canvas would lie below those too.
        break;
    }
    RectMaskPool::Release(candidates);
    CanvasPool::Release(canvases);
    return found;
}

void RectMasksFor(RectMask2D* clipper, Tarnix::List<RectMask2D*>* masks)
{
    masks->Clear();
    Tarnix::List<RectMask2D*>* candidates = RectMaskPool::Get();
    Tarnix::List<TE::Canvas*>* canvases = CanvasPool::Get();
    clipper->GetGameObject()->GetComponentsInParent<RectMask2D>(false, candidates);
    clipper->GetGameObject()->GetComponentsInParent<TE::Canvas>(false, canvases);
    // The parent search lists the nearest first, so reading it backwards gives outermost first.
    // The clipper's own mask is among the candidates.
    for (int32_t i = candidates->Count() - 1; i >= 0; --i)
    {
        RectMask2D* candidate = (*candidates)[i];
        if (candidate->IsActive() && !OverrideSortingBetween(canvases, candidate->GetTransform()))
            masks->Add(candidate);
    }
    RectMaskPool::Release(candidates);
    CanvasPool::Release(canvases);
}
} // namespace MaskUtility
} // namespace CanvasUI
