/*
 * Drives the module from outside: tests register plug-in definitions through the fixture, load
 * devices directly or through RequestLoadDevices and Update, and check the registry's device, the
 * module's flags, the target frame rate and the calls the plug-in recorded. VRTestPlugin holds
 * both the answers a test sets and the log, which Take hands over and empties. Some tests have a
 * plug-in callback unload the device or destroy the module in the middle of a step, and one puts
 * the device shim in front of the module's device.
 */
#include "Modules/VR/VRModule.h"

#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/VRTestFixture.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> Names(const dynamic_array<core::string>& list)
    {
        std::vector<std::string> names;
        for (const core::string& name : list)
            names.push_back(name.c_str());
        return names;
    }

    dynamic_array<core::string> DeviceList(std::initializer_list<const char*> names)
    {
        dynamic_array<core::string> list(kMemVR);
        for (const char* name : names)
            list.push_back(core::string(name));
        return list;
    }

    class VRModuleTests : public VRTest::Fixture
    {
    protected:
        void SetUp() override
        {
            VRTest::Fixture::SetUp();
            CreateVRModule();
        }
        void TearDown() override
        {
            // Drops the command line, so one test's -vrmode cannot reach the next.
            InitializeArguments(0, nullptr);
            VRTest::Fixture::TearDown();
        }
        VRModule& Module() { return *VRModule::Get(); }
    };
}

TEST_F(VRModuleTests, TheRequestedListPutsTheCommandLineNamesBeforeTheBuildList)
{
    struct Case
    {
        std::vector<const char*> build;
        std::vector<const char*> argv;
        std::vector<std::string> expected;
    };
    // In order: an empty build list ignores -vrmode; command-line names go in front, even None; an
    // empty value and a missing value both leave the build list alone; so does a command line
    // without the option.
    const Case cases[] = {
        {{}, {"player", "-vrmode", "Test"}, {"None"}},
        {{"cardboard"}, {"player", "-vrmode", "Vuforia,None"}, {"Vuforia", "None", "cardboard"}},
        {{"cardboard"}, {"player", "-vrmode", ""}, {"cardboard"}},
        {{"cardboard"}, {"player", "-vrmode"}, {"cardboard"}},
        {{"a", "b"}, {"player"}, {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        m_Build->enabledVRDevices.clear_dealloc();
        for (const char* name : c.build)
            m_Build->enabledVRDevices.push_back(core::string(name));
        InitializeArguments(int(c.argv.size()), c.argv.data());
        EXPECT_EQ(c.expected, Names(VRModule::GetRequestedDeviceList())) << c.argv.back();
    }
}

TEST_F(VRModuleTests, ALoadTakesTheFirstNameWithADefinitionThatInitialises)
{
    Register("Second");
    Register("Test");
    VRTestPlugin::Get().initializeAnswer = false;
    // The first to initialise fails; the device is gone before the next name is tried.
    VRTestPlugin::Get().actionEvent = -1;
    // Missing has no definition and reaches no plug-in; "test" finds the definition "Test", as the
    // lookup ignores case.
    Module().LoadDevice(DeviceList({"Missing", "test", "Second"}), true);
    EXPECT_EQ(nullptr, GetIVRDevice()) << "both fail to initialise";
    EXPECT_STREQ("None", Module().GetLoadedDeviceName().c_str());
    // Each failed device is shut down before the next is initialised, hence two pairs and no entry
    // for Missing.
    EXPECT_EQ((std::vector<std::string>{"init", "shutdown", "init", "shutdown"}), VRTestPlugin::Take());

    VRTestPlugin::Get().initializeAnswer = true;
    Module().LoadDevice(DeviceList({"Missing", "test", "Second"}), true);
    ASSERT_NE(nullptr, GetIVRDevice());
    EXPECT_STREQ("Test", Module().GetLoadedDeviceName().c_str()) << "the definition's own name";
    EXPECT_STREQ("Test", GetIVRDevice()->GetDeviceName().c_str());
    EXPECT_TRUE(Module().IsDeviceInitialized());
    EXPECT_TRUE(Module().IsDeviceLoadedPending());
    EXPECT_EQ(90, GetTargetFrameRate()) << "the headset's refresh rate";
    // The rate from before the load, kept for UnloadDevice to set again.
    EXPECT_EQ(-1.0f, Module().GetSavedTargetFrameRate());
}

TEST_F(VRModuleTests, NoneEndsTheLoadWithNoDevice)
{
    RegisterBuiltinVRDevices();
    Register("Test");
    // None comes first and ends the load, so Test never reaches its plug-in although it is
    // registered.
    Module().LoadDevice(DeviceList({"None", "Test"}), true);
    EXPECT_EQ(nullptr, GetIVRDevice());
    EXPECT_STREQ("None", Module().GetLoadedDeviceName().c_str());
    EXPECT_FALSE(Module().IsDeviceLoadedPending());
    EXPECT_TRUE(VRTestPlugin::Take().empty());
}

TEST_F(VRModuleTests, ALoadWithoutInitialisingLeavesTheFrameRateAndIsStillReported)
{
    Register("Test");
    Module().LoadDevice(DeviceList({"Test"}), false);
    ASSERT_NE(nullptr, GetIVRDevice());
    EXPECT_FALSE(Module().IsDeviceInitialized());
    EXPECT_TRUE(Module().IsDeviceLoadedPending());
    // FinishInitializedLoad runs only once a device is initialised, so the rate of -1 stays.
    EXPECT_EQ(-1, GetTargetFrameRate());
    EXPECT_TRUE(VRTestPlugin::Take().empty()) << "the plug-in is not initialised";

    // Unloading a device never initialised sets the saved rate, 0 until one was.
    Module().UnloadDevice();
    EXPECT_EQ(nullptr, GetIVRDevice());
    EXPECT_EQ(0, GetTargetFrameRate());
}

TEST_F(VRModuleTests, ReloadingRestoresTheScalesSavedUnderTheExactName)
{
    Register("Test");
    Module().LoadDevice(DeviceList({"Test"}), true);
    GetIVRDevice()->SetRenderScale(1.5f);
    GetIVRDevice()->SetRenderViewportScale(0.5f);
    // Unloading is what saves the scales; setting them on the device leaves the module's map
    // unchanged.
    Module().UnloadDevice();
    EXPECT_EQ(1u, Module().GetSavedDeviceSettings().count(core::string("Test")));

    Module().LoadDevice(DeviceList({"Test"}), true);
    ASSERT_NE(nullptr, GetIVRDevice());
    EXPECT_EQ(1.5f, GetIVRDevice()->GetRenderScale());
    EXPECT_EQ(0.5f, GetIVRDevice()->GetRenderViewportScale());
    // This load first unloads Test and saves 1.5 again under "Test". The definition is found
    // whatever the case, but the map has no "test", so the new device keeps its initial 1.0.
    Module().LoadDevice(DeviceList({"test"}), true);
    ASSERT_NE(nullptr, GetIVRDevice());
    EXPECT_EQ(1.0f, GetIVRDevice()->GetRenderScale()) << "settings are found by the exact name";
}

TEST_F(VRModuleTests, AReloadOnTheNullDeviceIsDroppedNotPostponed)
{
    Register("Test");
    RecordingGfxDevice null;
    SetGfxDevice(&null);
    VRModule::RequestLoadDevices(DeviceList({"Test"}), true, false);
    Module().Update();
    EXPECT_FALSE(Module().IsLoadRequested());
    EXPECT_EQ(nullptr, GetIVRDevice());
    SetGfxDevice(&m_Gfx);
    // A second update, now with the fixture's renderer, shows that the request is gone and not
    // waiting.
    Module().Update();
    EXPECT_EQ(nullptr, GetIVRDevice());
}

TEST_F(VRModuleTests, TheUpdateLoadsARequestAndActivatesIt)
{
    Register("Test");
    VRModule::RequestLoadDevices(DeviceList({"Test"}), true, false);
    // One update does it all: the load, the start of rendering and the report to scripts, in that
    // order.
    Module().Update();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(nullptr, device);
    EXPECT_TRUE(device->IsEnabled());
    EXPECT_TRUE(device->IsActive());
    EXPECT_FALSE(Module().IsDeviceLoadedPending()) << "scripts were told";
}

TEST_F(VRModuleTests, ADeviceThatCannotUnloadRefusesARequest)
{
    Register("Test");
    VRTestPlugin::Get().cannotUnload = 1;
    Module().LoadDevice(DeviceList({"Test"}), true);
    VRModule::RequestLoadDevices(DeviceList({"Other"}), true, false);
    EXPECT_FALSE(Module().IsLoadRequested());
}

TEST_F(VRModuleTests, TheAlreadyLoadedWarningStillLoads)
{
    Register("Test");
    Module().LoadDevice(DeviceList({"Test"}), true);
    // In lower case both names are "test", so the warning condition holds; it does not stop the
    // reload.
    VRModule::RequestLoadDevices(DeviceList({"test"}), true, true);
    Module().Update();
    ASSERT_NE(nullptr, GetIVRDevice());
    EXPECT_STREQ("Test", Module().GetLoadedDeviceName().c_str());
}

TEST_F(VRModuleTests, EnsureInitialisedInitialisesTheEarlyDeviceOrLoadsTheList)
{
    m_Build->enabledVRDevices.clear_dealloc();
    m_Build->enabledVRDevices.push_back(core::string("Test"));
    Register("Test");
    // The same kind of load CreateDeviceEarly makes before the graphics device: the device exists,
    // but its plug-in is not initialised.
    Module().LoadDevice(VRModule::GetRequestedDeviceList(), false);
    IVRDevice* early = GetIVRDevice();
    ASSERT_NE(nullptr, early);
    // The early device's name equals the first requested one, so it is not unloaded and the
    // pointer stays the same.
    Module().EnsureDeviceInitialized();
    EXPECT_EQ(early, GetIVRDevice()) << "the early device is initialised in place";
    EXPECT_TRUE(Module().IsDeviceInitialized());
    EXPECT_EQ("init", VRTestPlugin::Take().front());
    EXPECT_EQ(90, GetTargetFrameRate()) << "the early device's load completes: the headset's rate";
    Module().EnsureDeviceInitialized();
    EXPECT_TRUE(VRTestPlugin::Take().empty()) << "once";
}

TEST_F(VRModuleTests, XRSettingsEnabledIsTheCurrentDevicesFlag)
{
    EXPECT_FALSE(XRSettingsGetEnabled());
    Register("Test");
    Module().LoadDevice(DeviceList({"Test"}), true);
    EXPECT_TRUE(XRSettingsGetEnabled());
    GetIVRDevice()->SetEnabled(false);
    EXPECT_FALSE(XRSettingsGetEnabled());
}

TEST_F(VRModuleTests, APluginEventThatUnloadsTheDeviceEndsTheStepSafely)
{
    Register("Test");
    VRModule::RequestLoadDevices(DeviceList({"Test"}), true, false);
    Module().Update();
    ASSERT_TRUE(GetIVRDevice()->IsActive());
    // The device is active when the loop starts; each round then unloads it from inside a
    // different step of the frame.
    for (int event : {kVREventEarlyUpdate, kVREventPreRender, kVREventEndOfFrame, kVREventPostPresent, kVREventStopRendering})
    {
        if (GetIVRDevice() == nullptr)
        {
            VRModule::RequestLoadDevices(DeviceList({"Test"}), true, false);
            Module().Update();
        }
        VRTestPlugin::Get().actionEvent = event;
        VRTestPlugin::Get().action = [this] { Module().UnloadDevice(); };
        // A device that keeps rendering sends no stop event; disabling it brings one about.
        if (event == kVREventStopRendering)
            GetIVRDevice()->SetEnabled(false);
        XRFrameHooks& hooks = XRFrameHooks::Get();
        hooks.RaiseEarlyUpdate();
        hooks.RaiseUpdate();
        hooks.RaiseFrameStarted();
        hooks.RaiseFrameComplete();
        hooks.RaisePostPresent();
        EXPECT_EQ(nullptr, GetIVRDevice()) << "event " << event;
        EXPECT_STREQ("None", Module().GetLoadedDeviceName().c_str());
    }
}

TEST_F(VRModuleTests, APluginEventThatDestroysTheModuleEndsTheUpdate)
{
    Register("Test");
    VRModule::RequestLoadDevices(DeviceList({"Test"}), true, false);
    // This event comes while Update starts the rendering, so the module is deleted under its own
    // running method, and the destructor unregisters the Update hook while that hook is still
    // being raised.
    VRTestPlugin::Get().actionEvent = kVREventStartRenderingSynced;
    VRTestPlugin::Get().action = [] { DestroyVRModule(); };
    XRFrameHooks::Get().RaiseEarlyUpdate();
    EXPECT_EQ(nullptr, VRModule::Get());
    EXPECT_EQ(nullptr, GetIVRDevice());
}

namespace
{
    int32_t ShimmedPresence(void*)
    {
        // A marker value: reading 42 back shows that the shim's entry answered and not the device.
        return 42;
    }
}

TEST_F(VRModuleTests, BehindTheDeviceShimTheModuleStillFindsUnloadsAndReplacesItsDevice)
{
    Register("Test");
    Register("Other");
    Module().LoadDevice(DeviceList({"Test"}), true);
    IVRDevice* first = GetIVRDevice();
    IVRDeviceShim::Get().SetEntry(VRDeviceShimEntryForSlot(116), MakeVRDeviceShimEntry(&ShimmedPresence, nullptr));
    // Update is what puts the shim in front of the registered device, which is why it is called
    // again after the reload and after the unload.
    IVRDeviceShim::Get().Update();
    ASSERT_TRUE(IVRDeviceShim::Get().IsShim(GetIVRDevice()));
    EXPECT_EQ(42, GetIVRDevice()->GetUserPresence());
    EXPECT_EQ(first, GetEffectiveVRDevice());
    EXPECT_EQ(first, Module().GetDevice());
    EXPECT_TRUE(XRSettingsGetEnabled()) << "through the shim";

    // The reload frees the first device: the shim forgets it and saves the new one.
    Module().LoadDevice(DeviceList({"Other"}), true);
    // Only the device's owner changed what is registered, so the module's own pointer must be
    // valid before the shim has been updated again.
    ASSERT_NE(nullptr, Module().GetDevice());
    EXPECT_EQ(nullptr, IVRDeviceShim::Get().GetSavedDevice());
    IVRDeviceShim::Get().Update();
    EXPECT_TRUE(IVRDeviceShim::Get().IsShim(GetIVRDevice()));
    EXPECT_EQ(Module().GetDevice(), GetEffectiveVRDevice());
    EXPECT_STREQ("Other", GetIVRDevice()->GetDeviceName().c_str());

    Module().UnloadDevice();
    EXPECT_EQ(nullptr, GetIVRDevice());
    IVRDeviceShim::Get().Update();
    EXPECT_TRUE(GetIVRDevice()->GetDeviceName().empty()) << "the shim with no saved device";
    // Left in place, the shim would stand in front of the devices of later tests.
    IVRDeviceShim::Destroy();
}

TEST_F(VRModuleTests, ADeviceWithoutARefreshRateLeavesTheApplicationsFrameRate)
{
    // The false gives a device that loads but does not render. It reads 0 Hz, so the check for a
    // positive rate in FinishInitializedLoad leaves 30 alone.
    Register("Test", false);
    SetTargetFrameRate(30);
    Module().LoadDevice(DeviceList({"Test"}), true);
    ASSERT_NE(nullptr, GetIVRDevice());
    EXPECT_FALSE(GetIVRDevice()->IsActive());
    EXPECT_EQ(30, GetTargetFrameRate()) << "an inactive device reads 0 Hz";
    Module().UnloadDevice();
    EXPECT_EQ(30, GetTargetFrameRate()) << "the saved rate back";
}

TEST_F(VRModuleTests, AnActiveDevicesQuitRequestQuitsTheApplication)
{
    InputManager* input = CreateObjectFromCode<InputManager>();
    ASSERT_NE(nullptr, input);
    // CheckQuitAndPause reaches the input manager through GetInputManagerPtr, so the test's own
    // object must sit in that slot.
    SetManagerBySlot(ManagerContext::kInputManager, input);
    Register("Test");
    Module().LoadDevice(DeviceList({"Test"}), true);
    Module().Update();
    EXPECT_FALSE(input->ShouldQuit());
    VRTestPlugin::Get().shouldQuit = true;
    // The plug-in now asks to quit, but a disabled device is not active and its request does not
    // count.
    GetIVRDevice()->SetEnabled(false);
    Module().Update();
    EXPECT_FALSE(input->ShouldQuit()) << "only while active";
    GetIVRDevice()->SetEnabled(true);
    Module().Update();
    EXPECT_TRUE(input->ShouldQuit());
    // The slot is emptied before the object is destroyed, so nothing can find a dangling manager
    // through it.
    SetManagerBySlot(ManagerContext::kInputManager, nullptr);
    Object::DestroyObject(input);
}
