#pragma once
// MinMaxGradient: one particle colour setting that is a colour, a gradient, a random pick between
// two colours or two gradients, or a random time on one gradient; with its stored form
// (version 2, and the 32-bit colours of version 1). Plain values; not thread safe.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/MathSerializeTraits.h"

#include <cstdint>
#include <type_traits>

class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

enum MinMaxGradientMode
{
    kGradientModeColor = 0,
    kGradientModeGradient = 1,
    kGradientModeRandomBetweenColors = 2,
    kGradientModeRandomBetweenGradients = 3,
    kGradientModeRandomColor = 4
};

class MinMaxGradient
{
public:
    // Mode 0, both colours opaque white, no gradients.
    explicit MinMaxGradient(MemLabelId label = kMemDefault);
    MinMaxGradient(const MinMaxGradient& other);
    MinMaxGradient& operator=(const MinMaxGradient& other);
    ~MinMaxGradient();

    // Both colours opaque white, existing gradients the default, then SetMode.
    void Reset(int mode);
    // Stores the mode; modes 1, 3 and 4 make sure the max gradient exists, mode 3 the min too.
    void SetMode(int mode);

    static bool UsesMaxGradient(int mode)
    {
        return mode == kGradientModeGradient || mode == kGradientModeRandomBetweenGradients || mode == kGradientModeRandomColor;
    }
    static bool UsesMinGradient(int mode) { return mode == kGradientModeRandomBetweenGradients; }

    // Created on first use as the default gradient.
    Gradient& EditMaxGradient();
    Gradient& EditMinGradient();
    const Gradient* GetMaxGradient() const { return m_MaxGradient; }
    const Gradient* GetMinGradient() const { return m_MinGradient; }

    // Modes 1 and 4: the max gradient into target[0]; mode 3 also the min into target[1]; other
    // modes leave target alone. A missing gradient bakes as the default one.
    void BakeGradients(SampledGradient target[2]) const;

    // The 8-bit colour at normalised time t with random r in [0, 1]: channels packed as
    // clamp(c) * 255 + 0.5, truncated; mode 3 blends the two packed colours by trunc(255 r).
    // Other modes read as mode 0.
    ColorRGBA32 Evaluate(float t, float r) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MemLabelId m_Label;
    ColorRGBAf minColor;
    ColorRGBAf maxColor;
    uint16_t minMaxState;

private:
    void Swap(MinMaxGradient& other);

    Gradient* m_MinGradient;
    Gradient* m_MaxGradient;
};

// The 8-bit blend of c0 towards c1 with weight w in 0..255, per channel: c0 + ((w (c1 - c0) + 128)
// >> 8) in wrapping 16-bit arithmetic.
ColorRGBA32 BlendColor32(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t w);

template<class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        if (UsesMaxGradient(minMaxState))
            EditMaxGradient();
        if (UsesMinGradient(minMaxState))
            EditMinGradient();
        return;
    }
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    bool bytes = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        bytes = transfer.IsVersionSmallerOrEqual(1);
    if (bytes)
    {
        ColorRGBA32 minBytes(255, 255, 255, 255);
        ColorRGBA32 maxBytes(255, 255, 255, 255);
        transfer.Transfer(minBytes, "minColor");
        transfer.Transfer(maxBytes, "maxColor");
        minColor = ColorFromBytes(minBytes);
        maxColor = ColorFromBytes(maxBytes);
    }
    else
    {
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
    }
    Gradient unusedMax;
    Gradient unusedMin;
    transfer.Transfer(UsesMaxGradient(minMaxState) ? EditMaxGradient() : unusedMax, "maxGradient");
    transfer.Transfer(UsesMinGradient(minMaxState) ? EditMinGradient() : unusedMin, "minGradient");
}

extern template void MinMaxGradient::Transfer(SafeBinaryRead&);
extern template void MinMaxGradient::Transfer(BinaryStreamRead&);
extern template void MinMaxGradient::Transfer(BinaryStreamWrite&);
extern template void MinMaxGradient::Transfer(TypeTreeBuilder&);
extern template void MinMaxGradient::Transfer(PPtrRemapper&);
