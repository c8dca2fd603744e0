/*
 * Gives an object button behaviour: pointer messages become a state (normal, hover, pressed,
 * disabled), and the state picks a colour that is tweened onto a target, and for UIButton a sprite
 * as well. Messages go through SetState, which calls UpdateColor when the state changes. OnInit
 * runs lazily from whichever call comes first and captures the target's present look as the normal
 * one, so it has to run before that look is altered. UIButton adds collider-based enabling, sprite
 * swaps and click callbacks on top of the base steps. The last function registers both classes
 * under the names that scripts and stored data use.
 */
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tweens/LightCalls.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UITrelm2DSprite.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// A null name and an empty one both count as no sprite assigned.
bool HasText(Tarnix::String* text)
{
    return text != nullptr && text->GetLength() > 0;
}

// Compares the text and not the references, since equal names may be held in different string
// objects.
bool SameSpriteName(Tarnix::String* a, Tarnix::String* b)
{
    return Tarnix::Utf8Of(a) == Tarnix::Utf8Of(b);
}
} // namespace

// ---- Colours ----

void UIButtonColor::Ctor()
{
    // Channel values out of 255: 225 becomes about 0.882. The divisor must stay a float, as 225 /
    // 255 in integers is 0.
    hover = TE::Color{225 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1};
    pressed = TE::Color{183 / 255.0f, 163 / 255.0f, 123 / 255.0f, 1};
    disabledColor = TE::Color{0.5f, 0.5f, 0.5f, 1};
    duration = 0.2f;
}

// Gate for the pointer messages: sets up if needed, then tells whether there is something to
// colour. It stays false while the target holds no widget, renderer or light, because OnInit drops
// such a target.
bool UIButtonColor::Ready()
{
    if (!initDone)
        OnInit();
    return IsLive(this) && IsLive(tweenTarget);
}

void UIButtonColor::OnInit()
{
    // Set before the work, so a call that comes back here during setup does not start it again.
    // The branch that finds nothing to colour takes it back.
    initDone = true;
    // Outside play a missing target defaults to the button's own object. In play it stays missing:
    // the method returns with initDone still true, so the search is not repeated at each message.
    if (!IsLive(tweenTarget) && !TE::Application::GetIsPlaying())
        Collector::StoreReference(&tweenTarget, GetGameObject());
    if (!IsLive(tweenTarget))
        return;
    // The first match wins: a widget, then a renderer's material, then a light. The widget is kept
    // because UIButton::OnInit reads its sprite from it.
    Collector::StoreReference(&widget, tweenTarget->GetComponent<UIWidget>());
    TE::Color colour{};
    if (IsLive(widget))
        colour = widget->GetColor();
    else if (auto* renderer = tweenTarget->GetComponent<TE::Renderer>(); IsLive(renderer))
    {
        TE::Material* material = TE::Application::GetIsPlaying() ? renderer->GetMaterial() : renderer->GetSharedMaterial();
        // A renderer without a material counts as white, so the button still gets a usable normal
        // colour.
        colour = IsLive(material) ? material->GetColor() : TE::Color{1, 1, 1, 1};
    }
    else if (TE::Component* light = LightOf(tweenTarget); IsLive(light))
        colour = LightColor(light);
    else
    {
        // Nothing to colour: dropped, and looked for again at the next access.
        Collector::StoreReference(&tweenTarget, static_cast<TE::GameObject*>(nullptr));
        initDone = false;
        return;
    }
    // The colour found at setup becomes the one the Normal state returns to. If setup ran after a
    // hover tint was applied, the tint would be taken for normal.
    defaultColor = startingColor = colour;
}

// Setup comes first, since before it the field does not yet hold the target's colour.
TE::Color UIButtonColor::GetDefaultColor()
{
    if (!initDone)
        OnInit();
    return defaultColor;
}

// Setup must precede the store, or a later OnInit would overwrite the value with the target's
// colour.
void UIButtonColor::SetDefaultColor(TE::Color value)
{
    if (!initDone)
        OnInit();
    defaultColor = value;
    const int32_t before = state;
    // SetState ignores an unchanged state, so the state is first moved to Disabled to force a
    // repaint. From Hover it goes Disabled, then Hover, and UpdateColor runs. A button that was
    // Disabled gets no repaint, and needs none, as that state does not use the default colour.
    state = int32_t(State::Disabled);
    SetState(before, false);
}

void UIButtonColor::CacheDefaultColor()
{
    if (!initDone)
        OnInit();
}

void UIButtonColor::SetState(int32_t value, bool instant)
{
    if (!initDone)
    {
        initDone = true;
        OnInit();
    }
    // An unchanged state returns without touching the tween, so repeated messages do not restart a
    // fade. The new state is stored even when there is no target to paint.
    if (state != value)
    {
        state = value;
        UpdateColor(instant);
    }
}

void UIButtonColor::UpdateColor(bool instant)
{
    // Reached with initDone false when OnInit found nothing to colour: the state is kept and the
    // painting skipped.
    if (!initDone || !IsLive(tweenTarget))
        return;
    TE::Color colour;
    switch (State(state))
    {
    case State::Hover: colour = hover; break;
    case State::Pressed: colour = pressed; break;
    case State::Disabled: colour = disabledColor; break;
    // Covers Normal and also a state number outside the enumeration.
    default: colour = defaultColor; break;
    }
    // A stored colour that is not a number would reach the widget's vertices: 0 instead.
    for (float* channel : {&colour.r, &colour.g, &colour.b, &colour.a})
        if (*channel != *channel)
            *channel = 0.0f;
    TweenColor* tween = TweenColor::Begin(tweenTarget, duration, colour);
    if (instant && IsLive(tween))
    {
        // An instant change still goes through the tween: its end value is applied at once and it
        // is switched off, so an earlier fade on the target cannot go on and paint over it.
        // Liveness is tested again because applying a value reaches code outside this class.
        tween->SetValue(tween->to);
        if (IsLive(tween))
            tween->SetEnabled(false);
    }
}

// ---- Messages ----

void UIButtonColor::OnHover(bool isOver)
{
    // Ready comes second, so a disabled button is not set up by a mere hover.
    if (GetIsEnabled() && Ready())
        SetState(isOver ? int32_t(State::Hover) : int32_t(State::Normal), false);
}

void UIButtonColor::OnPress(bool isPressed)
{
    if (!GetIsEnabled() || !Ready())
        return;
    if (isPressed)
    {
        SetState(int32_t(State::Pressed), false);
        return;
    }
    PointerState* pointer = UICamera::currentPointer;
    // A release falls back to Normal unless the pointer is still on this object. Then a controller
    // gives Hover, and a mouse does so if the hovered object agrees. A touch ends in Normal,
    // because a lifted finger hovers over nothing.
    int32_t next = int32_t(State::Normal);
    if (pointer != nullptr && pointer->currentObject == GetGameObject())
    {
        const InputScheme scheme = UICamera::GetCurrentScheme();
        if (scheme == InputScheme::Controller || (scheme == InputScheme::Mouse && UICamera::GetHoveredObject() == GetGameObject()))
            next = int32_t(State::Hover);
    }
    SetState(next, false);
}

void UIButtonColor::OnDragOver()
{
    if (GetIsEnabled() && Ready())
        SetState(int32_t(State::Pressed), false);
}

void UIButtonColor::OnDragOut()
{
    if (GetIsEnabled() && Ready())
        SetState(int32_t(State::Normal), false);
}

void UIButtonColor::Start()
{
    if (!initDone)
        OnInit();
    // A button that starts out disabled shows it at once, without a visible fade from normal.
    if (IsLive(this) && !GetIsEnabled())
        SetState(int32_t(State::Disabled), true);
}

void UIButtonColor::OnEnable()
{
    // Before setup there is no stored state to refresh, so the hover check is left out.
    if (initDone)
        OnHover(UICamera::IsHovered(GetGameObject()));
    if (!IsLive(this))
        return;
    // Enabled in the middle of an interaction, the button picks it up again: a pointer that
    // pressed this object restores Pressed, one merely over it gives Hover. Pressed is tested
    // first, since both can hold at once.
    if (PointerState* pointer = UICamera::currentPointer)
    {
        if (pointer->pressedObject == GetGameObject())
            OnPress(true);
        else if (pointer->currentObject == GetGameObject())
            OnHover(true);
    }
}

void UIButtonColor::OnDisable()
{
    if (!initDone || state == int32_t(State::Normal))
        return;
    // Once disabled, the component may get no further messages, so the highlight has to go now and
    // not by a fade.
    SetState(int32_t(State::Normal), true);
    if (IsLive(tweenTarget))
        if (auto* tween = tweenTarget->GetComponent<TweenColor>(); IsLive(tween))
        {
            // The target is left at exactly the default colour and the tween stopped, so that no
            // half-finished blend remains on it.
            tween->SetValue(defaultColor);
            if (IsLive(tween))
                tween->SetEnabled(false);
        }
}

// ---- Button ----

void UIButton::Ctor()
{
    Collector::StoreReference(&onClick, EventDelegate::EntryList::New());
    UIButtonColor::Ctor();
}

// True needs the component enabled and an enabled collider. A 3-D collider that is off does not
// decide the matter: the 2-D one is still asked. With neither, the answer is false.
bool UIButton::GetIsEnabled()
{
    if (!GetEnabled())
        return false;
    TE::GameObject* go = GetGameObject();
    if (TE::Component* collider = ColliderOf(go); IsLive(collider) && ColliderEnabled(collider))
        return true;
    auto* collider2D = go->GetComponent<TE::Collider2D>();
    return IsLive(collider2D) && collider2D->GetEnabled();
}

void UIButton::SetIsEnabled(bool value)
{
    if (GetIsEnabled() == value)
        return;
    TE::GameObject* go = GetGameObject();
    bool switched = false;
    // One collider is switched, the 3-D one if there is one and otherwise the 2-D one. The
    // component's own flag changes only when the object has no collider, so a button disabled by
    // its collider goes on running.
    if (TE::Component* collider = ColliderOf(go); IsLive(collider))
    {
        SetColliderEnabled(collider, value);
        switched = true;
    }
    else if (auto* collider2D = go->GetComponent<TE::Collider2D>(); IsLive(collider2D))
    {
        collider2D->SetEnabled(value);
        switched = true;
    }
    if (!switched)
    {
        SetEnabled(value);
        return;
    }
    // Several buttons on one object share the collider just switched, so the new state goes to all
    // of them and not just to this one.
    Tarnix::ArrayOf<UIButton*>* buttons = go->GetComponents<UIButton>();
    for (int32_t i = 0; buttons != nullptr && i < buttons->GetLength(); ++i)
        if (UIButton* button = (*buttons)[i]; IsLive(button))
            button->SetState(value ? int32_t(State::Normal) : int32_t(State::Disabled), false);
}

// The base step must come first because it finds the widget. The casts give null for another kind
// of widget, and the sprite shown at this moment is remembered as the normal one.
void UIButton::OnInit()
{
    UIButtonColor::OnInit();
    Collector::StoreReference(&sprite, TE::SoftCast<UISprite>(widget));
    Collector::StoreReference(&sprite2D, TE::SoftCast<UITrelm2DSprite>(widget));
    if (IsLive(sprite))
        Collector::StoreReference(&normalSprite, sprite->GetSpriteName());
    if (IsLive(sprite2D))
        Collector::StoreReference(&normalSprite2D, sprite2D->GetSprite2D());
}

void UIButton::OnEnable()
{
    if (GetIsEnabled())
    {
        // Left alone before setup, when the state still has its first value. In the other branch
        // SetState does the setup itself, so a disabled button is painted right away.
        if (initDone)
            OnHover(UICamera::GetHoveredObject() == GetGameObject());
    }
    else
        SetState(int32_t(State::Disabled), true);
}

void UIButton::OnDragOver()
{
    PointerState* pointer = UICamera::currentPointer;
    // A drag that began elsewhere lights the button only if dragHighlight allows it. A press that
    // began on this object counts in either case, so sliding off and back shows Pressed again.
    if (GetIsEnabled() && (dragHighlight || (pointer != nullptr && pointer->pressedObject == GetGameObject())))
        UIButtonColor::OnDragOver();
}

void UIButton::OnDragOut()
{
    PointerState* pointer = UICamera::currentPointer;
    if (GetIsEnabled() && (dragHighlight || (pointer != nullptr && pointer->pressedObject == GetGameObject())))
        UIButtonColor::OnDragOut();
}

// The colour goes first, as that call may run OnInit, which fills the sprite fields used below.
// Unlike the colour, the sprite is chosen again even when the state did not change. SetSprite
// returns early if it is already shown.
void UIButton::SetState(int32_t value, bool instant)
{
    UIButtonColor::SetState(value, instant);
    if (!IsLive(this))
        return;
    if (IsLive(sprite))
    {
        switch (State(state))
        {
        case State::Normal: SetSprite(normalSprite); break;
        // Hover falls back to the normal sprite when none is assigned. Pressed and Disabled do
        // not: SetSprite ignores an empty name, so going from Hover to Pressed without a pressed
        // sprite keeps the hover one on screen.
        case State::Hover: SetSprite(HasText(hoverSprite) ? hoverSprite : normalSprite); break;
        case State::Pressed: SetSprite(pressedSprite); break;
        case State::Disabled: SetSprite(disabledSprite); break;
        default: break;
        }
    }
    else if (IsLive(sprite2D))
    {
        switch (State(state))
        {
        case State::Normal: SetSprite(normalSprite2D); break;
        case State::Hover: SetSprite(IsLive(hoverSprite2D) ? hoverSprite2D : normalSprite2D); break;
        case State::Pressed: SetSprite(pressedSprite2D); break;
        case State::Disabled: SetSprite(disabledSprite2D); break;
        default: break;
        }
    }
}

Tarnix::String* UIButton::GetNormalSprite()
{
    if (!initDone)
        OnInit();
    return normalSprite;
}

void UIButton::SetNormalSprite(Tarnix::String* value)
{
    if (!initDone)
        OnInit();
    // Tests what is on screen rather than the state: a pressed button without a pressed sprite may
    // still show the normal one, and it is then updated at once. The comparison needs the old
    // name, so it precedes the store.
    if (IsLive(sprite) && HasText(normalSprite) && SameSpriteName(normalSprite, sprite->GetSpriteName()))
    {
        Collector::StoreReference(&normalSprite, value);
        SetSprite(value);
        return;
    }
    Collector::StoreReference(&normalSprite, value);
    if (state == int32_t(State::Normal))
        SetSprite(value);
}

TE::Sprite* UIButton::GetNormalSprite2D()
{
    if (!initDone)
        OnInit();
    return normalSprite2D;
}

void UIButton::SetNormalSprite2D(TE::Sprite* value)
{
    if (!initDone)
        OnInit();
    // Read before the store below replaces the reference it is compared with. Sprites are compared
    // by identity here, unlike the names above.
    const bool shown = IsLive(sprite2D) && sprite2D->GetSprite2D() == normalSprite2D;
    Collector::StoreReference(&normalSprite2D, value);
    if (shown || state == int32_t(State::Normal))
        SetSprite(value);
}

void UIButton::SetSprite(TE::Sprite* value)
{
    // A missing sprite leaves the present one in place, and the same sprite is not set again,
    // which also avoids resizing the widget for nothing.
    if (!IsLive(value) || !IsLive(sprite2D) || sprite2D->GetSprite2D() == value)
        return;
    sprite2D->SetSprite2D(value);
    if (pixelSnap && IsLive(sprite2D))
        sprite2D->MakePixelPerfect();
}

void UIButton::SetSprite(Tarnix::String* name)
{
    if (!IsLive(sprite) || !HasText(name) || SameSpriteName(name, sprite->GetSpriteName()))
        return;
    sprite->SetSpriteName(name);
    // The new sprite may have another size, so the widget is fitted after the change and not
    // before it.
    if (pixelSnap && IsLive(sprite))
        sprite->MakePixelPerfect();
}

void UIButton::OnClick()
{
    // The static doubles as a lock: while one button's callbacks run, a click on any button is
    // ignored, so callbacks cannot nest. The ids -2 and -3 are the right and middle buttons.
    if (current != nullptr || !GetIsEnabled() || UICamera::currentPointerID == -2 || UICamera::currentPointerID == -3)
        return;
    // Callbacks can read the clicked button from here. It has to be cleared after Execute, or no
    // button would react to a click again.
    Collector::StoreReference(&current, this);
    EventDelegate::Execute(onClick);
    Collector::StoreReference(&current, static_cast<UIButton*>(nullptr));
}

void RegisterUIButton(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // For values found again at run time by OnInit and SetState. They are left out of the stored
    // data, so a saved object cannot bring back an outdated colour or state.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<UIWidgetContainer>(game, "", "UIWidgetContainer");
    using Color = UIButtonColor;
    // The strings are the names by which stored fields and messages are found, so renaming a C++
    // member must leave them as they are.
    ClassBuilder<Color>(game, "", "UIButtonColor")
        .Field("tweenTarget", &Color::tweenTarget)
        .Field("hover", &Color::hover)
        .Field("pressed", &Color::pressed)
        .Field("disabledColor", &Color::disabledColor)
        .Field("duration", &Color::duration)
        .Field("startingColor", &Color::startingColor, kRunTime)
        .Field("defaultColor", &Color::defaultColor, kRunTime)
        .Field("initDone", &Color::initDone, kRunTime)
        .Field("widget", &Color::widget, kRunTime)
        .Field("state", &Color::state, kRunTime)
        .Constructor<&Color::Ctor>()
        .Method("get_state", &Color::GetState, RH::kAccessor)
        .Method("set_state", &Color::SetStateValue, RH::kAccessor)
        .Method("get_defaultColor", &Color::GetDefaultColor, RH::kAccessor)
        .Method("set_defaultColor", &Color::SetDefaultColor, RH::kAccessor)
        .Method("get_isEnabled", &Color::GetIsEnabled, RH::kAccessor)
        .Method("set_isEnabled", &Color::SetIsEnabled, RH::kAccessor)
        .Method("ResetDefaultColor", &Color::ResetDefaultColor)
        .Method("CacheDefaultColor", &Color::CacheDefaultColor)
        .Method("SetState", &Color::SetState)
        .Method("UpdateColor", &Color::UpdateColor)
        .Method("OnInit", &Color::OnInit, MethodAttributes::Family)
        .Method("OnHover", &Color::OnHover, MethodAttributes::Family)
        .Method("OnPress", &Color::OnPress, MethodAttributes::Family)
        .Method("OnDragOver", &Color::OnDragOver, MethodAttributes::Family)
        .Method("OnDragOut", &Color::OnDragOut, MethodAttributes::Family)
        .Method("Start", &Color::Start, MethodAttributes::Private)
        .Method("OnEnable", &Color::OnEnable, MethodAttributes::Family)
        .Method("OnDisable", &Color::OnDisable, MethodAttributes::Family);
    // The two SetSprite overloads share one name, so each is picked by its full signature; a plain
    // member pointer would be ambiguous.
    ClassBuilder<UIButton>(game, "", "UIButton")
        .StaticField("current", &UIButton::current)
        .Field("dragHighlight", &UIButton::dragHighlight)
        .Field("hoverSprite", &UIButton::hoverSprite)
        .Field("pressedSprite", &UIButton::pressedSprite)
        .Field("disabledSprite", &UIButton::disabledSprite)
        .Field("hoverSprite2D", &UIButton::hoverSprite2D)
        .Field("pressedSprite2D", &UIButton::pressedSprite2D)
        .Field("disabledSprite2D", &UIButton::disabledSprite2D)
        .Field("pixelSnap", &UIButton::pixelSnap)
        .Field("onClick", &UIButton::onClick)
        .Field("sprite", &UIButton::sprite, kRunTime)
        .Field("sprite2D", &UIButton::sprite2D, kRunTime)
        .Field("normalSprite", &UIButton::normalSprite, kRunTime)
        .Field("normalSprite2D", &UIButton::normalSprite2D, kRunTime)
        .Constructor<&UIButton::Ctor>()
        .Method("get_normalSprite", &UIButton::GetNormalSprite, RH::kAccessor)
        .Method("set_normalSprite", &UIButton::SetNormalSprite, RH::kAccessor)
        .Method("get_normalSprite2D", &UIButton::GetNormalSprite2D, RH::kAccessor)
        .Method("set_normalSprite2D", &UIButton::SetNormalSprite2D, RH::kAccessor)
        .Method("SetSprite", RH::Member<UIButton, void(Tarnix::String*)>(&UIButton::SetSprite))
        .Method("SetSprite", RH::Member<UIButton, void(TE::Sprite*)>(&UIButton::SetSprite))
        .Method("OnClick", &UIButton::OnClick, MethodAttributes::Family);
}
} // namespace Oxbel
