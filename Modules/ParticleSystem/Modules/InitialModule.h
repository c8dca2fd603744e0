#pragma once
// The start values of new particles (lifetime, speed, colour, size, rotation), the gravity
// modifier and the cap on live particles, with the kernels that write them into new particles
// and the per-step gravity. Its four generators are seeded with 0 at construction and then
// only by AwakeFromLoad and ResetSeed; Reset keeps them. The inherited start values are neutral
// except while a sub-emitter emits from a parent particle.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct ParticleRecord;
struct ParticleEmitParams;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

// What an emitting parent particle passes on to the particles a sub-emitter starts.
struct InheritedStartValues
{
    uint32_t color = 0xFFFFFFFFu;               // multiplies the start colour per channel
    float size[3] = {1.0f, 1.0f, 1.0f};         // multiplies start size x, y, z
    float rotation[3] = {0.0f, 0.0f, 0.0f};     // radians, added to the start rotation
    float axisOfRotation[3] = {0.0f, 0.0f, 1.0f};
    float lifetime = 1.0f;                      // multiplies the start lifetime
    float ageFraction = __builtin_inff();       // when finite, the start curves' time
    int32_t parentRandomSeed = 0;
};

// Salts of the per-particle random values the start values and gravity draw.
constexpr uint32_t kRotationDirectionSalt = 0xFF2BB1A4u;
constexpr uint32_t kGravityModifierSalt = 0xE2B7C3C3u;
constexpr uint32_t kStartSpeedSalt = 0x96AA4DE3u;

class InitialModule : public ParticleSystemModule
{
public:
    explicit InitialModule(MemLabelId label);
    static const char* GetTypeString() { return "InitialModule"; }
    void Reset() override;

    // Version 3; "enabled" is set before every kind visits it, so only a read brings back a
    // stored false. The checked read converts version 1's "inheritVelocity" (into
    // m_LegacyInheritVelocity) and version 2's plain float "gravityModifier".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The generators from the system's seed s: s, s + 367, s + 734, s + 1101.
    void AwakeFromLoad(uint32_t seed) { ResetSeed(seed); }
    void ResetSeed(uint32_t seed) { m_Random.SetSeed(seed); }
    void SetInheritedStartValues(const InheritedStartValues& values) { m_Inherited = values; }

    // Start values for the particles from first (a multiple of 4) to the buffer's count, born
    // at normalised time `time` in the frame `emission` (its z axis the direction, its
    // translation the position).
    void StartParticles(ParticleBuffer& particles, const Matrix4x4f& emission, size_t first, float time);
    // The fields of n scripted records whose flags are clear, at the system's current time.
    void FillEmitParams(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, const ParticleBuffer& particles,
                        const Matrix4x4f& emission, const ParticleEmitParams& params, ParticleRecord* records, size_t n);
    // The particles of one procedural batch (born at normalised time `time`, the first
    // spreadCount of them spacing seconds apart from the carry) appended to the buffer, groups
    // whose particles all died skipped; birthVelocity for the birth velocity stream.
    void StartParticlesProcedural(ParticleBuffer& particles, const Matrix4x4f& emission, const Vector3f& birthVelocity, float time, float age,
                                  float carry, float spacing, size_t count, size_t spreadCount);
    // One step over [from, to): gravity, animated velocity cleared, angular velocity cleared on
    // request. Particle i steps steps[i - from] seconds, or step when steps is null.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t from, size_t to,
                const float* steps, float step, bool clearAngularVelocity) const;
    // The velocity change gravity gives each particle in a step of `step` seconds when it is one
    // for all (the modifier not random between two): true, with applies false when gravity adds
    // nothing. False when the change differs per particle.
    bool GetUniformGravityChange(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, float step, Vector3f& change,
                                 bool& applies) const;
    // The gravity the modifier scales: zero for a zero modifier scalar, else the project's as
    // last captured.
    Vector3f GetGravity() const;
    // Takes the project's gravity for the update jobs to read (the physics module's, or the
    // default without it): main thread, while no update job runs.
    static void CaptureProjectGravity();
    // The default gravity's warning comes again at its next use, as in a new run.
    static void ResetDefaultGravityWarning();

    MinMaxCurve startLifetime;   // seconds
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;  // radians
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    MinMaxCurve gravityModifier;
    float randomizeRotationDirection = 0.0f;
    int32_t maxNumParticles = 1000;
    bool size3D = false;
    bool rotation3D = false;
    Random4 m_Random;
    InheritedStartValues m_Inherited;
    float m_LegacyInheritVelocity = 0.0f;  // read only from data of version 1

private:
    // Every field into its range, fast forms rebuilt.
    void Clamp();
};

extern template void InitialModule::Transfer(SafeBinaryRead&);
extern template void InitialModule::Transfer(BinaryStreamRead&);
extern template void InitialModule::Transfer(BinaryStreamWrite&);
extern template void InitialModule::Transfer(TypeTreeBuilder&);
extern template void InitialModule::Transfer(PPtrRemapper&);
