/*
 * Tweens for widget width and height, camera field of view and orthographic size, local rotation
 * and audio volume. ApplyFactor turns the progress into a value between from and to and hands it
 * to SetValue, which finds the target component if it is not held yet. GetValue uses the same
 * lookup, and Begin uses the current value as the starting end. Apart from rotation, the tweens
 * mix without clamping, so a factor outside 0 to 1 overshoots. A missing widget or camera reads as
 * 0 and ignores writes, while a missing audio source also disables the tween.
 */
#include "Scripts/Kits/Oxbel/tweens/TweenMoreMembers.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// From 100 to 200 at 1.1 gives 210. At 0 and 1 it returns the exact ends for finite values.
float OpenLerp(float from, float to, float f)
{
    return from * (1.0f - f) + to * f;
}

// NaN fails f == f and counts as 0, so a bad factor leaves the rotation at its start.
float ClampedShare(float f)
{
    return f == f ? (f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f)) : 0.0f;
}

// Halves to even, held to the int range (a NaN or huge curve value gives a finite size).
int32_t RoundedSize(float value)
{
    if (!(value == value))
        return 0;
    // In the default rounding mode 100.5 gives 100 and 101.5 gives 102.
    const float rounded = std::nearbyint(value);
    // 2147483520 is the largest float below 2^31. Converting a float outside the int range is
    // undefined, so the limits are tested before the cast.
    if (rounded >= 2147483520.0f)
        return 2147483520;
    if (rounded <= -2147483520.0f)
        return -2147483520;
    return int32_t(rounded);
}

// Works for any tween with a widget field. The search is repeated as long as none is live, so a
// widget added or replaced later is picked up. Callers have to handle null.
template<class Tween>
UIWidget* WidgetOf(Tween* tween)
{
    if (!IsLive(tween->widget))
        Collector::StoreReference(&tween->widget, tween->GetGameObject()->template GetComponent<UIWidget>());
    return IsLive(tween->widget) ? tween->widget : nullptr;
}

// The camera counterpart of WidgetOf, with the same repeated search and null result.
template<class Tween>
TE::Camera* CameraOf(Tween* tween)
{
    if (!IsLive(tween->camera))
        Collector::StoreReference(&tween->camera, tween->GetGameObject()->template GetComponent<TE::Camera>());
    return IsLive(tween->camera) ? tween->camera : nullptr;
}
} // namespace

// ---- Width and height ----

void TweenWidth::Ctor()
{
    UITweener::Ctor();
    from = to = 100;
}

// Reads 0 without a widget, and CaptureFrom-style callers cannot tell that from a real width of 0.
int32_t TweenWidth::GetValue()
{
    UIWidget* target = WidgetOf(this);
    return target != nullptr ? target->GetWidth() : 0;
}

void TweenWidth::SetValue(int32_t value)
{
    if (UIWidget* target = WidgetOf(this))
        target->SetWidth(value);
}

void TweenWidth::ApplyFactor(float f, bool)
{
    // The mix is done in float and rounded only at the end, so slow tweens move in whole units
    // without the error adding up.
    SetValue(RoundedSize(OpenLerp(float(from), float(to), f)));
    // Tested after the write, so that a tween destroyed while the size was being set does not go
    // on to use its game object.
    if (IsLive(this))
        RequestTableUpdate(GetGameObject(), updateTable, table);
}

// Takes the widget itself, so it has to be live before its game object is asked for.
TweenWidth* TweenWidth::Begin(UIWidget* widget, float duration, int32_t width)
{
    if (!IsLive(widget))
        return nullptr;
    auto* tween = UITweener::Begin<TweenWidth>(widget->GetGameObject(), duration);
    if (tween == nullptr)
        return nullptr;
    // Read straight from the given widget, without the tween's own lookup.
    tween->from = widget->GetWidth();
    tween->to = width;
    // Comes after both ends are set, since an instant tween needs them to finish on the right
    // size.
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

void TweenHeight::Ctor()
{
    UITweener::Ctor();
    from = to = 100;
}

int32_t TweenHeight::GetValue()
{
    UIWidget* target = WidgetOf(this);
    return target != nullptr ? target->GetHeight() : 0;
}

void TweenHeight::SetValue(int32_t value)
{
    if (UIWidget* target = WidgetOf(this))
        target->SetHeight(value);
}

void TweenHeight::ApplyFactor(float f, bool)
{
    // Same steps as the width: mix in float, round, write, then ask for the table update if the
    // tween is still live.
    SetValue(RoundedSize(OpenLerp(float(from), float(to), f)));
    if (IsLive(this))
        RequestTableUpdate(GetGameObject(), updateTable, table);
}

TweenHeight* TweenHeight::Begin(UIWidget* widget, float duration, int32_t height)
{
    if (!IsLive(widget))
        return nullptr;
    auto* tween = UITweener::Begin<TweenHeight>(widget->GetGameObject(), duration);
    if (tween == nullptr)
        return nullptr;
    // The present height is the start, so the first step does not jump.
    tween->from = widget->GetHeight();
    tween->to = height;
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

// ---- Cameras ----

void TweenFieldOfView::Ctor()
{
    UITweener::Ctor();
    from = to = 45.0f;
}

// Goes through CameraOf, so a read may also store the camera for later steps.
float TweenFieldOfView::GetValue()
{
    TE::Camera* target = CameraOf(this);
    return target != nullptr ? target->GetFieldOfView() : 0.0f;
}

void TweenFieldOfView::SetValue(float value)
{
    if (TE::Camera* target = CameraOf(this))
        target->SetFieldOfView(value);
}

void TweenFieldOfView::ApplyFactor(float f, bool)
{
    // The result is passed to the camera unclamped; a curve that overshoots can go beyond from and
    // to.
    SetValue(OpenLerp(from, to, f));
}

TweenFieldOfView* TweenFieldOfView::Begin(TE::GameObject* gameObject, float duration, float fieldOfView)
{
    auto* tween = UITweener::Begin<TweenFieldOfView>(gameObject, duration);
    if (tween == nullptr)
        return nullptr;
    // Gives 0 when the object has no camera.
    tween->from = tween->GetValue();
    tween->to = fieldOfView;
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

void TweenOrthographicSize::Ctor()
{
    UITweener::Ctor();
    from = to = 1.0f;
}

float TweenOrthographicSize::GetValue()
{
    TE::Camera* target = CameraOf(this);
    return target != nullptr ? target->GetOrthographicSize() : 0.0f;
}

void TweenOrthographicSize::SetValue(float value)
{
    if (TE::Camera* target = CameraOf(this))
        target->SetOrthographicSize(value);
}

void TweenOrthographicSize::ApplyFactor(float f, bool)
{
    // As with the field of view, overshoot reaches the camera unchanged.
    SetValue(OpenLerp(from, to, f));
}

TweenOrthographicSize* TweenOrthographicSize::Begin(TE::GameObject* gameObject, float duration, float size)
{
    auto* tween = UITweener::Begin<TweenOrthographicSize>(gameObject, duration);
    if (tween == nullptr)
        return nullptr;
    // Taken before the tween runs, so it is the size the camera has now and not the constructor's
    // 1.
    tween->from = tween->GetValue();
    tween->to = size;
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

// ---- Rotation ----

TE::Quaternion TweenRotation::GetValue()
{
    // Looked up again if the held transform is no longer live. The rotation is the local one,
    // relative to the parent.
    if (!IsLive(cachedTransform))
        Collector::StoreReference(&cachedTransform, GetTransform());
    return cachedTransform->GetLocalRotation();
}

void TweenRotation::SetValue(TE::Quaternion value)
{
    if (!IsLive(cachedTransform))
        Collector::StoreReference(&cachedTransform, GetTransform());
    cachedTransform->SetLocalRotation(value);
}

// Two paths lead between the same ends. Slerp works on orientations, so z from 0 to 360 goes
// nowhere, as both ends are the same orientation. The per-axis path mixes the angles and makes the
// full turn, passing 180 at one half.
void TweenRotation::ApplyFactor(float f, bool)
{
    if (useSlerp)
    {
        SetValue(TE::Quaternion::Slerp(TE::Quaternion::Euler(from), TE::Quaternion::Euler(to), f));
        return;
    }
    // Clamped here, so the per-axis path stops at its ends even if the factor overshoots.
    const float t = ClampedShare(f);
    SetValue(TE::Quaternion::Euler(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

TweenRotation* TweenRotation::Begin(TE::GameObject* gameObject, float duration, TE::Quaternion rotation)
{
    auto* tween = UITweener::Begin<TweenRotation>(gameObject, duration);
    if (tween == nullptr)
        return nullptr;
    // The ends are kept as Euler angles, and ApplyFactor builds quaternions from them again. Begin
    // leaves useSlerp alone, so its current setting decides the path.
    tween->from = tween->GetValue().GetEulerAngles();
    tween->to = rotation.GetEulerAngles();
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

// ---- Volume ----

void TweenVolume::Ctor()
{
    UITweener::Ctor();
    from = to = 1.0f;
}

// More than a getter: when no source is found it logs an error, disables the tween and returns
// null, so even reading the value can stop the tween.
TE::AudioSource* TweenVolume::GetAudioSource()
{
    if (!IsLive(audioSource))
    {
        Collector::StoreReference(&audioSource, GetComponent<TE::AudioSource>());
        if (!IsLive(audioSource))
        {
            TE::Debug::LogError(Tarnix::String::New("TweenVolume needs an AudioSource to work with"), this);
            SetEnabled(false);
            return nullptr;
        }
    }
    return audioSource;
}

float TweenVolume::GetValue()
{
    TE::AudioSource* source = GetAudioSource();
    return source != nullptr ? source->GetVolume() : 0.0f;
}

void TweenVolume::SetValue(float value)
{
    if (TE::AudioSource* source = GetAudioSource())
    {
        source->SetVolume(value);
        // The source is switched off at 0.01 or below: a volume of 0.005 is stored but the source
        // is disabled. A NaN volume also fails the comparison and disables it.
        source->SetEnabled(value > 0.01f);
    }
}

void TweenVolume::ApplyFactor(float f, bool)
{
    SetValue(OpenLerp(from, to, f));
}

TweenVolume* TweenVolume::Begin(TE::GameObject* gameObject, float duration, float targetVolume)
{
    auto* tween = UITweener::Begin<TweenVolume>(gameObject, duration);
    if (tween == nullptr)
        return nullptr;
    tween->from = tween->GetValue();
    tween->to = targetVolume;
    // Playback starts only for an audible target, so fading to 0 does not restart the clip. The
    // source is enabled before Play because an earlier fade to silence leaves it disabled.
    if (targetVolume > 0.0f)
        if (TE::AudioSource* source = tween->GetAudioSource())
        {
            source->SetEnabled(true);
            source->Play();
        }
    return tween;
}

void RegisterTweenMoreMembers(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Marks the looked-up components as private and not serialized; they are found again at run
    // time, while from and to are saved.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<TweenWidth>(game, "", "TweenWidth")
        .Field("from", &TweenWidth::from)
        .Field("to", &TweenWidth::to)
        .Field("updateTable", &TweenWidth::updateTable)
        .Field("widget", &TweenWidth::widget, kRunTime)
        .Field("table", &TweenWidth::table, kRunTime)
        .Constructor<&TweenWidth::Ctor>()
        .Method("get_value", &TweenWidth::GetValue, RH::kAccessor)
        .Method("set_value", &TweenWidth::SetValue, RH::kAccessor)
        .Method("Begin", &TweenWidth::Begin);
    ClassBuilder<TweenHeight>(game, "", "TweenHeight")
        .Field("from", &TweenHeight::from)
        .Field("to", &TweenHeight::to)
        .Field("updateTable", &TweenHeight::updateTable)
        .Field("widget", &TweenHeight::widget, kRunTime)
        .Field("table", &TweenHeight::table, kRunTime)
        .Constructor<&TweenHeight::Ctor>()
        .Method("get_value", &TweenHeight::GetValue, RH::kAccessor)
        .Method("set_value", &TweenHeight::SetValue, RH::kAccessor)
        .Method("Begin", &TweenHeight::Begin);
    ClassBuilder<TweenFieldOfView>(game, "", "TweenFieldOfView")
        .Field("from", &TweenFieldOfView::from)
        .Field("to", &TweenFieldOfView::to)
        .Field("camera", &TweenFieldOfView::camera, kRunTime)
        .Constructor<&TweenFieldOfView::Ctor>()
        .Method("get_value", &TweenFieldOfView::GetValue, RH::kAccessor)
        .Method("set_value", &TweenFieldOfView::SetValue, RH::kAccessor)
        .Method("Begin", &TweenFieldOfView::Begin);
    ClassBuilder<TweenOrthographicSize>(game, "", "TweenOrthographicSize")
        .Field("from", &TweenOrthographicSize::from)
        .Field("to", &TweenOrthographicSize::to)
        .Field("camera", &TweenOrthographicSize::camera, kRunTime)
        .Constructor<&TweenOrthographicSize::Ctor>()
        .Method("get_value", &TweenOrthographicSize::GetValue, RH::kAccessor)
        .Method("set_value", &TweenOrthographicSize::SetValue, RH::kAccessor)
        .Method("Begin", &TweenOrthographicSize::Begin);
    ClassBuilder<TweenRotation>(game, "", "TweenRotation")
        .Field("from", &TweenRotation::from)
        .Field("to", &TweenRotation::to)
        .Field("useSlerp", &TweenRotation::useSlerp)
        .Field("cachedTransform", &TweenRotation::cachedTransform, kRunTime)
        .Constructor<&TweenRotation::Ctor>()
        .Method("get_value", &TweenRotation::GetValue, RH::kAccessor)
        .Method("set_value", &TweenRotation::SetValue, RH::kAccessor)
        .Method("Begin", &TweenRotation::Begin);
    // GetAudioSource is registered as a property accessor, so a read of that property has the
    // lookup and disabling effects too.
    ClassBuilder<TweenVolume>(game, "", "TweenVolume")
        .Field("from", &TweenVolume::from)
        .Field("to", &TweenVolume::to)
        .Field("audioSource", &TweenVolume::audioSource, kRunTime)
        .Constructor<&TweenVolume::Ctor>()
        .Method("get_audioSource", &TweenVolume::GetAudioSource, RH::kAccessor)
        .Method("get_value", &TweenVolume::GetValue, RH::kAccessor)
        .Method("set_value", &TweenVolume::SetValue, RH::kAccessor)
        .Method("Begin", &TweenVolume::Begin);
}
} // namespace Oxbel
