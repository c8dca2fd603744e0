// The controller blob's stored form: the whole blob through the stream and the type-checked
// reader into the reader's allocator, the shape of its tables and arrays in the type tree, and
// layers stored under their old names.

#include "Modules/Animation/orvane/BlobTransfer.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace orvane;
using Description = ControllerDescription;

// Two layers over one machine of two states; a freeform tree with neighbours, a direct tree.
Description Sample()
{
    Description d;
    // The third value is the float default and the fourth the int default, so "N" needs a 0 in the
    // float place before its 4.
    d.parameters = { { "X", kFloatType, 0.25f }, { "Y", kFloatType }, { "Go", kTriggerType }, { "N", kIntType, 0, 4 } };
    Description::BlendNode freeform;
    freeform.type = kBlendFreeformDirectional2D;
    freeform.parameter = "X";
    freeform.parameterY = "Y";
    // Node indices in the tree assembled further down as { freeform, a, b }: 1 is a and 2 is b.
    freeform.children = { 1, 2 };
    freeform.positions = { { 0, 1 }, { 1, 0 } };
    freeform.magnitudes = { 1, 1 };
    // Two children give four pairs, and entry i * 2 + j is position j minus position i. Entry 1 is
    // (1, 0) - (0, 1) = (1, -1), entry 2 its opposite, and the pairs of a child with itself are
    // zero. The list below keeps the same order.
    freeform.pairVectors = { { 0, 0 }, { 1, -1 }, { -1, 1 }, { 0, 0 } };
    freeform.pairAverageInverseMagnitudes = { 0, 1, 1, 0 };
    // Each child has the other as its neighbour, given by position among the children: 0 and 1
    // here, not the node indices 1 and 2.
    freeform.neighbors = { { 1 }, { 0 } };
    Description::BlendNode a, b;
    a.clipIndex = 0;
    a.duration = 1.5f;
    b.clipIndex = 1;
    b.mirror = true;
    b.cycleOffset = 0.5f;
    Description::BlendNode direct;
    direct.type = kBlendDirect;
    // In its own tree { direct, a }, node 1 is a. One child calls for one direct parameter.
    direct.children = { 1 };
    direct.directParameters = { "N" };
    Description::State walk;
    walk.name = "Walk";
    walk.blendTrees = { { { freeform, a, b } }, { { direct, a } } };
    // Layer 0 plays the freeform tree and layer 1 the direct one. The two entries match the
    // machine's synchronizedLayerCount of 2, which the check demands.
    walk.blendTreePerLayer = { 0, 1 };
    walk.speed = 2;
    walk.mirror = true;
    Description::Transition out;
    // State 1 is "Stop", going by the order in which the machine lists its states.
    out.destination = 1;
    out.conditions = { { kConditionIf, "Go" }, { kConditionLess, "X", 0.5f } };
    out.duration = 0.25f;
    out.interruptionSource = kInterruptionDestinationThenSource;
    out.canTransitionToSelf = true;
    // The braces copy, so the transition has to be complete before it goes into the state, and
    // likewise the state before the machine and the machine before the description.
    walk.transitions = { out };
    Description::State stop;
    stop.name = "Stop";
    Description::StateMachine machine;
    machine.name = "Base";
    machine.synchronizedLayerCount = 2;
    machine.states = { walk, stop };
    // A selector that is not an entry, with one transition to state 0, "Walk", taken on "N" not
    // equal to 2.
    machine.selectors = { { "Base.Exit", false, { { 0, { { kConditionNotEqual, "N", 2 } } } } } };
    machine.defaultState = 1;
    d.stateMachines = { machine };
    // Both layers keep the default state machine index 0; the synchronized index alone tells which
    // of the machine's two layers each one is.
    Description::Layer synced;
    synced.synchronizedIndex = 1;
    synced.ikPass = true;
    // Pairs of path hash and weight. They differ in both parts, so a swapped or shifted element
    // would show in the comparison.
    synced.skeletonMask = { { 11, 0 }, { 12, 1 } };
    d.layers = { Description::Layer{}, synced };
    return d;
}

// Here a is the built blob and b the one read back. Literals are compared where Sample sets a
// plain value, and a's fields where the value is a hash or an index the builder made, so a must
// come from Sample. A failing ASSERT leaves this function only; the calling test goes on.
void ExpectSameController(const ControllerConstant& a, const ControllerConstant& b)
{
    // Has to come first: the lines below follow table slots and offset pointers of b without null
    // tests, relying on what this check establishes.
    ASSERT_EQ(nullptr, CheckControllerConstant(b));
    ASSERT_EQ(a.m_LayerCount, b.m_LayerCount);
    const LayerConstant& la = *a.m_LayerArray[1];
    const LayerConstant& lb = *b.m_LayerArray[1];
    EXPECT_EQ(la.m_StateMachineSynchronizedLayerIndex, lb.m_StateMachineSynchronizedLayerIndex);
    EXPECT_TRUE(la.m_BodyMask == lb.m_BodyMask);
    EXPECT_TRUE(lb.m_IKPass);
    ASSERT_EQ(2u, lb.m_SkeletonMask->m_Count);
    EXPECT_EQ(12u, lb.m_SkeletonMask->m_Data[1].m_PathHash);
    EXPECT_EQ(1.0f, lb.m_SkeletonMask->m_Data[1].m_Weight);

    ASSERT_EQ(4u, b.m_Values->m_Count);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a.m_Values->m_ValueArray[i].m_ID, b.m_Values->m_ValueArray[i].m_ID);
        EXPECT_EQ(a.m_Values->m_ValueArray[i].m_Type, b.m_Values->m_ValueArray[i].m_Type);
        EXPECT_EQ(a.m_Values->m_ValueArray[i].m_Index, b.m_Values->m_ValueArray[i].m_Index);
    }
    EXPECT_EQ(0.25f, b.m_DefaultValues->m_FloatValues[0]);
    // "N" is the fourth parameter but the first int, so its default sits in slot 0 of the int
    // values.
    EXPECT_EQ(4, b.m_DefaultValues->m_IntValues[0]);

    const StateMachineConstant& ma = *a.m_StateMachineArray[0];
    const StateMachineConstant& mb = *b.m_StateMachineArray[0];
    EXPECT_EQ(1u, mb.m_DefaultState);
    EXPECT_EQ(2u, mb.m_SynchronizedLayerCount);
    const StateConstant& sa = *ma.m_StateConstantArray[0];
    const StateConstant& sb = *mb.m_StateConstantArray[0];
    EXPECT_EQ(sa.m_FullPathID, sb.m_FullPathID);
    EXPECT_EQ(sa.m_PathID, sb.m_PathID);
    EXPECT_EQ(sa.m_NameID, sb.m_NameID);
    EXPECT_EQ(2.0f, sb.m_Speed);
    EXPECT_TRUE(sb.m_Mirror);
    // Layer 1 must still play tree 1, the direct one; the default layer's entry is 0.
    EXPECT_EQ(1, sb.m_BlendTreeConstantIndexArray[1]);
    const TransitionConstant& tb = *sb.m_TransitionConstantArray[0];
    EXPECT_EQ(sa.m_TransitionConstantArray[0]->m_FullPathID, tb.m_FullPathID);
    EXPECT_EQ(0.25f, tb.m_TransitionDuration);
    EXPECT_EQ(uint32_t(kInterruptionDestinationThenSource), tb.m_InterruptionSource);
    EXPECT_TRUE(tb.m_CanTransitionToSelf);
    ASSERT_EQ(2u, tb.m_ConditionConstantCount);
    EXPECT_EQ(uint32_t(kConditionLess), tb.m_ConditionConstantArray[1]->m_ConditionMode);
    EXPECT_EQ(0.5f, tb.m_ConditionConstantArray[1]->m_Threshold);
    const SelectorStateConstant& exit = *mb.m_SelectorStateConstantArray[0];
    EXPECT_FALSE(exit.m_IsEntry);
    EXPECT_EQ(2.0f, exit.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_Threshold);

    const BlendTreeConstant& tree = *sb.m_BlendTreeConstantArray[0];
    ASSERT_EQ(3u, tree.m_NodeCount);
    const BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
    EXPECT_EQ(uint32_t(kBlendFreeformDirectional2D), root.m_BlendType);
    EXPECT_EQ(a.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_BlendParameterYID, root.m_BlendParameterYID);
    const Blend2dDataConstant& data = *root.m_Blend2dData;
    EXPECT_TRUE((float2{ 1, 0 }) == data.m_ChildPositionArray[1]);
    // Entry 2 is the pair of child 1 and child 0: (0, 1) - (1, 0) = (-1, 1). The entry differs
    // from its mirror in sign, so a transposed array would fail.
    EXPECT_TRUE((float2{ -1, 1 }) == data.m_ChildPairVectorArray[2]);
    EXPECT_EQ(1.0f, data.m_ChildPairAvgMagInvArray[1]);
    ASSERT_EQ(2u, data.m_ChildNeighborListCount);
    // Reaches an array nested inside an array element: the second child's list holds the first
    // child, position 0.
    EXPECT_EQ(0u, data.m_ChildNeighborListArray[1].m_NeighborArray[0]);
    EXPECT_EQ(1.5f, tree.m_NodeArray[1]->m_Duration);
    EXPECT_TRUE(tree.m_NodeArray[2]->m_Mirror);
    EXPECT_EQ(0.5f, tree.m_NodeArray[2]->m_CycleOffset);
    EXPECT_EQ(1u, tree.m_NodeArray[2]->m_ClipIndex);
    // The root keeps the description's clipIndex of -1, which the blob expresses as
    // kBlendTreeInnerNode.
    EXPECT_EQ(kBlendTreeInnerNode, root.m_ClipIndex);
    // Three nodes but two motions: the leaves count, the inner root does not.
    EXPECT_EQ(2u, GetBlendTreeMotionCount(tree));
    const BlendDirectDataConstant& direct = *sb.m_BlendTreeConstantArray[1]->m_NodeArray[0]->m_BlendDirectData;
    EXPECT_EQ(ControllerConstantBuilder::NameHash("N"), direct.m_ChildParameterIDArray[0]);
}

// One stored copy is read twice, and each result is compared with the built blob on its own, so a
// failure shows which reader caused it.
TEST(ControllerConstantStoredFormTests, TheBlobRoundTripsThroughBothReaders)
{
    // Holds the built blob as well as the memory of both read copies, so it is released only after
    // the last comparison.
    memory::ChainedAllocator allocator(4096, kMemTempAlloc);
    ControllerConstant* controller = ControllerConstantBuilder::Build(Sample(), allocator);
    ASSERT_NE(nullptr, controller);
    Stored stored = Store(*controller);
    {
        ControllerConstant streamed;
        MemoryCacheReader source(stored.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, stored.bytes.size());
        // Must be set before Transfer, since that is when the reader needs the allocator for the
        // tables and arrays it fills.
        reader.SetUserData(static_cast<RuntimeBaseAllocator*>(&allocator));
        streamed.Transfer(reader);
        EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        reader.GetCachedReader().End();
        ExpectSameController(*controller, streamed);
    }
    ControllerConstant checked;
    CheckedReadValue(stored, checked, static_cast<RuntimeBaseAllocator*>(&allocator));
    ExpectSameController(*controller, checked);
    allocator.Release();
}

// The type tree's node at the path of names below root.
TypeTreeIterator Child(TypeTreeIterator node, const char* name)
{
    // Looks at direct children only, so a path is walked one name per call. A missing name records
    // a failure and returns the node it was given, which lets the caller carry on with a valid
    // iterator.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    ADD_FAILURE() << "no field " << name << " under " << node.Name();
    return node;
}

TEST(ControllerConstantStoredFormTests, TablesAndArraysAreStoredAsVectors)
{
    // An empty controller is enough: the type tree describes types, not contents, so even the
    // deepest paths below exist while every count is zero.
    ControllerConstant shape;
    Stored stored = Store(shape);
    // A vector contributes the levels "Array" and then "size" or "data", and an OffsetPtr adds a
    // "data" of its own. A table element is therefore reached by "Array", "data", "data", an
    // element of a plain array by "Array", "data".
    struct Row
    {
        std::vector<const char*> path;
        const char* type;
    } rows[] = {
        { { "m_LayerArray" }, "vector" },
        { { "m_LayerArray", "Array" }, "Array" },
        { { "m_LayerArray", "Array", "size" }, "int" },
        { { "m_LayerArray", "Array", "data" }, "OffsetPtr" },
        { { "m_LayerArray", "Array", "data", "data" }, "LayerConstant" },
        { { "m_LayerArray", "Array", "data", "data", "m_SkeletonMask", "data", "m_Data", "Array", "data" }, "SkeletonMaskElement" },
        { { "m_StateMachineArray", "Array", "data", "data", "m_StateConstantArray", "Array", "data", "data", "m_BlendTreeConstantArray", "Array", "data", "data",
            "m_NodeArray", "Array", "data", "data", "m_Blend1dData", "data", "m_ChildThresholdArray", "Array", "data" },
          "float" },
        { { "m_StateMachineArray", "Array", "data", "data", "m_StateConstantArray", "Array", "data", "data", "m_BlendTreeConstantArray", "Array", "data", "data",
            "m_NodeArray", "Array", "data", "data", "m_Blend2dData", "data", "m_ChildNeighborListArray", "Array", "data" },
          "MotionNeighborList" },
        { { "m_Values", "data", "m_ValueArray", "Array", "data" }, "ValueConstant" },
        { { "m_DefaultValues", "data", "m_QuaternionValues", "Array", "data" }, "float4" },
    };
    for (const Row& row : rows)
    {
        TypeTreeIterator node = stored.tree.Root();
        for (const char* name : row.path)
            node = Child(node, name);
        EXPECT_STREQ(row.type, node.Type()) << row.path.back();
    }
    TypeTreeIterator quaternion = Child(Child(Child(Child(stored.tree.Root(), "m_DefaultValues"), "data"), "m_QuaternionValues"), "Array");
    // The mask isolates a single bit, so other meta flags on the element cannot affect the result.
    EXPECT_EQ(0x200000u, Child(quaternion, "data").GetNode().m_MetaFlag & 0x200000u);
}

// A controller of the older layout: its layers under their former names.
struct OldNamedController
{
    uint32_t count = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> layers;
    // Gives the stored root the current type's name, so the difference the reader has to bridge
    // lies in the field names.
    static const char* GetTypeString() { return "ControllerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "m_HumanLayerCount");
        // The elements are present-day LayerConstants; only the count and the table carry former
        // names here. OldNamedLayer covers a renamed field inside a layer.
        blob::TransferBlobTable(transfer, layers, count, "m_HumanLayerArray");
    }
};

// A layer of the older layout: its synchronized index under its former name.
struct OldNamedLayer
{
    uint32_t machine = 0;
    uint32_t motionSet = 0;
    static const char* GetTypeString() { return "LayerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(machine, "m_StateMachineIndex");
        transfer.Transfer(motionSet, "m_StateMachineMotionSetIndex");
    }
};

TEST(ControllerConstantStoredFormTests, OldNamesReadIntoTheNewFields)
{
    // Has to run before the reads below, which depend on the conversions to match former names
    // with the current fields.
    RegisterControllerConstantNameConversions();
    memory::ChainedAllocator allocator(4096, kMemTempAlloc);
    ControllerConstant* built = ControllerConstantBuilder::Build(Sample(), allocator);
    ASSERT_NE(nullptr, built);
    OldNamedController old;
    old.count = built->m_LayerCount;
    // Points at the built blob's own table instead of copying it, so the allocator must keep that
    // blob alive until Store has run.
    old.layers.Set(built->m_LayerArray.Get());
    Stored stored = Store(old);
    ControllerConstant back;
    CheckedReadValue(stored, back, static_cast<RuntimeBaseAllocator*>(&allocator));
    ASSERT_EQ(2u, back.m_LayerCount);
    // The second layer of Sample has synchronized index 1; finding it here shows that the table's
    // contents came across along with the count.
    EXPECT_EQ(1u, back.m_LayerArray[1]->m_StateMachineSynchronizedLayerIndex);
    EXPECT_TRUE(back.m_LayerArray[1]->m_IKPass);

    // State machine 0 and former motion set 3. No machine in Sample has that many layers, but a
    // lone layer is not put through CheckControllerConstant, so the value only has to arrive in
    // the renamed field.
    OldNamedLayer oldLayer{ 0, 3 };
    Stored storedLayer = Store(oldLayer);
    LayerConstant layer;
    CheckedReadValue(storedLayer, layer, static_cast<RuntimeBaseAllocator*>(&allocator));
    EXPECT_EQ(3u, layer.m_StateMachineSynchronizedLayerIndex);
    allocator.Release();
}
} // namespace
