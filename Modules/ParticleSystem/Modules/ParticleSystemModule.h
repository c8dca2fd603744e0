#pragma once
// The base of every particle settings record and of the 22 modules. A module is constructed with
// its system's memory label, gives its curves and gradients that label (constant 1 and constant
// white until its Reset), and then calls its own Reset for the defaults. A disabled module keeps
// its settings; the system skips its update and its optional particle streams. Main thread.

#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"

#include <type_traits>

class PPtrRemapper;

// The transfer kinds after which a module keeps its fields in their ranges: the reads, the
// writes (which store the value first) and the reference remap. The type tree leaves them.
template<class TransferFunction>
inline constexpr bool kTransferClampsFields =
    TransferFunction::kIsReading || TransferFunction::kIsWriting || std::is_same_v<TransferFunction, PPtrRemapper>;

class IParticleSystemProperties
{
public:
    virtual ~IParticleSystemProperties() = default;
    // Every setting of the record to its default; run-time caches and random states stay.
    virtual void Reset() = 0;
};

class ParticleSystemModule : public IParticleSystemProperties
{
public:
    // The stored form every module starts with; the modules' own fields follow in their types.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled = false;
};

// A curve of the common shape: the label, constant 1.
inline MinMaxCurve MakeModuleCurve(MemLabelId label)
{
    MinMaxCurve curve(label);
    curve.Reset(kModeScalar, 1.0f);
    return curve;
}

// A gradient of the common shape: the label, constant white.
inline MinMaxGradient MakeModuleGradient(MemLabelId label)
{
    MinMaxGradient gradient(label);
    gradient.Reset(kGradientModeColor);
    return gradient;
}
