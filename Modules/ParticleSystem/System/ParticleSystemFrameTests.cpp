#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystemVertexStreams.h"
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Modules/ParticleSystem/System/ParticleSystemSpaceTransforms.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    using FrameTestClock = ParticleTestClock;

    // The systems do not emit by themselves: the tests write their particles.
    struct FrameScene : ParticleTestScene
    {
        ParticleSystem& Add(Transform* parent = nullptr)
        {
            ParticleSystem& system = ParticleTestScene::Add(parent);
            system.GetModules().emission.enabled = false;
            return system;
        }
    };

    struct WrittenParticle
    {
        float x, vx, age, inverseLifetime;
    };

    // Particles written straight into the buffer; the random seed stream holds each one's number.
    void FillParticles(ParticleSystem& system, const std::vector<WrittenParticle>& particles)
    {
        ParticleBuffer& buffer = system.GetParticles();
        buffer.Resize(particles.size());
        for (size_t i = 0; i < particles.size(); ++i)
        {
            buffer.position.x[i] = particles[i].x;
            buffer.position.y[i] = buffer.position.z[i] = 0.0f;
            buffer.velocity.x[i] = particles[i].vx;
            buffer.velocity.y[i] = buffer.velocity.z[i] = 0.0f;
            buffer.animatedVelocity.x[i] = buffer.animatedVelocity.y[i] = buffer.animatedVelocity.z[i] = 0.0f;
            buffer.agePercent[i] = particles[i].age;
            buffer.invStartLifetime[i] = particles[i].inverseLifetime;
            buffer.randomSeed[i] = uint32_t(i);
            buffer.startSize.x[i] = 1.0f;
        }
    }

    std::vector<uint32_t> ParticleNumbers(const ParticleSystem& system)
    {
        const ParticleBuffer& buffer = system.GetParticles();
        return std::vector<uint32_t>(buffer.randomSeed.begin(), buffer.randomSeed.begin() + buffer.GetParticleCount());
    }
}

TEST(ParticleSystemFrameTests, StepLengths)
{
    ParticleSystemStepTimes times;
    times.maximumParticleDeltaTime = 0.03f;
    times.fixedDeltaTime = 0.01f;
    struct Case { bool playing, fixed; float dt, expected; };
    for (const Case& c : {Case{true, false, 0.1f, 0.025f}, Case{true, false, 1.0f / 30.0f, 1.0f / 60.0f}, Case{true, false, 0.02f, 0.02f},
                          Case{true, true, 0.1f, 0.01f}, Case{false, true, 0.1f, 0.02f}})
    {
        times.worldPlaying = c.playing;
        EXPECT_FLOAT_EQ(c.expected, ParticleSystem::GetStepTime(times, c.fixed, false, c.dt)) << c.dt << " " << c.fixed;
    }

    // A backlog of 12 s with a duration of 5: 1 s steps down to 10 s, 0.2 s down to 5 s, then
    // the normal step.
    std::vector<float> steps;
    for (float pending = 12.0f; pending > 4.5f;)
    {
        steps.push_back(ParticleSystem::GetBacklogStep(pending, 0.025f, 5.0f));
        pending -= steps.back();
    }
    ASSERT_GE(steps.size(), 28u);
    EXPECT_EQ(1.0f, steps[0]);
    EXPECT_EQ(1.0f, steps[1]);
    for (size_t i = 2; i < 27; ++i)
        EXPECT_FLOAT_EQ(0.2f, steps[i]) << i;
    EXPECT_FLOAT_EQ(0.025f, steps.back());
    EXPECT_EQ(0.5f, ParticleSystem::GetBacklogStep(20.0f, 0.025f, 0.5f)) << "never longer than the duration";
}

TEST(ParticleSystemFrameTests, CycleTime)
{
    ParticleSystemReadOnlyState settings(kMemParticles);
    settings.lengthInSec = 5.0f;
    struct Case { bool looping; float start, dt, end; int loops; };
    for (const Case& c : {Case{true, 4.99f, 0.02f, 0.01f, 1}, Case{true, 4.0f, 1.0f, 5.0f, 0}, Case{true, 5.0f, 0.02f, 0.02f, 1},
                          Case{false, 4.99f, 0.02f, 5.0f, 0}, Case{false, 5.0f, 1.0f, 5.0f, 0}})
    {
        ParticleSystemState state;
        settings.looping = c.looping;
        state.playbackTime = c.start;
        state.AdvanceCycleTime(settings, c.dt);
        EXPECT_NEAR(c.end, state.playbackTime, 1e-5f) << c.looping << " " << c.start;
        EXPECT_EQ(c.loops, state.loopCount) << c.looping << " " << c.start;
    }
}

TEST(ParticleSystemFrameTests, AgeIntegrateAndRemove)
{
    FrameScene scene;
    ParticleSystem& system = scene.Add();
    ASSERT_TRUE(system.IsPlaying());

    // Particles 1 and 3 of 5 die in the step: the highest goes first, the last moves into each
    // freed slot, and the survivors keep their streams.
    FillParticles(system, {{0, 1, 0, 1}, {1, 1, 99.99f, 1}, {2, 1, 0, 1}, {3, 1, 100.5f, 1}, {4, 1, 0, 1}});
    system.SimulateStep(0, 0.1f);
    EXPECT_EQ((std::vector<uint32_t>{0, 4, 2}), ParticleNumbers(system));
    ParticleBuffer& buffer = system.GetParticles();
    EXPECT_NEAR(0.1f, buffer.position.x[0], 1e-6f);
    EXPECT_NEAR(4.1f, buffer.position.x[1], 1e-6f);
    EXPECT_NEAR(10.0f, buffer.agePercent[0], 1e-4f) << "lifetime 1 s: 10 percent in 0.1 s";

    // Ring-buffer modes: 0 removes past 100, 1 never lets age reach it, 2 loops back.
    struct Case { int32_t mode; size_t count; float age; };
    for (const Case& c : {Case{0, 0, 0.0f}, Case{1, 1, 99.99999f}, Case{2, 1, 45.0f}})
    {
        system.GetReadOnlyState().ringBufferMode = c.mode;
        system.GetReadOnlyState().ringBufferLoopRange = Vector2f(0.2f, 0.8f);
        FillParticles(system, {{0, 0, 75.0f, 1}});
        system.SimulateStep(0, 0.3f);
        ASSERT_EQ(c.count, buffer.GetParticleCount()) << c.mode;
        if (c.count != 0)
            EXPECT_NEAR(c.age, buffer.agePercent[0], 1e-3f) << c.mode;
    }

    // No simulation speed, no time: nothing moves or ages.
    system.GetReadOnlyState().ringBufferMode = 0;
    system.SetSimulationSpeed(0.0f);
    FillParticles(system, {{0, 1, 50.0f, 1}});
    const float pending = system.GetState().pendingTime;
    system.SimulateStep(0, 0.5f);
    EXPECT_EQ(0.0f, buffer.position.x[0]);
    EXPECT_EQ(50.0f, buffer.agePercent[0]);
    EXPECT_EQ(pending, system.GetState().pendingTime);
}

// A system whose only stepping module is the initial one is stepped in fewer passes; the step
// through every module's pass (with a custom data module on, which moves nothing) leaves the
// same streams bit for bit: gravity in world space and in a turned local frame, none, along a
// curve and random between two, particles and velocities of -0, particles that die.
TEST(ParticleSystemFrameTests, TheInitialModulesStepMatchesTheModulePasses)
{
    InitialModule::ResetDefaultGravityWarning();
    TestLogCapture log;
    FrameScene scene;
    struct Case { int32_t space; int mode; float scalar; };
    const Case cases[] = {{kSimulationSpaceWorld, kModeScalar, 1.0f}, {kSimulationSpaceLocal, kModeScalar, 0.5f},
                          {kSimulationSpaceWorld, kModeScalar, 0.0f}, {kSimulationSpaceLocal, kModeCurve, 2.0f},
                          {kSimulationSpaceWorld, kModeRandomBetweenScalars, 1.0f}};
    const Quaternionf turned = FromToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), Normalize(Vector3f(1.0f, 1.0f, 0.5f)));
    for (const Case& c : cases)
    {
        ParticleSystem* systems[2];
        for (int k = 0; k < 2; ++k)
        {
            ParticleSystem& system = scene.Add();
            system.GetGameObject().GetTransformPtr()->SetLocalRotation(turned);
            system.GetReadOnlyState().moveWithTransform = c.space;
            MinMaxCurve& gravity = system.GetModules().initial.gravityModifier;
            gravity.Reset(c.mode, c.scalar);
            gravity.BuildCurves();
            system.GetModules().customData.enabled = k == 1;
            FillParticles(system, {{0, 1, 0, 1}, {-0.0f, -0.0f, 50, 0.5f}, {2, -1, 99.99f, 1}, {3, 0, 100.5f, 1}, {-0.0f, 0, 10, 2},
                                   {5, 3, 70, 0.25f}});
            system.GetParticles().velocity.z[4] = -0.0f;
            system.UpdateTransformFrame();
            systems[k] = &system;
        }
        for (ParticleSystem* system : systems)
            system->SimulateStep(0, 0.1f);
        const ParticleBuffer& plain = systems[0]->GetParticles();
        const ParticleBuffer& passes = systems[1]->GetParticles();
        ASSERT_EQ(passes.GetParticleCount(), plain.GetParticleCount()) << c.space << " " << c.mode;
        ASSERT_EQ(4u, plain.GetParticleCount()) << "two died";
        const size_t bytes = plain.GetParticleCount() * sizeof(float);
        const ParticleStream3* streams[][2] = {{&plain.position, &passes.position}, {&plain.velocity, &passes.velocity},
                                               {&plain.animatedVelocity, &passes.animatedVelocity}};
        for (const auto& pair : streams)
        {
            EXPECT_EQ(0, std::memcmp(pair[0]->x.data(), pair[1]->x.data(), bytes)) << c.space << " " << c.mode;
            EXPECT_EQ(0, std::memcmp(pair[0]->y.data(), pair[1]->y.data(), bytes)) << c.space << " " << c.mode;
            EXPECT_EQ(0, std::memcmp(pair[0]->z.data(), pair[1]->z.data(), bytes)) << c.space << " " << c.mode;
        }
        EXPECT_EQ(0, std::memcmp(plain.agePercent.data(), passes.agePercent.data(), bytes)) << c.space << " " << c.mode;
        EXPECT_EQ(ParticleNumbers(*systems[1]), ParticleNumbers(*systems[0])) << c.space << " " << c.mode;
    }
}

// A backlog whose steps do not register (one second off a billion, a zero duration's steps)
// is dropped rather than stepped for ever.
TEST(ParticleSystemFrameTests, BacklogsThatCannotDrainAreDropped)
{
    FrameScene scene;
    ParticleSystem& system = scene.Add();
    struct Case { float duration, t; };
    for (const Case& c : {Case{5.0f, 1.0e9f}, Case{0.0f, 6.0f}})
    {
        system.GetReadOnlyState().lengthInSec = c.duration;
        system.GetState().pendingTime = 0.0f;
        FillParticles(system, {{0, 0, 0, 0}});
        system.SimulateStep(0, c.t);
        EXPECT_EQ(0.0f, system.GetState().pendingTime) << c.t;
        EXPECT_EQ(1u, system.GetParticleCount()) << c.t;
    }
}

// The enabled modules' streams are on before the step: a rotation module's angular velocity
// turns the particles, trails keep rings, 3-D size follows the initial module.
TEST(ParticleSystemFrameTests, ModulesTurnTheirStreamsOn)
{
    FrameScene scene;
    ParticleSystem& system = scene.Add();
    FillParticles(system, {{0, 0, 0, 0.1f}});
    ParticleBuffer& buffer = system.GetParticles();
    EXPECT_FALSE(buffer.GetStreams().hasAngularVelocity);
    ParticleSystemModules& modules = system.GetModules();
    modules.rotation.enabled = true;
    modules.rotation.curve.Reset(kModeScalar, 0.0f);  // turns nothing itself
    modules.trail.enabled = true;
    modules.initial.size3D = true;
    system.SimulateStep(0, 0.01f);
    ASSERT_TRUE(buffer.GetStreams().hasAngularVelocity);
    EXPECT_TRUE(buffer.GetStreams().hasTrailRings);
    EXPECT_TRUE(buffer.GetStreams().hasSize3D);
    EXPECT_EQ(1.0f, buffer.startSize.z[0]) << "copied from x";
    // The initial module clears angular velocity each step while a rotation module is on (that
    // module sets it again): off here, so the written one turns the particle.
    modules.initial.enabled = false;
    buffer.angularVelocity.z[0] = 2.0f;
    buffer.rotation.z[0] = 0.0f;
    system.SimulateStep(0, 0.25f);
    EXPECT_NEAR(0.5f, buffer.rotation.z[0], 1e-5f);
    modules.initial.enabled = true;
    system.SimulateStep(0, 0.25f);
    EXPECT_EQ(0.0f, buffer.angularVelocity.z[0]);

    modules.trail.enabled = false;
    modules.initial.size3D = false;
    system.SimulateStep(0, 0.01f);
    EXPECT_FALSE(buffer.GetStreams().hasTrailRings);
    EXPECT_FALSE(buffer.GetStreams().hasSize3D);
    system.GetState().size3DRequested = true;
    system.SimulateStep(0, 0.01f);
    EXPECT_TRUE(buffer.GetStreams().hasSize3D) << "a script asked for it";
}

TEST(ParticleSystemFrameTests, TransformFrameAndEmitterVelocity)
{
    FrameScene scene;
    ParticleSystem& parent = scene.Add();
    parent.GetGameObject().GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    ParticleSystem& system = scene.Add(parent.GetGameObject().GetTransformPtr());
    system.GetGameObject().GetTransformPtr()->SetLocalScale(Vector3f(1.5f, 1.5f, 1.5f));
    struct Case { int32_t scaling; float scale; };
    for (const Case& c : {Case{kScalingHierarchy, 3.0f}, Case{kScalingLocal, 1.5f}, Case{kScalingShape, 1.0f}})
    {
        system.GetReadOnlyState().scalingMode = c.scaling;
        system.UpdateTransformFrame();
        EXPECT_NEAR(c.scale, system.GetState().frame.simulationToWorld.GetLossyScale().x, 1e-5f) << c.scaling;
    }
    EXPECT_NEAR(3.0f, system.GetState().frame.shapeScale.x, 1e-5f) << "mode 2 leaves the hierarchy scale to the shape";

    // An empty custom frame simulates locally.
    system.GetReadOnlyState().scalingMode = kScalingHierarchy;
    system.GetReadOnlyState().moveWithTransform = kSimulationSpaceCustom;
    system.UpdateTransformFrame();
    EXPECT_NEAR(3.0f, system.GetState().frame.simulationToWorld.GetLossyScale().x, 1e-5f);
    system.GetReadOnlyState().moveWithTransform = kSimulationSpaceLocal;

    // Moved 1 unit in a 0.5 s update: 2 units per second.
    system.SimulateStep(0, 0.5f);
    Transform& transform = *system.GetGameObject().GetTransformPtr();
    transform.SetLocalPosition(transform.GetLocalPosition() + Vector3f(0.5f, 0.0f, 0.0f));
    system.SimulateStep(0, 0.5f);
    EXPECT_NEAR(2.0f, system.GetState().emitterVelocity.x, 1e-4f) << "half a unit locally under a parent scaled by 2";
}

TEST(ParticleSystemFrameTests, Bounds)
{
    FrameScene scene;
    ParticleSystem& system = scene.Add();
    // Particles written as a scripted emission would: the box follows them, not the settings.
    system.GetState().proceduralBlocked = true;
    system.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    system.UpdateTransformFrame();
    ParticleSystem::UpdateBounds(system.GetParticles(), system.GetState(), system.GetReadOnlyState(), system.GetModules());
    EXPECT_EQ(Vector3f(-0.00001f, -0.00001f, -0.00001f), system.GetState().boundsMin) << "empty, local: around the origin";
    Vector3f center, extents;
    system.GetBoundsCenterExtents(center, extents);
    EXPECT_NEAR(5.0f, center.x, 1e-5f);

    FillParticles(system, {{1, 0, 0, 1}, {-2, 0, 0, 1}});
    system.GetState().maxScriptedSize = 10.0f;
    ParticleSystem::UpdateBounds(system.GetParticles(), system.GetState(), system.GetReadOnlyState(), system.GetModules());
    EXPECT_LE(system.GetState().boundsMin.x, -2.0f - 7.1f + 1e-4f);
    EXPECT_GE(system.GetState().boundsMax.x, 1.0f + 7.1f - 1e-4f);
    EXPECT_GE(system.GetState().boundsMax.y, 7.1f - 1e-4f);
}

// A procedural system's box from its settings: the flight of the start speed over the longest
// lifetime widened by the shape, the velocity's reach, then the size margin.
TEST(ParticleSystemFrameTests, ProceduralBoundsComeFromTheSettings)
{
    FrameScene scene;
    ParticleSystem& system = scene.Add();
    ParticleSystemModules& modules = system.GetModules();
    modules.initial.startLifetime.Reset(kModeRandomBetweenScalars, 1.0f);
    modules.initial.startLifetime.minScalar = 0.5f;
    modules.initial.startSpeed.Reset(kModeScalar, 3.0f);
    modules.shape.type = kShapeSphere;
    modules.shape.radius.value = 2.0f;
    ParticleSystemState& state = system.GetState();
    state.isProcedural = true;
    state.proceduralBlocked = false;
    system.UpdateTransformFrame();
    auto bounds = [&] {
        ParticleSystem::UpdateBounds(system.GetParticles(), state, system.GetReadOnlyState(), modules);
        return std::make_pair(state.boundsMin, state.boundsMax);
    };
    constexpr float kMargin = 0.71f;  // start size 1
    // A sphere of radius 2 and a flight of 3: 5 every way, whatever particles there are.
    FillParticles(system, {{40.0f, 0, 0, 1}});
    EXPECT_EQ(std::make_pair(Vector3f(-5.0f - kMargin, -5.0f - kMargin, -5.0f - kMargin), Vector3f(5.0f + kMargin, 5.0f + kMargin, 5.0f + kMargin)), bounds());

    // Without the shape: the flight along +z alone.
    modules.shape.enabled = false;
    EXPECT_EQ(std::make_pair(Vector3f(-kMargin, -kMargin, -kMargin), Vector3f(kMargin, kMargin, 3.0f + kMargin)), bounds());

    // A velocity of 2 along x stretches the box by 2 that way: the particles start at the
    // emitter and move off (gravity's fall: the emission tests, which own its warning). A force
    // of -1 along y over the lifetime of 1 pulls it down by the double integral, 0.5.
    modules.velocity.enabled = true;
    modules.velocity.x.Reset(kModeScalar, 2.0f);
    const auto [low, high] = bounds();
    EXPECT_NEAR(-kMargin, low.x, 1e-5f) << "the particles' start stays inside";
    EXPECT_NEAR(2.0f + kMargin, high.x, 1e-5f);
    EXPECT_NEAR(3.0f + kMargin, high.z, 1e-5f);
    modules.force.enabled = true;
    modules.force.y.Reset(kModeScalar, -1.0f);
    const auto [pulledLow, pulledHigh] = bounds();
    EXPECT_NEAR(-0.5f - kMargin, pulledLow.y, 1e-5f);
    EXPECT_NEAR(kMargin, pulledHigh.y, 1e-5f) << "nothing is pushed up";
    modules.force.enabled = false;

    // Blocked (a scripted emission, a load): the particles' box again.
    state.proceduralBlocked = true;
    EXPECT_NEAR(40.0f - kMargin, bounds().first.x, 1e-5f);
}

TEST(ParticleSystemFrameTests, SpaceTransforms)
{
    Matrix4x4f localToWorld, worldToLocal;
    localToWorld.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity, Vector3f(2.0f, 1.0f, 1.0f));
    Matrix4x4f::Invert_Full(localToWorld, worldToLocal);
    Vector4f columns[3];
    GetModuleToSimulationRotation(columns, true, true, localToWorld, worldToLocal, Vector3f(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(Vector4f(2, 0, 0, 0), columns[0]);
    EXPECT_EQ(Vector4f(0, 1, 0, 0), columns[1]);
    EXPECT_EQ(Vector4f(0, 0, 1, 0), columns[2]);
    GetModuleToSimulationRotation(columns, false, true, localToWorld, worldToLocal, Vector3f(2.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(1.0f, columns[0].x) << "worldToLocal's 0.5 times the scale 2";

    Vector4f forward[4], inverse[4];
    EXPECT_FALSE(GetModuleSpaceRotations(forward, inverse, true, true, localToWorld, worldToLocal));
    EXPECT_EQ(Vector4f(1, 0, 0, 0), forward[0]);
    EXPECT_TRUE(GetModuleSpaceTransforms(forward, inverse, true, false, localToWorld, worldToLocal));
    EXPECT_EQ(Vector4f(2, 0, 0, 0), forward[0]);
    EXPECT_EQ(Vector4f(1, 2, 3, 1), forward[3]);
    EXPECT_FLOAT_EQ(-0.5f, inverse[3].x);
}

// The frame through the two passes: every playing system is updated, the results match the
// same step taken on the main thread, and a system destroyed while its update is pending is
// waited for. A frame of little work is updated on the main thread, one of more through jobs
// (many small systems, or a few larger ones).
TEST(ParticleSystemFrameTests, JobsMatchTheMainThreadStep)
{
    struct Case { int systems; size_t particles; };
    for (const Case& c : {Case{20, 2}, Case{200, 2}, Case{10, 5000}})
    {
        FrameTestClock clock;
        clock.delta = 1.0f / 30.0f;
        FrameScene scene;
        std::vector<ParticleSystem*> jobs, direct;
        for (int i = 0; i < c.systems; ++i)
        {
            std::vector<WrittenParticle> written;
            for (size_t p = 0; p < c.particles; ++p)
                written.push_back(p % 2 == 0 ? WrittenParticle{float(i + p), 1.0f + i, 10.0f, 0.5f} : WrittenParticle{float(p), -1, 99.0f, 1.0f});
            for (std::vector<ParticleSystem*>* list : {&jobs, &direct})
            {
                ParticleSystem& system = scene.Add();
                FillParticles(system, written);
                list->push_back(&system);
            }
        }
        for (ParticleSystem* system : direct)
            system->RemoveFromManager();
        ParticleSystem::BeginUpdateAll();
        GameObjectUtility::DestroyObjectFully(&jobs.front()->GetGameObject());
        GameObjectUtility::DestroyObjectFully(&jobs.back()->GetGameObject());
        jobs.erase(jobs.begin());
        direct.erase(direct.begin());
        jobs.pop_back();
        ParticleSystem::EndUpdateAll();
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            direct[i]->SimulateStep(0, clock.delta);
            const ParticleBuffer& a = jobs[i]->GetParticles();
            const ParticleBuffer& b = direct[i]->GetParticles();
            ASSERT_EQ(b.GetParticleCount(), a.GetParticleCount()) << c.systems << " systems, " << i;
            for (size_t p = 0; p < a.GetParticleCount(); ++p)
            {
                EXPECT_EQ(b.position.x[p], a.position.x[p]) << c.systems << " systems, " << i;
                EXPECT_EQ(b.agePercent[p], a.agePercent[p]) << c.systems << " systems, " << i;
                EXPECT_EQ(b.randomSeed[p], a.randomSeed[p]) << c.systems << " systems, " << i;
            }
            EXPECT_EQ(direct[i]->GetState().boundsMin, jobs[i]->GetState().boundsMin) << c.systems << " systems, " << i;
        }
    }
}

// Play between the frame's two passes waits for the system's job: the step is whole when it
// returns.
TEST(ParticleSystemFrameTests, PlayDuringTheFrameWaitsForTheJob)
{
    FrameTestClock clock;
    clock.delta = 0.1f;
    FrameScene scene;
    ParticleSystem& system = scene.Add();
    FillParticles(system, std::vector<WrittenParticle>(100000, WrittenParticle{0, 1, 0, 0.1f}));
    ParticleSystem::BeginUpdateAll();
    system.Play(false);
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(100000u, buffer.GetParticleCount());
    EXPECT_NEAR(1.0f, buffer.agePercent[buffer.GetParticleCount() - 1], 1e-4f);
    ParticleSystem::EndUpdateAll();
}

// The main-thread calls that read or clear the buffer wait for the system's pending job: a
// count read between the passes is the stepped one, and a stop or clear is not undone by the
// job's end of step.
TEST(ParticleSystemFrameTests, BufferCallsDuringTheFrameWaitForTheJob)
{
    FrameTestClock clock;
    clock.delta = 0.1f;
    FrameScene scene;
    enum Call { kCount, kStop, kClear };
    for (Call call : {kCount, kStop, kClear})
    {
        ParticleSystem& system = scene.Add();
        // kCount: every particle dies in the step; otherwise none does.
        const bool dying = call == kCount;
        FillParticles(system, std::vector<WrittenParticle>(100000, WrittenParticle{0, 1, dying ? 99.0f : 0.0f, dying ? 100.0f : 0.1f}));
        system.GetState().playState = kPlayStatePlaying;
        system.GetState().emissionStopped = true;
        ParticleSystem::BeginUpdateAll();
        switch (call)
        {
            case kCount: EXPECT_EQ(0u, system.GetParticleCount()); break;
            case kStop: system.Stop(false); break;
            case kClear: system.ClearParticles(); break;
        }
        ParticleSystem::EndUpdateAll();
        EXPECT_EQ(0u, system.GetParticles().GetParticleCount()) << call;
        system.RemoveFromManager();
    }
}

// A system reaching its end inside its job notes the frame's time as its stop time, not the
// clock's time when the job happens to run.
TEST(ParticleSystemFrameTests, StopInsideTheJobTakesTheFrameTime)
{
    FrameTestClock clock;
    clock.now = 7.0;
    clock.delta = 0.1f;
    FrameScene scene;
    ParticleSystem& system = scene.Add();
    system.GetReadOnlyState().looping = false;
    system.Play(false);
    FillParticles(system, {{0, 0, 0, 0.1f}});
    system.GetState().startDelayLeft = 0.0f;
    system.GetState().firstUpdate = false;
    system.GetState().playbackTime = system.GetLengthInSec();
    ParticleSystem::BeginUpdateAll();
    clock.now = 99.0;
    ParticleSystem::EndUpdateAll();
    EXPECT_TRUE(system.GetState().emissionStopped);
    EXPECT_EQ(7.0, system.GetState().stopTime);
}

// End of life: a stopped system whose last particle is gone leaves the list, withdraws its
// transform interest and runs its stop action once.
TEST(ParticleSystemFrameTests, StopActions)
{
    FrameScene scene;
    int stopped = 0;
    ParticleAddListener::s_OnStopped = [&stopped](ParticleAddListener&) { ++stopped; };
    ParticleSystem& callback = scene.Add();
    callback.GetReadOnlyState().stopAction = kStopActionCallback;
    FillParticles(callback, {{0, 0, 0, 1}});
    callback.Play(false);
    ASSERT_TRUE(callback.HasTransformInterest());
    callback.Stop(true);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(0, stopped) << "a particle is still alive";
    callback.GetParticles().Clear();
    ParticleSystem::EndUpdateAll();
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(1, stopped);
    EXPECT_FALSE(callback.IsListed());
    EXPECT_FALSE(callback.HasTransformInterest());
    EXPECT_EQ(kPlayStateStopped, callback.GetState().playState);

    ParticleSystem& deactivate = scene.Add();
    deactivate.GetReadOnlyState().stopAction = kStopActionDisable;
    deactivate.Stop(false);
    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(deactivate.GetGameObject().IsActive());

    ParticleSystem& invalid = scene.Add();
    invalid.GetReadOnlyState().stopAction = 9;
    invalid.Stop(false);
    TestLogCapture log;
    ParticleSystem::EndUpdateAll();
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Unexpected ParticleSystemStopAction", log.Messages()[0]);
    ParticleAddListener::s_OnStopped = nullptr;
}

// A stop message's receiver destroys systems still to be walked and its own: the walk goes on
// over what is left.
TEST(ParticleSystemFrameTests, StopMessagesMayDestroySystems)
{
    FrameScene scene;
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 4; ++i)
    {
        systems.push_back(&scene.Add());
        systems.back()->GetReadOnlyState().stopAction = kStopActionCallback;
        systems.back()->Stop(false);
    }
    const int32_t survivor = systems[3]->GetInstanceID();
    int stopped = 0;
    ParticleAddListener::s_OnStopped = [&](ParticleAddListener& listener) {
        ++stopped;
        if (stopped == 1)
        {
            GameObjectUtility::DestroyObjectFully(&systems[2]->GetGameObject());
            GameObjectUtility::DestroyObjectFully(&listener.GetGameObject());
        }
    };
    ParticleSystem::EndUpdateAll();
    ParticleAddListener::s_OnStopped = nullptr;
    EXPECT_EQ(3, stopped);
    ASSERT_NE(nullptr, Object::IDToPointer(survivor));
    EXPECT_FALSE(systems[3]->IsListed());
}

// A stop message's receiver destroys a system already walked, whose slot the last one fills:
// the systems behind it still finish their jobs and end their lives in the same pass.
TEST(ParticleSystemFrameTests, StopMessagesMayDestroyWalkedSystems)
{
    FrameTestClock clock;
    clock.delta = 0.1f;
    FrameScene scene;
    ParticleSystem& walked = scene.Add();
    FillParticles(walked, {{0, 1, 0, 0.1f}});
    std::vector<ParticleSystem*> ending;
    for (int i = 0; i < 2; ++i)
    {
        ending.push_back(&scene.Add());
        ending.back()->GetReadOnlyState().stopAction = kStopActionCallback;
        ending.back()->Stop(false);
    }
    GameObject* const first = &ending[0]->GetGameObject();
    int stopped = 0;
    ParticleAddListener::s_OnStopped = [&](ParticleAddListener& listener) {
        ++stopped;
        if (&listener.GetGameObject() == first)
            GameObjectUtility::DestroyObjectFully(&walked.GetGameObject());
    };
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    ParticleAddListener::s_OnStopped = nullptr;
    EXPECT_EQ(2, stopped);
    EXPECT_FALSE(ending[1]->IsListed());
}

TEST(ParticleSystemFrameTests, CullingCatchesUp)
{
    FrameTestClock clock;
    FrameScene scene;
    ParticleSystem& system = scene.Add();
    // Automatic: a looping system that may be simulated in closed form pauses, others simulate.
    system.GetReadOnlyState().cullingMode = kCullingAutomatic;
    EXPECT_EQ(kCullingPause, system.GetEffectiveCullingMode());
    system.GetReadOnlyState().looping = false;
    EXPECT_EQ(kCullingAlwaysSimulate, system.GetEffectiveCullingMode());
    system.GetReadOnlyState().looping = true;
    system.GetReadOnlyState().cullingMode = kCullingPauseAndCatchup;

    // Culled at 10, emission stopped at 12 as the catch-up sees it, visible at 15: 2 s with
    // emission (the start delay runs down only then) and 3 s without, 5 s in all.
    clock.now = 10.0;
    system.Cull();
    EXPECT_FALSE(system.IsListed());
    FillParticles(system, {{0, 0, 0, 0.01f}});
    system.GetState().startDelayLeft = 3.0f;
    system.GetState().stopTime = 12.0;
    system.GetState().emissionStopped = true;
    clock.now = 15.0;
    system.Uncull();
    EXPECT_FALSE(system.GetState().isCulled);
    EXPECT_TRUE(system.IsListed());
    EXPECT_NEAR(1.0f, system.GetState().startDelayLeft, 1e-3f);
    EXPECT_NEAR(5.0f, system.GetParticles().agePercent[0], 1e-3f);
    EXPECT_TRUE(system.GetState().emissionStopped) << "restored";
    EXPECT_EQ(12.0, system.GetState().stopTime);

    // Not looping and visible after duration plus lifetime: stopped and cleared.
    system.GetReadOnlyState().looping = false;
    system.GetState().emissionStopped = false;
    clock.now = 20.0;
    system.Cull();
    clock.now = 31.0;
    system.Uncull();
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(kPlayStateStopped, system.GetState().playState);
}

// The renderer's noise vertex streams give the system noise total and impulse columns, which a
// noise step fills; without them the system keeps none.
TEST(ParticleSystemFrameTests, TheRenderersNoiseStreamsKeepTheNoiseColumns)
{
    FrameTestClock clock;
    clock.delta = 0.1f;
    FrameScene scene;
    ParticleSystem* systems[2];
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& system = scene.Add();
        FillParticles(system, std::vector<WrittenParticle>(8, WrittenParticle{0, 1, 0, 0.1f}));
        system.GetModules().noise.enabled = true;
        auto* renderer =
            static_cast<ParticleSystemRenderer*>(system.GetGameObject().FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
        ASSERT_NE(nullptr, renderer);
        const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamNoiseTotal1, kParticleStreamNoiseImpulse2};
        renderer->GetWritableSettings().useCustomVertexStreams = k == 1;
        renderer->SetVertexStreams(streams, 3);
        renderer->UpdateVertexLayout(true);
        systems[k] = &system;
    }
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(systems[0]->GetParticles().GetStreams().hasNoiseSum || systems[0]->GetParticles().GetStreams().hasNoiseImpulse);
    const ParticleBuffer& b = systems[1]->GetParticles();
    ASSERT_TRUE(b.GetStreams().hasNoiseSum && b.GetStreams().hasNoiseImpulse);
    ASSERT_GT(b.GetParticleCount(), 0u);
    EXPECT_NE(0.0f, b.noiseImpulse.x[0]);
    EXPECT_NE(0.0f, b.noiseSum.y[0]);
}
