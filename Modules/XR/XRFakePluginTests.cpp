// The fake plug-in (libFakeXR.so) loaded the two ways the engine loads XR plug-ins, from a scratch
// bundle's "Frameworks" folder: as the pre-init library the boot option names, and as the library
// of a manifest whose descriptor is created.
#include "Modules/XR/XRFakePluginTestSupport.h"
#include "Modules/XR/PreInit/XRPreInit.h"
#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestTypes.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
    // Each test gets its own bundle folder holding the plug-in library but no manifest; tests that
    // need one write it themselves. Trace and stats are registered up front because the plug-in
    // reports through them.
    class XRFakePluginTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first, since the bundle is built in the scratch folder.
            FileSystemTest::SetUp();
            XRTest::MakeFakePluginBundle(m_Scratch);
            XRTrace::RegisterInterface();
            XRStats::RegisterInterface();
        }
        void TearDown() override
        {
            // Subsystems go before the stats they report to, and both before the bundle path is
            // withdrawn.
            XRSubsystemManager::Destroy();
            XRPreInit::Destroy();
            XRStats::Destroy();
            GetBootConfigData().Clear();
            unsetenv("TRELM_BUNDLE_PATH");
            // The reset follows the change of the environment variable, as in
            // MakeFakePluginBundle, so the scratch path does not carry over to the next test.
            FoundationPathsOverride::Reset();
            FileSystemTest::TearDown();
        }
    };
}

TEST_F(XRFakePluginTests, ThePreInitLibraryRunsAndAnswersTheQueries)
{
    GetBootConfigData().Set(XRPreInit::kBootOption, "libFakeXR.so");
    ConsoleCapture console;
    XRPreInit::Get().Trigger();
    EXPECT_EQ("[XR] pre-init\n", console.Text());

    uint64_t value = 0;
    EXPECT_EQ(0, XRPreInit::Get().QueryValue(&value));
    EXPECT_EQ(90u, value);
    char text[16] = {};
    // The count includes the terminator: "FakeXR" has 6 characters and answers 7.
    uint32_t count = 0;
    EXPECT_EQ(0, XRPreInit::Get().QueryFirstText(sizeof(text), &count, text));
    EXPECT_STREQ("FakeXR", text);
    EXPECT_EQ(7u, count);
    // Preset to a value other than 0, so the check below proves that the fallback writes the
    // output. The result is still 0 here, unlike the 1 answered when there is no provider at all.
    value = 5;
    EXPECT_EQ(0, XRPreInit::Get().QueryValueForPair(1, 2, &value)) << "the provider has none: the fallback";
    EXPECT_EQ(0u, value);
}

// Only a plain file name of the bundle's "Frameworks" folder is opened: a path a data file names is
// refused once, and nothing of it runs.
TEST_F(XRFakePluginTests, ThePreInitOptionNamingAPathOpensNothing)
{
    const std::string absolute = m_Scratch / "Frameworks/libFakeXR.so";
    // The first two values lead to the library that does exist, so their refusal is about the path
    // and not about a missing file. The third is a plain name with no file behind it. All three
    // give the same message.
    for (const std::string& value : {absolute, std::string("../Frameworks/libFakeXR.so"), std::string("libMissing.so")})
    {
        GetBootConfigData().Set(XRPreInit::kBootOption, value.c_str());
        // The captures are made anew for each value, so the count of one message holds per value.
        TestLogCapture log;
        ConsoleCapture console;
        XRPreInit::Get().Trigger();
        EXPECT_EQ(std::string::npos, console.Text().find("[XR] pre-init")) << value;
        ASSERT_EQ(1u, log.Count()) << value;
        EXPECT_EQ("Plugins: Couldn't open " + value + ", error: not a plug-in of this application", log.Messages()[0]);
    }

    GetBootConfigData().Set(XRPreInit::kBootOption, nullptr);
    TestLogCapture log;
    ConsoleCapture console;
    XRPreInit::Get().Trigger();
    EXPECT_EQ(0u, log.Count()) << "an option without a value loads nothing";
    EXPECT_EQ("", console.Text());
}

TEST_F(XRFakePluginTests, WithoutAProviderTheQueriesFallBack)
{
    // A local object on which Trigger is not called, so no library has supplied a provider. The
    // outputs are preset to junk to show that each fallback overwrites them.
    XRPreInit preInit;
    uint64_t value = 7;
    EXPECT_EQ(1, preInit.QueryValue(&value));
    EXPECT_EQ(0u, value);
    char text[4] = {'x', 'x', 'x', 'x'};
    uint32_t count = 9;
    EXPECT_EQ(1, preInit.QuerySecondText(sizeof(text), &count, text));
    EXPECT_EQ(0, text[0]);
    // An empty text still counts its terminator, so the answer is 1. With a capacity of 0 there is
    // no room even for that, and the count below is 0.
    EXPECT_EQ(1u, count);
    count = 9;
    EXPECT_EQ(1, preInit.QueryFirstText(0, &count, text));
    EXPECT_EQ(0u, count);
}

TEST_F(XRFakePluginTests, ItsLibraryRegistersItsProvidersWhenTheFirstSubsystemIsCreated)
{
    XRTest::RegisterTestKinds();
    m_Scratch.MakeFolder("Data");
    m_Scratch.MakeFolder("Data/TrelmSubsystems");
    m_Scratch.MakeFolder("Data/TrelmSubsystems/FakeXR");
    // The manifest gives the library as "FakeXR", while the file in Frameworks is libFakeXR.so.
    m_Scratch.Write("Data/TrelmSubsystems/FakeXR/TrelmSubsystemsManifest.json",
                    R"({"name": "FakeXR", "version": "1.0", "libraryName": "FakeXR", "examples": [{"id": "FakeExample"}]})");
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    manager.PublishInterfacesAndReload();
    ASSERT_EQ(1u, manager.GetDescriptors().size());

    // Capturing starts after the manifests are loaded. The "registered" line in the expected text
    // therefore shows that the library first runs inside CreateSubsystem.
    ConsoleCapture console;
    XRSubsystem* subsystem = manager.CreateSubsystem(manager.GetDescriptors()[0]);
    ASSERT_NE(nullptr, subsystem);
    EXPECT_EQ(0, subsystem->Start());
    float calls = 0.0f;
    // Read after Initialize and Start and before Stop, when the count stands at 2.
    EXPECT_TRUE(XRStats::TryGetStat(subsystem->GetHandle(), "fakeCalls", &calls));
    EXPECT_EQ(2.0f, calls);
    // The subsystem is still running: destroying it stops it first and then shuts it down, as the
    // last two console lines show.
    manager.DestroySubsystem(subsystem);
    EXPECT_EQ("[XR] FakeXR registered FakeExample: 0\n[XR] FakeXR Initialize FakeExample\n[XR] FakeXR Start FakeExample\n"
              "[XR] FakeXR Stop FakeExample\n[XR] FakeXR Shutdown FakeExample\n",
              console.Text());
}

TEST_F(XRFakePluginTests, ALibraryNameWithAPathIsNeverOpened)
{
    XRTest::RegisterTestKinds();
    m_Scratch.MakeFolder("Data");
    m_Scratch.MakeFolder("Data/TrelmSubsystems");
    m_Scratch.MakeFolder("Data/TrelmSubsystems/FakeXR");
    m_Scratch.Write("Data/TrelmSubsystems/FakeXR/TrelmSubsystemsManifest.json",
                    R"({"name": "FakeXR", "libraryName": "../Frameworks/libFakeXR", "examples": [{"id": "FakeExample"}]})");
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    manager.PublishInterfacesAndReload();
    // The manifest is still accepted and yields its descriptor; the library name is refused only
    // when the subsystem is created.
    ASSERT_EQ(1u, manager.GetDescriptors().size());
    ConsoleCapture console;
    EXPECT_EQ(nullptr, manager.CreateSubsystem(manager.GetDescriptors()[0]));
    EXPECT_EQ("", console.Text());
    EXPECT_FALSE(manager.GetPlugins()[0]->library.IsLoaded());
}
