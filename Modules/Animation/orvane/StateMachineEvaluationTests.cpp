// State machines of controllers the builder lays out, evaluated frame by frame (1/30 s) over the
// playables the controller playable gives them: per motion set a state machine mixer of the
// current and next states' tree playables and a pose. Every leaf plays a clip of 1 s.

#include "Modules/Animation/orvane/StateMachineEvaluation.h"

#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationPlayableTestFixture.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/orvane/BlendTree.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"

namespace
{
using namespace orvane;
using Description = ControllerDescription;
// Has no exact float value, so thirty steps do not add up to exactly 1. Checks on accumulated
// times use a tolerance or sum the same steps themselves.
constexpr float kFrame = 1.0f / 30.0f;

// Serves bools and triggers alike. A transition that fires marks its trigger as consumed and
// Frame() then clears it, while a bool goes on holding until the test resets it.
Description::Condition If(const char* parameter)
{
    return { kConditionIf, parameter, 0 };
}

// The duration stays at the description's default of 0, so a transition made here ends in the
// frame it fires unless the test sets a duration. The destination is a state index or
// kSelectorStateEncoding plus a selector index. Without conditions or an exit time, such a
// transition out of a state never fires.
Description::Transition To(uint32_t destination, std::vector<Description::Condition> conditions = {})
{
    Description::Transition transition;
    transition.destination = destination;
    transition.conditions = std::move(conditions);
    return transition;
}

// A state playing one leaf of clip 0 whose node duration scales the clip's 1 s.
Description::State State(const char* name, std::vector<Description::Transition> transitions = {}, float duration = 1)
{
    Description::State state;
    state.name = name;
    state.transitions = std::move(transitions);
    Description::BlendNode leaf;
    leaf.clipIndex = 0;
    leaf.duration = duration;
    // One blend tree holding one node. The list below it is indexed by motion set and holds tree
    // indices, so { 0 } gives motion set 0 this tree and -1 would leave it without motion.
    state.blendTrees = { { { leaf } } };
    state.blendTreePerLayer = { 0 };
    state.loop = true;
    return state;
}

// A controller playable's answers without behaviours.
class TestSender : public IStateMachineBehaviourSender
{
public:
    // Answered from a public flag so that a test can make the controller playable invalid after
    // Build() has run; IsStateMachineAborted() reaches it through the player.
    bool IsValid() const override { return valid; }
    // With no behaviours to call, the tests read messages from the output and the state machine
    // memory instead of from callbacks.
    bool HasBehaviours() const override { return false; }
    const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const override { return behaviours; }
    const StateMachineBehaviourDescription* GetBehaviourRanges() const override { return nullptr; }

    bool valid = true;
    dynamic_array<PPtr<MonoBehaviour>> behaviours{ kMemTempAlloc };
};

// Plays the part of the controller playable: Build() lays out a machine and starts it, Frame()
// evaluates it once, and a table-driven test calls NextRow() before each further Build(). Its
// members own what the input, output and workspace point to, so those pointers hold from one
// evaluation to the next.
class StateMachineEvaluationTests : public AnimationPlayableFixture
{
protected:
    // The base goes first, while the controller, memory, workspace, output and values carved from
    // m_Allocator still exist. NextRow() releases nothing, so the blocks of earlier table rows
    // also stay until here.
    void TearDown() override
    {
        AnimationPlayableFixture::TearDown();
        m_Allocator.Release();
    }

    // Parameters: triggers go and other, bools any, early, late, dst, sel, b, int n (2).
    void Build(Description::StateMachine machine)
    {
        Description d;
        d.parameters = { { "go", kTriggerType },   { "other", kTriggerType }, { "any", kBoolType }, { "early", kBoolType }, { "late", kBoolType },
                         { "dst", kBoolType },     { "sel", kBoolType },      { "b", kBoolType },   { "n", kIntType, 0, 2 } };
        machine.name = "M";
        d.stateMachines = { machine };
        // One layer per motion set: a machine with synchronizedLayerCount 2 gets two layers, with
        // synchronizedIndex 0 and 1.
        for (uint32_t i = 0; i < machine.synchronizedLayerCount; ++i)
        {
            Description::Layer layer;
            layer.synchronizedIndex = i;
            d.layers.push_back(layer);
        }
        m_Controller = ControllerConstantBuilder::Build(d, m_Allocator);
        ASSERT_NE(nullptr, m_Controller);
        m_Machine = m_Controller->m_StateMachineArray[0].Get();
        m_Memory = CreateStateMachineMemory(*m_Machine, m_Allocator);
        // Sizes both the workspace and the clip inputs of every tree playable below, so the two
        // agree.
        const uint32_t budget = GetStateMachineMotionBudget(*m_Machine);
        m_Workspace = CreateStateMachineWorkspace(*m_Machine, budget, m_Allocator);
        m_Output = CreateStateMachineOutput(*m_Machine, m_Allocator);
        m_Values = CreateValueArray(*m_Controller->m_Values, m_Allocator);
        // Gives "n" its default of 2, which the int conditions rely on.
        CopyValueArray(*m_Controller->m_DefaultValues, *m_Values);
        // Triggers live in the bool array beside the bools, so one mark per bool value lets mark i
        // stand for value i. assign() also wipes the marks of the previous row, and it may
        // reallocate, so the workspace takes the pointer only afterwards.
        m_Marks.assign(m_Values->m_BoolCount, 0);
        m_Workspace->m_Values = m_Controller->m_Values.Get();
        m_Workspace->m_ConsumedTriggers = m_Marks.data();

        for (uint32_t i = 0; i < m_Machine->m_SynchronizedLayerCount; ++i)
        {
            // The order of connecting fixes the mixer's inputs: the current state's tree at 0, the
            // next state's at 1 and the pose at 2. The tests read weights and sources by these
            // numbers.
            AnimationStateMachineMixerPlayable* mixer = Make<AnimationStateMachineMixerPlayable>();
            for (int32_t slot = 0; slot < 2; ++slot)
            {
                AnimationBlendTreePlayable* tree = Make<AnimationBlendTreePlayable>();
                tree->CreateClipInputs(*m_Graph, int32_t(budget));
                EXPECT_TRUE(PlayableGraph::Connect(Make<AnimationPosePlayable>(), 0, tree, -1));
                EXPECT_TRUE(PlayableGraph::Connect(tree, 0, mixer, -1));
            }
            EXPECT_TRUE(PlayableGraph::Connect(Make<AnimationPosePlayable>(), 0, mixer, -1));
            // Before any transition the current state carries the whole weight.
            mixer->SetInputWeight(0, 1.0f);
            m_Mixers.push_back(mixer);
        }
        // Taken after the loop, because push_back may move the array while it grows.
        m_Output->m_Mixers = m_Mixers.data();

        // A 1 s clip with node duration 1 makes a state last 1 s, so its normalised time equals
        // seconds and 30 frames make one loop.
        m_Clip.m_StopTime = 1.0f;
        m_Constants = { &m_Clip };
        m_ClipAssets = { nullptr };
        m_Table.m_Clips = m_ClipAssets.data();
        m_Table.m_Constants = BlendTreeClipTable{ m_Constants.data(), 1 };
        m_Input.m_ClipTable = &m_Table;
        m_Input.m_Values = m_Values;
        m_Input.m_MotionSetWeights = m_MotionSetWeights;
        m_Input.m_Request = &m_Request;
        m_Player = StateMachineBehaviourPlayer{ nullptr, Script(), &m_Sender };
        m_Input.m_BehaviourPlayer = &m_Player;
        // Comes last because it already needs the mixers, the marks, the clip table and the player
        // set above.
        StartStateMachine(*m_Machine, m_Input, *m_Output, *m_Memory, *m_Workspace);
    }

    // One frame, then the caller's reset of the triggers the frame consumed.
    void Frame()
    {
        m_Input.m_DeltaTime = kFrame;
        // Runs 0, 1, 2, 2 and so on: the first call after Build() is the evaluation that first
        // advances time, the one where the default state gets its enter message.
        m_Input.m_ControllerState = m_Input.m_ControllerState == 0 ? 1 : 2;
        EvaluateStateMachine(*m_Machine, m_Input, *m_Output, *m_Memory, *m_Workspace);
        // The evaluation sees the values as const, so it can only mark a trigger; clearing the
        // value falls to its caller.
        for (size_t i = 0; i < m_Marks.size(); ++i)
            if (m_Marks[i] != 0)
            {
                m_Values->m_BoolValues[i] = false;
                // A mark left standing would clear the trigger again after the next frame, even if
                // that frame had not consumed it.
                m_Marks[i] = 0;
            }
    }
    // Resolves in two steps: the name's hash finds the parameter's entry, and that entry's m_Index
    // finds its slot among the bools. The result refers to the live value, so a test can both set
    // a parameter and see whether a trigger was consumed.
    bool& Bool(const char* name)
    {
        const int32_t index = FindValueIndex(m_Controller->m_Values.Get(), ControllerConstantBuilder::NameHash(name));
        EXPECT_GE(index, 0) << name;
        return m_Values->m_BoolValues[m_Controller->m_Values->m_ValueArray[index].m_Index];
    }
    // The next state's messages read 25 in the frame a transition starts, even if it also ends
    // there. They read 28 while it runs on and 128 when there is no next state.
    bool Fired() const { return m_Output->m_NextStateMessages == 25; }
    // A fresh graph for the next row of a table.
    void NextRow()
    {
        // The mixers belong to the graph replaced here, so the list is emptied as well. Resetting
        // the input puts m_ControllerState back to 0, so the next Frame() is again a first one.
        // The play request and the motion set weights carry over from row to row.
        m_Test.emplace();
        m_Graph = m_Test->graph;
        m_Mixers.clear();
        m_Input = StateMachineInput{};
    }

    memory::ChainedAllocator m_Allocator{ 4096, kMemTempAlloc };
    ControllerConstant* m_Controller = nullptr;
    const StateMachineConstant* m_Machine = nullptr;
    StateMachineMemory* m_Memory = nullptr;
    StateMachineWorkspace* m_Workspace = nullptr;
    StateMachineOutput* m_Output = nullptr;
    ValueArray* m_Values = nullptr;
    std::vector<uint8_t> m_Marks;
    std::vector<AnimationStateMachineMixerPlayable*> m_Mixers;
    ClipMuscleConstant m_Clip;
    std::vector<const ClipMuscleConstant*> m_Constants;
    std::vector<AnimationClip*> m_ClipAssets;
    ControllerClipTable m_Table;
    // Two entries, so a test machine can have at most two motion sets.
    float m_MotionSetWeights[2] = { 1.0f, 1.0f };
    LayerRequest m_Request;
    TestSender m_Sender;
    StateMachineBehaviourPlayer m_Player;
    StateMachineInput m_Input;
};

TEST_F(StateMachineEvaluationTests, TransitionsFireAtTheirExitTimesAndConditions)
{
    // Builds a transition from A to B that tests its conditions where the state time crosses e.
    // Below 1, e comes round in every loop; 2.5 is passed once.
    auto exit = [](float e, std::vector<Description::Condition> conditions = {}) {
        Description::Transition transition = To(1, std::move(conditions));
        transition.hasExitTime = true;
        transition.exitTime = e;
        return transition;
    };
    // State 0 is the state that owns the transition. Without canTransitionToSelf it never fires
    // although "b" holds. With it, the bool stays set and the duration is 0, so it fires in all
    // 100 frames.
    Description::Transition toSelf = To(0, { { kConditionIf, "b", 0 } });
    Description::Transition toSelfAllowed = toSelf;
    toSelfAllowed.canTransitionToSelf = true;
    struct Row
    {
        const char* name;
        Description::Transition transition;
        // The trigger is set just before frame goFrom + 1. With 30 that is frame 31, after the
        // first crossing at 0.75, so the transition waits for 1.75 and fires in frame 53 (53 / 30
        // = 1.767).
        int goFrom;        // the frame that sets the trigger "go"; -1: never
        float firstCross;  // the state time whose crossing fires it; 0 at the first frame
        int firings;
    } rows[] = {
        { "exit time 0.75 in the first loop", exit(0.75f, { If("go") }), 0, 0.75f, 1 },
        { "exit time 0.75 in the second loop", exit(0.75f, { If("go") }), 30, 1.75f, 1 },
        { "exit time 0.75 in the third loop", exit(0.75f, { If("go") }), 60, 2.75f, 1 },
        { "exit time 2.5 once", exit(2.5f), -1, 2.5f, 1 },
        { "neither exit time nor conditions", To(1), -1, 0, 0 },
        { "int equals 2.0", To(1, { { kConditionEquals, "n", 2.0f } }), -1, 0, 1 },
        { "int equals 3.0", To(1, { { kConditionEquals, "n", 3.0f } }), -1, 0, 0 },
        { "to the current state", toSelf, -1, 0, 0 },
        { "to the current state, allowed", toSelfAllowed, -1, 0, 100 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NextRow();
        Description::StateMachine machine;
        machine.states = { State("A", { row.transition }), State("B") };
        Build(machine);
        // Set for every row, though only the two rows that lead back to A test it.
        Bool("b") = true;
        Bool("other") = true;
        // The reference: the frame whose float-accumulated state time first reaches the exit.
        int expectedFrame = 0;
        // Summed the way the evaluation sums it: 2.5 lies right on the 75th step, where rounding
        // decides whether that frame or the next one reaches it. The addition stands left of the
        // && so that time also runs while the trigger is not yet set.
        float t = 0;
        for (int frame = 1; frame <= 100 && expectedFrame == 0; ++frame)
            if ((t += kFrame) >= row.firstCross && frame > row.goFrom)
                expectedFrame = frame;
        int firings = 0, firstFiring = 0;
        for (int frame = 1; frame <= 100; ++frame)
        {
            if (frame == row.goFrom + 1)
                Bool("go") = true;
            // Read before the frame because firing replaces it with B's time.
            const float before = m_Memory->m_CurrentStateTime;
            Frame();
            if (!Fired())
                continue;
            firstFiring = firstFiring != 0 ? firstFiring : frame;
            ++firings;
            // Duration 0: done in the frame; the destination starts at the overshoot.
            EXPECT_TRUE(m_Output->m_TransitionCompleted);
            if (row.transition.hasExitTime)
            {
                // A lasts 1 s, so a frame adds kFrame to its normalised time. For exit time 0.75
                // the crossing comes at 23 / 30 = 0.767, so B starts at 0.017 and the previous
                // state time keeps 0.767.
                const float crossed = before + kFrame;
                EXPECT_NEAR(crossed - row.firstCross, m_Memory->m_CurrentStateTime, 1e-5f);
                EXPECT_NEAR(crossed, m_Memory->m_PreviousStateTime, 1e-5f);
                if (!row.transition.conditions.empty())
                    EXPECT_FALSE(Bool("go")) << "consumed";
            }
        }
        EXPECT_EQ(row.firings, firings);
        // A row that never fires leaves firstFiring at 0 while the reference still names a frame,
        // so the two are not compared.
        if (row.firings != 0)
            EXPECT_EQ(expectedFrame, firstFiring);
        EXPECT_TRUE(Bool("other")) << "a trigger nothing consumed stays set";
    }
}

// A (0) runs A -> B (1) from frame 1 over a whole A; frame 2 sets the bools of the row: "any"
// leads to C (2) from any state, A's "early" (before A -> B) to D (3) and "late" (after it) to
// E (4), B's "dst" to F (5).
TEST_F(StateMachineEvaluationTests, AnInterruptionTestsTheListsItsSourceNamesInOrder)
{
    struct Row
    {
        const char* name;
        uint32_t source;
        bool ordered;
        std::vector<const char*> set;
        // Index of the state the machine is heading for after frame 2; 1 means A -> B runs on.
        uint32_t next; // 1: not interrupted
    } rows[] = {
        { "none tests no list", kInterruptionNone, false, { "any", "early", "late", "dst" }, 1 },
        { "source: not the destination's", kInterruptionSource, false, { "dst" }, 1 },
        { "source", kInterruptionSource, false, { "late", "dst" }, 4 },
        { "source: any-state first", kInterruptionSource, false, { "any", "late" }, 2 },
        { "destination: not the source's", kInterruptionDestination, false, { "late" }, 1 },
        { "destination", kInterruptionDestination, false, { "late", "dst" }, 5 },
        { "source then destination", kInterruptionSourceThenDestination, false, { "late", "dst" }, 4 },
        { "source then destination: the destination's", kInterruptionSourceThenDestination, false, { "dst" }, 5 },
        { "destination then source", kInterruptionDestinationThenSource, false, { "late", "dst" }, 5 },
        { "destination then source: the source's", kInterruptionDestinationThenSource, false, { "late" }, 4 },
        { "ordered: not after the running one", kInterruptionSource, true, { "late" }, 1 },
        { "ordered: before it", kInterruptionSource, true, { "early", "late" }, 3 },
        { "ordered: any-state still", kInterruptionSource, true, { "any" }, 2 },
        { "ordered source then destination: no destination", kInterruptionSourceThenDestination, true, { "dst" }, 1 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NextRow();
        Description::Transition running = To(1, { { kConditionIf, "go", 0 } });
        // A whole second, so the transition is still running when frame 2 tests for an
        // interruption.
        running.duration = 1;
        running.interruptionSource = row.source;
        running.orderedInterruption = row.ordered;
        Description::StateMachine machine;
        // The position in A's list is what an ordered interruption goes by: "early" is entry 0,
        // the running transition 1 and "late" 2, so ordered rows can reach "early" but not "late".
        machine.states = { State("A", { To(3, { If("early") }), running, To(4, { If("late") }) }), State("B", { To(5, { If("dst") }) }), State("C"),
                           State("D"), State("E"), State("F") };
        machine.anyStateTransitions = { To(2, { If("any") }) };
        Build(machine);
        // Consumed in frame 1, so A -> B cannot fire a second time in frame 2.
        Bool("go") = true;
        Frame();
        ASSERT_TRUE(m_Memory->m_InTransition);
        ASSERT_EQ(1u, m_Memory->m_NextStateIndex);
        for (const char* name : row.set)
            Bool(name) = true;
        Frame();
        EXPECT_EQ(row.next, m_Memory->m_NextStateIndex);
        const bool interrupted = row.next != 1;
        EXPECT_EQ(interrupted, m_Output->m_Interrupted);
        EXPECT_EQ(interrupted, m_Memory->m_InterruptedPoseHeld);
        // 26 goes to B, the destination that was dropped; 128 means no state was interrupted.
        EXPECT_EQ(interrupted ? 26 : 128, m_Output->m_InterruptedStateMessages);
        EXPECT_EQ(interrupted ? 0 : 2, m_Mixers[0]->GetMode()) << "the mixer blends from the held pose";
        if (interrupted)
        {
            // The interrupted state is the abandoned destination B, not the source A, which stays
            // the current state when the interruption begins.
            EXPECT_EQ(1u, m_Memory->m_InterruptedStateIndex);
            auto* pose = dynamic_cast<AnimationPosePlayable*>(m_Mixers[0]->GetActivePlayable());
            ASSERT_NE(nullptr, pose);
            EXPECT_TRUE(pose->IsHoldingPose());
        }
    }
}

// Start time is the normalised time plus the seconds divided by the destination's duration: 0.25 +
// 0.5 / 2 = 0.5. A row that completes shows it on the current state, one that blends on the next
// state.
TEST_F(StateMachineEvaluationTests, APlayRequestStartsTheDestinationAtItsTimePlusItsSecondsOverTheDuration)
{
    struct Row
    {
        const char* name;
        float duration;
        bool completes;
    } rows[] = { { "duration 0: done in the frame", 0.0f, true }, { "a blend", 0.5f, false } };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NextRow();
        Description::StateMachine machine;
        machine.states = { State("A"), State("B", {}, 2) }; // B lasts 2 s
        Build(machine);
        // Gets the first evaluation, with its enter message, out of the way before the request
        // arrives.
        Frame();
        m_Request.m_StateID = int32_t(ControllerConstantBuilder::NameHash("B"));
        m_Request.m_NormalizedTime = 0.25f;
        m_Request.m_FixedTime = 0.5f;
        m_Request.m_TransitionDuration = row.duration;
        // Filling in the request is not enough: this flag makes the machine look at it, and the
        // evaluation clears the flag once the request is taken.
        m_Memory->m_PendingStartTime = true;
        Frame();
        EXPECT_FALSE(m_Memory->m_PendingStartTime);
        EXPECT_EQ(25, m_Output->m_NextStateMessages);
        EXPECT_EQ(0.0f, m_Request.m_FixedTime) << "the seconds are used up";
        EXPECT_EQ(row.completes, m_Output->m_TransitionCompleted);
        EXPECT_EQ(row.completes ? 1u : 0u, m_Memory->m_CurrentStateIndex);
        EXPECT_NEAR(0.25f + 0.5f / 2.0f, row.completes ? m_Memory->m_CurrentStateTime : m_Memory->m_NextStateTime, 1e-6f);
        EXPECT_EQ(!row.completes, m_Memory->m_RequestedTransition);
        if (!row.completes)
        {
            // Normalised: a 1/30 s step of A's 1 s over half of it.
            Frame();
            // The request's duration is a fraction of the source's length, so 0.5 of A's 1 s is
            // half a second and one step adds (1 / 30) / 0.5 = 0.067. Exactly one step shows after
            // two frames because the frame that starts the transition does not advance it.
            EXPECT_NEAR(kFrame / 0.5f, m_Memory->m_TransitionTime, 1e-6f);
        }
    }
}

TEST_F(StateMachineEvaluationTests, ARequestForAStateTheMachineLacksStaysPending)
{
    Description::StateMachine machine;
    machine.states = { State("A"), State("B") };
    Build(machine);
    m_Request.m_StateID = int32_t(ControllerConstantBuilder::NameHash("Nowhere"));
    m_Memory->m_PendingStartTime = true;
    Frame();
    // The flag clears only when a state was found, so a caller can tell from it whether this
    // machine took the request.
    EXPECT_TRUE(m_Memory->m_PendingStartTime);
    EXPECT_FALSE(m_Memory->m_InTransition);
}

TEST_F(StateMachineEvaluationTests, SelectorsResolveToTheFirstTransitionThatHoldsElseStateZero)
{
    // A (state 1, the default) enters sub-machine selector 0 on "go"; selectors 1 and 2 lead to
    // each other.
    struct Row
    {
        const char* name;
        uint32_t selector;
        bool sel;
        uint32_t next;
        uint32_t messages;
    } rows[] = {
        { "entry: the transition that holds", 0, true, 2, 1 | 2 },
        { "entry: none holds", 0, false, 0, 1 | 2 },
        { "selectors in a loop", 1, false, 0, 1 | 2 | 4 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NextRow();
        Description::StateMachine machine;
        // A is state 1 and the default, so falling back to state 0 cannot be mistaken for staying
        // in A.
        machine.states = { State("Zero"), State("A", { To(kSelectorStateEncoding + row.selector, { If("go") }) }), State("Two") };
        machine.defaultState = 1;
        machine.selectors = { { "Entry", true, { { 2, { If("sel") } } } },
                              { "Loop1", true, { { kSelectorStateEncoding + 2, {} } } },
                              { "Loop2", false, { { kSelectorStateEncoding + 1, {} } } } };
        Build(machine);
        Bool("go") = true;
        Bool("sel") = row.sel;
        Frame();
        EXPECT_TRUE(m_Output->m_TransitionCompleted);
        EXPECT_EQ(row.next, m_Memory->m_CurrentStateIndex);
        EXPECT_EQ(row.messages, m_Memory->m_StateMachineMessages);
    }
}

TEST_F(StateMachineEvaluationTests, MessagesFollowTheStatesThroughATransition)
{
    Description::Transition transition = To(1, { If("go") });
    // Just short of two steps, so rounding cannot push the end into a third: the first step
    // reaches about 0.501 of the way and the second about 1.002.
    transition.duration = 2 * kFrame - 1e-4f; // done in the second frame after it fired
    Description::StateMachine machine;
    machine.states = { State("A", { transition }), State("B") };
    Build(machine);
    EXPECT_EQ(28, m_Output->m_CurrentStateMessages) << "started before time runs";
    // The trigger is set in the third step, where B gets 25 beside A's 28. In the fourth both read
    // 28. In the fifth A leaves with 26 and B becomes current, and from the sixth B reports as the
    // current state with no next one.
    struct Step
    {
        bool go;
        int32_t current, next;
        bool completed;
        uint32_t currentState;
    } steps[] = {
        { false, 25, 128, false, 0 }, // the first evaluation that advances time enters
        { false, 28, 128, false, 0 },
        { true, 28, 25, false, 0 },
        { false, 28, 28, false, 0 },
        { false, 26, 28, true, 1 },
        { false, 28, 128, false, 1 },
    };
    for (const Step& step : steps)
    {
        Bool("go") = step.go;
        Frame();
        EXPECT_EQ(step.current, m_Output->m_CurrentStateMessages);
        EXPECT_EQ(step.next, m_Output->m_NextStateMessages);
        EXPECT_EQ(step.completed, m_Output->m_TransitionCompleted);
        EXPECT_EQ(step.currentState, m_Memory->m_CurrentStateIndex);
    }
    // The completed transition's destination now plays at input 0.
    auto* tree = dynamic_cast<AnimationBlendTreePlayable*>(m_Mixers[0]->GetStatePlayable(true));
    // While the transition ran, B's tree was the next state's playable. On completion it takes the
    // current state's place, which frees the other tree for the next transition.
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(int32_t(ControllerConstantBuilder::NameHash("B")), tree->GetStateInfo().fullPath);
    EXPECT_EQ(1.0f, m_Mixers[0]->GetInputWeight(0));
    EXPECT_EQ(1.0f, m_Memory->m_SynchronizedLayerAutoWeightArray.Get()[0]);
}

TEST_F(StateMachineEvaluationTests, AnInterruptedTransitionBlendsFromTheHeldPoseUntilItsDestinationTakesOver)
{
    Description::Transition running = To(1, { If("go") });
    running.duration = 1;
    running.interruptionSource = kInterruptionSource;
    Description::Transition late = To(2, { If("late") });
    late.duration = 0.5f;
    Description::StateMachine machine;
    machine.states = { State("A", { running, late }), State("B"), State("C") };
    Build(machine);
    Bool("go") = true;
    Frame();
    Frame();
    Bool("late") = true;
    Frame();
    // "late" is a bool, so Frame() does not reset it as it would a consumed trigger.
    Bool("late") = false;
    ASSERT_TRUE(m_Memory->m_InterruptedPoseHeld);
    // A's time at the interruption. A stays the current state by index, but its pose is frozen, so
    // this must not change until C takes over.
    const float heldTime = m_Memory->m_CurrentStateTime;
    int frames = 0;
    // Counts the completing frame too; the bound of 100 ends the loop if the transition never
    // completes.
    while (++frames < 100)
    {
        Frame();
        if (m_Output->m_TransitionCompleted)
            break;
        EXPECT_EQ(28, m_Output->m_CurrentStateMessages);
        EXPECT_EQ(heldTime, m_Memory->m_CurrentStateTime) << "the held pose stands still";
    }
    // Half of A's second: 15 frames.
    EXPECT_EQ(15, frames);
    EXPECT_EQ(2u, m_Memory->m_CurrentStateIndex);
    // The hold outlasts the completing frame; the evaluation after it lets go of the pose and
    // returns the mixer to mode 2.
    Frame();
    EXPECT_FALSE(m_Memory->m_InterruptedPoseHeld);
    EXPECT_EQ(2, m_Mixers[0]->GetMode());
    EXPECT_NE(nullptr, dynamic_cast<AnimationPosePlayable*>(m_Mixers[0]->GetInput(2).source)) << "the pose back at input 2";
}

// A side without motion gives its input weight to the other side, and the motion set's auto weight
// shrinks instead. With motion only in B, half way, B's input weighs 1 and the set 0.5, so B
// contributes 1 x 0.5, the same as when both sides have motion.
TEST_F(StateMachineEvaluationTests, AStateWithoutMotionHandsItsMotionSetToTheOtherSideOfTheTransition)
{
    struct Row
    {
        bool sourceMotion, destinationMotion;
        float autoWeight, input0, input1;
    } rows[] = {
        { false, true, 0.5f, 0.0f, 1.0f },
        { true, false, 0.5f, 1.0f, 0.0f },
        { false, false, 0.0f, 0.5f, 0.5f },
        { true, true, 1.0f, 0.5f, 0.5f },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "source motion " << row.sourceMotion << ", destination motion " << row.destinationMotion);
        NextRow();
        Description::Transition transition = To(1, { If("go") });
        // About 1 of A's 1 s. The frame that fires adds nothing, so the 15 frames after it bring
        // the transition to 0.5.
        transition.duration = 30 * kFrame; // half way after 15 frames of A's 1 s
        Description::StateMachine machine;
        machine.states = { State("A", { transition }), State("B") };
        for (auto [state, motion] : { std::pair{ &machine.states[0], row.sourceMotion }, std::pair{ &machine.states[1], row.destinationMotion } })
        {
            state->emptyPose = true; // no pose input in place of the motion
            if (!motion)
                state->blendTreePerLayer = { -1 };
        }
        Build(machine);
        Bool("go") = true;
        Frame();
        for (int frame = 0; frame < 15; ++frame)
            Frame();
        ASSERT_TRUE(m_Memory->m_InTransition);
        ASSERT_NEAR(1.0f, m_Memory->m_TransitionTime * 2.0f, 1e-4f);
        EXPECT_NEAR(row.autoWeight, m_Memory->m_SynchronizedLayerAutoWeightArray.Get()[0], 1e-4f);
        EXPECT_NEAR(row.input0, m_Mixers[0]->GetInputWeight(0), 1e-4f);
        EXPECT_NEAR(row.input1, m_Mixers[0]->GetInputWeight(1), 1e-4f);
    }
}

TEST_F(StateMachineEvaluationTests, ASynchronizedLayerWeighsIntoTheStatesDuration)
{
    // Motion set 0 plays 1 s, motion set 1 (at weight 0.5) 3 s: 1 x (1 - 0.5) + 3 x 0.5.
    Description::State state = State("A");
    Description::BlendNode slow;
    slow.clipIndex = 0;
    slow.duration = 3;
    state.blendTrees.push_back({ { slow } });
    // Motion set 0 plays tree 0, the 1 s leaf from State(), and motion set 1 plays tree 1, the 3 s
    // leaf.
    state.blendTreePerLayer = { 0, 1 };
    Description::StateMachine machine;
    machine.states = { state };
    machine.synchronizedLayerCount = 2;
    // Set before Build(), whose StartStateMachine() call already reads the weights.
    m_MotionSetWeights[1] = 0.5f;
    Build(machine);
    ASSERT_EQ(2u, m_Mixers.size());
    Frame();
    EXPECT_FLOAT_EQ(2.0f, m_Memory->m_CurrentStateDuration);
    // Time advances by the blended length: 1 / 30 s over 2 s is 0.0167 for both motion sets, which
    // share one state time.
    EXPECT_FLOAT_EQ(kFrame / 2.0f, m_Memory->m_CurrentStateTime);
    for (uint32_t i = 0; i < 2; ++i)
    {
        // The auto weight reports whether the set has motion to play. The 0.5 from the input
        // affects the duration but is not multiplied in here.
        EXPECT_EQ(1.0f, m_Memory->m_SynchronizedLayerAutoWeightArray.Get()[i]);
        auto* tree = dynamic_cast<AnimationBlendTreePlayable*>(m_Mixers[i]->GetStatePlayable(true));
        ASSERT_NE(nullptr, tree);
        EXPECT_EQ(1.0f, tree->GetInputWeight(0)) << "motion set " << i;
    }
}

TEST_F(StateMachineEvaluationTests, WithoutABehaviourPlayerOnlyTheCurrentStateAdvances)
{
    Description::StateMachine machine;
    machine.states = { State("A", { To(1, { If("go") }) }), State("B") };
    Build(machine);
    // Done after Build(), which sets the player and starts the machine with it.
    m_Input.m_BehaviourPlayer = nullptr;
    Bool("go") = true;
    Frame();
    Frame();
    EXPECT_FALSE(m_Memory->m_InTransition);
    // No transition is tested, so nothing marks the trigger and it waits for a later frame.
    EXPECT_TRUE(Bool("go"));
    EXPECT_FLOAT_EQ(2 * kFrame, m_Memory->m_CurrentStateTime);
    // A missing player is a normal way to evaluate and does not count as aborted; that takes a
    // player whose sender says it is invalid.
    EXPECT_FALSE(IsStateMachineAborted(m_Input));
}

TEST_F(StateMachineEvaluationTests, AnInvalidControllerPlayableStopsTheEvaluationAtTheFiringTransition)
{
    Description::StateMachine machine;
    machine.states = { State("A", { To(1, { If("go") }) }), State("B") };
    Build(machine);
    // Turned invalid after the start, so that the machine is fully set up and the abort comes in a
    // normal frame.
    m_Sender.valid = false;
    EXPECT_TRUE(IsStateMachineAborted(m_Input));
    Bool("go") = true;
    Frame();
    EXPECT_EQ(128, m_Output->m_NextStateMessages) << "the transition did not start";
    EXPECT_EQ(-1, m_Memory->m_TransitionIndex);
    EXPECT_FALSE(m_Output->m_TransitionCompleted);
    // The state's time advances before transitions are tested, so a stopped frame still leaves
    // that step in the memory and is not rolled back.
    EXPECT_FLOAT_EQ(kFrame, m_Memory->m_CurrentStateTime) << "the current state ran before";
}

// An index past the machine's two states, as current state or as the destination of a running
// transition, makes the evaluation leave the state time and triggers alone and set the motion
// set's auto weight to 0.
TEST_F(StateMachineEvaluationTests, AMemoryNamingAStateTheMachineLacksPlaysNothing)
{
    Description::StateMachine machine;
    machine.states = { State("A", { To(1, { If("go") }) }), State("B") };
    Build(machine);
    ASSERT_EQ(1.0f, m_Memory->m_SynchronizedLayerAutoWeightArray.Get()[0]);
    struct Row
    {
        const char* name;
        uint32_t current, next;
        bool inTransition;
    } rows[] = { { "current", 7, 0, false }, { "next", 0, 30001, true } };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The rows share one machine and memory, so each sets all three fields and undoes what the
        // row before it wrote.
        m_Memory->m_CurrentStateIndex = row.current;
        m_Memory->m_NextStateIndex = row.next;
        m_Memory->m_InTransition = row.inTransition;
        // The first row leaves 0 here; without putting 1 back, the second would pass even if the
        // evaluation wrote nothing.
        m_Memory->m_SynchronizedLayerAutoWeightArray.Get()[0] = 1.0f;
        const float time = m_Memory->m_CurrentStateTime;
        Bool("go") = true;
        Frame();
        EXPECT_EQ(0.0f, m_Memory->m_SynchronizedLayerAutoWeightArray.Get()[0]);
        EXPECT_EQ(time, m_Memory->m_CurrentStateTime);
        EXPECT_TRUE(Bool("go")) << "no transition tested";
    }
}
} // namespace
