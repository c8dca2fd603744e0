// Scenes written by the data builder into a scratch data folder, loaded through the scene
// manager and the preload manager.
#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include "Platform/Tarnix/GameImage.h"
#include "Runtime/Input/NativeTouch.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/PreloadData.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/SceneLoadHooks.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/SceneTestTypes.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// The methods run on load that the scene tests list: each records whether the first scene was
// in place when it ran.
namespace SceneLoadingScripts
{
// Appended to by both on-load methods. It outlives a single test, so a test that compares its
// contents has to clear it before loading.
std::vector<std::string> s_Calls;

// Builds entries such as "before:loading". A missing active scene also reads as ":loading", so
// ":loaded" proves that a scene was active and had finished loading.
std::string SceneState(const char* method)
{
    const TrelmScene* active = GetSceneManager().GetActiveScene();
    return std::string(method) + (active != nullptr && active->IsLoaded() ? ":loaded" : ":loading");
}

// The tests reach these static methods through the class registration and the on-load manager's
// name tables; no test calls them directly.
class OnLoadHooks : public Tarnix::Object
{
    TARNIX_CLASS(OnLoadHooks, Tarnix::Object)
public:
    static void BeforeScene() { s_Calls.push_back(SceneState("before")); }
    static void AfterScene() { s_Calls.push_back(SceneState("after")); }
};
} // namespace SceneLoadingScripts

// Publishes the class in the game image under the namespace "Game". The on-load test fills its
// tables with the same image, namespace, class and method names, so a rename here has to be
// repeated there.
void RegisterSceneLoadingScriptClasses()
{
    using namespace Tarnix;
    using SceneLoadingScripts::OnLoadHooks;
    ClassBuilder<OnLoadHooks>(Image::Create(Tarnix::kGameImageFileName), "Game", "OnLoadHooks")
        .Method("BeforeScene", &OnLoadHooks::BeforeScene)
        .Method("AfterScene", &OnLoadHooks::AfterScene);
}

namespace
{
    // Frames until the operation is done; false when the watchdog ran out.
    bool RunFramesUntilDone(const AsyncOperation& operation)
    {
        // A steady clock keeps a change of the system time from cutting the wait short or
        // stretching it. The limit turns a load that hangs into a failed assertion in the caller.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!operation.IsDone())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // One call stands for one frame. Integration on the main thread happens inside it, so
            // merely sleeping until the operation is done would run into the deadline.
            GetPreloadManager().UpdatePreloading();
        }
        return true;
    }

    // Walks the root list up to its end node and returns the first match, or null. Children are
    // not searched: "StartRoot" can be found, "StartChild" cannot.
    Transform* FindRoot(const TrelmScene& scene, const char* name)
    {
        for (const ListNode<Transform>* node = scene.GetRoots().first(); node != scene.GetRoots().end(); node = node->GetNext())
        {
            // The std::string makes this a comparison of contents; two char pointers would compare
            // addresses.
            if (std::string(node->GetOwner()->GetGameObject().GetName()) == name)
                return node->GetOwner();
        }
        return nullptr;
    }

    // Runs each test inside a scratch data folder with its own persistent manager and two build
    // scenes, "Start" at index 0 and "Next" at index 1. The data files are named by build index,
    // so the order of the paths in SetUp and the indices passed to WriteScene have to agree.
    class SceneLoadingTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            CreateAsyncReadManager();
            // The current directory belongs to the whole process, so it is remembered here and put
            // back in TearDown.
            m_PreviousDirectory = GetCurrentDirectory().c_str();
            // Loads use relative names such as "sharedassets0.assets", which resolve against the
            // scratch folder from here on.
            SetCurrentDirectory(m_Scratch.Path().c_str());
            m_Manager = new PathNamePersistentManager();
            // The fixture keeps ownership of the manager: TearDown clears this global pointer and
            // then deletes the object itself.
            SetPersistentManager(m_Manager);
            dynamic_array<core::string> paths(kMemTempAlloc);
            paths.push_back(core::string("Assets/Start.trelm"));
            paths.push_back(core::string("Assets/Next.trelm"));
            // The position in the list is the build index. LoadFirstScene takes index 0; the tests
            // ask for "Next" by its name or by index 1.
            GetSceneManager().SetBuildScenes(paths);
            WriteScene(0, "Start");
            WriteScene(1, "Next");
        }
        // Takes things down from the users to what they use: running operations, scene objects,
        // leftover named objects, then the persistent manager and the read manager.
        void TearDown() override
        {
            RuntimeSceneManager& scenes = GetSceneManager();
            // A load still in flight could go on creating objects while the lines below destroy
            // them.
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            // Asks for the first root again on each pass, because destroying a root takes it out
            // of the list and a saved node would dangle.
            while (Transform* root = scenes.GetDontDestroyOnLoadScene().GetFirstRoot())
                GameObjectUtility::DestroyObjectFully(root->GetGameObjectPtr());
            scenes.UnloadScenesForSingleLoad();
            GameObjectUtility::DestroyWorldObjects();
            // Catches named objects that outlived the scenes, such as a shared asset that is still
            // loaded, so that the next test does not find them.
            dynamic_array<Object*> left(kMemTempAlloc);
            Object::FindObjectsOfType(NamedObject::GetTypeStatic(), left);
            for (Object* object : left)
                Object::DestroyObject(object);
            // The callback is static and may hold references to locals of a finished test, as the
            // counter in the first test shows. Leaving it set would let a later awake call write
            // to a dead stack frame.
            TestComponent::s_OnAwake = nullptr;
            // Cleared before the delete, so the global pointer does not outlive the manager.
            SetPersistentManager(nullptr);
            delete m_Manager;
            // Moves the process out of the scratch folder before the base class does its own
            // clean-up.
            SetCurrentDirectory(m_PreviousDirectory.c_str());
            DestroyAsyncReadManager();
            FileSystemTest::TearDown();
        }

        // sharedassets<i>.assets: 1 PreloadData (listing 2), 2 "<name>Asset" (count 7 + i).
        // level<i>: "<name>Root" (transform, TestComponent "<name>") with child "<name>Child", an
        // owned asset "<name>Owned" referencing the shared asset, and the render settings. Without
        // the child the root's transform lists a child that cannot be loaded (damaged data).
        void WriteScene(int index, const std::string& name, int renderSettingsCount = 1, bool withChild = true)
        {
            // The objects are built in memory, written, and destroyed again at the end. A later
            // load therefore has to create its own from the files, and a test cannot pass by
            // finding these.
            DataFolderWriter writer(m_Scratch.Path().c_str());
            const std::string shared = "sharedassets" + std::to_string(index) + ".assets";
            const std::string level = "level" + std::to_string(index);
            PreloadData* preload = CreateObjectFromCode<PreloadData>();
            TestReferencingObject* asset = CreateObjectFromCode<TestReferencingObject>();
            asset->SetName((name + "Asset").c_str());
            asset->m_Count = 7 + index;
            preload->GetAssets().push_back(PPtr<Object>(asset));
            // The order of the two calls decides the local IDs: the preload data becomes 1 and the
            // asset 2, the number SharedAssetID looks up.
            writer.Add(*preload, shared.c_str());
            writer.Add(*asset, shared.c_str());

            GameObject* root = CreateObjectFromCode<GameObject>();
            root->SetName((name + "Root").c_str());
            Transform* rootTransform = static_cast<Transform*>(GameObjectUtility::AddComponent(*root, Transform::GetTypeStatic()));
            Trelm::Component* component = GameObjectUtility::AddComponent(*root, TestComponent::GetTypeStatic());
            root->SetActive(true);
            GameObject* child = CreateObjectFromCode<GameObject>();
            child->SetName((name + "Child").c_str());
            Transform* childTransform = static_cast<Transform*>(GameObjectUtility::AddComponent(*child, Transform::GetTypeStatic()));
            child->SetActive(true);
            // The link is made even when the child stays out of the file. The root's written
            // transform then still lists it, which is the damage a withChild of false is meant to
            // produce.
            childTransform->SetParent(rootTransform);
            TestReferencingObject* owned = CreateObjectFromCode<TestReferencingObject>();
            owned->SetName((name + "Owned").c_str());
            // A reference from the level file into the shared-assets file. The first test follows
            // it after loading to see that it leads to the preloaded asset.
            owned->m_Strong = PPtr<Object>(asset);
            // The list type is spelled out because the elements have different pointer types, from
            // which a bare braced list could not be deduced.
            for (Object* object : std::initializer_list<Object*>{ root, rootTransform, component, child, childTransform, owned })
            {
                // Without the child, both its game object and its transform are skipped, so four
                // of the six objects are written.
                if (withChild || (object != child && object != childTransform))
                    writer.Add(*object, level.c_str());
            }
            std::vector<Object*> settings;
            // With a count of 2 the level holds two managers of the same type, the case the last
            // test loads. The pointers are kept so the originals can be destroyed after the write.
            for (int i = 0; i < renderSettingsCount; ++i)
            {
                settings.push_back(CreateObjectFromCode<TestRenderSettings>());
                writer.Add(*settings.back(), level.c_str());
            }
            ASSERT_TRUE(writer.Write());
            // Destroying the root takes its components and its child along, which is why they are
            // missing from the lists below. The other objects hang on no game object and are
            // destroyed one by one.
            GameObjectUtility::DestroyObjectFully(root);
            for (Object* object : std::initializer_list<Object*>{ owned, preload, asset })
                Object::DestroyObject(object);
            for (Object* object : settings)
                Object::DestroyObject(object);
        }

        // Finds the asset by its file and the local ID WriteScene gave it. The result is just an
        // ID; callers pass it to IDToPointer to learn whether the asset is loaded at that moment.
        int32_t SharedAssetID(int index)
        {
            return m_Manager->GetInstanceIDFromPathAndLocalID(("sharedassets" + std::to_string(index) + ".assets").c_str(), 2);
        }

        PathNamePersistentManager* m_Manager = nullptr;
        std::string m_PreviousDirectory;
    };
}

// Follows one asynchronous load from the request to completion, then checks the hierarchy, the
// assets, the render settings and the read queue in turn.
TEST_F(SceneLoadingTests, TheFirstSceneLoadsOnTheLoadingThreadIntegratesOnTheMainThreadAndBecomesActive)
{
    TestLogCapture log;
    int awakeOnOtherThreads = 0;
    TestComponent::s_OnAwake = [&awakeOnOtherThreads](TestComponent&) {
        if (!IsMainThread())
            ++awakeOnOtherThreads;
    };
    RuntimeSceneManager& scenes = GetSceneManager();
    LoadSceneOperation* operation = scenes.LoadFirstScene(false);
    ASSERT_NE(nullptr, operation);
    TrelmScene& scene = operation->GetScene();
    // Checked before the first frame runs. Integration needs UpdatePreloading, so the scene cannot
    // have left this state yet, however fast the files are read.
    EXPECT_EQ(TrelmScene::kLoading, scene.GetLoadingState());
    EXPECT_STREQ("Start", scene.GetName().c_str());
    EXPECT_STREQ("sharedassets0.assets", scene.GetSharedAssetsPath().c_str());
    ASSERT_TRUE(RunFramesUntilDone(*operation));

    EXPECT_EQ(0, awakeOnOtherThreads);
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(scene.IsLoaded());
    EXPECT_EQ(&scene, scenes.GetActiveScene()) << "the first load into an empty game becomes active";
    ASSERT_EQ(1u, scene.GetRootCount());
    Transform* root = FindRoot(scene, "StartRoot");
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(1u, root->GetChildrenCount());
    EXPECT_STREQ("StartChild", root->GetChild(0).GetGameObject().GetName());
    EXPECT_TRUE(root->GetGameObject().IsActive());
    EXPECT_FALSE(root->IsPersistent()) << "scene objects take a fresh range of IDs";

    // The shared asset was preloaded, the owned asset references it.
    TestReferencingObject* asset = dynamic_cast<TestReferencingObject*>(Object::IDToPointer(SharedAssetID(0)));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(7, asset->m_Count);
    // The owned asset got its instance ID during the load, so the scene's own list is the way to
    // reach it.
    ASSERT_EQ(1u, scene.GetOwnedAssets().size());
    TestReferencingObject* owned = dynamic_cast<TestReferencingObject*>(Object::IDToPointer(scene.GetOwnedAssets()[0]));
    ASSERT_NE(nullptr, owned);
    EXPECT_STREQ("StartOwned", owned->GetName());
    // Equal IDs show that the reference was resolved to the preloaded asset and not to a second
    // copy of it.
    EXPECT_EQ(asset->GetInstanceID(), owned->m_Strong.GetInstanceID());
    // The loaded render settings are the scene's and the current ones.
    Object* settings = scene.GetLevelManager(ManagerContext::kRenderSettings);
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(settings, GetManagerBySlot(ManagerContext::kRenderSettings));
    EXPECT_TRUE(m_Manager->IsObjectAvailable(SharedAssetID(0)));
    EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount()) << "everything read was integrated";
    // An undamaged scene loads without logging. A message captured since the start of the test
    // becomes a failure that shows its text.
    for (const std::string& message : log.Messages())
        ADD_FAILURE() << message;
    // The test holds a reference to the operation it was handed and gives it back after the last
    // read from it.
    SharedObject::Release(operation);
}

// A scene file, or a shared-assets file, that is there and does not read fails the load; a
// scene without a shared-assets file does not.
TEST_F(SceneLoadingTests, AFirstSceneWhoseFilesDoNotReadIsMarkedFailed)
{
    // One way to spoil the data folder. A null damagedFile overwrites nothing, and failed is the
    // expected answer of HasLoadFailed().
    struct Case
    {
        const char* name;
        const char* damagedFile;
        bool removeSharedAssets;
        bool failed;
    };
    // The missing file first: a stream keeps its last open result.
    const Case cases[] = {
        { "no shared assets", nullptr, true, false },
        { "damaged scene file", "level0", false, true },
        { "damaged shared assets", "sharedassets0.assets", false, true },
    };
    for (const Case& test : cases)
    {
        // Restores the files first, so damage does not pile up: level0 reads again by the time the
        // third case damages the shared assets.
        WriteScene(0, "Start");
        if (test.damagedFile != nullptr)
            m_Scratch.Write(test.damagedFile, "not a serialized file, long enough to be read as a header");
        if (test.removeSharedAssets)
            std::remove((m_Scratch / "sharedassets0.assets").c_str());
        // Closes what an earlier pass may have opened, so that the load reads the files as they
        // now are on disk.
        m_Manager->UnloadStream("level0", true);
        m_Manager->UnloadStream("sharedassets0.assets", true);
        TestLogCapture log;
        RuntimeSceneManager& scenes = GetSceneManager();
        // With true the load completes inside the call, so the active scene can be read at once
        // without running frames.
        scenes.LoadFirstScene(true);
        TrelmScene* scene = scenes.GetActiveScene();
        // Holds for the damaged cases too: a failed load still leaves an active scene, and the
        // failure shows in its mark.
        ASSERT_NE(nullptr, scene) << test.name;
        EXPECT_EQ(test.failed, scene->HasLoadFailed()) << test.name;
        // A failed load has to log something. The case without shared assets makes no demand on
        // the log either way.
        if (test.failed)
        {
            EXPECT_NE(0u, log.Count()) << test.name;
        }
        // TearDown runs once, after the whole loop, so each pass empties the game itself. The next
        // first load then becomes active again.
        scenes.UnloadScenesForSingleLoad();
        GameObjectUtility::DestroyWorldObjects();
    }
}

TEST_F(SceneLoadingTests, TheSameSceneLoadedTwiceAdditivelyHasDistinctObjectsAndKeepsTheActiveScene)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    TrelmScene* first = scenes.GetActiveScene();
    ASSERT_NE(nullptr, first);
    LoadSceneParameters additive;
    additive.loadMode = kLoadSceneAdditive;
    // Both requests are queued before a frame runs and reach the same scene by different routes:
    // the first by name with index -1, the second by build index 1.
    LoadSceneOperation* a = scenes.LoadSceneAsync("Next", -1, additive, false);
    LoadSceneOperation* b = scenes.LoadSceneAsync("", 1, additive, false);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // Waiting for the second is enough. Operations finish in the order they were queued, so the
    // first has to be done by then, which the next line confirms.
    ASSERT_TRUE(RunFramesUntilDone(*b));
    EXPECT_TRUE(a->IsDone());
    EXPECT_EQ(first, scenes.GetActiveScene());
    Transform* rootA = FindRoot(a->GetScene(), "NextRoot");
    Transform* rootB = FindRoot(b->GetScene(), "NextRoot");
    ASSERT_NE(nullptr, rootA);
    ASSERT_NE(nullptr, rootB);
    EXPECT_NE(rootA, rootB);
    EXPECT_NE(a->GetScene().GetHandle(), b->GetScene().GetHandle());
    // An additive load does not make its managers current.
    EXPECT_EQ(first->GetLevelManager(ManagerContext::kRenderSettings), GetManagerBySlot(ManagerContext::kRenderSettings));
    // The first scene plus the two additive copies.
    EXPECT_EQ(3u, scenes.GetSceneCount());
    SharedObject::Release(a);
    SharedObject::Release(b);
}

namespace
{
    // What the hook saw at the moment it was called. Both flags have to be copied then, because by
    // the time the test looks, the scene and its operation are finished and the order can no
    // longer be told.
    struct IntegratedScene
    {
        TrelmScene* scene;
        bool sceneLoaded;
        bool operationDone;
    };
    // The hook is a plain function pointer without a context argument, so its records and the
    // operation to watch live at namespace scope.
    std::vector<IntegratedScene> s_IntegratedScenes;
    const AsyncOperation* s_WatchedOperation = nullptr;
    void RecordIntegratedScene(TrelmScene* scene)
    {
        // Without a watched operation, operationDone is stored as false. That is the case for the
        // two synchronous loads, so the flag means something in the first record alone.
        s_IntegratedScenes.push_back({ scene, scene->IsLoaded(), s_WatchedOperation != nullptr && s_WatchedOperation->IsDone() });
    }
}

// The player's after-load work runs once per scene load, after the scene is in place and
// before the operation is done; a load of the same scene twice is told twice.
TEST_F(SceneLoadingTests, EachIntegratedSceneLoadIsHandedToTheHookBeforeItsOperationIsDone)
{
    s_IntegratedScenes.clear();
    SetSceneLoadHooks({&RecordIntegratedScene});
    RuntimeSceneManager& scenes = GetSceneManager();
    LoadSceneOperation* first = scenes.LoadFirstScene(false);
    ASSERT_NE(nullptr, first);
    // Set after the request but before the first frame. Integration happens in a frame, so the
    // hook cannot have run before the pointer is in place.
    s_WatchedOperation = first;
    ASSERT_TRUE(RunFramesUntilDone(*first));
    // The synchronous loads below must not be measured against an operation that is already done.
    s_WatchedOperation = nullptr;
    ASSERT_EQ(1u, s_IntegratedScenes.size());
    EXPECT_EQ(&first->GetScene(), s_IntegratedScenes[0].scene);
    EXPECT_TRUE(s_IntegratedScenes[0].sceneLoaded);
    EXPECT_FALSE(s_IntegratedScenes[0].operationDone);

    LoadSceneParameters additive;
    additive.loadMode = kLoadSceneAdditive;
    ASSERT_TRUE(scenes.LoadSceneSync("Next", -1, additive));
    ASSERT_TRUE(scenes.LoadSceneSync("Next", -1, additive));
    // A default-constructed struct holds a null pointer and so removes the hook, which would
    // otherwise keep recording during later tests.
    SetSceneLoadHooks({});
    ASSERT_EQ(3u, s_IntegratedScenes.size());
    // Different scenes in the last two records show two separate loads, not one load told twice.
    EXPECT_NE(s_IntegratedScenes[1].scene, s_IntegratedScenes[2].scene);
    SharedObject::Release(first);
}

// The first scene runs the before-load methods while it is awoken and the after-load methods
// once it is in place; scripts' loads run neither.
TEST_F(SceneLoadingTests, TheFirstSceneRunsItsOnLoadMethodsAndScriptLoadsDoNot)
{
    RuntimeInitializeOnLoadManager* methods = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
    methods->GetAssemblyNames().push_back(core::string(Tarnix::kGameImageFileName));
    methods->GetNamespaceNames().push_back(core::string("Game"));
    ClassInfo& owner = methods->GetClassInfos().emplace_back();
    owner.m_ClassName = "OnLoadHooks";
    // The order fixes the positions in the method table: BeforeScene is 0 and AfterScene is 1.
    for (const char* name : { "BeforeScene", "AfterScene" })
        methods->GetClassMethodInfos().emplace_back().m_MethodName = name;
    // The phase lists hold positions in the method table, not names, so 0 here and 1 below have to
    // match the loop above.
    methods->GetMethodList(kPhaseBeforeSceneLoad, false)->push_back(0);
    methods->GetMethodList(kPhaseAfterSceneLoad, false)->push_back(1);
    // The load finds the methods through this global slot, so it is filled before LoadFirstScene.
    SetManagerBySlot(ManagerContext::kRuntimeInitializeOnLoadManager, methods);
    SceneLoadingScripts::s_Calls.clear();

    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    // The comparison covers order, count and timing: the first method ran while the scene was
    // loading, the second once it was loaded.
    EXPECT_EQ((std::vector<std::string>{ "before:loading", "after:loaded" }), SceneLoadingScripts::s_Calls);
    // Covers both load modes. The count checked afterwards stays at the two entries the first
    // scene made.
    for (int32_t mode : { kLoadSceneSingle, kLoadSceneAdditive })
    {
        LoadSceneParameters parameters;
        parameters.loadMode = mode;
        ASSERT_TRUE(scenes.LoadSceneSync("Next", -1, parameters));
    }
    EXPECT_EQ(2u, SceneLoadingScripts::s_Calls.size());

    // Emptied before the object is destroyed, so the slot is not left with a dangling pointer.
    SetManagerBySlot(ManagerContext::kRuntimeInitializeOnLoadManager, nullptr);
    Object::DestroyObject(methods);
}

TEST_F(SceneLoadingTests, ASingleLoadReplacesTheScenesButKeepsDontDestroyOnLoadObjectsAndUnloadsUnusedAssets)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    TrelmScene* first = scenes.GetActiveScene();
    ASSERT_NE(nullptr, first);
    // IDs are kept instead of pointers because the load destroys the objects. Looking up an ID
    // whose object is gone gives null, while an old pointer could not be tested.
    const int32_t firstRootID = FindRoot(*first, "StartRoot")->GetInstanceID();
    GameObject* keeper = CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(*keeper, Transform::GetTypeStatic());
    keeper->SetName("Keeper");
    keeper->Activate();
    // A flag set beforehand shows that the load removes just its own mark: the value has to be 1
    // again afterwards, neither 0 nor 1 with further bits.
    keeper->SetHideFlags(1);
    ASSERT_TRUE(DontDestroyOnLoad(keeper));
    const int32_t keeperID = keeper->GetInstanceID();
    const int32_t firstAssetID = SharedAssetID(0);
    ASSERT_NE(nullptr, Object::IDToPointer(firstAssetID));

    TestLogCapture log;
    // Default parameters ask for a single load, which replaces the scenes that are open.
    LoadSceneOperation* operation = scenes.LoadSceneAsync("Next", -1, LoadSceneParameters(), false);
    ASSERT_NE(nullptr, operation);
    ASSERT_TRUE(RunFramesUntilDone(*operation));
    // The unused-asset collection queued behind the load.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();

    EXPECT_EQ(nullptr, Object::IDToPointer(firstRootID)) << "the replaced scene's objects are gone";
    EXPECT_EQ(1u, scenes.GetSceneCount());
    EXPECT_EQ(&operation->GetScene(), scenes.GetActiveScene());
    // Finding the same pointer under the old ID means the object itself survived and was not
    // created anew.
    ASSERT_EQ(keeper, Object::IDToPointer(keeperID));
    EXPECT_EQ(1u, keeper->GetHideFlags()) << "the keep mark is taken off again";
    EXPECT_EQ(&scenes.GetDontDestroyOnLoadScene(), keeper->GetTransformPtr()->GetRootSceneHandle());
    // Nothing references the first scene's shared asset any more: unloaded, still loadable.
    EXPECT_EQ(nullptr, Object::IDToPointer(firstAssetID));
    EXPECT_TRUE(m_Manager->IsObjectAvailable(firstAssetID));
    EXPECT_NE(nullptr, FindRoot(operation->GetScene(), "NextRoot"));
    for (const std::string& message : log.Messages())
        ADD_FAILURE() << message;
    SharedObject::Release(operation);
}

// Touches held while a scene replaces the others end with them; an additive load keeps them.
TEST_F(SceneLoadingTests, ASingleLoadResetsTheTouchesAndAnAdditiveLoadKeepsThem)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    // Created after the first scene's load, so its reset count covers just the two loads in the
    // loop.
    TestPlatformCalls platform;
    for (int32_t mode : { kLoadSceneAdditive, kLoadSceneSingle })
    {
        SCOPED_TRACE(mode);
        // Filled again on each pass, so the second load also starts with two touches whatever the
        // first one left.
        platform.touches.assign(2, NativeTouch{});
        platform.touches[1].fingerId = 1;
        LoadSceneParameters parameters;
        parameters.loadMode = mode;
        LoadSceneOperation* operation = scenes.LoadSceneAsync("Next", -1, parameters, false);
        ASSERT_NE(nullptr, operation);
        EXPECT_TRUE(RunFramesUntilDone(*operation));
        // The additive pass expects both touches to remain, the single pass expects none.
        EXPECT_EQ(mode == kLoadSceneSingle ? 0u : 2u, platform.touches.size());
        SharedObject::Release(operation);
    }
    // Two loads ran but one reset is expected, the one from the single load.
    EXPECT_EQ(1, platform.touchResets);
}

TEST_F(SceneLoadingTests, HeldActivationStopsAtNinetyPercentUntilAllowed)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    LoadSceneParameters additive;
    additive.loadMode = kLoadSceneAdditive;
    LoadSceneOperation* operation = scenes.LoadSceneAsync("Next", -1, additive, false);
    ASSERT_NE(nullptr, operation);
    // Has to come before the first frame, or an early update could already integrate the scene.
    operation->SetAllowSceneActivation(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // RunFramesUntilDone would not return true here, since a held operation does not become done.
    // The loop waits for kPerformed instead, where reading is over and integration is pending; on
    // a timeout the state check below fails.
    while (operation->GetLoadState() != PreloadManagerOperation::kPerformed && std::chrono::steady_clock::now() < deadline)
        GetPreloadManager().UpdatePreloading();
    // A few more frames show that the operation stays held, and was not merely caught one update
    // before integration.
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(PreloadManagerOperation::kPerformed, operation->GetLoadState());
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    EXPECT_EQ(TrelmScene::kLoading, operation->GetScene().GetLoadingState());
    EXPECT_EQ(0u, operation->GetScene().GetRootCount());

    operation->SetAllowSceneActivation(true);
    // A single update is enough because the reading is already done; what is left is the
    // main-thread integration.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone()) << "the next frame completes it";
    EXPECT_TRUE(operation->GetScene().IsLoaded());
    SharedObject::Release(operation);
}

TEST_F(SceneLoadingTests, AnAwakeCallThatDestroysItsGameObjectLeavesTheSceneConsistent)
{
    // Destroys the whole root, child included, from within the awake call of its own component.
    // The load then has to go on without objects it was about to handle.
    TestComponent::s_OnAwake = [](TestComponent& component) {
        if (component.GetGameObjectPtr() != nullptr && std::string(component.GetGameObject().GetName()) == "StartRoot")
            GameObjectUtility::DestroyObjectFully(component.GetGameObjectPtr());
    };
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    TrelmScene* scene = scenes.GetActiveScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(nullptr, FindRoot(*scene, "StartRoot"));
}

TEST_F(SceneLoadingTests, ATransformChildThatCannotBeLoadedIsDroppedBeforeTheHierarchyIsBuilt)
{
    // Overwrites the "Start" files from SetUp before the first load opens them, this time without
    // the child.
    WriteScene(0, "Start", 1, false);
    TestLogCapture log;
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    TrelmScene* scene = scenes.GetActiveScene();
    ASSERT_NE(nullptr, scene);
    Transform* root = FindRoot(*scene, "StartRoot");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(0u, root->GetChildrenCount());
    // Dropping the child must not stop the build: the root still gets a hierarchy, just one
    // without children.
    EXPECT_NE(nullptr, root->GetHierarchy());
    const std::vector<std::string>& messages = log.Messages();
    // Counts exact matches, so the missing child has to be reported once. Other messages in the
    // log do not fail this check.
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(), "CheckConsistency: Transform child can't be loaded"));
}

TEST_F(SceneLoadingTests, AMissingSceneFileIsReportedAndLoadsAnEmptyScene)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    // "Next" has not been loaded yet, so its file can go away here without an open stream still
    // serving the old contents.
    ASSERT_TRUE(DeleteFileOrDirectory((m_Scratch / "level1").c_str(), false));
    LoadSceneParameters additive;
    additive.loadMode = kLoadSceneAdditive;
    TestLogCapture log;
    LoadSceneOperation* operation = scenes.LoadSceneAsync("Next", -1, additive, false);
    ASSERT_NE(nullptr, operation);
    ASSERT_TRUE(RunFramesUntilDone(*operation));
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("The scene file 'level1' could not be opened; the scene loads empty."));
    // A missing file does not leave the load hanging: the operation completes and the scene counts
    // as loaded, with no roots.
    EXPECT_TRUE(operation->GetScene().IsLoaded());
    EXPECT_EQ(0u, operation->GetScene().GetRootCount());
    SharedObject::Release(operation);
}

namespace
{
    // Kept as an ID, so a callback that runs after the object is gone finds null and does nothing.
    int32_t s_DoomedOnSceneUnload = 0;
    int s_AfterAwakeCalls = 0;

    void DestroyKeeperOnSceneUnload(int32_t)
    {
        if (Object* doomed = Object::IDToPointer(s_DoomedOnSceneUnload))
            GameObjectUtility::DestroyObjectFully(doomed);
    }

    // Destroys the first root of the scene that just woke.
    void DestroyFirstRootAfterAwake(int32_t sceneHandle, AwakeFromLoadQueue&, int)
    {
        // Counted ahead of the null checks, so a call for a scene without roots would show up in
        // the total as well.
        ++s_AfterAwakeCalls;
        TrelmScene* scene = GetSceneManager().GetSceneByHandle(sceneHandle);
        // An earlier callback or the file itself may have left the scene without roots.
        if (scene != nullptr && scene->GetFirstRoot() != nullptr)
            GameObjectUtility::DestroyObjectFully(scene->GetFirstRoot()->GetGameObjectPtr());
    }
}

// Destroys objects at two delicate points of a single load: a kept object while the old scene is
// unloaded, and the new scene's root right after it woke.
TEST_F(SceneLoadingTests, CallbacksThatDestroyDuringASingleLoadLeaveEveryListConsistent)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    GameObject* keeper = CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(*keeper, Transform::GetTypeStatic());
    keeper->Activate();
    ASSERT_TRUE(DontDestroyOnLoad(keeper));
    s_DoomedOnSceneUnload = keeper->GetInstanceID();
    s_AfterAwakeCalls = 0;
    // Registered once the first scene is in place, so the single load below is the one that
    // triggers them and the call count is expected to be 1.
    GlobalCallbacks::Get().SceneUnloaded().Register(&DestroyKeeperOnSceneUnload);
    GlobalCallbacks::Get().AfterSceneAwake().Register(&DestroyFirstRootAfterAwake);

    LoadSceneOperation* operation = scenes.LoadSceneAsync("Next", -1, LoadSceneParameters(), false);
    ASSERT_NE(nullptr, operation);
    // The result is stored and asserted after both callbacks are unregistered. A failing ASSERT
    // returns from the test at once and would leave them registered for later tests.
    const bool done = RunFramesUntilDone(*operation);
    GlobalCallbacks::Get().AfterSceneAwake().Unregister(&DestroyFirstRootAfterAwake);
    GlobalCallbacks::Get().SceneUnloaded().Unregister(&DestroyKeeperOnSceneUnload);
    ASSERT_TRUE(done);

    EXPECT_EQ(1, s_AfterAwakeCalls);
    EXPECT_EQ(nullptr, Object::IDToPointer(s_DoomedOnSceneUnload));
    // The keeper was the one object moved into this scene, so its destruction has to leave the
    // root list empty.
    EXPECT_EQ(nullptr, scenes.GetDontDestroyOnLoadScene().GetFirstRoot());
    TrelmScene& scene = operation->GetScene();
    EXPECT_TRUE(scene.IsLoaded());
    EXPECT_EQ(0u, scene.GetRootCount()) << "the destroyed root left the root list";
    EXPECT_EQ(&scene, scenes.GetActiveScene());
    SharedObject::Release(operation);
}

TEST_F(SceneLoadingTests, ASceneWithTwoRenderSettingsReportsTheSecondAndKeepsTheFirst)
{
    // Replaces the "Next" files from SetUp with a level that holds two render settings.
    WriteScene(1, "Next", 2);
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.LoadFirstScene(true);
    LoadSceneParameters additive;
    additive.loadMode = kLoadSceneAdditive;
    TestLogCapture log;
    LoadSceneOperation* operation = scenes.LoadSceneAsync("Next", -1, additive, false);
    ASSERT_NE(nullptr, operation);
    ASSERT_TRUE(RunFramesUntilDone(*operation));
    // One message for two managers: the first is accepted silently and the surplus one is
    // reported.
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Multiple managers are loaded of type: RenderSettings"));
    // The second one read (the higher ID of the scene's fresh range) is the one reported.
    const int32_t kept = operation->GetScene().GetLevelManagerID(ManagerContext::kRenderSettings - TrelmScene::kFirstLevelManagerSlot);
    // Rules out an empty slot, whose 0 would also pass the next comparison against a positive ID.
    EXPECT_NE(0, kept);
    EXPECT_LT(kept, log.InstanceIDs()[0]);
    // The reported one belongs to no scene: nothing else destroys it.
    Object::DestroyObject(Object::IDToPointer(log.InstanceIDs()[0]));
    SharedObject::Release(operation);
}
