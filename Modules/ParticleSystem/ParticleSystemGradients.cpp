/*
 * Evaluates, bakes and copies a colour setting whose mode decides which of its parts count. The
 * two gradients are owned heap objects made on demand, so a null pointer is a normal state, and
 * the const readers put a default gradient in its place. SetMode creates what a mode needs but
 * frees nothing, so a gradient outlives a switch to a mode that ignores it. Evaluation ends in
 * packed 8-bit colours, and blending two gradients happens on those bytes, not on floats.
 */
#include "Modules/ParticleSystem/ParticleSystemGradients.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <utility>

namespace
{
    const ColorRGBAf kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);

    // The evaluator takes four times at once, so the single time fills all four lanes and the
    // first result is returned.
    ColorRGBA32 GradientAt(const Gradient* gradient, float t)
    {
        const Gradient fallback;
        const float times[4] = {t, t, t, t};
        ColorRGBA32 out[4];
        (gradient != nullptr ? *gradient : fallback).Evaluate4Packed(times, out);
        return out[0];
    }
}

MinMaxGradient::MinMaxGradient(MemLabelId label)
    : m_Label(label), minColor(kOpaqueWhite), maxColor(kOpaqueWhite), minMaxState(kGradientModeColor), m_MinGradient(nullptr), m_MaxGradient(nullptr)
{
}

MinMaxGradient::MinMaxGradient(const MinMaxGradient& other)
    : m_Label(other.m_Label), minColor(other.minColor), maxColor(other.maxColor), minMaxState(other.minMaxState), m_MinGradient(nullptr),
      m_MaxGradient(nullptr)
{
    if (other.m_MinGradient != nullptr)
        m_MinGradient = TRELM_NEW(Gradient, m_Label)(*other.m_MinGradient);
    if (other.m_MaxGradient != nullptr)
        m_MaxGradient = TRELM_NEW(Gradient, m_Label)(*other.m_MaxGradient);
}

MinMaxGradient& MinMaxGradient::operator=(const MinMaxGradient& other)
{
    if (this != &other)
    {
        // The copy is built before anything here changes; the swap then hands the old gradients to
        // the temporary, whose destructor frees them.
        MinMaxGradient copy(other);
        Swap(copy);
    }
    return *this;
}

MinMaxGradient::~MinMaxGradient()
{
    if (m_MinGradient != nullptr)
        TRELM_DELETE(m_MinGradient, m_Label);
    if (m_MaxGradient != nullptr)
        TRELM_DELETE(m_MaxGradient, m_Label);
}

void MinMaxGradient::Swap(MinMaxGradient& other)
{
    // The label has to travel with the pointers, because the destructor deletes both gradients
    // under m_Label.
    std::swap(m_Label, other.m_Label);
    std::swap(minColor, other.minColor);
    std::swap(maxColor, other.maxColor);
    std::swap(minMaxState, other.minMaxState);
    std::swap(m_MinGradient, other.m_MinGradient);
    std::swap(m_MaxGradient, other.m_MaxGradient);
}

Gradient& MinMaxGradient::EditMaxGradient()
{
    if (m_MaxGradient == nullptr)
        m_MaxGradient = TRELM_NEW(Gradient, m_Label)();
    return *m_MaxGradient;
}

Gradient& MinMaxGradient::EditMinGradient()
{
    if (m_MinGradient == nullptr)
        m_MinGradient = TRELM_NEW(Gradient, m_Label)();
    return *m_MinGradient;
}

void MinMaxGradient::Reset(int mode)
{
    minColor = kOpaqueWhite;
    maxColor = kOpaqueWhite;
    // Assigned in place rather than freed, so a reference obtained from EditMaxGradient stays
    // valid across a reset.
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = Gradient();
    if (m_MinGradient != nullptr)
        *m_MinGradient = Gradient();
    SetMode(mode);
}

void MinMaxGradient::SetMode(int mode)
{
    // Only the low 16 bits are kept, and the checks below use that stored value: 65537 becomes 1
    // and creates the max gradient.
    minMaxState = uint16_t(mode);
    if (UsesMaxGradient(minMaxState))
        EditMaxGradient();
    if (UsesMinGradient(minMaxState))
        EditMinGradient();
}

void MinMaxGradient::BakeGradients(SampledGradient target[2]) const
{
    // Returning here cannot skip a min gradient, since the one mode that uses it also uses the
    // max.
    if (!UsesMaxGradient(minMaxState))
        return;
    const Gradient fallback;
    BuildSampledGradient(m_MaxGradient != nullptr ? *m_MaxGradient : fallback, target[0]);
    if (UsesMinGradient(minMaxState))
        BuildSampledGradient(m_MinGradient != nullptr ? *m_MinGradient : fallback, target[1]);
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, float r) const
{
    switch (minMaxState)
    {
        case kGradientModeGradient:
            return GradientAt(m_MaxGradient, t);
        case kGradientModeRandomBetweenColors:
            return ToColorRGBA32(ColorRGBAf(minColor.r + r * (maxColor.r - minColor.r), minColor.g + r * (maxColor.g - minColor.g),
                                            minColor.b + r * (maxColor.b - minColor.b), minColor.a + r * (maxColor.a - minColor.a)));
        case kGradientModeRandomBetweenGradients:
        {
            // NaN and values outside [0, 1] weigh as their clamp: the weight stays a byte.
            const float weight = r >= 0.0f ? (r <= 1.0f ? r : 1.0f) : 0.0f;
            return BlendColor32(GradientAt(m_MinGradient, t), GradientAt(m_MaxGradient, t), uint32_t(weight * 255.0f));
        }
        case kGradientModeRandomColor:
            return GradientAt(m_MaxGradient, r);
        default:
            return ToColorRGBA32(maxColor);
    }
}

ColorRGBA32 BlendColor32(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t w)
{
    const auto channel = [w](uint8_t a, uint8_t b) {
        // A falling channel wraps and comes back right in the last cast. For 200 to 100 at 128,
        // delta is 65436, the scaled step is 206, and 200 + 206 = 406 keeps 150 as its low byte.
        const uint16_t delta = uint16_t(uint16_t(b) - uint16_t(a));
        const uint16_t scaled = uint16_t(uint16_t(w * delta + 128u) >> 8);
        return uint8_t(uint16_t(a + scaled));
    };
    return ColorRGBA32(channel(c0.r, c1.r), channel(c0.g, c1.g), channel(c0.b, c1.b), channel(c0.a, c1.a));
}

// The header declares these five instantiations extern, so a transfer type added there needs its
// line here too or linking fails.
template void MinMaxGradient::Transfer(SafeBinaryRead&);
template void MinMaxGradient::Transfer(BinaryStreamRead&);
template void MinMaxGradient::Transfer(BinaryStreamWrite&);
template void MinMaxGradient::Transfer(TypeTreeBuilder&);
template void MinMaxGradient::Transfer(PPtrRemapper&);
