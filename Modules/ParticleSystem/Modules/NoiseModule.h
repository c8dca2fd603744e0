#pragma once
// Noise: a scrolling curl-noise field (NoiseModuleField.h) sampled at each particle, pushing it
// through the animated velocity for the step, turning it and scaling its drawn size. Large
// ranges run as job batches of about 500 particles; the calling thread waits for them, helping.
// The scroll offset (world units) is run-time state: 0 on reset, on waking after load and on
// re-seeding.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemReadOnlyState;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

// Salts of the per-particle random values.
constexpr uint32_t kNoiseStrengthSalt = 1054653076u;  // draws 1, 2, 3 for x, y, z
constexpr uint32_t kNoisePositionSalt = 0xb77ce39au;
constexpr uint32_t kNoiseRotationSalt = 0xa92bedcbu;
constexpr uint32_t kNoiseSizeSalt = 946354863u;

// Particles per job batch, about; batches hold whole groups of four.
constexpr size_t kNoiseBatchSize = 500;

// The batches [first, end) splits into: ceil(n / 500) of the same length rounded up to a
// multiple of 4, the last shorter.
struct NoiseBatches
{
    size_t count;
    size_t length;
};
NoiseBatches GetNoiseBatches(size_t first, size_t end);

class NoiseModule : public ParticleSystemModule
{
public:
    explicit NoiseModule(MemLabelId label);
    static const char* GetTypeString() { return "NoiseModule"; }
    void Reset() override;

    // No version. After each field, in every kind that moves data (a write stores first):
    // strength, scroll speed and remap constants in [-100000, 100000], frequency in
    // [0.0001, 100000], octaves in 1..4, multiplier in [0, 1], scale in [1, 4], quality in 0..2;
    // the amounts unclamped. Every curve's fast form is rebuilt.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // One step over the groups of four from first (a multiple of 4) up to end: particle i steps
    // steps[i - first] seconds, or step when steps is null, which is the regular step that
    // scrolls the field by "scrollSpeed" at playbackTime / lengthInSec. Runs the batches on
    // the job system when there are two or more and returns when all are done.
    void Update(const ParticleSystemReadOnlyState& settings, ParticleBuffer& particles, size_t first, size_t end, const float* steps, float step,
                float playbackTime);
    // The size pass: the drawn sizes (from themselves when sizeWritten, else from the start
    // sizes) scaled per axis by max(0, 1 + 0.5 "sizeAmount" impulse); only with the impulse and
    // drawn size columns and a "sizeAmount" scalar other than 0.
    void ApplySize(ParticleBuffer& particles, bool sizeWritten, size_t first, size_t end) const;
    // Whether the size pass scales sizes: the system then keeps drawn sizes and impulses.
    bool ScalesSizes() const { return enabled && sizeAmount.scalar > 0.0f; }

    void ResetScrollOffset() { m_ScrollOffset = 0.0f; }
    float GetScrollOffset() const { return m_ScrollOffset; }

    MinMaxCurve strength;
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    float frequency = 0.5f;  // lattice cells per world unit
    bool separateAxes = false;
    bool damping = true;  // strength divided by the frequency
    int32_t octaves = 1;
    float octaveMultiplier = 0.5f;
    float octaveScale = 2.0f;
    int32_t quality = 2;  // the field's dimension minus 1
    MinMaxCurve scrollSpeed;  // world units per second, over the system's normalised time
    MinMaxCurve remap;
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    bool remapEnabled = false;
    MinMaxCurve positionAmount;
    MinMaxCurve rotationAmount;
    MinMaxCurve sizeAmount;

private:
    float m_ScrollOffset = 0.0f;
};

extern template void NoiseModule::Transfer(SafeBinaryRead&);
extern template void NoiseModule::Transfer(BinaryStreamRead&);
extern template void NoiseModule::Transfer(BinaryStreamWrite&);
extern template void NoiseModule::Transfer(TypeTreeBuilder&);
extern template void NoiseModule::Transfer(PPtrRemapper&);
