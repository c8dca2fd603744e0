/*
 * Decides whether a memory read from outside can be indexed by its controller without leaving any
 * array. Counts and pointers are compared before anything is read through them, going from the
 * machines to the layer weights to the parameter values. The first mismatch ends the check with a
 * fixed message that the caller does not free; null means the memory fits. Only shape and indices
 * are judged, not times, weights or parameter contents.
 */
#include "Modules/Animation/orvane/ControllerMemoryCheck.h"

#include "Modules/Animation/orvane/ControllerMemory.h"

namespace orvane
{
namespace
{
// A count of 0 passes whatever the pointer is, since nothing will be read through it.
template<class T>
bool ArrayHolds(const OffsetPtr<T>& data, uint32_t count)
{
    return count == 0 || !data.IsNull();
}

// A machine without states has none to name.
bool StateInside(uint32_t index, const StateMachineConstant& machine)
{
    return machine.m_StateConstantCount == 0 || index < machine.m_StateConstantCount;
}

// The null test must come first, as all the others read the record. The indices are unsigned, so
// one upper bound is enough: three states accept 0 to 2.
const char* CheckStateMachine(const StateMachineMemory* memory, const StateMachineConstant& machine)
{
    if (memory == nullptr)
        return "a state machine has no memory";
    if (memory->m_SynchronizedLayerCount != machine.m_SynchronizedLayerCount || !ArrayHolds(memory->m_SynchronizedLayerAutoWeightArray, memory->m_SynchronizedLayerCount))
        return "a state machine's memory holds another number of synchronized layer weights";
    if (!StateInside(memory->m_CurrentStateIndex, machine) || !StateInside(memory->m_NextStateIndex, machine) ||
        !StateInside(memory->m_PreviousStateIndex, machine) || !StateInside(memory->m_InterruptedStateIndex, machine))
        return "a state machine's memory names a state the machine does not have";
    // The source is signed, and -1 is valid because it stands for the any-state list. The cast is
    // made only once the value is known not to be negative, or -1 would become 4294967295. With
    // three states, -1 to 2 pass, while -2 and 3 fail.
    if (memory->m_TransitionSourceIndex < -1 || (memory->m_TransitionSourceIndex >= 0 && uint32_t(memory->m_TransitionSourceIndex) >= machine.m_StateConstantCount))
        return "a state machine's memory names a transition source the machine does not have";
    return nullptr;
}

// Equal counts for each kind mean that an index which fits the controller's defaults fits these
// values too.
bool SameLayout(const ValueArray& values, const ValueArray& defaults)
{
    return values.m_PositionCount == defaults.m_PositionCount && ArrayHolds(values.m_PositionValues, values.m_PositionCount) &&
           values.m_QuaternionCount == defaults.m_QuaternionCount && ArrayHolds(values.m_QuaternionValues, values.m_QuaternionCount) &&
           values.m_ScaleCount == defaults.m_ScaleCount && ArrayHolds(values.m_ScaleValues, values.m_ScaleCount) &&
           values.m_FloatCount == defaults.m_FloatCount && ArrayHolds(values.m_FloatValues, values.m_FloatCount) &&
           values.m_IntCount == defaults.m_IntCount && ArrayHolds(values.m_IntValues, values.m_IntCount) &&
           values.m_BoolCount == defaults.m_BoolCount && ArrayHolds(values.m_BoolValues, values.m_BoolCount);
}
} // namespace

const char* CheckControllerMemory(const ControllerMemory& memory, const ControllerConstant& controller)
{
    if (memory.m_StateMachineCount != controller.m_StateMachineCount || !ArrayHolds(memory.m_StateMachineMemory, memory.m_StateMachineCount))
        return "the memory holds another number of state machines than the controller";
    // The counts were found equal above, so m is inside both the memory's array and the
    // controller's.
    for (uint32_t m = 0; m < memory.m_StateMachineCount; ++m)
        if (const char* error = CheckStateMachine(memory.m_StateMachineMemory[m].Get(), *controller.m_StateMachineArray[m]))
            return error;
    if (memory.m_LayerCount != controller.m_LayerCount || !ArrayHolds(memory.m_LayerWeights, memory.m_LayerCount))
        return "the memory holds another number of layer weights than the controller has layers";
    const ValueArray* values = memory.m_Values.Get();
    const ValueArray* defaults = controller.m_DefaultValues.Get();
    // A controller without defaults has no layout to compare with, so its values go unchecked,
    // even when they are null.
    if (defaults != nullptr && (values == nullptr || !SameLayout(*values, *defaults)))
        return "the memory's parameter values are not laid out as the controller's";
    return nullptr;
}
} // namespace orvane
