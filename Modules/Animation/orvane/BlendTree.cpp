/*
 * Turns a blend tree and the current parameter values into a list of weighted clip leaves and one
 * blended duration, and creates and frees the records this needs. EvaluateBlendTree gives the root
 * weight 1 and visits nodes in index order. Each inner node gets its child weights from
 * ComputeBlendChildWeights and passes its own weight down, and each leaf reached is written to the
 * output. All memory comes from the caller's allocator, so a record must be destroyed with the
 * allocator that made it. The create functions undo a partial build through the matching destroy
 * functions, which therefore have to cope with half-filled records.
 */
#include "Modules/Animation/orvane/BlendTree.h"

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace orvane
{
namespace
{
// Value-initialises every element, so numbers start at 0 and pointers at null; the cleanup of
// half-built records relies on those nulls. Null comes back both for a count of 0 and for a failed
// allocation, so callers that accept 0 must tell the two apart themselves.
template<class T>
T* MakeArray(uint32_t count, RuntimeBaseAllocator& allocator)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignof(T));
    if (memory == nullptr)
        return nullptr;
    T* items = static_cast<T*>(memory);
    for (uint32_t i = 0; i < count; ++i)
        new (&items[i]) T();
    return items;
}

template<class T>
T* MakeRecord(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), 8);
    return memory == nullptr ? nullptr : new (memory) T();
}

// The float value of parameter id; false when the input has no float parameter of that id.
bool FindFloatParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    // On every false return the caller's value is left untouched, so a default set beforehand
    // survives.
    const ValueArrayConstant* values = input.m_Values;
    const ValueArray* parameters = input.m_Parameters;
    if (values == nullptr || parameters == nullptr)
        return false;
    for (uint32_t i = 0; i < values->m_Count; ++i)
    {
        const ValueConstant& entry = values->m_ValueArray[i];
        if (entry.m_ID != id)
            continue;
        // The first entry with the id decides: if it is not a float, or its index lies past the
        // float array, the search ends here without trying later entries.
        if (entry.m_Type != kFloatType || entry.m_Index >= parameters->m_FloatCount)
            return false;
        value = parameters->m_FloatValues[entry.m_Index];
        return true;
    }
    return false;
}

// Child k's weight max(v, 0) for its parameter's value v; divided by the sum of the raw values
// when that exceeds 1 and the node normalises.
void DirectWeights(const BlendDirectDataConstant& data, uint32_t count, const BlendTreeInput& input, float* childWeights)
{
    float sum = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        // Stays 0 when the lookup fails, so a child whose parameter is missing gets no weight.
        float v = 0;
        FindFloatParameter(input, data.m_ChildParameterIDArray[k], v);
        childWeights[k] = std::max(v, 0.0f);
        sum += v;
    }
    // Sums of 1 or less are kept as they are. Values 0.5 and 1.5 sum to 2 and become 0.25 and
    // 0.75, while 0.25 and 0.5 sum to 0.75 and stay unchanged.
    if (sum > 1 && data.m_Normalize)
        for (uint32_t k = 0; k < count; ++k)
            childWeights[k] /= sum;
}

float ClipLength(const BlendTreeClipTable& clips, uint32_t index)
{
    if (index >= clips.m_Count || clips.m_Clips[index] == nullptr)
        return 0;
    return clips.m_Clips[index]->m_StopTime - clips.m_Clips[index]->m_StartTime;
}
} // namespace

BlendTreeInput* CreateBlendTreeInput(RuntimeBaseAllocator& allocator) { return MakeRecord<BlendTreeInput>(allocator); }

void DestroyBlendTreeInput(BlendTreeInput* input, RuntimeBaseAllocator& allocator)
{
    if (input != nullptr)
        allocator.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, RuntimeBaseAllocator& allocator)
{
    BlendTreeOutput* output = MakeRecord<BlendTreeOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    output->m_Leaves = MakeArray<BlendTreeLeaf>(leafCapacity, allocator);
    // A null array is a failure only if leaves were asked for; with capacity 0 it is the expected
    // result.
    if (output->m_Leaves == nullptr && leafCapacity != 0)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    output->m_Capacity = leafCapacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Leaves);
    allocator.Deallocate(output);
}

BlendTreeNodeWorkspace* CreateBlendTreeNodeWorkspace(uint32_t nodeCapacity, RuntimeBaseAllocator& allocator)
{
    BlendTreeNodeWorkspace* workspace = MakeRecord<BlendTreeNodeWorkspace>(allocator);
    // With a capacity of 0 the workspace is returned without arrays, and EvaluateBlendTree then
    // visits no node.
    if (workspace == nullptr || nodeCapacity == 0)
        return workspace;
    workspace->m_NodeWeights = MakeArray<float>(nodeCapacity, allocator);
    workspace->m_ChildWeights = MakeArray<float>(nodeCapacity, allocator);
    workspace->m_ChildIndices = MakeArray<int32_t>(nodeCapacity, allocator);
    // Unlike the other three arrays, this one is left uninitialised.
    workspace->m_ChildOffsets = static_cast<float2*>(allocator.Allocate(size_t(nodeCapacity) * sizeof(float2), alignof(float2)));
    workspace->m_Capacity = nodeCapacity;
    if (workspace->m_NodeWeights == nullptr || workspace->m_ChildWeights == nullptr || workspace->m_ChildIndices == nullptr ||
        workspace->m_ChildOffsets == nullptr)
    {
        DestroyBlendTreeNodeWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyBlendTreeNodeWorkspace(BlendTreeNodeWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    allocator.Deallocate(workspace->m_NodeWeights);
    allocator.Deallocate(workspace->m_ChildWeights);
    allocator.Deallocate(workspace->m_ChildIndices);
    allocator.Deallocate(workspace->m_ChildOffsets);
    allocator.Deallocate(workspace);
}

BlendTreeWorkspaceSet* CreateBlendTreeWorkspaceSet(uint32_t motionSetCount, uint32_t nodeCapacity, uint32_t leafCapacity, RuntimeBaseAllocator& allocator)
{
    BlendTreeWorkspaceSet* set = MakeRecord<BlendTreeWorkspaceSet>(allocator);
    if (set == nullptr || motionSetCount == 0)
        return set;
    set->m_Inputs = MakeArray<BlendTreeInput*>(motionSetCount, allocator);
    set->m_Outputs = MakeArray<BlendTreeOutput*>(motionSetCount, allocator);
    set->m_Workspaces = MakeArray<BlendTreeNodeWorkspace*>(motionSetCount, allocator);
    // Set before the success check because DestroyBlendTreeWorkspaceSet loops up to this count;
    // left at 0, the records already created would leak.
    set->m_Count = motionSetCount;
    bool complete = set->m_Inputs != nullptr && set->m_Outputs != nullptr && set->m_Workspaces != nullptr;
    // Stops at the first slot that fails. Later slots still hold the nulls from MakeArray, which
    // the destroy functions accept.
    for (uint32_t i = 0; complete && i < motionSetCount; ++i)
    {
        set->m_Inputs[i] = CreateBlendTreeInput(allocator);
        set->m_Outputs[i] = CreateBlendTreeOutput(leafCapacity, allocator);
        set->m_Workspaces[i] = CreateBlendTreeNodeWorkspace(nodeCapacity, allocator);
        complete = set->m_Inputs[i] != nullptr && set->m_Outputs[i] != nullptr && set->m_Workspaces[i] != nullptr;
    }
    if (!complete)
    {
        DestroyBlendTreeWorkspaceSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyBlendTreeWorkspaceSet(BlendTreeWorkspaceSet* set, RuntimeBaseAllocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->m_Count; ++i)
    {
        // Any of the three arrays may be null when creation failed partway, so each is tested
        // before it is indexed.
        if (set->m_Inputs != nullptr)
            DestroyBlendTreeInput(set->m_Inputs[i], allocator);
        if (set->m_Outputs != nullptr)
            DestroyBlendTreeOutput(set->m_Outputs[i], allocator);
        if (set->m_Workspaces != nullptr)
            DestroyBlendTreeNodeWorkspace(set->m_Workspaces[i], allocator);
    }
    allocator.Deallocate(set->m_Inputs);
    allocator.Deallocate(set->m_Outputs);
    allocator.Deallocate(set->m_Workspaces);
    allocator.Deallocate(set);
}

void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, RuntimeBaseAllocator& allocator)
{
    if (node == nullptr)
        return;
    // Inner arrays go before the block that holds their pointers, here and for each data record
    // below, since the pointers cannot be read once that block is freed.
    allocator.Deallocate(node->m_ChildIndices.Get());
    if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
    {
        allocator.Deallocate(data->m_ChildThresholdArray.Get());
        allocator.Deallocate(data);
    }
    if (Blend2dDataConstant* data = node->m_Blend2dData.Get())
    {
        allocator.Deallocate(data->m_ChildPositionArray.Get());
        allocator.Deallocate(data->m_ChildMagnitudeArray.Get());
        allocator.Deallocate(data->m_ChildPairVectorArray.Get());
        allocator.Deallocate(data->m_ChildPairAvgMagInvArray.Get());
        if (MotionNeighborList* lists = data->m_ChildNeighborListArray.Get())
        {
            // Each neighbour list owns an array of its own, so these are freed before the array of
            // lists.
            for (uint32_t i = 0; i < data->m_ChildNeighborListCount; ++i)
                allocator.Deallocate(lists[i].m_NeighborArray.Get());
            allocator.Deallocate(lists);
        }
        allocator.Deallocate(data);
    }
    if (BlendDirectDataConstant* data = node->m_BlendDirectData.Get())
    {
        allocator.Deallocate(data->m_ChildParameterIDArray.Get());
        allocator.Deallocate(data);
    }
    allocator.Deallocate(node);
}

void DestroyBlendTreeConstant(BlendTreeConstant* tree, RuntimeBaseAllocator& allocator)
{
    if (tree == nullptr)
        return;
    if (OffsetPtr<BlendTreeNodeConstant>* nodes = tree->m_NodeArray.Get())
    {
        for (uint32_t i = 0; i < tree->m_NodeCount; ++i)
            DestroyBlendTreeNodeConstant(nodes[i].Get(), allocator);
        allocator.Deallocate(nodes);
    }
    allocator.Deallocate(tree);
}

// The caller must supply room for m_ChildCount weights, and the two freeform types need as many
// entries in the workspace's offsets. The data record matching the blend type must exist, as it is
// dereferenced without a test. An unlisted blend type leaves childWeights as it was.
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, const BlendTreeInput& input, BlendTreeNodeWorkspace& workspace, float* childWeights,
                              float x, float y)
{
    const uint32_t count = node.m_ChildCount;
    switch (node.m_BlendType)
    {
        case kBlendSimple1D: Blend1DWeights(*node.m_Blend1dData, count, childWeights, x); break;
        case kBlendSimpleDirectional2D: Blend2DSimpleDirectionalWeights(*node.m_Blend2dData, count, childWeights, x, y); break;
        case kBlendFreeformDirectional2D:
            Blend2DFreeformDirectionalWeights(*node.m_Blend2dData, count, childWeights, workspace.m_ChildOffsets, x, y);
            break;
        case kBlendFreeformCartesian2D:
            Blend2DFreeformCartesianWeights(*node.m_Blend2dData, count, childWeights, workspace.m_ChildOffsets, x, y);
            break;
        case kBlendDirect: DirectWeights(*node.m_BlendDirectData, count, input, childWeights); break;
        default: break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeNodeWorkspace& workspace,
                       const BlendTreeClipTable& clips)
{
    // Marking every slot first means the entry after the last written leaf ends the list. When all
    // slots get filled no -1 remains, so readers must also stop at m_Capacity.
    for (uint32_t i = 0; i < output.m_Capacity; ++i)
        output.m_Leaves[i].m_ClipIndex = -1;
    output.m_Duration = 0;
    const uint32_t nodes = std::min(tree.m_NodeCount, workspace.m_Capacity);
    if (nodes != 0)
    {
        // Every node a parent does not reach weighs nothing, whatever an earlier evaluation left.
        std::fill(workspace.m_NodeWeights, workspace.m_NodeWeights + nodes, 0.0f);
        workspace.m_NodeWeights[0] = 1;
    }
    float duration = 0, weightSum = 0;
    uint32_t written = 0, ordinal = 0;
    // One forward pass is enough only if each child has a higher index than its parent; a child
    // placed earlier would be visited before its weight arrives.
    for (uint32_t n = 0; n < nodes; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        const float weight = workspace.m_NodeWeights[n];
        if (node.m_ClipIndex != kBlendTreeInnerNode)
        {
            if (weight > 0 && written < output.m_Capacity)
            {
                BlendTreeLeaf& leaf = output.m_Leaves[written++];
                leaf.m_Weight = weight;
                leaf.m_ClipIndex = int32_t(node.m_ClipIndex);
                // A node duration of 2 gives 0.5; 0 gives 1 to avoid dividing by zero.
                leaf.m_InverseDuration = node.m_Duration == 0 ? 1.0f : 1.0f / node.m_Duration;
                leaf.m_Mirror = node.m_Mirror;
                leaf.m_CycleOffset = node.m_CycleOffset;
                leaf.m_LeafOrdinal = ordinal;
                // The node's duration scales the clip length, and fabs makes a negative one count
                // by its size. A 3 second clip with duration -0.5 and weight 0.4 adds 0.6.
                duration += std::fabs(ClipLength(clips, node.m_ClipIndex) * node.m_Duration) * weight;
                weightSum += weight;
            }
            // Counts leaves that were skipped too, so a leaf keeps the same ordinal however the
            // weights change.
            ++ordinal;
            continue;
        }
        const uint32_t children = node.m_ChildCount;
        // The child weight and offset arrays hold m_Capacity entries, so a larger node would
        // overrun them.
        if (children == 0 || children > workspace.m_Capacity)
            continue;
        float x = 0, y = 0;
        // Direct blending reads its parameters per child and needs neither x nor y, 1D needs x
        // alone, and the other types need both.
        const bool found = node.m_BlendType == kBlendDirect ||
                           (node.m_BlendType == kBlendSimple1D ? FindFloatParameter(input, node.m_BlendParameterID, x)
                                                               : FindFloatParameter(input, node.m_BlendParameterID, x) &&
                                                                     FindFloatParameter(input, node.m_BlendParameterYID, y));
        if (found)
            ComputeBlendChildWeights(node, input, workspace, workspace.m_ChildWeights, x, y);
        for (uint32_t c = 0; c < children; ++c)
        {
            const uint32_t child = node.m_ChildIndices[c];
            if (child < nodes)
                workspace.m_NodeWeights[child] = workspace.m_ChildWeights[c] * weight;
        }
    }
    // With no weighted leaf the duration falls back to 1. A sum below 1 is scaled up to a true
    // average: one 2 second leaf at weight 0.25 accumulates 0.5, and 0.5 / 0.25 gives 2 again.
    // From 1 upwards the accumulated value is used as it is.
    if (weightSum == 0)
        duration = 1;
    else if (weightSum < 1)
        duration /= weightSum;
    output.m_Duration = duration;
}
} // namespace orvane
