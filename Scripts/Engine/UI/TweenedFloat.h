#pragma once
// TweenedFloat: the float fade a TweenDriver steps. Each step hands the lerp from the start to
// the target value (the fraction clamped to 0..1) to the listeners of its changed event; without
// listeners it has no target and does nothing. Main thread.
#include "Scripts/Engine/Core/Events/TypedEvents.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
// The changed event's type: one float argument.
using FloatChangedEvent = TrelmEngine::Events::TrelmEvent<float>;

struct TweenedFloat
{
    TARNIX_VALUE_TYPE(TweenedFloat)

    bool HasTarget() const { return m_Target != nullptr; }
    float GetDuration() const { return m_Duration; }
    void SetDuration(float value) { m_Duration = value; }
    bool GetIgnoreTimeScale() const { return m_IgnoreTimeScale; }
    void SetIgnoreTimeScale(bool value) { m_IgnoreTimeScale = value; }
    float GetStartValue() const { return m_StartValue; }
    void SetStartValue(float value) { m_StartValue = value; }
    float GetTargetValue() const { return m_TargetValue; }
    void SetTargetValue(float value) { m_TargetValue = value; }
    void AdvanceTween(float fraction);
    // Creates the changed event on the first listener.
    void AddChangedListener(TrelmEngine::Events::TrelmAction<float>* callback);

    FloatChangedEvent* m_Target;
    float m_StartValue;
    float m_TargetValue;
    float m_Duration;
    bool m_IgnoreTimeScale;
};

void RegisterTweenedFloat(Tarnix::Image* image);
} // namespace CanvasUI
