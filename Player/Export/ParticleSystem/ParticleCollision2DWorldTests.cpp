// Particles against the real 2-D world: a world-type collision module in 2-D mode bounces off a
// dynamic body's box and pushes the body, which moves by that push once the world steps; a
// behaviour script on the body hears "OnParticleCollision" with the system's game object. A
// trigger module with an edge chain takes the particles crossing its segments.
#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Player/Export/ParticleSystem/ParticleCollisionTestScripts.h"
#include "Player/Export/Physics2D/Physics2DWorldTestFixture.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Frames of 0.02 s on a clock of the test's.
class FrameClock : public TimeSource
{
public:
    FrameClock() { SetTimeSource(this); }
    ~FrameClock() { SetTimeSource(nullptr); }
    double now = 0.0;
    double GetFixedTime() const override { return now; }
    double GetFrameTime() const override { return now; }
    double GetCurTime() const override { return now; }
    int32_t GetFrameCount() const override { return 0; }
    float GetInvDeltaTime() const override { return 50.0f; }
    float GetDeltaTime() const override { return 0.02f; }
    float GetUnscaledDeltaTime() const override { return 0.02f; }
    float GetFixedDeltaTime() const override { return 0.02f; }
    float GetRealDeltaTime() const override { return 0.02f; }
    bool IsInFixedStep() const override { return false; }
};

// The world with the job system the systems' updates run on.
struct ParticleCollision2DWorldTests : Physics2DTest::WorldFixture
{
    void SetUp() override
    {
        Physics2DTest::WorldFixture::SetUp();
        InitializeJobSystem();
    }
    void TearDown() override
    {
        Physics2DTest::WorldFixture::TearDown();
        ShutdownJobSystem();
        CleanupJobSystem();
    }
};
} // namespace

TEST_F(ParticleCollision2DWorldTests, ParticlesBounceOffABodysBoxAndPushIt)
{
    manager->SetGravity(Vector2f(0.0f, 0.0f));
    GameObject& crate = NewGameObject("Crate");
    crate.GetTransformPtr()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Rigidbody2D& body = *static_cast<Rigidbody2D*>(GameObjectUtility::AddComponent(crate, Rigidbody2D::GetTypeStatic()));
    BoxCollider2D& box = *static_cast<BoxCollider2D*>(GameObjectUtility::AddComponent(crate, BoxCollider2D::GetTypeStatic()));
    box.SetSize(Vector2f(1.0f, 4.0f));
    ASSERT_EQ(int32_t(Rigidbody2D::kDynamic), body.GetBodyType());
    ParticleExportTest::ParticleCollisionScript::s_Others.clear();
    ASSERT_NE(nullptr, AddComponentWithScriptType(crate, Scripting::GetClassTypeObject(ParticleExportTest::ParticleCollisionScript::StaticClass())));

    // A world-space system at the origin turned so its particles leave along +x at 10 units a
    // second, 0.2 units across.
    GameObject& emitter = NewGameObject("Particles");
    emitter.GetTransformPtr()->SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    ParticleSystem& system = *static_cast<ParticleSystem*>(GameObjectUtility::AddComponent(emitter, ParticleSystem::GetTypeStatic()));
    ParticleSystemModules& m = system.GetModules();
    system.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    system.GetReadOnlyState().autoRandomSeed = false;
    m.shape.enabled = false;
    m.initial.startSpeed.Reset(kModeScalar, 10.0f);
    m.initial.startSize.Reset(kModeScalar, 0.2f);
    m.emission.data.rateOverTime.Reset(kModeScalar, 200.0f);
    m.collision.enabled = true;
    m.collision.type = kCollisionWorld;
    m.collision.collisionMode = 1;
    m.collision.colliderForce = 5.0f;
    m.collision.collisionMessages = true;
    system.Play(true);

    FrameClock clock;
    const float x0 = body.GetPosition().x;
    bool bounced = false;
    for (int frame = 0; frame < 20; ++frame)
    {
        clock.now = frame * 0.02;
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        const ParticleBuffer& p = system.GetParticles();
        const float face = body.GetPosition().x - 0.5f;
        for (size_t i = 0; i < p.GetParticleCount(); ++i)
        {
            EXPECT_LT(p.position.x[i], face + 1e-3f) << "no particle enters the box";
            bounced = bounced || p.velocity.x[i] < 0.0f;
        }
        manager->Simulate(manager->GetPhysicsScene(0), 0.02f);
    }
    EXPECT_TRUE(bounced);
    const std::vector<int32_t>& heard = ParticleExportTest::ParticleCollisionScript::s_Others;
    ASSERT_FALSE(heard.empty());
    for (int32_t other : heard)
        EXPECT_EQ(emitter.GetInstanceID(), other) << "the system's game object, once an update";
    EXPECT_LE(heard.size(), 20u);
    EXPECT_GT(body.GetPosition().x, x0) << "pushed along +x by the forces applied after the jobs";
}

// A trigger module killing what it touches, with an edge chain across the particles' way: those
// crossing a segment die there, none gets far beyond it; a chain flagged as a trigger collider
// never flags, and the particles fly on.
TEST_F(ParticleCollision2DWorldTests, AnEdgeChainTriggerTakesTheParticlesCrossingItsSegments)
{
    for (bool flagged : {false, true})
    {
        SCOPED_TRACE(flagged ? "a trigger collider" : "a plain collider");
        GameObject& edgeObject = NewGameObject("Edge");
        EdgeCollider2D& edge = *static_cast<EdgeCollider2D*>(GameObjectUtility::AddComponent(edgeObject, EdgeCollider2D::GetTypeStatic()));
        // (1, -1) to (1, 0.5) to (1.5, 1): the particles along y 0 cross the first segment.
        const Vector2f points[3] = {Vector2f(1.0f, -1.0f), Vector2f(1.0f, 0.5f), Vector2f(1.5f, 1.0f)};
        ASSERT_TRUE(edge.SetPoints(points, 3));
        edge.SetIsTrigger(flagged);

        GameObject& emitter = NewGameObject("Particles");
        emitter.GetTransformPtr()->SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
        ParticleSystem& system = *static_cast<ParticleSystem*>(GameObjectUtility::AddComponent(emitter, ParticleSystem::GetTypeStatic()));
        ParticleSystemModules& m = system.GetModules();
        system.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        system.GetReadOnlyState().autoRandomSeed = false;
        m.shape.enabled = false;
        m.initial.startSpeed.Reset(kModeScalar, 10.0f);
        m.initial.startSize.Reset(kModeScalar, 0.2f);
        m.emission.data.rateOverTime.Reset(kModeScalar, 200.0f);
        m.trigger.enabled = true;
        m.trigger.inside = kTriggerKill;
        m.trigger.collisionShapes[0] = PPtr<Trelm::Component>(&edge);
        system.Play(true);

        FrameClock clock;
        float farthest = 0.0f;
        for (int frame = 0; frame < 12; ++frame)
        {
            clock.now = frame * 0.02;
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
            const ParticleBuffer& p = system.GetParticles();
            for (size_t i = 0; i < p.GetParticleCount(); ++i)
                farthest = std::max(farthest, p.position.x[i]);
        }
        if (flagged)
            EXPECT_GT(farthest, 2.0f) << "not tested";
        else
            EXPECT_LT(farthest, 1.5f) << "killed where they crossed, gone a step later";
        system.Stop(false);
        GameObjectUtility::DestroyObjectFully(&emitter);
        GameObjectUtility::DestroyObjectFully(&edgeObject);
    }
}
