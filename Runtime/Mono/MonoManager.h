#pragma once
// MonoManager: the runtime host of the script side (manager slot 5). It starts and stops the
// script runtime, opens the script assemblies named in the game data, maps assembly names to
// images, finds script classes by assembly, namespace and name (classes asked of the first
// assembly fall back to the module assemblies), and prepares the script side once they are
// open. Main thread.

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <string>
#include <unordered_map>

class MonoManager : public ScriptingManager
{
    TRELM_DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager)
    TRELM_DECLARE_SERIALIZE(MonoManager)
public:
    // Kind-word bits of assemblies searched for classes the first assembly lacks.
    static constexpr int32_t kFallbackAssemblyMask = 6;

    explicit MonoManager(MemLabelId label);
    ~MonoManager() override;

    // Once, at process start: registers the internal calls, starts the runtime and makes every
    // engine thread attach to it as it starts. False when the runtime cannot start.
    static bool InitializeScriptingRuntime(const char* configDirectory, const char* dataDirectory, int argc, const char** argv);
    // At shut-down: the hooks go, and dead script objects release what they hold.
    static void CleanupScriptingRuntime();

    // Opens the assemblies, then the common scripting classes and class tables. A required
    // entry of the core table that is missing fails the start-up: logged, and IsScriptingReady
    // stays false.
    void AwakeFromLoad(int mode) override;
    bool IsScriptingReady() const { return m_ScriptingReady; }

    // "mscorlib.dll" is the core library; an assembly is known by its file name with or without
    // ".dll". Null when not found.
    ScriptingClassPtr GetScriptingClass(const char* assembly, const char* nameSpace, const char* name) const;
    // -1 for an image that is not loaded (or none loaded at all).
    int32_t GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    ScriptingImagePtr GetAssemblyImage(size_t index) const { return index < m_ScriptImages.size() ? m_ScriptImages[index] : nullptr; }

    // The script asset bound to exactly this class among the scripts, or null (also without a
    // manager).
    static MonoScript* FindRuntimeScript(ScriptingClassPtr klass);

    // The assembly list as the game data gives it (the transfer fills it the same way).
    void SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& kinds);

private:
    void LoadAssemblies();

    std::unordered_map<std::string, size_t> m_AssemblyIndexByName;
    bool m_ScriptingReady = false;
};

MonoManager* GetMonoManager();

// The core table's method for an engine call into script code, or null before scripting is
// ready and for the placeholder of a script API not built yet (calling it would only log its
// NotImplementedException, on every call).
ScriptingMethodPtr GetReadyCoreScriptingMethod(size_t slot);
