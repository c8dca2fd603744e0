#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"
#include "Modules/ParticleSystem/System/SubEmitterEmission.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    ParticleSystemStepTimes PlayingTimes(float fixedDeltaTime = 0.02f)
    {
        ParticleSystemStepTimes times;
        times.worldPlaying = true;
        times.fixedDeltaTime = times.unscaledFixedDeltaTime = fixedDeltaTime;
        return times;
    }

    // A child whose particles start where the emission frame puts them and move along its z at
    // one unit a second for 100 seconds, a burst of burst at the start of its cycle.
    void MakeChild(ParticleSystem& child, int burst = 0)
    {
        ParticleSystemModules& m = child.GetModules();
        child.GetReadOnlyState().autoRandomSeed = false;
        m.shape.enabled = false;
        m.emission.data.rateOverTime.Reset(kModeScalar, 0.0f);
        m.initial.startSpeed.Reset(kModeScalar, 1.0f);
        m.initial.startLifetime.Reset(kModeScalar, 100.0f);
        m.initial.maxNumParticles = 100000;
        if (burst > 0)
        {
            m.emission.data.burstCount = 1;
            m.emission.data.bursts[0].countCurve.Reset(kModeScalar, float(burst));
        }
    }

    SubEmitterEmission Event(size_t count, const Vector3f& velocity)
    {
        SubEmitterEmission event;
        event.count = count;
        event.velocity = velocity;
        return event;
    }

    Vector3f Velocity(const ParticleBuffer& p, size_t i)
    {
        return Vector3f(p.velocity.x[i], p.velocity.y[i], p.velocity.z[i]);
    }

    Vector3f Position(const ParticleBuffer& p, size_t i)
    {
        return Vector3f(p.position.x[i], p.position.y[i], p.position.z[i]);
    }

    void ExpectNear(const Vector3f& want, const Vector3f& got, float tolerance, const char* what)
    {
        EXPECT_NEAR(want.x, got.x, tolerance) << what;
        EXPECT_NEAR(want.y, got.y, tolerance) << what;
        EXPECT_NEAR(want.z, got.z, tolerance) << what;
    }

    // A parent with sub-emitter entries of the given children and types.
    void AddEntries(ParticleSystem& parent, std::initializer_list<std::pair<ParticleSystem*, int32_t>> entries, float probability = 1.0f,
                    int32_t properties = 0)
    {
        SubModule& sub = parent.GetModules().sub;
        sub.enabled = true;
        for (const auto& [child, type] : entries)
            sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), type, properties, probability});
    }

    // n parent particles at (i, 0, 0) with seeds first + i, alive at a quarter of their life.
    void FillParents(ParticleSystem& parent, size_t n, uint32_t first)
    {
        ParticleBuffer& p = parent.GetParticles();
        p.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            for (ParticleStream3* s : {&p.position, &p.velocity, &p.animatedVelocity})
                s->x[i] = s->y[i] = s->z[i] = 0.0f;
            p.position.x[i] = float(i);
            p.startSize.x[i] = 1.0f;
            p.rotation.z[i] = 0.0f;
            p.randomSeed[i] = first + uint32_t(i);
            p.agePercent[i] = 25.0f;
            p.invStartLifetime[i] = 0.5f;
            p.color[i] = 0xFFFFFFFFu;
        }
    }
} // namespace

// ---- the emission into a child ----------------------------------------------------------------

// The new particles look along the parent's velocity; a velocity too short to have a direction,
// and a direction the look rotation cannot use, fall back to the frame of the up hint.
TEST(ParticleSystemSubEmittersTests, TheEmissionFrameLooksAlongTheParentsVelocity)
{
    ParticleTestScene scene;
    ParticleSystem& child = scene.Add();
    MakeChild(child);
    child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    child.UpdateTransformFrame();
    struct Case
    {
        Vector3f velocity;
        Vector3f direction;
    };
    const Case cases[] = {
        {Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {Vector3f(0.0f, 0.0f, -3.0f), Vector3f(0.0f, 0.0f, -1.0f)},
        {Vector3f(0.0f, -4.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)},
        {Vector3f(0.0f, 0.000001f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)},  // too short: the up hint (0, 0, 1)
        {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        child.ClearParticles();
        SubEmitterEmission event = Event(3, c.velocity);
        event.position = Vector3f(1.0f, 2.0f, 3.0f);
        child.EmitFromSubEmitter(nullptr, PlayingTimes(), event);
        const ParticleBuffer& p = child.GetParticles();
        ASSERT_EQ(3u, p.GetParticleCount());
        for (size_t i = 0; i < 3; ++i)
        {
            ExpectNear(c.direction, Velocity(p, i), 1e-5f, "direction");
            ExpectNear(Vector3f(1.0f, 2.0f, 3.0f), Position(p, i), 1e-5f, "born at the parent");
        }
    }
}

// A child simulated in its own space takes the world position and direction into it.
TEST(ParticleSystemSubEmittersTests, ALocalChildTakesTheEventIntoItsSpace)
{
    ParticleTestScene scene;
    ParticleSystem& child = scene.Add();
    MakeChild(child);
    child.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    child.UpdateTransformFrame();
    SubEmitterEmission event = Event(1, Vector3f(0.0f, 0.0f, 5.0f));
    event.position = Vector3f(10.0f, 0.0f, 4.0f);
    child.EmitFromSubEmitter(nullptr, PlayingTimes(), event);
    const ParticleBuffer& p = child.GetParticles();
    ASSERT_EQ(1u, p.GetParticleCount());
    ExpectNear(Vector3f(0.0f, 0.0f, 4.0f), Position(p, 0), 1e-5f, "world (10, 0, 4) in the child's space");
    ExpectNear(Vector3f(0.0f, 0.0f, 1.0f), Velocity(p, 0), 1e-5f, "along the parent");
}

// While the world plays an event as old as the child's start lifetime brings nothing; an old
// event's particles catch up in fixed steps, of at least 0.2 s past 5 s and 1 s past 10 s (at
// most the duration), and what is left below a step is not simulated.
TEST(ParticleSystemSubEmittersTests, OldEventsCatchUpInFixedStepsAndTooOldOnesBringNothing)
{
    ParticleTestScene scene;
    ParticleSystem& child = scene.Add();
    MakeChild(child);
    child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    child.UpdateTransformFrame();

    SubEmitterEmission event = Event(2, Vector3f(1.0f, 0.0f, 0.0f));
    event.age = 100.0f;
    child.EmitFromSubEmitter(nullptr, PlayingTimes(), event);
    EXPECT_EQ(0u, child.GetParticleCount()) << "as old as the start lifetime";

    struct Case
    {
        float fixedDeltaTime;
        float duration;
        float age;
        float moved;  // seconds simulated
    };
    const Case cases[] = {
        {0.25f, 5.0f, 1.1f, 1.0f},     // four fixed steps, 0.1 s left
        {0.25f, 5.0f, 0.2f, 0.0f},     // less than a step
        {0.02f, 0.125f, 6.1f, 6.0f},   // past 5 s: the duration, below 0.2
        {0.5f, 5.0f, 6.1f, 6.0f},      // a fixed step above 0.2 stays
        {0.02f, 0.5f, 12.3f, 12.0f},   // past 10 s: the duration, below 1
        {0.02f, 5.0f, 12.3f, 12.0f},   // past 10 s: 1 s
    };
    for (const Case& c : cases)
    {
        child.ClearParticles();
        child.GetReadOnlyState().lengthInSec = c.duration;
        event.age = c.age;
        child.EmitFromSubEmitter(nullptr, PlayingTimes(c.fixedDeltaTime), event);
        const ParticleBuffer& p = child.GetParticles();
        ASSERT_EQ(2u, p.GetParticleCount()) << c.age;
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_NEAR(c.moved, p.position.x[i], 1e-3f) << "age " << c.age << " step " << c.fixedDeltaTime;
            EXPECT_NEAR(c.moved, p.agePercent[i], 1e-3f) << "a hundredth of the life a second";
        }
    }
}

// ---- the death path ---------------------------------------------------------------------------

TEST(ParticleSystemSubEmittersTests, AKillMovesTheLastParticleIntoTheSlotAndAtTheLastIndexNothing)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    FillParents(system, 4, 100);
    ParticleSystemUpdateContext context(system, system.GetReadOnlyState(), system.GetState(), 0.0f, PlayingTimes());
    ParticleBuffer& p = system.GetParticles();
    size_t count = 4;
    ParticleSystem::KillParticleWithSubEmitters(context, p, 3, count);
    EXPECT_EQ(3u, count);
    EXPECT_EQ(100u, p.randomSeed[0]);
    EXPECT_EQ(101u, p.randomSeed[1]);
    EXPECT_EQ(102u, p.randomSeed[2]);
    ParticleSystem::KillParticleWithSubEmitters(context, p, 0, count);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(102u, p.randomSeed[0]);
    EXPECT_EQ(2.0f, p.position.x[0]);
    EXPECT_EQ(101u, p.randomSeed[1]);
    EXPECT_EQ(4u, p.GetParticleCount()) << "the caller resizes";
}

// A death fires the child's first burst where the parent died; a child without bursts emits
// nothing.
TEST(ParticleSystemSubEmittersTests, ADeathFiresTheChildsFirstBurstAtTheParent)
{
    ParticleTestScene scene;
    ParticleSystem& parent = scene.Add();
    ParticleSystem& bursting = scene.Add();
    ParticleSystem& quiet = scene.Add();
    MakeChild(bursting, 3);
    MakeChild(quiet);
    quiet.GetModules().emission.data.rateOverTime.Reset(kModeScalar, 50.0f);
    parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    bursting.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    AddEntries(parent, {{&bursting, kSubEmitterDeath}, {&quiet, kSubEmitterDeath}});
    FillParents(parent, 4, 100);
    ParticleSystemUpdateContext context(parent, parent.GetReadOnlyState(), parent.GetState(), 0.0f, PlayingTimes());
    ParticleSystem::PrepareSubEmitters(context, parent);
    ASSERT_EQ(2u, context.GetSubEmitterCount(kSubEmitterDeath));
    size_t count = 4;
    ParticleSystem::KillParticleWithSubEmitters(context, parent.GetParticles(), 2, count);
    ASSERT_EQ(3u, bursting.GetParticleCount());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(2.0f, bursting.GetParticles().position.x[i]);
    EXPECT_EQ(0u, quiet.GetParticleCount()) << "no bursts, no death particles";
    EXPECT_TRUE(bursting.GetState().isSubEmitterTarget);
    EXPECT_TRUE(bursting.GetState().emissionStopped);
}

// ---- the probability test and what the parent hands on ------------------------------------------

TEST(ParticleSystemSubEmittersTests, TheProbabilityTestDependsOnTheParentAlone)
{
    ParticleTestScene scene;
    struct Case
    {
        float probability;
        size_t low;
        size_t high;
    };
    // 10,000 parents at 0.5: four standard deviations (50) either side of 5,000.
    for (const Case& c : {Case{1.0f, 10000, 10000}, Case{0.0f, 0, 0}, Case{0.5f, 4800, 5200}})
    {
        ParticleSystem& parent = scene.Add();
        ParticleSystem& a = scene.Add();
        ParticleSystem& b = scene.Add();
        MakeChild(a, 1);
        MakeChild(b, 1);
        AddEntries(parent, {{&a, kSubEmitterDeath}, {&b, kSubEmitterDeath}}, c.probability);
        FillParents(parent, 10000, 7);
        ParticleSystemUpdateContext context(parent, parent.GetReadOnlyState(), parent.GetState(), 0.0f, PlayingTimes());
        ParticleSystem::PrepareSubEmitters(context, parent);
        size_t both = 0;
        for (size_t i = 0; i < 10000; ++i)
        {
            const size_t before = a.GetParticles().GetParticleCount();
            ParticleSystem::TriggerDeathSubEmitters(context, parent.GetParticles(), i);
            const bool fired = a.GetParticles().GetParticleCount() != before;
            both += fired && b.GetParticles().GetParticleCount() == a.GetParticles().GetParticleCount();
        }
        const size_t fired = a.GetParticles().GetParticleCount();
        EXPECT_GE(fired, c.low) << c.probability;
        EXPECT_LE(fired, c.high) << c.probability;
        EXPECT_EQ(fired, b.GetParticles().GetParticleCount()) << "all or none per parent";
        EXPECT_EQ(fired, both);
    }
}

// Colour, size, rotation with its axis, the remaining lifetime and the age fraction by the
// record's bits; without them the child's own start values.
TEST(ParticleSystemSubEmittersTests, TheRecordsBitsChooseWhatTheParentHandsOn)
{
    ParticleTestScene scene;
    ParticleSystem& parent = scene.Add();
    ParticleSystem& plain = scene.Add();
    ParticleSystem& inheriting = scene.Add();
    MakeChild(plain, 1);
    MakeChild(inheriting, 1);
    inheriting.GetParticles().EnableRotation3D();
    inheriting.GetModules().initial.rotation3D = true;
    AddEntries(parent, {{&plain, kSubEmitterDeath}});
    AddEntries(parent, {{&inheriting, kSubEmitterDeath}}, 1.0f, 0x0F);
    FillParents(parent, 1, 5);
    ParticleBuffer& p = parent.GetParticles();
    p.color[0] = 0x80402010u;
    p.startSize.x[0] = 3.0f;
    p.rotation.z[0] = 1.5f;
    ParticleSystemUpdateContext context(parent, parent.GetReadOnlyState(), parent.GetState(), 0.0f, PlayingTimes());
    ParticleSystem::PrepareSubEmitters(context, parent);
    ParticleSystem::TriggerDeathSubEmitters(context, p, 0);
    ASSERT_EQ(1u, plain.GetParticleCount());
    ASSERT_EQ(1u, inheriting.GetParticleCount());
    const ParticleBuffer& own = plain.GetParticles();
    EXPECT_EQ(0xFFFFFFFFu, own.color[0]);
    EXPECT_EQ(1.0f, own.startSize.x[0]);
    EXPECT_NEAR(0.01f, own.invStartLifetime[0], 1e-6f);
    const ParticleBuffer& got = inheriting.GetParticles();
    EXPECT_EQ(0x80402010u, got.color[0]);
    EXPECT_EQ(3.0f, got.startSize.x[0]);
    EXPECT_NEAR(1.5f, got.rotation.z[0], 1e-6f);
    // 100 s times the parent's 1.5 s left of its 2 s.
    EXPECT_NEAR(1.0f / 150.0f, got.invStartLifetime[0], 1e-6f);
}

// ---- the records of a pass -----------------------------------------------------------------------

TEST(ParticleSystemSubEmittersTests, ThePassesRecordsAreGroupedByTypeWithTheirChildrenPrepared)
{
    ParticleTestScene scene;
    ParticleSystem& parent = scene.Add();
    ParticleSystemUpdateContext context(parent, parent.GetReadOnlyState(), parent.GetState(), 0.0f, PlayingTimes());

    // None, and the module off.
    ParticleSystem::PrepareSubEmitters(context, parent);
    EXPECT_TRUE(context.subEmitters.empty());
    parent.GetModules().sub.enabled = true;
    parent.GetModules().sub.subEmitters.push_back(SubEmitterData());
    ParticleSystem::PrepareSubEmitters(context, parent);
    EXPECT_TRUE(context.subEmitters.empty()) << "one unresolved entry";
    for (int type = 0; type < kSubEmitterTypeCount; ++type)
        EXPECT_EQ(0u, context.GetSubEmitterCount(type));
    EXPECT_EQ(0, parent.GetParticles().GetAccumulatorCount());

    // One: a birth child gives the parent one accumulator.
    ParticleSystem& one = scene.Add();
    parent.GetModules().sub.subEmitters.clear();
    AddEntries(parent, {{&one, kSubEmitterBirth}}, 0.25f, 0x3);
    ParticleSystem::PrepareSubEmitters(context, parent);
    ASSERT_EQ(1u, context.subEmitters.size());
    EXPECT_EQ(&one, context.GetSubEmitters(kSubEmitterBirth)[0].system);
    EXPECT_EQ(0x3, context.GetSubEmitters(kSubEmitterBirth)[0].properties);
    EXPECT_EQ(0.25f, context.GetSubEmitters(kSubEmitterBirth)[0].emitProbability);
    EXPECT_EQ(nullptr, context.GetSubEmitters(kSubEmitterBirth)[0].pending);
    EXPECT_EQ(1, parent.GetParticles().GetAccumulatorCount());
    EXPECT_TRUE(one.GetState().proceduralBlocked);

    // 300 entries over three children and the five types: the pointers (2,400 bytes) in the
    // temporary allocator, the properties and probabilities (1,200 bytes each) on the stack.
    EXPECT_FALSE(ParticleSystem::SubEmitterScratchOnStack(300, sizeof(ParticleSystem*)));
    EXPECT_TRUE(ParticleSystem::SubEmitterScratchOnStack(300, sizeof(float)));
    ParticleSystem* children[3] = {&one, &scene.Add(), &scene.Add()};
    parent.GetModules().sub.subEmitters.clear();
    for (int i = 0; i < 300; ++i)
        AddEntries(parent, {{children[i % 3], int32_t(i % 5)}});
    ParticleSystem::PrepareSubEmitters(context, parent);
    ASSERT_EQ(15u, context.subEmitters.size()) << "each child once per type";
    for (int type = 0; type < kSubEmitterTypeCount; ++type)
    {
        ASSERT_EQ(3u, context.GetSubEmitterCount(type));
        for (size_t k = 1; k < 3; ++k)
            EXPECT_LT(context.GetSubEmitters(type)[k - 1].system->GetInstanceID(), context.GetSubEmitters(type)[k].system->GetInstanceID());
    }
    EXPECT_EQ(2, parent.GetParticles().GetAccumulatorCount()) << "at most two";

    // A child whose own game object is active under an inactive parent can never play: no record.
    GameObject& holder = GameObjectUtility::CreateGameObject("Holder", true, "Transform", nullptr);
    ParticleSystem& hidden = scene.Add(holder.GetTransformPtr());
    holder.SetActive(false);
    parent.GetModules().sub.subEmitters.clear();
    AddEntries(parent, {{&hidden, kSubEmitterDeath}, {&one, kSubEmitterDeath}});
    ParticleSystem::PrepareSubEmitters(context, parent);
    ASSERT_EQ(1u, context.GetSubEmitterCount(kSubEmitterDeath));
    EXPECT_EQ(&one, context.GetSubEmitters(kSubEmitterDeath)[0].system);
    EXPECT_FALSE(hidden.GetState().isSubEmitterTarget);
    GameObjectUtility::DestroyObjectFully(&holder);
}

// ---- birth children through the frame ----------------------------------------------------------

namespace
{
    // A parent of one still particle living one second, born at the start.
    void MakeParent(ParticleSystem& parent)
    {
        MakeChild(parent, 1);
        parent.GetModules().initial.startSpeed.Reset(kModeScalar, 0.0f);
        parent.GetModules().initial.startLifetime.Reset(kModeScalar, 1.0f);
        parent.GetReadOnlyState().looping = false;
    }

    void Frames(ParticleTestClock& clock, int n)
    {
        for (int frame = 0; frame < n; ++frame)
        {
            clock.now += clock.delta;
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
        }
    }
} // namespace

// A birth child emits by its rate from its start delay after the parent's birth, for its
// duration unless it loops, while the parent lives; one whose delay passes the parent's life
// never does. The children are updated after the parent, in its tree, emitting nothing of their own.
TEST(ParticleSystemSubEmittersTests, BirthChildrenEmitFromTheirDelayForTheirDurationWhileTheParentLives)
{
    struct Case
    {
        float delay;
        bool looping;
        float duration;
        float count;  // child particles once the parent is gone
    };
    const Case cases[] = {
        {0.0f, true, 5.0f, 20.0f},    // the parent's whole second at 20 a second
        {0.5f, true, 5.0f, 10.0f},    // its second half
        {0.0f, false, 0.25f, 5.0f},   // a quarter of a second
        {1.5f, true, 5.0f, 0.0f},     // past the parent's life
    };
    for (const Case& c : cases)
    {
        ParticleTestClock clock;
        clock.delta = 0.05f;
        ParticleTestScene scene;
        ParticleSystem& parent = scene.Add();
        ParticleSystem& child = scene.Add();
        MakeParent(parent);
        MakeChild(child);
        child.GetModules().emission.data.rateOverTime.Reset(kModeScalar, 20.0f);
        child.GetReadOnlyState().startDelay.Reset(kModeScalar, c.delay);
        child.GetReadOnlyState().looping = c.looping;
        child.GetReadOnlyState().lengthInSec = c.duration;
        AddEntries(parent, {{&child, kSubEmitterBirth}});
        parent.Play(true);
        child.Play(true);
        Frames(clock, 40);
        EXPECT_NEAR(c.count, float(child.GetParticleCount()), 1.0f) << "delay " << c.delay << " duration " << c.duration;
        EXPECT_EQ(0u, parent.GetParticleCount());
        EXPECT_TRUE(child.GetState().emissionStopped) << "nothing of its own";
    }
}

// Systems that emit into each other in a ring (and a system into itself) are each updated once
// a frame, though none is a root, and nothing emits into a system while it steps.
TEST(ParticleSystemSubEmittersTests, SubEmittersThatLoopBackAreUpdatedOnceAndRefusedWhileStepping)
{
    ParticleTestClock clock;
    clock.delta = 0.05f;
    ParticleTestScene scene;
    ParticleSystem& a = scene.Add();
    ParticleSystem& b = scene.Add();
    MakeParent(a);
    MakeParent(b);
    a.GetModules().initial.startLifetime.Reset(kModeScalar, 0.125f);
    b.GetModules().initial.startLifetime.Reset(kModeScalar, 0.125f);
    AddEntries(a, {{&b, kSubEmitterDeath}, {&a, kSubEmitterDeath}});
    AddEntries(b, {{&a, kSubEmitterDeath}});
    a.Emit(1);
    // The one particle goes round: each death gives the other system its particle, which the
    // other steps from the next frame on.
    int inA = 0, inB = 0;
    float lastAge = -1.0f;
    for (int frame = 0; frame < 12; ++frame)
    {
        Frames(clock, 1);
        ASSERT_EQ(1u, a.GetParticleCount() + b.GetParticleCount()) << frame;
        if (a.GetParticleCount() == 1)
        {
            ++inA;
            if (lastAge >= 0.0f)
                EXPECT_GT(a.GetParticles().agePercent[0], lastAge) << "a steps";
            lastAge = a.GetParticles().agePercent[0];
        }
        else
        {
            ++inB;
            lastAge = -1.0f;
        }
    }
    EXPECT_GT(inA, 3);
    EXPECT_GT(inB, 3);
}

// A child of two unrelated parents is updated once a frame, after the first, with an error.
TEST(ParticleSystemSubEmittersTests, AChildOfTwoUnrelatedParentsIsReported)
{
    ParticleTestClock clock;
    clock.delta = 0.05f;
    ParticleTestScene scene;
    ParticleSystem& first = scene.Add();
    ParticleSystem& second = scene.Add();
    ParticleSystem& child = scene.Add();
    MakeParent(first);
    MakeParent(second);
    MakeChild(child, 1);
    AddEntries(first, {{&child, kSubEmitterDeath}});
    AddEntries(second, {{&child, kSubEmitterDeath}});
    first.Play(true);
    second.Play(true);
    child.Play(true);
    TestLogCapture log;
    Frames(clock, 1);
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("Sub-emitters must be children of the system that spawns them"));
    Frames(clock, 30);
    ASSERT_EQ(2u, child.GetParticleCount()) << "one from each parent's death";
    // Born at the deaths a second in; stepped once a frame since (a hundredth of the life a second).
    EXPECT_NEAR(0.5f, child.GetParticles().agePercent[0], 0.06f);
}

// ---- clearing and asking whether alive ----------------------------------------------------------

TEST(ParticleSystemSubEmittersTests, ClearAndIsAliveTakeInTheSubEmitters)
{
    ParticleTestScene scene;
    ParticleSystem& parent = scene.Add();
    ParticleSystem& child = scene.Add();
    MakeChild(child, 2);
    AddEntries(parent, {{&child, kSubEmitterDeath}});
    parent.Stop(false);
    child.Emit(2);
    child.Stop(true);
    EXPECT_TRUE(ParticleSystem::IsAlive(parent, false)) << "its sub-emitter has particles";
    parent.GetModules().sub.enabled = false;
    EXPECT_FALSE(ParticleSystem::IsAlive(parent, false));
    parent.GetModules().sub.enabled = true;
    ParticleSystem::Clear(parent, false);
    EXPECT_EQ(0u, child.GetParticleCount()) << "cleared without children too";
    EXPECT_FALSE(ParticleSystem::IsAlive(parent, false));
}

// The collision message's receiver may switch off or destroy the system the hits emit into; the
// next frames find it gone and emit into nothing (AddressSanitizer checks).
TEST(ParticleSystemSubEmittersTests, AReceiverThatEndsTheChildInTheMessageLeavesNothingDangling)
{
    ParticleTestClock clock;
    clock.delta = 0.05f;
    ParticleTestScene scene;
    ParticleSystem& parent = scene.Add();
    ParticleSystem& child = scene.Add();
    const int32_t childObject = child.GetGameObject().GetInstanceID();
    MakeChild(child, 2);
    ParticleSystemModules& m = parent.GetModules();
    parent.GetReadOnlyState().autoRandomSeed = false;
    m.shape.enabled = false;
    m.initial.startSpeed.Reset(kModeScalar, 5.0f);
    m.emission.data.rateOverTime.Reset(kModeScalar, 50.0f);
    m.collision.enabled = true;
    m.collision.collisionMessages = true;
    GameObject& wall = GameObjectUtility::CreateGameObject("Wall", true, "Transform", nullptr);
    wall.GetTransformPtr()->SetPositionAndRotation(Vector3f(0.0f, 0.0f, 1.0f), Quaternionf(-0.70710678f, 0.0f, 0.0f, 0.70710678f));
    m.collision.planes[0] = PPtr<Transform>(wall.GetTransformPtr());
    AddEntries(parent, {{&child, kSubEmitterCollision}});
    parent.Play(true);

    int messages = 0;
    size_t sparksAtMessage = 0;
    ParticleAddListener::s_OnCollision = [&](ParticleAddListener&, GameObject&) {
        if (messages++ != 0)
            return;
        GameObject* object = static_cast<GameObject*>(Object::IDToPointer(childObject));
        ParticleSystem* sparks = static_cast<ParticleSystem*>(object->FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
        sparksAtMessage = sparks->GetParticleCount();
        object->SetActive(false);
    };
    for (int frame = 0; frame < 10 && messages == 0; ++frame)
        Frames(clock, 1);
    ASSERT_GT(messages, 0);
    EXPECT_GT(sparksAtMessage, 0u) << "the hits emitted before the message";
    Frames(clock, 3);
    EXPECT_EQ(0u, child.GetParticleCount()) << "switched off: cleared, and nothing emits into it";
    ParticleAddListener::s_OnCollision = nullptr;
    GameObjectUtility::DestroyObjectFully(Object::IDToPointer(childObject));
    Frames(clock, 3);
    EXPECT_GT(parent.GetParticleCount(), 0u);
    GameObjectUtility::DestroyObjectFully(&wall);
}

// A parent's restart reseeds its sub-emitters; playing a system others emit into only makes it
// simulate.
TEST(ParticleSystemSubEmittersTests, PlayReseedsTheSubEmittersAndOnlySimulatesATarget)
{
    ParticleTestClock clock;
    clock.delta = 0.05f;
    ParticleTestScene scene;
    ParticleSystem& parent = scene.Add();
    ParticleSystem& child = scene.Add();
    MakeChild(child);
    child.GetReadOnlyState().randomSeed = 99;
    AddEntries(parent, {{&child, kSubEmitterDeath}});
    Random4 fresh;
    fresh.SetSeed(99);
    child.GetModules().initial.m_Random.SetSeed(5);
    parent.Stop(false);
    parent.Play(true);
    EXPECT_EQ(0, std::memcmp(&fresh, &child.GetModules().initial.m_Random, sizeof(fresh)));

    Frames(clock, 1);
    ASSERT_TRUE(child.GetState().isSubEmitterTarget);
    child.Stop(false);
    child.Play(true);
    EXPECT_TRUE(child.IsPlaying());
    EXPECT_TRUE(child.GetState().emissionStopped) << "it emits only for its parent";
    EXPECT_TRUE(child.IsListed());
}

// A child fed by two systems of one tree at different depths (root -> a -> c and root -> b -> d
// -> c) steps after both, every frame: each of its particles, from either parent, has aged by the
// frame it was born in. Alone, the tree is little work for a frame and is updated on the main
// thread; beside a system of 40,000 particles, through jobs.
TEST(ParticleSystemSubEmittersTests, AChildStepsAfterEverySystemThatEmitsIntoIt)
{
    for (bool ballast : {false, true})
    {
        ParticleTestClock clock;
        clock.delta = 0.05f;
        ParticleTestScene scene;
        ParticleSystem& root = scene.Add();
        ParticleSystem* a = &scene.Add();
        ParticleSystem* b = &scene.Add();
        ParticleSystem* c = &scene.Add();
        ParticleSystem* d = &scene.Add();
        MakeParent(root);
        root.GetModules().initial.startLifetime.Reset(kModeScalar, 10.0f);
        for (ParticleSystem* system : {a, b, c, d})
        {
            MakeChild(*system);
            system->GetModules().initial.startLifetime.Reset(kModeScalar, 10.0f);
            system->GetModules().emission.data.rateOverTime.Reset(kModeScalar, 40.0f);
        }
        a->GetModules().initial.startColor.minMaxState = kGradientModeColor;
        a->GetModules().initial.startColor.maxColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
        d->GetModules().initial.startColor.minMaxState = kGradientModeColor;
        d->GetModules().initial.startColor.maxColor = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
        AddEntries(root, {{a, kSubEmitterBirth}, {b, kSubEmitterBirth}});
        AddEntries(*a, {{c, kSubEmitterBirth}}, 1.0f, kSubEmitterInheritColor);
        AddEntries(*b, {{d, kSubEmitterBirth}});
        AddEntries(*d, {{c, kSubEmitterBirth}}, 1.0f, kSubEmitterInheritColor);
        if (ballast)
        {
            ParticleSystem& big = scene.Add();
            MakeChild(big, 40000);
            big.Play(true);
        }
        root.Play(true);
        Frames(clock, 3);
        for (int frame = 0; frame < 6; ++frame)
        {
            Frames(clock, 1);
            const ParticleBuffer& p = c->GetParticles();
            size_t red = 0, blue = 0;
            for (size_t i = 0; i < p.GetParticleCount(); ++i)
            {
                red += (p.color[i] & 0xFFu) == 0xFFu && (p.color[i] & 0xFF0000u) == 0;
                blue += (p.color[i] & 0xFFu) == 0 && (p.color[i] & 0xFF0000u) == 0xFF0000u;
                EXPECT_GE(p.agePercent[i], 0.5f - 1e-4f) << "stepped in its frame: particle " << i << " frame " << frame << " ballast " << ballast;
            }
            EXPECT_GT(red, 0u) << "from a, ballast " << ballast;
            EXPECT_GT(blue, 0u) << "from d, ballast " << ballast;
        }
    }
}
