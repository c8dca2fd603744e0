// The display kind's frame flow with an in-process plug-in: start, the per-frame exchange of
// hints and frames, a failed graphics call stopping the display, focus changes reaching scripts,
// the hints' changed bits, the legacy interfaces and the clamp of the plug-in's counts.
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/Subsystems/Display/XRDisplayTestFixture.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestScripts.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace XRDisplayTest
{
namespace
{
    class XRDisplaySubsystemTests : public DisplayFixture
    {
    };

    // Filled by HearFocus and static because the hook takes a plain function; it outlives a test,
    // so whoever uses it clears it first.
    std::vector<bool> s_FocusHeard;
    void HearFocus(bool lost) { s_FocusHeard.push_back(lost); }
}

TEST_F(XRDisplaySubsystemTests, TheFramePopulatedAfterAPresentIsTheOneTheNextFrameRendersWith)
{
    // Two passes with texture ids 5 and 6; the plug-in copies this record out at every populate.
    m_Plugin.frame = MakeFrame(2, 5);
    TestLogCapture log;
    XRDisplaySubsystem* display = Create();
    ASSERT_NE(nullptr, display);
    ASSERT_EQ(0, display->Start());
    EXPECT_EQ((std::vector<std::string>{"start", "populate"}), m_Plugin.calls);
    // Start already made the plug-in populate, but into the graphics side's block. The main side
    // keeps its zeroed block until the exchange inside the next Frame.
    EXPECT_EQ(0, display->GetMainFrame().frame.renderPassCount) << "the start's populate is read after the next GPU wait";

    // Too late for the coming frame: the start's populate has already copied the 2-pass frame. The
    // next Frame therefore renders with texture 5, and its post-present populate picks up this
    // one, which is seen one Frame later with texture 9.
    m_Plugin.frame = MakeFrame(1, 9);
    Frame();
    EXPECT_EQ(2, display->GetMainFrame().frame.renderPassCount);
    EXPECT_EQ(5u, display->GetMainFrame().frame.renderPasses[0].textureId);
    EXPECT_EQ((std::vector<std::string>{"start", "populate", "update", "timeout", "submit", "populate"}), m_Plugin.calls);
    Frame();
    EXPECT_EQ(1, display->GetMainFrame().frame.renderPassCount);
    EXPECT_EQ(9u, display->GetMainFrame().frame.renderPasses[0].textureId);

    display->Stop();
    EXPECT_EQ("stop", m_Plugin.calls.back());
    EXPECT_FALSE(display->IsRunning());
    // Taken after the stop, so any later call into the plug-in, of whatever kind, would make the
    // count differ.
    const size_t calls = m_Plugin.calls.size();
    Frame();
    EXPECT_EQ(calls, m_Plugin.calls.size()) << "a stopped display takes no frame steps";
    EXPECT_EQ(0u, log.Count()) << "nothing logged on the way";
}

TEST_F(XRDisplaySubsystemTests, WithoutAGraphicsProviderTheFrameStaysZeroed)
{
    // With no graphics provider registered there is nothing to populate a frame, while the display
    // itself still starts and runs.
    XRDisplaySubsystem* display = Create(Providers::kDisplayOnly);
    ASSERT_EQ(0, display->Start());
    Frame();
    Frame();
    XRNextFrame zero;
    // memset rather than an initializer, because memcmp below also compares the padding bytes.
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(0, memcmp(&zero, &display->GetMainFrame().frame, sizeof(zero)));
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(nullptr, device) << "the shim stands in for the device";
    EXPECT_TRUE(device->IsActive());
    EXPECT_EQ(nullptr, device->GetEyeTexture(0)) << "texture id 0 names no texture";
    EXPECT_FALSE(device->AreEyeTexturesAllowed());
    EXPECT_EQ(0, device->GetStereoRenderingSetting());
}

TEST_F(XRDisplaySubsystemTests, AFailedGraphicsCallStopsTheDisplayAtTheNextFrameStart)
{
    m_Plugin.frame = MakeFrame(2);
    XRDisplaySubsystem* display = Create();
    ASSERT_EQ(0, display->Start());
    Frame();
    // The code is used up by one call: the next populate returns 1 and the ones after it succeed,
    // so the restart further down meets a working plug-in.
    m_Plugin.populateCode = 1;
    Frame(); // this frame's populate fails
    // Populate is the last step of a frame and its result is read only after the next exchange, so
    // the display is still running here.
    EXPECT_TRUE(display->IsRunning());
    // Two by now, one for each Frame so far; the second frame submitted before its populate
    // failed.
    const int submits = m_Plugin.Count("submit");
    // The exchange brings the failed status to the main side, and the check before rendering stops
    // the display. The graphics thread has its own view of the failure, so submit is skipped as
    // well.
    Frame();
    EXPECT_FALSE(display->IsRunning());
    EXPECT_EQ(submits, m_Plugin.Count("submit")) << "no submit after the failure";
    EXPECT_EQ(1, m_Plugin.Count("stop"));

    // A restart whose plug-in start succeeds clears the failure.
    ASSERT_EQ(0, display->Start());
    Frame();
    Frame();
    EXPECT_TRUE(display->IsRunning());
    // One submit for each of the two frames. Had the old status survived the restart, the count
    // would have stayed at its earlier value.
    EXPECT_EQ(submits + 2, m_Plugin.Count("submit"));
}

TEST_F(XRDisplaySubsystemTests, AFocusChangeIsRaisedOnceToTheHooksAndToScripts)
{
    XRDisplaySubsystem* display = Create();
    ASSERT_EQ(0, display->Start());
    s_FocusHeard.clear();
    // The script record is shared by all tests, so changes left by an earlier one must go before
    // the exact comparison below.
    XRTest::GetRecord().focusChanges.clear();
    XRFrameHooks::Get().onFocusChanged.Register(&HearFocus);
    // A display begins with focus not lost, so a plug-in reporting the same raises nothing.
    Frame();
    EXPECT_TRUE(s_FocusHeard.empty());

    m_Plugin.focusLost = 1;
    Frame();
    // The plug-in reports the loss again here; only a change is raised, so the list below still
    // holds a single entry.
    Frame();
    EXPECT_EQ(std::vector<bool>{true}, s_FocusHeard);
    EXPECT_EQ(std::vector<bool>{false}, XRTest::GetRecord().focusChanges) << "scripts hear whether focus is held";

    // A failed state update changes nothing: the regained focus is heard at the next success.
    m_Plugin.focusLost = 0;
    // Fails only the next update. The plug-in writes the regained focus even in that failing call,
    // which shows that the value is ignored when the result is not 0.
    m_Plugin.updateCode = 1;
    Frame();
    EXPECT_EQ(1u, s_FocusHeard.size());
    EXPECT_TRUE(display->GetFocusLost());
    Frame();
    EXPECT_EQ((std::vector<bool>{true, false}), s_FocusHeard);
    // The script values are the reverse of the hook's: lost true is heard as false, lost false as
    // true.
    EXPECT_EQ((std::vector<bool>{false, true}), XRTest::GetRecord().focusChanges);
    XRFrameHooks::Get().onFocusChanged.Unregister(&HearFocus);
}

namespace
{
    // The listener is a plain function without user data, so the display to destroy reaches it
    // through this static.
    XRDisplaySubsystem* s_ToDestroy = nullptr;
    // Runs inside the display's own early update, so the caller is destroyed while it is still
    // raising the focus change.
    void DestroyOnFocus(bool)
    {
        XRSubsystemManager::Get().DestroySubsystem(s_ToDestroy);
    }
}

TEST_F(XRDisplaySubsystemTests, AFocusListenerMayDestroyTheDisplay)
{
    s_ToDestroy = Create();
    ASSERT_EQ(0, s_ToDestroy->Start());
    XRFrameHooks::Get().onFocusChanged.Register(&DestroyOnFocus);
    XRTest::GetRecord().focusChanges.clear();
    m_Plugin.focusLost = 1;
    // The loss is raised in the early update; the rest of this frame's steps then run with the
    // display already gone.
    Frame();
    // Scripts hear the loss exactly once, although the listener destroyed the display in the
    // middle of raising it.
    EXPECT_EQ(std::vector<bool>{false}, XRTest::GetRecord().focusChanges);
    EXPECT_TRUE(XRSubsystemManager::Get().GetSubsystems().empty());
    Frame();
    // Only the first frame asked the plug-in. A second update would mean that the early update
    // hook still pointed at the destroyed display.
    EXPECT_EQ(1, m_Plugin.Count("update"));
    XRFrameHooks::Get().onFocusChanged.Unregister(&DestroyOnFocus);
}

TEST_F(XRDisplaySubsystemTests, AViewportChangeSetsItsBitAboveTheToleranceUntilTheNextFrameStart)
{
    XRDisplaySubsystem* display = Create();
    ASSERT_EQ(0, display->Start());
    Frame();
    // One frame brings the hints level with the engine's defaults, so the cases below start with
    // no bit set.
    EXPECT_EQ(0u, display->GetMainHints().changed);
    EXPECT_EQ(1.0f, display->GetMainHints().renderViewport[2]);

    // The first scale is 0.00005 away from the 1.0 before it and stays within the tolerance; the
    // second is 0.0002 away from 1.0 and exceeds it. The order matters, since the scale is
    // process-wide and each case starts from what the previous one left.
    const struct
    {
        float scale;
        bool changed;
    } cases[] = {{1.00005f, false}, {1.0002f, true}};
    for (const auto& c : cases)
    {
        XRDisplaySubsystem::SetRenderViewportScale(c.scale);
        Frame();
        EXPECT_EQ(c.changed, (display->GetMainHints().changed & kXRHintViewportChanged) != 0) << c.scale;
        // The scale is unchanged in this frame, so a bit set by the frame before must be cleared
        // again.
        Frame();
        EXPECT_EQ(0u, display->GetMainHints().changed) << c.scale;
    }
    XRDisplaySubsystem::SetRenderScale(2.0f);
    Frame();
    // Compared for equality and not masked: the viewport has not moved since the last case, so the
    // render scale bit must stand alone.
    EXPECT_EQ(kXRHintRenderScaleChanged, display->GetMainHints().changed);
    EXPECT_EQ(2.0f, display->GetMainHints().renderScale);
}

TEST_F(XRDisplaySubsystemTests, NoSinglePassFromThePluginKeepsTheHintOff)
{
    m_Plugin.frame = MakeFrame(2);
    XRDisplaySubsystem* display = Create();
    ASSERT_EQ(0, display->Start());
    Frame();
    Frame();
    EXPECT_EQ(1, display->GetMainHints().singlePassAllowed) << "both passes share culling pass 0";
    // The hint seen above is still on the main thread's side. It takes one more exchange before a
    // populate hands it to the plug-in.
    Frame();
    EXPECT_EQ(1, m_Plugin.lastHints.singlePassAllowed);

    display->Stop();
    m_Plugin.caps.noSinglePass = 2; // any non-zero value clears the plug-in's copy
    // The plug-in hands over its capabilities only in its start call, so the changed value needs a
    // restart to be seen.
    ASSERT_EQ(0, display->Start());
    Frame();
    Frame();
    EXPECT_EQ(0, m_Plugin.lastHints.singlePassAllowed);
}

TEST_F(XRDisplaySubsystemTests, TheFrameCountsAreClampedToWhatTheRecordHoldsWithOneWarning)
{
    m_Plugin.frame = MakeFrame(4);
    // Set by hand after MakeFrame, so the four passes the record can hold are properly filled and
    // only the counts are wrong: 9 becomes 4, 5 becomes 2 and -3 becomes 0.
    m_Plugin.frame.renderPassCount = 9;
    m_Plugin.frame.renderPasses[1].renderParamsCount = 5;
    m_Plugin.frame.renderPasses[2].renderParamsCount = -3;
    XRDisplaySubsystem* display = Create();
    ASSERT_EQ(0, display->Start());
    TestLogCapture log;
    Frame();
    // This frame is rendered with a second populated record that has the same bad counts; it is
    // clamped again but must not log again.
    Frame();
    const XRNextFrame& frame = display->GetMainFrame().frame;
    EXPECT_EQ(4, frame.renderPassCount);
    EXPECT_EQ(2, frame.renderPasses[1].renderParamsCount);
    EXPECT_EQ(0, frame.renderPasses[2].renderParamsCount);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("XR display: the plug-in's frame holds at most 4 render passes of 2 parameter sets; the counts beyond were ignored.", log.Messages()[0]);
    EXPECT_EQ(1, GetIVRDevice()->GetStereoRenderingSetting()) << "pass 1's two sets make the frame single-pass";
}

TEST_F(XRDisplaySubsystemTests, ALegacyPluginGetsTheOldHintsAndItsPosesAreInTrackingSpace)
{
    for (Providers providers : {Providers::kMiddle, Providers::kOldest})
    {
        // Each round needs empty calls and hints. The display of the round before was destroyed
        // first, because its provider records point at this same object.
        m_Plugin = TestPlugin();
        XRDisplaySubsystem* display = Create(providers);
        ASSERT_NE(nullptr, display);
        ASSERT_EQ(0, display->Start());
        // Already true without a frame, since Start makes the legacy populate run once.
        EXPECT_TRUE(display->ArePosesInTrackingSpace());
        XRDisplaySubsystem::SetRenderViewportScale(0.5f);
        Frame();
        // The block the main thread is writing. What is set here travels to the graphics side with
        // the exchange in the next Frame.
        XRFrameHints& hints = display->GetMainHints();
        hints.layers[0].position[0] = 7.0f;
        hints.layerCount = 1;
        hints.layerDescs[0].width = 64;
        hints.layerDescCount = 1;
        // Or-ed in, so the bits the frame itself has set stay as they are.
        hints.changed |= kXRHintLayersRegistered;
        Frame();
        const XRFrameHintsLegacy& old = m_Plugin.lastLegacyHints;
        // The reference still names the block written before the exchange, the one the plug-in was
        // just given. Its first bytes must equal the head of the old record, so both layouts have
        // to begin alike.
        EXPECT_EQ(0, memcmp(old.head, &hints, sizeof(old.head)));
        float viewportWidth = 0.0f;
        // The head is raw bytes, so the value is copied out: 8 bytes past the viewport's start is
        // two floats on, element 2, the width.
        memcpy(&viewportWidth, old.head + offsetof(XRFrameHints, renderViewport) + 8, sizeof(float));
        EXPECT_EQ(0.5f, viewportWidth);
        EXPECT_EQ(7.0f, old.layers[0].position[0]);
        EXPECT_EQ(1, old.layerCount);
        EXPECT_EQ(64, old.layerDescs[0].width);
        EXPECT_EQ(1, old.layerDescCount);
        // The old record has a field of its own where the current one has a bit in changed.
        EXPECT_EQ(1, old.layersRegistered);
        EXPECT_EQ(0, m_Plugin.Count("submit")) << "legacy plug-ins have no submit";
        Destroy(display);
        // The scale is process-wide and would carry over into the next round.
        XRDisplaySubsystem::SetRenderViewportScale(1.0f);
    }
}

TEST_F(XRDisplaySubsystemTests, TheInterfaceRefusesNullArgumentsAndTextureZero)
{
    XRDisplaySubsystem* display = Create();
    const XRSubsystemHandle handle = display->GetHandle();
    const XRDisplaySubsystemInterface& api = Interface();
    XRTextureDesc desc = {};
    uint32_t id = 0;
    void* table = nullptr;
    const XRDisplayProvider provider = {};
    const XRDisplayGraphicsProvider graphics = {&m_Plugin, nullptr, nullptr, nullptr, nullptr};
    // The calls run while this table is being built, from top to bottom; the loop below only
    // compares. Null arguments give 2, while well-formed arguments that name nothing, such as id
    // 12345 or a device that is not there, give 1.
    const struct
    {
        const char* call;
        int32_t result;
        int32_t expected;
    } cases[] = {
        {"RegisterDisplayProvider null handle", api.RegisterDisplayProvider(nullptr, &provider), 2},
        {"RegisterDisplayProvider null record", api.RegisterDisplayProvider(handle, nullptr), 2},
        {"RegisterGraphicsProvider null record", api.RegisterGraphicsProvider(handle, nullptr), 2},
        {"CreateTexture null desc", api.CreateTexture(handle, nullptr, &id), 2},
        {"CreateTexture null id", api.CreateTexture(handle, &desc, nullptr), 2},
        {"QueryTextureDesc null out", api.QueryTextureDesc(handle, 1, nullptr), 2},
        {"QueryTextureDesc unknown id", api.QueryTextureDesc(handle, 12345, &desc), 1},
        {"DestroyTexture null handle", api.DestroyTexture(nullptr, 1), 2},
        {"DestroyTexture id 0", api.DestroyTexture(handle, 0), 1},
        {"GetLegacyDeviceTable null out", api.GetLegacyDeviceTable(handle, nullptr), 2},
        {"GetLegacyDeviceTable no device", api.GetLegacyDeviceTable(handle, &table), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.result) << c.call;
    EXPECT_FALSE(display->GetTextures().IsHooked()) << "id 0 never reached the queue";

    // A record of null functions keeps the registered ones.
    ASSERT_EQ(0, display->Start());
    EXPECT_EQ(0, api.RegisterGraphicsProvider(handle, &graphics));
    Frame();
    EXPECT_EQ(1, m_Plugin.Count("submit"));
}

TEST_F(XRDisplaySubsystemTests, APauseStopsTheDisplayAndTheResumeStartsItAgain)
{
    XRDisplaySubsystem* display = Create();
    ASSERT_EQ(0, display->Start());
    XRFrameHooks::Get().RaisePauseChanged(1);
    EXPECT_FALSE(display->IsRunning());
    EXPECT_EQ(1, m_Plugin.Count("stop"));
    XRFrameHooks::Get().RaisePauseChanged(0);
    EXPECT_TRUE(display->IsRunning());
    EXPECT_EQ(2, m_Plugin.Count("start"));
    Destroy(display);
    EXPECT_EQ(2, m_Plugin.Count("stop")) << "the shut-down stops the running display";
    // The display is destroyed, so its pause hook must have gone with it; otherwise this call
    // would reach a deleted object.
    XRFrameHooks::Get().RaisePauseChanged(1);
}

namespace
{
    // Returns whatever two table pointers the test puts in, so either can be taken away.
    class TableDevice final : public IVRDevice
    {
    public:
        void* GetInputTableA() const override { return tableA; }
        void* GetInputTableB() const override { return tableB; }
        void* tableA = nullptr;
        void* tableB = nullptr;
    };
}

TEST_F(XRDisplaySubsystemTests, TheLegacyDeviceTableIsTheDevicesSecondTableElseItsFirst)
{
    XRDisplaySubsystem* display = Create();
    int first = 0, second = 0;
    TableDevice device;
    device.tableA = &first;
    device.tableB = &second;
    SetIVRDevice(&device);
    void* table = nullptr;
    EXPECT_EQ(0, Interface().GetLegacyDeviceTable(display->GetHandle(), &table));
    EXPECT_EQ(&second, table);
    device.tableB = nullptr;
    EXPECT_EQ(0, Interface().GetLegacyDeviceTable(nullptr, &table)) << "the handle is not used";
    EXPECT_EQ(&first, table);
    // The device is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    SetIVRDevice(nullptr);
}
}
