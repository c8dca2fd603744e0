#pragma once
// TweenAlpha: the alpha of the object's widget or panel, else its sprite renderer's colour, else
// its renderer's material colour, else its light's intensity (scaled from the intensity it had
// when first used; a light alone reads 1), else the first widget or panel below.
// "Oxbel/Tween/Tween Alpha". TweenColor: the colour of the object's widget, else its sprite
// renderer, else its material, else its light (switched off when nearly black), else the first
// widget below. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

namespace TrelmEngine
{
class Component;
class Material;
class SpriteRenderer;
} // namespace TrelmEngine

namespace Oxbel
{
class UIRectBase;
class UIWidget;

class TweenAlpha : public UITweener
{
    TARNIX_CLASS(TweenAlpha, UITweener)
public:
    void Ctor();
    float GetValue();
    void SetValue(float value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    static TweenAlpha* Begin(TE::GameObject* gameObject, float duration, float alpha, float delay);

    float from;
    float to;
    bool cached;
    UIRectBase* rect;
    TE::Material* material;
    TE::Component* light;
    TE::SpriteRenderer* spriteRenderer;
    float baseIntensity;

private:
    void Cache();
};

class TweenColor : public UITweener
{
    TARNIX_CLASS(TweenColor, UITweener)
public:
    void Ctor();
    TE::Color GetValue();
    void SetValue(TE::Color value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    void AssumeFrom() { SetValue(from); }
    void AssumeTo() { SetValue(to); }
    static TweenColor* Begin(TE::GameObject* gameObject, float duration, TE::Color color);

    TE::Color from;
    TE::Color to;
    bool cached;
    UIWidget* widget;
    TE::Material* material;
    TE::Component* light;
    TE::SpriteRenderer* spriteRenderer;

private:
    void Cache();
};

void RegisterTweenAlpha(Tarnix::Image* game);
} // namespace Oxbel
