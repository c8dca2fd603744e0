/*
 * Reads a scene and its shared assets on the loading thread and brings the scene to life on the
 * main thread. Perform loads the preload list, the shared assets and the scene file, and moves the
 * objects that wake with the scene into m_AwakeQueue; time-sliced assets go through the base
 * class's queue. IntegrateTimeSliced works that queue off in steps, then IntegrateMainThread hands
 * the results to the scene and wakes it by load mode. The owned asset IDs, the awake queue and the
 * read-failed flag are filled by Perform and used by IntegrateMainThread, which therefore must not
 * run before Perform has ended.
 */
#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PreloadData.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/SceneLoadTimings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <set>

#define TRELM_LOG_SOURCE "Runtime/PreloadManager/LoadSceneOperation"

namespace
{
    constexpr uint32_t kKeepInSingleLoadHideFlag = Object::kHideFlagsExemptFromSceneCleanup;

    // Splits the scene file's contents: objects of these types are the scene itself, and Perform
    // records the others as assets the scene owns.
    bool IsSceneObjectType(const TypeRecord* type)
    {
        return type->IsDerivedFrom(GameObject::GetTypeStatic()) || type->IsDerivedFrom(Trelm::Component::GetTypeStatic())
            || type->IsDerivedFrom(LevelGameManager::GetTypeStatic());
    }

    void CopyPreloadAssets(const Object* object, dynamic_array<int32_t>& instanceIDs)
    {
        // Null or another type adds nothing, so a shared-assets file without a preload list simply
        // gives an empty one.
        if (object == nullptr || !object->IsDerivedFrom(PreloadData::GetTypeStatic()))
            return;
        for (const PPtr<Object>& asset : static_cast<const PreloadData*>(object)->GetAssets())
            instanceIDs.push_back(asset.GetInstanceID());
    }

    // The engine's reset after a scene replaced the others.
    void AwakePhysicsManager()
    {
        if (Object* physics = GetManagerBySlot(ManagerContext::kPhysicsManager))
            physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void SendLevelWasLoaded(int32_t buildIndex)
    {
        // The IDs are collected before the first message goes out, and the inner block drops the
        // raw pointers, so none is used after a receiver has destroyed its object. A game object
        // created by a receiver is not in the list and gets no message.
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        {
            dynamic_array<Object*> gameObjects(kMemTempAlloc);
            Object::FindObjectsOfType(GameObject::GetTypeStatic(), gameObjects);
            for (const Object* gameObject : gameObjects)
                instanceIDs.push_back(gameObject->GetInstanceID());
        }
        // Receivers may destroy or deactivate others.
        for (int32_t instanceID : instanceIDs)
        {
            GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(instanceID));
            if (gameObject == nullptr || !gameObject->IsActive())
                continue;
            // Made anew for each receiver, since it is passed by pointer: a change by one does not
            // reach the next.
            MessageData argument = MessageData::OfInt(buildIndex);
            gameObject->SendMessageAny(EngineMessages::kOnLevelWasLoadedMessage, &argument);
        }
    }
}

LoadSceneOperation::LoadSceneOperation(TrelmScene& scene, const char* sceneDataFile, int32_t loadMode, bool mustCompleteNextFrame)
    : LoadOperation(kMemSceneLoad)
    , m_Scene(&scene)
    , m_ScenePath(sceneDataFile, kMemSceneLoad)
    , m_AwakeQueue(kMemSceneLoad)
    , m_LoadMode(loadMode)
    , m_AllowSceneActivation(true)
    , m_FirstPass(false)
    , m_MustCompleteNextFrame(mustCompleteNextFrame)
    , m_OwnedAssets(kMemSceneLoad)
    , m_ReadFailed(false)
{
    scene.AddRef();
}

LoadSceneOperation::~LoadSceneOperation()
{
    TrelmScene::Release(m_Scene);
}

// --- Loading thread ------------------------------------------------------------------------------

void LoadSceneOperation::ReadPreloadList()
{
    PathNamePersistentManager& manager = *GetPathNamePersistentManager();
    const core::string& sharedAssets = m_Scene->GetSharedAssetsPath();
    if (sharedAssets.empty())
        return;
    // The preload list is expected under local identifier 1 of the shared-assets file;
    // CopyPreloadAssets checks that the object found there is of the right type.
    const int32_t instanceID = manager.GetInstanceIDFromPathAndLocalID(sharedAssets.c_str(), 1);
    // Only the lookup under the registry lock: reading with it held would take the persistent
    // manager's locks after the registry's, the reverse of the main thread's order.
    bool live = false;
    Object::LockObjectRegistry();
    if (const Object* object = Object::IDToPointer(instanceID))
    {
        live = true;
        // Copied before the lock is given up, as the object is not protected from destruction by
        // another thread afterwards.
        CopyPreloadAssets(object, m_PreloadInstanceIDs);
    }
    Object::UnlockObjectRegistry();
    // Read, not integrated: its awake call belongs to the main thread.
    if (!live)
        CopyPreloadAssets(manager.ReadObject(instanceID, PathNamePersistentManager::kLockFlagNone), m_PreloadInstanceIDs);
}

void LoadSceneOperation::Perform()
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (manager == nullptr)
    {
        // Stops at 0.9 like a full load; IntegrateMainThread sets the rest.
        SetProgress(0.9f);
        return;
    }
    if (IEnlighten* gi = GetIEnlighten())
        gi->SceneLoadStarted();
    ReadPreloadList();

    // The scene file's objects, global managers left out; which become owned assets and which
    // wake with the scene.
    dynamic_array<int64_t> locals(kMemTempAlloc);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    if (!manager->ListCreatableObjects(m_ScenePath.c_str(), locals, types))
    {
        TRELM_ERROR("The scene file '%s' could not be opened; the scene loads empty.",
            m_ScenePath.c_str());
        // Only noted here, as the scene is told on the main thread. The lists stay usable and the
        // shared assets are still loaded.
        m_ReadFailed = true;
    }
    dynamic_array<int64_t> loadList(kMemTempAlloc);
    // Both index lists hold positions in loadList, not in locals, because skipped global managers
    // shift them. With locals 10, 11 and 12, where 11 is a global manager, loadList is 10, 12 and
    // object 12 has index 1, which is also where its instance ID is found after the load.
    dynamic_array<size_t> ownedIndices(kMemTempAlloc);
    dynamic_array<size_t> awakeIndices(kMemTempAlloc);
    for (size_t i = 0; i < locals.size(); ++i)
    {
        if (types[i]->IsDerivedFrom(GlobalGameManager::GetTypeStatic()))
            continue;
        const size_t index = loadList.size();
        loadList.push_back(locals[i]);
        // This test and the next are independent: an asset of a type that is not time-sliced is
        // both owned by the scene and woken with it.
        if (!IsSceneObjectType(types[i]))
            ownedIndices.push_back(index);
        if (!TimeSliceAwakeFromLoadQueue::IsTimeSlicedSceneAssetType(types[i]))
            awakeIndices.push_back(index);
    }

    LoadProgress progress;
    InitializeProgress(progress, int32_t(loadList.size() + m_PreloadInstanceIDs.size()));
    manager->LoadObjects(m_PreloadInstanceIDs.data(), m_PreloadInstanceIDs.size(), &progress, true);
    m_PreloadInstanceIDs.clear_dealloc();
    const core::string& sharedAssets = m_Scene->GetSharedAssetsPath();
    // A scene may have no shared-assets file; one that is there and does not read fails the load.
    if (!sharedAssets.empty() && manager->LoadFileCompletely(sharedAssets.c_str(), nullptr, nullptr, -1, 0, PathNamePersistentManager::kLockFlagNone, &progress)
        && manager->GetLastOpenResult(manager->InsertPathName(sharedAssets.c_str(), false)) != SerializedFile::kInitSucceeded)
        m_ReadFailed = true;
    GetTimeSliceQueue().CopyActivationQueue();

    // One step under the main lock: no main-thread load may integrate the scene's objects before
    // they are in the awake queue.
    manager->LockMain();
    // Starts as all zeros. An entry still 0 after the load stands for an object that was not
    // created, and both loops below leave it out.
    dynamic_array<int32_t> instanceIDs(loadList.size(), 0, kMemTempAlloc);
    if (!loadList.empty())
        manager->LoadFileCompletely(m_ScenePath.c_str(), loadList.data(), instanceIDs.data(), int32_t(loadList.size()),
            PathNamePersistentManager::kLoadReserveInstanceIDs, PathNamePersistentManager::kMainLockHeld, &progress);
    for (size_t index : ownedIndices)
    {
        if (instanceIDs[index] != 0)
            m_OwnedAssets.push_back(instanceIDs[index]);
    }
    dynamic_array<int32_t> awake(kMemTempAlloc);
    for (size_t index : awakeIndices)
    {
        if (instanceIDs[index] != 0)
            awake.push_back(instanceIDs[index]);
    }
    // Moves the scene's objects from the persistent manager's queue to this operation's own, still
    // under the lock taken above, which the flag tells the call.
    manager->ExtractQueuedObjects(awake.data(), awake.size(), m_AwakeQueue, PathNamePersistentManager::kMainLockHeld);
    GetTimeSliceQueue().CopyActivationQueue();

    if (IEnlighten* gi = GetIEnlighten())
    {
        const TypeRecord* lightmapSettings = GetManagerSlotTable().m_ManagerTypes[ManagerContext::kLightmapSettings];
        // The lightmap settings can be looked for only now that the scene's objects are in
        // m_AwakeQueue. The first match ends the search, and its data is registered only if
        // loading it succeeded.
        for (const AwakeFromLoadQueue::Item& item : m_AwakeQueue.GetRow(AwakeFromLoadQueue::kManagersRow))
        {
            if (lightmapSettings == nullptr || item.type != lightmapSettings)
                continue;
            core::string data(kMemTempAlloc);
            if (gi->LoadSceneData(m_Scene->GetHandle(), *item.object, data))
                gi->RegisterSceneData(m_Scene->GetHandle(), data, *item.object);
            break;
        }
    }

    // The objects read stay loaded.
    manager->UnloadStream(m_ScenePath.c_str(), false);
    if (!sharedAssets.empty())
        manager->UnloadStream(sharedAssets.c_str(), false);
    // The last tenth belongs to IntegrateMainThread, so a scene whose activation is held back
    // stays at this value.
    SetProgress(0.9f);
    manager->UnlockMain();
}

// --- Main thread ---------------------------------------------------------------------------------

bool LoadSceneOperation::IntegrateTimeSliced(int budgetMs)
{
    if (!LoadOperation::IntegrateTimeSliced(budgetMs))
        return false;
    // Never completed in the step in which the time-sliced work ran out.
    if (m_FirstPass || GetLoadState() != kPerformed)
        return true;
    // Once the load is performed, the step that finds the queue worked off sets the flag and
    // answers false, and the next one answers true. Before that state the answer is true without
    // using up this extra step, so true alone does not mean that the scene is ready.
    m_FirstPass = true;
    return false;
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    if (m_ReadFailed)
        m_Scene->SetLoadFailed();
    scenes.PushIntegratingScene(m_Scene);
    GetTimeSliceQueue().DestroyRings();
    // Appended, so IDs already in the scene's list stay there.
    for (int32_t instanceID : m_OwnedAssets)
        m_Scene->GetOwnedAssets().push_back(instanceID);
    m_OwnedAssets.clear_dealloc();
    GlobalCallbacks::Get().PreloadStep().Invoke(true);
    switch (m_LoadMode)
    {
    case kLoadSceneAdditive:
        IntegrateAdditive();
        break;
    case kLoadSceneFirstScene:
        IntegrateFirstScene();
        break;
    // Any mode other than the two above is handled as a single load.
    default:
        IntegrateSingle();
        break;
    }
    GlobalCallbacks::Get().PreloadStep().Invoke(true);
    scenes.FinishSceneIntegration(m_Scene, m_LoadMode);
    // Cleared only here, because the awake calls and the callbacks before and after them all work
    // on this queue.
    m_AwakeQueue.Clear();
    // Script loads (single, additive) run no after-load methods; the game's first scene does.
    if (m_LoadMode == kLoadSceneFirstScene)
    {
        if (RuntimeInitializeOnLoadManager* methods = GetRuntimeInitializeOnLoadManager())
            methods->ExecuteMethods(kPhaseAfterSceneLoad);
    }
    SetProgress(1.0f);
}

void LoadSceneOperation::IntegrateAdditive()
{
    // All the scene's objects are registered before the first awake call, so one object's awake
    // can look up another that has not woken yet. The additive path tears nothing down and sends
    // no level-loaded notice.
    m_AwakeQueue.RegisterObjects();
    AwakeSceneObjects();
    GlobalCallbacks::Get().PreloadStep().Invoke(true);
}

void LoadSceneOperation::IntegrateSingle()
{
    // The DontDestroyOnLoad hierarchies survive the teardown of the other scenes; only the
    // marks set here are taken off again.
    std::set<int32_t> kept;
    CollectDontDestroyOnLoadObjects(kept);
    dynamic_array<int32_t> marked(kMemTempAlloc);
    for (int32_t instanceID : kept)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || (object->GetHideFlags() & kKeepInSingleLoadHideFlag) != 0)
            continue;
        marked.push_back(instanceID);
        // Has to be set before the two teardown calls below, which is when these objects need the
        // exemption.
        object->SetHideFlags(object->GetHideFlags() | kKeepInSingleLoadHideFlag);
    }
    GlobalCallbacks::Get().PreloadStep().Invoke(true);
    if (IAudio* audio = GetIAudio())
        audio->NotifyVideoPlayersSceneLoaded();

    GetSceneManager().UnloadScenesForSingleLoad();
    GameObjectUtility::DestroyWorldObjects();

    for (int32_t instanceID : marked)
    {
        // Looked up again by ID, since the teardown has run in between and may have destroyed a
        // marked object after all.
        if (Object* object = Object::IDToPointer(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kKeepInSingleLoadHideFlag);
    }
    // The new scene's objects are registered only after the teardown; registered earlier, they
    // would be exposed to DestroyWorldObjects themselves.
    FinishSingleLoad();
    GlobalCallbacks::Get().PreloadStep().Invoke(true);
    // This method also serves the game's first scene, whose objects get no message; the
    // LevelLoaded callbacks below run for both.
    if (m_LoadMode != kLoadSceneFirstScene)
        SendLevelWasLoaded(m_Scene->GetBuildIndex());
    GlobalCallbacks::Get().LevelLoaded().Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

void LoadSceneOperation::FinishSingleLoad()
{
    // Touches of the replaced scene do not carry over into the new one.
    PlatformResetTouches();
    m_AwakeQueue.RegisterObjects();
    AwakeSceneObjects();
    // Comes after the awake step, so the new scene's level managers have been applied by the time
    // physics is reset.
    AwakePhysicsManager();
}

void LoadSceneOperation::IntegrateFirstScene()
{
    // Runs the whole single path, which has already reset physics once in FinishSingleLoad; the
    // reset below is a second one, after a further preload step.
    IntegrateSingle();
    GlobalCallbacks::Get().PreloadStep().Invoke(true);
    AwakePhysicsManager();
}

void LoadSceneOperation::AwakeSceneObjects()
{
    m_AwakeQueue.CheckConsistencyOfAll();
    // Done before any awake call, so that for a scene that replaces the others its level managers
    // are in force when its objects wake. An additive scene gets its managers too, but they are
    // not applied here, which leaves the current ones in place.
    m_Scene->ExtractLevelManagers(m_AwakeQueue);
    if (m_LoadMode != kLoadSceneAdditive)
        m_Scene->ApplyLevelManagers();
    const int32_t handle = m_Scene->GetHandle();
    GlobalCallbacks::Get().BeforeSceneAwake().Invoke(handle, m_AwakeQueue, m_LoadMode);
    m_AwakeQueue.AwakeAllSortedByID();
    GlobalCallbacks::Get().AfterSceneAwake().Invoke(handle, m_AwakeQueue, m_LoadMode);
}

void LoadSceneOperation::ReportTimings(float perform, float integrateMainThread, float integrateTimeSliced, float total)
{
    const SceneLoadTimings timings = { m_Scene->GetBuildIndex(), perform, integrateMainThread, integrateTimeSliced, total };
    GlobalCallbacks::Get().SceneLoadTimed().Invoke(timings, m_Scene->GetName().c_str());
}
