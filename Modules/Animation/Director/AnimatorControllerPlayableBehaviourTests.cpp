// The controller playable's behaviours over a controller asset: its own copy of each behaviour
// whose class is not shared between animators (hide flags 61), the shared ones as they are, the
// copies destroyed with the playable, a copy's Awake that destroys the controller; and an
// animator's frame telling the behaviours of its playing state, one of which destroys it.

#include "Modules/Animation/Director/AnimatorControllerPlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimationEvent.h"
#include "Modules/Animation/AnimationEventTestTypes.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/HumanoidHierarchyTestSupport.h"
#include "Modules/Animation/StateMachineBehaviourTestTypes.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BehaviourPlayerTest;

namespace
{
orvane::ControllerDescription OneState()
{
    orvane::ControllerDescription d;
    orvane::ControllerDescription::State idle;
    idle.name = "Idle";
    orvane::ControllerDescription::BlendNode leaf;
    leaf.clipIndex = 0;
    idle.blendTrees = { { { leaf } } };
    idle.blendTreePerLayer = { 0 };
    orvane::ControllerDescription::StateMachine machine;
    machine.name = "Base";
    machine.states = { idle };
    d.stateMachines = { machine };
    d.layers = { orvane::ControllerDescription::Layer{} };
    return d;
}

class AnimatorControllerPlayableBehaviourTests : public MonoTest::Fixture
{
protected:
    void SetUp() override
    {
        MonoTest::Fixture::SetUp();
        Record::s_Calls.clear();
        Record::s_OnCall = nullptr;
        GetDirectorManager().FlushPendingChanges();
        m_Graph = GetDirectorManager().CreateGraph("behaviours");
    }
    void TearDown() override
    {
        Record::s_OnCall = nullptr;
        {
            // The graph has no output: its destruction warns so.
            TestLogCapture log;
            GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
            GetDirectorManager().FlushPendingChanges();
        }
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        MonoTest::Fixture::TearDown();
    }
    template<class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    MonoBehaviour* Behaviour(ScriptingClassPtr klass, int32_t tag)
    {
        // Through a script asset, as stored behaviours are: a copy keeps its script.
        MonoScript* script = CreateMonoScriptForClass(klass);
        m_Made.push_back(script->GetInstanceID());
        MonoBehaviour* behaviour = Make<MonoBehaviour>();
        behaviour->GetManagedReference().SetScript(*behaviour, script->GetInstanceID(), nullptr);
        static_cast<StateMachineBehaviourScript*>(behaviour->GetLiveInstance())->m_Tag = tag;
        return behaviour;
    }
    // One state over one clip (in each layer of description), with the behaviours on that
    // state: behaviour i on layer layers[i] (0 when not given), in runs of one layer.
    AnimatorController* Controller(std::vector<MonoBehaviour*> behaviours, const orvane::ControllerDescription& description = OneState(),
                                   std::vector<int32_t> layers = {})
    {
        AnimatorController* controller = Make<AnimatorController>();
        controller->SetName("Hero");
        // A clip of one second moving the root, built from its curve.
        AnimationClip* clip = Make<AnimationClip>();
        AnimationCurveVec3 curve;
        curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 0, 0)));
        clip->AddPositionCurve(curve, "");
        clip->EnsureMuscleClip();
        dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
        clips.emplace_back(clip);
        controller->SetAnimationClips(clips);
        controller->SetControllerConstant(orvane::ControllerConstantBuilder::Build(description, controller->GetRuntimeAllocator()), 4096);
        dynamic_array<PPtr<MonoBehaviour>> list(kMemTempAlloc);
        StateMachineBehaviourDescription ranges;
        // Keyed as the state info the player is handed names the state.
        const uint32_t idle = orvane::ControllerConstantBuilder::NameHash("Idle");
        for (MonoBehaviour* behaviour : behaviours)
        {
            const int32_t layer = list.size() < layers.size() ? layers[list.size()] : 0;
            if (ranges.ranges.empty() || ranges.ranges.back().layer != layer)
                ranges.ranges.push_back(StateMachineBehaviourRange{ idle, layer, uint32_t(list.size()), 0 });
            ++ranges.ranges.back().count;
            ranges.indices.push_back(uint32_t(list.size()));
            list.emplace_back(behaviour);
        }
        if (ranges.ranges.empty())
            ranges.ranges.push_back(StateMachineBehaviourRange{ idle, 0, 0, 0 });
        controller->SetBehaviours(list, ranges);
        return controller;
    }
    int32_t TagOf(const PPtr<MonoBehaviour>& reference)
    {
        return static_cast<StateMachineBehaviourScript*>(reference.Get()->GetLiveInstance())->m_Tag;
    }

    PlayableGraph* m_Graph = nullptr;
    std::vector<int32_t> m_Made;
};

TEST_F(AnimatorControllerPlayableBehaviourTests, EachBehaviourIsCopiedUnlessItsClassIsSharedAndTheCopiesGoWithThePlayable)
{
    MonoBehaviour* own = Behaviour(ShortHandlers::StaticClass(), 1);
    MonoBehaviour* shared = Behaviour(SharedHandlers::StaticClass(), 2);
    AnimatorControllerPlayable* playable = m_Graph->CreatePlayable<AnimatorControllerPlayable>(0);
    playable->SetAnimatorController(Controller({ own, shared }));
    ASSERT_TRUE(playable->IsValid());
    // Behaviours take script calls: the graph stays on the main thread.
    EXPECT_FALSE(playable->HasFlag(Playable::kFlagThreadSafe));
    const dynamic_array<PPtr<MonoBehaviour>> behaviours = playable->GetBehaviours();
    ASSERT_EQ(2u, behaviours.size());
    MonoBehaviour* copy = behaviours[0].Get();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(own, copy);
    EXPECT_EQ(61u, copy->GetHideFlags());
    EXPECT_EQ(1, TagOf(behaviours[0]));
    EXPECT_EQ(shared, behaviours[1].Get());
    EXPECT_TRUE(playable->InstantiateBehaviours()); // already made: kept
    EXPECT_EQ(copy, playable->GetBehaviours()[0].Get());
    m_Graph->DestroyPlayable(playable->GetHandle());
    GetDirectorManager().FlushPendingChanges();
    EXPECT_EQ(nullptr, behaviours[0].Get());
    EXPECT_EQ(shared, PPtr<MonoBehaviour>(shared->GetInstanceID()).Get());
    EXPECT_EQ(own, PPtr<MonoBehaviour>(own->GetInstanceID()).Get());
}

TEST_F(AnimatorControllerPlayableBehaviourTests, ACopysAwakeThatDestroysTheControllerLeavesNoBehavioursAndNamesTheClass)
{
    AnimatorController* controller = Controller({ Behaviour(AwakeHandlers::StaticClass(), 1), Behaviour(ShortHandlers::StaticClass(), 2) });
    const int32_t controllerID = controller->GetInstanceID();
    Record::s_OnCall = [&](int32_t tag) {
        if (tag == 1)
            if (Object* object = Object::IDToPointer(controllerID))
                GameObjectUtility::DestroyObjectFully(object);
    };
    AnimatorControllerPlayable* playable = m_Graph->CreatePlayable<AnimatorControllerPlayable>(0);
    TestLogCapture log;
    playable->SetAnimatorController(controller);
    EXPECT_EQ(std::vector<std::string>{ "1 Awake" }, Record::s_Calls);
    EXPECT_EQ(nullptr, Object::IDToPointer(controllerID));
    EXPECT_FALSE(playable->IsValid());
    EXPECT_FALSE(playable->HasBehaviours());
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_EQ("An animator Reset was caused during AwakeHandlers::Awake. This will lead to undefined behaviour", log.Errors()[0]);
}

TEST_F(AnimatorControllerPlayableBehaviourTests, ACopysAwakeThatDestroysThePlayableEndsTheBinding)
{
    AnimatorController* controller = Controller({ Behaviour(AwakeHandlers::StaticClass(), 1), Behaviour(AwakeHandlers::StaticClass(), 2) });
    AnimatorControllerPlayable* playable = m_Graph->CreatePlayable<AnimatorControllerPlayable>(0);
    const PlayableHandle handle = playable->GetHandle();
    Record::s_OnCall = [&](int32_t) { m_Graph->DestroyPlayable(handle); };
    playable->SetAnimatorController(controller);
    // The second behaviour is never copied.
    EXPECT_EQ(std::vector<std::string>{ "1 Awake" }, Record::s_Calls);
    EXPECT_EQ(nullptr, handle.Resolve());
    GetDirectorManager().FlushPendingChanges();
    EXPECT_NE(nullptr, controller->GetAsset(true));
}

class AnimatorBehaviourFrameTests : public AnimatorControllerPlayableBehaviourTests
{
protected:
    void SetUp() override
    {
        AnimatorControllerPlayableBehaviourTests::SetUp();
        SetTimeSource(&m_Clock);
    }
    void TearDown() override
    {
        AnimatorControllerPlayableBehaviourTests::TearDown();
        SetTimeSource(nullptr);
    }
    // "Hero" with an animator over controller, activated.
    Animator* Hero(AnimatorController* controller)
    {
        GameObject* hero = Make<GameObject>();
        hero->SetName("Hero");
        GameObjectUtility::AddComponent(*hero, Transform::GetTypeStatic());
        auto* animator = static_cast<Animator*>(GameObjectUtility::AddComponent(*hero, Animator::GetTypeStatic()));
        animator->SetController(controller);
        hero->Activate();
        return animator;
    }
    void Frame()
    {
        m_Clock.BeginFrame(0.1);
        GetDirectorManager().SampleGameTime();
        for (int32_t row = 2; row <= 6; ++row)
            GetDirectorManager().ExecuteStage(row);
        GetDirectorManager().FlushPendingChanges();
    }

    ManualClock m_Clock;
};

TEST_F(AnimatorBehaviourFrameTests, EachFrameTheBehavioursOfThePlayingStateHearWhatTheStateLives)
{
    Animator* animator = Hero(Controller({ Behaviour(LongHandlers::StaticClass(), 1) }));
    ASSERT_TRUE(animator->IsValid());
    // The first frame enters the default state, the next updates it.
    Frame();
    ASSERT_EQ(1u, Record::s_Calls.size());
    EXPECT_EQ(0u, Record::s_Calls[0].rfind("1 OnStateEnter", 0)) << Record::s_Calls[0];
    Frame();
    ASSERT_EQ(2u, Record::s_Calls.size());
    EXPECT_EQ("1 OnStateUpdate", Record::s_Calls[1]);
}

TEST_F(AnimatorBehaviourFrameTests, ABehaviourThatDestroysItsAnimatorEndsItsFrame)
{
    Animator* animator = Hero(Controller({ Behaviour(LongHandlers::StaticClass(), 1), Behaviour(LongHandlers::StaticClass(), 2) }));
    const int32_t hero = animator->GetGameObject().GetInstanceID();
    Record::s_OnCall = [&](int32_t tag) {
        if (Object* object = Object::IDToPointer(hero); object != nullptr && tag == 1)
            GameObjectUtility::DestroyObjectFully(object);
    };
    Frame();
    EXPECT_EQ(nullptr, Object::IDToPointer(hero));
    // The second behaviour was not told: its animator went before.
    ASSERT_EQ(1u, Record::s_Calls.size());
    EXPECT_EQ(0u, Record::s_Calls[0].rfind("1 OnStateEnter", 0)) << Record::s_Calls[0];

    Frame();
}

// A manual update binds a disabled animator afresh, making its controller playable again; the
// behaviour copy's Awake may destroy the animator or its game object, which ends the update.
TEST_F(AnimatorBehaviourFrameTests, ABehaviourCopiedWhileAManualUpdateBindsMayDestroyTheAnimator)
{
    for (const bool wholeObject : { false, true })
    {
        SCOPED_TRACE(wholeObject ? "game object" : "animator");
        Record::s_Calls.clear();
        Animator* animator = Hero(Controller({ Behaviour(AwakeHandlers::StaticClass(), 1) }));
        const int32_t id = animator->GetInstanceID();
        GameObject& hero = animator->GetGameObject();
        animator->SetEnabled(false);
        // The bindings go, and with them, the animator being disabled, its controller playable.
        animator->OnAvatarModified();
        ASSERT_EQ(nullptr, animator->GetControllerPlayable());
        Record::s_OnCall = [&](int32_t) {
            Object* doomed = wholeObject ? static_cast<Object*>(&hero) : hero.FindComponentByTypeIndex(Animator::GetTypeStatic());
            Record::s_OnCall = nullptr;
            GameObjectUtility::DestroyObjectFully(doomed);
        };
        {
            TestLogCapture log;
            animator->Update(0.1f);
        }
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        EXPECT_EQ((std::vector<std::string>{ "1 Awake", "1 Awake" }), Record::s_Calls);
        Frame();
    }
}

// A humanoid over a controller of three layers, the IK pass on the last: each frame the behaviour
// of layer 2's state hears the IK message once, with its layer; the one of layer 0, whose layer
// asks for no IK, never does.
TEST_F(AnimatorBehaviourFrameTests, TheBehavioursOfTheIKLayerHearTheIKMessageOnceAFrame)
{
    orvane::ControllerDescription d = OneState();
    d.stateMachines = { d.stateMachines[0], d.stateMachines[0], d.stateMachines[0] };
    d.layers = { orvane::ControllerDescription::Layer{}, orvane::ControllerDescription::Layer{}, orvane::ControllerDescription::Layer{} };
    for (uint32_t l = 0; l < 3; ++l)
        d.layers[l].stateMachine = l;
    d.layers[2].ikPass = true;
    // Behaviour 1 on layer 0's state, behaviour 3 on layer 2's.
    AnimatorController* controller = Controller({ Behaviour(LongHandlers::StaticClass(), 1), Behaviour(LongHandlers::StaticClass(), 3) }, d, { 0, 2 });

    HumanDescription human;
    auto make = [this](const char* name, Transform* parent, Vector3f position) -> Transform& {
        GameObject* object = Make<GameObject>();
        object->SetName(name);
        GameObjectUtility::AddComponent(*object, Transform::GetTypeStatic());
        if (parent != nullptr)
            object->GetTransformPtr()->SetParent(parent);
        object->GetTransformPtr()->SetLocalPosition(position);
        return *object->GetTransformPtr();
    };
    GameObject& root = MakeHumanoidHierarchy(make, human, false, false).GetGameObject();
    auto* animator = static_cast<Animator*>(GameObjectUtility::AddComponent(root, Animator::GetTypeStatic()));
    Avatar* avatar = Avatar::CreateFromGameObject(root, human, true);
    m_Made.push_back(avatar->GetInstanceID());
    animator->SetAvatar(avatar);
    animator->SetController(controller);
    root.Activate();
    ASSERT_TRUE(animator->IsValid());

    // The IK messages heard so far, each checked to be behaviour 3's of layer 2.
    auto ikCalls = [] {
        int heard = 0;
        for (const std::string& call : Record::s_Calls)
            if (call.find("OnStateIK") != std::string::npos)
            {
                ++heard;
                EXPECT_EQ(0u, call.rfind("3 OnStateIK ", 0)) << call;
                EXPECT_EQ(call.size() - 8, call.rfind(" layer 2")) << call;
            }
        return heard;
    };
    Frame();
    EXPECT_EQ(1, ikCalls());
    Frame();
    EXPECT_EQ(2, ikCalls());
    // Both behaviours lived their states' frames.
    EXPECT_NE(Record::s_Calls.end(), std::find(Record::s_Calls.begin(), Record::s_Calls.end(), "1 OnStateUpdate"));
    EXPECT_NE(Record::s_Calls.end(), std::find(Record::s_Calls.begin(), Record::s_Calls.end(), "3 OnStateUpdate"));
}

// Events may not destroy objects at once (the engine refuses it, with its error), but a receiver
// may deactivate its animator's game object, which drops the animator's bindings: the later event
// the same step crossed is not delivered, and the next frames run on.
TEST_F(AnimatorBehaviourFrameTests, AnEventWhoseReceiverUnbindsItsAnimatorEndsItsEvents)
{
    // A behaviour keeps the graph on the main thread (this program starts no job system).
    AnimatorController* controller = Controller({ Behaviour(LongHandlers::StaticClass(), 1) });
    AnimationClip* clip = controller->GetAnimationClips()[0];
    for (const float time : { 0.02f, 0.05f })
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = "Step";
        clip->AddEvent(event);
    }
    Animator* animator = Hero(controller);
    auto& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(animator->GetGameObject(), MonoBehaviour::GetTypeStatic()));
    {
        TestLogCapture log;
        behaviour.m_Ref.SetScriptClass(behaviour, AnimationEventTest::Receiver::StaticClass(), nullptr);
    }
    static_cast<AnimationEventTest::Receiver*>(behaviour.GetLiveInstance())->m_Tag = 1;
    GameObject* hero = &animator->GetGameObject();
    AnimationEventTest::Receiver::s_Calls.clear();
    AnimationEventTest::Receiver::s_OnStep = [hero] { hero->Deactivate(0); };
    Frame();
    AnimationEventTest::Receiver::s_OnStep = nullptr;
    EXPECT_FALSE(hero->IsActive());
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_EQ((std::vector<std::string>{ "1 Step" }), AnimationEventTest::Receiver::s_Calls);
    Frame();
    EXPECT_EQ(1u, AnimationEventTest::Receiver::s_Calls.size());
}
} // namespace
