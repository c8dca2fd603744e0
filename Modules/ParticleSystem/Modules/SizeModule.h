#pragma once
// Size over lifetime: each particle's drawn size is its start size times a value over its
// normalised age (one value for every axis, or one per axis with "separateAxes"), never below 0.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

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
constexpr uint32_t kSizeRandomSalt = 0x8D2C8431u;

class SizeModule : public ParticleSystemModule
{
public:
    explicit SizeModule(MemLabelId label);
    static const char* GetTypeString() { return "SizeModule"; }
    // The three values ramp from 0 at birth to 1 at the end of life.
    void Reset() override;

    // No version and no limits; the curves' fast forms are rebuilt after each transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The size columns of the groups of four from first (a multiple of 4) up to end: the start
    // size times max(value, 0) at each particle's age; x alone without 3-D sizes.
    void Update(ParticleBuffer& particles, size_t first, size_t end) const;
    // size (three axes, or x alone) times max(value, 0) at the particle's age; a start lifetime
    // of 0 reads the value's start.
    void ScaleParticleSize(const ParticleRecord& particle, bool threeAxes, float size[3]) const;
    // The largest factor the module can give an axis (0 when none is above 0).
    float GetLargestFactor() const;

    MinMaxCurve curve;  // x, or every axis without separateAxes
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes = false;
};

extern template void SizeModule::Transfer(SafeBinaryRead&);
extern template void SizeModule::Transfer(BinaryStreamRead&);
extern template void SizeModule::Transfer(BinaryStreamWrite&);
extern template void SizeModule::Transfer(TypeTreeBuilder&);
extern template void SizeModule::Transfer(PPtrRemapper&);
