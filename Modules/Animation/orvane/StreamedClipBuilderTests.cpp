// Clip builders: the streamed stream's frames and keys (lead-in, segments, closing keys, shared
// frame headers by curve, the end frame), the minimum segment, step curves, held steps, and the
// dense store's frame count and layout.

#include "Modules/Animation/orvane/StreamedClipBuilder.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace orvane;

// The lowest finite float, the time the tests expect on the lead-in frame; no finite key time lies
// before it.
constexpr float kLowest = -3.4028235e38f;

// The copy moves the bits unchanged, so a word holding a time, a coefficient or a NaN pattern
// comes out exactly as stored.
float BuilderWordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Five words in the stream: the curve index, then the cubic's coefficients from the highest power
// down. At t seconds into the segment the value is c[0]t³ + c[1]t² + c[2]t + c[3], so c[3] is the
// value at the key itself.
struct DecodedKey
{
    uint32_t curve;
    float c[4];
};
struct DecodedFrame
{
    float time;
    std::vector<DecodedKey> keys;
};

// The stream as frames; the end frame is the last entry.
std::vector<DecodedFrame> DecodeStream(const StreamedClip& clip)
{
    std::vector<DecodedFrame> frames;
    const uint32_t* data = clip.data.Get();
    // dataSize counts 32-bit words. Each frame takes two header words (time, key count) plus five
    // per key, and the next header is found only by stepping over exactly that many.
    for (uint32_t at = 0; at < clip.dataSize;)
    {
        DecodedFrame frame{ BuilderWordAsFloat(data[at]), {} };
        const uint32_t count = data[at + 1];
        at += 2;
        for (uint32_t k = 0; k < count; ++k, at += 5)
            frame.keys.push_back({ data[at], { BuilderWordAsFloat(data[at + 1]), BuilderWordAsFloat(data[at + 2]), BuilderWordAsFloat(data[at + 3]), BuilderWordAsFloat(data[at + 4]) } });
        frames.push_back(frame);
    }
    return frames;
}

// The fixture owns the stream's data through m_Heap and frees it once at the end, so a test may
// call Finish only once.
class StreamedClipBuilderTests : public ::testing::Test
{
protected:
    ~StreamedClipBuilderTests() override { m_Heap.Deallocate(m_Clip.data.Get()); }

    // Finishes builder into m_Clip and destroys it.
    std::vector<DecodedFrame> Finish(StreamedClipBuilder* builder)
    {
        // An EXPECT, because gtest's ASSERT macros return without a value and this method returns
        // the frames. The builder is destroyed before decoding, so the frames come from the clip's
        // data alone.
        EXPECT_TRUE(FinishStreamedClip(*builder, m_Clip, m_Heap));
        DestroyStreamedClipBuilder(builder);
        return DecodeStream(m_Clip);
    }

    memory::HeapAllocator m_Heap{ kMemAnimation };
    StreamedClip m_Clip;
};

AnimationCurve BuilderCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    // An initializer list gives only const elements; the vector supplies a mutable contiguous
    // range for Assign.
    std::vector<Keyframe> copy(keys);
    curve.Assign(copy.data(), copy.data() + copy.size());
    return curve;
}

// Slopes default to flat, which reduces a segment's cubic to c0 = -2 dy / dx³ and c1 = 3 dy / dx².
Keyframe BuilderKey(float time, float value, float inSlope = 0, float outSlope = 0)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

TEST_F(StreamedClipBuilderTests, TwoKeyCurveGivesLeadInSegmentAndClosingKeys)
{
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(1, 3);
    AddStreamedCurve(*builder, 0, BuilderCurve({ BuilderKey(0, 1, 0, 2), BuilderKey(1, 4, -1, 0) }));
    const std::vector<DecodedFrame> frames = Finish(builder);

    ASSERT_EQ(4u, frames.size());
    // Four headers of 2 words and three keys of 5: 8 + 15 = 23.
    EXPECT_EQ(23u, m_Clip.dataSize);
    EXPECT_EQ(1u, m_Clip.curveCount);
    EXPECT_EQ(kLowest, frames[0].time);
    EXPECT_EQ(0.0f, frames[1].time);
    EXPECT_EQ(1.0f, frames[2].time);
    EXPECT_EQ(INFINITY, frames[3].time);
    EXPECT_TRUE(frames[3].keys.empty());
    // The lead-in holds the first key's value and the closing key the last one's, both as
    // constants. memcmp compares bits, so a negative zero among the coefficients would fail too.
    const float lead[4] = { 0, 0, 0, 1 }, closing[4] = { 0, 0, 0, 4 };
    EXPECT_EQ(0, std::memcmp(lead, frames[0].keys.at(0).c, sizeof(lead)));
    EXPECT_EQ(0, std::memcmp(closing, frames[2].keys.at(0).c, sizeof(closing)));
    // dy 3, m1 2, m2 -1 over dx 1: c0 = m1 + m2 - 2 dy, c1 = 3 dy - 2 m1 - m2.
    const float* c = frames[1].keys.at(0).c;
    // 2 - 1 - 6 = -5, and below 9 - 4 + 1 = 6. At t = 1 the cubic gives -5 + 6 + 2 + 1 = 4, the
    // second key's value.
    EXPECT_FLOAT_EQ(-5.0f, c[0]);
    EXPECT_FLOAT_EQ(6.0f, c[1]);
    EXPECT_EQ(2.0f, c[2]);
    EXPECT_EQ(1.0f, c[3]);
}

TEST_F(StreamedClipBuilderTests, CurvesKeyedAtOneTimeShareFramesOrderedByCurve)
{
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(3, 9);
    // Added out of index order: the frames still list curve 0, 1, 2.
    AddStreamedCurve(*builder, 2, BuilderCurve({ BuilderKey(0, 20), BuilderKey(0.5f, 21) }));
    AddStreamedCurve(*builder, 0, BuilderCurve({ BuilderKey(0, 0), BuilderKey(0.5f, 1) }));
    AddStreamedCurve(*builder, 1, BuilderCurve({ BuilderKey(0, 10), BuilderKey(0.5f, 11) }));
    const std::vector<DecodedFrame> frames = Finish(builder);

    // Lead-in, 0, 0.5 and the end frame: equal times from the three curves merge into one frame.
    ASSERT_EQ(4u, frames.size());
    // Stops before the end frame, which has no keys.
    for (int f = 0; f < 3; ++f)
    {
        ASSERT_EQ(3u, frames[f].keys.size());
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(k, frames[f].keys[k].curve);
    }
    EXPECT_EQ(21.0f, frames[2].keys[2].c[3]);
}

TEST_F(StreamedClipBuilderTests, EmptyBuilderIsTheEndFrameAlone)
{
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(0, 0);
    // A curve without keys adds nothing, not even a lead-in.
    AddStreamedCurve(*builder, 0, AnimationCurve());
    Finish(builder);
    ASSERT_EQ(2u, m_Clip.dataSize);
    EXPECT_EQ(INFINITY, BuilderWordAsFloat(m_Clip.data[0]));
    EXPECT_EQ(0u, m_Clip.data[1]);
}

TEST_F(StreamedClipBuilderTests, SingleKeysStepsAndTheMinimumSegment)
{
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(5, 16);
    // One key gives no segment: just the lead-in and a key at its own time, both holding 7.
    AddStreamedCurve(*builder, 0, BuilderCurve({ BuilderKey(0.25f, 7) }));
    // 0.00001 s apart, flat slopes: the segment's cubic as if 0.0001 s long.
    AddStreamedCurve(*builder, 1, BuilderCurve({ BuilderKey(1, 0), BuilderKey(1.00001f, 1) }));
    // An out-slope of +infinity: the segment holds its first value.
    AddStreamedCurve(*builder, 2, BuilderCurve({ BuilderKey(2, 5, 0, INFINITY), BuilderKey(3, 9) }));
    // The first step's time, 123, never reaches the stream: its value goes on the lead-in, and
    // only the second step keeps its time. Both values are NaN patterns when read as floats, which
    // shows that the bits pass through untouched.
    const float times[] = { 123.0f, 4.0f };
    const int32_t values[] = { -1, 0x7F800001 };
    AddStreamedStepCurve(*builder, 3, times, values, 2);
    AddStreamedCurve(*builder, 4, BuilderCurve({ BuilderKey(kLowest, 3), BuilderKey(0, 4) }));
    const std::vector<DecodedFrame> frames = Finish(builder);

    // Regroups the keys by curve in stream order, each with its frame's time, so index 0 is a
    // curve's lead-in.
    std::vector<std::pair<float, DecodedKey>> keysOf[5];
    for (const DecodedFrame& frame : frames)
        for (const DecodedKey& key : frame.keys)
            keysOf[key.curve].push_back({ frame.time, key });

    ASSERT_EQ(2u, keysOf[0].size());
    EXPECT_EQ(kLowest, keysOf[0][0].first);
    EXPECT_EQ(0.25f, keysOf[0][1].first);
    EXPECT_EQ(7.0f, keysOf[0][1].second.c[3]);

    ASSERT_EQ(3u, keysOf[1].size());
    const float dx = 0.0001f;
    // With dy 1 and dx 0.0001, c0 is about -2e12 and c1 about 3e8. The real gap of 0.00001 would
    // make them roughly 1000 and 100 times larger, far beyond the tolerance of one part in a
    // million.
    EXPECT_NEAR(-2.0f / (dx * dx * dx), keysOf[1][1].second.c[0], 2e-6f / (dx * dx * dx));
    EXPECT_NEAR(3.0f / (dx * dx), keysOf[1][1].second.c[1], 3e-6f / (dx * dx));

    const float held[4] = { 0, 0, 0, 5 };
    EXPECT_EQ(0, std::memcmp(held, keysOf[2][1].second.c, sizeof(held)));

    ASSERT_EQ(2u, keysOf[3].size());
    EXPECT_EQ(kLowest, keysOf[3][0].first);
    EXPECT_EQ(4.0f, keysOf[3][1].first);
    // Compared as integers because a NaN is unequal even to itself.
    uint32_t bits[2];
    std::memcpy(&bits[0], &keysOf[3][0].second.c[3], 4);
    std::memcpy(&bits[1], &keysOf[3][1].second.c[3], 4);
    EXPECT_EQ(0xFFFFFFFFu, bits[0]);
    EXPECT_EQ(0x7F800001u, bits[1]);

    // A curve that starts at the lowest float gets no second lead-in key.
    ASSERT_EQ(2u, keysOf[4].size());
    EXPECT_EQ(kLowest, keysOf[4][0].first);
}

TEST(DenseClipBuilderTests, FrameCountsAndLayout)
{
    struct Case
    {
        float begin, stop, rate;
        int32_t frames;
    };
    // 30 intervals need 31 frames; 1.01 s at 30 is 30.3 intervals, rounded up to 31, hence 32
    // frames. An empty or reversed range still gets 2.
    const Case cases[] = { { 0, 1, 30, 31 }, { 0, 0, 30, 2 }, { 0, 1.01f, 30, 32 }, { 2, 1, 30, 2 } };
    memory::HeapAllocator heap(kMemAnimation);
    for (const Case& c : cases)
    {
        DenseClip clip;
        ASSERT_TRUE(InitDenseClip(clip, 4, heap, c.begin, c.stop, c.rate));
        EXPECT_EQ(c.frames, clip.m_FrameCount) << c.begin << " to " << c.stop << " at " << c.rate;
        EXPECT_EQ(uint32_t(c.frames) * 4, clip.m_SampleArraySize);
        heap.Deallocate(clip.m_SampleArray.Get());
    }

    DenseClip clip;
    // A NaN stop and a frame count far beyond int32 are refused, and the array stays null. Zero
    // curves, by contrast, succeed without an array.
    EXPECT_FALSE(InitDenseClip(clip, 1, heap, 0, NAN, 30));
    EXPECT_FALSE(InitDenseClip(clip, 1, heap, 0, 1e30f, 30));
    EXPECT_TRUE(clip.m_SampleArray.IsNull());
    EXPECT_TRUE(InitDenseClip(clip, 0, heap, 0, 1, 30));
    EXPECT_TRUE(clip.m_SampleArray.IsNull());

    // Frame-major: frame f of curve k at k + f * curves; a vector curve's components side by side.
    ASSERT_TRUE(InitDenseClip(clip, 4, heap, 1, 2, 2));
    AnimationCurveVec3 moving;
    KeyframeTpl<Vector3f> keys[] = { KeyframeTpl<Vector3f>(1, Vector3f(0, 10, 20)), KeyframeTpl<Vector3f>(2, Vector3f(2, 12, 22)) };
    // Slopes of 2 match the rise of 2 over one second, so the curve is a straight line and the
    // middle frame lies exactly halfway.
    keys[0].outSlope = keys[1].inSlope = Vector3f(2, 2, 2);
    moving.Assign(keys, keys + 2);
    // The vector curve fills columns 1 to 3. Column 0 comes from a single key at time 0, before
    // the clip begins at 1, and holds 5 in every frame.
    SampleDenseCurve(clip, 1, moving);
    SampleDenseCurve(clip, 0, BuilderCurve({ BuilderKey(0, 5) }));
    const float expected[] = { 5, 0, 10, 20, 5, 1, 11, 21, 5, 2, 12, 22 };
    ASSERT_EQ(3, clip.m_FrameCount);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(expected[i], clip.m_SampleArray[i], 1e-5f) << i;
    heap.Deallocate(clip.m_SampleArray.Get());
}
} // namespace
