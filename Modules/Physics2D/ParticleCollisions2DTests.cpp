// Particles against the 2-D colliders of one scene: a box, a circle, a three-segment edge
// collider, a trigger box and a dynamic body's box. Groups of four particles are built here; the
// expected hits follow from the scene's geometry and the tuning's push-out rule, and for random
// steps from Box2D's own time of impact and world manifold computed here for the nearest
// collider.
#include "Modules/Physics2D/ParticleCollisions2D.h"

#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace ParticleCollisions2DTestsDetail
{
    // One particle's step: from (x0, y0) to (x1, y1) at z, radius r.
    struct Sweep
    {
        float x0, y0, x1, y1, r;
        float z = 0.5f;
    };

    // Groups of four from the steps, particle i at index i; spare lanes repeat the last step with
    // index count (the caller's limit).
    std::vector<ParticleSweepGroup> Groups(const std::vector<Sweep>& steps)
    {
        std::vector<ParticleSweepGroup> groups((steps.size() + 3) / 4);
        for (size_t i = 0; i < groups.size() * 4; ++i)
        {
            const Sweep& s = steps[std::min(i, steps.size() - 1)];
            ParticleSweepGroup& g = groups[i / 4];
            const size_t k = i % 4;
            g.index[k] = i < steps.size() ? int32_t(i) : int32_t(steps.size());
            g.startX[k] = s.x0;
            g.startY[k] = s.y0;
            g.startZ[k] = s.z;
            g.endX[k] = s.x1;
            g.endY[k] = s.y1;
            g.endZ[k] = s.z;
            g.radius[k] = s.r;
        }
        return groups;
    }

    const float kStepTimes[4] = {0.02f, 0.02f, 0.02f, 0.02f};

    class ParticleCollisions2DTests : public Physics2DSceneTestFixture
    {
    protected:
        void SetUp() override
        {
            Physics2DSceneTestFixture::SetUp();
            // The box: (-1, -1) to (1, 1).
            m_Box = &AddBox("Box", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
            // The circle: radius 1 about (6, 0) on a kinematic body, listed as that body's small
            // box collider (no circle collider class exists; the query reads the fixture's).
            m_CircleBody = &MakeBody("Circle", Vector3f(6.0f, 0.0f, 0.0f), nullptr, Rigidbody2D::kKinematic);
            m_CircleBox = &Add<BoxCollider2D>(m_CircleBody->GetGameObject());
            m_CircleBox->SetSize(Vector2f(0.1f, 0.1f));
            b2CircleShape circle;
            circle.m_radius = 1.0f;
            b2FixtureDef def;
            def.shape = &circle;
            def.userData.pointer = reinterpret_cast<uintptr_t>(m_CircleBox);
            m_Circle = m_CircleBody->GetBody()->CreateFixture(&def);
            // The edge collider: three segments along y = -4 from x = 10 to x = 13.
            GameObject& edgeObject = MakeObject("Edge", Vector3f(10.0f, -4.0f, 0.0f));
            m_Edge = &Add<EdgeCollider2D>(edgeObject);
            const Vector2f points[] = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(2.0f, 0.0f), Vector2f(3.0f, 0.0f)};
            EXPECT_TRUE(m_Edge->SetPoints(points, 4));
            m_Trigger = &AddBox("Trigger", Vector3f(-6.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
            m_Trigger->SetIsTrigger(true);
            m_DynamicBody = &MakeBody("Dynamic", Vector3f(0.0f, 6.0f, 0.0f), nullptr, Rigidbody2D::kDynamic);
            m_DynamicBox = &Add<BoxCollider2D>(m_DynamicBody->GetGameObject());
            m_DynamicBox->SetSize(Vector2f(2.0f, 2.0f));
        }

        void TearDown() override
        {
            m_CircleBody->GetBody()->DestroyFixture(m_Circle);
            Physics2DSceneTestFixture::TearDown();
        }

        BoxCollider2D& AddBox(const char* name, const Vector3f& at, const Vector2f& size)
        {
            BoxCollider2D& box = Add<BoxCollider2D>(MakeObject(name, at));
            box.SetSize(size);
            return box;
        }

        void Collide(const std::vector<Sweep>& steps, const ParticleCollisionParameters& parameters = ParticleCollisionParameters(), int32_t limit = -1)
        {
            const std::vector<ParticleSweepGroup> groups = Groups(steps);
            m_Collisions.clear();
            m_Forces.clear();
            ParticleCollisions2D::CollideParticles(m_Scene, kStepTimes, groups.data(), groups.size(), limit < 0 ? int32_t(steps.size()) : limit, parameters,
                                                   m_Collisions, m_Forces);
        }

        // The polygon skin Box2D gives boxes (the contact offset).
        float BoxSkin() const { return m_Box->GetFixtures()[0]->GetShape()->m_radius; }

        BoxCollider2D* m_Box = nullptr;
        Rigidbody2D* m_CircleBody = nullptr;
        BoxCollider2D* m_CircleBox = nullptr;
        b2Fixture* m_Circle = nullptr;
        EdgeCollider2D* m_Edge = nullptr;
        BoxCollider2D* m_Trigger = nullptr;
        Rigidbody2D* m_DynamicBody = nullptr;
        BoxCollider2D* m_DynamicBox = nullptr;
        dynamic_array<ParticleCollisionRecord> m_Collisions{kMemTempAlloc};
        dynamic_array<ParticleForceRecord> m_Forces{kMemTempAlloc};
    };

    void ExpectVector(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    }

    float PushedOut(float separation)
    {
        const Physics2DTuning& tuning = GetPhysics2DTuning();
        if (!(separation < 1.1920929e-6f))
            return 0.0f;
        return -std::max(std::min((separation + 0.005f) * tuning.baumgarteScale, 0.0f), -tuning.maxLinearCorrection);
    }

    // How deep a particle stopped by the time of impact stays after the push-out.
    float Inside()
    {
        const float depth = 3.0f * b2_linearSlop;
        return depth - PushedOut(-depth);
    }
}
using namespace ParticleCollisions2DTestsDetail;

TEST_F(ParticleCollisions2DTests, FirstHitsOfBoxCircleAndEdgeWithTheirRecords)
{
    Collide({
        {-3.0f, 0.0f, -0.5f, 0.0f, 0.25f},    // into the box's left side
        {6.0f, 3.0f, 6.0f, 0.5f, 0.1f},       // down onto the circle
        {11.5f, -2.0f, 11.5f, -6.0f, 0.2f},   // down through the edge's second segment
        {3.0f, 3.0f, 4.0f, 3.0f, 0.2f},       // nothing in the way
    });
    ASSERT_EQ(3u, m_Collisions.size());
    const ParticleCollisionRecord& box = m_Collisions[0];
    EXPECT_EQ(0, box.particleIndex);
    ExpectVector(Vector3f(-3.0f, 0.0f, 0.5f), box.start, 0.0f, "start");
    ExpectVector(Vector3f(1.0f, 0.0f, 0.0f), box.direction, 1e-6f, "direction");
    ExpectVector(Vector3f(-1.0f, 0.0f, 0.0f), box.normal, 1e-5f, "normal");
    // The time of impact stops the particle 3 linear slops deep (within a quarter slop), the
    // push-out moves it back by the separation rule.
    EXPECT_NEAR(-1.0f - BoxSkin() - 0.25f + Inside(), box.position.x, 0.3f * b2_linearSlop);
    EXPECT_EQ(0.5f, box.position.z);
    EXPECT_EQ(m_Box->GetInstanceID(), box.colliderInstanceID);
    EXPECT_EQ(m_Box->GetInstanceID(), box.bodyInstanceID) << "no body: the collider";

    const ParticleCollisionRecord& circle = m_Collisions[1];
    EXPECT_EQ(1, circle.particleIndex);
    ExpectVector(Vector3f(0.0f, 1.0f, 0.0f), circle.normal, 1e-5f, "the circle's normal points at the particle");
    EXPECT_NEAR(1.1f - Inside(), circle.position.y, 0.3f * b2_linearSlop);
    EXPECT_EQ(m_CircleBox->GetInstanceID(), circle.colliderInstanceID);
    EXPECT_EQ(m_CircleBody->GetInstanceID(), circle.bodyInstanceID);

    const ParticleCollisionRecord& edge = m_Collisions[2];
    EXPECT_EQ(2, edge.particleIndex);
    ExpectVector(Vector3f(0.0f, 1.0f, 0.0f), edge.normal, 1e-5f, "from the edge towards the particle");
    EXPECT_NEAR(-4.0f + BoxSkin() + 0.2f - Inside(), edge.position.y, 0.3f * b2_linearSlop);
    EXPECT_EQ(m_Edge->GetInstanceID(), edge.colliderInstanceID);
    EXPECT_TRUE(m_Forces.empty()) << "no force asked for";
}

TEST_F(ParticleCollisions2DTests, AParticleOverlappingAtItsStartIsPushedOutBySeparation)
{
    // Centre 0.1 inside the box's right side: separation -(0.1 + skin + radius) at t = 0.
    Collide({{0.9f, 0.0f, 0.95f, 0.0f, 0.2f}, {0.5f, 0.5f, 0.5f + 5e-6f, 0.5f, 0.2f}});
    ASSERT_EQ(2u, m_Collisions.size());
    const ParticleCollisionRecord& record = m_Collisions[0];
    ExpectVector(Vector3f(1.0f, 0.0f, 0.0f), record.normal, 1e-5f, "normal");
    const float separation = (0.9f - 1.0f) - BoxSkin() - 0.2f;
    ExpectVector(Vector3f(0.9f + PushedOut(separation), 0.0f, 0.5f), record.position, 1e-5f, "hit at t = 0, pushed out");
    // A step of at most 1e-5 has no direction.
    ExpectVector(Vector3f(0.0f, 0.0f, 0.0f), m_Collisions[1].direction, 0.0f, "direction");
}

TEST_F(ParticleCollisions2DTests, TheParametersAndTheCountLimitChooseWhatCanCollide)
{
    const Sweep intoBox = {-3.0f, 0.0f, -0.5f, 0.0f, 0.25f};
    const Sweep intoDynamic = {0.0f, 9.0f, 0.0f, 6.5f, 0.25f};
    ParticleCollisionParameters parameters;
    Collide({intoBox, intoDynamic}, parameters);
    ASSERT_EQ(2u, m_Collisions.size());
    EXPECT_EQ(m_DynamicBox->GetInstanceID(), m_Collisions[1].colliderInstanceID);
    EXPECT_EQ(m_DynamicBody->GetInstanceID(), m_Collisions[1].bodyInstanceID);

    parameters.collidesWithDynamic = false;
    Collide({intoBox, intoDynamic}, parameters);
    ASSERT_EQ(1u, m_Collisions.size()) << "the dynamic body's collider is in the mask but ignored";
    EXPECT_EQ(0, m_Collisions[0].particleIndex);

    parameters = ParticleCollisionParameters();
    parameters.maxCollisionShapes = 0;
    Collide({intoBox, intoDynamic}, parameters);
    EXPECT_TRUE(m_Collisions.empty());
    parameters.maxCollisionShapes = std::numeric_limits<int32_t>::max();
    Collide({intoBox, intoDynamic}, parameters);
    EXPECT_EQ(2u, m_Collisions.size()) << "a huge cap allocates no more than the world's proxies";

    // The box's layer left out of the mask.
    parameters.collidesWith = ~1;
    Collide({intoBox}, parameters);
    EXPECT_TRUE(m_Collisions.empty());

    // Entries at or past the limit are spares: lanes 2 and 3 aim at the box too.
    Collide({intoBox, intoDynamic, intoBox, intoBox}, ParticleCollisionParameters(), 2);
    ASSERT_EQ(2u, m_Collisions.size());
    EXPECT_EQ(0, m_Collisions[0].particleIndex);
    EXPECT_EQ(1, m_Collisions[1].particleIndex);

    // The trigger box is a sensor: passed through.
    Collide({{-9.0f, 0.0f, -3.0f, 0.0f, 0.25f}});
    EXPECT_TRUE(m_Collisions.empty());
}

TEST_F(ParticleCollisions2DTests, OfTwoCandidatesHitAtTheSameTimeTheLaterWins)
{
    // A second box exactly on the first: the same time of impact for both.
    BoxCollider2D& twin = AddBox("Twin", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
    // The candidates' order is the broad-phase query's.
    struct Order
    {
        const b2BroadPhase* broadPhase;
        std::vector<const Collider2D*> colliders;
        bool QueryCallback(int32 proxy)
        {
            b2Fixture* fixture = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxy))->fixture;
            colliders.push_back(reinterpret_cast<const Collider2D*>(fixture->GetUserData().pointer));
            return true;
        }
    } order{&m_Scene->GetWorld()->GetContactManager().m_broadPhase, {}};
    b2AABB box;
    box.lowerBound.Set(-3.0f - 0.25f - 1e-5f, -0.25f - 1e-5f);
    box.upperBound.Set(-0.5f + 0.25f + 1e-5f, 0.25f + 1e-5f);
    order.broadPhase->Query(&order, box);
    ASSERT_EQ(2u, order.colliders.size());
    Collide({{-3.0f, 0.0f, -0.5f, 0.0f, 0.25f}});
    ASSERT_EQ(1u, m_Collisions.size());
    EXPECT_EQ(order.colliders[1]->GetInstanceID(), m_Collisions[0].colliderInstanceID);
    EXPECT_TRUE(order.colliders[1] == &twin || order.colliders[1] == m_Box);
}

TEST_F(ParticleCollisions2DTests, ForcesGoOnlyToDynamicBodiesByTheirMultipliers)
{
    // Straight down and slanting at 45 degrees onto the dynamic box's top, at 50 units a second
    // (1 unit in 0.02 s) and 70.7; then onto the static box and the kinematic circle.
    const float radius = 0.25f;
    const Sweep down = {0.0f, 8.0f, 0.0f, 7.0f, radius};
    const Sweep slant = {-1.2f, 8.0f, -0.2f, 7.0f, radius};
    struct Row
    {
        const char* what;
        bool angle, speed, size;
    } rows[] = {
        {"none", false, false, false},   {"angle", true, false, false},  {"speed", false, true, false},
        {"size", false, false, true},    {"all", true, true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ParticleCollisionParameters parameters;
        parameters.colliderForce = 3.0f;
        parameters.multiplyColliderForceByCollisionAngle = row.angle;
        parameters.multiplyColliderForceByParticleSpeed = row.speed;
        parameters.multiplyColliderForceByParticleSize = row.size;
        Collide({down, slant, {-3.0f, 0.0f, -0.5f, 0.0f, radius}, {6.0f, 3.0f, 6.0f, 0.5f, radius}}, parameters);
        ASSERT_EQ(4u, m_Collisions.size());
        ASSERT_EQ(2u, m_Forces.size()) << "the static box and the kinematic circle get none";
        for (size_t i = 0; i < 2; ++i)
        {
            const Sweep& s = i == 0 ? down : slant;
            const ParticleCollisionRecord& hit = m_Collisions[i];
            const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
            const float speed = std::sqrt(dx * dx + dy * dy) / 0.02f;
            const Vector3f unit(dx / (speed * 0.02f), dy / (speed * 0.02f), 0.0f);
            float magnitude = 3.0f;
            if (row.angle)
                magnitude *= std::max(0.0f, -(unit.x * hit.normal.x + unit.y * hit.normal.y));
            if (row.speed)
                magnitude *= speed;
            if (row.size)
                magnitude *= 3.14159265f * radius * radius;
            const ParticleForceRecord& force = m_Forces[i];
            ExpectVector(unit * magnitude, force.force, 1e-3f * std::max(magnitude, 1.0f), "force");
            EXPECT_EQ(m_DynamicBody->GetInstanceID(), force.bodyInstanceID);
        }
    }
    // Head-on: the angle factor is 1; the slanting hit's is cos 45 degrees on the flat top.
    ParticleCollisionParameters parameters;
    parameters.colliderForce = 2.0f;
    Collide({down, slant}, parameters);
    ASSERT_EQ(2u, m_Forces.size());
    ExpectVector(Vector3f(0.0f, -2.0f, 0.0f), m_Forces[0].force, 1e-4f, "head-on");
    EXPECT_NEAR(2.0f * 0.70710678f, std::sqrt(Dot(m_Forces[1].force, m_Forces[1].force)), 1e-4f);
    // The point: the hit position (3 linear slops deep, not pushed out) less the normal times
    // the radius.
    EXPECT_NEAR(7.0f + BoxSkin() - 3.0f * b2_linearSlop, m_Forces[0].point.y, 0.3f * b2_linearSlop);

    // Applied at the point: the body's force and torque, the body awake.
    b2Body& body = *m_DynamicBody->GetBody();
    body.SetAwake(false);
    ParticleCollisions2D::ApplyParticleForces(m_Forces);
    EXPECT_TRUE(body.IsAwake());
    // The forces' x parts reach the body (gravity has none): 1 unit from the slanting hit, over
    // one step of the world.
    const float fx = m_Forces[0].force.x + m_Forces[1].force.x;
    EXPECT_NEAR(1.0f, fx, 1e-4f);
    Step();
    EXPECT_NEAR(m_Time->GetFixedDeltaTime() * fx / body.GetMass(), body.GetLinearVelocity().x, 1e-5f);
    EXPECT_NE(0.0f, body.GetAngularVelocity()) << "the slanting hit's point lies off the centre";
    // A body destroyed before the forces apply is skipped.
    dynamic_array<ParticleForceRecord> stale(kMemTempAlloc);
    stale.push_back(ParticleForceRecord{Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 999999});
    stale.push_back(ParticleForceRecord{Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), m_Box->GetInstanceID()});
    ParticleCollisions2D::ApplyParticleForces(stale);
}

TEST_F(ParticleCollisions2DTests, TriggerTestsFlagStartsInsideAndCrossingsOfEverySegment)
{
    std::vector<ParticleTriggerGroup> groups(2);
    const Sweep steps[8] = {
        {-6.5f, 0.0f, -6.4f, 0.1f, 0.1f},   // inside the trigger box: never, it is a trigger
        {0.0f, 0.0f, 0.1f, 0.0f, 0.1f},     // starts inside the box
        {-3.0f, 0.5f, 3.0f, 0.5f, 0.1f},    // crosses the box
        {10.5f, -3.0f, 10.5f, -5.0f, 0.1f}, // crosses the edge's first segment
        {12.5f, -3.0f, 12.5f, -5.0f, 0.1f}, // crosses its third segment
        {12.5f, -3.0f, 12.5f, -3.5f, 0.1f}, // stops short of it
        {3.0f, 3.0f, 4.0f, 3.0f, 0.1f},     // nothing
        {5.0f, -3.0f, 7.0f, -3.0f, 0.1f},   // nothing
    };
    for (int i = 0; i < 8; ++i)
    {
        ParticleSweepGroup& g = groups[size_t(i / 4)].sweep;
        const int k = i % 4;
        g.index[k] = i;
        g.startX[k] = steps[i].x0;
        g.startY[k] = steps[i].y0;
        g.endX[k] = steps[i].x1;
        g.endY[k] = steps[i].y1;
        g.startZ[k] = g.endZ[k] = 0.0f;
        g.radius[k] = steps[i].r;
        groups[size_t(i / 4)].inside[k] = 0;
    }
    Collider2D* const colliders[] = {m_Trigger, nullptr, m_Box, m_Edge};
    ParticleCollisions2D::TestParticleTriggers(groups.data(), groups.size(), colliders, 4);
    const int expected[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], groups[size_t(i / 4)].inside[i % 4]) << "particle " << i;
    // Flags stay set.
    groups[1].inside[3] = 1;
    ParticleCollisions2D::TestParticleTriggers(groups.data(), groups.size(), colliders, 4);
    EXPECT_EQ(1, groups[1].inside[3]);
}

// Outside data must not reach Box2D's assertions: NaN and infinite positions, zero and huge
// radii, and huge caps are left out or bounded, with a warning for the particles left out.
TEST_F(ParticleCollisions2DTests, BrokenParticlesAreLeftOutWithAWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    TestLogCapture log;
    Collide({
        {nan, 0.0f, -0.5f, 0.0f, 0.25f},
        {-3.0f, 0.0f, inf, 0.0f, 0.25f},
        {-3.0f, 0.0f, -0.5f, 0.0f, nan},
        {-3.0f, 0.0f, -0.5f, 0.0f, 1e30f},
        {-3.0f, 0.0f, -0.5f, 0.0f, 0.0f},    // not above 1e-4: no test, no warning
        {-3.0f, 0.0f, -0.5f, 0.0f, 1e6f},    // huge but in range: overlapping everything at t = 0
        {-3e20f, 0.0f, -0.5f, 0.0f, 0.25f},
    });
    EXPECT_EQ(1u, m_Collisions.size());
    EXPECT_EQ(5, m_Collisions.empty() ? -1 : m_Collisions[0].particleIndex);
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ("5 particles with positions or radii that are not finite or beyond 1e15 are left out of the 2-D collision tests", log.Messages()[0]);

    std::vector<ParticleTriggerGroup> groups(1);
    for (int k = 0; k < 4; ++k)
    {
        ParticleSweepGroup& g = groups[0].sweep;
        g.index[k] = k;
        g.startX[k] = k == 0 ? nan : 0.0f;
        g.startY[k] = k == 1 ? inf : 0.0f;
        g.endX[k] = k == 2 ? -inf : 0.5f;
        g.endY[k] = 0.0f;
        g.startZ[k] = g.endZ[k] = 0.0f;
        g.radius[k] = 0.1f;
        groups[0].inside[k] = 0;
    }
    Collider2D* const colliders[] = {m_Box, m_Edge};
    ParticleCollisions2D::TestParticleTriggers(groups.data(), 1, colliders, 2);
    EXPECT_EQ(0, groups[0].inside[0]);
    EXPECT_EQ(0, groups[0].inside[1]);
    EXPECT_EQ(0, groups[0].inside[2]);
    EXPECT_EQ(1, groups[0].inside[3]);
    ASSERT_EQ(2u, log.Messages().size());
    EXPECT_EQ("3 particles with positions or radii that are not finite or beyond 1e15 are left out of the 2-D collision tests", log.Messages()[1]);

    // Non-finite forces never reach a body.
    dynamic_array<ParticleForceRecord> forces(kMemTempAlloc);
    forces.push_back(ParticleForceRecord{Vector3f(nan, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), m_DynamicBody->GetInstanceID()});
    ParticleCollisions2D::ApplyParticleForces(forces);
    EXPECT_TRUE(std::isfinite(m_DynamicBody->GetBody()->GetLinearVelocity().x));
}

TEST_F(ParticleCollisions2DTests, NoSceneOrAnEmptyOneGivesNothing)
{
    const std::vector<ParticleSweepGroup> groups = Groups({{-3.0f, 0.0f, -0.5f, 0.0f, 0.25f}});
    ParticleCollisions2D::CollideParticles(nullptr, kStepTimes, groups.data(), 1, 1, ParticleCollisionParameters(), m_Collisions, m_Forces);
    EXPECT_TRUE(m_Collisions.empty());
    const int32_t handle = m_Manager->CreatePhysicsScene();
    ParticleCollisions2D::CollideParticles(m_Manager->GetPhysicsScene(handle), kStepTimes, groups.data(), 1, 1, ParticleCollisionParameters(), m_Collisions,
                                           m_Forces);
    EXPECT_TRUE(m_Collisions.empty());
    // Through the interface, by handle: the default scene's box.
    m_Manager->CollideParticles(m_Manager->GetDefaultPhysicsScene(), kStepTimes, groups.data(), 1, 1, ParticleCollisionParameters(), m_Collisions, m_Forces);
    EXPECT_EQ(1u, m_Collisions.size());
    m_Manager->CollideParticles(12345, kStepTimes, groups.data(), 1, 1, ParticleCollisionParameters(), m_Collisions, m_Forces);
    EXPECT_EQ(1u, m_Collisions.size());
    m_Manager->DestroyPhysicsScene(handle);
}

// For random steps, the record equals what Box2D gives when called directly: the time of impact
// against every fixture child, the nearest whose contact at that time has a point, its world
// manifold at the hit and the push-out.
TEST_F(ParticleCollisions2DTests, RandomStepsMatchBox2DCalledDirectly)
{
    std::mt19937 random(20261231);
    std::uniform_real_distribution<float> x(-3.0f, 15.0f), y(-7.0f, 9.0f), move(-3.0f, 3.0f), radius(0.05f, 0.4f);
    std::vector<const b2Fixture*> fixtures;
    for (const b2Body* body = m_Scene->GetWorld()->GetBodyList(); body != nullptr; body = body->GetNext())
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            if (!f->IsSensor())
                fixtures.push_back(f);
    int hits = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const float x0 = x(random), y0 = y(random);
        const Sweep step = {x0, y0, x0 + move(random), y0 + move(random), radius(random)};
        Collide({step});
        SCOPED_TRACE(testing::Message() << "step " << i << " from (" << step.x0 << ", " << step.y0 << ") to (" << step.x1 << ", " << step.y1
                                        << ") radius " << step.r);
        b2CircleShape circle;
        circle.m_radius = step.r;
        struct Reference
        {
            float t = 2.0f;
            const b2Fixture* fixture = nullptr;
            b2Vec2 at, normal;
            float separation = 0.0f;
        } best;
        bool tie = false;
        for (const b2Fixture* f : fixtures)
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child)
            {
                b2TOIInput input;
                input.proxyA.Set(&circle, 0);
                input.proxyB.Set(f->GetShape(), child);
                input.sweepA.localCenter.SetZero();
                input.sweepA.c0.Set(step.x0, step.y0);
                input.sweepA.c.Set(step.x1, step.y1);
                input.sweepA.a0 = input.sweepA.a = input.sweepA.alpha0 = 0.0f;
                const b2Body& body = *f->GetBody();
                input.sweepB.localCenter = body.GetLocalCenter();
                input.sweepB.c0 = input.sweepB.c = body.GetWorldCenter();
                input.sweepB.a0 = input.sweepB.a = body.GetAngle();
                input.sweepB.alpha0 = 0.0f;
                input.tMax = 1.0f;
                b2TOIOutput output;
                b2TimeOfImpact(&output, &input);
                if (output.state != b2TOIOutput::e_overlapped && output.state != b2TOIOutput::e_touching)
                    continue;
                const float t = output.t;
                const b2Vec2 at((1.0f - t) * step.x0 + t * step.x1, (1.0f - t) * step.y0 + t * step.y1);
                const b2Transform xfP(at, b2Rot(0.0f));
                const b2Transform& xfB = body.GetTransform();
                b2Manifold manifold;
                b2WorldManifold world;
                b2Vec2 normal;
                const b2Shape* shape = f->GetShape();
                if (shape->GetType() == b2Shape::e_circle)
                {
                    b2CollideCircles(&manifold, &circle, xfP, static_cast<const b2CircleShape*>(shape), xfB);
                    world.Initialize(&manifold, xfP, circle.m_radius, xfB, shape->m_radius);
                    normal = -world.normal;
                }
                else if (shape->GetType() == b2Shape::e_polygon)
                {
                    b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), xfB, &circle, xfP);
                    world.Initialize(&manifold, xfB, shape->m_radius, xfP, circle.m_radius);
                    normal = world.normal;
                }
                else
                {
                    b2EdgeShape edge;
                    static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
                    b2CollideEdgeAndCircle(&manifold, &edge, xfB, &circle, xfP);
                    world.Initialize(&manifold, xfB, edge.m_radius, xfP, circle.m_radius);
                    normal = world.normal;
                }
                if (manifold.pointCount == 0)
                    continue;
                if (std::fabs(t - best.t) < 1e-4f)
                    tie = true;
                if (t < best.t)
                {
                    tie = best.t - t < 1e-4f;
                    best = Reference{t, f, at, normal, world.separations[0]};
                }
            }
        if (best.fixture == nullptr)
        {
            EXPECT_TRUE(m_Collisions.empty());
            continue;
        }
        ASSERT_EQ(1u, m_Collisions.size());
        ++hits;
        // Nearly equal times: either may win, as the query's order and the shrinking limit decide.
        if (tie)
            continue;
        const ParticleCollisionRecord& record = m_Collisions[0];
        EXPECT_EQ(reinterpret_cast<const Collider2D*>(const_cast<b2Fixture*>(best.fixture)->GetUserData().pointer)->GetInstanceID(),
                  record.colliderInstanceID);
        ExpectVector(Vector3f(best.normal.x, best.normal.y, 0.0f), record.normal, 1e-4f, "normal");
        const float push = PushedOut(best.separation);
        ExpectVector(Vector3f(best.at.x + best.normal.x * push, best.at.y + best.normal.y * push, step.z), record.position, 1e-4f, "position");
    }
    EXPECT_GT(hits, 100) << "the steps reach the colliders often enough to mean something";
}
