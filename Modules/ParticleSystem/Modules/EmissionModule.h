#pragma once
// Emission: how many particles a step starts, from a rate over time, a rate over the distance
// the emitter travels and up to eight timed bursts (each repeating in cycles, firing with a
// probability). The counts advance one shared emission state per system: the carry of a
// particle not yet emitted, the interval that spreads the rate-driven particles over the step,
// and a generator seeded from the system's seed at each start.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

struct ParticleSystemEmissionState
{
    float interval = 0.0f;  // the step's share of one rate-driven particle
    float carry = 0.0f;     // [0, 1): the part of a particle not emitted yet
    Random random;

    ParticleSystemEmissionState() { random.SetSeed(0); }
    // Interval and carry 0, the generator seeded.
    void Restart(uint32_t seed);
};

class ParticleSystemEmissionBurst : public IParticleSystemProperties
{
public:
    explicit ParticleSystemEmissionBurst(MemLabelId label = kMemDefault);
    void Reset() override;
    // Every field into its range; the count's fast form rebuilt between its two constants.
    void Clamp();

    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
    // Version 2; the checked read converts version 1's "minCount" and "maxCount".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float time = 0.0f;           // seconds into the cycle
    MinMaxCurve countCurve;      // particles per firing
    int32_t cycleCount = 1;      // firings in all; 0 without end
    float repeatInterval = 0.01f;
    float probability = 1.0f;
};

class ParticleSystemEmissionData : public IParticleSystemProperties
{
public:
    static constexpr int kMaxBursts = 8;

    explicit ParticleSystemEmissionData(MemLabelId label);
    void Reset() override;

    MinMaxCurve rateOverTime;      // particles per second
    MinMaxCurve rateOverDistance;  // particles per unit travelled
    int32_t burstCount = 0;        // [0, 8]: the slots in use
    ParticleSystemEmissionBurst bursts[kMaxBursts];
};

class EmissionModule : public ParticleSystemModule
{
public:
    explicit EmissionModule(MemLabelId label);
    static const char* GetTypeString() { return "EmissionModule"; }
    void Reset() override;
    // Every burst slot's time into [0, duration] and its repeat interval to at least 0.01.
    void CheckConsistency(float duration);

    // Version 4, with the conversions of versions 1 to 3 in the checked read.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The particles of a step between cycle times t0 and t1 (t1 < t0: the step wrapped);
    // rateCount gets the rate-driven part, which the emitter spreads over the step.
    static uint32_t EmitOverTime(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float t0, float t1, float duration,
                                 uint32_t& rateCount);
    // The particles for the distance travelled at emitterVelocity over dt, at cycle time t.
    static uint32_t EmitOverDistance(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity,
                                     float t, float dt, float duration);
    // The burst particles whose firing falls in [from, to); repeats only with allowRepeats.
    static uint32_t AccumulateBursts(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, bool allowRepeats, float duration,
                                     float from, float to);
    // One firing's count, 0 when the probability test fails.
    static uint32_t BurstCount(ParticleSystemEmissionState& state, const ParticleSystemEmissionBurst& burst, float normalizedTime);

    ParticleSystemEmissionData data;
};

extern template void ParticleSystemEmissionBurst::Transfer(SafeBinaryRead&);
extern template void ParticleSystemEmissionBurst::Transfer(BinaryStreamRead&);
extern template void ParticleSystemEmissionBurst::Transfer(BinaryStreamWrite&);
extern template void ParticleSystemEmissionBurst::Transfer(TypeTreeBuilder&);
extern template void ParticleSystemEmissionBurst::Transfer(PPtrRemapper&);
extern template void EmissionModule::Transfer(SafeBinaryRead&);
extern template void EmissionModule::Transfer(BinaryStreamRead&);
extern template void EmissionModule::Transfer(BinaryStreamWrite&);
extern template void EmissionModule::Transfer(TypeTreeBuilder&);
extern template void EmissionModule::Transfer(PPtrRemapper&);
