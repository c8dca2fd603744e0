/*
 * Tints particle colours by a gradient read at each particle's speed, in batches or for a single
 * particle. The batch path turns the range into a scale and offset once, picks a lookup for the
 * gradient's mode, and hands it to one shared loop over groups of four. The two modes that read
 * gradients at the speed bake them first. The single-particle path evaluates the gradient directly
 * and rounds by another rule, so its bytes can differ from the batch's. Both draw from the
 * particle's seed with one salt, so a random pick stays the same from call to call.
 */
#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSpeedRange.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <cmath>

// Named: the area builds in batches, where file-local names of several files meet.
namespace ColorBySpeedKernels
{
    using namespace math4;

    // A null gradient counts as blending, so callers can choose a kernel without a null check of
    // their own.
    bool IsFixed(const Gradient* gradient)
    {
        return gradient != nullptr && gradient->m_Mode != kGradientModeBlend;
    }

    // c e / 255 rounded, per channel.
    ColorRGBA32 Multiply(ColorRGBA32 c, ColorRGBA32 e)
    {
        // Adding x >> 8 before the last shift divides by 255 to the nearest integer: 255 x 128
        // gives x = 32768, then (32768 + 128) >> 8 = 128. With e = 255 the channel keeps its
        // value.
        const auto channel = [](uint8_t a, uint8_t b) {
            const uint32_t x = uint32_t(a) * b + 128u;
            return uint8_t((x + (x >> 8)) >> 8);
        };
        return ColorRGBA32(channel(c.r, e.r), channel(c.g, e.g), channel(c.b, e.b), channel(c.a, e.a));
    }

    // lookup(t[4], r[4], e[4]) gives the colours of a group at its curve times and randoms.
    template<class Lookup>
    void TintBySpeed(const ParticleBuffer& particles, ColorRGBA32* colors, const Vector2f& scaleOffset, Lookup&& lookup)
    {
        const size_t count = particles.GetParticleCount();
        // Four seeds are loaded even for a partial last group, so that column must be readable up
        // to the count raised to a multiple of 4.
        for (size_t i = 0; i < count; i += 4)
        {
            alignas(16) float t[4];
            alignas(16) float r[4];
            Store(t, SpeedToCurveTime4(particles, i, scaleOffset));
            Store(r, ParticleRandom01x4(particles.randomSeed.data() + i, kColorBySpeedSalt));
            ColorRGBA32 e[4];
            lookup(t, r, e);
            // Just the live lanes are written back: with 5 particles the second group changes
            // colors[4] and drops its other three results.
            for (size_t k = 0; k < 4 && i + k < count; ++k)
                colors[i + k] = Multiply(colors[i + k], e[k]);
        }
    }
}

ColorBySpeedModule::ColorBySpeedModule(MemLabelId label) : gradient(MakeModuleGradient(label))
{
    Reset();
}

void ColorBySpeedModule::Reset()
{
    enabled = false;
    gradient.Reset(kGradientModeGradient);
    range = Vector2f(0.0f, 1.0f);
}

template<class TransferFunction>
void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(gradient, "gradient");
    StoredSpeedRange stored{range};
    transfer.Transfer(stored, "range");
    // The clamp has to follow the transfer to act on the value just read: a stored (-2, 3) ends as
    // (0, 3).
    if constexpr (kTransferClampsFields<TransferFunction>)
        range = ClampSpeedRange(range);
}

void ColorBySpeedModule::UpdateColors(const ParticleBuffer& particles, ColorRGBA32* colors) const
{
    using namespace ColorBySpeedKernels;
    const Vector2f scaleOffset = RangeToScaleOffset(range);
    SampledGradient baked[2];
    // The mode is tested once, outside the particle loop, and each branch instantiates the loop
    // with its own lookup.
    if (gradient.minMaxState == kGradientModeGradient)
    {
        gradient.BakeGradients(baked);
        if (IsFixed(gradient.GetMaxGradient()))
            TintBySpeed(particles, colors, scaleOffset, [&](const float* t, const float*, ColorRGBA32* e) { LookupSampledGradientFixed4(baked[0], t, e); });
        else
            TintBySpeed(particles, colors, scaleOffset, [&](const float* t, const float*, ColorRGBA32* e) { LookupSampledGradientBlend4(baked[0], t, e); });
        return;
    }
    if (gradient.minMaxState == kGradientModeRandomBetweenGradients)
    {
        gradient.BakeGradients(baked);
        // Whether each gradient is fixed becomes a template argument, so the four combinations
        // below are separate loops with no such test per particle.
        auto two = [&]<bool MinFixed, bool MaxFixed>() {
            TintBySpeed(particles, colors, scaleOffset,
                        [&](const float* t, const float* r, ColorRGBA32* e) { EvaluateRandomBetweenOptimizedGradients4<MinFixed, MaxFixed>(baked, t, r, e); });
        };
        const bool minFixed = IsFixed(gradient.GetMinGradient()), maxFixed = IsFixed(gradient.GetMaxGradient());
        if (minFixed && maxFixed)
            two.template operator()<true, true>();
        else if (minFixed)
            two.template operator()<true, false>();
        else if (maxFixed)
            two.template operator()<false, true>();
        else
            two.template operator()<false, false>();
        return;
    }
    // One colour, a pick between two, or a random time on the gradient (speed plays no part).
    TintBySpeed(particles, colors, scaleOffset, [&](const float* t, const float* r, ColorRGBA32* e) {
        // All four lanes are evaluated, past the last particle too; TintBySpeed discards the
        // surplus.
        for (int k = 0; k < 4; ++k)
            e[k] = gradient.Evaluate(t[k], r[k]);
    });
}

void ColorBySpeedModule::ApplyToParticle(const ParticleRecord& particle, ColorRGBA32& color) const
{
    float sum = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        // The speed is the length of the summed velocities, not the sum of two lengths, so
        // opposite velocities cancel.
        const float v = particle.velocity[a] + particle.animatedVelocity[a];
        sum += v * v;
    }
    const Vector2f scaleOffset = RangeToScaleOffset(range);
    const float t = std::clamp(std::sqrt(sum) * scaleOffset.x + scaleOffset.y, 0.0f, 1.0f);
    // std::clamp lets NaN through because its comparisons are false, so NaN is caught here and
    // reads the gradient's start.
    const ColorRGBA32 e = gradient.Evaluate(std::isnan(t) ? 0.0f : t, ParticleRandom01(particle.randomSeed, kColorBySpeedSalt).value);
    // The + 1 lets e = 255 keep c without a division. The result is cut off, not rounded: c = 1
    // with e = 254 gives 0 here but 1 in Multiply.
    const auto channel = [](uint8_t c, uint8_t g) { return uint8_t((uint32_t(c) * (uint32_t(g) + 1u)) >> 8); };
    color = ColorRGBA32(channel(color.r, e.r), channel(color.g, e.g), channel(color.b, e.b), channel(color.a, e.a));
}

// These match the extern declarations in the header; the template's body is visible only here, so
// another transfer type needs a line in both places.
template void ColorBySpeedModule::Transfer(SafeBinaryRead&);
template void ColorBySpeedModule::Transfer(BinaryStreamRead&);
template void ColorBySpeedModule::Transfer(BinaryStreamWrite&);
template void ColorBySpeedModule::Transfer(TypeTreeBuilder&);
template void ColorBySpeedModule::Transfer(PPtrRemapper&);
