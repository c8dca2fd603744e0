/*
 * Turns the alpha of a sprite into a bit grid of pixel corners and gives bitwise access to it.
 * Build thresholds the alpha into a byte mask, widens the mask through a distance transform when
 * asked to, then marks the four corners of each opaque pixel. Get, Set, Clear and Toggle share one
 * bounds test and one word-and-bit split of the index, and FindFirstSet scans the same words in
 * index order.
 */
#include "Runtime/2D/Outline/OutlineCornerGrid.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
    // City-block distance from every pixel to the nearest set one, in two passes; unset
    // pixels start at width + height.
    void DistanceToSet(const dynamic_array<uint8_t>& mask, int width, int height, dynamic_array<uint32_t>& distance)
    {
        // The largest real distance is width + height - 2, so this start value loses to the
        // distance from any set pixel. With only the last pixel of a 3 x 1 row set, the first pass
        // gives 4, 4, 0 and the backward pass 2, 1, 0.
        const uint32_t far = uint32_t(width) + uint32_t(height);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const size_t i = size_t(x) + size_t(y) * width;
                if (mask[i])
                {
                    distance[i] = 0;
                    continue;
                }
                uint32_t d = far;
                if (y > 0)
                    d = std::min(d, distance[i - width] + 1);
                if (x > 0)
                    d = std::min(d, distance[i - 1] + 1);
                distance[i] = d;
            }
        }
        for (int y = height - 1; y >= 0; --y)
        {
            for (int x = width - 1; x >= 0; --x)
            {
                const size_t i = size_t(x) + size_t(y) * width;
                uint32_t d = distance[i];
                if (y + 1 < height)
                    d = std::min(d, distance[i + width] + 1);
                if (x + 1 < width)
                    d = std::min(d, distance[i + 1] + 1);
                distance[i] = d;
            }
        }
    }
}

void OutlineCornerGrid::Build(const uint8_t* pixels, int width, int height, uint8_t alphaTolerance, int extrude)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_Words.clear_dealloc();
    m_Width = 0;
    m_Height = 0;
    // Far below any sprite; guards the size arithmetic below.
    if (size_t(width) + 1 > size_t(std::numeric_limits<int>::max()) / (size_t(height) + 1))
        return;
    m_Width = width + 1;
    m_Height = height + 1;
    m_Words.resize_initialized((size_t(m_Width) * size_t(m_Height) + 31) / 32, 0u);
    // An empty image keeps a grid of clear corners, and pixels may be null because it is not read.
    if (width == 0 || height == 0)
        return;

    const size_t pixelCount = size_t(width) * size_t(height);
    dynamic_array<uint8_t> mask(kMemGeometry);
    mask.resize_uninitialized(pixelCount);
    for (size_t i = 0; i < pixelCount; ++i)
        mask[i] = pixels[i * 4 + 3] > alphaTolerance ? 1 : 0;

    if (extrude != 0)
    {
        dynamic_array<uint32_t> distance(kMemGeometry);
        distance.resize_uninitialized(pixelCount);
        DistanceToSet(mask, width, height, distance);
        for (size_t i = 0; i < pixelCount; ++i)
        {
            // Signed 64-bit on both sides, so a negative extrude grows nothing instead of wrapping
            // to a huge limit.
            if (int64_t(distance[i]) <= int64_t(extrude))
                mask[i] = 1;
        }
    }

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (!mask[size_t(x) + size_t(y) * width])
                continue;
            // The grid is one larger than the image, so x + 1 and y + 1 stay inside. Neighbours
            // share corners: a 3 x 3 block sets 16 bits, the interior ones included.
            Set(x, y);
            Set(x + 1, y);
            Set(x, y + 1);
            Set(x + 1, y + 1);
        }
    }
}

bool OutlineCornerGrid::Get(int x, int y) const
{
    if (!Inside(x, y))
        return false;
    const size_t i = Index(x, y);
    return (m_Words[i / 32] >> (i % 32)) & 1u;
}

void OutlineCornerGrid::Set(int x, int y)
{
    if (Inside(x, y))
        m_Words[Index(x, y) / 32] |= 1u << (Index(x, y) % 32);
}

void OutlineCornerGrid::Clear(int x, int y)
{
    if (Inside(x, y))
        m_Words[Index(x, y) / 32] &= ~(1u << (Index(x, y) % 32));
}

void OutlineCornerGrid::Toggle(int x, int y)
{
    if (Inside(x, y))
        m_Words[Index(x, y) / 32] ^= 1u << (Index(x, y) % 32);
}

int64_t OutlineCornerGrid::FindFirstSet() const
{
    for (size_t w = 0; w < m_Words.size(); ++w)
    {
        // __builtin_ctz is undefined for 0, hence the test. The lowest bit of the lowest word is
        // the smallest y, then the smallest x.
        if (m_Words[w] != 0)
            return int64_t(w * 32 + size_t(__builtin_ctz(m_Words[w])));
    }
    return -1;
}
