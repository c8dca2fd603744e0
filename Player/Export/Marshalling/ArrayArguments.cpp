#include "Player/Export/Marshalling/ArrayArguments.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdint>
#include <cstring>

namespace
{
    int ManagedLengthOrRaise(size_t count)
    {
        if (count > size_t(INT32_MAX))
            Scripting::RaiseArgumentException("Cannot marshal %zu elements into a managed array.", count);
        return int(count);
    }

    ScriptingArrayPtr NewArrayOrRaise(ScriptingClassPtr elementClass, size_t elementSize, size_t count)
    {
        const int length = ManagedLengthOrRaise(count);
        ScriptingArrayPtr array = Scripting::NewArray(elementClass, int(elementSize), length);
        if (array == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateManagedException("System", "OutOfMemoryException", "%s", ""));
        return array;
    }
}

namespace Marshalling
{
    void* GetBlittableElements(ScriptingArrayPtr array, size_t elementSize, size_t& count)
    {
        count = size_t(Scripting::GetArrayLength(array));
        if (count == 0)
            return nullptr;
        const int managedSize = Scripting::GetArrayClassElementSize(Scripting::GetObjectClass(reinterpret_cast<ScriptingObjectPtr>(array)));
        if (managedSize != int(elementSize))
            Scripting::RaiseArgumentException("Cannot marshal an array of %d-byte elements as %zu-byte elements.", managedSize, elementSize);
        return Scripting::GetArrayElementAddress(array, 0, int(elementSize));
    }

    void GetNativeObjectsFromArray(ScriptingArrayPtr array, dynamic_array< ::Object*>& natives)
    {
        const int length = Scripting::GetArrayLength(array);
        natives.resize_uninitialized(size_t(length));
        ScriptingObjectPtr* elements = length > 0 ? static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(array, 0, sizeof(ScriptingObjectPtr))) : nullptr;
        for (int i = 0; i < length; ++i)
            natives[size_t(i)] = Scripting::GetNativePtrFromScriptWrapper(elements[i]);
    }

    ScriptingArrayPtr StringArrayResult(const dynamic_array<core::string>& strings, ScriptingExceptionPtr* exception)
    {
        return StringArrayResult(strings, Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", "String"), exception);
    }

    ScriptingArrayPtr StringArrayResult(const dynamic_array<core::string>& strings, ScriptingClassPtr stringClass, ScriptingExceptionPtr* exception)
    {
        if (stringClass == nullptr)
        {
            ScriptingReferenceWrapper::Assign(exception, reinterpret_cast<ScriptingObjectPtr>(
                                                             Scripting::CreateArgumentException("Cannot unmarshal. No scripting class type for element!")));
            return nullptr;
        }
        ScriptingArrayPtr array = NewArrayOrRaise(stringClass, sizeof(ScriptingObjectPtr), strings.size());
        for (size_t i = 0; i < strings.size(); ++i)
            Scripting::SetArrayElement(array, int(i), reinterpret_cast<ScriptingObjectPtr>(Scripting::NewStringWithLength(strings[i].c_str(), strings[i].size())));
        return array;
    }

    ScriptingArrayPtr ObjectArrayResult(ScriptingClassPtr elementClass, ::Object* const* objects, size_t count)
    {
        ScriptingArrayPtr array = NewArrayOrRaise(elementClass, sizeof(ScriptingObjectPtr), count);
        for (size_t i = 0; i < count; ++i)
            Scripting::SetArrayElement(array, int(i), Scripting::ScriptingWrapperFor(objects[i]));
        return array;
    }

    ScriptingArrayPtr BlittableArrayResult(ScriptingClassPtr elementClass, const void* elements, size_t elementSize, size_t count)
    {
        // The class's element size, not the caller's, bounds the copy.
        const int managedSize = Scripting::GetArrayElementSizeOfClass(elementClass);
        if (managedSize != int(elementSize))
            Scripting::RaiseArgumentException("Cannot marshal %zu-byte elements into an array of %d-byte elements.", elementSize, managedSize);
        ScriptingArrayPtr array = NewArrayOrRaise(elementClass, elementSize, count);
        if (count > 0)
            std::memcpy(Scripting::GetArrayElementAddress(array, 0, int(elementSize)), elements, elementSize * count);
        return array;
    }
}
