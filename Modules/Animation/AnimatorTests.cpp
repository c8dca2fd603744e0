// The animator component: its graph, output and controller playable; binding against an identity
// root without an avatar; what deactivating and disabling keep; the renderers its culling watches
// and the pause of culled outputs; the change messages of its clips and controller.

#include "Modules/Animation/Animator.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorBindingConstant.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/AnimatorStateInfo.h"
#include "Modules/Animation/AnimatorSkinMatrices.h"
#include "Modules/Animation/AnimatorTestTypes.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarTransformBindings.h"
#include "Modules/Animation/OrvaneAnimation.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/HumanoidHierarchyTestSupport.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Interfaces/IAnimatorSkinMatrices.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/MadeObjects.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <string>
#include <vector>

namespace
{
using namespace orvane;

// The run's results on all workers, expected byte-equal to the same run on one worker; the
// queue has all workers again afterwards.
template <class Run>
std::vector<Vector3f> OnAllWorkersAsOnOne(Run run)
{
    EXPECT_GT(GetJobQueueThreadCount(), 1);
    const std::vector<Vector3f> all = run();
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", 1);
    EXPECT_EQ(1, GetJobQueueThreadCount());
    const std::vector<Vector3f> one = run();
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", -1);
    EXPECT_EQ(all.size(), one.size());
    if (all.size() == one.size())
    {
        EXPECT_EQ(0, std::memcmp(all.data(), one.data(), all.size() * sizeof(Vector3f)));
    }
    return all;
}

AnimationCurveVec3 LinearVector(const Vector3f& from, const Vector3f& to)
{
    AnimationCurveVec3 curve;
    KeyframeTpl<Vector3f> a(0.0f, from);
    KeyframeTpl<Vector3f> b(1.0f, to);
    a.outSlope = b.inSlope = to - from;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

// One layer, one state "Idle" playing clip 0.
ControllerDescription OneState()
{
    ControllerDescription d;
    d.parameters = { { "speed", kFloatType, 0.25f } };
    ControllerDescription::State idle;
    idle.name = "Idle";
    ControllerDescription::BlendNode leaf;
    leaf.clipIndex = 0;
    idle.blendTrees = { { { leaf } } };
    idle.blendTreePerLayer = { 0 };
    idle.loop = true;
    ControllerDescription::StateMachine machine;
    machine.name = "Base";
    machine.states = { idle };
    d.stateMachines = { machine };
    d.layers = { ControllerDescription::Layer{} };
    return d;
}

class AnimatorTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSource(&m_Clock);
        GetDirectorManager().FlushPendingChanges();
    }
    void TearDown() override
    {
        for (int32_t id : m_Roots)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        m_Made.DestroyAll();
        GetDirectorManager().FlushPendingChanges();
        SetTimeSource(nullptr);
        EXPECT_EQ(m_ExpectedErrors, m_Log.Errors());
    }

    // Inactive, so the components added to it wake when it is activated.
    GameObject& MakeObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        if (parent != nullptr)
        {
            gameObject->GetTransformPtr()->SetParent(parent->GetTransformPtr());
            gameObject->Activate();
        }
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    AnimationClip& PositionClip(const char* path)
    {
        AnimationClip& clip = *m_Made.Make<AnimationClip>();
        clip.SetName("Slide");
        clip.AddPositionCurve(LinearVector(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), path);
        if (m_RootCurves)
        {
            // The root slides along x, turning and scaling not at all.
            clip.AddPositionCurve(LinearVector(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), "");
            clip.AddEulerCurve(LinearVector(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), "");
            clip.AddScaleCurve(LinearVector(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), "");
        }
        if (m_SpeedCurve)
        {
            // The parameter "speed" from 0 to 1 over the clip's second.
            AnimationCurve speed;
            Keyframe a(0.0f, 0.0f), b(1.0f, 1.0f);
            a.outSlope = b.inSlope = 1.0f;
            speed.AddKey(a);
            speed.AddKey(b);
            clip.AddFloatCurve(speed, "", Animator::GetTypeStatic(), "speed", 0);
        }
        clip.EnsureMuscleClip();
        return clip;
    }
    AnimatorController& Controller(AnimationClip& clip, const ControllerDescription& description = OneState())
    {
        AnimatorController& controller = *m_Made.Make<AnimatorController>();
        controller.SetName("Mover");
        dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
        clips.emplace_back(&clip);
        controller.SetAnimationClips(clips);
        controller.SetControllerConstant(ControllerConstantBuilder::Build(description, controller.GetRuntimeAllocator()), 4096);
        controller.AwakeFromLoad(0);
        return controller;
    }
    // "Hero" with a child "Arm" animated by a clip of the arm's position; set is applied before
    // the object is activated.
    template<class Set>
    Animator& Hero(Set&& set)
    {
        m_Hero = &MakeObject("Hero");
        m_Arm = &MakeObject("Arm", m_Hero);
        Animator& animator = *static_cast<Animator*>(GameObjectUtility::AddComponent(*m_Hero, Animator::GetTypeStatic()));
        m_Clip = &PositionClip("Arm");
        m_Controller = &Controller(*m_Clip);
        animator.SetController(m_Controller);
        set(animator);
        m_Hero->Activate();
        return animator;
    }
    Animator& Hero()
    {
        return Hero([](Animator&) {});
    }

    TestLogCapture m_Log;
    std::vector<std::string> m_ExpectedErrors;
    ManualClock m_Clock;
    MadeObjects m_Made;
    std::vector<int32_t> m_Roots;
    GameObject* m_Hero = nullptr;
    GameObject* m_Arm = nullptr;
    AnimationClip* m_Clip = nullptr;
    AnimatorController* m_Controller = nullptr;
    bool m_SpeedCurve = false;
    bool m_RootCurves = false;
};

TEST_F(AnimatorTests, WithoutAControllerThereIsNoGraphOutputOrBoundPlayable)
{
    Animator& animator = Hero([](Animator& a) { a.SetController(PPtr<RuntimeAnimatorController>()); });
    EXPECT_EQ(nullptr, animator.GetGraph());
    EXPECT_EQ(nullptr, animator.GetOutput());
    EXPECT_EQ(nullptr, animator.GetControllerPlayable());
    EXPECT_FALSE(animator.HasBoundPlayables());
    EXPECT_FALSE(animator.IsValid());
    // Binding makes none either.
    animator.Prepare();
    EXPECT_EQ(nullptr, animator.GetGraph());
    EXPECT_FALSE(animator.HasBoundPlayables());
}

TEST_F(AnimatorTests, TheGraphIsNamedAfterTheGameObjectWithTheControllerPlayableAsItsOutputsSource)
{
    Animator& animator = Hero();
    PlayableGraph* graph = animator.GetGraph();
    ASSERT_NE(nullptr, graph);
    EXPECT_EQ("Hero.Animator", std::string(graph->GetName().c_str()));
    EXPECT_TRUE(graph->IsPlaying());
    EXPECT_EQ(PlayableGraph::kTimeGameTime, graph->GetTimeUpdateMode());
    EXPECT_EQ(3, graph->GetUpdateStage());
    AnimationPlayableOutput* output = animator.GetOutput();
    ASSERT_NE(nullptr, output);
    EXPECT_EQ(&animator, output->GetTarget());
    AnimatorControllerPlayable* playable = animator.GetControllerPlayable();
    ASSERT_NE(nullptr, playable);
    EXPECT_EQ(playable, output->GetSourcePlayable());
    EXPECT_EQ(m_Controller, playable->GetAnimatorController());
    EXPECT_TRUE(animator.IsValid());
    ASSERT_EQ(1u, animator.GetBoundOutputs().size());
    EXPECT_EQ(playable->GetHandle(), animator.GetBoundOutputs()[0].source);
    ASSERT_EQ(1u, animator.GetControllerPlayables().size());
    EXPECT_EQ(1, animator.GetMaxLayerCount());
    // The controller knows the animator as a user.
    EXPECT_EQ(1u, m_Controller->GetUsers().GetCount());
}

TEST_F(AnimatorTests, UpdateModesPickTheGraphsStageAndClock)
{
    Animator& physics = Hero([](Animator& a) { a.SetUpdateMode(Animator::kUpdateAnimatePhysics); });
    EXPECT_EQ(0, physics.GetGraph()->GetUpdateStage());
    EXPECT_EQ(PlayableGraph::kTimeGameTime, physics.GetGraph()->GetTimeUpdateMode());
    Animator& unscaled = Hero([](Animator& a) { a.SetUpdateMode(Animator::kUpdateUnscaledTime); });
    EXPECT_EQ(3, unscaled.GetGraph()->GetUpdateStage());
    EXPECT_EQ(PlayableGraph::kTimeUnscaledGameTime, unscaled.GetGraph()->GetTimeUpdateMode());
}

TEST_F(AnimatorTests, WithoutAnAvatarAHierarchyBindsAgainstAnIdentityRoot)
{
    Animator& animator = Hero();
    ASSERT_TRUE(animator.Prepare());
    const AnimatorAvatarDataSet& set = animator.GetAvatarDataSet();
    ASSERT_TRUE(set.valid);
    ASSERT_NE(nullptr, set.constant);
    const Skeleton* skeleton = set.constant->m_AvatarSkeleton.Get();
    ASSERT_NE(nullptr, skeleton);
    ASSERT_EQ(1u, skeleton->m_Count);
    EXPECT_EQ(0u, skeleton->m_ID[0]);
    EXPECT_EQ(-1, skeleton->m_Node[0].m_ParentId);
    // One bound output: the controller's own set bindings, the arm's position bound.
    EXPECT_EQ(m_Controller->GetAnimationSetBindings(), animator.GetSetBindings());
    const AnimatorBindingConstant* bindings = animator.GetBindingConstant();
    ASSERT_NE(nullptr, bindings);
    ASSERT_EQ(1u, bindings->transformBindingCount);
    EXPECT_EQ(m_Arm->GetTransformPtr(), bindings->transformBindings[0].targetObject);
    ASSERT_EQ(1u, animator.GetGatheredClips().size());
    EXPECT_EQ(m_Clip, animator.GetGatheredClips()[0]);
    EXPECT_GE(animator.GetBindingGeneration(), 2u);
    EXPECT_EQ(animator.GetBindingGeneration(), animator.GetEvaluationConstant().generation);
    EXPECT_EQ(&animator, animator.GetEvaluationConstant().animator);
    // The bound tree was allocated against the bindings.
    EXPECT_TRUE(animator.GetControllerPlayable()->IsAllocated());
    // A freshly bound animator gathers no clip from its stream handles.
    EXPECT_EQ(nullptr, animator.GetStreamHandles().GetInternalClip());
    EXPECT_FALSE(animator.GetStreamHandles().HasUnresolvableTransform(nullptr));
}

TEST_F(AnimatorTests, AParameterTheAnimatorsCurveDrivesTakesTheCurvesValueInTheRootMotionPass)
{
    m_SpeedCurve = true;
    Animator& animator = Hero();
    ASSERT_TRUE(animator.Prepare());
    AnimatorControllerPlayable& playable = *animator.GetControllerPlayable();
    ASSERT_TRUE(playable.IsAllocated());
    const uint32_t speed = ControllerConstantBuilder::NameHash("speed");
    // Set by the curve only: a script's value would be lost.
    EXPECT_EQ(kParameterCurveDriven, playable.SetFloat(speed, 0.9f));
    EXPECT_EQ(kParameterCurveDriven, playable.SetInteger(speed, 1)) << "the curve is told ahead of the type";
    float value = -1.0f;
    EXPECT_EQ(kParameterDone, playable.GetFloat(speed, value));
    EXPECT_EQ(0.25f, value);

    playable.EvaluateStateMachines(0.5f);
    const AnimationPlayableBindingContext& context = animator.GetEvaluationConstant();
    orvane::memory::HeapAllocator heap(kMemAnimation);
    AnimationNodeState* state = CreateAnimationNodeState(*context.valueConstant, false, false, heap);
    ASSERT_NE(nullptr, state);
    AnimationPlayableInput input;
    AnimationPlayableStream stream{ *state };
    playable.ProcessRootMotion(context, input, stream);
    EXPECT_EQ(kParameterDone, playable.GetFloat(speed, value));
    EXPECT_NEAR(0.5f, value, 1e-4f);
    DestroyAnimationNodeState(state, heap);

    // Unbound, the parameter takes values again.
    animator.ClearBindings();
    EXPECT_FALSE(playable.IsAllocated());
    EXPECT_EQ(kParameterDone, playable.SetFloat(speed, 0.9f));
}

TEST_F(AnimatorTests, WithoutAnAvatarOrAHierarchyTheAnimatorStaysUnboundButKeepsItsControllerPlayable)
{
    Animator& animator = Hero([](Animator& a) { a.SetHasTransformHierarchy(false); });
    EXPECT_FALSE(animator.Prepare());
    EXPECT_FALSE(animator.GetAvatarDataSet().valid);
    EXPECT_NE(nullptr, animator.GetControllerPlayable());
    EXPECT_TRUE(animator.IsValid());
}

TEST_F(AnimatorTests, DeactivatingStopsTheGraphAndTheKeepFlagDecidesWhetherTheStateSurvives)
{
    for (bool keep : { false, true })
    {
        SCOPED_TRACE(keep);
        Animator& animator = Hero([&](Animator& a) { a.SetKeepAnimatorControllerStateOnDisable(keep); });
        ASSERT_TRUE(animator.Prepare());
        const PlayableHandle first = animator.GetControllerPlayable()->GetHandle();
        m_Hero->Deactivate(GameObject::kNormalDeactivate);
        EXPECT_FALSE(animator.GetGraph()->IsPlaying());
        EXPECT_FALSE(animator.IsInitialized());
        EXPECT_EQ(keep, animator.GetControllerPlayable() != nullptr);
        // Without the flag the playable is gone from the graph, not only forgotten.
        EXPECT_EQ(keep, first.Resolve() != nullptr);
        m_Hero->Activate();
        ASSERT_NE(nullptr, animator.GetControllerPlayable());
        EXPECT_TRUE(animator.GetGraph()->IsPlaying());
        // Without the flag a new playable starts every layer in its default state.
        EXPECT_EQ(keep, animator.GetControllerPlayable()->GetHandle() == first);
        EXPECT_TRUE(animator.Prepare());
    }
}

TEST_F(AnimatorTests, DisablingOnlyTheComponentStopsTheGraphAndKeepsTheState)
{
    Animator& animator = Hero();
    ASSERT_TRUE(animator.Prepare());
    const PlayableHandle first = animator.GetControllerPlayable()->GetHandle();
    animator.SetEnabled(false);
    EXPECT_FALSE(animator.GetGraph()->IsPlaying());
    ASSERT_NE(nullptr, animator.GetControllerPlayable());
    EXPECT_EQ(first, animator.GetControllerPlayable()->GetHandle());
    EXPECT_TRUE(animator.IsInitialized());
    animator.SetEnabled(true);
    EXPECT_TRUE(animator.GetGraph()->IsPlaying());
}

TEST_F(AnimatorTests, AddingARendererCollectsTheRenderersAgain)
{
    Animator& animator = Hero([](Animator& a) { a.SetCullingMode(Animator::kCullUpdateTransforms); });
    EXPECT_TRUE(animator.GetWatchedRendererIDs().empty());
    EXPECT_FALSE(animator.IsVisible());
    Object* renderer = GameObjectUtility::AddComponent(*m_Hero, MeshRenderer::GetTypeStatic());
    ASSERT_EQ(1u, animator.GetWatchedRendererIDs().size());
    EXPECT_EQ(renderer->GetInstanceID(), animator.GetWatchedRendererIDs()[0]);
    // A destroyed renderer leaves the list.
    GameObjectUtility::DestroyObjectFully(renderer);
    EXPECT_TRUE(animator.GetWatchedRendererIDs().empty());
}

TEST_F(AnimatorTests, CullingCompletelyPausesTheSourcesWhileNoRendererIsVisible)
{
    Renderer* renderer = nullptr;
    Animator& animator = Hero([&](Animator& a) {
        a.SetCullingMode(Animator::kCullCompletely);
        renderer = static_cast<Renderer*>(GameObjectUtility::AddComponent(*m_Arm, SpriteRenderer::GetTypeStatic()));
    });
    ASSERT_EQ(1u, animator.GetWatchedRendererIDs().size());
    AnimatorControllerPlayable& playable = *animator.GetControllerPlayable();
    EXPECT_FALSE(animator.IsVisible());
    EXPECT_EQ(kPlayStatePaused, playable.GetPlayState());
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_EQ(kPlayStatePlaying, playable.GetPlayState());
    renderer->RendererBecameInvisible();
    EXPECT_EQ(kPlayStatePaused, playable.GetPlayState());
    // Always animating: visible whatever the renderers say.
    animator.SetCullingMode(Animator::kCullAlwaysAnimate);
    animator.InitializeVisibilityCulling();
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_TRUE(animator.GetWatchedRendererIDs().empty());
    EXPECT_EQ(kPlayStatePlaying, playable.GetPlayState());
}

TEST_F(AnimatorTests, ABoundClipThatChangesClearsTheBindingsAndTellsTheAnimatorsUsers)
{
    Animator& animator = Hero();
    ASSERT_TRUE(animator.Prepare());
    AnimatorUser& user = *m_Made.Make<AnimatorUser>();
    animator.GetUsers().AttachLink(user.uses);
    m_Clip->SetName("Glide");
    EXPECT_FALSE(animator.IsInitialized());
    EXPECT_EQ(nullptr, animator.GetBindingConstant());
    EXPECT_EQ(1, user.modified);
    EXPECT_EQ(0, user.deleted);
    // Bound again on the next question.
    EXPECT_TRUE(animator.Prepare());
    GameObjectUtility::DestroyObjectFully(m_Clip);
    EXPECT_EQ(1, user.deleted);
}

TEST_F(AnimatorTests, AControllerThatGoesTellsEveryAnimatorUsingIt)
{
    Animator& first = Hero();
    GameObject* firstHero = m_Hero;
    AnimatorController* shared = m_Controller;
    Animator& second = Hero([&](Animator& a) { a.SetController(shared); });
    ASSERT_TRUE(first.Prepare());
    ASSERT_TRUE(second.Prepare());
    ASSERT_EQ(2u, shared->GetUsers().GetCount());
    GameObjectUtility::DestroyObjectFully(shared);
    EXPECT_FALSE(first.IsInitialized());
    EXPECT_FALSE(second.IsInitialized());
    EXPECT_EQ(nullptr, first.GetControllerPlayable());
    EXPECT_EQ(nullptr, second.GetControllerPlayable());
    // Without a controller no playable is made again.
    first.Prepare();
    EXPECT_EQ(nullptr, first.GetControllerPlayable());
    EXPECT_TRUE(firstHero->IsActive());
}

// Resolving the message handlers is the start-up step that complains about a handler whose
// parameter type differs from its message's, and then refuses the handler.
TEST(AnimatorMessageTests, TheMessageHandlersResolveWithoutComplaintAndTheAnimatorHearsChangedClipEvents)
{
    TestLogCapture log;
    GetMessageHandler().ResolveCallbacks();
    EXPECT_EQ(std::vector<std::string>{}, log.Messages());
    EXPECT_EQ(AnimationClip::GetTypeStatic(), EngineMessages::kOnDidChangeMotionEventsMessage.parameterType);
    EXPECT_TRUE(GetMessageHandler().HasMessageCallback(Animator::GetTypeStatic()->runtimeTypeIndex,
                                                       EngineMessages::kOnDidChangeMotionEventsMessage.messageID));
}

TEST_F(AnimatorTests, DestroyingTheAnimatorLetsItsOutputGo)
{
    Animator& animator = Hero();
    ASSERT_TRUE(animator.Prepare());
    const PlayableHandle graph = animator.GetGraph()->GetHandle();
    GameObjectUtility::DestroyObjectFully(&animator);
    GetDirectorManager().FlushPendingChanges();
    EXPECT_EQ(nullptr, graph.GetObject());
    EXPECT_EQ(0u, m_Controller->GetUsers().GetCount());
}

// --- The module interface over animators --------------------------------------------------------

class AnimatorInterfaceTests : public AnimatorTests
{
protected:
    void SetUp() override
    {
        AnimatorTests::SetUp();
        SetIAnimation(&m_Interface);
    }
    void TearDown() override
    {
        SetIAnimation(nullptr);
        AnimatorTests::TearDown();
    }
    // An animator without a hierarchy over an avatar of its own hierarchy (Hero, Arm).
    Animator& Optimized()
    {
        return Hero([&](Animator& a) {
            Avatar* avatar = Avatar::CreateFromGameObject(*m_Hero, HumanDescription(), false);
            m_Roots.push_back(avatar->GetInstanceID());
            a.SetAvatar(avatar);
            a.SetHasTransformHierarchy(false);
        });
    }

    OrvaneAnimation m_Interface;
};

TEST_F(AnimatorInterfaceTests, BonesOfAnAnimatorWithAHierarchyAreItsTransforms)
{
    Animator& animator = Hero();
    const uint32_t bones[] = { 0 };
    int16_t indices[] = { 77 };
    EXPECT_FALSE(GetIAnimation()->BonesToSkeletonIndices(animator, bones, 1, indices));
    EXPECT_EQ(77, indices[0]);
    EXPECT_EQ(&animator.GetJobFence(), GetIAnimation()->GetAnimatorJobFence(animator));
}

TEST_F(AnimatorInterfaceTests, BonesMapToSkeletonNodesUpToTheFirstUnknownOne)
{
    Animator& animator = Optimized();
    EXPECT_TRUE(GetIAnimation()->BonesToSkeletonIndices(animator, nullptr, 0, nullptr));
    ASSERT_TRUE(animator.GetAvatarDataSet().valid);
    const Skeleton& skeleton = *animator.GetAvatarDataSet().constant->m_AvatarSkeleton;
    ASSERT_EQ(2u, skeleton.m_Count);
    const uint32_t arm = skeleton.m_ID[1];
    const uint32_t bones[] = { arm, 0x5EEDu, skeleton.m_ID[0] };
    int16_t indices[] = { 7, 7, 7 };
    TestLogCapture log;
    EXPECT_FALSE(GetIAnimation()->BonesToSkeletonIndices(animator, bones, 3, indices));
    EXPECT_EQ(1, indices[0]);
    EXPECT_EQ(-1, indices[1]);
    EXPECT_EQ(7, indices[2]);
    ASSERT_EQ(1u, log.Count());
    m_ExpectedErrors = { "The input bones do not match the skeleton of the Avatar(Hero).\nPlease check if the Avatar is generated in optimized mode, "
                         "or if the Avatar is valid for the attached SkinnedMeshRenderer." };
    EXPECT_EQ(m_ExpectedErrors[0], log.Messages()[0]);
    EXPECT_EQ(animator.GetInstanceID(), log.InstanceIDs()[0]);
}

// --- Output passes ----------------------------------------------------------------------------

class AnimatorOutputPassTests : public AnimatorTests
{
protected:
    // The arm's x in the animator's evaluated values.
    float ArmX(const Animator& animator) const
    {
        const ValueArrayConstant& constant = *animator.GetEvaluationConstant().valueConstant;
        for (uint32_t k = 0; k < constant.m_Count; ++k)
            if (constant.m_ValueArray[k].m_Type == kPositionType && constant.m_ValueArray[k].m_ID != 0)
                return animator.GetAvatarDataSet().workspace->m_Values->m_PositionValues[constant.m_ValueArray[k].m_Index].x;
        ADD_FAILURE() << "no arm position";
        return 0.0f;
    }
    // The arm at x = 2 in the scene; the state half way through the clip (the clip's x is 0.5).
    Animator& HalfWay()
    {
        Animator& animator = Hero([&](Animator&) { m_Arm->GetTransformPtr()->SetLocalPosition(Vector3f(2, 0, 0)); });
        EXPECT_TRUE(animator.Prepare());
        animator.GetControllerPlayable()->EvaluateStateMachines(0.5f);
        animator.SetPassDeltaTime(0.5f);
        return animator;
    }
    static void Run(Animator& animator, std::vector<AnimatorJobInput> inputs)
    {
        AnimatorJob job;
        job.animator = &animator;
        for (const AnimatorJobInput& input : inputs)
            job.inputs.push_back(input);
        animator.ProcessRootMotionPass(job);
        animator.ProcessAnimationPass(job);
    }
};

TEST_F(AnimatorOutputPassTests, OutputsMixByWeightOverTheBindingDefaults)
{
    Animator& animator = HalfWay();
    const PlayableHandle own = animator.GetControllerPlayable()->GetHandle();
    Run(animator, { { 1.0f, own, 0 } });
    EXPECT_NEAR(0.5f, ArmX(animator), 1e-5f);
    Run(animator, { { 0.5f, own, 0 } });
    EXPECT_NEAR(0.5f * 2.0f + 0.5f * 0.5f, ArmX(animator), 1e-5f);
}

TEST_F(AnimatorOutputPassTests, AnOutputOnPortOneGoesOnFromTheOutputsBeforeIt)
{
    Animator& animator = HalfWay();
    const PlayableHandle own = animator.GetControllerPlayable()->GetHandle();
    // A playable that writes nothing: on port 1 it carries what came before into its mix, on
    // port 0 it has nothing to mix (the defaults it is completed with are not its own values).
    const PlayableHandle empty = animator.GetGraph()->CreatePlayable<AnimationPlayable>(0)->GetHandle();
    Run(animator, { { 0.5f, own, 0 }, { 0.5f, empty, 1 } });
    EXPECT_NEAR(0.5f * 2.0f + 0.5f * 0.5f, ArmX(animator), 1e-5f);
    Run(animator, { { 0.5f, own, 0 }, { 0.5f, empty, 0 } });
    EXPECT_NEAR(0.5f * 2.0f + 0.5f * 0.5f, ArmX(animator), 1e-5f);
}

TEST_F(AnimatorOutputPassTests, AnOutputWhosePlayableWentIsSkipped)
{
    Animator& animator = HalfWay();
    const PlayableHandle own = animator.GetControllerPlayable()->GetHandle();
    const PlayableHandle gone = animator.GetGraph()->CreatePlayable<AnimationPlayable>(0)->GetHandle();
    animator.GetGraph()->DestroyPlayable(gone);
    ASSERT_EQ(nullptr, gone.Resolve());
    Run(animator, { { 0.5f, gone, 0 }, { 1.0f, own, 0 } });
    EXPECT_NEAR(0.5f, ArmX(animator), 1e-5f);
}

TEST_F(AnimatorOutputPassTests, WithoutRootMotionOrTimeTheAnimatorDoesNotMove)
{
    for (bool apply : { false, true })
    {
        SCOPED_TRACE(apply);
        Animator& animator = Hero([&](Animator& a) { a.SetApplyRootMotion(apply); });
        ASSERT_TRUE(animator.Prepare());
        animator.GetControllerPlayable()->EvaluateStateMachines(0.5f);
        // Root motion on, but a step of no time: no velocity.
        animator.SetPassDeltaTime(apply ? 0.0f : 0.5f);
        Run(animator, { { 1.0f, animator.GetControllerPlayable()->GetHandle(), 0 } });
        const AnimatorRootMotion& motion = animator.GetRootMotion();
        EXPECT_EQ(0.0f, motion.velocity.x);
        EXPECT_EQ(0.0f, motion.velocity.y);
        EXPECT_EQ(0.0f, motion.velocity.z);
        EXPECT_EQ(0.0f, motion.angularVelocity.x);
        EXPECT_EQ(0.0f, motion.angularVelocity.y);
        EXPECT_EQ(0.0f, motion.angularVelocity.z);
        EXPECT_EQ(1.0f, motion.deltaRotation.w);
        if (!apply)
        {
            EXPECT_EQ(0.0f, motion.deltaPosition.x);
            EXPECT_EQ(0.0f, motion.deltaPosition.y);
            EXPECT_EQ(0.0f, motion.deltaPosition.z);
        }
    }
}

TEST_F(AnimatorOutputPassTests, RootMotionIsTheClipsMovementOverTheStep)
{
    m_RootCurves = true;
    Animator& animator = Hero([](Animator& a) {
        a.SetApplyRootMotion(true);
        // The root's still rotation and scale are kept bound.
        a.SetAllowConstantClipSamplingOptimization(false);
    });
    ASSERT_TRUE(animator.Prepare());
    ASSERT_TRUE(animator.GetEvaluationConstant().hasRootTransformValues);
    animator.GetControllerPlayable()->EvaluateStateMachines(0.5f);
    animator.SetPassDeltaTime(0.5f);
    Run(animator, { { 1.0f, animator.GetControllerPlayable()->GetHandle(), 0 } });
    const AnimatorRootMotion& motion = animator.GetRootMotion();
    EXPECT_NEAR(0.5f, motion.deltaPosition.x, 1e-4f);
    EXPECT_NEAR(0.0f, motion.deltaPosition.y, 1e-5f);
    EXPECT_NEAR(1.0f, motion.velocity.x, 2e-4f);
    EXPECT_NEAR(1.0f, motion.deltaRotation.w, 1e-6f);
}

// --- Update passes ----------------------------------------------------------------------------

class AnimatorUpdatePassTests : public AnimatorTests
{
protected:
    // Rows 2 to 6 of a frame of dt seconds, as the player loop runs the director.
    void Frame(double dt)
    {
        m_Clock.BeginFrame(dt);
        GetDirectorManager().SampleGameTime();
        for (int32_t row = 2; row <= 6; ++row)
            GetDirectorManager().ExecuteStage(row);
        GetDirectorManager().FlushPendingChanges();
    }
    // The two physics rows of a fixed step of dt seconds.
    void FixedStep(double dt)
    {
        m_Clock.BeginFixedStep(dt);
        GetDirectorManager().SampleFixedTime();
        GetDirectorManager().ExecuteStage(0);
        GetDirectorManager().ExecuteStage(1);
        m_Clock.EndFixedStep();
        GetDirectorManager().FlushPendingChanges();
    }
    float ArmX() const { return m_Arm->GetTransformPtr()->GetLocalPosition().x; }
};

TEST_F(AnimatorUpdatePassTests, EveryFrameThePoseIsWrittenIntoTheHierarchy)
{
    Hero();
    Frame(0.25);
    EXPECT_NEAR(0.25f, ArmX(), 1e-4f);
    Frame(0.25);
    EXPECT_NEAR(0.5f, ArmX(), 1e-4f);
}

// The controller playables follow the bound graphs' shape: one connected below a bound mixer is
// met from the next frame on, one disconnected is dropped, and one destroyed is neither rebound
// nor asked between frames.
TEST_F(AnimatorUpdatePassTests, TheControllerPlayablesFollowConnectionsBelowABoundMixer)
{
    Animator& animator = Hero();
    Frame(0.25);
    // Not played: its outputs are not evaluated, so nothing but the animator's pass looks below.
    PlayableGraph* graph = GetDirectorManager().CreateGraph("other");
    AnimationMixerPlayable* mixer = graph->CreatePlayable<AnimationMixerPlayable>(0);
    mixer->SetInputCount(2);
    AnimatorControllerPlayable* first = graph->CreatePlayable<AnimatorControllerPlayable>(0);
    first->SetAnimatorController(m_Controller);
    AnimatorControllerPlayable* second = graph->CreatePlayable<AnimatorControllerPlayable>(0);
    second->SetAnimatorController(m_Controller);
    AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("other");
    output->SetSourcePlayable(mixer);
    output->SetTarget(&animator);
    Frame(0.25);
    ASSERT_EQ(1u, animator.GetControllerPlayables().size());

    ASSERT_TRUE(graph->Connect(first, -1, mixer, 0));
    ASSERT_TRUE(graph->Connect(second, -1, mixer, 1));
    Frame(0.25);
    ASSERT_EQ(3u, animator.GetControllerPlayables().size());
    EXPECT_EQ(first, animator.GetControllerPlayables()[1]);
    EXPECT_EQ(second, animator.GetControllerPlayables()[2]);

    mixer->DisconnectInput(0);
    Frame(0.25);
    ASSERT_EQ(2u, animator.GetControllerPlayables().size());
    EXPECT_EQ(second, animator.GetControllerPlayables()[1]);

    // Gone before the next frame: the queries and setters meet only the animator's own playable.
    const int32_t speed = Animator::StringToHash("speed");
    graph->DestroyPlayable(second->GetHandle());
    GetDirectorManager().FlushPendingChanges();
    EXPECT_EQ(kParameterDone, animator.SetFloat(speed, 0.5f));
    animator.Play(0, Animator::StringToHash("Idle"), 0.0f, 0.0f, 0.0f);
    float value = 0.0f;
    EXPECT_EQ(kParameterDone, animator.GetFloat(speed, value));
    EXPECT_EQ(0.5f, value);
    Frame(0.25);
    EXPECT_EQ(1u, animator.GetControllerPlayables().size());
    EXPECT_EQ(1, animator.GetMaxLayerCount());
    GetDirectorManager().DestroyGraph(graph->GetHandle());
    GetDirectorManager().FlushPendingChanges();
}

// Past a thousand jobs a batch asks for the animators' playable trees ahead: every pose still
// lands.
TEST_F(AnimatorUpdatePassTests, ABatchOfOverAThousandAnimatorsWritesEveryPose)
{
    Hero();
    std::vector<GameObject*> arms{ m_Arm };
    for (int i = 1; i < 1100; ++i)
    {
        GameObject& hero = MakeObject("Hero");
        arms.push_back(&MakeObject("Arm", &hero));
        Animator& animator = *static_cast<Animator*>(GameObjectUtility::AddComponent(hero, Animator::GetTypeStatic()));
        animator.SetController(m_Controller);
        hero.Activate();
    }
    Frame(0.25);
    Frame(0.25);
    for (size_t i = 0; i < arms.size(); ++i)
        ASSERT_NEAR(0.5f, arms[i]->GetTransformPtr()->GetLocalPosition().x, 1e-4f) << i;
}

TEST_F(AnimatorUpdatePassTests, APhysicsAnimatorIsWrittenInTheFixedStagesOnly)
{
    Hero([](Animator& a) { a.SetUpdateMode(Animator::kUpdateAnimatePhysics); });
    Frame(0.25);
    EXPECT_EQ(0.0f, ArmX());
    FixedStep(0.25);
    EXPECT_GT(ArmX(), 0.0f);
}

TEST_F(AnimatorUpdatePassTests, AnInvisibleAnimatorThatOnlySkipsTransformsStillAdvances)
{
    Animator& animator = Hero([&](Animator& a) {
        a.SetCullingMode(Animator::kCullUpdateTransforms);
        GameObjectUtility::AddComponent(*m_Arm, SpriteRenderer::GetTypeStatic());
    });
    ASSERT_FALSE(animator.IsVisible());
    Frame(0.25);
    EXPECT_EQ(0.0f, ArmX());
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetControllerPlayable()->GetAnimatorStateInfo(0, 0, info));
    EXPECT_NEAR(0.25f, info.normalizedTime, 1e-4f);
}

TEST_F(AnimatorUpdatePassTests, AManualUpdateOfADisabledAnimatorEvaluatesAndWritesIt)
{
    Animator& animator = Hero();
    animator.SetEnabled(false);
    Frame(0.25);
    EXPECT_EQ(0.0f, ArmX());
    animator.Update(0.5f);
    EXPECT_NEAR(0.5f, ArmX(), 1e-4f);
}

// A manual update with a negative step (the widget kit plays animators backwards so) runs the
// state back over the clip.
TEST_F(AnimatorUpdatePassTests, AManualUpdateOfANegativeStepRunsTheStateBackwards)
{
    Animator& animator = Hero();
    animator.SetEnabled(false);
    animator.Update(0.5f);
    EXPECT_NEAR(0.5f, ArmX(), 1e-4f);
    animator.Update(-0.25f);
    EXPECT_NEAR(0.25f, ArmX(), 1e-4f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetControllerPlayable()->GetAnimatorStateInfo(0, 0, info));
    EXPECT_NEAR(0.25f, info.normalizedTime, 1e-4f);
}

TEST_F(AnimatorUpdatePassTests, BuiltinRootMotionMovesTheAnimatorsTransform)
{
    m_RootCurves = true;
    Hero([](Animator& a) {
        a.SetApplyRootMotion(true);
        a.SetAllowConstantClipSamplingOptimization(false);
    });
    Frame(0.25);
    Frame(0.25);
    EXPECT_NEAR(0.5f, m_Hero->GetTransformPtr()->GetPosition().x, 1e-3f);
}

// A receiver of the built-in root motion that destroys the animator, or its whole game object,
// ends that animator's pass: nothing is written after, and the next frames run on.
TEST_F(AnimatorUpdatePassTests, ARootMotionReceiverMayDestroyItsAnimator)
{
    for (const bool wholeObject : { false, true })
    {
        m_RootCurves = true;
        Animator& animator = Hero([](Animator& a) {
            a.SetApplyRootMotion(true);
            a.SetAllowConstantClipSamplingOptimization(false);
        });
        GameObjectUtility::AddComponent(*m_Hero, RootMotionReceiver::GetTypeStatic());
        const int32_t animatorID = animator.GetInstanceID();
        const int32_t heroID = m_Hero->GetInstanceID();
        RootMotionReceiver::s_Received = 0;
        RootMotionReceiver::s_OnMessage = [wholeObject](RootMotionReceiver& receiver) {
            Object* doomed = wholeObject ? static_cast<Object*>(&receiver.GetGameObject()) : receiver.GetGameObject().FindComponentByTypeIndex(Animator::GetTypeStatic());
            GameObjectUtility::DestroyObjectFully(doomed);
        };
        Frame(0.25);
        RootMotionReceiver::s_OnMessage = nullptr;
        EXPECT_EQ(1, RootMotionReceiver::s_Received) << wholeObject;
        EXPECT_EQ(nullptr, Object::IDToPointer(animatorID)) << wholeObject;
        EXPECT_EQ(wholeObject, Object::IDToPointer(heroID) == nullptr);
        Frame(0.25);
        EXPECT_EQ(1, RootMotionReceiver::s_Received) << wholeObject;
    }
}

// --- Parameters -------------------------------------------------------------------------------

TEST_F(AnimatorTests, NamesHashToTheStandardCrc32ReadSigned)
{
    EXPECT_EQ(0, Animator::StringToHash(nullptr));
    EXPECT_EQ(0, Animator::StringToHash(""));
    // The standard check value 0xCBF43926.
    EXPECT_EQ(-873187034, Animator::StringToHash("123456789"));
    for (const char* name : { "speed", "jump", "Base Layer.Idle", "Spr\xc3\xbcng" })
        EXPECT_EQ(int32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)))), Animator::StringToHash(name)) << name;
}

TEST_F(AnimatorTests, ParameterCallsAnswerWithTheControllerPlayablesCodes)
{
    const int32_t speed = Animator::StringToHash("speed");
    float value = 7.0f;
    Animator& none = Hero([](Animator& a) { a.SetController(PPtr<RuntimeAnimatorController>()); });
    EXPECT_EQ(64, none.SetFloat(speed, 1.0f));
    EXPECT_EQ(64, none.GetFloat(speed, value));
    EXPECT_EQ(0.0f, value);
    EXPECT_TRUE(none.GetParameters().empty());

    Animator& animator = Hero();
    EXPECT_EQ(kParameterDone, animator.SetFloat(speed, 0.75f));
    EXPECT_EQ(kParameterDone, animator.GetFloat(speed, value));
    EXPECT_EQ(0.75f, value);
    EXPECT_EQ(kParameterWrongType, animator.SetBool(speed, true));
    EXPECT_EQ(kParameterNotFound, animator.SetInteger(Animator::StringToHash("missing"), 3));
    bool flag = true;
    EXPECT_EQ(kParameterWrongType, animator.GetBool(speed, flag));
    EXPECT_FALSE(flag);
    const dynamic_array<AnimatorControllerParameter> parameters = animator.GetParameters();
    ASSERT_EQ(1u, parameters.size());
    EXPECT_EQ(int32_t(kFloatType), parameters[0].type);
    EXPECT_EQ(0.25f, parameters[0].defaultFloat);
    EXPECT_FALSE(animator.IsInTransition(0));
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, 0, info));
    EXPECT_EQ(Animator::StringToHash("Idle"), info.fullPath);

    // A second graph's controller playable without the parameter: the codes OR to 5.
    ControllerDescription bare = OneState();
    bare.parameters.clear();
    PlayableGraph* graph = GetDirectorManager().CreateGraph("other");
    AnimatorControllerPlayable* other = graph->CreatePlayable<AnimatorControllerPlayable>(0);
    other->SetAnimatorController(&Controller(*m_Clip, bare));
    AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("other");
    output->SetSourcePlayable(other);
    output->SetTarget(&animator);
    ASSERT_EQ(2u, animator.GetControllerPlayables().size());
    EXPECT_EQ(animator.GetControllerPlayable(), animator.GetControllerPlayables()[0]);
    EXPECT_EQ(kParameterDone | kParameterNotFound, animator.SetFloat(speed, 0.5f));
    EXPECT_EQ(kParameterDone, animator.GetFloat(speed, value));
    EXPECT_EQ(0.5f, value);
    GetDirectorManager().DestroyGraph(graph->GetHandle());
    GetDirectorManager().FlushPendingChanges();
    EXPECT_EQ(1u, animator.GetControllerPlayables().size());
}

TEST_F(AnimatorTests, PlayOnAnInactiveGameObjectDoesNothing)
{
    const ControllerDescription two = [] {
        ControllerDescription d = OneState();
        ControllerDescription::State other = d.stateMachines[0].states[0];
        other.name = "Other";
        d.stateMachines[0].states.push_back(other);
        return d;
    }();
    Animator& animator = Hero([&](Animator& a) {
        a.SetKeepAnimatorControllerStateOnDisable(true);
        m_Controller->SetControllerConstant(ControllerConstantBuilder::Build(two, m_Controller->GetRuntimeAllocator()), 4096);
    });
    const int32_t other = Animator::StringToHash("Other");
    m_Hero->Deactivate(GameObject::kNormalDeactivate);
    animator.Play(0, other, 0.0f, 0.0f, 0.0f);
    m_Hero->Activate();
    animator.GetControllerPlayable()->EvaluateStateMachines(0.0f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, 0, info));
    EXPECT_EQ(Animator::StringToHash("Idle"), info.fullPath);
    // Active, the same request is taken.
    animator.Play(0, other, 0.0f, 0.0f, 0.0f);
    animator.GetControllerPlayable()->EvaluateStateMachines(0.0f);
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, 0, info));
    EXPECT_EQ(other, info.fullPath);
}

TEST_F(AnimatorUpdatePassTests, ACulledAnimatorBecomingVisibleIsPosedAtOnce)
{
    Renderer* renderer = nullptr;
    Animator& animator = Hero([&](Animator& a) {
        a.SetCullingMode(Animator::kCullCompletely);
        m_Arm->GetTransformPtr()->SetLocalPosition(Vector3f(2, 0, 0));
        renderer = static_cast<Renderer*>(GameObjectUtility::AddComponent(*m_Arm, SpriteRenderer::GetTypeStatic()));
    });
    Frame(0.25);
    EXPECT_EQ(2.0f, ArmX());
    // Paused while culled, the state is still at its start: the clip puts the arm at 0.
    m_Clock.BeginFrame(0.25);
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_NEAR(0.0f, ArmX(), 1e-5f);
}
// An animator whose controller overrides the arm's slide with a rise plays the rise; a change of
// the base's clip reaches it through the base and the override (it plays no base clip itself),
// and it binds again at its next update.
TEST_F(AnimatorUpdatePassTests, AnOverrideControllerPlaysItsReplacementAndABaseClipChangeRebindsIt)
{
    AnimationClip& rise = *m_Made.Make<AnimationClip>();
    rise.SetName("Rise");
    rise.AddPositionCurve(LinearVector(Vector3f(0, 0, 0), Vector3f(0, 2, 0)), "Arm");
    rise.EnsureMuscleClip();
    AnimatorOverrideController* over = nullptr;
    Animator& animator = Hero([&](Animator& a) {
        over = m_Made.Make<AnimatorOverrideController>();
        over->SetController(PPtr<RuntimeAnimatorController>(m_Controller));
        dynamic_array<AnimationClipOverride> records(kMemTempAlloc);
        AnimationClipOverride& record = records.emplace_back();
        record.m_OriginalClip = PPtr<AnimationClip>(m_Clip);
        record.m_OverrideClip = PPtr<AnimationClip>(&rise);
        over->SetClips(records);
        over->AwakeFromLoad(0);
        a.SetController(PPtr<RuntimeAnimatorController>(over));
    });
    Frame(0.25);
    EXPECT_EQ(0.0f, ArmX());
    EXPECT_NEAR(0.5f, m_Arm->GetTransformPtr()->GetLocalPosition().y, 1e-4f);
    EXPECT_EQ(1u, m_Clip->GetUsers().GetCount()); // only the base uses the slide

    m_Clip->SetName("Glide");
    EXPECT_FALSE(animator.IsInitialized());
    Frame(0.25);
    EXPECT_TRUE(animator.IsInitialized());
    Frame(0.25);
    EXPECT_EQ(0.0f, ArmX());
    EXPECT_NEAR(0.5f, m_Arm->GetTransformPtr()->GetLocalPosition().y, 1e-4f);
}

// A receiver of "OnAnimatorMove" takes the root motion over: the builtin motion leaves the
// transform alone while the pose is still written. One that destroys its animator ends that
// animator's pass (nothing written after), and the other animators and the next frames run on.
TEST_F(AnimatorUpdatePassTests, AnOnAnimatorMoveReceiverTakesOverAndMayDestroyItsAnimator)
{
    Hero();
    Transform* otherArm = m_Arm->GetTransformPtr();
    m_RootCurves = true;
    Animator& animator = Hero([](Animator& a) {
        a.SetApplyRootMotion(true);
        a.SetAllowConstantClipSamplingOptimization(false);
    });
    GameObjectUtility::AddComponent(*m_Hero, MoveReceiver::GetTypeStatic());
    MoveReceiver::s_Received = 0;
    Frame(0.25);
    Frame(0.25);
    EXPECT_EQ(2, MoveReceiver::s_Received);
    EXPECT_EQ(0.0f, m_Hero->GetTransformPtr()->GetPosition().x);
    EXPECT_NEAR(0.5f, ArmX(), 1e-4f);

    const int32_t id = animator.GetInstanceID();
    MoveReceiver::s_OnMessage = [](MoveReceiver& receiver) {
        GameObjectUtility::DestroyObjectFully(receiver.GetGameObject().FindComponentByTypeIndex(Animator::GetTypeStatic()));
    };
    const float armBefore = ArmX();
    Frame(0.25);
    MoveReceiver::s_OnMessage = nullptr;
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(3, MoveReceiver::s_Received);
    EXPECT_EQ(armBefore, ArmX());
    EXPECT_NEAR(0.75f, otherArm->GetLocalPosition().x, 1e-4f);
    Frame(0.25);
    EXPECT_EQ(3, MoveReceiver::s_Received);
    EXPECT_NEAR(1.0f, otherArm->GetLocalPosition().x, 1e-4f);
}

// A humanoid "Root" (its bones from the human test rig) with an animator over its humanoid avatar
// and a controller of three layers, the IK pass on the last only.
class AnimatorIKTests : public AnimatorUpdatePassTests
{
protected:
    void TearDown() override
    {
        IKReceiver::s_Layers.clear();
        IKReceiver::s_OnMessage = nullptr;
        AnimatorUpdatePassTests::TearDown();
    }
    // With a clip of its own, one layer (its IK pass on) playing it; else the three layers over a
    // clip of the head's position.
    Animator& Humanoid(AnimationClip* ownClip = nullptr)
    {
        HumanDescription description;
        auto make = [this](const char* name, Transform* parent, Vector3f position) -> Transform& {
            GameObject& object = MakeObject(name, parent != nullptr ? &parent->GetGameObject() : nullptr);
            object.GetTransformPtr()->SetLocalPosition(position);
            return *object.GetTransformPtr();
        };
        Transform& root = MakeHumanoidHierarchy(make, description, false, false);
        m_Hero = &root.GetGameObject();
        Animator& animator = *static_cast<Animator*>(GameObjectUtility::AddComponent(*m_Hero, Animator::GetTypeStatic()));
        Avatar* avatar = Avatar::CreateFromGameObject(*m_Hero, description, true);
        m_Roots.push_back(avatar->GetInstanceID());
        animator.SetAvatar(avatar);
        ControllerDescription d = OneState();
        if (ownClip != nullptr)
            d.layers[0].ikPass = true;
        else
        {
            d.stateMachines = { d.stateMachines[0], d.stateMachines[0], d.stateMachines[0] };
            d.layers = { ControllerDescription::Layer{}, ControllerDescription::Layer{}, ControllerDescription::Layer{} };
            for (uint32_t l = 0; l < 3; ++l)
                d.layers[l].stateMachine = l;
            d.layers[2].ikPass = true;
        }
        m_Clip = ownClip != nullptr ? ownClip : &PositionClip("bone Head");
        m_Controller = &Controller(*m_Clip, d);
        animator.SetController(m_Controller);
        GameObjectUtility::AddComponent(*m_Hero, IKReceiver::GetTypeStatic());
        m_Hero->Activate();
        return animator;
    }
};

TEST_F(AnimatorIKTests, EachLayerOfTheIKPassIsToldOnceAFrameAndTheBaseLayerWhenTheAvatarAsks)
{
    Animator& animator = Humanoid();
    ASSERT_TRUE(AvatarIsHuman(*animator.GetAvatarDataSet().constant));
    Frame(0.25);
    Frame(0.25);
    EXPECT_EQ((std::vector<int32_t>{ 2, 2 }), IKReceiver::s_Layers);
    // The bones take the retargeted human pose: without muscle curves the body's centre stands
    // at the root, so the hips (one up in the scene) come down to it.
    Transform* hips = animator.GetAvatarDataSet().transforms->nodeTransforms[1];
    ASSERT_NE(nullptr, hips);
    EXPECT_LT(std::fabs(hips->GetLocalPosition().y), 0.2f);

    IKReceiver::s_Layers.clear();
    animator.GetAvatarDataSet().input->m_IKFlag = 1;
    Frame(0.25);
    EXPECT_EQ((std::vector<int32_t>{ 0, 2 }), IKReceiver::s_Layers);
}

// A receiver that destroys the animator, or its whole game object, ends that animator's pass; the
// next frames run on without it.
// A single-layer humanoid controller evaluates its clip straight into the animator's poses; the
// IK preparation starts from the second (the body's) pose, so the clip must fill it too, or the
// body falls back to the neutral pose at the root whatever the clip says.
TEST_F(AnimatorIKTests, ASingleLayerHumanoidClipPlacesTheBodyWhereItsCurvesSay)
{
    AnimationClip& clip = *m_Made.Make<AnimationClip>();
    clip.SetName("Stand");
    // The body's centre of mass one human scale up (its T-pose height), unturned; the clip is
    // a human one by its spine muscle.
    const struct
    {
        const char* name;
        float value;
    } curves[] = { { "RootT.x", 0 }, { "RootT.y", 1 }, { "RootT.z", 0 }, { "RootQ.x", 0 }, { "RootQ.y", 0 }, { "RootQ.z", 0 }, { "RootQ.w", 1 },
                   { "Spine Front-Back", 0 } };
    for (const auto& c : curves)
    {
        AnimationCurve curve;
        curve.AddKey(Keyframe(0.0f, c.value));
        curve.AddKey(Keyframe(1.0f, c.value));
        clip.AddFloatCurve(curve, "", Animator::GetTypeStatic(), c.name, 0);
    }
    clip.EnsureMuscleClip();
    ASSERT_TRUE(clip.IsHumanMotion());
    Animator& animator = Humanoid(&clip);
    ASSERT_TRUE(AvatarIsHuman(*animator.GetAvatarDataSet().constant));
    Transform* hips = animator.GetAvatarDataSet().transforms->nodeTransforms[1];
    ASSERT_NE(nullptr, hips);
    const float restHeight = orvane::HumanRig::BonePosition(orvane::kHips).y;
    Frame(0.25);
    Frame(0.25);
    // The rig's centre of mass lies a little below its hips.
    EXPECT_GT(hips->GetPosition().y, 0.8f * restHeight);
    EXPECT_EQ((std::vector<int32_t>{ 0, 0 }), IKReceiver::s_Layers);
}

TEST_F(AnimatorIKTests, AnIKReceiverMayDestroyItsAnimatorOrItsGameObject)
{
    for (const bool wholeObject : { false, true })
    {
        SCOPED_TRACE(wholeObject ? "game object" : "animator");
        Animator& animator = Humanoid();
        animator.GetAvatarDataSet().input->m_IKFlag = 1;
        const int32_t id = animator.GetInstanceID();
        IKReceiver::s_Layers.clear();
        IKReceiver::s_OnMessage = [wholeObject](IKReceiver& receiver) {
            GameObject& gameObject = receiver.GetGameObject();
            if (wholeObject)
                GameObjectUtility::DestroyObjectFully(&gameObject);
            else
                GameObjectUtility::DestroyObjectFully(gameObject.FindComponentByTypeIndex(Animator::GetTypeStatic()));
        };
        Frame(0.25);
        IKReceiver::s_OnMessage = nullptr;
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        // Told of layer 0, destroyed there: layer 2 never comes.
        EXPECT_EQ((std::vector<int32_t>{ 0 }), IKReceiver::s_Layers);
        Frame(0.25);
        EXPECT_EQ((std::vector<int32_t>{ 0 }), IKReceiver::s_Layers);
    }
}

// One animator destroyed by its own "OnAnimatorIK" leaves the others of the pass to run on: they
// are told of their layer that frame and every next one, and are posed and written.
TEST_F(AnimatorIKTests, TheOtherAnimatorsRunOnWhenOneIsDestroyedInItsIKMessage)
{
    Animator& doomed = Humanoid();
    const int32_t doomedID = doomed.GetInstanceID();
    const int32_t doomedObject = m_Hero->GetInstanceID();
    Animator& other = Humanoid();
    const int32_t otherObject = m_Hero->GetInstanceID();
    Transform* hips = other.GetAvatarDataSet().transforms->nodeTransforms[1];
    ASSERT_NE(nullptr, hips);
    ASSERT_GT(hips->GetLocalPosition().y, 0.5f);
    std::vector<int32_t> told;
    IKReceiver::s_OnMessage = [&](IKReceiver& receiver) {
        GameObject& gameObject = receiver.GetGameObject();
        told.push_back(gameObject.GetInstanceID());
        if (gameObject.GetInstanceID() == doomedObject)
            GameObjectUtility::DestroyObjectFully(gameObject.FindComponentByTypeIndex(Animator::GetTypeStatic()));
    };
    Frame(0.25);
    EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
    std::sort(told.begin(), told.end());
    EXPECT_EQ((std::vector<int32_t>{ std::min(doomedObject, otherObject), std::max(doomedObject, otherObject) }), told);
    EXPECT_LT(std::fabs(hips->GetLocalPosition().y), 0.2f);
    told.clear();
    hips->SetLocalPosition(Vector3f(0, 1, 0));
    Frame(0.25);
    EXPECT_EQ((std::vector<int32_t>{ otherObject }), told);
    EXPECT_LT(std::fabs(hips->GetLocalPosition().y), 0.2f);
    AnimatorStateInfo info;
    ASSERT_TRUE(other.GetControllerPlayable()->GetAnimatorStateInfo(2, 0, info));
    EXPECT_NEAR(0.5f, info.normalizedTime, 1e-4f);
}

// 512 animators, each playing one of eight clips, eight under each of 64 roots (so eight write
// one hierarchy, written by hierarchy after every evaluation) or one under each of 512 (each pose
// written by the worker that evaluated it): every written value is the same whether one worker
// runs the passes or all do.
TEST_F(AnimatorUpdatePassTests, FiveHundredTwelveAnimatorsOverSixtyFourHierarchiesOrTheirOwnWriteAlikeOnOneWorkerAndOnAll)
{
    std::vector<AnimatorController*> controllers;
    for (int j = 0; j < 8; ++j)
    {
        AnimationClip& clip = *m_Made.Make<AnimationClip>();
        clip.AddPositionCurve(LinearVector(Vector3f(float(j), 0, 0), Vector3f(0.5f * float(j), float(j + 1), 0.25f)), "Arm");
        clip.EnsureMuscleClip();
        controllers.push_back(&Controller(clip));
    }
    for (const int rigs : { 64, 512 })
    {
        SCOPED_TRACE(rigs);
        const int movers = 512 / rigs;
        auto run = [&]() {
            std::vector<int32_t> roots;
            std::vector<Transform*> arms;
            for (int i = 0; i < rigs; ++i)
            {
                GameObject& rig = MakeObject("Rig");
                for (int j = 0; j < movers; ++j)
                {
                    GameObject& mover = MakeObject("Mover", &rig);
                    arms.push_back(MakeObject("Arm", &mover).GetTransformPtr());
                    auto& animator = *static_cast<Animator*>(GameObjectUtility::AddComponent(mover, Animator::GetTypeStatic()));
                    animator.SetController(controllers[size_t((i * movers + j) % 8)]);
                }
                rig.Activate();
                roots.push_back(rig.GetInstanceID());
            }
            std::vector<Vector3f> written;
            for (double dt : { 0.1, 0.15, 0.2 })
            {
                Frame(dt);
                for (Transform* arm : arms)
                    written.push_back(arm->GetLocalPosition());
            }
            for (int32_t id : roots)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
            GetDirectorManager().FlushPendingChanges();
            return written;
        };
        const std::vector<Vector3f> all = OnAllWorkersAsOnOne(run);
        // The last frame shows each clip at 0.45 s; the last arm plays the eighth clip.
        EXPECT_NEAR(0.45f * 8.0f, all[all.size() - 1].y, 1e-4f);
        EXPECT_NEAR(0.45f * 1.0f, all[all.size() - 8].y, 1e-4f);
    }
}

// A bound transform moved under another animator's root: the animator it left binds again
// without it, the one it joined binds it, and the next frame writes it from its new hierarchy.
TEST_F(AnimatorUpdatePassTests, ABoundTransformMovedUnderAnotherRootIsWrittenByTheAnimatorItJoined)
{
    Animator& left = Hero();
    Transform& arm = *m_Arm->GetTransformPtr();
    GameObject& right = MakeObject("Right");
    AnimationClip& lift = *m_Made.Make<AnimationClip>();
    lift.AddPositionCurve(LinearVector(Vector3f(0, 0, 0), Vector3f(0, 4, 0)), "Arm");
    lift.EnsureMuscleClip();
    auto& lifter = *static_cast<Animator*>(GameObjectUtility::AddComponent(right, Animator::GetTypeStatic()));
    lifter.SetController(&Controller(lift));
    right.Activate();
    auto binds = [&arm](const Animator& animator) {
        const AnimatorBindingConstant* constant = animator.GetBindingConstant();
        for (uint32_t i = 0; constant != nullptr && i < constant->transformBindingCount; ++i)
            if (constant->transformBindings[i].targetObject == &arm)
                return true;
        return false;
    };
    Frame(0.25);
    EXPECT_TRUE(binds(left));
    EXPECT_FALSE(binds(lifter));
    EXPECT_NEAR(0.25f, arm.GetLocalPosition().x, 1e-4f);

    ASSERT_TRUE(arm.SetParent(right.GetTransformPtr(), Transform::kLocalPositionStays));
    // Both animators let their bindings go at once: nothing stale is left for a pass to write.
    EXPECT_FALSE(left.IsInitialized());
    EXPECT_FALSE(lifter.IsInitialized());
    arm.SetLocalPosition(Vector3f(0, 0, 0));
    Frame(0.25);
    EXPECT_FALSE(binds(left));
    EXPECT_TRUE(binds(lifter));
    EXPECT_EQ(0.0f, arm.GetLocalPosition().x);
    EXPECT_NEAR(2.0f, arm.GetLocalPosition().y, 1e-3f);
    EXPECT_EQ(right.GetTransformPtr()->GetTransformAccess().hierarchy, arm.GetTransformAccess().hierarchy);
    // The animator it left goes on with what it still has: its own transform stays where it was.
    EXPECT_TRUE(left.IsInitialized());
    EXPECT_EQ(0.0f, m_Hero->GetTransformPtr()->GetLocalPosition().x);
}

// A disabled animator whose hierarchy changes lets its bindings go but keeps its controller
// playable: enabled again, it binds anew and its state goes on from where it was.
TEST_F(AnimatorUpdatePassTests, ADisabledAnimatorWhoseHierarchyChangesKeepsItsState)
{
    Animator& animator = Hero();
    Frame(0.25);
    EXPECT_NEAR(0.25f, ArmX(), 1e-4f);
    animator.SetEnabled(false);
    const AnimatorControllerPlayable* playable = animator.GetControllerPlayable();
    ASSERT_NE(nullptr, playable);
    MakeObject("Hand", m_Arm);
    EXPECT_FALSE(animator.IsInitialized());
    EXPECT_EQ(playable, animator.GetControllerPlayable());
    animator.SetEnabled(true);
    Frame(0.25);
    EXPECT_NEAR(0.5f, ArmX(), 1e-4f);
}

// 64 hierarchies of eight animators each, whose arms all move to the next hierarchy after the
// first frame, each under an animator playing another clip: every later frame writes each arm with
// its new animator's clip, alike on one worker and on all.
TEST_F(AnimatorUpdatePassTests, ArmsMovedAcrossHierarchiesAreWrittenByTheirNewAnimatorsAlikeOnOneWorkerAndOnAll)
{
    std::vector<AnimatorController*> controllers;
    for (int j = 0; j < 8; ++j)
    {
        AnimationClip& clip = *m_Made.Make<AnimationClip>();
        clip.AddPositionCurve(LinearVector(Vector3f(float(j), 0, 0), Vector3f(0.5f * float(j), float(j + 1), 0.25f)), "Arm");
        clip.EnsureMuscleClip();
        controllers.push_back(&Controller(clip));
    }
    constexpr int kRigs = 64;
    auto run = [&]() {
        std::vector<int32_t> roots;
        std::vector<Transform*> movers;
        std::vector<Transform*> arms;
        for (int i = 0; i < kRigs; ++i)
        {
            GameObject& rig = MakeObject("Rig");
            for (int j = 0; j < 8; ++j)
            {
                GameObject& mover = MakeObject("Mover", &rig);
                movers.push_back(mover.GetTransformPtr());
                arms.push_back(MakeObject("Arm", &mover).GetTransformPtr());
                auto& animator = *static_cast<Animator*>(GameObjectUtility::AddComponent(mover, Animator::GetTypeStatic()));
                animator.SetController(controllers[size_t(j)]);
            }
            rig.Activate();
            roots.push_back(rig.GetInstanceID());
        }
        Frame(0.1);
        // Arm (i, j) goes under mover (i + 1, j + 1): into the next hierarchy, to another clip.
        for (int i = 0; i < kRigs; ++i)
            for (int j = 0; j < 8; ++j)
                EXPECT_TRUE(arms[size_t(i * 8 + j)]->SetParent(movers[size_t((i + 1) % kRigs * 8 + (j + 1) % 8)], Transform::kLocalPositionStays));
        std::vector<Vector3f> written;
        for (double dt : { 0.15, 0.2 })
        {
            Frame(dt);
            for (Transform* arm : arms)
                written.push_back(arm->GetLocalPosition());
        }
        for (int i = 0; i < kRigs; ++i)
            for (int j = 0; j < 8; ++j)
            {
                // At 0.45 s the new clip j + 1 lifts its arm to 0.45 (j + 2).
                Transform& arm = *arms[size_t(i * 8 + j)];
                EXPECT_EQ(movers[size_t((i + 1) % kRigs * 8 + (j + 1) % 8)]->GetTransformAccess().hierarchy, arm.GetHierarchy());
                EXPECT_NEAR(0.45f * float((j + 1) % 8 + 1), arm.GetLocalPosition().y, 1e-4f) << i << " " << j;
            }
        for (int32_t id : roots)
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
        GetDirectorManager().FlushPendingChanges();
        return written;
    };
    OnAllWorkersAsOnOne(run);
}

// The workers store the poses; the change dispatch, which is shared, hears of every hierarchy
// they wrote once they are done.
TEST_F(AnimatorUpdatePassTests, PosesWrittenOnTheWorkersReachTheTransformChangeDispatch)
{
    AnimationClip& clip = *m_Made.Make<AnimationClip>();
    clip.AddPositionCurve(LinearVector(Vector3f(0, 0, 0), Vector3f(1, 2, 0)), "Arm");
    clip.EnsureMuscleClip();
    AnimatorController& controller = Controller(clip);
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    int32_t bit = dispatch.RegisterSystem("AnimatorWrites", TransformChangeDispatch::kChangeTranslation);
    ASSERT_GE(bit, 0);
    std::vector<int32_t> roots;
    std::vector<TransformHierarchy*> hierarchies;
    for (int i = 0; i < 16; ++i)
    {
        GameObject& mover = MakeObject("Mover");
        Transform& arm = *MakeObject("Arm", &mover).GetTransformPtr();
        static_cast<Animator*>(GameObjectUtility::AddComponent(mover, Animator::GetTypeStatic()))->SetController(&controller);
        mover.Activate();
        roots.push_back(mover.GetInstanceID());
        const TransformAccess access = arm.GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, bit, true);
        hierarchies.push_back(access.hierarchy);
    }
    ASSERT_GT(GetJobQueueThreadCount(), 1);
    TransformChangeDispatch::AccessArray pairs;
    dispatch.GatherChanged(bit, pairs);
    Frame(0.25);
    std::vector<TransformHierarchy*> queued;
    for (TransformHierarchy* h : dispatch.GetChangedHierarchies())
        if (std::find(hierarchies.begin(), hierarchies.end(), h) != hierarchies.end())
            queued.push_back(h);
    std::sort(hierarchies.begin(), hierarchies.end());
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(hierarchies, queued);
    EXPECT_EQ(16u, dispatch.GatherChanged(bit, pairs));
    dispatch.UnregisterSystem(&bit);
    for (int32_t id : roots)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
}

// --- Skin matrices --------------------------------------------------------------------------------

class AnimatorSkinMatrixTests : public AnimatorUpdatePassTests
{
protected:
    // An animator without a hierarchy over an avatar of Hero (at hero) and Arm (at arm).
    Animator& Flattened(const Vector3f& hero, const Vector3f& arm)
    {
        return Hero([&](Animator& a) {
            m_Hero->GetTransformPtr()->SetPosition(hero);
            m_Arm->GetTransformPtr()->SetLocalPosition(arm);
            Avatar* avatar = Avatar::CreateFromGameObject(*m_Hero, HumanDescription(), false);
            m_Roots.push_back(avatar->GetInstanceID());
            a.SetAvatar(avatar);
            a.SetHasTransformHierarchy(false);
        });
    }
    // Bones: the arm's node, then the root's; the root bone the root. The output at offset bytes
    // into the buffer.
    std::vector<Matrix4x4f> Skin(Animator& animator, int32_t raw, size_t offset = 0, SharedMeshData* mesh = nullptr, bool release = false)
    {
        auto* record = static_cast<AnimatorSkinMatricesRecord*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(AnimatorSkinMatricesRecord), 16));
        std::memset(static_cast<void*>(record), 0, sizeof(*record));
        record->animator = &animator;
        record->boneIndices = m_Bones;
        record->rootBoneIndex = 0;
        record->boneCount = 2;
        record->sharedMeshData = mesh;
        record->raw = raw;
        const TransformAccess access = animator.GetGameObject().GetTransformPtr()->GetTransformAccess();
        record->transform.hierarchy = access.hierarchy;
        record->transform.index = access.index;
        record->releaseSharedMeshData = release;
        record->output = reinterpret_cast<Matrix4x4f*>(m_Buffer + offset);
        std::memset(m_Buffer, 0xCD, sizeof(m_Buffer));
        CalculateAnimatorSkinMatrices(record);
        std::vector<Matrix4x4f> out(2);
        std::memcpy(static_cast<void*>(out.data()), m_Buffer + offset, 2 * sizeof(Matrix4x4f));
        return out;
    }
    static Vector3f Translation(const Matrix4x4f& m) { return Vector3f(m.m_Data[12], m.m_Data[13], m.m_Data[14]); }
    static void ExpectNear(const Vector3f& expected, const Vector3f& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f);
        EXPECT_NEAR(expected.y, actual.y, 1e-4f);
        EXPECT_NEAR(expected.z, actual.z, 1e-4f);
    }

    const int32_t m_Bones[2] = { 1, 0 };
    alignas(16) unsigned char m_Buffer[2 * sizeof(Matrix4x4f) + 16];
};

TEST_F(AnimatorSkinMatrixTests, AFlattenedAnimatorWritesItsExposedTransformsFromTheSkeletonPose)
{
    Flattened(Vector3f(3, 0, 0), Vector3f(0, 0, 0));
    Frame(0.25);
    EXPECT_NEAR(0.25f, ArmX(), 1e-4f);
    Frame(0.25);
    EXPECT_NEAR(0.5f, ArmX(), 1e-4f);
}

TEST_F(AnimatorSkinMatrixTests, TheWrittenPoseGivesTheGlobalMatricesRawOrRelativeToTheRootBone)
{
    Animator& animator = Flattened(Vector3f(3, 0, 0), Vector3f(0, 0, 0));
    Frame(0.25);
    std::vector<Matrix4x4f> raw = Skin(animator, 1);
    ExpectNear(Vector3f(3.25f, 0, 0), Translation(raw[0]));
    ExpectNear(Vector3f(3, 0, 0), Translation(raw[1]));
    std::vector<Matrix4x4f> relative = Skin(animator, 0);
    ExpectNear(Vector3f(0.25f, 0, 0), Translation(relative[0]));
    ExpectNear(Vector3f(0, 0, 0), Translation(relative[1]));
    for (const Matrix4x4f& m : relative)
    {
        EXPECT_NEAR(1.0f, m.m_Data[0], 1e-5f);
        EXPECT_NEAR(1.0f, m.m_Data[5], 1e-5f);
        EXPECT_NEAR(1.0f, m.m_Data[10], 1e-5f);
        EXPECT_EQ(0.0f, m.m_Data[3]);
        EXPECT_EQ(1.0f, m.m_Data[15]);
    }

    // 8 bytes off alignment: one error, the same matrices.
    m_ExpectedErrors = { "Skin matrices must be 16-byte aligned" };
    std::vector<Matrix4x4f> shifted = Skin(animator, 0, 8);
    EXPECT_EQ(0, std::memcmp(shifted.data(), relative.data(), sizeof(Matrix4x4f) * 2));
}

TEST_F(AnimatorSkinMatrixTests, APoseNotWrittenIsTheDefaultPoseAtTheCurrentTransform)
{
    Animator& animator = Flattened(Vector3f(3, 0, 0), Vector3f(2, 0, 0));
    ASSERT_TRUE(animator.Prepare());
    ASSERT_FALSE(animator.GetAvatarDataSet().memory->m_PoseWritten);
    m_Hero->GetTransformPtr()->SetPosition(Vector3f(5, 1, 0));
    ExpectNear(Vector3f(7, 1, 0), Translation(Skin(animator, 1)[0]));
    ExpectNear(Vector3f(2, 0, 0), Translation(Skin(animator, 0)[0]));
}

TEST_F(AnimatorSkinMatrixTests, BindPosesApplyAndTheReleaseFlagDropsOneReference)
{
    Animator& animator = Flattened(Vector3f(3, 0, 0), Vector3f(0, 0, 0));
    Frame(0.25);
    SharedMeshData* mesh = TRELM_NEW(SharedMeshData, kMemDefault)(kMemDefault);
    Matrix4x4f up;
    up.SetTranslate(Vector3f(0, 1, 0));
    mesh->bindPoses.push_back(up);
    mesh->bindPoses.push_back(up);
    mesh->AddRef();
    std::vector<Matrix4x4f> bound = Skin(animator, 0, 0, mesh, true);
    ExpectNear(Vector3f(0.25f, 1, 0), Translation(bound[0]));
    EXPECT_EQ(1, mesh->GetRefCount());
    // Kept without the flag; raw matrices take no bind pose.
    ExpectNear(Vector3f(3.25f, 0, 0), Translation(Skin(animator, 1, 0, mesh, false)[0]));
    EXPECT_EQ(1, mesh->GetRefCount());
    SharedObject::Release(mesh);
}

TEST_F(AnimatorSkinMatrixTests, WithoutAPoseEveryMatrixIsTheIdentityAndOneErrorSaysSo)
{
    GameObject& unbound = MakeObject("Unbound");
    auto& animator = *static_cast<Animator*>(GameObjectUtility::AddComponent(unbound, Animator::GetTypeStatic()));
    m_ExpectedErrors = { "no animated pose. thread failure." };
    for (const Matrix4x4f& m : Skin(animator, 0))
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, m.m_Data[i]) << i;
}
} // namespace
