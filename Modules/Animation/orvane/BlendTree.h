#pragma once
// Blend-tree evaluation: the weights of the five blend types, the walk that turns a tree and the
// current parameters into weighted leaves and the blend's weighted duration, and the scratch
// records it runs in. Nothing allocates while evaluating: the records are made once per state
// machine, sized by its largest tree.

#include "Modules/Animation/orvane/ControllerConstant.h"

#include <cstdint>

class AnimationClip;
class RuntimeBaseAllocator;

namespace orvane
{
struct ClipMuscleConstant;

// The parameters the tree reads; the caller sets both before every evaluation.
struct BlendTreeInput
{
    const ValueArrayConstant* m_Values = nullptr;
    const ValueArray* m_Parameters = nullptr;
};
static_assert(sizeof(BlendTreeInput) == 16);

struct BlendTreeLeaf
{
    float m_Weight = 0;
    int32_t m_ClipIndex = 0; // -1 ends the list
    float m_InverseDuration = 1;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
    uint32_t m_LeafOrdinal = 0; // among all leaves of the tree, weighted or not
};
static_assert(sizeof(BlendTreeLeaf) == 24);

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0;
};
static_assert(sizeof(BlendTreeOutput) == 16);

// Arrays of the node capacity; the offsets are written before they are read.
struct BlendTreeNodeWorkspace
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_ChildIndices = nullptr;
    float2* m_ChildOffsets = nullptr; // polar (angle, distance) or cartesian offsets of the input
    uint32_t m_Capacity = 0;
};

// One input, output and workspace per motion set.
struct BlendTreeWorkspaceSet
{
    BlendTreeInput** m_Inputs = nullptr;
    BlendTreeOutput** m_Outputs = nullptr;
    BlendTreeNodeWorkspace** m_Workspaces = nullptr;
    uint32_t m_Count = 0;
};
static_assert(sizeof(BlendTreeWorkspaceSet) == 32);

// What the evaluation reads of the controller's clips: their lengths, by clip index; a null
// entry or an index past the count has none.
struct BlendTreeClipTable
{
    const ClipMuscleConstant* const* m_Clips = nullptr;
    uint32_t m_Count = 0;
};

// The controller's clips by clip index as its playables play them: each clip beside its runtime
// data (whose lengths the weights read); both arrays hold m_Constants.m_Count entries, nulls
// allowed.
struct ControllerClipTable
{
    AnimationClip* const* m_Clips = nullptr;
    BlendTreeClipTable m_Constants;
};

// --- Records (null when the memory cannot be had; destroys accept null) -----------------------
BlendTreeInput* CreateBlendTreeInput(RuntimeBaseAllocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, RuntimeBaseAllocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator);
BlendTreeNodeWorkspace* CreateBlendTreeNodeWorkspace(uint32_t nodeCapacity, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeNodeWorkspace(BlendTreeNodeWorkspace* workspace, RuntimeBaseAllocator& allocator);
BlendTreeWorkspaceSet* CreateBlendTreeWorkspaceSet(uint32_t motionSetCount, uint32_t nodeCapacity, uint32_t leafCapacity, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeWorkspaceSet(BlendTreeWorkspaceSet* set, RuntimeBaseAllocator& allocator);

// A tree built piece by piece in allocator memory: every node with its arrays and data, then the
// node table and the tree.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, RuntimeBaseAllocator& allocator);

// --- Evaluation -------------------------------------------------------------------------------
// Fills output with the weighted leaves (in node order, ended by clip index -1) and the weighted
// duration. A node missing a parameter reuses the child weights the previous node left. Nodes
// beyond the workspace's capacity, or with more children, weigh nothing.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeNodeWorkspace& workspace,
                       const BlendTreeClipTable& clips);
// The node's childWeights for (x, y) by its blend type (direct blending reads the input).
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, const BlendTreeInput& input, BlendTreeNodeWorkspace& workspace, float* childWeights,
                              float x, float y);

// count children; unnormalised.
void Blend1DWeights(const Blend1dDataConstant& data, uint32_t count, float* childWeights, float x);
float Blend1DChildWeight(const float* thresholds, uint32_t count, uint32_t i, float x);
void Blend2DSimpleDirectionalWeights(const Blend2dDataConstant& data, uint32_t count, float* childWeights, float x, float y);
void Blend2DFreeformDirectionalWeights(const Blend2dDataConstant& data, uint32_t count, float* childWeights, float2* polar, float x, float y);
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, uint32_t count, const float2* polar, uint32_t i, uint32_t j, float2 input);
// Uniform when every raw weight is 0.
void Blend2DFreeformCartesianWeights(const Blend2dDataConstant& data, uint32_t count, float* childWeights, float2* offsets, float x, float y);
} // namespace orvane
