#include "Player/Export/Marshalling/ListResult.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdint>
#include <cstring>

namespace
{
    char* ListBytes(ScriptingObjectPtr list)
    {
        return reinterpret_cast<char*>(list);
    }
}

namespace Marshalling
{
    ScriptingArrayPtr GetListItems(ScriptingObjectPtr list)
    {
        return *reinterpret_cast<ScriptingArrayPtr*>(ListBytes(list) + kListItemsOffset);
    }

    int GetListCapacity(ScriptingObjectPtr list)
    {
        return Scripting::GetArrayLength(GetListItems(list));
    }

    void SetListCount(ScriptingObjectPtr list, int count)
    {
        *reinterpret_cast<int32_t*>(ListBytes(list) + kListCountOffset) = count;
        int32_t& version = *reinterpret_cast<int32_t*>(ListBytes(list) + kListVersionOffset);
        version = int32_t(uint32_t(version) + 1u);
    }

    int StoreObjectsInList(ScriptingObjectPtr list, ::Object* const* objects, size_t count, ScriptingClassPtr growClass)
    {
        if (count > size_t(INT32_MAX))
            Scripting::RaiseArgumentException("Cannot store %zu elements in a list.", count);
        ScriptingArrayPtr items = GetListItems(list);
        if (growClass != nullptr && size_t(Scripting::GetArrayLength(items)) < count)
        {
            items = Scripting::NewArray(growClass, int(sizeof(ScriptingObjectPtr)), int(count));
            if (items == nullptr)
                Scripting::RaiseManagedException(Scripting::CreateManagedException("System", "OutOfMemoryException", "%s", ""));
            ScriptingReferenceWrapper::Assign(ListBytes(list) + kListItemsOffset, reinterpret_cast<ScriptingObjectPtr>(items));
        }
        const size_t capacity = size_t(Scripting::GetArrayLength(items));
        const size_t stored = count < capacity ? count : capacity;
        for (size_t i = 0; i < stored; ++i)
            Scripting::SetArrayElement(items, int(i), Scripting::ScriptingWrapperFor(objects[i]));
        SetListCount(list, int(stored));
        return int(stored);
    }

    ScriptingExceptionPtr StoreValuesInList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const void* values, size_t elementSize,
                                            size_t count)
    {
        if (count > size_t(INT32_MAX))
            return Scripting::CreateArgumentException("Cannot store %zu elements in a list.", count);
        ScriptingArrayPtr items = GetListItems(list);
        if (items != nullptr && Scripting::GetArrayClassElementSize(Scripting::GetObjectClass(reinterpret_cast<ScriptingObjectPtr>(items))) != int(elementSize))
            return Scripting::CreateArgumentException("The list's elements are not %zu-byte records.", elementSize);
        if (size_t(Scripting::GetArrayLength(items)) < count)
        {
            if (elementClass == nullptr)
                return Scripting::CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
            if (Scripting::GetArrayElementSizeOfClass(elementClass) != int(elementSize))
                return Scripting::CreateArgumentException("The list's elements are not %zu-byte records.", elementSize);
            items = Scripting::NewArray(elementClass, int(elementSize), int(count));
            if (items == nullptr)
                return Scripting::CreateManagedException("System", "OutOfMemoryException", "%s", "");
            ScriptingReferenceWrapper::Assign(ListBytes(list) + kListItemsOffset, reinterpret_cast<ScriptingObjectPtr>(items));
        }
        if (count > 0)
            std::memcpy(Scripting::GetArrayElementAddress(items, 0, int(elementSize)), values, count * elementSize);
        SetListCount(list, int(count));
        return nullptr;
    }
}
