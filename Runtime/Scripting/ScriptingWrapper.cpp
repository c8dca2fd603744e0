/*
 * Gives a native object its script wrapper and reads an instance ID back from one.
 * ScriptingWrapperFor picks the class, InstantiateAndBindObject allocates, and
 * CreateAndBindScriptWrapper links both sides under the registry lock. InstantiateBindAndConstruct
 * joins that path at the allocation and runs the constructor last.
 */
#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    struct RegistryLock
    {
        RegistryLock() { Object::LockObjectRegistry(); }
        ~RegistryLock() { Object::UnlockObjectRegistry(); }
    };
}

namespace Scripting
{
    int32_t GetInstanceIDFromScriptWrapper(ScriptingObjectPtr wrapper)
    {
        ::Object* native = GetNativePtrFromScriptWrapper(wrapper);
        return native != nullptr ? native->GetInstanceID() : 0;
    }

    ScriptingObjectPtr CreateAndBindScriptWrapper(ScriptingObjectPtr wrapper, ::Object* object)
    {
        RegistryLock lock;
        // Looked up again under the lock: of two threads that both allocated, the second finds the
        // first one's wrapper here and returns it, leaving its own unlinked.
        if (ScriptingObjectPtr existing = object->GetScriptHandle().GetTarget())
            return existing;
        SetNativePtrInScriptWrapper(wrapper, object);
        object->SetCachedScriptingObject(wrapper);
        return wrapper;
    }

    ScriptingObjectPtr ScriptingWrapperFor(::Object* object)
    {
        if (object == nullptr)
            return nullptr;
        if (ScriptingObjectPtr existing = object->GetScriptHandle().GetTarget())
            return existing;
        if (object->CreatesOwnScriptObject())
            return nullptr;
        ScriptingClassPtr klass = GetScriptingClassForNativeType(object->GetType());
        if (klass == nullptr)
            return nullptr;
        return InstantiateAndBindObject(klass, object);
    }

    ScriptingObjectPtr InstantiateAndBindObject(ScriptingClassPtr klass, ::Object* object)
    {
        ScriptingObjectPtr wrapper = InstantiateObject(klass);
        return wrapper != nullptr ? CreateAndBindScriptWrapper(wrapper, object) : nullptr;
    }

    ScriptingObjectPtr InstantiateBindAndConstruct(ScriptingClassPtr klass, ::Object* object, ScriptingExceptionPtr* exception)
    {
        *exception = nullptr;
        ScriptingObjectPtr wrapper = InstantiateAndBindObject(klass, object);
        // The constructor runs after binding, so it can already reach the native object. The
        // wrapper is returned even when the constructor throws, so callers must look at
        // *exception.
        if (wrapper != nullptr)
            RunConstructor(wrapper, exception);
        return wrapper;
    }
}
