#pragma once
// Size by speed: each particle's drawn size times a value over its speed mapped onto 0..1
// through a speed range (one value for every axis, or one per axis with "separateAxes"), never
// below 0; on the size over lifetime's result when that module ran, else on the start size.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Vector2.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleRecord;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

// Salt of the random pick between two constants or curves, one for all three axes.
constexpr uint32_t kSizeBySpeedRandomSalt = 0xF3857F6Fu;

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    explicit SizeBySpeedModule(MemLabelId label);
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    // The three values ramp from 0 at the range's first speed to 1 at its second; range (0, 1).
    void Reset() override;

    // No version; both range components are kept at 0 or above (NaN stays), a write storing the
    // value first; the curves' fast forms are rebuilt after each transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The size columns of the groups of four from first (a multiple of 4) up to end times
    // max(value, 0) at each particle's speed: in place when sizesWritten (the size module wrote
    // them in this pass), else from the start size; x alone without 3-D sizes.
    void Update(ParticleBuffer& particles, size_t first, size_t end, bool sizesWritten) const;
    // size (three axes, or x alone) times max(value, 0) at the particle's speed.
    void ScaleParticleSize(const ParticleRecord& particle, bool threeAxes, float size[3]) const;
    // The largest factor the module can give an axis (0 when none is above 0).
    float GetLargestFactor() const;

    MinMaxCurve curve;  // x, or every axis without separateAxes
    MinMaxCurve y;
    MinMaxCurve z;
    Vector2f range = Vector2f(0.0f, 1.0f);  // speeds at curve times 0 and 1
    bool separateAxes = false;
};

extern template void SizeBySpeedModule::Transfer(SafeBinaryRead&);
extern template void SizeBySpeedModule::Transfer(BinaryStreamRead&);
extern template void SizeBySpeedModule::Transfer(BinaryStreamWrite&);
extern template void SizeBySpeedModule::Transfer(TypeTreeBuilder&);
extern template void SizeBySpeedModule::Transfer(PPtrRemapper&);
