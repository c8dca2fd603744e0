/*
 * Gives the constraint code vector and quaternion helpers that return defined values for
 * degenerate input, and fast approximations of log2 and exp2 that work on the float's exponent
 * bits. Rotations are built from refined unit vectors and pass through NormalizeOrIdentity at the
 * end.
 */
#include "Modules/Animation/Constraints/ConstraintMath.h"

#include "Modules/Animation/orvane/XformMath.h"

#include <cmath>
#include <cstring>

using orvane::float4;

namespace
{
uint32_t BitsOf(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return bits;
}

float FloatOf(uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof(x));
    return x;
}

// The vector part normalised by the refined reciprocal square root, without a threshold.
float4 RefinedUnit(const float4& v)
{
    return orvane::QuaternionNormalize(float4{ v.x, v.y, v.z, 0.0f });
}
} // namespace

float4 NormalizeOrIdentity(const float4& q)
{
    const float squared = orvane::Dot4(q, q);
    // NaN fails the comparison too and gives identity.
    return squared > 1e-30f ? q * (1.0f / std::sqrt(squared)) : orvane::kIdentityQuaternion;
}

float4 NormalizeOrZero(const float4& v)
{
    const float squared = orvane::Dot3(v, v);
    if (!(squared > 1e-30f))
        return float4{};
    const float r = 1.0f / std::sqrt(squared);
    return float4{ v.x * r, v.y * r, v.z * r, 0.0f };
}

float4 RotationBetweenVectors(const float4& from, const float4& to)
{
    const float4 a = RefinedUnit(from);
    const float4 b = RefinedUnit(to);
    const float x = orvane::Dot3(a, b);
    if (x >= 1.0f)
        return orvane::kIdentityQuaternion;
    // For opposite vectors the cross product vanishes, so any perpendicular axis serves, with w 0
    // for a half turn. From (1, 0, 0) the x attempt is zero and the y attempt gives (0, 0, -1).
    if (x <= -0.999999f)
    {
        float4 axis = orvane::Cross3(float4{ 1, 0, 0, 0 }, a);
        if (orvane::Dot3(axis, axis) <= 1e-6f)
            axis = orvane::Cross3(float4{ 0, 1, 0, 0 }, a);
        const float length = orvane::Length3(axis);
        return NormalizeOrIdentity(float4{ axis.x / length, axis.y / length, axis.z / length, 0.0f });
    }
    const float4 c = orvane::Cross3(a, b);
    // Adding the lengths' product to the cosine halves the angle: x to y gives (0, 0, 1, 1),
    // normalised to 90 degrees about z.
    return NormalizeOrIdentity(float4{ c.x, c.y, c.z, x + std::sqrt(orvane::Dot3(a, a) * orvane::Dot3(b, b)) });
}

float4 MultiplyByInverseAncestorScales(const TransformHierarchy& hierarchy, int32_t index, const float4& v)
{
    float4 result = v;
    // The scale at index itself is included.
    for (int32_t i = index; i >= 0; i = hierarchy.m_Parent[i])
    {
        const Vector3f& s = hierarchy.m_Local[i].s;
        result = result * orvane::SafeReciprocal(float4{ s.x, s.y, s.z, 1.0f });
    }
    return result;
}

float Log2Approx(float x)
{
    const uint32_t bits = BitsOf(x);
    // Needs a positive x, as the sign bit would be read as exponent. For 8 this is 3 and m is 0.
    const float e = float(int32_t(bits >> 23) - 127);
    const float m = FloatOf((bits & 0x807FFFFFu) | 0x3F800000u) - 1.0f;
    return e + m * (1.4379071f + m * (-0.63228822f + m * 0.19438113f));
}

float Exp2Approx(float y)
{
    // The clamp below would turn NaN into -127 and the result into 0.
    if (std::isnan(y))
        return y;
    // Past 128 the power is beyond the float range: the exponent bits are kept from overflowing.
    y = std::fmin(std::fmax(y, -127.0f), 128.0f);
    const float i = std::floor(y);
    const float f = y - i;
    // At -127 these bits make 0, at 128 infinity.
    const float power = FloatOf(uint32_t(int32_t(i) + 127) << 23);
    return (1.0f + 0.68227011f * f + 0.31772992f * f * f) * power;
}
