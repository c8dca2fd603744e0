// A scene written by the data builder whose button behaviour carries an event with stored
// listeners on a board behaviour: loaded, raised without a window, the calls land in order.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "TestSupport/SceneManager/SceneTestTeardown.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/StoredListeners.h"
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace EventSceneTest
{
namespace SM = TrelmEngine::SceneManagement;
using TrelmEngine::Events::ListenerMode;
using TrelmEngine::Events::StoredListener;
using TrelmEngine::Events::TrelmEvent;

// Filled by EventBoard's methods and compared as a whole, so a missing, extra or misplaced call
// fails the test.
std::vector<std::string> s_Calls;

// Game.EventBoard: the methods the scene's button calls.
class EventBoard : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(EventBoard, TrelmEngine::MonoBehaviour)
public:
    void MoveSideways(int32_t columns) { s_Calls.push_back("MoveSideways " + std::to_string(columns)); }
    // std::to_string writes a float with six decimals, so 2.5 is recorded as "SetSpeed 2.500000".
    void SetSpeed(float speed) { s_Calls.push_back("SetSpeed " + std::to_string(speed)); }
};

// Game.EventButton: a behaviour with one serialized event.
class EventButton : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(EventButton, TrelmEngine::MonoBehaviour)
public:
    TrelmEvent<>* m_OnClick;
};

void RegisterScripts()
{
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* game = Image::Find(Tarnix::kGameImageFileName);
        ClassBuilder<EventBoard>(game, "Game", "EventBoard")
            .Method("MoveSideways", &EventBoard::MoveSideways)
            .Method("SetSpeed", &EventBoard::SetSpeed);
        // The runtime knows the field as onClick, not by its C++ name. It has to be carried
        // through the scene data, because the test never assigns an event to the loaded button.
        ClassBuilder<EventButton>(game, "Game", "EventButton", TypeAttributes::Public | TypeAttributes::Serializable)
            .Field("onClick", &EventButton::m_OnClick);
        return true;
    }();
    (void)s_Registered;
}

// Gives each test a scratch working directory, its own persistent manager, a read manager and an
// empty active scene. TearDown ends scene loading while the managers are still there, and only
// then takes them down.
class EventSceneTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        RegisterScripts();
        s_Calls.clear();
        CreateAsyncReadManager();
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to restore.
        m_PreviousDirectory = GetCurrentDirectory().c_str();
        SetCurrentDirectory(m_Scratch.Path().c_str());
        SetPersistentManager(&m_Manager);
        GetSceneManager().CreateAndActivateEmptyScene();
    }
    void TearDown() override
    {
        // The script assets the scene loaded outlive it: their identifiers must not meet the
        // next test's files.
        EndSceneLoadingTest([] { DestroyPersistentObjectsOf({MonoScript::GetTypeStatic()}); });
        // Left before the base teardown, because some platforms refuse to delete a directory that
        // a process is working in.
        SetCurrentDirectory(m_PreviousDirectory.c_str());
        DestroyAsyncReadManager();
        FileSystemTest::TearDown();
    }

    template<class T>
    static T& AddScript(GameObject& gameObject)
    {
        // Adding the component yields the native object, while the script's C++ fields and methods
        // are on its wrapper. The wrapper is what callers get, cast to T without a check, so T has
        // to be the class just added.
        Trelm::Component* added = AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(T::StaticClass()));
        EXPECT_NE(nullptr, added);
        return *static_cast<T*>(Scripting::ScriptingWrapperFor(added));
    }

    static StoredListener* Listen(TrelmEvent<>* event, TrelmEngine::Object* target, const char* method, ListenerMode mode)
    {
        auto* listener = static_cast<StoredListener*>(StoredListener::StaticClass()->NewObject());
        // Ctor is called by hand after NewObject and before the fields are set, so it cannot
        // overwrite them. Callers write through m_Arguments as soon as Listen returns.
        listener->Ctor();
        listener->m_Target = target;
        listener->m_MethodName = Tarnix::String::New(method);
        listener->m_Mode = mode;
        // Goes directly into the event's stored list, whose order is the order the test expects
        // the calls in.
        event->m_StoredListeners->m_Listeners->Add(listener);
        return listener;
    }

    // "level2" (build index 2): "Button" whose event calls MoveSideways(1), SetSpeed(2.5) and
    // MoveSideways(-1) on "Board"'s behaviour, with the script assets of both.
    void WriteScene()
    {
        GameObject& board = GameObjectUtility::CreateGameObjectWithComponents("Board", "Transform", nullptr);
        GameObject& button = GameObjectUtility::CreateGameObjectWithComponents("Button", "Transform", nullptr);
        EventBoard& boardScript = AddScript<EventBoard>(board);
        EventButton& buttonScript = AddScript<EventButton>(button);
        TrelmEvent<>* onClick = TrelmEvent<>::New();
        buttonScript.m_OnClick = onClick;
        // The mode and the argument field have to agree: IntArgument goes with m_IntArgument,
        // FloatArgument with m_FloatArgument. Using MoveSideways twice, with 1 and then -1, shows
        // that each listener keeps its own argument and its place around SetSpeed.
        Listen(onClick, &boardScript, "MoveSideways", ListenerMode::IntArgument)->m_Arguments->m_IntArgument = 1;
        Listen(onClick, &boardScript, "SetSpeed", ListenerMode::FloatArgument)->m_Arguments->m_FloatArgument = 2.5f;
        Listen(onClick, &boardScript, "MoveSideways", ListenerMode::IntArgument)->m_Arguments->m_IntArgument = -1;
        // Collecting before the write makes the event, its listeners and their strings survive
        // through references the collector can see, as they would have to in a running game.
        Tarnix::Collector::Collect();

        // The script assets first: a behaviour reads its script while it loads.
        DataFolderWriter writer(m_Scratch.Path().c_str());
        for (Tarnix::Class* klass : {EventBoard::StaticClass(), EventButton::StaticClass()})
            writer.Add(*MonoManager::FindRuntimeScript(klass), "level2");
        for (GameObject* gameObject : {&board, &button})
        {
            // Each object adds itself, its Transform and its script behaviour. With the two script
            // assets that makes 2 + 2 * 3 = 8 objects in level2.
            writer.Add(*gameObject, "level2");
            for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.Add(*gameObject->GetComponentPtrAtIndex(i), "level2");
        }
        ASSERT_TRUE(writer.Write());
        // The originals are destroyed once written, so the button found after loading can only
        // have come from the file.
        GameObjectUtility::DestroyObjectFully(&board);
        GameObjectUtility::DestroyObjectFully(&button);
        dynamic_array<core::string> paths(kMemTempAlloc);
        // A path's position in this list is its build index. Two fillers take 0 and 1, which puts
        // Buttons at 2, the number in the name of the level2 file.
        paths.push_back(core::string("Assets/Unused0.trelm"));
        paths.push_back(core::string("Assets/Unused1.trelm"));
        paths.push_back(core::string("Assets/Buttons.trelm"));
        GetSceneManager().SetBuildScenes(paths);
    }

    // No player loop runs here, so this loop drives preloading itself. The 20 second limit turns a
    // stuck load into a failed test instead of a hang, and the steady clock keeps it independent
    // of changes to the system time. IsDone is read once more at the end, so a load that finishes
    // right at the limit still counts.
    static bool RunUntilDone(::AsyncOperation* operation)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
            GetPreloadManager().UpdatePreloading();
        return operation->IsDone();
    }

    // Installed as the global persistent manager in SetUp. As a fixture member it lives until
    // after TearDown, so loading never outlasts it.
    PathNamePersistentManager m_Manager;
    std::string m_PreviousDirectory;
};

TEST_F(EventSceneTests, AStoredListenerFromSceneDataCallsIntAndFloatMethodsInOrder)
{
    WriteScene();
    // The scene is asked for by its file name without folder or extension. Loading it additively
    // keeps the empty scene from SetUp open.
    TrelmEngine::AsyncOperation* loading = SM::SceneManager::LoadSceneAsync(Tarnix::String::New("Buttons"), SM::LoadSceneMode::Additive);
    ASSERT_NE(nullptr, loading);
    ASSERT_TRUE(RunUntilDone(static_cast<::AsyncOperation*>(loading->m_Ptr)));

    // The additively loaded scene comes after those already open, so the last index names it: with
    // two scenes, 2 - 1 = 1.
    const SM::Scene scene = SM::SceneManager::GetSceneAt(SM::SceneManager::GetSceneCount() - 1);
    Tarnix::ArrayOf<TrelmEngine::GameObject*>* roots = scene.GetRootGameObjects();
    EventButton* button = nullptr;
    // The button is looked up by name, so the test does not depend on the order of the roots. If
    // none matches, button stays null and the next assertion stops the test.
    for (int32_t i = 0; i < roots->GetLength(); ++i)
        if (ScriptingTest::Utf8((*roots)[i]->GetName()) == "Button")
            button = static_cast<EventButton*>((*roots)[i]->GetComponent(TrelmEngine::TypeOf<EventButton>()));
    ASSERT_NE(nullptr, button);
    ASSERT_NE(nullptr, button->m_OnClick);
    // Checking the count first separates listeners lost in the scene data from listeners that
    // loaded but did not call their method.
    ASSERT_EQ(3, button->m_OnClick->m_StoredListeners->m_Listeners->Count());
    // A second collection, now on the loaded objects: the event and its listeners have to be kept
    // alive by the button's field before they are raised.
    Tarnix::Collector::Collect();
    button->m_OnClick->Invoke();
    EXPECT_EQ((std::vector<std::string>{"MoveSideways 1", "SetSpeed 2.500000", "MoveSideways -1"}), s_Calls);
    loading->Finalize(); // hands the native operation back now
}
} // namespace EventSceneTest
