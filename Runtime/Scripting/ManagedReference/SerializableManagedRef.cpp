/*
 * Ties a host object to an instance of a script class and keeps three things in step: the script
 * asset's ID in m_Script, a counted record of the class in m_ScriptCache, and the instance,
 * reached through GetInstance and SetInstance. Setting a script or class ends in
 * RebuildWithScript, which releases the old state before it builds the new. Loading needs
 * TransferScript first, which creates the instance, and then TransferInstanceFields, which fills
 * it. Logging and script constructors may destroy the host, so the steps after them are ordered to
 * cope with that.
 */
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Scripting/ManagedReference/SerializableManagedRef"

namespace
{
    // One overload for each transfer type lets TransferInstanceFields stay a single template. A
    // new transfer type needs an overload here and its instantiations at the end.
    void TransferScriptObjectOfKind(BinaryStreamWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass)
    {
        TransferScriptObjectStreamWrite(transfer, instance, klass);
    }
    void TransferScriptObjectOfKind(BinaryStreamRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass)
    {
        TransferScriptObjectStreamRead(transfer, instance, klass);
    }
    void TransferScriptObjectOfKind(PPtrRemapper& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass)
    {
        TransferScriptObjectRemap(transfer, instance, klass);
    }
    void TransferScriptObjectOfKind(TypeTreeBuilder& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass)
    {
        TransferScriptObjectTypeTree(transfer, instance, klass);
    }
    void TransferScriptObjectOfKind(SafeBinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass)
    {
        // This reader is told the class name before the fields are read; a null class leaves its
        // current type name alone.
        if (klass != nullptr)
            transfer.SetCurrentTypeName(Scripting::GetClassName(klass));
        TransferScriptObjectSafeRead(transfer, instance, klass);
    }

    // Logging and record building call out (log callbacks may run script code), which may destroy
    // a registered host and the reference in it. A host still being loaded is registered by
    // nobody yet, so nothing can reach it to destroy it.
    class HostWatch
    {
    public:
        // Remembers whether the host was registered at the start. Without that, a host still being
        // loaded would count as destroyed from the first check on.
        explicit HostWatch(const Object& host) : m_Host(&host), m_ID(host.GetInstanceID()), m_Registered(Object::IsRegistered(m_ID, &host)) {}
        // Hands the saved pointer on without reading through it, so it can be asked after the host
        // has been destroyed. On true the caller must return without touching its members, since
        // the reference is embedded in the host.
        bool Gone() const { return m_Registered && !Object::IsRegistered(m_ID, m_Host); }
        int32_t GetInstanceID() const { return m_ID; }

    private:
        const Object* m_Host;
        int32_t m_ID;
        bool m_Registered;
    };

    // Errors carry no instance ID.
    void LogManagedRefError(const core::string& message, int line)
    {
        // The message goes in as an argument, not as the format, so a percent sign in it is
        // printed as it is.
        TRELM_ERROR_AT_LINE(line, 0, "%s", message.c_str());
    }

    void LogManagedRefWarning(const core::string& message, int line, int32_t hostInstanceID)
    {
        TRELM_WARNING_AT_LINE(line, hostInstanceID, "%s", message.c_str());
    }

    // "Game" and "Door" give "Game.Door". A null or empty namespace gives "Door" without a dot,
    // and a null name counts as empty.
    core::string FullName(const char* nameSpace, const char* name)
    {
        core::string full(kMemString);
        if (nameSpace != nullptr && nameSpace[0] != '\0')
        {
            full.append(nameSpace);
            full.append(".");
        }
        full.append(name != nullptr ? name : "");
        return full;
    }

    // The loaded script asset of the ID, found under the registry lock without loading anything;
    // fn reads it while the lock holds.
    template<class Function>
    bool WithLoadedScript(int32_t instanceID, Function fn)
    {
        // The callers' functions copy strings out, because the script may be unloaded once the
        // lock is dropped. An unknown ID or an object of another class gives false, and fn isn't
        // called.
        Object::LockObjectRegistry();
        Object* object = Object::IDToPointer(instanceID);
        const bool isScript = object != nullptr && object->IsDerivedFrom(MonoScript::GetTypeStatic());
        if (isScript)
            fn(*static_cast<MonoScript*>(object));
        Object::UnlockObjectRegistry();
        return isScript;
    }
}

core::string SerializableManagedRef::GetDebugName(const Object& host) const
{
    (void)host;
    return GetScriptFullClassName();
}

bool SerializableManagedRef::WillUnload(Object& host)
{
    (void)host;
    return true;
}

// Gives up the instance and the record but keeps m_Script, so that a rebuild can resolve the same
// script again.
void SerializableManagedRef::ReleaseInstance(Object& host)
{
    if (HasInstance(host))
        SetInstance(host, nullptr);
    if (m_ScriptCache != nullptr)
    {
        // Detached before the release, so m_ScriptCache never points at a record whose last
        // reference was this one.
        MonoScriptCache* record = m_ScriptCache;
        m_ScriptCache = nullptr;
        record->Release();
    }
}

// Resolves m_Script at the time of the call. If that yields no script, klass decides what is
// built.
void SerializableManagedRef::RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    RebuildWithScript(host, klass, existing, PPtr<MonoScript>(m_Script).Get());
}

void SerializableManagedRef::ReportMissingScript(Object& host)
{
    (void)host;
}

// Accepts every script here. An answer of false makes SetScript store 0 in place of the ID.
bool SerializableManagedRef::IsScriptAssignable(Object& host, int32_t scriptInstanceID, ScriptingObjectPtr existing)
{
    (void)host, (void)scriptInstanceID, (void)existing;
    return true;
}

// The abstract case is tested first to get a message of its own. After it, kScriptTypeNotInherited
// and all types from 0 up pass, and anything else is logged as incompatible. A script without a
// record is judged as kScriptTypeNotInitialized.
bool SerializableManagedRef::CanCreateInstance(MonoScript& script, ScriptingClassPtr klass)
{
    const int32_t scriptType = script.GetScriptCache() != nullptr ? script.GetScriptCache()->scriptType : kScriptTypeNotInitialized;
    if (scriptType == kScriptTypeClassIsAbstract)
    {
        LogManagedRefError(FormatString("Can not create instance of abstract class '%s'.", Scripting::GetClassName(klass)), 256);
        return false;
    }
    if (scriptType == kScriptTypeNotInherited || scriptType >= 0)
        return true;
    LogManagedRefError(FormatString("Incompatible class %s : can't be instantiated.", Scripting::GetClassName(klass)), 262);
    return false;
}

// The same range as in CanCreateInstance, but silent: RebuildWithScript writes the warning.
bool SerializableManagedRef::IsUsableScriptType(Object& host, int32_t scriptType) const
{
    (void)host;
    return scriptType == kScriptTypeNotInherited || scriptType >= 0;
}

// Takes a reference on the new record but doesn't release the old one. Callers must have gone
// through ReleaseInstance first, as RebuildWithScript does, or the old reference is lost.
void SerializableManagedRef::SetScriptCache(MonoScriptCache* record)
{
    m_ScriptCache = record;
    if (record != nullptr)
        record->Retain();
}

ScriptingClassPtr SerializableManagedRef::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int32_t SerializableManagedRef::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

int32_t SerializableManagedRef::GetExecutionOrder() const
{
    // A relaxed load is enough for a single number that no other data depends on here.
    return m_ScriptCache != nullptr ? m_ScriptCache->executionOrder.load(std::memory_order_relaxed) : 0;
}

// Asks the script asset before the record, so a name is available even when the script's class
// isn't. Empty when there is neither.
core::string SerializableManagedRef::GetClassName() const
{
    core::string name(kMemString);
    if (WithLoadedScript(m_Script, [&](MonoScript& script) { name = script.GetScriptClassName(); }))
        return name;
    if (ScriptingClassPtr klass = GetClass())
        name = Scripting::GetClassName(klass);
    return name;
}

core::string SerializableManagedRef::GetScriptFullClassName() const
{
    core::string name(kMemString);
    if (WithLoadedScript(m_Script, [&](MonoScript& script) { name = FullName(script.GetNameSpace().c_str(), script.GetScriptClassName().c_str()); }))
        return name;
    if (ScriptingClassPtr klass = GetClass())
        name = FullName(Scripting::GetClassNamespace(klass), Scripting::GetClassName(klass));
    return name;
}

// Setting the ID that is already stored rebuilds nothing and ignores existing. For that reason
// callers must not change m_Script themselves before the call.
void SerializableManagedRef::SetScript(Object& host, int32_t scriptInstanceID, ScriptingObjectPtr existing)
{
    if (m_Script == scriptInstanceID)
    {
        ReportMissingScript(host);
        return;
    }
    // A refused script leaves 0, which stands for no script. The rebuild still runs, so the
    // previous instance is released in that case too.
    m_Script = IsScriptAssignable(host, scriptInstanceID, existing) ? scriptInstanceID : 0;
    // Resolved as a script asset: an object of any other class is a missing script.
    MonoScript* script = PPtr<MonoScript>(m_Script).Get();
    ScriptingClassPtr klass = script != nullptr ? script->GetClass() : nullptr;
    RebuildInstance(host, klass, existing);
}

// Works from a script object at hand instead of an ID. It goes straight to RebuildWithScript, so
// neither the same-ID exit nor IsScriptAssignable of SetScript applies. Null or an object that is
// no script leaves the reference as it was.
void SerializableManagedRef::SetupAfterProduce(Object& host, Object* script)
{
    if (script == nullptr || !script->IsDerivedFrom(MonoScript::GetTypeStatic()))
        return;
    MonoScript& asset = static_cast<MonoScript&>(*script);
    m_Script = asset.GetInstanceID();
    // An asset without a record is rebuilt first, so that GetClass and the execution order are
    // read from a prepared script.
    if (asset.GetScriptCache() == nullptr)
        asset.Rebuild();
    RebuildWithScript(host, asset.GetClass(), nullptr, &asset);
}

void SerializableManagedRef::SetScriptClass(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    if (klass == nullptr)
    {
        ReportMissingScript(host);
        return;
    }
    const HostWatch watch(host);
    MonoScript* script = FindScriptForClass(klass);
    // The search for the script may log, and a log callback may destroy the host. The calls below
    // use the host and this reference, so they must not be reached then.
    if (watch.Gone())
        return;
    if (script == nullptr)
        RebuildInstance(host, klass, existing);
    else
        SetScript(host, script->GetInstanceID(), existing);
}

// Copies which script or class is used, not the instance: existing is null, so this host gets an
// object of its own. A source with neither script nor class ends in ReportMissingScript.
void SerializableManagedRef::CopyScriptFrom(Object& host, const SerializableManagedRef& other)
{
    if (other.m_Script != 0)
        SetScript(host, other.m_Script, nullptr);
    else
        SetScriptClass(host, other.GetClass(), nullptr);
}

// Null has several causes. A null class, a class that can't be instantiated and a script whose
// class isn't available are logged; having no manager or no script for the class is silent, and
// SetScriptClass then goes on with the class alone.
MonoScript* SerializableManagedRef::FindScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        LogManagedRefError(core::string("Instance couldn't be created because type was null.", kMemTempAlloc), 78);
        return nullptr;
    }
    ScriptingManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? FindMonoScriptByClass(manager->GetScripts(), klass) : nullptr;
    if (script == nullptr || !CanCreateInstance(*script, klass))
        return nullptr;
    if (script->GetClass() != nullptr)
        return script;
    LogManagedRefError(FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", Scripting::GetClassName(klass)),
                       99);
    return nullptr;
}

// Releases first, then gets a record for the script or class, and last binds the existing object
// or constructs a new one. Each early return leaves the host without an instance.
void SerializableManagedRef::RebuildWithScript(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script)
{
    ReleaseInstance(host);
    const HostWatch watch(host);
    if (m_ScriptCache == nullptr)
    {
        // A script decides the class; the class counts only without one.
        MonoScriptCache* record = script != nullptr ? GetOrCreateMonoScriptCache(script->GetClass(), script, script->GetExecutionOrder())
                                                    : GetOrCreateMonoScriptCache(klass, nullptr, 0);
        // The lookup may have called out. If the host is gone, so is this reference: the local
        // record is given back and no member is touched.
        if (watch.Gone())
        {
            record->Release();
            return;
        }
        SetScriptCache(record);
        record->Release(); // the lookup's own reference; SetScriptCache took this reference's
    }
    // The record stays set after the warning, so GetClass and GetScriptType still describe the
    // class that couldn't be used.
    if (!IsUsableScriptType(host, m_ScriptCache->scriptType))
    {
        LogManagedRefWarning(GetScriptErrorMessage(), 197, host.GetInstanceID());
        return;
    }
    ScriptingClassPtr scriptClass = m_ScriptCache->klass;
    if (scriptClass == nullptr)
        return;
    // An object that already exists is bound to the host as it is; its constructor isn't run from
    // here.
    if (existing != nullptr)
    {
        Scripting::CreateAndBindScriptWrapper(existing, &host);
        return;
    }
    // Saved while the host is known to exist, because the constructor below may run any script
    // code.
    const int32_t hostInstanceID = watch.GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    // The object is bound before its constructor runs. If the constructor throws, the instance
    // isn't taken away again here; the exception is logged against the host's ID.
    ScriptingObjectPtr instance = Scripting::InstantiateBindAndConstruct(scriptClass, &host, &exception);
    if (instance == nullptr)
    {
        LogManagedRefWarning(FormatString("The script '%s' could not be instantiated!", GetScriptFullClassName().c_str()), 225, hostInstanceID);
        return;
    }
    // The constructor may have destroyed the host (and this reference with it): only the saved
    // ID is used from here.
    if (exception != nullptr)
        Scripting::LogException(exception, hostInstanceID, nullptr, true);
}

// Null without an instance even if the class has such a method, as there would be nothing to call
// it on.
ScriptingMethodPtr SerializableManagedRef::FindInstanceMethod(const Object& host, const char* name) const
{
    if (HasNoInstance(host) || m_ScriptCache == nullptr)
        return nullptr;
    return Scripting::FindMethodFiltered(m_ScriptCache->klass, name, -1, Scripting::kInstanceOnly);
}

// False means that the method threw; the exception is logged through the invocation. The host's ID
// is taken before the call, and after it only a local is read, so the method may destroy its host.
bool SerializableManagedRef::CallMethod(Object& host, ScriptingMethodPtr method)
{
    ScriptingInvocation invocation(GetInstance(host), method);
    invocation.AdjustArgumentsToMatchMethod();
    invocation.logException = true;
    invocation.contextInstanceID = host.GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeChecked(&exception);
    return exception == nullptr;
}

// True means that the method was found and called, not that it succeeded: the result of CallMethod
// is dropped. The host isn't used after the call.
bool SerializableManagedRef::CallMethodByName(Object& host, const char* name)
{
    ScriptingMethodPtr method = Scripting::FindMethodFiltered(GetClass(), name, -1, Scripting::kNoArguments);
    if (method == nullptr)
        return false;
    CallMethod(host, method);
    return true;
}

template<class TransferFunction>
void SerializableManagedRef::TransferScript(Object& host, TransferFunction& transfer)
{
    // The transfer works on a local copy. If it wrote into m_Script, SetScript would find the ID
    // unchanged and return without building the new instance.
    PPtr<MonoScript> script(m_Script);
    transfer.Transfer(script, "m_Script");
    if constexpr (TransferFunction::kIsReading)
        SetScript(host, script.GetInstanceID(), nullptr);
    else if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        // A remapper may just visit the references. The script is set again only when it writes
        // changed IDs back, and then the instance is rebuilt for the new one.
        if (transfer.IsWritingBack())
            SetScript(host, script.GetInstanceID(), nullptr);
    }
}
// Transfers nothing without an instance, so when reading, TransferScript must have run before and
// built one. The class comes from the record, which has to be the one that the instance was made
// from.
template<class TransferFunction>
void SerializableManagedRef::TransferInstanceFields(Object& host, TransferFunction& transfer)
{
    if (HasNoInstance(host))
        return;
    TransferScriptObjectOfKind(transfer, GetInstance(host), GetClass());
}

// The template bodies live in this source file, so code elsewhere can link only against the types
// listed here. A new transfer type needs a line for each of the two templates.
template void SerializableManagedRef::TransferInstanceFields<BinaryStreamWrite>(Object&, BinaryStreamWrite&);
template void SerializableManagedRef::TransferInstanceFields<BinaryStreamRead>(Object&, BinaryStreamRead&);
template void SerializableManagedRef::TransferInstanceFields<PPtrRemapper>(Object&, PPtrRemapper&);
template void SerializableManagedRef::TransferInstanceFields<TypeTreeBuilder>(Object&, TypeTreeBuilder&);
template void SerializableManagedRef::TransferInstanceFields<SafeBinaryRead>(Object&, SafeBinaryRead&);
template void SerializableManagedRef::TransferScript<BinaryStreamWrite>(Object&, BinaryStreamWrite&);
template void SerializableManagedRef::TransferScript<BinaryStreamRead>(Object&, BinaryStreamRead&);
template void SerializableManagedRef::TransferScript<PPtrRemapper>(Object&, PPtrRemapper&);
template void SerializableManagedRef::TransferScript<TypeTreeBuilder>(Object&, TypeTreeBuilder&);
template void SerializableManagedRef::TransferScript<SafeBinaryRead>(Object&, SafeBinaryRead&);
