// The particle values' four-wide evaluators over 100,000 particles, each beside a plain scalar
// loop computing the same values per particle (AnimationCurve::Evaluate times the scalar, float
// colour multiplies): the ratio of each pair is the four-wide gain.
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    // Must stay a multiple of four, since FourWide loads and stores four values from each index it
    // visits. Its last group starts at 99,996.
    constexpr size_t kParticles = 100000;

    struct Particles
    {
        std::vector<float> ages;
        std::vector<float> times;
        std::vector<uint32_t> seeds;  // the heap's 16-byte alignment: groups of four load aligned
        std::vector<float> out;
        std::vector<ColorRGBA32> colors;

        // The arrays get their full size here, so the timed loops write in place and do not
        // allocate.
        Particles() : ages(kParticles), times(kParticles), seeds(kParticles), out(kParticles), colors(kParticles)
        {
            uint32_t state = 1;
            for (size_t i = 0; i < kParticles; ++i)
            {
                // The same start value gives the same seeds in each run. The multiplication wraps
                // at 32 bits, which the generator relies on.
                state = state * 1664525u + 1013904223u;
                seeds[i] = state;
                // The top 24 bits fit a float exactly, so the age is a percentage from 0 to just
                // under 100. A state of 0x80000000 gives 0.5 and so an age of 50; the matching
                // entry in times is the same age as a fraction, 0.5.
                ages[i] = float(state >> 8) / float(1u << 24) * 100.0f;
                times[i] = ages[i] * 0.01f;
                colors[i] = ColorRGBA32(uint8_t(state), uint8_t(state >> 8), uint8_t(state >> 16), 255);
            }
        }
    };

    Particles& GetParticles()
    {
        // One set serves every benchmark. The curve benchmarks overwrite out, while the colour
        // ones change colors and leave the result for whichever runs next.
        static Particles particles;
        return particles;
    }

    // The same slope on both sides makes the curve pass through the key without a kink.
    Keyframe BenchKey(float time, float value, float slope)
    {
        Keyframe key(time, value);
        key.inSlope = slope;
        key.outSlope = slope;
        return key;
    }

    // Builds the curve that both halves of a pair evaluate. `fast` selects the keys: three for the
    // maximum curve and two for the minimum, or else five for both. In the scalar modes no keys
    // are assigned, so `fast` makes no difference there.
    MinMaxCurve MakeCurve(int mode, bool fast)
    {
        MinMaxCurve curve(kMemParticles);
        curve.Reset(mode, 2.0f);
        const Keyframe fastKeys[3] = {BenchKey(0, 0, 1), BenchKey(0.5f, 1, 0), BenchKey(1, 0.25f, -1)};
        const Keyframe slowKeys[5] = {BenchKey(0, 0, 1), BenchKey(0.25f, 1, 0), BenchKey(0.5f, 0.5f, 0), BenchKey(0.75f, 1, 0), BenchKey(1, 0, -1)};
        if (MinMaxCurve::UsesMaxCurve(mode))
            fast ? curve.EditMaxCurve().curve.Assign(fastKeys, fastKeys + 3) : curve.EditMaxCurve().curve.Assign(slowKeys, slowKeys + 5);
        // In the five-key case both curves get the same keys, so the two ends of the blend are
        // equal there; both are still evaluated.
        const Keyframe lowKeys[2] = {BenchKey(0, 0.2f, 0), BenchKey(1, 0.8f, 0)};
        if (MinMaxCurve::UsesMinCurve(mode))
            fast ? curve.EditMinCurve().curve.Assign(lowKeys, lowKeys + 2) : curve.EditMinCurve().curve.Assign(slowKeys, slowKeys + 5);
        curve.minScalar = 0.5f;
        // Comes after the last key has been assigned, so that it builds from the finished curves.
        curve.BuildCurves();
        return curve;
    }

    // The kind is a template argument, so the evaluator is chosen when compiling and the timed
    // loop carries no test of the mode.
    template<CurveEvaluationKind Kind>
    void FourWide(benchmark::State& state, int mode, bool fast)
    {
        Particles& p = GetParticles();
        const MinMaxCurve curve = MakeCurve(mode, fast);
        // The kind follows from the mode and the keys at run time, while the evaluator below is
        // fixed. A curve of another kind would put the wrong path under this benchmark's name, so
        // the run is reported as an error instead.
        if (GetCurveEvaluationKind(curve) != Kind)
        {
            state.SkipWithError("the curve is not of the benchmarked kind");
            return;
        }
        // Declared outside the loop, so the same caches serve all groups and passes.
        CurveEvaluationCaches caches;
        for (auto _ : state)
        {
            for (size_t i = 0; i < kParticles; i += 4)
            {
                const math4::float4 t = math4::LoadUnaligned(&p.times[i]);
                // Stepping i by four moves the seed address by 16 bytes, which keeps each group on
                // the alignment of the first. Scalar passes the same seeds and the same constant,
                // so the two loops draw for the same particles.
                const math4::float4 r = ParticleRandom01x4(&p.seeds[i], 0x1234u);
                math4::StoreUnaligned(&p.out[i], EvaluateCurve4<Kind>(curve, t, r, caches));
            }
            benchmark::DoNotOptimize(p.out.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
    }

    // The same values the plain way: per particle, the keyframe evaluator times the scalar, and
    // the random blend where the mode draws.
    void Scalar(benchmark::State& state, int mode, bool fast)
    {
        Particles& p = GetParticles();
        const MinMaxCurve curve = MakeCurve(mode, fast);
        for (auto _ : state)
        {
            for (size_t i = 0; i < kParticles; ++i)
            {
                // Drawn even in the modes that do not use it, as the four-wide loop does, so both
                // sides pay for the draw.
                const float r = ParticleRandom01(p.seeds[i], 0x1234u).value;
                float value = curve.scalar;
                // A draw of 0 gives minScalar and a draw of 1 gives scalar.
                if (mode == kModeRandomBetweenScalars)
                    value = curve.minScalar + r * (curve.scalar - curve.minScalar);
                else if (mode != kModeScalar)
                {
                    // At time 0.5 the three-key curve passes through its key of value 1, so the
                    // result there is the scalar itself.
                    const float hi = curve.GetMaxRecord()->curve.Evaluate(p.times[i]) * curve.scalar;
                    value = hi;
                    if (mode == kModeRandomBetweenCurves)
                    {
                        // The minimum curve is multiplied by the same scalar as the maximum one,
                        // not by minScalar. At time 0 the fast keys give lo = 0.2 and hi = 0 times
                        // the scalar, so a draw of 0.25 yields 0.15 times the scalar.
                        const float lo = curve.GetMinRecord()->curve.Evaluate(p.times[i]) * curve.scalar;
                        value = lo + r * (hi - lo);
                    }
                }
                p.out[i] = value;
            }
            benchmark::DoNotOptimize(p.out.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
    }

    // Each four-wide benchmark has a scalar partner with the same mode and the same `fast`. Change
    // both together, or their ratio stops meaning anything.
    void BM_CurveConstant(benchmark::State& state) { FourWide<kCurveKindConstant>(state, kModeScalar, true); }
    void BM_CurveConstantScalar(benchmark::State& state) { Scalar(state, kModeScalar, true); }
    void BM_CurveTwoConstants(benchmark::State& state) { FourWide<kCurveKindTwoConstants>(state, kModeRandomBetweenScalars, true); }
    void BM_CurveTwoConstantsScalar(benchmark::State& state) { Scalar(state, kModeRandomBetweenScalars, true); }
    void BM_CurveFast(benchmark::State& state) { FourWide<kCurveKindFastCurve>(state, kModeCurve, true); }
    void BM_CurveFastScalar(benchmark::State& state) { Scalar(state, kModeCurve, true); }
    void BM_CurveTwoFast(benchmark::State& state) { FourWide<kCurveKindTwoFastCurves>(state, kModeRandomBetweenCurves, true); }
    void BM_CurveTwoFastScalar(benchmark::State& state) { Scalar(state, kModeRandomBetweenCurves, true); }
    // This has the same mode as the pair above it; the five-key curves alone are what make it the
    // plain kind.
    void BM_CurvePlain(benchmark::State& state) { FourWide<kCurveKindPlain>(state, kModeRandomBetweenCurves, false); }
    void BM_CurvePlainScalar(benchmark::State& state) { Scalar(state, kModeRandomBetweenCurves, false); }

    Gradient BenchGradient()
    {
        Gradient gradient;
        const GradientColorKey keys[4] = {{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 1, 0), 0.3f}, {ColorRGBAf(0, 0, 1), 0.7f}, {ColorRGBAf(1, 1, 1), 1.0f}};
        gradient.SetColorKeys(keys, 4);
        return gradient;
    }

    void BM_ColorOverLifetime(benchmark::State& state)
    {
        Particles& p = GetParticles();
        SampledGradient sampled;
        // The gradient is sampled once before timing, so the loop measures applying it and not
        // building it.
        BuildSampledGradient(BenchGradient(), sampled);
        // The columns are raw pointers into the shared arrays, which keep their size, so they stay
        // valid through the loop.
        const ParticleColorColumns columns = {p.ages.data(), p.seeds.data(), p.colors.data(), kParticles};
        for (auto _ : state)
        {
            ApplyOptimizedGradient<false>(columns, sampled);
            benchmark::DoNotOptimize(p.colors.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
    }

    // Per particle: the gradient's float colour at its age, multiplied in floats.
    void BM_ColorOverLifetimeScalar(benchmark::State& state)
    {
        Particles& p = GetParticles();
        const Gradient gradient = BenchGradient();
        for (auto _ : state)
        {
            for (size_t i = 0; i < kParticles; ++i)
            {
                // The evaluator takes four times at once, so the particle's time is repeated and
                // just the first of the four results is used.
                const float t[4] = {p.times[i], p.times[i], p.times[i], p.times[i]};
                ColorRGBAf g[4];
                gradient.EvaluateBlend4(t, g);
                const ColorRGBA32 c = p.colors[i];
                // The product goes back into the array it was read from, so each pass works on the
                // colours the last one left: with a factor of 0.5, a channel of 200 becomes 100
                // and then 50.
                p.colors[i] = ToColorRGBA32(ColorRGBAf(c.r / 255.0f * g[0].r, c.g / 255.0f * g[0].g, c.b / 255.0f * g[0].b, c.a / 255.0f * g[0].a));
            }
            benchmark::DoNotOptimize(p.colors.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
    }
}

// Registered in pairs, the four-wide one first, so the two times to compare stand on neighbouring
// rows of the report.
BENCHMARK(BM_CurveConstant);
BENCHMARK(BM_CurveConstantScalar);
BENCHMARK(BM_CurveTwoConstants);
BENCHMARK(BM_CurveTwoConstantsScalar);
BENCHMARK(BM_CurveFast);
BENCHMARK(BM_CurveFastScalar);
BENCHMARK(BM_CurveTwoFast);
BENCHMARK(BM_CurveTwoFastScalar);
BENCHMARK(BM_CurvePlain);
BENCHMARK(BM_CurvePlainScalar);
BENCHMARK(BM_ColorOverLifetime);
BENCHMARK(BM_ColorOverLifetimeScalar);
