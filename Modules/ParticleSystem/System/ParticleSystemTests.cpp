/*
 * Exercises particle systems on real game objects: creation, reset, play state, hierarchy, seeds,
 * lifetime and reading old data. The per-frame passes are not called here, so particles appear
 * through a direct resize of the buffer, not through emission. A system added to an active object
 * starts playing at once, which is why some tests stop it before checking anything else. The scene
 * helpers own the objects they create and destroy them at the end of the test. The listener's
 * static hook is shared between tests and has to be cleared after use.
 */
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The search result is dereferenced unchecked, so the game object must already carry a
    // particle system.
    ParticleSystem& SystemOf(GameObject& gameObject)
    {
        return *static_cast<ParticleSystem*>(gameObject.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
    }

    // Game objects with a particle system, destroyed when the test ends.
    struct Scene
    {
        // Raw pointers in creation order. A test that destroys an object itself must also take it
        // out of here, or the destructor would destroy it a second time.
        std::vector<GameObject*> objects;
        ~Scene()
        {
            // Newest first: a child is created after its parent in these tests, so it is destroyed
            // before the parent.
            for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                GameObjectUtility::DestroyObjectFully(*it);
        }
        ParticleSystem& Add(bool active = true, ParticleSystem* parent = nullptr)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Particles", active, "Transform", "ParticleSystem", nullptr);
            objects.push_back(&gameObject);
            // Parenting comes after creation, so an active system has already woken up as a root
            // by the time it gets its parent.
            if (parent != nullptr)
                gameObject.GetTransformPtr()->SetParent(parent->GetGameObject().GetTransformPtr());
            return SystemOf(gameObject);
        }
    };

    // Checks both directions: the system's index and the list entry at that index. The sign test
    // has to come first, as a negative index cast to size_t would read far outside the list.
    bool Listed(const ParticleSystem& system)
    {
        const dynamic_array<ParticleSystem*>& playing = GetParticleSystemManagerPtr()->playing;
        return system.GetManagerIndex() >= 0 && playing[size_t(system.GetManagerIndex())] == &system;
    }
}

TEST(ParticleSystemTests, ANewSystemHasItsRendererAndDefaultModules)
{
    Scene scene;
    ParticleSystem& system = scene.Add();
    EXPECT_NE(nullptr, system.GetGameObject().FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic())) << "reset to defaults adds the renderer";
    EXPECT_TRUE(system.GetModules().initial.enabled);
    EXPECT_TRUE(system.GetModules().emission.enabled);
    EXPECT_FALSE(system.GetModules().noise.enabled);
    EXPECT_EQ(system.GetModules().initial.maxNumParticles, 1000);
    // Compares addresses: the system and its buffer share one module block, not two equal copies.
    EXPECT_EQ(&system.GetModules(), system.GetParticles().GetModules());
    EXPECT_TRUE(system.GetEnabled()) << "always enabled";
    // The plain reset changes nothing; the reset to defaults is SendResetMessage.
    system.GetModules().initial.maxNumParticles = 3;
    system.Reset();
    EXPECT_EQ(3, system.GetModules().initial.maxNumParticles);
    system.SendResetMessage();
    EXPECT_EQ(1000, system.GetModules().initial.maxNumParticles);
}

TEST(ParticleSystemTests, ResetSurvivesTheRendererAddDestroying)
{
    // The reset to defaults adds the renderer; the add's message may destroy the system or its
    // game object before the reset goes on.
    for (const bool wholeObject : {false, true})
    {
        // The listener is attached before the particle system, so it is already in place when the
        // system's reset adds the renderer.
        GameObject& gameObject = GameObjectUtility::CreateGameObject("Particles", true, "Transform", "ParticleAddListener", nullptr);
        // Taken while the object surely lives, as in the second round it is gone by the time its
        // existence is checked.
        const int32_t gameObjectID = gameObject.GetInstanceID();
        ParticleAddListener::s_OnDidAdd = [wholeObject](ParticleAddListener& listener, Component& added) {
            // Other adds pass through. The renderer's add arrives while the particle system's own
            // add is still running, which is the moment under test.
            if (added.GetType() != ParticleSystemRenderer::GetTypeStatic())
                return;
            GameObject& owner = listener.GetGameObject();
            GameObjectUtility::DestroyObjectFully(wholeObject ? static_cast<Object*>(&owner) : owner.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()), true);
        };
        core::string error;
        // Null in both rounds: the caller must not get a pointer to a component that was destroyed
        // during its own add.
        EXPECT_EQ(nullptr, GameObjectUtility::AddComponent(gameObject, ParticleSystem::GetTypeStatic(), nullptr, &error)) << wholeObject;
        // The hook is static and would otherwise run for adds in later tests.
        ParticleAddListener::s_OnDidAdd = nullptr;
        EXPECT_EQ(!wholeObject, Object::StillExists(gameObjectID, &gameObject));
        // With the whole object destroyed, the reference dangles. In the other round the object
        // survives without its system, and no scene owns it, so it is destroyed by hand.
        if (!wholeObject)
        {
            EXPECT_EQ(nullptr, gameObject.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
            GameObjectUtility::DestroyObjectFully(&gameObject);
        }
    }
}

TEST(ParticleSystemTests, PlayStates)
{
    Scene scene;
    // Played on awake as it was added to an active object: listed and playing.
    ParticleSystem& active = scene.Add();
    EXPECT_TRUE(active.IsPlaying());
    EXPECT_TRUE(Listed(active));

    // Inactive: play on awake waits for the activation.
    ParticleSystem& inactive = scene.Add(false);
    EXPECT_FALSE(inactive.IsPlaying());
    inactive.GetGameObject().Activate();
    EXPECT_TRUE(inactive.IsPlaying()) << "activation runs the awake step";

    // Mode 16 does not play, whatever "playOnAwake" says.
    active.Stop(false);
    EXPECT_EQ(kPlayStateStopped, active.GetState().playState) << "stopped and cleared: state 0";
    active.AwakeFromLoad(16);
    EXPECT_FALSE(active.IsPlaying());

    // Stop keeping particles while some remain keeps them; without keeping clears them.
    active.Play(true);
    // Gives the system five particles without a simulation step, so the counts below are exact.
    active.GetParticles().Resize(5);
    active.Stop(true);
    EXPECT_EQ(5u, active.GetParticleCount());
    EXPECT_TRUE(active.GetState().emissionStopped);
    // Emission has stopped, but the five remaining particles still count as life; once they are
    // cleared, the system is no longer alive.
    EXPECT_TRUE(active.IsAliveNonRecursive());
    active.Stop(false);
    EXPECT_EQ(0u, active.GetParticleCount());
    EXPECT_FALSE(active.IsAliveNonRecursive());

    // Deactivation leaves the playing list.
    active.Play(true);
    // Without this, the check after the deactivation would also pass for a system that had not
    // been listed at all.
    ASSERT_TRUE(Listed(active));
    active.GetGameObject().Deactivate(0);
    EXPECT_FALSE(Listed(active));
    EXPECT_TRUE(Listed(inactive)) << "the moved entry keeps its index right";
    EXPECT_TRUE(active.GetState().needRestart);
}

TEST(ParticleSystemTests, HierarchyQueries)
{
    Scene scene;
    ParticleSystem& root = scene.Add();
    ParticleSystem& child = scene.Add(true, &root);
    ParticleSystem& grandchild = scene.Add(true, &child);
    // All three began playing when added. Stopped and emptied, they are not alive, so the
    // particles given to the grandchild alone decide the queries below.
    for (ParticleSystem* system : {&root, &child, &grandchild})
        system->Stop(false);
    grandchild.GetParticles().Resize(3);
    EXPECT_FALSE(ParticleSystem::IsAlive(root, false));
    // The walk has to go on through the empty, stopped child to reach the grandchild two levels
    // down.
    EXPECT_TRUE(ParticleSystem::IsAlive(root, true)) << "only the grandchild has particles";
    ParticleSystem::Clear(root, true);
    EXPECT_EQ(0u, grandchild.GetParticleCount());
    root.SetPlayOnAwakeRecursive(false);
    EXPECT_FALSE(grandchild.GetReadOnlyState().playOnAwake);
    EXPECT_FALSE(child.GetReadOnlyState().playOnAwake);
}

// Playing systems follow their transform's moves and their hierarchy's new children; a
// deactivated one no longer does.
TEST(ParticleSystemTests, TransformInterests)
{
    Scene scene;
    ParticleSystem& root = scene.Add();
    ASSERT_TRUE(root.HasTransformInterest()) << "played on awake";
    const uint64_t mask = ParticleSystem::GetTransformChangeMask();
    // An empty mask would match no change, and the final check for no change would then prove
    // nothing.
    ASSERT_NE(0u, mask);
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    // The result is ignored on purpose: the call uses up changes left from creating the object, so
    // the next query answers for the move alone.
    changes.AnyChanged(mask);
    root.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(changes.AnyChanged(mask));

    // A child attached later takes the root's "playOnAwake", however deep it sits.
    ParticleSystem& child = scene.Add(false);
    // Joined to the child before the child joins the root, so one attachment has to reach two
    // levels.
    ParticleSystem& grandchild = scene.Add(false, &child);
    // Switched off first, so a true value after the attachment can have come from the root alone.
    for (ParticleSystem* system : {&child, &grandchild})
        system->GetReadOnlyState().playOnAwake = false;
    child.GetGameObject().GetTransformPtr()->SetParent(root.GetGameObject().GetTransformPtr());
    EXPECT_TRUE(child.GetReadOnlyState().playOnAwake);
    EXPECT_TRUE(grandchild.GetReadOnlyState().playOnAwake);

    root.GetGameObject().SetActive(false);
    EXPECT_FALSE(root.HasTransformInterest());
    root.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_FALSE(changes.AnyChanged(mask));
    root.SetTransformInterest(false);
    EXPECT_FALSE(root.HasTransformInterest()) << "withdrawing twice does nothing";
}

// Automatic seeds come from the module's generator: seeded alike, two runs draw alike.
TEST(ParticleSystemTests, SeededAutomaticSeedsRepeat)
{
    std::vector<uint32_t> runs[2];
    for (std::vector<uint32_t>& seeds : runs)
    {
        // Restarts the generator for each run; without it the second run would go on from where
        // the first one stopped.
        GetIParticleSystem()->SeedAutomaticRandomSeeds(7);
        Scene scene;
        for (int i = 0; i < 3; ++i)
            seeds.push_back(scene.Add().GetReadOnlyState().randomSeed);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Equal runs alone would also result from one constant seed given to each system.
    EXPECT_NE(runs[0][0], runs[0][1]);
}

TEST(ParticleSystemTests, Accessors)
{
    Scene scene;
    ParticleSystem& system = scene.Add();
    struct Case { float set, expected; };
    // Speeds are clamped to 0 to 100: -1 gives 0, 250 gives 100 and 2.5 stays. NaN fails every
    // ordered comparison, so a plain clamp could let it through; here it must end as 0.
    for (const Case& c : {Case{-1.0f, 0.0f}, Case{250.0f, 100.0f}, Case{2.5f, 2.5f}, Case{__builtin_nanf(""), 0.0f}})
    {
        system.SetSimulationSpeed(c.set);
        EXPECT_EQ(c.expected, system.GetSimulationSpeed()) << c.set;
    }
    system.SetStartDelayMultiplier(1.5f);
    EXPECT_EQ(1.5f, system.GetStartDelayMultiplier());
    EXPECT_EQ(1, system.GetTilesX()) << "texture sheet off";
    system.GetModules().uv.enabled = true;
    system.GetModules().uv.tilesY = 4;
    EXPECT_EQ(4, system.GetTilesY());
}

// The module block follows the buffer: a render job holding the buffer when its system is
// destroyed still reads the modules, and the last release frees both.
TEST(ParticleSystemTests, TheModulesOutliveTheSystemWhileTheBufferIsHeld)
{
    Scene scene;
    ParticleSystem& system = scene.Add();
    // Differs from the default of 1000, so reading 12 later shows that the block is the system's
    // own and not a fresh one.
    system.GetModules().initial.maxNumParticles = 12;
    ParticleBuffer* buffer = &system.GetParticles();
    // A second reference beside the system's own, standing in for the render job's.
    buffer->AddReference();
    GameObjectUtility::DestroyObjectFully(scene.objects.back());
    // The object is already destroyed, so the scene must not destroy it again.
    scene.objects.pop_back();
    ASSERT_NE(nullptr, buffer->GetModules());
    EXPECT_EQ(12, buffer->GetModules()->initial.maxNumParticles);
    // Zero references remain, so the destroyed system had given up its own and this one was the
    // last.
    EXPECT_EQ(0, ParticleBuffer::Release(buffer));
}

// The inherited slots a particle system keeps at their defaults.
TEST(ParticleSystemTests, InheritedDefaults)
{
    Scene scene;
    ParticleSystem& system = scene.Add(false);
    EXPECT_TRUE(system.GetEnabled()) << "enabled on an inactive game object too";
    EXPECT_FALSE(system.IsBehaviour());
    const MemLabelId label = system.GetMemoryLabel();
    system.SetHideFlags(0xFF);
    // Seven bits are kept: 0xFF goes in and 0x7F comes out. The label and type checks that follow
    // show that the dropped bit did not spill into either.
    EXPECT_EQ(0x7Fu, system.GetHideFlags());
    EXPECT_EQ(label, system.GetMemoryLabel());
    EXPECT_EQ(ParticleSystem::GetTypeStatic(), system.GetType());
    EXPECT_TRUE(system.IsDerivedFrom(ParticleSystem::GetTypeStatic())) << "the type index kept";
    system.SetHideFlags(0);
}

namespace
{
    // A system's stored fields at version 5, before "cullingMode" followed its own setting.
    struct Version5System
    {
        // Both systems below read this same 2 yet must end with different modes, so the result
        // cannot simply be the stored value.
        int32_t cullingMode = 2;
        static const char* GetTypeString() { return "ParticleSystem"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Marks the stored data as version 5, so that reading it takes the path for old data.
            transfer.SetVersion(5);
            transfer.Transfer(cullingMode, "cullingMode");
        }
    };
}

// Version 5 and older: a system that can be simulated in closed form pauses and catches up when
// culled, any other always simulates.
TEST(ParticleSystemTests, Version5CullingFollowsTheProceduralTest)
{
    ParticleTestScene scene;
    for (bool collision : {false, true})
    {
        ParticleSystem& system = scene.Add();
        // Set before the read. The stored data holds no collision field, so the setting is still
        // there when the culling mode is chosen.
        system.GetModules().collision.enabled = collision;
        Version5System old;
        Stored stored = Store(old);
        CheckedReadInto(system, stored);
        EXPECT_EQ(!collision, system.GetState().isProcedural);
        // Without collision the system is procedural and gets pause and catch-up; with collision
        // it is not, and always simulates.
        EXPECT_EQ(collision ? kCullingAlwaysSimulate : kCullingPauseAndCatchup, system.GetReadOnlyState().cullingMode) << collision;
    }
}
