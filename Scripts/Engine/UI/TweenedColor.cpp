#include "Scripts/Engine/UI/TweenedColor.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"

#include <algorithm>

namespace CanvasUI
{
namespace TE = TrelmEngine;

void TweenedColor::AdvanceTween(float fraction)
{
    if (m_Target == nullptr)
        return;
    TE::Color c = TE::Color::Lerp(m_StartColor, m_TargetColor, std::clamp(fraction, 0.0f, 1.0f));
    if (m_TweenMode == ColorFadeMode::RgbOnly)
        c.a = m_StartColor.a;
    else if (m_TweenMode == ColorFadeMode::AlphaOnly)
        c = {m_StartColor.r, m_StartColor.g, m_StartColor.b, c.a};
    m_Target->Invoke(c);
}

void TweenedColor::AddChangedListener(TE::Events::TrelmAction<TE::Color>* callback)
{
    if (m_Target == nullptr)
        Tarnix::Collector::StoreReference(&m_Target, ColorChangedEvent::New());
    m_Target->Subscribe(callback);
}

void RegisterTweenedColor(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = TweenedColor;
    ClassBuilder<ColorFadeMode>(image, kNamespace, "ColorFadeMode");
    ClassBuilder<Self>(image, kNamespace, "TweenedColor", RH::kValueType)
        .Field("m_Target", &Self::m_Target, FieldAttributes::Private)
        .Field("m_StartColor", &Self::m_StartColor, FieldAttributes::Private)
        .Field("m_TargetColor", &Self::m_TargetColor, FieldAttributes::Private)
        .Field("m_TweenMode", &Self::m_TweenMode, FieldAttributes::Private)
        .Field("m_Duration", &Self::m_Duration, FieldAttributes::Private)
        .Field("m_IgnoreTimeScale", &Self::m_IgnoreTimeScale, FieldAttributes::Private)
        .Method("AdvanceTween", &Self::AdvanceTween)
        .Method("HasTarget", &Self::HasTarget)
        .Method("get_duration", &Self::GetDuration, RH::kAccessor)
        .Method("set_duration", &Self::SetDuration, RH::kAccessor)
        .Method("get_ignoreTimeScale", &Self::GetIgnoreTimeScale, RH::kAccessor)
        .Method("set_ignoreTimeScale", &Self::SetIgnoreTimeScale, RH::kAccessor)
        .Method("get_startColor", &Self::GetStartColor, RH::kAccessor)
        .Method("set_startColor", &Self::SetStartColor, RH::kAccessor)
        .Method("get_targetColor", &Self::GetTargetColor, RH::kAccessor)
        .Method("set_targetColor", &Self::SetTargetColor, RH::kAccessor)
        .Method("get_tweenMode", &Self::GetTweenMode, RH::kAccessor)
        .Method("set_tweenMode", &Self::SetTweenMode, RH::kAccessor)
        .Method("AddChangedListener", &Self::AddChangedListener);
}
} // namespace CanvasUI
