// Particles against 2-D colliders: one CollideParticles call for 10,000 particles stepping
// among 200 static boxes (the broad-phase's candidates, the box tests of four at once and the
// time of impact against the candidates only), against a direct loop of one b2TimeOfImpact per
// particle and collider, the nearest kept. The ratio is the candidate query's gain. Compared
// (tools/bench-ratios):
//   ParticleCollision2D ... 10,000 particles, 200 boxes.
#include "Modules/Physics2D/ParticleCollisions2D.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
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
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Must stay a multiple of four: the particles are packed into kParticles / 4 groups, here 2,500,
// with no place for a remainder.
constexpr int kParticles = 10000;
constexpr int kBoxes = 200;
constexpr int kColumns = 20;
constexpr float kSpacing = 3.0f;
const float kStepTimes[4] = {0.02f, 0.02f, 0.02f, 0.02f};

// The engine's start-up order, once per process (a benchmark process never shuts down).
PhysicsManager2D& StartEngineOnce()
{
    // Both benchmarks, and every repeated run of either, come through here, so the flag keeps the
    // object model from being started twice in one process.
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
        // The two managers can be created only now, since their types were registered in the
        // callback above.
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, CreateObjectFromCode<Physics2DSettings>());
        SetManagerBySlot(ManagerContext::kTimeManager, CreateObjectFromCode<TimeManager>());
    }
    return *GetPhysicsManager2D();
}

// 200 unit boxes on a 20 x 10 grid 3 units apart, static.
std::vector<GameObject*> MakeBoxes()
{
    std::vector<GameObject*> boxes;
    for (int i = 0; i < kBoxes; ++i)
    {
        GameObject& gameObject = *CreateObjectFromCode<GameObject>();
        // An object made from code starts without the Transform that the next line needs, so it is
        // added first. The collider goes on last, when the object is already placed and active.
        GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
        // The remainder gives the column and the integer quotient the row: box 47 is in column 7
        // of row 2, at (21, 6). The last box, 199, is at (57, 27).
        gameObject.GetTransformPtr()->SetPosition(Vector3f(float(i % kColumns) * kSpacing, float(i / kColumns) * kSpacing, 0.0f));
        gameObject.Activate();
        GameObjectUtility::AddComponent(gameObject, BoxCollider2D::GetTypeStatic());
        boxes.push_back(&gameObject);
    }
    return boxes;
}

// Particles over the grid moving up to 0.5 units in a step, radius 0.1; a fixed seed.
std::vector<ParticleSweepGroup> MakeParticles()
{
    std::mt19937 random(7);
    // The start positions cover x from -1 to 60 and y from -1 to 30, so the particles reach a
    // little past the outer boxes on each side. kBoxes / kColumns is a whole-number division
    // giving 10 rows.
    std::uniform_real_distribution<float> x(-1.0f, kColumns * kSpacing), y(-1.0f, (kBoxes / kColumns) * kSpacing), move(-0.5f, 0.5f);
    std::vector<ParticleSweepGroup> groups(kParticles / 4);
    for (int i = 0; i < kParticles; ++i)
    {
        // Particle 10 goes to lane 2 of group 2; its flat number is kept in index.
        ParticleSweepGroup& g = groups[size_t(i / 4)];
        const int k = i % 4;
        g.index[k] = i;
        // Each draw is its own statement, so the order is fixed: start x, start y, move x, move y.
        // With the constant seed, both benchmarks get identical particles. The 0.5 limit holds per
        // axis, so a diagonal step can be about 0.71 long.
        g.startX[k] = x(random);
        g.startY[k] = y(random);
        g.endX[k] = g.startX[k] + move(random);
        g.endY[k] = g.startY[k] + move(random);
        // Equal start and end z keeps the motion in the plane of the boxes.
        g.startZ[k] = g.endZ[k] = 0.0f;
        g.radius[k] = 0.1f;
    }
    return groups;
}

void EngineCollide(benchmark::State& state)
{
    PhysicsManager2D& manager = StartEngineOnce();
    PhysicsScene2D* scene = manager.GetPhysicsScene(manager.GetDefaultPhysicsScene());
    const std::vector<GameObject*> boxes = MakeBoxes();
    const std::vector<ParticleSweepGroup> groups = MakeParticles();
    ParticleCollisionParameters parameters;
    // Allows as many shapes as the scene has boxes.
    parameters.maxCollisionShapes = kBoxes;
    dynamic_array<ParticleCollisionRecord> collisions(kMemTempAlloc);
    dynamic_array<ParticleForceRecord> forces(kMemTempAlloc);
    for (auto _ : state)
    {
        // Without this the records of earlier passes would pile up, and the hit counter read after
        // the loop would cover all of them and not just the last pass.
        collisions.clear();
        ParticleCollisions2D::CollideParticles(scene, kStepTimes, groups.data(), groups.size(), kParticles, parameters, collisions, forces);
        benchmark::DoNotOptimize(collisions.data());
    }
    state.counters["hits"] = double(collisions.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
    // The scene outlives this function, and the library may call the function several times to
    // settle on an iteration count. Boxes left behind would add to the next call's: two sets would
    // give Box2DCollide 400 fixtures to test instead of 200.
    for (GameObject* box : boxes)
        GameObjectUtility::DestroyObjectFully(box);
    manager.ResetEmptyScenes();
}

// Every particle against every box of the same world, one time of impact each.
void Box2DCollide(benchmark::State& state)
{
    PhysicsManager2D& manager = StartEngineOnce();
    PhysicsScene2D* scene = manager.GetPhysicsScene(manager.GetDefaultPhysicsScene());
    const std::vector<GameObject*> boxes = MakeBoxes();
    const std::vector<ParticleSweepGroup> groups = MakeParticles();
    std::vector<const b2Fixture*> fixtures;
    // The fixtures are read from the engine's own world, so both benchmarks test the same shapes.
    // Gathering them is outside the timed loop.
    for (const b2Body* body = scene->GetWorld()->GetBodyList(); body != nullptr; body = body->GetNext())
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            fixtures.push_back(f);
    size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const ParticleSweepGroup& g : groups)
            for (int k = 0; k < 4; ++k)
            {
                // The proxy keeps a pointer into the circle, so the circle must live as long as
                // the input uses it. Its local position defaults to the origin, which leaves the
                // sweep alone to say where the particle is.
                b2CircleShape circle;
                circle.m_radius = g.radius[k];
                b2TOIInput input;
                input.proxyA.Set(&circle, 0);
                // With the local centre at zero, c0 and c are the particle's own start and end
                // positions.
                input.sweepA.localCenter.SetZero();
                input.sweepA.c0.Set(g.startX[k], g.startY[k]);
                input.sweepA.c.Set(g.endX[k], g.endY[k]);
                // No rotation, and alpha0 at zero makes the sweep cover the whole step: time 0 is
                // the start and time 1 the end.
                input.sweepA.a0 = input.sweepA.a = input.sweepA.alpha0 = 0.0f;
                // Larger than any time the solver can give with tMax at 1, so it stands for no
                // hit.
                float best = 2.0f;
                for (const b2Fixture* f : fixtures)
                {
                    const b2Body& body = *f->GetBody();
                    input.proxyB.Set(f->GetShape(), 0);
                    // Box2D sweeps a body's centre of mass, so the world centre is paired with the
                    // matching local centre. Equal start and end values hold the box still during
                    // the step.
                    input.sweepB.localCenter = body.GetLocalCenter();
                    input.sweepB.c0 = input.sweepB.c = body.GetWorldCenter();
                    input.sweepB.a0 = input.sweepB.a = body.GetAngle();
                    input.sweepB.alpha0 = 0.0f;
                    input.tMax = 1.0f;
                    b2TOIOutput output;
                    b2TimeOfImpact(&output, &input);
                    // The state has to be tested because a separated pair also reports a time,
                    // equal to tMax; that 1.0 would pass the hit test below. An overlap at the
                    // start gives 0. A particle of radius 0.1 moving from x = 0.9 to 0.4 towards a
                    // unit box at the origin touches at about (0.9 - 0.6) / 0.5 = 0.6.
                    if ((output.state == b2TOIOutput::e_overlapped || output.state == b2TOIOutput::e_touching) && output.t < best)
                        best = output.t;
                }
                // The comparison adds 1 or 0, so a particle counts once however many boxes it
                // meets.
                hits += best <= 1.0f;
            }
        benchmark::DoNotOptimize(hits);
    }
    // The count is reset at the start of each pass, so this is the result of one pass and can be
    // set beside the engine's counter.
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
    for (GameObject* box : boxes)
        GameObjectUtility::DestroyObjectFully(box);
    manager.ResetEmptyScenes();
}
} // namespace

// The shared prefix lets one name filter pick both halves of the comparison.
BENCHMARK(EngineCollide)->Name("ParticleCollision2D/project")->Unit(benchmark::kMillisecond);
BENCHMARK(Box2DCollide)->Name("ParticleCollision2D/peer-box2d")->Unit(benchmark::kMillisecond);
