// The controller playable over controller assets the builder lays out: binding a controller that
// is not valid, the sub-graph's shape with a synchronized layer, a frame's trigger reset and layer
// weights, a switch to a controller that is not valid, the sub-graph going with the playable; the
// parameter accessors, state and transition queries and play requests.

#include "Modules/Animation/Director/AnimatorControllerPlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/Director/AnimationPlayableTestFixture.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/StateMachineRecords.h"
#include "TestSupport/ObjectModel/MadeObjects.h"

#include <cmath>

namespace
{
using namespace orvane;
using Description = ControllerDescription;
// Short against the 0.25 transition of TwoMachines, so after one evaluation with this step the
// transition is still running and can be examined.
constexpr float kControllerFrame = 1.0f / 30.0f;

// A state playing clip 0 with the given transitions.
Description::State ClipState(const char* name, std::vector<Description::Transition> transitions = {})
{
    Description::State state;
    state.name = name;
    Description::BlendNode leaf;
    leaf.clipIndex = 0;
    // A list of trees, each a list of nodes: here one tree with a single leaf.
    state.blendTrees = { { { leaf } } };
    // One entry per layer that may play the state, each an index into blendTrees. Both layers of
    // machine "A" thus play tree 0.
    state.blendTreePerLayer = { 0, 0 };
    state.loop = true;
    state.transitions = std::move(transitions);
    return state;
}

// Machine "A" ("Idle" -> "Move" on trigger "go", a blend of both clips in "Move") played by
// layers 0 and 2 (synchronized), machine "B" by layer 1.
Description TwoMachines()
{
    Description d;
    // The order is part of the tests: parameters are later read by position, with "go" at 0,
    // "speed" at 2, "flag" at 3 and "count" at 4. "flag" and "count" have defaults other than
    // zero, so a default that is not copied shows up.
    d.parameters = { { "go", kTriggerType }, { "other", kTriggerType }, { "speed", kFloatType, 0.5f }, { "flag", kBoolType, 0, 0, true }, { "count", kIntType, 0, 3 } };
    Description::Transition go;
    // An index into the states of the same machine: 1 is "Move" in the list given to a.states
    // below.
    go.destination = 1;
    go.conditions = { { kConditionIf, "go" } };
    go.duration = 0.25f;
    Description::State move = ClipState("Move");
    Description::BlendNode blend;
    blend.parameter = "speed";
    // Indices into the tree's own node list, where the blend itself is node 0 and the two leaves
    // are 1 and 2. With thresholds 0 and 1, the default speed of 0.5 lies halfway between the
    // clips.
    blend.children = { 1, 2 };
    blend.thresholds = { 0, 1 };
    Description::BlendNode first, second;
    first.clipIndex = 0;
    second.clipIndex = 1;
    move.blendTrees = { { { blend, first, second } } };
    Description::StateMachine a;
    a.name = "A";
    // Counts the layer that owns the machine as well as the one that follows it: layers 0 and 2.
    a.synchronizedLayerCount = 2;
    a.states = { ClipState("Idle", { go }), move };
    Description::StateMachine b;
    b.name = "B";
    b.states = { ClipState("Still") };
    d.stateMachines = { a, b };
    Description::Layer synced;
    // Gives the layer slot 1 of its machine. Its machine index is left at the default, which is
    // "A".
    synced.synchronizedIndex = 1;
    Description::Layer other;
    other.stateMachine = 1;
    // Differs from full weight, so the tests can tell a layer's own weight from a constant 1.
    other.defaultWeight = 0.5f;
    d.layers = { Description::Layer{}, other, synced };
    return d;
}

// Builds controllers from descriptions and binds playables to them. The controllers and clips
// belong to m_Made, the playables to the base fixture's graph.
class AnimatorControllerPlayableTests : public AnimationPlayableFixture
{
protected:
    // The base fixture is torn down first, while the controllers and clips its playables refer to
    // still exist.
    void TearDown() override
    {
        AnimationPlayableFixture::TearDown();
        m_Made.DestroyAll();
    }
    template<class T>
    T* MakeObject()
    {
        return m_Made.Make<T>();
    }
    // Two clips of 1 s; the controller laid out from d over them (none: no runtime data).
    AnimatorController* MakeController(const Description* d)
    {
        AnimatorController* controller = MakeObject<AnimatorController>();
        controller->SetName("Hero");
        dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
        for (int i = 0; i < 2; ++i)
        {
            AnimationClip* clip = MakeObject<AnimationClip>();
            // Each clip lasts 1 s, so a normalized time and a time in seconds have the same value
            // in these tests.
            clip->CreateMuscleClip(64)->m_StopTime = 1.0f;
            clips.emplace_back(clip);
        }
        controller->SetAnimationClips(clips);
        dynamic_array<AnimatorControllerName> names(kMemTempAlloc);
        // Just "speed" gets a text. The other parameters stay unnamed, which the parameter list
        // test relies on.
        AnimatorControllerName& speed = names.emplace_back();
        speed.m_ID = ControllerConstantBuilder::NameHash("speed");
        speed.m_Text = "speed";
        controller->SetNames(names);
        // With no description the controller has clips and names but no constant, and that is what
        // makes it not valid. The constant is built in the controller's own runtime allocator.
        if (d != nullptr)
            controller->SetControllerConstant(ControllerConstantBuilder::Build(*d, controller->GetRuntimeAllocator()), 4096);
        return controller;
    }
    AnimatorControllerPlayable* Bound(const Description& d)
    {
        AnimatorControllerPlayable* playable = Make<AnimatorControllerPlayable>();
        playable->SetAnimatorController(MakeController(&d));
        return playable;
    }
    // Reaches into the playable's memory without SetBool, so a test can set up or read a trigger
    // independently of the accessors it checks. The name must exist, since the index is not
    // tested, and the reference is good only while the playable keeps this memory.
    static bool& Bool(AnimatorControllerPlayable& playable, const char* name)
    {
        const ControllerConstant& constant = *playable.GetMemory().constant;
        const int32_t index = FindValueIndex(constant.m_Values.Get(), ControllerConstantBuilder::NameHash(name));
        // Two steps: the hash finds the parameter's record, and the record's m_Index finds the
        // slot among the bools.
        return playable.GetMemory().memory->m_Values->m_BoolValues[constant.m_Values->m_ValueArray[index].m_Index];
    }

    MadeObjects m_Made;
};
} // namespace

TEST_F(AnimatorControllerPlayableTests, AControllerWithoutRuntimeDataWarnsOnceAndBuildsNothing)
{
    AnimatorControllerPlayable* playable = Make<AnimatorControllerPlayable>();
    AnimatorController* controller = MakeController(nullptr);
    // Capturing starts after the controller is made, so the log holds just what the binding says.
    TestLogCapture log;
    playable->SetAnimatorController(controller);
    // The second bind of the same controller must add no message, hence the count of 1 below.
    playable->SetAnimatorController(controller);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("The Animator Controller (Hero) you have used is not valid. Animations will not play", log.Messages()[0]);
    EXPECT_EQ(controller->GetInstanceID(), log.InstanceIDs()[0]);
    EXPECT_FALSE(playable->IsValid());
    EXPECT_EQ(0, playable->GetLayerCount());
    EXPECT_EQ(0, playable->GetInputCount());
    EXPECT_EQ(nullptr, playable->GetRoot());
    // The asset stays recorded although nothing could be built from it.
    EXPECT_EQ(controller, playable->GetAsset());
    // Evaluating without memory must do nothing rather than read through null, and the playable
    // still reports that it needs allocation.
    playable->EvaluateStateMachines(kControllerFrame);
    EXPECT_TRUE(playable->NeedsAllocation());
}

TEST_F(AnimatorControllerPlayableTests, TheSubGraphHasAMixerPerLayerAtItsSlotOverTwoTreesAndAPose)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    ASSERT_TRUE(playable->IsValid());
    EXPECT_EQ(3, playable->GetLayerCount());
    EXPECT_TRUE(playable->HasFlag(Playable::kFlagThreadSafe));
    AnimationLayerMixerPlayable* root = playable->GetRoot();
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(1, playable->GetInputCount());
    EXPECT_EQ(root, playable->GetInput(0).source);
    ASSERT_EQ(3, root->GetInputCount());
    // Layer order at the root; machine A's entry holds layers 0 and 2 at slots 0 and 1.
    EXPECT_EQ(playable->GetStateMachineMixer(0, 0), root->GetInput(0).source);
    EXPECT_EQ(playable->GetStateMachineMixer(1, 0), root->GetInput(1).source);
    EXPECT_EQ(playable->GetStateMachineMixer(0, 1), root->GetInput(2).source);
    // Machine "B" has a single layer and so no slot 1, and there is no machine 2: both questions
    // are answered with null.
    EXPECT_EQ(nullptr, playable->GetStateMachineMixer(1, 1));
    EXPECT_EQ(nullptr, playable->GetStateMachineMixer(2, 0));
    EXPECT_EQ(1.0f, root->GetInputWeight(0));
    EXPECT_FLOAT_EQ(0.5f, root->GetInputWeight(1));
    // "Move" in machine "A" blends two clips, while "B" plays one. Layers 0 and 2 share "A", hence
    // 2, 1, 2.
    const int32_t budgets[] = { 2, 1, 2 }; // the largest tree each machine plays
    for (int32_t layer = 0; layer < 3; ++layer)
    {
        SCOPED_TRACE(layer);
        auto* mixer = dynamic_cast<AnimationStateMachineMixerPlayable*>(root->GetInput(layer).source);
        ASSERT_NE(nullptr, mixer);
        EXPECT_EQ(2, mixer->GetMode());
        // Two blend trees, for the current and the next state, and a pose in the last input. Only
        // the first weighs anything while no transition runs.
        ASSERT_EQ(3, mixer->GetInputCount());
        EXPECT_EQ(1.0f, mixer->GetInputWeight(0));
        EXPECT_EQ(0.0f, mixer->GetInputWeight(1));
        EXPECT_EQ(0.0f, mixer->GetInputWeight(2));
        EXPECT_NE(nullptr, dynamic_cast<AnimationPosePlayable*>(mixer->GetInput(2).source));
        EXPECT_FALSE(mixer->HasInputsChanged());
        for (int32_t port = 0; port < 2; ++port)
        {
            auto* tree = dynamic_cast<AnimationBlendTreePlayable*>(mixer->GetInput(port).source);
            ASSERT_NE(nullptr, tree);
            // Each tree has room for the machine's largest state plus a pose at the end. For layer
            // 0 that is 2 + 1 = 3 inputs with the pose at 2; for layer 1 it is 1 + 1 = 2 with the
            // pose at 1.
            ASSERT_EQ(budgets[layer] + 1, tree->GetInputCount());
            EXPECT_NE(nullptr, dynamic_cast<AnimationPosePlayable*>(tree->GetInput(budgets[layer]).source));
            EXPECT_EQ(0.0f, tree->GetInputWeight(budgets[layer]));
        }
        // The default state plays: its clip input weighs 1.
        auto* current = static_cast<AnimationBlendTreePlayable*>(mixer->GetInput(0).source);
        EXPECT_EQ(1.0f, current->GetInputWeight(0));
    }
}

TEST_F(AnimatorControllerPlayableTests, AFrameResetsTheTriggersTransitionsConsumedAndWeighsTheLayers)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    ASSERT_TRUE(playable->IsValid());
    Bool(*playable, "go") = true;
    // No transition has a condition on "other", so it must survive the frame that consumes "go".
    Bool(*playable, "other") = true;
    ControllerMemory& memory = *playable->GetMemory().memory;
    // Layer 0 is given a weight that must have no effect: the root still shows 1 for it below,
    // while layer 1 takes its 0.75.
    memory.m_LayerWeights[0] = 0.25f;
    memory.m_LayerWeights[1] = 0.75f;
    playable->EvaluateStateMachines(kControllerFrame);
    EXPECT_FALSE(Bool(*playable, "go"));
    EXPECT_TRUE(Bool(*playable, "other"));
    EXPECT_TRUE(memory.m_StateMachineMemory[0]->m_InTransition);
    // The next state is "Move", the destination index 1 of the transition that "go" opened.
    EXPECT_EQ(1u, memory.m_StateMachineMemory[0]->m_NextStateIndex);
    AnimationLayerMixerPlayable* root = playable->GetRoot();
    EXPECT_EQ(1.0f, root->GetInputWeight(0));
    EXPECT_EQ(1.0f, root->GetLayerWeight(0));
    EXPECT_FLOAT_EQ(0.75f, root->GetInputWeight(1));
    EXPECT_FLOAT_EQ(0.75f, root->GetLayerWeight(1));
}

TEST_F(AnimatorControllerPlayableTests, PrepareFrameMarksTheFirstFrameThatAdvancesAndMarkUpdatedTheNext)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    ControllerMemory& memory = *playable->GetMemory().memory;
    // The 0.0 is the frame's delta time: this first frame does not advance.
    TraversalContext context{ nullptr, playable, nullptr, 0, 0.0, 1.0f, false };
    playable->PrepareFrame(context);
    EXPECT_EQ(0u, memory.m_Updated);
    // With m_Updated still at 0 the call changes nothing. It moves the mark on only after a frame
    // has advanced, from 1 to 2 at the end of this test.
    playable->MarkUpdated();
    EXPECT_EQ(0u, memory.m_Updated);
    context.deltaTime = kControllerFrame;
    playable->PrepareFrame(context);
    EXPECT_EQ(1u, memory.m_Updated);
    playable->MarkUpdated();
    EXPECT_EQ(2u, memory.m_Updated);
}

TEST_F(AnimatorControllerPlayableTests, SwitchingToAControllerThatIsNotValidDropsTheOldBlocksAndSubGraph)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    ASSERT_TRUE(playable->IsValid());
    {
        // The capture is limited to this block, so the count covers the failing switch alone.
        TestLogCapture log;
        playable->SetAnimatorController(MakeController(nullptr));
        EXPECT_EQ(1u, log.Count());
    }
    EXPECT_FALSE(playable->IsValid());
    EXPECT_EQ(nullptr, playable->GetRoot());
    EXPECT_EQ(0, playable->GetLayerCount());
    // The old memory is gone, so evaluating and preparing a frame must both cope with having none,
    // even with a delta time above zero.
    playable->EvaluateStateMachines(kControllerFrame);
    TraversalContext context{ nullptr, playable, nullptr, 0, kControllerFrame, 1.0f, false };
    playable->PrepareFrame(context);
    // Unbinding goes further than a failed bind: the asset is forgotten as well.
    playable->SetAnimatorController(nullptr);
    EXPECT_EQ(nullptr, playable->GetAsset());
    EXPECT_FALSE(playable->HasFlag(Playable::kFlagThreadSafe));
}

TEST_F(AnimatorControllerPlayableTests, DestroyingThePlayableTakesItsSubGraphAndClipsAreGathered)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    playable->GatherAnimationClips(clips);
    // Clip 0 is used by "Idle", "Move" and "Still", yet the two clips of the controller give two
    // entries.
    EXPECT_EQ(2u, clips.size());
    dynamic_array<AnimatorControllerPlayable*> controllers(kMemTempAlloc);
    playable->GatherControllerPlayables(controllers);
    ASSERT_EQ(1u, controllers.size());
    EXPECT_EQ(playable, controllers[0]);
    // The handle is taken before the playable is destroyed. Afterwards it can be asked whether the
    // root still exists, which the raw pointer could not answer.
    const PlayableHandle root = playable->GetRoot()->GetHandle();
    m_Graph->DestroyPlayable(playable->GetHandle());
    // Pending changes are flushed before the check, so the result does not depend on when the
    // graph carries out the destruction.
    GetDirectorManager().FlushPendingChanges();
    EXPECT_EQ(nullptr, root.Resolve());
}

TEST_F(AnimatorControllerPlayableTests, ParameterAccessorsAnswerByTypeAndTriggersActAsBools)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    auto id = [](const char* name) { return ControllerConstantBuilder::NameHash(name); };
    // The starting values differ from every result expected below, so an accessor that leaves its
    // output unwritten is noticed.
    float f = 7;
    int32_t i = 7;
    bool b = true;
    EXPECT_EQ(kParameterDone, playable->GetFloat(id("speed"), f));
    EXPECT_EQ(0.5f, f);
    // A float read as an integer fails, and the 7 in i must be replaced by 0.
    EXPECT_EQ(kParameterWrongType, playable->GetInteger(id("speed"), i));
    EXPECT_EQ(0, i);
    EXPECT_EQ(kParameterNotFound, playable->GetBool(id("missing"), b));
    EXPECT_FALSE(b);
    EXPECT_EQ(kParameterDone, playable->GetInteger(id("count"), i));
    EXPECT_EQ(3, i);
    EXPECT_EQ(kParameterWrongType, playable->SetFloat(id("count"), 1.0f));
    // A negative number shows that the integer is stored with its sign; the read that follows
    // confirms it went into the memory.
    EXPECT_EQ(kParameterDone, playable->SetInteger(id("count"), -4));
    EXPECT_EQ(kParameterDone, playable->GetInteger(id("count"), i));
    EXPECT_EQ(-4, i);
    // A trigger reads and writes as a bool, and a bool takes the trigger calls.
    EXPECT_EQ(kParameterDone, playable->ResetTrigger(id("flag")));
    // "flag" starts as true, so reading false here proves that ResetTrigger wrote to a plain bool.
    EXPECT_EQ(kParameterDone, playable->GetBool(id("flag"), b));
    EXPECT_FALSE(b);
    EXPECT_EQ(kParameterDone, playable->SetTrigger(id("flag")));
    EXPECT_EQ(kParameterDone, playable->GetBool(id("flag"), b));
    EXPECT_TRUE(b);
    EXPECT_EQ(kParameterDone, playable->SetBool(id("go"), true));
    EXPECT_TRUE(Bool(*playable, "go"));
    // The trigger calls accept bools and triggers only; a float is still refused.
    EXPECT_EQ(kParameterWrongType, playable->SetTrigger(id("speed")));
}

TEST_F(AnimatorControllerPlayableTests, ParametersListNamesTypesAndDefaultsInTheConstantsOrder)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    const dynamic_array<AnimatorControllerParameter> parameters = playable->GetParameters();
    ASSERT_EQ(5u, parameters.size());
    // The controller here names only "speed".
    EXPECT_EQ("speed", parameters[2].name);
    // The controller has no text for this ID, so the entry keeps an empty name but is still listed
    // in its place.
    EXPECT_EQ("", parameters[0].name);
    EXPECT_EQ(int32_t(kTriggerType), parameters[0].type);
    // A trigger has no default of its own to report.
    EXPECT_FALSE(parameters[0].defaultBool);
    EXPECT_EQ(int32_t(kFloatType), parameters[2].type);
    EXPECT_EQ(0.5f, parameters[2].defaultFloat);
    EXPECT_EQ(int32_t(kBoolType), parameters[3].type);
    EXPECT_TRUE(parameters[3].defaultBool);
    EXPECT_EQ(int32_t(kIntType), parameters[4].type);
    EXPECT_EQ(3, parameters[4].defaultInt);
}

TEST_F(AnimatorControllerPlayableTests, APlayableThatIsNotValidAnswersEightZeroAndFalseSilently)
{
    // Nothing is ever bound to this playable, so it has neither a constant nor a memory.
    AnimatorControllerPlayable* playable = Make<AnimatorControllerPlayable>();
    float f = 7;
    int32_t i = 7;
    bool b = true;
    // Covers all the calls below. The count of 0 at the end shows that a playable that is not
    // valid answers without warnings, also for layer 0.
    TestLogCapture log;
    EXPECT_EQ(kParameterControllerInvalid, playable->GetFloat(1, f));
    EXPECT_EQ(kParameterControllerInvalid, playable->GetInteger(1, i));
    EXPECT_EQ(kParameterControllerInvalid, playable->GetBool(1, b));
    EXPECT_EQ(0.0f, f);
    EXPECT_EQ(0, i);
    EXPECT_FALSE(b);
    EXPECT_EQ(kParameterControllerInvalid, playable->SetFloat(1, 1.0f));
    EXPECT_EQ(kParameterControllerInvalid, playable->SetInteger(1, 1));
    EXPECT_EQ(kParameterControllerInvalid, playable->SetBool(1, true));
    EXPECT_EQ(kParameterControllerInvalid, playable->SetTrigger(1));
    EXPECT_EQ(kParameterControllerInvalid, playable->ResetTrigger(1));
    EXPECT_TRUE(playable->GetParameters().empty());
    AnimatorStateInfo state;
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(playable->ValidateLayerIndex(0));
    EXPECT_FALSE(playable->IsInTransition(0));
    EXPECT_FALSE(playable->GetAnimatorStateInfo(0, 0, state));
    EXPECT_FALSE(playable->GetAnimatorTransitionInfo(0, transition));
    // Play stops at the validity test, before the layer is looked at.
    EXPECT_FALSE(playable->Play(0, 0, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(AnimatorControllerPlayableTests, StateAndTransitionInfoComeFromTheLayersMachine)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    AnimatorStateInfo state;
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, 0, state));
    // The name field carries the hash of the full path "A.Idle", while fullPath below carries that
    // of the plain "Idle". Code that compares these fields has to use the matching string.
    EXPECT_EQ(int32_t(ControllerConstantBuilder::NameHash("A.Idle")), state.name);
    EXPECT_EQ(int32_t(ControllerConstantBuilder::NameHash("Idle")), state.fullPath);
    EXPECT_EQ(1, state.loop);
    EXPECT_EQ(1.0f, state.speed);
    EXPECT_FALSE(playable->GetAnimatorStateInfo(0, 1, state)) << "no next state outside a transition";
    // Slots run from 0 to 3, so 4 is the first one refused.
    EXPECT_FALSE(playable->GetAnimatorStateInfo(0, 4, state));
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(playable->GetAnimatorTransitionInfo(0, transition));
    {
        TestLogCapture log;
        // The controller has layers 0 to 2, so 3 is the first index out of range. The warning is
        // tied to the controller's instance ID, not the playable's.
        EXPECT_FALSE(playable->ValidateLayerIndex(3));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Invalid Layer Index '3'", log.Messages()[0]);
        EXPECT_EQ(playable->GetAnimatorController()->GetInstanceID(), log.InstanceIDs()[0]);
    }

    // Opens the transition from "Idle" to "Move"; one frame is too short to finish it, so slot 1
    // and the transition info now have answers.
    Bool(*playable, "go") = true;
    playable->EvaluateStateMachines(kControllerFrame);
    EXPECT_TRUE(playable->IsInTransition(0));
    EXPECT_TRUE(playable->IsInTransition(2)) << "the synchronized layer shares its machine";
    // Layer 1 plays machine "B", which has no transition to take.
    EXPECT_FALSE(playable->IsInTransition(1));
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, 1, state));
    EXPECT_EQ(int32_t(ControllerConstantBuilder::NameHash("Move")), state.fullPath);
    ASSERT_TRUE(playable->GetAnimatorTransitionInfo(0, transition));
    EXPECT_EQ(int32_t(ControllerConstantBuilder::NameHash("A.Idle -> Move")), transition.fullPathHash);
    EXPECT_EQ(int32_t(ControllerConstantBuilder::NameHash("Idle -> Move")), transition.nameHash);
    // The duration set in TwoMachines arrives unchanged.
    EXPECT_EQ(0.25f, transition.duration);
    EXPECT_EQ(0, transition.anyState);
    // Only the lowest bit is checked, so other bits may be set without failing the test.
    EXPECT_EQ(1, transition.transitionType & 1);
}

TEST_F(AnimatorControllerPlayableTests, PlayFindsTheOwningLayerAndWarnsWhenItCannot)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    {
        TestLogCapture log;
        // No state has this hash, so the search leaves the layer at -1. That gives two warnings in
        // order, first from the search and then from the layer check.
        EXPECT_FALSE(playable->Play(-1, 12345, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ((std::vector<std::string>{ "Animator.GotoState: State could not be found", "Invalid Layer Index '-1'" }), log.Messages());
    }
    {
        TestLogCapture log;
        // "Move" does exist in the machine layer 2 plays. The call is refused because the layer is
        // synchronized, not because the state is missing.
        EXPECT_FALSE(playable->Play(2, ControllerConstantBuilder::NameHash("Move"), 0.0f, 0.0f, 0.0f));
        EXPECT_EQ((std::vector<std::string>{ "Calling Animator.GotoState on Synchronize layer" }), log.Messages());
    }
    // "Still" is only machine B's: layer 1.
    EXPECT_TRUE(playable->Play(-1, ControllerConstantBuilder::NameHash("Still"), 0.5f, 0.0f, 0.0f));
    // The pending mark on layer 1 shows which layer the search settled on.
    EXPECT_TRUE(playable->GetStateMachineMemory(1).m_PendingStartTime);
    // The search finds "Move" on layer 0, ahead of the synchronized layer 2. With a transition
    // duration of 0, one evaluation is enough to make it the current state, index 1.
    EXPECT_TRUE(playable->GotoState(-1, ControllerConstantBuilder::NameHash("Move"), true, 0.25f, 0.0f, 0.0f));
    playable->EvaluateStateMachines(kControllerFrame);
    EXPECT_EQ(1u, playable->GetStateMachineMemory(0).m_CurrentStateIndex);
}

TEST_F(AnimatorControllerPlayableTests, PlayWithoutATimeKeepsThePlayingStateUnlessItIsInATransition)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    const uint32_t idle = ControllerConstantBuilder::NameHash("Idle");
    // "Idle" is already playing and no time is given, so the call succeeds without filing a
    // request. The next two checks confirm that neither the mark nor the request was touched.
    EXPECT_TRUE(playable->Play(0, idle, -INFINITY, 0.0f, 0.0f));
    EXPECT_FALSE(playable->GetStateMachineMemory(0).m_PendingStartTime);
    EXPECT_EQ(0, playable->GetMemory().input->m_Requests[0].m_StateID);

    Bool(*playable, "go") = true;
    playable->EvaluateStateMachines(kControllerFrame);
    ASSERT_TRUE(playable->IsInTransition(0));
    // A leftover value is planted, so the 0 read at the end must have been written by Play and was
    // not there before.
    playable->GetMemory().input->m_Requests[0].m_NormalizedTime = 0.75f;
    // The same call as at the start, now during a transition: the current state no longer counts
    // as playing on, and a request for it is filed.
    EXPECT_TRUE(playable->Play(0, idle, -INFINITY, 0.0f, 0.0f));
    EXPECT_TRUE(playable->GetStateMachineMemory(0).m_PendingStartTime);
    EXPECT_EQ(int32_t(idle), playable->GetMemory().input->m_Requests[0].m_StateID);
    EXPECT_EQ(0.0f, playable->GetMemory().input->m_Requests[0].m_NormalizedTime);
}

TEST_F(AnimatorControllerPlayableTests, AControllerDestroyedAfterBindingLeavesThePlayableNotValid)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    ASSERT_TRUE(playable->IsValid());
    // Destroys the controller behind the playable's back, without unbinding it first.
    Object::DestroyObject(playable->GetAnimatorController());
    // Validity depends on the controller still existing, not only on the blocks the playable
    // holds.
    EXPECT_FALSE(playable->IsValid());
    float f = 7;
    EXPECT_EQ(kParameterControllerInvalid, playable->GetFloat(ControllerConstantBuilder::NameHash("speed"), f));
    EXPECT_EQ(0, playable->GetLayerCount());
    // Evaluation and frame preparation must also stop at the validity test, with a delta time that
    // would otherwise advance the machines.
    playable->EvaluateStateMachines(kControllerFrame);
    TraversalContext context{ nullptr, playable, nullptr, 0, kControllerFrame, 1.0f, false };
    playable->PrepareFrame(context);
}

TEST_F(AnimatorControllerPlayableTests, ThePlayingStatesTakeTheControllersClipsAgainAndGiveTheirEventsByWeight)
{
    const Description d = TwoMachines();
    AnimatorControllerPlayable* playable = Bound(d);
    auto* controller = static_cast<AnimatorController*>(playable->GetAnimatorController());
    // Goes from a machine and slot to its mixer, then to the current state's tree and the clip in
    // input 0. The casts are unchecked: they hold because the states looked at here have a single
    // leaf.
    auto currentClip = [&](uint32_t machine, uint32_t slot) {
        auto* tree = static_cast<AnimationBlendTreePlayable*>(playable->GetStateMachineMixer(machine, slot)->GetStatePlayable(true));
        return static_cast<AnimationClipPlayable*>(tree->GetInput(0).source)->GetClip();
    };
    AnimationClip* first = controller->GetAnimationClips()[0].Get();
    EXPECT_EQ(first, currentClip(0, 0));

    AnimationClip* replacement = MakeObject<AnimationClip>();
    replacement->CreateMuscleClip(64)->m_StopTime = 1.0f;
    AnimationEvent step;
    // Lies inside the first frame, which runs from 0 to about 0.033 s, so one evaluation passes
    // it.
    step.time = 0.01f;
    step.functionName = "Step";
    replacement->AddEvent(step);
    dynamic_array<PPtr<AnimationClip>> clips = controller->GetAnimationClips();
    // Only clip 0 is replaced. "Idle" and "Still" both play it, so all three layers must change.
    clips[0] = replacement;
    controller->SetAnimationClips(clips);
    // The playable keeps its sub-graph and memory and takes the clips again from the controller it
    // is already bound to.
    playable->RebindClips();
    // The pairs are machine and slot, covering layers 0, 1 and 2 in that order.
    for (auto [machine, slot] : { std::pair<uint32_t, uint32_t>{ 0, 0 }, { 1, 0 }, { 0, 1 } })
        EXPECT_EQ(replacement, currentClip(machine, slot));

    playable->EvaluateStateMachines(kControllerFrame);
    dynamic_array<ClipEventWindow> events(kMemTempAlloc);
    // The 0.5 scales every layer's weight: 1 x 0.5 = 0.5 for layers 0 and 2, and 0.5 x 0.5 = 0.25
    // for layer 1.
    playable->CollectAnimationEvents(events, 0.5f);
    // Layers in order: weights 1, 0.5 and 1, each with its current state's one clip.
    ASSERT_EQ(3u, events.size());
    EXPECT_FLOAT_EQ(0.5f, events[0].clipInfo.weight);
    EXPECT_FLOAT_EQ(0.25f, events[1].clipInfo.weight);
    EXPECT_FLOAT_EQ(0.5f, events[2].clipInfo.weight);
    EXPECT_EQ(replacement, events[0].clip);

    playable->SetCaptureNeeded(true);
    // Called with an empty context and a null argument: the request must be cleared even when
    // there is nothing to capture into.
    playable->CaptureOutput(AnimationPlayableBindingContext{}, nullptr);
    EXPECT_FALSE(playable->IsCaptureNeeded());
}
