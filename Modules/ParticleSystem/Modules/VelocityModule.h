#pragma once
// Velocity over lifetime: a linear velocity (local or world space), an orbit about a centre with
// a radial push, and a per-particle speed modifier scaling the particle's whole simulated motion,
// all over the particle's normalised age. The linear and orbital parts add to the animated
// velocity, which the system adds to the velocity when it integrates and clears every step. The
// orbital, offset and radial curves are always under the particle label, whatever the system's.
//
// The orbital stage is one family of 125 kernels, OrbitalKernel<orbital, offset, radial>, over
// the evaluation kinds of its three value groups; the orbital and offset groups take their kind
// from their "X" value (its fast form only when all three have one), and a Y or Z value lacking
// what that kind reads is read in its own kind. Every kernel ends in ApplyOrbitalStep. Other
// names of the same members: OrbitalVelocityKernel (OrbitalKernel), SelectRadialForm
// (DispatchOrbitalRadial).

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleCurveEvaluationKind.h"
#include "Runtime/Math/Vector4.h"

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

// Salts of the per-particle random values: three draws each for the linear velocity, the orbital
// speeds and the orbit offset, one for the radial speed; the speed modifier's one value is taken
// from the first seed of each group of four.
constexpr uint32_t kVelocityLinearSalt = 0xE0FBD834u;
constexpr uint32_t kVelocityOrbitalSalt = 0xD1293BACu;
constexpr uint32_t kVelocityOffsetSalt = 0x348BBBC3u;
constexpr uint32_t kVelocityRadialSalt = 0xCAB3921Du;
constexpr uint32_t kVelocitySpeedModifierSalt = 0xBA821F34u;

// The orbit's frame: toOrbit carries simulated positions into it (columns, the fourth the
// translation), fromOrbit carries displacements back (three columns). Identities unless the
// system simulates in world space, where the orbit is taken in the system's local space.
struct OrbitalFrames
{
    Vector4f toOrbit[4];
    Vector4f fromOrbit[3];
};

// One range of the orbital stage: particles [first, end), first a multiple of 4, walked in whole
// groups of four (the buffer holds room for the last). Particle i steps steps[i - first]
// seconds, lanes at or past end 0; or step for every lane when steps is null.
struct OrbitalPass
{
    ParticleBuffer& particles;
    size_t first;
    size_t end;
    OrbitalFrames frames;
    const float* steps;
    float step;
};

// The values of one group of four for the orbital step, lane k for its k-th particle.
struct alignas(16) OrbitalValues4
{
    float orbital[3][4];  // radians per second about x, y, z
    float offset[3][4];   // the orbit centre in the orbit frame
    float radial[4];      // units per second away from the centre
};

class VelocityModule : public ParticleSystemModule
{
public:
    explicit VelocityModule(MemLabelId label);
    static const char* GetTypeString() { return "VelocityModule"; }
    void Reset() override;

    // No version and no limits; every curve's fast forms are rebuilt after each transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // One step over the groups of four from first (a multiple of 4) up to end: particle i steps
    // steps[i - first] seconds, or step when steps is null. Logs an error and changes nothing
    // while "x", "y" and "z" are in different modes.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t first, size_t end,
                const float* steps, float step) const;
    // Every particle, placed at its age, gains the linear velocity's travel since birth and its
    // present value as animated velocity. No orbital, radial or speed-modifier part; the mixed
    // modes' error as in Update.
    void UpdateProcedural(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles) const;

    // The box (minimum and maximum corners) the linear velocity moves a particle by in lifetime
    // seconds; in world space, the box around its corners turned by the 3 x 3 part of
    // worldToLocal.
    void GetBoundsOffset(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& worldToLocal, float lifetime) const;

    // Whether "x", "y" and "z" share one mode; logs the error when they do not.
    bool HasOneLinearMode() const;
    // Whether the orbital stage has anything to do: an orbital or radial value that is not a
    // zero scalar, or an orbital "X" drawn at random.
    bool HasOrbitalStage() const;
    static void GetOrbitalFrames(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, OrbitalFrames& frames);

    // The orbital stage's three levels of choice: the orbital kind (from the module's values),
    // the offset kind, then the radial kind, each passing the range on unchanged.
    void UpdateOrbital(const OrbitalPass& pass) const;
    template<CurveEvaluationKind Orbital>
    void SelectOffsetForm(const OrbitalPass& pass) const;
    template<CurveEvaluationKind Orbital, CurveEvaluationKind Offset>
    void DispatchOrbitalRadial(const OrbitalPass& pass) const;
    template<CurveEvaluationKind Orbital, CurveEvaluationKind Offset, CurveEvaluationKind Radial>
    void OrbitalKernel(const OrbitalPass& pass) const;

    // The group at index group (a multiple of 4) turned about the orbit centre by the orbital
    // speeds and pushed along the radius over its steps h (seconds, doubled by a filled speed
    // modifier column); the displacement carried back by the frame and scaled by inverse
    // (1/h, 0 where h is at most 1e-6) added to the animated velocity.
    static void ApplyOrbitalStep(ParticleBuffer& particles, size_t group, const OrbitalFrames& frames, const float h[4], const float inverse[4],
                                 const OrbitalValues4& values);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve orbitalX;
    MinMaxCurve orbitalY;
    MinMaxCurve orbitalZ;
    MinMaxCurve orbitalOffsetX;
    MinMaxCurve orbitalOffsetY;
    MinMaxCurve orbitalOffsetZ;
    MinMaxCurve radial;
    MinMaxCurve speedModifier;
    bool inWorldSpace = false;
};

extern template void VelocityModule::Transfer(SafeBinaryRead&);
extern template void VelocityModule::Transfer(BinaryStreamRead&);
extern template void VelocityModule::Transfer(BinaryStreamWrite&);
extern template void VelocityModule::Transfer(TypeTreeBuilder&);
extern template void VelocityModule::Transfer(PPtrRemapper&);
