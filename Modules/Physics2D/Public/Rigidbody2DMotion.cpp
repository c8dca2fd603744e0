// Rigidbody2D moved from outside the simulation: the pose and velocity accessors, the one-step
// moves and what restores the body after them, and root motion.
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DAngles.h"
#include "Modules/Physics2D/Public/Physics2DBox2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>

namespace
{
    // 180 divided by pi. The public rotation and angular velocity accessors work in degrees, while
    // Box2D and the pending values in the pose record are in radians.
    constexpr float kRadiansToDegrees = 57.29578f;
    constexpr float kDegreesToRadians = 0.017453292f;
    constexpr float kLimit = Rigidbody2D::kMaximumValue;

    // Null for a component on no game object.
    Transform* TransformOf(const Rigidbody2D& body)
    {
        const GameObject* gameObject = body.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    }

    void AutoSync()
    {
        // Callers run this before they look at m_Body, so whatever the sync changes is already in
        // the values they read.
        if (PhysicsManager2D* manager = GetPhysicsManager2D())
            manager->AutoSyncTransforms();
    }

    // The step the next world step will take; 0 without a time manager.
    float FixedStep()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    }

    void SetVelocityWaking(b2Body& body, const b2Vec2& velocity)
    {
        // A zero velocity does not wake the body, so restoring a saved zero after a move lets a
        // sleeping body sleep on. The test is on the square, so a speed small enough for its
        // square to underflow counts as zero too.
        if (b2Dot(velocity, velocity) > 0.0f)
            WakeBody2D(body);
        body.SetLinearVelocity(velocity);
    }

    void SetAngularVelocityWaking(b2Body& body, float omega)
    {
        // Squaring makes the test independent of the direction of the turn.
        if (omega * omega > 0.0f)
            WakeBody2D(body);
        body.SetAngularVelocity(omega);
    }
}

// --- Pose record -----------------------------------------------------------------------------

void Rigidbody2DPoseRecord::ApplyPendingLinearVelocity()
{
    if (!m_LinearVelocityPending)
        return;
    // Cleared before the body is looked up: if the body has gone since the move, the saved
    // velocity is dropped and cannot reach a body made later.
    m_LinearVelocityPending = false;
    b2Body* body = m_Rigidbody->GetBody();
    if (body == nullptr)
        return;
    // The body may have turned static since MovePosition, and then it gets no velocity back.
    if (body->GetType() != b2_staticBody)
        SetVelocityWaking(*body, b2Vec2(m_PendingLinearVelocity.x, m_PendingLinearVelocity.y));
    // Undoes the zero damping set by MovePosition. It runs for a static body too, so the drag is
    // right if the body turns dynamic again.
    body->SetLinearDamping(m_Rigidbody->GetLinearDrag());
}

void Rigidbody2DPoseRecord::ApplyPendingAngularVelocity()
{
    if (!m_AngularVelocityPending)
        return;
    m_AngularVelocityPending = false;
    b2Body* body = m_Rigidbody->GetBody();
    if (body == nullptr)
        return;
    // A body whose rotation is frozen takes no angular velocity, but its damping is still restored
    // below.
    if (body->GetType() != b2_staticBody && !body->IsFixedRotation())
        SetAngularVelocityWaking(*body, m_PendingAngularVelocity);
    body->SetAngularDamping(m_Rigidbody->GetAngularDrag());
}

// --- Position and rotation -------------------------------------------------------------------

Vector2f Rigidbody2D::GetPosition() const
{
    AutoSync();
    if (m_Body != nullptr)
        return Vector2f(m_Body->GetPosition().x, m_Body->GetPosition().y);
    Transform* transform = TransformOf(*this);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    return Vector2f(position.x, position.y);
}

void Rigidbody2D::SetPosition(const Vector2f& position)
{
    // Passes the address of x with a count of 2, so x and y must lie next to each other in
    // Vector2f. The refusal has to come before the clamp, because clamping does not remove a NaN.
    if (m_Body == nullptr || RefuseNotFinite("position", &position.x, 2))
        return;
    const b2Vec2 at(std::clamp(position.x, -kLimit, kLimit), std::clamp(position.y, -kLimit, kLimit));
    m_Body->SetTransform(at, m_Body->GetAngle());
    // Box2D's SetTransform does not wake a body, so without this a sleeping one would hang at its
    // new place.
    WakeBody2D(*m_Body);
    // Ends a MovePosition still waiting for its step. Its velocity was aimed from the old place
    // and would carry the body away from the position just set.
    m_PoseRecord.ApplyPendingLinearVelocity();
    m_PoseRecord.m_HasPreviousPose = false;
}

float Rigidbody2D::GetRotation() const
{
    AutoSync();
    Transform* transform = TransformOf(*this);
    // A body's angle is not wrapped, so after two full turns this gives about 720 degrees; the
    // Transform's angle is used only when there is no body.
    const float radians = m_Body != nullptr ? m_Body->GetAngle() : transform != nullptr ? ZAngleOf(transform->GetRotation()) : 0.0f;
    return radians * kRadiansToDegrees;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr || RefuseNotFinite("rotation", &degrees, 1))
        return;
    // The lower bound is written directly in radians: -17453.293 is -1000000 degrees, so -2000000
    // ends there. An ordinary 90 becomes about 1.5708.
    const float radians = degrees < -kLimit ? -17453.293f : std::min(degrees, kLimit) * kDegreesToRadians;
    m_Body->SetTransform(m_Body->GetPosition(), radians);
    WakeBody2D(*m_Body);
    // Ends only a pending MoveRotation; a pending MovePosition goes on, as the two are recorded
    // separately.
    m_PoseRecord.ApplyPendingAngularVelocity();
    m_PoseRecord.m_HasPreviousPose = false;
}

// --- Moves -----------------------------------------------------------------------------------

void Rigidbody2D::MovePosition(const Vector2f& position)
{
    AutoSync();
    // Tested before the body pointer, so a static rigid body gets the warning even while it has no
    // Box2D body.
    if (m_BodyType == kStatic)
    {
        WarnStatic("MovePosition", 863);
        return;
    }
    const float dt = FixedStep();
    // Without a step there is no velocity that gets there; an infinite one would spread.
    if (m_Body == nullptr || !(dt > 0.0f) || RefuseNotFinite("position", &position.x, 2))
        return;
    // Only the first move before a step saves the velocity. If the body travels at 3 and a first
    // call sets 50, a second call must still keep 3, or the body would fly on at 50 after the
    // step.
    if (!m_PoseRecord.m_LinearVelocityPending)
        m_PoseRecord.m_PendingLinearVelocity = Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
    if (m_Body->GetType() != b2_staticBody)
    {
        const b2Vec2 distance = b2Vec2(position.x, position.y) - m_Body->GetPosition();
        // The speed that covers the distance in one step: 0.1 at a step of 0.02 gives 5 per
        // second. Box2D caps the movement of a step at 2.0, so a target further away is not
        // reached in one step, and contacts may also stop the body short.
        SetVelocityWaking(*m_Body, b2Vec2(distance.x / dt, distance.y / dt));
    }
    // Box2D divides the velocity by 1 + step * damping, so with a drag of 5 and a step of 0.02 the
    // body would cover only about 91 percent of the way. ApplyPendingLinearVelocity puts the drag
    // back.
    m_Body->SetLinearDamping(0.0f);
    m_PoseRecord.m_LinearVelocityPending = true;
}

void Rigidbody2D::MoveRotation(float degrees)
{
    AutoSync();
    if (m_BodyType == kStatic)
    {
        WarnStatic("MoveRotation", 885);
        return;
    }
    const float dt = FixedStep();
    if (m_Body == nullptr || !(dt > 0.0f) || RefuseNotFinite("rotation", &degrees, 1))
        return;
    const float target = degrees * kDegreesToRadians;
    const float turn = target - m_Body->GetAngle();
    // Wraps the turn into half a circle either way, so the body takes the short way round. From 0
    // to 350 degrees this gives -10, which at a step of 0.02 is -500 degrees per second, and the
    // body ends at -10 rather than 350.
    const float delta = std::atan2(std::sin(turn), std::cos(turn));
    if (!m_PoseRecord.m_AngularVelocityPending)
        m_PoseRecord.m_PendingAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
        SetAngularVelocityWaking(*m_Body, delta / dt);
    m_Body->SetAngularDamping(0.0f);
    m_PoseRecord.m_AngularVelocityPending = true;
}

// --- Velocities ------------------------------------------------------------------------------

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr || m_BodyType == kStatic)
        return Vector2f(0.0f, 0.0f);
    // During a move the body holds the speed of the move; callers get the velocity that returns
    // afterwards.
    if (m_PoseRecord.m_LinearVelocityPending)
        return m_PoseRecord.m_PendingLinearVelocity;
    return Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_BodyType == kStatic)
    {
        WarnStatic("velocity", 938);
        return;
    }
    if (m_Body == nullptr || RefuseNotFinite("velocity", &velocity.x, 2))
        return;
    // While a move is pending only the velocity to be restored changes, so the body still heads
    // for its target in the coming step.
    if (m_PoseRecord.m_LinearVelocityPending)
        m_PoseRecord.m_PendingLinearVelocity = velocity;
    else if (m_Body->GetType() != b2_staticBody)
        SetVelocityWaking(*m_Body, b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr || m_BodyType == kStatic)
        return 0.0f;
    // Both sources are in radians per second, so one conversion serves either.
    const float radians = m_PoseRecord.m_AngularVelocityPending ? m_PoseRecord.m_PendingAngularVelocity : m_Body->GetAngularVelocity();
    return radians * kRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_BodyType == kStatic)
    {
        WarnStatic("angularVelocity", 975);
        return;
    }
    if (m_Body == nullptr || RefuseNotFinite("angular velocity", &degreesPerSecond, 1))
        return;
    const float omega = degreesPerSecond * kDegreesToRadians;
    if (m_PoseRecord.m_AngularVelocityPending)
        m_PoseRecord.m_PendingAngularVelocity = omega;
    else if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
        SetAngularVelocityWaking(*m_Body, omega);
}

// --- Root motion -----------------------------------------------------------------------------

void Rigidbody2D::ApplyRootMotion(RootMotionData& motion)
{
    // didApply makes the motion count once: a second call with the same data changes nothing.
    // These early returns leave the flag as it was.
    if (m_Body == nullptr || m_BodyType == kStatic || motion.didApply)
        return;
    // A kinematic body is placed at once, with no velocity and nothing to restore: the position is
    // a delta, the rotation an absolute target.
    if (m_BodyType == kKinematic)
        m_Body->SetTransform(m_Body->GetPosition() + b2Vec2(motion.deltaPosition.x, motion.deltaPosition.y), ZAngleOf(motion.targetRotation));
    else
    {
        const Quaternionf rotation = GetGameObject().GetTransformPtr()->GetRotation();
        const b2Vec2 bodyVelocity = m_Body->GetLinearVelocity();
        // With a move pending the saved velocity is used, so the artificial speed of the move does
        // not enter the blend.
        const Vector3f current = m_PoseRecord.m_LinearVelocityPending ? Vector3f(m_PoseRecord.m_PendingLinearVelocity.x, m_PoseRecord.m_PendingLinearVelocity.y, 0.0f)
                                                                       : Vector3f(bodyVelocity.x, bodyVelocity.y, 0.0f);
        const TimeManager* time = GetTimeManagerPtr();
        // Turns the frame's displacement into a velocity: 0.05 at 50 frames per second is 2.5.
        // Without a time manager the factor is 1 and the delta itself is taken as the velocity.
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
        const Vector3f animated = motion.deltaPosition * inverseDelta;
        const float weight = motion.gravityWeight;
        if (m_GravityScale > 0.0f)
            if (const Physics2DSettings* settings = GetPhysics2DSettings())
                AddForce(settings->m_Gravity * (m_GravityScale * m_Mass * (weight - 1.0f)), 0);
        if (m_Body->GetType() != b2_staticBody)
        {
            // Along the body's own y axis the weight blends the physics velocity with the
            // animation's; across it the animation wins.
            const Quaternionf inverse = Conjugate(rotation);
            Vector3f local = RotateVectorByQuat(inverse, animated);
            const Vector3f physics = RotateVectorByQuat(inverse, current);
            // With weight 0.25, a physics speed of -4 and an animated speed of 2, the result is -4
            // * 0.25 + 2 * 0.75 = 0.5. Working in the local frame makes this follow the tilt of
            // the body.
            local.y = physics.y * weight + local.y * (1.0f - weight);
            const Vector3f world = RotateVectorByQuat(rotation, local);
            SetVelocityWaking(*m_Body, b2Vec2(world.x, world.y));
        }
        // The id is taken while the object is known to be alive, because it may be gone when
        // MoveRotation returns. StillExists then has to be asked before m_Body, which is itself a
        // member of this object.
        const int32_t id = GetInstanceID();
        MoveRotation(ZAngleOf(motion.targetRotation) * kRadiansToDegrees);
        if (!Object::StillExists(id, this) || m_Body == nullptr)
            return;
    }
    // Needed even when the blended velocity is zero, since SetVelocityWaking leaves a sleeping
    // body alone in that case.
    WakeBody2D(*m_Body);
    motion.didApply = true;
}
