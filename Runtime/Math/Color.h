#pragma once
// Colour value types: ColorRGBAf (float channels, nominally 0..1) and ColorRGBA32 (bytes r, g,
// b, a in that order: as a little-endian 32-bit word r is the lowest byte). Plain values: the
// default constructors leave the channels uninitialised.

#include <cstdint>

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
};

static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats");

inline bool operator==(const ColorRGBAf& x, const ColorRGBAf& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
inline bool operator!=(const ColorRGBAf& x, const ColorRGBAf& y) { return !(x == y); }

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four bytes");

inline bool operator==(const ColorRGBA32& x, const ColorRGBA32& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
inline bool operator!=(const ColorRGBA32& x, const ColorRGBA32& y) { return !(x == y); }

// Each channel clamped to [0, 1], times 255, plus 0.5, truncated.
ColorRGBA32 ToColorRGBA32(const ColorRGBAf& c);
// (r, g, b, a) / 255 per byte.
inline ColorRGBAf ColorFromBytes(const ColorRGBA32& c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// The two shared constant colours: (34, 44, 54, 255) / 255 and (35, 31, 32, 255) / 255.
extern const ColorRGBAf kColorDarkBlueGrey;
extern const ColorRGBAf kColorDarkWarmGrey;
