/*
 * Computes the weight each child of a blend node gets from one or two input values, for the 1-D,
 * simple directional and two freeform blends. The caller provides the output array, and for the
 * freeform blends also a scratch array, both of count entries; nothing is kept between calls, and
 * a count of 0 writes nothing. The freeform functions first store where the input lies relative to
 * each child, then take the smallest weight against the child's neighbours, and end in Normalize.
 * The 1-D and simple directional weights do not pass through Normalize.
 */
#include "Modules/Animation/orvane/BlendTree.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr float kPi = 3.14159265358979323846f;

float Dot(float2 a, float2 b) { return a.x * b.x + a.y * b.y; }
float Cross(float2 a, float2 b) { return a.x * b.y - a.y * b.x; }
float Length(float2 a) { return std::sqrt(Dot(a, a)); }
bool AtOrigin(float2 a) { return a.x == 0 && a.y == 0; }

// Weights of sum 1 by their sum; uniform when the sum is not positive.
void Normalize(float* weights, uint32_t count)
{
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    if (sum > 0)
    {
        const float inverse = 1.0f / sum;
        for (uint32_t i = 0; i < count; ++i)
            weights[i] *= inverse;
        return;
    }
    std::fill(weights, weights + count, 1.0f / float(count));
}
} // namespace

// A tent over child i: 1 at its own threshold b, falling linearly to 0 at c, the next threshold on
// x's side. It needs ascending thresholds and an x already clamped to their range, because the
// outermost children answer 1 without looking how far out x is.
float Blend1DChildWeight(const float* thresholds, uint32_t count, uint32_t i, float x)
{
    const float b = thresholds[i];
    float c;
    if (x >= b)
    {
        if (i + 1 == count)
            return 1;
        c = thresholds[i + 1];
        if (c < x)
            return 0;
    }
    else
    {
        if (i == 0)
            return 1;
        c = thresholds[i - 1];
        if (c > x)
            return 0;
    }
    // b equals c only when x equals both, where the division would be 0 / 0; such a child gets
    // full weight.
    return b - c == 0 ? 1.0f : (x - c) / (b - c);
}

void Blend1DWeights(const Blend1dDataConstant& data, uint32_t count, float* childWeights, float x)
{
    if (count == 0)
        return;
    const float* thresholds = data.m_ChildThresholdArray.Get();
    x = std::clamp(x, thresholds[0], thresholds[count - 1]);
    for (uint32_t i = 0; i < count; ++i)
        childWeights[i] = Blend1DChildWeight(thresholds, count, i, x);
}

// Finds the best aligned child on either side of p, A and B, and solves p = v * A + w * B. The
// remainder c = 1 - v - w goes to the child at the origin or, without one, evenly to all children.
void Blend2DSimpleDirectionalWeights(const Blend2dDataConstant& data, uint32_t count, float* childWeights, float x, float y)
{
    if (count == 0)
        return;
    std::fill(childWeights, childWeights + count, 0.0f);
    if (count == 1)
    {
        childWeights[0] = 1;
        return;
    }
    const float2* positions = data.m_ChildPositionArray.Get();
    const float2 p{ x, y };
    if (AtOrigin(p))
    {
        for (uint32_t i = 0; i < count; ++i)
            if (AtOrigin(positions[i]))
            {
                childWeights[i] = 1;
                return;
            }
        std::fill(childWeights, childWeights + count, 1.0f / float(count));
        return;
    }
    int32_t centre = -1, a = -1, b = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float2 position = positions[i];
        if (AtOrigin(position))
        {
            if (centre >= 0)
                return; // a second centre: all weights 0
            centre = int32_t(i);
            continue;
        }
        const float length = Length(position);
        const float2 direction{ position.x / length, position.y / length };
        const float t = Dot(direction, p);
        // u is positive when p lies counterclockwise of the child; a child exactly in line with p
        // falls on the b side.
        const float u = direction.x * p.y - direction.y * p.x;
        if (u > 0)
        {
            if (t > bestA)
                bestA = t, a = int32_t(i);
        }
        else if (t > bestB)
            bestB = t, b = int32_t(i);
    }
    float c = 1;
    if (a >= 0 && b >= 0)
    {
        const float2 A = positions[a], B = positions[b];
        const float det = A.x * B.y - A.y * B.x;
        float v = (B.y * p.x - B.x * p.y) / det;
        float w = (A.x * p.y - A.y * p.x) / det;
        c = 1 - v - w;
        // p lies beyond the line through A and B: for A = (1, 0), B = (0, 1) and p = (1, 1), v = w
        // = 1 and c = -1, so both are scaled to 0.5.
        if (c < 0)
        {
            c = 0;
            const float sum = v + w;
            v /= sum;
            w /= sum;
        }
        else if (c > 1)
        {
            c = 1;
            v = w = 0;
        }
        childWeights[a] = v;
        childWeights[b] = w;
    }
    if (centre >= 0)
        childWeights[centre] = c;
    else
        for (uint32_t i = 0; i < count; ++i)
            childWeights[i] += c / float(count);
}

// polar must be filled for all children first, as this reads the entries of both i and j. A child
// at the origin has no direction, so the pair's stored angle then gives way to the other child's
// angle to the input.
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, uint32_t count, const float2* polar, uint32_t i, uint32_t j, float2 input)
{
    const float2* positions = data.m_ChildPositionArray.Get();
    const float2 pair = data.m_ChildPairVectorArray[j * count + i];
    const float f = data.m_ChildPairAvgMagInvArray[j * count + i];
    float a = pair.x;
    const float b = pair.y;
    float e = polar[i].x;
    if (AtOrigin(positions[i]))
        a = polar[j].x;
    else if (AtOrigin(positions[j]))
        a = polar[i].x;
    else if (a == 0 || AtOrigin(input))
        e = a;
    return 1 - (b * (polar[i].y * f) + a * e) / (a * a + b * b);
}

void Blend2DFreeformDirectionalWeights(const Blend2dDataConstant& data, uint32_t count, float* childWeights, float2* polar, float x, float y)
{
    if (count == 0)
        return;
    const float2* positions = data.m_ChildPositionArray.Get();
    const float* magnitudes = data.m_ChildMagnitudeArray.Get();
    const float2 p{ x, y };
    const float length = Length(p);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float2 child = positions[i];
        if (AtOrigin(p))
            polar[i] = float2{ 0, -magnitudes[i] };
        else if (AtOrigin(child))
            polar[i] = float2{ 0, length - magnitudes[i] };
        else
        {
            // Rounding can push the cosine just outside -1 to 1, where acos returns NaN. acos also
            // loses the side, which the sign of Cross restores.
            float angle = std::acos(std::clamp(Dot(child, p) / (length * Length(child)), -1.0f, 1.0f));
            if (Cross(child, p) < 0)
                angle = -angle;
            polar[i] = float2{ angle, length - magnitudes[i] };
        }
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        float weight = 1 - std::fabs(polar[i].x) / kPi;
        const MotionNeighborList& neighbors = data.m_ChildNeighborListArray[i];
        for (uint32_t n = 0; n < neighbors.m_Count; ++n)
        {
            const float h = FreeformDirectionalPairWeight(data, count, polar, i, neighbors.m_NeighborArray[n], p);
            if (h <= 0)
            {
                weight = 0;
                break;
            }
            weight = std::min(weight, h);
        }
        childWeights[i] = weight;
    }
    Normalize(childWeights, count);
}

void Blend2DFreeformCartesianWeights(const Blend2dDataConstant& data, uint32_t count, float* childWeights, float2* offsets, float x, float y)
{
    if (count == 0)
        return;
    const float2* positions = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        offsets[i] = float2{ x - positions[i].x, y - positions[i].y };
    for (uint32_t j = 0; j < count; ++j)
    {
        float weight = 1;
        const MotionNeighborList& neighbors = data.m_ChildNeighborListArray[j];
        for (uint32_t n = 0; n < neighbors.m_Count; ++n)
        {
            const uint32_t u = neighbors.m_NeighborArray[n];
            if (u == j)
                continue;
            // With pair vector (1, 0) and inverse 1, h falls from 1 at offset (0, 0) to 0 at
            // offset (1, 0).
            const float h = 1 - Dot(offsets[j], data.m_ChildPairVectorArray[u * count + j]) * data.m_ChildPairAvgMagInvArray[u * count + j];
            if (h < 0)
            {
                weight = 0;
                break;
            }
            weight = std::min(weight, h);
        }
        childWeights[j] = weight;
    }
    // Every raw weight 0 would divide by zero: the children share the blend evenly.
    Normalize(childWeights, count);
}
} // namespace orvane
