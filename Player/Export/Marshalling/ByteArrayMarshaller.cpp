#include "Player/Export/Marshalling/ByteArrayMarshaller.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

namespace Marshalling
{
    ByteArrayMarshaller::ByteArrayMarshaller(ScriptingArrayPtr managed)
        : m_Native(kMemDynamicArray)
    {
        ScriptingReferenceWrapper::Assign(&m_Managed, reinterpret_cast<ScriptingObjectPtr>(managed));
        CopyByteArray(managed, m_Native);
    }

    ScriptingExceptionPtr ByteArrayMarshaller::CopyBack()
    {
        ScriptingManager* manager = GetMonoManagerPtr();
        if (manager == nullptr || manager->GetCommonClasses().byteClass == nullptr)
            return Scripting::CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
        if (m_Native.empty() || m_Managed == nullptr)
            return nullptr;
        void* elements = Scripting::GetArrayElementAddress(m_Managed, 0, 1);
        const size_t length = size_t(Scripting::GetArrayLength(m_Managed));
        const size_t count = m_Native.size() < length ? m_Native.size() : length;
        if (elements != m_Native.data())
            std::memcpy(elements, m_Native.data(), count);
        return nullptr;
    }

    void CopyByteArray(ScriptingArrayPtr managed, dynamic_array<uint8_t>& native)
    {
        native.clear();
        const int length = Scripting::GetArrayLength(managed);
        if (length <= 0)
            return;
        const uint8_t* elements = static_cast<const uint8_t*>(Scripting::GetArrayElementAddress(managed, 0, 1));
        native.resize_uninitialized(size_t(length));
        std::memcpy(native.data(), elements, size_t(length));
    }
}
