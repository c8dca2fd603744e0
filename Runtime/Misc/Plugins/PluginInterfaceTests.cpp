// The interface registry and the graphics interface as plug-ins see them: through the tables,
// made by the start-up order and gone after clean-up, and two plug-in libraries that meet through
// the registry when the loader hands it to them.
#include "Runtime/Misc/Plugins/PluginGraphicsInterface.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <vector>

namespace
{
// readlink writes no terminator, so the string is built from the returned length. For /a/b/tests
// the result is /a/b/ plus the file name. If the link can't be read the path is empty, rfind
// answers npos, npos + 1 wraps to 0 and the bare file name is left.
std::string BesideThisProgram(const char* file)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string path(self, length > 0 ? size_t(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + file;
}

const PluginInterfaceRegistryTable& Registry()
{
    return *GetPluginInterfaceRegistry();
}

// Global because a device-event callback is a plain function pointer with no user data; SetUp
// empties it before each test.
std::vector<int> s_Heard;
void Hear(int event)
{
    s_Heard.push_back(event);
}
// Adds 100 so its entries can be told from Hear's, and removes itself while the callbacks are
// still being invoked.
void HearAndLeave(int event)
{
    s_Heard.push_back(100 + event);
    GetPluginGraphicsInterface().RemoveDeviceEventCallback(&HearAndLeave);
}

class PluginInterfaceTests : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Must be read before the initializations run, as they register the interface; it is kept
        // for a test that checks it later.
        s_FoundBeforeStartUp = Registry().LookUpInterface(&kPluginGraphicsInterfaceGUID);
        RegisterRuntimeInitializeAndCleanup::RunInitializations();
    }
    static void TearDownTestSuite() { RegisterRuntimeInitializeAndCleanup::RunCleanups(); }
    void SetUp() override { s_Heard.clear(); }

    static inline void* s_FoundBeforeStartUp = nullptr;
};

template<class F>
F Symbol(void* library, const char* name)
{
    return reinterpret_cast<F>(FindPluginSymbol(library, name));
}
} // namespace

TEST_F(PluginInterfaceTests, TheRegistryKeepsTheFirstInterfaceOfAGuidAndFindsItByEitherForm)
{
    EXPECT_EQ(nullptr, s_FoundBeforeStartUp) << "no registry before start-up";
    int first = 0, second = 0;
    const TrelmInterfaceGUID guid = {0x1111, 0x2222};
    Registry().AddInterface(&guid, &first);
    // Same GUID as the line before, given as two halves: the second pointer must be ignored.
    Registry().AddInterfaceByHalves(0x1111, 0x2222, &second);
    EXPECT_EQ(&first, Registry().LookUpInterface(&guid));
    EXPECT_EQ(&first, Registry().LookUpInterfaceByHalves(0x1111, 0x2222));
    // Ordered by the high half, then the low: neighbours stay apart.
    Registry().AddInterfaceByHalves(0x2222, 0x1111, &second);
    EXPECT_EQ(&second, Registry().LookUpInterfaceByHalves(0x2222, 0x1111));
    EXPECT_EQ(nullptr, Registry().LookUpInterfaceByHalves(0x1111, 0x2223));
    EXPECT_EQ(nullptr, Registry().LookUpInterface(nullptr));
    EXPECT_EQ(&GetPluginGraphicsInterface(), Registry().LookUpInterface(&kPluginGraphicsInterfaceGUID));
}

TEST_F(PluginInterfaceTests, TheGraphicsInterfaceAnswersTheRendererEventIdsAndDeviceEvents)
{
    const PluginGraphicsInterfaceTable& graphics = GetPluginGraphicsInterface();
    // Compared with the loader's current code and not with a fixed number, because the suite
    // shares one process and another test may already have sent an initialise event.
    EXPECT_EQ(int32_t(GetCurrentPluginRendererType()), graphics.GetRendererCode());
    SendGraphicsDeviceEvent(nullptr, 17, kGfxDeviceEventInitialize);
    EXPECT_EQ(17, graphics.GetRendererCode());
    // 11 + 5 = 16, then 16 + 1 = 17. Nothing sets the counter back, so these numbers hold only
    // while no earlier code in the process has reserved ids.
    EXPECT_EQ(16, graphics.ReserveEventIds(5)) << "the counter starts at 11";
    EXPECT_EQ(17, graphics.ReserveEventIds(1));

    graphics.AddDeviceEventCallback(&Hear);
    graphics.AddDeviceEventCallback(&HearAndLeave);
    SendGraphicsDeviceEvent(nullptr, 17, kGfxDeviceEventInitialize);
    SendGraphicsDeviceEvent(nullptr, 17, kGfxDeviceEventShutdown);
    graphics.RemoveDeviceEventCallback(&Hear);
    SendGraphicsDeviceEvent(nullptr, 17, kGfxDeviceEventShutdown);
    // The first event reaches both callbacks (0 and 100), the second only Hear (1), and the third
    // neither, since Hear was removed before it.
    EXPECT_EQ((std::vector<int>{0, 100, 1}), s_Heard) << "a callback removing itself while called is gone the next time";
}

TEST_F(PluginInterfaceTests, LoadedPluginsReachTheGraphicsInterfaceAndEachOther)
{
    // The order matters: the second library looks up what the first one registered while it was
    // being loaded.
    void* first = AddNativePlugin(BesideThisProgram("libPluginsInterfaceTestFirst.so").c_str());
    void* second = AddNativePlugin(BesideThisProgram("libPluginsInterfaceTestSecond.so").c_str());
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, Symbol<int (*)()>(first, "TrelmTestPluginFoundGraphics")());
    EXPECT_EQ(7, Symbol<int (*)()>(second, "TrelmTestPluginOtherAnswer")()) << "found what the first registered";

    auto events = Symbol<int (*)(int)>(first, "TrelmTestPluginEventCount");
    SendGraphicsDeviceEvent(nullptr, 17, kGfxDeviceEventInitialize);
    EXPECT_EQ(1, events(0));
    EXPECT_EQ(17, Symbol<int (*)()>(first, "TrelmTestPluginRendererAtEvent")());
    // Taken out: its unload removed its callback (the library stays open).
    RemoveNativePlugin(first);
    SendGraphicsDeviceEvent(nullptr, 17, kGfxDeviceEventShutdown);
    // The function can still be called because RemoveNativePlugin drops the record without closing
    // the library.
    EXPECT_EQ(0, events(1));
    RemoveNativePlugin(second);
}
