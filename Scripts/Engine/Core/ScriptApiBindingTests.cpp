// The script API of application, logging, scenes, resources and the screen over the real
// bindings and engine state.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Player/Player.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "TestSupport/SceneManager/SceneTestTeardown.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace TE = TrelmEngine;
namespace SM = TrelmEngine::SceneManagement;

namespace
{
Tarnix::String* ApiText(const char* text) { return Tarnix::String::New(text); }

// Game.BindingWatch: script callbacks of the log and the scene events.
class BindingWatch : public Tarnix::Object
{
    TARNIX_CLASS(BindingWatch, Tarnix::Object)
public:
    // Writes the log type as its number: a warning ends in 2, a plain message in 3.
    static void Log(Tarnix::String* message, Tarnix::String*, TE::LogType type)
    {
        s_Calls.push_back("log " + ScriptingTest::Utf8(message) + " " + std::to_string(int(type)));
    }
    static void ThrowingLog(Tarnix::String* message, Tarnix::String*, TE::LogType)
    {
        // Recorded before raising, so the call is counted even though it never returns normally.
        s_Calls.push_back("throwing log " + ScriptingTest::Utf8(message));
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "the log callback fails");
    }
    static void Loaded(SM::Scene scene, SM::LoadSceneMode mode)
    {
        // Reads the name through the handle while the event runs, so the recorded text also shows
        // that the scene can already be queried at that moment.
        s_Calls.push_back("loaded " + ScriptingTest::Utf8(scene.GetName()) + " mode " + std::to_string(int(mode)));
    }

    static Tarnix::Class* Class()
    {
        static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<BindingWatch>(Tarnix::Image::Create("ScriptApiBindingTests.dll"), "Game", "BindingWatch")
                                                  .Method("Log", &BindingWatch::Log)
                                                  .Method("ThrowingLog", &BindingWatch::ThrowingLog)
                                                  .Method("Loaded", &BindingWatch::Loaded)
                                                  .Get();
        return s_Class;
    }
    template<class D>
    static D* Handler(const char* method, int parameters)
    {
        // The parameter count comes from the caller because the log callbacks take three
        // parameters and the scene handler two.
        return ScriptingTest::StaticMethodDelegate<D>(Class(), method, parameters);
    }
    static inline std::vector<std::string> s_Calls;
};

// One callback stays subscribed for both messages and a second, throwing one joins only for the
// last. The console must show the failure once, and the recorded calls must show that it was not
// sent back to the callbacks.
TEST(ScriptApiBindingTests, LogCallbacksGetEachMessageOnceAndAThrowingCallbackDoesNotRecurse)
{
    BindingWatch::s_Calls.clear();
    auto* log = BindingWatch::Handler<TE::LogCallback>("Log", 3);
    auto* throwing = BindingWatch::Handler<TE::LogCallback>("ThrowingLog", 3);
    {
        ConsoleCapture console;
        TE::Application::AddLogMessageReceived(log);
        TE::Debug::LogWarning(ApiText("careful"));
        // Joins after the warning, so the throwing callback sees "once" but not "careful".
        TE::Application::AddLogMessageReceived(throwing);
        TE::Debug::Log(ApiText("once"));
        TE::Application::RemoveLogMessageReceived(throwing);
        TE::Application::RemoveLogMessageReceived(log);
        // The callback's exception is logged, one level deeper, so not handed to the callbacks again.
        const std::string text = console.Text();
        const size_t failure = text.find("the log callback fails");
        EXPECT_NE(std::string::npos, failure) << text;
        // Searching again from one character past the first hit finds nothing, so the failure was
        // printed exactly once.
        EXPECT_EQ(std::string::npos, text.find("the log callback fails", failure + 1)) << text;
    }
    // Three entries, not four: had the failure been handed on, the first callback would have added
    // a line for it as well.
    EXPECT_EQ((std::vector<std::string>{"log careful 2", "log once 3", "throwing log once"}), BindingWatch::s_Calls);
}

TEST(ScriptApiBindingTests, LoggingAThrownExceptionLogsItsClassMessageAndStack)
{
    Tarnix::Exception* thrown = ScriptingTest::RaisedException([] {
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "the board is full");
    });
    ASSERT_NE(nullptr, thrown);
    // The stack text is set by hand so that the test has a fixed line to look for. It is stored
    // through the collector, not by plain assignment, because the field refers to a collected
    // object.
    Tarnix::Collector::StoreReference(&thrown->m_StackTrace, ApiText("Game.Board:Drop (int)"));
    ConsoleCapture console;
    TE::Debug::LogException(thrown);
    const std::string text = console.Text();
    EXPECT_NE(std::string::npos, text.find("InvalidOperationException: the board is full")) << text;
    EXPECT_NE(std::string::npos, text.find("Game.Board:Drop (int)")) << text;
}

TEST(ScriptApiBindingTests, ApplicationAndScreenReadThePlatform)
{
    // Answers the platform calls for this test, so the values set on it are the ones the script
    // getters must return.
    TestPlatformCalls platform;
    platform.screenWidth = 750;
    platform.screenHeight = 1334;
    platform.screenDpi = 326.0f;
    // 1 is the value of Portrait, checked below through the script enum.
    platform.screenOrientation = 1;
    EXPECT_EQ(750, TE::Screen::GetWidth());
    EXPECT_EQ(1334, TE::Screen::GetHeight());
    EXPECT_FLOAT_EQ(326.0f, TE::Screen::GetDpi());
    EXPECT_EQ(TE::ScreenOrientation::Portrait, TE::Screen::GetScreenOrientation());

    // The target frame rate belongs to the engine, not to this test, so the old value is kept and
    // put back after the checks.
    const int before = GetTargetFrameRate();
    TE::Application::SetTargetFrameRate(40);
    EXPECT_EQ(40, GetTargetFrameRate());
    // Asserted, not just expected, because reading the last element of an empty vector is
    // undefined.
    ASSERT_FALSE(platform.framerateChanges.empty());
    EXPECT_EQ(40, platform.framerateChanges.back()) << "the display link is told";
    SetTargetFrameRate(before);

    TE::Application::OpenURL(ApiText("https://example.org/levels?id=3;rm -rf"));
    // A null address raises nothing and reaches the platform as an empty string, the second entry
    // below.
    TE::Application::OpenURL(nullptr);
    EXPECT_EQ((std::vector<std::string>{"https://example.org/levels?id=3;rm -rf", ""}), platform.openedURLs) << "handed on as text, never run";

    EXPECT_EQ(8, TE::Application::GetPlatform());
    EXPECT_FALSE(TE::Application::GetIsEditor());
    EXPECT_EQ("2019.1.12f1", ScriptingTest::Utf8(TE::Application::GetTrelmVersion()));
    EXPECT_TRUE(TE::Cursor::GetVisible());
    TE::Cursor::SetVisible(false);
    EXPECT_TRUE(TE::Cursor::GetVisible()) << "a touch screen has no cursor to hide";
    // Unlike the visibility, the lock state reads back as it was set, so it is returned to None
    // afterwards.
    TE::Cursor::SetLockState(TE::CursorLockMode::Confined);
    EXPECT_EQ(TE::CursorLockMode::Confined, TE::Cursor::GetLockState());
    TE::Cursor::SetLockState(TE::CursorLockMode::None);
}

TEST(ScriptApiBindingTests, ResourcesLoadATextAssetByPathAndAWrongTypeGivesNull)
{
    ResourceManager* resources = CreateObjectFromCode<ResourceManager>();
    // Resource lookups go through the manager in this slot, so it is filled before anything is
    // loaded.
    SetManagerBySlot(ManagerContext::kResourceManager, resources);
    ::TextAsset* level = CreateObjectFromCode<::TextAsset>();
    level->SetScriptText(core::string("row 1: 3 4 5", kMemString));
    resources->AddResource("levels/1", PPtr<Object>(level));

    TE::TextAsset* text = TE::Resources::Load<TE::TextAsset>(ApiText("levels/1"));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("row 1: 3 4 5", ScriptingTest::Utf8(text->GetText()));
    EXPECT_EQ("row 1: 3 4 5", ScriptingTest::Utf8(text->ToString()));
    // Compares pointers: a second load of the same asset gives the same script object, not a new
    // wrapper.
    EXPECT_EQ(text, TE::Resources::Load(ApiText("levels/1"))) << "a path alone matches any engine object";
    // The path exists but holds a text asset, so asking for a game object gives null; the next
    // line gets null because nothing is stored under its path.
    EXPECT_EQ(nullptr, TE::Resources::Load<TE::GameObject>(ApiText("levels/1")));
    EXPECT_EQ(nullptr, TE::Resources::Load<TE::TextAsset>(ApiText("levels/2")));

    // The slot is cleared before the manager is destroyed, so it never points at a dead object.
    SetManagerBySlot(ManagerContext::kResourceManager, nullptr);
    Object::DestroyObject(resources);
    Object::DestroyObject(level);
}

// Two scenes in the build list, written by the data builder into a scratch data folder:
// "level<i>" holds one root "<name>Root" with its transform.
class ScriptScenesTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        BindingWatch::s_Calls.clear();
        CreateAsyncReadManager();
        // The working directory belongs to the whole process, so it is remembered here for
        // TearDown to restore. It moves to the scratch folder because the scene files are found by
        // relative name.
        m_PreviousDirectory = GetCurrentDirectory().c_str();
        SetCurrentDirectory(m_Scratch.Path().c_str());
        SetPersistentManager(&m_Manager);
        WriteScene(0, "Menu");
        // The index must match the scene's position in the build list below: "level1" is the file
        // for the entry at index 1, Assets/Board.trelm.
        WriteScene(1, "Board");
        dynamic_array<core::string> paths(kMemTempAlloc);
        paths.push_back(core::string("Assets/Menu.trelm"));
        paths.push_back(core::string("Assets/Board.trelm"));
        GetSceneManager().SetBuildScenes(paths);
        // Gives the tests an active scene with no roots in it, which they can add to or load
        // beside.
        GetSceneManager().CreateAndActivateEmptyScene();
    }
    void TearDown() override
    {
        EndSceneLoadingTest([] { GameObjectUtility::DestroyWorldObjects(); });
        // Leaves the scratch folder before the base class tears down, so the process does not stay
        // in a folder that belongs to the finished test.
        SetCurrentDirectory(m_PreviousDirectory.c_str());
        DestroyAsyncReadManager();
        FileSystemTest::TearDown();
    }

    // Builds a live root object, writes it and its transform into the level file, then destroys
    // it. What a test later finds under that name must therefore have come from the file.
    void WriteScene(int index, const std::string& name)
    {
        DataFolderWriter writer(m_Scratch.Path().c_str());
        // The null pointer ends the variable list of component names.
        GameObject& root = GameObjectUtility::CreateGameObjectWithComponents((name + "Root").c_str(), "Transform", nullptr);
        const std::string level = "level" + std::to_string(index);
        writer.Add(root, level.c_str());
        writer.Add(*root.GetTransformPtr(), level.c_str());
        ASSERT_TRUE(writer.Write());
        GameObjectUtility::DestroyObjectFully(&root);
    }

    // Loading turns until the operation is done; a watchdog ends the wait.
    static bool RunUntilDone(::AsyncOperation* operation)
    {
        // Uses the steady clock, so a change of the system time can neither shorten nor stretch
        // the 20 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
            GetPreloadManager().UpdatePreloading();
        // Asks again instead of assuming success, because the loop also ends at the deadline;
        // false then means a timeout.
        return operation->IsDone();
    }

    static std::vector<std::string> RootNames(const SM::Scene& scene)
    {
        std::vector<std::string> names;
        Tarnix::ArrayOf<TE::GameObject*>* roots = scene.GetRootGameObjects();
        for (int32_t i = 0; i < roots->GetLength(); ++i)
            names.push_back(ScriptingTest::Utf8((*roots)[i]->GetName()));
        return names;
    }

    // SetUp registers the address of this member, so it has to live as long as the fixture does.
    PathNamePersistentManager m_Manager;
    std::string m_PreviousDirectory;
};

TEST_F(ScriptScenesTests, LoadingAMissingSceneGivesTheInvalidSceneAndOneError)
{
    // Taken before the load, to show that a failed load adds no scene to the list.
    const int32_t count = SM::SceneManager::GetSceneCount();
    TestLogCapture log;
    const SM::Scene scene = SM::SceneManager::LoadScene(ApiText("missing"));
    EXPECT_EQ(0, scene.GetHandle()) << "not the scene last in the list";
    EXPECT_FALSE(scene.IsValid());
    EXPECT_EQ(count, SM::SceneManager::GetSceneCount());
    ASSERT_EQ(1u, log.Count());
    // Position 0 means that the message starts with this text, not merely contains it.
    EXPECT_EQ(0u, log.Messages()[0].find("Scene 'missing' couldn't be loaded")) << log.Messages()[0];
    // Comes after the log was counted, so anything this second attempt logs does not affect the
    // count of one.
    EXPECT_EQ(nullptr, SM::SceneManager::LoadSceneAsync(ApiText("missing")));
}

TEST_F(ScriptScenesTests, AnAsyncLoadHeldBeforeActivationWaitsAtNinetyPercentThenTellsTheSubscribers)
{
    auto* loaded = BindingWatch::Handler<SM::SceneLoadedHandler>("Loaded", 2);
    SM::SceneManager::AddSceneLoaded(loaded);
    // The lower-case name still finds Assets/Board.trelm: neither the folder, the extension nor
    // the letter case has to be given.
    TE::AsyncOperation* twin = SM::SceneManager::LoadSceneAsync(ApiText("board"), SM::LoadSceneMode::Additive);
    ASSERT_NE(nullptr, twin);
    // The script object wraps a native operation; the wait helper needs the native one, the
    // progress checks use the script one.
    auto* operation = static_cast<::AsyncOperation*>(twin->m_Ptr);
    // Set before the first loading turn below, so the load cannot activate before it is held back.
    twin->SetAllowSceneActivation(false);
    {
        TestLogCapture log;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Turns the loader until the progress reaches 0.9 or time runs out. In the second case the
        // checks in the next loop fail and the test does not hang.
        while (twin->GetProgress() < 0.9f && std::chrono::steady_clock::now() < deadline)
            GetPreloadManager().UpdatePreloading();
        // Three further turns show that the load really rests at 0.9 and was not just passing
        // through it.
        for (int frame = 0; frame < 3; ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            EXPECT_FLOAT_EQ(0.9f, twin->GetProgress()) << "frame " << frame;
            EXPECT_FALSE(twin->GetIsDone()) << "frame " << frame;
        }
        // Nothing has been reported yet: the loaded event belongs to the activation, which is
        // still held.
        EXPECT_TRUE(BindingWatch::s_Calls.empty());
        twin->SetAllowSceneActivation(true);
        ASSERT_TRUE(RunUntilDone(operation)) << "the load did not finish in 20 s";
        EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0] : "");
    }
    // Unsubscribed before the final checks, because the event is static and would otherwise keep
    // this handler for later tests.
    SM::SceneManager::RemoveSceneLoaded(loaded);
    EXPECT_FLOAT_EQ(1.0f, twin->GetProgress());
    EXPECT_EQ((std::vector<std::string>{"loaded Board mode 1"}), BindingWatch::s_Calls);
    // An additive load is appended, so the new scene is the last one: with the empty scene at 0
    // and a count of 2, the index is 1.
    const SM::Scene last = SM::SceneManager::GetSceneAt(SM::SceneManager::GetSceneCount() - 1);
    EXPECT_EQ("Board", ScriptingTest::Utf8(last.GetName()));
    EXPECT_EQ((std::vector<std::string>{"BoardRoot"}), RootNames(last)) << "the builder's scene, loaded";
    // Finalized by hand, after the last read through the script object.
    twin->Finalize();
}

TEST_F(ScriptScenesTests, RootGameObjectsFillAShorterListAfterGrowingIt)
{
    // The active scene is the empty one from SetUp, so the three objects made below are its only
    // roots and the exact counts hold.
    const SM::Scene active = SM::SceneManager::GetActiveScene();
    ASSERT_TRUE(active.IsValid());
    // Keeps instance ids, not pointers; the cleanup at the end looks each object up again.
    std::vector<int32_t> made;
    for (const char* name : {"Board", "Camera", "Score"})
        made.push_back(GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr).GetInstanceID());
    // Room for one item only, so taking the three roots forces the list to grow.
    auto* list = Tarnix::List<TE::GameObject*>::New(1);
    list->Add(nullptr); // a stale item
    active.GetRootGameObjects(list);
    // Three, not four: the stale item was cleared before the roots were written.
    ASSERT_EQ(3, list->Count());
    EXPECT_GE(list->Capacity(), 3);
    EXPECT_EQ("Board", ScriptingTest::Utf8((*list)[0]->GetName()));
    EXPECT_EQ("Score", ScriptingTest::Utf8((*list)[2]->GetName()));
    EXPECT_EQ(3, active.GetRootGameObjects()->GetLength());

    // Puts the list at four items before the failing call, so the count of 0 afterwards can only
    // come from the clear.
    list->Add(nullptr);
    EXPECT_EQ(Tarnix::ArgumentException::StaticClass(), ScriptingTest::RaisedClass([&] { SM::Scene{0}.GetRootGameObjects(list); }));
    EXPECT_EQ(0, list->Count()) << "cleared before the invalid scene raised";
    // The scene is valid here, so the exception is due to the null list alone.
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), ScriptingTest::RaisedClass([&] { active.GetRootGameObjects(nullptr); }));
    for (int32_t id : made)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
}
} // namespace
