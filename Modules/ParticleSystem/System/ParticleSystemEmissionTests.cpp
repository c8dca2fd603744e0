#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
    std::vector<uint32_t> Seeds(ParticleSystem& system)
    {
        const ParticleBuffer& buffer = system.GetParticles();
        return std::vector<uint32_t>(buffer.randomSeed.begin(), buffer.randomSeed.begin() + system.GetParticleCount());
    }

    // The live particles numbered through their seeds from first on.
    void Number(ParticleSystem& system, uint32_t first)
    {
        ParticleBuffer& buffer = system.GetParticles();
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
            buffer.randomSeed[i] = first + uint32_t(i);
    }

    ParticleEmitParams MakeParams()
    {
        ParticleEmitParams params;
        std::memset(&params, 0, sizeof(params));
        params.particle.startLifetime = params.particle.remainingLifetime = 2.0f;
        params.particle.startSize[0] = params.particle.startSize[1] = params.particle.startSize[2] = 1.0f;
        return params;
    }
}

TEST(ParticleSystemEmissionTests, EmissionIsGrantedUnderTheMaximum)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    system.GetModules().initial.maxNumParticles = 10;
    system.Stop(false);
    system.Emit(0);
    system.Emit(-1);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_FALSE(system.IsPlaying());

    // A stopped system plays without emitting by itself.
    system.Emit(5);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(system.GetState().emissionStopped);
    ASSERT_EQ(5u, system.GetParticleCount());
    Number(system, 100);
    system.GetParticles().agePercent[4] = 50.0f;

    // Two new ones written at 8 and 9 close the gap at 5 and 6; the old ones stay.
    system.Emit(2);
    const std::vector<uint32_t> seeds = Seeds(system);
    ASSERT_EQ(7u, seeds.size());
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(100 + i, seeds[i]);
    EXPECT_EQ(50.0f, system.GetParticles().agePercent[4]);
    EXPECT_EQ(0.0f, system.GetParticles().agePercent[5]);
    EXPECT_EQ(0.0f, system.GetParticles().agePercent[6]);

    system.Emit(1);
    system.Emit(5);
    EXPECT_EQ(10u, system.GetParticleCount()) << "8 alive and 5 asked for: 2";
    system.Emit(5);
    EXPECT_EQ(10u, system.GetParticleCount());
}

TEST(ParticleSystemEmissionTests, RingBuffers)
{
    ParticleTestScene scene;
    for (int mode : {1, 2})
    {
        ParticleSystem& system = scene.Add();
        system.GetModules().initial.maxNumParticles = 3;
        system.GetModules().emission.enabled = false;
        system.GetReadOnlyState().ringBufferMode = mode;
        system.Emit(3);
        Number(system, 100);
        system.Emit(2);
        const std::vector<uint32_t> seeds = Seeds(system);
        if (mode == 1)
        {
            // The two new ones replace the particles at the cursor.
            ASSERT_EQ(3u, seeds.size());
            EXPECT_NE(100u, seeds[0]);
            EXPECT_NE(101u, seeds[1]);
            EXPECT_EQ(102u, seeds[2]);
            EXPECT_EQ(2, system.GetState().ringCursor);
            continue;
        }
        // Mode 2: the new ones take the ring's slots; the displaced ones go at the next step.
        ASSERT_EQ(5u, seeds.size());
        EXPECT_EQ(102u, seeds[2]);
        EXPECT_EQ(100u, seeds[3]);
        EXPECT_EQ(101u, seeds[4]);
        system.SimulateStep(0, 0.01f);
        const std::vector<uint32_t> after = Seeds(system);
        EXPECT_EQ((std::vector<uint32_t>{seeds[0], seeds[1], 102u}), after);
    }
}

// Rate particles are spread over their step: four in a step of 0.025 s with interval 0.25 are
// born 0, 1/4, 1/2 and 3/4 of the step before its end, and moved as far as their speed took them.
TEST(ParticleSystemEmissionTests, RateParticlesAreSpreadOverTheStep)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    system.GetModules().shape.enabled = false;  // born at the emitter, going +z
    system.GetModules().emission.data.rateOverTime.Reset(kModeScalar, 160.0f);
    system.GetModules().initial.startLifetime.Reset(kModeScalar, 1.0f);
    system.GetModules().initial.startSpeed.Reset(kModeScalar, 2.0f);
    system.SimulateWithoutRestart(false, 0.025f);
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(4u, system.GetParticleCount());
    for (size_t k = 0; k < 4; ++k)
    {
        const float age = 0.25f * float(k) * 0.025f;
        EXPECT_NEAR(age * 100.0f, buffer.agePercent[k], 1e-4f) << k;
        EXPECT_NEAR(2.0f * age, buffer.position.z[k], 1e-6f) << "along +z at the start speed";
        EXPECT_EQ(2.0f, buffer.velocity.z[k]);
    }
}

TEST(ParticleSystemEmissionTests, StartValues)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    InitialModule& initial = system.GetModules().initial;
    initial.startRotation.Reset(kModeScalar, 1.0f);
    initial.startLifetime.Reset(kModeScalar, 0.0f);
    initial.startSize.Reset(kModeScalar, 3.0f);
    initial.randomizeRotationDirection = 1.0f;
    system.Emit(8);
    const ParticleBuffer& buffer = system.GetParticles();
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(-1.0f, buffer.rotation.z[i]) << "every rotation turned";
        EXPECT_FLOAT_EQ(100000.0f, buffer.invStartLifetime[i]) << "the shortest lifetime";
        EXPECT_EQ(3.0f, buffer.startSize.x[i]);
        EXPECT_EQ(0xFFFFFFFFu, buffer.color[i]);
    }
    initial.randomizeRotationDirection = 0.0f;
    // A disabled initial module still gives start values, but asks for no 3-D streams.
    initial.enabled = false;
    initial.size3D = true;
    system.ClearParticles();
    system.Emit(4);
    EXPECT_EQ(1.0f, buffer.rotation.z[0]);
    EXPECT_EQ(3.0f, buffer.startSize.x[3]);
    EXPECT_FALSE(buffer.GetStreams().hasSize3D);

    // The emission frame's z axis is the direction; a zero axis gives no velocity.
    ParticleBuffer* direct = &system.GetParticles();
    direct->Clear();
    direct->Resize(4);
    Matrix4x4f frame = Matrix4x4f::identity;
    frame.Get(2, 2) = 0.0f;
    frame.Get(0, 3) = 7.0f;
    initial.StartParticles(*direct, frame, 0, 0.0f);
    EXPECT_EQ(0.0f, direct->velocity.z[0]);
    EXPECT_EQ(0.0f, direct->velocity.x[0]);
    EXPECT_EQ(7.0f, direct->position.x[3]);
    frame.Get(1, 2) = 4.0f;
    initial.StartParticles(*direct, frame, 0, 0.0f);
    EXPECT_EQ(1.0f, direct->velocity.y[2]) << "normalised";
}

// Two systems on the default gravity: one warning. Its test comes before Gravity's, which must
// see its own warning all the same.
TEST(ParticleSystemEmissionTests, TheDefaultGravitysWarningComesOnceARun)
{
    InitialModule::ResetDefaultGravityWarning();
    TestLogCapture log;
    ParticleTestScene scene;
    for (int i = 0; i < 2; ++i)
    {
        ParticleSystem& system = scene.Add();
        system.GetModules().initial.gravityModifier.Reset(kModeScalar, 1.0f);
        EXPECT_EQ(-9.81f, system.GetModules().initial.GetGravity().y);
    }
    EXPECT_EQ(1u, log.Count());
}

// Gravity scales with the modifier and the step, in the simulation frame; a zero modifier
// scalar gives none; the default gravity's warning comes once a run, whatever ran before.
TEST(ParticleSystemEmissionTests, Gravity)
{
    InitialModule::ResetDefaultGravityWarning();
    TestLogCapture log;
    ParticleTestScene scene;
    struct Case { int32_t space; float frameScale; int mode; float minScalar, scalar; float expected; };
    const Case cases[] = {
        {kSimulationSpaceWorld, 1.0f, kModeScalar, 0.5f, 0.5f, -9.81f * 0.5f * 0.1f},
        {kSimulationSpaceLocal, 0.5f, kModeScalar, 0.5f, 0.5f, -9.81f * 0.5f * 0.1f * 0.5f},  // a system scaled by 2
        {kSimulationSpaceWorld, 1.0f, kModeRandomBetweenScalars, 1.0f, 0.0f, 0.0f},           // a zero scalar: no gravity
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = scene.Add();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        settings.moveWithTransform = c.space;
        ParticleSystemState& state = system.GetState();
        state.frame.worldToSimulation = Matrix4x4f::identity;
        state.frame.worldToSimulation.Scale(Vector3f(c.frameScale, c.frameScale, c.frameScale));
        InitialModule& initial = system.GetModules().initial;
        initial.gravityModifier.Reset(c.mode, c.scalar);
        initial.gravityModifier.minScalar = c.minScalar;
        ParticleBuffer& buffer = system.GetParticles();
        buffer.Resize(4);
        for (size_t i = 0; i < 4; ++i)
            buffer.velocity.x[i] = buffer.velocity.y[i] = buffer.velocity.z[i] = 0.0f;
        initial.Update(settings, state, buffer, 0, 4, nullptr, 0.1f, false);
        EXPECT_FLOAT_EQ(c.expected, buffer.velocity.y[3]) << c.space << " " << c.mode;
        EXPECT_EQ(0.0f, buffer.velocity.x[3]);
    }

    // The closed form of a procedural system: y = -g t^2 / 2, vy = -g t for a particle t old.
    ParticleTestClock clock;
    ParticleSystem& procedural = scene.Add();
    procedural.GetReadOnlyState().looping = false;
    procedural.GetModules().shape.enabled = false;  // born at the emitter, going +z
    procedural.GetModules().initial.gravityModifier.Reset(kModeScalar, 1.0f);
    procedural.Simulate(kSimulateRestart | kSimulateFixedSteps, 1.0f);
    ASSERT_TRUE(procedural.GetState().isProcedural);
    const ParticleBuffer& rebuilt = procedural.GetParticles();
    ASSERT_NEAR(10.0, double(procedural.GetParticleCount()), 1.0);
    for (size_t i = 0; i < procedural.GetParticleCount(); ++i)
    {
        const float age = rebuilt.agePercent[i] * 0.01f / rebuilt.invStartLifetime[i];
        EXPECT_NEAR(-0.5f * 9.81f * age * age, rebuilt.position.y[i], 1e-4f) << i;
        EXPECT_NEAR(-9.81f * age, rebuilt.velocity.y[i], 1e-4f) << i;
        EXPECT_NEAR(5.0f * age, rebuilt.position.z[i], 1e-4f) << "the start speed";
    }
    // Its box from the settings: the fall over the lifetime of 5 s below the flight along +z.
    ParticleSystem::UpdateBounds(rebuilt, procedural.GetState(), procedural.GetReadOnlyState(), procedural.GetModules());
    EXPECT_NEAR(-0.5f * 9.81f * 25.0f - 0.71f, procedural.GetState().boundsMin.y, 1e-3f);
    EXPECT_NEAR(0.71f, procedural.GetState().boundsMax.y, 1e-5f);
    EXPECT_NEAR(25.0f + 0.71f, procedural.GetState().boundsMax.z, 1e-4f);
    ASSERT_EQ(1u, log.Count()) << "three systems used the default gravity";
    EXPECT_EQ("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of 9.81m/sec/sec for "
              "gravity. Disable stripping in Player Settings to fix this.",
              log.Messages()[0]);
}

// Scripted emission with parameters: a count from script is cut to what the settings can hold
// before anything is copied, and any flag byte emits.
TEST(ParticleSystemEmissionTests, ScriptedEmissionWithParameters)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    system.GetModules().emission.enabled = false;
    ParticleEmitParams params = MakeParams();
    params.startLifetimeSet = 1;
    params.particle.startLifetime = 4.0f;
    params.particle.remainingLifetime = 9.0f;
    for (int32_t count : {-5, 0})
    {
        system.EmitParticlesExternal(params, count);
        EXPECT_EQ(0u, system.GetParticleCount()) << count;
    }
    system.EmitParticlesExternal(params, 1);
    ASSERT_EQ(1u, system.GetParticleCount());
    ParticleRecord record;
    system.GetParticles().CopyToParticleRecords(&record, 1, 0);
    EXPECT_FLOAT_EQ(4.0f, record.startLifetime);
    EXPECT_FLOAT_EQ(4.0f, record.remainingLifetime) << "clamped to the start lifetime";
    system.EmitParticlesExternal(params, INT32_MAX);
    EXPECT_EQ(1000u, system.GetParticleCount()) << "the free slots only";
    EXPECT_LE(system.GetParticles().GetCapacity(), 1024u);

    for (int value = 0; value < 256; ++value)
    {
        ParticleEmitParams any = MakeParams();
        std::memset(&any.positionSet, value, 11);
        any.particle.flags = uint32_t(value);
        system.ClearParticles();
        system.EmitParticlesExternal(any, 3);
        ASSERT_EQ(3u, system.GetParticleCount()) << value;
    }

    // One given particle: dropped when it has no life left, else kept as given.
    system.ClearParticles();
    ParticleRecord given = MakeParams().particle;
    given.position[1] = 3.0f;
    given.remainingLifetime = 0.0f;
    system.EmitParticleExternal(given);
    EXPECT_EQ(0u, system.GetParticleCount());
    given.remainingLifetime = 1.0f;
    given.startSize[0] = 10.0f;
    system.EmitParticleExternal(given);
    ASSERT_EQ(1u, system.GetParticleCount());
    EXPECT_EQ(3.0f, system.GetParticles().position.y[0]);
    EXPECT_FLOAT_EQ(50.0f, system.GetParticles().agePercent[0]);
    EXPECT_EQ(10.0f, system.GetState().maxScriptedSize);
}

TEST(ParticleSystemEmissionTests, CapacityEstimate)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    ParticleSystemEmissionData& emission = system.GetModules().emission.data;
    // Lifetime 5 at 10 a second: 50; bursts of 30 at 0 and 20 at 3 live together, 100 at 9 alone.
    const float bursts[3][2] = {{0.0f, 30.0f}, {3.0f, 20.0f}, {9.0f, 100.0f}};
    for (const auto& b : bursts)
    {
        emission.bursts[emission.burstCount].time = b[0];
        emission.bursts[emission.burstCount++].countCurve.Reset(kModeScalar, b[1]);
    }
    EXPECT_EQ(150u, system.EstimateMaxParticles());
    system.Play(true);
    EXPECT_EQ(160u, system.GetParticles().GetCapacity());
    system.GetModules().initial.maxNumParticles = 40;
    ParticleSystem& capped = scene.Add();
    capped.GetModules().initial.maxNumParticles = 40;
    capped.Play(true);
    EXPECT_EQ(64u, capped.GetParticles().GetCapacity()) << "no more than the maximum, in 32s";
}

TEST(ParticleSystemEmissionTests, SimulateAndPrewarm)
{
    ParticleTestClock clock;
    ParticleTestScene scene;
    // A restart to 0 on a non-looping system: paused at 0.
    ParticleSystem& once = scene.Add();
    once.GetReadOnlyState().looping = false;
    once.Simulate(kSimulateRestart, 0.0f);
    EXPECT_EQ(kPlayStatePaused, once.GetState().playState);
    EXPECT_EQ(0.0f, once.GetState().playbackTime);
    EXPECT_FALSE(once.IsListed());

    // Duration 5, lifetime 2, to 8 s: nothing would be alive, so stopped and cleared.
    once.GetModules().initial.startLifetime.Reset(kModeScalar, 2.0f);
    once.Simulate(kSimulateRestart, 8.0f);
    EXPECT_EQ(kPlayStateStopped, once.GetState().playState);
    EXPECT_EQ(0u, once.GetParticleCount());

    // Looping with prewarm: the lifetime's window of 3 s before time 0, from 2 s into the loop.
    ParticleSystem& warm = scene.Add();
    warm.GetReadOnlyState().prewarm = true;
    warm.GetModules().initial.startLifetime.Reset(kModeScalar, 3.0f);
    float window = 0.0f;
    ASSERT_TRUE(warm.Prewarm(window, 0.0f));
    EXPECT_FLOAT_EQ(3.0f, window);
    EXPECT_FLOAT_EQ(2.0f, warm.GetState().playbackTime);
    warm.Stop(false);
    warm.Play(true);
    EXPECT_TRUE(warm.IsPlaying());
    const float time = warm.GetState().playbackTime;
    EXPECT_TRUE(time < 0.05f || time > 4.95f) << "at a loop boundary: " << time;
    EXPECT_NEAR(30.0, double(warm.GetParticleCount()), 2.0) << "three seconds at 10 a second";

    // Times too large for the fixed step to move them.
    ParticleSystem& huge = scene.Add();
    huge.GetReadOnlyState().prewarm = true;
    huge.GetReadOnlyState().lengthInSec = 100000.0f;
    huge.GetModules().initial.startLifetime.Reset(kModeScalar, 1000000.0f);
    huge.Stop(false);
    TestLogCapture log;
    huge.Play(true);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.", log.Messages()[0]);
    EXPECT_EQ(0u, huge.GetParticleCount());
    EXPECT_FALSE(huge.IsPlaying()) << "a failed prewarm leaves it stopped";
}

// A procedural system rebuilt in closed form from its queued emission equals the same system
// stepped particle by particle (kept from the closed form by an enabled collision module).
TEST(ParticleSystemEmissionTests, TheProceduralPathMatchesTheSteppedOne)
{
    ParticleTestClock clock;
    ParticleTestScene scene;
    ParticleSystem* systems[2];
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& system = scene.Add();
        system.GetReadOnlyState().looping = false;
        system.GetReadOnlyState().autoRandomSeed = false;
        system.GetReadOnlyState().randomSeed = 77;
        system.GetModules().initial.startSpeed.Reset(kModeScalar, 2.0f);
        system.GetModules().emission.data.rateOverTime.Reset(kModeScalar, 40.0f);
        system.GetModules().collision.enabled = k == 1;
        EXPECT_EQ(k == 0, system.ComputeProcedural()) << "collision is never procedural";
        system.Simulate(kSimulateRestart | kSimulateFixedSteps, 3.0f);
        systems[k] = &system;
    }
    ASSERT_TRUE(systems[0]->GetState().isProcedural);
    ASSERT_FALSE(systems[1]->GetState().isProcedural);
    ASSERT_EQ(systems[1]->GetParticleCount(), systems[0]->GetParticleCount());
    ASSERT_NEAR(120.0, double(systems[0]->GetParticleCount()), 2.0);
    std::vector<float> positions[2];
    for (int k = 0; k < 2; ++k)
    {
        for (size_t i = 0; i < systems[k]->GetParticleCount(); ++i)
            positions[k].push_back(systems[k]->GetParticles().position.z[i]);
        std::sort(positions[k].begin(), positions[k].end());
    }
    for (size_t i = 0; i < positions[0].size(); ++i)
        EXPECT_NEAR(positions[1][i], positions[0][i], 1e-4f) << i;
}

// What a parent particle hands on: colour multiplied per channel (rounded), sizes and lifetime
// scaled, rotation offset, the start curves read at its age, its seed kept; then neutral again.
TEST(ParticleSystemEmissionTests, InheritedStartValues)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    ParticleBuffer& buffer = system.GetParticles();
    buffer.EnableRibbonSplitKey();
    buffer.EnableAxisOfRotation();
    InitialModule& initial = system.GetModules().initial;
    initial.startLifetime.Reset(kModeCurve, 4.0f);  // the 0-to-1 ramp times 4
    initial.startSize.Reset(kModeScalar, 3.0f);
    initial.startRotation.Reset(kModeScalar, 0.5f);
    InheritedStartValues inherited;
    inherited.color = 0x80FF4000u;  // r 0, g 64, b 255, a 128
    inherited.size[0] = 2.0f;
    inherited.rotation[2] = 0.25f;
    inherited.lifetime = 0.5f;
    inherited.ageFraction = 0.5f;
    inherited.axisOfRotation[0] = 1.0f;
    inherited.axisOfRotation[2] = 0.0f;
    inherited.parentRandomSeed = 1234;
    initial.SetInheritedStartValues(inherited);
    buffer.Resize(4);
    initial.StartParticles(buffer, Matrix4x4f::identity, 0, 0.0f);
    initial.SetInheritedStartValues(InheritedStartValues());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(0x80FF4000u, buffer.color[i]) << "white times the parent's colour";
        EXPECT_EQ(6.0f, buffer.startSize.x[i]);
        EXPECT_FLOAT_EQ(0.75f, buffer.rotation.z[i]);
        EXPECT_FLOAT_EQ(1.0f, buffer.invStartLifetime[i]) << "4 x 0.5 at the parent's age 0.5, halved";
        EXPECT_EQ(1.0f, buffer.axisOfRotation.x[i]);
        EXPECT_EQ(1234u, buffer.ribbonSplitKey[i]);
    }
    // A grey start colour times grey: the 8-bit product rounded.
    initial.startColor.maxColor = ColorRGBAf(128.0f / 255.0f, 1.0f, 1.0f, 1.0f);
    inherited = InheritedStartValues();
    inherited.color = 0xFFFFFF80u;
    initial.SetInheritedStartValues(inherited);
    initial.StartParticles(buffer, Matrix4x4f::identity, 0, 0.0f);
    EXPECT_EQ(64u, buffer.color[0] & 0xFFu) << "128 x 128 / 255";
    initial.SetInheritedStartValues(InheritedStartValues());
    initial.StartParticles(buffer, Matrix4x4f::identity, 0, 0.0f);
    EXPECT_EQ(0.5f, buffer.rotation.z[1]) << "neutral again";
}

// A batch rebuilt in closed form writes only its groups that still hold a live particle, one
// after another at the buffer's end: a dead group leaves no slots behind it, a partial last
// group writes only its own particles, and what the buffer held before stays as it was.
TEST(ParticleSystemEmissionTests, ProceduralBatchesSkipDeadGroupsWithoutGaps)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    InitialModule& initial = system.GetModules().initial;
    initial.startLifetime.Reset(kModeScalar, 1.0f);
    struct Case
    {
        size_t count, spreadCount;
        float spacing, age;
        size_t written;  // particles of the live groups
        size_t alive;
    };
    // Spread particles i < spreadCount were born spacing * i earlier; the rest at the batch's age.
    const Case cases[] = {
        {20, 20, 0.1f, 0.0f, 12, 10},   // groups 3 and 4 dead
        {20, 20, 0.1f, 0.35f, 8, 7},    // groups 2 to 4 dead
        {20, 16, 0.1f, 0.0f, 16, 14},   // group 3 dead, group 4 born at the batch's age lives
        {6, 0, 0.0f, 0.5f, 6, 6},       // a partial last group
        {8, 8, 0.0f, 2.0f, 0, 0},       // all dead
    };
    for (const Case& c : cases)
    {
        ParticleBuffer& buffer = system.GetParticles();
        buffer.Clear();
        buffer.Reserve(64);
        buffer.Resize(3);
        for (size_t i = 0; i < 3; ++i)
        {
            buffer.randomSeed[i] = 0xBEEF0000u + uint32_t(i);
            buffer.agePercent[i] = 42.0f;
        }
        initial.StartParticlesProcedural(buffer, Matrix4x4f::identity, Vector3f(0.0f, 0.0f, 0.0f), 0.0f, c.age, 0.0f, c.spacing, c.count, c.spreadCount);
        ASSERT_EQ(3 + c.written, buffer.GetParticleCount()) << c.count << " " << c.spreadCount << " " << c.age;
        size_t alive = 0;
        for (size_t i = 3; i < buffer.GetParticleCount(); ++i)
            alive += buffer.agePercent[i] < 100.0f ? 1 : 0;
        EXPECT_EQ(c.alive, alive) << c.count << " " << c.spreadCount << " " << c.age;
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(0xBEEF0000u + uint32_t(i), buffer.randomSeed[i]);
            EXPECT_EQ(42.0f, buffer.agePercent[i]);
        }
    }
    // The group born at the batch's age follows the last live spread group directly.
    ParticleBuffer& buffer = system.GetParticles();
    buffer.Clear();
    initial.StartParticlesProcedural(buffer, Matrix4x4f::identity, Vector3f(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f, 0.1f, 20, 16);
    ASSERT_EQ(16u, buffer.GetParticleCount());
    for (size_t i = 12; i < 16; ++i)
        EXPECT_EQ(0.0f, buffer.agePercent[i]) << i;
}

// A constant force: the procedural rebuild's closed form against the stepped system, and the
// velocity inherited at birth added once by the emission of a world-space system.
TEST(ParticleSystemEmissionTests, TheMotionModulesJoinEmissionAndTheStep)
{
    ParticleTestClock clock;
    ParticleTestScene scene;
    ParticleSystem* systems[2];
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& system = scene.Add();
        system.GetReadOnlyState().looping = false;
        system.GetReadOnlyState().autoRandomSeed = false;
        system.GetReadOnlyState().randomSeed = 78;
        system.GetModules().emission.data.rateOverTime.Reset(kModeScalar, 20.0f);
        ForceModule& force = system.GetModules().force;
        force.enabled = true;
        force.x.Reset(kModeScalar, 0.5f);
        force.y.Reset(kModeScalar, -1.0f);
        system.GetModules().collision.enabled = k == 1;
        system.Simulate(kSimulateRestart | kSimulateFixedSteps, 2.0f);
        systems[k] = &system;
    }
    ASSERT_TRUE(systems[0]->GetState().isProcedural);
    ASSERT_FALSE(systems[1]->GetState().isProcedural);
    ASSERT_EQ(systems[1]->GetParticleCount(), systems[0]->GetParticleCount());
    ASSERT_NEAR(40.0, double(systems[0]->GetParticleCount()), 2.0);
    for (ParticleStream3 ParticleBuffer::*stream : {&ParticleBuffer::position, &ParticleBuffer::velocity})
    {
        std::vector<float> axes[2][2];
        for (int k = 0; k < 2; ++k)
            for (size_t i = 0; i < systems[k]->GetParticleCount(); ++i)
            {
                axes[k][0].push_back((systems[k]->GetParticles().*stream).x[i]);
                axes[k][1].push_back((systems[k]->GetParticles().*stream).y[i]);
            }
        // Stepping in 0.02 s moves a particle a h t / 2 further than the closed form.
        const float forces[2] = {0.5f, 1.0f};
        for (int a = 0; a < 2; ++a)
        {
            const float tolerance = stream == &ParticleBuffer::position ? 0.5f * forces[a] * 0.02f * 2.0f + 1e-4f : 1e-4f;
            std::sort(axes[0][a].begin(), axes[0][a].end());
            std::sort(axes[1][a].begin(), axes[1][a].end());
            for (size_t i = 0; i < axes[0][a].size(); ++i)
                EXPECT_NEAR(axes[1][a][i], axes[0][a][i], tolerance) << a << " " << i;
        }
    }
    ForceModule& force = systems[0]->GetModules().force;
    force.randomizePerFrame = true;
    EXPECT_FALSE(systems[0]->ComputeProcedural()) << "a force drawn every step has no closed form";

    ParticleSystem& moving = scene.Add();
    moving.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    moving.GetModules().shape.enabled = false;  // born going +z at the start speed 5
    InheritVelocityModule& inherit = moving.GetModules().inheritVelocity;
    inherit.enabled = true;
    inherit.m_Curve.Reset(kModeScalar, 0.5f);
    moving.GetState().emitterVelocity = Vector3f(6.0f, 0.0f, 0.0f);
    moving.Emit(3);
    ASSERT_EQ(3u, moving.GetParticleCount());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(3.0f, moving.GetParticles().velocity.x[i]) << i;
        EXPECT_FLOAT_EQ(5.0f, moving.GetParticles().velocity.z[i]) << i;
    }
}

// A constant force and a velocity ramp over the lifetime: the closed forms of the procedural
// rebuild against the same system stepped in 1 ms steps.
TEST(ParticleSystemEmissionTests, ClosedFormsOfVelocityAndForceMatchSmallSteps)
{
    ParticleTestClock clock;
    ParticleTestScene scene;
    ParticleSystem* systems[2];
    const float force[2] = {0.5f, -1.0f};
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& system = scene.Add();
        system.GetReadOnlyState().looping = false;
        system.GetReadOnlyState().autoRandomSeed = false;
        system.GetReadOnlyState().randomSeed = 91;
        ParticleSystemModules& modules = system.GetModules();
        modules.emission.data.rateOverTime.Reset(kModeScalar, 20.0f);
        modules.force.enabled = true;
        modules.force.x.Reset(kModeScalar, force[0]);
        modules.force.y.Reset(kModeScalar, force[1]);
        VelocityModule& velocity = modules.velocity;
        velocity.enabled = true;
        for (MinMaxCurve* axis : {&velocity.x, &velocity.y, &velocity.z})
        {
            axis->Reset(kModeCurve, axis == &velocity.z ? 0.0f : 2.0f);
            Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
            keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = 1.0f;
            axis->EditMaxCurve().curve.Assign(keys, keys + 2);
            axis->BuildCurves();
        }
        modules.rotation.enabled = true;
        modules.rotation.curve.Reset(kModeScalar, 1.2f);
        modules.initial.randomizeRotationDirection = 0.5f;
        modules.collision.enabled = k == 1;  // no closed form; it moves nothing yet
        systems[k] = &system;
    }
    systems[0]->Simulate(kSimulateRestart | kSimulateFixedSteps, 2.0f);
    systems[1]->Simulate(kSimulateRestart, 0.0f);
    for (int step = 0; step < 2000; ++step)
        systems[1]->SimulateWithoutRestart(false, 0.001f);
    ASSERT_TRUE(systems[0]->GetState().isProcedural);
    ASSERT_FALSE(systems[1]->GetState().isProcedural);
    ASSERT_EQ(systems[0]->GetParticleCount(), systems[1]->GetParticleCount());
    ASSERT_NEAR(40.0, double(systems[0]->GetParticleCount()), 2.0);

    // The step moves a particle by the velocity at the step's end: ahead of the closed form by
    // half a step of each second's change (force, and the ramp's 2 / 5 per second over a 5 s
    // life), over at most 2 s.
    const float h = 0.001f, age = 2.0f;
    const float lead[2] = {(std::abs(force[0]) + 0.4f) * h * age * 0.5f, (std::abs(force[1]) + 0.4f) * h * age * 0.5f};
    auto sorted = [](const ParticleBuffer& b, const ParticleStream3& s, int axis) {
        std::vector<float> out;
        const dynamic_array<float>& column = axis == 0 ? s.x : s.y;
        for (size_t i = 0; i < b.GetParticleCount(); ++i)
            out.push_back(column[i]);
        std::sort(out.begin(), out.end());
        return out;
    };
    for (int axis = 0; axis < 2; ++axis)
    {
        const ParticleBuffer& closed = systems[0]->GetParticles();
        const ParticleBuffer& stepped = systems[1]->GetParticles();
        const std::vector<float> p0 = sorted(closed, closed.position, axis), p1 = sorted(stepped, stepped.position, axis);
        const std::vector<float> v0 = sorted(closed, closed.velocity, axis), v1 = sorted(stepped, stepped.velocity, axis);
        const std::vector<float> a0 = sorted(closed, closed.animatedVelocity, axis);
        const std::vector<float> a1 = sorted(stepped, stepped.animatedVelocity, axis);
        for (size_t i = 0; i < p0.size(); ++i)
        {
            EXPECT_NEAR(p0[i], p1[i], 1e-4f + lead[axis]) << "position " << axis << " " << i;
            // 2000 float additions of the force's share, each rounded by up to 1.2e-7 near 2.
            EXPECT_NEAR(v0[i], v1[i], 2000 * 1.2e-7f) << "velocity " << axis << " " << i;
            // A step's module pass reads the age at the step's start: one step of the ramp behind.
            EXPECT_NEAR(a0[i], a1[i], 1e-4f + 0.4f * h) << "animated velocity " << axis << " " << i;
            EXPECT_GT(a0[i], 0.0f) << axis << " " << i;
        }
    }

    // The turn since birth in closed form against the steps' sums (2000 float additions). The
    // rebuild draws other seeds, so the directions are compared by particle within each system:
    // each turned by 1.2 rad/s over its age, some of them backward.
    std::vector<float> turned[2];
    for (int k = 0; k < 2; ++k)
    {
        const ParticleBuffer& b = systems[k]->GetParticles();
        size_t backward = 0;
        for (size_t i = 0; i < b.GetParticleCount(); ++i)
        {
            const float sign = ParticleRandom01(b.randomSeed[i], kRotationDirectionSalt).value > 0.5f ? 1.0f : -1.0f;
            EXPECT_LT(0.0f, b.rotation.z[i] * sign) << k << " " << i;
            backward += sign < 0.0f ? 1 : 0;
            turned[k].push_back(std::abs(b.rotation.z[i]));
        }
        EXPECT_GT(backward, 0u) << k;
        std::sort(turned[k].begin(), turned[k].end());
    }
    for (size_t i = 0; i < turned[0].size(); ++i)
        EXPECT_NEAR(turned[1][i], turned[0][i], 2000 * 1.5e-7f) << "rotation " << i;

    // The closed forms know nothing of the orbit, the radial push or the speed modifier.
    VelocityModule& velocity = systems[0]->GetModules().velocity;
    EXPECT_TRUE(systems[0]->ComputeProcedural());
    velocity.speedModifier.Reset(kModeScalar, 2.0f);
    EXPECT_FALSE(systems[0]->ComputeProcedural()) << "speed modifier";
    velocity.speedModifier.Reset(kModeScalar, 1.0f);
    velocity.orbitalY.Reset(kModeScalar, 1.0f);
    EXPECT_FALSE(systems[0]->ComputeProcedural()) << "orbit";
}

// Noise (against a noise of strength 0) moves the particles of a stepped system through its animated velocity and, with a size
// amount, gives them drawn sizes scaled by the impulse; re-seeding returns the scroll to 0.
TEST(ParticleSystemEmissionTests, NoiseJoinsTheStepAndTheSizePass)
{
    ParticleTestClock clock;
    ParticleTestScene scene;
    std::vector<float> positions[2];
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& system = scene.Add();
        system.GetReadOnlyState().autoRandomSeed = false;
        system.GetReadOnlyState().randomSeed = 5;
        system.GetModules().emission.data.rateOverTime.Reset(kModeScalar, 50.0f);
        NoiseModule& noise = system.GetModules().noise;
        noise.enabled = true;
        noise.strength.Reset(kModeScalar, k == 1 ? 3.0f : 0.0f);
        noise.sizeAmount.Reset(kModeScalar, 1.0f);
        noise.scrollSpeed.Reset(kModeScalar, 1.0f);
        system.Simulate(kSimulateRestart | kSimulateFixedSteps, 1.0f);
        ASSERT_FALSE(system.GetState().isProcedural);
        const ParticleBuffer& b = system.GetParticles();
        ASSERT_GT(system.GetParticleCount(), 10u);
        for (size_t i = 0; i < system.GetParticleCount(); ++i)
            positions[k].push_back(b.position.x[i]);
        if (k == 1)
        {
            ASSERT_TRUE(b.GetStreams().hasSize && b.GetStreams().hasNoiseImpulse);
            bool scaled = false;
            for (size_t i = 0; i < system.GetParticleCount(); ++i)
            {
                const float factor = std::max(0.0f, 1.0f + 0.5f * b.noiseImpulse.x[i]);
                EXPECT_FLOAT_EQ(b.startSize.x[i] * factor, b.size.x[i]) << i;
                scaled = scaled || factor != 1.0f;
            }
            EXPECT_TRUE(scaled);
            EXPECT_GT(noise.GetScrollOffset(), 0.9f);
            system.Simulate(kSimulateRestart | kSimulateFixedSteps, 0.0f);
            EXPECT_EQ(0.0f, noise.GetScrollOffset());
        }
    }
    ASSERT_EQ(positions[0].size(), positions[1].size());
    EXPECT_NE(positions[0], positions[1]);
}
