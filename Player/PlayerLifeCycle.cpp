#include "Player/PlayerLifeCycle.h"
#include "Player/Registration/ModuleTable.h"
#include "Player/XRInput/XRInputToISX.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Rendering/Environment/Skybox.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Player/ApplicationScriptHooks.h"
#include "Runtime/Misc/RoruzEzizudManager.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Player/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Player/PlayerStartup.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/SceneLoadHooks.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/ReplacedClassMap.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Streaming/TextureStreamingManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>

namespace
{
    int s_PlayerPause = kPlayerRunning;
    bool s_PlayerFocus = true;
    bool s_RuntimeInitialized = false;

    constexpr int kAfterSceneLoadDelayedCalls = 16;

    // A root: no transform, or a transform without a parent.
    bool IsRootGameObject(const GameObject& gameObject)
    {
        const Transform* transform = gameObject.GetTransformPtr();
        return transform == nullptr || transform->GetParent() == nullptr;
    }

    // Destroys the non-persistent roots that pass keep; IDs are collected first and each is
    // looked up again, since "OnDestroy" receivers may destroy objects of the list.
    template<class Keep>
    void DestroyRootGameObjects(Keep keep)
    {
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        Object::FindInstanceIDsOfType(GameObject::GetTypeStatic(), instanceIDs, true);
        for (int32_t instanceID : instanceIDs)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object == nullptr || object->IsPersistent() || !keep(*object))
                continue;
            GameObject& gameObject = *static_cast<GameObject*>(object);
            if (IsRootGameObject(gameObject))
                GameObjectUtility::DestroyObjectFully(&gameObject);
        }
    }

    // Deletes, under the registry lock held by the caller, the registered objects that
    // selected answers; a destructor may delete others, so each ID is looked up again.
    template<class Select>
    void DeleteRegisteredObjects(const TypeRecord* type, Select selected)
    {
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        Object::FindInstanceIDsOfType(type, instanceIDs, true);
        for (int32_t instanceID : instanceIDs)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object != nullptr && selected(*object))
                Object::DeleteObjectUnlocked(object);
        }
    }
}

// --- Pause and focus -----------------------------------------------------------------------------

// No VR device exists in this player: its part of the pause and focus steps is left out.
void SetPlayerPause(int state, bool notify)
{
    if (state == s_PlayerPause || (state == kPlayerPausedByVR && s_PlayerPause == kPlayerPaused))
        return;
    if (GetBuildSettingsPtr() == nullptr)
        return;
    // A VR device arbitrates between its own pause requests and the application's.
    if (IVRDevice* vr = GetIVRDevice(); vr != nullptr && !vr->AllowPauseChange(s_PlayerPause, state))
        return;
    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->NotifyPauseChanged();
    GetDirectorManager().SetPaused(state != kPlayerRunning);
    GetScreenManager().SetCursorLockSuppressed(state == kPlayerRunning, ScreenManager::kSuppressWhilePaused);
    s_PlayerPause = state;
    if ((state == kPlayerRunning || state == kPlayerPaused) && notify)
        GlobalCallbacks::Get().Pause().Invoke(state == kPlayerPaused);
}

int GetPlayerPause()
{
    return s_PlayerPause;
}

void SetPlayerFocus(bool focused, bool force)
{
    if (GetBuildSettingsPtr() == nullptr || (focused == s_PlayerFocus && !force))
        return;
    s_PlayerFocus = focused;
    GetScreenManager().SetCursorLockSuppressed(focused, ScreenManager::kSuppressWithoutFocus);
    // Touches held when the focus went would otherwise stay down for good.
    if (!focused)
        PlatformResetTouches();
    if (auto* focusChanged = GetApplicationScriptHooks().focusChanged)
        focusChanged(focused);
    MessageData data = MessageData::OfBool(focused);
    GameObjectUtility::SendMessageToAllActiveGameObjects(EngineMessages::kOnApplicationFocusMessage, &data);
}

bool GetPlayerFocus()
{
    return s_PlayerFocus;
}

void PlayerLowMemory()
{
    GlobalCallbacks::Get().LowMemory().Invoke();
    if (auto* lowMemory = GetApplicationScriptHooks().lowMemory; lowMemory != nullptr && GetMonoManager() != nullptr)
        lowMemory();
}

// --- Quit ----------------------------------------------------------------------------------------

bool PlayerQuitRequested(bool forced)
{
    if (GetManagerBySlot(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->QuitApplication(0);
    GameObjectUtility::SendMessageToAllActiveGameObjects(EngineMessages::kOnApplicationQuitMessage, nullptr);
    auto* wantsToQuit = GetApplicationScriptHooks().wantsToQuit;
    if (wantsToQuit != nullptr && !wantsToQuit() && !forced && input != nullptr)
        input->CancelQuit();
    const bool quitting = forced || (input != nullptr && (input->ShouldQuit() || input->ShouldExitAfterQuit()));
    if (!quitting)
        return false;
    if (auto* quit = GetApplicationScriptHooks().quit)
        quit();
    if (IAudio* audio = GetIAudio())
        audio->NotifyVideoPlayersQuit();
    ScreenManager& screen = GetScreenManager();
    screen.SetCursorLockState(ScreenManager::CursorLockMode::kNone);
    screen.SetCursorVisible(true);
    screen.SetCursorInsideWindow(false);
    screen.SetCursorLockSuppressed(false, ScreenManager::kSuppressWhilePaused);
    StopPreloadManager();
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.UnloadLoadingScenes();
    scenes.UnloadScenesForSingleLoad();
    return true;
}

// The platform's input devices have no device here to close.
bool PlayerCleanup(bool forced)
{
    s_PlayerPause = kPlayerPaused;
    if (!PlayerQuitRequested(forced))
    {
        s_PlayerPause = kPlayerRunning;
        return false;
    }
    GlobalCallbacks::Get().BeforePlayerQuit().Invoke();
    // What the preferences changed since their last write reaches storage before the quit.
    PlatformSyncPreferences();
    // The script calls queued to the runtime's thread pool finish while the engine they may
    // call still lives; what the engine's clean-up queues is drained with the runtime.
    Scripting::ShutdownThreadPool();
    DestroyPreloadManager();
    CleanupEngine();
    CleanupPersistentManager();
    // Whatever waits on reads or jobs ends before the read thread and the job system stop: the
    // texture streaming manager's job of the last frame, the upload manager (its reads,
    // post-processing and ring-freeing jobs) and the device's render jobs, which the display's
    // clean-up after this would otherwise wait for.
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->SyncJob();
    CleanupAsyncUploadManager();
    DestroyAsyncReadManager();
    MonoManager::CleanupScriptingRuntime();
    WaitForCurrentDeviceRenderJobs();
    ShutdownJobSystem();
    CleanupJobSystem();
    return true;
}

// Not here: the serialized-file attribute table is not built; the render-buffer manager lives
// for the whole process (textures destroyed at exit still reach it); the platform layer destroys
// the screen manager after this (TrelmCleanup).
void CleanupEngine()
{
    SetSceneLoadHooks({});
    CleanupAllObjects();
    ManagedAttributeManager::Destroy();
    ExecutionOrderManager::Destroy();
    LazyScriptCache::Cleanup();
    GetMessageHandler().Cleanup();
    GetTypeManager().CallCleanupCallbacks();
    ClearReplacedClassMap();
    XRInputToISX::Destroy();
    GetRuntimeCallbackRegistry().moduleCleanup.Invoke();
    CleanupEngineGraphics();
    BatchDeleteObjects::Cleanup();
}

void CleanupEngineGraphics()
{
    if (!IsEngineGraphicsInitialized())
        return;
    for (const ModuleDescriptor* module : GetModuleTable())
        if (module->graphicsStopping != nullptr)
            module->graphicsStopping();
    CustomRenderTextureManager::Destroy();
    Shader::UnloadBuiltinShaders();
    GetBuiltinResourceManager().DestroyAllLoaded();
    ShaderPassContext::DestroyGlobal();
    ReleaseSkyboxGeometry();
    ClearStaticVertexFormats();
    CleanupGPUFences();
    ClearEngineGraphicsInitialized();
}

void GetBehavioursInExecutionOrder(dynamic_array<int32_t>& instanceIDs)
{
    instanceIDs.clear();
    const TypeRecord* type = MonoBehaviour::GetTypeStatic();
    if (!type->IsNumbered())
        return;
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    Object::FindObjectsOfType(type, behaviours);
    std::stable_sort(behaviours.begin(), behaviours.end(), [](const Object* a, const Object* b) {
        return static_cast<const MonoBehaviour*>(a)->m_Ref.GetExecutionOrder() < static_cast<const MonoBehaviour*>(b)->m_Ref.GetExecutionOrder();
    });
    instanceIDs.reserve(behaviours.size());
    for (const Object* object : behaviours)
        instanceIDs.push_back(object->GetInstanceID());
}

void CleanupAllObjects()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.BeforeObjectCleanup().Invoke();

    DestroyRootGameObjects([](const Object& object) { return !Object::IsExemptFromSceneCleanup(&object); });
    DestroyRootGameObjects([](const Object&) { return true; });

    // What the roots' teardown left (assets, unattached behaviours) gives up its script
    // instance; each is looked up again, since a release may end in script code.
    dynamic_array<int32_t> behaviours(kMemTempAlloc);
    GetBehavioursInExecutionOrder(behaviours);
    for (int32_t instanceID : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::IDToPointer(instanceID));
        if (behaviour != nullptr && !behaviour->IsDestroying())
            behaviour->GetManagedReference().ReleaseInstance(*behaviour);
    }

    // Forgetting the managers' IDs below calls into the persistent manager, whose lock comes
    // before the registry's everywhere else.
    PathNamePersistentManager* persistent = GetPathNamePersistentManager();
    if (persistent != nullptr)
        persistent->LockMain();
    Object::LockObjectRegistry();
    // The cached text meshes name fonts and hold device buffers: gone before either.
    if (TextRendering::ITextRendering* text = GetITextRendering())
        text->FlushTextMeshCache();
    // The temporaries are deleted with every other object below: the pool only forgets them.
    GetRenderBufferManager().ForgetTemporaries();
    DeleteRegisteredObjects(Object::GetTypeStatic(), [](const Object& object) {
        return !object.IsDerivedFrom(GlobalGameManager::GetTypeStatic()) && !Object::IsExemptFromSceneCleanup(&object);
    });
    callbacks.DuringObjectCleanup().Invoke();
    DeleteRegisteredObjects(GameManager::GetTypeStatic(), [](const Object&) { return true; });
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerBySlot(slot);
        if (manager == nullptr)
            continue;
        if (persistent != nullptr)
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 1);
        Object::DeleteObjectUnlocked(manager);
        SetManagerBySlot(slot, nullptr);
    }
    DeleteRegisteredObjects(Object::GetTypeStatic(), [](const Object&) { return true; });
    Object::UnlockObjectRegistry();
    if (persistent != nullptr)
        persistent->UnlockMain();

    callbacks.AfterObjectCleanup().Invoke();
}

// What the load left behind goes before the scene's first frame: pooled render textures nobody
// holds, the device's cached state, the renderers' stale boxes; physics and the quality level
// take the loaded managers' values again.
void PlayerAfterSceneLoad(TrelmScene* scene)
{
    GlobalCallbacks::Get().SceneLoaded().Invoke(scene);
    GetRenderBufferManager().GetTextures().GarbageCollect(0);
    if (IsGfxDeviceValid())
        GetGfxDevice().InvalidateState();
    if (GetMonoManagerPtr() != nullptr)
        Scripting::CollectGarbage();
    if (GetRendererSceneIfCreated() != nullptr)
        RendererUpdateManager::Get().UpdateAll(nullptr);
    if (Object* physics = GetManagerBySlot(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(0);
    if (GetManagerBySlot(ManagerContext::kDelayedCallManager) != nullptr)
        GetDelayedCallManager().Update(kAfterSceneLoadDelayedCalls);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

// --- Process -------------------------------------------------------------------------------------

void RuntimeInitialize()
{
    if (s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = true;
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    CreateFileSystem();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    // What the modules' devices may ask of the player later (the headset's pause, its splash's
    // first scene).
    ModulePlayerCalls calls;
    calls.setPause = [](int32_t state) { SetPlayerPause(state, true); };
    calls.loadFirstScene = &PlayerLoadFirstSceneBehindSplash;
    for (const ModuleDescriptor* module : GetModuleTable())
        if (module->playerStarted != nullptr)
            module->playerStarted(calls);
    // Its unit has no other user in the player: asking for it keeps it linked, and made here.
    GetRoruzEzizudManager();
}

void RuntimeCleanup()
{
    if (!s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = false;
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    ReleaseFileSystem();
    PlayerLoop::Cleanup();
}

bool GetPlayerRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

void SetRunInBackground(bool)
{
}
