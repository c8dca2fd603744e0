#pragma once
// Game.WidgetArranger, the behaviour of the widget-placement kit scene: in its Start it lays out
// its widgets with the widget kit's tools, each step skipped when its object is not set: resizes
// one widget by a drag of one of its handles (OxbelMath.ResizeWidget), moves a rectangle by whole
// pixels (OxbelMath.MoveRect), moves a tree back onto the screen through a camera
// (OxbelTools.FitOnScreen) and places a popup at a screen point with its right and bottom edges
// kept on the screen (OxbelTools.PlaceOnScreen, pixels about the screen's centre).
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
class Camera;
}

namespace Oxbel
{
class UIRectBase;
class UIWidget;
} // namespace Oxbel

namespace Game
{
class WidgetArranger : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(WidgetArranger, TrelmEngine::MonoBehaviour)
public:
    void Start();

    Oxbel::UIWidget* resized;
    // The handle's pivot code and the drag, in the parent's pixels.
    int32_t resizeHandle;
    TrelmEngine::Vector2 resizeDrag;
    Oxbel::UIRectBase* moved;
    TrelmEngine::Vector2 move;
    TrelmEngine::Transform* fitted;
    TrelmEngine::Camera* fitCamera;
    TrelmEngine::Transform* placed;
    // Screen pixels from the lower left.
    TrelmEngine::Vector2 placeAt;
};

void RegisterWidgetArranger(Tarnix::Image* game);
} // namespace Game
