/*
 * Drives a sprite's fill amount and moves an object between two transforms, as steps of tweens
 * built on UITweener. The static Begin methods obtain the tween, set its ends and only then call
 * EndAtOnceIfInstant. ApplyFactor receives the progress and writes the result to a target held
 * from an earlier step. The fill tween looks its sprite up once, while the transform tween records
 * the object's pose at its first step to stand in for a missing source.
 */
#include "Scripts/Kits/Oxbel/tweens/TweenFillTransform.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/widgets/UIBasicSprite.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Only NaN fails f == f, and it becomes 0; 1.3 becomes 1 and -0.2 becomes 0.
float FillShare(float f)
{
    return f == f ? (f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f)) : 0.0f;
}

// Not clamped, so a factor past 1 overshoots: from 0 to 10 at 1.2 gives 12. At 1 the result is
// exactly b.
TE::Vector3 Mix(TE::Vector3 a, TE::Vector3 b, float f)
{
    return a * (1.0f - f) + b * f;
}
} // namespace

// ---- Fill ----

void TweenFill::Ctor()
{
    UITweener::Ctor();
    from = to = 1.0f;
}

float TweenFill::GetValue()
{
    // The flag is set whether or not a sprite is found, so the search is not repeated and a sprite
    // added later goes unnoticed.
    if (!cached)
    {
        cached = true;
        Collector::StoreReference(&sprite, GetComponent<UIBasicSprite>());
    }
    return IsLive(sprite) ? sprite->GetFillAmount() : 0.0f;
}

void TweenFill::SetValue(float value)
{
    // Called for its lookup, since a write may come before the first read.
    GetValue();
    if (IsLive(sprite))
        sprite->SetFillAmount(value);
}

void TweenFill::ApplyFactor(float f, bool)
{
    SetValue(from + (to - from) * FillShare(f));
}

TweenFill* TweenFill::Begin(TE::GameObject* gameObject, float duration, float fill)
{
    auto* tween = UITweener::Begin<TweenFill>(gameObject, duration);
    if (tween == nullptr)
        return nullptr;
    // Starting from the present fill avoids a jump at the first step.
    tween->from = tween->GetValue();
    tween->to = fill;
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

// ---- Transform ----

void TweenTransform::ApplyFactor(float f, bool isFinished)
{
    if (!IsLive(to))
        return;
    // World position and rotation are recorded, but local scale, matching the setters below.
    if (!IsLive(cachedTransform))
    {
        // Recorded once: a second run without a source starts where the first did.
        Collector::StoreReference(&cachedTransform, GetTransform());
        startPosition = cachedTransform->GetPosition();
        startRotation = cachedTransform->GetRotation();
        startScale = cachedTransform->GetLocalScale();
    }
    const bool source = IsLive(from);
    cachedTransform->SetPosition(Mix(source ? from->GetPosition() : startPosition, to->GetPosition(), f));
    cachedTransform->SetLocalScale(Mix(source ? from->GetLocalScale() : startScale, to->GetLocalScale(), f));
    cachedTransform->SetRotation(TE::Quaternion::Slerp(source ? from->GetRotation() : startRotation, to->GetRotation(), f));
    // Parenting waits for the last step, after that step's pose has been written.
    if (attachWhenFinished && isFinished)
        cachedTransform->SetParent(to);
}

TweenTransform* TweenTransform::Begin(TE::GameObject* gameObject, float duration, TE::Transform* to)
{
    return Begin(gameObject, duration, nullptr, to);
}

TweenTransform* TweenTransform::Begin(TE::GameObject* gameObject, float duration, TE::Transform* from, TE::Transform* to)
{
    auto* tween = UITweener::Begin<TweenTransform>(gameObject, duration);
    if (tween == nullptr)
        return nullptr;
    // A null source is stored too; ApplyFactor then uses the recorded start pose.
    Collector::StoreReference(&tween->from, from);
    Collector::StoreReference(&tween->to, to);
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

void RegisterTweenFillTransform(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<TweenFill>(game, "", "TweenFill")
        .Field("from", &TweenFill::from)
        .Field("to", &TweenFill::to)
        .Field("cached", &TweenFill::cached, kRunTime)
        .Field("sprite", &TweenFill::sprite, kRunTime)
        .Constructor<&TweenFill::Ctor>()
        .Method("get_value", &TweenFill::GetValue, RH::kAccessor)
        .Method("set_value", &TweenFill::SetValue, RH::kAccessor)
        .Method("Begin", &TweenFill::Begin);
    // Begin is overloaded, so each registration spells out the signature that selects one.
    ClassBuilder<TweenTransform>(game, "", "TweenTransform")
        .Field("from", &TweenTransform::from)
        .Field("to", &TweenTransform::to)
        .Field("attachWhenFinished", &TweenTransform::attachWhenFinished)
        .Field("cachedTransform", &TweenTransform::cachedTransform, kRunTime)
        .Field("startPosition", &TweenTransform::startPosition, kRunTime)
        .Field("startRotation", &TweenTransform::startRotation, kRunTime)
        .Field("startScale", &TweenTransform::startScale, kRunTime)
        .Constructor<&TweenTransform::Ctor>()
        .Method("Begin", RH::Static<TweenTransform*(TE::GameObject*, float, TE::Transform*)>(&TweenTransform::Begin))
        .Method("Begin", RH::Static<TweenTransform*(TE::GameObject*, float, TE::Transform*, TE::Transform*)>(&TweenTransform::Begin));
}
} // namespace Oxbel
