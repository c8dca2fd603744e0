/*
 * Runs script methods at set moments of start-up, as listed in stored data. Global callbacks name
 * a phase, and each phase has two lists, engine methods first and then the others. A list holds
 * indices into the method table; a method leads to its class, and the class to its assembly and
 * namespace names, which are then looked up in the scripting back end. Entries that break this
 * chain are dropped after each read. A method that runs may destroy the manager, so the code
 * checks for that after each call.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#define TRELM_LOG_SOURCE "Runtime/Misc/RuntimeInitializeOnLoadManager"

TRELM_IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager)

namespace
{
    // Only these two load kinds start the before-scene-load phase; OnSceneIntegrating ignores the
    // rest.
    constexpr int kLoadKindFirstScene = 2;
    constexpr int kLoadKindRunningOnLoadMethods = 4;

    // The indices come from stored data, so both ends are checked: with three entries 0 to 2 pass,
    // while -1 and 3 do not. An empty table accepts nothing.
    template<class T>
    bool IsValidIndex(const dynamic_array<T>& table, int32_t index)
    {
        return index >= 0 && size_t(index) < table.size();
    }

    // Looks the manager up at the moment of the call, so a callback may fire with none loaded;
    // then nothing runs.
    void RunPhaseOfLoadedManager(int phase)
    {
        if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
            manager->ExecuteMethods(phase);
    }
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    // The cast is not checked at run time: this slot of the context must hold this class or null.
    return static_cast<RuntimeInitializeOnLoadManager*>(GetManagerFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
}

// The label goes to the base class only; the tables and lists use kMemManager whatever it is. All
// start empty, so a manager that has read no data runs nothing.
RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_AssemblyNames(kMemManager)
    , m_NamespaceNames(kMemManager)
    , m_ClassInfos(kMemManager)
    , m_ClassMethodInfos(kMemManager)
    , m_BeforeTrelmMethodExecutionOrders(kMemManager)
    , m_AfterTrelmMethodExecutionOrders(kMemManager)
    , m_BeforeMethodExecutionOrders(kMemManager)
    , m_AfterMethodExecutionOrders(kMemManager)
    , m_AfterAssembliesLoadedTrelmMethodExecutionOrders(kMemManager)
    , m_AfterAssembliesLoadedMethodExecutionOrders(kMemManager)
    , m_BeforeSplashScreenTrelmMethodExecutionOrders(kMemManager)
    , m_BeforeSplashScreenMethodExecutionOrders(kMemManager)
{
}

// --- Triggers ------------------------------------------------------------------------------------

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    // The callbacks are static functions, so they are tied to no manager object.
    // kPhaseAfterSceneLoad has no callback here and runs only when ExecuteMethods is called with
    // it.
    GlobalCallbacks::Get().BeforeSceneAwake().Register(&OnSceneIntegrating);
    GlobalCallbacks::Get().AfterPlayerGraphics().Register(&OnAfterGraphicsInitialized);
    GlobalCallbacks::Get().BeforeFirstSceneLoad().Register(&OnBeforeFirstSceneLoad);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    // Must name the same functions as InitializeClass; a callback added there needs its removal
    // here.
    GlobalCallbacks::Get().BeforeFirstSceneLoad().Unregister(&OnBeforeFirstSceneLoad);
    GlobalCallbacks::Get().AfterPlayerGraphics().Unregister(&OnAfterGraphicsInitialized);
    GlobalCallbacks::Get().BeforeSceneAwake().Unregister(&OnSceneIntegrating);
}

void RuntimeInitializeOnLoadManager::OnAfterGraphicsInitialized()
{
    RunPhaseOfLoadedManager(kPhaseAfterAssembliesLoaded);
}

void RuntimeInitializeOnLoadManager::OnBeforeFirstSceneLoad()
{
    RunPhaseOfLoadedManager(kPhaseBeforeSplashScreen);
}

void RuntimeInitializeOnLoadManager::OnSceneIntegrating(int32_t sceneHandle, AwakeFromLoadQueue& queue, int loadKind)
{
    (void)sceneHandle;
    if (loadKind != kLoadKindFirstScene && loadKind != kLoadKindRunningOnLoadMethods)
        return;
    RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager();
    if (manager == nullptr)
        return;
    // Only the second, non-engine list counts here: a scene with nothing but engine methods for
    // this phase skips the build. It has to come before the methods run, so that they meet built
    // hierarchies.
    if (!manager->m_BeforeMethodExecutionOrders.empty())
        queue.BuildTransformHierarchies();
    // The builds run callbacks: the manager is asked for again.
    RunPhaseOfLoadedManager(kPhaseBeforeSceneLoad);
}

// --- Running the lists ---------------------------------------------------------------------------

RuntimeInitializeOnLoadManager::MethodList* RuntimeInitializeOnLoadManager::GetMethodList(int phase, bool engine)
{
    // Whether the result is null depends on the phase alone, not on the engine flag. The pointer
    // leads into this manager and must not be used after a method may have destroyed it.
    switch (phase)
    {
        case kPhaseAfterSceneLoad: return engine ? &m_AfterTrelmMethodExecutionOrders : &m_AfterMethodExecutionOrders;
        case kPhaseBeforeSceneLoad: return engine ? &m_BeforeTrelmMethodExecutionOrders : &m_BeforeMethodExecutionOrders;
        case kPhaseAfterAssembliesLoaded: return engine ? &m_AfterAssembliesLoadedTrelmMethodExecutionOrders : &m_AfterAssembliesLoadedMethodExecutionOrders;
        case kPhaseBeforeSplashScreen: return engine ? &m_BeforeSplashScreenTrelmMethodExecutionOrders : &m_BeforeSplashScreenMethodExecutionOrders;
        default: return nullptr;
    }
}

void RuntimeInitializeOnLoadManager::ExecuteMethods(int phase)
{
    // One check covers both lists, since an unknown phase has neither.
    if (GetMethodList(phase, true) == nullptr)
        return;
    // Copies: a method may change the lists, or destroy the manager.
    MethodList copy(kMemTempAlloc);
    copy.assign(*GetMethodList(phase, true));
    // False means the manager no longer exists, so the second list must not be touched.
    if (!ExecuteMethodList(copy))
        return;
    // Copied only now, so changes the engine methods made to this list still take effect.
    copy.assign(*GetMethodList(phase, false));
    ExecuteMethodList(copy);
}

// Follows the indices from method to class to names. For example, entry 5 may name class 2, whose
// assembly index 0 and namespace index 1 pick the two strings. Every step is checked first, and
// the outputs are set only when it returns true. They point into the manager's own strings, so
// they last only as long as the tables stay unchanged.
bool RuntimeInitializeOnLoadManager::ResolveMethod(int32_t index, const char*& assembly, const char*& nameSpace, const char*& className,
                                                   const char*& methodName) const
{
    if (!IsValidIndex(m_ClassMethodInfos, index))
        return false;
    const ClassMethodInfo& method = m_ClassMethodInfos[index];
    if (!IsValidIndex(m_ClassInfos, method.m_ClassIndex))
        return false;
    const ClassInfo& owner = m_ClassInfos[method.m_ClassIndex];
    if (!IsValidIndex(m_AssemblyNames, owner.m_AssemblyNameIndex) || !IsValidIndex(m_NamespaceNames, owner.m_NamespaceIndex))
        return false;
    assembly = m_AssemblyNames[owner.m_AssemblyNameIndex].c_str();
    nameSpace = m_NamespaceNames[owner.m_NamespaceIndex].c_str();
    className = owner.m_ClassName.c_str();
    methodName = method.m_MethodName.c_str();
    return true;
}

bool RuntimeInitializeOnLoadManager::ExecuteMethodList(const MethodList& list)
{
    // Taken before any method runs, because the object cannot be asked for its ID once it is
    // destroyed.
    const int32_t selfID = GetInstanceID();
    for (int32_t index : list)
    {
        const char* assembly;
        const char* nameSpace;
        const char* className;
        const char* methodName;
        if (!ResolveMethod(index, assembly, nameSpace, className, methodName))
            continue;
        // A class or method the scripts do not have is skipped without a message; the check at
        // load time covers only the indices. The names are last used before the call below, which
        // may free them.
        ScriptingClassPtr klass = Scripting::FindClassInAssembly(assembly, nameSpace, className);
        if (klass == nullptr)
            continue;
        // Searches the base classes when the class itself declares no method of that name.
        ScriptingMethodPtr method = Scripting::FindMethod(klass, methodName, -1);
        if (method == nullptr)
            continue;
        // Called without target and arguments: an instance method or one with parameters (only
        // bad data names one) would run on what is not there.
        if (Scripting::IsInstanceMethod(method) || Scripting::GetMethodParamCount(method) != 0)
            continue;
        ScriptingInvocation invocation(method);
        invocation.Invoke();
        // The ID and the pointer are checked together before this object is used again. On false
        // the caller must not touch any member either.
        if (!Object::StillExists(selfID, this))
            return false;
    }
    return true;
}

// --- Loading ---------------------------------------------------------------------------------------

void RuntimeInitializeOnLoadManager::RemoveUnresolvedEntries()
{
    // Relies on the phases from kPhaseAfterSceneLoad to kPhaseBeforeSplashScreen being consecutive
    // and known to GetMethodList, whose result is used below without a null check.
    for (int phase = kPhaseAfterSceneLoad; phase <= kPhaseBeforeSplashScreen; ++phase)
    {
        for (bool engine : { true, false })
        {
            MethodList& list = *GetMethodList(phase, engine);
            // Packs the list in place and keeps its order: if 99 does not resolve, 7, 99, 3
            // becomes 7, 3 with kept at 2. Since kept never passes i, no entry is overwritten
            // before it is read.
            size_t kept = 0;
            for (size_t i = 0; i < list.size(); ++i)
            {
                // Only there to receive the outputs; what matters here is whether the entry
                // resolves.
                const char* names[4];
                if (ResolveMethod(list[i], names[0], names[1], names[2], names[3]))
                {
                    list[kept++] = list[i];
                    continue;
                }
                TRELM_ERROR(
                    "Method run on load %d (phase %d) refers to a class, assembly or namespace that is not in the data; it is skipped.",
                    int(list[i]), phase);
            }
            // Can only shrink the list, so no uninitialized entry appears.
            list.resize_uninitialized(kept);
        }
    }
}

template<class TransferFunction>
void ClassInfo::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored order, alignment included; moving one changes how
    // existing data is read.
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(m_IsTrelmClass, "m_IsTrelmClass");
    transfer.Align();
}

template<class TransferFunction>
void ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Align();
    // Not consulted when methods run: they go in the order of the phase list.
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    transfer.Align();
}

// Version 1. Every table and list is followed by alignment.
template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Align();
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeTrelmMethodExecutionOrders, "m_BeforeTrelmMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_AfterTrelmMethodExecutionOrders, "m_AfterTrelmMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_AfterAssembliesLoadedTrelmMethodExecutionOrders, "m_AfterAssembliesLoadedTrelmMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_AfterAssembliesLoadedMethodExecutionOrders, "m_AfterAssembliesLoadedMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_BeforeSplashScreenTrelmMethodExecutionOrders, "m_BeforeSplashScreenTrelmMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_BeforeSplashScreenMethodExecutionOrders, "m_BeforeSplashScreenMethodExecutionOrders");
    transfer.Align();
    // Has to follow the last table, because resolving an entry needs the method, class, assembly
    // and namespace tables complete. Writing leaves the lists as they are.
    if constexpr (TransferFunction::kIsReading)
        RemoveUnresolvedEntries();
}
TRELM_IMPLEMENT_SERIALIZE(RuntimeInitializeOnLoadManager)
