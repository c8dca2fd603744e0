#pragma once
// UIAnchor ("Oxbel/UI/Anchor"): places its object at a side, corner or the centre of a reference
// rectangle: the container's widget bounds, its panel's clip area (or, without clipping, the
// root's visible area), the widgets under the container, or else the camera's pixel rectangle
// (through the camera into the world), plus a relative and a pixel offset. By default it runs
// once, then disables itself, and runs once more on each screen-size change; a playing Animation
// on its object suspends it. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Animation;
class Camera;
} // namespace TrelmEngine

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIRoot;
class UIWidget;

class UIAnchor : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIAnchor, TE::MonoBehaviour)
public:
    enum class Side : int32_t
    {
        BottomLeft = 0,
        Left = 1,
        TopLeft = 2,
        Top = 3,
        TopRight = 4,
        Right = 5,
        BottomRight = 6,
        Bottom = 7,
        Center = 8,
    };

    void Ctor();
    void Awake();
    void OnDestroy();
    void Start();
    void Update();
    void ScreenSizeChanged();

    TE::Camera* uiCamera;
    TE::GameObject* container;
    int32_t side;
    bool runOnlyOnce;
    TE::Vector2 relativeOffset;
    TE::Vector2 pixelOffset;
    UIWidget* widgetContainer;
    TE::Transform* cachedTransform;
    TE::Animation* animation;
    TE::Rect rect;
    UIRoot* uiRoot;
    bool started;
};
TARNIX_ENUM(UIAnchor::Side)

void RegisterUIAnchor(Tarnix::Image* game);
} // namespace Oxbel
