/*
 * Keeps the list of runtime scenes and takes each one through loading, integration, activation and
 * unloading. A load request resolves a build scene, lists a new record as loading and queues an
 * operation; the record is later pushed as integrating, and FinishSceneIntegration marks it loaded
 * and activates it if no scene is active. The scenes list and the loading list each hold their own
 * reference, while the active scene is a plain pointer. Scenes that outlive loads sit apart in a
 * DontDestroyOnLoad scene. Callbacks may re-enter the manager at many points, so the order of
 * state changes, events and releases matters throughout.
 */
#include "Runtime/SceneManager/SceneManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/SceneManager/SceneRootHooks.h"
#include "Runtime/SceneManager/SceneScriptEvents.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/SceneManager/SceneManager"

namespace
{
    // Still null while the constructor runs, because it is assigned after construction; static
    // callbacks that can arrive that early test it first.
    RuntimeSceneManager* s_SceneManager = nullptr;

    void CreateSceneManager(void*)
    {
        s_SceneManager = TRELM_NEW(RuntimeSceneManager, kMemSceneManager)();
    }

    void DestroySceneManager(void*)
    {
        TRELM_DELETE(s_SceneManager, kMemSceneManager);
        s_SceneManager = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_SceneManagerNode(&CreateSceneManager, &DestroySceneManager);

    // Takes the entry out without releasing a reference; the caller still has to drop the one the
    // list held. A scene that isn't listed is ignored.
    void EraseScene(dynamic_array<TrelmScene*>& scenes, const TrelmScene* scene)
    {
        auto entry = std::find(scenes.begin(), scenes.end(), scene);
        if (entry != scenes.end())
            scenes.erase(entry);
    }

    bool Contains(const dynamic_array<TrelmScene*>& scenes, const TrelmScene* scene)
    {
        return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
    }

    // The root game object a DontDestroyOnLoad request names, or null.
    GameObject* GameObjectOf(Object* object)
    {
        if (object == nullptr)
            return nullptr;
        if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
            return static_cast<GameObject*>(object);
        // A component stands for the game object it sits on, and any other kind of object yields
        // null, which DontDestroyOnLoad answers with its warning.
        if (object->IsDerivedFrom(Trelm::Component::GetTypeStatic()))
            return static_cast<Trelm::Component*>(object)->GetGameObjectPtr();
        return nullptr;
    }
}

// Dereferences without a test, so it may be called only between runtime initialisation and
// cleanup.
RuntimeSceneManager& GetSceneManager()
{
    return *s_SceneManager;
}

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager)
    , m_LoadingScenes(kMemSceneManager)
    , m_ActiveScene(nullptr)
    , m_IntegratingScenes(kMemSceneManager)
    , m_DontDestroyOnLoadScene(TrelmScene::Create(kMemSceneManager, "DontDestroyOnLoad", "", GUID(), -1))
    , m_BuildScenes(kMemSceneManager)
{
    // This scene counts as loaded from the start but is never put in m_Scenes, so listing,
    // counting and unloading pass it by; GetSceneByHandle checks it separately.
    m_DontDestroyOnLoadScene->SetLoadingState(TrelmScene::kLoaded);
    GlobalCallbacks::Get().UnusedAssetRoots().Register(&AddLevelManagerRoots);
    GlobalCallbacks::Get().SceneUnloaded().Register(&OnSceneUnloaded);
    GlobalCallbacks::Get().ActiveSceneChanged().Register(&OnActiveSceneChanged);
    SceneRootHooks hooks;
    hooks.targetSceneForLoadedRoot = &TargetSceneForNewRoot;
    hooks.sceneChanged = &OnRootSceneChanged;
    // Looks the manager up at each call instead of capturing this one.
    hooks.sceneByHandle = [](int32_t handle) { return GetSceneManager().GetSceneByHandle(handle); };
    SetSceneRootHooks(hooks);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    // Hooks and callbacks go first, so that releasing the scenes below can't call back into a
    // half-destroyed manager.
    SetSceneRootHooks(SceneRootHooks());
    GlobalCallbacks::Get().ActiveSceneChanged().Unregister(&OnActiveSceneChanged);
    GlobalCallbacks::Get().SceneUnloaded().Unregister(&OnSceneUnloaded);
    GlobalCallbacks::Get().UnusedAssetRoots().Unregister(&AddLevelManagerRoots);
    // Listeners are told while the scene records still exist; the references are dropped after
    // this.
    GlobalCallbacks::Get().AllScenesCleared().Invoke();
    // A scene that is still loading is in both lists with a reference for each, so releasing it in
    // both loops is balanced.
    for (TrelmScene* scene : m_LoadingScenes)
        TrelmScene::Release(scene);
    for (TrelmScene* scene : m_Scenes)
        TrelmScene::Release(scene);
    m_ActiveScene = nullptr;
    TrelmScene::Release(m_DontDestroyOnLoadScene);
}

// --- Hooks and callbacks -----------------------------------------------------------------------

TrelmScene* RuntimeSceneManager::TargetSceneForNewRoot()
{
    if (s_SceneManager == nullptr)
        return nullptr;
    // The integrating scene comes before the active one, so roots that appear during an additive
    // load land in the scene being loaded.
    if (TrelmScene* integrating = s_SceneManager->GetIntegratingScene())
        return integrating;
    return s_SceneManager->m_ActiveScene;
}

// The hook passes the old scene first, whereas NotifyGameObjectSceneChange takes the new one
// first, hence the swapped arguments.
void RuntimeSceneManager::OnRootSceneChanged(GameObject& gameObject, TrelmScene* from, TrelmScene* to)
{
    NotifyGameObjectSceneChange(gameObject, to, from);
}

void RuntimeSceneManager::OnSceneUnloaded(int32_t handle)
{
    SceneScriptEvents::SceneUnloaded(handle);
}

void RuntimeSceneManager::OnActiveSceneChanged(TrelmScene* previous, TrelmScene* active)
{
    // Handle 0 stands for no scene, as when the first scene becomes active and there is no
    // previous one.
    SceneScriptEvents::ActiveSceneChanged(previous != nullptr ? previous->GetHandle() : 0, active != nullptr ? active->GetHandle() : 0);
}

// Level managers are referenced here by instance ID, so they are reported as roots to keep the
// unused-asset cleanup from treating them as unreferenced. Slots with ID 0 are empty and skipped.
void RuntimeSceneManager::AddLevelManagerRoots(dynamic_array<int32_t>& roots)
{
    if (s_SceneManager == nullptr)
        return;
    for (const TrelmScene* scene : s_SceneManager->m_Scenes)
    {
        for (int i = 0; i < TrelmScene::kLevelManagerCount; ++i)
        {
            if (scene->GetLevelManagerID(i) != 0)
                roots.push_back(scene->GetLevelManagerID(i));
        }
    }
}

// --- Scenes --------------------------------------------------------------------------------------

TrelmScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (TrelmScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return m_DontDestroyOnLoadScene->GetHandle() == handle ? m_DontDestroyOnLoadScene : nullptr;
}

// Falls back to the integrating scene, which covers the time in a single load after the old scenes
// are gone and before FinishSceneIntegration picks a new active one.
TrelmScene* RuntimeSceneManager::GetActiveScene() const
{
    return m_ActiveScene != nullptr ? m_ActiveScene : GetIntegratingScene();
}

// Appends without clearing the array first. Scenes in the middle of loading or unloading are
// included, since kNotLoaded is the one state left out.
void RuntimeSceneManager::GetLoadedScenes(dynamic_array<TrelmScene*>& scenes) const
{
    for (TrelmScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() != TrelmScene::kNotLoaded)
            scenes.push_back(scene);
    }
}

// Returns false for null, for a scene that isn't loaded and for the one already active, so a
// repeated call raises no event.
bool RuntimeSceneManager::SetActiveScene(TrelmScene* scene)
{
    if (scene == nullptr || !scene->IsLoaded() || scene == m_ActiveScene)
        return false;
    TrelmScene* previous = m_ActiveScene;
    // Set before the event, so that a listener asking for the active scene gets the new one, with
    // its level managers already applied.
    m_ActiveScene = scene;
    scene->ApplyLevelManagers();
    GlobalCallbacks::Get().ActiveSceneChanged().Invoke(previous, scene);
    return true;
}

// Bit 1 of the mode asks for a 2D physics scene and bit 2 for a 3D one: 3 makes both, and 0 leaves
// the handles as they are.
void RuntimeSceneManager::CreatePhysicsScenes(TrelmScene& scene, int32_t localPhysicsMode)
{
    // Without a physics module there is no physics scene to make.
    if ((localPhysicsMode & 1) != 0)
    {
        if (IPhysics2D* physics2D = GetIPhysics2D())
            scene.SetPhysics2DSceneHandle(physics2D->CreatePhysicsScene());
    }
    if ((localPhysicsMode & 2) != 0)
    {
        if (IPhysics* physics = GetIPhysics())
            scene.SetPhysicsSceneHandle(physics->CreatePhysicsScene());
    }
}

// The reference from Create belongs to m_Scenes; the returned pointer is borrowed. The scene is
// marked loaded at once, which SetActiveScene requires in CreateAndActivateEmptyScene.
TrelmScene* RuntimeSceneManager::CreateScene(int32_t localPhysicsMode)
{
    TrelmScene* scene = TrelmScene::Create(kMemSceneManager, "", "", GUID(), -1);
    m_Scenes.push_back(scene);
    CreatePhysicsScenes(*scene, localPhysicsMode);
    scene->SetLoadingState(TrelmScene::kLoaded);
    // No file was read, so the level managers are extracted from an empty queue.
    AwakeFromLoadQueue none(kMemTempAlloc);
    scene->ExtractLevelManagers(none);
    return scene;
}

TrelmScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    TrelmScene* scene = CreateScene(0);
    SetActiveScene(scene);
    return scene;
}

// --- Build scenes and load requests --------------------------------------------------------------

void RuntimeSceneManager::SetBuildScenes(const dynamic_array<core::string>& scenePaths)
{
    m_BuildScenes.clear();
    for (const core::string& path : scenePaths)
        m_BuildScenes.push_back(core::string::CopyWithLabel(path, kMemSceneManager));
}

// Compares without regard to case against the full path, the path without extension and the bare
// file name. For "Assets/Levels/Cave.scene", both "assets/levels/cave" and "CAVE" match. When two
// scenes share a file name, the one with the lower index wins. Null or empty names give -1.
int32_t RuntimeSceneManager::GetBuildSceneIndex(const char* name) const
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    for (size_t i = 0; i < m_BuildScenes.size(); ++i)
    {
        const core::string& path = m_BuildScenes[i];
        if (StrICmp(path.c_str(), name) == 0 || StrICmp(DeletePathNameExtension(path).c_str(), name) == 0
            || StrICmp(DeletePathNameExtension(GetLastPathNameComponent(path)).c_str(), name) == 0)
            return int32_t(i);
    }
    return -1;
}

bool RuntimeSceneManager::ResolveSceneFromBuildSettings(const char* name, int32_t buildIndex, ResolvedBuildScene& resolved) const
{
    // Reset first, so a failed lookup leaves no values from an earlier call.
    resolved = ResolvedBuildScene();
    int32_t index = buildIndex;
    // The name is consulted only for -1; an explicit index takes precedence over it. Index 3
    // yields "level3" and "sharedassets3.assets".
    if (index == -1)
        index = GetBuildSceneIndex(name);
    // The negative test comes before the cast, which would turn -1 into a huge unsigned value.
    if (index < 0 || size_t(index) >= m_BuildScenes.size())
        return false;
    resolved.scenePath = m_BuildScenes[index];
    resolved.sceneDataFile = Format("level%d", index);
    resolved.sharedAssetsPath = Format("sharedassets%d.assets", index);
    resolved.buildIndex = index;
    return true;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const char* name, int32_t buildIndex, const LoadSceneParameters& parameters, bool mustCompleteNextFrame)
{
    ResolvedBuildScene resolved;
    if (!ResolveSceneFromBuildSettings(name, buildIndex, resolved))
    {
        if (buildIndex >= 0)
            TRELM_ERROR(
                "Scene with build index: %d couldn't be loaded because it has not been added to the build settings.\nTo add a scene to the build settings use the menu File->Build Settings...",
                buildIndex);
        else if (name != nullptr && name[0] != '\0')
            TRELM_ERROR(
                "Scene '%s' couldn't be loaded because it has not been added to the build settings or the RoruzEzizud has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings...",
                name);
        else
            TRELM_ERROR("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex);
        return nullptr;
    }
    // Every mode other than additive becomes single, so the first-scene mode is reached through
    // LoadFirstScene instead.
    const int32_t mode = parameters.loadMode == kLoadSceneAdditive ? kLoadSceneAdditive : kLoadSceneSingle;
    return LoadSceneInternal(resolved.scenePath.c_str(), resolved.sceneDataFile.c_str(), resolved.sharedAssetsPath.c_str(), GUID(),
        resolved.buildIndex, mode, parameters.localPhysicsMode, mustCompleteNextFrame);
}

// True means that the scene was found and the queue has been waited for; it doesn't report how the
// load itself ended. The wait covers operations queued earlier as well.
bool RuntimeSceneManager::LoadSceneSync(const char* name, int32_t buildIndex, const LoadSceneParameters& parameters)
{
    LoadSceneOperation* operation = LoadSceneAsync(name, buildIndex, parameters, true);
    if (operation == nullptr)
        return false;
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    SharedObject::Release(operation);
    return true;
}

// An empty build list still loads "level0", just with an empty scene path. When synchronous, the
// operation is released here and null is returned; otherwise the caller receives the operation and
// its reference.
LoadSceneOperation* RuntimeSceneManager::LoadFirstScene(bool sync)
{
    const char* path = m_BuildScenes.empty() ? "" : m_BuildScenes[0].c_str();
    LoadSceneOperation* operation = LoadSceneInternal(path, "level0", "sharedassets0.assets", GUID(), 0, kLoadSceneFirstScene, 0, sync);
    if (!sync)
        return operation;
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    SharedObject::Release(operation);
    return nullptr;
}

// The reference from Create stays with m_Scenes and the extra AddRef belongs to m_LoadingScenes,
// to be dropped by FinishSceneIntegration or UnloadLoadingScenes. The scene is marked kLoading
// before it is queued, because UnloadScenesForSingleLoad spares scenes in that state. The pointer
// stored in outScene is borrowed.
LoadSceneOperation* RuntimeSceneManager::LoadSceneInternal(const char* scenePath, const char* sceneDataFile, const char* sharedAssetsPath,
    const GUID& guid, int32_t buildIndex, int32_t loadMode, int32_t localPhysicsMode, bool mustCompleteNextFrame, TrelmScene** outScene)
{
    TrelmScene* scene = TrelmScene::Create(kMemBaseObject, scenePath, sharedAssetsPath, guid, buildIndex);
    m_Scenes.push_back(scene);
    CreatePhysicsScenes(*scene, localPhysicsMode);

    LoadSceneOperation* operation = TRELM_NEW(LoadSceneOperation, kMemSceneLoad)(*scene, sceneDataFile, loadMode, mustCompleteNextFrame);
    scene->SetLoadingState(TrelmScene::kLoading);
    scene->AddRef();
    m_LoadingScenes.push_back(scene);
    GetPreloadManager().AddToQueue(operation);
    // A single load replaces the old scenes, so their assets may become unused; an additive load
    // leaves them in place and asks for no cleanup. The cleanup is created after the load has been
    // queued.
    if (loadMode == kLoadSceneSingle)
    {
        UnloadUnusedAssetsOperation* cleanup = UnloadUnusedAssetsOperation::Create(true, false);
        SharedObject::Release(cleanup);
    }
    if (outScene != nullptr)
        *outScene = scene;
    return operation;
}

// --- Integration ---------------------------------------------------------------------------------

void RuntimeSceneManager::PushIntegratingScene(TrelmScene* scene)
{
    // Used as a stack that holds no references; FinishSceneIntegration completes the scene pushed
    // last.
    m_IntegratingScenes.push_back(scene);
}

// The top of the stack receives the loaded state, the activation and the event, while the scene
// argument serves to find the entry in the loading list. Without an integrating scene nothing
// happens.
void RuntimeSceneManager::FinishSceneIntegration(TrelmScene* scene, int32_t loadMode)
{
    if (m_IntegratingScenes.empty())
        return;
    TrelmScene* top = m_IntegratingScenes.back();
    // Has to come before SetActiveScene, which refuses a scene that isn't loaded.
    top->SetLoadingState(TrelmScene::kLoaded);
    if (Contains(m_LoadingScenes, scene))
    {
        EraseScene(m_LoadingScenes, scene);
        TrelmScene* released = scene;
        TrelmScene::Release(released);
    }
    // Popped before the callbacks run, so that roots they create are no longer directed to this
    // scene as the integrating one.
    m_IntegratingScenes.pop_back();
    // True after a single load, which cleared the active scene; after an additive load the current
    // one normally stays.
    if (m_ActiveScene == nullptr)
        SetActiveScene(top);
    SceneScriptEvents::SceneLoaded(top->GetHandle(), loadMode);
}

// Works in passes: mark and hold, announce, tear down, remove. Listeners therefore hear about the
// unloads before any of these scenes has lost its level managers or roots.
void RuntimeSceneManager::UnloadScenesForSingleLoad()
{
    // The callbacks and the level managers' destruction may create, load or unload scenes, so
    // the pass works on the scenes listed at its start, each held; scenes added meanwhile stay.
    dynamic_array<TrelmScene*> held(kMemTempAlloc);
    dynamic_array<TrelmScene*> unloading(kMemTempAlloc);
    for (TrelmScene* scene : m_Scenes)
    {
        const TrelmScene::LoadingState state = scene->GetLoadingState();
        // Leaves alone the scenes still being loaded, among them the one that is about to replace
        // the others.
        if (state == TrelmScene::kLoading)
            continue;
        scene->AddRef();
        // Scenes in kNotLoaded are held too: they get no event or teardown but are removed from
        // the list with the rest.
        held.push_back(scene);
        if (state == TrelmScene::kLoaded || state == TrelmScene::kUnloading)
        {
            scene->SetLoadingState(TrelmScene::kUnloading);
            unloading.push_back(scene);
        }
    }
    for (TrelmScene* scene : unloading)
        GlobalCallbacks::Get().SceneUnloaded().Invoke(scene->GetHandle());

    for (TrelmScene* scene : held)
    {
        // The state is read again because a callback may have changed it since the marking pass.
        if (scene->GetLoadingState() != TrelmScene::kUnloading)
            continue;
        DestroyLevelManagers(*scene);
        // Roots are detached here, not destroyed as in UnloadSceneInternal. Each detach shortens
        // the list, which ends the loop.
        while (Transform* root = scene->GetFirstRoot())
            TrelmScene::DetachRoot(*root);
    }
    for (TrelmScene* scene : held)
    {
        if (scene->GetLoadingState() != TrelmScene::kLoading)
            RemoveScene(*scene);
    }
    // With no active scene, FinishSceneIntegration will activate the newly loaded one.
    m_ActiveScene = nullptr;
    for (TrelmScene* scene : held)
        TrelmScene::Release(scene);
}

// --- Unloading -----------------------------------------------------------------------------------

bool RuntimeSceneManager::CanUnloadScene(TrelmScene& scene) const
{
    // Also turns down the DontDestroyOnLoad scene, which is not in this list.
    if (!Contains(m_Scenes, &scene))
        return false;
    switch (scene.GetLoadingState())
    {
    case TrelmScene::kNotLoaded:
        return true;
    case TrelmScene::kLoading:
    case TrelmScene::kUnloading:
        return false;
    case TrelmScene::kLoaded:
        break;
    }
    // The count includes the scene itself, so another loaded one must exist. With one loaded and
    // one still loading it is 1, and the unload is refused with a warning.
    const size_t loaded = size_t(std::count_if(m_Scenes.begin(), m_Scenes.end(), [](const TrelmScene* s) { return s->IsLoaded(); }));
    if (loaded > 1)
        return true;
    TRELM_WARNING(
        "Unloading the last loaded scene %s(build index: %d), is not supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
        scene.GetName().c_str(), scene.GetBuildIndex());
    return false;
}

bool RuntimeSceneManager::UnloadScene(TrelmScene* scene, bool destroyOwnedAssets)
{
    if (scene == nullptr || !CanUnloadScene(*scene))
        return false;
    // Callbacks below may drop the lists' references.
    scene->AddRef();
    // Set before any callback can run, so a nested unload of the same scene is refused and
    // SetActiveScene can't choose it again.
    scene->SetLoadingState(TrelmScene::kUnloading);
    UnloadSceneInternal(*scene, destroyOwnedAssets);
    RemoveScene(*scene);
    TrelmScene::Release(scene);
    return true;
}

void RuntimeSceneManager::UnloadSceneInternal(TrelmScene& scene, bool destroyOwnedAssets)
{
    if (m_ActiveScene == &scene)
    {
        // Cleared first, so the change event reports no previous scene instead of the one going
        // away. If no other scene is loaded, it stays null.
        m_ActiveScene = nullptr;
        for (TrelmScene* other : m_Scenes)
        {
            if (other != &scene && other->IsLoaded())
            {
                SetActiveScene(other);
                // Leaving the loop here also matters because SetActiveScene runs callbacks that
                // may alter the list being walked.
                break;
            }
        }
    }
    // Starts again from the first root each time, since destroying one object may remove or add
    // others.
    while (Transform* root = scene.GetFirstRoot())
    {
        GameObject* gameObject = root->GetGameObjectPtr();
        // Taken before the destruction, after which root may no longer be valid. The pointer is
        // used again only if this ID still resolves to it.
        const int32_t rootID = root->GetInstanceID();
        if (gameObject != nullptr)
            GameObjectUtility::DestroyObjectFully(gameObject);
        // A refused destruction must not keep the loop going.
        if (Object::IDToPointer(rootID) == root && scene.GetFirstRoot() == root)
            TrelmScene::DetachRoot(*root);
    }
    if (destroyOwnedAssets)
    {
        // Iterates over a copy, so changes to the scene's own list during the destruction don't
        // disturb the loop.
        const dynamic_array<int32_t> owned(scene.GetOwnedAssets());
        for (int32_t instanceID : owned)
            Object::DestroyObject(Object::IDToPointer(instanceID));
        scene.GetOwnedAssets().clear();
    }
    // Raised after the roots are gone but while the level managers and the record still exist.
    GlobalCallbacks::Get().SceneUnloaded().Invoke(scene.GetHandle());
    DestroyLevelManagers(scene);
    scene.SetLoadingState(TrelmScene::kNotLoaded);
}

void RuntimeSceneManager::DestroyLevelManagers(TrelmScene& scene)
{
    for (int i = 0; i < TrelmScene::kLevelManagerCount; ++i)
    {
        const int32_t instanceID = scene.GetLevelManagerID(i);
        // The slot is emptied before the object is destroyed, so code running during the
        // destruction doesn't find a dying manager through it.
        scene.SetLevelManagerID(i, 0);
        if (Object* manager = Object::IDToPointer(instanceID))
            GameObjectUtility::DestroyObjectFully(manager);
    }
}

void RuntimeSceneManager::RemoveScene(TrelmScene& scene)
{
    // Without this test a scene already removed by a callback would have the list's reference
    // dropped twice.
    if (!Contains(m_Scenes, &scene))
        return;
    EraseScene(m_Scenes, &scene);
    TrelmScene* released = &scene;
    TrelmScene::Release(released);
}

// Moves the roots one by one, announces the merge and then unloads the emptied source. Null scenes
// or the same scene twice are ignored.
void RuntimeSceneManager::MergeScenes(TrelmScene* source, TrelmScene* destination)
{
    if (source == nullptr || destination == nullptr || source->GetHandle() == destination->GetHandle())
        return;
    // Both are held, because the callbacks below may remove either one from the scenes list.
    source->AddRef();
    destination->AddRef();
    while (Transform* root = source->GetFirstRoot())
    {
        TrelmScene::DetachRoot(*root);
        TrelmScene::AttachRoot(*destination, *root);
        if (GameObject* gameObject = root->GetGameObjectPtr())
            NotifyGameObjectSceneChange(*gameObject, destination, source);
    }
    GlobalCallbacks::Get().ScenesMerged().Invoke(source, destination);
    // Owned assets are left in place, since objects now in the destination may still use them.
    UnloadScene(source, false);
    TrelmScene::Release(destination);
    TrelmScene::Release(source);
}

void RuntimeSceneManager::UnloadLoadingScenes()
{
    dynamic_array<TrelmScene*> loading(kMemTempAlloc);
    // Swapped out first, so the loop walks a private list and callbacks find the member empty.
    loading.swap(m_LoadingScenes);
    for (TrelmScene* scene : loading)
    {
        // The list's reference goes; the scenes list keeps the record alive for the unload.
        TrelmScene* held = scene;
        held->AddRef();
        TrelmScene::Release(scene);
        // Called directly because UnloadScene would refuse a scene in the kLoading state.
        UnloadSceneInternal(*held, false);
        RemoveScene(*held);
        TrelmScene::Release(held);
    }
}

// --- Roots across scenes -------------------------------------------------------------------------

bool DontDestroyOnLoad(Object* object)
{
    GameObject* gameObject = GameObjectOf(object);
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // A child can't be moved on its own, because scenes list only root transforms.
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        TRELM_WARNING_OBJECT(object != nullptr ? object->GetInstanceID() : 0,
            "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return false;
    }
    TrelmScene& keep = GetSceneManager().GetDontDestroyOnLoadScene();
    TrelmScene* old = transform->GetRootSceneHandle();
    // Already kept, so it counts as success and no scene change is announced.
    if (old == &keep)
        return true;
    TrelmScene::DetachRoot(*transform);
    TrelmScene::AttachRoot(keep, *transform);
    // Announced after the move, so listeners see the object in its new scene.
    NotifyGameObjectSceneChange(*gameObject, &keep, old);
    return true;
}

void CollectDontDestroyOnLoadObjects(std::set<int32_t>& instanceIDs)
{
    instanceIDs.clear();
    dynamic_array<int32_t> roots(kMemTempAlloc);
    const List<Transform>& list = GetSceneManager().GetDontDestroyOnLoadScene().GetRoots();
    for (const ListNode<Transform>* node = list.first(); node != list.end(); node = node->GetNext())
    {
        if (GameObject* gameObject = node->GetOwner()->GetGameObjectPtr())
            roots.push_back(gameObject->GetInstanceID());
    }
    // The walk may load objects: the list is not walked meanwhile.
    for (int32_t root : roots)
        CollectReferencedIDs(PPtr<Object>(root), instanceIDs);
}

// Raises the event first, then cycles activation if the object must change physics scene. An
// inactive object needs no cycling.
void NotifyGameObjectSceneChange(GameObject& gameObject, TrelmScene* newScene, TrelmScene* oldScene)
{
    if (newScene == oldScene)
        return;
    const int32_t instanceID = gameObject.GetInstanceID();
    GlobalCallbacks::Get().GameObjectSceneChanged().Invoke(gameObject, oldScene);
    // A callback may have destroyed it.
    if (!Object::IsRegistered(instanceID, &gameObject) || !gameObject.IsActive())
        return;
    // A null new scene counts as different and a null old one as the same. Otherwise a differing
    // 3D or 2D handle is enough: equal 3D handles with 2D handles 0 and 5 trigger the cycle.
    const bool physicsScenesDiffer = newScene == nullptr
        || (oldScene != nullptr
            && (newScene->GetPhysicsSceneHandle() != oldScene->GetPhysicsSceneHandle() || newScene->GetPhysics2DSceneHandle() != oldScene->GetPhysics2DSceneHandle()));
    if (!physicsScenesDiffer)
        return;
    // Reactivation moves the physics bodies into the new scene's physics scenes.
    gameObject.Deactivate(GameObject::kNormalDeactivate);
    // Deactivation can run code that destroys the object, so its registration is checked once
    // more.
    if (Object::IsRegistered(instanceID, &gameObject))
        gameObject.Activate();
}
