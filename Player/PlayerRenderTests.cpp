/*
 * Runs the player's rendering and whole loop passes against a device that records its calls as
 * strings, then compares the recorded sequence with the expected one. The fixture points the
 * global device, platform calls and rendering switch at test values before each test and puts the
 * loop's function table back afterwards. Tests that go through PlayerLoop first cut the table down
 * with InstallOnly, so the calls they see come from the named systems alone. PlayerRender is also
 * called directly, where the present flag decides whether the frame is closed or left open for the
 * next call.
 */
#include "Player/Player.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
    // The display hook is a plain function with no context argument, so what it saw is kept here.
    // The list outlives a single test, which is why SetUp empties it.
    std::vector<int> s_DisplayHookCalls;
    void RecordDisplayRender(int index) { s_DisplayHookCalls.push_back(index); }

    // The device's calls without the back buffer's activation between the off-screen and the
    // on-screen cameras (its surfaces' addresses differ from run to run).
    std::vector<std::string> FrameCalls(const RecordingGfxDevice& device)
    {
        std::vector<std::string> calls;
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "SetViewport 0 0" is dropped while "SetBackBufferDisplay 0" stays.
        for (const std::string& call : device.Calls())
            if (call.rfind("SetRenderTargetsImpl ", 0) != 0 && call.rfind("SetViewport ", 0) != 0)
                calls.push_back(call);
        return calls;
    }

    class PlayerRenderTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A copy, taken before a test can change the shared table, so that TearDown can write
            // it back whatever was installed.
            m_SavedCells = GetPlayerLoopFunctionTable();
            SetGfxDevice(&device);
            // The player reaches the displays through the platform calls.
            m_Platform.emplace();
            SetPlayerRenderingEnabled(true);
            s_DisplayHookCalls.clear();
        }
        void TearDown() override
        {
            // The device is a member of the fixture and is destroyed after TearDown, so the global
            // pointer has to let go of it first.
            SetGfxDevice(nullptr);
            m_Platform.reset();
            SetPlayerRenderingEnabled(true);
            // Also removes a displayRender hook set by a test, since the hook is a field of the
            // same table.
            GetPlayerLoopFunctionTable() = m_SavedCells;
            PlayerLoop::Cleanup();
        }

        // Only the given player systems in their cells.
        void InstallOnly(std::initializer_list<const char*> names)
        {
            // Installs everything into an emptied table, keeps that as a copy, empties the table
            // again and copies back the named cells. Whatever the table held before the call is
            // gone.
            PlayerLoopFunctionTable installed = PlayerLoopFunctionTable{};
            GetPlayerLoopFunctionTable() = PlayerLoopFunctionTable{};
            InstallPlayerLoopSystems();
            installed = GetPlayerLoopFunctionTable();
            GetPlayerLoopFunctionTable() = PlayerLoopFunctionTable{};
            for (const char* name : names)
            {
                // The index is used as it comes, so each name must match a known cell exactly.
                const int cell = GetPlayerLoopCellIndex(name);
                GetPlayerLoopFunctionTable().systems[cell] = installed.systems[cell];
            }
        }

        RecordingGfxDevice device;
        PlayerLoopFunctionTable m_SavedCells;
        // Optional so that a test can take the platform calls away with reset() and bring back a
        // fresh set with emplace().
        std::optional<TestPlatformCalls> m_Platform;
    };
}

TEST_F(PlayerRenderTests, RendersEveryActiveDisplayAndPresentsWhenAsked)
{
    m_Platform->displayCount = 3;
    // Of displays 0, 1 and 2 the middle one is off. The expected calls name 0 and 2: the last
    // display keeps its index and does not move up to 1.
    m_Platform->inactiveDisplays = {1};
    GetPlayerLoopFunctionTable().displayRender = &RecordDisplayRender;
    PlayerRender(true);
    EXPECT_EQ((std::vector<std::string>{"BeginFrame", "SetBackBufferDisplay 0", "SetBackBufferDisplay 2", "FinishFrameBookkeeping", "EndFrame", "PresentFrame", "SignalFrameEnd"}),
              FrameCalls(device));
    // An ASSERT, because the next check reads element 1.
    ASSERT_GE(device.Calls().size(), 2u);
    // FrameCalls drops this call, so the raw list is read: element 0 is BeginFrame and element 1
    // must be the activation.
    EXPECT_EQ(0u, device.Calls()[1].rfind("SetRenderTargetsImpl 1 ", 0)) << "the back buffer is made active before the displays render";
    EXPECT_EQ((std::vector<int>{0, 2}), s_DisplayHookCalls);
    EXPECT_FALSE(GetFramePendingPresent());

    device.ClearCalls();
    m_Platform->displayCount = 2;
    m_Platform->inactiveDisplays.clear();
    // Without presenting, the frame stops after its bookkeeping: no EndFrame is recorded and the
    // frame stays pending. BeginFrame appears because the previous render closed its own frame.
    PlayerRender(false);
    EXPECT_EQ((std::vector<std::string>{"BeginFrame", "SetBackBufferDisplay 0", "SetBackBufferDisplay 1", "FinishFrameBookkeeping"}), FrameCalls(device));
    EXPECT_TRUE(GetFramePendingPresent());
}

TEST_F(PlayerRenderTests, LostDeviceIsSkippedWithItsMessage)
{
    struct Case
    {
        bool recoveryReportsSuccess;
        int expectedRecoveries;
    };
    // A device whose recovery fails at once, and one that reports success but never recovers:
    // the second is bounded instead of retried for ever.
    for (const Case c : {Case{false, 1}, Case{true, kMaxDeviceRecoveryAttempts}})
    {
        RecordingGfxDevice lost;
        lost.Lose(c.recoveryReportsSuccess);
        SetGfxDevice(&lost);
        TestLogCapture log;
        PlayerRender(true);
        // Comparing the whole list checks two things: the number of recovery attempts, and that no
        // frame call, not even BeginFrame, reached the lost device.
        EXPECT_EQ(std::vector<std::string>(size_t(c.expectedRecoveries), "HandleInvalidState"), lost.Calls());
        // One message for the skipped frame, however many recoveries were tried.
        ASSERT_EQ(size_t(1), log.Count());
        EXPECT_EQ("Skipped rendering frame because GfxDevice is in invalid state (device lost)", log.Messages()[0]);
        // The lost device ends with this pass of the loop, so the fixture's device takes its place
        // again.
        SetGfxDevice(&device);
    }
}

TEST_F(PlayerRenderTests, RenderingOffSkipsTheRenderingSystems)
{
    InstallOnly({"PostLateUpdate/FinishFrameRendering", "PostLateUpdate/PresentAfterDraw", "PostLateUpdate/PlayerSendFrameComplete"});
    SetPlayerRenderingEnabled(false);
    PlayerLoop();
    EXPECT_TRUE(device.Calls().empty());

    SetPlayerRenderingEnabled(true);
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"BeginFrame", "SetBackBufferDisplay 0", "FinishFrameBookkeeping",
                                        "BeginProfileEvent PlayerEndOfFrame", "EndProfileEvent", "EndFrame", "PresentFrame",
                                        "SignalFrameEnd"}),
              FrameCalls(device));
}

TEST_F(PlayerRenderTests, TargetFrameRateReachesThePlatform)
{
    SetTargetFrameRate(30);
    EXPECT_EQ(30, GetTargetFrameRate());
    SetTargetFrameRate(-1);
    EXPECT_EQ((std::vector<int>{30, -1}), m_Platform->framerateChanges);
}

namespace
{
    // Also keeps the width of the main display's back-buffer rectangle.
    struct RectRecordingGfxDevice : RecordingGfxDevice
    {
        void SetBackBufferDisplay(int displayIndex, const RectInt& rect) override
        {
            // Forwarding keeps the call in the recorded list.
            RecordingGfxDevice::SetBackBufferDisplay(displayIndex, rect);
            if (displayIndex == 0)
                mainWidth = rect.width;
        }
        // Starts at -1 so that a rectangle of width 0 can be told from no call at all.
        int mainWidth = -1;
    };
}

// Without installed platform calls the player renders the main display alone, at no size, and
// a frame-rate change reaches nobody.
TEST_F(PlayerRenderTests, WithoutPlatformCallsOnlyTheMainDisplayRenders)
{
    RectRecordingGfxDevice recorder;
    SetGfxDevice(&recorder);
    m_Platform.reset();
    PlayerRender(false);
    EXPECT_EQ((std::vector<std::string>{"BeginFrame", "SetBackBufferDisplay 0", "FinishFrameBookkeeping"}), FrameCalls(recorder));
    EXPECT_EQ(0, recorder.mainWidth);
    SetTargetFrameRate(30);
    EXPECT_EQ(30, GetTargetFrameRate());
    SetTargetFrameRate(-1);

    recorder.ClearCalls();
    m_Platform.emplace();
    m_Platform->displayCount = 3;
    m_Platform->screenWidth = 640;
    m_Platform->screenHeight = 480;
    PlayerRender(false);
    // The frame the first render began is still open.
    EXPECT_EQ((std::vector<std::string>{"SetBackBufferDisplay 0", "SetBackBufferDisplay 1", "SetBackBufferDisplay 2", "FinishFrameBookkeeping"}),
              FrameCalls(recorder));
    EXPECT_EQ(640, recorder.mainWidth);
    // The recorder is local to this test and must not stay the global device.
    SetGfxDevice(&device);
}

namespace
{
    int s_GameCenterPumps = 0;
    void CountGameCenterPump() { ++s_GameCenterPumps; }
}

TEST_F(PlayerRenderTests, EachFrameRunsTheGameCenterPumpWhenOneIsInstalled)
{
    InstallOnly({"PostLateUpdate/ExecuteGameCenterCallbacks"});
    // The first pass runs with no pump set and has to get through; the counter is zeroed after it,
    // so the expected 2 comes from the two later passes.
    SetGameCenterCallbackPump(nullptr);
    PlayerLoop();
    s_GameCenterPumps = 0;
    SetGameCenterCallbackPump(&CountGameCenterPump);
    PlayerLoop();
    PlayerLoop();
    // The pump is global and would otherwise be called by loops in later tests.
    SetGameCenterCallbackPump(nullptr);
    EXPECT_EQ(2, s_GameCenterPumps);
}

// The audio cells come from the module table's audio row; without the module loaded (this program
// has no audio) they do nothing. The headless player's audio run hears them play.
TEST_F(PlayerRenderTests, TheAudioCellsAreInstalledAndNeedNoAudioModule)
{
    const auto names = {"FixedUpdate/AudioFixedUpdate", "PostLateUpdate/UpdateAudio", "PostLateUpdate/UpdateVideoTextures"};
    InstallOnly(names);
    for (const char* name : names)
    {
        PlayerLoopSystem::UpdateFunction cell = GetPlayerLoopFunctionTable().systems[GetPlayerLoopCellIndex(name)];
        // An ASSERT, since the cell is called just below.
        ASSERT_NE(nullptr, cell) << name;
        TestLogCapture log;
        cell();
        EXPECT_EQ(0u, log.Count()) << name;
    }
}

// The custom render texture cell runs the manager while the player renders: a registered
// texture is initialised (cleared to its colour) by the first rendering frame, not before.
TEST_F(PlayerRenderTests, TheCustomRenderTextureCellRunsTheManagerWhileRendering)
{
    // A copy, whereas caps below refers to the shared values that the test overwrites; the last
    // line writes the copy back.
    const GraphicsCaps saved = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 2048;
    for (uint32_t format : {kFormatRGBA8_UNorm, kFormatD24_UNorm_S8_UInt})
        caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
    InstallOnly({"PostLateUpdate/UpdateCustomRenderTextures"});
    CustomRenderTextureManager::Create();
    CustomRenderTexture* texture = CreateObjectFromCode<CustomRenderTexture>();
    texture->SetWidth(8);
    texture->SetHeight(8);

    SetPlayerRenderingEnabled(false);
    PlayerLoop();
    // No clear while rendering is off, so the single one counted later belongs to the second pass.
    EXPECT_EQ(0, device.Count("Clear"));
    SetPlayerRenderingEnabled(true);
    PlayerLoop();
    EXPECT_EQ(1, device.Count("Clear"));

    // The texture goes before the manager it was used with.
    Object::DestroyObject(texture);
    CustomRenderTextureManager::Destroy();
    GetGraphicsCaps() = saved;
}
