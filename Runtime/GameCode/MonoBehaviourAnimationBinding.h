#pragma once
// MonoBehaviourPropertyBinding: how an animation curve drives a behaviour's enabled flag
// ("m_Enabled", a float curve read and written as 0 or 1). Registration with the animation
// module's binding registry (as the behaviour type's custom binding, kind 24) comes with that
// module; until then these are the binding's rules.

namespace Trelm
{
class Component;
}
struct TypeRecord;

class MonoBehaviourPropertyBinding
{
public:
    static constexpr int kBindingKind = 24;

    // The enabled flag as the curve value 0 or 1.
    float GetFloatValue(const Trelm::Component& bound) const;
    // Enables when the value lies outside -0.001..0.001, else disables.
    void SetFloatValue(Trelm::Component& bound, float value) const;
    // Only a float curve on "m_Enabled".
    bool BindsAttribute(const char* attribute, bool isObjectReferenceCurve) const;
    // The "bool" type record.
    const TypeRecord* GetValueType() const;
};
