// The blend-tree playable over real clips: which clip input plays which leaf, the weights, time
// scales, mirroring and cycle offsets the tree gives them, and the times they are set to.

#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/CurveClipTestFixture.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableTestFixture.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/orvane/BlendTree.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"

namespace
{
using Description = orvane::ControllerDescription;

// clip indexes the three clips Make builds, so it must be 0 to 2.
Description::BlendNode Leaf(int32_t clip, float duration = 1, bool mirror = false, float cycleOffset = 0)
{
    Description::BlendNode leaf;
    leaf.clipIndex = clip;
    leaf.duration = duration;
    leaf.mirror = mirror;
    leaf.cycleOffset = cycleOffset;
    return leaf;
}

// Three clips of one float curve; a state "S" playing the tree given, a tree playable of three
// clip inputs and a pose input.
class AnimationBlendTreePlayableTests : public CurveClipFixture
{
protected:
    // Each test calls this first: the accessors below follow pointers that stay null until it has
    // run. Node 0 is the tree's root, and children name nodes by their place in the list. A failed
    // ASSERT here leaves only Make, not the test that called it.
    void Make(std::vector<Description::BlendNode> nodes, Description::State state = {})
    {
        for (int c = 0; c < 3; ++c)
        {
            m_Constants.push_back(&Build({ "Forward" }, [](int, float t) { return t; }));
            // m_Made.back() is read straight after Build, so entry c of m_Constants and entry c of
            // m_Clips belong to the same clip.
            m_Clips.push_back(static_cast<AnimationClip*>(Object::IDToPointer(m_Made.back())));
        }
        // The table keeps raw pointers into both vectors, so it is filled only after the loop: a
        // later push_back could reallocate and leave them dangling.
        m_Table.m_Clips = m_Clips.data();
        m_Table.m_Constants = orvane::BlendTreeClipTable{ m_Constants.data(), 3 };

        Description d;
        d.parameters = { { "Blend", orvane::kFloatType, 0.25f } };
        // The name and the tree are set here over whatever the caller passed; other fields, such
        // as the speed, stay as given.
        state.name = "S";
        state.blendTrees = { { std::move(nodes) } };
        state.blendTreePerLayer = { 0 };
        Description::StateMachine machine;
        machine.name = "M";
        machine.states = { state };
        d.stateMachines = { machine };
        d.layers = { Description::Layer{} };
        m_Controller = orvane::ControllerConstantBuilder::Build(d, m_Allocator);
        ASSERT_NE(nullptr, m_Controller);
        const orvane::BlendTreeConstant& tree = Tree();
        m_Input.m_Values = m_Controller->m_Values.Get();
        m_Parameters = orvane::CreateValueArray(*m_Controller->m_Values, m_Allocator);
        // The live parameters start from the controller's defaults, so Blend is 0.25 until a test
        // writes another value.
        orvane::CopyValueArray(*m_Controller->m_DefaultValues, *m_Parameters);
        m_Input.m_Parameters = m_Parameters;
        m_Output = orvane::CreateBlendTreeOutput(orvane::GetBlendTreeMotionCount(tree), m_Allocator);
        m_Workspace = orvane::CreateBlendTreeNodeWorkspace(tree.m_NodeCount, m_Allocator);

        m_Tree = m_Graph->Make<AnimationBlendTreePlayable>();
        // The clip inputs must come first. The pose is then connected at index -1 and becomes
        // input 3, the last one, which is where the tree playable expects it.
        m_Tree->CreateClipInputs(*m_Graph->graph, 3);
        m_Pose = m_Graph->Make<AnimationPosePlayable>();
        ASSERT_TRUE(PlayableGraph::Connect(m_Pose, 0, m_Tree, -1));
    }
    ~AnimationBlendTreePlayableTests() override
    {
        // Members are destroyed in reverse order of declaration, which would take m_Allocator
        // before m_Graph. Resetting the graph here makes the playables go first, while the
        // allocator's memory still exists.
        m_Graph.reset();
        m_Allocator.Release();
    }
    const orvane::StateConstant& State() const { return *m_Controller->m_StateMachineArray[0]->m_StateConstantArray[0]; }
    const orvane::BlendTreeConstant& Tree() const { return *orvane::GetBlendTree(State(), 0); }
    // Gives null for an input that is no clip playable, such as the pose at input 3.
    AnimationClipPlayable* Clip(int32_t input) const { return dynamic_cast<AnimationClipPlayable*>(m_Tree->GetInput(input).source); }
    void UpdateWeights(bool mirror, float cycleOffset)
    {
        m_Tree->UpdateWeights(Tree(), m_Input, *m_Output, *m_Workspace, m_Table, mirror, cycleOffset);
    }

    std::optional<AnimationTestGraph> m_Graph{ std::in_place };
    orvane::memory::ChainedAllocator m_Allocator{ 4096, kMemTempAlloc };
    std::vector<const orvane::ClipMuscleConstant*> m_Constants;
    std::vector<AnimationClip*> m_Clips;
    orvane::ControllerClipTable m_Table;
    orvane::ControllerConstant* m_Controller = nullptr;
    orvane::ValueArray* m_Parameters = nullptr;
    // Holds the same pointer as m_Parameters, so a value written there counts at the next
    // UpdateWeights.
    orvane::BlendTreeInput m_Input;
    orvane::BlendTreeOutput* m_Output = nullptr;
    orvane::BlendTreeNodeWorkspace* m_Workspace = nullptr;
    AnimationBlendTreePlayable* m_Tree = nullptr;
    AnimationPosePlayable* m_Pose = nullptr;
};

// children and thresholds pair up by position. With thresholds 0 and 1, Blend 0.25 weighs the
// children 1 - 0.25 = 0.75 and 0.25.
Description::BlendNode OneDimensional(std::vector<uint32_t> children, std::vector<float> thresholds)
{
    Description::BlendNode node;
    node.type = orvane::kBlendSimple1D;
    node.parameter = "Blend";
    node.children = std::move(children);
    node.thresholds = std::move(thresholds);
    return node;
}

TEST_F(AnimationBlendTreePlayableTests, ClipInputsBeyondTheTreesLeavesPlayNoClip)
{
    // Leaves 1 and 2 play clips 2 and 0.
    Make({ OneDimensional({ 1, 2 }, { 0, 1 }), Leaf(2), Leaf(0) });
    ASSERT_EQ(4, m_Tree->GetInputCount());
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(nullptr, Clip(i));
        EXPECT_EQ(AnimationClipPlayable::kBlendTreeClipNode, Clip(i)->GetNodeKind());
        EXPECT_EQ(0.0f, m_Tree->GetInputWeight(i));
    }
    Clip(2)->SetClip(m_Clips[1]); // left from a state played before
    m_Tree->SetClips(Tree(), State(), m_Table);
    EXPECT_EQ(2, m_Tree->GetActiveClipCount());
    // Inputs follow the order of the leaves, not of the clip indexes: leaf 1 names clip 2, so
    // input 0 plays clip 2.
    EXPECT_EQ(m_Clips[2], Clip(0)->GetClip());
    EXPECT_EQ(m_Clips[0], Clip(1)->GetClip());
    EXPECT_EQ(nullptr, Clip(2)->GetClip());
    EXPECT_EQ(int32_t(orvane::ControllerConstantBuilder::NameHash("S")), m_Tree->GetStateInfo().fullPath);
    EXPECT_EQ(int32_t(orvane::ControllerConstantBuilder::NameHash("M.S")), m_Tree->GetStateInfo().name);
}

TEST_F(AnimationBlendTreePlayableTests, AMirroredStateFlipsEachLeafsMirrorAndShiftsItsCycleByHalf)
{
    Description::State state;
    state.speed = 2;
    // Blend 0.25 between thresholds 0 and 1: leaf 1 (mirrored, 2 s) 0.75, leaf 2 0.25.
    Make({ OneDimensional({ 1, 2 }, { 0, 1 }), Leaf(0, 2, true, 0.1f), Leaf(1, 1, false, 0.2f) }, state);
    m_Tree->SetClips(Tree(), State(), m_Table);
    struct Row
    {
        bool stateMirror;
        float stateCycleOffset;
        bool mirror[2];
        float cycleOffset[2];
    } rows[] = {
        { false, 0.0f, { true, false }, { 0.1f, 0.2f } },
        { true, 0.3f, { false, true }, { 0.1f + 0.3f + 0.5f, 0.2f + 0.3f + 0.5f } },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.stateMirror ? "mirrored" : "not mirrored");
        // Both rows run on the same playable, so the second also shows that mirror and offset are
        // set afresh from the leaf and not added to the last result. Its offsets are 0.1 + 0.3 +
        // 0.5 = 0.9 and 0.2 + 0.3 + 0.5 = 1.0, the latter not wrapped to 0.
        UpdateWeights(row.stateMirror, row.stateCycleOffset);
        EXPECT_FLOAT_EQ(0.75f, m_Tree->GetInputWeight(0));
        EXPECT_FLOAT_EQ(0.25f, m_Tree->GetInputWeight(1));
        EXPECT_EQ(0.0f, m_Tree->GetInputWeight(2));
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(row.mirror[i], Clip(i)->IsMirror()) << "input " << i;
            EXPECT_FLOAT_EQ(row.cycleOffset[i], Clip(i)->GetCycleOffset()) << "input " << i;
        }
        // The state's speed over each leaf's duration.
        EXPECT_FLOAT_EQ(1.0f, Clip(0)->GetTimeScale());
        EXPECT_FLOAT_EQ(2.0f, Clip(1)->GetTimeScale());
    }
}

TEST_F(AnimationBlendTreePlayableTests, WeightedClipsPlayAtTheStatesTimeInTheirOwnSeconds)
{
    Make({ OneDimensional({ 1, 2 }, { 0, 1 }), Leaf(0), Leaf(1) });
    m_Tree->SetClips(Tree(), State(), m_Table);
    // SetClips alone gives no weights, so clip 0's time stays at 0 and the result is false.
    EXPECT_FALSE(m_Tree->SetChildTimes({ 0.5f, 0.5f, 0.4f, 1.0f, 1.0f, false })) << "nothing weighs yet";
    EXPECT_EQ(0.0, Clip(0)->GetTime());

    // Blend sits on the first threshold, so the weights are 1 and 0.
    m_Parameters->m_FloatValues[0] = 0.0f; // leaf 1 alone
    UpdateWeights(false, 0);
    const float length = m_Clips[0]->GetDuration();
    ASSERT_GT(length, 0.0f);
    EXPECT_TRUE(m_Tree->SetChildTimes({ 1.5f, 1.5f, 1.25f, 2.0f, 0.5f, false }));
    EXPECT_FLOAT_EQ(1.5f * length, float(Clip(0)->GetTime()));
    // The clip stood at 0 before, so SetTime alone would have recorded 0 as the previous time. The
    // 1.25 shows that the state's previousTime is set over it.
    EXPECT_FLOAT_EQ(1.25f * length, Clip(0)->GetPreviousLocalTime());
    EXPECT_EQ(-1.0f, Clip(0)->GetEventFromTime()) << "the local times give the event window";
    EXPECT_EQ(0.0, Clip(1)->GetTime()) << "unweighted";
    EXPECT_FLOAT_EQ(1.5f, m_Tree->GetStateInfo().normalizedTime);
    EXPECT_FLOAT_EQ(2.0f, m_Tree->GetStateInfo().length);
    EXPECT_FLOAT_EQ(0.5f, m_Tree->GetStateInfo().speedMultiplier);

    // A time parameter: the window runs from where the last one ended to the new time.
    m_Tree->SetChildTimes({ 0.25f, 1.6f, 1.5f, 1.0f, 1.0f, true });
    // The first call ended at 0.25 and this one ends at 0.4, so the window is 0.25 to 0.4 although
    // the state itself went from 1.6 to 1.7.
    m_Tree->SetChildTimes({ 0.4f, 1.7f, 1.6f, 1.0f, 1.0f, true });
    EXPECT_FLOAT_EQ(0.25f, Clip(0)->GetEventFromTime());
    EXPECT_FLOAT_EQ(0.4f, Clip(0)->GetEventToTime());
    EXPECT_FLOAT_EQ(0.4f * length, float(Clip(0)->GetTime()));
}

TEST_F(AnimationBlendTreePlayableTests, ThePoseInputCapturesWhenSwitchedOn)
{
    Make({ OneDimensional({ 1, 2 }, { 0, 1 }), Leaf(0), Leaf(1) });
    m_Tree->SetPoseInputActive(true);
    EXPECT_EQ(1.0f, m_Tree->GetInputWeight(3));
    EXPECT_TRUE(m_Pose->IsHoldingPose());
    // The hold is cleared by hand so that the last check can tell that switching the input off
    // does not start a new capture.
    m_Pose->SetHoldPose(false);
    m_Tree->SetPoseInputActive(false);
    EXPECT_EQ(0.0f, m_Tree->GetInputWeight(3));
    EXPECT_FALSE(m_Pose->IsHoldingPose());
}
} // namespace
