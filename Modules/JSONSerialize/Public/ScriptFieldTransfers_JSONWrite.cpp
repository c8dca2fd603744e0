// The script-field functions of the JSON writer (kind 8): each field becomes a member of the
// object that is current, arrays JSON arrays, nested classes and structs nested objects.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

#include "Modules/JSONSerialize/Public/JSONDocument.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NestedScriptObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace ScriptFieldValues
{
namespace
{
    JSONWrite& Writer(TransferTarget& target) { return *static_cast<JSONWrite*>(target.transfer); }

    // The elements of a managed array as a container the writer walks, without a copy.
    template<class T>
    struct ElementsView
    {
        typedef T value_type;
        T* first;
        int32_t count;
        T* begin() const { return first; }
        T* end() const { return first + count; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferSTLStyleArray(*this); }
        static const char* GetTypeString() { return "vector"; }
    };

    template<class T>
    ElementsView<T> ViewOf(const ManagedArraySlot& slot)
    {
        const int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
        T* first = count > 0 ? static_cast<T*>(Scripting::GetArrayElementAddress(slot.array, 0, int(sizeof(T)))) : nullptr;
        return ElementsView<T> { first, count };
    }

    template<class T>
    struct JSONWriteRow
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            Writer(target).Transfer(*static_cast<T*>(GetFieldAddress(target, command.offset)), command.name, command.metaFlags);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            ElementsView<T> view = ViewOf<T>(*target.arraySlot);
            Writer(target).Transfer(view, command.name, command.metaFlags);
        }
        static void FixedBuffer(const SerializationCommand& command, TransferTarget& target)
        {
            const int32_t capacity = int32_t(size_t(Scripting::GetArrayElementSizeOfClass(command.fieldTypeClass)) / sizeof(T));
            ElementsView<T> view { static_cast<T*>(GetFieldAddress(target, command.offset)), capacity };
            Writer(target).Transfer(view, command.name, command.metaFlags);
        }
    };

    template<>
    struct JSONWriteRow<StringRef>
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            core::string text = Scripting::StringToCoreString(*static_cast<ScriptingStringPtr*>(GetFieldAddress(target, command.offset)));
            Writer(target).Transfer(text, command.name, command.metaFlags);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            const ManagedArraySlot& slot = *target.arraySlot;
            const int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
            dynamic_array<core::string> texts(kMemTempAlloc);
            texts.reserve(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                texts.push_back(Scripting::StringToCoreString(*static_cast<ScriptingStringPtr*>(Scripting::GetArrayElementAddress(slot.array, i, 8))));
            Writer(target).Transfer(texts, command.name, command.metaFlags);
        }
    };

    void JSONWriteArrayAdapter(const SerializationCommand& command, TransferTarget& target)
    {
        RunManagedArrayAdapter(command, target, false);
    }

    void JSONWriteObjectReference(const SerializationCommand& command, TransferTarget& target)
    {
        ScriptingObjectPtr wrapper = *static_cast<ScriptingObjectPtr*>(GetFieldAddress(target, command.offset));
        PPtr<Object> reference;
        reference.SetInstanceID(Scripting::GetInstanceIDFromScriptWrapper(wrapper));
        Writer(target).Transfer(reference, command.name, command.metaFlags);
    }

    void JSONWriteObjectReferenceArray(const SerializationCommand& command, TransferTarget& target)
    {
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        GetReferencedInstanceIDs(*target.arraySlot, instanceIDs);
        dynamic_array<PPtr<Object>> references(kMemTempAlloc);
        references.resize_initialized(instanceIDs.size());
        for (size_t i = 0; i < instanceIDs.size(); ++i)
            references[i].SetInstanceID(instanceIDs[i]);
        Writer(target).Transfer(references, command.name, command.metaFlags);
    }

    // Runs the nested commands with a fresh object current, then appends it under name to
    // parent (an object member, or an array element).
    void WriteNestedValue(const SerializationCommandCursor& commands, TransferTarget& target, const TransferTarget& nested,
                          JSONValue& parent, const char* name)
    {
        JSONWrite& writer = Writer(target);
        JSONValue* current = writer.GetCurrentNode();
        JSONValue object(rapidjson::kObjectType);
        writer.SetCurrentNode(&object);
        RunNestedCommands(commands, target, nested);
        writer.SetCurrentNode(current);
        writer.AppendValue(parent, name, object);
    }

    void JSONWriteNestedObject(const SerializationCommand& command, TransferTarget& target)
    {
        JSONWrite& writer = Writer(target);
        const TransferTarget nested = MakeNestedFieldTarget(command, target, NullNestedObject::kTemporary);
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        if (writer.GetCurrentNode() == nullptr)
            return;
        writer.PushMetaFlag(command.metaFlags);
        WriteNestedValue(commands, target, nested, *writer.GetCurrentNode(), command.name);
        writer.PopMetaFlag();
    }

    void JSONWriteNestedObjectArray(const SerializationCommand& command, TransferTarget& target)
    {
        JSONWrite& writer = Writer(target);
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        JSONValue* current = writer.GetCurrentNode();
        if (current == nullptr)
            return;
        const ManagedArraySlot& slot = *target.arraySlot;
        const int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
        writer.PushMetaFlag(command.metaFlags);
        JSONValue elements(rapidjson::kArrayType);
        for (int32_t i = 0; i < count; ++i)
            WriteNestedValue(commands, target, MakeNestedElementTarget(command, target, i, NullNestedObject::kTemporary), elements, "data");
        writer.AppendValue(*current, command.name, elements);
        writer.PopMetaFlag();
    }

    void JSONWriteCallback(const SerializationCommand& command, TransferTarget& target)
    {
        if (command.callBefore && (Writer(target).GetFlags() & kDontInvokeSerializationCallbacks) == 0)
            InvokeSerializationCallback(command, target);
    }
}
} // namespace ScriptFieldValues

void FillJSONWriteTransferFunctionTraits(TransferScriptingTraits& traits)
{
    using namespace ScriptFieldValues;
    RowFunctionSet functions[kRowFunctionCount];
    MakeRowFunctions<JSONWriteRow>(functions);
    AppendScriptFieldRows(traits, functions);
    traits.arrayAdapter = &JSONWriteArrayAdapter;
    traits.objectReference.single = &JSONWriteObjectReference;
    traits.objectReference.array = &JSONWriteObjectReferenceArray;
    traits.nestedObject.single = &JSONWriteNestedObject;
    traits.nestedObject.array = &JSONWriteNestedObjectArray;
    traits.callback = &JSONWriteCallback;
}
