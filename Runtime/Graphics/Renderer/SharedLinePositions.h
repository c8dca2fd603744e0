#pragma once
// SharedLinePositions: a line renderer's points, one reference-counted block that the line and
// the geometry jobs reading it share. Copy on write: a writer first calls MakeUnique, which
// copies a block someone else (a job of the previous pass) still holds, so a running job keeps
// reading an unchanged snapshot. Writes on the main thread; readers holding a reference on any.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class SharedLinePositions : public SharedObject
{
public:
    explicit SharedLinePositions(MemLabelId label) : SharedObject(label), positions(label) {}

    // The block itself while nobody else holds it; otherwise a private copy, the caller's
    // reference to the old block dropped.
    static SharedLinePositions* MakeUnique(SharedLinePositions* block);

    dynamic_array<Vector3f> positions;
};
