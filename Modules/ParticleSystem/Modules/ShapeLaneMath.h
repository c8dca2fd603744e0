#pragma once
// Four-lane helpers of the shape placement: truncation and floor safe for any float, square
// roots that give 0 for 0, the sine and cosine of a turn fraction by an odd polynomial, the arc
// tangent, a fast cube root and the module generator's draws.

#include "Runtime/Math/Random.h"
#include "Runtime/Math/Simd/Float4.h"

#include <cstdint>

namespace shapelanes
{
    using math4::float4;
    using math4::int4;

    constexpr float kTwoPi = 6.28318531f;
    constexpr float kHalfPi = 1.57079633f;
    constexpr float kPi = 3.14159265f;
    // The float below 1: where a draw indexes or snaps, a draw of 1.0 takes the last step.
    constexpr float kBelowOne = 0.99999994f;

    inline float4 Abs(float4 x)
    {
        return math4::AsFloat(math4::AsInt(x) & math4::SplatInt(0x7FFFFFFF));
    }

    // The sign bit flipped (0 becomes -0).
    inline float4 Negate(float4 x)
    {
        return math4::Xor(x, math4::AsFloat(math4::SplatInt(INT32_MIN)));
    }

    // Toward zero; magnitudes from 2^23 on (and NaN) are integral already and pass through.
    inline float4 Trunc(float4 x)
    {
        const float4 small = math4::CompareLess(Abs(x), math4::Splat(8388608.0f));
        return math4::Select(small, math4::ToFloat(math4::TruncateToInt(x)), x);
    }

    inline float4 Floor(float4 x)
    {
        const float4 t = Trunc(x);
        return t - math4::And(math4::CompareGreater(t, x), math4::Splat(1.0f));
    }

    // x (1 / sqrt x), 0 for 0.
    inline float4 Sqrt(float4 x)
    {
        const float4 zero = math4::Splat(0.0f);
        return math4::Select(math4::CompareGreater(x, zero), x * math4::Rsqrt(x), zero);
    }

    inline float4 Clamp01(float4 x)
    {
        return math4::Min(math4::Max(x, math4::Splat(0.0f)), math4::Splat(1.0f));
    }

    // cos(2 pi a) and sin(2 pi a): the turn reduced to t = 0.25 - |a - n|, n the nearest
    // integer, then an odd polynomial in t (error below 2e-8).
    inline float4 CosTurn(float4 a)
    {
        const float4 n = Floor(a + math4::Splat(0.5f));
        const float4 t = math4::Splat(0.25f) - Abs(a - n);
        const float4 t2 = t * t;
        float4 p = math4::Splat(39.657032f);
        p = p * t2 + math4::Splat(-76.56862f);
        p = p * t2 + math4::Splat(81.60182f);
        p = p * t2 + math4::Splat(-41.34166f);
        p = p * t2 + math4::Splat(6.283185f);
        return t * p;
    }

    inline float4 SinTurn(float4 a)
    {
        return CosTurn(a - math4::Splat(0.25f));
    }

    // atan2(y, x): atan(|y / x|), pi minus that when x has its sign bit set (-0 too), with the
    // sign of y; |ratio| > 1 through pi/2 - atan(1 / |ratio|).
    inline float4 Atan2(float4 y, float4 x)
    {
        const float4 ratio = Abs(y) / Abs(x);
        const float4 wide = math4::CompareGreater(ratio, math4::Splat(1.0f));
        const float4 t = math4::Select(wide, math4::Splat(1.0f) / ratio, ratio);
        const float4 t2 = t * t;
        float4 p = math4::Splat(0.0078625083f);
        p = p * t2 + math4::Splat(-0.037013143f);
        p = p * t2 + math4::Splat(0.083871357f);
        p = p * t2 + math4::Splat(-0.13487266f);
        p = p * t2 + math4::Splat(0.19881524f);
        p = p * t2 + math4::Splat(-0.33326459f);
        p = p * t2 + math4::Splat(0.99999946f);
        float4 angle = t * p;
        angle = math4::Select(wide, math4::Splat(kHalfPi) - angle, angle);
        const float4 signBit = math4::AsFloat(math4::SplatInt(INT32_MIN));
        const float4 negativeX = math4::AsFloat(math4::ShiftRight(math4::AsInt(x), 31) * math4::SplatInt(-1));
        angle = math4::Select(negativeX, math4::Splat(kPi) - angle, angle);
        return math4::Or(angle, math4::And(y, signBit));
    }

    // c^(1/3) as 2^(log2(c) / 3) from fast forms of log2 and exp2 (relative error below 0.55 %,
    // biased upward), then one Newton step, which brings it below 0.001 %: the bias alone moves
    // the cubed radius of a sphere's volume by up to 1.6 %, enough to crowd its outer shells.
    inline float4 CubeRoot(float4 c)
    {
        const int4 bits = math4::AsInt(c);
        const float4 e = math4::ToFloat(math4::ShiftRight(bits, 23) - math4::SplatInt(127));
        const float4 m = math4::AsFloat((bits & math4::SplatInt(0x7FFFFF)) | math4::SplatInt(0x3F800000)) - math4::Splat(1.0f);
        const float4 log2c = e + m * math4::Splat(1.4379071f) + m * m * (math4::Splat(0.19438113f) * m - math4::Splat(0.6322882f));
        const float4 x = math4::Max(log2c * math4::Splat(1.0f / 3.0f), math4::Splat(-127.0f));
        const float4 whole = Floor(x);
        const float4 f = x - whole;
        const float4 fraction = math4::Splat(1.0f) + f * math4::Splat(0.6822701f) + f * f * math4::Splat(0.31772992f);
        const float4 power = math4::AsFloat(math4::ShiftLeft(math4::TruncateToInt(whole) + math4::SplatInt(127), 23));
        const float4 r = fraction * power;
        const float4 refined = (r + r + c * math4::Rcp(r * r)) * math4::Splat(1.0f / 3.0f);
        return math4::Select(math4::CompareGreater(r, math4::Splat(1e-12f)), refined, r);
    }

    // One step of every lane: its raw 32-bit yield.
    inline int4 DrawBits(Random4& random)
    {
        uint32_t w[4];
        random.Get(w);
        return math4::LoadInt(w);
    }

    // One step of every lane as a float in [0, 1].
    inline float4 Draw(Random4& random)
    {
        const int4 bits = DrawBits(random) & math4::SplatInt(0x7FFFFF);
        return math4::ToFloat(bits) * math4::Splat(1.1920930376e-7f);
    }
}
