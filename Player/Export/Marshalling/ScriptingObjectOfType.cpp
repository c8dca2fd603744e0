/*
 * Resolves script references to native pointers in two ways: engine objects go through
 * GetNativePtrFromScriptWrapper, while handle-backed objects have the pointer read and written raw
 * at kWrapperNativePtrOffset. The two raising functions return the pointer after their check, so
 * callers use it without testing for null and rely on the raise not returning.
 */
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace Marshalling
{
    ::Object* GetEngineObjectOrRaise(ScriptingObjectPtr reference)
    {
        ::Object* native = Scripting::GetNativePtrFromScriptWrapper(reference);
        if (native == nullptr)
            Scripting::RaiseNullReferenceException();
        return native;
    }

    void* GetHandleBackedPtr(ScriptingObjectPtr reference)
    {
        // Same place as an engine wrapper's native pointer: the first field.
        return reference != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(reference) + Scripting::kWrapperNativePtrOffset) : nullptr;
    }

    void SetHandleBackedPtr(ScriptingObjectPtr reference, void* native)
    {
        // A plain pointer, no managed reference: no store barrier.
        if (reference != nullptr)
            *reinterpret_cast<void**>(reinterpret_cast<char*>(reference) + Scripting::kWrapperNativePtrOffset) = native;
    }

    void* GetHandleBackedPtrOrRaise(ScriptingObjectPtr reference)
    {
        // A null reference and a zero field both come back as null, so one test covers both.
        void* native = GetHandleBackedPtr(reference);
        if (native == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("_trelm_self"));
        return native;
    }
}
