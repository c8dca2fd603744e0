/*
 * Turns a transform one step towards a target rotation, or strips its rotation down to a single
 * Euler angle. Both methods change the given transform directly and keep no state, so smooth
 * motion comes from calling the step again each frame: every call starts from the rotation the
 * transform has then.
 */
#include "Scripts/Kits/Constraints/ConstraintMath.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"

namespace Constraints
{
namespace TE = TrelmEngine;

namespace
{
// Raises a script NullReferenceException before the transform is used. The engine's own conversion
// also answers false for a destroyed object, which a plain pointer test would miss.
void RequireTransform(TE::Transform* transform)
{
    if (!TE::Object::op_Implicit(transform))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "transform is null or destroyed");
}
} // namespace

void ConstraintMath::InterpolateRotation(TE::Transform* transform, RotationInterpolation interpolation, TE::Quaternion target, float speed)
{
    RequireTransform(transform);
    const TE::Quaternion current = transform->GetRotation();
    TE::Quaternion next = TE::Quaternion::s_Identity;
    switch (interpolation)
    {
    case RotationInterpolation::Linear:
        // With a delta time of 0.25 s and speed 2 the factor is 0.5: half of the remaining turn,
        // so the motion slows near the target.
        next = TE::Quaternion::Lerp(current, target, TE::Time::GetDeltaTime() * speed);
        break;
    case RotationInterpolation::Spherical:
        next = TE::Quaternion::Slerp(current, target, TE::Time::GetDeltaTime() * speed);
        break;
    case RotationInterpolation::StepTowards:
        // At time scale 1 and speed 5, three calls turn 15 degrees; at time scale 0 nothing turns.
        next = TE::Quaternion::RotateTowards(current, target, TE::Time::GetTimeScale() * speed);
        break;
    }
    transform->SetRotation(next);
}

void ConstraintMath::KeepSingleAxis(TE::Transform* transform, OutputAxis axis)
{
    RequireTransform(transform);
    const bool world = axis == OutputAxis::WorldX || axis == OutputAxis::WorldY || axis == OutputAxis::WorldZ;
    const bool local = axis == OutputAxis::LocalX || axis == OutputAxis::LocalY || axis == OutputAxis::LocalZ;
    if (!world && !local)
        return;
    const TE::Vector3 angles = world ? transform->GetEulerAngles() : transform->GetLocalEulerAngles();
    TE::Vector3 kept{0.0f, 0.0f, 0.0f};
    switch (axis)
    {
    case OutputAxis::WorldX:
    case OutputAxis::LocalX:
        kept.x = angles.x;
        break;
    case OutputAxis::WorldY:
    case OutputAxis::LocalY:
        kept.y = angles.y;
        break;
    // Only WorldZ and LocalZ arrive here, since the early return has let just the six axis values
    // through.
    default:
        kept.z = angles.z;
        break;
    }
    if (world)
        transform->SetEulerAngles(kept);
    else
        transform->SetLocalEulerAngles(kept);
}

void RegisterConstraintMath(Tarnix::Image* game)
{
    using namespace Tarnix;
    // Both enums go before the methods whose signatures use them.
    ClassBuilder<RotationInterpolation>(game, "", "RotationInterpolation");
    ClassBuilder<OutputAxis>(game, "", "OutputAxis");
    ClassBuilder<ConstraintMath>(game, "", "ConstraintMath", TE::RegistrationHelpers::kStaticClass)
        .Method("InterpolateRotation", &ConstraintMath::InterpolateRotation)
        .Method("KeepSingleAxis", &ConstraintMath::KeepSingleAxis);
}
} // namespace Constraints
