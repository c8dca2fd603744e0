#pragma once
// TrelmEngine.GUILayer: the camera component that hit-tests the legacy GUI elements
// (TrelmEngine.GUIElement) drawn over its camera. HitTest answers the topmost element under a
// screen position (pixels; a third component is ignored), or null. A null or destroyed layer
// raises NullReferenceException. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GUIElement : public Behaviour
{
    TARNIX_CLASS(GUIElement, Behaviour)
public:
    void Ctor() {}
};

class GUILayer : public Behaviour
{
    TARNIX_CLASS(GUILayer, Behaviour)
public:
    GUIElement* HitTest(Vector3 screenPosition) { return HitTest(Vector2{screenPosition.x, screenPosition.y}); }
    GUIElement* HitTest(Vector2 screenPosition);
};

void RegisterGUILayer(Tarnix::Image* coreModule);
} // namespace TrelmEngine
