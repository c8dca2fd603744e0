/*
 * Drives the manifest scan end to end through the subsystem manager: a test writes JSON manifests
 * into a scratch data folder, reloads the plug-ins, then checks the records, descriptors and log
 * messages that come out. The manager is reached through a global accessor, so the fixture points
 * it at the scratch folder before a test and destroys it afterwards. The XRLibrary tests at the
 * end use no fixture and call the library class directly, with a counting loader in place of the
 * platform's.
 */
#include "Modules/XR/XRPluginManifest.h"

#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    class XRPluginManifestTests : public FileSystemTest
    {
    protected:
        // The test kinds have to be registered before a reload, since it is the kinds that turn a
        // manifest's arrays into descriptors.
        void SetUp() override
        {
            FileSystemTest::SetUp();
            XRTest::RegisterTestKinds();
            Manager().SetDataFolder(m_Scratch.Path().c_str());
            m_Scratch.MakeFolder("TrelmSubsystems");
        }
        void TearDown() override
        {
            // Destroying the manager drops its records, descriptors and data folder, so the next
            // test's Get() does not see them.
            XRSubsystemManager::Destroy();
            FileSystemTest::TearDown();
        }

        // Creates just the plug-in's own folder; the parent "TrelmSubsystems" comes from SetUp.
        void WriteManifest(const std::string& folder, const std::string& json)
        {
            m_Scratch.MakeFolder("TrelmSubsystems/" + folder);
            m_Scratch.Write("TrelmSubsystems/" + folder + "/TrelmSubsystemsManifest.json", json);
        }

        XRSubsystemManager& Manager() { return XRSubsystemManager::Get(); }
    };
}

TEST_F(XRPluginManifestTests, FoldersAreReadInSortedOrder)
{
    // "b" is written before "a", so a scan that kept creation order would fail the checks below.
    WriteManifest("b", R"({"name": "B", "libraryName": "LibB", "examples": [{"id": "b1"}], "displays": [{"id": "b2"}]})");
    WriteManifest("a", R"({"name": "A", "libraryName": "LibA", "examples": [{"id": "a1"}], "displays": [{"id": "a2"}]})");
    Manager().ReloadPlugins();
    ASSERT_EQ(2u, Manager().GetPlugins().size());
    EXPECT_EQ("A", Manager().GetPlugins()[0]->name);
    EXPECT_EQ(m_Scratch.Path() + "/TrelmSubsystems/a/TrelmSubsystemsManifest.json", Manager().GetPlugins()[0]->manifestPath.c_str());
    std::string ids;
    for (const XRSubsystemDescriptor* descriptor : Manager().GetDescriptors())
        ids += std::string(descriptor->id.c_str()) + " ";
    EXPECT_EQ("a1 a2 b1 b2 ", ids) << "per manifest, kinds in registration order";
    // A descriptor points at the very record the manager holds: a1 comes from manifest A, which is
    // plug-in 0.
    EXPECT_EQ(Manager().GetPlugins()[0], Manager().GetDescriptors()[0]->plugin);
}

TEST_F(XRPluginManifestTests, ManifestsThatServeNothingAreKeptOrSkippedSilently)
{
    TestLogCapture log;
    // A record with a name but no library is kept, yet its entry "x" yields no descriptor.
    WriteManifest("1-no-library", R"({"name": "Lonely", "examples": [{"id": "x"}]})");
    WriteManifest("2-no-name", R"({"libraryName": "Lib", "examples": [{"id": "y"}]})");
    // The text breaks off after "libraryName", so nothing is taken from it: the name stays empty
    // and the record is dropped, although "Broken" was readable.
    WriteManifest("3-broken", R"({"name": "Broken", "libraryName": )");
    WriteManifest("4-array", R"([{"name": "Array"}])");
    m_Scratch.MakeFolder("TrelmSubsystems/5-empty");
    m_Scratch.MakeFolder("TrelmSubsystems/6-folder-named-manifest");
    // A folder bears the manifest's file name here, so the path exists but cannot be read as a
    // file.
    m_Scratch.MakeFolder("TrelmSubsystems/6-folder-named-manifest/TrelmSubsystemsManifest.json");
    Manager().ReloadPlugins();
    ASSERT_EQ(1u, Manager().GetPlugins().size());
    EXPECT_EQ("Lonely", Manager().GetPlugins()[0]->name);
    EXPECT_TRUE(Manager().GetDescriptors().empty());
    EXPECT_EQ(0u, log.Count());
}

TEST_F(XRPluginManifestTests, PropertiesAreTypedByTheirJSONValues)
{
    // Ten members with "a" given twice make nine entries. 3000000000 is above 2147483647, the
    // largest signed 32-bit integer, so "f" becomes an empty string rather than a number.
    WriteManifest("p", R"({"name": "P", "properties": {"a": 1, "b": 1.5, "c": true, "d": "x", "e": null, "f": 3000000000,
                                                      "g": {"nested": 1}, "h": [1, 2], "a": 2, "i": false}})");
    Manager().ReloadPlugins();
    ASSERT_EQ(1u, Manager().GetPlugins().size());
    const XRPluginManifest::Properties& properties = Manager().GetPlugins()[0]->properties;
    ASSERT_EQ(9u, properties.size());
    // The transparent comparison lets find take a string_view without building a core::string. The
    // result is dereferenced unchecked, so the key must exist.
    auto type = [&](const char* key) { return properties.find(std::string_view(key))->second.type; };
    EXPECT_EQ(XRPluginProperty::kInteger, type("a"));
    EXPECT_EQ(2, properties.find(std::string_view("a"))->second.value.integer) << "a repeated key keeps its last value";
    EXPECT_EQ(XRPluginProperty::kNumber, type("b"));
    EXPECT_EQ(1.5, properties.find(std::string_view("b"))->second.value.number);
    EXPECT_EQ(XRPluginProperty::kBool, type("c"));
    EXPECT_TRUE(properties.find(std::string_view("c"))->second.value.boolean);
    EXPECT_FALSE(properties.find(std::string_view("i"))->second.value.boolean);
    EXPECT_EQ(XRPluginProperty::kString, type("d"));
    EXPECT_EQ("x", properties.find(std::string_view("d"))->second.text);
    for (const char* empty : {"e", "f", "g", "h"})
    {
        EXPECT_EQ(XRPluginProperty::kString, type(empty)) << empty;
        EXPECT_TRUE(properties.find(std::string_view(empty))->second.text.empty()) << empty;
    }
}

TEST_F(XRPluginManifestTests, AKindThatIsNoArrayIsReportedAndTheOthersStillRead)
{
    TestLogCapture log;
    // "displays" is a number and causes the single log message; "examples" still gives two
    // descriptors, the first without an id.
    WriteManifest("k", R"({"name": "K", "libraryName": "Lib", "displays": 5, "examples": [{"overrideLegacyVR": "true"}, {"id": "named"}]})");
    Manager().ReloadPlugins();
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Unexpected node type.", log.Messages()[0]);
    EXPECT_FALSE(Manager().HasDisplayDescriptors());
    ASSERT_EQ(2u, Manager().GetDescriptors().size());
    const XRSubsystemDescriptor* unnamed = Manager().GetDescriptors()[0];
    EXPECT_TRUE(unnamed->id.empty());
    EXPECT_TRUE(unnamed->overrideLegacyVR) << "the text \"true\" reads as true";

    const XRLifecycleProvider provider = XRTest::MakeProvider();
    EXPECT_EQ(0, XRRegisterLifecycleProvider("K", "", &provider)) << "an empty id finds the entry without one";
    // Registration copies the callbacks into the matching descriptor, so Start is no longer null.
    EXPECT_NE(nullptr, unnamed->provider.lifecycle.Start);
}

TEST_F(XRPluginManifestTests, AReloadForgetsTheRecordsAndTheirProviders)
{
    WriteManifest("k", R"({"name": "K", "libraryName": "Lib", "examples": [{"id": "one"}]})");
    Manager().ReloadPlugins();
    const XRLifecycleProvider provider = XRTest::MakeProvider();
    ASSERT_EQ(0, XRRegisterLifecycleProvider("K", "one", &provider));
    // The second reload builds new descriptors from the same file, so the provider registered for
    // "one" is gone and would have to be registered again.
    Manager().ReloadPlugins();
    ASSERT_EQ(1u, Manager().GetDescriptors().size());
    EXPECT_EQ(nullptr, Manager().GetDescriptors()[0]->provider.lifecycle.Start);
    Manager().UnloadPlugins();
    EXPECT_TRUE(Manager().GetPlugins().empty());
    EXPECT_TRUE(Manager().GetDescriptors().empty());
}

namespace
{
    // Counts the loader's calls, and its address doubles as a recognisable non-null handle.
    int s_LoaderCalls = 0;
    bool s_LoaderAnswer = false;
    // Writes the handle even when it answers false, which lets the test show that a failed load
    // keeps no handle.
    bool Loader(const char*, void** handle)
    {
        ++s_LoaderCalls;
        *handle = &s_LoaderCalls;
        return s_LoaderAnswer;
    }
}

TEST(XRLibraryTests, ALoadedLibraryIsLoadedOnceAndAFailedOneTriedAgain)
{
    XRLibrary::SetLoader(&Loader);
    s_LoaderCalls = 0;
    s_LoaderAnswer = false;
    XRLibrary failing;
    EXPECT_FALSE(failing.Load("Lib"));
    EXPECT_FALSE(failing.Load("Lib"));
    // Both failed loads reached the loader. The two successful ones below add just one call,
    // making three.
    EXPECT_EQ(2, s_LoaderCalls);
    EXPECT_EQ(nullptr, failing.GetHandle());

    s_LoaderAnswer = true;
    XRLibrary library;
    EXPECT_TRUE(library.Load("Lib"));
    EXPECT_TRUE(library.Load("Lib"));
    EXPECT_EQ(3, s_LoaderCalls);
    EXPECT_EQ(&s_LoaderCalls, library.GetHandle());
    EXPECT_FALSE(library == failing);
    library.Unload();
    // Once unloaded, the library equals one that never loaded.
    EXPECT_TRUE(library == failing);
    // The loader is a static setting, so it is reset to keep later tests from calling this one.
    XRLibrary::SetLoader(nullptr);
}

TEST(XRLibraryTests, OnlyPlainFileNamesNameAPlugin)
{
    // Single dots are fine, but a separator or two dots in a row refuse the name, even inside it
    // as in "x..so".
    struct Case
    {
        const char* name;
        bool plain;
    } const cases[] = {
        {"FakeXR", true}, {"libFakeXR.so", true}, {"a.b", true}, {"", false}, {"/tmp/x.so", false},
        {"../x.so", false}, {"a/b", false}, {"..", false}, {"x..so", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.plain, IsPlainPluginFileName(c.name)) << c.name;
    EXPECT_FALSE(IsPlainPluginFileName(nullptr));
    void* handle = nullptr;
    // PlatformLoad refuses a path by itself and leaves the handle null.
    EXPECT_FALSE(XRLibrary::PlatformLoad("../../lib/x86_64-linux-gnu/libm", &handle));
    EXPECT_EQ(nullptr, handle);
}
