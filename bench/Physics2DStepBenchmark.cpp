// One fixed step of the 2-D physics: N dynamic unit boxes in columns over a static ground,
// stepped through the engine's world manager (transform sync before the step, then the world
// step, pose write-back to the transforms, the moves' restore and the interpolation list)
// against the same world stepped with b2World::Step alone. The ratio is what the engine layer
// adds to a step. Bodies never sleep on either side, so every step costs the same; both sides
// settle for the same number of steps first. Compared (tools/bench-ratios):
//   Step2D ... N = 100, 1,000 and 5,000 boxes.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr float kStep = 0.02f;
constexpr int kColumns = 100;
constexpr float kColumnSpacing = 1.5f;
constexpr int kSettleSteps = 60;

// The engine's start-up order, once per process (a benchmark process never shuts down).
PhysicsManager2D& StartEngineOnce()
{
    static bool started = false;
    if (!started)
    {
        started = true;
        StartObjectModel([] {
            RegisterGameCodeTypes();
            RegisterInputTypes();
            RegisterPhysics2DTypes();
            InitializePhysics2DModule();
        });
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, CreateObjectFromCode<Physics2DSettings>());
        SetManagerBySlot(ManagerContext::kTimeManager, CreateObjectFromCode<TimeManager>());
        GetPhysicsManager2D()->SetGravity(Vector2f(0.0f, -9.81f));
    }
    return *GetPhysicsManager2D();
}

b2Vec2 BoxPosition(int i)
{
    const int column = i % kColumns, row = i / kColumns;
    return b2Vec2((float(column) - 0.5f * kColumns) * kColumnSpacing, 0.5f + float(row));
}

float GroundWidth()
{
    return kColumns * kColumnSpacing + 10.0f;
}

GameObject& MakeObject(const b2Vec2& position)
{
    GameObject& gameObject = *CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
    gameObject.GetTransformPtr()->SetPosition(Vector3f(position.x, position.y, 0.0f));
    gameObject.Activate();
    return gameObject;
}

void EngineStep(benchmark::State& state)
{
    PhysicsManager2D& manager = StartEngineOnce();
    PhysicsScene2D* scene = manager.GetPhysicsScene(manager.GetDefaultPhysicsScene());
    std::vector<GameObject*> roots;
    roots.push_back(&MakeObject(b2Vec2(0.0f, -0.5f)));
    static_cast<BoxCollider2D*>(GameObjectUtility::AddComponent(*roots.back(), BoxCollider2D::GetTypeStatic()))->SetSize(Vector2f(GroundWidth(), 1.0f));
    for (int i = 0; i < int(state.range(0)); ++i)
    {
        roots.push_back(&MakeObject(BoxPosition(i)));
        Rigidbody2D& body = *static_cast<Rigidbody2D*>(GameObjectUtility::AddComponent(*roots.back(), Rigidbody2D::GetTypeStatic()));
        body.SetSleepMode(Rigidbody2D::kNeverSleep);
        GameObjectUtility::AddComponent(*roots.back(), BoxCollider2D::GetTypeStatic());
    }
    for (int i = 0; i < kSettleSteps; ++i)
        manager.Simulate(scene, kStep);
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.Simulate(scene, kStep));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    for (GameObject* root : roots)
        GameObjectUtility::DestroyObjectFully(root);
    manager.ResetEmptyScenes();
}

// The same bodies and fixtures as the engine makes: the collider's skin and default material,
// the rigid body's mass of 1 and angular drag, sleep off.
void Box2DStep(benchmark::State& state)
{
    StartEngineOnce();
    b2World world(b2Vec2(0.0f, -9.81f));
    const float skin = GetPhysics2DTuning().contactOffset;
    b2BodyDef groundDef;
    groundDef.awake = false;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f * GroundWidth(), 0.5f, b2Vec2(0.0f, -0.5f), 0.0f);
    shape.m_radius = skin;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = 0.4f;
    fixture.density = 1.0f;
    ground->CreateFixture(&fixture);

    shape.SetAsBox(0.5f, 0.5f);
    shape.m_radius = skin;
    for (int i = 0; i < int(state.range(0)); ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = BoxPosition(i);
        def.angularDamping = 0.05f;
        def.allowSleep = false;
        b2Body* body = world.CreateBody(&def);
        body->CreateFixture(&fixture);
        b2MassData mass;
        body->GetMassData(&mass);
        mass.I /= mass.mass;
        mass.mass = 1.0f;
        body->SetMassData(&mass);
    }
    for (int i = 0; i < kSettleSteps; ++i)
        world.Step(kStep, 8, 3);
    for (auto _ : state)
    {
        world.Step(kStep, 8, 3);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
} // namespace

BENCHMARK(EngineStep)->Name("Step2D/project")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Box2DStep)->Name("Step2D/peer-box2d")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
