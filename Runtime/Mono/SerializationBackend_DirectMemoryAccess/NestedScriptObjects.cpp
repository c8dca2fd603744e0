/*
 * Works out where a nested serializable value lies in managed memory and runs the commands that
 * belong to it there. The nested commands are taken off the parent's cursor once, a target is made
 * for the field or for each array element, and the same commands run on each target. A direct
 * target names an object, and field offsets count from that object's start. An inline target names
 * the containing object or array plus the byte offset of a struct inside it. Callbacks follow the
 * same split, with inline structs going through a box.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NestedScriptObjects.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

namespace
{
    constexpr int32_t kManagedArrayHeader = 32;
    constexpr uint16_t kFieldStatic = 0x10;
    constexpr int32_t kValueCodeString = 0x0e;
    constexpr int32_t kValueCodeValueType = 0x11;
    constexpr int32_t kValueCodeClass = 0x12;
    constexpr int32_t kValueCodeArray = 0x14;
    // This code covers generic classes and generic structs alike, so StoreValueReferences also
    // asks the field's class before choosing between recursion and a reference store.
    constexpr int32_t kValueCodeGenericInstance = 0x15;
    constexpr int32_t kValueCodeObject = 0x1c;
    constexpr int32_t kValueCodeSzArray = 0x1d;

    // Stores every reference of a value of klass at destination again through the reference
    // store, after its bytes were copied there, so the collector's barrier sees them.
    void StoreValueReferences(ScriptingClassPtr klass, char* destination)
    {
        dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
        Scripting::GetFields(klass, fields);
        for (ScriptingFieldPtr field : fields)
        {
            // Static fields are not part of the value's bytes. A struct may also have a static
            // field of its own type, which would make the recursion below endless.
            if ((Scripting::GetFieldFlags(field) & kFieldStatic) != 0)
                continue;
            ScriptingTypePtr type = Scripting::GetFieldType(field);
            const int32_t code = Scripting::GetTypeKind(type);
            // Field offsets count the 16-byte object header, which a bare value does not have: a
            // field at offset 24 lies 8 bytes into destination.
            char* slot = destination + Scripting::GetFieldOffset(field) - 16;
            ScriptingClassPtr fieldClass = Scripting::GetClassFromType(type);
            const bool valueType = code == kValueCodeValueType || (code == kValueCodeGenericInstance && fieldClass != nullptr && Scripting::IsValueType(fieldClass));
            if (valueType)
            {
                // An enum holds just an integer, so there is nothing to store again. Primitive
                // fields match neither branch and keep the bytes already copied.
                if (fieldClass != nullptr && !Scripting::IsEnum(fieldClass))
                    StoreValueReferences(fieldClass, slot);
            }
            else if (code == kValueCodeString || code == kValueCodeClass || code == kValueCodeArray || code == kValueCodeGenericInstance || code == kValueCodeObject ||
                     code == kValueCodeSzArray)
                ScriptingReferenceWrapper::Assign(slot, *reinterpret_cast<ScriptingObjectPtr*>(slot));
        }
    }

    void CopyValue(ScriptingClassPtr klass, void* destination, const void* source)
    {
        // The bytes must be copied first, because StoreValueReferences reads each reference back
        // from destination before storing it.
        memcpy(destination, source, size_t(Scripting::GetArrayElementSizeOfClass(klass)));
        StoreValueReferences(klass, static_cast<char*>(destination));
    }

    // The object in slot, made (default constructor, exception logged) when it is null; stored
    // into the slot only for kCreateAndStore.
    ScriptingObjectPtr ObjectOrNew(ScriptingObjectPtr current, ScriptingClassPtr klass, NullNestedObject nullObject, ScriptingObjectPtr* slot,
                                   ScriptingArrayPtr array, int32_t index)
    {
        if (current != nullptr)
            return current;
        ScriptingObjectPtr created = Scripting::InstantiateAndConstructLogged(klass);
        // With kTemporary the new object is reachable through the returned pointer but not through
        // the slot, so writing a null field leaves the script's object unchanged. A null result
        // means that construction gave no object, and the slot is left as it was.
        if (created == nullptr || nullObject != NullNestedObject::kCreateAndStore)
            return created;
        if (array != nullptr)
            Scripting::SetArrayElement(array, index, created);
        else
            ScriptingReferenceWrapper::Assign(slot, created);
        return created;
    }
}

TransferTarget MakeNestedFieldTarget(const SerializationCommand& command, const TransferTarget& parent, NullNestedObject nullObject)
{
    ScriptingClassPtr klass = command.valueClass;
    const bool isValueType = Scripting::IsValueType(klass);
    // A missing parent object carries down: a class gets a target with a null base, and its own
    // nested fields then arrive here again. extraOffset is -1 in direct targets and is not read
    // for them.
    if (parent.base == nullptr)
        return TransferTarget { true, isValueType ? Scripting::InstantiateObject(klass) : nullptr, klass, -1, nullptr, nullptr, nullptr };
    if (isValueType)
    {
        // Both offsets may include the 16-byte object header, which must count once. A struct at
        // offset 24 of an object gets 24; a struct at offset 24 inside that one gets 24 + 24 - 16
        // = 32.
        const int32_t extra = command.offset + (parent.direct ? 0 : parent.extraOffset - 16);
        return TransferTarget { false, parent.base, klass, extra, nullptr, nullptr, nullptr };
    }
    ScriptingObjectPtr* field = static_cast<ScriptingObjectPtr*>(GetFieldAddress(parent, command.offset));
    ScriptingObjectPtr object = ObjectOrNew(*field, klass, nullObject, field, nullptr, 0);
    return TransferTarget { true, object, klass, -1, nullptr, nullptr, nullptr };
}

TransferTarget MakeNestedElementTarget(const SerializationCommand& command, const TransferTarget& parent, int32_t index,
                                       NullNestedObject nullObject)
{
    ScriptingClassPtr klass = command.valueClass;
    const ManagedArraySlot* slot = parent.arraySlot;
    // The bound is the array's own length, not slot->count, so an index outside the real array
    // gives a target without an object.
    if (slot == nullptr || slot->array == nullptr || index < 0 || index >= Scripting::GetArrayLength(slot->array))
        return TransferTarget { true, nullptr, klass, -1, nullptr, nullptr, nullptr };
    if (Scripting::IsValueType(klass))
    {
        // For 12-byte elements, index 2 lies at 32 + 2 * 12 = 56 bytes from the start of the array
        // object.
        const int32_t extra = kManagedArrayHeader + index * Scripting::GetArrayElementSizeOfClass(klass);
        return TransferTarget { false, reinterpret_cast<ScriptingObjectPtr>(slot->array), klass, extra, nullptr, nullptr, nullptr };
    }
    ScriptingObjectPtr* element =
        static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(slot->array, index, int(sizeof(ScriptingObjectPtr))));
    ScriptingObjectPtr object = ObjectOrNew(*element, klass, nullObject, element, slot->array, index);
    return TransferTarget { true, object, klass, -1, nullptr, nullptr, nullptr };
}

SerializationCommandCursor TakeNestedCommands(const SerializationCommand& command, TransferTarget& parent)
{
    // This is a reference, so the parent's own cursor moves. Call this once per command, even for
    // an empty array, or the parent's loop would run the nested commands on the parent itself.
    SerializationCommandCursor& cursor = *parent.cursor;
    // With 10 commands left and a count of 3, the nested cursor covers 3 and the parent goes on
    // with 7; a count of 12 is cut to 10.
    int32_t count = command.nestedCommandCount;
    const int32_t left = int32_t(cursor.end - cursor.current);
    // The builder never emits more; a damaged count must not walk off the list.
    if (count < 0 || count > left)
        count = count < 0 ? 0 : left;
    const SerializationCommand* first = cursor.current;
    cursor.current += count;
    cursor.remaining = int32_t(cursor.end - cursor.current);
    return SerializationCommandCursor { first, first, first + count, count, count };
}

void RunNestedCommands(const SerializationCommandCursor& nested, const TransferTarget& parent, const TransferTarget& target)
{
    // The rewind works on a copy, so the caller's cursor stays as it was and can be used for the
    // next element.
    SerializationCommandCursor cursor = nested;
    cursor.current = cursor.first;
    cursor.remaining = cursor.total;
    RunSerializationCommands(cursor, parent.transfer, target);
}

bool ResizeNestedArray(const SerializationCommand& command, ManagedArraySlot& slot, int32_t count)
{
    if (count < 0)
        return false;
    // An array of the right length is kept with its elements, so existing class objects are read
    // into rather than replaced. A null array is replaced even for count 0, which gives an empty
    // array.
    if (slot.array != nullptr && slot.count == count)
        return true;
    ScriptingClassPtr klass = command.valueClass;
    ScriptingArrayPtr array = Scripting::NewArray(klass, Scripting::GetArrayElementSizeOfClass(klass), count);
    if (array == nullptr)
        return false;
    // The slot changes only after the allocation succeeded; on failure it still holds its old
    // array and count.
    ScriptingReferenceWrapper::Assign(&slot.array, reinterpret_cast<ScriptingObjectPtr>(array));
    slot.count = count;
    return true;
}

void InvokeSerializationCallback(const SerializationCommand& command, const TransferTarget& target)
{
    if (target.base == nullptr || command.callbackMethod == nullptr)
        return;
    if (target.direct)
    {
        ScriptingInvocation invocation(target.base, command.callbackMethod);
        invocation.Invoke();
        return;
    }
    // The runtime calls a value's method on a box: the struct is boxed, called and copied back.
    ScriptingObjectPtr box = Scripting::InstantiateObject(target.klass);
    if (box == nullptr)
        return;
    void* value = reinterpret_cast<char*>(target.base) + target.extraOffset;
    // The box gets the struct's current values, references included, before the callback can look
    // at them.
    CopyValue(target.klass, Scripting::Unbox(box), value);
    ScriptingInvocation invocation(box, command.callbackMethod);
    invocation.Invoke();
    // The copy back does not depend on how the call ended, so changes the callback made before an
    // exception are kept too.
    CopyValue(target.klass, value, Scripting::Unbox(box));
}
