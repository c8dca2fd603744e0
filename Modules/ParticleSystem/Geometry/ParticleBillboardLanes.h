#pragma once
// Four-lane helpers of the billboard kernels: three-component vectors of float4 lanes, the
// matrix products, normalising with a fallback, the turn-polynomial sine and cosine and the
// arc cosine. Every operation keeps the order of its single-particle form (a + b + c as
// (a + b) + c, min and max as std::min and std::max), so four lanes give the bits one particle
// at a time would.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/Float4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

namespace billboardlanes
{
    using math4::float4;
    using math4::Splat;

    struct Vector3x4
    {
        float4 x, y, z;
    };

    inline Vector3x4 Splat3(const Vector3f& v) { return {math4::Splat(v.x), math4::Splat(v.y), math4::Splat(v.z)}; }
    inline Vector3x4 operator+(const Vector3x4& a, const Vector3x4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    inline Vector3x4 operator-(const Vector3x4& a, const Vector3x4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    inline Vector3x4 operator*(const Vector3x4& v, float4 s) { return {v.x * s, v.y * s, v.z * s}; }
    inline float4 Dot(const Vector3x4& a, const Vector3x4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    inline Vector3x4 Cross(const Vector3x4& a, const Vector3x4& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    inline Vector3x4 Select(float4 mask, const Vector3x4& a, const Vector3x4& b)
    {
        return {math4::Select(mask, a.x, b.x), math4::Select(mask, a.y, b.y), math4::Select(mask, a.z, b.z)};
    }
    inline void StoreLanes(const Vector3x4& v, Vector3f out[4])
    {
        alignas(16) float x[4], y[4], z[4];
        math4::Store(x, v.x);
        math4::Store(y, v.y);
        math4::Store(z, v.z);
        for (int lane = 0; lane < 4; ++lane)
            out[lane] = Vector3f(x[lane], y[lane], z[lane]);
    }

    inline Vector3x4 MultiplyPoint3x4(const Matrix4x4f& m, const Vector3x4& p)
    {
        using math4::Splat;
        return {Splat(m.m_Data[0]) * p.x + Splat(m.m_Data[4]) * p.y + Splat(m.m_Data[8]) * p.z + Splat(m.m_Data[12]),
                Splat(m.m_Data[1]) * p.x + Splat(m.m_Data[5]) * p.y + Splat(m.m_Data[9]) * p.z + Splat(m.m_Data[13]),
                Splat(m.m_Data[2]) * p.x + Splat(m.m_Data[6]) * p.y + Splat(m.m_Data[10]) * p.z + Splat(m.m_Data[14])};
    }
    inline Vector3x4 MultiplyVector3x3(const Matrix4x4f& m, const Vector3x4& v)
    {
        using math4::Splat;
        return {Splat(m.m_Data[0]) * v.x + Splat(m.m_Data[4]) * v.y + Splat(m.m_Data[8]) * v.z,
                Splat(m.m_Data[1]) * v.x + Splat(m.m_Data[5]) * v.y + Splat(m.m_Data[9]) * v.z,
                Splat(m.m_Data[2]) * v.x + Splat(m.m_Data[6]) * v.y + Splat(m.m_Data[10]) * v.z};
    }

    // std::max(a, b) and std::min(a, b): a when the two compare equal or either is NaN.
    inline float4 MaxOf(float4 a, float4 b) { return math4::Max(b, a); }
    inline float4 MinOf(float4 a, float4 b) { return math4::Min(b, a); }

    inline float4 Abs(float4 x) { return math4::AsFloat(math4::AsInt(x) & math4::SplatInt(0x7FFFFFFF)); }
    // The sign bit flipped, as unary minus.
    inline float4 Negate(float4 x) { return math4::Xor(x, math4::AsFloat(math4::SplatInt(INT32_MIN))); }

    // To the nearest integer, ties to even (std::nearbyint in the default rounding mode), with
    // the sign kept; from 2^23 on (and NaN, infinities) x is its own.
    inline float4 RoundToNearest(float4 x)
    {
        const float4 magnitude = Abs(x);
        const float4 twoPow23 = math4::Splat(8388608.0f);
        const float4 rounded = math4::Or((magnitude + twoPow23) - twoPow23, math4::Xor(x, magnitude));
        return math4::Select(math4::CompareLess(magnitude, twoPow23), rounded, x);
    }

    // std::floor: zeros keep their sign; from 2^23 on (and NaN, infinities) x is its own.
    inline float4 Floor(float4 x)
    {
        const float4 small = math4::CompareLess(Abs(x), math4::Splat(8388608.0f));
        const float4 truncated = math4::Select(small, math4::ToFloat(math4::TruncateToInt(x)), x);
        const float4 floored = truncated - math4::And(math4::CompareGreater(truncated, x), math4::Splat(1.0f));
        return math4::Select(math4::CompareEqual(x, math4::Splat(0.0f)), x, floored);
    }

    // v scaled to unit length; fallback where its squared length is at most 1e-30.
    inline Vector3x4 Normalized(const Vector3x4& v, const Vector3f& fallback)
    {
        const float4 squared = Dot(v, v);
        const float4 inverse = math4::Splat(1.0f) / math4::Sqrt(squared);
        return Select(math4::CompareGreater(squared, math4::Splat(1e-30f)), v * inverse, Splat3(fallback));
    }

    // sin(2 pi t) for t in [-0.25, 0.25].
    inline float4 SinTurnPolynomial(float4 t)
    {
        using math4::Splat;
        const float4 t2 = t * t;
        return t * (Splat(6.283185f) + t2 * (Splat(-41.34166f) + t2 * (Splat(81.60182f) + t2 * (Splat(-76.56862f) + t2 * Splat(39.657032f)))));
    }

    // Sine and cosine of angles in radians, through turns.
    inline void SinCos(float4 radians, float4& s, float4& c)
    {
        const float4 quarter = math4::Splat(0.25f);
        const float4 x = radians * math4::Splat(0.15915494f);
        c = SinTurnPolynomial(quarter - Abs(x - RoundToNearest(x)));
        const float4 y = x - quarter;
        s = SinTurnPolynomial(quarter - Abs(y - RoundToNearest(y)));
    }

    // The right-handed rotations of the 3-D members, by an angle's sine and cosine.
    inline Vector3x4 RotateZ(const Vector3x4& v, float4 s, float4 c) { return {v.x * c - v.y * s, v.x * s + v.y * c, v.z}; }
    inline Vector3x4 RotateX(const Vector3x4& v, float4 s, float4 c) { return {v.x, v.y * c - v.z * s, v.y * s + v.z * c}; }
    inline Vector3x4 RotateY(const Vector3x4& v, float4 s, float4 c) { return {v.x * c + v.z * s, v.y, Negate(v.x) * s + v.z * c}; }

    inline float4 AtanPolynomial(float4 z)
    {
        using math4::Splat;
        const float4 z2 = z * z;
        return z * (Splat(0.99999946f) +
                    z2 * (Splat(-0.3332646f) +
                          z2 * (Splat(0.19881524f) + z2 * (Splat(-0.13487266f) + z2 * (Splat(0.08387136f) + z2 * (Splat(-0.037013143f) + z2 * Splat(0.007862508f)))))));
    }

    // acos x as atan(sqrt(1 - x^2) / |x|), through pi/2 - atan(1/z) above 1 and pi minus it for
    // negative x.
    inline float4 AcosApproximation(float4 x)
    {
        using math4::Splat;
        const float4 halfPi = Splat(1.5707964f);
        const float4 z = math4::Sqrt(MaxOf(Splat(1.0f) - x * x, Splat(0.0f))) / Abs(x);
        const float4 wide = math4::CompareGreater(z, Splat(1.0f));
        const float4 angle = math4::Select(wide, halfPi - AtanPolynomial(Splat(1.0f) / z), AtanPolynomial(z));
        const float4 result = math4::Select(math4::CompareLess(x, Splat(0.0f)), Splat(3.1415927f) - angle, angle);
        return math4::Select(math4::CompareEqual(x, Splat(0.0f)), halfPi, result);
    }
}
