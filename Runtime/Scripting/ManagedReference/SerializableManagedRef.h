#pragma once
// SerializableManagedRef: how an engine object whose behaviour is script code (the host)
// holds its script: the script asset it names ("m_Script"), the shared script-cache record of
// that script's class, and the managed instance that belongs to the host. It decides when the
// instance is created, replaced or given up, transfers "m_Script", answers name queries and
// calls methods on the instance. The host embeds the reference and passes itself to every
// operation; the reference keeps no pointer to it. Where the instance lives is the business of
// the derived class (ObjectStoredSerializableManagedRef: the host's own script wrapper).
//
// Changing the script always drops the previous instance and record first. Main thread, or a
// loading thread for the host it is reading; never two operations for one host at once.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class MonoScript;
class Object;
struct MonoScriptCache;

class SerializableManagedRef
{
public:
    SerializableManagedRef() = default;
    // Gives up nothing: the host releases the instance and record through ReleaseInstance.
    virtual ~SerializableManagedRef() = default;
    SerializableManagedRef(const SerializableManagedRef&) = delete;
    SerializableManagedRef& operator=(const SerializableManagedRef&) = delete;

    // --- Where the instance lives --------------------------------------------------------------
    virtual bool HasNoInstance(const Object& host) const = 0;
    virtual bool HasInstance(const Object& host) const = 0;
    virtual ScriptingObjectPtr GetInstance(const Object& host) const = 0;
    virtual void SetInstance(Object& host, ScriptingObjectPtr instance) = 0;

    // --- What kinds of host change ---------------------------------------------------------------
    // The script's full class name here; hosts answer their own name.
    virtual core::string GetDebugName(const Object& host) const;
    // Before the host is unloaded; true.
    virtual bool WillUnload(Object& host);
    // Drops the instance (when there is one) and the record.
    virtual void ReleaseInstance(Object& host);
    // RebuildWithScript with the script m_Script names.
    virtual void RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing);
    // Nothing here; behaviour hosts log their missing-script warning.
    virtual void ReportMissingScript(Object& host);
    // The warning a host logs when its script type is not usable.
    virtual core::string GetScriptErrorMessage() const = 0;
    virtual bool IsScriptAssignable(Object& host, int32_t scriptInstanceID, ScriptingObjectPtr existing);
    // Logs why an abstract or unusable class cannot be instantiated.
    virtual bool CanCreateInstance(MonoScript& script, ScriptingClassPtr klass);
    // Here -2 and every type from 0 up.
    virtual bool IsUsableScriptType(Object& host, int32_t scriptType) const;
    // Stores the record and takes a reference of it.
    virtual void SetScriptCache(MonoScriptCache* record);

    // --- Queries ---------------------------------------------------------------------------------
    // The record's class; null without a record.
    ScriptingClassPtr GetClass() const;
    // -1 without a record.
    int32_t GetScriptType() const;
    // 0 without a record.
    int32_t GetExecutionOrder() const;
    // From the named script when it is loaded (looked up without loading), else from the class.
    core::string GetClassName() const;
    // "Namespace.Class", or "Class" in the global namespace.
    core::string GetScriptFullClassName() const;
    int32_t GetScriptInstanceID() const { return m_Script; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    // --- Changing the script ---------------------------------------------------------------------
    // The same ID only reports a missing script; a new one rebuilds (existing: an instance to
    // bind instead of making one; its constructor is not run).
    void SetScript(Object& host, int32_t scriptInstanceID, ScriptingObjectPtr existing);
    // Names the script without binding it or rebuilding: for a tool that stores a host whose
    // script class it does not load (SetScript would warn that the script is missing).
    void NameScriptUnbound(int32_t scriptInstanceID) { m_Script = scriptInstanceID; }
    // By the listed script of the class, else by the class alone (m_Script unchanged).
    void SetScriptClass(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing);
    // Right after the persistent manager produced the host, before it is read: the script asset
    // its file names (queued and read, or alive; null or any other class: nothing). A script not
    // bound yet binds here (it binds again when it awakes), then the instance is made as
    // RebuildWithScript makes it. Loading threads too.
    void SetupAfterProduce(Object& host, Object* script);
    // When the host is duplicated.
    void CopyScriptFrom(Object& host, const SerializableManagedRef& other);
    // The script manager's script of the class that can be instantiated; null (logged) otherwise.
    MonoScript* FindScriptForClass(ScriptingClassPtr klass);
    // Releases, takes the script's record (else the class's), and binds or makes the instance
    // when the script type is usable; else logs the host's script error as a warning.
    void RebuildWithScript(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script);

    // --- Calling the instance ---------------------------------------------------------------------
    // An instance method of the class or its bases; null without instance or record.
    ScriptingMethodPtr FindInstanceMethod(const Object& host, const char* name) const;
    // True unless the method raised (a method needing parameters is not called: true).
    bool CallMethod(Object& host, ScriptingMethodPtr method);
    // False when the class has no parameterless method of that name; else true, raised or not.
    bool CallMethodByName(Object& host, const char* name);

    // --- Transfer ----------------------------------------------------------------------------------
    // "m_Script" as PPtr<MonoScript>; the reading kinds then SetScript with what they read. The
    // host calls it where its class keeps "m_Script".
    template<class TransferFunction>
    void TransferScript(Object& host, TransferFunction& transfer);
    // The instance's serialized fields, by its class's commands; nothing without an instance.
    // The host calls it after its own fields.
    template<class TransferFunction>
    void TransferInstanceFields(Object& host, TransferFunction& transfer);

protected:
    int32_t m_Script = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
};
