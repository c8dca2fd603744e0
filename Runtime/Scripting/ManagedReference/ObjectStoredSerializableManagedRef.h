#pragma once
// The managed reference whose instance is the host's own script wrapper (kept alive by the
// host's strong handle).

#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

class ObjectStoredSerializableManagedRef : public SerializableManagedRef
{
public:
    bool HasNoInstance(const Object& host) const override;
    bool HasInstance(const Object& host) const override { return !HasNoInstance(host); }
    ScriptingObjectPtr GetInstance(const Object& host) const override;
    void SetInstance(Object& host, ScriptingObjectPtr instance) override;
};
