/*
 * Takes the player from process start to its first scene. The first stage sets up engine services,
 * mounts the data and loads the global managers without a graphics device; the second needs the
 * device, builds the graphics state and loads the managers' assets; the last runs the pre-scene
 * callbacks and loads the scene or leaves it to a VR splash. Later stages use what earlier ones
 * registered or loaded, so their order is fixed. File-level flags keep the debugger alerts and the
 * graphics set-up from running twice, and global callbacks mark the end of the engine and graphics
 * stages.
 */
#include "Player/PlayerStartup.h"

#include "Player/XRInput/XRInputToISX.h"
#include "Runtime/BaseClasses/GameManagerLoading.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Modules/WebSocketTLS/WebSocketTlsClient.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDevicePlatformHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDeviceLifetime.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Core/BootConfig/BootConfigParameter.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/ModuleRegistration.h"
#include "Player/PlayerLifeCycle.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/SceneLoadHooks.h"
#include "Player/PlayerLoopSystems.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/ReplacedClassMap.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTimeValues.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Player/Registration/ModuleTable.h"
#include "Player/Registration/RegisterAllClasses.h"

#include <climits>
#include <cstdlib>

#define TRELM_LOG_SOURCE "Player/PlayerStartup.cpp"

namespace
{
    BootConfigParameter<bool> s_WaitForNativeDebugger("wait-for-native-debugger", false);
    BootConfigParameter<bool> s_WaitForManagedDebugger("wait-for-managed-debugger", false);

    bool s_NativeDebuggerWaitDone = false;
    bool s_ManagedDebuggerWaitDone = false;
    bool s_EngineGraphicsInitialized = false;

    RuntimeStatic<core::string> s_PlayerDataFolder(kMemUtility, "Misc", "PlayerDataFolder");

    // Every bit is set, so as a mask of manager slots it leaves none out.
    constexpr uint32_t kAllManagerSlots = 0xffffffffu;

    // Missing player settings count as not linear.
    bool IsActiveColorSpaceLinear()
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr && settings->GetColorSpace() == ColorSpace::Linear;
    }

    // Does nothing without a valid device, so callers need not check for one.
    void TellDeviceColorSpace()
    {
        if (IsGfxDeviceValid())
            GetGfxDevice().SetActiveColorSpaceLinear(IsActiveColorSpaceLinear());
    }

    void ShowDebuggerAlert(const char* message)
    {
        PlatformShowAlert("Debug", message, "Ok");
    }
}

// --- Debugger waits ------------------------------------------------------------------------------

void WaitForNativeDebugger()
{
    // When the option is off the flag stays false, and a later call looks at the option again.
    if (s_NativeDebuggerWaitDone || !s_WaitForNativeDebugger.Get())
        return;
    ShowDebuggerAlert("You can attach a native debugger now if you want");
    s_NativeDebuggerWaitDone = true;
}

void WaitForManagedDebugger()
{
    if (s_ManagedDebuggerWaitDone)
        return;
    // Only the variable's presence counts: set to "0" or to nothing, it still asks for the alert.
    if (getenv("TRELM_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr && !s_WaitForManagedDebugger.Get())
        return;
    ShowDebuggerAlert("You can attach a managed debugger now if you want");
    s_ManagedDebuggerWaitDone = true;
}

// --- Paths ---------------------------------------------------------------------------------------

void RegisterDefaultResourcePaths(const char* bundlePath)
{
    // The persistent manager must exist by now; PlayerInitEngineNoGraphics creates it just before
    // calling this.
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    manager->SetPathRemap("library/trelm default resources", AppendPathName(bundlePath, "Data/trelm default resources").c_str());
    const char* const extraResources = "Resources/trelm_builtin_extra";
    // The remap's key is the lower-case form and its target keeps the capital:
    // "resources/trelm_builtin_extra" leads to "Resources/trelm_builtin_extra".
    core::string key(extraResources);
    for (char& c : key)
    {
        // Changes only ASCII capitals, whatever the locale: 'R' becomes 'r', while '/' and '_'
        // stay.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    manager->SetPathRemap(key.c_str(), extraResources);
}

core::string GetPlayerDataFolder()
{
    // A reference to the stored string, so the assignment below fills the cache. An empty string
    // means not yet computed; once filled, it is not worked out again if the bundle path changes.
    core::string& folder = *s_PlayerDataFolder;
    if (folder.empty())
        folder = AppendPathName(GetFileSystem()->AppBundlePath(), "Data");
    return folder;
}

// --- Engine --------------------------------------------------------------------------------------

// Not here: the serialized-file attribute table is not built; the render-buffer manager is made
// on first use; the platform layer creates the screen manager before this runs.
bool InitializeEngine()
{
    SetCurrentThreadAsMainThread();
    InitializeJobSystem();
    BatchDeleteObjects::Initialize();
    // Classes are registered before the type indices are built from them, and the later steps that
    // work on types, such as the message handler's set-up and the init callbacks, come after both.
    RegisterAllClasses();
    GetTypeManager().BuildTypeIndices();
    BuildReplacedClassMap();
    ExecutionOrderManager::Create();
    ManagedAttributeManager::Create();
    LazyScriptCache::Initialize();
    CreateAsyncReadManager();
    GetMessageHandler().Initialize(Object::GetTypeStatic());
    GetManagerSlotTable().Initialize();
    RuntimeCallbackRegistry& registry = GetRuntimeCallbackRegistry();
    InitializeModulesAndClasses(registry, GetModuleTable());
    // Comes after the modules have been handed the registry, so that the callbacks they add to it
    // are run.
    registry.moduleInitialize.Invoke();
    // Called for its effect alone; the result is not used.
    XRInputToISX::Get();
    GetTypeManager().CallInitCallbacks();
    InstallPlayerLoopSystems();
    InstallRenderTextureDeviceLifetime();
    InstallGeneratedTextureHooks();
    InstallDynamicVBO();
    // Both functions look up the render-buffer manager when they are called, not here, so filling
    // the pool does not create the manager this early.
    DynamicTemporaryBufferPool pool;
    pool.get = [](uint64_t size, uint32_t targetBits, uint32_t stride) { return GetRenderBufferManager().GetBuffers().GetTempBuffer(size, targetBits, stride); };
    pool.release = [](GfxBuffer* buffer, int delay) { GetRenderBufferManager().GetBuffers().ReleaseTempBuffer(buffer, delay); };
    SetDynamicTemporaryBufferPool(pool);
    SetSceneLoadHooks({&PlayerAfterSceneLoad});
    // wss for the online client: the WebSocket kit sits below the TLS module and cannot reach it.
    WebSocketTls::InstallClientHooks();
    return true;
}

namespace
{
    // Before the first scene: the graphics settings' shaders are built up front, not at their
    // first draw.
    void PreloadGraphicsSettingsShaders()
    {
        // The settings are looked up when the callback runs, not when it is registered, and may be
        // missing by then.
        if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
            settings->PreloadShaders();
    }
}

// The device's default render-state object is made at its first use, and no tier is applied
// here: nothing gives either a step of its own. The global maximum shader level of detail starts
// at the largest int.
bool InitializeEngineGraphics()
{
    // The flag can be cleared by ClearEngineGraphicsInitialized, so the steps below may run more
    // than once in a process. That is why the pass context and the callback are each checked for
    // before being added.
    if (s_EngineGraphicsInitialized)
        return true;
    printf_console("Initialize engine version: %s\n", SerializedFile::kEngineVersion);
    InitShaderModuleOnce();
    if (GetDefaultPassContextIfAny() == nullptr)
        ShaderPassContext::CreateGlobal();
    GetTypeManager().CallPostInitCallbacks();
    GetMessageHandler().ResolveCallbacks();
    GetBuiltinResourceManager().RegisterBuiltinResources();
    ResolveStaticVertexFormats();
    CustomRenderTextureManager::Create();
    Shader::GetErrorShader();
    // Registering the function a second time would preload the shaders twice before the first
    // scene. Without graphics settings nothing is registered.
    if (GetGraphicsSettingsPtr() != nullptr && !GlobalCallbacks::Get().BeforeFirstSceneLoad().IsRegistered(&PreloadGraphicsSettingsShaders))
        GlobalCallbacks::Get().BeforeFirstSceneLoad().Register(&PreloadGraphicsSettingsShaders);
    InitializeGPUFences();
    // The hook is optional: a module that leaves it null is passed over.
    for (const ModuleDescriptor* module : GetModuleTable())
        if (module->graphicsStarted != nullptr)
            module->graphicsStarted();
    // Set before the callbacks below, so that code they run already gets true from
    // IsEngineGraphicsInitialized.
    s_EngineGraphicsInitialized = true;
    TellDeviceColorSpace();
    GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return s_EngineGraphicsInitialized;
}

void ClearEngineGraphicsInitialized()
{
    // Clears the flag only; the graphics state itself is not touched here.
    s_EngineGraphicsInitialized = false;
}

// --- Stages --------------------------------------------------------------------------------------

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundlePath)
{
    // Comes first, so that a debugger can be attached before the rest of the start-up runs.
    WaitForNativeDebugger();
    // Set ahead of the loads below, which name their files without a folder.
    VirtualFileSystem::SetCurrentDirectory(dataFolder);
    // Must precede the path registration, which writes its remaps into this manager.
    InitPathNamePersistentManager();
    RegisterDefaultResourcePaths(bundlePath);
    if (!InitializeEngine())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // The mount does not decide by itself whether start-up goes on; what counts is whether the
    // managers file exists afterwards.
    GetFileSystem()->MountPlayerDataArchive(dataFolder, AppendPathName(dataFolder, "data.trelm3d").c_str());
    const core::string managers = AppendPathName(dataFolder, "globalgamemanagers");
    if (!IsFileCreated(managers.c_str()))
    {
        printf_console("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder);
        return false;
    }
    // The loader answers with a text: empty means success, anything else is the reason to stop.
    const core::string error = LoadGlobalGameManagers("globalgamemanagers");
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GlobalCallbacks::Get().AfterEngineStartWithoutGraphics().Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // Needs the device already set by the platform layer, and the player settings for the colour
    // space. A non-empty answer is the reason the GPU is refused, and the stage ends before any
    // manager assets are loaded.
    const core::string unsupported = CheckGraphicsRequirements(GetGraphicsCaps(), GetGfxDevice().GetRenderer(), GetActiveColorSpace());
    if (!unsupported.empty())
    {
        printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    WaitForManagedDebugger();
    const core::string error = LoadGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", kAllManagerSlots);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // On a stand-in context the display layer warms them just before it hands the device over,
    // where the main thread would otherwise wait for the display's context.
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr(); settings != nullptr && !GfxDeviceOnStandInContext())
        settings->WarmUpPreloadedShaders();
    // Gives shaders their time values before the loop has run a frame; without a time manager they
    // are left alone.
    if (const TimeManager* time = GetTimeManagerPtr())
        SetShaderTimeValues(float(time->GetCurTime()), time->GetDeltaTime(), time->GetSmoothDeltaTime());
    // InitializeEngineGraphics returns early when its work is already done and then skips its own
    // call to this, so the colour space is sent here in either case.
    TellDeviceColorSpace();
    GlobalCallbacks::Get().AfterPlayerGraphics().Invoke();
    return true;
}

namespace
{
    // Set when a VR splash takes over the load; nothing here sets it back.
    bool s_FirstSceneDeferred = false;
}

AsyncOperation* PlayerLoadFirstSceneBehindSplash()
{
    // Goes straight to LoadFirstScene. PlayerLoadFirstScene has already run the callbacks before
    // showing the splash, and calling it again would repeat them and could defer the load once
    // more.
    return LoadFirstScene(true);
}

LoadSceneOperation* PlayerLoadFirstScene(bool asynchronous)
{
    // Run ahead of the VR check, so that the callbacks come before the scene on both paths; the
    // preloading of the graphics settings' shaders is among them when registered.
    GlobalCallbacks::Get().BeforeFirstSceneLoad().Invoke();
    // A VR device with a splash of its own loads the first scene behind it, asynchronously.
    if (IVRDevice* vr = GetIVRDevice(); vr != nullptr && vr->ShouldShowSplash())
    {
        // Set before the splash is shown, so that code running from ShowSplash already sees the
        // load as deferred. The null returned below does not tell this case from a finished
        // synchronous load; PlayerFirstSceneDeferred does.
        s_FirstSceneDeferred = true;
        vr->ShowSplash();
        return nullptr;
    }
    return LoadFirstScene(asynchronous);
}

bool PlayerFirstSceneDeferred()
{
    return s_FirstSceneDeferred;
}

LoadSceneOperation* LoadFirstScene(bool asynchronous)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);
    // The first scene is the build list's first entry: without one there is nothing to load.
    const BuildSettings* build = GetBuildSettingsPtr();
    // Missing build settings and an empty scene list end the same way: an error is logged and null
    // is returned before the scene manager is touched.
    TRELM_ERROR_FAIL_COND_V(build == nullptr || build->scenes.empty(), nullptr, "No scene is listed in the build settings: there is no first scene to load");
    RuntimeSceneManager& scenes = GetSceneManager();
    // The manager gets the list first, since its LoadFirstScene is given no scene of its own.
    scenes.SetBuildScenes(build->scenes);
    // The manager's flag has the opposite sense, so it is inverted: asynchronous true passes
    // false.
    return scenes.LoadFirstScene(!asynchronous);
}
