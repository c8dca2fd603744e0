// The world manager: module set-up, scenes by handle, Simulate's refusals, the fixed update, and
// steps equal to Box2D called directly.
#include "Modules/Physics2D/PhysicsManager2D.h"

#include "Modules/Physics2D/Physics2DTestFixture.h"

#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GUID.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Expected for each refused time, so infinity and NaN produce this text too, although it speaks of
// a negative time.
const char* const kNegativeTime =
    "2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation was not run.";

// Tests get extra scenes from MakeScene, which notes the handles so that TearDown can destroy
// them. The default scene is not in that list, so a test that puts bodies there removes them
// itself.
class PhysicsManager2DTests : public Physics2DTestFixture
{
protected:
    void TearDown() override
    {
        // The scenes go while the base fixture is still set up, because m_Manager is used to
        // destroy them.
        for (int32_t handle : m_Scenes)
            m_Manager->DestroyPhysicsScene(handle);
        Physics2DTestFixture::TearDown();
    }

    // The reference is good until the scene is destroyed. A test that destroys it early also takes
    // the handle out of m_Scenes.
    PhysicsScene2D& MakeScene()
    {
        m_Scenes.push_back(m_Manager->CreatePhysicsScene());
        return *m_Manager->GetPhysicsScene(m_Scenes.back());
    }

    // A dynamic 1 x 1 box at (0, y).
    static b2Body* AddBox(b2World& world, float y)
    {
        // SetAsBox takes half extents, so 0.5 gives a side of 1, and density 1 gives a mass of 1.
        // At y = 2 the underside is at 1.5.
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(0.0f, y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1.0f);
        return body;
    }

    // The ground as a 20 x 1 box centred 0.5 below the origin, on the given static body.
    static void AddGround(b2Body& ground)
    {
        // Centre -0.5 and half height 0.5 put the top surface at y = 0, so a box at rest on it has
        // its centre near y = 0.5.
        b2PolygonShape box;
        box.SetAsBox(10.0f, 0.5f, b2Vec2(0.0f, -0.5f), 0.0f);
        ground.CreateFixture(&box, 0.0f);
    }

    std::vector<int32_t> m_Scenes;
};

// Stricter than ==: 0.0 and -0.0 differ here, which exposes a step that is merely close to the
// reference.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}
} // namespace

TEST_F(PhysicsManager2DTests, TheModuleHoldsTheManagerWithItsDefaultScene)
{
    EXPECT_EQ(m_Manager, GetIPhysics2D());
    EXPECT_EQ(m_Manager, m_Manager->AsPhysicsManager2D());
    EXPECT_EQ(0, m_Manager->GetDefaultPhysicsScene());
    EXPECT_TRUE(m_Manager->IsDefaultPhysicsScene(0));
    EXPECT_FALSE(m_Manager->IsDefaultPhysicsScene(-1));
    ASSERT_NE(nullptr, m_Manager->GetPhysicsScene(0));
    EXPECT_TRUE(m_Manager->GetPhysicsScene(0)->IsEmpty());
}

TEST_F(PhysicsManager2DTests, ScenesGetFreshHandlesAndUnknownHandlesAreEmpty)
{
    const size_t before = m_Manager->GetPhysicsSceneCount();
    PhysicsScene2D& first = MakeScene();
    PhysicsScene2D& second = MakeScene();
    EXPECT_EQ(first.GetHandle() + 1, second.GetHandle());
    EXPECT_FALSE(m_Manager->IsDefaultPhysicsScene(first.GetHandle()));
    EXPECT_EQ(before + 2, m_Manager->GetPhysicsSceneCount());

    const int32_t gone = first.GetHandle();
    // Of the two added scenes one is destroyed here; the repeated call and the unknown handle
    // 12345 below must change nothing, which leaves before + 1.
    m_Manager->DestroyPhysicsScene(gone);
    m_Scenes.erase(m_Scenes.begin());
    EXPECT_EQ(nullptr, m_Manager->GetPhysicsScene(gone));
    m_Manager->DestroyPhysicsScene(gone);
    m_Manager->DestroyPhysicsScene(12345);
    EXPECT_EQ(before + 1, m_Manager->GetPhysicsSceneCount());
    // If first and second had handles 1 and 2, this one gets 3, although 1 has been freed.
    PhysicsScene2D& third = MakeScene();
    EXPECT_EQ(second.GetHandle() + 1, third.GetHandle()) << "handles are never reused";
    // A handle that names no scene steps as an empty scene.
    EXPECT_TRUE(m_Manager->Simulate(m_Manager->GetPhysicsScene(gone), -1.0f));
}

// Mended: a NaN or infinite step is refused as a negative one is, instead of turning every awake
// body's pose into NaN (which the write-back would then reset to the origin).
TEST_F(PhysicsManager2DTests, SimulateRefusesTimesItCannotStepBy)
{
    PhysicsScene2D& scene = MakeScene();
    {
        TestLogCapture log;
        // Emptiness is tested before the time, so even -1 succeeds and logs nothing.
        EXPECT_TRUE(m_Manager->Simulate(&scene, -1.0f)) << "an empty scene does not look at the time";
        EXPECT_EQ(0u, log.Count());
    }
    // With a body in it the scene is no longer empty, and from here on the time is examined.
    b2Body* box = AddBox(*scene.GetWorld(), 5.0f);
    const float inf = std::numeric_limits<float>::infinity();
    for (float time : { -0.02f, -inf, inf, std::numeric_limits<float>::quiet_NaN() })
    {
        // A new capture for each time keeps the expected count at one.
        TestLogCapture log;
        EXPECT_FALSE(m_Manager->Simulate(&scene, time)) << time;
        ASSERT_EQ(1u, log.Count()) << time;
        EXPECT_EQ(kNegativeTime, log.Messages()[0]);
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
        EXPECT_EQ("Modules/Physics2D/PhysicsManager2D", log.Files()[0]);
        // The logged line number tells the two refusals apart: 611 for the time, 619 below for a
        // step already in progress.
        EXPECT_EQ(611, log.Lines()[0]);
        EXPECT_EQ(b2Vec2(0.0f, 5.0f), box->GetPosition()) << time;
        // A refusal must leave the flag down, or the next valid call would be turned away as
        // nested.
        EXPECT_FALSE(scene.m_Simulating);
    }
    // Zero is neither negative nor infinite, so it is accepted and recorded as the last step.
    EXPECT_TRUE(m_Manager->Simulate(&scene, 0.0f));
    EXPECT_EQ(b2Vec2(0.0f, 5.0f), box->GetPosition()) << "a step of 0 moves nothing";
    EXPECT_EQ(0.0f, scene.m_LastStep);

    // A step already in progress (a physics callback) is not entered again.
    scene.m_Simulating = true;
    TestLogCapture log;
    EXPECT_FALSE(m_Manager->Simulate(&scene, 0.02f));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(619, log.Lines()[0]);
    EXPECT_NE(std::string::npos, log.Messages()[0].find("was called from a physics callback."));
    EXPECT_EQ(b2Vec2(0.0f, 5.0f), box->GetPosition());
    scene.m_Simulating = false;
}

// A free fall under semi-implicit Euler, as Box2D integrates: v(n) = n g h, and the position
// moves by h v(n) each step, so y(n) = y(0) + g h^2 n (n + 1) / 2.
TEST_F(PhysicsManager2DTests, AFallingBodyFollowsSemiImplicitEuler)
{
    // Set before MakeScene because a new world takes its gravity from the settings when it is
    // created.
    m_Settings->m_Gravity = Vector2f(0.0f, -9.81f);
    PhysicsScene2D& scene = MakeScene();
    b2Body* box = AddBox(*scene.GetWorld(), 100.0f);
    const double h = m_Time->GetFixedDeltaTime();
    // The expected values below rest on this default step. It is compared as float because h is
    // widened to double.
    ASSERT_EQ(0.02f, float(h));
    for (int n = 1; n <= 50; ++n)
    {
        ASSERT_TRUE(m_Manager->Simulate(&scene, float(h)));
        // Step 1 gives 100 - 9.81 * 0.0004 = 99.996076; step 50 gives 100 - 0.003924 * 1275, about
        // 94.997, at a speed of 9.81. The tolerance covers the rounding that builds up in Box2D's
        // floats.
        const double expected = 100.0 - 9.81 * h * h * n * (n + 1) / 2.0;
        EXPECT_NEAR(expected, box->GetPosition().y, 1e-4) << "step " << n;
        EXPECT_NEAR(-9.81 * h * n, box->GetLinearVelocity().y, 1e-4) << "step " << n;
    }
    EXPECT_EQ(float(h), scene.m_LastStep);
}

// The scene's world against one the test builds with the same definitions: gravity and
// iterations from the settings, the step from the fixed delta time, through the fixed update.
TEST_F(PhysicsManager2DTests, FixedStepsEqualBox2DCalledDirectly)
{
    m_Settings->m_Gravity = Vector2f(0.25f, -9.81f);
    m_Settings->m_VelocityIterations = 6;
    m_Settings->m_PositionIterations = 2;
    m_Time->SetFixedDeltaTime(1.0f / 60.0f);
    // The default scene's world already exists, so changing the setting alone would not reach it.
    m_Manager->SetGravity(m_Settings->m_Gravity);
    PhysicsScene2D& scene = *m_Manager->GetPhysicsScene(m_Manager->GetDefaultPhysicsScene());
    AddGround(*scene.GetGroundBody());
    b2Body* box = AddBox(*scene.GetWorld(), 2.0f);
    // The spin makes the box land on a corner, so angle and contact solving are compared as well
    // as the fall.
    box->SetAngularVelocity(1.5f);

    b2World reference(b2Vec2(0.25f, -9.81f));
    b2BodyDef groundDef;
    groundDef.awake = false;
    // Ground first, then box, as in the scene: Box2D's results depend on the order of bodies and
    // contacts, and the comparison is bit for bit.
    AddGround(*reference.CreateBody(&groundDef));
    b2Body* referenceBox = AddBox(reference, 2.0f);
    referenceBox->SetAngularVelocity(1.5f);

    // 120 steps are 2 seconds. The fall takes about half a second, so most of the run compares
    // contact and rest.
    for (int step = 0; step < 120; ++step)
    {
        m_Manager->FixedUpdate();
        // The iteration counts 6 and 2 and the float step 1/60 repeat the settings above; a change
        // in one place needs the other.
        reference.Step(1.0f / 60.0f, 6, 2);
        ASSERT_TRUE(SameBits(referenceBox->GetPosition().x, box->GetPosition().x)) << "step " << step;
        ASSERT_TRUE(SameBits(referenceBox->GetPosition().y, box->GetPosition().y)) << "step " << step;
        ASSERT_TRUE(SameBits(referenceBox->GetAngle(), box->GetAngle())) << "step " << step;
    }
    EXPECT_LT(box->GetPosition().y, 1.0f) << "the box came to rest on the ground";
    EXPECT_GT(box->GetPosition().y, 0.4f);

    // Without auto-simulation the fixed update steps nothing.
    m_Settings->m_AutoSimulation = false;
    // Setting a velocity also wakes the box, so a step taken by mistake would raise it by about
    // 5/60 and fail the exact comparison.
    box->SetLinearVelocity(b2Vec2(0.0f, 5.0f));
    const b2Vec2 resting = box->GetPosition();
    m_Manager->FixedUpdate();
    EXPECT_EQ(resting, box->GetPosition());
    // The default scene outlives the fixture's own list, so its contents are removed by hand. A
    // scene counts as empty again once the box and the ground's fixture are gone.
    scene.GetWorld()->DestroyBody(box);
    scene.GetGroundBody()->DestroyFixture(scene.GetGroundBody()->GetFixtureList());
    EXPECT_TRUE(scene.IsEmpty());
}

TEST_F(PhysicsManager2DTests, GravityReachesEveryWorldAndWakesTheBodiesThatFeelIt)
{
    PhysicsScene2D& scene = MakeScene();
    b2Body* feels = AddBox(*scene.GetWorld(), 0.0f);
    b2Body* floats = AddBox(*scene.GetWorld(), 3.0f);
    // A gravity scale of 0 makes this the body that gravity must leave asleep.
    floats->SetGravityScale(0.0f);
    feels->SetAwake(false);
    floats->SetAwake(false);
    // Zero gravity still has to be stored in the world, but is no reason to wake a body.
    m_Manager->SetGravity(Vector2f(0.0f, 0.0f));
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), scene.GetWorld()->GetGravity());
    EXPECT_FALSE(feels->IsAwake()) << "no gravity wakes nothing";
    m_Manager->SetGravity(Vector2f(2.0f, -1.0f));
    EXPECT_EQ(b2Vec2(2.0f, -1.0f), scene.GetWorld()->GetGravity());
    // The default scene holds neither box, yet its world must receive the value as well.
    EXPECT_EQ(b2Vec2(2.0f, -1.0f), m_Manager->GetPhysicsScene(0)->GetWorld()->GetGravity());
    EXPECT_TRUE(feels->IsAwake());
    EXPECT_FALSE(floats->IsAwake());

    // Settings loaded later push theirs.
    m_Settings->m_Gravity = Vector2f(0.0f, -9.81f);
    // Loading pushes the gravity into worlds that already exist, with no SetGravity call from the
    // test.
    m_Settings->AwakeFromLoad(0);
    EXPECT_EQ(b2Vec2(0.0f, -9.81f), scene.GetWorld()->GetGravity());
}

TEST_F(PhysicsManager2DTests, AnUnloadGivesEmptyScenesFreshWorldsAndReleasesSceneOwnWorlds)
{
    PhysicsScene2D& empty = MakeScene();
    PhysicsScene2D& full = MakeScene();
    AddBox(*full.GetWorld(), 1.0f);
    // (7, 7) serves as a marker: it differs from the settings, so it survives only in a world that
    // was not replaced.
    empty.GetWorld()->SetGravity(b2Vec2(7.0f, 7.0f));
    full.GetWorld()->SetGravity(b2Vec2(7.0f, 7.0f));
    GlobalCallbacks::Get().SceneUnloaded().Invoke(99);
    EXPECT_EQ(b2Vec2(0.0f, -9.81f), empty.GetWorld()->GetGravity()) << "a new world with the settings' gravity";
    EXPECT_EQ(b2Vec2(7.0f, 7.0f), full.GetWorld()->GetGravity());
    // The box and the scene's own ground body.
    EXPECT_EQ(2, full.GetWorld()->GetBodyCount());

    // A loaded scene with its own 2-D physics releases its world with it; the default stays.
    TrelmScene* loaded = TrelmScene::Create(kMemDefault, "Assets/Own.trelm", "", GUID(), 1);
    // Not made with MakeScene, because releasing the loaded scene is what has to destroy this one.
    const int32_t own = m_Manager->CreatePhysicsScene();
    loaded->SetPhysics2DSceneHandle(own);
    GameObject* root = CreateObjectFromCode<GameObject>();
    Transform* transform = static_cast<Transform*>(GameObjectUtility::AddComponent(*root, Transform::GetTypeStatic()));
    EXPECT_EQ(0, m_Manager->GetPhysicsSceneHandle(*root)) << "in no scene";
    // An object finds its physics scene through the scene its root is attached to; before this
    // call the answer was the default handle 0.
    TrelmScene::AttachRoot(*loaded, *transform);
    EXPECT_EQ(own, m_Manager->GetPhysicsSceneHandle(*root));
    EXPECT_EQ(own, m_Manager->GetPhysicsSceneHandle(*transform));
    EXPECT_EQ(m_Manager->GetPhysicsScene(own), m_Manager->GetPhysicsScene(*transform));
    TrelmScene::DetachRoot(*transform);
    GameObjectUtility::DestroyObjectFully(root);
    TrelmScene::Release(loaded);
    EXPECT_EQ(nullptr, m_Manager->GetPhysicsScene(own));
    EXPECT_NE(nullptr, m_Manager->GetPhysicsScene(0));
}

TEST_F(PhysicsManager2DTests, AutoSyncTransformsIsTheSettingsFlag)
{
    EXPECT_FALSE(m_Manager->GetAutoSyncTransforms());
    // The manager keeps no copy of its own: the setter writes the settings object and the getter
    // reads it back.
    m_Manager->SetAutoSyncTransforms(true);
    EXPECT_TRUE(m_Settings->m_AutoSyncTransforms);
    EXPECT_TRUE(m_Manager->GetAutoSyncTransforms());
}
