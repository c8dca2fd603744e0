#pragma once
// RuntimeInitializeOnLoadManager: the global manager of slot 16. The build collects the static,
// parameterless script methods marked to run on load and stores them here already in execution
// order: per load time an engine list and a game list of indices into the method table. At run
// time the manager only finds each method by name and calls it; the engine list of a load time
// always runs before its game list.
//
// Indices come from the game data: a loaded entry that points outside its table is dropped with
// an error, so the lists hold only entries that resolve. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AwakeFromLoadQueue;

enum InitializeOnLoadPhase
{
    kPhaseAfterSceneLoad = 0,
    kPhaseBeforeSceneLoad = 1,
    kPhaseAfterAssembliesLoaded = 2,
    kPhaseBeforeSplashScreen = 3
};

// A class that owns collected methods.
struct ClassInfo
{
    int32_t m_AssemblyNameIndex = 0;   // into "m_AssemblyNames"
    int32_t m_NamespaceIndex = 0;      // into "m_NamespaceNames"
    core::string m_ClassName;
    int32_t m_NumOfMethods = 0;        // kept for the build; not read at run time
    int32_t m_MethodIndex = 0;         // kept for the build; not read at run time
    bool m_IsTrelmClass = false;       // belongs to the engine's own script assemblies

    static const char* GetTypeString() { return "ClassInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ClassMethodInfo
{
    int32_t m_ClassIndex = 0;          // into "m_ClassInfos"
    core::string m_MethodName;
    int32_t m_OrderNumber = 0;         // the build's order number; the lists hold the order

    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(RuntimeInitializeOnLoadManager)
public:
    typedef dynamic_array<int32_t> MethodList;

    // Every table and list empty, under the manager label.
    explicit RuntimeInitializeOnLoadManager(MemLabelId label);

    // Class hooks: register (remove) the start-up triggers of the load times.
    static void InitializeClass();
    static void CleanupClass();
    // The triggers: after the graphics start-up stage, before the first scene load.
    static void OnAfterGraphicsInitialized();
    static void OnBeforeFirstSceneLoad();
    // The scene loader's, before it awakes a loaded scene: for load kinds 2 (the first scene at
    // start-up) and 4 the before-scene-load lists, the queue's transform hierarchies built first
    // when the game list has entries; script loads (kinds 0 and 1) run none.
    static void OnSceneIntegrating(int32_t sceneHandle, AwakeFromLoadQueue& queue, int loadKind);

    void AwakeFromLoad(int mode) override { (void)mode; }

    // Runs the engine list of the phase, then its game list; other values do nothing. A class or
    // method that cannot be found is skipped; a script exception is logged and the next runs.
    void ExecuteMethods(int phase);

    // The tables and lists, for the data builder.
    dynamic_array<core::string>& GetAssemblyNames() { return m_AssemblyNames; }
    dynamic_array<core::string>& GetNamespaceNames() { return m_NamespaceNames; }
    dynamic_array<ClassInfo>& GetClassInfos() { return m_ClassInfos; }
    dynamic_array<ClassMethodInfo>& GetClassMethodInfos() { return m_ClassMethodInfos; }
    // The list of the phase, engine (true) or game; null for another phase value.
    MethodList* GetMethodList(int phase, bool engine);

protected:
    ~RuntimeInitializeOnLoadManager() override {}

private:
    // The names of method entry index; false when an index on the way is out of range.
    bool ResolveMethod(int32_t index, const char*& assembly, const char*& nameSpace, const char*& className, const char*& methodName) const;
    // Drops every list entry that does not resolve, with an error.
    void RemoveUnresolvedEntries();
    // False when a method destroyed the manager.
    bool ExecuteMethodList(const MethodList& list);

    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<ClassInfo> m_ClassInfos;
    dynamic_array<ClassMethodInfo> m_ClassMethodInfos;
    MethodList m_BeforeTrelmMethodExecutionOrders;
    MethodList m_AfterTrelmMethodExecutionOrders;
    MethodList m_BeforeMethodExecutionOrders;
    MethodList m_AfterMethodExecutionOrders;
    MethodList m_AfterAssembliesLoadedTrelmMethodExecutionOrders;
    MethodList m_AfterAssembliesLoadedMethodExecutionOrders;
    MethodList m_BeforeSplashScreenTrelmMethodExecutionOrders;
    MethodList m_BeforeSplashScreenMethodExecutionOrders;
};

// Manager slot 16; null before the global managers are loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
