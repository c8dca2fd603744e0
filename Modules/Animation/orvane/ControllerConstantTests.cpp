// The controller blob: record layouts, the builder's one-block layout with its identifiers and
// per-layer data, the lookups over it and the check that guards blobs read from outside.

#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

namespace
{
using namespace orvane;
using Description = ControllerDescription;

// Hashes the bytes of the text without its terminating zero. The tests compare the result with the
// IDs in a built blob, so it must give the same value as the builder's own hashing. The text must
// not be null, because strlen reads it.
uint32_t Crc(const char* text)
{
    return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), text, std::strlen(text)));
}

// Pins where fields sit in memory, so an inserted, removed or resized member shows up as a moved
// offset. For the controller, the layer table at 8 takes 8 bytes, the next count at 16 is padded
// to 24 for the state machine table, and m_Values at 32 puts the defaults at 40.
TEST(ControllerConstantTests, RecordsHaveTheirOffsets)
{
    struct Row
    {
        const char* field;
        size_t offset, expected;
    } rows[] = {
        { "controller layers", offsetof(ControllerConstant, m_LayerArray), 8 },
        { "controller state machines", offsetof(ControllerConstant, m_StateMachineArray), 24 },
        { "controller defaults", offsetof(ControllerConstant, m_DefaultValues), 40 },
        { "layer skeleton mask", offsetof(LayerConstant, m_SkeletonMask), 24 },
        { "layer blending", offsetof(LayerConstant, m_LayerBlendingMode), 36 },
        { "layer timing", offsetof(LayerConstant, m_SyncedLayerAffectsTiming), 45 },
        { "machine selectors", offsetof(StateMachineConstant, m_SelectorStateConstantArray), 40 },
        { "machine layers", offsetof(StateMachineConstant, m_SynchronizedLayerCount), 52 },
        { "state tree indices", offsetof(StateConstant, m_BlendTreeConstantIndexArray), 24 },
        { "state third id", offsetof(StateConstant, m_NameID), 56 },
        { "state time parameter", offsetof(StateConstant, m_TimeParamID), 76 },
        { "state mirror", offsetof(StateConstant, m_Mirror), 91 },
        { "transition destination", offsetof(TransitionConstant, m_DestinationState), 16 },
        { "transition fixed", offsetof(TransitionConstant, m_HasFixedDuration), 45 },
        { "transition interruption", offsetof(TransitionConstant, m_InterruptionSource), 48 },
        { "transition to self", offsetof(TransitionConstant, m_CanTransitionToSelf), 53 },
        { "selector entry", offsetof(SelectorStateConstant, m_IsEntry), 20 },
        { "selector transition conditions", offsetof(SelectorTransitionConstant, m_ConditionConstantArray), 8 },
        { "node direct data", offsetof(BlendTreeNodeConstant, m_BlendDirectData), 40 },
        { "node clip", offsetof(BlendTreeNodeConstant, m_ClipIndex), 48 },
        { "node mirror", offsetof(BlendTreeNodeConstant, m_Mirror), 60 },
        { "2-D neighbours", offsetof(Blend2dDataConstant, m_ChildNeighborListArray), 72 },
        { "direct normalize", offsetof(BlendDirectDataConstant, m_Normalize), 16 },
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists all the
    // fields that moved.
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, row.offset) << row.field;
}

// A node without children, which plays the clip of the given index. Its length of 2 is the same
// for all leaves, so tests tell leaves apart by clip.
Description::BlendNode Leaf(int32_t clip)
{
    Description::BlendNode leaf;
    leaf.clipIndex = clip;
    leaf.duration = 2;
    return leaf;
}

// One state machine of two synchronized layers: "Idle" plays a 1-D tree on layer 0 and a
// direct one on layer 1; "Run" plays nothing on layer 0 and has no entry for layer 1; an entry
// selector leads to "Run" on a trigger.
Description TwoLayerController()
{
    Description d;
    // After name and type come the float, int and bool defaults, so "Lives" must pass a 0 for the
    // float before its 3, and "Grounded" passes two zeros before true. "Jump" gives no default and
    // ends up false. The four types cover the float, int and bool value arrays, with the trigger
    // and the bool sharing the last one.
    d.parameters = { { "Speed", kFloatType, 0.5f }, { "Jump", kTriggerType }, { "Lives", kIntType, 0, 3 }, { "Grounded", kBoolType, 0, 0, true } };
    Description::BlendNode root;
    root.parameter = "Speed";
    // Children are indices into the node list of the same tree, where the root is node 0, so 1 and
    // 2 are the two leaves that follow it. Thresholds run parallel to the children: clip 0 belongs
    // to "Speed" 0 and clip 1 to "Speed" 1.
    root.children = { 1, 2 };
    root.thresholds = { 0, 1 };
    Description::BlendNode direct;
    direct.type = kBlendDirect;
    direct.children = { 1, 2 };
    // One parameter per child, in child order: "Speed" goes with the leaf of clip 2 and "Lives"
    // with the leaf of clip 3.
    direct.directParameters = { "Speed", "Lives" };
    direct.normalize = true;
    Description::State idle;
    idle.name = "Idle";
    idle.blendTrees = { { { root, Leaf(0), Leaf(1) } }, { { direct, Leaf(2), Leaf(3) } } };
    // The position is the synchronized layer and the value is the index of a tree in blendTrees,
    // so layer 0 gets the 1-D tree and layer 1 the direct one.
    idle.blendTreePerLayer = { 0, 1 };
    idle.speedParameter = "Speed";
    idle.loop = true;
    Description::Transition toRun;
    // An index into machine.states as listed further down, where "Idle" is 0 and "Run" is 1.
    // Reordering that list would redirect this transition.
    toRun.destination = 1;
    toRun.conditions = { { kConditionGreater, "Speed", 0.75f } };
    toRun.hasExitTime = true;
    toRun.exitTime = 0.75f;
    idle.transitions = { toRun };
    Description::State run;
    run.name = "Run";
    // One entry for a machine of two layers is deliberately short: it exercises both the explicit
    // -1 and the missing entry.
    run.blendTreePerLayer = { -1 };
    Description::StateMachine machine;
    machine.name = "Base";
    machine.synchronizedLayerCount = 2;
    machine.states = { idle, run };
    Description::Transition toEntry;
    // Destinations of states and selectors share one number range. Values from
    // kSelectorStateEncoding upward mean a selector, so adding 0 picks the first one.
    toEntry.destination = kSelectorStateEncoding + 0;
    machine.anyStateTransitions = { toEntry };
    // The selector is marked as an entry and has a single transition, to state 1 ("Run"), on the
    // condition that "Jump" is set. Its name already holds the machine's prefix, unlike the names
    // of the states.
    machine.selectors = { { "Base.Entry", true, { { 1, { { kConditionIf, "Jump" } } } } } };
    d.stateMachines = { machine };
    Description::Layer synced;
    synced.synchronizedIndex = 1;
    synced.blendingMode = kLayerBlendingAdditive;
    synced.defaultWeight = 0.25f;
    synced.skeletonMask = { { 7, 0.5f } };
    // The first layer keeps its defaults: state machine 0, synchronized index 0 and no skeleton
    // mask. The second one shares that machine and differs in its index, so both follow the same
    // states but read different trees.
    d.layers = { Description::Layer{}, synced };
    return d;
}

TEST(ControllerConstantTests, TheBuilderLaysOutTheWholeControllerInOneBlock)
{
    RecordingAllocator allocator;
    ControllerConstant* controller = ControllerConstantBuilder::Build(TwoLayerController(), allocator);
    ASSERT_NE(nullptr, controller);
    // The allocator records a size per allocation, so a count of one shows that records, tables
    // and arrays share a single block. That is why one Deallocate of the controller at the end is
    // enough.
    EXPECT_EQ(1u, allocator.sizes.size());
    // Null means that the check found nothing wrong; otherwise it returns a non-null result.
    EXPECT_EQ(nullptr, CheckControllerConstant(*controller));

    const ValueArrayConstant& values = *controller->m_Values;
    // The lines below index the array up to 3, so a wrong count has to stop the test here.
    ASSERT_EQ(4u, values.m_Count);
    EXPECT_EQ(Crc("Speed"), values.m_ValueArray[0].m_ID);
    EXPECT_EQ(uint32_t(kTriggerType), values.m_ValueArray[1].m_Type);
    const ValueArray& defaults = *controller->m_DefaultValues;
    // A default takes two steps to find: the parameter's entry gives its type and an index, and
    // that index counts within the array of that type. "Lives" is parameter 2 but the single int,
    // so its index is 0.
    EXPECT_EQ(0.5f, defaults.m_FloatValues[values.m_ValueArray[0].m_Index]);
    EXPECT_EQ(3, defaults.m_IntValues[values.m_ValueArray[2].m_Index]);
    EXPECT_FALSE(defaults.m_BoolValues[values.m_ValueArray[1].m_Index]);
    EXPECT_TRUE(defaults.m_BoolValues[values.m_ValueArray[3].m_Index]);

    const StateMachineConstant& machine = *controller->m_StateMachineArray[0];
    const StateConstant& idle = *machine.m_StateConstantArray[0];
    EXPECT_EQ(Crc("Base.Idle"), idle.m_FullPathID);
    EXPECT_EQ(Crc("Base.Idle"), idle.m_PathID);
    EXPECT_EQ(Crc("Idle"), idle.m_NameID);
    EXPECT_EQ(Crc("Speed"), idle.m_SpeedParamID);
    // The description names no mirror parameter for this state, and the blob holds 0 in its place.
    EXPECT_EQ(0u, idle.m_MirrorParamID);
    const TransitionConstant& toRun = *idle.m_TransitionConstantArray[0];
    // Transition names are put together from the two ends. The full path puts the machine's name
    // before the source state, while the name ID leaves it out. With no name set by the
    // description, the user name ID equals the name ID.
    EXPECT_EQ(Crc("Base.Idle -> Run"), toRun.m_FullPathID);
    EXPECT_EQ(Crc("Idle -> Run"), toRun.m_NameID);
    EXPECT_EQ(Crc("Idle -> Run"), toRun.m_UserNameID);
    EXPECT_EQ(Crc("Speed"), toRun.m_ConditionConstantArray[0]->m_ParameterID);
    const TransitionConstant& toEntry = *machine.m_AnyStateTransitionConstantArray[0];
    // A transition that belongs to the machine rather than to a state uses "AnyState" as its
    // source, and the selector's name goes in as it was given.
    EXPECT_EQ(Crc("AnyState -> Base.Entry"), toEntry.m_NameID);
    // 30000 + k names selector k of the same machine.
    const SelectorStateConstant& entry = *machine.m_SelectorStateConstantArray[toEntry.m_DestinationState - kSelectorStateEncoding];
    EXPECT_EQ(Crc("Base.Entry"), entry.m_FullPathID);
    EXPECT_TRUE(entry.m_IsEntry);
    EXPECT_EQ(1u, entry.m_TransitionConstantArray[0]->m_Destination);

    // Each layer reads the state's data at its synchronized index.
    const LayerConstant& synced = *controller->m_LayerArray[1];
    EXPECT_EQ(kLayerBlendingAdditive, synced.m_LayerBlendingMode);
    EXPECT_EQ(0.5f, synced.m_SkeletonMask->m_Data[0].m_Weight);
    EXPECT_TRUE(controller->m_LayerArray[0]->m_SkeletonMask.IsNull());
    // The comparison is of addresses, so it proves that the lookup returns the tree inside the
    // state's own table and not an equal one.
    EXPECT_EQ(idle.m_BlendTreeConstantArray[0].Get(), GetBlendTree(idle, controller->m_LayerArray[0]->m_StateMachineSynchronizedLayerIndex));
    const BlendTreeConstant* layerOneTree = GetBlendTree(idle, synced.m_StateMachineSynchronizedLayerIndex);
    ASSERT_EQ(idle.m_BlendTreeConstantArray[1].Get(), layerOneTree);
    const BlendDirectDataConstant& direct = *layerOneTree->m_NodeArray[0]->m_BlendDirectData;
    EXPECT_EQ(Crc("Lives"), direct.m_ChildParameterIDArray[1]);
    EXPECT_TRUE(direct.m_Normalize);
    // Counts leaves and not the direct node above them: clips 2 and 3 make 2.
    EXPECT_EQ(2u, GetBlendTreeMotionCount(*layerOneTree));

    // Index -1 plays nothing, and so does a layer the description gave no entry.
    const StateConstant& run = *machine.m_StateConstantArray[1];
    // The count comes from the machine's two layers, not from the single entry that the
    // description listed for "Run".
    EXPECT_EQ(2u, run.m_SynchronizedLayerCount);
    EXPECT_EQ(nullptr, GetBlendTree(run, 0));
    EXPECT_EQ(nullptr, GetBlendTree(run, 1));

    // A state is found by its short name as well as by its full path, and the result is its index
    // in the machine. An ID that matches neither gives -1.
    EXPECT_EQ(1, FindState(machine, Crc("Run")));
    EXPECT_EQ(0, FindState(machine, Crc("Base.Idle")));
    EXPECT_EQ(-1, FindState(machine, Crc("Walk")));

    allocator.Deallocate(controller);
    EXPECT_EQ(0, allocator.live);
}

// With nothing to hold, the layer table stays null beside a count of 0, but the parameter record
// still exists and is simply empty. Code can therefore read m_Values->m_Count without testing the
// pointer first.
TEST(ControllerConstantTests, AnEmptyDescriptionBuildsAnEmptyController)
{
    RecordingAllocator allocator;
    ControllerConstant* controller = ControllerConstantBuilder::Build(Description{}, allocator);
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(0u, controller->m_LayerCount);
    EXPECT_TRUE(controller->m_LayerArray.IsNull());
    EXPECT_EQ(0u, controller->m_Values->m_Count);
    EXPECT_EQ(nullptr, CheckControllerConstant(*controller));
    allocator.Deallocate(controller);
}

TEST(ControllerConstantTests, DescriptionsTheBlobCannotHoldAreRefused)
{
    // A row breaks one rule of a valid description. Destination 7 is past the two states and below
    // the selector range, popping a threshold leaves 1 for 2 children, and layer machine 3 is past
    // the single machine.
    struct Row
    {
        const char* name;
        void (*damage)(Description&);
    } rows[] = {
        { "a parameter of another kind", [](Description& d) { d.parameters.push_back({ "Where", kPositionType }); } },
        { "a destination past the states", [](Description& d) { d.stateMachines[0].states[0].transitions[0].destination = 7; } },
        { "fewer thresholds than children", [](Description& d) { d.stateMachines[0].states[0].blendTrees[0].nodes[0].thresholds.pop_back(); } },
        { "a layer past the machines", [](Description& d) { d.layers[0].stateMachine = 3; } },
    };
    for (const Row& row : rows)
    {
        RecordingAllocator allocator;
        // A fresh description for each row keeps one row's damage from hiding behind that of the
        // row before.
        Description d = TwoLayerController();
        row.damage(d);
        EXPECT_EQ(nullptr, ControllerConstantBuilder::Build(d, allocator)) << row.name;
        // A refusal must not leave memory behind, since the caller gets no pointer to free.
        EXPECT_EQ(0, allocator.live) << row.name;
    }
}

TEST(ControllerConstantTests, MotionCountsVisitEachReachableLeafOnce)
{
    Description::BlendNode root, inner;
    root.children = { 1, 2 };
    root.thresholds = { 0, 1 };
    inner.children = { 3, 4 };
    inner.thresholds = { 0, 1 };
    Description::BlendNode unreachable = Leaf(9);
    Description d;
    Description::State state;
    state.name = "S";
    // The root, node 0, leads to nodes 1 and 2, and the inner node 2 leads to nodes 3 and 4. Node
    // 5 is in no child list. The walk reaches leaves 1, 3 and 4, which makes 3 motions. The second
    // tree has no nodes and must count 0.
    state.blendTrees = { { { root, Leaf(0), inner, Leaf(1), Leaf(2), unreachable } }, {} };
    Description::StateMachine machine;
    machine.name = "M";
    machine.states = { state };
    d.stateMachines = { machine };
    memory::ChainedAllocator allocator(1024, kMemTempAlloc);
    ControllerConstant* controller = ControllerConstantBuilder::Build(d, allocator);
    ASSERT_NE(nullptr, controller);
    const StateConstant& built = *controller->m_StateMachineArray[0]->m_StateConstantArray[0];
    // Taken as a non-const reference because the child lists are overwritten further down.
    BlendTreeConstant& tree = *built.m_BlendTreeConstantArray[0];
    EXPECT_EQ(3u, GetBlendTreeMotionCount(tree));
    EXPECT_EQ(0u, GetBlendTreeMotionCount(*built.m_BlendTreeConstantArray[1]));

    // Child lists that loop back (only data from outside can hold them) still end.
    tree.m_NodeArray[2]->m_ChildIndices[0] = 0;
    tree.m_NodeArray[2]->m_ChildIndices[1] = 1;
    // Node 2 now points to the root and to leaf 1. Both have been visited by way of the root, so
    // leaf 1 is counted once and the result is 1. Without remembering visited nodes the walk would
    // go round forever.
    EXPECT_EQ(1u, GetBlendTreeMotionCount(tree));
    // The check refuses this tree because a child index must be greater than that of its parent,
    // and 0 under node 2 is not. That order is what rules out loops.
    EXPECT_NE(nullptr, CheckControllerConstant(*controller));
    allocator.Release();
}

TEST(ControllerConstantTests, FloatArrayRecords)
{
    memory::ChainedAllocator allocator(256, kMemTempAlloc);
    FloatArray array;
    // A size of zero counts as success and leaves a null pointer, so a false result can be kept
    // for failure.
    ASSERT_TRUE(InitFloatArray(array, 0, allocator));
    EXPECT_EQ(0u, array.m_Count);
    EXPECT_TRUE(array.m_Data.IsNull());
    ASSERT_TRUE(InitFloatArray(array, 3, allocator));
    ASSERT_EQ(3u, array.m_Count);
    EXPECT_EQ(0.0f, array.m_Data[2]);
    array.m_Data[0] = 1;
    array.m_Data[1] = 2;
    // The nines mark slots that a copy must leave alone.
    float buffer[4] = { 9, 9, 9, 9 };
    CopyFloatArray(array, 2, buffer);
    EXPECT_EQ(1.0f, buffer[0]);
    EXPECT_EQ(2.0f, buffer[1]);
    EXPECT_EQ(9.0f, buffer[2]);
    // Asks for 4 values from a record of 3, so the copy stops at 3: slot 2 takes the zero the
    // array was initialized with, and slot 3 keeps its nine.
    CopyFloatArray(array, 4, buffer);
    EXPECT_EQ(0.0f, buffer[2]);
    EXPECT_EQ(9.0f, buffer[3]) << "never more than the record holds";
    allocator.Release();
}

TEST(ControllerConstantTests, TheCheckNamesIndicesOutsideTheBlob)
{
    // Many rows use the first value past a range: machine 1 of 1, synchronized index 2 of 2, state
    // 2 of 2. Others break an agreement between two fields, such as 1 threshold for 2 children, a
    // 2-D blend type on a node built with 1-D data, or 3 layers in a machine whose states hold 2.
    struct Row
    {
        const char* fault;
        std::function<void(ControllerConstant&)> damage;
    } rows[] = {
        { "layer's state machine", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 1; } },
        { "synchronized index", [](ControllerConstant& c) { c.m_LayerArray[1]->m_StateMachineSynchronizedLayerIndex = 2; } },
        { "default state", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_DefaultState = 2; } },
        { "state destination", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 2; } },
        { "selector destination", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_AnyStateTransitionConstantArray[0]->m_DestinationState = kSelectorStateEncoding + 1; } },
        { "selector transition", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 5; } },
        { "blend-tree index", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[1] = 2; } },
        { "layers per state", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_SynchronizedLayerCount = 3; } },
        { "child before parent", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[1] = 0; } },
        { "thresholds", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend1dData->m_ChildThresholdCount = 1; } },
        { "blend type", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_BlendType = 5; } },
        { "2-D data", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_BlendType = kBlendFreeformCartesian2D; } },
        { "direct parameters", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[1]->m_NodeArray[0]->m_BlendDirectData->m_ChildParameterIDCount = 1; } },
        { "parameter default", [](ControllerConstant& c) { c.m_Values->m_ValueArray[2].m_Index = 1; } },
        { "empty slot", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[1].Set(nullptr); } },
    };
    for (const Row& row : rows)
    {
        memory::ChainedAllocator allocator(1024, kMemTempAlloc);
        ControllerConstant* controller = ControllerConstantBuilder::Build(TwoLayerController(), allocator);
        ASSERT_NE(nullptr, controller);
        // The damage goes into the finished blob and not into the description, since the builder
        // would refuse some of these faults before the check could see them.
        row.damage(*controller);
        EXPECT_NE(nullptr, CheckControllerConstant(*controller)) << row.fault;
        allocator.Release();
    }
}
} // namespace
