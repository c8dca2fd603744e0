#pragma once
// Animated values written straight into a transform hierarchy's local arrays with exact change
// marking, shared by every animation write-back. A part that differs from the stored value in any
// component is stored and raises the dispatch's bits of that change (with the caller's extra
// bits): on the slot together with the hierarchy's self-only bits, and on each slot of its
// subtree in depth-first order (rotation also raises position there, scale all three), each mark
// masked by that slot's interest, and into the hierarchy's combined mask; the hierarchy is then
// queued for the dispatch. Equal values mark nothing. Main thread, on a synced hierarchy; a job
// that alone writes a hierarchy stores without the queueing, which the main thread does after.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <cstdint>

enum TransformWritePart : uint32_t
{
    kWrotePosition = 1,
    kWroteRotation = 2,
    kWroteScale = 4
};

// Null parts are not written. The rotation is normalised first (the identity when its squared
// length is at most 1e-30); a changed scale recomputes the slot's scale kind. Returns the parts
// that changed.
uint32_t WriteLocalTransform(TransformAccess access, const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale, uint64_t extraBits);
// As WriteLocalTransform, but the hierarchy is not queued for the dispatch (its queue is shared).
uint32_t StoreLocalTransform(TransformAccess access, const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale, uint64_t extraBits);
