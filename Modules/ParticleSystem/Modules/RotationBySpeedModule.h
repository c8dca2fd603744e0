#pragma once
// Rotation by speed: an angular velocity over the particle's speed, mapped into 0..1 through a
// speed range, added every step (about z, or about x, y and z with "separateAxes"), turned
// backward for the particles whose direction draw is at or below the system's
// "randomizeRotationDirection".

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Vector2.h"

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
constexpr uint32_t kRotationBySpeedRandomSalt = 0xDEC4AEA1u;

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    explicit RotationBySpeedModule(MemLabelId label);
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    void Reset() override;

    // No version; both range components are kept at 0 or above (NaN stays), a write storing the
    // value first; the curves' fast forms are rebuilt after each transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The groups of four from first (a multiple of 4) up to end gain the value at their speed
    // (velocity plus animated velocity), in radians per second, times their direction; nothing
    // without the angular velocity columns.
    void Update(ParticleBuffer& particles, size_t first, size_t end, float flipThreshold) const;

    MinMaxCurve x;      // radians per second about x, with separateAxes
    MinMaxCurve y;      // about y, with separateAxes
    MinMaxCurve curve;  // about z
    Vector2f range = Vector2f(0.0f, 1.0f);  // speeds at curve times 0 and 1
    bool separateAxes = false;
};

extern template void RotationBySpeedModule::Transfer(SafeBinaryRead&);
extern template void RotationBySpeedModule::Transfer(BinaryStreamRead&);
extern template void RotationBySpeedModule::Transfer(BinaryStreamWrite&);
extern template void RotationBySpeedModule::Transfer(TypeTreeBuilder&);
extern template void RotationBySpeedModule::Transfer(PPtrRemapper&);
