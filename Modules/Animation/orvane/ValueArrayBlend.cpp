/*
 * Combines animated values element by element: a mask says which elements take part and a weight
 * records how much has gathered in each. Small helpers hold the maths for one element, and the
 * whole-array, float-only and single-transform functions mostly loop over them, so a change in a
 * helper reaches several entry points. Mixing is a sequence: start from a clear destination mask,
 * accumulate each input, then complete once. Layering goes bottom to top, each layer blending over
 * the earlier result or, where none was written, over the base. The arrays, masks and weights
 * passed together must share one layout, because loops follow the destination's counts.
 */
#include "Modules/Animation/orvane/ValueArrayBlend.h"

#include "Modules/Animation/orvane/ValueArray.h"

#include <cmath>
#include <cstring>

namespace orvane
{
namespace
{
// The three kinds stored as float4, which share one code path. Scales are the fallback branch in
// the accessors below, so a new enumerator would reach the scale data until each accessor gets a
// case for it.
enum Channel
{
    kPositions,
    kQuaternions,
    kScales
};
constexpr Channel kChannels[] = {kPositions, kQuaternions, kScales};
// The unsigned form of an index of -1. It has to be tested before the index is used on a value,
// mask or weight array.
constexpr uint32_t kAbsent = ~0u;

// These helpers work on four lanes, so the w of a position or scale is blended along with x, y and
// z.
float4 Add(const float4& a, const float4& b) { return float4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
float4 Sub(const float4& a, const float4& b) { return float4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
float4 Scale(const float4& a, float s) { return float4{a.x * s, a.y * s, a.z * s, a.w * s}; }
float Dot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Takes a const array but returns a writable pointer, which lets one accessor serve sources and
// destinations alike. The const on the argument does not protect the elements.
float4* Values(const ValueArray& array, Channel channel)
{
    switch (channel)
    {
        case kPositions: return array.m_PositionValues.Get();
        case kQuaternions: return array.m_QuaternionValues.Get();
        default: return array.m_ScaleValues.Get();
    }
}
uint32_t Count(const ValueArray& array, Channel channel)
{
    return channel == kPositions ? array.m_PositionCount : (channel == kQuaternions ? array.m_QuaternionCount : array.m_ScaleCount);
}
bool* Mask(const ValueArrayMask& mask, Channel channel)
{
    switch (channel)
    {
        case kPositions: return mask.m_PositionValues.Get();
        case kQuaternions: return mask.m_QuaternionValues.Get();
        default: return mask.m_ScaleValues.Get();
    }
}
float* Weights(const ValueArrayWeight& weights, Channel channel)
{
    switch (channel)
    {
        case kPositions: return weights.m_PositionValues.Get();
        case kQuaternions: return weights.m_QuaternionValues.Get();
        default: return weights.m_ScaleValues.Get();
    }
}
// The result counts within the channel's own array, so one transform can have a different index
// for each channel. An absent channel comes back as kAbsent for the caller to test.
uint32_t IndexOf(const TQSIndex& tqs, Channel channel)
{
    return channel == kPositions ? tqs.m_TIndex : (channel == kQuaternions ? tqs.m_QIndex : tqs.m_SIndex);
}

// --- One element of each kind ----------------------------------------------------------------

void AccumulateVector(Channel channel, const float4& source, float4& destination, bool& destinationMask, float& weight, float w)
{
    // The first contribution clears whatever an earlier evaluation left in the value and the
    // weight, so callers need to reset just the mask between evaluations.
    if (!destinationMask)
    {
        weight = 0.0f;
        destination = float4{0, 0, 0, 0};
        destinationMask = true;
    }
    // The weight is a running sum without a clamp. Two inputs at 0.5 give 1.0, and a third at 0.6
    // gives 1.6, which completion then treats as full. A quaternion is first flipped onto the side
    // of the running sum, since q and -q are the same rotation and would otherwise cancel.
    weight += w;
    destination = Add(destination, Scale(channel == kQuaternions ? QuaternionAlign(source, destination) : source, w));
}

void AccumulateFloat(float source, float& destination, bool& destinationMask, float& weight, float w)
{
    if (!destinationMask)
    {
        weight = 0.0f;
        destination = 0.0f;
        destinationMask = true;
    }
    weight += w;
    destination += source * w;
}

void AccumulateInt(int32_t source, int32_t& destination, bool& destinationMask, float& weight, float w)
{
    if (!destinationMask)
    {
        // Ints are picked, not summed, so this weight is the largest seen so far. Starting at -1
        // lets an input of weight 0 still win over the initial 0.
        weight = -1.0f;
        destination = 0;
        destinationMask = true;
    }
    // The strict comparison keeps the earlier input on a tie: with weights 0.5, 0.5 and 0.6 the
    // first value holds until the third replaces it.
    if (w > weight)
    {
        weight = w;
        destination = source;
    }
}

void CompleteVector(Channel channel, const float4* defaults, float weight, float4& destination)
{
    // Fills the missing share from the defaults: a sum of 1 at weight 0.5 with a default of 4
    // becomes 1 + 4 * 0.5 = 3. The default quaternion is aligned with the sum for the same reason
    // as in accumulation. At weight 1 or more nothing is added.
    if (defaults != nullptr && weight < 1.0f)
        destination = Add(destination, Scale(channel == kQuaternions ? QuaternionAlign(*defaults, destination) : *defaults, 1.0f - weight));
    // Runs with or without defaults and at any weight, because a weighted sum of unit quaternions
    // is generally not of unit length.
    if (channel == kQuaternions)
        destination = QuaternionNormalize(destination);
}

void LayerVector(Channel channel, const float4& previous, const float4& source, bool additive, float4& destination, float w)
{
    if (channel == kQuaternions)
    {
        // The weighted delta multiplies on the right, the same side on which SubtractVector leaves
        // it, so a delta made there can be layered here. The product is not normalised again.
        if (additive)
            destination = QuaternionMultiply(previous, QuaternionWeight(source, w));
        else
            destination = w < 1.0f ? QuaternionNormalize(Add(previous, Scale(Sub(QuaternionAlign(source, previous), previous), w))) : source;
        return;
    }
    // Additive scales are added like positions, not multiplied. In override form the branch at
    // full weight matters for exactness, since previous + (source - previous) can round away low
    // bits of the source.
    if (additive)
        destination = Add(previous, Scale(source, w));
    else
        destination = w < 1.0f ? Add(previous, Scale(Sub(source, previous), w)) : source;
}

float LayerFloat(float previous, float source, bool additive, float w)
{
    // With previous 2, source 6 and w 0.25 the additive form gives 3.5 and the override form 1.5 +
    // 1.5 = 3. An override at w of 1 or more returns the source exactly.
    if (additive)
        return source * w + previous;
    return w < 1.0f ? source * w + (1.0f - w) * previous : source;
}

void SubtractVector(Channel channel, const float4& reference, float4& destination)
{
    // Computes the delta d for which reference * d gives back the old destination, assuming a unit
    // reference. The conjugate stands in for the inverse and must stay on the left: quaternion
    // products do not commute.
    destination = channel == kQuaternions ? QuaternionNormalize(QuaternionMultiply(QuaternionConjugate(reference), destination)) : Sub(destination, reference);
}

void AddDifferenceVector(Channel channel, const float4& a, const float4& b, float4& destination, float w)
{
    // The difference conj(b) * a is the rotation that leads from b to a. It is weighted and
    // applied on the right, so a destination equal to b reaches a at w = 1 and stays at b at w =
    // 0, for unit inputs whose difference has a positive scalar part.
    if (channel == kQuaternions)
        destination = QuaternionNormalize(QuaternionMultiply(destination, QuaternionWeight(QuaternionMultiply(QuaternionConjugate(b), a), w)));
    else
        destination = Add(destination, Scale(Sub(a, b), w));
}

// --- Passes over a whole kind ------------------------------------------------------------------

void AccumulateFloatPass(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& destination, ValueArrayMask& destinationMask,
                         ValueArrayWeight& weights, float w)
{
    // The source mask chooses the inputs, while the destination mask tells whether an element
    // already holds a sum.
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
        if (sourceMask.m_FloatValues[i])
            AccumulateFloat(source.m_FloatValues[i], destination.m_FloatValues[i], destinationMask.m_FloatValues[i], weights.m_FloatValues[i], w);
}

void CompleteFloatPass(const ValueArray* defaults, const ValueArrayMask& mask, const ValueArrayWeight& weights, ValueArray& destination)
{
    // Floats need no normalising, so without defaults there is nothing to do.
    if (defaults == nullptr)
        return;
    // Must run once per accumulation, as the weight is read but not raised to 1: a second call
    // would add the default's share again.
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
        if (mask.m_FloatValues[i] && weights.m_FloatValues[i] < 1.0f)
            destination.m_FloatValues[i] += defaults->m_FloatValues[i] * (1.0f - weights.m_FloatValues[i]);
}

void LayerFloatPass(const ValueArray& base, const ValueArray& source, const ValueArrayMask& sourceMask, bool additive, ValueArray& destination,
                    ValueArrayMask& destinationMask, float w)
{
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
    {
        if (!sourceMask.m_FloatValues[i])
            continue;
        // An element not yet written takes the base as its lower layer. Once the mask is set,
        // later layers build on the blended result, which makes the order of calls significant.
        const float previous = destinationMask.m_FloatValues[i] ? destination.m_FloatValues[i] : base.m_FloatValues[i];
        destination.m_FloatValues[i] = LayerFloat(previous, source.m_FloatValues[i], additive, w);
        destinationMask.m_FloatValues[i] = true;
    }
}

void SubtractFloatPass(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& destination)
{
    // Elements outside the mask keep their absolute value, so a later step has to use the same
    // mask to know which ones are relative.
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
        if (mask.m_FloatValues[i])
            destination.m_FloatValues[i] -= reference.m_FloatValues[i];
}

void AddDifferenceFloatPass(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& destination, float w)
{
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
        if (mask.m_FloatValues[i])
            destination.m_FloatValues[i] += (a.m_FloatValues[i] - b.m_FloatValues[i]) * w;
}

float4 Translation(const xform& x) { return float4{x.t.x, x.t.y, x.t.z, x.t.w}; }
float4 Rotation(const xform& x) { return x.q; }
float4 ScaleOf(const xform& x) { return float4{x.s.x, x.s.y, x.s.z, x.s.w}; }
float4 ChannelOf(const xform& x, Channel channel)
{
    return channel == kPositions ? Translation(x) : (channel == kQuaternions ? Rotation(x) : ScaleOf(x));
}
} // namespace

// --- Quaternions -----------------------------------------------------------------------------------

float4 QuaternionMultiply(const float4& a, const float4& b)
{
    // The order is significant: as rotations of a vector by q * v * conj(q), b acts first and a
    // second.
    return float4{a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
                  a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z)};
}

float4 QuaternionConjugate(const float4& q)
{
    return float4{-q.x, -q.y, -q.z, q.w};
}

float4 QuaternionNormalize(const float4& q)
{
    const float d = Dot(q, q);
    float r = 1.0f / std::sqrt(d);
    // Each step improves r toward 1/sqrt(d). For (0, 0, 0, 2), d is 4 and r is 0.5, and the factor
    // is 1.5 - 0.5 * 4 * 0.25 = 1, so r holds. With d at 0 the step would multiply zero by
    // infinity and turn r into NaN, hence the test.
    if (d != 0.0f)
    {
        r = r * (1.5f - 0.5f * d * r * r);
        r = r * (1.5f - 0.5f * d * r * r);
    }
    return Scale(q, r);
}

float4 QuaternionWeight(const float4& q, float w)
{
    // Scaling the vector part shrinks the angle without a slerp, so the angle is not exactly
    // proportional to w. At w = 0 the result is (0, 0, 0, 1), or (0, 0, 0, -1) when q.w is
    // negative, which is the same rotation.
    return QuaternionNormalize(float4{q.x * w, q.y * w, q.z * w, q.w});
}

float4 QuaternionAlign(const float4& a, const float4& reference)
{
    return std::signbit(Dot(a, reference)) ? Scale(a, -1.0f) : a;
}

// --- Whole arrays ------------------------------------------------------------------------------------

void ValueArrayAccumulate(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& destination, ValueArrayMask& destinationMask,
                          ValueArrayWeight& weights, float w)
{
    // The float4 kinds, floats and ints go through separate loops that do not depend on each
    // other. Call once per input with the same destination, mask and weights.
    for (Channel channel : kChannels)
    {
        const bool* from = Mask(sourceMask, channel);
        for (uint32_t i = 0; i < Count(destination, channel); ++i)
            if (from[i])
                AccumulateVector(channel, Values(source, channel)[i], Values(destination, channel)[i], Mask(destinationMask, channel)[i],
                                 Weights(weights, channel)[i], w);
    }
    AccumulateFloatPass(source, sourceMask, destination, destinationMask, weights, w);
    for (uint32_t i = 0; i < destination.m_IntCount; ++i)
        if (sourceMask.m_IntValues[i])
            AccumulateInt(source.m_IntValues[i], destination.m_IntValues[i], destinationMask.m_IntValues[i], weights.m_IntValues[i], w);
}

void ValueArrayCompleteWithDefault(const ValueArray* defaults, const ValueArrayMask& mask, const ValueArrayWeight& weights, ValueArray& destination)
{
    // Runs even when defaults is null, since quaternions still need normalising. Ints are left
    // out: the winning value is already whole and has no missing share.
    for (Channel channel : kChannels)
        for (uint32_t i = 0; i < Count(destination, channel); ++i)
            if (Mask(mask, channel)[i])
                CompleteVector(channel, defaults != nullptr ? &Values(*defaults, channel)[i] : nullptr, Weights(weights, channel)[i],
                               Values(destination, channel)[i]);
    CompleteFloatPass(defaults, mask, weights, destination);
}

void ValueArrayLayerBlend(const ValueArray& base, const ValueArray& source, const ValueArrayMask& sourceMask, bool additive, ValueArray& destination,
                          ValueArrayMask& destinationMask, float w)
{
    for (Channel channel : kChannels)
    {
        bool* to = Mask(destinationMask, channel);
        for (uint32_t i = 0; i < Count(destination, channel); ++i)
        {
            if (!Mask(sourceMask, channel)[i])
                continue;
            float4& value = Values(destination, channel)[i];
            // Copied before the write, from the destination if an earlier layer reached this
            // element and from the base if not.
            const float4 previous = to[i] ? value : Values(base, channel)[i];
            LayerVector(channel, previous, Values(source, channel)[i], additive, value, w);
            to[i] = true;
        }
    }
    LayerFloatPass(base, source, sourceMask, additive, destination, destinationMask, w);
    for (uint32_t i = 0; i < destination.m_IntCount; ++i)
    {
        if (!sourceMask.m_IntValues[i])
            continue;
        const int32_t previous = destinationMask.m_IntValues[i] ? destination.m_IntValues[i] : base.m_IntValues[i];
        // An int cannot be blended, so the layer replaces it above half weight and exactly 0.5
        // keeps the previous value. The additive flag plays no part here.
        const bool take = w > 0.5f;
        destination.m_IntValues[i] = take ? source.m_IntValues[i] : previous;
        destinationMask.m_IntValues[i] = take;
    }
}

void ValueArraySubtractReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& destination)
{
    // Turns masked values into deltas in place. Ints keep their values, because neither this loop
    // nor the float pass touches them.
    for (Channel channel : kChannels)
        for (uint32_t i = 0; i < Count(destination, channel); ++i)
            if (Mask(mask, channel)[i])
                SubtractVector(channel, Values(reference, channel)[i], Values(destination, channel)[i]);
    SubtractFloatPass(reference, mask, destination);
}

void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& destination, float w)
{
    // Here the mask picks the elements to change and is not updated. Ints are again left alone.
    for (Channel channel : kChannels)
        for (uint32_t i = 0; i < Count(destination, channel); ++i)
            if (Mask(mask, channel)[i])
                AddDifferenceVector(channel, Values(a, channel)[i], Values(b, channel)[i], Values(destination, channel)[i], w);
    AddDifferenceFloatPass(a, b, mask, destination, w);
}

// --- Floats only ---------------------------------------------------------------------------------------

void ValueArrayAccumulateFloats(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& destination, ValueArrayMask& destinationMask,
                                ValueArrayWeight& weights, float w)
{
    AccumulateFloatPass(source, sourceMask, destination, destinationMask, weights, w);
}

void ValueArrayCompleteFloatsWithDefault(const ValueArray* defaults, const ValueArrayMask& mask, const ValueArrayWeight& weights, ValueArray& destination)
{
    CompleteFloatPass(defaults, mask, weights, destination);
}

void ValueArrayLayerBlendFloats(const ValueArray& base, const ValueArray& source, const ValueArrayMask& sourceMask, bool additive,
                                ValueArray& destination, ValueArrayMask& destinationMask, float w)
{
    LayerFloatPass(base, source, sourceMask, additive, destination, destinationMask, w);
}

void ValueArraySubtractReferenceFloats(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& destination)
{
    SubtractFloatPass(reference, mask, destination);
}

void ValueArrayAddWeightedDifferenceFloats(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& destination, float w)
{
    AddDifferenceFloatPass(a, b, mask, destination, w);
}

// --- One transform's channels ----------------------------------------------------------------------------

void BindingCopy(const TQSIndex& tqs, const ValueArray& source, ValueArray& destination)
{
    // Copies values without looking at a mask or changing one. Callers that track validity pair
    // this with BindingMaskCopy or BindingMaskSet.
    for (Channel channel : kChannels)
        if (const uint32_t i = IndexOf(tqs, channel); i != kAbsent)
            Values(destination, channel)[i] = Values(source, channel)[i];
}

void BindingMaskSet(const TQSIndex& tqs, ValueArrayMask& mask, bool value)
{
    for (Channel channel : kChannels)
        if (const uint32_t i = IndexOf(tqs, channel); i != kAbsent)
            Mask(mask, channel)[i] = value;
}

void BindingMaskClear(const TQSIndex& tqs, ValueArrayMask& mask)
{
    BindingMaskSet(tqs, mask, false);
}

void BindingMaskCopy(const TQSIndex& tqs, const ValueArrayMask& sourceMask, ValueArrayMask& destinationMask)
{
    for (Channel channel : kChannels)
        if (const uint32_t i = IndexOf(tqs, channel); i != kAbsent)
            Mask(destinationMask, channel)[i] = Mask(sourceMask, channel)[i];
}

void BindingAccumulate(const TQSIndex& tqs, const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& destination,
                       ValueArrayMask& destinationMask, ValueArrayWeight& weights, float w)
{
    for (Channel channel : kChannels)
        if (const uint32_t i = IndexOf(tqs, channel); i != kAbsent && Mask(sourceMask, channel)[i])
            AccumulateVector(channel, Values(source, channel)[i], Values(destination, channel)[i], Mask(destinationMask, channel)[i],
                             Weights(weights, channel)[i], w);
}

void BindingCompleteWithDefault(const TQSIndex& tqs, const ValueArray* defaults, const ValueArrayMask& mask, const ValueArrayWeight& weights,
                                ValueArray& destination)
{
    // As in the whole-array form, a null defaults still normalises a present, masked rotation.
    for (Channel channel : kChannels)
        if (const uint32_t i = IndexOf(tqs, channel); i != kAbsent && Mask(mask, channel)[i])
            CompleteVector(channel, defaults != nullptr ? &Values(*defaults, channel)[i] : nullptr, Weights(weights, channel)[i],
                           Values(destination, channel)[i]);
}

void BindingLayerBlend(const TQSIndex& tqs, const ValueArray& base, const ValueArray& source, const ValueArrayMask& sourceMask, bool additive,
                       ValueArray& destination, float w, ValueArrayMask& destinationMask)
{
    for (Channel channel : kChannels)
    {
        const uint32_t i = IndexOf(tqs, channel);
        if (i == kAbsent || !Mask(sourceMask, channel)[i])
            continue;
        bool& to = Mask(destinationMask, channel)[i];
        float4& value = Values(destination, channel)[i];
        // Follows the layering rule of ValueArrayLayerBlend for a single transform, so both forms
        // can work on the same destination mask in turn.
        const float4 previous = to ? value : Values(base, channel)[i];
        LayerVector(channel, previous, Values(source, channel)[i], additive, value, w);
        to = true;
    }
}

void BindingSubtractXform(const TQSIndex& tqs, const xform& x, ValueArray& destination)
{
    // No mask is consulted, so each present channel is changed. The reference comes from the xform
    // itself, not from an array.
    for (Channel channel : kChannels)
        if (const uint32_t i = IndexOf(tqs, channel); i != kAbsent)
            SubtractVector(channel, ChannelOf(x, channel), Values(destination, channel)[i]);
}

void BindingAddXformDifference(const TQSIndex& tqs, const xform& x, const xform& y, ValueArray& destination, float w)
{
    // With a destination position of 0, x at 1, y at 0 and w = 0.5, the position becomes 0.5.
    // Present channels change whatever any mask says.
    for (Channel channel : kChannels)
        if (const uint32_t i = IndexOf(tqs, channel); i != kAbsent)
            AddDifferenceVector(channel, ChannelOf(x, channel), ChannelOf(y, channel), Values(destination, channel)[i], w);
}
} // namespace orvane
