/*
 * Evaluates, edits and converts keyframe curves of floats, vectors and quaternions. Evaluate and
 * EvaluateClamp look for the time in a cache first; on a miss they find the segment around it,
 * store its cubic in the cache and evaluate that. Weighted segments are not cubics in time, so
 * they go through InterpolateKeyframe, which solves a Bezier curve for them. Searching relies on
 * keys sorted by time, and the curve's own caches must be invalidated whenever keys change.
 * ConvertWeightedToSampled replaces weighted segments by short straight ones.
 */
#include "Runtime/Math/AnimationCurve.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kDefaultWeight = 1.0f / 3.0f;  // the float 0.33333334

    // The curve value types as arrays of floats. A stepped quaternion component makes the whole
    // quaternion stepped; float and vector curves step per component.
    template<class T> struct Components;
    template<> struct Components<float>
    {
        static constexpr int kCount = 1;
        static constexpr bool kStepsWhole = false;
        static float* Ptr(float& v) { return &v; }
        static const float* Ptr(const float& v) { return &v; }
    };
    template<> struct Components<Vector3f>
    {
        static constexpr int kCount = 3;
        static constexpr bool kStepsWhole = false;
        static float* Ptr(Vector3f& v) { return v.GetPtr(); }
        static const float* Ptr(const Vector3f& v) { return v.GetPtr(); }
    };
    // Holding the whole quaternion matters because a mix of held and interpolated components would
    // be a rotation that belongs to neither key.
    template<> struct Components<Quaternionf>
    {
        static constexpr int kCount = 4;
        static constexpr bool kStepsWhole = true;
        static float* Ptr(Quaternionf& v) { return v.GetPtr(); }
        static const float* Ptr(const Quaternionf& v) { return v.GetPtr(); }
    };

    template<class T>
    T Filled(float value)
    {
        T result;
        float* p = Components<T>::Ptr(result);
        for (int i = 0; i < Components<T>::kCount; ++i)
            p[i] = value;
        return result;
    }

    // An exponent of all ones means infinity or NaN. Testing the bits gives the right answer even
    // where the compiler is allowed to assume finite arithmetic.
    bool IsFiniteBits(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return (bits & 0x7F800000u) != 0x7F800000u;
    }

    // Per component: is the segment from outSlope (left key) to inSlope (right key) stepped?
    template<class T>
    void SteppedComponents(const T& outSlope, const T& inSlope, bool stepped[4])
    {
        const float* out = Components<T>::Ptr(outSlope);
        const float* in = Components<T>::Ptr(inSlope);
        bool any = false;
        for (int i = 0; i < Components<T>::kCount; ++i)
        {
            // Positive infinity on either side of the segment marks a step; negative infinity does
            // not.
            stepped[i] = out[i] == kInfinity || in[i] == kInfinity;
            any = any || stepped[i];
        }
        if (Components<T>::kStepsWhole)
        {
            for (int i = 0; i < Components<T>::kCount; ++i)
                stepped[i] = any;
        }
    }

    float Cbrt(float v)
    {
        // The logarithm in single precision, division and exponential in double.
        const float sign = v < 0.0f ? -1.0f : 1.0f;
        // Works on the absolute value and puts the sign back, because a logarithm takes no
        // negative input. For -8, log 8 is 2.079, a third of it 0.693, its exponential 2, so the
        // result is -2. Zero passes through a logarithm of minus infinity and comes out as 0.
        return sign * static_cast<float>(std::exp(static_cast<double>(logf(std::fabs(v))) / 3.0));
    }

    bool InUnitInterval(float s)
    {
        return s >= 0.0f && s <= 1.0f;
    }

    // Floor by truncation, shifted for negative values; only used for frame numbers.
    int FloorToInt(float v)
    {
        return v >= 0.0f ? static_cast<int>(v) : static_cast<int>(v - 0.99999994f);
    }

    // Shared by Evaluate and WrapTime: t - range * floor((t - begin) / range), with a zero
    // range (all keys at one time) mapping everything to begin instead of NaN.
    float RepeatIntoRange(float t, float begin, float range)
    {
        if (range == 0.0f)
            return begin;
        const float d = t - begin;
        // With begin 1 and range 2, a time of 6 gives d = 5, two whole ranges are taken off, and 1
        // + 1 = 2 remains. Because floor rounds down, times before begin also land inside the
        // range: 0 gives d = -1, then 1, then 2.
        return (d - range * std::floor(d / range)) + begin;
    }
}

// ---- keys and caches ------------------------------------------------------------------------

template<class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(Filled<T>(0.0f)), outSlope(Filled<T>(0.0f)), weightedMode(kKeyframeWeightedNone),
      inWeight(Filled<T>(kDefaultWeight)), outWeight(Filled<T>(kDefaultWeight))
{
}

// A start of infinity and an end of 0 form a window no time can fall in, so the next evaluation
// must miss and rebuild the cache. Index 0 also restarts the search hint.
template<class T>
void CurveCache<T>::Invalidate()
{
    index = 0;
    time = kInfinity;
    timeEnd = 0.0f;
    for (T& c : coeff)
        c = Filled<T>(0.0f);
}

// ---- wrap mode numbering --------------------------------------------------------------------

int ScriptingWrapModeToInternal(int scriptingMode)
{
    // Several numbers share one internal mode, and an unknown number is taken as clamp.
    switch (scriptingMode)
    {
        case 0: return kInternalWrapModeDefault;
        case 1: return kInternalWrapModeClamp;
        case 2: return kInternalWrapModeRepeat;
        case 3: return kInternalWrapModeClamp;
        case 4: return kInternalWrapModePingPong;
        default: return kInternalWrapModeClamp;
    }
}

// Not the inverse of the function above: clamp is reported as 8, whichever number set it. A curve
// set to 1 therefore reads back 8, and setting 8 again gives clamp through the default case.
int InternalWrapModeToScripting(int internalMode)
{
    switch (internalMode)
    {
        case kInternalWrapModePingPong: return 4;
        case kInternalWrapModeRepeat: return 2;
        case kInternalWrapModeClamp: return 8;
        case kInternalWrapModeDefault: return 0;
        default: return 8;
    }
}

// ---- evaluation -----------------------------------------------------------------------------

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_Curve(kMemDynamicArray), m_PreInfinity(kInternalWrapModeClamp), m_PostInfinity(kInternalWrapModeClamp), m_RotationOrder(4)
{
}

// Evaluates the cubic in the time since the window's start, coeff[0] being the cubic term and
// coeff[3] the value at the start. The window is already shifted for repeats, so t is passed
// unwrapped.
template<class T>
T AnimationCurveTpl<T>::EvaluateCached(float t, const Cache& cache) const
{
    const float d = t - cache.time;
    T result;
    float* out = Components<T>::Ptr(result);
    const float* c0 = Components<T>::Ptr(cache.coeff[0]);
    const float* c1 = Components<T>::Ptr(cache.coeff[1]);
    const float* c2 = Components<T>::Ptr(cache.coeff[2]);
    const float* c3 = Components<T>::Ptr(cache.coeff[3]);
    for (int i = 0; i < Components<T>::kCount; ++i)
        out[i] = c3[i] + d * (c2[i] + d * (d * c0[i] + c1[i]));
    return result;
}

// With the three upper terms zero, the cubic yields the value for any time in the window. The
// search hint in cache.index is left as it was.
template<class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, float time, float timeEnd, const T& value) const
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = Filled<T>(0.0f);
    cache.coeff[1] = Filled<T>(0.0f);
    cache.coeff[2] = Filled<T>(0.0f);
    cache.coeff[3] = value;
}

// Only the two sides that face the segment count: the left key's out side and the right key's in
// side.
template<class T>
bool AnimationCurveTpl<T>::IsWeightedSegment(int left, int right) const
{
    return (m_Curve[left].weightedMode & kKeyframeWeightedOut) != 0 || (m_Curve[right].weightedMode & kKeyframeWeightedIn) != 0;
}

// Order of work: the cache, then wrapping, then the segment search. The cache does not record
// which curve filled it, so a caller's cache must be invalidated before use with another curve or
// after an edit. A miss rewrites the cache even though the method is const, so calls sharing one
// must not run at the same time.
template<class T>
T AnimationCurveTpl<T>::Evaluate(float t, Cache* cache) const
{
    if (cache == nullptr)
        cache = &m_Cache;
    const int count = GetKeyCount();
    // One key is a constant curve, answered before any range is computed, as its range would be
    // zero.
    if (count == 1)
        return m_Curve[0].value;
    if (cache->time <= t && t < cache->timeEnd)
        return EvaluateCached(t, *cache);
    if (count == 0)
        return Filled<T>(0.0f);

    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    // An infinite or NaN end would turn the wrap arithmetic below into NaN.
    if (!std::isfinite(begin) || !std::isfinite(end))
        return Filled<T>(0.0f);

    float wrapped = RepeatIntoRange(t, begin, end - begin);
    float offset = 0.0f;
    // Exactly at the last key is inside, as for EvaluateClamp and WrapTime: a repeat would
    // otherwise wrap it to the first key.
    if (t > end)
    {
        if (m_PostInfinity == kInternalWrapModeRepeat)
        {
            // Rounding in the wrap can land just outside the keys, so the result is held to them
            // before the offset is taken.
            wrapped = std::min(std::max(wrapped, begin), end);
            // The offset is the whole number of ranges skipped. With keys from 0 to 2 and t = 5,
            // wrapped is 1 and offset 4, so the cached window is moved by 4 and nearby times in
            // the same repeat hit it without wrapping.
            offset = t - wrapped;
        }
        else if (m_PostInfinity == kInternalWrapModeClamp)
        {
            SetConstantCache(*cache, end, kInfinity, m_Curve[count - 1].value);
            return m_Curve[count - 1].value;
        }
        else
        {
            // Ping-pong runs some passes backwards, which the forward cubic of the cache cannot
            // express. The default mode comes here too, and WrapTime repeats it.
            return EvaluateWithoutCache(t);
        }
    }
    else if (t < begin)
    {
        if (m_PreInfinity == kInternalWrapModeRepeat)
        {
            offset = t - wrapped;
        }
        else if (m_PreInfinity == kInternalWrapModeClamp)
        {
            // The window reaches 1000 units further back, so a time moving backwards still hits
            // it. Its start must be finite: EvaluateCached subtracts it, and an infinite distance
            // times the zero coefficients would be NaN. For begin 0 and t = -5 the window runs
            // from -1005 up to 0.
            SetConstantCache(*cache, t - 1000.0f, begin, m_Curve[0].value);
            return m_Curve[0].value;
        }
        else
        {
            return EvaluateWithoutCache(t);
        }
    }
    else
    {
        wrapped = t;
    }

    int left;
    int right;
    FindIndexForSampling(*cache, wrapped, left, right);
    // The original t is passed on, since EvaluateWithoutCache wraps for itself. The cache keeps
    // its old window.
    if (IsWeightedSegment(left, right))
        return EvaluateWithoutCache(t);
    CalculateCacheData(*cache, left, right, offset);
    return EvaluateCached(t, *cache);
}

// Holds the end values outside the keys, whatever the wrap modes say.
template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t, Cache* cache) const
{
    // A cache of its own is needed: beyond the keys Evaluate may repeat where this method holds,
    // and a shared window would hand one the other's values.
    if (cache == nullptr)
        cache = &m_ClampCache;
    const int count = GetKeyCount();
    // Callers should not ask an empty curve, but zero beats reading past the keys.
    if (count == 0)
        return Filled<T>(0.0f);
    if (count == 1)
        return m_Curve[0].value;
    if (cache->time <= t && t < cache->timeEnd)
        return EvaluateCached(t, *cache);

    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    if (t > end)
    {
        SetConstantCache(*cache, end, kInfinity, m_Curve[count - 1].value);
        return m_Curve[count - 1].value;
    }
    if (t < begin)
    {
        SetConstantCache(*cache, t - 1000.0f, begin, m_Curve[0].value);
        return m_Curve[0].value;
    }

    int left;
    int right;
    FindIndexForSampling(*cache, t, left, right);
    // Here t lies between the first and last key, so the wrapping in EvaluateWithoutCache leaves
    // it unchanged.
    if (IsWeightedSegment(left, right))
        return EvaluateWithoutCache(t);
    CalculateCacheData(*cache, left, right, 0.0f);
    return EvaluateCached(t, *cache);
}

// Slower path that stores nothing. It serves weighted segments and the wrap modes that Evaluate
// does not cache.
template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    const int count = GetKeyCount();
    if (count == 0)
        return Filled<T>(0.0f);
    if (count == 1)
        return m_Curve[0].value;
    const float wrapped = WrapTime(t);
    int left;
    int right;
    // The curve's own cache only lends its index as a search hint; the search gives a segment for
    // the time even when the hint is stale.
    FindIndexForSampling(m_Cache, wrapped, left, right);
    return InterpolateKeyframe(m_Curve[left], m_Curve[right], wrapped);
}

// Maps a time to one between the first and last key. Times already inside, both ends included,
// come back untouched, and an empty curve returns t as given.
template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const int count = GetKeyCount();
    if (count == 0)
        return t;
    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    int mode;
    if (t < begin)
        mode = m_PreInfinity;
    else if (t > end)
        mode = m_PostInfinity;
    else
        return t;

    const float range = end - begin;
    if (mode == kInternalWrapModeClamp)
        return t < begin ? begin : end;
    if (mode != kInternalWrapModePingPong)
        return RepeatIntoRange(t, begin, range);
    // Keys all at one time would make the fold below divide by zero.
    if (range == 0.0f)
        return begin;
    const float d = t - begin;
    // Folds over twice the range, so that folded runs from -range to range, and its distance from
    // zero mirrors the second half. With begin 0 and range 2, a time of 3 gives folded 1 and
    // result 1; a time of -0.5 gives folded 1.5 and result 0.5.
    const float folded = d - 2.0f * range * std::floor(d / (2.0f * range)) - range;
    return begin + (range - std::fabs(folded));
}

// Finds the keys around t, trying the neighbours of the last segment before a binary search, as
// successive samples tend to be close. Needs at least one key. At or past the last key, left and
// right are both the last key.
template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const
{
    const int count = GetKeyCount();
    const int hint = cache.index;
    // A hint from another curve may lie past this one's keys: search from scratch then.
    if (hint >= 0 && hint < count)
    {
        if (t > m_Curve[hint].time)
        {
            for (int i = 1; i <= 3; ++i)
            {
                // Looks up to two segments past the hinted one. With keys at 0, 1, 2, 3, hint 0
                // and t = 2.5, the third try finds 2.5 < 3 and gives left = 2.
                if (hint + i < count && t < m_Curve[hint + i].time)
                {
                    left = hint + i - 1;
                    right = std::min(left + 1, count - 1);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i <= 2; ++i)
            {
                // The first try catches a time exactly at the hinted key; the others step back up
                // to two segments.
                if (hint - i >= 0 && t >= m_Curve[hint - i].time)
                {
                    left = hint - i;
                    right = std::min(left + 1, count - 1);
                    return;
                }
            }
        }
    }

    // The first key whose time is greater than t.
    int first = 0;
    int remaining = count;
    while (remaining > 0)
    {
        // With keys at 0, 1, 2, 3 and t = 1.5, the middle key 2 is greater, so the lower half
        // stays; then key 1 is not greater, so first becomes 2. The segment is then keys 1 and 2.
        const int half = remaining >> 1;
        const int mid = first + half;
        if (t < m_Curve[mid].time)
        {
            remaining = half;
        }
        else
        {
            first = mid + 1;
            remaining -= half + 1;
        }
    }
    // Before the first key (rounding in a wrap can land a hair below it): the first segment.
    left = std::max(first - 1, 0);
    right = std::min(left + 1, count - 1);
}

// Turns a Hermite segment into cubic coefficients in time from the left key, and sets the window
// they hold for. Meant for segments without weights, since weights are not read.
template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const
{
    const Key& l = m_Curve[left];
    const Key& r = m_Curve[right];
    cache.index = left;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    // Keys at the same or nearly the same time would divide by zero; the floor keeps the
    // coefficients finite for finite slopes and values of ordinary size.
    const float dx = std::max(r.time - l.time, 0.0001f);
    const float k = 1.0f / (dx * dx);
    bool stepped[4];
    SteppedComponents(l.outSlope, r.inSlope, stepped);
    const float* v1 = Components<T>::Ptr(l.value);
    const float* v2 = Components<T>::Ptr(r.value);
    const float* out = Components<T>::Ptr(l.outSlope);
    const float* in = Components<T>::Ptr(r.inSlope);
    float* c0 = Components<T>::Ptr(cache.coeff[0]);
    float* c1 = Components<T>::Ptr(cache.coeff[1]);
    float* c2 = Components<T>::Ptr(cache.coeff[2]);
    float* c3 = Components<T>::Ptr(cache.coeff[3]);
    for (int i = 0; i < Components<T>::kCount; ++i)
    {
        c3[i] = v1[i];
        // A stepped component keeps the left value for the whole window. Using its infinite slope
        // in the formulas would give infinity or NaN.
        if (stepped[i])
        {
            c0[i] = 0.0f;
            c1[i] = 0.0f;
            c2[i] = 0.0f;
            continue;
        }
        const float m1 = out[i];
        const float m2 = in[i];
        const float dy = v2[i] - v1[i];
        // For values 0 and 1, flat slopes and dx = 2, k is 0.25, c0 is -0.25 and c1 is 0.75. One
        // unit in, that gives -0.25 + 0.75 = 0.5; two units in, -2 + 3 = 1, the right value.
        c0[i] = k * (m1 * dx + dx * m2 - dy - dy) / dx;
        c1[i] = k * (dy + 2.0f * dy - m1 * dx - m1 * dx - dx * m2);
        c2[i] = m1;
    }
}

// ---- editing and queries --------------------------------------------------------------------

template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    // Both caches go together, since either may hold a window over the changed keys.
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

// Inserts at the sorted place and returns the new index, or -1 when a key has exactly that time;
// the existing key is then kept. With keys at 0, 1 and 3, a key at 2 gets index 2.
template<class T>
int AnimationCurveTpl<T>::AddKey(const Key& key)
{
    InvalidateCache();
    const Key* position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time, [](const Key& k, float time) { return k.time < time; });
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    // Turned into an index before the insertion, which may move the storage and leave the pointer
    // dangling.
    const int index = static_cast<int>(position - m_Curve.begin());
    m_Curve.insert(m_Curve.begin() + index, key);
    return index;
}

// Replaces the keys in the order given. Nothing is sorted here, so the caller must pass them in
// time order or sort afterwards, as Create does.
template<class T>
void AnimationCurveTpl<T>::Assign(const Key* begin, const Key* end)
{
    const size_t count = static_cast<size_t>(end - begin);
    // A range inside m_Curve never needs more than the present capacity, so this growth cannot
    // move the keys away from under begin.
    if (m_Curve.capacity() < count)
        m_Curve.reserve(count, true);
    m_Curve.resize_uninitialized(count);
    if (count != 0)
        std::memmove(m_Curve.data(), begin, count * sizeof(Key));  // begin may point into m_Curve
    // RemoveNonFiniteKeys is defined for float alone; vector and quaternion curves keep their keys
    // as given.
    if constexpr (std::is_same_v<T, float>)
        RemoveNonFiniteKeys();
    InvalidateCache();
}

// An empty curve gives a reversed range, from plus to minus infinity, so taking the minimum and
// maximum with another range leaves that one unchanged.
template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

// Fewer than two keys make no segment, so their modes do not matter. Otherwise any weighted key
// counts, even if its weighted side faces no segment.
template<class T>
bool AnimationCurveTpl<T>::HasWeightedKeys() const
{
    if (m_Curve.size() < 2)
        return false;
    for (const Key& key : m_Curve)
    {
        if (key.weightedMode != kKeyframeWeightedNone)
            return true;
    }
    return false;
}

// Compares stored data, not shape: weights count even where the mode ignores them, and a
// quaternion differs from its negation. NaN in a compared field makes curves unequal. Caches are
// left out, as they do not belong to the curve's content.
template<class T>
bool AnimationCurveTpl<T>::operator==(const AnimationCurveTpl& other) const
{
    if (m_Curve.size() != other.m_Curve.size() || m_PreInfinity != other.m_PreInfinity || m_PostInfinity != other.m_PostInfinity || m_RotationOrder != other.m_RotationOrder)
        return false;
    const int n = Components<T>::kCount;
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        const Key& a = m_Curve[i];
        const Key& b = other.m_Curve[i];
        if (!(a.time == b.time) || a.weightedMode != b.weightedMode)
            return false;
        const T* fieldsA[] = {&a.value, &a.inSlope, &a.outSlope, &a.inWeight, &a.outWeight};
        const T* fieldsB[] = {&b.value, &b.inSlope, &b.outSlope, &b.inWeight, &b.outWeight};
        for (int f = 0; f < 5; ++f)
        {
            const float* pa = Components<T>::Ptr(*fieldsA[f]);
            const float* pb = Components<T>::Ptr(*fieldsB[f]);
            for (int c = 0; c < n; ++c)
            {
                if (!(pa[c] == pb[c]))
                    return false;
            }
        }
    }
    return true;
}

// ---- the float curve's script surface -------------------------------------------------------

template<>
AnimationCurve* AnimationCurve::Create(const Key* keys, int count)
{
    // The curve belongs to the caller, who gives it back through Destroy, which uses the same
    // memory label. Null keys or a count of zero or less give an empty curve.
    AnimationCurve* curve = TRELM_NEW(AnimationCurve, kMemNewDelete)();
    if (curve == nullptr)
        return nullptr;
    if (keys != nullptr && count > 0)
        curve->Assign(keys, keys + count);
    // Sorting comes after Assign for a reason: Assign drops keys with NaN times, which would break
    // the ordering std::sort requires. Keys with equal times are kept, in no particular order.
    std::sort(curve->m_Curve.begin(), curve->m_Curve.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    curve->InvalidateCache();
    return curve;
}

template<>
void AnimationCurve::Destroy(AnimationCurve* curve)
{
    TRELM_DELETE(curve, kMemNewDelete);
}

template<>
bool AnimationCurve::Equals(const AnimationCurve* a, const AnimationCurve* b)
{
    // Covers two nulls, and makes a curve equal to itself even if it holds NaN.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return *a == *b;
}

template<>
AnimationCurve::Key AnimationCurve::GetKey(int index, bool& indexValid) const
{
    indexValid = index >= 0 && index < GetKeyCount();
    if (!indexValid)
    {
        // An index out of range gives a key at time 0 with value 0 and default weights; the flag
        // tells it from a real key.
        Key zero(0.0f, 0.0f);
        return zero;
    }
    return m_Curve[index];
}

// Removes the keys from first up to but not including last. An empty range inside the bounds
// succeeds and removes nothing; a bad range changes nothing and returns false.
template<>
bool AnimationCurve::EraseKeys(int first, int last)
{
    if (first < 0 || last > GetKeyCount() || first > last)
        return false;
    InvalidateCache();
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    return true;
}

template<>
void AnimationCurve::SetPreInfinity(int scriptingMode)
{
    SetPreInfinityInternal(ScriptingWrapModeToInternal(scriptingMode));
}

template<>
void AnimationCurve::SetPostInfinity(int scriptingMode)
{
    SetPostInfinityInternal(ScriptingWrapModeToInternal(scriptingMode));
}

template<>
int AnimationCurve::GetPreInfinity() const
{
    return InternalWrapModeToScripting(m_PreInfinity);
}

template<>
int AnimationCurve::GetPostInfinity() const
{
    return InternalWrapModeToScripting(m_PostInfinity);
}

// Slopes are value per time, so they shrink as times grow: with f = 2, a key at time 1 with slope
// 4 moves to time 2 with slope 2. The factor must be positive, as a negative one reverses the key
// order and zero puts all keys at one time. Infinite slopes stay infinite, so steps survive.
template<>
void AnimationCurve::ScaleTime(float f)
{
    for (Key& key : m_Curve)
    {
        key.time *= f;
        key.inSlope /= f;
        key.outSlope /= f;
    }
    InvalidateCache();
}

// Tests time and value, not the slopes, where infinity is legal and marks a step. The order of the
// other keys is kept. The caches are left to the caller, and Assign invalidates them right after.
template<>
void AnimationCurve::RemoveNonFiniteKeys()
{
    Key* kept = std::remove_if(m_Curve.begin(), m_Curve.end(), [](const Key& key) { return !IsFiniteBits(key.time) || !IsFiniteBits(key.value); });
    m_Curve.erase(kept, m_Curve.end());
}

// Gives both ends of a segment its secant slope, which also turns steps into lines. For keys (0,
// 1) and (2, 5) that is 4 / 2 = 2. The first key's in slope and the last key's out slope touch no
// segment and stay as they are.
template<>
void AnimationCurve::SetAllLinear()
{
    if (m_Curve.size() < 2)
        return;
    for (size_t i = 0; i + 1 < m_Curve.size(); ++i)
    {
        const float slope = (m_Curve[i + 1].value - m_Curve[i].value) / (m_Curve[i + 1].time - m_Curve[i].time);
        m_Curve[i].outSlope = slope;
        m_Curve[i + 1].inSlope = slope;
    }
    InvalidateCache();
}

// ---- pair evaluation ------------------------------------------------------------------------

namespace
{
    // The closed forms in single precision: Cardano, trigonometric, quadratic or linear.
    float EstimateBezierParameter(float x, float p1, float p2)
    {
        const float a = 3.0f * p1 - 3.0f * p2 + 1.0f;
        const float b = 3.0f * p2 - 6.0f * p1;
        const float c = 3.0f * p1;
        const float fallback = x < 0.5f ? 0.0f : 1.0f;

        if (std::fabs(a) > 0.001f)
        {
            // Shifting s by g removes the square term, which leaves a cubic described by q and r
            // alone.
            const float g = -b / (3.0f * a);
            const float q = g * g * g + (c * b + 3.0f * a * x) / (6.0f * a * a);
            const float r = c / (3.0f * a) - g * g;
            const float discriminant = q * q + r * r * r;
            // Not negative: the single Cardano root is used. Negative: there are three real roots,
            // which need the trigonometric form because the square root would be imaginary.
            if (discriminant >= 0.0f)
            {
                const float root = std::sqrt(discriminant);
                const float s = g + Cbrt(q + root) + Cbrt(q - root);
                return InUnitInterval(s) ? s : fallback;
            }
            const float theta = std::atan2(std::sqrt(-discriminant), q);
            const float rho = static_cast<float>(std::exp(static_cast<double>(logf(std::sqrt(q * q - discriminant))) / 3.0));
            const float candidates[3] = {
                g + 2.0f * rho * std::cos(theta / 3.0f),
                g + 2.0f * rho * std::cos(theta / 3.0f + 2.0943952f),
                g + 2.0f * rho * std::cos(theta / 3.0f - 2.0943952f)};
            // The three roots lie a third of a turn apart in angle; the first one inside the unit
            // interval is taken.
            for (float s : candidates)
            {
                if (InUnitInterval(s))
                    return s;
            }
            return fallback;
        }
        if (std::fabs(b) > 0.001f)
        {
            const float e = std::sqrt(c * c + 4.0f * b * x);
            const float s = (-c - e) / (2.0f * b);
            if (InUnitInterval(s))
                return s;
            const float s2 = (e - c) / (2.0f * b);
            return InUnitInterval(s2) ? s2 : fallback;
        }
        // With p1 = 1/3 and p2 = 2/3, the default weights on both sides, a and b vanish and c is
        // 1, so s is simply x.
        return std::fabs(c) > 0.001f ? x / c : 0.0f;
    }

    // Newton steps on the full cubic in double, each held to [0, 1] and kept only while it
    // shrinks the residual. Where the cubic term is nearly zero the closed forms lose the root:
    // Cardano cancels in single precision, and the quadratic form drops that term altogether.
    // A step past an end is held at the end rather than refused: next to u = 0 or 1 the
    // estimate may sit a little inside while the root is the end itself.
    float RefineBezierParameter(float s, float x, float p1, float p2)
    {
        const double a = 3.0 * p1 - 3.0 * p2 + 1.0;
        const double b = 3.0 * p2 - 6.0 * p1;
        const double c = 3.0 * p1;
        const auto residualAt = [&](double v) { return ((a * v + b) * v + c) * v - x; };
        double root = s;
        double residual = residualAt(root);
        for (int step = 0; step < 8 && residual != 0.0; ++step)
        {
            const double slope = (3.0 * a * root + 2.0 * b) * root + c;
            // A flat spot gives no direction to step in, so the best root so far stands.
            if (slope == 0.0)
                break;
            const double newton = root - residual / slope;
            if (std::isnan(newton))
                break;
            const double next = std::clamp(newton, 0.0, 1.0);
            const double nextResidual = residualAt(next);
            // Written as a negation so that a NaN residual also stops the loop.
            if (!(std::fabs(nextResidual) < std::fabs(residual)))
                break;
            root = next;
            residual = nextResidual;
        }
        return static_cast<float>(root);
    }
}

float FindBezierParameter(float x, float p1, float p2)
{
    // The segment's ends are its keys: x(0) = 0 and x(1) = 1 exactly, which the single-precision
    // closed forms miss (Cardano lands at s = 0.0046 for some weights at x = 0).
    if (x == 0.0f)
        return 0.0f;
    if (x == 1.0f)
        return 1.0f;
    const float s = EstimateBezierParameter(x, p1, p2);
    // Only the linear form can give an estimate outside [0, 1]; it is passed on unrefined.
    return InUnitInterval(s) ? RefineBezierParameter(s, x, p1, p2) : s;
}

float BezierInterpolate(float u, float y0, float m1, float w1, float y1, float m2, float w2)
{
    const float s = FindBezierParameter(u, w1, 1.0f - w2);
    const float r = 1.0f - s;
    return s * s * s * y1 + ((y1 - m2 * w2) * (r * 3.0f * s * s) + (r * r * r * y0 + (m1 * w1 + y0) * (3.0f * s * r * r)));
}

// Expects a time already wrapped and lying between the two keys; nothing is clamped here.
template<class T>
T InterpolateKeyframe(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float t)
{
    constexpr int n = Components<T>::kCount;
    const float* v1 = Components<T>::Ptr(left.value);
    const float* v2 = Components<T>::Ptr(right.value);
    const float* out = Components<T>::Ptr(left.outSlope);
    const float* in = Components<T>::Ptr(right.inSlope);
    T result;
    float* r = Components<T>::Ptr(result);

    const bool weighted = (left.weightedMode & kKeyframeWeightedOut) != 0 || (right.weightedMode & kKeyframeWeightedIn) != 0;
    if (weighted)
    {
        const float dx = right.time - left.time;
        if (dx == 0.0f)
            return left.value;
        const float u = (t - left.time) / dx;
        const float* outWeight = Components<T>::Ptr(left.outWeight);
        const float* inWeight = Components<T>::Ptr(right.inWeight);
        for (int i = 0; i < n; ++i)
        {
            // A side that is not weighted uses 1/3 and ignores whatever weight it stores.
            const float w1 = (left.weightedMode & kKeyframeWeightedOut) != 0 ? outWeight[i] : kDefaultWeight;
            const float w2 = (right.weightedMode & kKeyframeWeightedIn) != 0 ? inWeight[i] : kDefaultWeight;
            r[i] = BezierInterpolate(u, v1[i], out[i] * dx, w1, v2[i], in[i] * dx, w2);
        }
    }
    else
    {
        const float dx = right.time - left.time;
        float u = 0.0f;
        float scale = 0.0f;
        // Keys at one time leave u and scale at 0, which yields the left value for finite slopes.
        if (dx != 0.0f)
        {
            u = (t - left.time) / dx;
            scale = dx;
        }
        const float u2 = u * u;
        const float u3 = u2 * u;
        // The Hermite weights of the two values and two slopes. At u = 0.5 they are 0.5 and 0.5
        // for the values, 0.125 and -0.125 for the slopes.
        const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
        const float h10 = u3 - 2.0f * u2 + u;
        const float h01 = 3.0f * u2 - 2.0f * u3;
        const float h11 = u3 - u2;
        for (int i = 0; i < n; ++i)
        {
            const float m1 = out[i] * scale;
            const float m2 = in[i] * scale;
            r[i] = h01 * v2[i] + (m2 * h11 + (m1 * h10 + h00 * v1[i]));
        }
    }

    bool stepped[4];
    SteppedComponents(left.outSlope, right.inSlope, stepped);
    for (int i = 0; i < n; ++i)
    {
        // Comes last on purpose: an infinite slope has left infinity or NaN in the component, and
        // the left value overwrites it.
        if (stepped[i])
            r[i] = v1[i];
    }
    return result;
}

// ---- sampling weighted segments -------------------------------------------------------------

namespace
{
    // The segment ending at the last key gets its secant as both end slopes.
    template<class T>
    void MakeLastSegmentLinear(dynamic_array<KeyframeTpl<T>>& keys)
    {
        KeyframeTpl<T>& a = keys[keys.size() - 2];
        KeyframeTpl<T>& b = keys[keys.size() - 1];
        const float dt = b.time - a.time;
        const float* va = Components<T>::Ptr(a.value);
        const float* vb = Components<T>::Ptr(b.value);
        float* out = Components<T>::Ptr(a.outSlope);
        float* in = Components<T>::Ptr(b.inSlope);
        for (int i = 0; i < Components<T>::kCount; ++i)
        {
            const float slope = (vb[i] - va[i]) / dt;
            out[i] = slope;
            in[i] = slope;
        }
    }

    // Returns a copy with both sides unweighted. Value and slopes are kept.
    template<class T>
    KeyframeTpl<T> Unweighted(const KeyframeTpl<T>& key)
    {
        KeyframeTpl<T> result = key;
        result.weightedMode = kKeyframeWeightedNone;
        result.inWeight = Filled<T>(kDefaultWeight);
        result.outWeight = Filled<T>(kDefaultWeight);
        return result;
    }
}

// Copies the source's keys, replacing weighted segments by straight pieces sampled at the given
// rate. Returns false and leaves the destination untouched when no segment is weighted. Only keys
// are written, not wrap modes. The rate must be positive.
template<class T>
bool ConvertWeightedToSampled(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float rate)
{
    const int count = source.GetKeyCount();
    if (count < 2)
        return false;
    dynamic_array<KeyframeTpl<T>> keys(kMemDynamicArray);
    bool started = false;
    for (int i = 0; i + 1 < count; ++i)
    {
        const KeyframeTpl<T>& left = source.GetKey(i);
        const KeyframeTpl<T>& right = source.GetKey(i + 1);
        const bool weighted = (left.weightedMode & kKeyframeWeightedOut) != 0 || (right.weightedMode & kKeyframeWeightedIn) != 0;
        if (!weighted)
        {
            // Before the first weighted segment nothing is collected, so a curve without any costs
            // no copies. Afterwards the right key is appended at each turn, so the last collected
            // key is always the left key of the next segment.
            if (started)
                keys.push_back(right);
            continue;
        }
        if (!started)
        {
            // The first weighted segment was found: the skipped keys before it are caught up
            // unchanged.
            for (int j = 0; j < i; ++j)
                keys.push_back(source.GetKey(j));
            KeyframeTpl<T> first = Unweighted(left);
            first.outSlope = Filled<T>(0.0f);
            keys.push_back(first);
        }
        else
        {
            // Key i came in unchanged after an unweighted segment: its out weight must not
            // survive into the sampled segment.
            keys.back() = Unweighted(keys.back());
        }
        // Rounds key times to the nearest frame. At rate 4, keys at 0 and 1 give frames 0 and 4,
        // so samples fall at 0.25, 0.5 and 0.75. Leaving out both end frames keeps samples about
        // half a frame or more from the keys, so times keep rising.
        const int f0 = FloorToInt(left.time * rate + 0.5f);
        const int f1 = FloorToInt(right.time * rate + 0.5f);
        for (int frame = f0 + 1; frame < f1; ++frame)
        {
            const float time = static_cast<float>(frame) / rate;
            // The sample starts with flat slopes; the call below sets its in slope, and the one
            // after the next key sets its out slope.
            keys.push_back(KeyframeTpl<T>(time, source.Evaluate(time)));
            MakeLastSegmentLinear(keys);
        }
        // The segment ends at the key's exact time, even between frames.
        keys.push_back(Unweighted(right));
        MakeLastSegmentLinear(keys);
        started = true;
    }
    // Written only after the source was read to the end, so source and destination may be the same
    // curve.
    if (started)
        destination.Assign(keys.begin(), keys.end());
    return started;
}

// ---- instantiations -------------------------------------------------------------------------

template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template struct CurveCache<float>;
template struct CurveCache<Vector3f>;
template struct CurveCache<Quaternionf>;
// The templates are defined in this file, so a new value type needs its own Components
// specialisation and its own lines here to be usable elsewhere.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
template float InterpolateKeyframe(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template Vector3f InterpolateKeyframe(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template Quaternionf InterpolateKeyframe(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&, float);
template bool ConvertWeightedToSampled(const AnimationCurveTpl<float>&, AnimationCurveTpl<float>&, float);
template bool ConvertWeightedToSampled(const AnimationCurveTpl<Vector3f>&, AnimationCurveTpl<Vector3f>&, float);
template bool ConvertWeightedToSampled(const AnimationCurveTpl<Quaternionf>&, AnimationCurveTpl<Quaternionf>&, float);
