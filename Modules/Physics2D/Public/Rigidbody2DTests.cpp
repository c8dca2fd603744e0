// Rigid bodies as the world manager drives them: bodies made from transforms, moves reaching the
// bodies before a step, poses written back in depth order, and the poses between steps.
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DAngles.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class Rigidbody2DTests : public Physics2DSceneTestFixture
{
};
} // namespace

TEST_F(Rigidbody2DTests, ABodyStartsAtItsTransformAndLivesWhileItsObjectIsActive)
{
    GameObject& holder = MakeObject("Holder", Vector3f(1.0f, 2.0f, 3.0f));
    holder.GetTransformPtr()->SetRotation(ZRotation(0.5f));
    Rigidbody2D& body = *static_cast<Rigidbody2D*>(GameObjectUtility::AddComponent(holder, Rigidbody2D::GetTypeStatic()));
    ASSERT_NE(nullptr, body.GetBody());
    EXPECT_EQ(m_Scene, body.GetPhysicsScene());
    EXPECT_EQ(b2Vec2(1.0f, 2.0f), body.GetBody()->GetPosition());
    EXPECT_FLOAT_EQ(0.5f, body.GetBody()->GetAngle());
    EXPECT_EQ(b2_dynamicBody, body.GetBody()->GetType());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&body), body.GetBody()->GetUserData().pointer);
    EXPECT_FALSE(m_Scene->IsEmpty());

    for (const auto& row : { std::make_pair(Rigidbody2D::kKinematic, b2_kinematicBody), std::make_pair(Rigidbody2D::kStatic, b2_staticBody),
                             std::make_pair(Rigidbody2D::BodyType(7), b2_staticBody), std::make_pair(Rigidbody2D::kDynamic, b2_dynamicBody) })
    {
        body.SetBodyType(row.first);
        EXPECT_EQ(row.second, body.GetBody()->GetType()) << row.first;
        EXPECT_EQ(row.first == Rigidbody2D::kKinematic, m_Manager->IsRigidbodyKinematic(body)) << row.first;
        EXPECT_EQ(row.first == Rigidbody2D::kDynamic ? 1.0f : 0.0f, body.GetBody()->GetMass()) << row.first;
    }
    body.GetBody()->SetLinearVelocity(b2Vec2(3.0f, -1.0f));
    EXPECT_EQ(Vector2f(3.0f, -1.0f), m_Manager->GetRigidbodyVelocity(body));
    body.SetSimulated(false);
    EXPECT_FALSE(body.GetBody()->IsEnabled());
    body.SetSimulated(true);

    holder.Deactivate(0);
    EXPECT_EQ(nullptr, body.GetBody());
    EXPECT_TRUE(m_Scene->IsEmpty());
    holder.Activate();
    ASSERT_NE(nullptr, body.GetBody());
    EXPECT_EQ(&body, m_Scene->GetDepthList(0).first()->GetOwner());
}

TEST_F(Rigidbody2DTests, StepsWriteBodyPosesBackToTheirTransforms)
{
    Rigidbody2D& body = MakeBody("Falling", Vector3f(0.0f, 10.0f, 4.0f));
    EXPECT_EQ(1.0f, body.GetBody()->GetMass()) << "a body without colliders weighs 1";
    for (int i = 0; i < 10; ++i)
        Step();
    const b2Vec2 at = body.GetBody()->GetPosition();
    EXPECT_LT(at.y, 10.0f);
    EXPECT_EQ(Vector3f(at.x, at.y, 4.0f), TransformOf(body).GetPosition()) << "z is the transform's own";
    EXPECT_EQ(Vector3f(at.x, at.y, 4.0f), body.m_PoseRecord.m_CurrentPose.position);

    // The write-back is not read back as a move at the next step: the body goes on from where
    // it is.
    m_Scene->GetWorld()->SetGravity(b2Vec2(0.0f, 0.0f));
    body.GetBody()->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
    Step();
    EXPECT_FLOAT_EQ(at.x + 0.02f, body.GetBody()->GetPosition().x);
    EXPECT_FLOAT_EQ(at.y, body.GetBody()->GetPosition().y);
}

// A pose that became NaN is reset to the origin before it reaches the transform.
TEST_F(Rigidbody2DTests, ANonFiniteBodyPoseIsResetToTheOrigin)
{
    Rigidbody2D& body = MakeBody("Lost", Vector3f(3.0f, 3.0f, 1.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    body.GetBody()->SetTransform(b2Vec2(nan, 3.0f), 0.0f);
    m_Manager->ClearTransformChanges();
    Step();
    EXPECT_TRUE(std::isfinite(body.GetBody()->GetPosition().x));
    const Vector3f written = TransformOf(body).GetPosition();
    EXPECT_TRUE(std::isfinite(written.x) && std::isfinite(written.y));
    EXPECT_NEAR(0.0f, written.x, 1e-3f);
    EXPECT_EQ(1.0f, written.z);
}

// Each change kind reaches the body through its own system: position, rotation, neither.
TEST_F(Rigidbody2DTests, AMovedTransformReachesItsBodyBeforeTheStep)
{
    Rigidbody2D& body = MakeBody("Moved", Vector3f(0.0f, 0.0f, 0.0f));
    body.GetBody()->SetAwake(false);
    TransformOf(body).SetPosition(Vector3f(5.0f, -1.0f, 2.0f));
    m_Manager->SyncTransforms();
    EXPECT_EQ(b2Vec2(5.0f, -1.0f), body.GetBody()->GetPosition());
    EXPECT_FALSE(body.m_PoseRecord.m_HasPreviousPose);
    EXPECT_EQ(Vector3f(5.0f, -1.0f, 2.0f), body.m_PoseRecord.m_CurrentPose.position) << "interpolation restarts from the new place";

    TransformOf(body).SetRotation(ZRotation(1.0f));
    m_Manager->SyncTransforms();
    EXPECT_FLOAT_EQ(1.0f, body.GetBody()->GetAngle());
    EXPECT_EQ(b2Vec2(5.0f, -1.0f), body.GetBody()->GetPosition()) << "a turn keeps the position";

    // A rotation past w < 0 reads as the same angle about z.
    TransformOf(body).SetRotation(Quaternionf(0.0f, 0.0f, -std::sin(0.25f), -std::cos(0.25f)));
    m_Manager->SyncTransforms();
    EXPECT_FLOAT_EQ(0.5f, body.GetBody()->GetAngle());

    body.GetBody()->SetTransform(b2Vec2(9.0f, 9.0f), 0.0f);
    TransformOf(body).SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    m_Manager->SyncTransforms();
    EXPECT_EQ(b2Vec2(9.0f, 9.0f), body.GetBody()->GetPosition()) << "scaling alone sets no pose";

    // Simulate synchronises first, so a move between steps teleports the body.
    TransformOf(body).SetPosition(Vector3f(-4.0f, 6.0f, 0.0f));
    m_Settings->m_Gravity = Vector2f(0.0f, 0.0f);
    m_Manager->SetGravity(m_Settings->m_Gravity);
    Step();
    EXPECT_EQ(b2Vec2(-4.0f, 6.0f), body.GetBody()->GetPosition());
}

// The root body is written before its child whatever their order of creation; a reparented
// body goes to the end of its new depth's list.
TEST_F(Rigidbody2DTests, BodiesAreOrderedByTheDepthOfTheirTransforms)
{
    GameObject& root = MakeObject("Root", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D& child = MakeBody("Child", Vector3f(1.0f, 0.0f, 0.0f), &root);
    Rigidbody2D& rootBody = *static_cast<Rigidbody2D*>(GameObjectUtility::AddComponent(root, Rigidbody2D::GetTypeStatic()));
    Rigidbody2D& other = MakeBody("Other", Vector3f(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(&rootBody, child.GetParentRigidbody());
    EXPECT_EQ(nullptr, rootBody.GetParentRigidbody());
    EXPECT_EQ(&rootBody, m_Scene->GetDepthList(0).first()->GetOwner());
    EXPECT_EQ(&other, m_Scene->GetDepthList(0).first()->GetNext()->GetOwner());
    EXPECT_EQ(&child, m_Scene->GetDepthList(1).first()->GetOwner());

    TransformOf(rootBody).SetParent(&TransformOf(other), Transform::kWorldPositionStays);
    EXPECT_EQ(&other, rootBody.GetParentRigidbody());
    EXPECT_EQ(&rootBody, m_Scene->GetDepthList(1).first()->GetOwner());
    EXPECT_EQ(&child, m_Scene->GetDepthList(2).first()->GetOwner());
    TransformOf(rootBody).SetParent(nullptr, Transform::kWorldPositionStays);
    EXPECT_EQ(&other, m_Scene->GetDepthList(0).first()->GetOwner());
    EXPECT_EQ(&rootBody, m_Scene->GetDepthList(0).first()->GetNext()->GetOwner()) << "relinked after the other";

    TestLogCapture log;
    EXPECT_EQ(&m_Scene->GetDepthList(63), &m_Scene->GetDepthList(64));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Rigidbody2D hierarchy too deep to perform ordering.  Nested Rigidbody2D might not update in the correct order.", log.Messages()[0]);
    EXPECT_EQ(&m_Scene->GetDepthList(0), &m_Scene->GetDepthList(-3));
}

// A kinematic child of an awake body follows its transform; under a sleeping one the transform
// follows the body.
TEST_F(Rigidbody2DTests, AKinematicChildOfAnAwakeBodyFollowsItsTransform)
{
    Rigidbody2D& parent = MakeBody("Parent", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D& child = MakeBody("Carried", Vector3f(2.0f, 0.0f, 0.0f), &parent.GetGameObject(), Rigidbody2D::kKinematic);
    child.GetBody()->SetLinearVelocity(b2Vec2(0.0f, 10.0f));
    Step();
    const Vector3f carried = TransformOf(child).GetPosition();
    EXPECT_EQ(b2Vec2(carried.x, carried.y), child.GetBody()->GetPosition()) << "the body was put where its transform is";

    parent.GetBody()->SetAwake(false);
    child.GetBody()->SetLinearVelocity(b2Vec2(0.0f, 10.0f));
    Step();
    EXPECT_FLOAT_EQ(child.GetBody()->GetPosition().y, TransformOf(child).GetPosition().y);
    EXPECT_GT(TransformOf(child).GetPosition().y, carried.y);
}

// Between steps: interpolate blends the last two step poses by t = elapsed / step, extrapolate
// moves the last pose by velocity x elapsed; z stays the previous pose's.
TEST_F(Rigidbody2DTests, PosesBetweenStepsFollowTheInterpolationFormulas)
{
    m_Settings->m_Gravity = Vector2f(0.0f, 0.0f);
    m_Manager->SetGravity(m_Settings->m_Gravity);
    Rigidbody2D& blended = MakeBody("Blended", Vector3f(0.0f, 0.0f, 1.0f));
    Rigidbody2D& ahead = MakeBody("Ahead", Vector3f(0.0f, 3.0f, 2.0f));
    blended.SetInterpolation(Rigidbody2D::kInterpolate);
    ahead.SetInterpolation(Rigidbody2D::kExtrapolate);
    blended.GetBody()->SetLinearVelocity(b2Vec2(1.0f, 2.0f));
    ahead.GetBody()->SetLinearVelocity(b2Vec2(-3.0f, 0.5f));
    Step();
    Step();
    ASSERT_EQ(2u, m_Scene->m_InterpolationList.size());
    const Rigidbody2DPose previous = blended.m_PoseRecord.m_PreviousPose;
    const Rigidbody2DPose current = blended.m_PoseRecord.m_CurrentPose;
    ASSERT_TRUE(blended.m_PoseRecord.m_HasPreviousPose);
    EXPECT_NE(previous.position.x, current.position.x);

    const float step = m_Time->GetFixedDeltaTime();
    const double elapsed = 0.25 * step;
    m_Scene->m_LastSimulationTime = m_Time->GetCurTime() - elapsed;
    m_Manager->Update();
    const float t = float(elapsed / double(step));
    const Vector3f blendedAt = TransformOf(blended).GetPosition();
    EXPECT_FLOAT_EQ(previous.position.x * (1.0f - t) + current.position.x * t, blendedAt.x);
    EXPECT_FLOAT_EQ(previous.position.y * (1.0f - t) + current.position.y * t, blendedAt.y);
    EXPECT_EQ(1.0f, blendedAt.z);
    const Rigidbody2DPose aheadPose = ahead.m_PoseRecord.m_CurrentPose;
    const Vector3f aheadAt = TransformOf(ahead).GetPosition();
    EXPECT_FLOAT_EQ(aheadPose.position.x + -3.0f * float(elapsed), aheadAt.x);
    EXPECT_FLOAT_EQ(aheadPose.position.y + 0.5f * float(elapsed), aheadAt.y);
    EXPECT_EQ(2.0f, aheadAt.z);

    // A position within 1e-4 of the interpolated one is taken for the interpolation's own: the
    // body stays where the step put it. A real move teleports it.
    const b2Vec2 stepped = blended.GetBody()->GetPosition();
    TransformOf(blended).SetPosition(blendedAt + Vector3f(5e-5f, -5e-5f, 0.0f));
    m_Manager->SyncTransforms();
    EXPECT_EQ(stepped, blended.GetBody()->GetPosition());
    EXPECT_TRUE(blended.m_PoseRecord.m_HasPreviousPose);
    TransformOf(blended).SetPosition(blendedAt + Vector3f(1.0f, 0.0f, 0.0f));
    m_Manager->SyncTransforms();
    EXPECT_FLOAT_EQ(blendedAt.x + 1.0f, blended.GetBody()->GetPosition().x);
    EXPECT_FALSE(blended.m_PoseRecord.m_HasPreviousPose);
    Step();
    Step();

    // t is held to [0, 1].
    m_Scene->m_LastSimulationTime = m_Time->GetCurTime() - 10.0 * step;
    m_Manager->Update();
    EXPECT_FLOAT_EQ(blended.m_PoseRecord.m_CurrentPose.position.x, TransformOf(blended).GetPosition().x);

    // A step of 0 leaves nothing to divide by: no pass.
    ASSERT_TRUE(m_Manager->Simulate(m_Scene, 0.0f));
    TransformOf(blended).SetPosition(Vector3f(7.0f, 7.0f, 1.0f));
    m_Manager->ClearTransformChanges();
    m_Manager->Update();
    EXPECT_EQ(Vector3f(7.0f, 7.0f, 1.0f), TransformOf(blended).GetPosition());
}
