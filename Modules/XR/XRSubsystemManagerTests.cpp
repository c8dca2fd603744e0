/*
 * Drives the subsystem manager with manifests written to a scratch folder, scripted provider
 * callbacks and a library loader that opens nothing. A typical test writes manifests, calls
 * ReloadPlugins to turn them into descriptors, registers providers by plug-in name and id, then
 * creates, starts, stops and destroys instances. The steps depend on each other: before the reload
 * there is no descriptor to register for, and without a provider Initialize fails. Provider
 * callbacks, kind hooks and analytics events all append to the one Calls() list, so their relative
 * order can be compared. The manager, the list, the script and the loader's counters are shared by
 * the whole process, so the fixture resets them around each test.
 */
#include "Modules/XR/XRSubsystemManager.h"

#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRTestScripts.h"
#include "Modules/XR/XRTestTypes.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include "Modules/TrelmAnalytics/TestSupport/RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using XRTest::Calls;
using XRTest::Script;

namespace
{
    int s_Loads = 0;
    bool s_LoadAnswer = true;
    // Takes the place of the real library loader. It ignores the path and leaves the output handle
    // unwritten; the count and the answer are globals because a plain function pointer can carry
    // no state.
    bool CountingLoader(const char*, void**)
    {
        ++s_Loads;
        return s_LoadAnswer;
    }

    class XRSubsystemManagerTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first: the scratch folder used at the end of this method and by
            // WriteManifest comes from it.
            FileSystemTest::SetUp();
            Calls().clear();
            Script() = XRTest::ProviderScript();
            s_Loads = 0;
            s_LoadAnswer = true;
            XRLibrary::SetLoader(&CountingLoader);
            // Events go into the same list as the provider callbacks, which lets a test check
            // that, say, the start event follows the provider's Start.
            m_Analytics.onEvent = [](const char* name) { Calls().push_back(std::string("event ") + name); };
            SetIAnalytics(&m_Analytics);
            XRTest::RegisterTestKinds();
            XRSubsystemManager::Get().SetDataFolder(m_Scratch.Path().c_str());
        }
        void TearDown() override
        {
            // The manager goes while analytics and the loader are still installed, since
            // destroying a running instance stops it and sends a stop event. Analytics is then
            // unhooked before m_Analytics dies with the fixture.
            XRSubsystemManager::Destroy();
            SetIAnalytics(nullptr);
            XRLibrary::SetLoader(nullptr);
            FileSystemTest::TearDown();
        }

        // A plug-in folder of the data folder with its manifest.
        void WriteManifest(const std::string& folder, const std::string& json)
        {
            // The parent folder is asked for on each call, so a test may write several manifests
            // in a row.
            m_Scratch.MakeFolder("TrelmSubsystems");
            m_Scratch.MakeFolder("TrelmSubsystems/" + folder);
            m_Scratch.Write("TrelmSubsystems/" + folder + "/TrelmSubsystemsManifest.json", json);
        }

        XRSubsystemManager& Manager() { return XRSubsystemManager::Get(); }
        // The index follows the kinds' registration order, then the order of the entries in a
        // manifest. Look the descriptor up again after a reload, which reads the manifests anew.
        XRSubsystemDescriptor* Descriptor(size_t index) { return Manager().GetDescriptors()[index]; }

        // Returns the registration's code: 0 for accepted, 1 when no descriptor matches, 2 for a
        // bad argument. The address of m_UserData serves as a marker that tests look for in the
        // descriptor and in the callbacks.
        int32_t Register(const char* plugin, const char* id)
        {
            const XRLifecycleProvider provider = XRTest::MakeProvider(&m_UserData);
            return XRRegisterLifecycleProvider(plugin, id, &provider);
        }

        RecordingAnalytics m_Analytics;
        int m_UserData = 0;
    };
}

TEST_F(XRSubsystemManagerTests, ProviderRegistrationChecksItsArguments)
{
    EXPECT_EQ(1, Register("Fake", "one")) << "no manifest read yet";
    // The second id has 127 characters, the longest that registration accepts; one more gives code
    // 2 below rather than "not found".
    WriteManifest("fake", R"({"name": "Fake", "libraryName": "FakeXR", "examples": [{"id": "one"}, {"id": ")" + std::string(127, 'i') + R"("}]})");
    Manager().ReloadPlugins();
    ASSERT_EQ(2u, Manager().GetDescriptors().size());

    EXPECT_EQ(0, Register("Fake", std::string(127, 'i').c_str()));
    EXPECT_EQ(2, Register("Fake", std::string(128, 'i').c_str()));
    EXPECT_EQ(2, Register(std::string(128, 'p').c_str(), "one"));
    EXPECT_EQ(2, Register(nullptr, "one"));
    EXPECT_EQ(1, Register("fake", "one")) << "names are compared exactly";
    EXPECT_EQ(1, Register("Fake", "two"));
    EXPECT_EQ(2, XRRegisterLifecycleProvider("Fake", "one", nullptr));
    // A provider needs its callbacks set: with Stop null the whole registration is refused, even
    // though the plug-in and id match.
    XRLifecycleProvider missingStop = XRTest::MakeProvider();
    missingStop.Stop = nullptr;
    EXPECT_EQ(2, XRRegisterLifecycleProvider("Fake", "one", &missingStop));
    EXPECT_EQ(nullptr, Descriptor(0)->provider.lifecycle.Initialize) << "a refused registration leaves the descriptor alone";
    EXPECT_EQ(0, Register("Fake", "one"));
    EXPECT_EQ(&m_UserData, Descriptor(0)->provider.lifecycle.userData);
}

TEST_F(XRSubsystemManagerTests, OneIdInTwoKindsGoesToTheFirstKindsDescriptor)
{
    // The manifest puts displays ahead of examples on purpose, to show that its key order doesn't
    // decide the descriptors' order.
    WriteManifest("fake", R"({"name": "Fake", "libraryName": "FakeXR", "displays": [{"id": "same"}], "examples": [{"id": "same"}]})");
    Manager().ReloadPlugins();
    ASSERT_EQ(2u, Manager().GetDescriptors().size());
    EXPECT_STREQ("examples", Descriptor(0)->GetManifestKey()) << "kinds in registration order";
    EXPECT_TRUE(Manager().HasDisplayDescriptors());
    EXPECT_EQ(0, Register("Fake", "same"));
    // One registration fills one native descriptor: the display with the same id keeps an empty
    // provider.
    EXPECT_NE(nullptr, Descriptor(0)->provider.lifecycle.Start);
    EXPECT_EQ(nullptr, Descriptor(1)->provider.lifecycle.Start);
}

TEST_F(XRSubsystemManagerTests, AManagedProviderServesEveryDescriptorThatNamesIt)
{
    WriteManifest("a-provider", R"({"name": "Provider", "version": "2", "libraryName": "ProviderLib", "supportsManagedProviders": true, "examples": [{"id": "p"}]})");
    // 220 characters, plus 17 for "/TrelmSubsystems/" and 29 for the slash and manifest name, make
    // 266, so the path passes 255 whatever the scratch folder's own length.
    const std::string longFolder(220, 'f');
    WriteManifest(longFolder, R"({"name": "Users", "examples": [
        {"id": "u1", "managedInfo": {"supportName": "Provider", "supportVersion": "2"}},
        {"id": "u2", "managedInfo": {"supportName": "Provider", "supportVersion": "2"}},
        {"id": "u3", "managedInfo": {"supportName": "Provider", "supportVersion": "2"}},
        {"id": "other", "managedInfo": {"supportName": "Provider", "supportVersion": "3"}}]})");
    Manager().ReloadPlugins();
    // The provider's own entry goes to the managed list and the four users' entries to the
    // ordinary one, so the indices below count users only.
    ASSERT_EQ(1u, Manager().GetManagedProviderDescriptors().size());
    ASSERT_EQ(4u, Manager().GetDescriptors().size());

    EXPECT_EQ(0, Register("Provider", "p"));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(nullptr, Descriptor(i)->provider.lifecycle.Initialize) << i;
    // "other" asks for version 3 while the provider is version 2; the name alone is not enough for
    // a match.
    EXPECT_EQ(nullptr, Descriptor(3)->provider.lifecycle.Initialize);

    // The block carries the user data, the user's own manifest path cut to 255 and its id.
    XRSubsystem* subsystem = Manager().CreateSubsystem(Descriptor(1));
    ASSERT_NE(nullptr, subsystem);
    EXPECT_EQ(1, s_Loads) << "the provider's library serves it";
    // Users names no library of its own, so the single load counted above must be Provider's.
    EXPECT_TRUE(Manager().GetPlugins()[0]->library.IsLoaded());
    ASSERT_EQ(1u, Script().manifestPaths.size());
    const std::string path = m_Scratch.Path() + "/TrelmSubsystems/" + longFolder + "/TrelmSubsystemsManifest.json";
    ASSERT_GT(path.size(), 255u);
    EXPECT_EQ(path.substr(0, 255), Script().manifestPaths[0]);
    EXPECT_EQ("u2", Script().ids[0]);
    EXPECT_EQ(&m_UserData, Script().userData[0]);
}

TEST_F(XRSubsystemManagerTests, AManagedProviderNoDescriptorNamesIsRefused)
{
    // Plug-in and id both exist here, yet the answer is 1: a managed provider is accepted through
    // the descriptors that name it, and Native's has no managedInfo.
    WriteManifest("a-provider", R"({"name": "Provider", "version": "2", "libraryName": "ProviderLib", "supportsManagedProviders": true, "examples": [{"id": "p"}]})");
    WriteManifest("b-native", R"({"name": "Native", "libraryName": "NativeLib", "examples": [{"id": "n"}]})");
    Manager().ReloadPlugins();
    EXPECT_EQ(1, Register("Provider", "p"));
}

TEST_F(XRSubsystemManagerTests, TheLifeCycleRunsOncePerDescriptorWithItsEvents)
{
    WriteManifest("fake", R"({"name": "Fake", "version": "1.0", "libraryName": "FakeXR", "examples": [{"id": "one"}]})");
    Manager().ReloadPlugins();
    // The reload itself reports one info event for the single descriptor, before any instance
    // exists.
    ASSERT_EQ(1u, m_Analytics.events.size());
    EXPECT_EQ(R"(xrSubsystemInfo {"id":"one","plugin_name":"Fake","version":"1.0","library_name":"FakeXR"})", m_Analytics.events[0]);
    Register("Fake", "one");
    // Drops the info event of the reload, so the expected list can begin with Initialize.
    Calls().clear();

    XRSubsystem* subsystem = Manager().CreateSubsystem(Descriptor(0));
    ASSERT_NE(nullptr, subsystem);
    EXPECT_EQ(subsystem, XRTest::GetRecord().native) << "the script side mirrors the new instance";
    EXPECT_NE(nullptr, XRTest::GetRecord().managed);
    // A descriptor has at most one live instance: asking again returns the same pointer, with no
    // second load or Initialize.
    EXPECT_EQ(subsystem, Manager().CreateSubsystem(Descriptor(0)));
    EXPECT_EQ(1, s_Loads);
    EXPECT_EQ(&m_UserData, Script().userData[0]) << "a native descriptor's callbacks get the user data";

    EXPECT_EQ(0, subsystem->Start());
    EXPECT_EQ(0, subsystem->Start()) << "running: nothing happens";
    subsystem->Stop();
    subsystem->Stop();
    EXPECT_EQ(0, subsystem->Start());
    // The instance is still running here, so the destroy has to stop it before Shutdown; that is
    // the second stop in the list below.
    Manager().DestroySubsystem(subsystem);
    EXPECT_TRUE(Manager().GetSubsystems().empty());
    EXPECT_FALSE(Manager().GetPlugins()[0]->library.IsLoaded()) << "its last instance unloads the library";
    // Starting runs the provider, then the event, then the kind's hook. Stopping runs the hook
    // first, then the provider, then the event. The repeated Start and Stop calls add nothing.
    EXPECT_EQ((std::vector<std::string>{"Initialize one", "Start one", "event xrSubsystemStart", "kind start", "kind stop", "Stop one", "event xrSubsystemStop",
                                        "Start one", "event xrSubsystemStart", "kind start", "kind stop", "Stop one", "event xrSubsystemStop", "Shutdown one"}),
              Calls());
    // Index 0 is still the info event of the reload, because Calls().clear() doesn't touch
    // m_Analytics.events.
    EXPECT_EQ(R"(xrSubsystemStart {"subsystem":"one"})", m_Analytics.events[1]);
}

TEST_F(XRSubsystemManagerTests, FailuresLeaveNoInstance)
{
    WriteManifest("fake", R"({"name": "Fake", "libraryName": "FakeXR", "examples": [{"id": "one"}, {"id": "unregistered"}]})");
    Manager().ReloadPlugins();
    Register("Fake", "one");

    // With the loader refusing, creation ends before Initialize. The failure isn't remembered, so
    // two attempts make two loads.
    s_LoadAnswer = false;
    EXPECT_EQ(nullptr, Manager().CreateSubsystem(Descriptor(0)));
    EXPECT_EQ(nullptr, Manager().CreateSubsystem(Descriptor(0)));
    EXPECT_EQ(2, s_Loads) << "a failed load is tried again";
    s_LoadAnswer = true;

    // Now the load succeeds and the provider's Initialize refuses, which brings the count to 3.
    Script().initializeCode = 1;
    EXPECT_EQ(nullptr, Manager().CreateSubsystem(Descriptor(0)));
    EXPECT_EQ(3, s_Loads);
    EXPECT_EQ(nullptr, Manager().CreateSubsystem(Descriptor(1))) << "no provider: Initialize fails";
    EXPECT_EQ(3, s_Loads) << "the library stays loaded";
    EXPECT_TRUE(Manager().GetSubsystems().empty());

    Script().initializeCode = 0;
    Script().startCode = 7;
    XRSubsystem* subsystem = Manager().CreateSubsystem(Descriptor(0));
    ASSERT_NE(nullptr, subsystem);
    Calls().clear();
    // The provider's own code comes back unchanged. "kind start" is absent from the list below
    // because the kind's hook runs after a successful start only.
    EXPECT_EQ(7, subsystem->Start());
    EXPECT_FALSE(subsystem->IsRunning());
    EXPECT_EQ((std::vector<std::string>{"Start one", "event xrSubsystemStart"}), Calls()) << "a failed start still reports";
}

TEST_F(XRSubsystemManagerTests, ShuttingDownARunningInstanceStopsItFirst)
{
    WriteManifest("fake", R"({"name": "Fake", "libraryName": "FakeXR", "examples": [{"id": "one"}]})");
    Manager().ReloadPlugins();
    Register("Fake", "one");
    XRSubsystem* subsystem = Manager().CreateSubsystem(Descriptor(0));
    ASSERT_NE(nullptr, subsystem);
    subsystem->Start();
    // Leaves only what the destroy causes; the earlier Initialize and Start are dropped.
    Calls().clear();
    Manager().DestroyAllSubsystems();
    EXPECT_EQ((std::vector<std::string>{"kind stop", "Stop one", "event xrSubsystemStop", "Shutdown one"}), Calls());
}

// Plug-in callbacks destroy instances from inside the manager's own calls: the instance goes when
// the call returns (ASan: nothing touches freed memory).
TEST_F(XRSubsystemManagerTests, CallbacksMayDestroyTheirOwnInstance)
{
    WriteManifest("fake", R"({"name": "Fake", "libraryName": "FakeXR", "displays": [{"id": "FakeHMD display", "overrideLegacyVR": true}], "examples": [{"id": "one"}]})");
    Manager().ReloadPlugins();
    Register("Fake", "one");
    Register("Fake", "FakeHMD display");

    XRSubsystem* subsystem = Manager().CreateSubsystem(Descriptor(0));
    ASSERT_NE(nullptr, subsystem);
    // The action asks to destroy an instance whose destruction is already under way; the nested
    // request must not free it a second time.
    Script().actionIn = "Shutdown";
    Script().action = [](XRSubsystemHandle handle) { XRSubsystemManager::Get().DestroySubsystem(XRSubsystem::FromHandle(handle)); };
    Manager().DestroySubsystem(subsystem);
    EXPECT_TRUE(Manager().GetSubsystems().empty());

    // Initialize destroying its half-made instance: nothing is live yet.
    Script().actionIn = "Initialize";
    Script().action = [](XRSubsystemHandle handle) { XRSubsystemManager::Get().DestroySubsystem(XRSubsystem::FromHandle(handle)); };
    subsystem = Manager().CreateSubsystem(Descriptor(0));
    ASSERT_NE(nullptr, subsystem);

    // The legacy display destroyed by its own start: the start loop ends, the lists are empty.
    EXPECT_EQ(2u, Manager().CreateLegacyVRSubsystems("FakeHMD", 2));
    // Two instances are live now, the display and "one" from above. The action removes both while
    // the start loop is still calling into the display.
    Script().actionIn = "Start";
    Script().action = [](XRSubsystemHandle) { XRSubsystemManager::Get().DestroyAllSubsystems(); };
    EXPECT_TRUE(Manager().StartLegacyVRSubsystems());
    EXPECT_TRUE(Manager().GetSubsystems().empty());
    EXPECT_TRUE(Manager().GetLegacyVRSubsystems().empty());
    // With the legacy list already empty, stopping and destroying must do nothing.
    Manager().StopLegacyVRSubsystems();
    Manager().DestroyLegacyVRSubsystems();
}

TEST_F(XRSubsystemManagerTests, TheLegacyOverrideCreatesOneDisplayTryingTheNextOnFailure)
{
    WriteManifest("fake", R"({"name": "Fake", "libraryName": "FakeXR", "displays": [
        {"id": "FakeHMD not overriding"},
        {"id": "FakeHMD first", "overrideLegacyVR": true},
        {"id": "FakeHMD second", "overrideLegacyVR": true},
        {"id": "Other", "overrideLegacyVR": true}]})");
    Manager().ReloadPlugins();
    for (const char* id : {"FakeHMD not overriding", "FakeHMD first", "FakeHMD second", "Other"})
        Register("Fake", id);

    // The mask filters by kind: 0 and 1 leave out the display bit, 2, so nothing is made. Mask 3
    // returns just 2, as no example descriptor overrides legacy VR.
    EXPECT_EQ(0u, Manager().CreateLegacyVRSubsystems("FakeHMD", 0));
    EXPECT_EQ(0u, Manager().CreateLegacyVRSubsystems("FakeHMD", 1)) << "no display bit asked";
    EXPECT_EQ(2u, Manager().CreateLegacyVRSubsystems("FakeHMD", 3));
    ASSERT_EQ(1u, Manager().GetLegacyVRSubsystems().size());
    // "FakeHMD not overriding" comes earlier and matches the name, but is passed over because it
    // lacks overrideLegacyVR.
    EXPECT_EQ("FakeHMD first", Manager().GetLegacyVRSubsystems()[0]->descriptor->id);
    Manager().DestroyLegacyVRSubsystems();
    EXPECT_TRUE(Manager().GetLegacyVRSubsystems().empty());
    EXPECT_TRUE(Manager().GetSubsystems().empty());

    // The first fails to initialise: the second is made, and the failure printed.
    XRLifecycleProvider failing = XRTest::MakeProvider();
    failing.Initialize = [](XRSubsystemHandle, void*) { return int32_t(1); };
    // Registering an id again replaces its provider, so the next creation of this display fails
    // while the second one keeps its working provider.
    ASSERT_EQ(0, XRRegisterLifecycleProvider("Fake", "FakeHMD first", &failing));
    ConsoleCapture console;
    EXPECT_EQ(2u, Manager().CreateLegacyVRSubsystems("FakeHMD", 2));
    ASSERT_EQ(1u, Manager().GetLegacyVRSubsystems().size());
    EXPECT_EQ("FakeHMD second", Manager().GetLegacyVRSubsystems()[0]->descriptor->id);
    // The message names the plug-in's library, not the id that failed.
    EXPECT_EQ("VR Support: couldn't initialize FakeXR\n", console.Text());
    Manager().DestroyAllSubsystems();
    EXPECT_TRUE(Manager().GetLegacyVRSubsystems().empty()) << "the legacy list never names freed instances";
    // Starting an empty legacy list counts as success.
    EXPECT_TRUE(Manager().StartLegacyVRSubsystems());
    Manager().StopLegacyVRSubsystems();

    // An empty device name matches every id.
    Register("Fake", "FakeHMD first");
    EXPECT_EQ(2u, Manager().CreateLegacyVRSubsystems("", 2));
    EXPECT_EQ("FakeHMD first", Manager().GetLegacyVRSubsystems()[0]->descriptor->id);
}
