#pragma once
// Colour over lifetime: the particles' start colours, copied for drawing, multiplied per channel
// by a MinMaxGradient at each particle's normalised age; the stored colours never change.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include <cstdint>

class ParticleBuffer;
struct ParticleRecord;
struct ColorRGBA32;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

class ColorModule : public ParticleSystemModule
{
public:
    explicit ColorModule(MemLabelId label);
    static const char* GetTypeString() { return "ColorModule"; }
    void Reset() override;

    // No version.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // colors[i] (one per particle, room for the count raised to a multiple of 4, 16-byte
    // aligned) times the gradient at particle i's age, rounded: (x + (x >> 8)) >> 8 with
    // x = c g + 128. Any thread, on a buffer no one writes meanwhile.
    void Update(const ParticleBuffer& particles, ColorRGBA32* colors) const;
    // One particle's colour times the gradient at its age, by (c (g + 1)) >> 8; a start lifetime
    // of 0 samples the gradient's start.
    void EvaluateParticleColor(const ParticleRecord& particle, ColorRGBA32& color) const;

    MinMaxGradient gradient;
};

extern template void ColorModule::Transfer(SafeBinaryRead&);
extern template void ColorModule::Transfer(BinaryStreamRead&);
extern template void ColorModule::Transfer(BinaryStreamWrite&);
extern template void ColorModule::Transfer(TypeTreeBuilder&);
extern template void ColorModule::Transfer(PPtrRemapper&);
