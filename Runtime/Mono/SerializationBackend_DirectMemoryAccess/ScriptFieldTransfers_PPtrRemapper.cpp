// The script-field functions of the reference remapper: the member rows hold no engine-object
// references, so they visit nothing (the references-only lists never call them).
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

namespace ScriptFieldValues
{
namespace
{

    template<class T>
    struct RemapRow
    {
        static void Single(const SerializationCommand&, TransferTarget&) {}
        static void Array(const SerializationCommand&, TransferTarget&) {}
        static void FixedBuffer(const SerializationCommand&, TransferTarget&) {}
    };
}
} // namespace ScriptFieldValues

void FillRemapTransferFunctionTraits(TransferScriptingTraits& traits)
{
    using namespace ScriptFieldValues;
    RowFunctionSet functions[kRowFunctionCount];
    MakeRowFunctions<RemapRow>(functions);
    AppendScriptFieldRows(traits, functions);
}
