/*
 * Translates between a component's enabled flag and a float curve, holding no state of its own:
 * reads give exactly 0 or 1, writes go through a threshold around zero.
 */
#include "Runtime/GameCode/MonoBehaviourAnimationBinding.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"

#include <cstring>

namespace
{
constexpr float kEnabledThreshold = 0.001f;
}

float MonoBehaviourPropertyBinding::GetFloatValue(const Trelm::Component& bound) const
{
    return bound.GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(Trelm::Component& bound, float value) const
{
    // Both comparisons are strict, so 0.001f itself disables, and so does NaN, which fails both.
    bound.SetEnabled(value < -kEnabledThreshold || value > kEnabledThreshold);
}

bool MonoBehaviourPropertyBinding::BindsAttribute(const char* attribute, bool isObjectReferenceCurve) const
{
    return !isObjectReferenceCurve && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
}

const TypeRecord* MonoBehaviourPropertyBinding::GetValueType() const
{
    return &NonObjectTypes::Bool;
}
