// Scenes simulated through the engine and through a Box2D world called directly with the same
// bodies, fixtures, joints and mass data: positions, angles, velocities and awake flags must be
// bit-equal at every step, so whatever the engine layer adds to a step shows as a failing step.
// The direct side writes out the Box2D calls a user of the library would make; where the engine
// rebuilds fixtures (a body-type change) the direct side rebuilds them too.
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DAngles.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr float kStep = 0.02f;

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// The Box2D world of the comparison: the static ground at the origin first, as every scene has.
class DirectWorld
{
public:
    DirectWorld() : m_World(b2Vec2(0.0f, -9.81f))
    {
        b2BodyDef ground;
        ground.type = b2_staticBody;
        ground.awake = false;
        m_Ground = m_World.CreateBody(&ground);
    }

    b2World& World() { return m_World; }
    b2Body* Ground() const { return m_Ground; }

    // The rigid body's defaults: angular damping 0.05, sleep allowed, awake.
    b2Body* AddBody(b2BodyType type, const b2Vec2& position, float angle = 0.0f, bool allowSleep = true, bool awake = true)
    {
        b2BodyDef def;
        def.type = type;
        def.position = position;
        def.angle = angle;
        def.linearDamping = 0.0f;
        def.angularDamping = 0.05f;
        def.allowSleep = allowSleep || type == b2_staticBody;
        def.awake = awake && type != b2_staticBody;
        return m_World.CreateBody(&def);
    }

    // A box from low to high in the body's frame, with the collider's skin and default material.
    b2Fixture* AddBox(b2Body* body, const b2Vec2& low, const b2Vec2& high)
    {
        b2PolygonShape shape;
        const b2Vec2 corners[4] = { low, b2Vec2(high.x, low.y), high, b2Vec2(low.x, high.y) };
        shape.Set(corners, 4);
        shape.m_radius = GetPhysics2DTuning().contactOffset;
        return AddPolygon(body, shape);
    }

    b2Fixture* AddPolygon(b2Body* body, const b2PolygonShape& shape)
    {
        b2FixtureDef def;
        def.shape = &shape;
        def.friction = 0.4f;
        def.restitution = 0.0f;
        def.density = 1.0f;
        b2Fixture* fixture = body->CreateFixture(&def);
        SetMass(body, 1.0f);
        return fixture;
    }

    // The rigid body's mass reset written out: the body weighs mass, the fixtures' inertia about
    // their centre is scaled by mass over their own total mass.
    static void SetMass(b2Body* body, float mass)
    {
        if (body->GetType() != b2_dynamicBody)
            return;
        float total = 0.0f, inertia = 0.0f;
        b2Vec2 centre(0.0f, 0.0f);
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            if (fixture->GetDensity() == 0.0f || fixture->IsSensor())
                continue;
            b2MassData data;
            fixture->GetMassData(&data);
            total += data.mass;
            centre += data.mass * data.center;
            inertia += data.I;
        }
        if (total > 0.0f)
            centre *= 1.0f / total;
        else
            total = 1.0f;
        b2MassData data;
        data.mass = mass;
        data.center = centre;
        data.I = 0.0f;
        if (!body->IsFixedRotation())
            data.I = (inertia > 0.0f ? (mass / total) * std::max(inertia - total * b2Dot(centre, centre), 1.1920929e-7f) : 1.0f) + mass * b2Dot(centre, centre);
        body->SetMassData(&data);
    }

    static void Wake(b2Body* body)
    {
        if (body->GetType() != b2_staticBody)
            body->SetAwake(true);
    }

    static void WakeTouching(b2Body* body)
    {
        for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
            if (edge->contact->IsEnabled())
            {
                Wake(edge->contact->GetFixtureA()->GetBody());
                Wake(edge->contact->GetFixtureB()->GetBody());
            }
    }

    // What a body-type change does to the library: the body's fixture made again (its contact
    // pairs restart), the type set, the fixtures refiltered and the body woken.
    static b2Fixture* ChangeType(b2Body* body, b2Fixture* fixture, b2BodyType type)
    {
        WakeTouching(body);
        b2FixtureDef def;
        def.shape = fixture->GetShape();
        def.friction = fixture->GetFriction();
        def.restitution = fixture->GetRestitution();
        def.density = fixture->GetDensity();
        b2PolygonShape shape = *static_cast<b2PolygonShape*>(fixture->GetShape());
        def.shape = &shape;
        body->DestroyFixture(fixture);
        SetMass(body, 1.0f);
        fixture = body->CreateFixture(&def);
        SetMass(body, 1.0f);
        Wake(body);
        body->SetType(type);
        SetMass(body, 1.0f);
        fixture->Refilter();
        Wake(body);
        for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
        {
            edge->contact->ResetFriction();
            edge->contact->ResetRestitution();
        }
        if (type == b2_staticBody)
            WakeTouching(body);
        Wake(body);
        return fixture;
    }

private:
    b2World m_World;
    b2Body* m_Ground;
};

class Rigidbody2DBox2DEqualityTests : public Physics2DSceneTestFixture
{
protected:
    // The engine's world starts fresh as the direct one does: a world that held bodies before
    // hands out other proxy ids, and with them another order of contact pairs.
    void SetUp() override
    {
        Physics2DSceneTestFixture::SetUp();
        ASSERT_TRUE(m_Scene->IsEmpty());
        m_Manager->ResetEmptyScenes();
    }

    struct Pair
    {
        Rigidbody2D* engine;
        b2Body* direct;
    };

    // A root game object made inactive, so its components are set up before any body or fixture
    // exists; Activate makes them in one go.
    GameObject& Inactive(const char* name, const Vector3f& position, float angle = 0.0f)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        Transform& transform = *static_cast<Transform*>(GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic()));
        transform.SetPosition(position);
        transform.SetRotation(ZRotation(angle));
        m_Roots.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // The ground of every scene: a static collider 20 wide with its top at y = 0.
    void Ground()
    {
        GameObject& ground = Inactive("Ground", Vector3f(0.0f, 0.0f, 0.0f));
        BoxCollider2D& box = Add<BoxCollider2D>(ground);
        box.SetSize(Vector2f(20.0f, 1.0f));
        box.SetOffset(Vector2f(0.0f, -0.5f));
        ground.Activate();
        m_Direct.AddBox(m_Direct.Ground(), b2Vec2(-10.0f, -1.0f), b2Vec2(10.0f, 0.0f));
        ExpectSameShape(m_Scene->GetGroundBody(), m_Direct.Ground());
    }

    // A unit box with a rigid body, configured before it is activated.
    Rigidbody2D& Box(const Vector3f& position, const std::function<void(Rigidbody2D&)>& configure = {}, float angle = 0.0f)
    {
        GameObject& holder = Inactive("Box", position, angle);
        Rigidbody2D& body = Add<Rigidbody2D>(holder);
        BoxCollider2D& box = Add<BoxCollider2D>(holder);
        box.SetSize(Vector2f(1.0f, 1.0f));
        if (configure)
            configure(body);
        holder.Activate();
        return body;
    }

    void ExpectSameShape(b2Body* engine, b2Body* direct)
    {
        ASSERT_NE(nullptr, engine->GetFixtureList());
        const b2PolygonShape& a = *static_cast<b2PolygonShape*>(engine->GetFixtureList()->GetShape());
        const b2PolygonShape& b = *static_cast<b2PolygonShape*>(direct->GetFixtureList()->GetShape());
        ASSERT_EQ(b.m_count, a.m_count);
        EXPECT_EQ(0, std::memcmp(a.m_vertices, b.m_vertices, sizeof(b2Vec2) * size_t(a.m_count))) << "the engine's polygon is the one the direct world uses";
        EXPECT_TRUE(SameBits(a.m_radius, b.m_radius));
        EXPECT_TRUE(SameBits(engine->GetFixtureList()->GetFriction(), direct->GetFixtureList()->GetFriction()));
    }

    static std::string Difference(const b2Body& a, const b2Body& b)
    {
        std::ostringstream out;
        out.precision(9);
        const auto field = [&](const char* name, float x, float y) {
            if (!SameBits(x, y))
                out << name << " engine " << x << " direct " << y << "; ";
        };
        field("x", a.GetPosition().x, b.GetPosition().x);
        field("y", a.GetPosition().y, b.GetPosition().y);
        field("angle", a.GetAngle(), b.GetAngle());
        field("vx", a.GetLinearVelocity().x, b.GetLinearVelocity().x);
        field("vy", a.GetLinearVelocity().y, b.GetLinearVelocity().y);
        field("w", a.GetAngularVelocity(), b.GetAngularVelocity());
        field("mass", a.GetMass(), b.GetMass());
        field("inertia", a.GetInertia(), b.GetInertia());
        if (a.IsAwake() != b.IsAwake())
            out << "awake engine " << a.IsAwake() << " direct " << b.IsAwake();
        return out.str();
    }

    // Steps both worlds; before each step, act(step) changes both the same way.
    void Run(int steps, const std::vector<Pair>& pairs, const std::function<void(int)>& act = {})
    {
        for (const Pair& pair : pairs)
            ASSERT_EQ("", Difference(*pair.engine->GetBody(), *pair.direct)) << "before the first step";
        for (int step = 0; step < steps; ++step)
        {
            if (act)
                act(step);
            Step();
            m_Direct.World().Step(kStep, 8, 3);
            if (act)
                act(-1 - step);
            for (size_t i = 0; i < pairs.size(); ++i)
                ASSERT_EQ("", Difference(*pairs[i].engine->GetBody(), *pairs[i].direct)) << "body " << i << " after step " << step + 1;
        }
    }

    Pair DynamicPair(Rigidbody2D& engine, b2Body* direct)
    {
        m_Direct.AddBox(direct, b2Vec2(-0.5f, -0.5f), b2Vec2(0.5f, 0.5f));
        ExpectSameShape(engine.GetBody(), direct);
        return Pair { &engine, direct };
    }

    DirectWorld m_Direct;
};
} // namespace

TEST_F(Rigidbody2DBox2DEqualityTests, TwentyStackedBoxesSettleAsInBox2D)
{
    ASSERT_EQ(0.02f, m_Time->GetFixedDeltaTime());
    Ground();
    std::vector<Pair> pairs;
    for (int i = 0; i < 20; ++i)
    {
        const float y = 0.5f + float(i);
        pairs.push_back(DynamicPair(Box(Vector3f(0.0f, y, 0.0f)), m_Direct.AddBody(b2_dynamicBody, b2Vec2(0.0f, y))));
    }
    Run(300, pairs);
    EXPECT_GT(pairs.back().engine->GetBody()->GetPosition().y, 15.0f) << "the stack stands";
}

TEST_F(Rigidbody2DBox2DEqualityTests, ABoxFrozenInXOnASlopeMovesAsWithAWheelJoint)
{
    Ground();
    GameObject& slopeHolder = Inactive("Slope", Vector3f(0.0f, 1.0f, 0.0f), -0.3f);
    Rigidbody2D& slope = Add<Rigidbody2D>(slopeHolder);
    slope.SetBodyType(Rigidbody2D::kStatic);
    Add<BoxCollider2D>(slopeHolder).SetSize(Vector2f(8.0f, 0.5f));
    slopeHolder.Activate();
    ASSERT_NEAR(-0.3f, slope.GetBody()->GetAngle(), 1e-6f);
    // The slope's corners come through the rotated transform, so their last bits are the
    // engine's: the direct world takes the same polygon.
    b2Body* directSlope = m_Direct.AddBody(b2_staticBody, b2Vec2(0.0f, 1.0f), slope.GetBody()->GetAngle());
    const b2PolygonShape& slopeShape = *static_cast<b2PolygonShape*>(slope.GetBody()->GetFixtureList()->GetShape());
    EXPECT_NEAR(4.0f, std::fabs(slopeShape.m_vertices[0].x), 1e-5f);
    m_Direct.AddPolygon(directSlope, slopeShape);

    Rigidbody2D& box = Box(Vector3f(1.0f, 4.0f, 0.0f), [](Rigidbody2D& body) { body.SetConstraints(Rigidbody2D::kFreezePositionX); });
    b2Body* direct = m_Direct.AddBody(b2_dynamicBody, b2Vec2(1.0f, 4.0f));
    Pair pair = DynamicPair(box, direct);
    b2WheelJointDef joint;
    joint.Initialize(m_Direct.Ground(), direct, direct->GetWorldCenter(), b2Vec2(0.0f, 1.0f));
    joint.collideConnected = true;
    joint.enableMotor = false;
    joint.stiffness = 0.0f;
    joint.damping = 0.0f;
    m_Direct.World().CreateJoint(&joint);
    ASSERT_NE(nullptr, box.GetConstraintJointX());

    Run(200, { pair });
    EXPECT_EQ(1.0f, box.GetBody()->GetPosition().x) << "only vertical motion";
    EXPECT_LT(box.GetBody()->GetPosition().y, 3.0f) << "it came down onto the slope";
}

TEST_F(Rigidbody2DBox2DEqualityTests, AKinematicBodyMovedThroughBoxesPushesThemAsInBox2D)
{
    Ground();
    Rigidbody2D& pusher = Box(Vector3f(-6.0f, 0.5f, 0.0f), [](Rigidbody2D& body) { body.SetBodyType(Rigidbody2D::kKinematic); });
    b2Body* directPusher = m_Direct.AddBody(b2_kinematicBody, b2Vec2(-6.0f, 0.5f));
    std::vector<Pair> pairs = { DynamicPair(pusher, directPusher) };
    for (float x : { -1.5f, 0.0f, 1.5f })
        pairs.push_back(DynamicPair(Box(Vector3f(x, 0.5f, 0.0f)), m_Direct.AddBody(b2_dynamicBody, b2Vec2(x, 0.5f))));

    b2Vec2 saved(0.0f, 0.0f);
    Run(120, pairs, [&](int step) {
        if (step < 0)
        {
            // After the step the saved velocity and the drag come back.
            directPusher->SetLinearVelocity(saved);
            directPusher->SetLinearDamping(0.0f);
            return;
        }
        const Vector2f target(-6.0f + 0.1f * float(step + 1), 0.5f);
        pusher.MovePosition(target);
        saved = directPusher->GetLinearVelocity();
        const b2Vec2 distance = b2Vec2(target.x, target.y) - directPusher->GetPosition();
        directPusher->SetLinearVelocity(b2Vec2(distance.x / kStep, distance.y / kStep));
        directPusher->SetLinearDamping(0.0f);
    });
    EXPECT_GT(pairs.back().engine->GetBody()->GetPosition().x, 4.0f) << "the boxes were pushed along";
}

TEST_F(Rigidbody2DBox2DEqualityTests, ABodyTurnedStaticAndBackMovesAsInBox2D)
{
    Ground();
    Rigidbody2D& body = Box(Vector3f(0.0f, 6.0f, 0.0f));
    b2Body* direct = m_Direct.AddBody(b2_dynamicBody, b2Vec2(0.0f, 6.0f));
    Pair pair = DynamicPair(body, direct);
    Rigidbody2D& other = Box(Vector3f(0.3f, 8.0f, 0.0f));
    Pair falling = DynamicPair(other, m_Direct.AddBody(b2_dynamicBody, b2Vec2(0.3f, 8.0f)));
    Run(120, { pair, falling }, [&](int step) {
        if (step == 30 || step == 60)
        {
            const bool toStatic = step == 30;
            body.SetBodyType(toStatic ? Rigidbody2D::kStatic : Rigidbody2D::kDynamic);
            DirectWorld::ChangeType(direct, direct->GetFixtureList(), toStatic ? b2_staticBody : b2_dynamicBody);
            EXPECT_EQ(toStatic ? b2_staticBody : b2_dynamicBody, body.GetBody()->GetType());
        }
    });
    EXPECT_LT(body.GetBody()->GetPosition().y, 1.0f) << "it fell again after turning dynamic";
}

TEST_F(Rigidbody2DBox2DEqualityTests, SleepingAndWokenBodiesMatchBox2D)
{
    Ground();
    Rigidbody2D& resting = Box(Vector3f(-3.0f, 0.5f, 0.0f));
    Pair restingPair = DynamicPair(resting, m_Direct.AddBody(b2_dynamicBody, b2Vec2(-3.0f, 0.5f)));
    Rigidbody2D& restless = Box(Vector3f(0.0f, 0.5f, 0.0f), [](Rigidbody2D& r) { r.SetSleepMode(Rigidbody2D::kNeverSleep); });
    Pair restlessPair = DynamicPair(restless, m_Direct.AddBody(b2_dynamicBody, b2Vec2(0.0f, 0.5f), 0.0f, false));
    Rigidbody2D& floating = Box(Vector3f(3.0f, 3.0f, 0.0f), [](Rigidbody2D& r) { r.SetSleepMode(Rigidbody2D::kStartAsleep); });
    Pair floatingPair = DynamicPair(floating, m_Direct.AddBody(b2_dynamicBody, b2Vec2(3.0f, 3.0f), 0.0f, true, false));
    EXPECT_TRUE(floating.IsSleeping());

    Run(300, { restingPair, restlessPair, floatingPair }, [&](int step) {
        if (step == 150)
        {
            EXPECT_TRUE(resting.IsSleeping()) << "at rest long enough to sleep";
            EXPECT_FALSE(restless.IsSleeping());
            EXPECT_EQ(3.0f, floating.GetBody()->GetPosition().y) << "asleep in the air";
            resting.SetSleeping(false);
            restingPair.direct->SetAwake(true);
        }
        if (step == 200)
        {
            floating.SetVelocity(Vector2f(0.0f, -1.0f));
            floatingPair.direct->SetLinearVelocity(b2Vec2(0.0f, -1.0f));
        }
    });
    EXPECT_LT(floating.GetBody()->GetPosition().y, 1.0f) << "woken, it fell";
}

// Box2D's own rules that the engine keeps: a kinematic body makes no contact with a static one,
// and no body moves further than the compiled 2.0 per step.
TEST_F(Rigidbody2DBox2DEqualityTests, PinnedLibraryRulesStayInForce)
{
    Ground();
    Rigidbody2D& kinematic = Box(Vector3f(0.0f, 0.25f, 0.0f), [](Rigidbody2D& r) { r.SetBodyType(Rigidbody2D::kKinematic); });
    Step();
    Step();
    EXPECT_EQ(nullptr, kinematic.GetBody()->GetContactList()) << "kinematic against static: no contact";

    m_Settings->m_Gravity = Vector2f(0.0f, 0.0f);
    m_Manager->SetGravity(Vector2f(0.0f, 0.0f));
    Rigidbody2D& fast = Box(Vector3f(0.0f, 50.0f, 0.0f));
    fast.SetVelocity(Vector2f(200.0f, 0.0f));
    Step();
    EXPECT_FLOAT_EQ(2.0f, fast.GetBody()->GetPosition().x) << "200 per second for 0.02 s would be 4";
}
