#pragma once
// The four-wide constant vectors of the math kernels, one 16-byte-aligned record each, fixed at
// compile time (nothing changes them). Unless noted every lane holds the same value.

#include <cstdint>

namespace math4
{
namespace constants
{
    struct alignas(16) Floats { float v[4]; };
    struct alignas(16) Bits { uint32_t v[4]; };

    constexpr Floats kEpsilon3 = {{0.001f, 0.001f, 0.001f, 0.001f}};
    constexpr Floats kTiny = {{1e-35f, 1e-35f, 1e-35f, 1e-35f}};
    constexpr Bits kAllBits = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    constexpr Floats kMinusOneOver127 = {{-1.0f / 127.0f, -1.0f / 127.0f, -1.0f / 127.0f, -1.0f / 127.0f}};
    // Byte n of each 32-bit lane.
    constexpr Bits kByteMask[4] = {
        {{0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu}},
        {{0x0000FF00u, 0x0000FF00u, 0x0000FF00u, 0x0000FF00u}},
        {{0x00FF0000u, 0x00FF0000u, 0x00FF0000u, 0x00FF0000u}},
        {{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}},
    };
    // Lane i holds 1 << i.
    constexpr Bits kLaneBits = {{1u, 2u, 4u, 8u}};
    constexpr Floats kOneOver14 = {{1.0f / 14.0f, 1.0f / 14.0f, 1.0f / 14.0f, 1.0f / 14.0f}};
    constexpr Floats kFifteenOver14 = {{15.0f / 14.0f, 15.0f / 14.0f, 15.0f / 14.0f, 15.0f / 14.0f}};
    constexpr Floats kSixteen = {{16.0f, 16.0f, 16.0f, 16.0f}};
    constexpr Floats kTwo = {{2.0f, 2.0f, 2.0f, 2.0f}};
    // Rec. 709 luminance weights of r, g, b; lane 3 is 0.
    constexpr Floats kLuminance709 = {{0.2126f, 0.7152f, 0.0722f, 0.0f}};
    // Two (-1, -1) pairs.
    constexpr Floats kMinusOnePairs = {{-1.0f, -1.0f, -1.0f, -1.0f}};
    // The sign vectors of the quaternion products, in the order the products use them.
    constexpr Floats kQuaternionSigns[12] = {
        {{1.0f, 1.0f, 1.0f, 1.0f}},
        {{-1.0f, 1.0f, -1.0f, 1.0f}},
        {{1.0f, 1.0f, 1.0f, 1.0f}},
        {{1.0f, 1.0f, -1.0f, -1.0f}},
        {{1.0f, -1.0f, 1.0f, 1.0f}},
        {{-1.0f, 1.0f, 1.0f, 1.0f}},
        {{1.0f, 1.0f, 1.0f, 1.0f}},
        {{-1.0f, 1.0f, 1.0f, -1.0f}},
        {{1.0f, -1.0f, 1.0f, 1.0f}},
        {{1.0f, 1.0f, -1.0f, 1.0f}},
        {{1.0f, -1.0f, 1.0f, 1.0f}},
        {{1.0f, 1.0f, 1.0f, -1.0f}},
    };
}
}
