// libFuzzer target: a controller memory read from stored bytes, the plain way and the
// type-tree-checked way, into memory of the reader's allocator. Whatever the bytes, a memory that
// passes its check against a sample controller takes every read the evaluation makes of it, all
// clean. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/ControllerMemoryCheck.h"
#include "Modules/Animation/orvane/StateMachineRecords.h"
#include "Modules/Animation/orvane/RecordFuzzReads.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
using namespace orvane;

// Set once in LLVMFuzzerInitialize before any input runs, then shared by every input and only
// read.
TypeTree* s_Tree = nullptr;
memory::ChainedAllocator* s_ControllerAllocator = nullptr;
const ControllerConstant* s_Controller = nullptr;

using Description = ControllerDescription;

Description::State Named(const char* name)
{
    Description::State state;
    state.name = name;
    return state;
}

// The duration is not 0, so a transition that Exercise reaches adds something to its sum.
Description::Transition To(uint32_t destination)
{
    Description::Transition transition;
    transition.destination = destination;
    transition.duration = 0.25f;
    return transition;
}

// Two machines (three states over two synchronized layers with an any-state transition; one
// state with a transition), two layers, a parameter of each kind.
Description SampleController()
{
    // Each branch of Exercise has something to read here: synchronized weights, both kinds of
    // transition source, and parameters of float, int, bool and trigger type.
    Description d;
    d.parameters = { { "Speed", kFloatType, 0.5f }, { "Mode", kIntType }, { "On", kBoolType }, { "Jump", kTriggerType } };
    Description::StateMachine base;
    base.name = "Base";
    base.synchronizedLayerCount = 2;
    base.states = { Named("Idle"), Named("Walk"), Named("Run") };
    base.anyStateTransitions = { To(2) };
    Description::StateMachine arms;
    arms.name = "Arms";
    Description::State wave = Named("Wave");
    wave.transitions = { To(0) };
    arms.states = { wave };
    d.stateMachines = { base, arms };
    Description::Layer upper;
    upper.stateMachine = 1;
    d.layers = { Description::Layer{}, upper };
    return d;
}

// Reads the memory the way an evaluation would, with no bounds tests of its own: a passed check is
// the only guard, so an index the check let through wrongly becomes a bad read here. Adding
// everything into one sum makes use of each value read.
float Exercise(const ControllerMemory& memory)
{
    if (CheckControllerMemory(memory, *s_Controller) != nullptr)
        return 0;
    float sum = 0;
    for (uint32_t m = 0; m < memory.m_StateMachineCount; ++m)
    {
        const StateMachineConstant& machine = *s_Controller->m_StateMachineArray[m];
        const StateMachineMemory& state = *memory.m_StateMachineMemory[m];
        for (uint32_t l = 0; l < state.m_SynchronizedLayerCount; ++l)
            sum += state.m_SynchronizedLayerAutoWeightArray[l];
        // Both sample machines have states, so the check has really bounded these four indices.
        // For a machine without states it would accept any index.
        for (uint32_t index : { state.m_CurrentStateIndex, state.m_NextStateIndex, state.m_PreviousStateIndex, state.m_InterruptedStateIndex })
            sum += machine.m_StateConstantArray[index]->m_Speed;
        // The result may be null, when the memory names no active transition.
        if (const TransitionConstant* transition = GetActiveTransition(machine, state))
            sum += transition->m_TransitionDuration;
    }
    for (uint32_t l = 0; l < memory.m_LayerCount; ++l)
        sum += memory.m_LayerWeights[l];
    const ValueArrayConstant& parameters = *s_Controller->m_Values;
    const ValueArray& values = *memory.m_Values;
    for (uint32_t i = 0; i < parameters.m_Count; ++i)
    {
        // m_Index counts within the parameter's own kind, so it picks a slot in that kind's array.
        // Bools and triggers share m_BoolValues, which the last branch reads for both.
        const ValueConstant& parameter = parameters.m_ValueArray[i];
        if (parameter.m_Type == kFloatType)
            sum += values.m_FloatValues[parameter.m_Index];
        else if (parameter.m_Type == kIntType)
            sum += float(values.m_IntValues[parameter.m_Index]);
        else
            sum += values.m_BoolValues[parameter.m_Index] ? 1.0f : 0.0f;
    }
    return sum;
}

// The reader takes its allocator from the user data, so that must be set before Transfer. The cast
// passes the base class pointer rather than the ChainedAllocator's own type.
template<class Reader>
void ReadAndExercise(Reader& reader)
{
    memory::ChainedAllocator allocator(4096, kMemTempAlloc);
    reader.SetUserData(static_cast<RuntimeBaseAllocator*>(&allocator));
    ControllerMemory memory;
    memory.Transfer(reader);
    // Volatile keeps the sum, and with it the reads behind it, from being optimised away.
    volatile float sum = Exercise(memory);
    (void)sum;
    // Releases in one go whatever the read allocated, including after a read that failed halfway.
    // It must follow Exercise, which reads those records.
    allocator.Release();
}
} // namespace

// libFuzzer calls this once before the first input. The controller's allocator is never released,
// as the constant has to last for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_ControllerAllocator = new memory::ChainedAllocator(4096, kMemDefault);
    s_Controller = ControllerConstantBuilder::Build(SampleController(), *s_ControllerAllocator);
    // A sample that fails to build or to pass its own check stops the run at once, since no result
    // against it would mean anything.
    if (s_Controller == nullptr || CheckControllerConstant(*s_Controller) != nullptr)
        __builtin_trap();
    s_Tree = BuildRecordTypeTree<ControllerMemory>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyRecordFuzzInput(data, size);
    // The lambda is generic because the two readers are different types, each needing its own
    // ReadAndExercise.
    ReadRecordByBothReaders<ControllerMemory>(bytes, *s_Tree, [](auto& reader) { ReadAndExercise(reader); });
    return 0;
}
