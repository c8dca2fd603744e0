#pragma once
// Small value types shared by the graphics device and its extensions.

#include <cstdint>

// A pixel rectangle: viewports and scissor rectangles.
struct RectInt
{
    int32_t x, y, width, height;
};

static_assert(sizeof(RectInt) == 16, "RectInt is four 32-bit fields");

inline bool operator==(const RectInt& a, const RectInt& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }

// A global constant buffer: its shader-visible name and its size in bytes. The back ends map
// the name to their shader property.
struct ConstantBufferDesc
{
    const char* name;
    int32_t size;
};
