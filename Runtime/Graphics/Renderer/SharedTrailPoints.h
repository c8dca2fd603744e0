#pragma once
// SharedTrailPoints: a trail renderer's recorded points, one reference-counted ring buffer
// (its size is the array's element count) that the trail and its geometry jobs share. Copy on
// write like the line renderer's points: a writer first calls MakeUnique, so a running job keeps
// reading an unchanged snapshot. Writes on the main thread (and the trail's own bounds job);
// readers holding a reference on any.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// One recorded point: where, when (the time manager's seconds) and whether it was emitted.
struct TrailPoint
{
    Vector3f position;
    float time;
    uint8_t visible;
};
static_assert(sizeof(TrailPoint) == 20, "a trail point is 20 bytes");

class SharedTrailPoints : public SharedObject
{
public:
    explicit SharedTrailPoints(MemLabelId label) : SharedObject(label), points(label) {}

    // The block itself while nobody else holds it; otherwise a private copy, the caller's
    // reference to the old block dropped.
    static SharedTrailPoints* MakeUnique(SharedTrailPoints* block);

    dynamic_array<TrailPoint> points;
};
