// The constraints kit over real engine objects, frame by frame on the kits' test clock (frames
// of 0.25 s): the base classes' update modes and no-target policies, the internal target, the
// look-at, smooth look-at and turntable constraints, and callbacks that destroy their object.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Constraints/ConstraintLookAt.h"
#include "Scripts/Kits/Constraints/ConstraintTurntable.h"
#include "Scripts/Kits/Pooling/PoolingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
namespace TE = TrelmEngine;
using namespace Constraints;
using EngineObjectsTest::Calls;
using EngineObjectsTest::Raised;
using EngineObjectsTest::Recorded;
using EngineObjectsTest::Take;
using PoolingTest::OfLevel;

// Game.CountingConstraint: a target constraint that records its applications and rest poses,
// with a hook run from inside ApplyConstraint.
class CountingConstraint : public TargetConstraintBase
{
    TARNIX_CLASS(CountingConstraint, TargetConstraintBase)
public:
    void ApplyConstraint() override
    {
        Recorded().push_back("apply");
        RunHook();
    }
    void ApplyNoTargetPose() override
    {
        Recorded().push_back("home");
        RunHook();
    }
    static void RunHook()
    {
        std::function<void()> hook = std::move(s_OnApply);
        s_OnApply = nullptr;
        if (hook)
            hook();
    }
    static inline std::function<void()> s_OnApply;
};

// Game.CountingPlainConstraint: the same on the target-less base.
class CountingPlainConstraint : public ConstraintBase
{
    TARNIX_CLASS(CountingPlainConstraint, ConstraintBase)
public:
    void ApplyConstraint() override
    {
        Recorded().push_back("apply");
        CountingConstraint::RunHook();
    }
};

void RegisterOnce()
{
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* game = Image::Find(kGameImageFileName);
        ClassBuilder<CountingConstraint>(game, "Game", "CountingConstraint");
        ClassBuilder<CountingPlainConstraint>(game, "Game", "CountingPlainConstraint");
        return true;
    }();
    (void)s_Registered;
}

constexpr float kDegreesTolerance = 0.01f;

TE::Quaternion Pose(float x, float y, float z)
{
    return TE::Quaternion::Euler(x, y, z);
}

TE::Vector3 Normalized(TE::Vector3 v)
{
    return TE::Vector3::Normalize(v);
}

void ExpectNear(TE::Vector3 expected, TE::Vector3 actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

struct ConstraintsTests : PoolingTest::PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        RegisterOnce();
        CountingConstraint::s_OnApply = nullptr;
    }
    void TearDown() override
    {
        CountingConstraint::s_OnApply = nullptr;
        TE::Time::SetTimeScale(1.0f);
        PoolFixture::TearDown();
    }
    template<class T>
    T* NewConstraint(const char* name, TE::Vector3 position = {0, 0, 0}, TE::Quaternion rotation = TE::Quaternion::s_Identity)
    {
        TE::GameObject* object = NewWrapped(name);
        object->GetTransform()->SetPosition(position);
        object->GetTransform()->SetRotation(rotation);
        T* constraint = object->AddComponent<T>();
        return constraint;
    }
    TE::Transform* NewTarget(const char* name, TE::Vector3 position)
    {
        TE::Transform* target = NewWrapped(name)->GetTransform();
        target->SetPosition(position);
        return target;
    }
    // The internal target, tracked so that the fixture destroys what a test leaves.
    TE::Transform* ScriptTargetOf(TargetConstraintBase* constraint)
    {
        TE::Transform* made = constraint->GetScriptTarget();
        TrackObject(made->GetGameObject());
        return made;
    }
};

// A new constraint with defaults (Idle, EveryFrame) and no target leaves its transform alone and
// logs nothing, frame after frame.
TEST_F(ConstraintsTests, WithoutATargetAndDefaultsNothingMovesAndNothingIsLogged)
{
    TestLogCapture log;
    const TE::Quaternion start = Pose(10, 20, 30);
    auto* lookAt = NewConstraint<ConstraintLookAtSmooth>("Idle", {1, 2, 3}, start);
    auto* counting = NewConstraint<CountingConstraint>("Counting");
    EXPECT_EQ(NoTargetBehaviour::Idle, lookAt->GetWhenNoTarget());
    EXPECT_EQ(ConstraintUpdateMode::EveryFrame, lookAt->GetUpdateMode());
    EXPECT_EQ(Calls{}, Frames(3));
    EXPECT_NEAR(0.0f, TE::Quaternion::Angle(start, lookAt->GetTransform()->GetRotation()), kDegreesTolerance);
    EXPECT_EQ(nullptr, counting->m_ScriptTarget);
    EXPECT_EQ(0u, log.Count());
}

// Each policy, once a frame while the loop runs, and once for a Once update (which the loop's
// own policy now governs too: no exception, no application without a target).
TEST_F(ConstraintsTests, NoTargetPolicyRunsEachFrameAndForAOnceUpdate)
{
    const struct
    {
        NoTargetBehaviour policy;
        Calls perUpdate;
        size_t errorsPerUpdate;
    } rows[] = {
        {NoTargetBehaviour::ErrorEachFrame, {}, 1},
        {NoTargetBehaviour::Idle, {}, 0},
        {NoTargetBehaviour::ReturnHome, {"home"}, 0},
        {NoTargetBehaviour::ScriptTarget, {"apply"}, 0},
        {static_cast<NoTargetBehaviour>(7), {}, 0},
    };
    for (const auto& row : rows)
    {
        const int policy = static_cast<int>(row.policy);
        auto* constraint = NewConstraint<CountingConstraint>("Policy");
        constraint->SetWhenNoTarget(row.policy);
        Take();
        {
            TestLogCapture log;
            EXPECT_EQ(row.perUpdate, Frame()) << policy;
            const std::vector<std::string> errors = OfLevel(log, "error");
            ASSERT_EQ(row.errorsPerUpdate, errors.size()) << policy;
            if (!errors.empty())
            {
                EXPECT_EQ("CountingConstraint on 'Policy' has no target", errors[0]);
            }
        }
        {
            TestLogCapture log;
            std::string raised = Raised([&] { constraint->SetUpdateMode(ConstraintUpdateMode::Once); });
            EXPECT_EQ("", raised) << policy;
            EXPECT_EQ(row.perUpdate, Take()) << policy;
            EXPECT_EQ(row.errorsPerUpdate, OfLevel(log, "error").size()) << policy;
            EXPECT_EQ(Calls{}, Frames(2)) << policy;
        }
        if (TE::Object::op_Implicit(constraint->m_ScriptTarget))
            TrackObject(constraint->m_ScriptTarget->GetGameObject());
    }
}

// Once applies at once and ends the running loop; setting EveryFrame twice leaves one loop (each
// start applies once at once), so a frame applies once.
TEST_F(ConstraintsTests, UpdateModesApplyOnceOrOnceAFrame)
{
    auto* constraint = NewConstraint<CountingConstraint>("Modes");
    EXPECT_EQ(Calls{}, Take()) << "no target yet when OnEnable started the loop";
    constraint->SetTarget(NewTarget("Goal", {0, 0, 5}));
    EXPECT_EQ((Calls{"apply", "apply"}), Frames(2));

    constraint->SetUpdateMode(ConstraintUpdateMode::Once);
    EXPECT_EQ((Calls{"apply"}), Take());
    EXPECT_EQ(Calls{}, Frames(3));

    constraint->SetUpdateMode(ConstraintUpdateMode::EveryFrame);
    constraint->SetUpdateMode(ConstraintUpdateMode::EveryFrame);
    EXPECT_EQ((Calls{"apply", "apply"}), Take());
    EXPECT_EQ((Calls{"apply"}), Frame());
    EXPECT_EQ((Calls{"apply", "apply"}), Frames(2));

    // Disabled, it neither runs nor starts a loop; enabling starts one.
    constraint->SetEnabled(false);
    constraint->SetUpdateMode(ConstraintUpdateMode::EveryFrame);
    EXPECT_EQ(Calls{}, Frames(2));
    constraint->SetEnabled(true);
    EXPECT_EQ((Calls{"apply"}), Take()) << "OnEnable's start runs the first step";
    EXPECT_EQ((Calls{"apply"}), Frame());

    // Any other mode runs no update.
    constraint->SetUpdateMode(static_cast<ConstraintUpdateMode>(5));
    EXPECT_EQ(Calls{}, Frames(2));
}

// The first read makes one hidden object named after the constraint's object at its pose (the
// look-at places it one unit out along the aim axis); later reads return it; it goes with the
// component. A destroyed internal target is made again on the next read.
TEST_F(ConstraintsTests, TheInternalTargetIsMadeOnceAndGoesWithTheComponent)
{
    const TE::Quaternion turned = Pose(0, 90, 0);
    auto* counting = NewConstraint<CountingConstraint>("Plain", {1, 2, 3}, turned);
    counting->GetTransform()->SetLocalScale({2, 2, 2});
    counting->SetWhenNoTarget(NoTargetBehaviour::ScriptTarget);
    TE::Transform* made = counting->GetTarget();
    ASSERT_TRUE(TE::Object::op_Implicit(made));
    EXPECT_EQ(made, counting->GetTarget());
    EXPECT_EQ(made, counting->GetScriptTarget());
    EXPECT_EQ("Plain-ConstraintTarget", EngineObjectsTest::Utf8(made->GetName()));
    EXPECT_EQ(TE::HideFlags::HideInHierarchy, made->GetGameObject()->GetHideFlags());
    EXPECT_EQ(nullptr, made->GetParent());
    ExpectNear({1, 2, 3}, made->GetPosition(), "base pose");
    EXPECT_NEAR(0.0f, TE::Quaternion::Angle(turned, made->GetRotation()), kDegreesTolerance);
    ExpectNear({2, 2, 2}, made->GetLocalScale(), "scale");

    // Destroyed behind the constraint's back: the next read makes a new one.
    TE::Object::DestroyImmediate(made->GetGameObject());
    TE::Transform* again = ScriptTargetOf(counting);
    EXPECT_NE(again, made);

    auto* lookAt = NewConstraint<ConstraintLookAt>("Aimer", {1, 2, 3}, turned);
    TE::Transform* aimed = ScriptTargetOf(lookAt);
    ExpectNear({2, 2, 3}, aimed->GetPosition(), "one unit out along the turned forward");
    lookAt->SetWhenNoTarget(NoTargetBehaviour::ScriptTarget);
    Frame();
    EXPECT_NEAR(0.0f, TE::Quaternion::Angle(turned, lookAt->GetTransform()->GetRotation()), kDegreesTolerance) << "keeps its aim";
    lookAt->SetTargetPosition({1, 2, 10});
    Frame();
    ExpectNear({0, 0, 1}, lookAt->GetTransform()->GetForward(), "follows the moved target");

    for (TargetConstraintBase* constraint : {static_cast<TargetConstraintBase*>(counting), static_cast<TargetConstraintBase*>(lookAt)})
    {
        TE::GameObject* internal = constraint->m_ScriptTarget->GetGameObject();
        TE::Object::DestroyImmediate(constraint);
        Frame();
        EXPECT_FALSE(TE::Object::op_Implicit(internal));
    }
    // Without an internal target the component goes alone.
    TestLogCapture log;
    TE::Object::DestroyImmediate(NewConstraint<ConstraintLookAt>("Bare"));
    Frame();
    EXPECT_EQ(0u, log.Count());
}

// aimAxis (1, 0, 0) puts the local X axis on the target; an up reference beside the object turns
// upAxis toward it.
TEST_F(ConstraintsTests, LookAtTurnsTheAimAxisAtTheTarget)
{
    auto* lookAt = NewConstraint<ConstraintLookAt>("Aimer", {1, 1, 1});
    lookAt->m_AimAxis = {1, 0, 0};
    lookAt->SetTarget(NewTarget("Goal", {4, 5, 1}));
    Frame();
    TE::Transform* own = lookAt->GetTransform();
    ExpectNear(Normalized({3, 4, 0}), own->GetRotation() * TE::Vector3{1, 0, 0}, "local X at the target");

    lookAt->m_AimAxis = {0, 0, 1};
    lookAt->SetTarget(NewTarget("Above", {1, 9, 1}));
    lookAt->m_UpReference = NewTarget("Beside", {5, 1, 1});
    Frame();
    ExpectNear({0, 1, 0}, own->GetForward(), "forward up at the target");
    ExpectNear({1, 0, 0}, own->GetUp(), "up toward the reference");
}

// The smooth constraint: a target at its own position keeps the rotation; StepTowards turns
// speed degrees a frame at time scale 1 and none at 0; WorldY keeps only the world Y angle.
TEST_F(ConstraintsTests, SmoothLookAtStepsByDegreesAndKeepsOneAxis)
{
    const TE::Quaternion start = Pose(0, 0, 0);
    auto* still = NewConstraint<ConstraintLookAtSmooth>("Still", {2, 0, 0}, Pose(5, 10, 15));
    still->SetTarget(NewTarget("OnTop", {2, 0, 0}));
    Frames(2);
    EXPECT_NEAR(0.0f, TE::Quaternion::Angle(Pose(5, 10, 15), still->GetTransform()->GetRotation()), kDegreesTolerance);

    auto* stepper = NewConstraint<ConstraintLookAtSmooth>("Stepper", {0, 0, 0}, start);
    stepper->m_Interpolation = RotationInterpolation::StepTowards;
    stepper->m_Speed = 5.0f;
    stepper->SetTarget(NewTarget("Right", {10, 0, 0}));
    TE::Transform* own = stepper->GetTransform();
    Frames(3);
    EXPECT_NEAR(15.0f, TE::Quaternion::Angle(start, own->GetRotation()), kDegreesTolerance);
    TE::Time::SetTimeScale(0.0f);
    Frames(3);
    EXPECT_NEAR(15.0f, TE::Quaternion::Angle(start, own->GetRotation()), kDegreesTolerance);
    TE::Time::SetTimeScale(1.0f);
    Frames(20);
    EXPECT_NEAR(90.0f, TE::Quaternion::Angle(start, own->GetRotation()), kDegreesTolerance) << "stops once aligned";

    auto* yOnly = NewConstraint<ConstraintLookAtSmooth>("YOnly");
    yOnly->m_OutputAxis = OutputAxis::WorldY;
    yOnly->SetTarget(NewTarget("HighRight", {5, 5, 5}));
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame();
        const TE::Vector3 angles = yOnly->GetTransform()->GetEulerAngles();
        EXPECT_NEAR(0.0f, std::fmod(angles.x + 0.01f, 360.0f) - 0.01f, 1e-3f) << frame;
        EXPECT_NEAR(0.0f, std::fmod(angles.z + 0.01f, 360.0f) - 0.01f, 1e-3f) << frame;
        EXPECT_GT(angles.y, 0.1f) << frame;
    }

    // ReturnHome turns smoothly back to no rotation, from 30 degrees by 10 a frame.
    auto* homing = NewConstraint<ConstraintLookAtSmooth>("Homing", {0, 0, 0}, Pose(0, 30, 0));
    homing->m_Interpolation = RotationInterpolation::StepTowards;
    homing->m_Speed = 10.0f;
    homing->SetWhenNoTarget(NoTargetBehaviour::ReturnHome);
    Frame();
    EXPECT_NEAR(20.0f, TE::Quaternion::Angle(TE::Quaternion::s_Identity, homing->GetTransform()->GetRotation()), 0.05f);
}

// The turntable turns its degrees once a frame about local Y: 90 updates, 90 degrees.
TEST_F(ConstraintsTests, TurntableTurnsItsDegreesEachFrame)
{
    auto* turntable = NewConstraint<ConstraintTurntable>("Spinner", {0, 0, 0}, Pose(90, 0, 0));
    Frames(89);
    const TE::Quaternion expected = Pose(90, 0, 0) * Pose(0, 90, 0);
    EXPECT_NEAR(0.0f, TE::Quaternion::Angle(expected, turntable->GetTransform()->GetRotation()), kDegreesTolerance);
    EXPECT_EQ("System.NotImplementedException: ", Raised([&] { turntable->ConstraintBase::ApplyConstraint(); }));
}

// ApplyConstraint or the rest pose destroying its own object (at once or at the end of the frame)
// from the plain loop, the target loop, a Once update and the start inside OnEnable: nothing of
// it runs again.
TEST_F(ConstraintsTests, ApplyConstraintMayDestroyItsObject)
{
    const struct
    {
        const char* what;
        bool plain;
        bool home;
        bool once;
        bool atEnable;
        bool immediate;
    } rows[] = {
        {"target loop, immediate", false, false, false, false, true},
        {"target loop, end of frame", false, false, false, false, false},
        {"rest pose in the loop, immediate", false, true, false, false, true},
        {"plain loop, immediate", true, false, false, false, true},
        {"plain loop, end of frame", true, false, false, false, false},
        {"Once update, immediate", false, false, true, false, true},
        {"rest pose of a Once update, immediate", false, true, true, false, true},
        {"start in OnEnable, immediate", true, false, false, true, true},
    };
    for (const auto& row : rows)
    {
        TE::GameObject* object = NewWrapped(row.what);
        auto destroy = [row, object] {
            if (row.immediate)
                TE::Object::DestroyImmediate(object);
            else
                TE::Object::Destroy(object);
        };
        if (row.atEnable)
            CountingConstraint::s_OnApply = destroy;
        TE::MonoBehaviour* constraint = nullptr;
        if (row.plain)
            constraint = object->AddComponent<CountingPlainConstraint>();
        else
        {
            auto* targeted = object->AddComponent<CountingConstraint>();
            targeted->SetWhenNoTarget(row.home ? NoTargetBehaviour::ReturnHome : NoTargetBehaviour::ScriptTarget);
            if (!row.home)
                TrackObject(targeted->GetScriptTarget()->GetGameObject());
            constraint = targeted;
        }
        Take();
        if (!row.atEnable)
        {
            CountingConstraint::s_OnApply = destroy;
            if (row.once)
                static_cast<CountingConstraint*>(constraint)->SetUpdateMode(ConstraintUpdateMode::Once);
            else
                Frame();
        }
        Take();
        EXPECT_EQ(Calls{}, Frames(3)) << row.what;
        EXPECT_FALSE(TE::Object::op_Implicit(constraint)) << row.what;
    }
}
} // namespace
