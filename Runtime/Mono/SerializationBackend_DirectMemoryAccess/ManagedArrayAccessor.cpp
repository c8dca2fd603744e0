/*
 * Turns an array field or a List<T> field into one ManagedArraySlot, an array with a count, hands
 * it to an element function and stores the result back. RunManagedArrayAdapter drives the path:
 * BuildArrayAccessor finds the object that holds the array, GetArray fills the slot,
 * command.elementFunction works on it through arraySlot, and SetArray writes it back. The two
 * Store functions see only the slot, so a new array they make reaches the field through SetArray.
 * A count of -1 means no array, and such a slot is not written back.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

namespace
{
    // List<T>: items array at 16, size at 24.
    constexpr int32_t kListItemsOffset = 16;
    // ListSize reads and writes at this offset directly, whereas the items offset only picks the
    // field in FindListItemsField.
    constexpr int32_t kListSizeOffset = 24;

    // Gives null when no field lies at the items offset; BuildArrayAccessor then refuses the list.
    ScriptingFieldPtr FindListItemsField(ScriptingClassPtr listClass)
    {
        dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
        Scripting::GetFields(listClass, fields);
        for (ScriptingFieldPtr field : fields)
            if (Scripting::GetFieldOffset(field) == kListItemsOffset)
                return field;
        return nullptr;
    }

    // The same lookup serves both kinds, because the accessor already names the object that
    // contains arrayField: the target object or the list itself.
    void* ArrayFieldAddress(const ManagedArrayAccessor& accessor)
    {
        const TransferTarget holder { accessor.direct, accessor.holder, accessor.holderClass, accessor.extraOffset, nullptr, nullptr, nullptr };
        return GetFieldAddress(holder, Scripting::GetFieldOffset(accessor.arrayField));
    }

    // Returns a reference so that GetArray can read the size and SetArray can overwrite it. The
    // list must not be null.
    int32_t& ListSize(ScriptingObjectPtr list)
    {
        return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + kListSizeOffset);
    }
}

bool BuildArrayAccessor(const TransferTarget& target, const SerializationCommand& command, ManagedArrayAccessor& accessor)
{
    accessor = ManagedArrayAccessor();
    accessor.elementClass = command.valueClass;
    accessor.isList = IsCorlibGenericClass(command.fieldTypeClass, "List`1");
    if (!accessor.isList)
    {
        accessor.arrayField = command.field;
        accessor.direct = target.direct;
        accessor.holder = target.base;
        accessor.holderClass = target.klass;
        accessor.extraOffset = target.extraOffset;
        return target.base != nullptr;
    }
    accessor.listField = command.field;
    // holder will name the list, so SetArray needs this copy to reach the field that refers to the
    // list.
    accessor.listTarget = target;
    accessor.arrayField = FindListItemsField(command.fieldTypeClass);
    if (target.base == nullptr || accessor.arrayField == nullptr)
        return false;
    ScriptingObjectPtr list = *static_cast<ScriptingObjectPtr*>(GetFieldAddress(target, command.offset));
    if (list == nullptr)
    {
        ScriptingExceptionPtr exception = nullptr;
        list = Scripting::InstantiateAndConstruct(command.fieldTypeClass, &exception);
        // An exception alone does not end the build: a list returned in spite of it is still used.
        if (exception != nullptr)
            Scripting::LogException(exception, 0, nullptr, true);
        if (list == nullptr)
            return false;
    }
    accessor.direct = true;
    accessor.holder = list;
    accessor.holderClass = command.fieldTypeClass;
    accessor.extraOffset = -1;
    return true;
}

ManagedArraySlot GetArray(const ManagedArrayAccessor& accessor)
{
    ManagedArraySlot slot { nullptr, -1 };
    if (accessor.holder == nullptr || accessor.arrayField == nullptr)
        return slot;
    slot.array = *static_cast<ScriptingArrayPtr*>(ArrayFieldAddress(accessor));
    if (accessor.isList)
    {
        const int32_t size = ListSize(accessor.holder);
        // A list whose size disagrees with its items array is damaged: no more than the array holds.
        const int32_t capacity = Scripting::GetArrayLength(slot.array);
        // A size of 3 over 4 slots stays 3, so spare capacity is not counted; 7 over 4 gives 4,
        // and -1 gives 0.
        slot.count = size < 0 ? 0 : (size > capacity ? capacity : size);
    }
    else
        slot.count = slot.array != nullptr ? Scripting::GetArrayLength(slot.array) : -1;
    return slot;
}

void SetArray(const ManagedArrayAccessor& accessor, ScriptingArrayPtr array, int32_t count)
{
    if (accessor.holder == nullptr || accessor.arrayField == nullptr)
        return;
    ScriptingReferenceWrapper::Assign(ArrayFieldAddress(accessor), reinterpret_cast<ScriptingObjectPtr>(array));
    if (!accessor.isList)
        return;
    ListSize(accessor.holder) = count;
    // Needed when BuildArrayAccessor made the list, since until this store the field is still
    // null.
    ScriptingReferenceWrapper::Assign(GetFieldAddress(accessor.listTarget, Scripting::GetFieldOffset(accessor.listField)), accessor.holder);
}

void RunManagedArrayAdapter(const SerializationCommand& command, TransferTarget& target, bool writeBack, bool emptyForNull)
{
    ManagedArrayAccessor accessor;
    const bool built = BuildArrayAccessor(target, command, accessor);
    ManagedArraySlot slot { nullptr, -1 };
    if (built)
        slot = GetArray(accessor);
    // GetArray gives a list a count of 0 or more, so this step concerns array fields only.
    if (built && emptyForNull && slot.count == -1)
    {
        const int elementSize = command.isManagedReference ? int(sizeof(ScriptingObjectPtr)) : Scripting::GetArrayElementSizeOfClass(command.valueClass);
        ScriptingArrayPtr empty = Scripting::NewArray(command.valueClass, elementSize, 0);
        ScriptingReferenceWrapper::Assign(&slot.array, reinterpret_cast<ScriptingObjectPtr>(empty));
        if (empty != nullptr)
            slot.count = 0;
    }
    // A copy takes the slot pointer, so the caller's target never points at this local slot. The
    // element function also runs when no accessor was built, on the slot with count -1.
    TransferTarget elementTarget = target;
    elementTarget.arraySlot = &slot;
    command.elementFunction(command, elementTarget);
    if (built && writeBack && slot.count != -1)
        SetArray(accessor, slot.array, slot.count);
}

void StoreManagedArray(ManagedArraySlot& slot, ScriptingClassPtr elementClass, const void* data, int32_t count, size_t elementSize)
{
    // A refusal leaves the slot as it was, so a later write-back stores the old array again.
    if (count < 0 || elementClass == nullptr || size_t(Scripting::GetArrayElementSizeOfClass(elementClass)) != elementSize)
        return;
    if (slot.count != count || slot.array == nullptr)
    {
        ScriptingArrayPtr array = Scripting::NewArray(elementClass, int(elementSize), count);
        if (array == nullptr)
            return;
        ScriptingReferenceWrapper::Assign(&slot.array, reinterpret_cast<ScriptingObjectPtr>(array));
        slot.count = count;
    }
    // An empty array has no element 0 to address. For 3 elements of 4 bytes, 12 bytes are copied.
    if (count > 0)
        memcpy(Scripting::GetArrayElementAddress(slot.array, 0, int(elementSize)), data, size_t(count) * elementSize);
}

void StoreManagedStringArray(ManagedArraySlot& slot, ScriptingClassPtr stringClass, const core::string* texts, int32_t count)
{
    if (count < 0 || stringClass == nullptr)
        return;
    if (slot.count != count || slot.array == nullptr)
    {
        ScriptingArrayPtr array = Scripting::NewArray(stringClass, int(sizeof(void*)), count);
        if (array == nullptr)
            return;
        ScriptingReferenceWrapper::Assign(&slot.array, reinterpret_cast<ScriptingObjectPtr>(array));
        slot.count = count;
    }
    // Runs for a reused array too, so no old text remains below count.
    for (int32_t i = 0; i < count; ++i)
        Scripting::SetArrayElement(slot.array, i, reinterpret_cast<ScriptingObjectPtr>(Scripting::NewString(texts[i].c_str())));
}
