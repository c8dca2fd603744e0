/*
 * Runs a native plug-in's callbacks through the device once in direct mode and once in threaded
 * mode, then compares what the plug-in noted each time. The plug-in is loaded from the folder of
 * the running executable, and its event list is read back as text through a function it exports.
 * Each run makes a device, issues four callbacks, synchronises and takes the list, so the two
 * texts should differ only in the thread they name.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{
    std::string LibraryPath()
    {
        char self[4096] = {};
        // readlink adds no terminator, so its result bounds the string. On failure the path is
        // empty, rfind gives npos, npos + 1 wraps to 0 and the bare library name is left.
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        const std::string path(self, length > 0 ? size_t(length) : 0);
        return path.substr(0, path.rfind('/') + 1) + "libGfxDevicePluginTestLibrary.so";
    }

    typedef int (*TakeEvents)(char* out, int capacity);

    std::string Take(TakeEvents take)
    {
        char events[4096] = {};
        take(events, int(sizeof(events)));
        return events;
    }
}

// A native plug-in's callbacks issued through the device: the same events in the same order
// whatever the mode, on the render thread when there is one.
TEST_F(ThreadedDeviceFixture, APluginLibraryHearsTheSameEventsOnTheRenderThread)
{
    TestWatchdog watchdog("the plug-in's events never arrived");
    TestLogCapture log;
    void* library = AddNativePlugin(LibraryPath().c_str());
    ASSERT_NE(nullptr, library) << LibraryPath();
    const GfxPluginCallback render = reinterpret_cast<GfxPluginCallback>(FindPluginSymbol(library, "TrelmTestRenderEvent"));
    const GfxPluginCallback blit = reinterpret_cast<GfxPluginCallback>(FindPluginSymbol(library, "TrelmTestCustomBlit"));
    const TakeEvents take = reinterpret_cast<TakeEvents>(FindPluginSymbol(library, "TrelmTestTakeEvents"));
    ASSERT_TRUE(render != nullptr && blit != nullptr && take != nullptr);
    // Empties the list, so the first run starts from nothing.
    Take(take);
    std::string events[2];
    int run = 0;
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        int data = 11;
        device->InsertCustomMarkerCallback(render, 1, &data);
        device->InsertCustomMarkerCallback(render, 2, nullptr);
        const int marker[8] = {33};
        device->InsertCustomMarker(render, marker);
        int user = 44;
        device->IssuePluginCustomBlit(blit, &user);
        // The callbacks get the addresses of data and user, locals of this loop body, so they must
        // have run before the list is taken and the locals go.
        SyncedCalls();
        events[run++] = Take(take);
        TearDown();
    }
    RemoveNativePlugin(library);
    // InsertCustomMarker arrives as event 6 with the first word of its array, 33; a null data
    // pointer is noted as 0.
    EXPECT_EQ("render 1 11 loading-thread\nrender 2 0 loading-thread\nrender 6 33 loading-thread\nblit 0 44 loading-thread\n", events[0]);
    EXPECT_EQ("render 1 11 other-thread\nrender 2 0 other-thread\nrender 6 33 other-thread\nblit 0 44 other-thread\n", events[1]);
    EXPECT_TRUE(log.Errors().empty());
}
