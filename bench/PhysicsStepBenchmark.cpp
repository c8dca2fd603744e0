// The 3-D physics step: 500 unit boxes dropped in a 10 x 10 x 5 lattice onto a ground box, 100
// steps of 0.02 s from the drop (they settle into a pile), through the engine's Simulate (the
// transform sync, the kit's step over Bullet, the write-back by depth and the event pass) beside
// the same world stepped by Bullet directly in this program (compounds of one child, as the kit
// builds them; the same solver iterations). The ratio is the engine's and the kit's overhead.
// Beside it, 10,000 rays down onto a cooked 20,000-triangle height grid: the kit's triangle mesh
// (its own tree, double precision) against Bullet's btBvhTriangleMeshShape on the same triangles.
// Compared (tools/bench-ratios):
//   EngineSimulate ... PhysicsManager::Simulate of the default scene, 100 steps, against
//   BulletStep ....... btDiscreteDynamicsWorld::stepSimulation, 100 steps;
//   KitMeshRays ...... TriangleMesh::Raycast, 10,000 rays, against
//   BulletMeshRays ... btBvhTriangleMeshShape::performRaycast, 10,000 rays.
// And 2,000 overlapping static trigger boxes (a long list's widget boxes), all moved before each
// of 10 steps:
//   OverlappingStatics/project ...... PhysicsManager::Simulate, whose broad phase never tests
//                                     two statics, against
//   OverlappingStatics/peer-bullet .. a btCollisionWorld over btDbvtBroadphase with the same
//                                     static objects, performDiscreteCollisionDetection.
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include "Platform/PhysicsKit/PhysicsKitCooking.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Times three pairs of workloads, and both sides of each pair take their input from one shared
// source: LatticePoint for the falling boxes, TheGrid for the mesh rays, ListPoint for the stacked
// triggers. The engine benchmarks start the object model once and build with MakeObject in the one
// default scene, so each iteration has to destroy what it made. The Bullet step benchmarks build a
// new world in each iteration instead. Building and removing objects happen with the timer paused,
// and items are counted in steps. The ray benchmarks prepare their mesh before the loop and count
// rays.
constexpr int kSide = 10, kLayers = 5, kSteps = 100;
constexpr float kStep = 0.02f;

// Unpacks i with x fastest, then z, then the layer y. For i = 237 that is x = 7, z = 3, y = 2,
// giving (2.7, 3.2, -1.7). The pitch of 1.1 leaves a gap of 0.1 between unit boxes, and the lowest
// centres at y = 1 put their undersides 0.5 above the ground's top at y = 0, so nothing touches at
// the start.
Vector3f LatticePoint(int i)
{
    const int x = i % kSide, z = (i / kSide) % kSide, y = i / (kSide * kSide);
    return Vector3f(float(x) * 1.1f - 5.0f, 1.0f + float(y) * 1.1f, float(z) * 1.1f - 5.0f);
}

// Each engine-side benchmark calls this first, and the static flag makes repeat calls return at
// once, since a benchmark function can be entered several times in one process. The types are
// registered before the managers are created from them.
void StartEngineOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartObjectModel([] {
        RegisterPhysicsTypes();
        GetTypeManager().RegisterType(MakeObjectTypeRegistration<TimeManager>("TimeManager", "", "Core", 5));
    });
    SetManagerBySlot(ManagerContext::kPhysicsManager, CreateObjectFromCode<PhysicsManager>());
    SetManagerBySlot(ManagerContext::kTimeManager, CreateObjectFromCode<TimeManager>());
}

// The position is set before Activate, so the object is already in place when it becomes active;
// callers add colliders and bodies afterwards. The caller keeps the pointer and ends the object
// with DestroyObjectFully.
GameObject& MakeObject(const Vector3f& position)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    auto& transform = *static_cast<Transform*>(GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic()));
    transform.SetPosition(position);
    gameObject->Activate();
    return *gameObject;
}

// One iteration is a whole drop of 100 steps from a fresh lattice, because the cost of a step
// changes as the boxes fall, collide and settle. Reusing the settled pile would measure a
// different load.
void EngineSimulate(benchmark::State& state)
{
    StartEngineOnce();
    PhysicsManager& manager = *GetPhysicsManager();
    const int32_t scene = PhysicsManager::GetDefaultPhysicsSceneHandle();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<GameObject*> objects;
        GameObject& ground = MakeObject(Vector3f(0.0f, -0.5f, 0.0f));
        // The ground gets no Rigidbody. Its box is 1 high and centred at y = -0.5, so the top face
        // lies at y = 0.
        static_cast<BoxCollider*>(GameObjectUtility::AddComponent(ground, BoxCollider::GetTypeStatic()))->SetSize(Vector3f(40.0f, 1.0f, 40.0f));
        objects.push_back(&ground);
        for (int i = 0; i < kSide * kSide * kLayers; ++i)
        {
            GameObject& box = MakeObject(LatticePoint(i));
            GameObjectUtility::AddComponent(box, BoxCollider::GetTypeStatic());
            GameObjectUtility::AddComponent(box, Rigidbody::GetTypeStatic());
            objects.push_back(&box);
        }
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s)
            manager.Simulate(scene, kStep);
        state.PauseTiming();
        // The default scene outlives the iteration and is also used by EngineStatics, so boxes
        // left behind would overlap the next lattice and change its load.
        for (GameObject* object : objects)
            GameObjectUtility::DestroyObjectFully(object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// The kit's Bullet layout of the same world: compounds of one child, the kit's solver settings.
struct DirectWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher {&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world {&dispatcher, &broadphase, &solver, &configuration};
    // Bullet takes half extents, so 20, 0.5, 20 is the same ground as the engine's size of 40, 1,
    // 40.
    btBoxShape groundBox {btVector3(20.0f, 0.5f, 20.0f)};
    btBoxShape box {btVector3(0.5f, 0.5f, 0.5f)};
    btCompoundShape groundCompound {false, 1};
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::unique_ptr<btCollisionObject> ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    DirectWorld()
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        // Bullet's own default is 10 iterations. The count drives the solver's cost, so it has to
        // stay equal to the kit's for the ratio to mean anything.
        world.getSolverInfo().m_numIterations = 6;
        groundCompound.addChildShape(btTransform::getIdentity(), &groundBox);
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(&groundCompound);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f)));
        ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(ground.get());
        for (int i = 0; i < kSide * kSide * kLayers; ++i)
        {
            auto compound = std::make_unique<btCompoundShape>(false, 1);
            compound->addChildShape(btTransform::getIdentity(), &box);
            // The inertia of a solid cube of mass 1 and side 1 is (1 + 1) / 12 = 1/6 about each
            // axis, given here directly. There is no motion state, so the start pose is set on the
            // body itself below.
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound.get(), btVector3(1.0f, 1.0f, 1.0f) / 6.0f);
            info.m_friction = 0.6f;
            info.m_angularDamping = 0.05f;
            // The kit's sleep speeds from the manager's energy threshold 0.005: sqrt(2 E).
            info.m_linearSleepingThreshold = info.m_angularSleepingThreshold = 0.1f;
            auto body = std::make_unique<btRigidBody>(info);
            const Vector3f at = LatticePoint(i);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
            compounds.push_back(std::move(compound));
        }
    }
    // Members are destroyed in reverse order, so the bodies and the ground would be freed before
    // the world, whose destructor still walks the objects it holds. Taking them out first leaves
    // it no dangling pointers.
    ~DirectWorld()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeCollisionObject(ground.get());
    }
};

void BulletStep(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<DirectWorld>();
        state.ResumeTiming();
        // With a maximum of 0 substeps Bullet takes the passed time as one variable step, so each
        // call does exactly one step of 0.02 s and carries no remainder over to the next.
        for (int s = 0; s < kSteps; ++s)
            world->world.stepSimulation(kStep, 0, kStep);
        state.PauseTiming();
        // Frees the world while the timer is stopped; leaving it to the end of the scope would add
        // the teardown to the measured time.
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
// ---- rays onto a triangle mesh ------------------------------------------------------------------
constexpr int kGrid = 101, kRays = 10000;

// A height field of 101 x 101 vertices, 0.1 apart, spanning 0 to 10 in x and z with heights
// between -1 and 1. Its 100 x 100 cells give 20,000 triangles.
struct Grid
{
    std::vector<PhysicsKit::Vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<PhysicsKit::Vec3> origins;
    Grid()
    {
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i)
                vertices.push_back({float(i) * 0.1f, std::sin(float(i) * 0.3f) * std::cos(float(j) * 0.2f), float(j) * 0.1f});
        for (int j = 0; j + 1 < kGrid; ++j)
            for (int i = 0; i + 1 < kGrid; ++i)
            {
                // a and b are neighbours along x, c and d the same pair one row further in z. For
                // i = 3, j = 2: a = 205, b = 206, c = 306, d = 307.
                const uint32_t a = uint32_t(j * kGrid + i), b = a + 1, c = a + uint32_t(kGrid), d = c + 1;
                // Both triangles are wound so that their normals point up (+y). The rays come from
                // above and NearestHit drops back faces, so the opposite winding would make the
                // Bullet side miss every triangle.
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        uint32_t state = 12345;
        // The unsigned state wraps at 2^32 by design. Its top 24 bits divided by 2^24 give a value
        // from 0 up to but not including 1, which a float holds exactly.
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1 << 24);
        };
        // The origins stay 0.05 inside the grid's edges, and a ray of length 10 from y = 3 reaches
        // y = -7, so each one passes through the surface. The braces fix the order of the two
        // draws, x before z, which keeps the sequence repeatable.
        for (int r = 0; r < kRays; ++r)
            origins.push_back({0.05f + next() * 9.9f, 3.0f, 0.05f + next() * 9.9f});
    }
};

// Built on the first call and shared by both ray benchmarks. It is constant from then on, so
// pointers into its vectors stay valid, which the Bullet shape relies on.
const Grid& TheGrid()
{
    static const Grid grid;
    return grid;
}

class VectorOut final : public PhysicsKit::OutputStream
{
public:
    uint32_t Write(const void* data, uint32_t size) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return size;
    }
    std::vector<uint8_t> bytes;
};

// Reads from the caller's vector by reference, so that vector must outlive the stream and stay
// unchanged while it is read.
class VectorIn final : public PhysicsKit::InputStream
{
public:
    explicit VectorIn(const std::vector<uint8_t>& data) : m_Bytes(data) {}
    uint32_t Read(void* data, uint32_t size) override
    {
        // Clamps to what is left, so m_At never passes the end and Remaining cannot wrap. With 10
        // bytes and m_At = 7, a request for 5 copies 3 and returns 3; at the end it returns 0.
        const size_t count = std::min<size_t>(size, m_Bytes.size() - m_At);
        std::memcpy(data, m_Bytes.data() + m_At, count);
        m_At += count;
        return uint32_t(count);
    }
    uint64_t Remaining() const override { return m_Bytes.size() - m_At; }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_At = 0;
};

// Cooks the grid into memory and loads the mesh back from those bytes before the loop, so only the
// ray casts are timed. The mesh is released by hand after the loop.
void KitMeshRays(benchmark::State& state)
{
    StartEngineOnce();
    const Grid& grid = TheGrid();
    VectorOut cooked;
    PhysicsKit::CookTriangleMesh(grid.vertices.data(), uint32_t(grid.vertices.size()), grid.indices.data(), uint32_t(grid.indices.size() / 3), cooked);
    VectorIn in(cooked.bytes);
    PhysicsKit::TriangleMesh* mesh = PhysicsKit::CreateTriangleMesh(in);
    // Returning before the loop is the way to end a skipped benchmark; the rays below would go
    // through a null pointer.
    if (mesh == nullptr)
    {
        state.SkipWithError("the grid did not cook");
        return;
    }
    int hits = 0;
    for (auto _ : state)
        for (const PhysicsKit::Vec3& origin : grid.origins)
        {
            PhysicsKit::RaycastHit hit;
            hits += mesh->Raycast(origin, {0.0f, -1.0f, 0.0f}, 10.0f, false, hit) ? 1 : 0;
        }
    benchmark::DoNotOptimize(hits);
    mesh->Release();
    state.SetItemsProcessed(state.iterations() * kRays);
}

// The nearest hit, as the kit's ray cast answers it.
struct NearestHit final : btTriangleRaycastCallback
{
    NearestHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_FilterBackfaces) {}
    // Bullet stores the returned fraction as the new limit and reports only triangles nearer than
    // it. After a hit at 0.4, one at 0.6 is passed over and one at 0.2 is still reported, so the
    // last report is the nearest hit.
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override
    {
        found = true;
        return fraction;
    }
    bool found = false;
};

void BulletMeshRays(benchmark::State& state)
{
    const Grid& grid = TheGrid();
    // The array does not copy: it reads the grid's own indices and vertices by stride, and the
    // casts only satisfy its non-const signature. It must outlive the shape, hence the order of
    // these two declarations.
    btTriangleIndexVertexArray triangles(int(grid.indices.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(grid.indices.data())),
                                         3 * int(sizeof(uint32_t)), int(grid.vertices.size()), const_cast<float*>(&grid.vertices[0].x),
                                         int(sizeof(PhysicsKit::Vec3)));
    // The constructor builds the bounding volume tree, which keeps that cost out of the timed
    // loop.
    btBvhTriangleMeshShape shape(&triangles, true);
    int hits = 0;
    for (auto _ : state)
        for (const PhysicsKit::Vec3& origin : grid.origins)
        {
            // The segment is 10 long, the same reach as the kit's ray. A surface at y = 0.5 is met
            // at fraction 2.5 / 10 = 0.25.
            const btVector3 from(origin.x, origin.y, origin.z), to(origin.x, origin.y - 10.0f, origin.z);
            // A new callback for each ray, since both found and the shrinking limit belong to a
            // single cast.
            NearestHit callback(from, to);
            shape.performRaycast(&callback, from, to);
            hits += callback.found ? 1 : 0;
        }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRays);
}
// ---- overlapping statics ------------------------------------------------------------------------
constexpr int kStatics = 2000, kStaticSteps = 10;

// The 2,000 points span only 0.1999 in y while the boxes are 1 high, so every box overlaps every
// other: 1,999,000 pairs. Each step lifts the whole list by 0.05, so no box keeps its place.
Vector3f ListPoint(int i, int step)
{
    return Vector3f(0.0f, float(i) * 0.0001f + float(step) * 0.05f, 0.0f);
}

// The objects have colliders but no Rigidbody. The position writes are timed together with
// Simulate, because taking in 2,000 moved transforms is part of the load.
void EngineStatics(benchmark::State& state)
{
    StartEngineOnce();
    PhysicsManager& manager = *GetPhysicsManager();
    const int32_t scene = PhysicsManager::GetDefaultPhysicsSceneHandle();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<GameObject*> objects;
        for (int i = 0; i < kStatics; ++i)
        {
            GameObject& item = MakeObject(ListPoint(i, 0));
            auto* box = static_cast<BoxCollider*>(GameObjectUtility::AddComponent(item, BoxCollider::GetTypeStatic()));
            box->SetSize(Vector3f(4.0f, 1.0f, 1.0f));
            box->SetIsTrigger(true);
            objects.push_back(&item);
        }
        state.ResumeTiming();
        // Starts at 1 because the objects were built at step 0; starting at 0 would make the first
        // round of moves change nothing.
        for (int s = 1; s <= kStaticSteps; ++s)
        {
            for (int i = 0; i < kStatics; ++i)
                objects[size_t(i)]->GetTransformPtr()->SetPosition(ListPoint(i, s));
            manager.Simulate(scene, kStep);
        }
        state.PauseTiming();
        for (GameObject* object : objects)
            GameObjectUtility::DestroyObjectFully(object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStaticSteps);
}

void BulletStatics(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btCollisionWorld world(&dispatcher, &broadphase, &configuration);
        btBoxShape box(btVector3(2.0f, 0.5f, 0.5f));
        std::vector<std::unique_ptr<btCompoundShape>> compounds;
        std::vector<std::unique_ptr<btCollisionObject>> objects;
        for (int i = 0; i < kStatics; ++i)
        {
            auto compound = std::make_unique<btCompoundShape>(false, 1);
            compound->addChildShape(btTransform::getIdentity(), &box);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(compound.get());
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            const Vector3f at = ListPoint(i, 0);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            // Bullet keeps a pair only if each object's group is in the other's mask. The static
            // bit is cleared from these masks, so overlaps the tree finds between two of these
            // objects are rejected before they become pairs.
            world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            objects.push_back(std::move(object));
            compounds.push_back(std::move(compound));
        }
        state.ResumeTiming();
        for (int s = 1; s <= kStaticSteps; ++s)
        {
            for (int i = 0; i < kStatics; ++i)
            {
                const Vector3f at = ListPoint(i, s);
                objects[size_t(i)]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            }
            // Setting a transform does not touch the broadphase; this call first refreshes the
            // bounds, of static objects too, then looks for pairs and dispatches them.
            world.performDiscreteCollisionDetection();
        }
        state.PauseTiming();
        // The objects are declared after the world and so are freed before it; they must leave it
        // first.
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStaticSteps);
}
} // namespace

BENCHMARK(EngineStatics)->Name("OverlappingStatics/project")->Unit(benchmark::kMillisecond);
BENCHMARK(BulletStatics)->Name("OverlappingStatics/peer-bullet")->Unit(benchmark::kMillisecond);
// With no Name call, the function's own name is the one reported.
BENCHMARK(EngineSimulate)->Unit(benchmark::kMillisecond);
BENCHMARK(BulletStep)->Unit(benchmark::kMillisecond);
BENCHMARK(KitMeshRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BulletMeshRays)->Unit(benchmark::kMillisecond);
