#pragma once
// Custom data: two per-particle streams of four floats each that the renderer's custom-data
// vertex streams carry. A stream is off, a vector of one to four components each its own value
// over the particle's age (with a random value of its own), or a colour from a gradient value.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

enum CustomDataMode : int32_t
{
    kCustomDataOff = 0,
    kCustomDataVector = 1,
    kCustomDataColor = 2
};

constexpr int kCustomDataStreamCount = 2;
constexpr int kCustomDataComponentCount = 4;

class CustomDataModule : public ParticleSystemModule
{
public:
    explicit CustomDataModule(MemLabelId label);
    static const char* GetTypeString() { return "CustomDataModule"; }
    // Both streams off with four components, constants 0, white colours.
    void Reset() override;

    // No version. Every kind keeps the modes in 0..2 and the component counts in 1..4.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The streams the buffer keeps: those not off while the module is on.
    bool UsesStream(int stream) const { return enabled && mode[stream] != kCustomDataOff; }
    // Vector streams over [first, end), colour streams over the whole buffer (their values
    // depend only on each particle's age and seed). Any thread, on a buffer no one else writes.
    void Update(ParticleBuffer& particles, size_t first, size_t end) const;

    int32_t mode[kCustomDataStreamCount];
    int32_t vectorComponentCount[kCustomDataStreamCount];
    MinMaxCurve vector[kCustomDataStreamCount][kCustomDataComponentCount];
    MinMaxGradient color[kCustomDataStreamCount];

private:
    void ClampFields();
};

extern template void CustomDataModule::Transfer(SafeBinaryRead&);
extern template void CustomDataModule::Transfer(BinaryStreamRead&);
extern template void CustomDataModule::Transfer(BinaryStreamWrite&);
extern template void CustomDataModule::Transfer(TypeTreeBuilder&);
extern template void CustomDataModule::Transfer(PPtrRemapper&);
