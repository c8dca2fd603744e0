#pragma once
// What every by-speed module shares: the speed range's map onto curve times 0..1 and the
// particles' speeds four at a time.

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Runtime/Math/Simd/Float4.h"
#include "Runtime/Math/Vector2.h"

#include <cmath>
#include <cstddef>

// (scale, offset) mapping a speed range onto curve times: 1 / (max - min) and -min times that;
// a range narrower than 1e-9 gives min and -min^2, a steep ramp at min (0 everywhere for
// (0, 0)), so both stay finite.
inline Vector2f RangeToScaleOffset(const Vector2f& range)
{
    const float d = range.y - range.x;
    if (std::fabs(d) > 1e-9f)
    {
        const float scale = 1.0f / d;
        return Vector2f(scale, -range.x * scale);
    }
    return Vector2f(range.x, -range.x * range.x);
}

// A stored speed range with components of 0 or less at 0 (NaN stays).
inline Vector2f ClampSpeedRange(const Vector2f& range)
{
    return Vector2f(range.x <= 0.0f ? 0.0f : range.x, range.y <= 0.0f ? 0.0f : range.y);
}

// The curve times of the group at i: clamp(speed x scale + offset, 0, 1), the speed the length
// of velocity plus animated velocity through the refined reciprocal square root, 0 at rest.
inline math4::float4 SpeedToCurveTime4(const ParticleBuffer& particles, size_t i, const Vector2f& scaleOffset)
{
    using namespace math4;
    const float4 x = Load(particles.velocity.x.data() + i) + Load(particles.animatedVelocity.x.data() + i);
    const float4 y = Load(particles.velocity.y.data() + i) + Load(particles.animatedVelocity.y.data() + i);
    const float4 z = Load(particles.velocity.z.data() + i) + Load(particles.animatedVelocity.z.data() + i);
    const float4 q = x * x + y * y + z * z;
    const float4 speed = Select(CompareGreater(q, Splat(0.0f)), q * Rsqrt(q), Splat(0.0f));
    return Clamp(speed * Splat(scaleOffset.x) + Splat(scaleOffset.y), Splat(0.0f), Splat(1.0f));
}

// A stored speed range: a "Vector2f" whose node carries 0x200000 (set after its children opened,
// so they do not).
struct StoredSpeedRange
{
    Vector2f& range;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(range.x, "x");
        transfer.Transfer(range.y, "y");
        if constexpr (requires { transfer.AddCurrentMetaFlags(0u); })
            transfer.AddCurrentMetaFlags(0x200000);
    }
};
