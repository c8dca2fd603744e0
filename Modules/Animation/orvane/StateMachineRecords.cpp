/*
 * Allocates and frees the memory, workspace and output records of a playing state machine, frees
 * constants that were built at run time, and looks up the running transition. The creates size
 * their records from the StateMachineConstant. When a later allocation fails, they give back what
 * they already took and return null. Destroys release what hangs from a record before the record
 * itself, since the record is the only way to reach it, and need the allocator that created it.
 */
#include "Modules/Animation/orvane/StateMachineRecords.h"

#include "Modules/Animation/orvane/BlendTree.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <algorithm>
#include <new>

namespace orvane
{
namespace
{
// T() applies the default member initialisers, so a new StateMachineMemory starts with
// m_TransitionIndex -1 and m_StateMachineMessages 1. The destroys only deallocate and run no
// destructor, so a record type must not rely on one, nor need an alignment above 8.
template<class T>
T* MakeRecord(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), 8);
    return memory == nullptr ? nullptr : new (memory) T();
}

// Each tree any state plays on any motion set.
template<class Visit>
void ForEachPlayedTree(const StateMachineConstant& constant, Visit visit)
{
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
        for (uint32_t l = 0; l < constant.m_SynchronizedLayerCount; ++l)
            if (const BlendTreeConstant* tree = GetBlendTree(*constant.m_StateConstantArray[s], l))
                visit(*tree);
}
} // namespace

uint32_t GetStateMachineMotionBudget(const StateMachineConstant& constant)
{
    // Stays 0 when no state plays a tree.
    uint32_t budget = 0;
    ForEachPlayedTree(constant, [&](const BlendTreeConstant& tree) { budget = std::max(budget, GetBlendTreeMotionCount(tree)); });
    return budget;
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, RuntimeBaseAllocator& allocator)
{
    StateMachineMemory* memory = MakeRecord<StateMachineMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const uint32_t count = constant.m_SynchronizedLayerCount;
    if (count != 0)
    {
        auto* weights = static_cast<float*>(allocator.Allocate(size_t(count) * sizeof(float), alignof(float)));
        if (weights == nullptr)
        {
            // The weights were the last thing asked for, so the record is all there is to give
            // back.
            allocator.Deallocate(memory);
            return nullptr;
        }
        std::fill(weights, weights + count, 0.0f);
        memory->m_SynchronizedLayerAutoWeightArray.Set(weights);
    }
    // With a count of 0 the weight array stays unset, so readers must go by the count.
    memory->m_SynchronizedLayerCount = count;
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_SynchronizedLayerAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity, RuntimeBaseAllocator& allocator)
{
    StateMachineWorkspace* workspace = MakeRecord<StateMachineWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    // Trees take turns in the one scratch set, so it needs the largest node count and not the sum:
    // trees of 3, 7 and 5 nodes give 7.
    uint32_t nodes = 0;
    ForEachPlayedTree(constant, [&](const BlendTreeConstant& tree) { nodes = std::max(nodes, tree.m_NodeCount); });
    workspace->m_BlendTrees = CreateBlendTreeWorkspaceSet(1, nodes, leafCapacity, allocator);
    if (workspace->m_BlendTrees == nullptr)
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    workspace->m_LeafCapacity = leafCapacity;
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroyBlendTreeWorkspaceSet(workspace->m_BlendTrees, allocator);
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant&, RuntimeBaseAllocator& allocator)
{
    return MakeRecord<StateMachineOutput>(allocator);
}

void DestroyStateMachineOutput(StateMachineOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

// Frees the state's own tables but not the transitions or trees their entries point to. Those have
// to be released first, while the tables can still be read.
void DestroyStateConstant(StateConstant* state, RuntimeBaseAllocator& allocator)
{
    if (state == nullptr)
        return;
    allocator.Deallocate(state->m_TransitionConstantArray.Get());
    allocator.Deallocate(state->m_BlendTreeConstantIndexArray.Get());
    allocator.Deallocate(state->m_BlendTreeConstantArray.Get());
    allocator.Deallocate(state);
}

// The states themselves are not freed here; DestroyStateConstant does that and has to run before
// the state table goes.
void DestroyStateMachineConstant(StateMachineConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_StateConstantArray.Get());
    allocator.Deallocate(constant->m_AnyStateTransitionConstantArray.Get());
    allocator.Deallocate(constant->m_SelectorStateConstantArray.Get());
    allocator.Deallocate(constant);
}

// The source index picks the table and the transition index the entry: source 2 with index 1 is
// the second transition of state 2, source -1 with index 1 the second any-state transition. Signs
// are tested before the casts, as -1 would become 4294967295.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    if (!memory.m_InTransition || memory.m_TransitionIndex < 0)
        return nullptr;
    const uint32_t index = uint32_t(memory.m_TransitionIndex);
    if (memory.m_TransitionSourceIndex < 0)
        return index < constant.m_AnyStateTransitionConstantCount ? constant.m_AnyStateTransitionConstantArray[index].Get() : nullptr;
    const uint32_t source = uint32_t(memory.m_TransitionSourceIndex);
    if (source >= constant.m_StateConstantCount)
        return nullptr;
    const StateConstant& state = *constant.m_StateConstantArray[source];
    return index < state.m_TransitionConstantCount ? state.m_TransitionConstantArray[index].Get() : nullptr;
}

// Looks at the memory alone, so it can be true where GetActiveTransition returns null for an index
// outside the any-state table.
bool IsTransitionFromAnyState(const StateMachineMemory& memory)
{
    return memory.m_InTransition && memory.m_TransitionSourceIndex < 0;
}
} // namespace orvane
