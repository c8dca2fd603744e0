/*
 * Packs the keys of a rotation curve into three bit-packed vectors and rebuilds them. Compressing
 * lays the in-slopes of all keys ahead of the out-slopes, so the shorter slope form is simply the
 * front half of the same array. Decompressing tells the two forms apart by the slope count alone,
 * checks the counts against each other before allocating, and writes its outputs last.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int kSlopeBits = 6;
    constexpr float kOneThird = 1.0f / 3.0f;

    // Hundredths of a second past base, truncated; a time that is not a number or lies past
    // the range of the stored integers is held at its end.
    uint32_t Hundredths(float time, float base)
    {
        // Worked out in double, because the upper limit 4294967295 has no exact float. A time
        // 0.0333 past base gives 3.33 and is stored as 3.
        const double q = (double(time) - double(base)) * 100.0;
        // The negated test also catches NaN, for which q > 0.0 is false.
        if (!(q > 0.0))
            return 0;
        return q >= 4294967295.0 ? UINT32_MAX : uint32_t(q);
    }

    bool AnyNaN(const Quaternionf& q) { return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w); }
}

CompressedAnimationCurve::CompressedAnimationCurve() : m_PreInfinity(kInternalWrapModeClamp), m_PostInfinity(kInternalWrapModeClamp) {}

void CompressedAnimationCurve::CompressQuatCurve(const core::string& path, const AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    // Starting from 0 means only negative times move the base; a key at 2 seconds otherwise stays
    // at 200. The base is not stored, so keys at -0.25 and 0.75 come back at 0 and 1.
    float base = 0.0f;
    for (int i = 0; i < count; ++i)
        base = std::min(base, curve.GetKey(i).time);

    dynamic_array<uint32_t> times(kMemTempAlloc);
    times.resize_uninitialized(size_t(count));
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        // Differences are taken between values already truncated, so the truncation error does not
        // add up along the curve.
        const uint32_t q = Hundredths(curve.GetKey(i).time, base);
        times[i] = q - previous; // differences of unsorted keys wrap and sum back
        previous = q;
    }
    m_Times.PackInts(times.data(), count);

    dynamic_array<float> values(kMemTempAlloc);
    values.resize_uninitialized(size_t(count) * 4);
    dynamic_array<float> slopes(kMemTempAlloc);
    slopes.resize_uninitialized(size_t(count) * 8);
    bool inSlopesAreNumbers = true;
    for (int i = 0; i < count; ++i)
    {
        const AnimationCurveQuat::Key& key = curve.GetKey(i);
        std::copy(&key.value.x, &key.value.x + 4, &values[size_t(i) * 4]);
        std::copy(&key.inSlope.x, &key.inSlope.x + 4, &slopes[size_t(i) * 4]);
        std::copy(&key.outSlope.x, &key.outSlope.x + 4, &slopes[(size_t(count) + size_t(i)) * 4]);
        inSlopesAreNumbers = inSlopesAreNumbers && !AnyNaN(key.inSlope);
    }
    m_Values.PackQuats(values.data(), count);
    // One NaN component in one in-slope doubles the count for the whole curve: 3 keys give 12
    // floats, or 24 with the out-slopes.
    const int slopeCount = (inSlopesAreNumbers ? 4 : 8) * count;
    m_Slopes.PackFloats(slopes.data(), 1, 4, slopeCount, kSlopeBits, false);

    m_PreInfinity = curve.GetPreInfinityInternal();
    m_PostInfinity = curve.GetPostInfinityInternal();
    m_Path = path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(core::string& path, AnimationCurveQuat& curve) const
{
    // Held in 64 bits so that the products below cannot wrap: 1 << 30 times 4 would be 0 in 32
    // bits.
    const uint64_t count = m_Times.m_NumItems;
    const uint64_t slopeCount = m_Slopes.m_NumItems;
    // Every key needs its 32-bit value in the stored bytes: that bounds the count before
    // anything is allocated.
    if (m_Values.m_NumItems != count || uint64_t(m_Values.m_Data.size()) < count * 4 || (slopeCount != count * 4 && slopeCount != count * 8))
        return false;

    dynamic_array<uint32_t> times(kMemTempAlloc);
    times.resize_uninitialized(size_t(count));
    dynamic_array<float> values(kMemTempAlloc);
    values.resize_uninitialized(size_t(count) * 4);
    dynamic_array<float> slopes(kMemTempAlloc);
    slopes.resize_uninitialized(size_t(slopeCount));
    if (count != 0 && (!m_Times.UnpackInts(times.data()) || !m_Values.UnpackQuats(values.data()) || !m_Slopes.UnpackFloats(slopes.data(), 1, 4)))
        return false;

    const bool separateOutSlopes = slopeCount == count * 8;
    dynamic_array<AnimationCurveQuat::Key> keys(kMemTempAlloc);
    keys.resize_uninitialized(size_t(count));
    uint32_t sum = 0;
    for (size_t j = 0; j < size_t(count); ++j)
    {
        AnimationCurveQuat::Key& key = keys[j];
        // Unsigned wrap-around undoes the coding of unsorted keys: times 1.0 and 0.5 are stored as
        // 100 and 4294967246, which sum to 50.
        sum += times[j];
        key.time = float(sum) * 0.01f;
        key.value = Quaternionf(values[j * 4], values[j * 4 + 1], values[j * 4 + 2], values[j * 4 + 3]);
        const float* in = &slopes[j * 4];
        const float* out = separateOutSlopes ? &slopes[(size_t(count) + j) * 4] : in;
        key.inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        key.outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
        key.weightedMode = kKeyframeWeightedNone;
        key.inWeight = Quaternionf(kOneThird, kOneThird, kOneThird, kOneThird);
        key.outWeight = key.inWeight;
    }
    // Every return of false lies above, so a refusal has not touched curve or path.
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinityInternal(m_PreInfinity);
    curve.SetPostInfinityInternal(m_PostInfinity);
    path = m_Path;
    return true;
}

template<class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}
// The template's body is in this source file, so a further transfer type needs its own line here
// for other files to link against it.
template void CompressedAnimationCurve::Transfer(BinaryStreamWrite&);
template void CompressedAnimationCurve::Transfer(BinaryStreamRead&);
template void CompressedAnimationCurve::Transfer(PPtrRemapper&);
template void CompressedAnimationCurve::Transfer(TypeTreeBuilder&);
template void CompressedAnimationCurve::Transfer(SafeBinaryRead&);
