#include "Runtime/Scripting/ManagedReference/ObjectStoredSerializableManagedRef.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"

// A strong handle answers its cached target, a weak one its object while it lives; both null
// without a handle.
bool ObjectStoredSerializableManagedRef::HasNoInstance(const Object& host) const
{
    return host.GetScriptHandle().GetTarget() == nullptr;
}

ScriptingObjectPtr ObjectStoredSerializableManagedRef::GetInstance(const Object& host) const
{
    return host.GetScriptHandle().GetTarget();
}

void ObjectStoredSerializableManagedRef::SetInstance(Object& host, ScriptingObjectPtr instance)
{
    host.SetCachedScriptingObject(instance);
}

IManagedObjectHost* IManagedObjectHost::FromObject(Object* object)
{
    return dynamic_cast<IManagedObjectHost*>(object);
}
