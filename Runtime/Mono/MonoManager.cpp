/*
 * Brings scripting up and keeps the list of script assemblies. InitializeScriptingRuntime starts
 * the runtime; AwakeFromLoad opens the images named by the serialized list, checks and calls into
 * the core classes, rebuilds the tables and only then marks scripting ready. Class and image
 * lookups answer from the opened images. Assembly names, kinds and images are parallel arrays: one
 * index means the same assembly in each. CleanupScriptingRuntime takes the hooks away before the
 * script objects are released.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/StackTraceHooks.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptLogCallback.h"
#include "Runtime/Scripting/ClassProxyList.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodInvoker.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Mono/MonoManager"

TRELM_IMPLEMENT_OBJECT_CLASS(MonoManager)

namespace
{
    // Every engine thread may touch script objects: it attaches as it starts (and is detached
    // by the runtime when it ends).
    void AttachStartingThread()
    {
        Scripting::AttachCurrentThread(Scripting::GetDomain());
    }

    // "Game.dll" gives "Game"; in "a.b/Game" the dot belongs to the directory, so the name is
    // returned whole. A shortened result lies in temporary memory and is meant for immediate use.
    core::string WithoutExtension(const core::string& fileName)
    {
        const char* text = fileName.c_str();
        const char* slash = strrchr(text, '/');
        const char* dot = strrchr(text, '.');
        if (dot == nullptr || (slash != nullptr && dot < slash))
            return fileName;
        return core::string(text, size_t(dot - text), kMemTempAlloc);
    }

    // "m_Scripts" is stored as a "set" of script references.
    struct ScriptSet
    {
        dynamic_array<PPtr<MonoScript>>& scripts;
        static const char* GetTypeString() { return "set"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferSTLStyleArray(scripts); }
    };
}

MonoManager::MonoManager(MemLabelId label) : ScriptingManager(label) {}

// Version 3: the scripts of the build, then the assembly file names and their kind words.
template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    // One function serves reading and writing, so the order of these calls is the stored order.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    ScriptSet scripts{m_Scripts};
    transfer.Transfer(scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_AssemblyTypes, "m_AssemblyTypes");
}

TRELM_IMPLEMENT_SERIALIZE(MonoManager)

MonoManager::~MonoManager()
{
    // Log callback and stack hook go first, so that nothing logged during the release below enters
    // script code through them.
    UnregisterScriptLogCallback();
    SetStackTraceHooks({});
    CommonScriptingClasses::Release(m_CommonClasses);
}

bool MonoManager::InitializeScriptingRuntime(const char* configDirectory, const char* dataDirectory, int argc, const char** argv)
{
    // The compiled-in runtime takes no directories, arguments or debugger options.
    (void)configDirectory;
    (void)dataDirectory;
    (void)argc;
    (void)argv;
    RegisterStrippedInternalCalls();
    if (!Scripting::InitializeRuntime())
        return false;
    // Set only once the runtime is up, since the hook asks it for its domain. Threads started
    // earlier are not attached by it.
    Thread::SetLifecycleHooks(&AttachStartingThread, nullptr);
    return true;
}

void MonoManager::CleanupScriptingRuntime()
{
    // The pool's threads end first: their queued calls may still log and reach script objects.
    Scripting::ShutdownThreadPool();
    UnregisterScriptLogCallback();
    SetStackTraceHooks({});
    // A thread that loaded the start hook before this may still attach during the release or
    // after: the runtime and its collector stay up to the process's end, so that attach holds.
    Thread::SetLifecycleHooks(nullptr, nullptr);
    Scripting::ReleaseScriptObjectsAtShutdown();
}

MonoScript* MonoManager::FindRuntimeScript(ScriptingClassPtr klass)
{
    const MonoManager* manager = GetMonoManager();
    return manager != nullptr ? FindMonoScriptByClass(manager->GetScripts(), klass) : nullptr;
}

// Replaces both lists but opens nothing; the images change with the next LoadAssemblies. kinds[i]
// describes names[i].
void MonoManager::SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& kinds)
{
    m_AssemblyNames.clear_dealloc();
    m_AssemblyTypes.clear_dealloc();
    // Names are copied into the array's own memory label, so they do not depend on the memory the
    // caller used.
    for (const core::string& name : names)
        m_AssemblyNames.push_back(core::string::CopyWithLabel(name, m_AssemblyNames.get_memory_label()));
    for (int32_t kind : kinds)
        m_AssemblyTypes.push_back(kind);
}

void MonoManager::LoadAssemblies()
{
    m_ScriptImages.clear_dealloc();
    // Every name gets a slot, and one that is empty or cannot be opened keeps a null image.
    // Leaving such a slot out would shift the later indices away from their names and kinds.
    m_ScriptImages.resize_initialized(m_AssemblyNames.size(), nullptr);
    m_AssemblyIndexByName.clear();
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        const core::string& name = m_AssemblyNames[i];
        if (name.empty())
            continue;
        ScriptingImagePtr image = Scripting::OpenAssemblyImage(name.c_str());
        if (image == nullptr)
            continue;
        m_ScriptImages[i] = image;
        // Both spellings lead to the same index: "Game.dll" and "Game". emplace keeps the first
        // entry, so on a duplicate name the earlier assembly wins.
        m_AssemblyIndexByName.emplace(name.c_str(), i);
        m_AssemblyIndexByName.emplace(WithoutExtension(name).c_str(), i);
    }
}

// The order matters: images before class lookups, common classes before methods taken from the
// core table, tables before the ready flag, scripts-loaded callbacks last. A missing required
// class or a wrong pointer offset logs an error, clears the ready flag and returns before those
// callbacks run.
void MonoManager::AwakeFromLoad(int mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    LoadAssemblies();
    GlobalCallbacks::Get().ScriptAssembliesLoaded().Invoke();

    // Asked of "TrelmEngine.dll", whose classes may live in the module assemblies.
    ScriptingInvocation registerCatcher(GetScriptingClass("TrelmEngine.dll", "TrelmEngine", "UnhandledExceptionHandler"), "RegisterUECatcher");
    if (registerCatcher.method != nullptr)
        ScriptingMethodInvoker::Invoke(registerCatcher, nullptr);

    if (!CommonScriptingClasses::Initialize(m_CommonClasses))
    {
        const ScriptingClassTableEntry* missing = GetCoreScriptingClasses().GetFirstMissingRequired();
        // The "::" and the method name appear only when the missing entry is a method: "NS.Type"
        // for a class, "NS.Type::Run" for a method.
        TRELM_ERROR("The script assemblies lack %s.%s%s%s: scripting cannot start",
                                missing != nullptr ? missing->nameSpace : "", missing != nullptr ? missing->className : "",
                                missing != nullptr && missing->methodName != nullptr ? "::" : "",
                                missing != nullptr && missing->methodName != nullptr ? missing->methodName : "");
        m_ScriptingReady = false;
        return;
    }
    // Wrappers are read at a fixed offset: a core image whose Object keeps its native pointer
    // elsewhere would have every wrapper read wrongly.
    const int32_t cachedPtrOffset = ClassProxyList::GetObjectProxy().GetField(0).offset;
    if (cachedPtrOffset != -1 && cachedPtrOffset != Scripting::kWrapperNativePtrOffset)
    {
        TRELM_ERROR("TrelmEngine.Object keeps m_CachedPtr at byte %d, not %d: scripting cannot start", cachedPtrOffset, Scripting::kWrapperNativePtrOffset);
        m_ScriptingReady = false;
        return;
    }
    // Through the core table, so after it is built; a placeholder is not called. The class
    // library's console first goes to the engine log.
    ScriptingMethodPtr initializeClassLibrary = GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kClassLibraryInitializer_Init);
    if (initializeClassLibrary != nullptr && !Scripting::IsPlaceholderMethod(initializeClassLibrary))
    {
        ScriptingInvocation invocation(initializeClassLibrary);
        ScriptingMethodInvoker::Invoke(invocation, nullptr);
    }
    ScriptingMethodPtr initializeContext =
        GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kTrelmSynchronizationContext_InitializeSynchronizationContext);
    if (initializeContext != nullptr && !Scripting::IsPlaceholderMethod(initializeContext))
        Invoke_TrelmSynchronizationContext_InitializeSynchronizationContext(nullptr);
    if (ScriptingMethodPtr setProjectFolder = GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kStackTraceUtility_SetProjectFolder))
    {
        core::string folder = VirtualFileSystem::GetCurrentDirectory();
        // The folder is passed with a trailing slash, "/work/game" as "/work/game/"; an empty one
        // stays empty, since "/" would name the root.
        if (!folder.empty())
            folder.append("/", 1);
        ScriptingInvocation invocation(setProjectFolder);
        ScriptingMethodInvoker::AddText(invocation, folder);
        ScriptingMethodInvoker::Invoke(invocation, nullptr);
    }
    RebuildClassTables();
    // Command lists built from the previous tables are stale.
    InitializeBuiltinTransferFunctionTraits();
    SerializationCache::Clear();
    SetStackTraceHooks({&Scripting::ExtractStackTraceForLogMessage});
    // Set before the callbacks below, because GetReadyCoreScriptingMethod gives null until the
    // flag is true.
    m_ScriptingReady = true;
    RegisterScriptLogCallback();
    // Caches that hold methods of the previous classes clear themselves here, LazyScriptCache
    // among them.
    GlobalCallbacks::Get().ScriptsLoaded().Invoke();
}

// Looks in the named assembly, given with or without its extension. Only the assembly at index 0
// has a fallback: if it lacks the class, later assemblies whose kind has a bit of
// kFallbackAssemblyMask are searched in index order and the first match wins. A class missing from
// assembly 2 gives null at once.
ScriptingClassPtr MonoManager::GetScriptingClass(const char* assembly, const char* nameSpace, const char* name) const
{
    if (assembly == nullptr)
        return nullptr;
    // The base library's image comes from the runtime itself and need not be in the assembly list.
    if (strcmp(assembly, "mscorlib.dll") == 0)
        return Scripting::FindClassInImage(Scripting::GetCorlibImage(), nameSpace, name);
    auto found = m_AssemblyIndexByName.find(assembly);
    if (found == m_AssemblyIndexByName.end())
        return nullptr;
    const size_t index = found->second;
    ScriptingClassPtr klass = Scripting::FindClassInImage(m_ScriptImages[index], nameSpace, name);
    if (klass != nullptr || index != 0)
        return klass;
    for (size_t i = 1; i < m_ScriptImages.size(); ++i)
    {
        // An assembly without a stored kind counts as 0, which matches no mask bit and leaves it
        // out.
        const int32_t kind = i < m_AssemblyTypes.size() ? m_AssemblyTypes[i] : 0;
        if (m_ScriptImages[i] == nullptr || (kind & kFallbackAssemblyMask) == 0)
            continue;
        if (ScriptingClassPtr fallback = Scripting::FindClassInImage(m_ScriptImages[i], nameSpace, name))
            return fallback;
    }
    return nullptr;
}

int32_t MonoManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    // The null test matters: a slot that failed to open holds null, and a null image would
    // otherwise match it and return its index.
    for (size_t i = 0; image != nullptr && i < m_ScriptImages.size(); ++i)
        if (m_ScriptImages[i] == image)
            return int32_t(i);
    return -1;
}

MonoManager* GetMonoManager()
{
    return static_cast<MonoManager*>(GetMonoManagerPtr());
}

// Gives a core method that can really be called: null while there is no manager, before scripting
// is ready, or when the slot holds a placeholder.
ScriptingMethodPtr GetReadyCoreScriptingMethod(size_t slot)
{
    const MonoManager* manager = GetMonoManager();
    if (manager == nullptr || !manager->IsScriptingReady())
        return nullptr;
    ScriptingMethodPtr method = GetCoreScriptingClasses().GetMethod(slot);
    return Scripting::IsPlaceholderMethod(method) ? nullptr : method;
}
