/*
 * Translates single reference fields between script wrapper and native pointer; writes go through
 * Assign because the field holds a managed reference, not a plain pointer.
 */
#include "Player/Export/Marshalling/ValueWithReferences.h"

#include "Runtime/Scripting/ScriptingWrapper.h"

namespace Marshalling
{
    ::Object* ReadObjectField(const void* managedField)
    {
        return Scripting::GetNativePtrFromScriptWrapper(*static_cast<const ScriptingObjectPtr*>(managedField));
    }

    void WriteObjectField(void* managedField, ::Object* object)
    {
        ScriptingReferenceWrapper::Assign(managedField, Scripting::ScriptingWrapperFor(object));
    }
}
