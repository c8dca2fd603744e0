// Scenes and the step: creation from the settings, the pair filter, the step's refusals, the
// empty-scene skip, the warning flush and the re-creation of empty scenes after a scene unload.
#include "Modules/Physics/Public/PhysicsScene.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsPairFilter.h"
#include "Modules/Physics/PhysicsTestFixture.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"

#include <string>

namespace
{
// Checks through the physics manager how scenes are made, filtered, stepped and made again. Tests
// change the manager's settings directly and then call its public functions, reading results from
// the scene, its kit scene or a captured log. Scenes from MakeScene are recorded by handle and
// released in TearDown before the base fixture shuts down. Colliders added with the fixture's
// helpers end up in the default scene, which is why several tests use that scene as the filled one
// and a made scene as the empty one.
class PhysicsSceneTests : public PhysicsTestFixture
{
protected:
    void TearDown() override
    {
        for (int32_t handle : m_Scenes)
            PhysicsManager::ReleasePhysicsScene(handle);
        PhysicsTestFixture::TearDown();
    }
    PhysicsScene& MakeScene()
    {
        const int32_t handle = PhysicsManager::CreatePhysicsScene();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_GE(handle, 0);
        m_Scenes.push_back(handle);
        return *PhysicsManager::GetPhysicsScene(handle);
    }
    std::vector<int32_t> m_Scenes;
};

// Builds filter data from the two words the cases below vary.
PhysicsKit::FilterData Words(uint32_t word0, uint32_t word2)
{
    PhysicsKit::FilterData data;
    data.word0 = word0;
    data.word2 = word2;
    return data;
}
}

TEST_F(PhysicsSceneTests, ScenesAreMadeFromTheSettings)
{
    PhysicsScene* defaultScene = PhysicsManager::GetPhysicsScene(PhysicsManager::GetDefaultPhysicsSceneHandle());
    ASSERT_NE(nullptr, defaultScene);
    EXPECT_TRUE(PhysicsManager::IsDefaultPhysicsScene(defaultScene->GetHandle()));
    EXPECT_EQ(0u, defaultScene->GetBroadPhaseRegions().size()) << "sweep and prune by default";

    // Set before MakeScene, because a scene reads the settings when it is created; the default
    // scene already exists and is not affected by this.
    m_Manager->m_BroadphaseType = 1;
    m_Manager->m_WorldSubdivisions = 8;
    m_Manager->m_Gravity = Vector3f(0.0f, -3.0f, 1.0f);
    m_Manager->m_BounceThreshold = 7.0f;
    m_Manager->m_ContactsGeneration = 0;
    m_Manager->m_ContactPairsMode = 3;
    m_Manager->m_FrictionType = 2;
    PhysicsScene& scene = MakeScene();
    EXPECT_NE(defaultScene->GetHandle(), scene.GetHandle());
    EXPECT_FALSE(PhysicsManager::IsDefaultPhysicsScene(scene.GetHandle()));
    PhysicsKit::Scene& kit = *scene.GetKitScene();
    // 8 subdivisions give 8 x 8 = 64 regions, and the scene's own list must agree with what the
    // kit holds.
    EXPECT_EQ(64u, scene.GetBroadPhaseRegions().size());
    EXPECT_EQ(64u, kit.GetBroadPhaseRegionCount());
    EXPECT_EQ(-3.0f, kit.GetGravity().y);
    EXPECT_EQ(2.0f, kit.GetBounceThresholdVelocity()) << "a new scene keeps the kit's default";
    EXPECT_EQ(PhysicsKit::FrictionType::kTwoDirectional, kit.GetFrictionType());
    // The whole flag word is compared, so an additional flag fails the test as well as a missing
    // one.
    EXPECT_EQ(uint32_t(PhysicsKit::kSceneEnableCcd | PhysicsKit::kSceneTriggerTriggerReports | PhysicsKit::kSceneKinematicPairs
                  | PhysicsKit::kSceneKinematicStaticPairs),
        kit.GetFlags());
    EXPECT_EQ(&PhysicsPairFilter, kit.GetFilterShader());
    ASSERT_NE(nullptr, scene.GetSceneMaterial());
    EXPECT_EQ(0.01f, scene.GetSceneMaterial()->GetRestitution());
    // The scene's own material does not count; only actors make a scene non-empty.
    EXPECT_TRUE(scene.IsEmpty());

    // The same kit reference is read afterwards, so the values are pushed into the existing kit
    // scene. The bounce threshold goes from the kit's 2 to the 7 set above.
    m_Manager->AwakeFromLoad(0);
    EXPECT_EQ(7.0f, kit.GetBounceThresholdVelocity()) << "the manager's awake pushes its values to every scene";
    EXPECT_EQ(nullptr, PhysicsManager::GetPhysicsScene(12345));
}

TEST_F(PhysicsSceneTests, PairFilterFlags)
{
    // Clears bit 4 in row 3, so layers 3 and 4 ignore each other. The "layers ignored" case
    // carries these two numbers in its first words.
    m_Manager->m_LayerCollisionMatrix[3] &= ~(1u << 4);
    struct Case
    {
        const char* what;
        uint32_t attributes0, word0A, word2A, attributes1, word0B, word2B;
        uint16_t answer, flags;
    };
    const uint32_t trigger = PhysicsKit::kFilterObjectTrigger;
    // Contact requests sit in the first word from bit 8 up, and both sides are joined: 0x21C00
    // gives 0x21C, 0x21400 gives 0x214, together 0x21C, and with the plain pair's 0x401 the answer
    // is 0x61D. The trigger case's 0x414 includes 4 and 16, the entered and left statuses. The
    // continuous case joins 0x401 and 0x801 into 0xC01.
    const Case cases[] = {
        {"plain pair", 0, 0, 1, 0, 0, 1, PhysicsKit::kFilterDefault, 0x401},
        {"trigger/trigger", trigger, 0, 1, trigger, 0, 1, PhysicsKit::kFilterDefault, 0x414},
        {"contact reports of either side", 0, 0x21C00, 1, 0, 0x21400 | 2, 1, PhysicsKit::kFilterDefault, 0x21C | 0x401},
        {"layers ignored", 0, 3, 1, 0, 4, 1, PhysicsKit::kFilterSuppress, 0},
        {"no detection on one side", 0, 0, 0x10 | 2, 0, 0, 1, PhysicsKit::kFilterSuppress, 0},
        {"two meshes", 0, 0, 0x20 | 1, 0, 0, 0x20 | 1, PhysicsKit::kFilterSuppress, 0},
        {"continuous body against static", 0, 0, 0x4 | 2, 0, 0, 1, PhysicsKit::kFilterDefault, 0x401 | 0x801},
    };
    for (const Case& c : cases)
    {
        uint16_t flags = 0;
        EXPECT_EQ(c.answer, PhysicsPairFilter(c.attributes0, Words(c.word0A, c.word2A), c.attributes1, Words(c.word0B, c.word2B), flags, nullptr, 0)) << c.what;
        // Flags matter only for a pair that is kept, so the zeros listed for suppressed cases are
        // not compared.
        if (c.answer == PhysicsKit::kFilterDefault)
        {
            EXPECT_EQ(c.flags, flags) << c.what;
        }
    }
}

TEST_F(PhysicsSceneTests, PairsOfIgnoringCollidersAreSuppressed)
{
    BoxCollider& a = Add<BoxCollider>(MakeObject("A", Vector3f(0.0f, 0.0f, 0.0f)));
    BoxCollider& b = Add<BoxCollider>(MakeObject("B", Vector3f(0.0f, 0.0f, 0.0f)));
    ASSERT_TRUE(a.GetShape() != nullptr && b.GetShape() != nullptr);
    // Copied once and used for all the calls below. The words never change, so a different answer
    // shows that the filter looks up the ignored pairs when it is called.
    const PhysicsKit::FilterData dataA = a.GetShape()->GetSimulationFilterData();
    const PhysicsKit::FilterData dataB = b.GetShape()->GetSimulationFilterData();
    uint16_t flags = 0;
    EXPECT_EQ(PhysicsKit::kFilterDefault, PhysicsPairFilter(0, dataA, 0, dataB, flags, nullptr, 0));
    // Set from one side only; the swapped call below shows that it holds for both orders.
    a.IgnoreCollision(b, true);
    EXPECT_EQ(PhysicsKit::kFilterSuppress, PhysicsPairFilter(0, dataA, 0, dataB, flags, nullptr, 0));
    EXPECT_EQ(PhysicsKit::kFilterSuppress, PhysicsPairFilter(0, dataB, 0, dataA, flags, nullptr, 0)) << "both ways";
    a.IgnoreCollision(b, false);
    EXPECT_EQ(PhysicsKit::kFilterDefault, PhysicsPairFilter(0, dataB, 0, dataA, flags, nullptr, 0));
    a.IgnoreCollision(b, true);
    const Collider* gone = &b;
    GameObjectUtility::DestroyObjectFully(&b.GetGameObject());
    EXPECT_FALSE(a.IsIgnoring(*gone)) << "a destroyed collider leaves the ignore sets";
}

TEST_F(PhysicsSceneTests, RefusedStepsChangeNothing)
{
    PhysicsScene& scene = MakeScene();
    struct Case
    {
        int32_t handle;
        float step;
        bool simulating;
        const char* message;
    };
    // A step of zero is refused with the same message as a negative one. This scene has no actors,
    // yet each case must warn, so the refusals are tested before the silent skip of empty scenes.
    const Case cases[] = {
        {-7, 0.02f, false, "Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run."},
        {scene.GetHandle(), 0.0f, false, "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run."},
        {scene.GetHandle(), -1.0f, false, "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run."},
        {scene.GetHandle(), 0.02f, true,
            "Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause many side effects therefore the simulation was not run."},
    };
    // A warning left waiting, so that a refused step that flushed it would show in the count.
    m_Manager->AddColliderWarning(0, "pending", true);
    for (const Case& c : cases)
    {
        scene.SetSimulating(c.simulating);
        // A new capture for each case, so the count of one covers that call alone.
        TestLogCapture log;
        m_Manager->Simulate(c.handle, c.step);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.message, log.Messages()[0]);
        EXPECT_TRUE(log.Modes()[0] & LogMode::kWarning);
        EXPECT_EQ(1u, m_Manager->GetPendingWarningCount()) << "a refused step flushes no warnings";
        EXPECT_EQ(0.0f, scene.GetLastStepLength());
    }
    // The last case leaves the flag on; it is cleared so that TearDown releases a scene that is
    // not in a step.
    scene.SetSimulating(false);
}

TEST_F(PhysicsSceneTests, EmptyScenesAreNotSteppedOthersAre)
{
    PhysicsScene& scene = *PhysicsManager::GetPhysicsScene(PhysicsManager::GetDefaultPhysicsSceneHandle());
    // The default scene may have been stepped before, so its current value is the reference
    // instead of zero.
    const float before = scene.GetLastStepLength();
    {
        TestLogCapture log;
        m_Manager->Simulate(scene.GetHandle(), 0.5f);
        EXPECT_EQ(0u, log.Count());
    }
    EXPECT_EQ(before, scene.GetLastStepLength()) << "no actors: not stepped";
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    // A collider without a body is enough to put an actor into the scene.
    Add<BoxCollider>(box);
    EXPECT_FALSE(scene.IsEmpty());
    {
        TestLogCapture log;
        m_Manager->Simulate(scene.GetHandle(), 0.25f);
        EXPECT_EQ(0u, log.Count());
    }
    // 0.25 has an exact float value and differs from the 0.5 tried before, so the length can only
    // come from this second step.
    EXPECT_EQ(0.25f, scene.GetLastStepLength());
    EXPECT_FALSE(scene.IsSimulating());
}

TEST_F(PhysicsSceneTests, AStepFlushesTheCollidersWarningsWithTheirPaths)
{
    GameObject& parent = MakeObject("Panel", Vector3f(0.0f, 0.0f, 0.0f));
    // Made as a child so that the expected message shows a path with two names, "Panel/Button".
    GameObject& child = MakeObject("Button", Vector3f(0.0f, 0.0f, 0.0f), &parent);
    BoxCollider& box = Add<BoxCollider>(child);
    child.GetTransformPtr()->SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    // Syncing applies the negative scale to the box, which queues the warning without logging it.
    PhysicsManager::SyncTransforms();
    ASSERT_EQ(1u, m_Manager->GetPendingWarningCount());
    // The capture starts after the sync, so the one message counted is the one the step flushes.
    TestLogCapture log;
    m_Manager->Simulate(PhysicsManager::GetDefaultPhysicsSceneHandle(), 0.02f);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(std::string("BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is "
                          "likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the "
                          "convex MeshCollider. Scene hierarchy path \"Panel/Button\""),
        log.Messages()[0]);
    EXPECT_TRUE(log.Modes()[0] & LogMode::kWarning);
    // The log entry is tied to the collider itself, not to its game object.
    EXPECT_EQ(box.GetInstanceID(), log.InstanceIDs()[0]);
    EXPECT_EQ(0u, m_Manager->GetPendingWarningCount());
}

TEST_F(PhysicsSceneTests, EmptyScenesStartAfreshAfterASceneUnload)
{
    PhysicsScene& empty = MakeScene();
    PhysicsScene& full = *PhysicsManager::GetPhysicsScene(PhysicsManager::GetDefaultPhysicsSceneHandle());
    Add<BoxCollider>(MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f)));
    // Neither scene gets 5 from the settings, so the value marks a kit scene that has not been
    // made again.
    empty.GetKitScene()->SetGravity({0.0f, 5.0f, 0.0f});
    full.GetKitScene()->SetGravity({0.0f, 5.0f, 0.0f});
    const int32_t handle = empty.GetHandle();
    // Invokes the callback directly, so no real scene has to be loaded and unloaded.
    GlobalCallbacks::Get().SceneUnloaded().Invoke(0);
    ASSERT_EQ(&empty, PhysicsManager::GetPhysicsScene(handle)) << "the same record under the same handle";
    // The kit scene is fetched again because the old one was replaced; only the PhysicsScene
    // around it keeps its address.
    EXPECT_EQ(-9.81f, empty.GetKitScene()->GetGravity().y) << "made again from the settings";
    EXPECT_EQ(5.0f, full.GetKitScene()->GetGravity().y) << "a scene with actors is kept";
    EXPECT_FALSE(full.IsEmpty());
}
