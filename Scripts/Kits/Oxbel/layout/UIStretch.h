#pragma once
// UIStretch ("Oxbel/UI/Stretch"): sizes its object to a reference area (the container's widget
// bounds, its panel's clip area or the root's visible area, the widgets under the container, or
// else the camera's pixel rectangle in root units) by its style, less a border padding. The size
// goes into the object's sprite (padding in atlas pixels), widget, panel clip region, or else its
// local scale. By default it runs once after Start and again on each screen-size change; a
// playing Animation on its object suspends it. Main thread.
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

class UIPanel;
class UIRoot;
class UISprite;
class UIWidget;

class UIStretch : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIStretch, TE::MonoBehaviour)
public:
    enum class Style : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Both = 3,
        ScaleByHeight = 4,
        FillKeepAspect = 5,
        FitKeepAspect = 6,
    };

    void Ctor();
    void Awake();
    void OnDestroy();
    void Start();
    void Update();
    void ScreenSizeChanged();

    TE::Camera* uiCamera;
    TE::GameObject* container;
    int32_t style;
    bool runOnlyOnce;
    TE::Vector2 relativeSize;
    TE::Vector2 initialSize;
    TE::Vector2 borderPadding;
    UIWidget* widgetContainer;
    TE::Transform* cachedTransform;
    UIWidget* widget;
    UISprite* sprite;
    UIPanel* panel;
    UIRoot* root;
    TE::Animation* animation;
    TE::Rect area;
    bool started;

private:
    // False when there is no reference area.
    bool FindArea(float& adjustment);
};
TARNIX_ENUM(UIStretch::Style)

void RegisterUIStretch(Tarnix::Image* game);
} // namespace Oxbel
