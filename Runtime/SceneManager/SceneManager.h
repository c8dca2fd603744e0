#pragma once
// RuntimeSceneManager: the scenes of the running game, the active scene and the
// "DontDestroyOnLoad" scene. It turns a load request (by build index or name, from scripts or
// the first-scene start-up) into a TrelmScene plus a LoadSceneOperation on the preload manager,
// finishes the scene when the operation integrates, unloads scenes, moves roots between scenes,
// and tells scripts when scenes load, unload or become active.
//
//   Scenes ........... GetSceneByHandle, GetActiveScene, SetActiveScene, GetLoadedScenes, CreateScene
//   Loading .......... LoadSceneAsync, LoadSceneSync, LoadFirstScene, LoadSceneInternal
//   Unloading ........ UnloadScene, MergeScenes, UnloadLoadingScenes (quit)
//   Build scenes ..... SetBuildScenes, GetBuildSceneIndex, ResolveSceneFromBuildSettings
//   Integration ...... PushIntegratingScene, FinishSceneIntegration, UnloadScenesForSingleLoad
//
// Main thread only; the loading thread never touches it.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

class GameObject;
class LoadSceneOperation;
class Object;
class TrelmScene;
struct GUID;

enum LoadSceneMode
{
    kLoadSceneSingle = 0,
    kLoadSceneAdditive = 1,
    kLoadSceneFirstScene = 2
};

// Script load parameters: loadMode 1 additive, anything else single; localPhysicsMode bit 0 a 2-D
// physics scene of its own, bit 1 a 3-D one.
struct LoadSceneParameters
{
    int32_t loadMode = kLoadSceneSingle;
    int32_t localPhysicsMode = 0;
};

// Where a build scene's data lies.
struct ResolvedBuildScene
{
    core::string scenePath;
    core::string sceneDataFile;      // "level%d"
    core::string sharedAssetsPath;   // "sharedassets%d.assets"
    int32_t buildIndex = -1;
};

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // The first listed scene with the handle, else the DontDestroyOnLoad scene's, else null.
    virtual TrelmScene* GetSceneByHandle(int32_t handle) const;
    // Moves the source's roots to the destination, then unloads the source.
    virtual void MergeScenes(TrelmScene* source, TrelmScene* destination);

    // --- Scenes ----------------------------------------------------------------------------------
    // The active scene; else the scene being integrated; else null.
    TrelmScene* GetActiveScene() const;
    // Only a loaded scene that is not active already; applies its level managers.
    bool SetActiveScene(TrelmScene* scene);
    // Appends every listed scene that is not in state kNotLoaded.
    void GetLoadedScenes(dynamic_array<TrelmScene*>& scenes) const;
    size_t GetSceneCount() const { return m_Scenes.size(); }
    TrelmScene* GetSceneAt(size_t index) const { return m_Scenes[index]; }
    TrelmScene& GetDontDestroyOnLoadScene() const { return *m_DontDestroyOnLoadScene; }
    // A new empty loaded scene with fresh level managers.
    TrelmScene* CreateScene(int32_t localPhysicsMode);
    TrelmScene* CreateAndActivateEmptyScene();

    // --- Loading ---------------------------------------------------------------------------------
    // The build scenes (the build settings' scene list); scene i's data is "level<i>".
    void SetBuildScenes(const dynamic_array<core::string>& scenePaths);
    // The index of a full path or a scene name (last component without extension), case
    // insensitive; -1 when absent.
    int32_t GetBuildSceneIndex(const char* name) const;
    // buildIndex -1: by name. False when the scene is not in the build scenes.
    bool ResolveSceneFromBuildSettings(const char* name, int32_t buildIndex, ResolvedBuildScene& resolved) const;
    // Script request: null (with one error) when the scene is not in the build scenes. The
    // operation comes with a reference for the caller.
    LoadSceneOperation* LoadSceneAsync(const char* name, int32_t buildIndex, const LoadSceneParameters& parameters, bool mustCompleteNextFrame);
    // The same, waiting until every queued operation is done; false when not found.
    bool LoadSceneSync(const char* name, int32_t buildIndex, const LoadSceneParameters& parameters);
    // "level0" with "sharedassets0.assets" in first-scene mode; sync waits for it. The operation
    // (null when sync) comes with a reference for the caller.
    LoadSceneOperation* LoadFirstScene(bool sync);
    // A new scene record, listed and loading, and its queued operation (with a reference for the
    // caller). A single load also queues the unused-asset collection behind it.
    LoadSceneOperation* LoadSceneInternal(const char* scenePath, const char* sceneDataFile, const char* sharedAssetsPath, const GUID& guid,
        int32_t buildIndex, int32_t loadMode, int32_t localPhysicsMode, bool mustCompleteNextFrame, TrelmScene** outScene = nullptr);

    // --- Unloading -------------------------------------------------------------------------------
    // False when the scene is unknown, still loading or unloading, or the last loaded one
    // (logged); otherwise unloads it (roots and level managers destroyed) and drops it.
    bool UnloadScene(TrelmScene* scene, bool destroyOwnedAssets);
    // Quit path, after the preload manager stopped: unloads and drops the scenes still loading.
    void UnloadLoadingScenes();

    // --- Integration (the scene load operation) ---------------------------------------------------
    void PushIntegratingScene(TrelmScene* scene);
    // The scene at the top becomes loaded (and active when none is), leaves the loading list and
    // the stack; scripts hear of it.
    void FinishSceneIntegration(TrelmScene* scene, int32_t loadMode);
    TrelmScene* GetIntegratingScene() const { return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back(); }
    // A single load's unload of every other loaded scene (their objects are destroyed by the
    // caller's world teardown): level managers destroyed, roots detached, records dropped.
    void UnloadScenesForSingleLoad();

private:
    bool CanUnloadScene(TrelmScene& scene) const;
    void UnloadSceneInternal(TrelmScene& scene, bool destroyOwnedAssets);
    void DestroyLevelManagers(TrelmScene& scene);
    void RemoveScene(TrelmScene& scene);
    void CreatePhysicsScenes(TrelmScene& scene, int32_t localPhysicsMode);
    static TrelmScene* TargetSceneForNewRoot();
    static void OnRootSceneChanged(GameObject& gameObject, TrelmScene* from, TrelmScene* to);
    static void OnSceneUnloaded(int32_t handle);
    static void OnActiveSceneChanged(TrelmScene* previous, TrelmScene* active);
    static void AddLevelManagerRoots(dynamic_array<int32_t>& roots);

    dynamic_array<TrelmScene*> m_Scenes;
    dynamic_array<TrelmScene*> m_LoadingScenes;
    TrelmScene* m_ActiveScene;
    dynamic_array<TrelmScene*> m_IntegratingScenes;
    TrelmScene* m_DontDestroyOnLoadScene;
    dynamic_array<core::string> m_BuildScenes;
};

// The manager, made by the runtime initialise-and-cleanup list.
RuntimeSceneManager& GetSceneManager();

// Moves a root game object (or a component's) into the DontDestroyOnLoad scene. False (with a
// warning) for anything else.
bool DontDestroyOnLoad(Object* object);
// Every object reachable from the DontDestroyOnLoad scene's root game objects.
void CollectDontDestroyOnLoadObjects(std::set<int32_t>& instanceIDs);
// Raises the scene change and moves the game object's physics bodies when the scenes' physics
// scenes differ.
void NotifyGameObjectSceneChange(GameObject& gameObject, TrelmScene* newScene, TrelmScene* oldScene);
