#pragma once
// UIColorPicker: a texture widget as a colour picker: a generated texture of the widget's size
// with the hue band left to right and brightness from black at the bottom through the pure hues
// to white at the top; presses and drags pick the colour under the pointer, the controller's pan
// moves the pick, scripts pick by colour or position; a marker widget is placed over the pick and
// the change list runs after each. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"

namespace TrelmEngine
{
class AnimationCurve;
class Texture2D;
} // namespace TrelmEngine

namespace Oxbel
{
namespace TE = TrelmEngine;
class UICamera;
class UITexture;
class UIWidget;

class UIColorPicker : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIColorPicker, TE::MonoBehaviour)
public:
    // The texture's side is held to this: stored widget sizes may be anything.
    static constexpr int32_t kLargestSide = 2048;

    void Ctor();

    void Start();
    void OnDestroy();
    void OnPress(bool pressed);
    void OnDrag(TE::Vector2 delta);
    void OnPan(TE::Vector2 delta);
    TE::Vector2 Select(TE::Color color);
    void Select(TE::Vector2 position);
    static TE::Color Sample(float x, float y);

    TE::Color value;
    UIWidget* selectionWidget;
    EventDelegate::EntryList* onChange;
    TE::Transform* cachedTransform;
    UITexture* uiTexture;
    TE::Texture2D* texture;
    UICamera* eventCamera;
    TE::Vector2 selectedPosition;
    int32_t textureWidth;
    int32_t textureHeight;

    static inline UIColorPicker* current = nullptr;
    static inline TE::AnimationCurve* red = nullptr;
    static inline TE::AnimationCurve* green = nullptr;
    static inline TE::AnimationCurve* blue = nullptr;

private:
    bool SchemeAllowsPointer();
    void SampleUnderPointer();
    void PlaceMarker(float z, bool flatten);
    void Changed();
};

void RegisterUIColorPicker(Tarnix::Image* game);
} // namespace Oxbel
