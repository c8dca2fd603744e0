#pragma once
// Keyframed curves of float, Vector3f and Quaternionf values: cubic Hermite segments, optional
// weighted (Bezier) tangents, stepped segments (a slope of +infinity), pre- and post-wrap
// modes, and a one-segment evaluation cache that makes evaluation near the last time cheap.
// Vector3f and Quaternionf curves work per component; a quaternion result is not normalised.
//
// Threads: no locks. Evaluate and EvaluateClamp write the cache they are given (the curve's
// own when none is passed), so a curve shared between threads needs a cache per thread.
//
// Index: keys and caches · the curve template · the float curve's script surface · sampling

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

// ---- keys and caches ------------------------------------------------------------------------

// Wrap modes as the curve stores them.
enum InternalWrapMode
{
    kInternalWrapModePingPong = 0,
    kInternalWrapModeRepeat = 1,
    kInternalWrapModeClamp = 2,
    kInternalWrapModeDefault = 3  // behaves as repeat
};

// KeyframeTpl::weightedMode bits.
enum KeyframeWeightedMode
{
    kKeyframeWeightedNone = 0,
    kKeyframeWeightedIn = 1,
    kKeyframeWeightedOut = 2,
    kKeyframeWeightedBoth = 3
};

// The float key is the script API's Keyframe: the layout is shared with it.
template<class T>
struct KeyframeTpl
{
    float time;  // seconds
    T value;
    T inSlope;   // +infinity: the segment ending here is stepped
    T outSlope;  // +infinity: the segment starting here is stepped
    int32_t weightedMode;
    T inWeight;   // Bezier weight as a fraction of the segment's duration
    T outWeight;

    KeyframeTpl() = default;
    // Zero slopes, not weighted, weights 1/3 in every component.
    KeyframeTpl(float time, const T& value);
};

typedef KeyframeTpl<float> Keyframe;
static_assert(sizeof(Keyframe) == 28, "the script API's Keyframe is seven 32-bit fields");

// The segment polynomial coeff[0] d^3 + coeff[1] d^2 + coeff[2] d + coeff[3], d = t - time, valid
// for t in [time, timeEnd) (already shifted by any repeat offset).
template<class T>
struct CurveCache
{
    int32_t index;  // the last left key: the next search starts there
    float time;
    float timeEnd;
    T coeff[4];

    CurveCache() { Invalidate(); }
    // Index 0 and time +infinity: no t hits it.
    void Invalidate();
};

// ---- the curve template ---------------------------------------------------------------------

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Key;
    typedef CurveCache<T> Cache;
    typedef dynamic_array<Key> KeyArray;

    // No keys, both wrap modes clamp, rotation order ZXY (4).
    AnimationCurveTpl();

    // t in seconds; honours the wrap modes. Empty curve: zero. Null cache: the curve's own.
    T Evaluate(float t, Cache* cache = nullptr) const;
    // Holds the end values outside the key range. Empty curve: zero.
    T EvaluateClamp(float t, Cache* cache = nullptr) const;
    // Wraps, finds the segment (hinted by the curve's own cache) and interpolates the pair.
    T EvaluateWithoutCache(float t) const;

    // The keys around t: left is the last key at or before t (0 before the first key), right
    // = min(left + 1, count - 1). The cache's index is the search hint. At least one key.
    void FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const;
    // The segment (left, right) as a polynomial in t - (time[left] + timeOffset).
    void CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const;
    // t mapped into the key range by the wrap modes.
    float WrapTime(float t) const;

    // Inserts at its place by time and returns the index; -1 (curve unchanged) when a key
    // with exactly that time exists.
    int AddKey(const Key& key);
    // Replaces every key (copied as they are, then, for float curves, non-finite keys removed).
    void Assign(const Key* begin, const Key* end);
    void InvalidateCache();

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Key& GetKey(int index) const { return m_Curve[index]; }
    const KeyArray& GetKeys() const { return m_Curve; }
    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;
    // At least two keys and any key with a non-zero weightedMode.
    bool HasWeightedKeys() const;

    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(int mode) { m_PreInfinity = mode; InvalidateCache(); }
    void SetPostInfinityInternal(int mode) { m_PostInfinity = mode; InvalidateCache(); }
    int GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int order) { m_RotationOrder = order; }

    // Same key count, every field of every key equal (float equality: NaN never equals), same
    // wrap modes and rotation order.
    bool operator==(const AnimationCurveTpl& other) const;

    // Version 2: the keys, then the wrap modes and the rotation order. A read invalidates the
    // evaluation caches whatever it found.
    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- the float curve's script surface (AnimationCurve only) ----

    // A new curve in "NewDelete" memory holding the keys sorted by time (unstable); null when
    // the allocation fails. Free it with Destroy.
    static AnimationCurveTpl* Create(const Key* keys, int count);
    static void Destroy(AnimationCurveTpl* curve);
    // The same object -> true; either null -> false; else operator==.
    static bool Equals(const AnimationCurveTpl* a, const AnimationCurveTpl* b);
    // Out of range: indexValid false and a key of zeros with weights 1/3 (the script binding
    // raises IndexOutOfRangeException "GetKey").
    Key GetKey(int index, bool& indexValid) const;
    // Removes the keys [first, last); false (nothing removed) when that is not a valid range.
    bool EraseKeys(int first, int last);
    // Wrap modes in the script API's numbering (see ScriptingWrapModeToInternal).
    void SetPreInfinity(int scriptingMode);
    void SetPostInfinity(int scriptingMode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;
    // Times times f, slopes divided by f.
    void ScaleTime(float f);
    // Removes keys whose time or value is infinite or NaN.
    void RemoveNonFiniteKeys();
    // With two keys or more: every segment's end slopes become its secant slope.
    void SetAllLinear();

private:
    T EvaluateCached(float t, const Cache& cache) const;
    void SetConstantCache(Cache& cache, float time, float timeEnd, const T& value) const;
    bool IsWeightedSegment(int left, int right) const;

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyArray m_Curve;  // sorted by time
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

template<class T>
template<class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // Meta flag 1 on each field (hidden in property views). The type tree's children inherit
    // the flags their parent has when they open, so the keys' node gets its flag after them.
    if constexpr (requires { transfer.AddCurrentMetaFlags(0u); })
    {
        transfer.OpenField("m_Curve", "vector", &m_Curve, 0);
        transfer.TransferSTLStyleArray(m_Curve);
        transfer.AddCurrentMetaFlags(1);
        transfer.CloseField();
    }
    else
        transfer.Transfer(m_Curve, "m_Curve", 1);
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
    transfer.Transfer(m_RotationOrder, "m_RotationOrder", 1);
    if constexpr (TransferFunction::kIsReading)
        InvalidateCache();
}

typedef AnimationCurveTpl<float> AnimationCurve;

// The script surface exists for float curves only: other curves fail to link when they use it.
template<> AnimationCurve* AnimationCurve::Create(const Key* keys, int count);
template<> void AnimationCurve::Destroy(AnimationCurve* curve);
template<> bool AnimationCurve::Equals(const AnimationCurve* a, const AnimationCurve* b);
template<> AnimationCurve::Key AnimationCurve::GetKey(int index, bool& indexValid) const;
template<> bool AnimationCurve::EraseKeys(int first, int last);
template<> void AnimationCurve::SetPreInfinity(int scriptingMode);
template<> void AnimationCurve::SetPostInfinity(int scriptingMode);
template<> int AnimationCurve::GetPreInfinity() const;
template<> int AnimationCurve::GetPostInfinity() const;
template<> void AnimationCurve::ScaleTime(float f);
template<> void AnimationCurve::RemoveNonFiniteKeys();
template<> void AnimationCurve::SetAllLinear();
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template struct CurveCache<float>;
extern template struct CurveCache<Vector3f>;
extern template struct CurveCache<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

// Script API wrap mode -> stored mode: 0 -> 3, 1 -> 2, 2 -> 1, 3 -> 2, 4 -> 0, others -> 2.
int ScriptingWrapModeToInternal(int scriptingMode);
// Stored mode -> script API: 0 -> 4, 1 -> 2, 2 -> 8, 3 -> 0, others -> 8.
int InternalWrapModeToScripting(int internalMode);

// ---- pair evaluation and sampling -----------------------------------------------------------

// The segment (left, right) at t without a cache: Bezier when either inner tangent is
// weighted, Hermite otherwise; stepped components hold the left value.
template<class T>
T InterpolateKeyframe(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float t);

// The Bezier segment at normalised time u from y0 to y1 with scaled slopes m1, m2 and weights.
float BezierInterpolate(float u, float y0, float m1, float w1, float y1, float m2, float w2);
// Solves x = 3(1-s)^2 s p1 + 3(1-s) s^2 p2 + s^3 for s in [0, 1].
float FindBezierParameter(float x, float p1, float p2);

// Replaces weighted segments by linear keys sampled at rate per second. The destination must
// be empty and is written only when the source has a weighted segment; false otherwise (and
// with fewer than two source keys).
template<class T>
bool ConvertWeightedToSampled(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float rate);
