#pragma once
// The colliders a trigger module tests one update's particles against.

#include "Runtime/Utilities/dynamic_array.h"

class Collider2D;

struct TriggerColliders
{
    explicit TriggerColliders(MemLabelId label) : colliders2D(label) {}
    // 3-D colliders are not tested yet; finding one still counts as a shape.
    dynamic_array<Collider2D*> colliders2D;
    int count3D = 0;
};
