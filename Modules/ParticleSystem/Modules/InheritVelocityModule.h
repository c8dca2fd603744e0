#pragma once
// Velocity inherited from the emitter, only while the system simulates in world space. Current
// mode adds the emitter's present velocity times the value in every step. Initial mode keeps the
// velocity of the emitter at a particle's birth: a constant value is added once to the velocity
// at emission, a curve every step from the birth velocity columns the emission filled.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

enum InheritVelocityMode { kInheritVelocityInitial = 0, kInheritVelocityCurrent = 1 };

// Salt of the value's random pick.
constexpr uint32_t kInheritVelocitySalt = 3401255u;

class InheritVelocityModule : public ParticleSystemModule
{
public:
    explicit InheritVelocityModule(MemLabelId label);
    static const char* GetTypeString() { return "InheritVelocityModule"; }
    void Reset() override;

    // No version. "m_Mode" is kept in 0..1 and the curve's constants in [-100000, 100000]; a
    // write stores the value first and then limits it in memory.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Whether the emission keeps each particle's birth velocity for the steps.
    bool NeedsBirthVelocity() const;

    // The emission's share for the new particles [from, to) of a world-space system, born with
    // the emitter at emitterVelocity: a constant value adds emitterVelocity times the value at
    // the particle's curve time (times[i - from], or time when times is null) to the velocity;
    // a curve value stores emitterVelocity as the birth velocity. Initial mode only.
    void StartParticles(ParticleBuffer& particles, size_t from, size_t to, const float* times, float time, const Vector3f& emitterVelocity) const;

    // One step over the groups of four from first (a multiple of 4) up to end: the inherited
    // velocity added to the animated velocity.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t first,
                size_t end) const;

    MinMaxCurve m_Curve;
    int32_t m_Mode = 0;
};

extern template void InheritVelocityModule::Transfer(SafeBinaryRead&);
extern template void InheritVelocityModule::Transfer(BinaryStreamRead&);
extern template void InheritVelocityModule::Transfer(BinaryStreamWrite&);
extern template void InheritVelocityModule::Transfer(TypeTreeBuilder&);
extern template void InheritVelocityModule::Transfer(PPtrRemapper&);
