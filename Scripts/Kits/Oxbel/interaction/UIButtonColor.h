#pragma once
// UIButtonColor: four looks (normal, hover, pressed, disabled) of an object the event camera
// hits; a change of state tweens the target's colour (its widget's, else its renderer's
// material, else its light) to the state's ("Oxbel/Interaction/Button Color"). UIButton adds a
// sprite per state, click callbacks and an enabled switch carried by the object's collider
// ("Oxbel/Interaction/Button"). Initialisation is lazy: the first state change, Start, message or
// colour access runs it. UIWidgetContainer is the empty base of the interaction components.
// Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Sprite;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class UISprite;
class UITrelm2DSprite;
class UIWidget;

class UIWidgetContainer : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIWidgetContainer, TE::MonoBehaviour)
};

class UIButtonColor : public UIWidgetContainer
{
    TARNIX_CLASS(UIButtonColor, UIWidgetContainer)
public:
    enum class State : int32_t
    {
        Normal = 0,
        Hover = 1,
        Pressed = 2,
        Disabled = 3,
    };
    void Ctor();

    int32_t GetState() { return state; }
    void SetStateValue(int32_t value) { SetState(value, false); }
    TE::Color GetDefaultColor();
    void SetDefaultColor(TE::Color value);
    void ResetDefaultColor() { SetDefaultColor(startingColor); }
    void CacheDefaultColor();
    void UpdateColor(bool instant);

    // The slots, in order.
    virtual bool GetIsEnabled() { return GetEnabled(); }
    virtual void SetIsEnabled(bool value) { SetEnabled(value); }
    virtual void OnInit();
    virtual void OnEnable();
    virtual void OnDisable();
    virtual void OnHover(bool isOver);
    virtual void OnPress(bool isPressed);
    virtual void OnDragOver();
    virtual void OnDragOut();
    virtual void SetState(int32_t value, bool instant);

    void Start();

    TE::GameObject* tweenTarget;
    TE::Color hover;
    TE::Color pressed;
    TE::Color disabledColor;
    float duration;
    TE::Color startingColor;
    TE::Color defaultColor;
    bool initDone;
    UIWidget* widget;
    int32_t state;

protected:
    // Runs OnInit when it has not run; false when there is no target to colour afterwards.
    bool Ready();
};

class UIButton : public UIButtonColor
{
    TARNIX_CLASS(UIButton, UIButtonColor)
public:
    void Ctor();

    bool GetIsEnabled() override;
    void SetIsEnabled(bool value) override;
    void OnInit() override;
    void OnEnable() override;
    void OnDragOver() override;
    void OnDragOut() override;
    void SetState(int32_t value, bool instant) override;

    Tarnix::String* GetNormalSprite();
    void SetNormalSprite(Tarnix::String* value);
    TE::Sprite* GetNormalSprite2D();
    void SetNormalSprite2D(TE::Sprite* value);
    // The atlas sprite's name, or the engine-sprite widget's sprite: only a set one that differs
    // from what is shown; then made pixel perfect when asked.
    void SetSprite(Tarnix::String* name);
    void SetSprite(TE::Sprite* value);
    // Ignored while another button's callbacks run and for the right and middle mouse buttons.
    void OnClick();

    static inline UIButton* current = nullptr;

    bool dragHighlight;
    Tarnix::String* hoverSprite;
    Tarnix::String* pressedSprite;
    Tarnix::String* disabledSprite;
    TE::Sprite* hoverSprite2D;
    TE::Sprite* pressedSprite2D;
    TE::Sprite* disabledSprite2D;
    bool pixelSnap;
    EventDelegate::EntryList* onClick;
    UISprite* sprite;
    UITrelm2DSprite* sprite2D;
    Tarnix::String* normalSprite;
    TE::Sprite* normalSprite2D;
};

void RegisterUIButton(Tarnix::Image* game);
} // namespace Oxbel
