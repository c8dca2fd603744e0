#pragma once
// What the size and size-by-speed modules share: the axes a module handles and the kernel that
// scales one axis's sizes, chosen once per axis by the value's kind.

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ParticleSizeKernels
{
    // The value of each axis: x, y, z their own with separate axes, else the first for all.
    struct SizeAxes
    {
        const MinMaxCurve* values[3];
        int count;  // 3 with 3-D sizes, else x alone
    };

    inline SizeAxes GetSizeAxes(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool separateAxes, bool threeAxes)
    {
        return separateAxes ? SizeAxes{{&x, &y, &z}, threeAxes ? 3 : 1} : SizeAxes{{&x, &x, &x}, threeAxes ? 3 : 1};
    }

    // out[i] = base[i] * max(value at times(i), 0) for the groups of four from first up to end;
    // one random value per particle from salt.
    template<class Times>
    void ScaleAxis(const MinMaxCurve& value, const ParticleBuffer& particles, const float* base, float* out, uint32_t salt, size_t first,
                   size_t end, Times&& times)
    {
        using namespace math4;
        DispatchCurveKind(value, [&]<CurveEvaluationKind Kind>() {
            CurveEvaluationCaches caches;
            for (size_t i = first; i < end; i += 4)
            {
                const float4 f = EvaluateCurve4<Kind>(value, times(i), ParticleRandom01x4(particles.randomSeed.data() + i, salt), caches);
                Store(out + i, Load(base + i) * Max(f, Splat(0.0f)));
            }
        });
    }

    // The largest of the axes' largest values, not below 0.
    inline float LargestFactor(const SizeAxes& axes)
    {
        float factor = 0.0f;
        for (int a = 0; a < 3; ++a)
            factor = std::max(factor, axes.values[a]->GetRange().y);
        return factor;
    }
}
