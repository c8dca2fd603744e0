// The fake plug-in's input provider loaded from a scratch bundle as the player loads it: its three
// devices, the states a test sets through its side channel, and 10,000 connections and
// disconnections from the plug-in's own thread while the main thread updates.
#include "Modules/XR/XRFakePluginTestSupport.h"
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRegistry.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace
{
    // Counts FakeTracker devices only, so the FakeHead that starting connects does not disturb the
    // exact totals.
    class CountingListener final : public IXRInputSubsystemListener
    {
    public:
        // The replay has to run here and not in the base constructor, where the virtual call would
        // not yet reach this class's OnDeviceConnected.
        CountingListener() { ReplayConnectedDevices(); }
        void OnReset() override {}
        void OnDeviceConnected(TrelmXRInputDeviceDefinition* definition) override
        {
            if (definition->deviceName == "FakeTracker")
                ++connects;
        }
        void OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition) override
        {
            if (definition->deviceName == "FakeTracker")
                ++disconnects;
        }
        void OnUpdate(uint32_t) override {}
        int connects = 0;
        int disconnects = 0;
    };

    class XRFakeInputTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            // The bundle has to exist before the reload below, which reads the manifests; its
            // single input entry accounts for the one descriptor expected there.
            XRTest::MakeFakePluginBundle(m_Scratch, R"({"name": "FakeXR", "version": "1.0", "libraryName": "FakeXR", "inputs": [{"id": "FakeInput"}]})");
            XRTrace::RegisterInterface();
            RegisterXRInputKind();
            XRSubsystemManager& manager = XRSubsystemManager::Get();
            manager.PublishInterfacesAndReload();
            ASSERT_EQ(1u, manager.GetDescriptors().size());
            // Capturing starts just before the creation, so the registration and Initialize lines
            // searched for below must come from CreateSubsystem.
            ConsoleCapture console;
            m_Input = dynamic_cast<XRInputSubsystem*>(manager.CreateSubsystem(manager.GetDescriptors()[0]));
            ASSERT_NE(nullptr, m_Input);
            // (The example kind's interface may be left from other tests: its line is not looked at.)
            EXPECT_NE(std::string::npos, console.Text().find("[XR] FakeXR registered FakeInput: 0\n[XR] FakeInput Initialize\n"));
            // RTLD_NOLOAD succeeds only if the library is already loaded. It thus proves that the
            // engine loaded the plug-in, and gives access to that same instance, whose state the
            // side channel changes.
            m_Library = dlopen((m_Scratch / "Frameworks/libFakeXR.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
            ASSERT_NE(nullptr, m_Library);
        }
        void TearDown() override
        {
            // The subsystems go first, while the device registry and the plug-in's code are both
            // still there; the test's own library handle is closed last.
            XRSubsystemManager::Destroy();
            XRInputDeviceRegistry::Destroy();
            // Null when SetUp stopped at an earlier assertion. Otherwise this gives back the
            // reference that dlopen added, even with RTLD_NOLOAD.
            if (m_Library != nullptr)
                dlclose(m_Library);
            // Process-wide settings are reset so that later tests do not look into this scratch
            // bundle.
            unsetenv("TRELM_BUNDLE_PATH");
            FoundationPathsOverride::Reset();
            FileSystemTest::TearDown();
        }
        template<class Function>
        Function Symbol(const char* name)
        {
            // Null for a name the library does not export, so a caller should test the result
            // before using it.
            return reinterpret_cast<Function>(dlsym(m_Library, name));
        }

        XRInputSubsystem* m_Input = nullptr;
        void* m_Library = nullptr;
    };
}

TEST_F(XRFakeInputTests, StartingConnectsAHeadAndTwoHandsWhoseStatesTheSideChannelSets)
{
    ConsoleCapture console;
    ASSERT_EQ(0, m_Input->Start());
    // Connection events are handled in updates of kind 0 only, so the devices are counted after
    // this call and not right after Start.
    XRInputDeviceRegistry::Get().Update(0);
    ASSERT_EQ(3u, m_Input->GetDeviceCount());
    const TrelmXRInputDeviceDefinition* head = m_Input->GetDevice(1);
    const TrelmXRInputDeviceDefinition* right = m_Input->GetDevice(3);
    ASSERT_NE(nullptr, head);
    ASSERT_NE(nullptr, right);
    EXPECT_STREQ("FakeHead", head->deviceName.c_str());
    EXPECT_EQ(1, head->deviceRole);
    EXPECT_NE(0xFFFFFFFFu, head->FindFeatureByUsage("CenterEyeRotation"));
    EXPECT_EQ(3, right->deviceRole);

    auto setTrigger = Symbol<void (*)(uint32_t, float)>("FakeXRInput_SetTrigger");
    auto setButton = Symbol<void (*)(uint32_t, bool)>("FakeXRInput_SetButton");
    ASSERT_NE(nullptr, setTrigger);
    setTrigger(3, 0.5f);
    setButton(3, true);
    // The side channel changes only the plug-in's own values; the device state read below is
    // refreshed by an update.
    XRInputDeviceRegistry::Get().Update(0);
    float trigger = 0;
    bool button = false;
    EXPECT_TRUE(right->state.TryGetAxis1D(*right, right->FindFeatureByUsage("Trigger"), trigger));
    EXPECT_TRUE(right->state.TryGetBinary(*right, right->FindFeatureByUsage("PrimaryButton"), button));
    // 0.5 has an exact binary form, so the float can be compared for equality.
    EXPECT_EQ(0.5f, trigger);
    EXPECT_TRUE(button);
    setTrigger(3, 0.0f);
    setButton(3, false);

    m_Input->Stop();
    // As with connecting, the disconnections are looked for after an update of kind 0.
    XRInputDeviceRegistry::Get().Update(0);
    EXPECT_EQ(0u, m_Input->GetDeviceCount());
    // The whole text is compared, so any extra console output between Start and Stop would fail
    // the test as well.
    EXPECT_EQ("[XR] FakeInput Start\n[XR] FakeInput Stop\n", console.Text());
}

TEST_F(XRFakeInputTests, TenThousandConnectionsFromThePluginsThreadWhileTheMainThreadUpdates)
{
    // A deadlock between the two threads would otherwise hang the test run; the limit is 120
    // seconds.
    TestWatchdog watchdog("the churn of the fake input provider", std::chrono::seconds(120));
    // Made before Start so that it misses no connection, and destroyed at the end of the test,
    // before TearDown destroys the registry it has to leave.
    CountingListener listener;
    ASSERT_EQ(0, m_Input->Start());
    auto start = Symbol<bool (*)(uint32_t)>("FakeXRInput_StartChurn");
    auto wait = Symbol<void (*)()>("FakeXRInput_WaitChurn");
    ASSERT_NE(nullptr, start);
    ASSERT_TRUE(start(10000));
    // Alternates the two kinds, 100 updates each. Only the even turns take connection events, so
    // events can pile up across a before-render update.
    for (int i = 0; i < 200; ++i)
        XRInputDeviceRegistry::Get().Update(i % 2);
    wait();
    // Once the plug-in's thread is done, this last update picks up the events that came after the
    // loop's final update of kind 0.
    XRInputDeviceRegistry::Get().Update(0);
    // Exact totals: a lost, merged or repeated event would show here, even when a tracker came and
    // went between two updates.
    EXPECT_EQ(10000, listener.connects);
    EXPECT_EQ(10000, listener.disconnects);
    // The head and the two hands remain, and no tracker is left behind.
    EXPECT_EQ(3u, m_Input->GetDeviceCount());
    m_Input->Stop();
}
