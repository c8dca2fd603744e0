/*
 * Makes and frees what a playing controller owns: the memory kept between frames, the workspace
 * and the input. The memory and workspace creates store their counts first, then allocate piece by
 * piece while a complete flag holds; on the first failure they hand the half-built record to the
 * matching destroy and return null. That works because pieces not yet made are still null, so a
 * destroy can walk whatever exists. The input has a single array and simply frees its record.
 * Create and destroy must be given the same allocator.
 */
#include "Modules/Animation/orvane/ControllerMemory.h"

#include <algorithm>
#include <cstring>

namespace orvane
{
namespace
{
// Placement new runs the member initialisers, so the pointers start null and ControllerInput's
// m_Speed starts at 1. The destroys hand records straight back to the allocator without running a
// destructor, so T must not need one.
template<class T>
T* MakeRecord(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), 8);
    return memory == nullptr ? nullptr : new (memory) T();
}

// count zeroed T (null for 0); false when the memory cannot be had.
template<class T>
bool MakeZeroed(T*& items, size_t count, size_t alignment, RuntimeBaseAllocator& allocator)
{
    // Cleared before anything can fail, so a destroy never meets an unset pointer.
    items = nullptr;
    if (count == 0)
        return true;
    items = static_cast<T*>(allocator.Allocate(count * sizeof(T), alignment));
    if (items != nullptr)
        std::memset(static_cast<void*>(items), 0, count * sizeof(T));
    return items != nullptr;
}

// Bools and triggers count together: a float, an int, a bool and a trigger give 2. A null table
// gives 0.
uint32_t CountBoolValues(const ValueArrayConstant* values)
{
    uint32_t count = 0;
    for (uint32_t i = 0; values != nullptr && i < values->m_Count; ++i)
        count += values->m_ValueArray[i].m_Type == kBoolType || values->m_ValueArray[i].m_Type == kTriggerType;
    return count;
}
} // namespace

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerMemory* memory = MakeRecord<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    // Stored before the arrays are made, because DestroyControllerMemory loops over
    // m_StateMachineCount when a later step fails.
    memory->m_LayerCount = constant.m_LayerCount;
    memory->m_StateMachineCount = constant.m_StateMachineCount;
    const OffsetPtr<StateMachineMemory> none;
    // Every slot starts null, so if machine 1 of 3 cannot be made, slots 1 and 2 are null when the
    // array is torn down.
    OffsetPtr<StateMachineMemory>* machines = CreateOffsetPtrArray(allocator, constant.m_StateMachineCount, none, 8);
    memory->m_StateMachineMemory.Set(machines);
    float* weights = nullptr;
    // A null array is a failure only when the count is not 0. The weights are not tried once the
    // machines have failed, and then stay null.
    bool complete = (machines != nullptr || constant.m_StateMachineCount == 0) && MakeZeroed(weights, constant.m_LayerCount, 4, allocator);
    memory->m_LayerWeights.Set(weights);
    ValueArray* values = complete && constant.m_Values.Get() != nullptr ? CreateValueArray(*constant.m_Values, allocator) : nullptr;
    memory->m_Values.Set(values);
    // Values are required: a constant without m_Values ends with no memory, even when it has no
    // parameters to hold.
    complete = complete && values != nullptr;
    if (complete && constant.m_DefaultValues.Get() != nullptr)
        CopyValueArray(*constant.m_DefaultValues, *values);
    for (uint32_t l = 0; complete && l < constant.m_LayerCount; ++l)
        weights[l] = constant.m_LayerArray[l]->m_DefaultWeight;
    for (uint32_t m = 0; complete && m < constant.m_StateMachineCount; ++m)
    {
        StateMachineMemory* machine = CreateStateMachineMemory(*constant.m_StateMachineArray[m], allocator);
        machines[m].Set(machine);
        // Stored in its slot before the test, so the machines made so far are reachable from the
        // record if this one fails.
        complete = machine != nullptr;
    }
    if (!complete)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array can be null while the count is not 0, when its own allocation failed. The records
    // are destroyed before the array that holds the only pointers to them.
    if (OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get())
    {
        for (uint32_t m = 0; m < memory->m_StateMachineCount; ++m)
            DestroyStateMachineMemory(machines[m].Get(), allocator);
        allocator.Deallocate(machines);
    }
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.Get());
    allocator.Deallocate(memory);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerWorkspace* workspace = MakeRecord<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = constant.m_StateMachineCount;
    workspace->m_StateMachineCount = machines;
    // One weight buffer is made for the whole controller, long enough for any single machine:
    // counts of 2 and 1 give 2 floats.
    uint32_t scratch = 0;
    for (uint32_t m = 0; m < machines; ++m)
        scratch = std::max(scratch, constant.m_StateMachineArray[m]->m_SynchronizedLayerCount);
    bool complete = MakeZeroed(workspace->m_StateMachineWorkspaces, machines, 8, allocator) &&
                    MakeZeroed(workspace->m_StateMachineOutputs, machines, 8, allocator) &&
                    MakeZeroed(workspace->m_SynchronizedWeights, scratch, 4, allocator);
    // Both parts are made before either is tested, so after a failure one slot may be filled and
    // the other null.
    for (uint32_t m = 0; complete && m < machines; ++m)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        workspace->m_StateMachineOutputs[m] = CreateStateMachineOutput(machine, allocator);
        workspace->m_StateMachineWorkspaces[m] = CreateStateMachineWorkspace(machine, GetStateMachineMotionBudget(machine), allocator);
        complete = workspace->m_StateMachineOutputs[m] != nullptr && workspace->m_StateMachineWorkspaces[m] != nullptr;
    }
    complete = complete && MakeZeroed(workspace->m_ConsumedTriggers, CountBoolValues(constant.m_Values.Get()), 1, allocator);
    if (!complete)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The two arrays are tested apart because the second may be missing when the first was made.
    // Their slots were zeroed, so machines not reached pass null on.
    for (uint32_t m = 0; m < workspace->m_StateMachineCount; ++m)
    {
        if (workspace->m_StateMachineOutputs != nullptr)
            DestroyStateMachineOutput(workspace->m_StateMachineOutputs[m], allocator);
        if (workspace->m_StateMachineWorkspaces != nullptr)
            DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[m], allocator);
    }
    allocator.Deallocate(workspace->m_SynchronizedWeights);
    allocator.Deallocate(workspace->m_ConsumedTriggers);
    allocator.Deallocate(workspace->m_StateMachineOutputs);
    allocator.Deallocate(workspace->m_StateMachineWorkspaces);
    allocator.Deallocate(workspace);
}

ControllerInput* CreateControllerInput(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerInput* input = MakeRecord<ControllerInput>(allocator);
    if (input == nullptr)
        return nullptr;
    // All-zero bytes equal LayerRequest's own defaults, so no constructor is run for the requests.
    // With no layers, m_Requests stays null and the input is still made.
    if (!MakeZeroed(input->m_Requests, constant.m_LayerCount, 4, allocator))
    {
        allocator.Deallocate(input);
        return nullptr;
    }
    return input;
}

void DestroyControllerInput(ControllerInput* input, RuntimeBaseAllocator& allocator)
{
    if (input == nullptr)
        return;
    allocator.Deallocate(input->m_Requests);
    allocator.Deallocate(input);
}
} // namespace orvane
