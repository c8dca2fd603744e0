#pragma once
// The vector, quaternion and rigid-transform arithmetic of the root-motion and pose kernels: per
// component on four floats, the Hamilton product (a * b applies b first), rotation of a vector,
// the xform product A.B = {A.t + rotate(A.q, A.s * B.t), A.q * B.q, A.s * B.s} and its inverse,
// where a scale component below 1e-9 in magnitude has the reciprocal 0. The sine, cosine and arc
// tangent are the runtime's polynomials, so results repeat on every platform.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ValueArrayBlend.h"

#include <cmath>

namespace orvane
{
inline float4 ToFloat4(const float3& v) { return float4{ v.x, v.y, v.z, v.w }; }
inline float3 ToFloat3(const float4& v) { return float3{ v.x, v.y, v.z, v.w }; }

inline float4 operator+(const float4& a, const float4& b) { return float4{ a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w }; }
inline float4 operator-(const float4& a, const float4& b) { return float4{ a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w }; }
inline float4 operator*(const float4& a, const float4& b) { return float4{ a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w }; }
inline float4 operator*(const float4& a, float s) { return float4{ a.x * s, a.y * s, a.z * s, a.w * s }; }
inline float4 operator-(const float4& a) { return float4{ -a.x, -a.y, -a.z, -a.w }; }
inline float Dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length3(const float4& a) { return std::sqrt(Dot3(a, a)); }
inline float4 Cross3(const float4& a, const float4& b) { return float4{ a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0 }; }

// 1/c per component, 0 where |c| < 1e-9.
inline float4 SafeReciprocal(const float4& v)
{
    auto r = [](float c) { return std::fabs(c) < 1e-9f ? 0.0f : 1.0f / c; };
    return float4{ r(v.x), r(v.y), r(v.z), r(v.w) };
}

inline const float4 kIdentityQuaternion{ 0, 0, 0, 1 };
inline const float4 kMirrorPosition{ -1, 1, 1, 0 };
inline const float4 kMirrorRotation{ 1, -1, -1, 1 };

// v rotated by the unit quaternion q (w of the result 0).
inline float4 QuaternionRotate(const float4& q, const float4& v)
{
    const float4 u{ q.x, q.y, q.z, 0 };
    const float4 t = Cross3(u, v) * 2.0f;
    const float4 r = float4{ v.x, v.y, v.z, 0 } + t * q.w + Cross3(u, t);
    return float4{ r.x, r.y, r.z, 0 };
}

// q divided by its w, or by 1e-6 when |w| < 1e-6: the tangent-of-half-angle form.
inline float4 QuaternionTangentForm(const float4& q)
{
    return q * (1.0f / (std::fabs(q.w) < 1e-6f ? 1e-6f : q.w));
}

inline xform XformOf(const float4& t, const float4& q, const float4& s) { return xform{ ToFloat3(t), q, ToFloat3(s) }; }

inline xform XformMul(const xform& a, const xform& b)
{
    const float4 at = ToFloat4(a.t), as = ToFloat4(a.s);
    return XformOf(at + QuaternionRotate(a.q, as * ToFloat4(b.t)), QuaternionMultiply(a.q, b.q), as * ToFloat4(b.s));
}

inline xform XformInverse(const xform& a)
{
    const float4 rs = SafeReciprocal(ToFloat4(a.s));
    const float4 conj = QuaternionConjugate(a.q);
    return XformOf(QuaternionRotate(conj, -ToFloat4(a.t)) * rs, conj, rs);
}

// a^-1 . b.
inline xform XformInvMul(const xform& a, const xform& b)
{
    const float4 rs = SafeReciprocal(ToFloat4(a.s));
    const float4 conj = QuaternionConjugate(a.q);
    return XformOf(QuaternionRotate(conj, ToFloat4(b.t) - ToFloat4(a.t)) * rs, QuaternionMultiply(conj, b.q), ToFloat4(b.s) * rs);
}

// cos(2 pi x): the odd polynomial at a quarter turn less the distance to the nearest whole turn
// (ties to even).
inline float CosTurns(float x)
{
    const float r = 0.25f - std::fabs(x - std::nearbyint(x));
    const float r2 = r * r;
    return r * (6.283185f + r2 * (-41.34166f + r2 * (81.60182f + r2 * (-76.56862f + r2 * 39.657032f))));
}
inline float SinTurns(float x) { return CosTurns(x - 0.25f); }
// tan(h) from the polynomial sine and cosine.
inline float PolynomialTan(float h)
{
    const float turns = h * 0.15915494f;
    return SinTurns(turns) / CosTurns(turns);
}

// a wrapped into a half turn either way, the result's sign flipped with a's.
inline float WrapAngle(float a)
{
    const float kPi = 3.14159265f;
    const float shifted = std::fabs(a) + kPi;
    const float w = shifted - std::trunc(shifted / (2.0f * kPi)) * (2.0f * kPi) - kPi;
    return std::signbit(a) ? -w : w;
}

// The odd polynomial arc tangent; above 1 in magnitude through the reciprocal from pi/2.
inline float PolynomialAtan(float x)
{
    const float a = std::fabs(x);
    const bool large = a > 1.0f;
    const float t = large ? 1.0f / a : a;
    const float t2 = t * t;
    const float p = t * (0.99999946f + t2 * (-0.3332646f + t2 * (0.19881524f + t2 * (-0.13487266f + t2 * (0.08387136f + t2 * (-0.037013143f + t2 * 0.007862508f))))));
    const float r = large ? 1.5707964f - p : p;
    return std::copysign(r, x);
}
} // namespace orvane
