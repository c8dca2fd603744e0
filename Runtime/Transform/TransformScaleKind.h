#pragma once
// Classification of a local scale, kept per hierarchy slot so renderers and physics can skip
// the general path for unit and uniform scales.

#include <cstdint>

struct Vector3f;

enum TransformScaleKind : uint8_t
{
    kScaleNone = 0,        // unit scale (within 1e-4), no mirroring
    kScaleUniform = 1,     // equal components, not unit
    kScaleNonUniform = 2,
    kScaleOddNegative = 4  // an odd number of negative components (always with non-uniform)
};

TransformScaleKind ComputeScaleKind(const Vector3f& scale);
// Combines a slot's kind with its parent's combined kind (walking upwards).
TransformScaleKind CombineScaleKind(TransformScaleKind child, TransformScaleKind ancestor);
