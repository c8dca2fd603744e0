#pragma once
// UiControlFactory: ready-made control hierarchies built from code (panel, button, text, image,
// raw image, slider, scrollbar, toggle, input field, dropdown, scroll view). Each operation makes
// new game objects with rect transforms, adds and sets up the components and returns the root,
// unparented, for the caller to place. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GameObject;
class Sprite;
} // namespace TrelmEngine

namespace CanvasUI
{
// The sprites the controls are drawn with.
struct ControlSprites
{
    TARNIX_VALUE_TYPE(ControlSprites)
    TrelmEngine::Sprite* standard;
    TrelmEngine::Sprite* background;
    TrelmEngine::Sprite* inputField;
    TrelmEngine::Sprite* knob;
    TrelmEngine::Sprite* checkmark;
    TrelmEngine::Sprite* dropdown;
    TrelmEngine::Sprite* mask;
};

class UiControlFactory : public Tarnix::Object
{
    TARNIX_CLASS(UiControlFactory, Tarnix::Object)
public:
    static constexpr TrelmEngine::Vector2 kThickSize{160.0f, 30.0f};
    static constexpr TrelmEngine::Vector2 kThinSize{160.0f, 20.0f};
    static constexpr TrelmEngine::Vector2 kImageSize{100.0f, 100.0f};
    static constexpr TrelmEngine::Vector2 kScrollViewSize{200.0f, 200.0f};
    static constexpr TrelmEngine::Color kSelectableColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr TrelmEngine::Color kPanelColor{1.0f, 1.0f, 1.0f, 0.392f};
    static constexpr TrelmEngine::Color kTextColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

    static TrelmEngine::GameObject* CreatePanel(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateButton(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateText(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateImage(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateRawImage(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateSlider(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateScrollbar(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateToggle(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateInputField(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateDropdown(ControlSprites sprites);
    static TrelmEngine::GameObject* CreateScrollView(ControlSprites sprites);
};

void RegisterUiControlFactory(Tarnix::Image* image);
} // namespace CanvasUI
