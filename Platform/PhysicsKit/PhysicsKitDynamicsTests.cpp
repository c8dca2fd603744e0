// Dynamics over Bullet: the kit against Bullet driven directly, the integrator's closed form,
// kinematic targets, mass and inertia, forces, sleep, the pair filter and materials.
#include "Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>

using namespace PhysicsKit;
using namespace PhysicsKitTest;

namespace
{
// Fifty steps make one second, so the step counts below are times: Step(300) is 6 s and Step(60)
// is 1.2 s.
constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;

class KitDynamics : public KitFixture
{
protected:
    // Returns a dynamic box that is already in the scene. The shape goes on before
    // UpdateMassAndInertia, which works out centre and tensor from the shapes present at that
    // moment. The actor also goes into the actors list, through which tests reach it by index or
    // release it.
    Actor* AddBox(const Vec3& halfExtents, const Transform& pose, float mass = 1)
    {
        Actor* actor = physics->CreateRigidDynamic(pose);
        actors.push_back(actor);
        actor->CreateExclusiveShape(Geometry::Box(halfExtents), *material);
        actor->UpdateMassAndInertia(mass);
        scene->AddActor(*actor);
        return actor;
    }
    // The slab is 0.5 thick on either side of y = 0, so its top is at 0.5 and a unit box rests
    // with its centre at y = 1. The return value relies on AddShape putting its new actor last in
    // the list.
    Actor* AddGround()
    {
        AddShape(Geometry::Box({10, 0.5f, 10}), Pose(0, 0, 0));
        return actors.back();
    }
    // Each Simulate is paired with a FetchResults before the next one starts. A failed ASSERT
    // leaves this helper only, and the calling test goes on.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(scene->Simulate(kStep, nullptr));
            ASSERT_TRUE(scene->FetchResults());
        }
    }
};

// The same drop in a Bullet world of its own: a ground box and a unit box of the kit's layout
// (compounds of one child), the kit's solver iterations, friction 0.6 and no restitution.
struct DirectWorld
{
    // Members are built in the order declared and destroyed in reverse. The dispatcher points to
    // the configuration and the world to the four objects above it, so these must stay ahead of
    // the world.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher {&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world {&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundBox {btVector3(10, 0.5f, 10)};
    btBoxShape box {btVector3(0.5f, 0.5f, 0.5f)};
    // False turns off the compound's own AABB tree and 1 reserves room for the single child.
    btCompoundShape groundCompound {false, 1};
    btCompoundShape boxCompound {false, 1};
    std::unique_ptr<btCollisionObject> ground;
    std::unique_ptr<btRigidBody> body;

    explicit DirectWorld(float height)
    {
        world.setGravity(btVector3(0, -kGravity, 0));
        world.getSolverInfo().m_numIterations = 4;
        world.getSolverInfo().m_restitutionVelocityThreshold = 2;
        groundCompound.addChildShape(btTransform::getIdentity(), &groundBox);
        boxCompound.addChildShape(btTransform::getIdentity(), &box);
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(&groundCompound);
        // Bullet multiplies the two frictions by default, so 1 here and 0.6 on the box give the
        // pair 0.6.
        ground->setFriction(1);
        ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(ground.get());
        // A unit box of mass 1: inertia (b² + c²) / 3 = 1/6 about each axis.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxCompound, btVector3(1, 1, 1) / 6);
        info.m_friction = 0.6f;
        info.m_restitution = 0;
        info.m_angularDamping = 0.05f;
        // Bullet compares squared speed with the squared threshold. The root of 0.01 is 0.1, the
        // speed at which v²/2 equals 0.005.
        info.m_linearSleepingThreshold = info.m_angularSleepingThreshold = std::sqrt(2 * 0.005f);
        body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, height, 0)));
        // Adding the body gives it the world's gravity, which is already set by now.
        world.addRigidBody(body.get());
    }
    // The body, the ground object and their shapes are declared after the world and so die before
    // it. Both must leave the world while they are still alive, or it would be left with dangling
    // pointers.
    ~DirectWorld()
    {
        world.removeRigidBody(body.get());
        world.removeCollisionObject(ground.get());
    }
};
}

// Positions and velocities are compared for exact equality, so both sides must do the same float
// operations in the same order. A change to a solver setting, damping or shape layout on one side
// has to be made on the other as well.
TEST_F(KitDynamics, ADropMatchesBulletDrivenDirectlyStepForStep)
{
    AddGround();
    Actor* box = AddBox({0.5f, 0.5f, 0.5f}, Pose(0, 3, 0));
    EXPECT_FLOAT_EQ(box->GetMassSpaceInertiaTensor().x, 1.0f / 6.0f);
    DirectWorld direct(3);
    bool touched = false;
    // The 2 m fall takes about 0.64 s, or 32 steps; the remaining steps compare the landing and
    // the rest.
    for (int n = 1; n <= 150; ++n)
    {
        Step();
        // With zero substeps allowed, Bullet takes exactly one step of the length given and
        // carries no remainder over from call to call.
        direct.world.stepSimulation(kStep, 0, kStep);
        const float expected = direct.body->getWorldTransform().getOrigin().y();
        ASSERT_EQ(box->GetGlobalPose().p.y, expected) << "step " << n;
        ASSERT_EQ(box->GetLinearVelocity().y, direct.body->getLinearVelocity().y()) << "step " << n;
        // The box rests at about 1, so a height below 1.01 proves that the comparison included
        // contact and not just free fall.
        touched = touched || expected < 1.01f;
    }
    EXPECT_TRUE(touched);
    EXPECT_TRUE(errors.reports.empty());
}

// Semi-implicit Euler: v_n = -g dt n, y_n = y0 - g dt² n(n+1)/2.
TEST_F(KitDynamics, FreeFallFollowsTheIntegratorsClosedForm)
{
    Actor* box = AddBox({0.5f, 0.5f, 0.5f}, Pose(0, 100, 0));
    for (int n = 1; n <= 60; ++n)
    {
        Step();
        // Velocity is updated before position, hence n(n+1) and not n². After one step the drop is
        // 0.003924; after 60 it is about 7.18. The formula needs zero linear damping. The
        // tolerance leaves room for rounding, as floats near 100 are about 7.6e-6 apart and the
        // error adds up.
        const double expected = 100.0 - kGravity * kStep * kStep * n * (n + 1) / 2.0;
        ASSERT_NEAR(box->GetGlobalPose().p.y, expected, 2e-4) << "step " << n;
        ASSERT_NEAR(box->GetLinearVelocity().y, -kGravity * kStep * n, 1e-4) << "step " << n;
    }
}

TEST_F(KitDynamics, ARestingBoxStaysWithinTheContactOffsetOfTheGroundAndSleeps)
{
    AddGround();
    Actor* box = AddBox({0.5f, 0.5f, 0.5f}, Pose(0, 2, 0));
    // The fall of 1 m takes under half a second, and the rest of the 6 s is for settling and
    // falling asleep.
    Step(300);
    EXPECT_NEAR(box->GetGlobalPose().p.y, 1.0f, 0.02f);
    EXPECT_TRUE(box->IsSleeping());
    box->WakeUp();
    EXPECT_FALSE(box->IsSleeping());
    box->SetLinearVelocity({0, 3, 0});
    Step();
    // One step at 3 m/s less gravity lifts the box by about 0.056. The limit of 1.03 lies outside
    // the resting tolerance of 0.02, so a box that had not moved would fail.
    EXPECT_GT(box->GetGlobalPose().p.y, 1.03f);
}

TEST_F(KitDynamics, AKinematicBodyReachesItsTargetAtTheEndOfTheStep)
{
    Actor* mover = AddBox({0.5f, 0.5f, 0.5f}, Pose(0, 1, 0));
    mover->SetRigidBodyFlag(kKinematic, true);
    Transform target = Pose(0.3f, 1.2f, -0.1f);
    // A turn of 45 degrees about y: the sine and cosine of 22.5 degrees.
    target.q = {0, 0.38268343f, 0, 0.92387953f};
    mover->SetKinematicTarget(target);
    Transform reported;
    ASSERT_TRUE(mover->GetKinematicTarget(reported));
    Step();
    const Transform pose = mover->GetGlobalPose();
    // Compared exactly, because the body must land on the target itself and not on a position
    // integrated from a rounded velocity.
    EXPECT_EQ(pose.p.x, target.p.x);
    EXPECT_EQ(pose.p.y, target.p.y);
    EXPECT_EQ(pose.p.z, target.p.z);
    EXPECT_EQ(pose.q.y, target.q.y);
    // The velocity is derived from the distance covered: 0.3 in 0.02 s is 15.
    EXPECT_NEAR(mover->GetLinearVelocity().x, 0.3f / kStep, 1e-3);
    // The step uses the target up, so it has to be set again for each step that should move the
    // body.
    EXPECT_FALSE(mover->GetKinematicTarget(reported));
    // No gravity, no target: it stays and has no velocity.
    Step(3);
    EXPECT_EQ(mover->GetGlobalPose().p.y, target.p.y);
    EXPECT_EQ(mover->GetLinearVelocity().x, 0.0f);
    // A target for a body that is not kinematic is refused.
    mover->SetRigidBodyFlag(kKinematic, false);
    mover->SetKinematicTarget(Pose(0, 0, 0));
    EXPECT_FALSE(mover->GetKinematicTarget(reported));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].code, kInvalidOperation);
}

TEST_F(KitDynamics, MassAndInertiaComeFromTheShapes)
{
    Actor* body = physics->CreateRigidDynamic(Pose(0, 0, 0));
    actors.push_back(body);
    // Two equal spheres 2 apart: the centre between them, the tensor of two points plus spheres.
    Shape* left = body->CreateExclusiveShape(Geometry::Sphere(0.5f), *material);
    Shape* right = body->CreateExclusiveShape(Geometry::Sphere(0.5f), *material);
    left->SetLocalPose(Pose(-1, 0, 0));
    right->SetLocalPose(Pose(1, 0, 0));
    // A trigger and a query-only shape weigh nothing unless asked.
    body->CreateExclusiveShape(Geometry::Box({5, 5, 5}), *material, kTriggerShape);
    Shape* queryOnly = body->CreateExclusiveShape(Geometry::Sphere(0.5f), *material, kSceneQueryShape);
    queryOnly->SetLocalPose(Pose(1, 0, 0));
    ASSERT_TRUE(body->UpdateMassAndInertia(2));
    EXPECT_NEAR(body->GetCMassLocalPose().p.x, 0, 1e-6);
    // A solid sphere has 2/5 m r². The total mass of 2 is shared by two equal spheres, so each has
    // mass 1 and gives 0.1.
    const float sphere = 0.4f * 1 * 0.25f;
    const Vec3 tensor = body->GetMassSpaceInertiaTensor();
    // The order of the principal axes is left open, so only the smallest and largest values are
    // compared and the middle entry is a filler. Along the line of centres the tensor is 2 × 0.1 =
    // 0.2; across it each sphere adds m d² = 1, which gives 2.2.
    const float sorted[3] = {std::min({tensor.x, tensor.y, tensor.z}), 0, std::max({tensor.x, tensor.y, tensor.z})};
    EXPECT_NEAR(sorted[0], 2 * sphere, 1e-5);
    EXPECT_NEAR(sorted[2], 2 * (sphere + 1), 1e-5);
    // With the query-only shape the centre moves towards it (three spheres at -1, 1, 1).
    ASSERT_TRUE(body->UpdateMassAndInertia(3, nullptr, true));
    // (-1 + 1 + 1) / 3. The trigger box is far larger than the spheres and would pull the centre
    // close to 0, so this also shows that the flag does not bring triggers in.
    EXPECT_NEAR(body->GetCMassLocalPose().p.x, 1.0f / 3.0f, 1e-6);
    // A given centre is kept.
    const Vec3 centre = {0, 0.5f, 0};
    ASSERT_TRUE(body->UpdateMassAndInertia(2, &centre));
    EXPECT_EQ(body->GetCMassLocalPose().p.y, 0.5f);
    EXPECT_EQ(body->GetMass(), 2.0f);

    // Only a trigger: nothing to weigh.
    Actor* ghost = physics->CreateRigidDynamic(Pose(0, 0, 0));
    actors.push_back(ghost);
    ghost->CreateExclusiveShape(Geometry::Box({1, 1, 1}), *material, kTriggerShape);
    // The call returns false but still stores the mass, with the tensor at 1 and the centre at the
    // origin.
    EXPECT_FALSE(ghost->UpdateMassAndInertia(4));
    EXPECT_EQ(ghost->GetMassSpaceInertiaTensor().x, 1.0f);
    EXPECT_EQ(ghost->GetCMassLocalPose().p.x, 0.0f);
    EXPECT_EQ(ghost->GetMass(), 4.0f);
}

TEST_F(KitDynamics, AnOffsetCentreOfMassLeavesTheActorPoseInPlaceAndTurnsTheBody)
{
    Actor* body = AddBox({1, 0.1f, 0.1f}, Pose(0, 10, 0));
    const Vec3 centre = {0.8f, 0, 0};
    body->UpdateMassAndInertia(1, &centre);
    // GetGlobalPose gives the actor's origin, not the centre of mass, so moving the centre by 0.8
    // must not show here.
    EXPECT_NEAR(body->GetGlobalPose().p.x, 0, 1e-6);
    // A push through the centre does not turn it; one at the actor's origin does.
    body->SetActorFlag(kDisableGravity, true);
    // The point is in world space and lies 0.8 to the left of the centre of mass, so the upward
    // impulse turns the body about z. The velocity is read without a step in between, so it must
    // already include the impulse.
    body->AddForceAtPosition({0, 1, 0}, {0, 10, 0}, ForceMode::kImpulse);
    EXPECT_GT(std::fabs(body->GetAngularVelocity().z), 0.1f);
}

TEST_F(KitDynamics, ForcesByModeAreRecordedInTheKitsTwoModes)
{
    Actor* body = AddBox({0.5f, 0.5f, 0.5f}, Pose(0, 10, 0), 4);
    body->SetActorFlag(kDisableGravity, true);
    struct Case
    {
        ForceMode mode;
        Vec3 force, impulse;
    } cases[] = {
        {ForceMode::kForce, {1, 0, 0}, {}},
        {ForceMode::kImpulse, {}, {1, 0, 0}},
        {ForceMode::kVelocityChange, {}, {4, 0, 0}},
        {ForceMode::kAcceleration, {4, 0, 0}, {}},
    };
    // On mass 4, a velocity change of 1 is recorded as an impulse of 4 and an acceleration of 1 as
    // a force of 4. Impulse and force are recorded as given. The step then clears what was
    // recorded, so the cases do not mix.
    for (const Case& c : cases)
    {
        body->AddForce({1, 0, 0}, c.mode);
        EXPECT_EQ(body->GetAddedForce().x, c.force.x) << int(c.mode);
        EXPECT_EQ(body->GetAddedImpulse().x, c.impulse.x) << int(c.mode);
        Step();
        EXPECT_EQ(body->GetAddedForce().x, 0.0f);
    }
    // Impulses of 1 + 4 on mass 4, forces of 1 + 4 for one step each.
    EXPECT_NEAR(body->GetLinearVelocity().x, 5.0f / 4 + 5.0f / 4 * kStep, 1e-5);
    body->SetRigidBodyFlag(kKinematic, true);
    body->AddForce({1, 0, 0}, ForceMode::kImpulse);
    EXPECT_EQ(body->GetAddedImpulse().x, 0.0f);
    Actor* ground = AddGround();
    ground->AddForce({1, 0, 0});
    ground->AddForce({NAN, 0, 0});
    // Three calls since the kinematic flag was set, yet two reports in total: at least one of them
    // is ignored silently.
    ASSERT_EQ(errors.reports.size(), 2u);
    EXPECT_EQ(errors.reports[0].code, kInvalidOperation);
}

TEST_F(KitDynamics, GravityDampingAndAngularSpeedLimits)
{
    Actor* floating = AddBox({0.5f, 0.5f, 0.5f}, Pose(0, 10, 0));
    floating->SetActorFlag(kDisableGravity, true);
    Actor* spinner = AddBox({0.5f, 0.5f, 0.5f}, Pose(5, 10, 0));
    spinner->SetActorFlag(kDisableGravity, true);
    // The speed of 100 set next must be down to this limit after one step.
    spinner->SetMaxAngularVelocity(7);
    spinner->SetAngularVelocity({0, 100, 0});
    Actor* damped = AddBox({0.5f, 0.5f, 0.5f}, Pose(10, 10, 0));
    damped->SetActorFlag(kDisableGravity, true);
    damped->SetLinearDamping(0.5f);
    damped->SetLinearVelocity({1, 0, 0});
    Step();
    EXPECT_EQ(floating->GetGlobalPose().p.y, 10.0f);
    EXPECT_NEAR(spinner->GetAngularVelocity().y, 7, 1e-4);
    // Bullet's damping: v (1 - d)^dt.
    EXPECT_NEAR(damped->GetLinearVelocity().x, std::pow(0.5, kStep), 1e-6);
    uint32_t position = 0, velocity = 0;
    spinner->SetSolverIterationCounts(1000, 0);
    spinner->GetSolverIterationCounts(position, velocity);
    // The counts are clamped to the range 1 to 255: 1000 becomes 255 and 0 becomes 1.
    EXPECT_EQ(position, 255u);
    EXPECT_EQ(velocity, 1u);
}

namespace
{
// The filter is a plain function, so the test passes its answer in and reads the call count
// through these globals. Both are set again for each scene.
int g_FilterCalls = 0;
uint16_t g_FilterAnswer = kFilterDefault;

uint16_t CountingFilter(FilterObjectAttributes, FilterData, FilterObjectAttributes, FilterData, uint16_t& flags, const void*, uint32_t)
{
    ++g_FilterCalls;
    flags = 0x401;
    return g_FilterAnswer;
}
}

TEST_F(KitDynamics, TheFilterIsAskedOncePerShapePairAndSuppressionLetsThemPass)
{
    // The filter is part of the scene description, so the fixture's scene has to make way for one
    // created with CountingFilter.
    scene->Release();
    scene = nullptr;
    for (uint16_t answer : {uint16_t(kFilterDefault), uint16_t(kFilterSuppress)})
    {
        SceneDesc desc;
        desc.gravity = {0, -kGravity, 0};
        desc.cpuDispatcher = &dispatcher;
        desc.filterShader = CountingFilter;
        scene = physics->CreateScene(desc);
        g_FilterCalls = 0;
        g_FilterAnswer = answer;
        AddGround();
        Actor* box = AddBox({0.5f, 0.5f, 0.5f}, Pose(0, 1.2f, 0));
        Step(60);
        // The pair stays close for many steps in the default case, so a count of 1 means that the
        // first answer is kept and not asked for again.
        EXPECT_EQ(g_FilterCalls, 1);
        // Suppressed, the box falls about 7.2 in 60 steps and ends near -6; otherwise it drops 0.2
        // and rests on the ground.
        if (answer == kFilterSuppress)
            EXPECT_LT(box->GetGlobalPose().p.y, 0.0f);
        else
            EXPECT_NEAR(box->GetGlobalPose().p.y, 1.0f, 0.02f);
        // The actors go before their scene, and the list is cleared so that the next round starts
        // empty and nothing is released twice.
        for (Actor* actor : actors)
            actor->Release();
        actors.clear();
        scene->Release();
        scene = nullptr;
    }
}

// A ball of restitution 1 on a ground of 0: the pair's value by the stronger combine mode.
TEST_F(KitDynamics, RestitutionCombinesByTheStrongerMode)
{
    struct Case
    {
        CombineMode mode;
        float restitution;
    } cases[] = {{CombineMode::kMax, 1}, {CombineMode::kMin, 0}, {CombineMode::kMultiply, 0}, {CombineMode::kAverage, 0.5f}};
    // Each case has its own ground, 2 wide and 5 apart, so the balls cannot meet.
    float x = 0;
    for (const Case& c : cases)
    {
        Material* bouncy = physics->CreateMaterial(0, 0, 1);
        bouncy->SetRestitutionCombineMode(c.mode);
        AddShape(Geometry::Box({1, 0.5f, 1}), Pose(x, 0, 0));
        Actor* ball = physics->CreateRigidDynamic(Pose(x, 3, 0));
        actors.push_back(ball);
        ball->CreateExclusiveShape(Geometry::Sphere(0.5f), *bouncy);
        ball->UpdateMassAndInertia(1);
        scene->AddActor(*ball);
        // Only the local reference is given up; the shape still needs the material in the steps
        // below.
        bouncy->Release();
        x += 5;
    }
    float impact[4] = {}, rebound[4] = {};
    for (int n = 0; n < 60; ++n)
    {
        Step();
        for (size_t i = 0; i < 4; ++i)
        {
            // Each case adds its ground first and its ball second, so ball i is at index 2i + 1.
            const float v = actors[2 * i + 1]->GetLinearVelocity().y;
            // The lowest velocity is the one just before impact, the highest the one just after. A
            // 2 m fall gives about 6.3 m/s, so the average mode should rebound at about 3.1.
            // Starting from 0, a ball that never rises counts as no rebound.
            impact[i] = std::min(impact[i], v);
            rebound[i] = std::max(rebound[i], v);
        }
    }
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(rebound[i], -impact[i] * cases[i].restitution, 0.1f * -impact[i]) << int(cases[i].mode);
}

TEST_F(KitDynamics, ShapesChangedOnALiveBodyTakeEffect)
{
    AddGround();
    Actor* box = AddBox({0.5f, 0.5f, 0.5f}, Pose(0, 1, 0));
    Step(20);
    Shape* shape = nullptr;
    box->GetShapes(&shape, 1);
    // The new box reaches 0.5 into the ground at once. The solver has to push it out until the
    // centre is at 0.5 + 1 = 1.5.
    shape->SetGeometry(Geometry::Box({0.5f, 1.0f, 0.5f}));
    Step(120);
    EXPECT_NEAR(box->GetGlobalPose().p.y, 1.5f, 0.02f);
    // With no shape left, the body stays in the scene and falls through the ground, about 1.8 in
    // 30 steps. Had it kept its old contact or stayed asleep, it would still be at 1.5.
    box->DetachShape(*shape);
    Step(30);
    EXPECT_LT(box->GetGlobalPose().p.y, 1.0f);
    EXPECT_TRUE(errors.reports.empty());
}
