// The JSON kinds' rows of the script classes that wrap an engine value: the wrapper's native
// value as a nested JSON object in its own stored layout. An absent member leaves the field.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldWrappedValueForms.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONScriptFieldTransfers.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"

namespace WrappedScriptValues
{
namespace
{
    template<class V>
    struct JSONReadWrapped
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            JSONRead& reader = *static_cast<JSONRead*>(target.transfer);
            V value;
            ManagedToNative(command.valueClass, *FieldSlot(command, target), value);
            reader.Transfer(value, command.name, command.metaFlags);
            if (reader.DidReadLastField())
                NativeToManaged(command.valueClass, value, FieldSlot(command, target), nullptr, 0);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            JSONRead& reader = *static_cast<JSONRead*>(target.transfer);
            dynamic_array<V> values(kMemTempAlloc);
            reader.Transfer(values, command.name, command.metaFlags);
            if (reader.DidReadLastField())
                NativesToArray(command, *target.arraySlot, values);
        }
    };

    template<class V>
    struct JSONWriteWrapped
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            V value;
            ManagedToNative(command.valueClass, *FieldSlot(command, target), value);
            static_cast<JSONWrite*>(target.transfer)->Transfer(value, command.name, command.metaFlags);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            dynamic_array<V> values(kMemTempAlloc);
            ArrayToNatives(command, *target.arraySlot, values);
            static_cast<JSONWrite*>(target.transfer)->Transfer(values, command.name, command.metaFlags);
        }
    };
}
} // namespace WrappedScriptValues

void AppendJSONWrappedValueRows(uint16_t kind, TransferScriptingTraits& traits)
{
    using namespace WrappedScriptValues;
    if (kind == kScriptTransferJSONRead)
        AppendRows<JSONReadWrapped>(traits);
    else if (kind == kScriptTransferJSONWrite)
        AppendRows<JSONWriteWrapped>(traits);
}
