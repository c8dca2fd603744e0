// A physics scene's world: its ground body, emptiness, and tear-down with live contacts.
#include "Modules/Physics2D/Public/PhysicsScene2D.h"

#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

TEST(PhysicsScene2DTests, ANewWorldHasASleepingStaticGroundBodyAndTheSettingsGravity)
{
    // Made before any settings are registered, which is what gives this world zero gravity.
    PhysicsScene2D bare(kMemPhysics2D, 7);
    EXPECT_TRUE(bare.IsEmpty()) << "no world yet";
    bare.CreateWorld();
    ASSERT_NE(nullptr, bare.GetWorld());
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), bare.GetWorld()->GetGravity()) << "no settings: no gravity";

    Physics2DSettings* settings = CreateObjectFromCode<Physics2DSettings>();
    settings->m_Gravity = Vector2f(1.0f, -4.0f);
    // Has to come before CreateWorld, which reads the gravity once.
    SetManagerBySlot(ManagerContext::kPhysics2DSettings, settings);
    PhysicsScene2D scene(kMemPhysics2D, 8);
    scene.CreateWorld();
    EXPECT_EQ(b2Vec2(1.0f, -4.0f), scene.GetWorld()->GetGravity());
    b2Body* ground = scene.GetGroundBody();
    ASSERT_NE(nullptr, ground);
    EXPECT_EQ(b2_staticBody, ground->GetType());
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), ground->GetPosition());
    EXPECT_EQ(0.0f, ground->GetAngle());
    EXPECT_FALSE(ground->IsAwake());
    EXPECT_TRUE(ground->IsEnabled());
    // Step takes user data 0 to mean that no Rigidbody2D stands behind the body.
    EXPECT_EQ(0u, ground->GetUserData().pointer);
    EXPECT_EQ(1, scene.GetWorld()->GetBodyCount());
    EXPECT_TRUE(scene.IsEmpty());
    EXPECT_EQ(&scene, &scene.GetContactFilter()->GetScene());
    EXPECT_EQ(scene.GetContacts(), &scene.GetContactListener()->GetContacts());

    scene.Step(0.02f, 8, 3);
    EXPECT_EQ(1u, scene.GetContacts()->GetStepCount());
    // The scenes outlive the settings here; their tear-down does not read them.
    Object::DestroyObject(settings);
}

TEST(PhysicsScene2DTests, AFixtureABodyOrAJointMakesTheSceneNonEmpty)
{
    PhysicsScene2D scene(kMemPhysics2D, 1);
    scene.CreateWorld();
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    // Stands in the same place as a collider without a rigid body: the body count stays 1, so the
    // ground body's fixture list has to give the answer.
    b2Fixture* fixture = scene.GetGroundBody()->CreateFixture(&circle, 0.0f);
    EXPECT_FALSE(scene.IsEmpty());
    scene.GetGroundBody()->DestroyFixture(fixture);
    EXPECT_TRUE(scene.IsEmpty());

    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = scene.GetWorld()->CreateBody(&def);
    EXPECT_FALSE(scene.IsEmpty());
    b2RevoluteJointDef joint;
    joint.Initialize(scene.GetGroundBody(), body, b2Vec2(0.0f, 0.0f));
    scene.GetWorld()->CreateJoint(&joint);
    // Box2D destroys the joints attached to a body with it, so the joint count returns to 0 and
    // the body count to 1.
    scene.GetWorld()->DestroyBody(body);
    EXPECT_TRUE(scene.IsEmpty()) << "the joint went with its body";

    scene.DestroyWorld();
    EXPECT_EQ(nullptr, scene.GetWorld());
    EXPECT_EQ(nullptr, scene.GetGroundBody());
    EXPECT_EQ(nullptr, scene.GetContacts());
    EXPECT_TRUE(scene.IsEmpty());
    // The second call finds no world and returns; the destructor will make a third.
    scene.DestroyWorld();
}

// The ground body ends its touching contacts as it goes, after the scene's listener is freed.
TEST(PhysicsScene2DTests, AWorldWithTouchingContactsIsTornDownCleanly)
{
    PhysicsScene2D scene(kMemPhysics2D, 2);
    scene.CreateWorld();
    b2CircleShape circle;
    // Two circles of radius 1 with centres 1.5 apart: the radii add up to 2, so they overlap by
    // 0.5.
    circle.m_radius = 1.0f;
    scene.GetGroundBody()->CreateFixture(&circle, 0.0f);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.0f, 1.5f);
    scene.GetWorld()->CreateBody(&def)->CreateFixture(&circle, 1.0f);
    // Box2D finds and updates contacts inside a step, so without this one there would be no
    // touching contact to tear down.
    scene.Step(0.02f, 8, 3);
    ASSERT_NE(nullptr, scene.GetWorld()->GetContactList());
    EXPECT_TRUE(scene.GetWorld()->GetContactList()->IsTouching());
    // The fixtures were made directly in Box2D with user data 0, so the collider walk passes over
    // them and the contact is still alive when the ground body goes.
    scene.DestroyWorld();
    EXPECT_EQ(nullptr, scene.GetWorld());
}
