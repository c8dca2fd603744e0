/*
 * Fills the particles' custom data columns, one Vector4f per particle and stream, from curves or
 * from a gradient. Update goes through the streams, skips those whose column the buffer does not
 * have, and follows the stream's mode: vector mode evaluates one curve per component, colour mode
 * stores the four channels as floats, and off leaves the column alone. Both kernels work in groups
 * of four at the particle's age, and their random draws come from the particle's seed with a salt
 * for each curve or gradient.
 */
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>

// Named: the area builds in batches, where file-local names of several files meet.
namespace CustomDataKernels
{
    using namespace math4;

    // Every stream and component draws with a salt of its own.
    constexpr uint32_t kVectorSalt = 1940387771u;
    // Vector salts count up from kVectorSalt, to + 7 for the last component of the second stream,
    // while colour salts count down from here. The two sets start next to each other and cannot
    // meet.
    constexpr uint32_t kColorSalt = 1940387770u;

    // These are the names of the stored fields, indexed by stream and then component; a changed
    // name no longer matches data already stored.
    const char* const kModeNames[kCustomDataStreamCount] = {"mode0", "mode1"};
    const char* const kCountNames[kCustomDataStreamCount] = {"vectorComponentCount0", "vectorComponentCount1"};
    const char* const kColorNames[kCustomDataStreamCount] = {"color0", "color1"};
    const char* const kVectorNames[kCustomDataStreamCount][kCustomDataComponentCount] = {
        {"vector0_0", "vector0_1", "vector0_2", "vector0_3"}, {"vector1_0", "vector1_1", "vector1_2", "vector1_3"}};

    // Component c of every particle of [first, end) (groups of four) from its value.
    template<CurveEvaluationKind Kind>
    void WriteComponent(const MinMaxCurve& value, uint32_t salt, ParticleBuffer& particles, dynamic_array<Vector4f>& column, int c, size_t first,
                        size_t end)
    {
        // One set of caches serves the whole call, which is for a single curve, so nothing cached
        // for another curve can reach it.
        CurveEvaluationCaches caches;
        for (size_t i = first; i < end; i += 4)
        {
            // Ages are stored in percent, so 50 becomes curve time 0.5. The load is unaligned
            // because first need not be a multiple of 4, and it takes four values even when fewer
            // remain before end.
            const float4 t = LoadUnaligned(particles.agePercent.data() + i) * Splat(0.01f);
            alignas(16) uint32_t seeds[4] = {}; // filled below: GCC 12 does not see the copy fill it
            std::copy(particles.randomSeed.data() + i, particles.randomSeed.data() + i + 4, seeds);
            // Constant and fast curve kinds have nothing random to resolve, so the draw is
            // skipped; Kind is a template argument, so this is settled at compile time.
            const float4 r = Kind == kCurveKindConstant || Kind == kCurveKindFastCurve ? Splat(0.0f) : ParticleRandom01x4(seeds, salt);
            alignas(16) float out[4];
            Store(out, EvaluateCurve4<Kind>(value, t, r, caches));
            // Lanes at or past end are dropped: first = 3 and end = 6 write particles 3, 4 and 5.
            // The write steps c floats on from x, so c must stay within 0 to 3.
            for (size_t k = 0; k < 4 && i + k < end; ++k)
                (&column[i + k].x)[c] = out[k];
        }
    }

    void Evaluate4(const Gradient& gradient, const float t[4], ColorRGBAf out[4])
    {
        if (gradient.m_Mode == kGradientModeBlend)
            gradient.EvaluateBlend4(t, out);
        else
            gradient.EvaluateFixed4(t, out);
    }

    // r = 0 gives a, r = 1 gives b, and r is not clamped; channels stay floats, with no rounding
    // to bytes.
    ColorRGBAf Lerp(const ColorRGBAf& a, const ColorRGBAf& b, float r)
    {
        return ColorRGBAf(a.r + r * (b.r - a.r), a.g + r * (b.g - a.g), a.b + r * (b.b - a.b), a.a + r * (b.a - a.a));
    }

    // Every particle's colour from the value, as four floats.
    void WriteColors(const MinMaxGradient& value, uint32_t salt, const ParticleBuffer& particles, dynamic_array<Vector4f>& column)
    {
        const size_t n = particles.GetParticleCount();
        const Gradient* maxGradient = value.GetMaxGradient();
        const Gradient* minGradient = value.GetMinGradient();
        for (size_t i = 0; i < n; i += 4)
        {
            // Zeros fill the lanes that have no particle, since the evaluators below take all
            // four.
            float t[4] = {}, r[4] = {};
            // The last group may be short: with 6 particles the second one has 2 live lanes. Ages
            // and seeds are read for those alone.
            const size_t live = std::min<size_t>(4, n - i);
            for (size_t k = 0; k < live; ++k)
            {
                t[k] = particles.agePercent[i + k] * 0.01f;
                r[k] = ParticleRandom01(particles.randomSeed[i + k], salt).value;
            }
            ColorRGBAf out[4], low[4];
            switch (value.minMaxState)
            {
                case kGradientModeColor: std::fill(out, out + 4, value.maxColor); break;
                case kGradientModeGradient: Evaluate4(*maxGradient, t, out); break;
                case kGradientModeRandomBetweenColors:
                    for (int k = 0; k < 4; ++k)
                        out[k] = Lerp(value.minColor, value.maxColor, r[k]);
                    break;
                case kGradientModeRandomBetweenGradients:
                    Evaluate4(*minGradient, t, low);
                    Evaluate4(*maxGradient, t, out);
                    for (int k = 0; k < 4; ++k)
                        out[k] = Lerp(low[k], out[k], r[k]);
                    break;
                // The remaining mode uses the random draw as the gradient time, so a particle's
                // colour does not change with age.
                default: maxGradient->Evaluate4(r, out); break;
            }
            // The output holds four colours whatever the group's size; just the live ones have a
            // place in the column.
            for (size_t k = 0; k < live; ++k)
                column[i + k] = Vector4f(out[k].r, out[k].g, out[k].b, out[k].a);
        }
    }
}

// Every curve and gradient needs the label when it is built, so the arrays are spelled out element
// by element; Reset then sets their modes and values.
CustomDataModule::CustomDataModule(MemLabelId label)
    : vector{{MakeModuleCurve(label), MakeModuleCurve(label), MakeModuleCurve(label), MakeModuleCurve(label)},
             {MakeModuleCurve(label), MakeModuleCurve(label), MakeModuleCurve(label), MakeModuleCurve(label)}}
    , color{MakeModuleGradient(label), MakeModuleGradient(label)}
{
    Reset();
}

// After a reset both streams are off, yet keep the full component count, so switching one to
// vector mode writes all its components, each at 0 until edited.
void CustomDataModule::Reset()
{
    enabled = false;
    for (int s = 0; s < kCustomDataStreamCount; ++s)
    {
        mode[s] = kCustomDataOff;
        vectorComponentCount[s] = kCustomDataComponentCount;
        color[s].Reset(kGradientModeColor);
        for (MinMaxCurve& component : vector[s])
            component.Reset(kModeScalar, 0.0f);
    }
}

// Brings values from outside back into range: a count of 0 becomes 1 and one of 9 becomes 4.
// Update relies on this, as the count bounds its index into the curves.
void CustomDataModule::ClampFields()
{
    for (int s = 0; s < kCustomDataStreamCount; ++s)
    {
        mode[s] = std::clamp(mode[s], int32_t(kCustomDataOff), int32_t(kCustomDataColor));
        vectorComponentCount[s] = std::clamp(vectorComponentCount[s], 1, kCustomDataComponentCount);
    }
}

template<class TransferFunction>
void CustomDataModule::Transfer(TransferFunction& transfer)
{
    using namespace CustomDataKernels;
    constexpr bool kClamp = kTransferClampsFields<TransferFunction>;
    ParticleSystemModule::Transfer(transfer);
    for (int s = 0; s < kCustomDataStreamCount; ++s)
    {
        transfer.Transfer(mode[s], kModeNames[s]);
        transfer.Transfer(vectorComponentCount[s], kCountNames[s]);
        // Runs once per stream and clamps both each time. A second pass changes nothing, and the
        // last one comes after the second stream's fields have been transferred.
        if constexpr (kClamp)
            ClampFields();
        transfer.Transfer(color[s], kColorNames[s]);
        for (int c = 0; c < kCustomDataComponentCount; ++c)
            TransferMinMaxCurveField(vector[s][c], kVectorNames[s][c], transfer);
    }
}

void CustomDataModule::Update(ParticleBuffer& particles, size_t first, size_t end) const
{
    using namespace CustomDataKernels;
    for (int s = 0; s < kCustomDataStreamCount; ++s)
    {
        // Without the stream its column must not be touched, whatever the mode says.
        if (!particles.GetStreams().hasCustomData[s])
            continue;
        dynamic_array<Vector4f>& column = particles.customData[s];
        if (mode[s] == kCustomDataVector)
        {
            // Components from the count upwards are not written and keep what the column already
            // holds.
            for (int c = 0; c < vectorComponentCount[s]; ++c)
            {
                const MinMaxCurve& value = vector[s][c];
                // Gives each component its own draw: stream 1, component 2 uses kVectorSalt + 6.
                // With a shared salt, all components would get the same random number.
                const uint32_t salt = kVectorSalt + uint32_t(4 * s + c);
                // The curve's kind is found once per component and passed on as a template
                // argument, so the particle loop does not test it.
                DispatchCurveKind(value, [&]<CurveEvaluationKind Kind>() { WriteComponent<Kind>(value, salt, particles, column, c, first, end); });
            }
        }
        else if (mode[s] == kCustomDataColor)
            WriteColors(color[s], kColorSalt - uint32_t(s), particles, column);
    }
}

// Transfer is defined in this file alone, so each transfer type has to be instantiated here to
// link.
template void CustomDataModule::Transfer(SafeBinaryRead&);
template void CustomDataModule::Transfer(BinaryStreamRead&);
template void CustomDataModule::Transfer(BinaryStreamWrite&);
template void CustomDataModule::Transfer(TypeTreeBuilder&);
template void CustomDataModule::Transfer(PPtrRemapper&);
