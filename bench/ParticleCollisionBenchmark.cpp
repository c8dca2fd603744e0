// The particle system's 3-D world collision: 10,000 particles in packets of four, each moving
// one step through a field of 200 boxes over a 5,000-triangle ground mesh, through the raycast
// interface's ParticleWorldCollision (one box overlap for all, bounds tests per packet, sweeps
// only against the candidates a particle's swept bounds touch), against the direct loop a user
// would write first: one kit sphere sweep per particle against every collider of the scene.
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kParticles = 10000;
constexpr int kBoxes = 200;
constexpr int kGridSide = 50; // 50 x 50 squares, two triangles each: 5,000
constexpr float kRadius = 0.1f;
constexpr float kStep = 1.0f / 60.0f;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "ParticleCollisionBenchmark: %s\n", what);
    std::abort();
}

// A linear congruential generator: the unsigned arithmetic wraps at 32 bits by design, and the
// caller's state moves on through the reference. The lowest bits of such a generator repeat after
// short periods, so eight are dropped and 24 are returned.
uint32_t Next(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

float Unit(uint32_t& state)
{
    // Sixteen bits over 65535 give a value from 0 to 1 with both ends possible.
    return float(Next(state) & 0xFFFF) / 65535.0f;
}

// The ground: a 100 x 100 grid at y = 0 of kGridSide squares a side.
Mesh* GroundMesh()
{
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> indices;
    // A cell is 2 units wide. Fifty squares need 51 vertices a side, hence the <= in both loops:
    // 2,601 vertices running from -50 to 50.
    const float cell = 100.0f / kGridSide;
    for (int z = 0; z <= kGridSide; ++z)
        for (int x = 0; x <= kGridSide; ++x)
            vertices.push_back(Vector3f(float(x) * cell - 50.0f, 0.0f, float(z) * cell - 50.0f));
    for (int z = 0; z < kGridSide; ++z)
        for (int x = 0; x < kGridSide; ++x)
        {
            // A row holds 51 vertices, so the square at x = 0, z = 1 has a = 51, b = 52, c = 102
            // and d = 103. The triangles (a, c, b) and (b, c, d) share the edge b-c and wind the
            // same way, with both cross products pointing to +y.
            const uint32_t a = uint32_t(z * (kGridSide + 1) + x), b = a + 1, c = a + kGridSide + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // The vertices go in before the 15,000 indices that refer to them, and a refusal of the
    // vertices skips the indices.
    if (!mesh->SetVertices(vertices.data(), vertices.size()) || !mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0, 0))
        Fail("the ground mesh was refused");
    return mesh;
}

// The scene, made once: the boxes above the ground in a 100 x 100 area.
struct Scene
{
    std::vector<Collider*> colliders;

    Scene()
    {
        // Mesh is registered with the others because the ground is made from code below.
        StartObjectModel([] {
            RegisterGameCodeTypes();
            RegisterMiscTypes();
            Mesh::RegisterClass();
            RegisterPhysicsTypes();
        });
        SetManagerBySlot(ManagerContext::kPhysicsManager, CreateObjectFromCode<PhysicsManager>());
        // A constant seed gives every run of the program the same field of boxes. Their centres
        // lie within 50 units of the origin in x and z, and from 0.5 to 3.5 in y.
        uint32_t state = 4242u;
        for (int i = 0; i < kBoxes; ++i)
        {
            GameObject& box = GameObjectUtility::CreateGameObject("Box", true, "Transform", "BoxCollider", nullptr);
            box.GetTransformPtr()->SetPosition(Vector3f(Unit(state) * 100.0f - 50.0f, 0.5f + Unit(state) * 3.0f, Unit(state) * 100.0f - 50.0f));
            // Components keep the order of the names given: the Transform is at index 0 and the
            // collider at 1. The cast is unchecked, so adding a component before the collider
            // would break it.
            colliders.push_back(static_cast<Collider*>(box.GetComponentPtrAtIndex(1)));
        }
        GameObject& ground = GameObjectUtility::CreateGameObject("Ground", true, "Transform", "MeshCollider", nullptr);
        auto* meshCollider = static_cast<MeshCollider*>(ground.GetComponentPtrAtIndex(1));
        meshCollider->SetSharedMesh(GroundMesh()->GetInstanceID());
        colliders.push_back(meshCollider);
        // Runs after every object is placed, so that the poses the benchmarks query and read are
        // the final ones.
        PhysicsManager::SyncTransforms();
        // Tested once here, because ParticleWorldCollision uses the interface without testing it
        // again.
        if (GetIRaycast() == nullptr)
            Fail("no raycast interface");
    }
};

Scene& GetScene()
{
    // The first caller builds the scene and later ones share it, so the object model is started
    // once whichever benchmark runs first.
    static Scene scene;
    return scene;
}

// Particles falling at 5 to 15 units a second through the box layer, one step each.
std::vector<ParticleSweepGroup> Packets()
{
    std::vector<ParticleSweepGroup> packets(kParticles / 4);
    uint32_t state = 777u;
    for (size_t p = 0; p < packets.size(); ++p)
        for (int k = 0; k < 4; ++k)
        {
            ParticleSweepGroup& g = packets[p];
            // Packet 3, lane 2 holds particle 14.
            g.index[k] = int32_t(p * 4 + size_t(k));
            g.startX[k] = Unit(state) * 100.0f - 50.0f;
            // Starts range from the ground plane up to 4 units, so some of the lowest particles
            // cross the ground within their step.
            g.startY[k] = Unit(state) * 4.0f;
            g.startZ[k] = Unit(state) * 100.0f - 50.0f;
            // The fall is between 5 / 60 = 0.083 and 15 / 60 = 0.25 units, while the sideways
            // drift stays within 0.05 on each axis. A step therefore has a length above zero,
            // which DirectSweepLoop needs when it divides by it.
            const float fall = (5.0f + Unit(state) * 10.0f) * kStep;
            g.endX[k] = g.startX[k] + (Unit(state) - 0.5f) * 0.1f;
            g.endY[k] = g.startY[k] - fall;
            g.endZ[k] = g.startZ[k] + (Unit(state) - 0.5f) * 0.1f;
            g.radius[k] = kRadius;
        }
    return packets;
}

void ParticleWorldCollision(benchmark::State& state)
{
    // Called for its effect: the engine and the colliders must exist before the query is timed.
    GetScene();
    const std::vector<ParticleSweepGroup> packets = Packets();
    const float times[4] = {kStep, kStep, kStep, kStep};
    ParticleCollisionParameters parameters;
    // The extra one is for the ground mesh.
    parameters.maxCollisionShapes = kBoxes + 1;
    dynamic_array<ParticleCollisionRecord> collisions(kMemTempAlloc);
    dynamic_array<ParticleForceRecord> forces(kMemTempAlloc);
    size_t hits = 0;
    for (auto _ : state)
    {
        // Both outputs start each pass empty, so the hit count is that of a single pass.
        collisions.clear();
        forces.clear();
        GetIRaycast()->ParticleWorldCollision(PhysicsManager::GetDefaultPhysicsSceneHandle(), times, packets.data(), packets.size(), kParticles, parameters,
            collisions, forces);
        hits = collisions.size();
        benchmark::DoNotOptimize(collisions.data());
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}

// Every particle swept against every collider, the nearest hit kept.
void DirectSweepLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    const std::vector<ParticleSweepGroup> packets = Packets();
    // A target points at the collider's own geometry and holds its pose, gathered once before
    // timing. That is valid while the colliders stay alive and unmoved, as they do for the whole
    // loop.
    struct Target
    {
        const PhysicsKit::Geometry* geometry;
        PhysicsKit::Transform pose;
    };
    std::vector<Target> targets;
    for (Collider* collider : scene.colliders)
    {
        const PhysicsKit::Shape* shape = collider->GetShape();
        targets.push_back({&shape->GetGeometry(), shape->GetActor()->GetGlobalPose()});
    }
    size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const ParticleSweepGroup& g : packets)
            for (int k = 0; k < 4; ++k)
            {
                const Vector3f start(g.startX[k], g.startY[k], g.startZ[k]), end(g.endX[k], g.endY[k], g.endZ[k]);
                const Vector3f travel = end - start;
                const float length = Magnitude(travel);
                // The sphere the query sweeps: 0.849 r from 0.151 r further back.
                const float r = g.radius[k];
                // The swept sphere is smaller than the particle, so it travels further to bring
                // its front to the same place. With r = 0.1 its radius is 0.0849 and the extra
                // distance 0.0151, which puts the front 0.1 beyond the end point, where the full
                // sphere's would be.
                float nearest = length + 0.151f * r;
                bool hit = false;
                for (const Target& target : targets)
                {
                    PhysicsKit::SweepHit result;
                    // The nearest distance so far is passed as the sweep's limit, so each hit
                    // shortens the search for the colliders still to come and the last one
                    // recorded is the nearest. The lower bound of 1e-6 keeps the radius positive
                    // even for a particle of radius zero.
                    if (PhysicsKit::GeometrySweepSphere(std::max(r - 0.151f * r, 1e-6f), ToKit(start), ToKit(travel / length), nearest, *target.geometry, target.pose,
                            PhysicsKit::kHitNormal | PhysicsKit::kHitDistance, &result) != 0)
                    {
                        nearest = result.distance;
                        hit = true;
                    }
                }
                // Counts particles, not contacts: one that meets both a box and the ground adds 1.
                hits += hit ? 1 : 0;
            }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}
} // namespace

BENCHMARK(ParticleWorldCollision)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectSweepLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
