#pragma once
// ScriptingManager: what the engine knows about the loaded script code: the script assets and
// assemblies, the loaded images, the common scripting classes, the scripting class of each
// native class (for wrappers) and the reverse map from scripting class to native class. The
// runtime host (MonoManager) derives from it, loads the assemblies and calls RebuildClassTables
// after each load. Lives in manager slot 5. Main thread; the built tables are read anywhere.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <utility>

class MonoScript;
struct MonoScriptCache;

// Not a registered class of its own: MonoManager's base type is GlobalGameManager.
class ScriptingManager : public GlobalGameManager
{
public:
    // Installs the manager in manager slot 5.
    explicit ScriptingManager(MemLabelId label);
    ~ScriptingManager() override;

    // From the loaded assemblies: each native class's scripting class (its own, else its
    // nearest base's, never the root's) and the sorted class-to-native pairs; installs the
    // wrapper table.
    void RebuildClassTables();

    // The class in "TrelmEngine.<module>Module.dll" under the first of the engine's namespaces
    // that has it, or null.
    static ScriptingClassPtr FindModuleClass(const char* className, const char* moduleName);
    // The native type paired with exactly klass, or null.
    const TypeRecord* GetNativeTypeForClass(ScriptingClassPtr klass) const;
    // Null for an index outside the table or a class without one.
    ScriptingClassPtr GetScriptingClassForRuntimeType(uint32_t runtimeTypeIndex) const;
    // Null for a null class.
    ScriptingObjectPtr InstantiateObject(ScriptingClassPtr klass) const;

    // The name when index names a loaded image, else an empty string.
    core::string GetAssemblyName(size_t index) const;
    size_t GetAssemblyCount() const { return m_AssemblyNames.size(); }

    CommonScriptingClasses& GetCommonClasses() { return m_CommonClasses; }

    // The script assets the game data lists, and the ones made at run time for classes.
    const dynamic_array<PPtr<MonoScript>>& GetScripts() const { return m_Scripts; }
    void AddRuntimeScript(PPtr<MonoScript> script) { m_Scripts.push_back(script); }

    // The per-class script-cache records, keyed by the complement of the class pointer. The
    // map holds one reference of each record it contains. Callers hold the script-cache lock
    // (MonoScriptCache.cpp), which makes lookups and count changes one step for loading threads.
    MonoScriptCache* FindScriptCache(uint64_t key) const;
    // Enters the record unless one is already entered under its key.
    void RegisterScriptCache(MonoScriptCache* record);
    // Drops the entry when its record has no holder but the map (releasing the map's reference).
    void ReleaseScriptCache(uint64_t key);
    size_t GetScriptCacheCount() const { return m_ScriptCaches.size(); }

protected:
    dynamic_array<PPtr<MonoScript>> m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    dynamic_array<ScriptingClassPtr> m_ScriptingClassesByRuntimeType;
    dynamic_array<std::pair<ScriptingClassPtr, const TypeRecord*>> m_NativeTypeByClass;
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<int32_t> m_AssemblyTypes;
    dynamic_array<ScriptingImagePtr> m_ScriptImages;

private:
    struct ScriptCacheKeyHash
    {
        uint32_t operator()(uint64_t key) const;
        uint32_t operator()(const MonoScriptCache* record) const;
    };
    struct ScriptCacheKeyEqual
    {
        bool operator()(const MonoScriptCache* record, uint64_t key) const;
        bool operator()(const MonoScriptCache* record, const MonoScriptCache* other) const;
    };

    core::hash_set<MonoScriptCache*, ScriptCacheKeyHash, ScriptCacheKeyEqual> m_ScriptCaches;
    bool m_InstalledWrapperTable = false;
};

// Manager slot 5; null while no script manager exists.
ScriptingManager* GetMonoManagerPtr();
