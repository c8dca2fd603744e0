#pragma once
// IManagedObjectHost: the second base of engine classes that embed a SerializableManagedRef,
// through which code that has only an Object reaches the reference.

class Object;
class SerializableManagedRef;

class IManagedObjectHost
{
public:
    virtual SerializableManagedRef& GetManagedReference() = 0;
    // The reference's ReleaseInstance with this host.
    virtual void ReleaseManagedInstance() = 0;

    // The object's host interface, or null when its class embeds no reference.
    static IManagedObjectHost* FromObject(Object* object);

protected:
    ~IManagedObjectHost() = default;
};
