/*
 * Drives the global scene manager through build-scene lookup, creation, unloading, additive
 * loading, DontDestroyOnLoad, physics scenes and the unload of a single load, and checks the
 * outcome through handles, instance IDs and captured logs. The scene manager, the preload manager
 * and the callback lists outlive a test, so the fixture's TearDown has to bring them back to no
 * listed scenes and no build scenes. Callbacks are plain functions with no user data: they report
 * through file-level statics, which a test resets before it registers them. A test unregisters its
 * callbacks right after the step they watch, so that TearDown's own unloads do not run them.
 */
#include "Runtime/SceneManager/SceneManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneTestTypes.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GUID.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
    // The new root lands in the active scene; a test that wants it elsewhere detaches and attaches
    // it afterwards, as MakeScenesOnUnload does.
    GameObject* MakeRoot(const char* name)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        gameObject->Activate();
        return gameObject;
    }

    // The count is tested first, so the first message is read only when there is one. The text may
    // be just a part of the message.
    bool LoggedOnce(const TestLogCapture& log, const std::string& text)
    {
        return log.Count() == 1 && log.Messages()[0].find(text) != std::string::npos;
    }

    // The scenes of each test go with it; the DontDestroyOnLoad scene's roots too.
    class SceneManagerTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            RuntimeSceneManager& scenes = GetSceneManager();
            // Has to come first: a scene still loading cannot be unloaded, and the loop over the
            // listed scenes below would then never end.
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            // Destroying a root takes it off the scene's list, so the first root is a different
            // one each time round.
            while (Transform* root = scenes.GetDontDestroyOnLoadScene().GetFirstRoot())
                GameObjectUtility::DestroyObjectFully(root->GetGameObjectPtr());
            // Unloading the last loaded scene is refused: let every scene go through a new one.
            TrelmScene* last = scenes.CreateScene(0);
            // With A, B and the new scene listed, A goes, then B, and the loop stops at a count of
            // 1. Index 1 is taken only when the new scene itself stands at index 0.
            while (scenes.GetSceneCount() > 1)
                scenes.UnloadScene(scenes.GetSceneAt(0) == last ? scenes.GetSceneAt(1) : scenes.GetSceneAt(0), true);
            // This path, unlike UnloadScene, also drops the last loaded scene. It only detaches
            // roots, so the world's objects are destroyed afterwards.
            scenes.UnloadScenesForSingleLoad();
            GameObjectUtility::DestroyWorldObjects();
            scenes.SetBuildScenes(dynamic_array<core::string>(kMemTempAlloc));
        }
    };
}

// Four build scenes give the valid indices 0 to 3. The cases cover an unknown name, an index past
// the end, an index past the end beside a name that does exist, and neither name nor index.
TEST_F(SceneManagerTests, LoadRequestsOutsideTheBuildScenesLogOneErrorAndLoadNothing)
{
    dynamic_array<core::string> paths(kMemTempAlloc);
    for (const char* path : { "Assets/Menu.trelm", "Assets/Game.trelm", "Assets/Levels/Boss.trelm", "Assets/Credits.trelm" })
        paths.push_back(core::string(path));
    GetSceneManager().SetBuildScenes(paths);
    const struct
    {
        // An index other than -1 decides alone: "Menu" with 4 fails although "Menu" is scene 0.
        const char* name;
        int32_t buildIndex;
        const char* message;
    } cases[] = {
        { "Missing", -1, "Scene 'Missing' couldn't be loaded because it has not been added to the build settings or the RoruzEzizud has not been loaded." },
        { "", 5, "Scene with build index: 5 couldn't be loaded because it has not been added to the build settings." },
        { "Menu", 4, "Scene with build index: 4 couldn't be loaded" },
        { "", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1" },
    };
    for (const auto& c : cases)
    {
        // A capture for each case, so that "one error" is counted per request.
        TestLogCapture log;
        EXPECT_EQ(nullptr, GetSceneManager().LoadSceneAsync(c.name, c.buildIndex, LoadSceneParameters(), false)) << c.message;
        EXPECT_TRUE(LoggedOnce(log, c.message)) << c.message;
        // With nothing logged the value is 0 and the check fails, instead of reading an empty
        // list. The mask leaves out the other mode bits.
        EXPECT_EQ(LogMode::kError, log.Modes().empty() ? 0 : log.Modes()[0] & LogMode::kError);
        // The request is refused before a scene record is listed.
        EXPECT_EQ(0u, GetSceneManager().GetSceneCount());
    }
}

TEST_F(SceneManagerTests, BuildScenesAreFoundByPathOrSceneNameAndResolveToTheirDataFiles)
{
    dynamic_array<core::string> paths(kMemTempAlloc);
    paths.push_back(core::string("Assets/Scenes/Menu.trelm"));
    paths.push_back(core::string("Assets/Game.trelm"));
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.SetBuildScenes(paths);
    EXPECT_EQ(0, scenes.GetBuildSceneIndex("Menu"));
    EXPECT_EQ(0, scenes.GetBuildSceneIndex("assets/scenes/menu.trelm"));
    // A full path matches without its extension too.
    EXPECT_EQ(0, scenes.GetBuildSceneIndex("Assets/Scenes/Menu"));
    EXPECT_EQ(1, scenes.GetBuildSceneIndex("GAME"));
    // A folder in the middle of a path is not a scene name.
    EXPECT_EQ(-1, scenes.GetBuildSceneIndex("Scenes"));
    EXPECT_EQ(-1, scenes.GetBuildSceneIndex(""));

    ResolvedBuildScene resolved;
    // The empty name does not matter here, since the index is given.
    ASSERT_TRUE(scenes.ResolveSceneFromBuildSettings("", 1, resolved));
    EXPECT_STREQ("Assets/Game.trelm", resolved.scenePath.c_str());
    EXPECT_STREQ("level1", resolved.sceneDataFile.c_str());
    EXPECT_STREQ("sharedassets1.assets", resolved.sharedAssetsPath.c_str());
    EXPECT_EQ(1, resolved.buildIndex);
    // Two scenes make 2 the first index out of range, and the valid name does not rescue the
    // request. The failed call also resets buildIndex, which was 1 from the call before.
    EXPECT_FALSE(scenes.ResolveSceneFromBuildSettings("Menu", 2, resolved));
    EXPECT_EQ(-1, resolved.buildIndex);
}

namespace
{
    // Handles in the order the unloads were reported; cleared by the test before it registers the
    // callback.
    std::vector<int32_t> s_UnloadedHandles;
    void RecordUnloadedScene(int32_t handle)
    {
        s_UnloadedHandles.push_back(handle);
    }
}

// Goes from one scene to two and back to one: the first unload is refused because nothing loaded
// would remain, the second succeeds and has to hand the active role to the scene left over.
TEST_F(SceneManagerTests, TheLastLoadedSceneStaysAndUnloadingTheActiveOneActivatesAnother)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    TrelmScene* first = scenes.CreateAndActivateEmptyScene();
    EXPECT_EQ(first, scenes.GetActiveScene());
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_EQ(-1, first->GetBuildIndex());
    EXPECT_FALSE(scenes.SetActiveScene(first)) << "already active";
    EXPECT_NE(nullptr, first->GetLevelManager(ManagerContext::kRenderSettings)) << "a created scene gets fresh managers";
    // Making a scene active puts its level managers into the global manager slots.
    EXPECT_EQ(first->GetLevelManager(ManagerContext::kRenderSettings), GetManagerBySlot(ManagerContext::kRenderSettings));
    EXPECT_EQ(first, scenes.GetSceneByHandle(first->GetHandle()));
    EXPECT_EQ(&scenes.GetDontDestroyOnLoadScene(), scenes.GetSceneByHandle(scenes.GetDontDestroyOnLoadScene().GetHandle()));
    EXPECT_EQ(nullptr, scenes.GetSceneByHandle(12345));

    GameObject* root = MakeRoot("Root");
    // The ID is kept because the pointer dangles once the unload has destroyed the root; looking
    // the ID up then gives null.
    const int32_t rootID = root->GetInstanceID();
    EXPECT_EQ(first, root->GetTransformPtr()->GetRootSceneHandle()) << "new roots join the active scene";
    {
        TestLogCapture log;
        EXPECT_FALSE(scenes.UnloadScene(first, true));
        EXPECT_TRUE(LoggedOnce(log, "Unloading the last loaded scene (build index: -1), is not supported."));
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0] & LogMode::kWarning);
    }

    // Only listed and loaded, not active. Its presence is what allows the first scene to be
    // unloaded.
    TrelmScene* second = scenes.CreateScene(0);
    // Read now, as the scene record is gone after the unload.
    const int32_t firstHandle = first->GetHandle();
    const int32_t managerID = first->GetLevelManagerID(1);
    s_UnloadedHandles.clear();
    GlobalCallbacks::Get().SceneUnloaded().Register(&RecordUnloadedScene);
    EXPECT_TRUE(scenes.UnloadScene(first, true));
    GlobalCallbacks::Get().SceneUnloaded().Unregister(&RecordUnloadedScene);
    EXPECT_EQ(std::vector<int32_t>{ firstHandle }, s_UnloadedHandles);
    EXPECT_EQ(nullptr, Object::IDToPointer(rootID)) << "its roots are destroyed";
    EXPECT_EQ(nullptr, Object::IDToPointer(managerID)) << "and its level managers";
    // No call made it active; the unload of the active scene picked it.
    EXPECT_EQ(second, scenes.GetActiveScene());
    EXPECT_EQ(1u, scenes.GetSceneCount());
    EXPECT_EQ(nullptr, scenes.GetSceneByHandle(firstHandle));
}

// The scene is listed from the moment of the request, but its state stays kLoading until the
// operation is integrated, which here happens in the wait.
TEST_F(SceneManagerTests, AScenesStillLoadingIsNotUnloaded)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.CreateAndActivateEmptyScene();
    TrelmScene* loading = nullptr;
    LoadSceneOperation* operation = scenes.LoadSceneInternal("Assets/None.trelm", "no-such-level", "", GUID(), -1, kLoadSceneAdditive, 0, false, &loading);
    ASSERT_NE(nullptr, loading);
    EXPECT_EQ(TrelmScene::kLoading, loading->GetLoadingState());
    // The name is the last path component without its extension.
    EXPECT_STREQ("None", loading->GetName().c_str());
    {
        TestLogCapture log;
        EXPECT_FALSE(scenes.UnloadScene(loading, false));
        // This refusal is silent, unlike that of the last loaded scene.
        EXPECT_EQ(0u, log.Count());
    }
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(loading->IsLoaded());
    EXPECT_NE(loading, scenes.GetActiveScene()) << "an additive load keeps the active scene";
    // The operation came with a reference for the caller, given back only after the last look at
    // it.
    SharedObject::Release(operation);
}

namespace
{
    int s_SceneChanges = 0;
    void CountSceneChange(GameObject&, TrelmScene*)
    {
        ++s_SceneChanges;
    }
    // Destroys the object in the middle of the move, so whoever raised the callback returns to a
    // game object that no longer exists.
    void DestroyOnSceneChange(GameObject& gameObject, TrelmScene*)
    {
        GameObjectUtility::DestroyObjectFully(&gameObject);
    }
}

// Covers the refusal of a child, the move of a whole hierarchy by its root, a repeated call, and a
// callback that destroys the object being moved.
TEST_F(SceneManagerTests, DontDestroyOnLoadTakesRootsOnceAndRefusesChildren)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.CreateAndActivateEmptyScene();
    GameObject* root = MakeRoot("Root");
    GameObject* child = MakeRoot("Child");
    // Made as a root like the other, it stops being one here.
    child->GetTransformPtr()->SetParent(root->GetTransformPtr());
    {
        TestLogCapture log;
        EXPECT_FALSE(DontDestroyOnLoad(child));
        EXPECT_TRUE(LoggedOnce(log, "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."));
        // Stands after the log check, so it has no part in the count of one.
        EXPECT_FALSE(DontDestroyOnLoad(nullptr));
    }
    s_SceneChanges = 0;
    GlobalCallbacks::Get().GameObjectSceneChanged().Register(&CountSceneChange);
    // Through a component: its game object moves.
    EXPECT_TRUE(DontDestroyOnLoad(root->GetTransformPtr()));
    // Already there, so it succeeds without raising a scene change.
    EXPECT_TRUE(DontDestroyOnLoad(root));
    GlobalCallbacks::Get().GameObjectSceneChanged().Unregister(&CountSceneChange);
    EXPECT_EQ(1, s_SceneChanges) << "the second call changes nothing";
    EXPECT_EQ(&scenes.GetDontDestroyOnLoadScene(), root->GetTransformPtr()->GetRootSceneHandle());
    // A child has no scene of its own: it reports the one its root is in.
    EXPECT_EQ(&scenes.GetDontDestroyOnLoadScene(), child->GetTransformPtr()->GetRootSceneHandle());
    std::set<int32_t> kept;
    CollectDontDestroyOnLoadObjects(kept);
    // The walk from the root reaches children and components, not just the root game object.
    EXPECT_EQ(1u, kept.count(child->GetInstanceID()));
    EXPECT_EQ(1u, kept.count(root->GetTransformPtr()->GetInstanceID()));

    // A scene-change callback that destroys the game object.
    GameObject* doomed = MakeRoot("Doomed");
    const int32_t doomedID = doomed->GetInstanceID();
    GlobalCallbacks::Get().GameObjectSceneChanged().Register(&DestroyOnSceneChange);
    // Still true: the move was made before the callback destroyed the object.
    EXPECT_TRUE(DontDestroyOnLoad(doomed));
    GlobalCallbacks::Get().GameObjectSceneChanged().Unregister(&DestroyOnSceneChange);
    EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
}

// Mode 3 sets both bits, so a scene asks for a 3-D and a 2-D physics scene. Without modules both
// handles stay 0; with them each module hands out its first number, 2.
TEST_F(SceneManagerTests, PhysicsScenesAreMadeOnlyWithAModuleAndMovingARootBetweenThemReactivatesIt)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    // No physics module registered: nothing to make, nothing to crash on.
    TrelmScene* plain = scenes.CreateScene(3);
    EXPECT_EQ(0, plain->GetPhysicsSceneHandle());
    EXPECT_EQ(0, plain->GetPhysics2DSceneHandle());
    scenes.SetActiveScene(plain);

    TestPhysics3DModule physics;
    TestPhysics2DModule physics2D;
    SetIPhysics(&physics);
    SetIPhysics2D(&physics2D);
    TrelmScene* own = scenes.CreateScene(3);
    EXPECT_EQ(2, own->GetPhysicsSceneHandle());
    EXPECT_EQ(2, own->GetPhysics2DSceneHandle());

    GameObject* root = MakeRoot("Mover");
    TestComponent* component = static_cast<TestComponent*>(GameObjectUtility::AddComponent(*root, TestComponent::GetTypeStatic()));
    component->label = "mover";
    TestComponent::s_Calls.clear();
    // The notification does not move the root itself: the caller detaches and attaches first, then
    // reports the new and the old scene.
    TrelmScene::DetachRoot(*root->GetTransformPtr());
    TrelmScene::AttachRoot(*own, *root->GetTransformPtr());
    NotifyGameObjectSceneChange(*root, own, plain);
    // The handles differ (0 in the old scene, 2 in the new one), so the object goes through one
    // deactivation and one awakening.
    EXPECT_EQ((std::vector<std::string>{ "mover:Deactivate 0", "mover:Awake 8" }), TestComponent::s_Calls) << "deactivated and reactivated once";
    TestComponent::s_Calls.clear();
    // The same scene on both sides has the same physics scenes, so no component is called.
    NotifyGameObjectSceneChange(*root, own, own);
    EXPECT_TRUE(TestComponent::s_Calls.empty());

    // Merging moves the roots and unloads the source, whose own physics scenes go.
    scenes.MergeScenes(own, plain);
    EXPECT_EQ(plain, root->GetTransformPtr()->GetRootSceneHandle());
    // Each module gets its handle 2 back exactly once.
    EXPECT_EQ(std::vector<int32_t>{ 2 }, physics.destroyed);
    EXPECT_EQ(std::vector<int32_t>{ 2 }, physics2D.destroyed);
    EXPECT_TRUE(root->IsActive());
    // The modules are locals of this test and TearDown still unloads scenes after they are gone,
    // so the pointers must be cleared here.
    SetIPhysics(nullptr);
    SetIPhysics2D(nullptr);
}

namespace
{
    TrelmScene* s_MadeOnUnload = nullptr;
    TrelmScene* s_SpareOnUnload = nullptr;
    std::vector<TrelmScene*> s_MadeOnManagerDestroy;

    // A scene-unloaded callback that makes two scenes, the first with a root of its own.
    void MakeScenesOnUnload(int32_t)
    {
        // Only the first unload makes scenes. Unloading the spare later runs this callback again,
        // which would otherwise make two more.
        if (s_MadeOnUnload != nullptr)
            return;
        RuntimeSceneManager& scenes = GetSceneManager();
        s_MadeOnUnload = scenes.CreateScene(0);
        s_SpareOnUnload = scenes.CreateScene(0);
        GameObject* root = MakeRoot("MadeOnUnload");
        TrelmScene::DetachRoot(*root->GetTransformPtr());
        TrelmScene::AttachRoot(*s_MadeOnUnload, *root->GetTransformPtr());
    }

    // Run as a level manager is destroyed, once: lists enough scenes to move the scenes list,
    // and unloads one listed before.
    void ChangeScenesOnManagerDestroy()
    {
        // Cleared before anything else, because unloading the spare destroys its level managers
        // too and would run this hook a second time.
        TestRenderSettings::s_OnUnregister = nullptr;
        RuntimeSceneManager& scenes = GetSceneManager();
        for (int i = 0; i < 8; ++i)
            s_MadeOnManagerDestroy.push_back(scenes.CreateScene(0));
        EXPECT_TRUE(scenes.UnloadScene(s_SpareOnUnload, false));
    }
}

// One call triggers a chain: the unload of the old scene makes two scenes, then the destruction of
// its render settings makes eight more and unloads the spare. The unload callback has to run
// first, since the hook needs the spare it made. What remains is 1 + 8 = 9 scenes.
TEST_F(SceneManagerTests, ScenesMadeOrUnloadedByTheCallbacksOfASingleLoadUnloadAreKeptOrGone)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    TrelmScene* old = scenes.CreateAndActivateEmptyScene();
    const int32_t oldHandle = old->GetHandle();
    GameObject* oldRoot = MakeRoot("Old");
    s_MadeOnUnload = nullptr;
    s_SpareOnUnload = nullptr;
    s_MadeOnManagerDestroy.clear();
    GlobalCallbacks::Get().SceneUnloaded().Register(&MakeScenesOnUnload);
    TestRenderSettings::s_OnUnregister = &ChangeScenesOnManagerDestroy;
    scenes.UnloadScenesForSingleLoad();
    TestRenderSettings::s_OnUnregister = nullptr;
    GlobalCallbacks::Get().SceneUnloaded().Unregister(&MakeScenesOnUnload);

    EXPECT_EQ(nullptr, scenes.GetSceneByHandle(oldHandle));
    // The root is only detached, not destroyed, so it may still be read here.
    EXPECT_EQ(nullptr, oldRoot->GetTransformPtr()->GetRootSceneHandle()) << "the unloaded scene's roots are detached";
    // CreateScene does not activate, so the scenes made on the way leave no active one.
    EXPECT_EQ(nullptr, scenes.GetActiveScene());
    ASSERT_NE(nullptr, s_MadeOnUnload);
    ASSERT_EQ(8u, s_MadeOnManagerDestroy.size());
    EXPECT_EQ(9u, scenes.GetSceneCount()) << "the scene made on unload and the eight made on destroy; not the spare";
    EXPECT_EQ(s_MadeOnUnload, scenes.GetSceneByHandle(s_MadeOnUnload->GetHandle()));
    EXPECT_TRUE(s_MadeOnUnload->IsLoaded());
    ASSERT_NE(nullptr, s_MadeOnUnload->GetFirstRoot());
    EXPECT_EQ(s_MadeOnUnload, s_MadeOnUnload->GetFirstRoot()->GetRootSceneHandle());
    EXPECT_NE(nullptr, s_MadeOnUnload->GetLevelManager(ManagerContext::kRenderSettings)) << "a kept scene keeps its managers";
    for (TrelmScene* made : s_MadeOnManagerDestroy)
        EXPECT_EQ(made, scenes.GetSceneByHandle(made->GetHandle()));
    // Belongs to no scene now, so the test destroys it itself.
    GameObjectUtility::DestroyObjectFully(oldRoot);
}
