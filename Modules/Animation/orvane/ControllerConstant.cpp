/*
 * Reads the finished controller blob in place and sets up or copies out the float arrays that
 * records embed. A caller goes from an identifier to a state index, from that state and a
 * synchronized layer to a blend tree, and from the tree to its number of clips. The lookups change
 * nothing in the blob and report a miss as -1 or null.
 */
#include "Modules/Animation/orvane/ControllerConstant.h"

#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace orvane
{
// All three identifiers are tested on one state before the next, so a name match at index 0 wins
// over a full path match at index 2.
int32_t FindState(const StateMachineConstant& stateMachine, uint32_t id)
{
    for (uint32_t i = 0; i < stateMachine.m_StateConstantCount; ++i)
    {
        const StateConstant& state = *stateMachine.m_StateConstantArray[i];
        if (state.m_NameID == id || state.m_PathID == id || state.m_FullPathID == id)
            return int32_t(i);
    }
    return -1;
}

const BlendTreeConstant* GetBlendTree(const StateConstant& state, uint32_t synchronizedLayer)
{
    if (synchronizedLayer >= state.m_SynchronizedLayerCount)
        return nullptr;
    const int32_t index = state.m_BlendTreeConstantIndexArray[synchronizedLayer];
    if (index < 0 || uint32_t(index) >= state.m_BlendTreeCount)
        return nullptr;
    return state.m_BlendTreeConstantArray[index].Get();
}

uint32_t GetBlendTreeMotionCount(const BlendTreeConstant& tree)
{
    if (tree.m_NodeCount == 0)
        return 0;
    // A visited mark per node: shared or looping child lists count each leaf once and end.
    dynamic_array<bool> visited(tree.m_NodeCount, false, kMemTempAlloc);
    dynamic_array<uint32_t> pending(kMemTempAlloc);
    pending.push_back(0);
    visited[0] = true;
    uint32_t leaves = 0;
    while (!pending.empty())
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[pending.back()];
        pending.pop_back();
        if (node.m_ClipIndex != kBlendTreeInnerNode)
            ++leaves;
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
        {
            const uint32_t child = node.m_ChildIndices[c];
            if (child < tree.m_NodeCount && !visited[child])
            {
                // Marked when pushed, not when popped, so no index waits twice: if nodes 1 and 2
                // both list leaf 3, it is counted once.
                visited[child] = true;
                pending.push_back(child);
            }
        }
    }
    return leaves;
}

bool InitFloatArray(FloatArray& array, uint32_t count, RuntimeBaseAllocator& allocator)
{
    // Reset first, so a failed allocation leaves an empty record.
    array.m_Count = 0;
    array.m_Data.Set(nullptr);
    if (count == 0)
        return true;
    auto* data = static_cast<float*>(allocator.Allocate(size_t(count) * sizeof(float), alignof(float)));
    if (data == nullptr)
        return false;
    std::fill(data, data + count, 0.0f);
    array.m_Count = count;
    array.m_Data.Set(data);
    return true;
}

void CopyFloatArray(const FloatArray& array, uint32_t count, float* buffer)
{
    // Asking for 6 floats of a record of 4 copies 4 and leaves the rest of buffer untouched.
    const uint32_t n = std::min(count, array.m_Count);
    if (n != 0)
        std::memcpy(buffer, array.m_Data.Get(), n * sizeof(float));
}
} // namespace orvane
