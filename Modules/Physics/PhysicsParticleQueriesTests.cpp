// The particle queries of the raycast interface on packets built here: hits and their records
// (an overlap at the start pushed out, a start exactly touching no hit), triggers passed over,
// the candidate capacity, force records by body and multiplier, the forces applied, and the
// trigger test's result words; queries from several threads at once; thin particles against
// Bullet's own ray casts.
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsTestFixture.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Transform/Transform.h"

#include <LinearMath/btAabbUtil2.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Lane 0 moves from start to end; lanes 1 - 3 are spares (index 3 at the limit).
ParticleSweepGroup Packet(const Vector3f& start, const Vector3f& end, float radius)
{
    ParticleSweepGroup g = {};
    for (int k = 0; k < 4; ++k)
    {
        g.index[k] = k == 0 ? 0 : 3;
        g.radius[k] = radius;
    }
    g.startX[0] = start.x, g.startY[0] = start.y, g.startZ[0] = start.z;
    g.endX[0] = end.x, g.endY[0] = end.y, g.endZ[0] = end.z;
    return g;
}

void ExpectClose(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class PhysicsParticleQueriesTests : public PhysicsTestFixture
{
protected:
    // A 2 x 2 x 2 box at the position.
    BoxCollider& Box(const char* name, const Vector3f& position)
    {
        BoxCollider& box = Add<BoxCollider>(MakeObject(name, position));
        box.SetSize(Vector3f(2.0f, 2.0f, 2.0f));
        return box;
    }
    void Collide(const ParticleSweepGroup& packet, const ParticleCollisionParameters& parameters = ParticleCollisionParameters(), float time = 0.5f)
    {
        const float times[4] = {time, time, time, time};
        collisions.clear();
        forces.clear();
        GetIRaycast()->ParticleWorldCollision(PhysicsManager::GetDefaultPhysicsSceneHandle(), times, &packet, 1, 3, parameters, collisions, forces);
    }

    dynamic_array<ParticleCollisionRecord> collisions{kMemTempAlloc};
    dynamic_array<ParticleForceRecord> forces{kMemTempAlloc};
};

TEST_F(PhysicsParticleQueriesTests, ParticlesHitTheNearestColliderAndReportWhereTheyStop)
{
    BoxCollider& near = Box("Near", Vector3f(0.0f, 0.0f, 0.0f));
    Box("Far", Vector3f(3.0f, 0.0f, 0.0f));
    // Radius 0.5 from x = -3 to x = 2: the swept sphere (0.849 r) meets x = -1.
    Collide(Packet(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f), 0.5f));
    ASSERT_EQ(1u, collisions.size());
    const ParticleCollisionRecord& record = collisions[0];
    EXPECT_EQ(0, record.particleIndex);
    EXPECT_EQ(near.GetInstanceID(), record.colliderInstanceID);
    EXPECT_EQ(near.GetInstanceID(), record.bodyInstanceID) << "no body: the collider";
    ExpectClose(Vector3f(1.0f, 0.0f, 0.0f), record.direction);
    ExpectClose(Vector3f(-1.0f, 0.0f, 0.0f), record.normal);
    // The kit's distance (2 - 0.849 * 0.5) less the skin 0.151 * 0.5: the particle's surface on the face.
    ExpectClose(Vector3f(-1.5f, 0.0f, 0.0f), record.position);
    EXPECT_TRUE(forces.empty()) << "no body, no force";

    // Spare lanes and steps too short in time collide with nothing.
    Collide(Packet(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f), 0.5f), ParticleCollisionParameters(), 1e-7f);
    EXPECT_TRUE(collisions.empty());
}

// A particle starting inside by 0.2 is moved out by the minimum translation, its normal turned.
TEST_F(PhysicsParticleQueriesTests, AnOverlapAtTheStartIsPushedOutAndATouchIsNoHit)
{
    Box("Box", Vector3f(0.0f, 0.0f, 0.0f));
    Collide(Packet(Vector3f(0.0f, 1.2f, 0.0f), Vector3f(0.1f, 1.2f, 0.0f), 0.5f));
    ASSERT_EQ(1u, collisions.size());
    // Kit distance -(0.849 r - 0.2); the point start - n (d - 0.151 r) = start + 0.3 n.
    ExpectClose(Vector3f(0.0f, 1.5f, 0.0f), collisions[0].position);
    ExpectClose(Vector3f(0.0f, -1.0f, 0.0f), collisions[0].normal);

    // A swept sphere starting exactly on the face: kit distance 0, no hit. The radius is chosen
    // so that the start 1 + s sits exactly in floats.
    float r = 0.5f, s = 0.0f;
    for (;; r = std::nextafter(r, 1.0f))
    {
        s = std::max(r - 0.151f * r, 1e-6f);
        if (double(1.0f + s) == 1.0 + double(s))
            break;
    }
    Collide(Packet(Vector3f(-(1.0f + s), 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), r));
    EXPECT_TRUE(collisions.empty());
}

TEST_F(PhysicsParticleQueriesTests, TriggersLayersAndTheCapacityKeepParticlesFromColliding)
{
    BoxCollider& trigger = Box("Trigger", Vector3f(0.0f, 0.0f, 0.0f));
    trigger.SetIsTrigger(true);
    const ParticleSweepGroup packet = Packet(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f), 0.5f);
    Collide(packet);
    EXPECT_TRUE(collisions.empty()) << "a trigger";
    trigger.SetIsTrigger(false);
    ParticleCollisionParameters parameters;
    parameters.maxCollisionShapes = 0;
    Collide(packet, parameters);
    EXPECT_TRUE(collisions.empty()) << "capacity 0";
    parameters.maxCollisionShapes = 1;
    parameters.collidesWith = 0;
    Collide(packet, parameters);
    EXPECT_TRUE(collisions.empty()) << "no layer of the mask";
    parameters.collidesWith = -1;
    Collide(packet, parameters);
    EXPECT_EQ(1u, collisions.size());
}

// Force F = 2 on a body hit head on by a particle of radius 0.5 moving 2.5 units in 0.5 s
// (speed 5), and at an angle (travel (2, 1) against the face x = -1: cos 2 / sqrt 5).
TEST_F(PhysicsParticleQueriesTests, ForcesByMultiplierOnDynamicBodiesOnly)
{
    BoxCollider& box = Box("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(box.GetGameObject());
    const float volume = 4.1887903f * 0.125f;
    const float cosine = 2.0f / std::sqrt(5.0f);
    const struct
    {
        const char* name;
        bool angle, speed, size;
        float headOn, oblique;
    } cases[] = {
        {"none", false, false, false, 2.0f, 2.0f},
        {"angle", true, false, false, 2.0f, 2.0f * cosine},
        {"speed", false, true, false, 2.0f * 5.0f, 2.0f * std::sqrt(5.0f) / 0.5f},
        {"size", false, false, true, 2.0f * volume, 2.0f * volume},
        {"all", true, true, true, 2.0f * 5.0f * volume, 2.0f * cosine * std::sqrt(5.0f) / 0.5f * volume},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleCollisionParameters parameters;
        parameters.colliderForce = 2.0f;
        parameters.multiplyColliderForceByCollisionAngle = c.angle;
        parameters.multiplyColliderForceByParticleSpeed = c.speed;
        parameters.multiplyColliderForceByParticleSize = c.size;
        Collide(Packet(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(-0.5f, 0.0f, 0.0f), 0.5f), parameters);
        ASSERT_EQ(1u, forces.size());
        EXPECT_EQ(body.GetInstanceID(), forces[0].bodyInstanceID);
        EXPECT_EQ(body.GetInstanceID(), collisions[0].bodyInstanceID);
        ExpectClose(Vector3f(c.headOn, 0.0f, 0.0f), forces[0].force, 1e-4f);
        ExpectClose(collisions[0].position, forces[0].point);
        Collide(Packet(Vector3f(-3.0f, -0.5f, 0.0f), Vector3f(-1.0f, 0.5f, 0.0f), 0.5f), parameters);
        ASSERT_EQ(1u, forces.size());
        EXPECT_NEAR(c.oblique, Magnitude(forces[0].force), 1e-4f);
    }
    ParticleCollisionParameters parameters;
    parameters.colliderForce = 0.0f;
    Collide(Packet(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(-0.5f, 0.0f, 0.0f), 0.5f), parameters);
    EXPECT_TRUE(forces.empty()) << "no force asked for";
    parameters.colliderForce = 2.0f;
    body.SetIsKinematic(true);
    Collide(Packet(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(-0.5f, 0.0f, 0.0f), 0.5f), parameters);
    EXPECT_EQ(1u, collisions.size());
    EXPECT_TRUE(forces.empty()) << "a kinematic body";
}

TEST_F(PhysicsParticleQueriesTests, AppliedForcesPushTheBodiesStillThere)
{
    BoxCollider& box = Box("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(box.GetGameObject());
    dynamic_array<ParticleForceRecord> records(kMemTempAlloc);
    records.push_back(ParticleForceRecord{Vector3f(3.0f, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f), body.GetInstanceID()});
    records.push_back(ParticleForceRecord{Vector3f(3.0f, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f), 123456});
    GetIRaycast()->ApplyParticleForces(records);
    const PhysicsKit::Vec3 added = body.GetActor()->GetAddedForce();
    EXPECT_FLOAT_EQ(3.0f, added.x);
    EXPECT_FLOAT_EQ(0.0f, added.y);
}

TEST_F(PhysicsParticleQueriesTests, TheTriggerTestMarksTheParticlesThatReachAnActiveCollider)
{
    SphereCollider& zone = Add<SphereCollider>(MakeObject("Zone", Vector3f(0.0f, 0.0f, 0.0f)));
    zone.SetRadius(1.0f);
    BoxCollider& inactive = Box("Inactive", Vector3f(0.0f, 5.0f, 0.0f));
    ParticleTriggerGroup group = {};
    group.sweep = Packet(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.1f);
    auto lane = [&](int k, const Vector3f& start, const Vector3f& end) {
        group.sweep.index[k] = k;
        group.sweep.startX[k] = start.x, group.sweep.startY[k] = start.y, group.sweep.startZ[k] = start.z;
        group.sweep.endX[k] = end.x, group.sweep.endY[k] = end.y, group.sweep.endZ[k] = end.z;
    };
    lane(1, Vector3f(-3.0f, 3.0f, 0.0f), Vector3f(3.0f, 3.0f, 0.0f));   // passes above
    lane(2, Vector3f(0.5f, 0.0f, 0.0f), Vector3f(0.5f, 0.0f, 0.0f));    // at rest inside
    lane(3, Vector3f(-3.0f, 5.0f, 0.0f), Vector3f(3.0f, 5.0f, 0.0f));   // through the inactive box
    for (int32_t& word : group.inside)
        word = 7;
    inactive.GetGameObject().SetActive(false);
    Collider* colliders[2] = {&zone, &inactive};
    GetIRaycast()->TestParticlesAgainstColliders(&group, 1, colliders, 2);
    EXPECT_EQ(1, group.inside[0]);
    EXPECT_EQ(0, group.inside[1]);
    EXPECT_EQ(1, group.inside[2]);
    EXPECT_EQ(0, group.inside[3]);
}
} // namespace

// Systems query from their update jobs at once: four threads over one scene get, every time,
// the records a lone query gets.
TEST_F(PhysicsParticleQueriesTests, QueriesFromSeveralThreadsAtOnceGiveTheRecordsOfALoneQuery)
{
    for (int b = 0; b < 6; ++b)
        Box(("Box " + std::to_string(b)).c_str(), Vector3f(float(b) * 3.0f, float(b % 2), 0.0f));
    std::vector<ParticleSweepGroup> packets;
    for (int p = 0; p < 16; ++p)
    {
        ParticleSweepGroup g = Packet(Vector3f(float(p) - 3.0f, -4.0f, 0.1f * float(p % 3)), Vector3f(float(p) - 2.5f, 4.0f, 0.0f), 0.25f);
        for (int k = 0; k < 4; ++k)
            g.index[k] = k == 0 ? p : 16;
        packets.push_back(g);
    }
    const float times[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const int32_t scene = PhysicsManager::GetDefaultPhysicsSceneHandle();
    const auto run = [&](dynamic_array<ParticleCollisionRecord>& records) {
        dynamic_array<ParticleForceRecord> pushes(kMemTempAlloc);
        GetIRaycast()->ParticleWorldCollision(scene, times, packets.data(), packets.size(), 16, ParticleCollisionParameters(), records, pushes);
    };
    dynamic_array<ParticleCollisionRecord> alone(kMemTempAlloc);
    run(alone);
    ASSERT_GE(alone.size(), 8u) << "most packets meet a box";
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int repeat = 0; repeat < 25; ++repeat)
            {
                dynamic_array<ParticleCollisionRecord> records(kMemTempAlloc);
                run(records);
                bool same = records.size() == alone.size();
                for (size_t i = 0; same && i < records.size(); ++i)
                    same = records[i].particleIndex == alone[i].particleIndex && records[i].colliderInstanceID == alone[i].colliderInstanceID &&
                           records[i].position == alone[i].position && records[i].normal == alone[i].normal;
                if (!same)
                    ++differing;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, differing.load());
}

// Thin particles (radius 1e-4) along random segments through three boxes stop where Bullet's
// exact ray cast against each box's bounds (btRayAabb), called directly, meets the nearest face.
TEST_F(PhysicsParticleQueriesTests, ThinParticlesStopWhereBulletsRayCastMeetsTheBoxes)
{
    const Vector3f centres[3] = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 1.0f, 0.5f), Vector3f(-4.0f, -1.0f, -0.5f)};
    for (int b = 0; b < 3; ++b)
        Box(("Box " + std::to_string(b)).c_str(), centres[b]);
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    int compared = 0;
    for (int trial = 0; trial < 60; ++trial)
    {
        const Vector3f start(next() * 16.0f - 8.0f, 5.0f, next() * 4.0f - 2.0f);
        const Vector3f end(next() * 16.0f - 8.0f, -5.0f, next() * 4.0f - 2.0f);
        Collide(Packet(start, end, 1e-4f));
        const btVector3 from(start.x, start.y, start.z), to(end.x, end.y, end.z);
        btScalar nearest = 2.0f;
        btVector3 normal(0, 0, 0);
        for (const Vector3f& c : centres)
        {
            btScalar param = 1.0f;
            btVector3 n;
            if (btRayAabb(from, to, btVector3(c.x - 1, c.y - 1, c.z - 1), btVector3(c.x + 1, c.y + 1, c.z + 1), param, n) && param < nearest)
            {
                nearest = param;
                normal = n;
            }
        }
        SCOPED_TRACE(trial);
        ASSERT_EQ(nearest <= 1.0f ? 1u : 0u, collisions.size());
        if (nearest > 1.0f)
            continue;
        ++compared;
        const btVector3 p = from.lerp(to, nearest);
        // The particle's centre where its surface touches the face: back along the segment by
        // the radius over the cosine of the angle it meets the face at; the sweep keeps a skin of
        // under two radii more on grazing paths.
        const btVector3 direction = (to - from).normalized();
        const btScalar back = 1e-4f / std::fabs(direction.dot(normal));
        const btVector3 centre = p - direction * back;
        ExpectClose(Vector3f(centre.x(), centre.y(), centre.z()), collisions[0].position, 2e-4f);
        // btRayAabb names the face by its inward normal.
        ExpectClose(-Vector3f(normal.x(), normal.y(), normal.z()), collisions[0].normal, 1e-5f);
    }
    EXPECT_GE(compared, 15) << "enough segments meet a box";
}
