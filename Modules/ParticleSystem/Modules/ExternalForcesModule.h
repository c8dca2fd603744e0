#pragma once
// Forces of wind zones and force fields. Before each update, on the main thread, the module
// gathers the sources that act on its system (GatherSources); each step of the over-lifetime
// modules applies them to its particles (ApplyForces, possibly on a job worker), each force
// scaled by the multiplier at the particle's age; the sources are released after the update.
// The multiplier curve is always under the particle label.
//
// The force-field kernels (ExternalForcesModuleFields.cpp) push, pull, spin and drag the
// particles of one step that lie within a field's range, by shape; only velocities change.

#include "Modules/ParticleSystem/Modules/ExternalForceSources.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>
#include <cstdint>

class ForceFieldSettings;
class ParticleBuffer;
class ParticleSystemForceField;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

// Salt of the per-particle multiplier's random value.
constexpr uint32_t kExternalForcesMultiplierSalt = 0xE37A82FBu;

// Which sources act: wind zones and force fields by layer, listed fields only, or both.
enum ExternalForcesInfluenceFilter : int32_t { kInfluenceFilterLayerMask = 0, kInfluenceFilterList = 1, kInfluenceFilterLayerMaskAndList = 2 };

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

// Where the system's particles are for one step: their box in world space, and the matrices
// between world and simulation space (the identity for world-space systems).
struct ExternalForceFrame
{
    AABB worldBounds;
    Matrix4x4f worldToSimulation;
    Matrix4x4f simulationToWorld;
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label);
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    void Reset() override;

    // Version 2. After each field, in every kind that moves data (a write stores first): the
    // multiplier's constants at least 0, the filter in 0..2. Version 1 held a constant
    // "multiplier" (1 when absent), taken as it is.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Main thread, once per update before its steps: the sources in order (wind zones of
    // GetIWind by layer, then fields by layer, then the listed fields not yet taken, each once);
    // a field whose vector texture changed reloads its voxels first. time: engine seconds.
    void GatherSources(ExternalForceSources& sources, double time) const;
    // Every gathered source on one step; nothing while the multiplier's scalar is 0 or below.
    // Spherical zones and fields whose bounding sphere misses the particles' box are skipped.
    void ApplyForces(const ExternalForceSources& sources, const ExternalForceFrame& frame, ParticleBuffer& particles, size_t first, size_t end,
                     const float* steps, float step) const;
    // Drops every field reference the sources hold and empties them (keeping their storage).
    static void ReleaseSources(ExternalForceSources& sources);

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
    int32_t influenceFilter = kInfluenceFilterLayerMask;
    uint32_t influenceMask = 0xFFFFFFFFu;
    dynamic_array<PPtr<ParticleSystemForceField>> influenceList;
};

extern template void ExternalForcesModule::Transfer(SafeBinaryRead&);
extern template void ExternalForcesModule::Transfer(BinaryStreamRead&);
extern template void ExternalForcesModule::Transfer(BinaryStreamWrite&);
extern template void ExternalForcesModule::Transfer(TypeTreeBuilder&);
extern template void ExternalForcesModule::Transfer(PPtrRemapper&);
