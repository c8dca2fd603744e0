/*
 * Fades or recolours whatever an object displays: a widget, sprite, material or light. The first
 * GetValue or SetValue runs Cache, which picks the target and remembers it, and ApplyFactor then
 * blends from and to and writes the result through SetValue. Begin takes the current value as the
 * start, so a new tween continues from what is on screen. Lights are reached through the
 * LightCalls wrappers.
 */
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tweens/LightCalls.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
float ClampedFactor(float x)
{
    // NaN is the one value not equal to itself and becomes 0. The rest is held to 0..1, so a
    // factor of 1.2 gives 1 and the blend never passes its ends.
    return x == x ? (x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x)) : 0.0f;
}

TE::Material* MaterialOf(TE::GameObject* go)
{
    auto* renderer = go->GetComponent<TE::Renderer>();
    return IsLive(renderer) ? renderer->GetMaterial() : nullptr;
}
} // namespace

// ---- Alpha ----

void TweenAlpha::Ctor()
{
    // The base constructor runs first, and the tween's own defaults are set on top of it.
    UITweener::Ctor();
    from = to = 1.0f;
    baseIntensity = 1.0f;
}

void TweenAlpha::Cache()
{
    // Set before the search, so an object with nothing to fade is searched once and not on every
    // frame.
    cached = true;
    TE::GameObject* go = GetGameObject();
    Collector::StoreReference(&rect, go->GetComponent<UIRectBase>());
    Collector::StoreReference(&spriteRenderer, go->GetComponent<TE::SpriteRenderer>());
    // A rect or sprite on the object itself comes first, then a light, then a renderer's material,
    // and only when all of these are missing a rect among the children.
    if (!IsLive(rect) && !IsLive(spriteRenderer))
    {
        Collector::StoreReference(&light, LightOf(go));
        if (!IsLive(light))
        {
            Collector::StoreReference(&material, MaterialOf(go));
            if (!IsLive(material))
                Collector::StoreReference(&rect, GetTransform()->GetComponentInChildren<UIRectBase>());
        }
    }
    // Taken once, before the tween writes to the light. SetValue scales this figure and not the
    // current intensity, which would shrink further with each write: with a base of 2, an alpha of
    // 0.5 always gives 1.
    if (IsLive(light))
        baseIntensity = LightIntensity(light);
}

float TweenAlpha::GetValue()
{
    if (!cached)
        Cache();
    if (IsLive(rect))
        return rect->GetAlpha();
    if (IsLive(spriteRenderer))
        return spriteRenderer->GetColor().a;
    if (IsLive(material))
        return material->GetColor().a;
    // A light ends up here too, as its intensity is not turned back into an alpha; so does an
    // object without any target.
    return 1.0f;
}

void TweenAlpha::SetValue(float value)
{
    if (!cached)
        Cache();
    if (IsLive(rect))
        rect->SetAlpha(value);
    else if (IsLive(spriteRenderer))
    {
        // The colour is read back first, so only its alpha changes and the tint stays.
        TE::Color c = spriteRenderer->GetColor();
        c.a = value;
        spriteRenderer->SetColor(c);
    }
    else if (IsLive(material))
    {
        TE::Color c = material->GetColor();
        c.a = value;
        material->SetColor(c);
    }
    else if (IsLive(light))
        SetLightIntensity(light, baseIntensity * value);
}

void TweenAlpha::ApplyFactor(float f, bool)
{
    // From 1 to 0 at a factor of 0.25 this writes 0.75.
    SetValue(from + (to - from) * ClampedFactor(f));
}

TweenAlpha* TweenAlpha::Begin(TE::GameObject* gameObject, float duration, float alpha, float delay)
{
    auto* tween = UITweener::Begin<TweenAlpha>(gameObject, duration, delay);
    if (tween == nullptr)
        return nullptr;
    // Reading the value also runs Cache, so the target is chosen before the first step. Both ends
    // are set before EndAtOnceIfInstant, which may finish the tween there and then.
    tween->from = tween->GetValue();
    tween->to = alpha;
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

// ---- Colour ----

void TweenColor::Ctor()
{
    UITweener::Ctor();
    from = to = TE::Color{1, 1, 1, 1};
}

// Stops at the first target found, so at most one of the four fields is live and the order of the
// tests in GetValue and SetValue does not change the result. The children are searched for a
// widget only when the object has no target of its own.
void TweenColor::Cache()
{
    cached = true;
    TE::GameObject* go = GetGameObject();
    Collector::StoreReference(&widget, go->GetComponent<UIWidget>());
    if (IsLive(widget))
        return;
    Collector::StoreReference(&spriteRenderer, go->GetComponent<TE::SpriteRenderer>());
    if (IsLive(spriteRenderer))
        return;
    Collector::StoreReference(&material, MaterialOf(go));
    if (IsLive(material))
        return;
    Collector::StoreReference(&light, LightOf(go));
    if (!IsLive(light))
        Collector::StoreReference(&widget, GetTransform()->GetComponentInChildren<UIWidget>());
}

TE::Color TweenColor::GetValue()
{
    if (!cached)
        Cache();
    if (IsLive(widget))
        return widget->GetColor();
    if (IsLive(material))
        return material->GetColor();
    if (IsLive(spriteRenderer))
        return spriteRenderer->GetColor();
    if (IsLive(light))
        return LightColor(light);
    // Opaque black stands for an object without a target; SetValue does nothing for such an
    // object.
    return TE::Color{0, 0, 0, 1};
}

void TweenColor::SetValue(TE::Color value)
{
    if (!cached)
        Cache();
    if (IsLive(widget))
        widget->SetColor(value);
    else if (IsLive(material))
        material->SetColor(value);
    else if (IsLive(spriteRenderer))
        spriteRenderer->SetColor(value);
    else if (IsLive(light))
    {
        SetLightColor(light, value);
        // A light that is almost black is switched off, and a brighter colour switches it on
        // again. Only red, green and blue count: a sum of 0 disables it, 0.02 keeps it on,
        // whatever the alpha.
        SetLightEnabled(light, value.r + value.g + value.b > 0.01f);
    }
}

void TweenColor::ApplyFactor(float f, bool)
{
    // Clamped once and used for all four channels: from black to red at 0.5 gives a red of 0.5.
    const float t = ClampedFactor(f);
    SetValue(TE::Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t});
}

TweenColor* TweenColor::Begin(TE::GameObject* gameObject, float duration, TE::Color color)
{
    auto* tween = UITweener::Begin<TweenColor>(gameObject, duration);
    if (tween == nullptr)
        return nullptr;
    // Must come before the first step, which would overwrite the colour that the tween is meant to
    // start from.
    tween->from = tween->GetValue();
    tween->to = color;
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

void RegisterTweenAlpha(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Keeps the cache flag and the found targets out of saved data, so a loaded component searches
    // its own object again.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<TweenAlpha>(game, "", "TweenAlpha")
        .Field("from", &TweenAlpha::from)
        .Field("to", &TweenAlpha::to)
        .Field("cached", &TweenAlpha::cached, kRunTime)
        .Field("rect", &TweenAlpha::rect, kRunTime)
        .Field("material", &TweenAlpha::material, kRunTime)
        .Field("light", &TweenAlpha::light, kRunTime)
        .Field("spriteRenderer", &TweenAlpha::spriteRenderer, kRunTime)
        .Field("baseIntensity", &TweenAlpha::baseIntensity, kRunTime)
        .Constructor<&TweenAlpha::Ctor>()
        .Method("get_value", &TweenAlpha::GetValue, RH::kAccessor)
        .Method("set_value", &TweenAlpha::SetValue, RH::kAccessor)
        .Method("Begin", &TweenAlpha::Begin);
    ClassBuilder<TweenColor>(game, "", "TweenColor")
        .Field("from", &TweenColor::from)
        .Field("to", &TweenColor::to)
        .Field("cached", &TweenColor::cached, kRunTime)
        .Field("widget", &TweenColor::widget, kRunTime)
        .Field("material", &TweenColor::material, kRunTime)
        .Field("light", &TweenColor::light, kRunTime)
        .Field("spriteRenderer", &TweenColor::spriteRenderer, kRunTime)
        .Constructor<&TweenColor::Ctor>()
        .Method("get_value", &TweenColor::GetValue, RH::kAccessor)
        .Method("set_value", &TweenColor::SetValue, RH::kAccessor)
        .Method("CaptureFrom", &TweenColor::CaptureFrom)
        .Method("CaptureTo", &TweenColor::CaptureTo)
        .Method("AssumeFrom", &TweenColor::AssumeFrom)
        .Method("AssumeTo", &TweenColor::AssumeTo)
        .Method("Begin", &TweenColor::Begin);
}
} // namespace Oxbel
