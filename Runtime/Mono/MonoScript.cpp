/*
 * Binds script assets to the shared record of the class they name. The names come from stored data
 * or from SetNames; awaking calls Rebuild, which looks the class up through the script manager and
 * hands it to SetScriptClass, where a reference to the class's record is taken. The script gives
 * that reference back before it binds anew and when it is destroyed. The free functions make a
 * script for a class at run time and search a list of scripts by bound class or by name.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Serialize/Hash128SerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

TRELM_IMPLEMENT_OBJECT_CLASS(MonoScript)

namespace
{
    // Threaded loads awake with this bit; the main thread awakes the script again.
    const int kAwakeFromLoadThreaded = 2;
    const uint32_t kOwnFieldFlags = 16;

    // "Outer/Inner" for nested classes.
    core::string NestedClassName(ScriptingClassPtr klass)
    {
        core::string name(Scripting::GetClassName(klass), kMemString);
        for (ScriptingClassPtr outer = Scripting::GetDeclaringClass(klass); outer != nullptr; outer = Scripting::GetDeclaringClass(outer))
        {
            // Works outwards from the inner name: for C inside B inside A, name goes from "C" to
            // "B/C" to "A/B/C".
            core::string prefixed(Scripting::GetClassName(outer), kMemString);
            prefixed.append("/");
            prefixed.append(name);
            name = prefixed;
        }
        return name;
    }

    ScriptingClassPtr OutermostClass(ScriptingClassPtr klass)
    {
        while (ScriptingClassPtr outer = Scripting::GetDeclaringClass(klass))
            klass = outer;
        return klass;
    }
}

MonoScript::MonoScript(MemLabelId label)
    : TextAsset(label),
      m_ExecutionOrder(0),
      m_ScriptCache(nullptr),
      m_ClassName(kMemString),
      m_Namespace(kMemString),
      m_AssemblyName(kMemString)
{
}

MonoScript::~MonoScript()
{
    ReleaseScriptCache();
}

void MonoScript::AwakeFromLoad(int mode)
{
    if ((mode & kAwakeFromLoadThreaded) != 0)
        return;
    Rebuild();
}

void MonoScript::Rebuild()
{
    MonoManager* manager = GetMonoManager();
    // The script keeps its present binding here. Going on with a null class would bind it to a
    // missing-script record, though the assemblies are merely not open yet.
    if (manager == nullptr || manager->GetAssemblyCount() == 0)
        return;
    SetScriptClass(manager->GetScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

void MonoScript::SetScriptClass(ScriptingClassPtr klass)
{
    ReleaseScriptCache();
    // Building the record logs, and a log callback may destroy this script.
    const int32_t instanceID = GetInstanceID();
    // A script that was never registered must not be taken for a destroyed one below, so its state
    // before the call is kept. The id is copied too, because this may be gone afterwards.
    const bool registered = Object::IsRegistered(instanceID, this);
    MonoScriptCache* record = GetOrCreateMonoScriptCache(klass, this, m_ExecutionOrder); // with this script's reference
    if (registered && !Object::IsRegistered(instanceID, this))
    {
        // The script no longer exists, so only locals are used: the reference taken for it is
        // given back and no member is touched.
        record->Release();
        return;
    }
    m_ScriptCache = record;
}

void MonoScript::ReleaseScriptCache()
{
    if (m_ScriptCache == nullptr)
        return;
    MonoScriptCache* record = m_ScriptCache;
    // Cleared first, so the script never points at a record whose reference it has already given
    // up.
    m_ScriptCache = nullptr;
    record->Release();
}

ScriptingClassPtr MonoScript::GetClass() const
{
    // Null also for a script bound to a missing-script record, whose klass is null.
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

void MonoScript::SetNames(const char* assemblyName, const char* nameSpace, const char* className)
{
    m_AssemblyName = assemblyName;
    m_Namespace = nameSpace;
    m_ClassName = className;
}

// Version 5. Every kind writes and reads "m_AssemblyName" after "m_Namespace", so the written
// form is the form the readers expect.
template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The remapper is after object references, and none of these fields holds one.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        transfer.SetVersion(5);
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kOwnFieldFlags);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kOwnFieldFlags);
        transfer.Transfer(m_ClassName, "m_ClassName", kOwnFieldFlags);
        transfer.Transfer(m_Namespace, "m_Namespace", kOwnFieldFlags);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kOwnFieldFlags);
    }
}
TRELM_IMPLEMENT_SERIALIZE(MonoScript)

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    const TypeRecord* type = MonoScript::GetTypeStatic();
    Object* produced = type->factory != nullptr ? type->factory(kMemBaseObject, kCreateObjectDefault) : nullptr;
    if (produced == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(Object::AssignNewInstanceID(produced));
    script->Reset();
    script->SetScriptText(core::string(kMemString));
    const char* nameSpace = Scripting::GetClassNamespace(OutermostClass(klass));
    const char* assembly = Scripting::GetClassAssemblyName(klass);
    // Must come before the awake, which looks the class up by these names. For a nested class the
    // namespace is the outermost class's, and the nesting goes into the class name.
    script->SetNames(assembly != nullptr ? assembly : "", nameSpace != nullptr ? nameSpace : "", NestedClassName(klass).c_str());
    if (ScriptingManager* manager = GetMonoManagerPtr())
        manager->AddRuntimeScript(PPtr<MonoScript>(script));
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

MonoScript* FindMonoScriptByClass(const dynamic_array<PPtr<MonoScript>>& scripts, ScriptingClassPtr klass)
{
    for (const PPtr<MonoScript>& reference : scripts)
    {
        MonoScript* script = reference.Get();
        // The record is tested before its klass is read, because scripts not bound yet have none.
        if (script != nullptr && script->GetScriptCache() != nullptr && script->GetScriptCache()->klass == klass)
            return script;
    }
    return nullptr;
}

MonoScript* FindMonoScriptByName(const dynamic_array<PPtr<MonoScript>>& scripts, const char* name)
{
    // Splits at the last dot: "A.B.C" gives a namespace of length 3 ("A.B") and the class "C".
    // Without a dot the first script with that class name wins, whatever its namespace.
    const char* dot = strrchr(name, '.');
    for (const PPtr<MonoScript>& reference : scripts)
    {
        MonoScript* script = reference.Get();
        if (script == nullptr)
            continue;
        if (dot == nullptr)
        {
            if (strcmp(script->GetScriptClassName().c_str(), name) == 0)
                return script;
            continue;
        }
        const size_t namespaceLength = size_t(dot - name);
        const core::string& nameSpace = script->GetNameSpace();
        // The sizes are compared first, since strncmp over the given length alone would let "A.B"
        // match the namespace "A.BC".
        if (nameSpace.size() == namespaceLength && strncmp(nameSpace.c_str(), name, namespaceLength) == 0 &&
            strcmp(script->GetScriptClassName().c_str(), dot + 1) == 0)
            return script;
    }
    return nullptr;
}
