#pragma once
// The planes a planes-type collision module tests one update's particles against.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// dot(normal, p) + distance is the signed distance of p; the normal is unit length.
struct CollisionPlane
{
    Vector3f normal;
    float distance;
    int32_t transformID;
};

// The planes of one update, in the simulation space.
struct CollisionPlanes
{
    explicit CollisionPlanes(MemLabelId label) : planes(label) {}
    dynamic_array<CollisionPlane> planes;
};
