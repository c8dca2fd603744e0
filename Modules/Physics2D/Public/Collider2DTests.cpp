// The collider base: which body the fixtures hang on and in which frame, the material chain,
// the trigger, layer and filter data, and the fixtures' life: enabling, disabling, destroying,
// moving, re-parenting, and the world going away.
#include "Modules/Physics2D/Public/Collider2D.h"

#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Collider2DTestSupport.h"
#include "Modules/Physics2D/Public/Physics2DAngles.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Adds materials to the scene fixture: those made through MakeMaterial are remembered by instance
// ID and destroyed at the end of the test.
class Collider2DTests : public Physics2DSceneTestFixture
{
protected:
    void TearDown() override
    {
        // Looked up by ID because a test may have destroyed a material itself; the lookup then
        // gives null and the entry is passed over, where a stored pointer would dangle.
        for (int32_t id : m_Materials)
            if (Object* material = Object::IDToPointer(id))
                Object::DestroyObject(material);
        Physics2DSceneTestFixture::TearDown();
    }

    PhysicsMaterial2D& MakeMaterial(float friction, float bounciness)
    {
        PhysicsMaterial2D* material = CreateObjectFromCode<PhysicsMaterial2D>();
        material->SetFriction(friction);
        material->SetBounciness(bounciness);
        m_Materials.push_back(material->GetInstanceID());
        return *material;
    }

    // The reference lasts only as long as the fixture. A rebuild replaces the fixture, so the
    // tests fetch it again after a change instead of holding on to it.
    static const b2Fixture& Only(const Collider2D& collider)
    {
        EXPECT_EQ(1u, collider.GetFixtures().size());
        return *collider.GetFixtures()[0];
    }

    std::vector<int32_t> m_Materials;
};

// Pi as a float: a sixth of it is 30 degrees, a half is 90.
const float kHalfTurnRadians = 3.14159265f;
} // namespace

// Three separate set-ups, each with its own objects: a collider on the body's own object, one on a
// child that turns with the body, and one on a child turned against it.
TEST_F(Collider2DTests, FixturesHangOnTheOwningBodyInItsFrame)
{
    // Own body at (10, 0), turned 30 degrees and scaled 2: the outline scaled, not turned or moved.
    {
        GameObject& holder = MakeObject("Own", Vector3f(10.0f, 0.0f, 0.0f));
        holder.GetTransformPtr()->SetRotation(ZRotation(kHalfTurnRadians / 6.0f));
        holder.GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
        Rigidbody2D& body = Add<Rigidbody2D>(holder);
        BoxCollider2D& box = Add<BoxCollider2D>(holder);
        EXPECT_EQ(body.GetBody(), box.GetBody());
        EXPECT_EQ(&body, box.GetAttachedRigidbody(false));
        // The unit box reaches 0.5 each way and the scale of 2 makes that 1. Position and turn
        // belong to the body, so they must not show up in the vertices.
        EXPECT_TRUE(SameVertices(PolygonVerticesOf(Only(box)), { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } }));
    }
    // A 2 x 1 box offset (0.5, 0) one unit along a parent body turned 30 degrees: the body's frame.
    {
        GameObject& parent = MakeObject("Parent", Vector3f(5.0f, 5.0f, 0.0f));
        parent.GetTransformPtr()->SetRotation(ZRotation(kHalfTurnRadians / 6.0f));
        Rigidbody2D& body = Add<Rigidbody2D>(parent);
        GameObject& child = MakeObject("Child", Vector3f(0.0f, 0.0f, 0.0f), &parent);
        // Set as a local position, so the parent's place and turn stay out of the expected
        // corners.
        child.GetTransformPtr()->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        BoxCollider2D& box = Add<BoxCollider2D>(child);
        box.SetSize(Vector2f(2.0f, 1.0f));
        box.SetOffset(Vector2f(0.5f, 0.0f));
        EXPECT_EQ(body.GetBody(), box.GetBody());
        const b2Fixture& fixture = Only(box);
        // Along x the centre is 1 + 0.5 = 1.5 and the half width 1, giving 0.5 to 2.5; along y the
        // half height of 0.5 is all there is.
        EXPECT_TRUE(SameVertices(PolygonVerticesOf(fixture), { { 0.5f, -0.5f }, { 2.5f, -0.5f }, { 2.5f, 0.5f }, { 0.5f, 0.5f } }, 1e-4f));
        EXPECT_FLOAT_EQ(0.01f, fixture.GetShape()->m_radius) << "the contact offset";
    }
    // A parent body at (5, 5) turned 90 degrees, the collider at world (5, 6) unturned: its origin
    // is (1, 0) in the body, its x axis the body's -y.
    {
        GameObject& parent = MakeObject("Turned", Vector3f(5.0f, 5.0f, 0.0f));
        parent.GetTransformPtr()->SetRotation(ZRotation(kHalfTurnRadians / 2.0f));
        Add<Rigidbody2D>(parent);
        GameObject& child = MakeObject("Upright", Vector3f(0.0f, 0.0f, 0.0f), &parent);
        child.GetTransformPtr()->SetPosition(Vector3f(5.0f, 6.0f, 0.0f));
        child.GetTransformPtr()->SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        BoxCollider2D& box = Add<BoxCollider2D>(child);
        const Matrix4x4f& m = box.GetShapeMatrix();
        // The collider lies (0, 1) from the body in the world, and turning that back by 90 degrees
        // gives (1, 0). The same turn takes the world x axis (1, 0) to (0, -1), which is the
        // matrix's first column.
        EXPECT_NEAR(1.0f, m.Get(0, 3), 1e-5f);
        EXPECT_NEAR(0.0f, m.Get(1, 3), 1e-5f);
        EXPECT_NEAR(0.0f, m.Get(0, 0), 1e-5f);
        EXPECT_NEAR(-1.0f, m.Get(1, 0), 1e-5f);
    }
}

TEST_F(Collider2DTests, WithoutABodyTheGroundBodyHoldsTheWorldShape)
{
    GameObject& holder = MakeObject("Static", Vector3f(3.0f, 4.0f, 0.0f));
    BoxCollider2D& box = Add<BoxCollider2D>(holder);
    EXPECT_EQ(m_Scene->GetGroundBody(), box.GetBody());
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody(true));
    // The vertices are world positions here: the centre (3, 4) with 0.5 each way.
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(Only(box)), { { 2.5f, 3.5f }, { 3.5f, 3.5f }, { 3.5f, 4.5f }, { 2.5f, 4.5f } }));
    const AABB bounds = box.GetBounds();
    EXPECT_NEAR(3.0f, bounds.m_Center.x, 1e-5f);
    // 0.5 for the half width plus the 0.01 contact offset.
    EXPECT_NEAR(0.51f, bounds.m_Extent.x, 1e-5f) << "half the box and the skin";
    // The right side is at 3.5, so 3.4 is inside, while 3.6 is outside even with the skin added.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(3.4f, 4.4f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(3.6f, 4.0f)));
}

// The collider is created before there is a body, so both hand-overs, ground to body and body to
// ground, happen to a collider that already has its fixture.
TEST_F(Collider2DTests, ABodyComingAndGoingCarriesItsColliders)
{
    GameObject& parent = MakeObject("Parent", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& child = MakeObject("Child", Vector3f(2.0f, 0.0f, 0.0f), &parent);
    BoxCollider2D& box = Add<BoxCollider2D>(child);
    ASSERT_EQ(m_Scene->GetGroundBody(), box.GetBody());

    Rigidbody2D& body = Add<Rigidbody2D>(parent);
    EXPECT_EQ(body.GetBody(), box.GetBody()) << "a new body above takes the collider";
    EXPECT_NEAR(1.0f, body.GetBody()->GetMass(), 1e-5f);

    GameObjectUtility::DestroyObjectFully(&body);
    // An ASSERT, because the checks below read the first fixture.
    ASSERT_EQ(1u, box.GetFixtures().size());
    EXPECT_EQ(m_Scene->GetGroundBody(), box.GetBody()) << "a destroyed body hands it to the ground";
    // Back in world positions: the child still stands at x = 2, so the box spans 1.5 to 2.5.
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(Only(box)), { { 1.5f, -0.5f }, { 2.5f, -0.5f }, { 2.5f, 0.5f }, { 1.5f, 0.5f } }));
}

// A collider has fixtures only while it is enabled and its game object is active. The steps switch
// each condition alone and then both, and follow the manager's count of tracked game objects along
// the way.
TEST_F(Collider2DTests, EnablingDisablingDestroyingAndReactivating)
{
    GameObject& holder = MakeObject("Holder", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D& box = Add<BoxCollider2D>(holder);
    ASSERT_EQ(1u, box.GetFixtures().size());
    EXPECT_EQ(1u, m_Manager->GetTrackedColliderGameObjectCount());

    // Moved away from the origin first, so that the bounds of the disabled collider show where
    // they come from; a zeroed box would not match.
    holder.GetTransformPtr()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    box.SetEnabled(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_TRUE(m_Scene->IsEmpty());
    const AABB none = box.GetBounds();
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), none.m_Center) << "no fixtures: the transform's place";
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), none.m_Extent);
    EXPECT_FALSE(box.OverlapPoint(Vector2f(1.0f, 2.0f)));
    EXPECT_EQ(0u, m_Manager->GetTrackedColliderGameObjectCount());
    box.SetEnabled(true);
    EXPECT_EQ(1u, box.GetFixtures().size());

    holder.SetActive(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    // Disabled while the object is inactive, so the activation that follows meets a collider that
    // must stay without fixtures.
    box.SetEnabled(false);
    holder.SetActive(true);
    EXPECT_TRUE(box.GetFixtures().empty()) << "a disabled collider on an active object has none";
    box.SetEnabled(true);
    EXPECT_EQ(1u, box.GetFixtures().size());

    // Two colliders on one game object: tracked until the second goes.
    BoxCollider2D& second = Add<BoxCollider2D>(holder);
    // The count is of game objects, not colliders: two on one holder still count as 1.
    EXPECT_EQ(1u, m_Manager->GetTrackedColliderGameObjectCount());
    GameObjectUtility::DestroyObjectFully(&box);
    EXPECT_EQ(1u, m_Manager->GetTrackedColliderGameObjectCount());
    // The comparison yields a bool, which is matched against 1: the second collider's fixture must
    // still hang on the ground body.
    EXPECT_EQ(1, m_Scene->GetGroundBody()->GetFixtureList() != nullptr);
    GameObjectUtility::DestroyObjectFully(&second);
    EXPECT_EQ(0u, m_Manager->GetTrackedColliderGameObjectCount());
    EXPECT_TRUE(m_Scene->IsEmpty());

    // A collider destroyed while its object is inactive, and one whose world goes first.
    BoxCollider2D& third = Add<BoxCollider2D>(holder);
    holder.SetActive(false);
    GameObjectUtility::DestroyObjectFully(&third);
    // Added while the holder is inactive, so its fixture comes from the activation in the next
    // line.
    BoxCollider2D& fourth = Add<BoxCollider2D>(holder);
    holder.SetActive(true);
    ASSERT_EQ(1u, fourth.GetFixtures().size());
    m_Scene->DestroyWorld();
    EXPECT_TRUE(fourth.GetFixtures().empty()) << "the world's fixtures are forgotten with it";
    // Gives the scene a world again before the fixture's TearDown runs.
    m_Scene->CreateWorld();
}

// Whether a rebuild took place is read from the fixture's address: the same pointer after a sync
// means the fixture was kept.
TEST_F(Collider2DTests, MovesBeyondTheToleranceRebuildSmallerOnesDoNot)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f), nullptr, Rigidbody2D::kKinematic);
    GameObject& child = MakeObject("Child", Vector3f(1.0f, 0.0f, 0.0f), &body.GetGameObject());
    BoxCollider2D& box = Add<BoxCollider2D>(child);
    // Drops the changes recorded by the set-up, so that the syncs below see only the moves made
    // here.
    m_Manager->ClearTransformChanges();
    const b2Fixture* before = box.GetFixtures()[0];

    // 5e-6 is about 42 float steps at 1, so the move does reach the transform and is not lost in
    // rounding.
    child.GetTransformPtr()->SetLocalPosition(Vector3f(1.0f + 5e-6f, 0.0f, 0.0f));
    m_Manager->SyncTransforms();
    EXPECT_EQ(before, box.GetFixtures()[0]) << "within 1e-5: kept";

    child.GetTransformPtr()->SetLocalPosition(Vector3f(1.5f, 0.0f, 0.0f));
    m_Manager->SyncTransforms();
    ASSERT_EQ(1u, box.GetFixtures().size());
    // Vertices are compared here and not addresses, since Box2D's allocator may hand a new fixture
    // the memory of the freed one. The centre at 1.5 gives 1 to 2.
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(*box.GetFixtures()[0]), { { 1, -0.5f }, { 2, -0.5f }, { 2, 0.5f }, { 1, 0.5f } }));

    // Moving the body with the collider keeps the body-relative pose: no rebuild.
    const b2Fixture* moved = box.GetFixtures()[0];
    TransformOf(body).SetPosition(Vector3f(7.0f, 0.0f, 0.0f));
    m_Manager->SyncTransforms();
    EXPECT_EQ(moved, box.GetFixtures()[0]);
    EXPECT_NEAR(7.0f, body.GetBody()->GetPosition().x, 1e-5f);

    // Re-parenting under no body hands the collider to the ground.
    child.GetTransformPtr()->SetParent(nullptr, Transform::kWorldPositionStays);
    // Detached from its parent, the child is now a root of its own and is listed as one.
    m_Roots.push_back(child.GetInstanceID());
    m_Manager->SyncTransforms();
    EXPECT_EQ(m_Scene->GetGroundBody(), box.GetBody());
}

// Sources are added from the weakest to the strongest, each with values of its own, so the
// friction read back tells which one won: none 0.4, the settings 0.7, the body 0.9, the collider
// 0.25.
TEST_F(Collider2DTests, TheMaterialChainAndItsMixing)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& child = MakeObject("Child", Vector3f(0.0f, 0.0f, 0.0f), &body.GetGameObject());
    BoxCollider2D& box = Add<BoxCollider2D>(child);
    EXPECT_FLOAT_EQ(0.4f, Only(box).GetFriction()) << "no material anywhere";
    EXPECT_FLOAT_EQ(0.0f, Only(box).GetRestitution());

    PhysicsMaterial2D& fallback = MakeMaterial(0.7f, 0.1f);
    m_Settings->m_DefaultMaterial = PPtr<PhysicsMaterial2D>(&fallback);
    // Assigning the settings' field tells no collider, so this one is asked to look its material
    // up again.
    box.UpdateMaterial();
    EXPECT_FLOAT_EQ(0.7f, Only(box).GetFriction()) << "the settings' default";

    PhysicsMaterial2D& bodies = MakeMaterial(0.9f, 0.3f);
    // No UpdateMaterial on the box this time: the body's setter has to reach the fixtures by
    // itself.
    body.SetMaterial(bodies.GetInstanceID());
    EXPECT_FLOAT_EQ(0.9f, Only(box).GetFriction()) << "the body's, applied to its colliders";
    EXPECT_FLOAT_EQ(0.3f, Only(box).GetRestitution());

    PhysicsMaterial2D& own = MakeMaterial(0.25f, 0.5f);
    box.SetMaterial(own.GetInstanceID());
    EXPECT_FLOAT_EQ(0.25f, Only(box).GetFriction()) << "the collider's own";
    EXPECT_FLOAT_EQ(0.5f, Only(box).GetRestitution());

    // A touching pair mixes them: friction sqrt(a b), restitution max(a, b).
    GameObject& floor = MakeObject("Floor", Vector3f(0.0f, -0.9f, 0.0f));
    BoxCollider2D& ground = Add<BoxCollider2D>(floor);
    ground.SetSize(Vector2f(10.0f, 1.0f));
    ground.SetMaterial(MakeMaterial(0.64f, 0.2f).GetInstanceID());
    Step();
    b2ContactEdge* edge = body.GetBody()->GetContactList();
    ASSERT_NE(nullptr, edge);
    // sqrt(0.25 * 0.64) = 0.4, and the greater restitution of 0.5 and 0.2 is 0.5.
    EXPECT_NEAR(std::sqrt(0.25f * 0.64f), edge->contact->GetFriction(), 1e-6f);
    EXPECT_NEAR(0.5f, edge->contact->GetRestitution(), 1e-6f);
    // No step in between: Box2D keeps the friction mixed when the contact was made, so the setter
    // must have the contact mix again. Now sqrt(0.04 * 0.64) = 0.16, and max(0, 0.2) = 0.2.
    box.SetMaterial(MakeMaterial(0.04f, 0.0f).GetInstanceID());
    EXPECT_NEAR(std::sqrt(0.04f * 0.64f), edge->contact->GetFriction(), 1e-6f) << "existing contacts mixed again";
    EXPECT_NEAR(0.2f, edge->contact->GetRestitution(), 1e-6f);

    // A destroyed material falls through to the body's.
    Object::DestroyObject(Object::IDToPointer(box.GetMaterialID()));
    box.UpdateMaterial();
    EXPECT_FLOAT_EQ(0.9f, Only(box).GetFriction());
    // Taken out of the settings before TearDown destroys the material it points to.
    m_Settings->m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
}

TEST_F(Collider2DTests, TriggersDensityAndFilterData)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D& box = Add<BoxCollider2D>(body.GetGameObject());
    // Far from 1, so that the density read below shows whether this value was used.
    box.SetDensity(5.0f);
    const b2Fixture* solid = &Only(box);
    EXPECT_FALSE(solid->IsSensor());
    EXPECT_FLOAT_EQ(1.0f, solid->GetDensity()) << "automatic mass is off: density 1";
    // These are Box2D's own defaults: category 1, every mask bit set, no group.
    EXPECT_EQ(0x0001, solid->GetFilterData().categoryBits);
    EXPECT_EQ(0xFFFF, solid->GetFilterData().maskBits);
    EXPECT_EQ(0, solid->GetFilterData().groupIndex);
    EXPECT_NEAR(1.0f, body.GetBody()->GetMass(), 1e-5f) << "the body keeps its mass of 1";

    box.SetIsTrigger(false);
    EXPECT_EQ(solid, &Only(box)) << "the same value rebuilds nothing";
    box.SetIsTrigger(true);
    EXPECT_TRUE(Only(box).IsSensor());

    // Fetched again, because the switch to a trigger replaced the fixture behind the earlier
    // pointer.
    const b2Fixture* trigger = &Only(box);
    box.SetOffset(Vector2f(5e-6f, 0.0f));
    EXPECT_EQ(trigger, &Only(box)) << "an offset within 1e-5";
    // Only the message is sent, the object's layer stays the same. What counts is that the handler
    // leaves the fixture in place.
    box.GetGameObject().SendMessageAny(EngineMessages::kOnLayersChangedMessage, nullptr);
    EXPECT_EQ(trigger, &Only(box)) << "a layer change re-filters, it does not rebuild";
}

TEST_F(Collider2DTests, MaterialsRoundTripAndAreRepaired)
{
    // Both values are sums of powers of two and exact as floats, so the read-back can be compared
    // without a tolerance.
    PhysicsMaterial2D& source = MakeMaterial(0.125f, 0.75f);
    source.SetName("Rubber");
    // The targets start with other values, so a reader that skipped a field would be noticed.
    PhysicsMaterial2D& streamed = MakeMaterial(0.0f, 0.0f);
    PhysicsMaterial2D& checked = MakeMaterial(0.0f, 0.0f);
    ReadBackBothWays(source, streamed, checked);
    for (PhysicsMaterial2D* read : { &streamed, &checked })
    {
        EXPECT_STREQ("Rubber", read->GetName());
        EXPECT_EQ(0.125f, read->GetFriction());
        EXPECT_EQ(0.75f, read->GetBounciness());
    }

    // One value below and one above its range: -1 is raised to 0 and 200000 is cut to 100000.
    PhysicsMaterial2D& material = MakeMaterial(-1.0f, 200000.0f);
    material.CheckConsistency();
    EXPECT_EQ(0.0f, material.GetFriction());
    EXPECT_EQ(100000.0f, material.GetBounciness());
    // NaN passes no ordinary range comparison, so it gets a check of its own.
    material.SetFriction(std::nanf(""));
    material.CheckConsistency();
    EXPECT_EQ(0.0f, material.GetFriction());
}

// Mended: the settings' velocity threshold never reached the library.
TEST_F(Collider2DTests, TheVelocityThresholdReachesEveryFixtureAndContact)
{
    GameObject& ground = MakeObject("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    Add<BoxCollider2D>(ground).SetSize(Vector2f(10.0f, 1.0f));
    // The box's bottom at 0.4 lies below the ground's top at 0.5, so the first step makes a
    // contact.
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.9f, 0.0f));
    Add<BoxCollider2D>(body.GetGameObject());
    Step();
    b2World& world = *m_Scene->GetWorld();
    // Without a contact the contact loop below would run zero times and prove nothing.
    ASSERT_NE(nullptr, world.GetContactList());

    // One value above and one below the 1 put back at the end, so the change is seen in both
    // directions.
    for (float threshold : { 3.0f, 0.25f })
    {
        // Setting the field alone changes no fixture; ApplyTuning carries it to those that exist
        // already.
        m_Settings->m_VelocityThreshold = threshold;
        m_Settings->ApplyTuning();
        for (b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext())
            for (b2Fixture* fixture = b->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
                EXPECT_EQ(threshold, fixture->GetRestitutionThreshold());
        for (b2Contact* contact = world.GetContactList(); contact != nullptr; contact = contact->GetNext())
            EXPECT_EQ(threshold, contact->GetRestitutionThreshold());
        // Placed at x = 20, well away from the touching pair.
        BoxCollider2D& made = Add<BoxCollider2D>(MakeObject("Later", Vector3f(20.0f, 0.0f, 0.0f)));
        EXPECT_EQ(threshold, Only(made).GetRestitutionThreshold()) << "a new fixture takes it";
    }
    // The threshold goes back to 1, so that the changed value does not stay in the tuning.
    m_Settings->m_VelocityThreshold = 1.0f;
    m_Settings->ApplyTuning();
}
