#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <algorithm>

namespace
{
    const ColorRGBA32 kWhite(255, 255, 255, 255);

    // As cvttps2dq: out of range and NaN give INT32_MIN.
    int32_t Truncate(float f)
    {
        return (f >= -2147483648.0f && f < 2147483648.0f) ? int32_t(f) : INT32_MIN;
    }

    // As maxps then minps: a NaN clamps to the lower bound.
    float ClampUnit(float f)
    {
        const float low = f > 0.0f ? f : 0.0f;
        return low < 1.0f ? low : 1.0f;
    }

    bool AllFinished(const bool finished[4])
    {
        return finished[0] && finished[1] && finished[2] && finished[3];
    }

    int UsedEntries(const SampledGradient& gradient)
    {
        return std::min(std::max(gradient.count, 0), 16);
    }

    void Lookup4(const SampledGradient& gradient, bool fixed, const float t[4], ColorRGBA32 out[4])
    {
        for (int k = 0; k < 4; ++k)
            out[k] = kWhite;
        const int count = UsedEntries(gradient);
        const int first = fixed ? 0 : 1;
        if (count < first + 1)
            return;
        int s = first;
        while (s < count && !(t[0] <= gradient.times[s] || t[1] <= gradient.times[s] || t[2] <= gradient.times[s] || t[3] <= gradient.times[s]))
            ++s;
        if (s == count)
            return;
        bool finished[4] = {false, false, false, false};
        for (int j = s; j < count && !AllFinished(finished); ++j)
        {
            for (int k = 0; k < 4; ++k)
            {
                if (finished[k])
                    continue;
                if (fixed)
                    out[k] = gradient.colors[j];
                else
                {
                    const float along = ClampUnit(t[k] - gradient.times[j - 1]) * gradient.invDeltas[j] * 255.0f;
                    out[k] = BlendColor32(gradient.colors[j - 1], gradient.colors[j], uint32_t(Truncate(along)));
                }
                finished[k] = gradient.times[j] > t[k];
            }
        }
    }

    uint32_t Weight(float random)
    {
        return uint32_t(Truncate(random * 255.0f));
    }

    // g for each group of four, then the multiply into the colours.
    template<class Gradient4>
    void MultiplyGroups(const ParticleColorColumns& columns, Gradient4 gradientOf)
    {
        for (size_t i = 0; i < columns.count; i += 4)
        {
            ColorRGBA32 g[4];
            gradientOf(i, g);
            for (int k = 0; k < 4; ++k)
                columns.colors[i + k] = MultiplyColor32(columns.colors[i + k], g[k]);
        }
    }

    void Times4(const ParticleColorColumns& columns, size_t i, float t[4])
    {
        for (int k = 0; k < 4; ++k)
            t[k] = columns.agingPercent[i + k] * 0.01f;
    }

    void Randoms4(const ParticleColorColumns& columns, size_t i, float random[4])
    {
        for (int k = 0; k < 4; ++k)
            random[k] = ParticleRandom01(columns.randomSeed[i + k], kColorRandomSalt).value;
    }
}

void LookupSampledGradientBlend4(const SampledGradient& gradient, const float t[4], ColorRGBA32 out[4])
{
    Lookup4(gradient, false, t, out);
}

void LookupSampledGradientFixed4(const SampledGradient& gradient, const float t[4], ColorRGBA32 out[4])
{
    Lookup4(gradient, true, t, out);
}

template<bool MinFixed, bool MaxFixed>
void EvaluateRandomBetweenOptimizedGradients4(const SampledGradient two[2], const float t[4], const float random[4], ColorRGBA32 out[4])
{
    ColorRGBA32 hi[4];
    ColorRGBA32 lo[4];
    Lookup4(two[0], MaxFixed, t, hi);
    Lookup4(two[1], MinFixed, t, lo);
    for (int k = 0; k < 4; ++k)
        out[k] = BlendColor32(lo[k], hi[k], Weight(random[k]));
}

template void EvaluateRandomBetweenOptimizedGradients4<false, false>(const SampledGradient[2], const float[4], const float[4], ColorRGBA32[4]);
template void EvaluateRandomBetweenOptimizedGradients4<false, true>(const SampledGradient[2], const float[4], const float[4], ColorRGBA32[4]);
template void EvaluateRandomBetweenOptimizedGradients4<true, false>(const SampledGradient[2], const float[4], const float[4], ColorRGBA32[4]);
template void EvaluateRandomBetweenOptimizedGradients4<true, true>(const SampledGradient[2], const float[4], const float[4], ColorRGBA32[4]);

ColorRGBA32 MultiplyColor32(ColorRGBA32 c, ColorRGBA32 g)
{
    const auto channel = [](uint8_t a, uint8_t b) {
        const uint32_t x = uint32_t(a) * uint32_t(b) + 128u;
        return uint8_t((x + (x >> 8)) >> 8);
    };
    return ColorRGBA32(channel(c.r, g.r), channel(c.g, g.g), channel(c.b, g.b), channel(c.a, g.a));
}

template<bool Fixed>
void ApplyOptimizedGradient(const ParticleColorColumns& columns, const SampledGradient& gradient)
{
    MultiplyGroups(columns, [&](size_t i, ColorRGBA32 g[4]) {
        float t[4];
        Times4(columns, i, t);
        Lookup4(gradient, Fixed, t, g);
    });
}

template void ApplyOptimizedGradient<false>(const ParticleColorColumns&, const SampledGradient&);
template void ApplyOptimizedGradient<true>(const ParticleColorColumns&, const SampledGradient&);

template<bool MinFixed, bool MaxFixed>
void ApplyRandomBetweenOptimizedGradients(const ParticleColorColumns& columns, const SampledGradient two[2])
{
    MultiplyGroups(columns, [&](size_t i, ColorRGBA32 g[4]) {
        float t[4];
        float random[4];
        Times4(columns, i, t);
        Randoms4(columns, i, random);
        EvaluateRandomBetweenOptimizedGradients4<MinFixed, MaxFixed>(two, t, random, g);
    });
}

template void ApplyRandomBetweenOptimizedGradients<false, false>(const ParticleColorColumns&, const SampledGradient[2]);
template void ApplyRandomBetweenOptimizedGradients<false, true>(const ParticleColorColumns&, const SampledGradient[2]);
template void ApplyRandomBetweenOptimizedGradients<true, false>(const ParticleColorColumns&, const SampledGradient[2]);
template void ApplyRandomBetweenOptimizedGradients<true, true>(const ParticleColorColumns&, const SampledGradient[2]);

void ApplyMinMaxGradient(const ParticleColorColumns& columns, const MinMaxGradient& gradient)
{
    if (gradient.minMaxState == kGradientModeColor)
    {
        const ColorRGBA32 color = ToColorRGBA32(gradient.maxColor);
        MultiplyGroups(columns, [&](size_t, ColorRGBA32 g[4]) { std::fill(g, g + 4, color); });
        return;
    }
    if (gradient.minMaxState == kGradientModeRandomBetweenColors)
    {
        const ColorRGBAf lo = gradient.minColor;
        const ColorRGBAf hi = gradient.maxColor;
        MultiplyGroups(columns, [&](size_t i, ColorRGBA32 g[4]) {
            float random[4];
            Randoms4(columns, i, random);
            for (int k = 0; k < 4; ++k)
            {
                const float r = random[k];
                g[k] = ToColorRGBA32(ColorRGBAf(lo.r + r * (hi.r - lo.r), lo.g + r * (hi.g - lo.g), lo.b + r * (hi.b - lo.b), lo.a + r * (hi.a - lo.a)));
            }
        });
        return;
    }
    const Gradient fallback;
    const Gradient& max = gradient.GetMaxGradient() != nullptr ? *gradient.GetMaxGradient() : fallback;
    MultiplyGroups(columns, [&](size_t i, ColorRGBA32 g[4]) {
        float random[4];
        Randoms4(columns, i, random);
        max.Evaluate4Packed(random, g);
    });
}
