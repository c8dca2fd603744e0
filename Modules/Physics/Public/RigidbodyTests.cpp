// Rigid bodies: the fall through the engine's step against the integrator's closed form, the
// colliders that hang on a body, the settings' clamps and messages, motion, forces and the
// kinematic targets, the mass of trigger-only bodies, interpolation and the stored form.
#include "Modules/Physics/Public/Rigidbody.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsTestFixture.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <cmath>

namespace
{
using RigidbodyTests = PhysicsTestFixture;
// A float on purpose of matching: the double products in the tests start from the same rounded
// value that Simulate receives, so expected heights and speeds don't drift from the step really
// taken.
constexpr float kStep = 0.02f;

int32_t DefaultScene()
{
    return PhysicsManager::GetDefaultPhysicsSceneHandle();
}

// The stored form of version 1: a bool instead of the constraint mask.
struct OldBodyRecord
{
    // The mass of 2 is read back after loading, which shows that the fields around the converted
    // bool keep their values as well.
    float mass = 2, drag = 0, angularDrag = 0.05f;
    bool useGravity = true, isKinematic = false;
    uint8_t interpolate = 0;
    bool freezeRotation = true;
    int32_t collisionDetection = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the stored data as version 1, so that reading it into a Rigidbody takes the path
        // that turns the bool into a constraint mask.
        transfer.SetVersion(1);
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        // Three one-byte fields come before this point; the padding puts the next bool at an
        // aligned offset. The order of the calls and this padding are part of the stored layout.
        transfer.Align();
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
    }
};
}

// Semi-implicit Euler: v_n = -g n dt, y_n = y0 - g dt² n (n + 1) / 2.
TEST_F(RigidbodyTests, ABodyFallsAsTheIntegratorSaysAndItsTransformFollows)
{
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 10.0f, 0.0f));
    Add<BoxCollider>(box);
    // The collider is there before the body, so the shape count below shows that a new body takes
    // over colliders that already exist.
    Rigidbody& body = Add<Rigidbody>(box);
    ASSERT_NE(nullptr, body.GetActor());
    EXPECT_TRUE(body.IsInScene());
    EXPECT_EQ(1u, body.GetActor()->GetShapeCount()) << "the collider hangs on the body";
    const double g = 9.81;
    for (int n = 1; n <= 20; ++n)
    {
        // Reading the height from the transform, not the actor, also covers the write-back after
        // each step. With the numbers: step 1 gives 10 - 9.81 * 0.0004 = 9.99608, step 20 gives 10
        // - 9.81 * 0.0004 * 210 = 9.17596. The formula has no drag term, so it holds only while
        // the body's drag is zero.
        m_Manager->Simulate(DefaultScene(), kStep);
        const double expected = 10.0 - g * kStep * kStep * n * (n + 1) / 2.0;
        EXPECT_NEAR(expected, box.GetTransformPtr()->GetPosition().y, 2e-4) << "step " << n;
    }
    // 20 steps of 0.02 s make 0.4 s of fall, so about -3.924.
    EXPECT_NEAR(-g * kStep * 20, body.GetVelocity().y, 1e-4);
}

TEST_F(RigidbodyTests, ABoxComesToRestOnTheGround)
{
    GameObject& ground = MakeObject("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    // No Rigidbody is added here, so the ground stays put. The box is 1 high and centred on the
    // origin, which puts its top at y = 0.5.
    Add<BoxCollider>(ground).SetSize(Vector3f(20.0f, 1.0f, 20.0f));
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 3.0f, 0.0f));
    Add<BoxCollider>(box);
    Add<Rigidbody>(box);
    // 150 steps are 3 s. The free fall of 2 units takes about 0.64 s, and the rest is left for the
    // contact to settle.
    for (int i = 0; i < 150; ++i)
        m_Manager->Simulate(DefaultScene(), kStep);
    // Ground top at 0.5 plus half of the unit box gives a centre at 1.0. The contact offset is
    // part of the tolerance because shapes may come to rest slightly apart.
    EXPECT_NEAR(1.0f, box.GetTransformPtr()->GetPosition().y, m_Manager->GetDefaultContactOffset() + 0.02f);
}

TEST_F(RigidbodyTests, CollidersBelowABodyHangOnItAndMoveOnWhenItGoes)
{
    GameObject& parent = MakeObject("Parent", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(parent);
    // Given in world space: child (2, 5, 0) less parent (0, 5, 0) leaves the (2, 0, 0) expected as
    // the shape's local pose on the body's actor.
    GameObject& child = MakeObject("Child", Vector3f(2.0f, 5.0f, 0.0f), &parent);
    SphereCollider& sphere = Add<SphereCollider>(child);
    ASSERT_NE(nullptr, sphere.GetShape());
    EXPECT_EQ(&body, sphere.GetRigidbody());
    const PhysicsKit::Transform local = sphere.GetShape()->GetLocalPose();
    EXPECT_FLOAT_EQ(2.0f, local.p.x);
    EXPECT_FLOAT_EQ(0.0f, local.p.y);
    // Only the low two bits of word2 are compared; they tell which kind of actor carries the
    // shape.
    EXPECT_EQ(Collider::kBodyActor, sphere.GetShape()->GetSimulationFilterData().word2 & 0x3);

    // Destroys the component alone. Both game objects stay active, so the sphere has to find a new
    // home for its shape.
    GameObjectUtility::DestroyObjectFully(&body);
    // The shape is fetched again, never kept from before, because the collider may have built a
    // new one when the body let go of it.
    ASSERT_NE(nullptr, sphere.GetShape()) << "a static actor of its own";
    EXPECT_EQ(nullptr, sphere.GetRigidbody());
    EXPECT_EQ(PhysicsKit::ActorType::kRigidStatic, sphere.GetShape()->GetActor()->GetType());
    // The offset of 2 was in the shape's local pose while it hung on the body; now the actor
    // itself stands there.
    EXPECT_FLOAT_EQ(2.0f, sphere.GetShape()->GetActor()->GetGlobalPose().p.x);
}

TEST_F(RigidbodyTests, SettingsAreClampedAndTheKitGetsTheStoredValues)
{
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    Add<BoxCollider>(box);
    Rigidbody& body = Add<Rigidbody>(box);
    // Both ends of the mass range are checked twice, on the stored field and on the actor, since
    // the clamp must come before the value is handed to the kit. Exact comparison works because
    // the result is the limit itself.
    body.SetMass(0.0f);
    EXPECT_EQ(1e-7f, body.GetMass());
    EXPECT_EQ(1e-7f, body.GetActor()->GetMass());
    body.SetMass(5e9f);
    EXPECT_EQ(1e9f, body.GetMass());
    EXPECT_EQ(1e9f, body.GetActor()->GetMass());
    // 1000 is cut to 255, the largest count the kit is given.
    body.SetSolverIterations(1000);
    uint32_t position = 0, velocity = 0;
    body.GetActor()->GetSolverIterationCounts(position, velocity);
    EXPECT_EQ(255u, position);

    TestLogCapture log;
    // One zero component is enough for the tensor to be refused. The message is compared whole, so
    // a change to its wording has to be made here too.
    body.SetInertiaTensor(Vector3f(1.0f, 0.0f, 1.0f));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Inertia tensor must be larger then zero in all coordinates.", log.Messages()[0]);
}

TEST_F(RigidbodyTests, ConstraintChangesWakeOnlyWhenABitClears)
{
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    Add<BoxCollider>(box);
    Rigidbody& body = Add<Rigidbody>(box);
    body.SetUseGravity(false);
    // Sleep comes last in the set-up, so nothing between it and the first constraint change can
    // wake the body.
    body.GetActor()->PutToSleep();
    body.SetConstraints(Rigidbody::kFreezeRotation);
    EXPECT_TRUE(body.IsSleeping()) << "bits set: no wake";
    // From 0x70 to 0 clears three bits. A sleeping body that has just been freed must wake, or it
    // would hang where it was until something touched it.
    body.SetConstraints(0);
    EXPECT_FALSE(body.IsSleeping()) << "a bit cleared: awake";

    body.SetConstraints(Rigidbody::kFreezePositionX);
    // With only the X bit (0x2) set, the x part is dropped and y and z pass through;
    // kFreezePosition (0xE) further down drops all three.
    body.SetVelocity(Vector3f(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(Vector3f(0.0f, 4.0f, 5.0f), body.GetVelocity());
    body.SetConstraints(Rigidbody::kFreezePosition);
    body.SetVelocity(Vector3f(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), body.GetVelocity());
}

TEST_F(RigidbodyTests, ForceModesMapOntoTheKitsTwo)
{
    struct Case
    {
        // The mode passed in, then what the actor's force and impulse accumulators must hold
        // afterwards.
        int32_t mode;
        Vector3f force, impulse;
    } cases[] = {
        {0, Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        {1, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f)},
        {2, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 8.0f, 12.0f)},
        {5, Vector3f(4.0f, 8.0f, 12.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        {7, Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        // A new body for each case, so the accumulators start empty and one mode can't leak into
        // the next.
        GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
        Add<BoxCollider>(box);
        Rigidbody& body = Add<Rigidbody>(box);
        // A mass other than 1 tells the scaled modes from the plain ones: mode 2 gives the impulse
        // 4 * (1, 2, 3) = (4, 8, 12) and mode 5 the same as a force, while modes 0 and 1 pass (1,
        // 2, 3) unchanged. Mode 7 is not a known mode and falls back to a force.
        body.SetMass(4.0f);
        body.AddForce(Vector3f(1.0f, 2.0f, 3.0f), c.mode);
        // A zero impulse must leave both accumulators as they were.
        body.AddForce(Vector3f(0.0f, 0.0f, 0.0f), 1);
        EXPECT_EQ(c.force, FromKit(body.GetActor()->GetAddedForce())) << "mode " << c.mode;
        EXPECT_EQ(c.impulse, FromKit(body.GetActor()->GetAddedImpulse())) << "mode " << c.mode;
        body.SetIsKinematic(true);
        // In the case of mode 1 the impulse must stay (1, 2, 3) and not become (2, 2, 3); what was
        // added before the switch to kinematic is still there.
        body.AddForce(Vector3f(1.0f, 0.0f, 0.0f), 1);
        EXPECT_EQ(c.impulse, FromKit(body.GetActor()->GetAddedImpulse())) << "kinematic: nothing";
        GameObjectUtility::DestroyObjectFully(&box);
    }
}

TEST_F(RigidbodyTests, KinematicBodiesUseSpeculativeDetection)
{
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    Add<BoxCollider>(box);
    Rigidbody& body = Add<Rigidbody>(box);
    body.SetCollisionDetectionMode(2);
    EXPECT_TRUE(body.GetActor()->GetRigidBodyFlags() & PhysicsKit::kEnableCcd);
    TestLogCapture log;
    // The kinematic switch logs once and changes only the flags on the actor. The stored mode
    // stays 2, so the setting isn't lost.
    body.SetIsKinematic(true);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Kinematic body only supports Speculative Continuous collision detection", log.Messages()[0]);
    EXPECT_EQ(2, body.GetCollisionDetectionMode());
    // Masking with both bits makes the equality prove two things: speculative detection is on and
    // ordinary CCD is off.
    EXPECT_EQ(PhysicsKit::kEnableSpeculativeCcd, body.GetActor()->GetRigidBodyFlags() & (PhysicsKit::kEnableCcd | PhysicsKit::kEnableSpeculativeCcd));
    // Asking for mode 1 while already kinematic is different from the switch above: here the
    // stored mode itself becomes 3, with a second message.
    body.SetCollisionDetectionMode(1);
    EXPECT_EQ(3, body.GetCollisionDetectionMode());
    EXPECT_EQ(2u, log.Count());
    // The collider was made again around the flag change, on the same body.
    ASSERT_EQ(1u, body.GetActor()->GetShapeCount());
}

TEST_F(RigidbodyTests, AKinematicBodyReachesItsMoveTargetAtTheStepsEnd)
{
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    Add<BoxCollider>(box);
    Rigidbody& body = Add<Rigidbody>(box);
    body.SetIsKinematic(true);
    body.MovePosition(Vector3f(1.0f, 2.0f, 3.0f));
    // False because the target came from a call, not from a change of the transform.
    EXPECT_FALSE(body.GetTargetFromTransform());
    m_Manager->Simulate(DefaultScene(), kStep);
    // One step is enough to reach the target, whatever the distance, and the transform is written
    // in the same step.
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), box.GetTransformPtr()->GetPosition());

    TestLogCapture log;
    // Length 2 is far outside the tolerance, so it is reported; 1.005 below is off by 0.005 and
    // passes without a message.
    body.MoveRotation(Quaternionf(0.0f, 0.0f, 0.0f, 2.0f));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Rotation quaternions must be unit length.", log.Messages()[0]);
    body.MoveRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.005f));
    EXPECT_EQ(1u, log.Count()) << "within 0.01 of unit length";
}

// The position and rotation forms each replace only their own part: of the actor's pose on a
// dynamic body, of the kinematic target (started from the pose) on a kinematic one.
TEST_F(RigidbodyTests, PositionAndRotationFormsReplaceOnlyTheirPartOfThePoseOrTarget)
{
    // The square root of one half: (0, half, 0, half) is a turn of 90 degrees about y.
    const float half = 0.70710678f;
    // Checks only y and w of the rotation, which is enough as long as the poses turn about y
    // alone.
    const auto expectPose = [](const PhysicsKit::Transform& pose, const Vector3f& p, float qy, float qw) {
        EXPECT_EQ(p, FromKit(pose.p));
        EXPECT_NEAR(qy, pose.q.y, 1e-6f);
        EXPECT_NEAR(qw, pose.q.w, 1e-6f);
    };
    GameObject& dynamicBox = MakeObject("Dynamic", Vector3f(0.0f, 0.0f, 0.0f));
    Add<BoxCollider>(dynamicBox);
    Rigidbody& dynamicBody = Add<Rigidbody>(dynamicBox);
    // Rotation goes first, so the position call that follows would show it if it overwrote the
    // whole pose.
    dynamicBody.SetRotation(Quaternionf(0.0f, half, 0.0f, half), true, false);
    dynamicBody.SetPosition(Vector3f(1.0f, 2.0f, 3.0f), true, false);
    expectPose(dynamicBody.GetActor()->GetGlobalPose(), Vector3f(1.0f, 2.0f, 3.0f), half, half);
    // On a dynamic body this moves the actor at once; no step runs in this test.
    dynamicBody.MovePosition(Vector3f(4.0f, 5.0f, 6.0f));
    expectPose(dynamicBody.GetActor()->GetGlobalPose(), Vector3f(4.0f, 5.0f, 6.0f), half, half);
    // With applyPose false a dynamic body keeps its pose, so (7, 7, 7) must not appear.
    dynamicBody.SetPosition(Vector3f(7.0f, 7.0f, 7.0f), false, false);
    expectPose(dynamicBody.GetActor()->GetGlobalPose(), Vector3f(4.0f, 5.0f, 6.0f), half, half);

    GameObject& kinematicBox = MakeObject("Kinematic", Vector3f(0.0f, 1.0f, 0.0f));
    Add<BoxCollider>(kinematicBox);
    Rigidbody& kinematicBody = Add<Rigidbody>(kinematicBox);
    kinematicBody.SetIsKinematic(true);
    // No target is set yet, so the position part comes from the actor's pose, (0, 1, 0).
    kinematicBody.MoveRotation(Quaternionf(0.0f, half, 0.0f, half));
    PhysicsKit::Transform target;
    ASSERT_TRUE(kinematicBody.GetActor()->GetKinematicTarget(target));
    expectPose(target, Vector3f(0.0f, 1.0f, 0.0f), half, half);
    // A target is now pending, and the new position is merged into it. Starting from the pose
    // again would lose the 90 degree turn.
    kinematicBody.MovePosition(Vector3f(2.0f, 0.0f, 0.0f));
    ASSERT_TRUE(kinematicBody.GetActor()->GetKinematicTarget(target));
    expectPose(target, Vector3f(2.0f, 0.0f, 0.0f), half, half);
    // Here fromTransform is true: the rotation part of the target goes back to identity, its
    // position stays (2, 0, 0), and the target is marked as coming from the transform.
    kinematicBody.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), false, true);
    EXPECT_TRUE(kinematicBody.GetTargetFromTransform());
    ASSERT_TRUE(kinematicBody.GetActor()->GetKinematicTarget(target));
    expectPose(target, Vector3f(2.0f, 0.0f, 0.0f), 0.0f, 1.0f);
    // The actor hasn't moved at all, since a kinematic target takes effect only in a step.
    expectPose(kinematicBody.GetActor()->GetGlobalPose(), Vector3f(0.0f, 1.0f, 0.0f), 0.0f, 1.0f);
}

TEST_F(RigidbodyTests, ABodyOfTriggersOnlyHasUnitInertiaAtItsOrigin)
{
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& collider = Add<BoxCollider>(box);
    // The offset makes the solid case visible: the centre of mass follows the box to x = 1 until
    // the collider turns into a trigger.
    collider.SetCenter(Vector3f(1.0f, 0.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(box);
    body.SetMass(3.0f);
    EXPECT_NEAR(1.0f, body.GetCenterOfMass().x, 1e-6f);
    // The body's only solid shape is gone, so there is no volume to compute from. The centre goes
    // back to the origin and the inertia to ones, but the mass of 3 must survive.
    collider.SetIsTrigger(true);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), body.GetCenterOfMass());
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), body.GetInertiaTensor());
    EXPECT_EQ(3.0f, body.GetActor()->GetMass());
}

TEST_F(RigidbodyTests, RootMotionOnADynamicBodyBlendsTheFallByGravityWeight)
{
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    Add<BoxCollider>(box);
    Rigidbody& body = Add<Rigidbody>(box);
    body.SetVelocity(Vector3f(0.0f, -4.0f, 0.0f));
    // A move of (1, 1, 0), no turn, gravity weight 0.5, and didApply still false.
    RootMotionData motion {Vector3f(1.0f, 1.0f, 0.0f), Quaternionf::identity, 0.5f, false};
    body.ApplyRootMotion(motion);
    EXPECT_TRUE(motion.didApply);
    // The time manager's inverse delta time is 1 before any frame: wanted (1, 1, 0).
    const float inverse = GetTimeManagerPtr() != nullptr ? GetTimeManagerPtr()->GetInvDeltaTime() : 1.0f;
    EXPECT_NEAR(inverse, body.GetVelocity().x, 1e-5f);
    // With an inverse delta time of 1 this is 0.5 * -4 + 0.5 * 1 = -1.5: the fall and the wanted
    // speed each count by half. The x part takes the wanted speed in full.
    EXPECT_NEAR(0.5f * -4.0f + 0.5f * inverse, body.GetVelocity().y, 1e-5f);
    EXPECT_NEAR(9.81f * 0.5f, body.GetActor()->GetAddedForce().y, 1e-4f) << "half of gravity cancelled";
    // didApply is now true, so the second call must do nothing; applied again, the force would
    // double to 9.81.
    body.ApplyRootMotion(motion);
    EXPECT_NEAR(9.81f * 0.5f, body.GetActor()->GetAddedForce().y, 1e-4f) << "handled once";
}

TEST_F(RigidbodyTests, InterpolationBlendsBetweenStepsAndATeleportResetsIt)
{
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    Add<BoxCollider>(box);
    Rigidbody& body = Add<Rigidbody>(box);
    // Without gravity the body moves along x only, at constant speed.
    body.SetUseGravity(false);
    body.SetInterpolation(1);
    ASSERT_NE(nullptr, body.GetInterpolationRecord());
    EXPECT_EQ(1u, body.GetInterpolationRecord()->resetPending);
    body.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    // The step stores the pose from before it, x = 0, as the previous one and clears the pending
    // reset.
    m_Manager->Simulate(DefaultScene(), kStep);
    EXPECT_EQ(0u, body.GetInterpolationRecord()->resetPending);
    EXPECT_EQ(0.0f, body.GetInterpolationRecord()->previousPosition.x);
    // Comes from the actor, so it is the simulated position, 1 * 0.02, and not a blended one.
    const float current = body.GetPosition().x;
    EXPECT_NEAR(kStep, current, 1e-6f);

    PhysicsScene& scene = *PhysicsManager::GetPhysicsScene(DefaultScene());
    // Half a step after the step began (the time manager's clock is at its start).
    scene.SetLastStep(m_Time->GetCurTime() - kStep * 0.5, kStep);
    PhysicsManager::InterpolateBodies();
    // Halfway from 0 to 0.02, so 0.01 on the transform while the actor stays at 0.02.
    EXPECT_NEAR(current * 0.5f, box.GetTransformPtr()->GetPosition().x, 1e-6f);

    body.SetPosition(Vector3f(5.0f, 0.0f, 0.0f), true, false);
    EXPECT_EQ(1u, body.GetInterpolationRecord()->resetPending);
    // Set by hand, since the pass below must leave the transform alone while a reset is pending.
    // Blending from the stale pose would pull it back to 2.5.
    box.GetTransformPtr()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    PhysicsManager::InterpolateBodies();
    EXPECT_EQ(5.0f, box.GetTransformPtr()->GetPosition().x) << "not blended until the next step";
    body.SetInterpolation(0);
    EXPECT_EQ(nullptr, body.GetInterpolationRecord());
}

TEST_F(RigidbodyTests, VersionOneFreezeRotationLoadsAsTheRotationMask)
{
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(box);
    OldBodyRecord old;
    // Stored under the type name of the real component, so the old record can be read as a
    // Rigidbody.
    Stored stored = Store(old, "Rigidbody");
    CheckedReadInto(body, stored);
    EXPECT_EQ(Rigidbody::kFreezeRotation, body.GetConstraints());
    EXPECT_EQ(2.0f, body.GetMass());
    // The body still holds the rotation mask from the first load, so a result of 0 shows that
    // loading replaces the mask and doesn't just add bits.
    old.freezeRotation = false;
    stored = Store(old, "Rigidbody");
    CheckedReadInto(body, stored);
    EXPECT_EQ(0u, body.GetConstraints());
}
