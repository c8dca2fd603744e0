/*
 * Maps curve names such as "m_Range" to pairs of getter and setter functions on a light, and
 * registers that table for the Light class under kind 25. A getter reads the light's current
 * record. A setter either calls the light's own SetColor or SetIntensity, or writes the record
 * from GetWritableLightData, notifies the listeners and then refreshes what derives from the
 * field. The notification may destroy the light, so the code here touches it afterwards only once
 * it is known to exist still.
 */
#include "Runtime/Rendering/Lights/LightAnimationBinding.h"

#include "Runtime/Animation/GenericBindingRegistration.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"

#include <cmath>

namespace LightAnimationBindingDetail
{
    constexpr int32_t kLightBindingKind = 25;
    // A switch curve's value counts as on beyond this.
    constexpr float kSwitchThreshold = 0.001f;

    // The cast is unchecked, so target has to be a Light; registering the table under Light's type
    // is what ties it to lights.
    Light& LightOf(Object& target) { return static_cast<Light&>(target); }
    // Refers to the record the light holds now. A write may replace that record by a private copy,
    // so the reference is not to be kept across one.
    const SharedLightData& DataOf(Object& target) { return LightOf(target).GetLightData(); }

    // Steps from r by index, which relies on the colour's floats lying in the order r, g, b, a;
    // Channel 3 reads the alpha.
    template<int Channel>
    float GetColor(Object& target) { return (&DataOf(target).m_Color.r)[Channel]; }
    template<int Channel>
    void SetColor(Object& target, float value)
    {
        // Copies the whole colour and replaces one channel: (0.1, 0.2, 0.3, 0.4) with 0.9 for
        // Channel 3 becomes (0.1, 0.2, 0.3, 0.9).
        ColorRGBAf color = DataOf(target).m_Color;
        (&color.r)[Channel] = value;
        LightOf(target).SetColor(color);
    }

    // The light's listeners, which may destroy it; false when it went.
    bool NotifyAndSurvive(Light& light)
    {
        // Read before the call, because the light cannot be asked for its id once a listener has
        // destroyed it.
        const int32_t id = light.GetInstanceID();
        light.NotifyChanged();
        return Object::StillExists(id, &light);
    }

    // Writes one field of the light's own record, then notifies and, for fields with derived
    // values, checks and precomputes.
    template<class Write>
    void Change(Object& target, bool checkAndPrecompute, Write write)
    {
        Light& light = LightOf(target);
        write(light.GetWritableLightData());
        // Done ahead of the notification, so that listeners see the field after the check and not
        // the raw curve value.
        if (checkAndPrecompute)
            light.CheckConsistency();
        // The notification has to stay the left operand: with checkAndPrecompute false, as for the
        // shadow fields, the other order would skip it altogether.
        if (NotifyAndSurvive(light) && checkAndPrecompute)
            light.Precompute();
    }

    float GetCookieSize(Object& target) { return DataOf(target).m_CookieSize; }
    void SetCookieSize(Object& target, float value) { Change(target, true, [&](SharedLightData& data) { data.m_CookieSize = value; }); }

    float GetDrawHalo(Object& target) { return DataOf(target).m_DrawHalo ? 1.0f : 0.0f; }
    void SetDrawHalo(Object& target, float value)
    {
        Light& light = LightOf(target);
        // The magnitude decides, so -0.5 switches the halo on just as 0.5 does, while 0.0005
        // leaves it off.
        light.GetWritableLightData().m_DrawHalo = std::fabs(value) > kSwitchThreshold;
        if (NotifyAndSurvive(light))
            light.UpdateHalo();
    }

    float GetIntensity(Object& target) { return DataOf(target).m_Intensity; }
    // The light's setter unshares, notifies and precomputes by itself; wrapping it in Change would
    // notify twice.
    void SetIntensity(Object& target, float value) { LightOf(target).SetIntensity(value); }

    float GetRange(Object& target) { return DataOf(target).GetRange(); }
    void SetRange(Object& target, float value)
    {
        Light& light = LightOf(target);
        // Negative values and NaN both fail the comparison and store 0: -3 gives 0, 7.5 stays 7.5.
        light.GetWritableLightData().m_Range = value > 0.0f ? value : 0.0f;
        if (NotifyAndSurvive(light))
            light.Precompute();
    }

    // With the member pointer as a template argument, each shadow field yields a plain function
    // whose address AddProperty can take.
    template<float ShadowSettings::*Field>
    float GetShadow(Object& target) { return DataOf(target).m_Shadows.*Field; }
    template<float ShadowSettings::*Field>
    void SetShadow(Object& target, float value) { Change(target, false, [&](SharedLightData& data) { data.m_Shadows.*Field = value; }); }

    float GetSpotAngle(Object& target) { return DataOf(target).m_SpotAngle; }
    void SetSpotAngle(Object& target, float value) { Change(target, true, [&](SharedLightData& data) { data.m_SpotAngle = value; }); }

    // A switch over the stored temperature: on while it is not 0.
    float GetColorTemperature(Object& target) { return DataOf(target).m_ColorTemperature != 0.0f ? 1.0f : 0.0f; }
    void SetColorTemperature(Object& target, float value)
    {
        Change(target, false, [&](SharedLightData& data) { data.m_ColorTemperature = std::fabs(value) > kSwitchThreshold ? 1.0f : 0.0f; });
    }

    // A curve finds its property by these names, so renaming one leaves the curves that use it
    // unbound. Switches are typed Bool, yet their getters and setters still exchange floats.
    void Build(GenericPropertyBindingT<16>& binding)
    {
        const TypeRecord* floatType = &NonObjectTypes::Float;
        const TypeRecord* boolType = &NonObjectTypes::Bool;
        binding.AddProperty("m_Color.r", floatType, &GetColor<0>, &SetColor<0>, false);
        binding.AddProperty("m_Color.g", floatType, &GetColor<1>, &SetColor<1>, false);
        binding.AddProperty("m_Color.b", floatType, &GetColor<2>, &SetColor<2>, false);
        binding.AddProperty("m_Color.a", floatType, &GetColor<3>, &SetColor<3>, false);
        binding.AddProperty("m_CookieSize", floatType, &GetCookieSize, &SetCookieSize, false);
        binding.AddProperty("m_DrawHalo", boolType, &GetDrawHalo, &SetDrawHalo, false);
        binding.AddProperty("m_Intensity", floatType, &GetIntensity, &SetIntensity, false);
        binding.AddProperty("m_Range", floatType, &GetRange, &SetRange, false);
        binding.AddProperty("m_Shadows.m_Strength", floatType, &GetShadow<&ShadowSettings::m_Strength>, &SetShadow<&ShadowSettings::m_Strength>, false);
        binding.AddProperty("m_Shadows.m_Bias", floatType, &GetShadow<&ShadowSettings::m_Bias>, &SetShadow<&ShadowSettings::m_Bias>, false);
        binding.AddProperty("m_Shadows.m_NormalBias", floatType, &GetShadow<&ShadowSettings::m_NormalBias>, &SetShadow<&ShadowSettings::m_NormalBias>,
                            false);
        binding.AddProperty("m_Shadows.m_NearPlane", floatType, &GetShadow<&ShadowSettings::m_NearPlane>, &SetShadow<&ShadowSettings::m_NearPlane>,
                            false);
        binding.AddProperty("m_SpotAngle", floatType, &GetSpotAngle, &SetSpotAngle, false);
        binding.AddProperty("m_ColorTemperature", boolType, &GetColorTemperature, &SetColorTemperature, false);
    }

    struct Traits
    {
        static constexpr int32_t kKind = kLightBindingKind;
        static const TypeRecord* Type() { return Light::GetTypeStatic(); }
        // The qualified name is needed: a plain Build would find this member first and call itself
        // without end.
        static void Build(GenericPropertyBindingT<16>& binding) { LightAnimationBindingDetail::Build(binding); }
    };
    using Registration = GenericBindingRegistration<Traits>;
}

void RegisterLightAnimationBindings() { LightAnimationBindingDetail::Registration::Register(); }
void UnregisterLightAnimationBindings() { LightAnimationBindingDetail::Registration::Unregister(); }
