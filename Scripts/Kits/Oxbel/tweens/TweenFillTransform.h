#pragma once
// TweenFill: a sprite's fill amount, the share clamped, the sprite holding it to [0, 1]
// ("Oxbel/Tween/Tween Fill"). TweenTransform: a move between two transforms (or from where the
// object was at its first step to a transform), position and scale mixed, rotation slerped; the
// object is parented to the target at the end when asked ("Oxbel/Tween/Tween Transform").
// Main thread.
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

namespace Oxbel
{
class UIBasicSprite;

class TweenFill : public UITweener
{
    TARNIX_CLASS(TweenFill, UITweener)
public:
    void Ctor();
    float GetValue();
    void SetValue(float value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    static TweenFill* Begin(TE::GameObject* gameObject, float duration, float fill);

    float from;
    float to;
    bool cached;
    UIBasicSprite* sprite;
};

class TweenTransform : public UITweener
{
    TARNIX_CLASS(TweenTransform, UITweener)
public:
    void Ctor() { UITweener::Ctor(); }
    void ApplyFactor(float f, bool isFinished) override;
    static TweenTransform* Begin(TE::GameObject* gameObject, float duration, TE::Transform* to);
    static TweenTransform* Begin(TE::GameObject* gameObject, float duration, TE::Transform* from, TE::Transform* to);

    TE::Transform* from;
    TE::Transform* to;
    bool attachWhenFinished;
    TE::Transform* cachedTransform;
    TE::Vector3 startPosition;
    TE::Quaternion startRotation;
    TE::Vector3 startScale;
};

void RegisterTweenFillTransform(Tarnix::Image* game);
} // namespace Oxbel
