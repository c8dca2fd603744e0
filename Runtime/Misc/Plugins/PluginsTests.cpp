/*
 * Checks the plug-in functions against libPluginsTestLibrary.so, which has to lie in the directory
 * of the running executable. The tests share process-wide state: the plug-in list, the current
 * renderer type and the installed render brackets. A test that registers a callback, brackets or a
 * plug-in therefore takes it out again before it ends.
 */
#include "Runtime/Misc/Plugins/Plugins.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
    // Built beside this program.
    std::string TestPluginPath()
    {
        char self[4096];
        // readlink writes no terminating zero, so the string is built from the returned length. On
        // failure the path stays empty.
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        std::string path(self, length > 0 ? size_t(length) : 0);
        // For "/opt/t/tests" rfind gives 6 and the first 7 characters, "/opt/t/", are kept.
        // Without a slash npos + 1 wraps to 0 and only the bare file name remains.
        return path.substr(0, path.rfind('/') + 1) + "libPluginsTestLibrary.so";
    }

    std::vector<int> s_Events;
    void RecordEvent(int event) { s_Events.push_back(event); }

    int s_BracketCalls = 0;
    void CountBracket() { ++s_BracketCalls; }
}

TEST(PluginsTests, LibrariesOpenAndMissingOnesWarnOnlyWhenAsked)
{
    TestLogCapture log;
    void* library = LoadPluginLibrary(TestPluginPath().c_str(), true);
    ASSERT_NE(nullptr, library);
    typedef int (*Answer)();
    Answer answer = reinterpret_cast<Answer>(FindPluginSymbol(library, "TrelmTestPluginAnswer"));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, answer());
    EXPECT_EQ(nullptr, FindPluginSymbol(library, "NoSuchSymbol"));
    EXPECT_EQ(nullptr, FindPluginSymbol(nullptr, "TrelmTestPluginAnswer"));
    dlclose(library);
    EXPECT_EQ(0u, log.Count());

    EXPECT_EQ(nullptr, LoadPluginLibrary("/nonexistent/libmissing.so", false));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(nullptr, LoadPluginLibrary("/nonexistent/libmissing.so", true));
    ASSERT_EQ(1u, log.Count());
    // Position 0 means the message starts with this text; what follows is the loader's own
    // wording, which is not compared.
    EXPECT_EQ(0u, log.Messages()[0].find("Plugins: Couldn't open /nonexistent/libmissing.so, error: ")) << log.Messages()[0];
    EXPECT_EQ("./Runtime/Misc/Plugins.cpp", log.Files()[0]);
}

TEST(PluginsTests, DeviceEventsSetTheRendererTypeAndReachTheGlobalCallbacks)
{
    // Holds only while no initialise event has been sent in this process.
    EXPECT_EQ(4u, GetCurrentPluginRendererType());
    GlobalCallbacks::Get().GraphicsDeviceEvent().Register(&RecordEvent);
    SendGraphicsDeviceEvent(nullptr, 16, kGfxDeviceEventInitialize);
    EXPECT_EQ(16u, GetCurrentPluginRendererType());
    // 11 differs from the stored 16 so that the next check can tell a shutdown that stores its
    // type from one that does not.
    SendGraphicsDeviceEvent(nullptr, 11, kGfxDeviceEventShutdown);
    EXPECT_EQ(16u, GetCurrentPluginRendererType());
    GlobalCallbacks::Get().GraphicsDeviceEvent().Unregister(&RecordEvent);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{0, 1}), s_Events);
}

TEST(PluginsTests, WithoutPluginsRenderEventsAndQueriesDoNothing)
{
    const PluginRenderBrackets brackets = {&CountBracket, &CountBracket};
    SetPluginRenderBrackets(&brackets);
    SendPluginRenderEvent(7);
    SetPluginRenderBrackets(nullptr);
    EXPECT_EQ(0, s_BracketCalls);
    EXPECT_EQ(0, GetPluginCount());
    EXPECT_EQ(0, CallPluginAudioQuery(0, nullptr));
    EXPECT_EQ(0, CallPluginAudioQuery(-1, nullptr));
}

TEST(PluginsTests, AddedLibrariesAreKeptOnceAndFoundByIndex)
{
    TestLogCapture log;
    void* library = AddNativePlugin(TestPluginPath().c_str());
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(library, AddNativePlugin(TestPluginPath().c_str()));
    EXPECT_EQ(1, GetPluginCount());
    EXPECT_EQ(library, GetPluginLibrary(0));
    EXPECT_EQ(nullptr, GetPluginLibrary(1));
    EXPECT_EQ(nullptr, GetPluginLibrary(-1));
    EXPECT_EQ(nullptr, AddNativePlugin("/nonexistent/libmissing.so"));
    EXPECT_EQ(1u, log.Count()) << "the open failure is reported";
    EXPECT_EQ(1, GetPluginCount());
    RemoveNativePlugin(library);
    EXPECT_EQ(0, GetPluginCount());
    // Still open: its code may still run.
    EXPECT_NE(nullptr, FindPluginSymbol(library, "TrelmTestPluginAnswer"));
}
