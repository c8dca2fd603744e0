#pragma once
// Forces of force fields. The multiplier curve is always under the particle label.
//
// The force-field kernels (ExternalForcesModuleFields.cpp) push, pull, spin and drag the
// particles of one step that lie within a field's range, by shape; only velocities change.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ForceFieldSettings;
class Matrix4x4f;
class ParticleBuffer;

// Salt of the per-particle multiplier's random value.
constexpr uint32_t kExternalForcesMultiplierSalt = 0xE37A82FBu;

// One step of external forces over the groups of four from first (a multiple of 4) up to end:
// particle i steps steps[i - first] seconds, or step when steps is null; every force is scaled
// by the multiplier at the particle's age.
struct ExternalForceStep
{
    ParticleBuffer& particles;
    size_t first;
    size_t end;
    const float* steps;
    float step;
    const MinMaxCurve& multiplier;
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label);
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    void Reset() override;

    // One field on one step, by its shape: simToField carries simulation-space points into the
    // field's local space, fieldToSim's 3 x 3 part (scale included) carries its directions back.
    // The push and drag scale with the step, gravity, spin and the vector field do not. A field
    // with rangeStart equal to rangeEnd puts every particle inside it at the range's start.
    static void ApplyForceFieldSphere(const ExternalForceStep& step, const Matrix4x4f& simToField, const Matrix4x4f& fieldToSim,
                                      const ForceFieldSettings& field);
    static void ApplyForceFieldHemisphere(const ExternalForceStep& step, const Matrix4x4f& simToField, const Matrix4x4f& fieldToSim,
                                          const ForceFieldSettings& field);
    static void ApplyForceFieldCylinder(const ExternalForceStep& step, const Matrix4x4f& simToField, const Matrix4x4f& fieldToSim,
                                        const ForceFieldSettings& field);
    static void ApplyForceFieldBox(const ExternalForceStep& step, const Matrix4x4f& simToField, const Matrix4x4f& fieldToSim,
                                   const ForceFieldSettings& field);

    MinMaxCurve multiplierCurve;
};
