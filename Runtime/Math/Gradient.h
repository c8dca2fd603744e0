#pragma once
// The colour gradient: up to eight colour keys and eight alpha keys sharing eight slots (colour
// keys use r, g, b of slot i, alpha keys its a), times in 1/65535 of the gradient (0 = start,
// 65535 = end), blended or stepped. SampledGradient is the stop table the particle system
// builds from it. Plain values; not thread safe.

#include "Runtime/Math/Color.h"

#include <cstdint>

enum GradientMode
{
    kGradientModeBlend = 0,  // interpolate between keys
    kGradientModeFixed = 1   // hold the next key's value
};

struct GradientColorKey
{
    ColorRGBAf color;  // r, g, b used
    float time;        // 0..1, clamped
};

struct GradientAlphaKey
{
    float alpha;
    float time;  // 0..1, clamped
};

class Gradient
{
public:
    enum { kMaxKeys = 8 };

    // Two white colour keys and two opaque alpha keys at times 0 and 65535, blend mode.
    Gradient();

    // At most the first eight keys, sorted by time (equal times keep their order). Fewer than
    // two keys: two keys of slot 0's colour (or alpha) at the start and the end.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    // After loading: a key set with fewer than two keys becomes two keys of slot 0's value.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    // Four times in [0, 1] (clamped to the key range) -> four colours. A key set of fewer than
    // two keys gives 1 in its channels. Blend interpolates between the keys around t; fixed
    // takes the first key at or after t. Evaluate4 picks fixed for any mode but 0.
    void EvaluateBlend4(const float times[4], ColorRGBAf out[4]) const;
    void EvaluateFixed4(const float times[4], ColorRGBAf out[4]) const;
    void Evaluate4(const float times[4], ColorRGBAf out[4]) const;
    // The same packed: channels clamped, times 255, plus 0.5, truncated.
    void EvaluateBlend4Packed(const float times[4], ColorRGBA32 out[4]) const;
    void EvaluateFixed4Packed(const float times[4], ColorRGBA32 out[4]) const;
    void Evaluate4Packed(const float times[4], ColorRGBA32 out[4]) const;

    // Modes, counts and the used times equal; the used slots bitwise equal.
    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const { return !(*this == other); }

    // The stored names of the slots: "key0".."key7", "ctime0".."ctime7", "atime0".."atime7".
    static const char* const kKeyNames[kMaxKeys];
    static const char* const kColorTimeNames[kMaxKeys];
    static const char* const kAlphaTimeNames[kMaxKeys];

    ColorRGBAf keys[kMaxKeys];  // key0 .. key7
    uint16_t ctime[kMaxKeys];   // colour key times
    uint16_t atime[kMaxKeys];   // alpha key times
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;  // GradientMode

private:
    void EvaluateWithMode(const float times[4], int mode, ColorRGBAf out[4]) const;
};

// Up to 16 stops: colors[i] is the gradient at times[i]; invDeltas[i] = 1 / (times[i] -
// times[i - 1]) (0 for i = 0). Entries past count up to the next multiple of four have time 1.
struct SampledGradient
{
    ColorRGBA32 colors[16];
    float times[16];
    float invDeltas[16];
    int32_t count;
};

void BuildSampledGradient(const Gradient& gradient, SampledGradient& out);
