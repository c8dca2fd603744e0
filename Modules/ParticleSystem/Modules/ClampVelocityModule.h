#pragma once
// Limit velocity over lifetime: a speed limit (per axis, local or world, or by magnitude) that
// pulls faster particles back by a dampen fraction per 1/30 s, and a drag that can grow with a
// particle's cross-section and the square of its speed. Only the velocity columns take the
// change; the animated velocity counts towards the speed but stays. "x", "y", "z" and
// "magnitude" keep the constant 1 they are constructed with; Reset leaves them.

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

// Salts of the limits' random values (the per-axis limits take draws 1 to 3) and the drag's.
constexpr uint32_t kClampVelocityLimitSalt = 0x13371337u;
constexpr uint32_t kClampVelocityDragSalt = 0xA6790296u;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    explicit ClampVelocityModule(MemLabelId label);
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    void Reset() override;

    // No version. The limits are kept at 0 or above, "dampen" in [0, 1], "drag" in
    // [0, 100000]; a write stores the value first and then limits it in memory.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // One step over the groups of four from first (a multiple of 4) up to end: particle i steps
    // steps[i - first] seconds, or step when steps is null.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t first, size_t end,
                const float* steps, float step) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    MinMaxCurve drag;
    bool inWorldSpace = false;
    bool separateAxis = false;
    bool multiplyDragByParticleSize = true;
    bool multiplyDragByParticleVelocity = true;
    float dampen = 0.0f;  // fraction of the excess speed removed per 1/30 s
};

extern template void ClampVelocityModule::Transfer(SafeBinaryRead&);
extern template void ClampVelocityModule::Transfer(BinaryStreamRead&);
extern template void ClampVelocityModule::Transfer(BinaryStreamWrite&);
extern template void ClampVelocityModule::Transfer(TypeTreeBuilder&);
extern template void ClampVelocityModule::Transfer(PPtrRemapper&);
