// Rigid bodies moved from outside the simulation: the one-step moves and what the step restores
// after them, the accessors in degrees, the refusals on static bodies, and root motion.
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DAngles.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Input/TimeManager.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
// 180 degrees in radians. The accessors under test speak degrees while Box2D holds radians, so
// expected values are built as degrees * kHalfTurn / 180.
constexpr float kHalfTurn = 3.14159265f;

// Gravity is zeroed for every test here, so a body's velocity changes only through the calls a
// test makes, and exact comparisons still hold after a step.
class Rigidbody2DMotionTests : public Physics2DSceneTestFixture
{
protected:
    void SetUp() override
    {
        Physics2DSceneTestFixture::SetUp();
        m_Settings->m_Gravity = Vector2f(0.0f, 0.0f);
        m_Manager->SetGravity(Vector2f(0.0f, 0.0f));
    }
};
} // namespace

TEST_F(Rigidbody2DMotionTests, MovePositionReachesTheTargetInOneStepThenRestores)
{
    // The expected speeds below are worked out from this step length: 1 unit in 0.02 s is 50 units
    // per second.
    ASSERT_EQ(0.02f, m_Time->GetFixedDeltaTime());
    Rigidbody2D& body = MakeBody("Mover", Vector3f(0.0f, 0.0f, 0.0f));
    body.SetLinearDrag(0.5f);
    body.MovePosition(Vector2f(1.0f, 0.0f));
    EXPECT_EQ(b2Vec2(50.0f, 0.0f), body.GetBody()->GetLinearVelocity());
    // Drag has to be off during the move. Box2D scales velocity by 1 / (1 + step * damping), so a
    // damping of 0.5 would leave about 0.990 of the speed and the body would stop short of 1.
    EXPECT_EQ(0.0f, body.GetBody()->GetLinearDamping());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), body.GetVelocity()) << "the velocity to restore, not the move's";
    Step();
    EXPECT_FLOAT_EQ(1.0f, body.GetBody()->GetPosition().x);
    EXPECT_EQ(0.0f, body.GetBody()->GetPosition().y);
    // The move's 50 units per second must not outlive the step, or the body would coast on past
    // its target.
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), body.GetBody()->GetLinearVelocity());
    EXPECT_EQ(0.5f, body.GetBody()->GetLinearDamping());
    EXPECT_FALSE(body.m_PoseRecord.m_LinearVelocityPending);
    EXPECT_FLOAT_EQ(1.0f, TransformOf(body).GetPosition().x);

    // Two moves before a step: the second move's velocity, the first saved velocity.
    body.SetVelocity(Vector2f(0.0f, 2.0f));
    body.MovePosition(Vector2f(3.0f, 0.0f));
    body.MovePosition(Vector2f(2.0f, 0.0f));
    // From x = 1 the first move asks for (3 - 1) / 0.02 = 100 and the second for (2 - 1) / 0.02 =
    // 50. The later target replaces the earlier one; they do not add up.
    EXPECT_FLOAT_EQ(50.0f, body.GetBody()->GetLinearVelocity().x);
    // A second move must not save the velocity again: it would store the first move's 100 along x
    // and lose the real (0, 2).
    EXPECT_EQ(Vector2f(0.0f, 2.0f), body.GetVelocity());
    Step();
    // The saved velocity returns only after the positions are integrated, so it plays no part in
    // this step's travel.
    EXPECT_FLOAT_EQ(2.0f, body.GetBody()->GetPosition().x);
    EXPECT_EQ(b2Vec2(0.0f, 2.0f), body.GetBody()->GetLinearVelocity());

    // A velocity set during a move is the one restored; a position set ends the move at once.
    body.MovePosition(Vector2f(5.0f, 0.0f));
    body.SetVelocity(Vector2f(-1.0f, 0.0f));
    EXPECT_EQ(Vector2f(-1.0f, 0.0f), body.GetVelocity());
    Step();
    EXPECT_EQ(b2Vec2(-1.0f, 0.0f), body.GetBody()->GetLinearVelocity());
    body.MovePosition(Vector2f(9.0f, 0.0f));
    body.SetPosition(Vector2f(2000000.0f, -5.0f));
    // Each coordinate is held to a limit on its own: x is cut from 2000000 to 1000000 while y
    // keeps its -5.
    EXPECT_EQ(b2Vec2(1000000.0f, -5.0f), body.GetBody()->GetPosition());
    EXPECT_FALSE(body.m_PoseRecord.m_LinearVelocityPending);
    // The saved velocity is back without a step. Otherwise the body would leave its new place at
    // the abandoned move's (9 - 5) / 0.02 = 200.
    EXPECT_EQ(b2Vec2(-1.0f, 0.0f), body.GetBody()->GetLinearVelocity());
    // With no previous pose, interpolation cannot blend across the jump.
    EXPECT_FALSE(body.m_PoseRecord.m_HasPreviousPose);
}

TEST_F(Rigidbody2DMotionTests, MoveRotationTakesTheShortestTurn)
{
    Rigidbody2D& body = MakeBody("Turner", Vector3f(0.0f, 0.0f, 0.0f));
    body.SetRotation(10.0f);
    body.SetAngularDrag(0.25f);
    body.MoveRotation(350.0f);
    // 350 - 10 is 340, which is the same turn as -20. That is about -0.349 radians, or -17.45
    // radians per second over one step.
    EXPECT_NEAR(-20.0f * kHalfTurn / 180.0f / 0.02f, body.GetBody()->GetAngularVelocity(), 1e-3f) << "-20 degrees, not +340";
    EXPECT_EQ(0.0f, body.GetBody()->GetAngularDamping());
    body.SetAngularVelocity(90.0f);
    // A velocity set during a turn goes to the record, already in radians: 90 degrees per second
    // is stored as pi / 2. The getter converts it back.
    EXPECT_NEAR(kHalfTurn / 2.0f, body.m_PoseRecord.m_PendingAngularVelocity, 1e-6f);
    EXPECT_NEAR(90.0f, body.GetAngularVelocity(), 1e-4f);
    Step();
    // The body ends at 10 - 20 = -10, and the angle is reported as it is, not wrapped to 350.
    EXPECT_NEAR(-10.0f, body.GetRotation(), 1e-3f);
    EXPECT_NEAR(kHalfTurn / 2.0f, body.GetBody()->GetAngularVelocity(), 1e-6f) << "restored";
    EXPECT_EQ(0.25f, body.GetBody()->GetAngularDamping());

    // Not reduced to a range.
    body.SetRotation(720.0f);
    EXPECT_NEAR(720.0f, body.GetRotation(), 1e-3f);
    body.SetRotation(-3000000.0f);
    // The limit applies in degrees before the conversion: -3000000 is cut to -1000000, which is
    // -17453.293 radians.
    EXPECT_FLOAT_EQ(-17453.293f, body.GetBody()->GetAngle());

    // Frozen rotation: only the damping changes until the step ends.
    body.SetAngularVelocity(0.0f);
    body.SetConstraints(Rigidbody2D::kFreezeRotation);
    body.MoveRotation(45.0f);
    EXPECT_EQ(0.0f, body.GetBody()->GetAngularVelocity());
    EXPECT_EQ(0.0f, body.GetBody()->GetAngularDamping());
    Step();
    // The end of the step gives the drag back even though the frozen body never turned.
    EXPECT_EQ(0.25f, body.GetBody()->GetAngularDamping());
}

TEST_F(Rigidbody2DMotionTests, StaticBodiesRefuseWithTheirTexts)
{
    Rigidbody2D& body = MakeBody("Wall", Vector3f(1.0f, 2.0f, 0.0f), nullptr, Rigidbody2D::kStatic);
    struct Case
    {
        const char* text;
        // Compared with the line number carried by the log entry; it is not a position in this
        // file.
        int line;
        std::function<void()> call;
    };
    const Case cases[] = {
        { "Cannot use 'MovePosition' on a static body.", 863, [&] { body.MovePosition(Vector2f(5.0f, 5.0f)); } },
        { "Cannot use 'MoveRotation' on a static body.", 885, [&] { body.MoveRotation(30.0f); } },
        { "Cannot use 'velocity' on a static body.", 938, [&] { body.SetVelocity(Vector2f(1.0f, 0.0f)); } },
        { "Cannot use 'angularVelocity' on a static body.", 975, [&] { body.SetAngularVelocity(10.0f); } },
    };
    for (const Case& row : cases)
    {
        // A new capture for each row, so the count of one belongs to that row's call alone.
        TestLogCapture log;
        row.call();
        ASSERT_EQ(1u, log.Count()) << row.text;
        EXPECT_EQ(row.text, log.Messages()[0]);
        EXPECT_EQ(row.line, log.Lines()[0]);
        EXPECT_EQ("Modules/Physics2D/Public/Rigidbody2D", log.Files()[0]);
        EXPECT_EQ(body.GetInstanceID(), log.InstanceIDs()[0]);
    }
    EXPECT_EQ(b2Vec2(1.0f, 2.0f), body.GetBody()->GetPosition());
    // A refused move must leave nothing pending, or the end of the next step would act on it.
    EXPECT_FALSE(body.m_PoseRecord.m_LinearVelocityPending);
    EXPECT_FALSE(body.m_PoseRecord.m_AngularVelocityPending);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), body.GetVelocity());
    EXPECT_EQ(0.0f, body.GetAngularVelocity());

    // Without a body nothing happens and nothing is said; the getters answer the transform's.
    body.GetGameObject().Deactivate(0);
    TestLogCapture log;
    // Made dynamic first, so the silence below comes from the lack of a body and not from the
    // static check.
    body.SetBodyType(Rigidbody2D::kDynamic);
    body.SetPosition(Vector2f(7.0f, 7.0f));
    body.MovePosition(Vector2f(7.0f, 7.0f));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(Vector2f(1.0f, 2.0f), body.GetPosition());
    body.SetBodyType(Rigidbody2D::kStatic);
}

TEST_F(Rigidbody2DMotionTests, RootMotionMovesKinematicAndDynamicBodies)
{
    Rigidbody2D& kinematic = MakeBody("Kinematic", Vector3f(1.0f, 1.0f, 0.0f), nullptr, Rigidbody2D::kKinematic);
    // The values are the position step, the turn, the gravity weight and the didApply flag, which
    // the receiver sets once it has used the motion.
    RootMotionData motion = { Vector3f(0.5f, -0.25f, 0.0f), ZRotation(0.3f), 1.0f, false };
    kinematic.GetGameObject().SendMessageAny(EngineMessages::kOnAnimatorMoveBuiltinMessage, &motion);
    EXPECT_TRUE(motion.didApply);
    // A kinematic body takes the motion as a change of pose at once, with no step needed: 1 + 0.5
    // and 1 - 0.25.
    EXPECT_EQ(b2Vec2(1.5f, 0.75f), kinematic.GetBody()->GetPosition());
    EXPECT_NEAR(0.3f, kinematic.GetBody()->GetAngle(), 1e-6f);
    kinematic.ApplyRootMotion(motion);
    EXPECT_EQ(b2Vec2(1.5f, 0.75f), kinematic.GetBody()->GetPosition()) << "a handled record is not applied again";

    // Gravity weight 0: the animation decides all of the velocity and the step's gravity is
    // cancelled by a force.
    m_Settings->m_Gravity = Vector2f(0.0f, -9.81f);
    m_Manager->SetGravity(m_Settings->m_Gravity);
    Rigidbody2D& dynamic = MakeBody("Dynamic", Vector3f(0.0f, 5.0f, 0.0f));
    dynamic.SetVelocity(Vector2f(0.0f, -3.0f));
    RootMotionData still = { Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, 0.0f, false };
    dynamic.ApplyRootMotion(still);
    EXPECT_TRUE(still.didApply);
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), dynamic.GetBody()->GetLinearVelocity());
    Step();
    // Uncancelled gravity would leave -9.81 * 0.02, about -0.196, here.
    EXPECT_EQ(0.0f, dynamic.GetBody()->GetLinearVelocity().y) << "gravity cancelled for the step";
    EXPECT_EQ(5.0f, dynamic.GetBody()->GetPosition().y);

    // Gravity weight 1: along the body's y axis the physics velocity stays.
    dynamic.SetVelocity(Vector2f(0.0f, -3.0f));
    RootMotionData walk = { Vector3f(0.1f, 0.0f, 0.0f), Quaternionf::identity, 1.0f, false };
    dynamic.ApplyRootMotion(walk);
    const float inverseDelta = m_Time->GetInvDeltaTime();
    // The motion is divided by the frame's time, not by the fixed step.
    EXPECT_FLOAT_EQ(0.1f * inverseDelta, dynamic.GetBody()->GetLinearVelocity().x);
    EXPECT_EQ(-3.0f, dynamic.GetBody()->GetLinearVelocity().y);

    // Static bodies and bodies without a world take none of it.
    Rigidbody2D& wall = MakeBody("Wall", Vector3f(0.0f, 0.0f, 0.0f), nullptr, Rigidbody2D::kStatic);
    RootMotionData ignored = { Vector3f(1.0f, 0.0f, 0.0f), Quaternionf::identity, 1.0f, false };
    wall.ApplyRootMotion(ignored);
    // The flag stays false, so the caller can tell that the motion was not taken.
    EXPECT_FALSE(ignored.didApply);
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), wall.GetBody()->GetPosition());
}
