// One clip sample at 60 Hz, forwards: 64 streamed and 64 dense float curves evaluated through
// EvaluateClip and moved into a value array's float slots, beside a direct loop that evaluates
// the same keys with AnimationCurve::Evaluate (each curve with its own cache) into a float array.
// The ratio is what the clip's stores, the decode and the slot maps cost against the curves.

#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/ClipValues.h"
#include "Modules/Animation/orvane/StreamedClipBuilder.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/Math/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using namespace orvane;

// The first 64 curves go into the clip's streamed store and the other 64 into its dense store, so
// curve 64 becomes dense curve 0. DirectLoop walks all 128 in the same order.
constexpr int kStreamed = 64;
constexpr int kDense = 64;
constexpr int kCurves = kStreamed + kDense;
constexpr float kLength = 2.0f;
constexpr float kRate = 60.0f;

std::vector<AnimationCurve> MakeCurves()
{
    // The fixed seed draws the same keys on each run, so timings from separate runs measure the
    // same curves.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<AnimationCurve> curves(kCurves);
    for (AnimationCurve& curve : curves)
    {
        std::vector<Keyframe> keys;
        // Nine keys at 0, 0.25, 0.5 and so on up to 2.0 cover all of kLength, so a time from
        // NextTime lies between the first key and the last.
        for (int k = 0; k <= 8; ++k)
        {
            Keyframe key(kLength * k / 8, value(random));
            key.inSlope = key.outSlope = value(random);
            keys.push_back(key);
        }
        curve.Assign(keys.data(), keys.data() + keys.size());
    }
    return curves;
}

const std::vector<AnimationCurve>& Curves()
{
    // Built once, on the first call, which both benchmarks make before their timed loops.
    static const std::vector<AnimationCurve> s_Curves = MakeCurves();
    return s_Curves;
}

// Keeps the time within 0 to kLength: 1.0 becomes about 1.017, and a step past 2.0 starts again at
// 0, the one jump backwards in the sequence.
float NextTime(float time)
{
    time += 1.0f / kRate;
    return time > kLength ? 0.0f : time;
}

void ClipSample(benchmark::State& state)
{
    memory::HeapAllocator heap(kMemAnimation);
    Clip* clip = CreateClip(heap);
    // 64 * 10 = 640 leaves room above the 64 * 9 = 576 keys that MakeCurves produces for these
    // curves.
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(kStreamed, kStreamed * 10);
    for (int i = 0; i < kStreamed; ++i)
        AddStreamedCurve(*builder, i, Curves()[i]);
    // The finished data comes from heap and not from the builder, so the builder can go at once
    // while the clip's array is freed at the end.
    FinishStreamedClip(*builder, clip->m_StreamedClip, heap);
    DestroyStreamedClipBuilder(builder);
    InitDenseClip(clip->m_DenseClip, kDense, heap, 0, kLength, kRate);
    for (int i = 0; i < kDense; ++i)
        SampleDenseCurve(clip->m_DenseClip, i, Curves()[kStreamed + i]);

    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, kCurves, heap);
    ValueArray* defaults = CreateValueArray(*constant, heap);
    ValueArray* values = CreateValueArray(*constant, heap);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, heap);
    // An identity map: clip curve i lands in float slot i. The maps hold a bare pointer into this
    // vector, so it must outlive the timed loop and keep its size.
    std::vector<int16_t> floatMap(kCurves);
    for (int i = 0; i < kCurves; ++i)
        floatMap[i] = int16_t(i);
    AnimationSetClip maps;
    maps.m_FloatMap = floatMap.data();
    // Created once and passed to each evaluation, so state from one sample can serve the next, as
    // the caches do in DirectLoop.
    ClipMemory* memory = CreateClipMemory(*clip, heap);
    ClipOutput* output = CreateClipOutput(*clip, heap);

    float time = 0;
    for (auto _ : state)
    {
        EvaluateClip(*clip, time, *memory, *output);
        ValuesFromClip(*defaults, output->m_Values, maps, 4, *values, *mask, false, nullptr);
        benchmark::DoNotOptimize(values->m_FloatValues.Get());
        time = NextTime(time);
    }

    DestroyClipOutput(output, heap);
    DestroyClipMemory(memory, heap);
    DestroyValueArrayMask(mask, heap);
    DestroyValueArray(values, heap);
    DestroyValueArray(defaults, heap);
    DestroyValueArrayConstant(constant, heap);
    // Both arrays are reached through the clip, so the clip itself has to be freed last.
    heap.Deallocate(clip->m_StreamedClip.data.Get());
    heap.Deallocate(clip->m_DenseClip.m_SampleArray.Get());
    heap.Deallocate(clip);
}

void DirectLoop(benchmark::State& state)
{
    const std::vector<AnimationCurve>& curves = Curves();
    // One cache per curve, kept across iterations; a shared one would be overwritten by the next
    // curve before it could help.
    std::vector<AnimationCurve::Cache> caches(kCurves);
    std::vector<float> values(kCurves);
    float time = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kCurves; ++i)
            values[i] = curves[i].Evaluate(time, &caches[i]);
        benchmark::DoNotOptimize(values.data());
        time = NextTime(time);
    }
}
} // namespace

BENCHMARK(ClipSample)->Name("ClipSampling/project");
BENCHMARK(DirectLoop)->Name("ClipSampling/peer-directloop");
