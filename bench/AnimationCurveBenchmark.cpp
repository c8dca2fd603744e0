// Curve evaluation: coherent times through the segment cache against the uncached pair
// evaluation (wrap, search, Hermite), and the half conversion table against the compiler's
// own float-to-half conversion.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/FloatConversion.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <vector>

namespace
{
    // Builds 32 keys at times 0 to 31, one second apart, with values cycling 0, 2, 4, 1, 3 (key 3:
    // 21 % 5 = 1). The in and out slopes differ, so a segment is a real Hermite curve and not a
    // straight line.
    AnimationCurve MakeCurve()
    {
        AnimationCurve curve;
        for (int i = 0; i < 32; ++i)
        {
            Keyframe key(static_cast<float>(i), static_cast<float>((i * 7) % 5));
            key.inSlope = 0.5f;
            key.outSlope = -0.25f;
            curve.AddKey(key);
        }
        return curve;
    }

    // 60 frames per second across the whole curve: many evaluations per segment.
    constexpr float kStep = 1.0f / 60.0f;

    void CurveEvaluateCached(benchmark::State& state)
    {
        const AnimationCurve curve = MakeCurve();
        float t = 0.0f;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(curve.Evaluate(t));
            t += kStep;
            // Starts over at the last key's time, so the timed calls stay inside the keys; a pass
            // makes about 31 * 60 = 1860 evaluations.
            if (t >= 31.0f)
                t = 0.0f;
        }
    }

    void CurveEvaluateWithoutCache(benchmark::State& state)
    {
        // Same curve and same time steps as the cached case, so the two timings differ only by the
        // evaluation call.
        const AnimationCurve curve = MakeCurve();
        float t = 0.0f;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(curve.EvaluateWithoutCache(t));
            t += kStep;
            if (t >= 31.0f)
                t = 0.0f;
        }
    }

    std::vector<float> MakeFloats()
    {
        std::vector<float> values(4096);
        // Runs from -757.76 at i = 0 through 0 at i = 2048 to about 757.39, well within a half's
        // largest finite value of 65504, so no input overflows to infinity.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = (static_cast<float>(i) - 2048.0f) * 0.37f;
        return values;
    }

    void HalfFromTable(benchmark::State& state)
    {
        // Done before the timed loop, so the setup is not part of the measured conversion cost.
        InitializeHalfConversionTable();
        const std::vector<float> values = MakeFloats();
        std::vector<uint16_t> out(values.size());
        for (auto _ : state)
        {
            for (size_t i = 0; i < values.size(); ++i)
                out[i] = FloatToHalf(values[i]);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
    }

    // The peer: the processor's own conversion (F16C), which every compiler reaches the same way.
    __attribute__((target("f16c"))) void HalfFromHardware(benchmark::State& state)
    {
        // The target attribute enables F16C for this function alone; the processor running it must
        // support those instructions.
        const std::vector<float> values = MakeFloats();
        std::vector<uint16_t> out(values.size());
        for (auto _ : state)
        {
            // The rounding mode is given explicitly: nearest, with ties to even.
            for (size_t i = 0; i < values.size(); ++i)
                out[i] = _cvtss_sh(values[i], _MM_FROUND_TO_NEAREST_INT);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
    }
}

BENCHMARK(CurveEvaluateCached);
BENCHMARK(CurveEvaluateWithoutCache);
// Here one iteration converts all 4096 values, while a curve iteration is a single evaluation.
BENCHMARK(HalfFromTable);
BENCHMARK(HalfFromHardware);
