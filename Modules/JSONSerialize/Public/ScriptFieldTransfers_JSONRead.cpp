// The script-field functions of the JSON reader (kind 9): each field looks up its member in the
// object that is current; an absent member leaves the field as it is, a member of the wrong kind
// converts by the reader's rules (arrays: logged and left).
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

#include "Modules/JSONSerialize/Public/JSONDocument.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONUtilityMessages.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NestedScriptObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Modules/JSONSerialize/Public/ScriptFieldTransfers_JSONRead"

namespace ScriptFieldValues
{
namespace
{
    JSONRead& Reader(TransferTarget& target) { return *static_cast<JSONRead*>(target.transfer); }

    // The elements of the field's member, or false (nothing read) when it is absent or refused.
    template<class T>
    bool ReadJSONElements(const SerializationCommand& command, TransferTarget& target, dynamic_array<T>& elements)
    {
        JSONRead& reader = Reader(target);
        reader.Transfer(elements, command.name, command.metaFlags);
        return reader.DidReadLastField();
    }

    template<class T>
    struct JSONReadRow
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            T& field = *static_cast<T*>(GetFieldAddress(target, command.offset));
            Reader(target).Transfer(field, command.name, command.metaFlags);
            NormalizeReadBooleans(command, &field, 1);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            dynamic_array<T> elements(kMemTempAlloc);
            if (!ReadJSONElements(command, target, elements))
                return;
            NormalizeReadBooleans(command, elements.data(), elements.size());
            StoreManagedArray(*target.arraySlot, command.valueClass, elements.data(), int32_t(elements.size()), sizeof(T));
        }
        // Stored elements beyond the capacity are dropped; fewer leave the rest as they were.
        static void FixedBuffer(const SerializationCommand& command, TransferTarget& target)
        {
            dynamic_array<T> elements(kMemTempAlloc);
            if (!ReadJSONElements(command, target, elements))
                return;
            NormalizeReadBooleans(command, elements.data(), elements.size());
            const size_t capacity = size_t(Scripting::GetArrayElementSizeOfClass(command.fieldTypeClass)) / sizeof(T);
            memcpy(GetFieldAddress(target, command.offset), elements.data(), std::min(capacity, elements.size()) * sizeof(T));
        }
    };

    template<>
    struct JSONReadRow<StringRef>
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            JSONRead& reader = Reader(target);
            core::string text(kMemTempAlloc);
            reader.Transfer(text, command.name, command.metaFlags);
            if (!reader.DidReadLastField())
                return;
            ScriptingReferenceWrapper::Assign(GetFieldAddress(target, command.offset),
                                              reinterpret_cast<ScriptingObjectPtr>(Scripting::NewString(text.c_str())));
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            dynamic_array<core::string> texts(kMemTempAlloc);
            if (!ReadJSONElements(command, target, texts))
                return;
            StoreManagedStringArray(*target.arraySlot, command.valueClass, texts.data(), int32_t(texts.size()));
        }
    };

    void JSONReadArrayAdapter(const SerializationCommand& command, TransferTarget& target)
    {
        RunManagedArrayAdapter(command, target, true);
    }

    // The field's member when it is of the wanted kind, else null (the field is left).
    const JSONValue* FindMember(const SerializationCommand& command, TransferTarget& target, rapidjson::Type kind)
    {
        JSONRead& reader = Reader(target);
        if ((command.metaFlags & kIgnoreInJSONWithOption2) != 0 && (reader.GetFlags() & 2) != 0)
            return nullptr;
        const JSONValue* member = reader.FindField(reader.GetCurrentTypeName(), reader.GetCurrentNode(), command.name);
        return member != nullptr && member->GetType() == kind ? member : nullptr;
    }

    void LogRefusal(JSONRead& reader, ScriptingClassPtr objectClass, ScriptingClassPtr fieldClass)
    {
        if (!reader.FirstRefusalFor(fieldClass))
            return;
        TRELM_ERROR(JSONUtilityMessages::kRefusedReference,
                                Scripting::GetClassName(objectClass), Scripting::GetClassName(fieldClass));
    }

    // Text may name any instance ID: only a loaded object, or one the persistent manager knows
    // of a class that can be the field's, is looked at (and loaded), and only one whose class
    // derives from the field's is stored.
    ScriptingObjectPtr ResolveJSONReference(JSONRead& reader, int32_t instanceID, ScriptingClassPtr fieldClass)
    {
        if (instanceID == 0 || fieldClass == nullptr)
            return nullptr;
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
        {
            const TypeRecord* stored = GetPersistentManager().GetClassOfInstanceID(instanceID);
            if (stored == nullptr)
                return nullptr;
            ScriptingClassPtr storedClass = Scripting::GetScriptingClassForNativeType(stored);
            if (storedClass == nullptr)
                return nullptr;
            // A script class field may hold a behaviour whose native class is its base.
            if (!Scripting::HasParentClass(storedClass, fieldClass) && !Scripting::HasParentClass(fieldClass, storedClass))
            {
                LogRefusal(reader, storedClass, fieldClass);
                return nullptr;
            }
            object = Object::IDToPointerMaybeLoad(instanceID, 0);
        }
        ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
        if (wrapper == nullptr)
            return nullptr;
        if (!Scripting::HasParentClass(Scripting::GetObjectClass(wrapper), fieldClass))
        {
            LogRefusal(reader, Scripting::GetObjectClass(wrapper), fieldClass);
            return nullptr;
        }
        return wrapper;
    }

    // The reference the current value names, resolved against the field's class (another class: null).
    ScriptingObjectPtr ReadReferenceValue(JSONRead& reader, const SerializationCommand& command)
    {
        int32_t instanceID = 0;
        reader.TransferPPtrValue(instanceID);
        return ResolveJSONReference(reader, instanceID, command.valueClass);
    }

    void JSONReadObjectReference(const SerializationCommand& command, TransferTarget& target)
    {
        const JSONValue* member = FindMember(command, target, rapidjson::kObjectType);
        if (member == nullptr)
            return;
        JSONRead& reader = Reader(target);
        const JSONValue* current = reader.GetCurrentNode();
        reader.SetCurrentNode(member);
        ScriptingObjectPtr resolved = ReadReferenceValue(reader, command);
        reader.SetCurrentNode(current);
        ScriptingReferenceWrapper::Assign(GetFieldAddress(target, command.offset), resolved);
    }

    void JSONReadObjectReferenceArray(const SerializationCommand& command, TransferTarget& target)
    {
        const JSONValue* member = FindMember(command, target, rapidjson::kArrayType);
        if (member == nullptr)
            return;
        JSONRead& reader = Reader(target);
        const JSONValue* current = reader.GetCurrentNode();
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        instanceIDs.resize_initialized(member->Size(), 0);
        for (rapidjson::SizeType i = 0; i < member->Size(); ++i)
        {
            reader.SetCurrentNode(&(*member)[i]);
            reader.TransferPPtrValue(instanceIDs[i]);
        }
        reader.SetCurrentNode(current);
        if (!PrepareReferenceArray(*target.arraySlot, command.valueClass, int32_t(instanceIDs.size())))
            return;
        for (size_t i = 0; i < instanceIDs.size(); ++i)
            Scripting::SetArrayElement(target.arraySlot->array, int32_t(i), ResolveJSONReference(reader, instanceIDs[i], command.valueClass));
    }

    void ReadNestedValue(const SerializationCommandCursor& commands, TransferTarget& target, const TransferTarget& nested,
                         const JSONValue& object, const char* typeName)
    {
        JSONRead& reader = Reader(target);
        const JSONValue* current = reader.GetCurrentNode();
        const char* currentType = reader.GetCurrentTypeName();
        reader.SetCurrentNode(&object);
        reader.SetCurrentTypeName(typeName);
        RunNestedCommands(commands, target, nested);
        reader.SetCurrentNode(current);
        reader.SetCurrentTypeName(currentType);
    }

    // A null class-typed field gets a constructed object before the member is looked up (also
    // without one); a member that is not an object reads nothing into it.
    void JSONReadNestedObject(const SerializationCommand& command, TransferTarget& target)
    {
        const TransferTarget nested = MakeNestedFieldTarget(command, target, NullNestedObject::kCreateAndStore);
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        if (const JSONValue* member = FindMember(command, target, rapidjson::kObjectType))
            ReadNestedValue(commands, target, nested, *member, command.typeName);
    }

    // Elements that are not objects keep their defaults.
    void JSONReadNestedObjectArray(const SerializationCommand& command, TransferTarget& target)
    {
        const SerializationCommandCursor commands = TakeNestedCommands(command, target);
        const JSONValue* member = FindMember(command, target, rapidjson::kArrayType);
        if (member == nullptr)
            return;
        const int32_t count = int32_t(member->Size());
        if (!ResizeNestedArray(command, *target.arraySlot, count))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            const JSONValue& element = (*member)[rapidjson::SizeType(i)];
            if (element.IsObject())
                ReadNestedValue(commands, target, MakeNestedElementTarget(command, target, i, NullNestedObject::kCreateAndStore),
                                element, command.elementTypeName);
        }
    }

    void JSONReadCallback(const SerializationCommand& command, TransferTarget& target)
    {
        if (command.callAfter && (Reader(target).GetFlags() & kDontInvokeSerializationCallbacks) == 0)
            InvokeSerializationCallback(command, target);
    }
}
} // namespace ScriptFieldValues

void FillJSONReadTransferFunctionTraits(TransferScriptingTraits& traits)
{
    using namespace ScriptFieldValues;
    RowFunctionSet functions[kRowFunctionCount];
    MakeRowFunctions<JSONReadRow>(functions);
    AppendScriptFieldRows(traits, functions);
    traits.arrayAdapter = &JSONReadArrayAdapter;
    traits.objectReference.single = &JSONReadObjectReference;
    traits.objectReference.array = &JSONReadObjectReferenceArray;
    traits.nestedObject.single = &JSONReadNestedObject;
    traits.nestedObject.array = &JSONReadNestedObjectArray;
    traits.callback = &JSONReadCallback;
}
