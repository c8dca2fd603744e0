#pragma once
// The parameter of "OnAnimatorMoveBuiltin": the motion an animator wants for this frame. A
// handler that applies it sets handled; otherwise the animator moves the transform itself.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation; // normalised world rotation after this frame
    float gravityWeight;
    bool didApply;
};
