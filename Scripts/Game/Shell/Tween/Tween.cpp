/*
 * Moves a transform's local x, or its uniform local scale, to an end value over time. TweenKit's
 * makers fill a Tween and hand it to the TweenDriver, whose Update steps the listed tweens with
 * the frame's delta time. A step that answers false takes the tween off the list, after which its
 * callback may run. Callback and ease are set on the returned tween, after it is listed, and are
 * read only while stepping.
 */
#include "Scripts/Game/Shell/Tween/Tween.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"

#include <algorithm>
#include <cmath>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// The fields not set here must come zeroed from NewObject: Step counts on started being false,
// elapsed 0 and ease null.
Tween* NewTween(TE::Transform* target, Tween::Kind kind, float end, float seconds, bool snapping)
{
    // Only null raises. A destroyed target that is not null passes, and its tween ends at the
    // first step.
    if (target == nullptr)
        Tarnix::Raise(nullptr);
    auto* tween = static_cast<Tween*>(Tween::StaticClass()->NewObject());
    Collector::StoreReference(&tween->target, target);
    tween->kind = kind;
    tween->endValue = end;
    tween->duration = seconds;
    tween->snapping = snapping;
    // Listed last, once the fields above are filled.
    TweenDriver::GetInstance()->Add(tween);
    return tween;
}
} // namespace

// Holds one callback: a second call replaces the first. On a tween that has already ended it is
// stored but not invoked.
Tween* Tween::OnComplete(Callback* callback)
{
    Collector::StoreReference(&onComplete, callback);
    return this;
}

// Null brings back the default ease. A change in mid-run shows at the next step, since progress is
// worked out from elapsed each time.
Tween* Tween::SetEase(TE::AnimationCurve* curve)
{
    Collector::StoreReference(&ease, curve);
    return this;
}

// A scale reads x alone, so a target scaled (1, 2, 3) starts from 1 and becomes uniform at the
// first write.
float Tween::Read()
{
    return kind == kMoveLocalX ? target->GetLocalPosition().x : target->GetLocalScale().x;
}

void Tween::Write(float value)
{
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3. The end value passes here too: a
    // snapping move to 10.4 stops at 10.
    if (snapping)
        value = std::round(value);
    if (kind == kMoveLocalX)
    {
        // Read anew at each write, so that changes made elsewhere to y and z during the move
        // survive.
        TE::Vector3 position = target->GetLocalPosition();
        position.x = value;
        target->SetLocalPosition(position);
    }
    else
    {
        target->SetLocalScale(TE::Vector3{value, value, value});
    }
}

bool Tween::Step(float dt)
{
    if (!TE::Object::op_Implicit(target))
        return false;
    if (!started)
    {
        started = true;
        startValue = Read();
    }
    elapsed += dt;
    // A duration of 0 (or less, or NaN) is complete at its first step.
    const float p = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    // The end value is written directly, free of interpolation error and of a curve that does not
    // reach 1.
    if (p >= 1.0f)
    {
        Write(endValue);
        return false;
    }
    // The default at p 0.5 gives 1 - 0.5 * 0.5 = 0.75. A curve's result is not clamped and may
    // overshoot the end on the way.
    const float eased = ease != nullptr ? ease->Evaluate(p) : 1.0f - (1.0f - p) * (1.0f - p);
    Write(startValue + (endValue - startValue) * eased);
    return true;
}

Tween* TweenKit::MoveLocalX(TE::Transform* target, float endX, float seconds, bool snapping)
{
    return NewTween(target, Tween::kMoveLocalX, endX, seconds, snapping);
}

Tween* TweenKit::Scale(TE::Transform* target, float end, float seconds)
{
    return NewTween(target, Tween::kScale, end, seconds, false);
}

void TweenDriver::Add(Tween* tween)
{
    if (tweens == nullptr)
        Collector::StoreReference(&tweens, Tarnix::List<Tween*>::New());
    tweens->Add(tween);
}

int32_t TweenDriver::Count()
{
    return tweens != nullptr ? tweens->Count() : 0;
}

void TweenDriver::Update()
{
    if (tweens == nullptr)
        return;
    const float dt = TE::Time::GetDeltaTime();
    // Tweens made during this update (by a callback) start at the next one.
    const int32_t live = tweens->Count();
    // Removal shifts the later tweens down, so i stays and only seen advances. With A, B and C
    // listed and A ending, B is next at index 0 with seen at 1.
    for (int32_t i = 0, seen = 0; seen < live && i < tweens->Count(); ++seen)
    {
        Tween* tween = (*tweens)[i];
        if (tween->Step(dt))
        {
            ++i;
            continue;
        }
        // Removed before the callback, which may add tweens to this same list.
        tweens->RemoveAt(i);
        // Ended by its target's destruction: no callback.
        if (TE::Object::op_Implicit(tween->target) && tween->onComplete != nullptr)
        {
            tween->onComplete->Invoke();
            // The callback may have destroyed the driver with its list.
            if (!TE::Object::op_Implicit(this))
                return;
        }
    }
}

// The plugin refers to the caller's array and does not copy it, so later writes to its elements
// show in both.
VectorPathPlugin* VectorPathPlugin::New(Tarnix::ArrayOf<TE::Vector3>* points, bool relative, int32_t pathType)
{
    auto* plugin = static_cast<VectorPathPlugin*>(StaticClass()->NewObject());
    Collector::StoreReference(&plugin->points, points);
    plugin->relative = relative;
    plugin->pathType = pathType;
    return plugin;
}

VectorPathPlugin* VectorPathPlugin::Close()
{
    closed = true;
    return this;
}

void RegisterTweenKit(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    ClassBuilder<Tween>(game, kNamespace, "Tween")
        .Field("target", &Tween::target, FieldAttributes::Private)
        .Field("kind", &Tween::kind, FieldAttributes::Private)
        .Field("startValue", &Tween::startValue, FieldAttributes::Private)
        .Field("endValue", &Tween::endValue, FieldAttributes::Private)
        .Field("duration", &Tween::duration, FieldAttributes::Private)
        .Field("elapsed", &Tween::elapsed, FieldAttributes::Private)
        .Field("started", &Tween::started, FieldAttributes::Private)
        .Field("snapping", &Tween::snapping, FieldAttributes::Private)
        .Field("ease", &Tween::ease, FieldAttributes::Private)
        .Field("onComplete", &Tween::onComplete, FieldAttributes::Private)
        .Method("OnComplete", &Tween::OnComplete)
        .Method("SetEase", &Tween::SetEase);
    ClassBuilder<TweenKit>(game, kNamespace, "TweenKit", RH::kStaticClass)
        .Method("MoveLocalX", &TweenKit::MoveLocalX)
        .Method("Scale", &TweenKit::Scale);
    List<Tween*>::StaticClass();
    ClassBuilder<TweenDriver> driver(game, kNamespace, "TweenDriver", TypeAttributes::NotPublic);
    driver.Field("tweens", &TweenDriver::tweens, FieldAttributes::Private)
        .Method("Update", &TweenDriver::Update, MethodAttributes::Private);
    // Needs the builder itself, hence the named variable for this class.
    RegisterSingletonStatics<TweenDriver>(driver);
    ClassBuilder<VectorPathPlugin>(game, kNamespace, "VectorPathPlugin")
        .Field("points", &VectorPathPlugin::points)
        .Field("relative", &VectorPathPlugin::relative)
        .Field("pathType", &VectorPathPlugin::pathType)
        .Field("closed", &VectorPathPlugin::closed)
        .Method("Close", &VectorPathPlugin::Close);
}
} // namespace Game
