/*
 * These tests drive a VRDevice through a recording test plug-in and check its state, the plug-in's
 * event log and what reaches the fake screen, audio, analytics and graphics objects. A test sets
 * the plug-in's answers, calls Make to build, publish and initialise a device, then calls it
 * directly or runs frames through the shared XR hooks. VRTestPlugin::Take returns the log and
 * empties it, so a bare call discards what came before the step under test. Several tests let a
 * plug-in callback destroy the device in the middle of a call, which the device has to survive.
 */
#include "Modules/VR/VRDevice.h"

#include "Modules/VR/VRModule.h"
#include "Modules/VR/VRTestFixture.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRModule.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    // The device keeps a pointer to m_Definition, so a test may edit the definition after Make and
    // see the device's answers change. It must not replace the definition while a device still
    // uses it.
    class VRDeviceTests : public VRTest::Fixture
    {
    protected:
        void TearDown() override
        {
            // The device goes before the base fixture takes down its fakes. Some tests get here
            // with m_Device already null, because they ended the device themselves.
            VRTest::EndDevice(m_Device);
            VRTest::Fixture::TearDown();
        }

        // A device on the recording plug-in's definition, published and initialised.
        VRDevice& Make(bool enable, bool recording = true)
        {
            // The definition is filled in before the device takes its address, and the device is
            // published before Initialize, so it is already the loaded device when the plug-in is
            // first called.
            m_Definition = VRTestPlugin::Definition("Test", recording);
            m_Device = std::make_unique<VRDevice>(&m_Definition);
            SetIVRDevice(m_Device.get());
            EXPECT_TRUE(m_Device->Initialize(enable));
            return *m_Device;
        }

        static void RunFrame()
        {
            // The hooks object is shared between tests, so the flag is set again for each frame
            // instead of relying on what an earlier test left. The order of the raises is what the
            // per-frame event test checks.
            XRFrameHooks& hooks = XRFrameHooks::Get();
            hooks.frameFlag = true;
            hooks.RaiseEarlyUpdate();
            hooks.RaiseUpdate();
            hooks.RaiseFixedUpdate();
            hooks.RaiseFrameStarted();
            hooks.RaiseFrameComplete();
            hooks.RaisePostPresent();
        }

        // Declared before m_Device: members are destroyed in reverse order, so the definition
        // outlives the device that points to it.
        VRDeviceDefinition m_Definition;
        std::unique_ptr<VRDevice> m_Device;
    };
}

TEST_F(VRDeviceTests, AnAllNullDefinitionInitialisesAtScaleOneAndNeverBecomesActive)
{
    // The second argument leaves out the recording entries. The device is then enabled but not
    // connected, and being enabled alone does not make it active.
    VRDevice& device = Make(true, false);
    EXPECT_EQ(1.0f, device.GetRenderScale());
    EXPECT_TRUE(device.IsEnabled());
    EXPECT_FALSE(device.IsConnected());
    EXPECT_FALSE(device.IsActive());
    // A whole frame gives the status update its chance to activate the device, and the answer must
    // stay false.
    RunFrame();
    EXPECT_FALSE(device.IsActive());
    // -1 stands for a presence that is not known. Asking for no subsystem kinds succeeds even
    // here, while asking for 1 fails.
    EXPECT_EQ(-1, device.GetUserPresence());
    EXPECT_TRUE(device.HasSubsystemKinds(0));
    EXPECT_FALSE(device.HasSubsystemKinds(1));
}

TEST_F(VRDeviceTests, TheDeviceHasInputFromItsInitialiseToItsShutdown)
{
    // Made disabled, to show that input depends on the device being initialised and not on it
    // being enabled.
    VRDevice& device = Make(false);
    EXPECT_TRUE(device.HasInput());
    device.Shutdown();
    EXPECT_FALSE(device.HasInput());
}

TEST_F(VRDeviceTests, InitialiseTakesTheRenderScaleOffsetAndAFailedPluginIsRefused)
{
    // The offset is added to the base scale of 1, so 0.5 gives 1.5. It must be set before Make,
    // since it is taken during Initialize.
    VRTestPlugin::Get().initialRenderScaleOffset = 0.5f;
    EXPECT_EQ(1.5f, Make(false).GetRenderScale());
    // The first device is shut down and destroyed before m_Definition is assigned again, because
    // it points to that same object.
    m_Device->Shutdown();
    m_Device.reset();
    VRTestPlugin::Get().initializeAnswer = false;
    m_Definition = VRTestPlugin::Definition("Test");
    // A local device that is not published. It asks to be enabled, but a refused Initialize must
    // leave it disabled.
    VRDevice refused(&m_Definition);
    EXPECT_FALSE(refused.Initialize(true));
    EXPECT_FALSE(refused.IsEnabled());
}

TEST_F(VRDeviceTests, AnInitializeThatUnloadsTheDeviceEndsTheInitialisation)
{
    // The steps of Make are written out here, since Make expects Initialize to succeed and
    // dereferences m_Device afterwards.
    m_Definition = VRTestPlugin::Definition("Test");
    m_Device = std::make_unique<VRDevice>(&m_Definition);
    SetIVRDevice(m_Device.get());
    VRTestPlugin::Get().initializeAction = [this] { VRTest::EndDevice(m_Device); };
    // The callback empties m_Device while Initialize is still running, so the call goes through a
    // raw pointer. That pointer dangles once the call returns, and only m_Device is looked at
    // after it.
    VRDevice* device = m_Device.get();
    EXPECT_FALSE(device->Initialize(true));
    EXPECT_EQ(nullptr, m_Device);
}

TEST_F(VRDeviceTests, ATrackingResetThatUnloadsTheDeviceEndsTheStartOrTheStop)
{
    for (const bool start : {true, false})
    {
        SCOPED_TRACE(start ? "start" : "stop");
        // Beginning in the opposite state makes the call a real transition: a start needs an
        // inactive device and a stop an active one.
        Make(!start);
        ASSERT_EQ(!start, m_Device->IsActive());
        VRTestPlugin::Get().trackingResetAction = [this] { VRTest::EndDevice(m_Device); };
        VRDevice* device = m_Device.get();
        // The device is destroyed inside this call. False tells the caller that it must not use
        // the device any more.
        EXPECT_FALSE(start ? device->StartRendering() : device->StopRendering());
        EXPECT_EQ(nullptr, m_Device);
    }
}

TEST_F(VRDeviceTests, EnablingTwiceStartsOnceAndDisablingGivesTheOrientationBack)
{
    VRDevice& device = Make(false);
    // Drops the events of the initialisation, so the next list holds only what enabling caused.
    VRTestPlugin::Take();
    device.SetEnabled(true);
    device.SetEnabled(true);
    EXPECT_TRUE(device.IsActive());
    // An entry is its kind, the event's number and its data; "render" marks the render-thread
    // events. Four entries after two calls show that the second SetEnabled(true) sent nothing.
    EXPECT_EQ((std::vector<std::string>{"event 10 0", "render 4 0", "event 2 0", "event 11 0"}), VRTestPlugin::Take()) << "started once";
    EXPECT_EQ(3, GetScreenManager().GetRequestedOrientation()) << "landscape from portrait";

    // Disabling sends its own three events and requests the orientation saved at the start: 1
    // became 3 while active and is 1 again now.
    device.SetEnabled(false);
    EXPECT_FALSE(device.IsActive());
    EXPECT_EQ((std::vector<std::string>{"render 5 0", "event 2 0", "event 12 0"}), VRTestPlugin::Take());
    EXPECT_EQ(1, GetScreenManager().GetRequestedOrientation()) << "the saved portrait";
}

TEST_F(VRDeviceTests, ALandscapeScreenIsLeftAsItIs)
{
    GetScreenManager().SetScreenOrientation(4);
    VRDevice& device = Make(true);
    // 0 means that no orientation was requested, because 4 is already landscape. Disabling still
    // requests the saved value, which is 4.
    EXPECT_EQ(0, GetScreenManager().GetRequestedOrientation());
    device.SetEnabled(false);
    EXPECT_EQ(4, GetScreenManager().GetRequestedOrientation()) << "requested only when not already both";
}

TEST_F(VRDeviceTests, UserPresenceIsReportedOnlyOnAChangeFromAKnownValue)
{
    // Set before Make, which builds the definition. The presence value itself is read on each
    // UpdateStatus, so it can change later.
    VRTestPlugin::Get().withPresence = true;
    VRDevice& device = Make(true);
    VRTestPlugin::Get().presence = 1;
    device.UpdateStatus();
    EXPECT_TRUE(m_Analytics.events.empty()) << "-1 to 1";
    // The step from -1 to 1 above only learned the first known value. From 1 to 0 both values are
    // known, so exactly one event is sent.
    VRTestPlugin::Get().presence = 0;
    device.UpdateStatus();
    EXPECT_EQ((std::vector<std::string>{R"(deviceStatus {"vr_user_presence":0})"}), m_Analytics.events);
}

TEST_F(VRDeviceTests, ADisconnectStopsRenderingAndTheReconnectReloadsTheDeviceByName)
{
    // The reconnect asks the module for the reload, so the module has to exist first.
    CreateVRModule();
    VRDevice& device = Make(true);
    ASSERT_TRUE(device.IsActive());
    // Losing the connection stops rendering, empties the model name and marks a restart as
    // pending. No load is requested yet, since there is nothing to load until the plug-in is
    // connected again.
    VRTestPlugin::Get().connected = false;
    device.UpdateStatus();
    EXPECT_FALSE(device.IsActive());
    EXPECT_TRUE(device.GetDeviceModel().empty());
    EXPECT_TRUE(device.IsRestartPending());
    EXPECT_FALSE(VRModule::Get()->IsLoadRequested());

    VRTestPlugin::Get().connected = true;
    // The second status update turns the pending restart into a load request and clears the mark,
    // so the request is not repeated.
    device.UpdateStatus();
    EXPECT_FALSE(device.IsRestartPending());
    EXPECT_TRUE(VRModule::Get()->IsLoadRequested()) << "the module reloads it by name with enabled";
}

TEST_F(VRDeviceTests, AudioFollowsThePluginsIdsOnlyWhereItNamesThem)
{
    VRTestPlugin::Get().withAudioOutput = true;
    VRTestPlugin::Get().audioOutput[0] = 7;
    VRDevice& device = Make(true);
    // Starting selects the id that the plug-in names, here 7. The later change to 8 is not picked
    // up, so 8 does not appear in the final list.
    EXPECT_EQ((std::vector<std::string>{"7"}), m_Audio.selections);
    VRTestPlugin::Get().audioOutput[0] = 8;
    EXPECT_FALSE(device.AudioDevicesChanged()) << "only an output entry: never a change";
    // Shutdown hands the output back by selecting the default, because the device had chosen one.
    device.Shutdown();
    EXPECT_EQ((std::vector<std::string>{"7", "default"}), m_Audio.selections);
    m_Device.reset();

    m_Audio.selections.clear();
    // Without the audio entry the device selects nothing at the start, so shutdown has nothing to
    // give back and must not select the default either.
    VRTestPlugin::Get().withAudioOutput = false;
    Make(true).Shutdown();
    m_Device.reset();
    EXPECT_TRUE(m_Audio.selections.empty()) << "no audio entries: the output is left alone";
}

TEST_F(VRDeviceTests, TheMirrorModeClearsTheTargetOnceAtTheNextFrameStart)
{
    VRDevice& device = Make(true);
    // A frame in mode 1 gives the baseline of no clears.
    device.SetMirrorMode(1);
    m_Gfx.ClearCalls();
    RunFrame();
    EXPECT_EQ(0, m_Gfx.Count("Clear"));
    VRTestPlugin::Take();
    device.SetMirrorMode(2);
    EXPECT_EQ((std::vector<std::string>{"event 14 2"}), VRTestPlugin::Take());
    // The analytics list was not emptied before this, so the match also shows that setting mode 1
    // reported nothing.
    EXPECT_EQ((std::vector<std::string>{R"(deviceStatus {"vr_device_mirror_mode":2})"}), m_Analytics.events);
    // Two frames but one clear: the first frame start uses up the request that the mode change
    // left.
    RunFrame();
    RunFrame();
    EXPECT_EQ(1, m_Gfx.Count("Clear"));
}

TEST_F(VRDeviceTests, TheMirrorEyeIsSetOnlyWhenConnectedAndInRange)
{
    VRDevice& device = Make(true);
    // 6 is just past the range and 5 is still inside it, so these two calls mark the upper limit.
    EXPECT_FALSE(device.SetMirrorEye(6));
    EXPECT_TRUE(device.SetMirrorEye(5));
    EXPECT_EQ(5, device.GetMirrorEye());
    VRTestPlugin::Get().connected = false;
    device.UpdateStatus();
    // With the plug-in disconnected the getter answers 1 and not the 5 set above, and even an eye
    // in range is refused.
    EXPECT_EQ(1, device.GetMirrorEye());
    EXPECT_FALSE(device.SetMirrorEye(2));
}

namespace
{
    // The setter is a plain function pointer and cannot capture anything, so its answers go to
    // this list, which the test empties before use.
    std::vector<std::string> s_PauseAnswers;

    // The player's pause change: it asks the device first.
    void AskingPauseSetter(int32_t state)
    {
        const bool allowed = GetIVRDevice()->AllowPauseChange(0, state);
        s_PauseAnswers.push_back(std::to_string(state) + (allowed ? " allowed" : " refused"));
    }
}

TEST_F(VRDeviceTests, PauseArbitrationTakesTheLargerRequest)
{
    VRTestPlugin::Get().withPauseRequest = true;
    VRDevice& device = Make(true);
    VRDevice::SetPauseStateSetter(&AskingPauseSetter);
    s_PauseAnswers.clear();

    EXPECT_TRUE(device.AllowPauseChange(0, 2)) << "the application asks for 2";
    VRTestPlugin::Get().pauseRequested = true;
    // HandlePause passes the device's request of 1 to the setter, which asks AllowPauseChange and
    // is refused, since the application's 2 is larger. The request still counts afterwards, which
    // is why going from 2 to 0 is refused below.
    device.HandlePause();
    EXPECT_EQ(1, device.GetDevicePauseRequest());
    EXPECT_TRUE(device.AllowPauseChange(1, 2)) << "1 -> 2 is always allowed";
    EXPECT_FALSE(device.AllowPauseChange(2, 0)) << "the device still asks for 1";
    VRTestPlugin::Get().pauseRequested = false;
    // With the device's request withdrawn, HandlePause passes 0 to the setter, and this time it is
    // allowed.
    device.HandlePause();
    EXPECT_TRUE(device.AllowPauseChange(2, 0));
    EXPECT_EQ((std::vector<std::string>{"1 refused", "0 allowed"}), s_PauseAnswers) << "the device's 1 is refused under the application's 2";
    // The setter is static and would otherwise stay in place for the tests that follow.
    VRDevice::SetPauseStateSetter(nullptr);
}

TEST_F(VRDeviceTests, ThePerFrameEventsComeInTheirOrder)
{
    Make(true);
    VRTestPlugin::Take();
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    std::vector<std::string> expected;
    for (int frame = 0; frame < 3; ++frame)
    {
        const std::string f = std::to_string(frame);
        // Nine entries for each frame. Most carry the frame's index, so the third frame starts
        // with "event 0 2", while events 1 and 6 carry 0 in every frame.
        for (const std::string& line : {"event 0 " + f, std::string("event 1 0"), "render 0 " + f, "event 3 " + f, std::string("event 6 0"), "render 2 " + f,
                                        "event 8 " + f, "render 3 " + f, "event 9 " + f})
            expected.push_back(line);
    }
    EXPECT_EQ(expected, VRTestPlugin::Take());
}

TEST_F(VRDeviceTests, TheFixedStepReachesThePluginOnlyWhileTheWorldPlays)
{
    Make(true);
    LoadXRModule();
    VRTestPlugin::Take();
    ModuleFrame frame;
    // The playing frame sits between two that are not, so one entry shows both that it gets
    // through and that its effect does not last into the next frame.
    for (bool playing : {false, true, false})
    {
        frame.worldPlaying = playing;
        EXPECT_TRUE(RunModuleCell(kXRModule, "FixedUpdate/XRFixedUpdate", frame));
    }
    EXPECT_EQ(std::vector<std::string>{"event 1 0"}, VRTestPlugin::Take()) << "one fixed step, from the playing frame";
    frame.worldPlaying = true;
    // The update cell passes on whether the world plays. It runs once with true and once with
    // false, so the hook raised directly afterwards must not send the fixed step.
    RunModuleCell(kXRModule, "EarlyUpdate/XRUpdate", frame);
    frame.worldPlaying = false;
    RunModuleCell(kXRModule, "EarlyUpdate/XRUpdate", frame);
    XRFrameHooks::Get().RaiseFixedUpdate();
    // The update cells log events of their own, so the test looks for the absence of one entry
    // instead of an empty log.
    for (const std::string& line : VRTestPlugin::Take())
        EXPECT_NE("event 1 0", line) << "the flag is the one the last cell saw";
    UnloadXRModule();
}

namespace
{
    // Fills a shim entry so that the shim becomes the loaded device. Its answer is not checked.
    int32_t AnswerSeven(void*)
    {
        return 7;
    }
}

// The sky of a stereo camera keeps the eyes' projections unless the device is active with its
// definition's byte 790 clear; behind the device shim the answer still comes from the device.
TEST_F(VRDeviceTests, TheSkyboxStereoFlagIsSetWhileActiveWithTheDefinitionsByteClear)
{
    VRDevice& device = Make(true);
    struct Case
    {
        bool enabled;
        uint8_t capabilityD;
        bool flag;
    };
    // The flag needs both an active device and a zero byte: 1 and 0xFF each clear it, and so does
    // being disabled with the byte at 0.
    for (const Case& c : {Case{true, 0, true}, Case{true, 1, false}, Case{true, 0xFF, false}, Case{false, 0, false}})
    {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << int(c.capabilityD));
        device.SetEnabled(c.enabled);
        m_Definition.capabilityD = c.capabilityD;
        ASSERT_EQ(c.enabled, device.IsActive());
        EXPECT_EQ(c.flag, GetIVRDevice()->GetSkyboxStereoFlag());
    }

    device.SetEnabled(true);
    m_Definition.capabilityD = 0;
    IVRDeviceShim::Get().SetEntry(76, MakeVRDeviceShimEntry(static_cast<VRDeviceShimFunction::GetCreatedEyeTextureDimension>(&AnswerSeven), nullptr));
    IVRDeviceShim::Get().Update();
    // Guards the checks below: if the shim were not in front, they would only repeat the direct
    // calls above.
    ASSERT_NE(static_cast<IVRDevice*>(&device), GetIVRDevice()) << "the shim stands in";
    EXPECT_TRUE(GetIVRDevice()->GetSkyboxStereoFlag());
    m_Definition.capabilityD = 1;
    EXPECT_FALSE(GetIVRDevice()->GetSkyboxStereoFlag());
    // Clearing the entry and updating again takes the shim out of the way before the fixture ends
    // the device.
    IVRDeviceShim::Get().ResetEntry(76);
    IVRDeviceShim::Get().Update();
}

TEST_F(VRDeviceTests, TheCapabilityAndSimpleSlots)
{
    VRDevice& device = Make(true);
    Rectf half;
    // The unit rectangle becomes its right half: x moves to 0.5, the width halves to 0.5, and y
    // and height stay.
    EXPECT_TRUE(device.HalveViewport(1, 1, Rectf(0.0f, 0.0f, 1.0f, 1.0f), &half));
    EXPECT_EQ((std::vector<float>{0.5f, 0.0f, 0.5f, 1.0f}), (std::vector<float>{half.x, half.y, half.width, half.height}));
    EXPECT_FALSE(device.HalveViewport(0, 2, Rectf(0.0f, 0.0f, 1.0f, 1.0f), &half));
    // The value set is not what the getter returns: zoom and occlusion mask scale both still
    // answer 1.
    device.SetZoomFactor(0.5f);
    EXPECT_EQ(1.0f, device.GetZoomFactor());
    device.SetOcclusionMaskScale(0.2f);
    EXPECT_EQ(1.0f, device.GetOcclusionMaskScale());
    const Rectf viewport = device.GetEyeViewport(0);
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}), (std::vector<float>{viewport.x, viewport.y, viewport.width, viewport.height})) << "the effective viewport scale";
    EXPECT_TRUE(device.IsFullEyeViewport());
    EXPECT_EQ(2, device.CallExtensionF(0)) << "no entry";
    EXPECT_STREQ("Test Model", device.GetDeviceModel().c_str());
    EXPECT_EQ(90.0f, device.GetRefreshRate());
    device.SetEnabled(false);
    EXPECT_EQ(0.0f, device.GetRefreshRate()) << "0 while inactive";
}

TEST(VRFitRectanglesTests, TheWiderSideIsCroppedOrLetterboxedAroundItsCentre)
{
    struct Case
    {
        Vector2f sourceSize;
        Vector2f destinationSize;
        int mode;
        std::vector<float> expected; // source min, max; destination min, max
    };
    // Both rectangles are the unit square, so the two sizes matter only through their aspect
    // ratios.
    const Rectf whole(0.0f, 0.0f, 1.0f, 1.0f);
    // The part kept is the smaller aspect divided by the larger, centred. For 2:1 into 1:1 that is
    // 0.5, so it runs from (1 - 0.5) / 2 = 0.25 to 0.75. Mode 0 cuts the source that way and mode
    // 1 shrinks the destination.
    const Case cases[] = {
        // A 2:1 eye into a 1:1 view: the source's middle half, or the view's middle half row.
        {Vector2f(200.0f, 100.0f), Vector2f(100.0f, 100.0f), 0, {0.25f, 0.0f, 0.75f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
        {Vector2f(200.0f, 100.0f), Vector2f(100.0f, 100.0f), 1, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.25f, 1.0f, 0.75f}},
        // A 1:2 eye into a 1:1 view: k = 0.5.
        {Vector2f(100.0f, 200.0f), Vector2f(100.0f, 100.0f), 0, {0.0f, 0.25f, 1.0f, 0.75f, 0.0f, 0.0f, 1.0f, 1.0f}},
        {Vector2f(100.0f, 200.0f), Vector2f(100.0f, 100.0f), 1, {0.0f, 0.0f, 1.0f, 1.0f, 0.25f, 0.0f, 0.75f, 1.0f}},
        // Equal aspects, and a zero height: unchanged.
        {Vector2f(100.0f, 100.0f), Vector2f(50.0f, 50.0f), 0, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
        {Vector2f(100.0f, 0.0f), Vector2f(50.0f, 50.0f), 1, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        const VRFittedRectangles r = FitRectangles(c.sourceSize, whole, c.destinationSize, whole, c.mode);
        // Exact comparison works because 0.25, 0.5 and 0.75 have exact float values. A case with a
        // ratio such as 1/3 would need a tolerance.
        EXPECT_EQ(c.expected, (std::vector<float>{r.sourceMin.x, r.sourceMin.y, r.sourceMax.x, r.sourceMax.y, r.destinationMin.x, r.destinationMin.y,
                                                  r.destinationMax.x, r.destinationMax.y}))
            << c.sourceSize.x << "x" << c.sourceSize.y << " mode " << c.mode;
    }
}

namespace
{
    // A recording device that notes each VR event it passes on.
    class VREventGfxDevice : public RecordingGfxDevice
    {
    public:
        VREventGfxDevice() : RecordingGfxDevice(GfxDeviceRenderer::kOpenGLES3x) {}
        void SendVREvent(int32_t event, uint64_t data) override
        {
            // Noted before it is passed on, so the list follows the order in which events enter
            // the graphics device.
            sent.push_back(event);
            RecordingGfxDevice::SendVREvent(event, data);
        }
        std::vector<int32_t> sent;
    };
}

// The loaded device's render-thread events go through the graphics device, which hands them
// back to the loaded device's slot 59; a device that is not the loaded one hears them at once.
TEST_F(VRDeviceTests, RenderThreadEventsTravelThroughTheGraphicsDevice)
{
    VREventGfxDevice gfx;
    SetGfxDevice(&gfx);
    VRDevice& device = Make(false);
    VRTestPlugin::Take();
    device.SetEnabled(true);
    EXPECT_EQ((std::vector<std::string>{"event 10 0", "render 4 0", "event 2 0", "event 11 0"}), VRTestPlugin::Take());
    // Only the render-thread event 4 took this way; the three plain events in the log went
    // straight to the plug-in.
    EXPECT_EQ(std::vector<int32_t>{4}, gfx.sent);

    // The device stays alive but is no longer the loaded one, so its render event 5 cannot travel
    // through the graphics device and back.
    SetIVRDevice(nullptr);
    device.SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"render 5 0", "event 2 0", "event 12 0"}), VRTestPlugin::Take()) << "heard at once";
    EXPECT_EQ(std::vector<int32_t>{4}, gfx.sent) << "not through the graphics device";
    // Published again so that the fixture ends the device in its usual state.
    SetIVRDevice(&device);
    // gfx is a local object, so the fixture's device must be back in place before this scope ends.
    SetGfxDevice(&m_Gfx);
}
