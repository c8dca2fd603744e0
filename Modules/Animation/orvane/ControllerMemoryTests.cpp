// A playing controller's records made from constants the builder lays out: memory with layer
// weights and parameter values at their defaults, per-state-machine memories, outputs and
// workspaces sized by the machine's trees, the input's requests, and their release.

#include "Modules/Animation/orvane/BlendTree.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace orvane;
using Description = ControllerDescription;

// A node without children, with its clip as the one field set here; a tree's root refers to it by
// its place in the node list.
Description::BlendNode Leaf(int32_t clip)
{
    Description::BlendNode leaf;
    leaf.clipIndex = clip;
    return leaf;
}

// Machine 0 of two motion sets whose second state plays a 1-D tree of three leaves on set 1;
// machine 1 without trees; a float, a bool and a trigger parameter; two layers.
Description Controller()
{
    Description::BlendNode root;
    // Children are positions in the tree's node list. The root itself sits at 0, so 1, 2 and 3 are
    // the leaves that play clips 0, 1 and 2.
    root.children = { 1, 2, 3 };
    root.thresholds = { 0, 1, 2 };
    Description::State idle, walk;
    idle.name = "Idle";
    walk.name = "Walk";
    walk.blendTrees = { { { root, Leaf(0), Leaf(1), Leaf(2) } } };
    // Indexed by motion set: -1 leaves set 0 without a tree, and 0 gives set 1 the first entry of
    // blendTrees.
    walk.blendTreePerLayer = { -1, 0 };
    Description::Transition back;
    back.destination = 0;
    walk.transitions = { back };
    Description::StateMachine base;
    base.name = "Base";
    base.states = { idle, walk };
    // Index 1 differs from what a zeroed record would hold, so the later check of the current
    // state shows that the constant was read.
    base.defaultState = 1;
    base.synchronizedLayerCount = 2;
    // Two entries make index 1 the last valid one and index 2 the first past the list, which the
    // table of running transitions relies on.
    base.anyStateTransitions = { back, back };
    Description::StateMachine plain;
    plain.name = "Plain";
    plain.states = { idle };
    Description d;
    // The bool's default is true, while the trigger gives none. The two share the bool values,
    // Ready at 0 and Go at 1.
    d.parameters = { { "Speed", kFloatType, 0.5f }, { "Ready", kBoolType, 0, 0, true }, { "Go", kTriggerType } };
    d.stateMachines = { base, plain };
    Description::Layer top, second;
    top.defaultWeight = 1;
    second.stateMachine = 1;
    second.defaultWeight = 0.25f;
    d.layers = { top, second };
    return d;
}

// Builds one controller, creates the three records that playing it needs, checks their starting
// values and sizes, then checks that destroying them gives back what they took.
TEST(ControllerMemoryTests, RecordsStartFromTheConstant)
{
    RecordingAllocator allocator;
    ControllerConstant* constant = ControllerConstantBuilder::Build(Controller(), allocator);
    ASSERT_NE(nullptr, constant);
    // Taken after the build, so the constant's own memory is part of the baseline and the
    // comparison at the end measures the three records alone.
    const int live = allocator.live;

    ControllerInput* input = CreateControllerInput(*constant, allocator);
    ControllerMemory* memory = CreateControllerMemory(*constant, allocator);
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, allocator);
    ASSERT_NE(nullptr, input);
    ASSERT_NE(nullptr, memory);
    ASSERT_NE(nullptr, workspace);

    EXPECT_EQ(1.0f, input->m_Speed);
    // Looks at the second request rather than the first, so that a set-up that stops after one
    // entry would show.
    EXPECT_EQ(0, input->m_Requests[1].m_StateID);
    EXPECT_FALSE(input->m_Requests[1].m_FixedDuration);

    EXPECT_EQ(0u, memory->m_Updated);
    ASSERT_EQ(2u, memory->m_LayerCount);
    EXPECT_EQ(1.0f, memory->m_LayerWeights[0]);
    EXPECT_EQ(0.25f, memory->m_LayerWeights[1]);
    const ValueArray& values = *memory->m_Values;
    EXPECT_EQ(0.5f, values.m_FloatValues[0]);
    EXPECT_TRUE(values.m_BoolValues[0]);
    EXPECT_FALSE(values.m_BoolValues[1]);
    ASSERT_EQ(2u, memory->m_StateMachineCount);
    const StateMachineMemory& base = *memory->m_StateMachineMemory[0];
    EXPECT_EQ(2u, base.m_SynchronizedLayerCount);
    // The automatic weight starts at 0 whatever the layer's default weight is; that default goes
    // to m_LayerWeights above.
    EXPECT_EQ(0.0f, base.m_SynchronizedLayerAutoWeightArray[1]);
    EXPECT_EQ(1u, base.m_CurrentStateIndex) << "the default state";
    // 0 would name the first transition of a list, so -1 marks "none". In the source field, -1
    // also stands for the any-state list, which is why m_InTransition has to be checked as well.
    EXPECT_EQ(-1, base.m_TransitionIndex);
    EXPECT_EQ(-1, base.m_TransitionSourceIndex);
    EXPECT_EQ(1u, base.m_StateMachineMessages);
    EXPECT_FALSE(base.m_InTransition);

    ASSERT_EQ(2u, workspace->m_StateMachineCount);
    EXPECT_EQ(0.0f, workspace->m_SynchronizedWeights[1]);
    ASSERT_NE(nullptr, workspace->m_ConsumedTriggers);
    EXPECT_EQ(0, workspace->m_ConsumedTriggers[1]);
    const StateMachineOutput& output = *workspace->m_StateMachineOutputs[0];
    EXPECT_EQ(kStateMessageNone, output.m_CurrentStateMessages);
    EXPECT_EQ(kStateMessageNone, output.m_NextStateMessages);
    EXPECT_EQ(kStateMessageNone, output.m_InterruptedStateMessages);
    EXPECT_FALSE(output.m_TransitionCompleted);
    // The motion budget: the walk tree's three leaves; the plain machine plays no tree.
    const StateMachineWorkspace& treeSpace = *workspace->m_StateMachineWorkspaces[0];
    EXPECT_EQ(3u, treeSpace.m_LeafCapacity);
    ASSERT_EQ(1u, treeSpace.m_BlendTrees->m_Count);
    EXPECT_EQ(3u, treeSpace.m_BlendTrees->m_Outputs[0]->m_Capacity);
    // The workspace counts every node of the tree, the root and three leaves, whereas the output
    // above counts the leaves alone.
    EXPECT_EQ(4u, treeSpace.m_BlendTrees->m_Workspaces[0]->m_Capacity);
    EXPECT_EQ(0u, workspace->m_StateMachineWorkspaces[1]->m_LeafCapacity);
    // A machine without trees still has an output record at 0, but with a capacity of 0 its leaf
    // array is null.
    EXPECT_EQ(nullptr, workspace->m_StateMachineWorkspaces[1]->m_BlendTrees->m_Outputs[0]->m_Leaves);

    DestroyControllerInput(input, allocator);
    DestroyControllerMemory(memory, allocator);
    DestroyControllerWorkspace(workspace, allocator);
    // Back at the baseline, so the three calls released the nested arrays along with the outer
    // records. The constant is still alive here.
    EXPECT_EQ(live, allocator.live);
    // Destroying null must be harmless, so that a caller can clean up after a creation that
    // failed.
    DestroyControllerInput(nullptr, allocator);
    DestroyControllerMemory(nullptr, allocator);
    DestroyControllerWorkspace(nullptr, allocator);
    // One call releases the whole constant; the next test confirms this by ending at a live count
    // of 0.
    allocator.Deallocate(constant);
}

// The empty case: one float parameter, with no layers, state machines or triggers. Creation must
// still succeed, and an array that would have no entries is null rather than a block of length
// zero.
TEST(ControllerMemoryTests, AControllerWithoutLayersOrTriggersHoldsNoArraysForThem)
{
    RecordingAllocator allocator;
    Description d;
    d.parameters = { { "Speed", kFloatType } };
    ControllerConstant* constant = ControllerConstantBuilder::Build(d, allocator);
    ASSERT_NE(nullptr, constant);
    ControllerInput* input = CreateControllerInput(*constant, allocator);
    ControllerMemory* memory = CreateControllerMemory(*constant, allocator);
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, allocator);
    ASSERT_TRUE(input != nullptr && memory != nullptr && workspace != nullptr);
    EXPECT_EQ(nullptr, input->m_Requests);
    EXPECT_TRUE(memory->m_LayerWeights.IsNull());
    EXPECT_TRUE(memory->m_StateMachineMemory.IsNull());
    EXPECT_EQ(nullptr, workspace->m_ConsumedTriggers);
    EXPECT_EQ(nullptr, workspace->m_StateMachineOutputs);
    EXPECT_EQ(nullptr, workspace->m_SynchronizedWeights);
    // Destruction has to cope with the null arrays checked above.
    DestroyControllerInput(input, allocator);
    DestroyControllerMemory(memory, allocator);
    DestroyControllerWorkspace(workspace, allocator);
    allocator.Deallocate(constant);
    // Nothing was allocated before the build, so 0 covers the constant as well as the three
    // records.
    EXPECT_EQ(0, allocator.live);
}

// Each of the three slots must resolve through Get to the pattern's target, wherever the slot
// itself lies.
TEST(ControllerMemoryTests, OffsetArraysPointWhereTheirPatternPoints)
{
    RecordingAllocator allocator;
    float target = 3;
    OffsetPtr<float> pattern;
    pattern.Set(&target);
    OffsetPtr<float>* slots = CreateOffsetPtrArray(allocator, 3, pattern, 8);
    ASSERT_NE(nullptr, slots);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(&target, slots[i].Get());
    EXPECT_EQ(8u, allocator.alignments.back());
    // A count of 0 gives null and leaves nothing to free: the single Deallocate below is enough to
    // bring the live count to 0.
    EXPECT_EQ(nullptr, CreateOffsetPtrArray(allocator, 0, pattern, 8));
    allocator.Deallocate(slots);
    EXPECT_EQ(0, allocator.live);
}

// Walks the lookup through a running transition from either kind of list, an idle machine and
// indices that lead nowhere, which must give null instead of reading outside an array.
TEST(ControllerMemoryTests, TheRunningTransitionIsFoundInItsList)
{
    RecordingAllocator allocator;
    ControllerConstant* constant = ControllerConstantBuilder::Build(Controller(), allocator);
    ASSERT_NE(nullptr, constant);
    const StateMachineConstant& base = *constant->m_StateMachineArray[0];
    // A plain local record is enough, since each row sets the three fields that the lookup is
    // tested on.
    StateMachineMemory memory;
    struct Row
    {
        const char* name;
        bool inTransition;
        // The source picks the list and the index the entry in it: a source of 1 means the
        // transitions of state 1, and -1 the any-state list.
        int32_t index, source;
        // Compared by address: the two any-state transitions have equal contents, so a lookup that
        // returned the wrong one would otherwise pass.
        const TransitionConstant* expected;
        // Follows from the source, not from whether the entry exists: index 2 in the any-state
        // list of two gives a null transition, yet this stays true.
        bool fromAnyState;
    } rows[] = {
        { "none running", false, 0, 1, nullptr, false },
        { "a state's", true, 0, 1, base.m_StateConstantArray[1]->m_TransitionConstantArray[0].Get(), false },
        { "the any-state list's", true, 1, -1, base.m_AnyStateTransitionConstantArray[1].Get(), true },
        { "past the list", true, 2, -1, nullptr, true },
        { "a state without it", true, 0, 0, nullptr, false },
        { "a state past the machine", true, 0, 5, nullptr, false },
    };
    for (const Row& row : rows)
    {
        memory.m_InTransition = row.inTransition;
        memory.m_TransitionIndex = row.index;
        memory.m_TransitionSourceIndex = row.source;
        EXPECT_EQ(row.expected, GetActiveTransition(base, memory)) << row.name;
        EXPECT_EQ(row.fromAnyState, IsTransitionFromAnyState(memory)) << row.name;
    }
    allocator.Deallocate(constant);
}

// Here every array and record is an allocation of its own, unlike the builder's constants, so the
// destroy functions must release each piece separately.
TEST(ControllerMemoryTests, ConstantsBuiltPieceByPieceAreReleased)
{
    RecordingAllocator allocator;
    // Zeroes the memory because the destroy functions read these records: a count that is not set
    // below has to be 0.
    auto piece = [&](size_t size) {
        void* memory = allocator.Allocate(size, 8);
        std::memset(memory, 0, size);
        return memory;
    };
    auto* machine = static_cast<StateMachineConstant*>(piece(sizeof(StateMachineConstant)));
    auto* states = static_cast<OffsetPtr<StateConstant>*>(piece(sizeof(OffsetPtr<StateConstant>)));
    machine->m_StateConstantArray.Set(states);
    machine->m_StateConstantCount = 1;
    // This array and the selector array keep a count of 0, so they must be released because they
    // exist, not because they have entries.
    machine->m_AnyStateTransitionConstantArray.Set(static_cast<OffsetPtr<TransitionConstant>*>(piece(8)));
    machine->m_SelectorStateConstantArray.Set(static_cast<OffsetPtr<SelectorStateConstant>*>(piece(8)));
    auto* state = static_cast<StateConstant*>(piece(sizeof(StateConstant)));
    state->m_TransitionConstantArray.Set(static_cast<OffsetPtr<TransitionConstant>*>(piece(8)));
    state->m_BlendTreeConstantIndexArray.Set(static_cast<int32_t*>(piece(4)));
    state->m_BlendTreeConstantArray.Set(static_cast<OffsetPtr<BlendTreeConstant>*>(piece(8)));
    states[0].Set(state);
    // The state goes through its own call before the machine. The live count ends at 0 only if the
    // machine then releases its three arrays and itself, but not the state a second time.
    DestroyStateConstant(state, allocator);
    DestroyStateMachineConstant(machine, allocator);
    EXPECT_EQ(0, allocator.live);
    DestroyStateConstant(nullptr, allocator);
    DestroyStateMachineConstant(nullptr, allocator);
}
} // namespace
