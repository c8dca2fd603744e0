/*
 * Turns a transform so that a chosen local axis points at the target. The vector to the target and
 * an up vector give an ordinary look rotation, which ToAimRotation corrects for the chosen axes;
 * the plain constraint writes the result directly, while the smooth one moves toward it step by
 * step. Both take their target from the shared base, and the internal target is placed off the
 * object's own position so that there is a direction to look in from the start.
 */
#include "Scripts/Kits/Constraints/ConstraintLookAt.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"

namespace Constraints
{
namespace TE = TrelmEngine;

// --- ConstraintLookAtBase ----------------------------------------------------------------------

void ConstraintLookAtBase::Ctor()
{
    // Ctor is an ordinary method, so nothing chains it automatically; without this call the
    // no-target policy and update mode would miss their defaults.
    TargetConstraintBase::Ctor();
    // With these defaults the axes match the engine's forward and up, so the correction in
    // ToAimRotation is the identity.
    m_AimAxis = TE::Vector3{0.0f, 0.0f, 1.0f};
    m_UpAxis = TE::Vector3{0.0f, 1.0f, 0.0f};
}

TE::Quaternion ConstraintLookAtBase::ToAimRotation(TE::Quaternion lookRotation)
{
    // The inverse acts first and carries aimAxis onto engine forward; lookRotation then carries
    // forward onto the target. With aimAxis (1, 0, 0) and upAxis (0, 1, 0), local x goes to z and
    // from there to the target direction. Swapping the factors would give a different rotation.
    return lookRotation * TE::Quaternion::Inverse(TE::Quaternion::LookRotation(m_AimAxis, m_UpAxis));
}

void ConstraintLookAtBase::ApplyNoTargetPose()
{
    // Rest here means the identity rotation, not the rotation the object had before the constraint
    // ran.
    OwnTransform()->SetRotation(TE::Quaternion::s_Identity);
}

TE::Transform* ConstraintLookAtBase::GetScriptTarget()
{
    // Tested before calling the base, which would also return an existing target: without this
    // exit each call would move the target back to its starting point and undo what scripts had
    // set.
    if (TE::Object::op_Implicit(m_ScriptTarget))
        return m_ScriptTarget;
    TE::Transform* made = TargetConstraintBase::GetScriptTarget();
    TE::Transform* own = OwnTransform();
    // The base puts the target at the object's own position, where the look vector would be zero.
    // For an unrotated object at (2, 0, 0) with aimAxis (0, 0, 1) it moves to (2, 0, 1).
    made->SetPosition(own->GetPosition() + own->GetRotation() * m_AimAxis);
    return made;
}

// --- ConstraintLookAt --------------------------------------------------------------------------

TE::Vector3 ConstraintLookAt::GetLookVector()
{
    TE::Transform* target = GetTarget();
    // The update loop checks for a target beforehand, but ApplyNow and a script reading LookVector
    // get here without that check.
    if (!TE::Object::op_Implicit(target))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "the constraint has no target");
    return target->GetPosition() - OwnTransform()->GetPosition();
}

TE::Vector3 ConstraintLookAt::GetUpVector()
{
    if (!TE::Object::op_Implicit(m_UpReference))
        return TE::Vector3{0.0f, 1.0f, 0.0f};
    // The direction to the reference's position, not the reference's own up axis: a reference at
    // (0, 5, 0) seen from (0, 2, 0) gives (0, 3, 0).
    return m_UpReference->GetPosition() - OwnTransform()->GetPosition();
}

void ConstraintLookAt::ApplyConstraint()
{
    OwnTransform()->SetRotation(ToAimRotation(TE::Quaternion::LookRotation(GetLookVector(), GetUpVector())));
}

// --- ConstraintLookAtSmooth --------------------------------------------------------------------

void ConstraintLookAtSmooth::Ctor()
{
    // Goes to ConstraintLookAtBase because ConstraintLookAt declares no Ctor of its own.
    ConstraintLookAtBase::Ctor();
    m_Interpolation = RotationInterpolation::Spherical;
    m_Speed = 1.0f;
    m_OutputAxis = OutputAxis::All;
}

void ConstraintLookAtSmooth::ApplyConstraint()
{
    m_LookVector = GetLookVector();
    // A zero vector has no direction to build a rotation from. Leaving here keeps the two stored
    // rotations from the previous update, while m_LookVector is already zero.
    if (m_LookVector == TE::Vector3{0.0f, 0.0f, 0.0f})
        return;
    m_LookRotation = TE::Quaternion::LookRotation(m_LookVector, GetUpVector());
    m_AimRotation = ToAimRotation(m_LookRotation);
    RotateTowardsTarget(m_AimRotation);
}

void ConstraintLookAtSmooth::ApplyNoTargetPose()
{
    RotateTowardsTarget(TE::Quaternion::s_Identity);
}

// Aiming and returning to rest both pass through here, so interpolation, speed and output axis
// govern both. The axis filter has to come second, as it works on the rotation the interpolation
// has just written.
void ConstraintLookAtSmooth::RotateTowardsTarget(TE::Quaternion rotation)
{
    ConstraintMath::InterpolateRotation(OwnTransform(), m_Interpolation, rotation, m_Speed);
    ConstraintMath::KeepSingleAxis(OwnTransform(), m_OutputAxis);
}

void RegisterConstraintLookAt(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kOverride = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<ConstraintLookAtBase>(game, "", "ConstraintLookAtBase", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("aimAxis", &ConstraintLookAtBase::m_AimAxis)
        .Field("upAxis", &ConstraintLookAtBase::m_UpAxis)
        .Constructor<&ConstraintLookAtBase::Ctor>()
        .Method("ToAimRotation", &ConstraintLookAtBase::ToAimRotation)
        .Method("ApplyNoTargetPose", &ConstraintLookAtBase::ApplyNoTargetPose, kOverride)
        .Method("get_scriptTarget", &ConstraintLookAtBase::GetScriptTarget, static_cast<uint16_t>(RH::kAccessor | MethodAttributes::Virtual));
    ClassBuilder<ConstraintLookAt>(game, "", "ConstraintLookAt")
        .Field("upReference", &ConstraintLookAt::m_UpReference)
        .Method("get_LookVector", &ConstraintLookAt::GetLookVector, static_cast<uint16_t>(RH::kAccessor | MethodAttributes::Virtual))
        .Method("get_UpVector", &ConstraintLookAt::GetUpVector, RH::kAccessor)
        .Method("ApplyConstraint", &ConstraintLookAt::ApplyConstraint, kOverride);
    // The three working values are recomputed by ApplyConstraint, so they are not serialized.
    ClassBuilder<ConstraintLookAtSmooth>(game, "", "ConstraintLookAtSmooth")
        .Field("interpolation", &ConstraintLookAtSmooth::m_Interpolation)
        .Field("speed", &ConstraintLookAtSmooth::m_Speed)
        .Field("outputAxis", &ConstraintLookAtSmooth::m_OutputAxis)
        .Field("lookVector", &ConstraintLookAtSmooth::m_LookVector, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("lookRotation", &ConstraintLookAtSmooth::m_LookRotation, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("aimRotation", &ConstraintLookAtSmooth::m_AimRotation, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&ConstraintLookAtSmooth::Ctor>()
        .Method("ApplyConstraint", &ConstraintLookAtSmooth::ApplyConstraint, kOverride)
        .Method("ApplyNoTargetPose", &ConstraintLookAtSmooth::ApplyNoTargetPose, kOverride)
        .Method("RotateTowardsTarget", &ConstraintLookAtSmooth::RotateTowardsTarget);
}
} // namespace Constraints
