// libFuzzer target: a controller blob read from stored bytes, the plain way and the
// type-tree-checked way, into memory of the reader's allocator. Whatever the bytes, a blob that
// passes its check takes every lookup over every state machine, state and blend tree, all clean.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/RecordFuzzReads.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
using namespace orvane;

TypeTree* s_Tree = nullptr;

void Exercise(const ControllerConstant& controller)
{
    if (CheckControllerConstant(controller) != nullptr)
        return;
    for (uint32_t m = 0; m < controller.m_StateMachineCount; ++m)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[m];
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            FindState(machine, state.m_NameID);
            for (uint32_t l = 0; l <= machine.m_SynchronizedLayerCount; ++l)
                if (const BlendTreeConstant* tree = GetBlendTree(state, l))
                    GetBlendTreeMotionCount(*tree);
        }
    }
}

template<class Reader>
void ReadAndExercise(Reader& reader)
{
    memory::ChainedAllocator allocator(4096, kMemTempAlloc);
    reader.SetUserData(static_cast<RuntimeBaseAllocator*>(&allocator));
    ControllerConstant controller;
    controller.Transfer(reader);
    Exercise(controller);
    allocator.Release();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterControllerConstantNameConversions();
    s_Tree = BuildRecordTypeTree<ControllerConstant>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyRecordFuzzInput(data, size);
    ReadRecordByBothReaders<ControllerConstant>(bytes, *s_Tree, [](auto& reader) { ReadAndExercise(reader); });
    return 0;
}
