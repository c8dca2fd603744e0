/*
 * Classifies a scale by sign parity first, then by the equality of its components, and merges two
 * such kinds along a parent chain with bit operations.
 */
#include "Runtime/Transform/TransformScaleKind.h"

#include "Runtime/Math/Vector3.h"

#include <cmath>

TransformScaleKind ComputeScaleKind(const Vector3f& s)
{
    // A negative zero counts as negative: the sign bits decide the parity.
    int negatives = int(std::signbit(s.x)) + int(std::signbit(s.y)) + int(std::signbit(s.z));
    if (negatives & 1)
        return TransformScaleKind(kScaleNonUniform | kScaleOddNegative);
    const float kEpsilon = 1e-4f;
    bool equal = std::fabs(s.x - s.y) <= kEpsilon && std::fabs(s.y - s.z) <= kEpsilon && std::fabs(s.x - s.z) <= kEpsilon;
    if (!equal)
        return kScaleNonUniform;
    // One component within 1e-4 of 1 is enough for kScaleNone: (1.00015, 1.00015, 1.00008) is not
    // uniform.
    bool allAwayFromOne = std::fabs(s.x - 1.0f) > kEpsilon && std::fabs(s.y - 1.0f) > kEpsilon && std::fabs(s.z - 1.0f) > kEpsilon;
    return allAwayFromOne ? kScaleUniform : kScaleNone;
}

TransformScaleKind CombineScaleKind(TransformScaleKind child, TransformScaleKind ancestor)
{
    // XOR lets two mirrorings cancel: 6 with 6 gives 2, while 6 with 1 stays 6.
    uint8_t odd = (child ^ ancestor) & kScaleOddNegative;
    uint8_t kinds = (child | ancestor) & (kScaleUniform | kScaleNonUniform);
    if (kinds & kScaleNonUniform)
        kinds = kScaleNonUniform;
    return TransformScaleKind(kinds | odd);
}
