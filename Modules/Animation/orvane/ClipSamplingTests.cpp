// Clip sampling: the streamed decode's cache (untouched at one time, restarted backwards, the
// lead-in keys consumed first, the end frame never passed), the dense frames around a time,
// constants; and an outside reference: random Hermite curves built into a clip, sampled at 60 Hz
// forwards, backwards and at random times, against the curves' own evaluation (the landed
// AnimationCurve), and dense clips against the linear interpolation of the curves' own values.

#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/StreamedClipBuilder.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace orvane;

template<class T>
AnimationCurveTpl<T> SampleCurve(std::vector<KeyframeTpl<T>> keys)
{
    AnimationCurveTpl<T> curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

// The same slope on both sides makes the curve smooth through the key; with the default of 0 it is
// flat there.
Keyframe SampleKey(float time, float value, float slope = 0)
{
    Keyframe key(time, value);
    key.inSlope = key.outSlope = slope;
    return key;
}

// A clip of its own allocator: streamed float curves, a dense store, constants.
class ClipFixture : public ::testing::Test
{
protected:
    // The clip goes last because the pointers to its three arrays live in it. Arrays that a test
    // did not build are null here, as are the output and memory if MakeMemory was not called.
    ~ClipFixture() override
    {
        DestroyClipOutput(m_Output, m_Heap);
        DestroyClipMemory(m_Memory, m_Heap);
        m_Heap.Deallocate(m_Clip->m_StreamedClip.data.Get());
        m_Heap.Deallocate(m_Clip->m_DenseClip.m_SampleArray.Get());
        m_Heap.Deallocate(m_Clip->m_ConstantClip.data.Get());
        m_Heap.Deallocate(m_Clip);
    }

    // Curve i becomes streamed curve i. A failed assertion returns from this helper only, not from
    // the test that called it.
    void BuildStreamed(const std::vector<AnimationCurve>& curves)
    {
        StreamedClipBuilder* builder = CreateStreamedClipBuilder(uint32_t(curves.size()), 0);
        for (size_t i = 0; i < curves.size(); ++i)
            AddStreamedCurve(*builder, uint32_t(i), curves[i]);
        ASSERT_TRUE(FinishStreamedClip(*builder, m_Clip->m_StreamedClip, m_Heap));
        DestroyStreamedClipBuilder(builder);
    }

    // The array belongs to the clip and is freed by the fixture. Call this before MakeMemory,
    // which takes the number of constants to copy from dataSize.
    void SetConstants(std::vector<float> values)
    {
        float* data = static_cast<float*>(m_Heap.Allocate(values.size() * sizeof(float), 4));
        std::memcpy(data, values.data(), values.size() * sizeof(float));
        m_Clip->m_ConstantClip.dataSize = uint32_t(values.size());
        m_Clip->m_ConstantClip.data.Set(data);
    }

    // Call it once the clip's stores are filled, because the curve counts are fixed in both
    // objects here. It overwrites the pointers, so a test that calls it again must destroy the old
    // objects first.
    void MakeMemory()
    {
        m_Memory = CreateClipMemory(*m_Clip, m_Heap);
        m_Output = CreateClipOutput(*m_Clip, m_Heap);
    }

    // Returns a copy, because all evaluations share one output array and tests compare the results
    // of two of them.
    std::vector<float> Evaluate(float time, ClipMemory& memory)
    {
        EvaluateClip(*m_Clip, time, memory, *m_Output);
        return std::vector<float>(m_Output->m_Values, m_Output->m_Values + m_Clip->GetCurveCount());
    }

    // Must be declared before m_Clip, whose initializer already allocates from it.
    memory::HeapAllocator m_Heap{ kMemAnimation };
    Clip* m_Clip = CreateClip(m_Heap);
    ClipMemory* m_Memory = nullptr;
    ClipOutput* m_Output = nullptr;
};

// The segments are compared bit for bit, so two caches match only if they decoded the same keys. A
// cached time of NaN never matches.
bool SameCache(const ClipMemory& a, const ClipMemory& b)
{
    return a.m_CachedTime == b.m_CachedTime && a.m_ReadPosition == b.m_ReadPosition &&
        std::memcmp(a.m_KeyCache, b.m_KeyCache, a.m_StreamedCurveCount * sizeof(StreamedKeyCache)) == 0;
}

TEST_F(ClipFixture, StreamedCacheAtOneTimeBackwardsAndAtTheEnds)
{
    // The curves have different key times, so their segments change in different frames: the first
    // at 0, 1 and 2, the second at 0.5 and 1.5.
    BuildStreamed({ SampleCurve<float>({ SampleKey(0, 1, 1), SampleKey(1, 2, 1), SampleKey(2, 0) }), SampleCurve<float>({ SampleKey(0.5f, -3), SampleKey(1.5f, 3, 2) }) });
    MakeMemory();
    EXPECT_EQ(-INFINITY, m_Memory->m_CachedTime);
    EXPECT_EQ(0, m_Memory->m_ReadPosition);

    // Before every key: the lead-in keys give the first values.
    EXPECT_EQ((std::vector<float>{ 1, -3 }), Evaluate(-5, *m_Memory));
    // Even a time before the first key moves the position, because the lead-in frame has been
    // consumed.
    EXPECT_GT(m_Memory->m_ReadPosition, 0);

    Evaluate(1.25f, *m_Memory);
    // A snapshot by hand: the segments are copied into an array of its own, since copying the
    // struct would share the pointer and the comparison would always hold.
    ClipMemory* before = CreateClipMemory(*m_Clip, m_Heap);
    std::memcpy(before->m_KeyCache, m_Memory->m_KeyCache, 2 * sizeof(StreamedKeyCache));
    before->m_CachedTime = m_Memory->m_CachedTime;
    before->m_ReadPosition = m_Memory->m_ReadPosition;
    Evaluate(1.25f, *m_Memory);
    EXPECT_TRUE(SameCache(*before, *m_Memory));

    // 1.0 after 2.0 decodes from the start: the same values and state as a fresh memory.
    Evaluate(2.0f, *m_Memory);
    // A memory that has never been sampled serves as the reference for what a restart has to
    // produce.
    ClipMemory* fresh = CreateClipMemory(*m_Clip, m_Heap);
    const std::vector<float> expected = Evaluate(1.0f, *fresh);
    EXPECT_EQ(expected, Evaluate(1.0f, *m_Memory));
    EXPECT_TRUE(SameCache(*fresh, *m_Memory));
    // Time 1 falls exactly on a key, so its value must come back without rounding.
    EXPECT_EQ(2.0f, expected[0]);

    // Past the last keys the last values hold; an infinite time stops at the end frame, and a
    // NaN one decodes again from the start.
    EXPECT_EQ((std::vector<float>{ 0, 3 }), Evaluate(100, *m_Memory));
    Evaluate(INFINITY, *m_Memory);
    // The end frame is a header with no keys, two words or 8 bytes, so the position stops right at
    // its start.
    EXPECT_EQ(int32_t(m_Clip->m_StreamedClip.dataSize * 4 - 8), m_Memory->m_ReadPosition);
    Evaluate(NAN, *m_Memory);
    // No frame time compares as at or before NaN, so after the restart nothing is decoded. The
    // next finite time then restarts too, as it cannot be ordered against a cached NaN.
    EXPECT_EQ(0, m_Memory->m_ReadPosition);
    EXPECT_EQ(expected, Evaluate(1.0f, *m_Memory));
    DestroyClipMemory(before, m_Heap);
    DestroyClipMemory(fresh, m_Heap);
}

TEST_F(ClipFixture, DenseFramesAroundATime)
{
    // Frames at 1.0, 1.5, 2.0 of two curves: (0, 10), (1, 20), (4, 40).
    ASSERT_TRUE(InitDenseClip(m_Clip->m_DenseClip, 2, m_Heap, 1, 2, 2));
    // One frame after another with both curves side by side, the layout SampleDenseClip reads.
    const float samples[] = { 0, 10, 1, 20, 4, 40 };
    std::memcpy(m_Clip->m_DenseClip.m_SampleArray.Get(), samples, sizeof(samples));
    // The constants come after the two dense curves in the output, so each case below expects 7.5
    // and -1 at the end.
    SetConstants({ 7.5f, -1 });
    MakeMemory();

    struct Case
    {
        float time, first, second;
    };
    // At 1.25 the position is halfway from frame 0 to frame 1, giving 0.5 and 15. At 0.75 the
    // fraction is -0.5, giving 0 - 0.5 * 1 = -0.5 and 10 - 0.5 * 10 = 5.
    const Case cases[] = {
        { 1.0f, 0, 10 },     { 1.25f, 0.5f, 15 }, { 1.75f, 2.5f, 30 }, // inside
        { 0.75f, -0.5f, 5 },                                          // less than a frame before: a negative fraction
        { 0.25f, 0, 10 },                                             // more than a frame before: frame 0
        { 2.0f, 4, 40 },     { 9.0f, 4, 40 },                         // at and past the last frame
    };
    for (const Case& c : cases)
        EXPECT_EQ((std::vector<float>{ c.first, c.second, 7.5f, -1 }), Evaluate(c.time, *m_Memory)) << c.time;
    EXPECT_EQ(2u, m_Memory->m_ConstantCurveCount);
    // Both frames clamp to 0, but the fraction stays NaN and carries through to the value.
    EXPECT_TRUE(std::isnan(Evaluate(NAN, *m_Memory)[0]));
}

// A stream damaged after its check (or never checked) is decoded only as far as it holds: a key
// of a curve past the cache, a key count past the end, a stream with no end frame. The frames
// before the damage still give their values; nothing is read or written outside.
TEST_F(ClipFixture, DamagedStreamStopsAtTheDamage)
{
    // The stream holds floats as raw words, so the test data needs their bit patterns.
    auto word = [](float value) { uint32_t bits; std::memcpy(&bits, &value, 4); return bits; };
    // Frame at 0 holds curve 0 at 5, frame at 1 (the damaged one) would hold it at 9.
    auto frame0 = [&] { return std::vector<uint32_t>{ word(0), 1, 0, 0, 0, 0, word(5) }; };
    // The tail follows the good frame: time, key count, then for a key its curve index and four
    // coefficients. Only the last coefficient is set, so a segment is flat and its value shows
    // which frame was decoded last.
    struct Case { const char* name; std::vector<uint32_t> tail; };
    // The count 0x0CCCCCCD is 214748365 keys of 20 bytes, or 2^32 + 4 bytes; in 32-bit arithmetic
    // that would shrink to 4 and seem to fit.
    const Case cases[] = {
        { "key of a curve past the cache", { word(1), 1, 2, 0, 0, 0, word(9), word(INFINITY), 0 } },
        { "key of a huge curve index", { word(1), 1, 0xFFFFFFFFu, 0, 0, 0, word(9), word(INFINITY), 0 } },
        { "key count past the end", { word(1), 0x7FFFFFFFu, 0, 0, 0, 0, word(9) } },
        { "key count of a large word", { word(1), 0x0CCCCCCDu, 0, 0, 0, 0, word(9) } },
        { "no end frame", { word(1), 1, 0, 0, 0, 0, word(9) } },
        { "a frame header cut short", { word(1) } },
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> words = frame0();
        words.insert(words.end(), c.tail.begin(), c.tail.end());
        uint32_t* data = static_cast<uint32_t*>(m_Heap.Allocate(words.size() * 4, 4));
        std::memcpy(data, words.data(), words.size() * 4);
        // Frees the stream of the case before; in the first round there is none and the pointer is
        // null.
        m_Heap.Deallocate(m_Clip->m_StreamedClip.data.Get());
        m_Clip->m_StreamedClip.data.Set(data);
        m_Clip->m_StreamedClip.dataSize = uint32_t(words.size());
        // With a single curve the cache has one entry, so index 2 is already outside it.
        m_Clip->m_StreamedClip.curveCount = 1;
        // Each case needs a new memory, because a read position only makes sense for the stream it
        // was reached in.
        DestroyClipOutput(m_Output, m_Heap);
        DestroyClipMemory(m_Memory, m_Heap);
        MakeMemory();
        // True only for the case without an end frame: its second frame is complete and names
        // curve 0, so it still counts. The size is tested first so that the short tail is not read
        // past its end.
        const bool past = c.tail.size() >= 7 && c.tail[2] == 0 && c.tail[1] == 1;
        // The times rise, so the later ones resume at the damaged frame and have to stop there
        // again.
        for (float time : { 0.5f, 2.0f, 1e30f })
            EXPECT_EQ(time >= 1.0f && past ? 9.0f : 5.0f, Evaluate(time, *m_Memory)[0]) << c.name << " at " << time;
        EXPECT_LE(size_t(m_Memory->m_ReadPosition), words.size() * 4) << c.name;
    }
}

TEST_F(ClipFixture, ConstantsAloneForAnyTimeAndPartialCounts)
{
    SetConstants({ 1, 2, 3 });
    MakeMemory();
    // No streamed or dense curves exist here, so time is never used and even NaN leaves the values
    // alone.
    for (float time : { -1e30f, 0.0f, 3.5f, INFINITY, NAN })
        EXPECT_EQ((std::vector<float>{ 1, 2, 3 }), Evaluate(time, *m_Memory));

    ClipMemory* two = CreateClipMemoryForCurveCount(*m_Clip, 2, m_Heap);
    EXPECT_EQ(2u, two->m_ConstantCurveCount);
    // The limit of 10 is cut to the 3 constants the clip has.
    ClipMemory* beyond = CreateClipMemoryForCurveCount(*m_Clip, 10, m_Heap);
    EXPECT_EQ(3u, beyond->m_ConstantCurveCount);
    DestroyClipMemory(two, m_Heap);
    DestroyClipMemory(beyond, m_Heap);
    DestroyClipMemory(nullptr, m_Heap);
    DestroyClipOutput(nullptr, m_Heap);
    ClearClipOutput(*m_Output, 3);
    EXPECT_EQ(0.0f, m_Output->m_Values[2]);
}

// --- Outside reference: the landed curve evaluation ---------------------------------------------

// Keys at unequal spacing with random values and slopes; about one segment in six stepped.
template<class T>
std::vector<KeyframeTpl<T>> RandomKeys(std::mt19937& random, int components)
{
    // Gaps of at least 0.02 keep the key times rising. The first key is at -0.5 or later and the
    // last, after at most six gaps, at about 4.1 or earlier.
    std::uniform_real_distribution<float> value(-2, 2), slope(-3, 3), gap(0.02f, 0.6f), start(-0.5f, 0.5f);
    std::uniform_int_distribution<int> keyCount(1, 7), step(0, 5);
    std::vector<KeyframeTpl<T>> keys(keyCount(random));
    float time = start(random);
    for (KeyframeTpl<T>& key : keys)
    {
        key = KeyframeTpl<T>(time, T());
        // Reads value and slopes as plain runs of floats, so components must match the number of
        // floats in T.
        float* v = reinterpret_cast<float*>(&key.value);
        float* in = reinterpret_cast<float*>(&key.inSlope);
        float* out = reinterpret_cast<float*>(&key.outSlope);
        // One draw decides for the whole key, so all its components step together. An infinite
        // outgoing slope is what marks the segment as stepped.
        const bool stepped = step(random) == 0;
        for (int i = 0; i < components; ++i)
        {
            v[i] = value(random);
            in[i] = slope(random);
            out[i] = stepped ? INFINITY : slope(random);
        }
        time += gap(random);
    }
    return keys;
}

// One curve of three possible types. kind says which member is in use and is also its number of
// components; first is where those components start in the flat output.
struct ReferenceCurve
{
    int kind = 0; // components: 1, 3 or 4
    uint32_t first = 0;
    AnimationCurve f;
    AnimationCurveVec3 v;
    AnimationCurveQuat q;

    void Add(StreamedClipBuilder& builder) const
    {
        if (kind == 1)
            AddStreamedCurve(builder, first, f);
        else if (kind == 3)
            AddStreamedCurve(builder, first, v);
        else
            AddStreamedCurve(builder, first, q);
    }
    void AddDense(DenseClip& clip) const
    {
        if (kind == 1)
            SampleDenseCurve(clip, first, f);
        else if (kind == 3)
            SampleDenseCurve(clip, first, v);
        else
            SampleDenseCurve(clip, first, q);
    }
    // The landed evaluation, component by component.
    void Evaluate(float time, float* out) const
    {
        // 12 and 16 bytes are the three and four floats of a vector and a quaternion.
        if (kind == 1)
            out[0] = f.Evaluate(time);
        else if (kind == 3)
            std::memcpy(out, v.Evaluate(time).GetPtr(), 12);
        else
            std::memcpy(out, q.Evaluate(time).GetPtr(), 16);
    }
};

std::vector<ReferenceCurve> RandomCurves(std::mt19937& random, int count, uint32_t& components)
{
    std::vector<ReferenceCurve> curves(count);
    components = 0;
    for (int i = 0; i < count; ++i)
    {
        ReferenceCurve& curve = curves[i];
        // The types take turns, so every three curves use 1 + 3 + 4 = 8 components: 60 curves make
        // 160, and 200 make 532.
        curve.kind = (i % 3 == 0) ? 1 : (i % 3 == 1) ? 3 : 4;
        curve.first = components;
        if (curve.kind == 1)
            curve.f = SampleCurve(RandomKeys<float>(random, 1));
        else if (curve.kind == 3)
            curve.v = SampleCurve(RandomKeys<Vector3f>(random, 3));
        else
            curve.q = SampleCurve(RandomKeys<Quaternionf>(random, 4));
        // Added after first is set, so the ranges follow each other without gaps and the final sum
        // is the curve count the builder needs.
        components += curve.kind;
    }
    return curves;
}

TEST_F(ClipFixture, StreamedEqualsTheCurvesOwnEvaluation)
{
    // A fixed seed makes a failure repeat from run to run.
    std::mt19937 random(20261231);
    uint32_t components = 0;
    const std::vector<ReferenceCurve> curves = RandomCurves(random, 200, components);
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(components, 0);
    for (const ReferenceCurve& curve : curves)
        curve.Add(*builder);
    ASSERT_TRUE(FinishStreamedClip(*builder, m_Clip->m_StreamedClip, m_Heap));
    DestroyStreamedClipBuilder(builder);
    MakeMemory();

    std::vector<float> times;
    // From -0.5 to 5 seconds, which takes in the lead-in before the first keys and the hold after
    // the last ones.
    for (int f = -30; f <= 300; ++f)
        times.push_back(f / 60.0f);
    // Each step back forces a decode from the start. The first entry repeats the 5.0 that ended
    // the forward pass, so sampling twice at one time is covered as well.
    for (int f = 300; f >= -30; --f)
        times.push_back(f / 60.0f);
    std::uniform_real_distribution<float> anywhere(-1, 5);
    for (int i = 0; i < 300; ++i)
        times.push_back(anywhere(random));

    int mismatches = 0;
    std::vector<float> expected(components);
    for (float time : times)
    {
        const std::vector<float> values = Evaluate(time, *m_Memory);
        // Each curve writes its own range starting at first, which lines expected up with the
        // sampled values.
        for (const ReferenceCurve& curve : curves)
            curve.Evaluate(time, &expected[curve.first]);
        // The negated comparison counts NaN as a mismatch. All mismatches are counted, but only
        // the first ten are printed.
        for (uint32_t k = 0; k < components; ++k)
            if (!(std::fabs(values[k] - expected[k]) <= 1e-5f) && mismatches++ < 10)
                ADD_FAILURE() << "component " << k << " at " << time << ": " << values[k] << " against " << expected[k];
    }
    EXPECT_EQ(0, mismatches);
}

TEST_F(ClipFixture, DenseEqualsTheLinearInterpolationOfTheCurvesValues)
{
    std::mt19937 random(7);
    uint32_t components = 0;
    const std::vector<ReferenceCurve> curves = RandomCurves(random, 60, components);
    const float begin = -0.25f, rate = 30;
    ASSERT_TRUE(InitDenseClip(m_Clip->m_DenseClip, components, m_Heap, begin, 3.0f, rate));
    for (const ReferenceCurve& curve : curves)
        curve.AddDense(m_Clip->m_DenseClip);
    // The dense curve count is set by InitDenseClip, so the output is sized correctly only after
    // that call.
    MakeMemory();

    const int32_t frames = m_Clip->m_DenseClip.m_FrameCount;
    std::uniform_real_distribution<float> anywhere(begin, 3.0f);
    std::vector<float> a(components), b(components);
    int mismatches = 0;
    for (int i = 0; i < 300; ++i)
    {
        const float time = anywhere(random);
        const std::vector<float> values = Evaluate(time, *m_Memory);
        // The reference works in double so that its own rounding stays well below the tolerance.
        const double x = (double(time) - begin) * rate;
        // Times are never before begin, so the cast rounds down. At the last frame both indices
        // are equal, a and b agree, and the fraction drops out.
        const int32_t frame = std::min(int32_t(x), frames - 1);
        const int32_t next = std::min(frame + 1, frames - 1);
        const double fraction = x - frame;
        for (const ReferenceCurve& curve : curves)
        {
            // The curves are evaluated at the frame times and not at the sampled time, since a
            // dense clip knows only its frames and a curve's bend between them is lost.
            curve.Evaluate(begin + float(frame) / rate, &a[curve.first]);
            curve.Evaluate(begin + float(next) / rate, &b[curve.first]);
        }
        for (uint32_t k = 0; k < components; ++k)
        {
            const double expected = a[k] + fraction * (double(b[k]) - a[k]);
            if (!(std::fabs(values[k] - expected) <= 1e-5) && mismatches++ < 10)
                ADD_FAILURE() << "component " << k << " at " << time << ": " << values[k] << " against " << expected;
        }
    }
    EXPECT_EQ(0, mismatches);
}
} // namespace
