// The script-field functions of the reference remapper: the member rows hold no engine-object
// references, so they visit nothing (the references-only lists never call them).
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

namespace
{
    using namespace ScriptFieldValues;

    template<class T>
    struct RemapRow
    {
        static void Single(const SerializationCommand&, TransferTarget&) {}
        static void Array(const SerializationCommand&, TransferTarget&) {}
        static void FixedBuffer(const SerializationCommand&, TransferTarget&) {}
    };
}

void FillRemapTransferFunctionTraits(TransferScriptingTraits& traits)
{
    RowFunctionSet functions[kRowFunctionCount];
    MakeRowFunctions<RemapRow>(functions);
    AppendScriptFieldRows(traits, functions);
}
