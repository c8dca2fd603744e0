/*
 * Multiplies particle colours in place by a colour worked out for each particle, four particles
 * per step, and offers the same sampled lookups for four loose times. The apply functions give
 * MultiplyGroups a callback that yields four packed colours per group, taken from a sampled
 * gradient at the particle's age, from a random blend of two such gradients, or from a
 * MinMaxGradient. Packed channels are widened to 16 bits for the arithmetic, so results follow the
 * integer rounding in Blend16 and Multiply16.
 */
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <algorithm>
#include <cstring>

namespace
{
    using namespace math4;

    // A negative count reads as 0 and one above 16 as 16, which bounds every index in Lookup4.
    int UsedEntries(const SampledGradient& gradient)
    {
        return std::min(std::max(gradient.count, 0), 16);
    }

    int4 SplatColor(ColorRGBA32 c)
    {
        uint32_t word;
        std::memcpy(&word, &c, 4);
        return SplatInt(int32_t(word));
    }

    int4 LoadColors(const ColorRGBA32* colors)
    {
        return LoadInt(reinterpret_cast<const uint32_t*>(colors));
    }

    void StoreColors(ColorRGBA32* colors, int4 packed)
    {
        StoreInt(reinterpret_cast<uint32_t*>(colors), packed);
    }

    // Eight 16-bit channels (two colours) at a time; only the low 16 bits of a weight matter, as
    // in the wrapping 16-bit rule.
    int4 Blend16(int4 c0, int4 c1, int4 w)
    {
        // A falling channel relies on wrap-around: c0 200, c1 100, w 128 gives -12800 + 128, which
        // is 52864 in 16 bits, and 206 after the shift.
        const int4 scaled = ShiftRight16(Add16(Mul16(w, Sub16(c1, c0)), SplatInt(0x00800080)), 8);
        // 200 + 206 = 406, and the mask brings it back to 150; without it the carry would reach
        // Narrow16.
        return Add16(c0, scaled) & SplatInt(0x00FF00FF);
    }

    // Four packed colours blended by one weight per colour.
    int4 Blend4(int4 c0, int4 c1, int4 w)
    {
        const int4 low = w & SplatInt(0xFFFF);
        // Copies the weight into both halves of its lane, and the interleaves double that, so all
        // four channels of a colour share one weight.
        const int4 pairs = low | ShiftLeft(low, 16);
        const int4 first = InterleaveLow(pairs, pairs);
        const int4 second = InterleaveHigh(pairs, pairs);
        return Narrow16(Blend16(WidenLow8(c0), WidenLow8(c1), first), Blend16(WidenHigh8(c0), WidenHigh8(c1), second));
    }

    // Rounded c * g / 255 without a division: 200 * 128 + 128 = 25728, plus its own high byte 100,
    // shifted by 8, gives 100. A g of 255 returns c unchanged, so white is neutral.
    int4 Multiply16(int4 c, int4 g)
    {
        const int4 x = Add16(Mul16(c, g), SplatInt(0x00800080));
        return ShiftRight16(Add16(x, ShiftRight16(x, 8)), 8);
    }

    int4 Multiply4(int4 c, int4 g)
    {
        return Narrow16(Multiply16(WidenLow8(c), WidenLow8(g)), Multiply16(WidenHigh8(c), WidenHigh8(g)));
    }

    // Truncates, so 0.5 gives 127 and 255 needs a random of 1.
    int4 Weights(float4 random)
    {
        return TruncateToInt(random * Splat(255.0f));
    }

    // The group's search starts at the first entry any time reaches; every lane takes each entry
    // until an entry lies past its time (NaN times never finish and keep the last entry).
    template<bool Fixed>
    int4 Lookup4(const SampledGradient& gradient, float4 t)
    {
        // All bits set is opaque white, so a gradient with too few entries leaves the particle
        // colours as they were.
        int4 out = SplatInt(-1);
        const int count = UsedEntries(gradient);
        // Blending needs a previous entry, so it starts at 1 and requires two entries; fixed mode
        // can use a single one.
        const int first = Fixed ? 0 : 1;
        if (count < first + 1)
            return out;
        int s = first;
        while (s < count && MoveMask(CompareLessEqual(t, Splat(gradient.times[s]))) == 0)
            ++s;
        int4 pending = SplatInt(-1);
        for (int j = s; j < count && MoveMask(AsFloat(pending)) != 0; ++j)
        {
            int4 value;
            if constexpr (Fixed)
                value = SplatColor(gradient.colors[j]);
            else
            {
                // With times 0.25 and 0.75 and an invDeltas of 2, t = 0.5 gives 0.25 * 2 * 255 =
                // 127.5, weight 127. Times before the first entry clamp to weight 0.
                const float4 along = Min(Max(t - Splat(gradient.times[j - 1]), Splat(0.0f)), Splat(1.0f)) * Splat(gradient.invDeltas[j]) * Splat(255.0f);
                value = Blend4(SplatColor(gradient.colors[j - 1]), SplatColor(gradient.colors[j]), TruncateToInt(along));
            }
            // Must come before pending is updated, because a lane still needs the value of the
            // entry that finishes it.
            out = Select(pending, value, out);
            // Inverting the greater-than test, instead of testing less-or-equal, is what keeps NaN
            // lanes pending. A time equal to the entry also stays pending, so in fixed mode it
            // moves on to the next colour.
            pending = pending & (AsInt(CompareGreater(Splat(gradient.times[j]), t)) ^ SplatInt(-1));
        }
        return out;
    }

    // Index 1 holds the minimum and index 0 the maximum: random 0 yields two[1], and larger values
    // move towards two[0]. Each flag must follow its own gradient.
    template<bool MinFixed, bool MaxFixed>
    int4 RandomBetween4(const SampledGradient two[2], float4 t, float4 random)
    {
        return Blend4(Lookup4<MinFixed>(two[1], t), Lookup4<MaxFixed>(two[0], t), Weights(random));
    }

    // g for each group of four, then the multiply into the colours.
    template<class Gradient4>
    void MultiplyGroups(const ParticleColorColumns& columns, Gradient4 gradientOf)
    {
        // Whole groups are read and written even when count is not a multiple of four: a count of
        // 5 touches entries 0 to 7, so the columns need room up to the next multiple.
        for (size_t i = 0; i < columns.count; i += 4)
            StoreColors(columns.colors + i, Multiply4(LoadColors(columns.colors + i), gradientOf(i)));
    }

    // Turns a percentage into the gradient's time scale, so 50 becomes 0.5.
    float4 Times4(const ParticleColorColumns& columns, size_t i)
    {
        return Load(columns.agingPercent + i) * Splat(0.01f);
    }

    float4 Randoms4(const ParticleColorColumns& columns, size_t i)
    {
        return ParticleRandom01x4(columns.randomSeed + i, kColorRandomSalt);
    }

    // As the scalar packing: clamp to [0, 1] (NaN to 0), times 255, plus 0.5, truncated.
    int4 PackChannel(float4 v)
    {
        return TruncateToInt(Min(Max(v, Splat(0.0f)), Splat(1.0f)) * Splat(255.0f) + Splat(0.5f));
    }

    void StoreLookup(int4 packed, ColorRGBA32 out[4])
    {
        // The caller's array has no declared alignment, so the store goes to an aligned buffer
        // first.
        alignas(16) uint32_t words[4];
        StoreInt(words, packed);
        std::memcpy(out, words, 16);
    }
}

void LookupSampledGradientBlend4(const SampledGradient& gradient, const float t[4], ColorRGBA32 out[4])
{
    StoreLookup(Lookup4<false>(gradient, LoadUnaligned(t)), out);
}

void LookupSampledGradientFixed4(const SampledGradient& gradient, const float t[4], ColorRGBA32 out[4])
{
    StoreLookup(Lookup4<true>(gradient, LoadUnaligned(t)), out);
}

template<bool MinFixed, bool MaxFixed>
void EvaluateRandomBetweenOptimizedGradients4(const SampledGradient two[2], const float t[4], const float random[4], ColorRGBA32 out[4])
{
    StoreLookup(RandomBetween4<MinFixed, MaxFixed>(two, LoadUnaligned(t), LoadUnaligned(random)), out);
}

// The template bodies live in this source file, so other files can link only to the combinations
// instantiated here.
template void EvaluateRandomBetweenOptimizedGradients4<false, false>(const SampledGradient[2], const float[4], const float[4], ColorRGBA32[4]);
template void EvaluateRandomBetweenOptimizedGradients4<false, true>(const SampledGradient[2], const float[4], const float[4], ColorRGBA32[4]);
template void EvaluateRandomBetweenOptimizedGradients4<true, false>(const SampledGradient[2], const float[4], const float[4], ColorRGBA32[4]);
template void EvaluateRandomBetweenOptimizedGradients4<true, true>(const SampledGradient[2], const float[4], const float[4], ColorRGBA32[4]);

template<bool Fixed>
void ApplyOptimizedGradient(const ParticleColorColumns& columns, const SampledGradient& gradient)
{
    MultiplyGroups(columns, [&](size_t i) { return Lookup4<Fixed>(gradient, Times4(columns, i)); });
}

template void ApplyOptimizedGradient<false>(const ParticleColorColumns&, const SampledGradient&);
template void ApplyOptimizedGradient<true>(const ParticleColorColumns&, const SampledGradient&);

template<bool MinFixed, bool MaxFixed>
void ApplyRandomBetweenOptimizedGradients(const ParticleColorColumns& columns, const SampledGradient two[2])
{
    MultiplyGroups(columns, [&](size_t i) { return RandomBetween4<MinFixed, MaxFixed>(two, Times4(columns, i), Randoms4(columns, i)); });
}

template void ApplyRandomBetweenOptimizedGradients<false, false>(const ParticleColorColumns&, const SampledGradient[2]);
template void ApplyRandomBetweenOptimizedGradients<false, true>(const ParticleColorColumns&, const SampledGradient[2]);
template void ApplyRandomBetweenOptimizedGradients<true, false>(const ParticleColorColumns&, const SampledGradient[2]);
template void ApplyRandomBetweenOptimizedGradients<true, true>(const ParticleColorColumns&, const SampledGradient[2]);

// Age plays no part in this function: the colour is constant or depends on the particle's random
// value alone.
void ApplyMinMaxGradient(const ParticleColorColumns& columns, const MinMaxGradient& gradient)
{
    if (gradient.minMaxState == kGradientModeColor)
    {
        const int4 color = SplatColor(ToColorRGBA32(gradient.maxColor));
        MultiplyGroups(columns, [&](size_t) { return color; });
        return;
    }
    if (gradient.minMaxState == kGradientModeRandomBetweenColors)
    {
        const ColorRGBAf lo = gradient.minColor;
        const ColorRGBAf hi = gradient.maxColor;
        // Interpolates in float and clamps afterwards, so ends above 1 still count: 0.5 to 2.5 at
        // r = 0.25 reaches 1.0 and packs to 255.
        const auto channel = [](float4 r, float a, float b) { return PackChannel(Splat(a) + r * (Splat(b) - Splat(a))); };
        MultiplyGroups(columns, [&](size_t i) {
            // One random value serves all four channels, which keeps the result on the straight
            // line between the two colours.
            const float4 r = Randoms4(columns, i);
            return channel(r, lo.r, hi.r) | ShiftLeft(channel(r, lo.g, hi.g), 8) | ShiftLeft(channel(r, lo.b, hi.b), 16) | ShiftLeft(channel(r, lo.a, hi.a), 24);
        });
        return;
    }
    // Every remaining state samples the maximum gradient, with a default-constructed one standing
    // in when the pointer is null.
    const Gradient fallback;
    const Gradient& max = gradient.GetMaxGradient() != nullptr ? *gradient.GetMaxGradient() : fallback;
    MultiplyGroups(columns, [&](size_t i) {
        alignas(16) float random[4];
        Store(random, Randoms4(columns, i));
        alignas(16) ColorRGBA32 g[4];
        // The random value takes the place of time, so each particle gets one point of the
        // gradient.
        max.Evaluate4Packed(random, g);
        return LoadColors(g);
    });
}
