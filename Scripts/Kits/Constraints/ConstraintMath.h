#pragma once
// ConstraintMath: the smooth look-at's two rotation steps, as static script methods. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Quaternion.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Transform;
}

namespace Constraints
{
enum class RotationInterpolation : int32_t
{
    Linear = 0,
    Spherical = 1,
    StepTowards = 2,
};
TARNIX_ENUM(RotationInterpolation)

enum class OutputAxis : int32_t
{
    All = 0,
    WorldX = 1,
    WorldY = 2,
    WorldZ = 3,
    LocalX = 4,
    LocalY = 5,
    LocalZ = 6,
};
TARNIX_ENUM(OutputAxis)

class ConstraintMath : public Tarnix::Object
{
    TARNIX_CLASS(ConstraintMath, Tarnix::Object)
public:
    // One step of the world rotation toward the target: Lerp or Slerp by delta time × speed, or
    // at most time scale × speed degrees (so StepTowards ignores the frame's length). Any other
    // interpolation sets the identity.
    static void InterpolateRotation(TrelmEngine::Transform* transform, RotationInterpolation interpolation, TrelmEngine::Quaternion target,
                                    float speed);
    // The world or local Euler angles with all but the chosen axis zeroed; All (and any value
    // no axis has) leaves the rotation.
    static void KeepSingleAxis(TrelmEngine::Transform* transform, OutputAxis axis);
};

void RegisterConstraintMath(Tarnix::Image* game);
} // namespace Constraints
