// Ray casts through the engine's 3-D query layer (PhysicsQuery over the physics kit: the scene's
// filter callbacks, the layer and trigger tests, the hit conversion) against Bullet's
// btCollisionWorld::rayTest over the same static boxes in a btDbvtBroadphase world. Unit boxes
// stand in columns of 10 along z (N / 10 columns on a square grid 2 units apart); each ray runs
// along +z through a column picked from a fixed sequence, so it crosses 10 boxes. Compared
// (tools/bench-ratios):
//   RaycastNonAlloc ... every hit into a 50-hit array, against Bullet's all-hits callback;
//   Raycast ........... the closest hit, against Bullet's closest-hit callback;
// for N = 100 and 10,000 boxes. And the binding's overhead: 10,000 script Physics.Raycast calls
// (the nearest-hit form through its internal call) over 1,000 boxes, against the same 10,000
// casts called on the query layer directly (ScriptRaycast).
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Platform/Tarnix/Runtime.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlayerAssemblies.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/Physics/Physics.h"

#include <btBulletCollisionCommon.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kDepth = 10;
constexpr float kSpacing = 2.0f;
constexpr int kRays = 256;
constexpr int kHitCapacity = 50;
constexpr int kScriptBoxes = 1000;
constexpr int kScriptCasts = 10000;

struct Column
{
    float x, y;
};

std::vector<Column> Columns(int boxes)
{
    const int columns = boxes / kDepth;
    const int side = int(std::ceil(std::sqrt(double(columns))));
    std::vector<Column> result;
    for (int i = 0; i < columns; ++i)
        result.push_back({float(i % side) * kSpacing, float(i / side) * kSpacing});
    return result;
}

// Rays along +z through columns picked by a fixed linear congruential sequence.
std::vector<Ray> Rays(const std::vector<Column>& columns)
{
    std::vector<Ray> rays;
    uint32_t state = 12345u;
    for (int i = 0; i < kRays; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const Column& c = columns[(state >> 8) % columns.size()];
        rays.push_back(Ray(Vector3f(c.x + 0.1f, c.y - 0.2f, -5.0f), Vector3f(0.0f, 0.0f, 1.0f)));
    }
    return rays;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "PhysicsQueryBenchmark: %s\n", what);
    std::abort();
}

// The object model with the physics module, and the script runtime as the player starts it:
// every binding bound, the engine's script images, a script manager over them.
void StartEngineOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
        RegisterPhysicsTypes();
    });
    SetManagerBySlot(ManagerContext::kPhysicsManager, CreateObjectFromCode<PhysicsManager>());
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        Fail("the script runtime did not start");
    RegisterEngineScriptImages();
    if (!Tarnix::VerifyMetadata())
        Fail("the engine's images failed the metadata check");
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    SetPlayerAssemblies(*manager);
    manager->AwakeFromLoad(0);
    if (!manager->IsScriptingReady())
        Fail("scripting is not ready");
}

// The engine's scene of N boxes, made once per N (a benchmark process never shuts down).
void FillEngineScene(int boxes)
{
    StartEngineOnce();
    static std::vector<GameObject*> made;
    for (GameObject* gameObject : made)
        GameObjectUtility::DestroyObjectFully(gameObject);
    made.clear();
    for (const Column& c : Columns(boxes))
        for (int z = 0; z < kDepth; ++z)
        {
            GameObject& box = GameObjectUtility::CreateGameObject("Box", true, "Transform", "BoxCollider", nullptr);
            box.GetTransformPtr()->SetPosition(Vector3f(c.x, c.y, float(z) * kSpacing));
            made.push_back(&box);
        }
    // The moves reach the kit at the next sync, as at the next step.
    PhysicsManager::SyncTransforms();
}

struct BulletWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btBoxShape shape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit BulletWorld(int boxes)
    {
        for (const Column& c : Columns(boxes))
            for (int z = 0; z < kDepth; ++z)
            {
                auto object = std::make_unique<btCollisionObject>();
                object->setCollisionShape(&shape);
                btTransform pose;
                pose.setIdentity();
                pose.setOrigin(btVector3(c.x, c.y, float(z) * kSpacing));
                object->setWorldTransform(pose);
                world.addCollisionObject(object.get());
                objects.push_back(std::move(object));
            }
        world.updateAabbs();
    }
    ~BulletWorld()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
};

btVector3 To(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}

void Engine_RaycastNonAlloc(benchmark::State& state)
{
    const int boxes = int(state.range(0));
    FillEngineScene(boxes);
    const std::vector<Ray> rays = Rays(Columns(boxes));
    const int32_t scene = PhysicsManager::GetDefaultPhysicsSceneHandle();
    RaycastHit hits[kHitCapacity];
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state)
    {
        found += PhysicsQuery::RaycastNonAlloc(scene, rays[i++ % rays.size()], hits, kHitCapacity, 100.0f, -1, 2);
        benchmark::DoNotOptimize(hits);
    }
    if (found != int64_t(state.iterations()) * kDepth)
        state.SkipWithError("a ray missed boxes");
}

void Bullet_RaycastNonAlloc(benchmark::State& state)
{
    const int boxes = int(state.range(0));
    BulletWorld bullet(boxes);
    const std::vector<Ray> rays = Rays(Columns(boxes));
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state)
    {
        const Ray& ray = rays[i++ % rays.size()];
        const btVector3 from = To(ray.origin), to = To(ray.origin + ray.direction * 100.0f);
        btCollisionWorld::AllHitsRayResultCallback callback(from, to);
        bullet.world.rayTest(from, to, callback);
        found += callback.m_collisionObjects.size();
        benchmark::DoNotOptimize(callback.m_hitPointWorld.size());
    }
    if (found != int64_t(state.iterations()) * kDepth)
        state.SkipWithError("a ray missed boxes");
}

void Engine_Raycast(benchmark::State& state)
{
    const int boxes = int(state.range(0));
    FillEngineScene(boxes);
    const std::vector<Ray> rays = Rays(Columns(boxes));
    const int32_t scene = PhysicsManager::GetDefaultPhysicsSceneHandle();
    size_t i = 0;
    for (auto _ : state)
    {
        RaycastHit hit;
        const bool found = PhysicsQuery::Raycast(scene, rays[i++ % rays.size()], 100.0f, hit, -1, 2);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(hit);
    }
}

void Bullet_Raycast(benchmark::State& state)
{
    const int boxes = int(state.range(0));
    BulletWorld bullet(boxes);
    const std::vector<Ray> rays = Rays(Columns(boxes));
    size_t i = 0;
    for (auto _ : state)
    {
        const Ray& ray = rays[i++ % rays.size()];
        const btVector3 from = To(ray.origin), to = To(ray.origin + ray.direction * 100.0f);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        bullet.world.rayTest(from, to, callback);
        benchmark::DoNotOptimize(callback.m_hitPointWorld);
    }
}

// One iteration: the 10,000 casts, each along a ray of the fixed sequence; every one hits.
void Script_Raycast(benchmark::State& state)
{
    FillEngineScene(kScriptBoxes);
    std::vector<TrelmEngine::Ray> rays;
    for (const Ray& ray : Rays(Columns(kScriptBoxes)))
        rays.push_back(TrelmEngine::Ray::Make(TrelmEngine::Vector3{ray.origin.x, ray.origin.y, ray.origin.z},
                                              TrelmEngine::Vector3{ray.direction.x, ray.direction.y, ray.direction.z}));
    int64_t found = 0;
    for (auto _ : state)
        for (int cast = 0; cast < kScriptCasts; ++cast)
        {
            TrelmEngine::RaycastHit hit;
            found += TrelmEngine::Physics::Raycast(rays[size_t(cast) % rays.size()], hit, 100.0f, -1, TrelmEngine::QueryTriggerInteraction::Collide);
            benchmark::DoNotOptimize(hit);
        }
    if (found != int64_t(state.iterations()) * kScriptCasts)
        state.SkipWithError("a ray missed the boxes");
}

void Direct_Raycast(benchmark::State& state)
{
    FillEngineScene(kScriptBoxes);
    const std::vector<Ray> rays = Rays(Columns(kScriptBoxes));
    const int32_t scene = PhysicsManager::GetDefaultPhysicsSceneHandle();
    int64_t found = 0;
    for (auto _ : state)
        for (int cast = 0; cast < kScriptCasts; ++cast)
        {
            RaycastHit hit;
            found += PhysicsQuery::Raycast(scene, rays[size_t(cast) % rays.size()], 100.0f, hit, -1, 2);
            benchmark::DoNotOptimize(hit);
        }
    if (found != int64_t(state.iterations()) * kScriptCasts)
        state.SkipWithError("a ray missed the boxes");
}
}

BENCHMARK(Engine_RaycastNonAlloc)->Name("RaycastNonAlloc/project")->Arg(100)->Arg(10000);
BENCHMARK(Bullet_RaycastNonAlloc)->Name("RaycastNonAlloc/peer-bullet")->Arg(100)->Arg(10000);
BENCHMARK(Engine_Raycast)->Name("Raycast/project")->Arg(100)->Arg(10000);
BENCHMARK(Bullet_Raycast)->Name("Raycast/peer-bullet")->Arg(100)->Arg(10000);
BENCHMARK(Script_Raycast)->Name("ScriptRaycast/project")->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_Raycast)->Name("ScriptRaycast/peer-query-layer")->Unit(benchmark::kMillisecond);
