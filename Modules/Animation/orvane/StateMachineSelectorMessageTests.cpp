// A transition through a sub-state machine's entry or exit tells that machine's behaviours, on
// the main thread only, and stops the evaluation when a behaviour destroyed the controller or
// its playable (which frees the records the evaluation works on).

#include "Modules/Animation/orvane/StateMachineEvaluation.h"

#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/StateMachineBehaviourTestTypes.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BehaviourPlayerTest;

namespace
{
using namespace orvane;
using Description = ControllerDescription;

// The controller playable as the real one is: it owns the state machine's records, its mixers'
// table and its player, and is valid while its controller object lives.
class SelectorControllerPlayable : public Playable, public IStateMachineBehaviourSender
{
public:
    explicit SelectorControllerPlayable(int32_t kind) : Playable(kind) {}
    // Releases the records and the built constant together, since they all come from this
    // allocator. That is why no Destroy function is called for them, and why destroying the
    // playable leaves every record pointer dangling.
    ~SelectorControllerPlayable() override { allocator.Release(); }

    // Destroying the controller object makes the PPtr resolve to null, so the playable turns
    // invalid while its records are still allocated.
    bool IsValid() const override { return controller.Get() != nullptr; }
    bool HasBehaviours() const override { return !behaviours.empty(); }
    const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const override { return behaviours; }
    const StateMachineBehaviourDescription* GetBehaviourRanges() const override { return IsValid() ? &description : nullptr; }

    PPtr<Object> controller;
    dynamic_array<PPtr<MonoBehaviour>> behaviours{ kMemTempAlloc };
    StateMachineBehaviourDescription description;
    StateMachineBehaviourPlayer player;
    memory::ChainedAllocator allocator{ 4096, kMemTempAlloc };
    const StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    ValueArray* values = nullptr;
    // The workspace and the output keep raw pointers into marks and mixers, so neither vector may
    // be resized once Build has handed out data().
    std::vector<uint8_t> marks;
    std::vector<AnimationStateMachineMixerPlayable*> mixers;
};

class StateMachineSelectorMessageTests : public MonoTest::Fixture
{
protected:
    void SetUp() override
    {
        MonoTest::Fixture::SetUp();
        // The call record and the hook are static and outlive a test, so leftovers from an earlier
        // one have to go before anything can call a behaviour.
        Record::s_Calls.clear();
        Record::s_OnCall = nullptr;
        GetDirectorManager().FlushPendingChanges();
        m_Graph = GetDirectorManager().CreateGraph("selectors");
    }
    void TearDown() override
    {
        // Cleared first, so that nothing called during cleanup runs a lambda holding pointers from
        // the finished test.
        Record::s_OnCall = nullptr;
        // Objects are kept by instance ID because a test may already have destroyed its
        // controller; the ID then gives null and is skipped.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        {
            // The graph has no output: its destruction warns so.
            TestLogCapture log;
            GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
            GetDirectorManager().FlushPendingChanges();
        }
        MonoTest::Fixture::TearDown();
    }

    // A (0) goes through selector "Sub" (an entry or an exit) to B (1) on the trigger "go"; one
    // behaviour of the given tag listens to "Sub" on layer 0.
    SelectorControllerPlayable& Build(bool entry)
    {
        SelectorControllerPlayable& playable = *m_Graph->CreatePlayable<SelectorControllerPlayable>(0);
        // Kept as a handle, since the reference Build returns dangles once a test destroys the
        // playable.
        m_Handle = playable.GetHandle();
        playable.SetThreadSafe(false); // as for a controller whose behaviours run on the main thread
        GameObject* controller = CreateObjectFromCode<GameObject>();
        m_Made.push_back(controller->GetInstanceID());
        playable.controller = controller;
        playable.player = StateMachineBehaviourPlayer{ nullptr, &playable, &playable };

        MonoBehaviour* behaviour = CreateObjectFromCode<MonoBehaviour>();
        m_Made.push_back(behaviour->GetInstanceID());
        behaviour->m_Ref.SetScriptClass(*behaviour, ShortHandlers::StaticClass(), nullptr);
        static_cast<StateMachineBehaviourScript*>(behaviour->GetLiveInstance())->m_Tag = 1;
        playable.behaviours.push_back(PPtr<MonoBehaviour>(behaviour));
        // The range is keyed by the hash of the selector's name, so "Sub" here must match the name
        // given in machine.selectors below.
        playable.description.ranges.push_back(StateMachineBehaviourRange{ ControllerConstantBuilder::NameHash("Sub"), 0, 0, 1 });
        playable.description.indices.push_back(0);

        Description d;
        d.parameters = { { "go", kTriggerType } };
        Description::State a, b;
        a.name = "A";
        Description::Transition transition;
        // The bare encoding value, with nothing added, leads to the first selector, "Sub", and not
        // to a state.
        transition.destination = kSelectorStateEncoding;
        transition.conditions = { { kConditionIf, "go", 0 } };
        transition.duration = 0.5f;
        a.transitions = { transition };
        b.name = "B";
        Description::StateMachine machine;
        machine.name = "M";
        machine.states = { a, b };
        // The selector's only way out has no conditions and leads to state 1, so passing "Sub"
        // ends at B in the same evaluation.
        machine.selectors = { { "Sub", entry, { { 1, {} } } } };
        d.stateMachines = { machine };
        d.layers = { Description::Layer{} };
        ControllerConstant* constant = ControllerConstantBuilder::Build(d, playable.allocator);
        EXPECT_NE(nullptr, constant);
        playable.machine = constant->m_StateMachineArray[0].Get();
        playable.memory = CreateStateMachineMemory(*playable.machine, playable.allocator);
        playable.workspace = CreateStateMachineWorkspace(*playable.machine, 1, playable.allocator);
        playable.output = CreateStateMachineOutput(*playable.machine, playable.allocator);
        playable.values = CreateValueArray(*constant->m_Values, playable.allocator);
        // Sets the trigger "go", the only parameter, which makes the transition out of A ready on
        // the first evaluation.
        playable.values->m_BoolValues[0] = true;
        playable.marks.assign(1, 0);
        playable.workspace->m_Values = constant->m_Values.Get();
        playable.workspace->m_ConsumedTriggers = playable.marks.data();

        // Both states play nothing: their trees' pose inputs stand in.
        AnimationStateMachineMixerPlayable* mixer = m_Graph->CreatePlayable<AnimationStateMachineMixerPlayable>(0);
        // The connections are made in input order: the two state trees first, then the mixer's own
        // pose input after the loop.
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            AnimationBlendTreePlayable* tree = m_Graph->CreatePlayable<AnimationBlendTreePlayable>(0);
            EXPECT_TRUE(PlayableGraph::Connect(m_Graph->CreatePlayable<AnimationPosePlayable>(0), 0, tree, -1));
            EXPECT_TRUE(PlayableGraph::Connect(tree, 0, mixer, -1));
        }
        EXPECT_TRUE(PlayableGraph::Connect(m_Graph->CreatePlayable<AnimationPosePlayable>(0), 0, mixer, -1));
        playable.mixers = { mixer };
        playable.output->m_Mixers = playable.mixers.data();

        m_Input.m_Values = playable.values;
        m_Input.m_Request = &m_Request;
        m_Input.m_BehaviourPlayer = &playable.player;
        m_Input.m_DeltaTime = 1.0f / 30.0f;
        // A value other than 1 makes UpdateStateTime choose update messages, not enter messages,
        // for a state that has none yet.
        m_Input.m_ControllerState = 2;
        return playable;
    }
    // A behaviour called from here may free the playable, in which case the caller must not touch
    // the reference afterwards.
    void Evaluate(SelectorControllerPlayable& playable)
    {
        EvaluateStateMachine(*playable.machine, m_Input, *playable.output, *playable.memory, *playable.workspace);
    }
    // Swapping empties the record, so each take holds only the calls made since the previous one.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        calls.swap(Record::s_Calls);
        return calls;
    }

    PlayableGraph* m_Graph = nullptr;
    PlayableHandle m_Handle;
    LayerRequest m_Request;
    StateMachineInput m_Input;
    std::vector<int32_t> m_Made;
};

// The hash as signed decimal text, the form in which the recorded enter call shows it; a hash of
// 2147483648 or more comes out negative.
const std::string kSub = std::to_string(int32_t(ControllerConstantBuilder::NameHash("Sub")));

TEST_F(StateMachineSelectorMessageTests, PassingASelectorTellsItsBehaviours)
{
    // The message masks start from the 1 a new StateMachineMemory holds: an entry adds 2 and gives
    // 3, an exit adds 4 and gives 5. Only the enter call carries the selector's hash.
    struct Row
    {
        bool entry;
        std::vector<std::string> calls;
        uint32_t messages;
    } rows[] = {
        { true, { "1 OnStateMachineEnter null " + kSub }, 1 | 2 },
        { false, { "1 OnStateMachineExit null" }, 1 | 4 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.entry ? "entry" : "exit");
        // Each row builds a fresh playable in the same graph, so the second starts from new memory
        // and from state A.
        SelectorControllerPlayable& playable = Build(row.entry);
        Evaluate(playable);
        EXPECT_EQ(row.calls, Take());
        EXPECT_EQ(row.messages, playable.memory->m_StateMachineMessages);
        EXPECT_EQ(1u, playable.memory->m_NextStateIndex);
        // 25 is enter (1), move (8) and IK (16), for B as the state being entered.
        EXPECT_EQ(25, playable.output->m_NextStateMessages);
        EXPECT_FALSE(IsStateMachineAborted(m_Input));
    }
}

TEST_F(StateMachineSelectorMessageTests, AControllerPlayableThatMayRunInAJobTellsNoBehaviour)
{
    SelectorControllerPlayable& playable = Build(true);
    // Has to follow Build, which turns thread safety off.
    playable.SetThreadSafe(true);
    ASSERT_TRUE(playable.IsJobEligible());
    Evaluate(playable);
    EXPECT_EQ(std::vector<std::string>{}, Take());
    EXPECT_EQ(1u, playable.memory->m_NextStateIndex);
    // The entry bit is still recorded although no behaviour was called, so the mask alone does not
    // prove that a call was made.
    EXPECT_EQ(1u | 2u, playable.memory->m_StateMachineMessages);
}

TEST_F(StateMachineSelectorMessageTests, ABehaviourThatDestroysTheControllerStopsTheEvaluation)
{
    SelectorControllerPlayable& playable = Build(true);
    GameObject* controller = static_cast<GameObject*>(playable.controller.Get());
    // Only the controller object dies here. The playable and its allocator live on, so the checks
    // below may still read the output and the memory.
    Record::s_OnCall = [controller](int32_t) { GameObjectUtility::DestroyObjectFully(controller); };
    Evaluate(playable);
    EXPECT_EQ(1u, Take().size());
    EXPECT_TRUE(IsStateMachineAborted(m_Input));
    // 128 is kStateMessageNone, the value the output was created with; the transition index below
    // is likewise still at its initial -1.
    EXPECT_EQ(128, playable.output->m_NextStateMessages) << "the transition did not start";
    EXPECT_EQ(-1, playable.memory->m_TransitionIndex);
}

TEST_F(StateMachineSelectorMessageTests, ABehaviourThatDestroysTheControllerPlayableLeavesItsRecordsAlone)
{
    SelectorControllerPlayable& playable = Build(true);
    PlayableGraph* graph = m_Graph;
    const PlayableHandle handle = m_Handle;
    // Captures copies of the graph pointer and the handle, so the lambda holds no reference to the
    // playable it frees.
    Record::s_OnCall = [graph, handle](int32_t) {
        // Freed at once, records and player with it: any later read of them shows.
        graph->DestroyPlayable(handle);
        graph->DestroyPendingPlayables();
    };
    // From here on the playable reference dangles, so the checks use only the static call record
    // and the handle.
    Evaluate(playable);
    EXPECT_EQ(1u, Take().size());
    EXPECT_EQ(nullptr, handle.Resolve());
}
} // namespace
