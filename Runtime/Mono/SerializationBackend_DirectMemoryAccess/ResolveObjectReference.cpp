#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    constexpr uint32_t kResolveThroughRegistry = 0x800000;
}

ScriptingObjectPtr ResolveObjectReference(int32_t instanceID, uint32_t transferFlags, ScriptingClassPtr fieldClass)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = nullptr;
    if ((transferFlags & kResolveThroughRegistry) != 0)
    {
        Object::LockObjectRegistry();
        object = Object::IDToPointer(instanceID);
        Object::UnlockObjectRegistry();
        if (object == nullptr)
            object = Object::IDToPointerMaybeLoad(instanceID, 1);
    }
    else
        object = Object::IDToPointerMaybeLoad(instanceID, 0);
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
    if (wrapper == nullptr || fieldClass == nullptr || !Scripting::HasParentClass(Scripting::GetObjectClass(wrapper), fieldClass))
        return nullptr;
    return wrapper;
}
