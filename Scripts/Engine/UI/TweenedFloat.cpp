#include "Scripts/Engine/UI/TweenedFloat.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

void TweenedFloat::AdvanceTween(float fraction)
{
    if (m_Target != nullptr)
        m_Target->Invoke(TE::Mathf::Lerp(m_StartValue, m_TargetValue, fraction));
}

void TweenedFloat::AddChangedListener(TE::Events::TrelmAction<float>* callback)
{
    if (m_Target == nullptr)
        Tarnix::Collector::StoreReference(&m_Target, FloatChangedEvent::New());
    m_Target->Subscribe(callback);
}

void RegisterTweenedFloat(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = TweenedFloat;
    ClassBuilder<Self>(image, kNamespace, "TweenedFloat", RH::kValueType)
        .Field("m_Target", &Self::m_Target, FieldAttributes::Private)
        .Field("m_StartValue", &Self::m_StartValue, FieldAttributes::Private)
        .Field("m_TargetValue", &Self::m_TargetValue, FieldAttributes::Private)
        .Field("m_Duration", &Self::m_Duration, FieldAttributes::Private)
        .Field("m_IgnoreTimeScale", &Self::m_IgnoreTimeScale, FieldAttributes::Private)
        .Method("AdvanceTween", &Self::AdvanceTween)
        .Method("HasTarget", &Self::HasTarget)
        .Method("get_duration", &Self::GetDuration, RH::kAccessor)
        .Method("set_duration", &Self::SetDuration, RH::kAccessor)
        .Method("get_ignoreTimeScale", &Self::GetIgnoreTimeScale, RH::kAccessor)
        .Method("set_ignoreTimeScale", &Self::SetIgnoreTimeScale, RH::kAccessor)
        .Method("get_startValue", &Self::GetStartValue, RH::kAccessor)
        .Method("set_startValue", &Self::SetStartValue, RH::kAccessor)
        .Method("get_targetValue", &Self::GetTargetValue, RH::kAccessor)
        .Method("set_targetValue", &Self::SetTargetValue, RH::kAccessor)
        .Method("AddChangedListener", &Self::AddChangedListener);
}
} // namespace CanvasUI
