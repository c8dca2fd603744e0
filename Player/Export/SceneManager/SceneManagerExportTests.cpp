/*
 * Runs the scene bindings against the real scene manager, with two fresh scenes for each test. The
 * first scene is active and receives the game objects a test makes; the second is the destination
 * of moves and the one whose state gets changed. Game objects are remembered by ID and destroyed
 * before the scenes are unloaded. A log capture lives as long as the fixture, and a message left
 * in it at the end fails the test.
 */
#include "Player/Export/SceneManager/SceneManagerExport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/SceneScriptEvents.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include "Player/Export/ExportTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    typedef Tarnix::List<TrelmEngine::GameObject*> RootList;

    class SceneManagerExportTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The order matters: the first scene stays active, and the second, made last, has the
            // highest index.
            m_First = GetSceneManager().CreateAndActivateEmptyScene();
            m_Second = GetSceneManager().CreateScene(0);
        }

        void TearDown() override
        {
            // Some tests destroy game objects themselves. Their IDs then give null here, where a
            // stored pointer would dangle.
            for (int32_t id : m_GameObjects)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
            GetSceneManager().UnloadScenesForSingleLoad();
            // Checked after the unload, so messages logged by the clean-up count as well.
            for (const std::string& message : m_SceneEvents.Messages())
                ADD_FAILURE() << "unexpected: " << message;
        }

        // A root of the active scene, or a child of parent.
        GameObject& Make(const char* name, GameObject* parent = nullptr)
        {
            // The Transform is what makes the object a root of the active scene. Giving it a
            // parent below takes it off the list of roots.
            GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(gameObject.GetInstanceID());
            if (parent != nullptr)
                gameObject.GetTransformPtr()->SetParent(parent->GetTransformPtr());
            return gameObject;
        }

        // The script side's scene events have no subscribers here: the scene changes of every
        // test raise them without a word.
        TestLogCapture m_SceneEvents;
        TrelmScene* m_First = nullptr;
        TrelmScene* m_Second = nullptr;
        std::vector<int32_t> m_GameObjects;
    };
}

// The three script methods run with nobody subscribed: nothing is logged.
TEST_F(SceneManagerExportTests, SceneEventsWithoutSubscribersPassQuietly)
{
    // This capture sees the three calls only, apart from the fixture's own.
    TestLogCapture log;
    SceneScriptEvents::SceneLoaded(m_Second->GetHandle(), 1);
    SceneScriptEvents::ActiveSceneChanged(m_First->GetHandle(), m_Second->GetHandle());
    SceneScriptEvents::SceneUnloaded(m_Second->GetHandle());
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

TEST_F(SceneManagerExportTests, AHandleWithoutASceneIsInvalidNamelessEmptyAndLeavesTheListAlone)
{
    // The second value is the sum of both live handles plus 1000, so with positive handles it is
    // larger than either.
    const int32_t handles[] = {0, m_First->GetHandle() + m_Second->GetHandle() + 1000};
    RootList* list = RootList::New(2);
    for (int32_t handle : handles)
    {
        EXPECT_FALSE(Bind_Scene_IsValidInternal(handle)) << handle;
        EXPECT_EQ(nullptr, Bind_Scene_GetNameInternal(handle)) << handle;
        EXPECT_FALSE(Bind_Scene_GetIsLoadedInternal(handle)) << handle;
        EXPECT_EQ(0, Bind_Scene_GetRootCountInternal(handle)) << handle;
        Bind_Scene_GetRootGameObjectsInternal(handle, list);
        EXPECT_EQ(0, list->m_Size) << handle;
        // The version still being 0 shows the list was not touched at all, not even emptied and
        // left at size 0.
        EXPECT_EQ(0, list->m_Version) << handle;
    }
}

TEST_F(SceneManagerExportTests, ASceneAnswersItsStateAndItsRootGameObjectsInRootOrder)
{
    GameObject& a = Make("A");
    // Made between the two roots, so a walk over all game objects would give 3, or put the child
    // in B's place.
    Make("Child", &a);
    GameObject& b = Make("B");
    const int32_t handle = m_First->GetHandle();
    EXPECT_TRUE(Bind_Scene_IsValidInternal(handle));
    EXPECT_TRUE(Bind_Scene_GetIsLoadedInternal(handle));
    EXPECT_EQ(2, Bind_Scene_GetRootCountInternal(handle));
    // A scene that is loading is valid but not loaded, so the two answers must differ.
    m_Second->SetLoadingState(TrelmScene::kLoading);
    EXPECT_TRUE(Bind_Scene_IsValidInternal(m_Second->GetHandle()));
    EXPECT_FALSE(Bind_Scene_GetIsLoadedInternal(m_Second->GetHandle())) << "loaded means load state 2 only";
    // Put back before TearDown unloads the scene.
    m_Second->SetLoadingState(TrelmScene::kLoaded);

    RootList* list = RootList::New(2);
    // A list's version tells running enumerators that it changed. Starting from 5, one fill must
    // give 6, however many elements it stores.
    list->m_Version = 5;
    Bind_Scene_GetRootGameObjectsInternal(handle, list);
    ASSERT_EQ(2, list->m_Size);
    EXPECT_EQ(6, list->m_Version);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&a), list->m_Items->Data()[0]);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&b), list->m_Items->Data()[1]);
}

// Script code sizes the list to the root count before the call; a list that is shorter anyway
// gets only what fits, never a write past its backing array.
TEST_F(SceneManagerExportTests, AShortListIsFilledOnlyToTheLengthOfItsArray)
{
    // Three roots meet arrays of 0, 1 and 3 places, so the size must end at 0, 1 and 3.
    GameObject& a = Make("A");
    Make("B");
    Make("C");
    struct Case
    {
        int32_t capacity;
        int32_t stored;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}})
    {
        RootList* list = RootList::New(c.capacity);
        Bind_Scene_GetRootGameObjectsInternal(m_First->GetHandle(), list);
        EXPECT_EQ(c.stored, list->m_Size) << c.capacity;
        // The version goes up even when nothing fits, unlike with an invalid handle, where the
        // list is left alone.
        EXPECT_EQ(1, list->m_Version) << c.capacity;
        if (c.stored > 0)
        {
            EXPECT_EQ(Scripting::ScriptingWrapperFor(&a), list->m_Items->Data()[0]) << c.capacity;
        }
    }
}

TEST_F(SceneManagerExportTests, ScenesAreCountedAndFoundByIndexAndTheActiveOneByHandle)
{
    const int32_t count = Bind_SceneManager_get_sceneCount();
    // The following index is worked out from this count, so a wrong one stops the test.
    ASSERT_EQ(int32_t(GetSceneManager().GetSceneCount()), count);
    ASSERT_GE(count, 2);
    // Starts as a value no test expects back, so a binding that writes nothing fails the
    // comparison.
    int32_t scene = -7;
    Bind_SceneManager_GetSceneAt_Injected(count - 1, &scene);
    EXPECT_EQ(m_Second->GetHandle(), scene);
    Bind_SceneManager_GetActiveScene_Injected(&scene);
    EXPECT_EQ(m_First->GetHandle(), scene);

    // The nearest wrong index on either side: with 2 scenes, -1 and 2 raise while 0 and 1 are
    // good.
    for (int32_t index : {-1, count})
    {
        scene = -7;
        EXPECT_EQ("System.IndexOutOfRangeException: Scene index \"" + std::to_string(index) + "\" is out of range.",
                  ExportTest::RaisedBy([&] { Bind_SceneManager_GetSceneAt_Injected(index, &scene); }));
    }
}

TEST_F(SceneManagerExportTests, MovingAGameObjectChecksTheSceneAndTheRootBeforeAnythingMoves)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", &root);
    GameObject& destroyed = Make("Gone");
    // Fetched while the object still exists. The wrapper outlives the native object, which makes
    // it a non-null argument with nothing behind it.
    ScriptingObjectPtr destroyedWrapper = Scripting::ScriptingWrapperFor(&destroyed);
    GameObjectUtility::DestroyObjectFully(&destroyed);
    TrelmScene* unloaded = GetSceneManager().CreateScene(0);
    // Keeps its handle, so this scene is valid and gets as far as the loaded check.
    unloaded->SetLoadingState(TrelmScene::kNotLoaded);
    // The handles are named variables because the cases hold their addresses, as the binding takes
    // the scene by address.
    const int32_t second = m_Second->GetHandle();
    const int32_t noScene = 0;
    const int32_t unloadedHandle = unloaded->GetHandle();
    struct Case
    {
        ScriptingObjectPtr gameObject;
        const int32_t* scene;
        std::string raised;
    };
    // The cases follow the order of the checks: game object, valid scene, loaded scene, root. The
    // child is paired with a good scene, so only its parent can be the reason for the refusal.
    const Case cases[] = {
        {nullptr, &second, "System.ArgumentNullException: Value cannot be null.\nParameter name: go"},
        {destroyedWrapper, &second, "System.ArgumentNullException: Value cannot be null.\nParameter name: go"},
        {Scripting::ScriptingWrapperFor(&root), &noScene, "System.ArgumentException: Destination scene is not valid"},
        {Scripting::ScriptingWrapperFor(&root), &unloadedHandle, "System.ArgumentException: Destination scene is not loaded"},
        {Scripting::ScriptingWrapperFor(&child), &second, "System.ArgumentException: Gameobject is not a root in a scene"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.raised, ExportTest::RaisedBy([&] { Bind_SceneManager_MoveGameObjectToScene_Injected(c.gameObject, c.scene); }));
        // Checked after every refusal: the root must still be in the first scene, whichever check
        // failed.
        EXPECT_EQ(m_First, root.GetTransformPtr()->GetRootSceneHandle()) << c.raised;
    }
    // Loaded again before TearDown unloads it with the others.
    unloaded->SetLoadingState(TrelmScene::kLoaded);
}

// A listener of the move may destroy the game object it is told about: the move ends there.
TEST_F(SceneManagerExportTests, AMoveListenerThatDestroysTheGameObjectEndsTheMove)
{
    GameObject& moved = Make("Moved");
    const int32_t movedID = moved.GetInstanceID();
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&moved);
    // A lambda without captures converts to a plain function pointer. It is kept in a variable so
    // that the same pointer can be unregistered.
    void (*destroy)(GameObject&, TrelmScene*) = [](GameObject& gameObject, TrelmScene*) { GameObjectUtility::DestroyObjectFully(&gameObject); };
    GlobalCallbacks::Get().GameObjectSceneChanged().Register(destroy);
    const int32_t other = m_Second->GetHandle();
    Bind_SceneManager_MoveGameObjectToScene_Injected(wrapper, &other);
    // The callbacks are global. Left registered, this one would destroy the game objects that
    // later tests move.
    GlobalCallbacks::Get().GameObjectSceneChanged().Unregister(destroy);
    EXPECT_EQ(nullptr, Object::IDToPointer(movedID));
    // The destroyed object must not remain on the destination's list of roots.
    EXPECT_EQ(0u, m_Second->GetRootCount());
    // The wrapper is now without a native object, so using it again raises instead of reaching
    // freed memory.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: go",
              ExportTest::RaisedBy([&] { Bind_SceneManager_MoveGameObjectToScene_Injected(wrapper, &other); }));
}

TEST_F(SceneManagerExportTests, ARootMovesToAnotherSceneAndMovingItIntoItsOwnChangesNothing)
{
    GameObject& first = Make("First");
    GameObject& second = Make("Second");
    const int32_t own = m_First->GetHandle();
    Bind_SceneManager_MoveGameObjectToScene_Injected(Scripting::ScriptingWrapperFor(&first), &own);
    // With First and Second as roots, taking First out and adding it again would leave Second in
    // front. First still leading shows that nothing was relinked.
    EXPECT_EQ(first.GetTransformPtr(), m_First->GetFirstRoot()) << "the root keeps its place";
    EXPECT_EQ(2u, m_First->GetRootCount());

    const int32_t other = m_Second->GetHandle();
    Bind_SceneManager_MoveGameObjectToScene_Injected(Scripting::ScriptingWrapperFor(&first), &other);
    EXPECT_EQ(m_Second, first.GetTransformPtr()->GetRootSceneHandle());
    EXPECT_EQ(1u, m_Second->GetRootCount());
    // Second moves up to be the first root, so the old scene's list was closed behind the object
    // that left.
    EXPECT_EQ(second.GetTransformPtr(), m_First->GetFirstRoot());
    EXPECT_EQ(1u, m_First->GetRootCount());
}
