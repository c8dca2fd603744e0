#include "Player/PlayerStartup.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Misc/RoruzEzizudManager.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Player/PlayerLifeCycle.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Player/PlayerLifeCycle.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "Platform/WebSocketKit/WebSocketKit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    std::vector<std::string> s_Alerts;
    void RecordAlert(const char* title, const char* message, const char*) { s_Alerts.push_back(std::string(title) + ": " + message); }

    std::string s_Console;
    int CaptureConsole(int, const char* format, va_list args)
    {
        char text[512];
        vsnprintf(text, sizeof(text), format, args);
        s_Console += text;
        return 0;
    }

    int s_AfterEngineGraphics = 0;
    void CountAfterEngineGraphics() { ++s_AfterEngineGraphics; }

    const char* const kNativeAlert = "Debug: You can attach a native debugger now if you want";
    const char* const kManagedAlert = "Debug: You can attach a managed debugger now if you want";

    class PlayerStartupTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Alerts.clear();
            s_Console.clear();
            s_AfterEngineGraphics = 0;
            PlatformHooks calls;
            calls.alerts.show = &RecordAlert;
            SetPlatformHooks(calls);
            m_PreviousHook = GetConsoleHooks();
            SetConsoleHooks({&CaptureConsole});
        }
        void TearDown() override
        {
            SetConsoleHooks(m_PreviousHook);
            SetPlatformHooks(PlatformHooks{});
            GetBootConfigData().Clear();
        }
        ConsoleHooks m_PreviousHook;
    };
}

// Each wait shows its alert once per process, and only when asked: "maybe" and an absent key
// keep the default, "ON" asks. The managed one is also asked by the environment variable, even
// when it is empty.
TEST_F(PlayerStartupTests, DebuggerWaitsShowTheirAlertOnceWhenAsked)
{
    static bool shown = false;
    if (std::exchange(shown, true))
        GTEST_SKIP() << "the alerts were shown by an earlier run in this process (--gtest_repeat)";
    unsetenv("TRELM_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
    WaitForNativeDebugger();
    WaitForManagedDebugger();
    GetBootConfigData().Set("wait-for-native-debugger", "maybe");
    WaitForNativeDebugger();
    EXPECT_TRUE(s_Alerts.empty());

    GetBootConfigData().Set("wait-for-native-debugger", "ON");
    WaitForNativeDebugger();
    WaitForNativeDebugger();
    setenv("TRELM_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "", 1);
    WaitForManagedDebugger();
    WaitForManagedDebugger();
    unsetenv("TRELM_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
    EXPECT_EQ((std::vector<std::string>{kNativeAlert, kManagedAlert}), s_Alerts);
}

TEST_F(PlayerStartupTests, EngineGraphicsStartOnceUntilCleared)
{
    GlobalCallbacks::Get().AfterEngineGraphics().Register(&CountAfterEngineGraphics);
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ(0u, s_Console.find("Initialize engine version: ")) << s_Console;
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    s_Console.clear();
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ("", s_Console);
    EXPECT_EQ(1, s_AfterEngineGraphics);
    GlobalCallbacks::Get().AfterEngineGraphics().Unregister(&CountAfterEngineGraphics);
}

// Fixed vertex layouts registered before graphics exist get their formats when graphics start
// and lose them when graphics are cleaned up.
TEST_F(PlayerStartupTests, StaticVertexFormatsFollowTheEngineGraphics)
{
    StaticVertexFormat record;
    ASSERT_TRUE(RegisterStaticVertexFormat(record, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor)));
    if (IsEngineGraphicsInitialized())
        CleanupEngineGraphics();
    EXPECT_EQ(nullptr, record.format);
    ASSERT_TRUE(InitializeEngineGraphics());
    ASSERT_NE(nullptr, record.format);
    EXPECT_EQ(record.channelMask, record.format->GetChannelMask());
    CleanupEngineGraphics();
    EXPECT_EQ(nullptr, record.format);
    UnregisterAllStaticVertexFormats();
}

// The graphics start-up makes the shaders' pass context and sets their maximum LOD once; the
// clean-up frees the context and re-arms the LOD for the next start-up.
TEST_F(PlayerStartupTests, EngineGraphicsStartAndCleanUpTheShaders)
{
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_NE(nullptr, GetDefaultPassContextIfAny());
    SetGlobalMaximumShaderLOD(150);
    CleanupEngineGraphics();
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    EXPECT_EQ(nullptr, GetDefaultPassContextIfAny());
    EXPECT_EQ(150, GetGlobalMaximumShaderLOD());

    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_NE(nullptr, GetDefaultPassContextIfAny());
    EXPECT_EQ(INT32_MAX, GetGlobalMaximumShaderLOD());
    SetGlobalMaximumShaderLOD(150);
    // The clean-up re-arms the LOD; another start-up without one keeps the LOD the game set.
    CleanupEngineGraphics();
    InitShaderModuleOnce();
    EXPECT_EQ(INT32_MAX, GetGlobalMaximumShaderLOD());
    SetGlobalMaximumShaderLOD(150);
    InitShaderModuleOnce();
    EXPECT_EQ(150, GetGlobalMaximumShaderLOD());
    SetGlobalMaximumShaderLOD(INT32_MAX);
}

// An empty build list (and no build settings at all) loads nothing and says so.
TEST_F(PlayerStartupTests, AnEmptySceneListLoadsNothing)
{
    const size_t scenesBefore = GetSceneManager().GetSceneCount();
    for (bool withSettings : {false, true})
    {
        BuildSettings* build = withSettings ? CreateObjectFromCode<BuildSettings>() : nullptr;
        SetManagerBySlot(ManagerContext::kBuildSettings, build);
        TestLogCapture log;
        EXPECT_EQ(nullptr, PlayerLoadFirstScene(true));
        EXPECT_EQ(nullptr, LoadFirstScene(false));
        ASSERT_EQ(2u, log.Messages().size());
        EXPECT_EQ("No scene is listed in the build settings: there is no first scene to load", log.Messages()[0]);
        EXPECT_EQ(scenesBefore, GetSceneManager().GetSceneCount());
        if (build != nullptr)
            Object::DestroyObject(build);
    }
}

TEST_F(PlayerStartupTests, ThePlayerDataFolderIsTheBundlesDataFolder)
{
    const core::string folder = GetPlayerDataFolder();
    ASSERT_GE(folder.size(), 5u);
    EXPECT_EQ("/Data", std::string(folder.c_str() + folder.size() - 5));
}

// The engine's start-up installs wss: a secure address goes through the TLS module, whose
// handshake then fails against a peer that hangs up at once.
TEST_F(PlayerStartupTests, SecureWebSocketsGoThroughTheTlsModule)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, ::listen(listener, 1));
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size));
    std::thread peer([listener] {
        const int accepted = ::accept(listener, nullptr, nullptr);
        if (accepted >= 0)
            ::close(accepted);
    });
    WebSocketKit::Client client("wss://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/events", {});
    std::string error;
    EXPECT_FALSE(client.Connect(&error));
    peer.join();
    ::close(listener);
    EXPECT_EQ(0u, error.find("TLS failed for 127.0.0.1: ")) << error;
}

TEST_F(PlayerStartupTests, TheRoruzEzizudManagerExistsFromRuntimeInitialization)
{
    EXPECT_TRUE(IsRoruzEzizudManagerCreated());
    EXPECT_EQ(0u, GetRoruzEzizudManager().GetBundleCount());
}

// The engine's behaviour class replaces no stand-in: ID 114 is MonoBehaviour under Core, numbered,
// and the script managers exist, sized to the numbered types; both script caches are cleared
// when the scripts load again (array 30). main checks that the clean-up frees them.
TEST_F(PlayerStartupTests, TheEngineStartsWithTheBehaviourClassAndTheScriptManagers)
{
    const TypeRecord* behaviour = GetTypeManager().FindTypeByClassID(114);
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ(behaviour, MonoBehaviour::GetTypeStatic());
    EXPECT_STREQ("MonoBehaviour", behaviour->className);
    EXPECT_STREQ("Core", behaviour->module);
    EXPECT_TRUE(behaviour->IsNumbered());

    ASSERT_NE(nullptr, GetExecutionOrderManager());
    EXPECT_EQ(ExecutionOrderManager::kNoAwakeQueue, GetExecutionOrderManager()->GetAwakeQueue(behaviour));
    EXPECT_EQ(0, GetExecutionOrderManager()->GetExecutionOrder(0, behaviour));
    ASSERT_NE(nullptr, GetManagedAttributeManager());

    EXPECT_TRUE(GlobalCallbacks::Get().ScriptsLoaded().IsRegistered(&ManagedAttributeManager::ClearCaches));
    EXPECT_GE(GlobalCallbacks::Get().ScriptsLoaded().GetCount(), 2);
}

namespace
{
    // The quit after a streamed upload larger than the configured ring: once empty, that ring is
    // freed on a job whose fence the upload manager keeps. The statement ends the process.
    void QuitAfterAnOversizedStreamedUpload()
    {
        TestWatchdog watchdog("the quit after an oversized streamed upload hung");
        const ScratchFolder scratch;
        const uint32_t size = (1u << 20) + 4096;
        scratch.Write("stream.resS", std::string(size, 'x'));
        const std::string path = scratch / "stream.resS";
        const AsyncUploadSettings settings{1, true};
        AsyncUploadManager* manager = GetAsyncUploadManager();
        const AsyncUploadHandle handle = manager->QueueUploadRequest(path.c_str(), 0, size, 0, AsyncUploadCallbacks());
        manager->WaitForFence(nullptr, handle, &settings, false);
        manager->TimeSlicedUpdate(nullptr, 0, &settings);
        if (manager->GetRingCapacity() != 0)
        {
            std::fprintf(stderr, "the oversized ring was kept\n");
            std::_Exit(2);
        }
        PlayerCleanup(true);
        RuntimeCleanup();
        std::_Exit(0);
    }
}

// Every clean-up that may wait on a job runs before the job system stops: the player's own
// sequence, in a process of its own.
TEST(PlayerQuitTests, AQuitAfterAnOversizedStreamedUploadEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitAfterAnOversizedStreamedUpload(), ::testing::ExitedWithCode(0), "");
}
