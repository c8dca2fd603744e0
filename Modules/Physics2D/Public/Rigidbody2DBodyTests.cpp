// Rigid bodies as stored and set up: the mass reset (the body's own mass, fixtures' inertia
// scaled to it, triggers weightless), the constraint joints, type changes, sleep modes, the
// refusals of values that would poison the world, and the stored form with its upgrades.
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Rigid bodies as versions 1 and 3 stored them: a fixed-angle flag and a kinematic flag instead
// of the constraint bit and the body type.
struct OldRigidbodyRecord
{
    // Sets both the version number written and which fields go with it, so one struct can stand
    // for either old form.
    int16_t version = 3;
    // Differs from a new body's mass of 1, so a loaded 2 shows that the field was really read.
    float mass = 2.0f;
    bool fixedAngle = true;
    bool isKinematic = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(mass, "m_Mass");
        // Left out of a version 3 record even when fixedAngle is true; the third and fourth
        // upgrade cases depend on that.
        if (version <= 1)
            transfer.Transfer(fixedAngle, "m_FixedAngle");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Align();
    }
};

class Rigidbody2DBodyTests : public Physics2DSceneTestFixture
{
protected:
    // A dynamic body with a box collider of size at offset.
    Rigidbody2D& BodyWithBox(const Vector2f& size, const Vector2f& offset = Vector2f(0.0f, 0.0f), BoxCollider2D** made = nullptr)
    {
        Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f));
        BoxCollider2D& box = Add<BoxCollider2D>(body.GetGameObject());
        // Size and offset are set on a box that is already on the body, so the tests also rely on
        // these setters bringing the body's mass up to date.
        box.SetSize(size);
        box.SetOffset(offset);
        if (made != nullptr)
            *made = &box;
        return body;
    }

    // A rigid body on no game object, and so without a Box2D body: its setters have only the
    // stored values to change.
    Rigidbody2D* Loose()
    {
        Rigidbody2D* made = CreateObjectFromCode<Rigidbody2D>();
        m_Loose.push_back(made);
        return made;
    }

    void TearDown() override
    {
        // No game object owns the loose bodies, so they are destroyed here. A test must not
        // destroy one itself, or this loop would reach it a second time.
        for (Rigidbody2D* made : m_Loose)
            Object::DestroyObject(made);
        Physics2DSceneTestFixture::TearDown();
    }

    std::vector<Rigidbody2D*> m_Loose;
};

// A solid rectangle's moment of inertia about its centre: m (w² + h²) / 12.
float BoxInertia(float mass, float w, float h)
{
    // For mass 1 and a 2 x 1 box: 1 * (4 + 1) / 12, about 0.417.
    return mass * (w * w + h * h) / 12.0f;
}
} // namespace

TEST_F(Rigidbody2DBodyTests, TheBodyWeighsItsOwnMassAndScalesTheFixturesInertia)
{
    Rigidbody2D& bare = MakeBody("Bare", Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(1.0f, bare.GetBody()->GetMass());
    EXPECT_EQ(1.0f, bare.GetBody()->GetInertia()) << "no fixture: inertia 1";
    // There is no fixture to weigh, yet automatic mass gives 1 here and not 0.
    bare.SetUseAutoMass(true);
    EXPECT_EQ(1.0f, bare.GetMass());

    BoxCollider2D* box = nullptr;
    Rigidbody2D& body = BodyWithBox(Vector2f(2.0f, 1.0f), Vector2f(0.0f, 0.0f), &box);
    EXPECT_EQ(1.0f, body.GetBody()->GetMass()) << "automatic mass off: the default mass";
    // At density 1 the box weighs 2 with inertia 0.833; scaled by 1 / 2 to the body's own mass,
    // that is 0.417.
    EXPECT_NEAR(BoxInertia(1.0f, 2.0f, 1.0f), body.GetBody()->GetInertia(), 1e-6f);
    body.SetUseAutoMass(true);
    EXPECT_FLOAT_EQ(2.0f, body.GetMass()) << "2 x 1 at density 1";
    EXPECT_FLOAT_EQ(2.0f, body.GetBody()->GetMass());

    // A trigger adds nothing.
    BoxCollider2D& trigger = Add<BoxCollider2D>(body.GetGameObject());
    // While it is still solid this box would add 25 at density 1. Turning it into a trigger has to
    // run the mass reset again to bring the total back to 2.
    trigger.SetSize(Vector2f(5.0f, 5.0f));
    trigger.SetIsTrigger(true);
    EXPECT_FLOAT_EQ(2.0f, body.GetMass());

    // Needed before the loop, since SetMass is refused under automatic mass.
    body.SetUseAutoMass(false);
    // Two masses in a row show that each scaling starts from the fixtures' inertia of 0.833 and
    // not from the last result: 4 gives 1.667 and 5 gives 2.083. Scaling 1.667 again by 5 / 2
    // would give 4.167.
    for (float mass : { 4.0f, 5.0f })
    {
        body.SetMass(mass);
        EXPECT_EQ(mass, body.GetBody()->GetMass());
        EXPECT_NEAR(BoxInertia(mass, 2.0f, 1.0f), body.GetBody()->GetInertia(), 1e-5f) << "the box's inertia scaled by " << mass << " / 2";
    }

    // An off-centre box: the centre of mass follows it, inertia is about that centre.
    box->SetOffset(Vector2f(1.0f, 0.0f));
    EXPECT_NEAR(1.0f, body.GetBody()->GetLocalCenter().x, 1e-6f);
    // Box2D answers the inertia about the body's origin, which is mass times squared distance more
    // than about the centre of mass. With mass 5 and the centre 1 away, about 7.083 less 5 leaves
    // the box's own 2.083.
    const float aboutCentre = body.GetBody()->GetInertia() - 5.0f * 1.0f;
    EXPECT_NEAR(BoxInertia(5.0f, 2.0f, 1.0f), aboutCentre, 1e-4f);
}

TEST_F(Rigidbody2DBodyTests, SetMassIsRefusedUnderAutomaticMassAndClamped)
{
    Rigidbody2D& body = BodyWithBox(Vector2f(2.0f, 1.0f));
    body.SetUseAutoMass(true);
    {
        TestLogCapture log;
        body.SetMass(5.0f);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Mass cannot be set on the rigid-body when it is using auto-mass.", log.Messages()[0]);
        // The warning carries the body's instance ID, so the log can point to the object
        // concerned.
        EXPECT_EQ(body.GetInstanceID(), log.InstanceIDs()[0]);
    }
    EXPECT_FLOAT_EQ(2.0f, body.GetMass());
    body.SetUseAutoMass(false);
    // A finite value out of range is clamped, not refused: 0 becomes kMinimumMass, and 3e7 below
    // becomes kMaximumValue.
    body.SetMass(0.0f);
    EXPECT_EQ(0.0001f, body.GetMass());
    body.SetMass(3e7f);
    EXPECT_EQ(1000000.0f, body.GetMass());
}

// One NaN body spreads through its contacts into every body it touches: such values are
// refused with a warning and change nothing.
TEST_F(Rigidbody2DBodyTests, NonFiniteValuesAreRefused)
{
    Rigidbody2D& body = BodyWithBox(Vector2f(1.0f, 1.0f));
    // Mass and linear drag are moved off their defaults first, so the checks can tell a refused
    // value from one that was reset.
    body.SetMass(3.0f);
    body.SetLinearDrag(0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Starts after the valid setters, so the count covers only the ten calls below, one warning
    // for each.
    TestLogCapture log;
    body.SetMass(nan);
    body.SetLinearDrag(inf);
    body.SetAngularDrag(nan);
    body.SetGravityScale(nan);
    // One bad component is enough to refuse a vector: here x, in the velocity below y, with the
    // other one finite.
    body.SetPosition(Vector2f(nan, 0.0f));
    body.SetRotation(inf);
    body.SetVelocity(Vector2f(0.0f, -inf));
    body.SetAngularVelocity(nan);
    body.MovePosition(Vector2f(inf, 0.0f));
    body.MoveRotation(nan);
    EXPECT_EQ(10u, log.Count());
    EXPECT_EQ(3.0f, body.GetMass());
    EXPECT_EQ(0.5f, body.GetBody()->GetLinearDamping());
    EXPECT_EQ(0.05f, body.GetBody()->GetAngularDamping());
    EXPECT_EQ(1.0f, body.GetBody()->GetGravityScale());
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), body.GetBody()->GetPosition());
    EXPECT_EQ(0.0f, body.GetBody()->GetAngle());
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), body.GetBody()->GetLinearVelocity());
    // A refused MovePosition or MoveRotation must leave nothing pending in the pose record for the
    // next step to act on.
    EXPECT_FALSE(body.m_PoseRecord.m_LinearVelocityPending);
    EXPECT_FALSE(body.m_PoseRecord.m_AngularVelocityPending);
}

TEST_F(Rigidbody2DBodyTests, FrozenAxesBecomeWheelJointsAtTheCentreOfMass)
{
    BoxCollider2D* box = nullptr;
    Rigidbody2D& body = BodyWithBox(Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), &box);
    TransformOf(body).SetPosition(Vector3f(2.0f, 3.0f, 0.0f));
    // The step carries the transform's new position to the body, so the joints made below are
    // anchored near (2, 3) and not at the origin.
    Step();

    body.SetConstraints(Rigidbody2D::kFreezeRotation);
    EXPECT_TRUE(body.GetBody()->IsFixedRotation());
    // Box2D keeps a fixed rotation as zero inertia with zero inverse inertia, so the impulse below
    // is multiplied by 0. The mass is not affected.
    EXPECT_EQ(0.0f, body.GetBody()->GetInertia());
    EXPECT_EQ(1.0f, body.GetBody()->GetMass());
    body.GetBody()->ApplyAngularImpulse(5.0f, true);
    EXPECT_EQ(0.0f, body.GetBody()->GetAngularVelocity()) << "infinite inertia: an impulse does not turn it";
    EXPECT_EQ(nullptr, body.GetConstraintJointX());

    // The new bits replace the old ones: rotation is free again, and the inertia has to come back
    // as 1 * (1 + 1) / 12, about 0.167.
    body.SetConstraints(Rigidbody2D::kFreezePositionX);
    EXPECT_FALSE(body.GetBody()->IsFixedRotation());
    EXPECT_NEAR(BoxInertia(1.0f, 1.0f, 1.0f), body.GetBody()->GetInertia(), 1e-6f);
    ASSERT_NE(nullptr, body.GetConstraintJointX());
    EXPECT_EQ(nullptr, body.GetConstraintJointY());
    EXPECT_EQ(1, m_Scene->GetWorld()->GetJointCount());
    // The cast holds only for a wheel joint; the type is checked next, before any member special
    // to that joint is used.
    b2WheelJoint& joint = *static_cast<b2WheelJoint*>(body.GetConstraintJointX());
    EXPECT_EQ(e_wheelJoint, joint.GetType());
    // The ground body does not move, so the axis fixed in it is an axis of the world.
    EXPECT_EQ(m_Scene->GetGroundBody(), joint.GetBodyA());
    EXPECT_EQ(body.GetBody(), joint.GetBodyB());
    // The axis is the direction left free: a body frozen in x slides along y. A wheel joint also
    // leaves rotation free, which is why freezing rotation needs its own bit.
    EXPECT_EQ(b2Vec2(0.0f, 1.0f), joint.GetLocalAxisA());
    EXPECT_EQ(body.GetBody()->GetWorldCenter(), joint.GetAnchorB());
    // Without this flag Box2D would drop collisions between the body and whatever fixtures the
    // ground body has, for as long as the joint exists.
    EXPECT_TRUE(joint.GetCollideConnected());
    EXPECT_FALSE(joint.IsMotorEnabled());
    EXPECT_EQ(0.0f, joint.GetStiffness()) << "no spring";

    // A fixture change re-anchors it at the new centre of mass.
    box->SetOffset(Vector2f(1.0f, 0.0f));
    // The mass reset has removed the joint and made another, so the reference taken above is dead
    // from here on and the joint is fetched again. Its anchor is at x = 2 + 1.
    ASSERT_NE(nullptr, body.GetConstraintJointX());
    EXPECT_NEAR(3.0f, body.GetConstraintJointX()->GetAnchorB().x, 1e-5f);

    // It slides only vertically.
    body.SetVelocity(Vector2f(4.0f, 1.0f));
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_NEAR(3.0f, body.GetBody()->GetWorldCenter().x, 1e-4f);
    EXPECT_LT(body.GetBody()->GetWorldCenter().y, 3.0f);

    body.SetConstraints(Rigidbody2D::kFreezePositionX | Rigidbody2D::kFreezePositionY);
    EXPECT_EQ(b2Vec2(1.0f, 0.0f), static_cast<b2WheelJoint*>(body.GetConstraintJointY())->GetLocalAxisA());
    EXPECT_EQ(2, m_Scene->GetWorld()->GetJointCount());
    // The joints go but the constraint bits stay stored, so the change back to dynamic below makes
    // both joints again without another SetConstraints.
    body.SetBodyType(Rigidbody2D::kStatic);
    EXPECT_EQ(nullptr, body.GetConstraintJointX()) << "a static body has none";
    EXPECT_EQ(0, m_Scene->GetWorld()->GetJointCount());
    body.SetBodyType(Rigidbody2D::kDynamic);
    EXPECT_EQ(2, m_Scene->GetWorld()->GetJointCount());
    body.GetGameObject().Deactivate(0);
    // Box2D destroys a body's joints together with the body, so the component's own pointers have
    // to be cleared as well or they would dangle.
    EXPECT_EQ(nullptr, body.GetConstraintJointX());
    EXPECT_EQ(0, m_Scene->GetWorld()->GetJointCount()) << "the joints went with the body";
}

TEST_F(Rigidbody2DBodyTests, TypeChangesRebuildTheCollidersAndStopAStaticBody)
{
    GameObject& ground = MakeObject("Ground", Vector3f(0.0f, -0.5f, 0.0f));
    // A box 1 high centred at y = -0.5 has its top at 0, just where the bottom of the unit box
    // centred at 0.5 rests.
    Add<BoxCollider2D>(ground).SetSize(Vector2f(10.0f, 1.0f));
    Rigidbody2D& body = BodyWithBox(Vector2f(1.0f, 1.0f));
    TransformOf(body).SetPosition(Vector3f(0.0f, 0.5f, 0.0f));
    Step();
    Step();
    // The contact list serves as the marker below: Box2D destroys a fixture's contacts with the
    // fixture, and makes new ones only during a step.
    ASSERT_NE(nullptr, body.GetBody()->GetContactList());

    body.SetBodyType(Rigidbody2D::kDynamic);
    EXPECT_NE(nullptr, body.GetBody()->GetContactList()) << "same type without force: nothing";
    body.SetBodyType(Rigidbody2D::kDynamic, true);
    EXPECT_EQ(nullptr, body.GetBody()->GetContactList()) << "forced: the fixtures were made again";

    // Both velocities are made nonzero first, so the zeros below show that the change to static
    // stopped the body.
    body.SetVelocity(Vector2f(3.0f, 2.0f));
    body.SetAngularVelocity(90.0f);
    body.SetBodyType(Rigidbody2D::kStatic);
    EXPECT_EQ(b2_staticBody, body.GetBody()->GetType());
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), body.GetBody()->GetLinearVelocity());
    EXPECT_EQ(0.0f, body.GetBody()->GetAngularVelocity());
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(nullptr, body.GetParentRigidbody());

    body.SetBodyType(Rigidbody2D::kKinematic);
    EXPECT_EQ(b2_kinematicBody, body.GetBody()->GetType());
    // Box2D gives a kinematic body mass 0. The component's stored mass stays at 1 and returns to
    // the body when it is dynamic again.
    EXPECT_EQ(0.0f, body.GetBody()->GetMass());
    body.SetBodyType(Rigidbody2D::kDynamic);
    EXPECT_EQ(1.0f, body.GetBody()->GetMass()) << "the mass reset ran after the library's";
}

TEST_F(Rigidbody2DBodyTests, SleepModes)
{
    Rigidbody2D& body = BodyWithBox(Vector2f(1.0f, 1.0f));
    // With gravity on, the body would fall and never come to rest, and the checks on sleeping at
    // rest would show nothing.
    m_Settings->m_Gravity = Vector2f(0.0f, 0.0f);
    m_Manager->SetGravity(Vector2f(0.0f, 0.0f));
    EXPECT_FALSE(body.IsSleeping());
    body.SetSleepMode(Rigidbody2D::kStartAsleep);
    EXPECT_TRUE(body.IsSleeping()) << "at rest: asleep at once";
    body.SetSleepMode(Rigidbody2D::kNeverSleep);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_FALSE(body.GetBody()->IsSleepingAllowed());
    // The body is at rest throughout, which is what Box2D's sleep timer counts.
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_FALSE(body.IsSleeping()) << "never sleeps";

    body.SetSleepMode(Rigidbody2D::kStartAwake);
    EXPECT_TRUE(body.GetBody()->IsSleepingAllowed());
    body.SetVelocity(Vector2f(1.0f, 0.0f));
    // Box2D clears the velocities of a body it puts to sleep, so sleeping here would stop the
    // motion. SetSleeping below is an explicit request and applies to a moving body too.
    body.SetSleepMode(Rigidbody2D::kStartAsleep);
    EXPECT_FALSE(body.IsSleeping()) << "a moving body is not put to sleep";
    body.SetSleeping(true);
    EXPECT_TRUE(body.IsSleeping());
    body.SetSleeping(false);
    EXPECT_FALSE(body.IsSleeping());

    // A layer change wakes it.
    body.SetSleeping(true);
    // The change is made on the game object, so the wake depends on its message reaching the rigid
    // body.
    body.GetGameObject().SetLayer(3);
    EXPECT_FALSE(body.IsSleeping());
}

TEST_F(Rigidbody2DBodyTests, GravityScaleAndDragReachTheBody)
{
    Rigidbody2D& body = BodyWithBox(Vector2f(1.0f, 1.0f));
    // The limit works on both sides of zero and keeps the sign: -3000000 becomes -1000000, in the
    // stored value and in the body.
    body.SetGravityScale(-3000000.0f);
    EXPECT_EQ(-1000000.0f, body.GetGravityScale());
    EXPECT_EQ(-1000000.0f, body.GetBody()->GetGravityScale());
    body.SetSleeping(true);
    body.SetGravityScale(0.0f);
    EXPECT_TRUE(body.IsSleeping()) << "no gravity: not woken";
    // Box2D applies no gravity to a sleeping body, so without the wake it would hang in place
    // despite its new scale.
    body.SetGravityScale(2.0f);
    EXPECT_FALSE(body.IsSleeping());
    // Clamped to 0, since a negative damping would speed the body up at each step.
    body.SetLinearDrag(-1.0f);
    EXPECT_EQ(0.0f, body.GetBody()->GetLinearDamping());
    body.SetAngularDrag(2.5f);
    EXPECT_EQ(2.5f, body.GetBody()->GetAngularDamping());
}

TEST_F(Rigidbody2DBodyTests, ConsistencyClampsAndRepairs)
{
    Rigidbody2D& body = *Loose();
    body.SetSleepMode(7);
    body.SetBodyType(9);
    body.SetInterpolation(3);
    body.SetCollisionDetection(2);
    body.SetGravityScale(-3000000.0f);
    body.CheckConsistency();
    EXPECT_EQ(Rigidbody2D::kStartAwake, body.GetSleepMode());
    EXPECT_EQ(Rigidbody2D::kDynamic, body.GetBodyType());
    EXPECT_EQ(Rigidbody2D::kNoInterpolation, body.GetInterpolation());
    EXPECT_EQ(Rigidbody2D::kDiscrete, body.GetCollisionDetection());
    EXPECT_EQ(-1000000.0f, body.GetGravityScale());
    // Only one past kStatic, yet kept, while the 9 above became kDynamic: the check on the body
    // type is not a plain test for 0 to 2.
    body.SetBodyType(3);
    body.CheckConsistency();
    EXPECT_EQ(3, body.GetBodyType()) << "3 is kept (a static body)";

    // On no game object: no transform to answer from.
    EXPECT_EQ(Vector2f(0.0f, 0.0f), body.GetPosition());
    EXPECT_EQ(0.0f, body.GetRotation());
}

TEST_F(Rigidbody2DBodyTests, StoredFormRoundTripsAndOldRecordsUpgrade)
{
    Rigidbody2D& source = *Loose();
    source.SetBodyType(Rigidbody2D::kKinematic);
    source.SetSimulated(false);
    source.SetUseAutoMass(false);
    // Mass 7, angular drag 0.5 and gravity scale -2 differ from a new body's 1, 0.05 and 1, so a
    // field lost on the way would show.
    source.SetMass(7.0f);
    source.SetLinearDrag(0.25f);
    source.SetAngularDrag(0.5f);
    source.SetGravityScale(-2.0f);
    source.SetMaterial(4321);
    source.SetInterpolation(Rigidbody2D::kExtrapolate);
    source.SetSleepMode(Rigidbody2D::kNeverSleep);
    source.SetCollisionDetection(Rigidbody2D::kContinuous);
    source.SetConstraints(Rigidbody2D::kFreezePositionY | Rigidbody2D::kFreezeRotation);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(source, bytes, 0);
    // 64 bytes in all. A stored field added, removed or resized changes this sum, and the reads
    // below make sense only when it holds.
    ASSERT_EQ(12u + 4u + 4u + 16u + 12u + 16u, bytes.size()) << "game object, type, three flags and padding, four floats, material, four ints";
    Rigidbody2D& streamed = *Loose();
    DeserializeObjectFromBytes(streamed, bytes, 0);
    Rigidbody2D& checked = *Loose();
    // The same source goes through a second way of reading, and both results must agree with it
    // field by field.
    Stored stored = Store(source, "Rigidbody2D");
    CheckedReadInto(checked, stored);
    for (Rigidbody2D* read : { &streamed, &checked })
    {
        EXPECT_EQ(Rigidbody2D::kKinematic, read->GetBodyType());
        EXPECT_FALSE(read->GetSimulated());
        EXPECT_EQ(7.0f, read->GetMass());
        EXPECT_EQ(0.25f, read->GetLinearDrag());
        EXPECT_EQ(0.5f, read->GetAngularDrag());
        EXPECT_EQ(-2.0f, read->GetGravityScale());
        EXPECT_EQ(4321, read->GetMaterialID());
        EXPECT_EQ(Rigidbody2D::kExtrapolate, read->GetInterpolation());
        EXPECT_EQ(Rigidbody2D::kNeverSleep, read->GetSleepMode());
        EXPECT_EQ(Rigidbody2D::kContinuous, read->GetCollisionDetection());
        EXPECT_EQ(Rigidbody2D::kFreezePositionY | Rigidbody2D::kFreezeRotation, read->GetConstraints());
    }

    struct Case
    {
        int16_t version;
        bool fixedAngle, kinematic;
        int32_t constraints, type;
    };
    // The third row is the telling one: its fixedAngle is true, but version 3 does not store it,
    // so the constraints stay 0, where version 1 gives kFreezeRotation.
    for (const Case& row : { Case { 1, true, true, Rigidbody2D::kFreezeRotation, Rigidbody2D::kKinematic },
                             Case { 1, false, false, 0, Rigidbody2D::kDynamic },
                             Case { 3, true, true, 0, Rigidbody2D::kKinematic },
                             Case { 3, true, false, 0, Rigidbody2D::kDynamic } })
    {
        OldRigidbodyRecord old;
        old.version = row.version;
        old.fixedAngle = row.fixedAngle;
        old.isKinematic = row.kinematic;
        Stored oldStored = Store(old, "Rigidbody2D");
        Rigidbody2D& loaded = *Loose();
        CheckedReadInto(loaded, oldStored);
        EXPECT_EQ(2.0f, loaded.GetMass());
        EXPECT_EQ(row.constraints, loaded.GetConstraints()) << "version " << row.version << (row.version == 3 ? ": no fixed-angle field read" : "");
        EXPECT_EQ(row.type, loaded.GetBodyType()) << "version " << row.version;
    }
}

TEST_F(Rigidbody2DBodyTests, AStoredBodyReachesTheWorldOnLoad)
{
    Rigidbody2D& source = *Loose();
    source.SetBodyType(Rigidbody2D::kKinematic);
    source.SetLinearDrag(0.75f);
    source.SetGravityScale(3.0f);
    source.SetSleepMode(Rigidbody2D::kNeverSleep);
    source.SetCollisionDetection(Rigidbody2D::kContinuous);
    source.SetConstraints(Rigidbody2D::kFreezeRotation);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(source, bytes, 0);

    Rigidbody2D& body = MakeBody("Loaded", Vector3f(1.0f, 2.0f, 0.0f));
    // Fills only the stored values of a component whose Box2D body already exists; AwakeFromLoad
    // then has to pass them on to that body.
    DeserializeObjectFromBytes(body, bytes, 0);
    body.AwakeFromLoad(kDefaultAwakeFromLoad);
    b2Body& b2 = *body.GetBody();
    EXPECT_EQ(b2_kinematicBody, b2.GetType());
    EXPECT_EQ(0.75f, b2.GetLinearDamping());
    EXPECT_EQ(3.0f, b2.GetGravityScale());
    EXPECT_FALSE(b2.IsSleepingAllowed());
    EXPECT_TRUE(b2.IsBullet());
    EXPECT_TRUE(b2.IsFixedRotation());
    // The position is no part of the stored form; it comes from the transform the object was made
    // with.
    EXPECT_EQ(b2Vec2(1.0f, 2.0f), b2.GetPosition());
}
