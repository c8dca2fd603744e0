#pragma once
// Axis-aligned rectangle: the corner with the smallest coordinates, then the size.
// Plain value: the default constructor leaves the fields uninitialised.

struct Rectf
{
    float x, y, width, height;

    Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
};

// The script API mirrors this layout.
static_assert(sizeof(Rectf) == 16, "Rectf is four packed floats");
