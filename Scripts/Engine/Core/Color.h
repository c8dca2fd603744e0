#pragma once
// TrelmEngine.Color (four floats r, g, b, a; nominally 0 to 1, not enforced) and
// TrelmEngine.Color32 (four bytes r, g, b, a; one 32-bit word). Widget tints and sprite vertex
// colours are built from them, so the rounding rules are exact: to Color32 each channel is
// clamped, times 255 and truncated (NaN gives 0); back, each byte is divided by 255, which
// returns the same byte. == is the Vector4 tolerance test; Equals is exact. Any thread (linear
// and gamma: main thread, they are internal calls).
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
struct Color
{
    TARNIX_VALUE_TYPE(Color)
    float r;
    float g;
    float b;
    float a;

    // r, g, b through the colour-space conversions; alpha unchanged.
    Color GetLinear() const;
    Color GetGamma() const;
    // The largest of r, g and b; alpha ignored.
    float GetMaxColorComponent() const;
    bool Equals(const Color& other) const;
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;

    // t clamped to [0, 1] first.
    static Color Lerp(Color from, Color to, float t);

    static Color GetRed() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static Color GetGreen() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static Color GetBlue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static Color GetWhite() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static Color GetBlack() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    // 235/255 and 4/255.
    static Color GetYellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
    static Color GetCyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static Color GetGray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static Color GetClear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
};
static_assert(sizeof(Color) == 16 && offsetof(Color, g) == 4 && offsetof(Color, b) == 8 && offsetof(Color, a) == 12);

inline Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
inline Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
inline Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
inline Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
inline Vector4 ToVector4(Color c) { return {c.r, c.g, c.b, c.a}; }
inline Color ToColor(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
inline bool operator==(Color x, Color y) { return ToVector4(x) == ToVector4(y); }
inline bool operator!=(Color x, Color y) { return !(x == y); }

struct Color32
{
    TARNIX_VALUE_TYPE(Color32)
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    Tarnix::String* ToString() const;
};
static_assert(sizeof(Color32) == 4 && offsetof(Color32, g) == 1 && offsetof(Color32, b) == 2 && offsetof(Color32, a) == 3);

Color32 ToColor32(Color c);
Color ToColor(Color32 c);

// Color, then Color32.
void RegisterColor(Tarnix::Image* coreModule);
} // namespace TrelmEngine
