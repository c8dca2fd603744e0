#pragma once
// The planes a planes-type collision module tests one update's particles against.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// A plane of a transform; its normal is unit length.
struct CollisionPlane : Plane
{
    int32_t transformID;
};

// The planes of one update, in the simulation space.
struct CollisionPlanes
{
    explicit CollisionPlanes(MemLabelId label) : planes(label) {}
    dynamic_array<CollisionPlane> planes;
};
