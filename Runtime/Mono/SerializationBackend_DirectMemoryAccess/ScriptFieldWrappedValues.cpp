// The member rows of the script classes that wrap an engine value (AnimationCurve, Gradient,
// RectOffset): the managed object holds a pointer to its native value in its first field, and
// every kind transfers a temporary copy of that value in the value's own stored layout. A
// wrapper without a native value (its constructor threw) counts as a null field: it is written
// as the default and replaced by a new wrapper when read.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldWrappedValues.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldWrappedValueForms.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

namespace WrappedScriptValues
{
namespace
{
    template<class V>
    struct BinaryReadWrapped
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            BinaryStreamRead& reader = *static_cast<BinaryStreamRead*>(target.transfer);
            V value;
            reader.Transfer(value, command.name);
            if (!reader.GetCachedReader().HasFailed())
                NativeToManaged(command.valueClass, value, FieldSlot(command, target), nullptr, 0);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            BinaryStreamRead& reader = *static_cast<BinaryStreamRead*>(target.transfer);
            dynamic_array<V> values(kMemTempAlloc);
            reader.Transfer(values, command.name);
            if (!reader.GetCachedReader().HasFailed())
                NativesToArray(command, *target.arraySlot, values);
        }
    };

    template<class V>
    struct BinaryWriteWrapped
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            V value;
            ManagedToNative(command.valueClass, *FieldSlot(command, target), value);
            static_cast<BinaryStreamWrite*>(target.transfer)->Transfer(value, command.name);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            dynamic_array<V> values(kMemTempAlloc);
            ArrayToNatives(command, *target.arraySlot, values);
            static_cast<BinaryStreamWrite*>(target.transfer)->Transfer(values, command.name);
        }
    };

    template<class V>
    struct TypeTreeWrapped
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            V value;
            static_cast<TypeTreeBuilder*>(target.transfer)->Transfer(value, command.name, command.metaFlags);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            dynamic_array<V> values(kMemTempAlloc);
            static_cast<TypeTreeBuilder*>(target.transfer)->Transfer(values, command.name, command.metaFlags);
        }
    };

    // Only a field that is stored changes: a missing one keeps its wrapper and makes none.
    template<class V>
    struct SafeReadWrapped
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            SafeBinaryRead& reader = *static_cast<SafeBinaryRead*>(target.transfer);
            V value;
            if (reader.OpenField(command.name, V::GetTypeString(), nullptr, true) == 0)
                return;
            value.Transfer(reader);
            reader.CloseField();
            if (!reader.GetCachedReader().HasFailed())
                NativeToManaged(command.valueClass, value, FieldSlot(command, target), nullptr, 0);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            SafeBinaryRead& reader = *static_cast<SafeBinaryRead*>(target.transfer);
            dynamic_array<V> values(kMemTempAlloc);
            if (reader.OpenField(command.name, "vector", nullptr, true) == 0)
                return;
            SerializeTraits<dynamic_array<V>>::Transfer(values, reader);
            reader.CloseField();
            if (!reader.GetCachedReader().HasFailed())
                NativesToArray(command, *target.arraySlot, values);
        }
    };

}
} // namespace WrappedScriptValues

void AppendWrappedValueRows(uint16_t kind, TransferScriptingTraits& traits)
{
    using namespace WrappedScriptValues;
    switch (kind)
    {
        case kScriptTransferBinaryRead: AppendRows<BinaryReadWrapped>(traits); break;
        case kScriptTransferBinaryWrite: AppendRows<BinaryWriteWrapped>(traits); break;
        case kScriptTransferTypeTree: AppendRows<TypeTreeWrapped>(traits); break;
        case kScriptTransferSafeBinaryRead: AppendRows<SafeReadWrapped>(traits); break;
        default: break; // the remapper's lists hold references only, which these values have none of
    }
}
