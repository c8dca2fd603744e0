// Root motion into 2-D bodies through the whole frame: an animator applying root motion hands a
// kinematic body the clip's step and leaves the transform to the body, gives a dynamic body that
// step over the time manager's frame time as its velocity, and moves its own transform by the
// step when there is no body.
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

namespace
{
AnimationCurveVec3 Linear(const Vector3f& from, const Vector3f& to)
{
    AnimationCurveVec3 curve;
    KeyframeTpl<Vector3f> a(0.0f, from);
    KeyframeTpl<Vector3f> b(1.0f, to);
    a.outSlope = b.inSlope = to - from;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

class Rigidbody2DRootMotionSceneTests : public Physics2DSceneTestFixture
{
protected:
    void SetUp() override
    {
        Physics2DSceneTestFixture::SetUp();
        m_Settings->m_Gravity = Vector2f(0.0f, 0.0f);
        m_Manager->SetGravity(Vector2f(0.0f, 0.0f));
        SetTimeSource(&m_Clock);
        GetDirectorManager().FlushPendingChanges();
        // The root slides along x, one unit a second, turning and scaling not at all.
        m_Clip = CreateObjectFromCode<AnimationClip>();
        m_Clip->AddPositionCurve(Linear(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), "");
        m_Clip->AddEulerCurve(Linear(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), "");
        m_Clip->AddScaleCurve(Linear(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), "");
        m_Clip->EnsureMuscleClip();
        orvane::ControllerDescription d;
        orvane::ControllerDescription::BlendNode leaf;
        leaf.clipIndex = 0;
        leaf.duration = 1.0f;
        orvane::ControllerDescription::State slide;
        slide.name = "Slide";
        slide.loop = true;
        slide.blendTrees = { { { leaf } } };
        slide.blendTreePerLayer = { 0 };
        orvane::ControllerDescription::StateMachine machine;
        machine.name = "Base";
        machine.states = { slide };
        d.stateMachines = { machine };
        d.layers = { orvane::ControllerDescription::Layer{} };
        m_Controller = CreateObjectFromCode<AnimatorController>();
        dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
        clips.emplace_back(m_Clip);
        m_Controller->SetAnimationClips(clips);
        m_Controller->SetControllerConstant(orvane::ControllerConstantBuilder::Build(d, m_Controller->GetRuntimeAllocator()), 0);
        m_Controller->AwakeFromLoad(0);
    }
    void TearDown() override
    {
        Physics2DSceneTestFixture::TearDown();
        Object::DestroyObject(m_Controller);
        Object::DestroyObject(m_Clip);
        GetDirectorManager().FlushPendingChanges();
        SetTimeSource(nullptr);
    }
    // The animator wakes with its controller: added while its game object sleeps.
    Animator& AnimateRoot(GameObject& gameObject)
    {
        gameObject.Deactivate(0);
        auto& animator = *static_cast<Animator*>(GameObjectUtility::AddComponent(gameObject, Animator::GetTypeStatic()));
        animator.SetController(PPtr<RuntimeAnimatorController>(m_Controller));
        animator.SetApplyRootMotion(true);
        animator.SetAllowConstantClipSamplingOptimization(false);
        gameObject.Activate();
        return animator;
    }
    // The director's rows of a frame of dt seconds, as the player loop runs them.
    void Frame(double dt)
    {
        m_Clock.BeginFrame(dt);
        GetDirectorManager().SampleGameTime();
        for (int32_t row = 2; row <= 6; ++row)
            GetDirectorManager().ExecuteStage(row);
        GetDirectorManager().FlushPendingChanges();
    }

    ManualClock m_Clock;
    AnimationClip* m_Clip = nullptr;
    AnimatorController* m_Controller = nullptr;
};
} // namespace

TEST_F(Rigidbody2DRootMotionSceneTests, AKinematicBodyTakesTheClipsStepAndTheAnimatorLeavesTheTransform)
{
    Rigidbody2D& body = MakeBody("Walker", Vector3f(2.0f, 1.0f, 0.0f), nullptr, Rigidbody2D::kKinematic);
    AnimateRoot(body.GetGameObject());
    Frame(0.25);
    EXPECT_NEAR(2.25f, body.GetBody()->GetPosition().x, 1e-4f);
    EXPECT_NEAR(1.0f, body.GetBody()->GetPosition().y, 1e-5f);
    EXPECT_EQ(2.0f, TransformOf(body).GetPosition().x);
    Frame(0.25);
    EXPECT_NEAR(2.5f, body.GetBody()->GetPosition().x, 1e-4f);
    // The step hands the body's pose to the transform.
    Step();
    EXPECT_NEAR(2.5f, TransformOf(body).GetPosition().x, 1e-4f);
}

TEST_F(Rigidbody2DRootMotionSceneTests, ADynamicBodyTakesTheStepOverTheFramesTimeAsItsVelocity)
{
    Rigidbody2D& body = MakeBody("Runner", Vector3f(0.0f, 0.0f, 0.0f));
    AnimateRoot(body.GetGameObject());
    Frame(0.25);
    EXPECT_NEAR(0.25f * m_Time->GetInvDeltaTime(), body.GetBody()->GetLinearVelocity().x, 1e-3f);
    EXPECT_EQ(0.0f, body.GetBody()->GetLinearVelocity().y);
    EXPECT_EQ(0.0f, TransformOf(body).GetPosition().x);
}

TEST_F(Rigidbody2DRootMotionSceneTests, WithoutABodyTheAnimatorMovesItsTransformByTheSameSteps)
{
    GameObject& walker = MakeObject("Walker", Vector3f(2.0f, 1.0f, 0.0f));
    AnimateRoot(walker);
    Frame(0.25);
    EXPECT_NEAR(2.25f, walker.GetTransformPtr()->GetPosition().x, 1e-4f);
    Frame(0.25);
    EXPECT_NEAR(2.5f, walker.GetTransformPtr()->GetPosition().x, 1e-4f);
    EXPECT_NEAR(1.0f, walker.GetTransformPtr()->GetPosition().y, 1e-5f);
}
