/*
 * Tints particle colours by a gradient over their age, in batches or for one particle. The batch
 * path gathers the columns, bakes the gradients where the mode reads them by age, and picks a
 * kernel by mode and by whether each gradient is fixed; the remaining modes share one general
 * kernel. The single-particle path works out the age from the record's lifetimes and uses a
 * truncating product in place of the batch's rounded one.
 */
#include "Modules/ParticleSystem/Modules/ColorModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

// Named: the area builds in batches, where file-local names of several files meet.
namespace ColorModuleKernels
{
    // A gradient that holds the next key's colour; a missing one bakes as the default blend.
    bool IsFixed(const Gradient* gradient)
    {
        return gradient != nullptr && gradient->m_Mode != kGradientModeBlend;
    }

    // The + 1 makes g = 255 keep c, and g = 0 gives 0. For c = g = 128, 128 x 129 = 16512, and the
    // shift leaves 64.
    uint8_t TintChannel(uint8_t c, uint8_t g)
    {
        return uint8_t((uint32_t(c) * (uint32_t(g) + 1u)) >> 8);
    }
}

ColorModule::ColorModule(MemLabelId label) : gradient(MakeModuleGradient(label))
{
    Reset();
}

void ColorModule::Reset()
{
    enabled = false;
    gradient.Reset(kGradientModeGradient);
}

template<class TransferFunction>
void ColorModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(gradient, "gradient");
}

void ColorModule::Update(const ParticleBuffer& particles, ColorRGBA32* colors) const
{
    using namespace ColorModuleKernels;
    const ParticleColorColumns columns{particles.agePercent.data(), particles.randomSeed.data(), colors, particles.GetParticleCount()};
    // Leaves before any gradient is baked, as an empty buffer has nothing to tint.
    if (columns.count == 0)
        return;
    SampledGradient baked[2];
    // In this mode just baked[0] is used; the mode with two gradients passes the whole array on.
    if (gradient.minMaxState == kGradientModeGradient)
    {
        gradient.BakeGradients(baked);
        if (IsFixed(gradient.GetMaxGradient()))
            ApplyOptimizedGradient<true>(columns, baked[0]);
        else
            ApplyOptimizedGradient<false>(columns, baked[0]);
    }
    else if (gradient.minMaxState == kGradientModeRandomBetweenGradients)
    {
        gradient.BakeGradients(baked);
        // The two gradients may differ in kind, so each is tested by itself and all four pairs
        // have a kernel.
        const bool minFixed = IsFixed(gradient.GetMinGradient()), maxFixed = IsFixed(gradient.GetMaxGradient());
        if (minFixed && maxFixed)
            ApplyRandomBetweenOptimizedGradients<true, true>(columns, baked);
        else if (minFixed)
            ApplyRandomBetweenOptimizedGradients<true, false>(columns, baked);
        else if (maxFixed)
            ApplyRandomBetweenOptimizedGradients<false, true>(columns, baked);
        else
            ApplyRandomBetweenOptimizedGradients<false, false>(columns, baked);
    }
    else
        ApplyMinMaxGradient(columns, gradient);
}

void ColorModule::EvaluateParticleColor(const ParticleRecord& particle, ColorRGBA32& color) const
{
    using namespace ColorModuleKernels;
    // The age is the share of life used up: a start of 4 with 1 remaining gives 0.75. The test for
    // 0 avoids 0 / 0, which would hand NaN to the gradient.
    const float t = particle.startLifetime == 0.0f ? 0.0f : (particle.startLifetime - particle.remainingLifetime) / particle.startLifetime;
    // Seed and salt fix the draw, so a particle keeps its random pick as it ages.
    const ColorRGBA32 g = gradient.Evaluate(t, ParticleRandom01(particle.randomSeed, kColorRandomSalt).value);
    color = ColorRGBA32(TintChannel(color.r, g.r), TintChannel(color.g, g.g), TintChannel(color.b, g.b), TintChannel(color.a, g.a));
}

// The header declares these extern, so each transfer type used elsewhere needs its instantiation
// here.
template void ColorModule::Transfer(SafeBinaryRead&);
template void ColorModule::Transfer(BinaryStreamRead&);
template void ColorModule::Transfer(BinaryStreamWrite&);
template void ColorModule::Transfer(TypeTreeBuilder&);
template void ColorModule::Transfer(PPtrRemapper&);
