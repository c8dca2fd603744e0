// The member rows of the script classes that wrap an engine value (AnimationCurve, Gradient,
// RectOffset, and the GUI module's style class when the module is registered; without it styles
// are ordinary nested classes): the managed object holds a pointer to its native value in its
// first field, and every kind transfers a temporary copy of that value in the value's own
// stored layout. A wrapper without a native value (its constructor threw) counts as a null
// field: it is written as the default and replaced by a new wrapper when read. Styles differ
// in two ways: a plain read tells each style through its "InternalOnAfterDeserialize" method,
// when it has one, and their texture and font references pass through the remapper.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldWrappedValues.h"

#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/GUIStyleReferenceTransfers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldWrappedValueForms.h"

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

    // A plain read tells the styles after storing them.
    struct BinaryReadStyle
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            BinaryStreamRead& reader = *static_cast<BinaryStreamRead*>(target.transfer);
            StyleValue value;
            reader.Transfer(value, command.name);
            if (reader.GetCachedReader().HasFailed())
                return;
            NativeToManaged(command.valueClass, value, FieldSlot(command, target), nullptr, 0);
            // The wrapper's constructor ran script code: read the field again.
            NotifyStyle(command.valueClass, *FieldSlot(command, target));
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            BinaryStreamRead& reader = *static_cast<BinaryStreamRead*>(target.transfer);
            dynamic_array<StyleValue> values(kMemTempAlloc);
            reader.Transfer(values, command.name);
            if (reader.GetCachedReader().HasFailed())
                return;
            NativesToArray(command, *target.arraySlot, values);
            NotifyStyles(command.valueClass, *target.arraySlot);
        }
    };

    // The references pass through the remapper; the style goes back either way, so a null
    // field gets a new style.
    struct RemapStyle
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            PPtrRemapper& remapper = *static_cast<PPtrRemapper*>(target.transfer);
            StyleValue value;
            ManagedToNative(command.valueClass, *FieldSlot(command, target), value);
            remapper.Transfer(value, command.name, command.metaFlags);
            NativeToManaged(command.valueClass, value, FieldSlot(command, target), nullptr, 0);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            PPtrRemapper& remapper = *static_cast<PPtrRemapper*>(target.transfer);
            dynamic_array<StyleValue> values(kMemTempAlloc);
            ArrayToNatives(command, *target.arraySlot, values);
            if (command.metaFlags != 0)
                remapper.PushMetaFlag(command.metaFlags);
            for (StyleValue& value : values)
                remapper.Transfer(value, "data");
            if (command.metaFlags != 0)
                remapper.PopMetaFlag();
            NativesToArray(command, *target.arraySlot, values);
        }
    };

    // The style row's references make it one with object references.
    void AppendStyleRow(TransferScriptingTraits& traits, SerializationCommandFunction single, SerializationCommandFunction array)
    {
        IIMGUI* gui = GetIIMGUI();
        const size_t before = traits.entries.size();
        AppendRow(traits, gui != nullptr ? gui->GetGUIStyleClass() : nullptr, single, array);
        if (traits.entries.size() != before)
            traits.entries.back().hasObjectReferences = true;
    }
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

void AppendStyleRow(uint16_t kind, TransferScriptingTraits& traits)
{
    using namespace WrappedScriptValues;
    switch (kind)
    {
        case kScriptTransferBinaryRead: AppendStyleRow(traits, &BinaryReadStyle::Single, &BinaryReadStyle::Array); break;
        case kScriptTransferBinaryWrite:
            AppendStyleRow(traits, &BinaryWriteWrapped<StyleValue>::Single, &BinaryWriteWrapped<StyleValue>::Array);
            break;
        case kScriptTransferTypeTree: AppendStyleRow(traits, &TypeTreeWrapped<StyleValue>::Single, &TypeTreeWrapped<StyleValue>::Array); break;
        case kScriptTransferSafeBinaryRead:
            AppendStyleRow(traits, &SafeReadWrapped<StyleValue>::Single, &SafeReadWrapped<StyleValue>::Array);
            break;
        case kScriptTransferRemap: AppendStyleRow(traits, &RemapStyle::Single, &RemapStyle::Array); break;
        default: break;
    }
}
