#pragma once
// Force over lifetime: a force per axis over the particle's normalised age, in the system's
// local space or in world space, added to the velocities each step, or in closed form since
// birth on the procedural path. Its random part is fixed per particle, or drawn anew every step
// from the module's four generators (seeded from the system's seed by SeedRandom; 0 until then).
// The three axes take their kernel from "x"'s mode; an axis lacking what that kernel reads is
// read in its own mode.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Random.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

// Salt of a particle's fixed random values (draws 1, 2, 3 for x, y, z).
constexpr uint32_t kForceRandomSalt = 306581307u;

class ForceModule : public ParticleSystemModule
{
public:
    explicit ForceModule(MemLabelId label);
    static const char* GetTypeString() { return "ForceModule"; }
    void Reset() override;

    // No version; the curves' fast forms are rebuilt after each, with no clamp.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Generator k from the system's seed + 367 k.
    void SeedRandom(const ParticleSystemReadOnlyState& settings);

    // One step over the groups of four from first (a multiple of 4) up to end: particle i's
    // velocity gains the force times steps[i - first] seconds, or step when steps is null.
    // "randomizePerFrame" advances the generators three draws per group.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t first, size_t end,
                const float* steps, float step);
    // Every particle's position and velocity gain the force's effect from birth to its age.
    void UpdateProcedural(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles) const;

    // The box (minimum and maximum corners) the force moves a particle by in lifetime seconds:
    // each axis's double integral over the lifetime; in world space, the box around its
    // corners carried by worldToLocal's 3 x 3 part.
    void GetBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& worldToLocal, float lifetime) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    Random m_Random[4];  // generator k draws for the k-th particle of each group
};

extern template void ForceModule::Transfer(SafeBinaryRead&);
extern template void ForceModule::Transfer(BinaryStreamRead&);
extern template void ForceModule::Transfer(BinaryStreamWrite&);
extern template void ForceModule::Transfer(TypeTreeBuilder&);
extern template void ForceModule::Transfer(PPtrRemapper&);
