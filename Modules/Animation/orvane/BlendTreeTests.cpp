// Blend-tree weights of the five blend types and the tree walk over trees the controller builder
// lays out: leaves, weighted duration, parameters missing, the scratch records' life.

#include "Modules/Animation/orvane/BlendTree.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace orvane;
using Description = ControllerDescription;

// A controller of one state playing tree, with float parameters of the given names; the
// parameters' values, an input over them and scratch records sized for the tree.
struct TreeHarness
{
    // The tree goes through ControllerConstantBuilder as part of a whole controller, so the tests
    // evaluate the built constants and not the description. Controller, values, output and
    // workspace all come from the one allocator and go with it.
    TreeHarness(const Description::BlendTree& tree, std::vector<const char*> parameters)
    {
        Description d;
        // All parameters are floats, so a parameter's position in this list is also the index that
        // Set takes into m_FloatValues.
        for (const char* name : parameters)
            d.parameters.push_back({ name, kFloatType });
        Description::State state;
        state.name = "S";
        state.blendTrees = { tree };
        state.blendTreePerLayer = { 0 };
        Description::StateMachine machine;
        machine.name = "M";
        machine.states = { state };
        d.stateMachines = { machine };
        d.layers = { Description::Layer{} };
        controller = ControllerConstantBuilder::Build(d, allocator);
        EXPECT_NE(nullptr, controller);
        values = CreateValueArray(*controller->m_Values, allocator);
        input.m_Values = controller->m_Values.Get();
        // input refers to the same value array that Set writes to, so the next Evaluate sees a
        // change without rebuilding anything.
        input.m_Parameters = values;
        const BlendTreeConstant& built = Tree();
        output = CreateBlendTreeOutput(GetBlendTreeMotionCount(built), allocator);
        workspace = CreateBlendTreeNodeWorkspace(built.m_NodeCount, allocator);
    }
    ~TreeHarness() { allocator.Release(); }
    const BlendTreeConstant& Tree() const { return *GetBlendTree(*controller->m_StateMachineArray[0]->m_StateConstantArray[0], 0); }
    const BlendTreeNodeConstant& Node(uint32_t n) const { return *Tree().m_NodeArray[n]; }
    void Set(uint32_t parameter, float value) { values->m_FloatValues[parameter] = value; }
    void Evaluate() { EvaluateBlendTree(Tree(), input, *output, *workspace, clips); }

    memory::ChainedAllocator allocator{ 4096, kMemTempAlloc };
    ControllerConstant* controller = nullptr;
    ValueArray* values = nullptr;
    BlendTreeInput input;
    BlendTreeOutput* output = nullptr;
    BlendTreeNodeWorkspace* workspace = nullptr;
    BlendTreeClipTable clips;
};

Description::BlendNode Leaf(int32_t clip, float duration = 1)
{
    Description::BlendNode leaf;
    leaf.clipIndex = clip;
    leaf.duration = duration;
    return leaf;
}

// children are indices into the tree's flat node list, with the root at 0: { 1, 2 } names the
// second and third nodes given to TreeHarness.
Description::BlendNode Inner(uint32_t type, std::vector<uint32_t> children)
{
    Description::BlendNode node;
    node.type = type;
    node.children = std::move(children);
    return node;
}

// At x = 0.25 child 0 gets (0.25 - 1) / (0 - 1) = 0.75, child 1 gets (0.25 - 0) / (1 - 0) = 0.25,
// and child 2 gets 0 because x is below the threshold before its own. Two thresholds equal to x
// give 1 each, a sum of 2: these weights are not normalised.
TEST(BlendTreeTests, OneDimensionalWeights)
{
    struct Row
    {
        const char* name;
        std::vector<float> thresholds;
        float x;
        std::vector<float> expected;
    } rows[] = {
        { "below the first", { 0, 1, 2 }, -1, { 1, 0, 0 } },
        { "above the last", { 0, 1, 2 }, 3, { 0, 0, 1 } },
        { "between", { 0, 1, 2 }, 0.25f, { 0.75f, 0.25f, 0 } },
        { "on a threshold", { 0, 1, 2 }, 1, { 0, 1, 0 } },
        { "two equal thresholds at x", { 1, 1 }, 1, { 1, 1 } },
    };
    for (const Row& row : rows)
    {
        Blend1dDataConstant data;
        std::vector<float> thresholds = row.thresholds;
        data.m_ChildThresholdCount = uint32_t(thresholds.size());
        data.m_ChildThresholdArray.Set(thresholds.data());
        // The -1 fill makes a child that was never written fail its comparison, since no row
        // expects -1.
        std::vector<float> weights(thresholds.size(), -1);
        Blend1DWeights(data, uint32_t(thresholds.size()), weights.data(), row.x);
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_FLOAT_EQ(row.expected[i], weights[i]) << row.name << " child " << i;
    }
}

// The 2-D data of children at positions, without pair data.
struct Positions
{
    // magnitudes and lists take their size from the member positions, not from the moved-from
    // argument, so positions must stay declared first. data points into these vectors: resizing
    // them, or copying the object, would leave it referring to the wrong storage.
    explicit Positions(std::vector<float2> at) : positions(std::move(at)), magnitudes(positions.size()), lists(positions.size())
    {
        for (size_t i = 0; i < positions.size(); ++i)
            magnitudes[i] = std::sqrt(positions[i].x * positions[i].x + positions[i].y * positions[i].y);
        data.m_ChildPositionCount = data.m_ChildMagnitudeCount = data.m_ChildNeighborListCount = uint32_t(positions.size());
        data.m_ChildPositionArray.Set(positions.data());
        data.m_ChildMagnitudeArray.Set(magnitudes.data());
        data.m_ChildNeighborListArray.Set(lists.data());
    }
    std::vector<float2> positions;
    std::vector<float> magnitudes;
    std::vector<MotionNeighborList> lists;
    Blend2dDataConstant data;
};

// At (0.5, 0.5) the children at (1, 0) and (0, 1) are the best aligned on either side; each gets
// 0.5 and the centre keeps 1 - 0.5 - 0.5 = 0. A single child gets 1 wherever it lies, and a second
// child at the origin ends the function with the weights still 0.
TEST(BlendTreeTests, SimpleDirectionalWeights)
{
    struct Row
    {
        const char* name;
        std::vector<float2> positions;
        float2 p;
        std::vector<float> expected;
    } rows[] = {
        { "origin without a centre: uniform", { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } }, { 0, 0 }, { 0.25f, 0.25f, 0.25f, 0.25f } },
        { "origin with a centre", { { 1, 0 }, { 0, 0 }, { 0, 1 } }, { 0, 0 }, { 0, 1, 0 } },
        { "two centres: all 0", { { 0, 0 }, { 0, 0 }, { 1, 0 } }, { 1, 0 }, { 0, 0, 0 } },
        { "between two directions", { { 0, 0 }, { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } }, { 0.5f, 0.5f }, { 0, 0.5f, 0.5f, 0, 0 } },
        { "inside: the centre keeps the rest", { { 0, 0 }, { 1, 0 }, { 0, 1 }, { -1, 0 } }, { 0.25f, 0.25f }, { 0.5f, 0.25f, 0.25f, 0 } },
        { "one child", { { 3, 3 } }, { 1, 0 }, { 1 } },
    };
    for (const Row& row : rows)
    {
        Positions children(row.positions);
        std::vector<float> weights(row.positions.size(), -1);
        Blend2DSimpleDirectionalWeights(children.data, uint32_t(weights.size()), weights.data(), row.p.x, row.p.y);
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(row.expected[i], weights[i], 1e-6f) << row.name << " child " << i;
    }
}

// The input is (2, 0). Child 0 lies in that direction and has raw weight 1; child 1 is a quarter
// turn away and has 0.5, so dividing by 1.5 gives 2/3 and 1/3. Its angle is negative because the
// turn from child to input is clockwise, and its second polar entry is 2 - 1 = 1.
TEST(BlendTreeTests, FreeformDirectionalWeightsWithoutNeighboursFollowTheAngle)
{
    Positions children({ { 1, 0 }, { 0, 1 } });
    float weights[2];
    float2 polar[2];
    Blend2DFreeformDirectionalWeights(children.data, 2, weights, polar, 2, 0);
    EXPECT_FLOAT_EQ(2.0f / 3.0f, weights[0]) << "1 - 0 / pi against 1 - (pi / 2) / pi, normalised";
    EXPECT_FLOAT_EQ(1.0f / 3.0f, weights[1]);
    EXPECT_FLOAT_EQ(-float(M_PI) / 2, polar[1].x);
    EXPECT_FLOAT_EQ(1.0f, polar[1].y);
}

// Two children at (0, 0) and (1, 0) that are each other's neighbours.
struct CartesianPair : Positions
{
    // pair01 serves child 0 against neighbour 1, at index 1 * 2 + 0 = 2, and pair10 the reverse,
    // at index 1. The diagonal entries stay 0 since no child lists itself as a neighbour.
    CartesianPair(float2 pair01, float2 pair10) : Positions({ { 0, 0 }, { 1, 0 } })
    {
        pairs = { { 0, 0 }, pair10, pair01, { 0, 0 } }; // (i, j) at j * 2 + i
        inverse = { 0, 1, 1, 0 };
        lists[0].m_Count = lists[1].m_Count = 1;
        lists[0].m_NeighborArray.Set(&neighbours[0]);
        lists[1].m_NeighborArray.Set(&neighbours[1]);
        data.m_ChildPairVectorCount = data.m_ChildPairAvgMagInvCount = 4;
        data.m_ChildPairVectorArray.Set(pairs.data());
        data.m_ChildPairAvgMagInvArray.Set(inverse.data());
    }
    uint32_t neighbours[2] = { 1, 0 };
    std::vector<float2> pairs;
    std::vector<float> inverse;
};

// With x = 0.25 child 0 is offset by (0.25, 0) and gets 1 - 0.25 = 0.75; child 1 is offset by
// (-0.75, 0) along (-1, 0) and gets 1 - 0.75 = 0.25. In the second case x = 5 gives 1 - 5 and 1 -
// 4, both below 0 and so cut to 0.
TEST(BlendTreeTests, FreeformCartesianWeights)
{
    float weights[2];
    float2 offsets[2];
    CartesianPair pair({ 1, 0 }, { -1, 0 });
    Blend2DFreeformCartesianWeights(pair.data, 2, weights, offsets, 0.25f, 0);
    EXPECT_FLOAT_EQ(0.75f, weights[0]);
    EXPECT_FLOAT_EQ(0.25f, weights[1]);
    // Pair data under which every raw weight is 0: the children share the blend evenly, no NaN.
    CartesianPair away({ 1, 0 }, { 1, 0 });
    Blend2DFreeformCartesianWeights(away.data, 2, weights, offsets, 5, 0);
    EXPECT_EQ(0.5f, weights[0]);
    EXPECT_EQ(0.5f, weights[1]);
}

// The clip lasts 2 and each leaf has duration 1, so without normalising the duration is 2 * (0.8 +
// 0.6) = 2.8. In the negative row the sum is 1.5 - 0.3 = 1.2, so A becomes 1.25 and the duration
// 2.5, while B is expected to read 0.
TEST(BlendTreeTests, DirectBlending)
{
    struct Row
    {
        const char* name;
        float a, b;
        bool normalize;
        float expectedA, expectedB, duration;
    } rows[] = {
        { "normalised", 0.8f, 0.6f, true, 0.8f / 1.4f, 0.6f / 1.4f, 2 },
        { "not normalised: the duration unscaled", 0.8f, 0.6f, false, 0.8f, 0.6f, 2.8f },
        { "a negative value lowers the sum", 1.5f, -0.3f, true, 1.5f / 1.2f, 0, 2 * 1.5f / 1.2f },
        { "all zero: duration 1", 0, 0, true, 0, 0, 1 },
    };
    for (const Row& row : rows)
    {
        Description::BlendNode root = Inner(kBlendDirect, { 1, 2 });
        root.directParameters = { "A", "B" };
        root.normalize = row.normalize;
        TreeHarness harness({ { root, Leaf(0), Leaf(1) } }, { "A", "B" });
        ClipMuscleConstant clip;
        clip.m_StopTime = 2;
        const ClipMuscleConstant* table[] = { &clip, &clip };
        harness.clips = BlendTreeClipTable{ table, 2 };
        harness.Set(0, row.a);
        harness.Set(1, row.b);
        harness.Evaluate();
        const BlendTreeLeaf* leaves = harness.output->m_Leaves;
        // A child without a leaf keeps the 0 set here. Leaves end at the capacity or at the first
        // clip index of -1, and are gathered by clip index because a leaf's slot need not match
        // its child.
        float weights[2] = { 0, 0 };
        for (uint32_t i = 0; i < harness.output->m_Capacity && leaves[i].m_ClipIndex != -1; ++i)
            weights[leaves[i].m_ClipIndex] = leaves[i].m_Weight;
        EXPECT_FLOAT_EQ(row.expectedA, weights[0]) << row.name;
        EXPECT_FLOAT_EQ(row.expectedB, weights[1]) << row.name;
        EXPECT_FLOAT_EQ(row.duration, harness.output->m_Duration) << row.name;
    }
}

TEST(BlendTreeTests, TheWalkWritesWeightedLeavesInNodeOrder)
{
    // 0: direct over 1 and 2; 1: 1-D by a parameter the controller lacks over 3 and 4.
    Description::BlendNode root = Inner(kBlendDirect, { 1, 2 });
    root.directParameters = { "A", "B" };
    Description::BlendNode missing = Inner(kBlendSimple1D, { 3, 4 });
    missing.parameter = "Missing";
    missing.thresholds = { 0, 1 };
    Description::BlendNode mirrored = Leaf(2, 0);
    mirrored.mirror = true;
    mirrored.cycleOffset = 0.5f;
    // Node 2 is a leaf of the root, and nodes 3 and 4 hang below node 1, so in node order the
    // clips come out as 0, 2, 1.
    TreeHarness harness({ { root, missing, Leaf(0, 2), mirrored, Leaf(1, 4) } }, { "A", "B" });
    ClipMuscleConstant clip;
    clip.m_StopTime = 3;
    const ClipMuscleConstant* table[] = { &clip, nullptr, &clip };
    harness.clips = BlendTreeClipTable{ table, 3 };
    harness.Set(0, 0.25f);
    harness.Set(1, 0.75f);
    harness.Evaluate();

    // The missing parameter's node reuses the root's child weights (0.25, 0.75).
    struct Expected
    {
        int32_t clip;
        float weight, inverseDuration;
        bool mirror;
        uint32_t ordinal;
    } expected[] = { { 0, 0.75f, 0.5f, false, 0 }, { 2, 0.0625f, 1, true, 1 }, { 1, 0.1875f, 0.25f, false, 2 } };
    // Leaf weights are products down the path: 0.25 * 0.25 = 0.0625 for clip 2 and 0.25 * 0.75 =
    // 0.1875 for clip 1. ASSERT ends the test before the loop could index past a smaller output.
    ASSERT_EQ(3u, harness.output->m_Capacity);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const BlendTreeLeaf& leaf = harness.output->m_Leaves[i];
        EXPECT_EQ(expected[i].clip, leaf.m_ClipIndex) << i;
        EXPECT_FLOAT_EQ(expected[i].weight, leaf.m_Weight) << i;
        EXPECT_FLOAT_EQ(expected[i].inverseDuration, leaf.m_InverseDuration) << i;
        EXPECT_EQ(expected[i].mirror, leaf.m_Mirror) << i;
        EXPECT_EQ(expected[i].ordinal, leaf.m_LeafOrdinal) << i;
    }
    EXPECT_EQ(0.5f, harness.output->m_Leaves[1].m_CycleOffset);
    // Clip 0: |3 * 2| * 0.75; clip 2's node has no duration; clip 1 is not in the table. The
    // weights sum to 1: nothing rescaled.
    EXPECT_FLOAT_EQ(4.5f, harness.output->m_Duration);

    // A weight of 0 writes no leaf yet still counts its ordinal.
    harness.Set(0, 0);
    harness.Evaluate();
    EXPECT_EQ(0, harness.output->m_Leaves[0].m_ClipIndex);
    EXPECT_EQ(0u, harness.output->m_Leaves[0].m_LeafOrdinal);
    // The first evaluation filled this same output with three leaves, so the -1 shows that an old
    // leaf does not linger behind the new end.
    EXPECT_EQ(-1, harness.output->m_Leaves[1].m_ClipIndex);
    EXPECT_FLOAT_EQ(6.0f, harness.output->m_Duration) << "below a weight sum of 1 the duration is divided by it";
}

// The arguments 2, 5 and 3 are the record count, the nodes per workspace and the leaves per
// output. The checks read the last element, index 2 of 3 and 4 of 5, where a short fill would
// show.
TEST(BlendTreeTests, ScratchRecordsComeAndGoWhole)
{
    RecordingAllocator allocator;
    BlendTreeWorkspaceSet* set = CreateBlendTreeWorkspaceSet(2, 5, 3, allocator);
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(2u, set->m_Count);
    EXPECT_EQ(3u, set->m_Outputs[1]->m_Capacity);
    EXPECT_EQ(1.0f, set->m_Outputs[1]->m_Leaves[2].m_InverseDuration);
    EXPECT_EQ(0.0f, set->m_Workspaces[0]->m_ChildWeights[4]);
    EXPECT_EQ(nullptr, set->m_Inputs[0]->m_Parameters);
    DestroyBlendTreeWorkspaceSet(set, allocator);
    EXPECT_EQ(0, allocator.live);

    BlendTreeNodeWorkspace* empty = CreateBlendTreeNodeWorkspace(0, allocator);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(nullptr, empty->m_NodeWeights);
    EXPECT_EQ(nullptr, empty->m_ChildOffsets);
    DestroyBlendTreeNodeWorkspace(empty, allocator);
    DestroyBlendTreeWorkspaceSet(nullptr, allocator);
    EXPECT_EQ(0, allocator.live);
}

// Each call is a separate allocation, so a piece that the release misses leaves live above 0.
// Allocate returns raw storage, hence the placement new of each item before its fields are set.
template<class T>
T* Piece(RuntimeBaseAllocator& allocator, size_t count = 1)
{
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T)));
    for (size_t i = 0; i < count; ++i)
        new (&items[i]) T();
    return items;
}

// Node 0 carries 1-D, 2-D and direct data at once, so one release has to follow the pointers of
// all three kinds. Nodes 1 and 2 and the second neighbour list get no arrays, which covers the
// empty case in the same pass.
TEST(BlendTreeTests, ATreeBuiltPieceByPieceIsReleasedWhole)
{
    RecordingAllocator allocator;
    BlendTreeConstant* tree = Piece<BlendTreeConstant>(allocator);
    OffsetPtr<BlendTreeNodeConstant>* nodes = Piece<OffsetPtr<BlendTreeNodeConstant>>(allocator, 3);
    tree->m_NodeArray.Set(nodes);
    tree->m_NodeCount = 3;
    BlendTreeNodeConstant* root = Piece<BlendTreeNodeConstant>(allocator);
    root->m_ChildIndices.Set(Piece<uint32_t>(allocator, 2));
    root->m_ChildCount = 2;
    Blend2dDataConstant* data = Piece<Blend2dDataConstant>(allocator);
    data->m_ChildPositionArray.Set(Piece<float2>(allocator, 2));
    data->m_ChildMagnitudeArray.Set(Piece<float>(allocator, 2));
    data->m_ChildPairVectorArray.Set(Piece<float2>(allocator, 4));
    data->m_ChildPairAvgMagInvArray.Set(Piece<float>(allocator, 4));
    MotionNeighborList* lists = Piece<MotionNeighborList>(allocator, 2);
    lists[0].m_NeighborArray.Set(Piece<uint32_t>(allocator));
    lists[0].m_Count = 1;
    data->m_ChildNeighborListArray.Set(lists);
    // This count is set because a list can hold an array of its own. The position, magnitude and
    // pair counts are not set, yet live must still reach 0.
    data->m_ChildNeighborListCount = 2;
    root->m_Blend2dData.Set(data);
    root->m_Blend1dData.Set(Piece<Blend1dDataConstant>(allocator));
    root->m_Blend1dData->m_ChildThresholdArray.Set(Piece<float>(allocator, 2));
    BlendDirectDataConstant* direct = Piece<BlendDirectDataConstant>(allocator);
    direct->m_ChildParameterIDArray.Set(Piece<uint32_t>(allocator, 2));
    root->m_BlendDirectData.Set(direct);
    nodes[0].Set(root);
    nodes[1].Set(Piece<BlendTreeNodeConstant>(allocator));
    nodes[2].Set(Piece<BlendTreeNodeConstant>(allocator));
    DestroyBlendTreeConstant(tree, allocator);
    EXPECT_EQ(0, allocator.live);
    DestroyBlendTreeConstant(nullptr, allocator);
}
} // namespace
