/*
 * Turns animation curves into the two sampled stores of a clip. For the streamed store, curves are
 * added in any order as keys in a temporary array; finishing sorts them by time, groups equal
 * times into frames and writes one block of 32-bit words. The dense store needs no builder: it is
 * first sized and zeroed, then each curve is evaluated at every frame into its own columns. Both
 * paths treat floats, vectors and rotations alike, as runs of components at consecutive curve
 * indices.
 */
#include "Modules/Animation/orvane/StreamedClipBuilder.h"

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace orvane
{
namespace
{
constexpr const char* kSourceTag = "Modules/Animation/StreamedClipBuilder";
// This is finite, so it passes the finite-time checks and sorts ahead of later keys.
constexpr float kLowestTime = -3.4028235e38f;
// Infinity has two uses here: the time of the frame that closes the stream, and the slope value
// that marks a segment as stepped.
constexpr float kEndFrameTime = std::numeric_limits<float>::infinity();
// A frame header is its time and its key count; a key is its curve index followed by four
// coefficients.
constexpr uint32_t kFrameHeaderWords = 2;
constexpr uint32_t kKeyWords = 5;

struct StreamedKey
{
    float time;
    uint32_t curve;
    // Highest power first: at t seconds after the key the value is ((c0 * t + c1) * t + c2) * t +
    // c3, so a held value needs only the last one.
    float coefficients[4];
};

template<class T>
struct Components;
template<>
struct Components<float>
{
    static constexpr int kCount = 1;
    static constexpr bool kStepsWhole = false;
    static const float* Ptr(const float& v) { return &v; }
};
template<>
struct Components<Vector3f>
{
    static constexpr int kCount = 3;
    static constexpr bool kStepsWhole = false;
    static const float* Ptr(const Vector3f& v) { return v.GetPtr(); }
};
// As the curve's own evaluation: one stepped component holds the whole rotation.
template<>
struct Components<Quaternionf>
{
    static constexpr int kCount = 4;
    static constexpr bool kStepsWhole = true;
    static const float* Ptr(const Quaternionf& v) { return v.GetPtr(); }
};

// Copies the bits without converting the number, so a float can sit in a stream of integer words.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsAsFloat(int32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

struct StreamedClipBuilder
{
    dynamic_array<StreamedKey> keys{ kMemTempAlloc };
    uint32_t curveCount = 0;

    void Add(float time, uint32_t curve, float c0, float c1, float c2, float c3) { keys.push_back(StreamedKey{ time, curve, { c0, c1, c2, c3 } }); }

    template<class T>
    void AddCurve(uint32_t firstIndex, const AnimationCurveTpl<T>& curve);
};

// The segment coefficients are those of the curve's evaluation cache (same expression, same
// rounding), so a sampled stream equals the curve's evaluation; a stepped segment holds its value.
template<class T>
void StreamedClipBuilder::AddCurve(uint32_t firstIndex, const AnimationCurveTpl<T>& curve)
{
    typedef Components<T> C;
    const auto& source = curve.GetKeys();
    // These point into the curve's own key array and are used only during this call, while the
    // curve is unchanged.
    dynamic_array<const KeyframeTpl<T>*> finite(kMemTempAlloc);
    finite.reserve(source.size(), true);
    for (const KeyframeTpl<T>& key : source)
        if (std::isfinite(key.time))
            finite.push_back(&key);
    // A curve with no usable key adds nothing, but its indices still count in the clip's curve
    // count.
    if (finite.empty())
        return;

    const KeyframeTpl<T>& first = *finite.front();
    const KeyframeTpl<T>& last = *finite.back();
    for (int i = 0; i < C::kCount; ++i)
    {
        // A first key already at the lowest time would otherwise give two keys for one curve at
        // the same time.
        if (first.time != kLowestTime)
            Add(kLowestTime, firstIndex + i, 0, 0, 0, C::Ptr(first.value)[i]);
    }
    for (size_t k = 0; k + 1 < finite.size(); ++k)
    {
        const KeyframeTpl<T>& l = *finite[k];
        const KeyframeTpl<T>& r = *finite[k + 1];
        // The lower bound keeps the divisions below finite when two keys share a time.
        const float dx = std::max(r.time - l.time, 0.0001f);
        const float scale = 1.0f / (dx * dx);
        const float* v1 = C::Ptr(l.value);
        const float* v2 = C::Ptr(r.value);
        const float* out = C::Ptr(l.outSlope);
        const float* in = C::Ptr(r.inSlope);
        bool anyStepped = false;
        for (int i = 0; i < C::kCount; ++i)
            anyStepped = anyStepped || out[i] == kEndFrameTime || in[i] == kEndFrameTime;
        for (int i = 0; i < C::kCount; ++i)
        {
            // Vector components step independently. For a rotation, one stepped component holds
            // all four, since mixing held and interpolated components would give a rotation
            // belonging to neither key.
            const bool stepped = C::kStepsWhole ? anyStepped : (out[i] == kEndFrameTime || in[i] == kEndFrameTime);
            if (stepped)
            {
                // Leaving here also keeps the infinite slopes out of the cubic arithmetic.
                Add(l.time, firstIndex + i, 0, 0, 0, v1[i]);
                continue;
            }
            const float m1 = out[i];
            const float m2 = in[i];
            const float dy = v2[i] - v1[i];
            // Hermite form of the segment. With dx = 2, values 1 and 5 and zero slopes, dy = 4 and
            // scale = 0.25, so c0 = -1 and c1 = 3; at t = 2 this gives -8 + 12 + 1 = 5, the right
            // key's value.
            const float c0 = scale * (m1 * dx + dx * m2 - dy - dy) / dx;
            const float c1 = scale * (dy + 2.0f * dy - m1 * dx - m1 * dx - dx * m2);
            Add(l.time, firstIndex + i, c0, c1, m1, v1[i]);
        }
    }
    // Holds the last value after the curve ends. A curve with one key consists of just this and
    // the lead-in.
    for (int i = 0; i < C::kCount; ++i)
        Add(last.time, firstIndex + i, 0, 0, 0, C::Ptr(last.value)[i]);
}

StreamedClipBuilder* CreateStreamedClipBuilder(uint32_t curveCount, uint32_t keyTotal)
{
    // Built by placement new in labelled memory, so it must be released through
    // DestroyStreamedClipBuilder, which runs the destructor and frees with the same label; plain
    // delete would not match.
    StreamedClipBuilder* builder = new (AllocateLabelled(sizeof(StreamedClipBuilder), alignof(StreamedClipBuilder), kMemTempAlloc, kAllocateOptionNone, kSourceTag, 1))
        StreamedClipBuilder();
    builder->keys.reserve(keyTotal, true);
    builder->curveCount = curveCount;
    return builder;
}

void DestroyStreamedClipBuilder(StreamedClipBuilder* builder)
{
    if (builder == nullptr)
        return;
    builder->~StreamedClipBuilder();
    FreeLabelled(builder, kMemTempAlloc);
}

void AddStreamedCurve(StreamedClipBuilder& builder, uint32_t curveIndex, const AnimationCurve& curve) { builder.AddCurve(curveIndex, curve); }
void AddStreamedCurve(StreamedClipBuilder& builder, uint32_t firstIndex, const AnimationCurveVec3& curve) { builder.AddCurve(firstIndex, curve); }
void AddStreamedCurve(StreamedClipBuilder& builder, uint32_t firstIndex, const AnimationCurveQuat& curve) { builder.AddCurve(firstIndex, curve); }

void AddStreamedStepCurve(StreamedClipBuilder& builder, uint32_t curveIndex, const float* times, const int32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // times[0] is not read, so the first value is kept even if its time is not finite; later
        // entries at such times are skipped.
        const float time = i == 0 ? kLowestTime : times[i];
        if (std::isfinite(time))
            builder.Add(time, curveIndex, 0, 0, 0, BitsAsFloat(values[i]));
    }
}

bool FinishStreamedClip(StreamedClipBuilder& builder, StreamedClip& clip, RuntimeBaseAllocator& allocator)
{
    dynamic_array<StreamedKey>& keys = builder.keys;
    // Equal times must be adjacent, because both the count and the writing loop below recognise a
    // frame by comparing neighbours.
    std::sort(keys.begin(), keys.end(), [](const StreamedKey& a, const StreamedKey& b) { return a.time < b.time || (a.time == b.time && a.curve < b.curve); });

    uint64_t frames = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        frames += i == 0 || keys[i].time != keys[i - 1].time;
    // The extra header is the closing frame, which has no keys. A float curve with keys at 0 and 1
    // s yields three keys in three frames: (3 + 1) * 2 + 3 * 5 = 23 words.
    const uint64_t words = (frames + 1) * kFrameHeaderWords + uint64_t(keys.size()) * kKeyWords;

    // Cleared before either failure return, so a failed clip does not keep its former data. The
    // counts are set again only once the stream is complete.
    clip.dataSize = 0;
    clip.data.Set(nullptr);
    clip.curveCount = 0;
    // The size is computed in 64 bits and must fit the 32-bit dataSize; a larger stream fails like
    // a failed allocation.
    if (words > std::numeric_limits<uint32_t>::max())
        return false;
    uint32_t* data = static_cast<uint32_t*>(allocator.Allocate(words * sizeof(uint32_t), 4));
    if (data == nullptr)
        return false;
    std::memset(data, 0, words * sizeof(uint32_t));

    uint32_t* at = data;
    for (size_t i = 0; i < keys.size();)
    {
        // Finds the end of the run of equal times first, because the key count is written ahead of
        // the keys.
        size_t end = i + 1;
        while (end < keys.size() && keys[end].time == keys[i].time)
            ++end;
        *at++ = FloatBits(keys[i].time);
        *at++ = uint32_t(end - i);
        for (; i < end; ++i)
        {
            *at++ = keys[i].curve;
            std::memcpy(at, keys[i].coefficients, sizeof(keys[i].coefficients));
            at += 4;
        }
    }
    *at++ = FloatBits(kEndFrameTime);
    *at++ = 0;

    clip.dataSize = uint32_t(words);
    clip.data.Set(data);
    clip.curveCount = builder.curveCount;
    return true;
}

// --- Dense ------------------------------------------------------------------------------------

bool InitDenseClip(DenseClip& clip, uint32_t curveCount, RuntimeBaseAllocator& allocator, float beginTime, float stopTime, float sampleRate)
{
    // The counts stay 0 until the samples exist, so sampling into a clip that failed here visits
    // no frames.
    clip.m_FrameCount = 0;
    clip.m_CurveCount = 0;
    clip.m_SampleRate = sampleRate;
    clip.m_BeginTime = beginTime;
    clip.m_SampleArraySize = 0;
    clip.m_SampleArray.Set(nullptr);

    // The frames that cover the range: the next whole frame up (in double, where adding just
    // under 1 cannot round up to the next integer), then the frame at the begin.
    const double d = double((stopTime - beginTime) * sampleRate);
    // One second at 30 per second gives d = 30 and 31 frames, with both ends sampled. Half a
    // second at 25 gives 12.5, which rounds up to 13 and makes 14 frames, the last at 0.52 s, past
    // the stop.
    const double rounded = d >= 0.0 ? d + double(0.99999994f) : d;
    // Written as a negated comparison so that NaN, from an infinite range for example, is rejected
    // too. The margin leaves room for the frame added after the cast.
    if (!(rounded < double(std::numeric_limits<int32_t>::max() - 1)))
        return false;
    // Below -1 truncates to at most 0 frames before the minimum of 2 applies.
    const int32_t frames = std::max(rounded > -1.0 ? int32_t(rounded) + 1 : 0, 2);
    const uint64_t samples = uint64_t(frames) * curveCount;
    if (samples > std::numeric_limits<uint32_t>::max())
        return false;
    // With no curves nothing is allocated and the sample array stays null, yet the clip succeeds
    // and keeps its frame count.
    if (samples != 0)
    {
        float* array = static_cast<float*>(allocator.Allocate(samples * sizeof(float), 4));
        if (array == nullptr)
            return false;
        std::memset(array, 0, samples * sizeof(float));
        clip.m_SampleArray.Set(array);
    }
    clip.m_FrameCount = frames;
    clip.m_CurveCount = curveCount;
    clip.m_SampleArraySize = uint32_t(samples);
    return true;
}

namespace
{
// InitDenseClip must have run on the clip, and firstIndex plus the component count must not exceed
// its curve count, or the writes would spill into the next frame's row.
template<class T>
void SampleDense(DenseClip& clip, uint32_t firstIndex, const AnimationCurveTpl<T>& curve)
{
    typedef Components<T> C;
    float* samples = clip.m_SampleArray.Get();
    typename AnimationCurveTpl<T>::Cache cache;
    for (int32_t frame = 0; frame < clip.m_FrameCount; ++frame)
    {
        // Each time is computed from the frame number, not by adding steps, so rounding errors do
        // not build up along the clip.
        const T value = curve.Evaluate(clip.m_BeginTime + float(frame) / clip.m_SampleRate, &cache);
        // Samples are stored frame by frame: with 5 curves, index 2 of frame 3 is at 3 * 5 + 2 =
        // 17.
        float* row = samples + size_t(frame) * clip.m_CurveCount + firstIndex;
        for (int i = 0; i < C::kCount; ++i)
            row[i] = C::Ptr(value)[i];
    }
}
} // namespace

void SampleDenseCurve(DenseClip& clip, uint32_t curveIndex, const AnimationCurve& curve) { SampleDense(clip, curveIndex, curve); }
void SampleDenseCurve(DenseClip& clip, uint32_t firstIndex, const AnimationCurveVec3& curve) { SampleDense(clip, firstIndex, curve); }
void SampleDenseCurve(DenseClip& clip, uint32_t firstIndex, const AnimationCurveQuat& curve) { SampleDense(clip, firstIndex, curve); }
} // namespace orvane
