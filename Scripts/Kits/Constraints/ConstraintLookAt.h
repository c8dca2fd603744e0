#pragma once
// The look-at constraints: ConstraintLookAtBase (aim and up axes, the rest pose, the internal
// target one unit out along the aim axis), ConstraintLookAt (component menu "Constraint - Look
// At": turns aimAxis at the target, upAxis toward the up vector) and ConstraintLookAtSmooth
// (component menu "Constraint - Look At - Smooth": the same by interpolation, optionally keeping
// one Euler axis). Main thread.
#include "Scripts/Kits/Constraints/ConstraintBase.h"
#include "Scripts/Kits/Constraints/ConstraintMath.h"

namespace Constraints
{
class ConstraintLookAtBase : public TargetConstraintBase
{
    TARNIX_CLASS(ConstraintLookAtBase, TargetConstraintBase)
public:
    void Ctor();
    // The look rotation (engine forward at the target) turned so that aimAxis faces it instead.
    TrelmEngine::Quaternion ToAimRotation(TrelmEngine::Quaternion lookRotation);
    void ApplyNoTargetPose() override;
    TrelmEngine::Transform* GetScriptTarget() override;

    TrelmEngine::Vector3 m_AimAxis;
    TrelmEngine::Vector3 m_UpAxis;
};

class ConstraintLookAt : public ConstraintLookAtBase
{
    TARNIX_CLASS(ConstraintLookAt, ConstraintLookAtBase)
public:
    // Target position − own position; a missing target raises NullReferenceException.
    virtual TrelmEngine::Vector3 GetLookVector();
    // (0, 1, 0), or toward upReference when it is set.
    TrelmEngine::Vector3 GetUpVector();
    void ApplyConstraint() override;

    TrelmEngine::Transform* m_UpReference;
};

class ConstraintLookAtSmooth : public ConstraintLookAt
{
    TARNIX_CLASS(ConstraintLookAtSmooth, ConstraintLookAt)
public:
    void Ctor();
    // A zero look vector (the target at the own position) keeps the rotation.
    void ApplyConstraint() override;
    // Turns smoothly back to no rotation.
    void ApplyNoTargetPose() override;
    void RotateTowardsTarget(TrelmEngine::Quaternion rotation);

    RotationInterpolation m_Interpolation;
    float m_Speed;
    OutputAxis m_OutputAxis;
    // Working values of the last update.
    TrelmEngine::Vector3 m_LookVector;
    TrelmEngine::Quaternion m_LookRotation;
    TrelmEngine::Quaternion m_AimRotation;
};

void RegisterConstraintLookAt(Tarnix::Image* game);
} // namespace Constraints
