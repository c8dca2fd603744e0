#pragma once
// Overlap of a list of boxes with four boxes packed by component (the 3-D physics integration
// tests contact candidates four at a time).

#include <cstddef>

// Four boxes, component by component: centreX[i], ..., extentZ[i] describe box i.
struct PackedBoxes4
{
    float centreX[4], centreY[4], centreZ[4];
    float extentX[4], extentY[4], extentZ[4];
};

// boxes: count boxes of six floats each (centre x, y, z, half-extent x, y, z). True as soon as
// one of them overlaps one packed box on all three axes; touching faces overlap.
bool AnyPackedBoxOverlaps(const PackedBoxes4& packed, const float* boxes, size_t count);
