// The 3-D physics step: 500 unit boxes dropped in a 10 x 10 x 5 lattice onto a ground box, 100
// steps of 0.02 s from the drop (they settle into a pile), through the engine's Simulate (the
// transform sync, the kit's step over Bullet, the write-back by depth and the event pass) beside
// the same world stepped by Bullet directly in this program (compounds of one child, as the kit
// builds them; the same solver iterations). The ratio is the engine's and the kit's overhead.
// Compared (tools/bench-ratios):
//   EngineSimulate ... PhysicsManager::Simulate of the default scene, 100 steps, against
//   BulletStep ....... btDiscreteDynamicsWorld::stepSimulation, 100 steps.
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

#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kSide = 10, kLayers = 5, kSteps = 100;
constexpr float kStep = 0.02f;

Vector3f LatticePoint(int i)
{
    const int x = i % kSide, z = (i / kSide) % kSide, y = i / (kSide * kSide);
    return Vector3f(float(x) * 1.1f - 5.0f, 1.0f + float(y) * 1.1f, float(z) * 1.1f - 5.0f);
}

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

GameObject& MakeObject(const Vector3f& position)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    auto& transform = *static_cast<Transform*>(GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic()));
    transform.SetPosition(position);
    gameObject->Activate();
    return *gameObject;
}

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
    btBoxShape groundBox {btVector3(20.0f, 0.5f, 20.0f)};
    btBoxShape box {btVector3(0.5f, 0.5f, 0.5f)};
    btCompoundShape groundCompound {false, 1};
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::unique_ptr<btCollisionObject> ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    DirectWorld()
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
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
        for (int s = 0; s < kSteps; ++s)
            world->world.stepSimulation(kStep, 0, kStep);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
} // namespace

BENCHMARK(EngineSimulate)->Unit(benchmark::kMillisecond);
BENCHMARK(BulletStep)->Unit(benchmark::kMillisecond);
