/*
 * Stores whichever of a position, rotation and scale the caller passes and gathers the ones that
 * changed in a bit mask, which WriteLocalTransform uses to decide whether the hierarchy is queued.
 */
#include "Modules/Animation/TransformWriteBack.h"

#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformValues.h"

uint32_t StoreLocalTransform(TransformAccess access, const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale, uint64_t extraBits)
{
    uint32_t changed = 0;
    // The null test comes first, so a missing part is never dereferenced and its bit stays clear.
    // A changed position and scale give 1 | 4 = 5.
    if (position != nullptr && SetLocalPosition(access, *position, 0, extraBits))
        changed |= kWrotePosition;
    if (rotation != nullptr && SetLocalRotation(access, *rotation, 0, extraBits))
        changed |= kWroteRotation;
    if (scale != nullptr && SetLocalScale(access, *scale, 0, extraBits))
        changed |= kWroteScale;
    return changed;
}

uint32_t WriteLocalTransform(TransformAccess access, const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale, uint64_t extraBits)
{
    const uint32_t changed = StoreLocalTransform(access, position, rotation, scale, extraBits);
    if (changed != 0)
        GetTransformChangeDispatch().QueueHierarchy(*access.hierarchy);
    return changed;
}
