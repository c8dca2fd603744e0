#pragma once
// MonoScript: the script asset. It names a script class by assembly, namespace and class name
// ("Outer/Inner" for nested classes) and, once the script assemblies are loaded, binds itself
// to the class's shared MonoScriptCache record. Serialized as version 5; its text-asset part
// contributes only "m_Name".

#include "Runtime/Mono/TextAsset.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

struct MonoScriptCache;
template<class T> class PPtr;

class MonoScript : public TextAsset
{
    TRELM_DECLARE_OBJECT_CLASS(MonoScript, TextAsset)
    TRELM_DECLARE_SERIALIZE(MonoScript)
public:
    explicit MonoScript(MemLabelId label);

    // Mode bit 2 (threaded loads) skips the rebuild: the main thread awakes again.
    void AwakeFromLoad(int mode) override;
    // Looks the class up by (assembly, namespace, class name) when the script manager has
    // assemblies loaded, and binds to it.
    void Rebuild();
    // Drops the current record and binds to the class's (a null class gets a missing-script record).
    void SetScriptClass(ScriptingClassPtr klass);
    void ReleaseScriptCache();

    // Null until bound.
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // The bound class, or null.
    ScriptingClassPtr GetClass() const;

    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetNames(const char* assemblyName, const char* nameSpace, const char* className);
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }

protected:
    ~MonoScript() override;

private:
    int32_t m_ExecutionOrder;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
};

// A new script asset for the class, listed among the script manager's run-time scripts and
// bound to the class. Main thread.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
// The first listed script bound to exactly this class, else null.
MonoScript* FindMonoScriptByClass(const dynamic_array<PPtr<MonoScript>>& scripts, ScriptingClassPtr klass);
// "Name" matches the class name; "Name.Space.Class" the namespace and class name. Null when none.
MonoScript* FindMonoScriptByName(const dynamic_array<PPtr<MonoScript>>& scripts, const char* name);
