#pragma once
// How animation clips drive particle system settings: one binding for the ParticleSystem class
// (binding kind 27 of the animation module), holding every module's bindable paths sorted by
// their CRC-32 (as signed values) with the module bindings and row each names. A clip curve's
// path resolves to its hash; each frame the curve's value is written through the module's
// bindings (which wait for the system's update job). Object-reference curves are refused.
// Without the animation module nothing is registered. Main thread.

#include "Modules/ParticleSystem/Bindings/ParticleModulePropertyBindings.h"
#include "Runtime/Interfaces/IAnimationBinding.h"

#include <cstdint>

constexpr int32_t kParticleSystemBindingKind = 27;

class ParticleSystemPropertyBinding final : public IAnimationBinding
{
public:
    // Every module's rows registered, then sorted by hash.
    ParticleSystemPropertyBinding();
    ~ParticleSystemPropertyBinding() = default;

    // The entry of a path's hash, or null.
    const PropertyBindingEntry* Find(int32_t hash) const;
    static int32_t HashPath(const char* path);
    const dynamic_array<PropertyBindingEntry>& GetEntries() const { return m_Entries; }

    // IAnimationBinding: the bound curve's target is the system, its address slot the hash.
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // The path's hash into binding's attribute; whether a row has it.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    // The row's value type (null for object-reference curves or an unknown hash), the hash and
    // the system kept in bound.
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;

private:
    dynamic_array<PropertyBindingEntry> m_Entries;
    ClampVelocityModulePropertyBindings m_ClampVelocity;
    CollisionModulePropertyBindings m_Collision;
    ColorBySpeedModulePropertyBindings m_ColorBySpeed;
    ColorModulePropertyBindings m_Color;
    CustomDataModulePropertyBindings m_CustomData;
    ExternalForcesModulePropertyBindings m_ExternalForces;
    EmissionModulePropertyBindings m_Emission;
    ForceModulePropertyBindings m_Force;
    InheritVelocityModulePropertyBindings m_InheritVelocity;
    InitialModulePropertyBindings m_Initial;
    LightsModulePropertyBindings m_Lights;
    NoiseModulePropertyBindings m_Noise;
    RotationBySpeedModulePropertyBindings m_RotationBySpeed;
    RotationModulePropertyBindings m_Rotation;
    ShapeModulePropertyBindings m_Shape;
    SizeBySpeedModulePropertyBindings m_SizeBySpeed;
    SizeModulePropertyBindings m_Size;
    TrailModulePropertyBindings m_Trail;
    TriggerModulePropertyBindings m_Trigger;
    UVModulePropertyBindings m_UV;
    VelocityModulePropertyBindings m_Velocity;
};

// At the particle module's start: the binding made and registered with the animation module
// when it is present. Destroy frees it.
void RegisterParticleSystemPropertyBinding();
void DestroyParticleSystemPropertyBinding();
ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding();
