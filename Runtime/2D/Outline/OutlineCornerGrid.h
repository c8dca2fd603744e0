#pragma once
// OutlineCornerGrid: one bit per pixel corner of a sprite rectangle (one more than the pixels in
// each direction), bit (x, y) at index x + y * width, packed 32 to a word. Reads outside the
// grid give 0; writes outside are ignored.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class OutlineCornerGrid
{
public:
    OutlineCornerGrid() : m_Width(0), m_Height(0), m_Words(kMemGeometry) {}

    // The corners of the pixels whose alpha (the fourth byte) is above alphaTolerance, after
    // growing the opaque area by extrude pixels of city-block distance (0: no growing).
    // pixels: width * height RGBA pixels, row after row.
    void Build(const uint8_t* pixels, int width, int height, uint8_t alphaTolerance, int extrude);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool Get(int x, int y) const;
    void Set(int x, int y);
    void Clear(int x, int y);
    void Toggle(int x, int y);
    // The index x + y * width of the first set bit, or -1.
    int64_t FindFirstSet() const;

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    size_t Index(int x, int y) const { return size_t(x) + size_t(y) * size_t(m_Width); }

    int m_Width;
    int m_Height;
    dynamic_array<uint32_t> m_Words;
};
