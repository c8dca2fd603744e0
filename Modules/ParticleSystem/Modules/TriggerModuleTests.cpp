/*
 * Checks the trigger module first on hand-filled particle buffers with a fake 2-D world, then
 * inside a whole particle system. Bench holds the buffer, the fake world and a collider list, and
 * its Step runs one module update over all the particles. A test then reads the per-kind lists,
 * the ages (100 marks a killed particle) and the inside flags. Those flags live in the buffer, so
 * the second step on one Bench sees the history of the first, and tests that need no history start
 * a new Bench. The last test counts sub-emitter firings through the particles of a child system.
 */
#include "Modules/ParticleSystem/Modules/TriggerModule.h"

#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleWorld2DTestSupport.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // Wraps the module so that it can be built without arguments, as each read pass below does;
    // the module itself needs a memory label. It passes on the module's own type name and fields.
    struct StoredTrigger
    {
        TriggerModule module{kMemParticles};
        static const char* GetTypeString() { return "TriggerModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

    // A module with the four actions.
    struct Trigger : TriggerModule
    {
        // Takes the actions in the order inside, outside, entering, leaving. The constructor also
        // enables the module, so a temporary can be stepped at once.
        Trigger(int32_t in, int32_t out, int32_t entering, int32_t leaving) : TriggerModule(kMemParticles)
        {
            enabled = true;
            inside = in;
            outside = out;
            enter = entering;
            exit = leaving;
        }
    };

    // Particles at x = 0, 1, ... moving +x at 1 unit a second; the fake flags those ending at
    // x >= 2 inside.
    struct Bench
    {
        // Starts each particle on a whole x, well clear of the border at 2 for steps of 0.1:
        // particle 1 gets no further than 1.1 in one step, and particle 2 starts on the inside.
        explicit Bench(size_t n) : bench(n)
        {
            for (size_t i = 0; i < n; ++i)
            {
                bench.buffer->position.x[i] = float(i);
                bench.SetVelocity(i, Vector3f(1.0f, 0.0f, 0.0f));
            }
            world.triggerX = 2.0f;
            // One entry is enough to make the list non-empty. It is the address of the fake world,
            // not a real Collider2D, so it may be counted or passed on but not used as a collider.
            colliders.colliders2D.push_back(reinterpret_cast<Collider2D*>(&world));
        }
        void Step(const TriggerModule& m)
        {
            // One time step per lane of a group of four, 0.1 seconds in each.
            const float lanes[4] = {0.1f, 0.1f, 0.1f, 0.1f};
            // The two null fields are the local-to-world matrix and the update context: positions
            // count as world positions, and no sub-emitter can fire from here.
            m.Update(TriggerStep{colliders, &world, nullptr, nullptr}, *bench.buffer, 0, bench.Count(), lanes);
        }
        // Copies the list into a std::vector, so that a test can compare it with a literal and
        // gtest can print both.
        std::vector<uint32_t> List(int kind) const
        {
            const dynamic_array<uint32_t>& list = bench.buffer->triggerLists[kind];
            return std::vector<uint32_t>(list.begin(), list.end());
        }
        void Move(size_t i, float x) { bench.buffer->position.x[i] = x; }

        FakeWorld2D world;
        ParticleModuleTestBench bench;
        TriggerColliders colliders{kMemParticles};
    };
} // namespace

TEST(TriggerModuleTests, StoredActionsAndRadiusAreLimited)
{
    StoredTrigger written;
    TriggerModule& m = written.module;
    m.enabled = true;
    // Actions run from 0 to 2, so 7 has to come back as 2 and -1 as 0, while 2 and 1 are kept. The
    // radius scale of -3 has to come back as 0.0001.
    m.inside = 7;
    m.outside = -1;
    m.enter = 2;
    m.exit = 1;
    m.radiusScale = -3.0f;
    m.collisionShapes[3] = PPtr<Trelm::Component>(55);
    Stored stored = Store(written);
    // Pass 0 uses the checked read and pass 1 the stream read. Both must give the same limited
    // values and keep the reference in slot 3.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredTrigger read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        const TriggerModule& r = read.module;
        EXPECT_TRUE(r.enabled);
        EXPECT_EQ(2, r.inside);
        EXPECT_EQ(0, r.outside);
        EXPECT_EQ(2, r.enter);
        EXPECT_EQ(1, r.exit);
        EXPECT_EQ(0.0001f, r.radiusScale);
        EXPECT_EQ(55, r.collisionShapes[3].GetInstanceID());
    }
    // A new module that has read nothing shows the defaults: inside kills, outside is ignored.
    TriggerModule fresh(kMemParticles);
    EXPECT_EQ(kTriggerKill, fresh.inside);
    EXPECT_EQ(kTriggerIgnore, fresh.outside);
    EXPECT_EQ(1.0f, fresh.radiusScale);
}

TEST(TriggerModuleTests, AllIgnoredOnlyEmptiesTheInsideAndOutsideLists)
{
    Bench b(4);
    // Every list starts with a stale index 9, so the test can tell an emptied list from one left
    // alone.
    for (int kind = 0; kind < kTriggerListCount; ++kind)
        b.bench.buffer->triggerLists[kind].push_back(9);
    b.Step(Trigger(kTriggerIgnore, kTriggerIgnore, kTriggerIgnore, kTriggerIgnore));
    EXPECT_TRUE(b.List(kTriggerListInside).empty());
    EXPECT_TRUE(b.List(kTriggerListOutside).empty());
    EXPECT_EQ(1u, b.List(kTriggerListEnter).size());
    EXPECT_EQ(1u, b.List(kTriggerListExit).size());
    // With nothing to act on, the module does not even ask the world.
    EXPECT_EQ(0, b.world.triggerTests);
}

TEST(TriggerModuleTests, ActionsByInsideOutsideEnterAndExit)
{
    Bench b(6);  // 2..5 inside
    // There is no history before the first update, so everyone inside counts as entering too, and
    // nobody can have left.
    b.Step(Trigger(kTriggerCallback, kTriggerCallback, kTriggerCallback, kTriggerCallback));
    EXPECT_EQ((std::vector<uint32_t>{2, 3, 4, 5}), b.List(kTriggerListInside));
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), b.List(kTriggerListOutside));
    EXPECT_EQ((std::vector<uint32_t>{2, 3, 4, 5}), b.List(kTriggerListEnter));
    EXPECT_TRUE(b.List(kTriggerListExit).empty());
    EXPECT_EQ(1, b.world.triggerColliders);
    // Emptied by hand, so that what follows comes from the second update alone.
    for (int kind = 0; kind < kTriggerListCount; ++kind)
        b.bench.buffer->triggerLists[kind].clear();

    // Next update: 2 still inside (entered before: not again), 3 has left, 0 came in.
    b.Move(0, 5.0f);
    // Particle 3 goes from inside to x = -1, so it is due in both the exit list and the outside
    // list. Particle 1 has been outside all along and is due in the outside list only.
    b.Move(3, -1.0f);
    b.Step(Trigger(kTriggerCallback, kTriggerCallback, kTriggerCallback, kTriggerCallback));
    EXPECT_EQ((std::vector<uint32_t>{0}), b.List(kTriggerListEnter));
    EXPECT_EQ((std::vector<uint32_t>{3}), b.List(kTriggerListExit));
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), b.List(kTriggerListOutside));

    // Kills: inside kill takes the touched, outside kill the others.
    Bench k(4);
    // A kill shows as an age of 100 percent. Particle 2 is inside and gets it; particle 1 at x = 1
    // keeps its age of 0.
    k.Step(Trigger(kTriggerKill, kTriggerIgnore, kTriggerIgnore, kTriggerIgnore));
    EXPECT_EQ(0.0f, k.bench.buffer->agePercent[1]);
    EXPECT_EQ(100.0f, k.bench.buffer->agePercent[2]);
    // The same bench again with the opposite action: now particle 0, outside, is the one killed.
    k.Step(Trigger(kTriggerIgnore, kTriggerKill, kTriggerIgnore, kTriggerIgnore));
    EXPECT_EQ(100.0f, k.bench.buffer->agePercent[0]);
}

TEST(TriggerModuleTests, WithoutCollidersAnExitKillTakesThoseStillFlaggedInside)
{
    Bench b(4);
    // An exit action needs to know who was inside before, so this step must create and fill the
    // flags although it kills nobody.
    b.Step(Trigger(kTriggerIgnore, kTriggerIgnore, kTriggerIgnore, kTriggerKill));
    EXPECT_EQ(0.0f, b.bench.buffer->agePercent[2]) << "entering kills nothing";
    ASSERT_TRUE(b.bench.buffer->GetStreams().hasTriggerBits);
    EXPECT_TRUE(b.bench.buffer->triggerBits[2]);
    // With no collider left nobody can be inside. Particles 2 and 3 still carry the flag and so
    // count as leaving, whereas particle 1 never had it and lives on.
    b.colliders.colliders2D.clear();
    b.Step(Trigger(kTriggerIgnore, kTriggerIgnore, kTriggerIgnore, kTriggerKill));
    EXPECT_EQ(100.0f, b.bench.buffer->agePercent[2]);
    EXPECT_EQ(100.0f, b.bench.buffer->agePercent[3]);
    EXPECT_EQ(0.0f, b.bench.buffer->agePercent[1]);
    EXPECT_FALSE(b.bench.buffer->triggerBits[2]) << "the flags cleared";
    // Without enter or exit history the bits go.
    b.Step(Trigger(kTriggerKill, kTriggerIgnore, kTriggerIgnore, kTriggerIgnore));
    EXPECT_FALSE(b.bench.buffer->GetStreams().hasTriggerBits);
}

TEST(TriggerModuleTests, ALocalSystemIsTestedAtWorldPositions)
{
    Bench b(4);
    Matrix4x4f toWorld;
    // Moves the system by 10 along x: local 0 to 3 become 10 to 13, all past the border at 2.
    // Tested at local positions, only 2 and 3 would be listed.
    toWorld.SetTRS(Vector3f(10.0f, 0.0f, 0.0f), Quaternionf::identity, Vector3f(1, 1, 1));
    const float lanes[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    Trigger m(kTriggerCallback, kTriggerIgnore, kTriggerIgnore, kTriggerIgnore);
    m.Update(TriggerStep{b.colliders, &b.world, &toWorld, nullptr}, *b.bench.buffer, 0, 4, lanes);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3}), b.List(kTriggerListInside)) << "all beyond x 2 in the world";
}

TEST(TriggerModuleTests, OnlyLiveShapesWithAColliderCount)
{
    GameObject& plain = GameObjectUtility::CreateGameObject("Plain", true, "Transform", nullptr);
    TriggerModule m(kMemParticles);
    // A live component that is no collider. The next slot holds an ID meant to match no object;
    // neither may be gathered.
    m.collisionShapes[0] = PPtr<Trelm::Component>(plain.GetTransformPtr());
    m.collisionShapes[1] = PPtr<Trelm::Component>(424242);
    TriggerColliders colliders(kMemParticles);
    m.GatherColliders(colliders);
    EXPECT_TRUE(colliders.colliders2D.empty());
    EXPECT_EQ(0, colliders.count3D);
    GameObjectUtility::DestroyObjectFully(&plain);
}

// "OnParticleTrigger" after the update, with the lists readable in it and then emptied; a
// receiver may end the system in it.
TEST(TriggerModuleTests, TheSystemSendsOnParticleTriggerWithItsLists)
{
    FakeWorld2D world;
    // The border lies far to the left, so an empty inside list at the end comes from the lack of
    // colliders and not from the positions.
    world.triggerX = -100.0f;  // every particle inside
    ParticleTestClock clock;
    clock.delta = 0.1f;
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    ParticleSystemModules& m = system.GetModules();
    system.GetReadOnlyState().autoRandomSeed = false;
    m.shape.enabled = false;
    // 100 particles a second at steps of 0.1 keep the system supplied, although the receiver
    // clears it in each frame.
    m.emission.data.rateOverTime.Reset(kModeScalar, 100.0f);
    m.trigger.enabled = true;
    m.trigger.inside = kTriggerCallback;
    system.Play(true);
    // No collider can be found without the 2-D classes: the test's own list stands in.
    int heard = 0;
    size_t listed = 0;
    // The hook is static and captures locals by reference, so it has to be reset before the test
    // returns. It reads the list before it clears the particles.
    ParticleAddListener::s_OnTrigger = [&](ParticleAddListener&) {
        ++heard;
        listed = system.GetParticles().triggerLists[kTriggerListInside].size();
        system.ClearParticles();
    };
    for (int frame = 0; frame < 3; ++frame)
    {
        // Keeps the slot an empty reference in each frame, so no collider is gathered.
        system.GetModules().trigger.collisionShapes[0] = PPtr<Trelm::Component>();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    ParticleAddListener::s_OnTrigger = nullptr;
    // The message depends on the callback action, not on the list having entries: three frames
    // give three messages with empty lists.
    EXPECT_EQ(3, heard) << "once an update";
    EXPECT_EQ(0u, listed) << "without colliders nobody is inside";
    EXPECT_TRUE(system.GetParticles().triggerLists[kTriggerListInside].empty());
}

// Recorded and killed particles fire the trigger sub-emitters: once for a kill and once for each
// callback list the particle went into; a pass without trigger records fires nothing.
TEST(TriggerModuleTests, KillsAndCallbacksFireTheTriggerSubEmitters)
{
    ParticleTestScene scene;
    ParticleSystem& parent = scene.Add();
    ParticleSystem& child = scene.Add();
    child.GetModules().shape.enabled = false;
    // One burst of one particle makes the child's particle count equal to the number of firings.
    child.GetModules().emission.data.burstCount = 1;
    child.GetModules().emission.data.bursts[0].countCurve.Reset(kModeScalar, 1.0f);
    SubModule& sub = parent.GetModules().sub;
    sub.enabled = true;
    sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&child), kSubEmitterTrigger, 0, 1.0f});
    ParticleSystemUpdateContext context(parent, parent.GetReadOnlyState(), parent.GetState(), 0.0f, ParticleSystemStepTimes());
    ParticleSystem::PrepareSubEmitters(context, parent);
    // Everything below relies on the child being registered as a trigger sub-emitter, so the test
    // stops here if it is not.
    ASSERT_EQ(1u, context.GetSubEmitterCount(kSubEmitterTrigger));

    struct Case
    {
        int32_t inside, outside, enter, exit;
        size_t fired;  // of 4 particles, 2 inside and entering
    };
    // Particles 2 and 3 are inside and entering, 0 and 1 outside. Row two: 2 inside callbacks and
    // 2 enter kills give 4. Row four: 2 inside, 2 outside and 2 enter callbacks give 6. The last
    // row gives 0, since nobody can leave on a first update.
    const Case cases[] = {
        {kTriggerKill, kTriggerIgnore, kTriggerIgnore, kTriggerIgnore, 2},
        {kTriggerCallback, kTriggerIgnore, kTriggerKill, kTriggerIgnore, 4},
        {kTriggerKill, kTriggerIgnore, kTriggerCallback, kTriggerIgnore, 4},
        {kTriggerCallback, kTriggerCallback, kTriggerCallback, kTriggerIgnore, 6},
        {kTriggerIgnore, kTriggerKill, kTriggerIgnore, kTriggerIgnore, 2},
        {kTriggerIgnore, kTriggerIgnore, kTriggerIgnore, kTriggerCallback, 0},
    };
    for (const Case& c : cases)
    {
        // The child is cleared and the bench is new for each row, so neither particles nor inside
        // flags carry over from the row before.
        child.ClearParticles();
        Bench b(4);
        const float lanes[4] = {0.1f, 0.1f, 0.1f, 0.1f};
        Trigger(c.inside, c.outside, c.enter, c.exit).Update(TriggerStep{b.colliders, &b.world, nullptr, &context}, *b.bench.buffer, 0, 4, lanes);
        EXPECT_EQ(c.fired, child.GetParticles().GetParticleCount()) << c.inside << c.outside << c.enter << c.exit;
    }
    child.ClearParticles();
    Bench b(4);
    // Step passes no context, so all four particles are killed and the child still gets nothing.
    b.Step(Trigger(kTriggerKill, kTriggerKill, kTriggerIgnore, kTriggerIgnore));
    EXPECT_EQ(0u, child.GetParticles().GetParticleCount()) << "no records, no firing";
}
