/*
 * Checks a particle collision module from its stored form through to its effects in a running
 * system. Most tests build a small particle buffer, put particles near a plane or a fake world's
 * wall, run one Update and compare positions, velocities, ages, events or forces with hand-worked
 * numbers. Stored-form tests write a current or older layout and read it back through the module's
 * own Transfer. System tests run whole frames, where events become messages to a static listener
 * hook, so that hook has to be cleared between tests. World tests pass a budget and a window start
 * by pointer, and Update changes both for the next call.
 */
#include "Modules/ParticleSystem/Modules/CollisionModule.h"

#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleWorld2DTestSupport.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Math/ParticleCollisionCache.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    // Gives the module the type name and Transfer that the store and read helpers work with. The
    // values pass straight through to the module, so whatever limiting a read shows is done by the
    // module's own Transfer.
    struct StoredCollision
    {
        CollisionModule module{kMemParticles};
        static const char* GetTypeString() { return "CollisionModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

    // Older layouts: version 1's three constants, version 2's world settings.
    struct StoredOld
    {
        // Writes fields by hand in an older layout, under the same type name the current wrapper
        // reports, so that StoredCollision can read the result. The version is a member because
        // the tests also store versions 2 and 3 through it.
        int16_t version = 1;
        int32_t type = 0;
        int32_t collisionMode = 0;
        float radiusScale = 0.5f;
        static const char* GetTypeString() { return "CollisionModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            // The bool before this leaves the data off a four-byte boundary; the alignment has to
            // come here so that type starts on one.
            transfer.Align();
            transfer.Transfer(type, "type");
            transfer.Transfer(collisionMode, "collisionMode");
            // These three floats are written for version 1 alone. Bounce 3.0 and loss -0.5 lie
            // outside the limits of 2 and 0 that the current layout applies, so a reader that
            // limited them would show it.
            if (version == 1)
            {
                float dampen = 0.25f, bounce = 3.0f, loss = -0.5f;
                transfer.Transfer(dampen, "dampen");
                transfer.Transfer(bounce, "bounce");
                transfer.Transfer(loss, "energyLossOnCollision");
            }
            transfer.Transfer(radiusScale, "radiusScale");
        }
    };

    // A stored layer mask of a version.
    struct StoredMask
    {
        // Has its own version, separate from that of the module around it. Bit 5 is the one bit
        // set in 0x20.
        int16_t version = 1;
        uint32_t bits = 0x20u;
        static const char* GetTypeString() { return "BitField"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(bits, "m_Bits", 0x400001);
        }
    };
    struct StoredOnlyMask
    {
        StoredMask mask;
        static const char* GetTypeString() { return "CollisionModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The module's version stays at 3 while the mask's varies, so a difference between two
            // reads can come from nothing but the mask's version.
            transfer.SetVersion(3);
            transfer.Transfer(mask, "collidesWith");
        }
    };

    // One plane through the origin facing +y, in the simulation space.
    CollisionPlanes Ground(int32_t id = 5)
    {
        // The normal is +y and the distance 0, so a particle's signed distance to the plane is
        // simply its y. The ID is what an event reports as its receiver.
        CollisionPlanes planes(kMemParticles);
        planes.planes.push_back(CollisionPlane{Plane(Vector3f(0.0f, 1.0f, 0.0f), 0.0f), id});
        return planes;
    }

    // Sets where a particle is at the end of its step: collisions are worked out backwards from
    // this position along the velocity, and Update does not move a particle that hits nothing.
    void Place(ParticleModuleTestBench& bench, size_t i, const Vector3f& p, const Vector3f& v)
    {
        bench.buffer->position.x[i] = p.x;
        bench.buffer->position.y[i] = p.y;
        bench.buffer->position.z[i] = p.z;
        bench.SetVelocity(i, v);
    }

    Vector3f Position(const ParticleModuleTestBench& bench, size_t i)
    {
        return Vector3f(bench.buffer->position.x[i], bench.buffer->position.y[i], bench.buffer->position.z[i]);
    }


    // An enabled planes-type module.
    struct Planes : CollisionModule
    {
        Planes() : CollisionModule(kMemParticles) { enabled = true; }
    };

    // A step of planes only.
    CollisionStep PlaneStep(const CollisionPlanes& planes)
    {
        // With an empty world and null pointers for the budget, window and forces, the planes are
        // all that can be hit. A test that needs sub-emitters sets context on the returned step.
        return CollisionStep{planes, nullptr, nullptr, CollisionWorld{}, nullptr, nullptr, nullptr, nullptr};
    }

    // Runs one Update over the whole bench, with the same step length for all four lanes of a
    // group. Tests that need a different time for one particle call Update themselves.
    void Step(CollisionModule& m, ParticleModuleTestBench& bench, const CollisionPlanes& planes, float dt = 0.1f)
    {
        const float lanes[4] = {dt, dt, dt, dt};
        m.Update(PlaneStep(planes), *bench.buffer, 0, bench.Count(), lanes);
    }
} // namespace

// ---- settings and stored form -----------------------------------------------------------------

TEST(CollisionModuleTests, StoredValuesAreLimitedAfterTheirFields)
{
    // Nearly every value below is out of range on purpose, and each has one expected limit after
    // reading. The mask and the two flags are valid, so they show that limiting leaves good values
    // alone.
    StoredCollision written;
    CollisionModule& m = written.module;
    m.type = 7;
    m.collisionMode = -3;
    m.colliderForce = -1.0f;
    // NaN fails every ordered comparison, so a plain "less than zero" test would let it through;
    // the read has to give 0 here as well.
    m.minKillSpeed = NAN;
    m.maxKillSpeed = -2.0f;
    m.radiusScale = 0.0f;
    m.maxCollisionShapes = -4;
    m.quality = 9;
    m.voxelSize = -1.0f;
    // Reset sets the upper constant to 2, which is read back as 1. The lower one is set separately
    // to -1 and read back as 0, so both ends of a random range are limited.
    m.m_Dampen.Reset(kModeRandomBetweenScalars, 2.0f);
    m.m_Dampen.minScalar = -1.0f;
    m.m_Bounce.Reset(kModeScalar, 5.0f);
    m.m_EnergyLossOnCollision.Reset(kModeScalar, -1.0f);
    m.collidesWith = 0x30u;
    m.collisionMessages = true;
    m.interiorCollisions = true;
    Stored stored = Store(written);
    // The same bytes go through two readers, one checked against the stored layout and one plain
    // stream. Both must apply the same limits; the pass number in the last message tells which one
    // failed.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredCollision read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        const CollisionModule& r = read.module;
        EXPECT_EQ(1, r.type);
        EXPECT_EQ(0, r.collisionMode);
        EXPECT_EQ(0.0f, r.colliderForce);
        EXPECT_EQ(0.0f, r.minKillSpeed);
        EXPECT_EQ(0.0f, r.maxKillSpeed);
        EXPECT_EQ(0.0001f, r.radiusScale);
        EXPECT_EQ(0, r.maxCollisionShapes);
        EXPECT_EQ(2, r.quality);
        EXPECT_EQ(0.0001f, r.voxelSize);
        EXPECT_EQ(1.0f, r.m_Dampen.scalar);
        EXPECT_EQ(0.0f, r.m_Dampen.minScalar);
        // Bounce has an upper limit of 2, unlike dampen, which stops at 1: 5 becomes 2.
        EXPECT_EQ(2.0f, r.m_Bounce.scalar);
        EXPECT_EQ(0.0f, r.m_EnergyLossOnCollision.scalar);
        EXPECT_EQ(0x30u, r.collidesWith);
        EXPECT_TRUE(r.collisionMessages && r.interiorCollisions) << pass;
    }
}

TEST(CollisionModuleTests, OlderDataKeepsItsConstantsAndTheWorldRadius)
{
    // With its defaults this is version 1, planes type, so the three constants are present and the
    // radius scale stays 0.5.
    StoredOld v1;
    Stored stored = Store(v1);
    StoredCollision read;
    CheckedReadValue(stored, read);
    // Each plain float becomes the constant of the matching curve. Unlike values in the current
    // layout, they are not limited: bounce stays 3 and loss stays -0.5.
    EXPECT_EQ(0.25f, read.module.m_Dampen.scalar);
    EXPECT_EQ(3.0f, read.module.m_Bounce.scalar) << "taken as it is";
    EXPECT_EQ(-0.5f, read.module.m_EnergyLossOnCollision.scalar);
    EXPECT_EQ(0.5f, read.module.radiusScale);

    struct Case { int16_t version; int32_t type; int32_t mode; float want; };
    // One combination replaces the stored radius scale with 0.01: version 2, world type, 3-D mode.
    // Each later case changes one part of it, to 2-D mode, planes type or version 3, and keeps the
    // stored 0.5.
    for (const Case& c : {Case{2, 1, 0, 0.01f}, Case{2, 1, 1, 0.5f}, Case{2, 0, 0, 0.5f}, Case{3, 1, 0, 0.5f}})
    {
        StoredOld old;
        old.version = c.version;
        old.type = c.type;
        old.collisionMode = c.mode;
        Stored data = Store(old);
        StoredCollision back;
        CheckedReadValue(data, back);
        EXPECT_EQ(c.want, back.module.radiusScale) << c.version << " " << c.type << " " << c.mode;
    }
}

TEST(CollisionModuleTests, AFirstVersionMaskWithLayerFiveTakesTheUpperLayers)
{
    for (int16_t version : {int16_t(1), int16_t(2)})
    {
        StoredOnlyMask old;
        old.mask.version = version;
        Stored stored = Store(old);
        StoredCollision read;
        CheckedReadValue(stored, read);
        // In a version 1 mask, having bit 5 set also turns on bits 16 to 31: 0x20 becomes
        // 0xFFFF0020. From version 2 on the same bits are read as they stand.
        EXPECT_EQ(version == 1 ? 0xFFFF0020u : 0x20u, read.module.collidesWith) << version;
    }
}

// ---- planes -----------------------------------------------------------------------------------

TEST(CollisionModuleTests, PlanesAreTheTransformsUpAxesThroughTheirPositions)
{
    GameObject& a = GameObjectUtility::CreateGameObject("Plane", true, "Transform", nullptr);
    GameObject& b = GameObjectUtility::CreateGameObject("Plane", true, "Transform", nullptr);
    a.GetTransformPtr()->SetPosition(Vector3f(0.0f, -2.0f, 0.0f));
    // A quarter turn about z: up becomes -x.
    b.GetTransformPtr()->SetPositionAndRotation(Vector3f(3.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    Planes m;
    // The filled slots are 0, 2 and 4, with gaps between them. The result has no gaps and follows
    // slot order, not creation order, so b comes before a.
    m.planes[0] = PPtr<Transform>(b.GetTransformPtr());
    m.planes[2] = PPtr<Transform>(a.GetTransformPtr());
    m.planes[4] = PPtr<Transform>(123456);
    CollisionPlanes planes(kMemParticles);
    m.GatherPlanes(planes, true, Matrix4x4f::identity);
    ASSERT_EQ(2u, planes.planes.size()) << "the dead reference skipped";
    ExpectNearVector(Vector3f(-1, 0, 0), planes.planes[0].normal, 1e-6f, "turned");
    // The distance is minus the dot product of normal and position: for b that is -((-1) * 3) = 3,
    // and for a, with normal +y at y -2, it is 2.
    EXPECT_NEAR(3.0f, planes.planes[0].distance, 1e-6f);
    EXPECT_EQ(b.GetTransformPtr()->GetInstanceID(), planes.planes[0].transformID);
    EXPECT_NEAR(2.0f, planes.planes[1].distance, 1e-6f);

    // Into a system at (0, 5, 0): the ground at y -2 is at local y -7.
    Matrix4x4f worldToLocal;
    worldToLocal.SetTRS(Vector3f(0.0f, -5.0f, 0.0f), Quaternionf::identity, Vector3f(1, 1, 1));
    // The same list is passed again and refilled, not added to. Were it appended to, planes[1]
    // would still be the earlier ground plane with distance 2 instead of 7.
    m.GatherPlanes(planes, false, worldToLocal);
    ExpectNearVector(Vector3f(0, 1, 0), planes.planes[1].normal, 1e-6f, "local");
    EXPECT_NEAR(7.0f, planes.planes[1].distance, 1e-5f);
    // The slots are still set, but a world-type module gathers none of them, and the planes left
    // from the last call are removed.
    m.type = kCollisionWorld;
    m.GatherPlanes(planes, true, Matrix4x4f::identity);
    EXPECT_TRUE(planes.planes.empty());
    GameObjectUtility::DestroyObjectFully(&a);
    GameObjectUtility::DestroyObjectFully(&b);
}

TEST(CollisionModuleTests, APlaneIsHitWithinTheRadiusUnlessTheMotionIsParallel)
{
    // Size 1, radius scale 1: radius 0.5.
    struct Case { Vector3f p; Vector3f v; bool hit; const char* what; };
    const Case cases[] = {
        {Vector3f(0, 0.5f, 0), Vector3f(1, -1, 0), true, "at the radius, moving in"},
        {Vector3f(0, 0.5001f, 0), Vector3f(1, -1, 0), false, "just beyond it"},
        {Vector3f(0, 0.2f, 0), Vector3f(1, 0, 0), false, "parallel, even inside"},
        {Vector3f(0, -3.0f, 0), Vector3f(0, -1, 0), true, "behind and leaving"},
    };
    // Every case gets a fresh bench and module, so no response from one case reaches the next.
    for (const Case& c : cases)
    {
        ParticleModuleTestBench bench(4);
        Place(bench, 0, c.p, c.v);
        Planes m;
        Step(m, bench, Ground());
        // A hit is seen as any change in position or velocity. The exact comparison works because
        // a particle that misses is not written to, or at least keeps identical values.
        const bool moved = !(Position(bench, 0) == c.p) || !(bench.Velocity(0) == c.v);
        EXPECT_EQ(c.hit, moved) << c.what;
    }
    // A particle whose step is below 0.000001 s is left.
    ParticleModuleTestBench bench(4);
    Place(bench, 1, Vector3f(0, 0.1f, 0), Vector3f(0, -1, 0));
    Planes m;
    // Each lane has its own step time, so particle 1 reads the second entry, 0.0000005 s. It is
    // well within the plane's reach and moving in, so the tiny step is the one thing that can save
    // it from a response.
    const float lanes[4] = {0.1f, 0.0000005f, 0.1f, 0.1f};
    const CollisionPlanes ground = Ground();
    m.Update(PlaneStep(ground), *bench.buffer, 0, 4, lanes);
    EXPECT_EQ(Vector3f(0, -1, 0), bench.Velocity(1));
}

TEST(CollisionModuleTests, BounceAndDampenReflectAboutTheContactPlane)
{
    // At y 0.2 moving (2, -4): the contact where the centre is 0.5 above the ground.
    struct Case { float bounce; float dampen; Vector3f position; Vector3f velocity; };
    // The particle is 0.3 past the contact height of 0.5. At speed 4 that took 0.075 s, so contact
    // was at x 0 - 2 * 0.075 = -0.15. Mirroring the offset (0.15, -0.3) gives (0.15, 0.3), which
    // puts it at (0, 0.8). Dampen 0.5 halves that to (0.075, 0.15), hence (-0.075, 0.65). Bounce 0
    // drops the normal part and leaves (0, 0.5).
    const Case cases[] = {
        {1.0f, 0.0f, Vector3f(0.0f, 0.8f, 0.0f), Vector3f(2.0f, 4.0f, 0.0f)},       // mirrored
        {0.0f, 0.0f, Vector3f(0.0f, 0.5f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f)},        // on the plane, tangential only
        {1.0f, 0.5f, Vector3f(-0.075f, 0.65f, 0.0f), Vector3f(1.0f, 2.0f, 0.0f)},    // half of the mirrored offset and speed
    };
    for (const Case& c : cases)
    {
        ParticleModuleTestBench bench(4);
        Place(bench, 0, Vector3f(0.0f, 0.2f, 0.0f), Vector3f(2.0f, -4.0f, 0.0f));
        Planes m;
        m.m_Bounce.Reset(kModeScalar, c.bounce);
        m.m_Dampen.Reset(kModeScalar, c.dampen);
        Step(m, bench, Ground());
        ExpectNearVector(c.position, Position(bench, 0), 1e-5f, "position");
        ExpectNearVector(c.velocity, bench.Velocity(0), 1e-5f, "velocity");
    }
}

TEST(CollisionModuleTests, LifetimeLossAndKillSpeedsEndLives)
{
    struct Case { float age; float loss; float minKill; float maxKill; float want; };
    // Age is a percentage of the lifetime and loss a fraction of it, so a loss of 0.25 takes age
    // 10 to 35. Age 10 with loss 1 would be 110 but is stored as 100.00001, which as a float is
    // the next value above 100: dead means strictly more than 100. The kill limits 6 and 4 lie on
    // either side of the speed 5.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 10000.0f, 100.0f},           // spent exactly: alive
        {10.0f, 1.0f, 0.0f, 10000.0f, 100.00001f},      // past the end: dead
        {10.0f, 0.25f, 0.0f, 10000.0f, 35.0f},
        {10.0f, 0.0f, 6.0f, 10000.0f, 100.00001f},      // slower than the least speed
        {10.0f, 0.0f, 0.0f, 4.0f, 100.00001f},          // faster than the most
        {10.0f, 0.0f, 0.0f, 10000.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        ParticleModuleTestBench bench(4);
        Place(bench, 0, Vector3f(0.0f, 0.2f, 0.0f), Vector3f(3.0f, -4.0f, 0.0f));  // speed 5
        // Set before the step, as the loss is added to the age the particle has when it hits.
        bench.buffer->agePercent[0] = c.age;
        Planes m;
        m.m_EnergyLossOnCollision.Reset(kModeScalar, c.loss);
        m.minKillSpeed = c.minKill;
        m.maxKillSpeed = c.maxKill;
        Step(m, bench, Ground());
        EXPECT_EQ(c.want, bench.buffer->agePercent[0]) << c.age << " " << c.loss << " " << c.minKill << " " << c.maxKill;
    }
}

TEST(CollisionModuleTests, EventsAreRecordedForLiveParticlesSortedByReceiver)
{
    ParticleModuleTestBench bench(8);
    // The planes are listed with IDs 30, 20 and 0, while the events must come out as 20, 20, 30.
    // The order therefore has to come from sorting by receiver, not from the planes or the
    // particles.
    CollisionPlanes planes(kMemParticles);
    planes.planes.push_back(CollisionPlane{Plane(Vector3f(0.0f, 1.0f, 0.0f), 0.0f), 30});   // y 0
    planes.planes.push_back(CollisionPlane{Plane(Vector3f(1.0f, 0.0f, 0.0f), 10.0f), 20});  // x -10
    planes.planes.push_back(CollisionPlane{Plane(Vector3f(0.0f, 0.0f, 1.0f), 10.0f), 0});   // z -10, no collider
    Place(bench, 0, Vector3f(5, 0.2f, 5), Vector3f(0, -1, 0));    // the ground
    // The wall's plane is x + 10 = 0, so at x -9.8 the centre is 0.2 away, inside the radius of
    // 0.5. The other two planes are much further off, so each particle has a single possible hit.
    Place(bench, 1, Vector3f(-9.8f, 5, 5), Vector3f(-1, 0, 0));   // the wall
    Place(bench, 2, Vector3f(5, 5, -9.8f), Vector3f(0, 0, -1));   // the ID-0 plane: no event
    Place(bench, 3, Vector3f(6, 0.1f, 5), Vector3f(0, -2, 0));    // dead before: moved, no event
    // An age over 100 marks the particle as dead before the collision. The response still applies
    // to it, but no event is written.
    bench.buffer->agePercent[3] = 100.5f;
    Place(bench, 4, Vector3f(-9.9f, 7, 5), Vector3f(-2, 0, 0));   // the wall again
    // The remaining particles sit far from every plane and must add nothing to the event count.
    for (size_t i = 5; i < 8; ++i)
        Place(bench, i, Vector3f(0, 50, 0), Vector3f(0, 1, 0));
    Planes m;
    m.collisionMessages = true;
    Step(m, bench, planes);
    const dynamic_array<ParticleCollisionEvent>& events = bench.buffer->collisionEvents;
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(20, events[0].receiverInstanceID);
    EXPECT_EQ(20, events[1].receiverInstanceID);
    EXPECT_EQ(30, events[2].receiverInstanceID);
    EXPECT_EQ(Vector3f(0, -1, 0), events[2].velocity) << "the velocity before the response";
    // The intersection is the centre of the particle at contact, one radius above the ground, not
    // the point on the plane itself.
    ExpectNearVector(Vector3f(5, 0.5f, 5), events[2].intersection, 1e-5f, "where the centre touches");
    EXPECT_GT(bench.buffer->position.y[3], 0.1f) << "the dead particle still bounces";

    // The second step runs on the same buffer, which still holds three events. Without the
    // emptying, receivers could be told again about hits from an earlier step.
    m.collisionMessages = false;
    Step(m, bench, planes);
    EXPECT_TRUE(bench.buffer->collisionEvents.empty()) << "turning them off empties the list";
}

TEST(CollisionModuleTests, TheGeneratorsDrawEachCurveOncePerGroupOfHits)
{
    // A random bounce between two constants: the same seed gives the same bounces, another seed others.
    auto bounces = [](uint32_t seed) {
        // Bench and module are new on each call, so the seed is the one thing that can make two
        // runs differ.
        ParticleModuleTestBench bench(8);
        for (size_t i = 0; i < 8; ++i)
            Place(bench, i, Vector3f(float(i), 0.2f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
        Planes m;
        m.m_Bounce.Reset(kModeRandomBetweenScalars, 1.0f);
        // With constants 0 and 1 the drawn bounce equals the raw random number, which is what
        // allows the direct comparison with Random4 below.
        m.m_Bounce.minScalar = 0.0f;
        m.SetRandomSeed(seed);
        Step(m, bench, Ground());
        std::vector<float> v;
        for (size_t i = 0; i < 8; ++i)
            v.push_back(bench.Velocity(i).y);
        return v;
    };
    EXPECT_EQ(bounces(7), bounces(7));
    EXPECT_NE(bounces(7), bounces(8));
    // Seed s + 367 k is lane k: the values of hit lanes match a generator seeded so.
    Random4 lanes;
    lanes.SetSeed(7);
    float r[4];
    // The first draw after seeding gives one value for each of the four lanes. Particles 0 to 3
    // form the first group of hits, so particle k must have used lane k of this draw.
    lanes.GetFloat(r);
    const std::vector<float> v = bounces(7);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(r[k], v[size_t(k)], 1e-6f) << "bounce b keeps b of the normal speed 1: lane " << k;
}

// ---- through the system and its messages ------------------------------------------------------

namespace
{
    // A system whose particles leave its origin along +z at 5 units a second toward a plane
    // facing them at z 1 (its up axis turned to -z), with a listener on the plane too.
    struct WallScene
    {
        WallScene()
        {
            ParticleSystemModules& m = system.GetModules();
            // With a fixed seed each run emits the same particles, which keeps the frame and hit
            // counts in the tests repeatable.
            system.GetReadOnlyState().autoRandomSeed = false;
            m.shape.enabled = false;
            m.initial.startSpeed.Reset(kModeScalar, 5.0f);
            m.emission.data.rateOverTime.Reset(kModeScalar, 50.0f);
            m.collision.enabled = true;
            m.collision.collisionMessages = true;
            m.collision.planes[0] = PPtr<Transform>(wall.GetTransformPtr());
            // The plane is taken from the transform's up axis, so this turn matters as much as the
            // position: unturned, the wall would face +y and the particles would run parallel to
            // it.
            wall.GetTransformPtr()->SetPositionAndRotation(Vector3f(0.0f, 0.0f, 1.0f), Quaternionf(-0.70710678f, 0.0f, 0.0f, 0.70710678f));
            system.Play(true);
        }
        // The handler is static and captures a test's locals by reference, so it must not stay set
        // after the scene is gone. It is cleared before the wall is destroyed. The wall is looked
        // up by its ID because a test may already have destroyed it.
        ~WallScene()
        {
            ParticleAddListener::s_OnCollision = nullptr;
            if (Object* object = Object::IDToPointer(wallID))
                GameObjectUtility::DestroyObjectFully(object);
        }
        // Runs one whole update of all systems. Messages are delivered before it returns, so tests
        // read what was heard straight after the call.
        void Frame()
        {
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
        }

        // Declaration order matters here: members are initialised from top to bottom, so scene has
        // to exist before system refers into it, and wall before its ID is read. All of them are
        // ready before the constructor's body runs.
        ParticleTestClock clock;
        ParticleTestScene scene;
        ParticleSystem& system = scene.Add();
        GameObject& wall = GameObjectUtility::CreateGameObject("Wall", true, "Transform", "ParticleAddListener", nullptr);
        int32_t wallID = wall.GetInstanceID();
    };
} // namespace

TEST(CollisionModuleTests, ParticlesBounceOffAPlaneAndBothSidesHearItOncePerUpdate)
{
    WallScene s;
    s.clock.delta = 0.1f;
    std::vector<std::pair<int32_t, int32_t>> heard;  // (receiver's game object, other)
    ParticleAddListener::s_OnCollision = [&](ParticleAddListener& receiver, GameObject& other) {
        heard.push_back({receiver.GetGameObject().GetInstanceID(), other.GetInstanceID()});
    };
    const int32_t own = s.system.GetGameObject().GetInstanceID();
    size_t hitFrames = 0;
    for (int frame = 0; frame < 8; ++frame)
    {
        // Cleared every frame, so that the count of two below applies to a single update.
        heard.clear();
        s.Frame();
        const ParticleBuffer& p = s.system.GetParticles();
        for (size_t i = 0; i < p.GetParticleCount(); ++i)
            EXPECT_LE(p.position.z[i], 1.0f) << "no particle passes the wall";
        // Frames without a hit are skipped: the first particles need time to reach the wall, and
        // later frames may have none in contact.
        if (heard.empty())
            continue;
        ++hitFrames;
        // Several particles can hit in one update, yet each side gets one message. The system's
        // own object hears first, with the wall as the other; then the wall hears, with the system
        // as the other.
        ASSERT_EQ(2u, heard.size()) << "one pair for every hit of the one wall in an update";
        EXPECT_EQ(std::make_pair(own, s.wallID), heard[0]);
        EXPECT_EQ(std::make_pair(s.wallID, own), heard[1]);
    }
    EXPECT_GT(hitFrames, 3u);
    bool returning = false;
    const ParticleBuffer& p = s.system.GetParticles();
    for (size_t i = 0; i < p.GetParticleCount(); ++i)
        returning = returning || p.velocity.z[i] < 0.0f;
    EXPECT_TRUE(returning) << "reflected";
}

// Particles born within their radius of a plane bounce off it in the step that emits them, all
// but the one born at the step's very end (it has not moved).
TEST(CollisionModuleTests, NewParticlesCollideOverThePartOfTheStepTheyLived)
{
    WallScene s;
    s.system.GetModules().emission.data.rateOverTime.Reset(kModeScalar, 500.0f);
    // Only the position changes, so the wall keeps facing the emitter, now 0.3 away and within a
    // particle's radius.
    s.wall.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 0.3f));
    // 500 a second over 0.02 s gives ten particles, born at different moments of the step. Each
    // collides over its own remaining time, and the last one has none left, so nine are reflected.
    s.system.SimulateStep(0, 0.02f);
    const ParticleBuffer& p = s.system.GetParticles();
    ASSERT_EQ(10u, p.GetParticleCount());
    size_t reflected = 0;
    for (size_t i = 0; i < p.GetParticleCount(); ++i)
        reflected += p.velocity.z[i] < 0.0f;
    EXPECT_EQ(9u, reflected);
}

// A receiver may stop, clear and deactivate the system, and try to destroy it, inside the
// message: the remaining messages go by their copy (AddressSanitizer checks), the destruction
// waits.
TEST(CollisionModuleTests, AReceiverThatEndsTheSystemInTheMessageLeavesNoDanglingEvent)
{
    WallScene s;
    s.clock.delta = 0.1f;
    // 50 particles a frame every way from a small sphere: some reach the wall at z 1, some a
    // second one at x -1 facing +x, in one update.
    ParticleSystemModules& m = s.system.GetModules();
    m.emission.data.rateOverTime.Reset(kModeScalar, 500.0f);
    m.shape.enabled = true;
    m.shape.type = kShapeSphere;
    m.shape.radius.value = 0.01f;
    GameObject* second = &GameObjectUtility::CreateGameObject("Wall 2", true, "Transform", "ParticleAddListener", nullptr);
    const int32_t secondID = second->GetInstanceID();
    second->GetTransformPtr()->SetPositionAndRotation(Vector3f(-1.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, -0.70710678f, 0.70710678f));
    // The second wall takes the next plane slot. Two walls hit in one update give two pairs, so
    // messages are still waiting when the first one clears the system.
    m.collision.planes[1] = PPtr<Transform>(second->GetTransformPtr());
    const int32_t own = s.system.GetGameObject().GetInstanceID();
    int messages = 0;
    // Has to be in place before the handler runs, since the refused destruction logs an error that
    // is checked below.
    TestLogCapture log;
    ParticleAddListener::s_OnCollision = [&](ParticleAddListener& receiver, GameObject&) {
        // Counted before the early return, so messages that take no action are included in the
        // total.
        ++messages;
        GameObject& system = *static_cast<GameObject*>(Object::IDToPointer(own));
        // Only the very first message ends the system, and only if the system's own object
        // receives it. Later messages are just counted, which shows that they still arrive after
        // the clear and the deactivation.
        if (receiver.GetGameObject().GetInstanceID() != own || messages > 1)
            return;
        static_cast<ParticleSystem*>(system.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()))->ClearParticles();
        EXPECT_FALSE(GameObjectUtility::DestroyObjectFully(&system)) << "not immediately";
        system.SetActive(false);
    };
    // Stops after the first frame that brings messages, so the total of four belongs to one
    // update: two walls, and two receivers for each.
    for (int frame = 0; frame < 6 && messages == 0; ++frame)
        s.Frame();
    EXPECT_EQ(4, messages) << "both walls' pairs, from the copy of the events";
    EXPECT_NE(nullptr, Object::IDToPointer(own));
    EXPECT_FALSE(log.Errors().empty()) << "the refused destruction is logged";
    // One more update with the system inactive and its particles cleared, to show that nothing
    // left over from the interrupted messages upsets the next frame.
    s.Frame();
    // The scene's destructor removes its own wall alone, so the second one is destroyed here.
    GameObjectUtility::DestroyObjectFully(Object::IDToPointer(secondID));
}

// ---- the world's colliders --------------------------------------------------------------------

namespace
{
    // An enabled world-type module in 2-D mode of a quality, its cache prepared.
    struct World2D : CollisionModule
    {
        explicit World2D(int32_t q) : CollisionModule(kMemParticles)
        {
            enabled = true;
            type = kCollisionWorld;
            collisionMode = 1;
            quality = q;
            colliderForce = 2.0f;
            // Comes after quality is set, because the quality decides whether there is a cache:
            // with 0 GetCache returns null, with 1 it does not.
            PrepareCache();
        }
    };
} // namespace

TEST(CollisionModuleTests, TheWorldTypeQueriesTheTwoDimensionalSceneAndQueuesItsForces)
{
    FakeWorld2D world;
    ParticleModuleTestBench bench(8);
    // Even particles move at +2 toward the wall and odd ones at -2 away from it. Both kinds must
    // end at -2, the even ones by bouncing and the odd ones by being left alone.
    for (size_t i = 0; i < 8; ++i)
        Place(bench, i, Vector3f(float(i), 0.0f, 0.6f), Vector3f(0.0f, 0.0f, i % 2 == 0 ? 2.0f : -2.0f));
    World2D m(0);
    EXPECT_EQ(nullptr, m.GetCache()) << "quality 0 queries every particle every step";
    const CollisionPlanes none(kMemParticles);
    // A budget of 0 does not hold back quality 0: all eight particles are still queried.
    int32_t budget = 0;
    size_t next = 0;
    dynamic_array<ParticleForceRecord> forces(kMemTempAlloc);
    const float lanes[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    m.Update(CollisionStep{none, nullptr, nullptr, CollisionWorld{&world, 3}, &budget, &next, &forces, nullptr}, *bench.buffer, 0, 8, lanes);
    EXPECT_EQ(8u, world.queried);
    EXPECT_EQ(3, world.lastHandle);
    EXPECT_TRUE(world.lastDynamic);
    ASSERT_EQ(4u, forces.size()) << "the four moving toward the wall";
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(-2.0f, bench.Velocity(i).z) << "toward it: bounced; away: untouched";

    // 3-D mode, or no 2-D module: nothing.
    m.collisionMode = 0;
    m.Update(CollisionStep{none, nullptr, nullptr, CollisionWorld{&world, 3}, &budget, &next, &forces, nullptr}, *bench.buffer, 0, 8, lanes);
    // The count is of calls, not particles. It stays at 1 from the first Update, so the second
    // one, in 3-D mode without a 3-D world, asked nothing.
    EXPECT_EQ(1, world.queries);
}

namespace
{
    // The 3-D queries: a wall at z = 1 facing -z, met by every step moving +z that reaches it.
    class FakeWorld3D : public IRaycast
    {
    public:
        // The overrides that do nothing find no hits, so a bounce in a test can only come from
        // ParticleWorldCollision.
        bool Raycast(int32_t, const Ray&, int32_t, int32_t, RaycastHit&, float) override { return false; }
        void RaycastAll(int32_t, const Ray&, int32_t, int32_t, dynamic_array<RaycastHit>&, float) override {}
        GameObject* GetHitGameObject(const RaycastHit&) const override { return nullptr; }
        void ParticleWorldCollision(int32_t scene, const float[4], const ParticleSweepGroup* groups, size_t groupCount, int32_t limit,
                                    const ParticleCollisionParameters&, dynamic_array<ParticleCollisionRecord>& collisions,
                                    dynamic_array<ParticleForceRecord>&) override
        {
            ++queries;
            lastScene = scene;
            for (size_t g = 0; g < groupCount; ++g)
                for (int k = 0; k < 4; ++k)
                {
                    const ParticleSweepGroup& s = groups[g];
                    // Groups have four lanes even when fewer particles remain, so lanes at or past
                    // the limit are skipped. A lane also has to move +z, start in front of the
                    // wall and reach it with its radius: an end at z 0.6 with radius 0.5 touches,
                    // since 1.1 is past 1.
                    if (s.index[k] >= limit || s.endZ[k] <= s.startZ[k] || s.endZ[k] + s.radius[k] < 1.0f || s.startZ[k] >= 1.0f)
                        continue;
                    ParticleCollisionRecord r;
                    r.particleIndex = s.index[k];
                    r.start = Vector3f(s.startX[k], s.startY[k], s.startZ[k]);
                    r.direction = Vector3f(0.0f, 0.0f, 1.0f);
                    r.normal = Vector3f(0.0f, 0.0f, -1.0f);
                    // Gives the centre at contact, not the point on the wall: with radius 0.5 that
                    // is z 0.5. The module bounces the particle from this position.
                    r.position = Vector3f(s.startX[k], s.startY[k], 1.0f - s.radius[k]);
                    r.colliderInstanceID = 81;
                    r.bodyInstanceID = 81;
                    collisions.push_back(r);
                }
        }
        void ApplyParticleForces(const dynamic_array<ParticleForceRecord>&) override {}
        void TestParticlesAgainstColliders(ParticleTriggerGroup*, size_t, Collider* const*, int32_t) override {}
        int queries = 0;
        // Starts at -1 so that the scene number seen in the test, 5, must have come from a real
        // call.
        int32_t lastScene = -1;
    };
} // namespace

// 3-D mode (0) asks the 3-D queries of the system's scene and bounces what they hit; without
// them, or in 2-D mode, they are not asked.
TEST(CollisionModuleTests, TheWorldTypeIn3DModeQueriesThe3DSceneAndBouncesItsHits)
{
    FakeWorld3D world;
    FakeWorld2D flat;
    ParticleModuleTestBench bench(8);
    for (size_t i = 0; i < 8; ++i)
        Place(bench, i, Vector3f(float(i), 0.0f, 0.6f), Vector3f(0.0f, 0.0f, i % 2 == 0 ? 2.0f : -2.0f));
    World2D m(0);
    // Switches the 2-D module made by the helper to 3-D. Both worlds are handed to the step, so
    // the mode alone decides which one is asked.
    m.collisionMode = 0;
    const CollisionPlanes none(kMemParticles);
    int32_t budget = 0;
    size_t next = 0;
    dynamic_array<ParticleForceRecord> forces(kMemTempAlloc);
    const float lanes[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    m.Update(CollisionStep{none, nullptr, nullptr, CollisionWorld{&flat, 5, &world}, &budget, &next, &forces, nullptr}, *bench.buffer, 0, 8, lanes);
    EXPECT_EQ(1, world.queries);
    EXPECT_EQ(5, world.lastScene);
    EXPECT_EQ(0, flat.queries) << "the 2-D world is not asked in 3-D mode";
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(-2.0f, bench.Velocity(i).z) << "toward the wall: bounced; away: untouched";

    // The mode is still 3-D but there is no 3-D world, and next comes the reverse: 2-D mode
    // without a 2-D world. Neither step may fall back on the other world, so the 3-D count stays
    // at 1.
    m.Update(CollisionStep{none, nullptr, nullptr, CollisionWorld{&flat, 5, nullptr}, &budget, &next, &forces, nullptr}, *bench.buffer, 0, 8, lanes);
    m.collisionMode = 1;
    m.Update(CollisionStep{none, nullptr, nullptr, CollisionWorld{nullptr, 5, &world}, &budget, &next, &forces, nullptr}, *bench.buffer, 0, 8, lanes);
    EXPECT_EQ(1, world.queries);
}

TEST(CollisionModuleTests, WithACacheABudgetedWindowIsQueriedAndTheCacheAnswersTheRest)
{
    FakeWorld2D world;
    // Quality 1 creates a cache, which then lives as long as the module. Both steps below share
    // it, along with the window start.
    World2D m(1);
    ASSERT_NE(nullptr, m.GetCache());
    const CollisionPlanes none(kMemParticles);
    const float lanes[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    dynamic_array<ParticleForceRecord> forces(kMemTempAlloc);
    // Twelve particles in one cell moving +z into the wall: four queried a step.
    auto fill = [](ParticleModuleTestBench& bench) {
        for (size_t i = 0; i < 12; ++i)
            Place(bench, i, Vector3f(0.01f * float(i), 0.0f, 0.7f), Vector3f(0.0f, 0.0f, 2.0f));
    };
    ParticleModuleTestBench first(12);
    fill(first);
    // Four of the twelve particles may be queried. Their hits fill the cache, and the other eight,
    // in the same cell, are answered from it in the same step.
    int32_t budget = 4;
    size_t next = 0;
    m.Update(CollisionStep{none, nullptr, nullptr, CollisionWorld{&world, 0}, &budget, &next, &forces, nullptr}, *first.buffer, 0, 12, lanes);
    EXPECT_EQ(4u, world.queried);
    EXPECT_FALSE(world.lastDynamic) << "moving colliders only at quality 0";
    EXPECT_EQ(0, budget);
    // Budget and window start are both updated by the step: four used up, and the next window
    // begins at particle 4.
    EXPECT_EQ(4u, next);
    EXPECT_GT(m.GetCache()->GetCount(), 0u);
    size_t bounced = 0;
    for (size_t i = 0; i < 12; ++i)
        bounced += first.Velocity(i).z < 0.0f;
    EXPECT_EQ(12u, bounced) << "four by the query, eight by the cache";

    // The next window starts where the last one stopped; a budget past the range carries over
    // rounded up to whole groups.
    ParticleModuleTestBench second(12);
    fill(second);
    budget = 10;
    m.Update(CollisionStep{none, nullptr, nullptr, CollisionWorld{&world, 0}, &budget, &next, &forces, nullptr}, *second.buffer, 0, 12, lanes);
    // The window starts at 4 and asks for ten, but only particles 4 to 11 exist, so eight are
    // queried on top of the earlier four.
    EXPECT_EQ(4u + 8u, world.queried);
    EXPECT_EQ(4, budget) << "10 - 8, rounded up to 4";
    // The start moves on by the whole budget asked for, 4 + 10, even though the range ended at 12.
    EXPECT_EQ(14u, next);
}

TEST(CollisionModuleTests, TheFrameAppliesTheCollisionForcesAfterTheJobs)
{
    // Declared first so that it is destroyed last, after the scene and the system that query it.
    // The test does not hand it to the system; the counts at the end show that the system finds it
    // by itself.
    FakeWorld2D world;
    world.wallZ = 0.3f;
    ParticleTestClock clock;
    clock.delta = 0.1f;
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    ParticleSystemModules& m = system.GetModules();
    system.GetReadOnlyState().autoRandomSeed = false;
    m.shape.enabled = false;
    m.emission.data.rateOverTime.Reset(kModeScalar, 100.0f);
    m.initial.startSpeed.Reset(kModeScalar, 5.0f);
    m.collision.enabled = true;
    m.collision.type = kCollisionWorld;
    m.collision.collisionMode = 1;
    // A non-zero force is needed here, as the last check is on forces arriving at the world.
    m.collision.colliderForce = 1.0f;
    system.Play(true);
    for (int frame = 0; frame < 5; ++frame)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    EXPECT_GT(world.syncs, 0) << "the world brought up to date before its first query of a frame";
    EXPECT_GT(world.queries, 0);
    EXPECT_GT(world.applied, 0u) << "the forces reach the world on the main thread";
}

// A hit of a living particle fires the collision sub-emitters at the contact; a particle dead
// before its hit fires nothing.
TEST(CollisionModuleTests, HitsOfLivingParticlesFireTheCollisionSubEmitters)
{
    ParticleTestScene scene;
    ParticleSystem& parent = scene.Add();
    ParticleSystem& child = scene.Add();
    // Without a shape the sparks are born exactly at the emission point, so their positions can be
    // compared with the parent particle's.
    child.GetModules().shape.enabled = false;
    child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    child.GetModules().emission.data.burstCount = 1;
    child.GetModules().emission.data.bursts[0].countCurve.Reset(kModeScalar, 2.0f);
    parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    SubModule& sub = parent.GetModules().sub;
    sub.enabled = true;
    sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&child), kSubEmitterCollision, 0, 1.0f});
    ParticleSystemUpdateContext context(parent, parent.GetReadOnlyState(), parent.GetState(), 0.0f, ParticleSystemStepTimes());
    // Has to run before the module's Update, which fires the child through this same context.
    ParticleSystem::PrepareSubEmitters(context, parent);

    CollisionPlanes planes(kMemParticles);
    planes.planes.push_back(CollisionPlane{Plane(Vector3f(0.0f, 1.0f, 0.0f), 0.0f), 30});
    // With three particles, the last lane of the group has none. One particle hits alive, one
    // misses and one is dead, so only the first may fire.
    ParticleModuleTestBench bench(3);
    for (size_t i = 0; i < 3; ++i)
    {
        bench.buffer->position.x[i] = float(i);
        bench.buffer->position.y[i] = i == 1 ? 5.0f : 0.2f;  // particle 1 far above the plane
        bench.SetVelocity(i, Vector3f(0.0f, -1.0f, 0.0f));
    }
    // Particle 2 is as close to the plane as particle 0 and would fire too if its age were not
    // past 100.
    bench.buffer->agePercent[2] = 150.0f;
    CollisionModule m(kMemParticles);
    m.enabled = true;
    const float lanes[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    CollisionStep step = PlaneStep(planes);
    // PlaneStep leaves this unset; the module reaches the prepared sub-emitters through it.
    step.context = &context;
    m.Update(step, *bench.buffer, 0, 3, lanes);
    const ParticleBuffer& sparks = child.GetParticles();
    ASSERT_EQ(2u, sparks.GetParticleCount()) << "particle 0's burst alone";
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(0.0f, sparks.position.x[i]);
        // From y 0.2 the particle is 0.3 below its contact height of 0.5 and is mirrored to 0.8.
        // The burst uses that final position, not the contact point.
        EXPECT_NEAR(0.8f, sparks.position.y[i], 1e-6f) << "at the particle after its bounce";
    }
}
