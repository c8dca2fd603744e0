#pragma once
// TweenedColor: the colour cross-fade a TweenDriver steps. Each step lerps from the start to the
// target colour (the fraction clamped to 0..1), keeps the start's alpha (RgbOnly) or its red,
// green and blue (AlphaOnly), and hands the colour to the listeners of its changed event. Without
// listeners it has no target and does nothing. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
enum class ColorFadeMode : int32_t
{
    All = 0,
    RgbOnly = 1,
    AlphaOnly = 2,
};
TARNIX_ENUM(ColorFadeMode)

// The changed event's type: one colour argument.
using ColorChangedEvent = TrelmEngine::Events::TrelmEvent<TrelmEngine::Color>;

struct TweenedColor
{
    TARNIX_VALUE_TYPE(TweenedColor)

    bool HasTarget() const { return m_Target != nullptr; }
    float GetDuration() const { return m_Duration; }
    bool GetIgnoreTimeScale() const { return m_IgnoreTimeScale; }
    void AdvanceTween(float fraction);
    // Creates the changed event on the first listener.
    void AddChangedListener(TrelmEngine::Events::TrelmAction<TrelmEngine::Color>* callback);

    TrelmEngine::Color GetStartColor() const { return m_StartColor; }
    void SetStartColor(TrelmEngine::Color value) { m_StartColor = value; }
    TrelmEngine::Color GetTargetColor() const { return m_TargetColor; }
    void SetTargetColor(TrelmEngine::Color value) { m_TargetColor = value; }
    ColorFadeMode GetTweenMode() const { return m_TweenMode; }
    void SetTweenMode(ColorFadeMode value) { m_TweenMode = value; }
    void SetDuration(float value) { m_Duration = value; }
    void SetIgnoreTimeScale(bool value) { m_IgnoreTimeScale = value; }

    ColorChangedEvent* m_Target;
    TrelmEngine::Color m_StartColor;
    TrelmEngine::Color m_TargetColor;
    ColorFadeMode m_TweenMode;
    float m_Duration;
    bool m_IgnoreTimeScale;
};

void RegisterTweenedColor(Tarnix::Image* image);
} // namespace CanvasUI
