#pragma once
// The reference area the anchor and the stretch share, of a container object, in the space of
// `relativeTo` (their own transforms differ: the container's parent, the component's parent):
// its widget's bounds; its panel's clip region, or without clipping the root's visible area (the
// screen about its centre, in root units, in pixels without a root); else the bounds of the
// widgets under it. False, the area left as it was, without a live container. Main thread.
namespace TrelmEngine
{
class GameObject;
class Transform;
struct Rect;
} // namespace TrelmEngine

namespace Oxbel
{
class UIRoot;

bool ContainerArea(TrelmEngine::GameObject* container, TrelmEngine::Transform* relativeTo, UIRoot* root, TrelmEngine::Rect& area);
} // namespace Oxbel
