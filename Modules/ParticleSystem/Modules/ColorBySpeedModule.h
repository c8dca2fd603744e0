#pragma once
// Colour by speed: the particles' colours, copied for drawing, multiplied per channel by a
// MinMaxGradient read at each particle's speed mapped onto 0..1 through a speed range; after
// the colour over lifetime, before any conversion to linear space. The stored colours stay.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class ParticleBuffer;
struct ParticleRecord;
struct ColorRGBA32;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

// Salt of the random pick between two colours or gradients and of the random colour.
constexpr uint32_t kColorBySpeedSalt = 0x40EB95E4u;

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    explicit ColorBySpeedModule(MemLabelId label);
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    void Reset() override;

    // No version; both range components are kept at 0 or above (NaN stays), a write storing the
    // value first.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // colors[i] (one per particle, room for the count raised to a multiple of 4) times the
    // gradient at particle i's speed, rounded: (x + (x >> 8)) >> 8 with x = c e + 128. Any
    // thread, on a buffer no one writes meanwhile.
    void UpdateColors(const ParticleBuffer& particles, ColorRGBA32* colors) const;
    // One particle's colour times the gradient at its speed, by (c (e + 1)) >> 8.
    void ApplyToParticle(const ParticleRecord& particle, ColorRGBA32& color) const;

    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);  // speeds at gradient times 0 and 1
};

extern template void ColorBySpeedModule::Transfer(SafeBinaryRead&);
extern template void ColorBySpeedModule::Transfer(BinaryStreamRead&);
extern template void ColorBySpeedModule::Transfer(BinaryStreamWrite&);
extern template void ColorBySpeedModule::Transfer(TypeTreeBuilder&);
extern template void ColorBySpeedModule::Transfer(PPtrRemapper&);
