#pragma once
// MaskUtility: the hierarchy walks both kinds of masking share. Searches by parent or child
// pass over objects inactive in the hierarchy. Main thread.
#include "Platform/Tarnix/List.h"

namespace TrelmEngine
{
class Component;
class Transform;
} // namespace TrelmEngine

namespace CanvasUI
{
class RectMask2D;

namespace MaskUtility
{
// Every mask target (clip target) below the component's object, not on it, recomputes.
void NotifyStencilChanged(TrelmEngine::Component* component);
void NotifyRectMaskChanged(TrelmEngine::Component* component);
// The nearest override-sorting canvas from start upward, else the outermost; null for none.
TrelmEngine::Transform* FindSortingRootCanvas(TrelmEngine::Transform* start);
// The active masks with active graphics above the transform, up to and including stopAfter's
// object; the transform's own mask does not count.
int32_t StencilDepth(TrelmEngine::Transform* transform, TrelmEngine::Transform* stopAfter);
bool IsDescendantOrSelf(TrelmEngine::Transform* ancestor, TrelmEngine::Transform* child);
// The nearest active rect mask above the target (not on its own object), unless an
// override-sorting canvas lies between them.
RectMask2D* RectMaskFor(Tarnix::Object* clipTarget);
// The active rect masks from the clipper's object upward that clip with it, outermost first.
void RectMasksFor(RectMask2D* clipper, Tarnix::List<RectMask2D*>* masks);
} // namespace MaskUtility
} // namespace CanvasUI
