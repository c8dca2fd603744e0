#pragma once
// Trails. Per particle: each chosen particle records a ring of points (position, time on the
// module's trail clock) in the buffer's trail store, drawn as a strip behind it. Ribbon: the live
// particles themselves, oldest first, joined into strips. The settings are read by the trail
// geometry; recording runs in the system's update job (Update), once with a step of 0 for each
// new batch and once per step after the collision and trigger tests.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct ParticleStream3;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

enum ParticleSystemTrailMode : int32_t { kTrailModePerParticle = 0, kTrailModeRibbon = 1 };
enum ParticleSystemTrailTextureMode : int32_t
{
    kTrailTextureStretch = 0,
    kTrailTextureTile = 1,
    kTrailTextureStretchPerSegment = 2,
    kTrailTextureTilePerSegment = 3
};

// The random values' salts of the trail code, one per use.
constexpr uint32_t kTrailChoiceSalt = 0x8ABFF360u;
constexpr uint32_t kTrailLifetimeSalt = 0x34BBAB1Bu;
constexpr uint32_t kTrailWidthSalt = 0xFEDC345Bu;
constexpr uint32_t kTrailColorOverLifetimeSalt = 0x591BC05Cu;
constexpr uint32_t kTrailColorOverTrailSalt = 0x6CF2AC20u;

class TrailModule : public ParticleSystemModule
{
public:
    explicit TrailModule(MemLabelId label);
    static const char* GetTypeString() { return "TrailModule"; }
    // Disabled, the defaults below, no reset request, the clock at 0.
    void Reset() override;

    // No version. After each field, in every kind: mode 0 or 1, ratio in [0, 1], the lifetime's
    // constants in [0, 1], distances and the shadow bias at least 0, texture mode 0..3, ribbon
    // count at least 1, the width's constants at least 0. A transfer that changes the mode or
    // the space asks the next Update to empty every trail.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Records points of particles [from, to) and expires old ones; dt seconds (0 for a new
    // batch) advances the trail clock first. Per-particle mode, enabled, with trail rings.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t from, size_t to,
                float dt);
    // Particle i's trail lifetime in seconds: the lifetime curve (a fraction of the particle's
    // life) at its age, times its largest size with sizeAffectsLifetime.
    float GetLifetime(const ParticleBuffer& particles, size_t i) const;
    // The sizes the trails read: the drawn sizes when the buffer keeps them, else the start sizes.
    static const ParticleStream3& GetSizes(const ParticleBuffer& particles);
    // Whether points are kept in world space while the system simulates in another.
    bool StoresWorldPoints(const ParticleSystemReadOnlyState& settings) const;
    // Whether the particle is kept past its death for the points it still holds.
    bool KeepsDeadParticle(const ParticleBuffer& particles, size_t i) const;

    float GetClock() const { return m_Clock; }
    bool IsResetRequested() const { return m_ResetRequested; }

    int32_t mode = kTrailModePerParticle;
    float ratio = 1.0f;
    MinMaxCurve lifetime;
    float minVertexDistance = 0.2f;
    int32_t textureMode = kTrailTextureStretch;
    int32_t ribbonCount = 1;
    float shadowBias = 0.5f;
    bool worldSpace = false;
    bool dieWithParticles = true;
    bool sizeAffectsWidth = true;
    bool sizeAffectsLifetime = false;
    bool inheritParticleColor = true;
    bool generateLightingData = false;
    bool splitSubEmitterRibbons = false;
    bool attachRibbonsToTransform = false;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;

private:
    bool m_ResetRequested = false;
    float m_Clock = 0.0f; // seconds: the sum of every step Update was given
};

extern template void TrailModule::Transfer(SafeBinaryRead&);
extern template void TrailModule::Transfer(BinaryStreamRead&);
extern template void TrailModule::Transfer(BinaryStreamWrite&);
extern template void TrailModule::Transfer(TypeTreeBuilder&);
extern template void TrailModule::Transfer(PPtrRemapper&);
