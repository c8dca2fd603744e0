#pragma once
// Rotation over lifetime: an angular velocity over the particle's normalised age added every
// step (about z, or about x, y and z with "separateAxes"), turned backward for the particles
// whose direction draw is at or below the system's "randomizeRotationDirection"; and, for
// particles placed at an age they already reached, the angle turned since birth in closed form.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

// Salt of the random pick between two constants or curves; the direction draws with the
// initial module's kRotationDirectionSalt.
constexpr uint32_t kRotationRandomSalt = 0x6AED452Eu;

class RotationModule : public ParticleSystemModule
{
public:
    explicit RotationModule(MemLabelId label);
    static const char* GetTypeString() { return "RotationModule"; }
    void Reset() override;

    // No version and no limits; the curves' fast forms are rebuilt after each transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The groups of four from first (a multiple of 4) up to end gain the value at their age, in
    // radians per second, times their direction; nothing without the angular velocity columns.
    // flipThreshold: the system's "randomizeRotationDirection".
    void Update(ParticleBuffer& particles, float flipThreshold, size_t first, size_t end) const;
    // Every particle's rotation gains the angle turned from birth to its age, in the direction
    // the update would turn it. The curves in use must have polynomial forms.
    void AddIntegratedRotation(ParticleBuffer& particles, float flipThreshold) const;

    MinMaxCurve x;      // radians per second about x, with separateAxes
    MinMaxCurve y;      // about y, with separateAxes
    MinMaxCurve curve;  // about z
    bool separateAxes = false;
};

extern template void RotationModule::Transfer(SafeBinaryRead&);
extern template void RotationModule::Transfer(BinaryStreamRead&);
extern template void RotationModule::Transfer(BinaryStreamWrite&);
extern template void RotationModule::Transfer(TypeTreeBuilder&);
extern template void RotationModule::Transfer(PPtrRemapper&);
