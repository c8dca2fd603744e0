/*
 * Drives device start-up and shut-down through the public set-up calls and checks what they leave
 * behind: the current and back-end devices, the threading mode, the sync point and the installed
 * hooks. Further tests cover render target checks, the OpenGL ES texture map over the shared
 * resource-ID map, and the conversion of codes. The hook lambdas capture nothing, so they report
 * through statics of this file, which a test clears before it relies on them. Devices, hooks, boot
 * options and the threading mode are process-wide, so the fixtures and some tests put them back
 * for the next test.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GfxDevice/GfxDeviceLifetimeHooks.h"
#include "Runtime/GfxDevice/GfxNullDeviceHooks.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
#include "Platform/EAGL/EAGLContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    GfxRenderingAPI s_API = GfxRenderingAPI::kNone;
    std::vector<std::string> s_Calls;

    GfxDevicePlatformHooks RecordingCalls()
    {
        GfxDevicePlatformHooks calls;
        calls.renderingAPI = [] { return s_API; };
        calls.renderingSetupMain = [](GfxRenderingAPI api) {
            // The suffix makes the order testable: a plain "setup 2" in the expected list also
            // proves that no device was current when the platform was asked.
            s_Calls.push_back("setup " + std::to_string(int32_t(api)) + (IsGfxDeviceValid() ? " with device" : ""));
            return true;
        };
        calls.currentContext = [] { return static_cast<void*>(EAGLContext::currentContext()); };
        calls.notifyGfxInited = [] {
            // The number is read from the current device, so "inited 8" shows that the device was
            // already current when the notification came, and of which renderer it is.
            s_Calls.push_back(std::string("inited ") + (IsGfxDeviceValid() ? std::to_string(int32_t(GetGfxDevice().GetRenderer())) : "no device"));
        };
        return calls;
    }

    // The OpenGL ES devices need a current context: the fixture's, under recording platform calls.
    struct GfxDeviceSetupTests : GLESContextFixture
    {
        void SetUp() override
        {
            GLESContextFixture::SetUp();
            // The list outlives a test, so entries of an earlier one would otherwise show up in
            // this one's comparison.
            s_Calls.clear();
            SetGfxDevicePlatformHooks(RecordingCalls());
        }
        void TearDown() override
        {
            // The device goes before the base tear-down, while the fixture's context is still
            // there for it. After a test that left no device this does nothing.
            DestroyGfxDevice();
            GLESContextFixture::TearDown();
        }
    };
}

// The platform sets up the main display before the device exists, and hears of it once made.
TEST_F(GfxDeviceSetupTests, OpenGLESDevicesFollowTheSetupAndAnnounceThemselves)
{
    // calls is the complete expected sequence, not a subset: the Metal row's empty list means
    // neither a set-up nor a notification, and the row without an API expects a notification but
    // no set-up.
    struct Row { GfxRenderingAPI api; bool made; GfxDeviceRenderer renderer; std::vector<std::string> calls; };
    const Row rows[] = {
        { GfxRenderingAPI::kOpenGLES2, true, GfxDeviceRenderer::kOpenGLES20, { "setup 2", "inited 8" } },
        { GfxRenderingAPI::kOpenGLES3, true, GfxDeviceRenderer::kOpenGLES3x, { "setup 3", "inited 11" } },
        { GfxRenderingAPI::kMetal, false, GfxDeviceRenderer::kMetal, {} }, // no Metal device on this host
        // No API: the null device (renderer 4), behind a client in the test run's mode 1.
        { GfxRenderingAPI::kNone, true, GfxDeviceRenderer::kNull, { "inited 4" } },
    };
    for (const Row& row : rows)
    {
        s_API = row.api;
        s_Calls.clear();
        GfxDevice* device = InitializeGfxDevice();
        EXPECT_EQ(row.made, device != nullptr) << int32_t(row.api);
        // Only a made device can be asked for its renderer; the comparison of the calls stays
        // outside, so the failing row is checked for silence too.
        if (device != nullptr)
        {
            EXPECT_EQ(device, &GetGfxDevice());
            EXPECT_EQ(row.renderer, device->GetRenderer());
        }
        EXPECT_EQ(row.calls, s_Calls) << int32_t(row.api);
        // Each row must start without a device, or the next set-up would be recorded as "with
        // device". For the Metal row there is nothing to destroy.
        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDeviceValid());
    }
}

TEST_F(GfxDeviceSetupTests, RenderTargetsRefuseSurfacesOfTheWrongKind)
{
    s_API = GfxRenderingAPI::kOpenGLES3;
    ASSERT_NE(nullptr, InitializeGfxDevice());
    // The device's own records: the back end reads its part of them.
    RenderSurfaceGLES color, depth, other;
    // A surface record counts as a colour surface unless this is cleared, so color and other stay
    // as they are.
    depth.colorSurface = false;
    {
        // A valid pair is bound first. It gives the refused calls below something to leave in
        // place, so that "unchanged" can be told from "never set".
        RenderTargetSetup setup;
        setup.color[0] = &color;
        setup.colorCount = 1;
        setup.depth = &depth;
        GetGfxDevice().SetRenderTargets(setup);
        EXPECT_EQ(&color, GetGfxDevice().GetActiveRenderColorSurface());
        EXPECT_EQ(&depth, GetGfxDevice().GetActiveRenderDepthSurface());
    }
    struct Row { RenderSurfaceBase* color; RenderSurfaceBase* depth; const char* message; };
    // Each row has one wrong slot and one right one: first a depth surface as colour, then a
    // colour surface as depth. As other differs from color, the second row would also notice a
    // colour bound before the depth slot was checked.
    const Row rows[] = {
        { &depth, &depth, "SetRenderTargets: Cannot set a depth surface as a color render target" },
        { &other, &other, "SetRenderTargets: Cannot set a color surface as a depth render target" },
    };
    for (const Row& row : rows)
    {
        TestLogCapture log;
        RenderTargetSetup setup;
        setup.color[0] = row.color;
        setup.colorCount = 1;
        setup.depth = row.depth;
        GetGfxDevice().SetRenderTargets(setup);
        // Fatal, because the next line indexes the first message.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(row.message, log.Messages()[0]);
        EXPECT_EQ(&color, GetGfxDevice().GetActiveRenderColorSurface()); // nothing bound
    }
}

TEST(RenderTargetSetupTests, MemorylessSurfacesNeitherLoadNorStore)
{
    RenderSurfaceBase memoryless, kept, depth;
    // Of the two colour surfaces only this one is memoryless; kept shows that the correction is
    // made per slot and not for the whole setup.
    memoryless.flags = kSurfaceMemoryless;
    depth.flags = kSurfaceMemoryless;
    depth.colorSurface = false;
    RenderTargetSetup setup;
    setup.color[0] = &memoryless;
    setup.color[1] = &kept;
    setup.colorCount = 2;
    setup.colorLoadAction[0] = kLoadActionLoad;
    setup.colorStoreAction[0] = kStoreActionStore;
    setup.colorLoadAction[1] = kLoadActionLoad;
    setup.depth = &depth;
    setup.depthLoadAction = 1; // clear: allowed
    TestLogCapture log;
    // Init corrects the setup in place: actions a memoryless surface cannot honour become "don't
    // care", each with a logged message.
    RenderTargetSetup::Init(setup);
    EXPECT_EQ(kLoadActionDontCare, setup.colorLoadAction[0]);
    EXPECT_EQ(kStoreActionDontCare, setup.colorStoreAction[0]);
    EXPECT_EQ(kLoadActionLoad, setup.colorLoadAction[1]);
    EXPECT_EQ(1, setup.depthLoadAction);
    // The test never set this action, yet a change and a message are expected: the default depth
    // store action counts as a store.
    EXPECT_EQ(kStoreActionDontCare, setup.depthStoreAction);
    // The order is fixed: colour load, colour store, then depth store. The depth clear adds no
    // message, and neither does the kept surface.
    EXPECT_EQ((std::vector<std::string>{ "Ignoring color surface load action as it is memoryless",
                  "Ignoring color surface store action as it is memoryless", "Ignoring depth surface store action as it is memoryless" }),
        log.Messages());
}

TEST(TextureIdMapGLESTests, IdentifiersBelowTheLimitAreStoredAndOthersLogged)
{
    TextureIdMapGLES map;
    TextureGLES texture;
    texture.name = 7;
    // 1048575 is 2^20 - 1, the highest identifier accepted; 1048576 below is the first one
    // refused.
    EXPECT_TRUE(map.SetResource(1048575, texture));
    ASSERT_NE(nullptr, map.GetResource(1048575));
    EXPECT_EQ(7u, map.GetResource(1048575)->name);
    EXPECT_EQ(nullptr, map.GetResource(1024)); // a page never stored
    map.RemoveResource(1048575);
    EXPECT_EQ(nullptr, map.GetResource(1048575));

    TestLogCapture log;
    // Out of range is an ordinary failure: storing answers false and reading answers null, each
    // with its own message, and nothing is stored.
    EXPECT_FALSE(map.SetResource(1048576, texture));
    EXPECT_EQ(nullptr, map.GetResource(1048576));
    EXPECT_EQ((std::vector<std::string>{ "Resource ID out of range in SetResource: 1048576 (max is 1048575)",
                  "Resource ID out of range in GetResource: 1048576 (max is 1048575)" }),
        log.Messages());
    // One source file is captured per message, so two are expected; the check is fatal because the
    // first is indexed next.
    ASSERT_EQ(2u, log.Files().size());
    EXPECT_EQ("./Runtime/GfxDevice/GfxResourceIDMap", log.Files()[0]);
}

// The resource-ID map is shared: another user's entry is neither read as a texture, replaced nor
// freed, not even when the texture map is destroyed (which once freed every filled slot).
TEST(TextureIdMapGLESTests, AnotherUsersEntryInTheSharedMapIsLeftAlone)
{
    // This is not heap memory and no texture record, so a map that freed it or read it as a
    // texture would go wrong visibly.
    static int s_Foreign = 42;
    const uint32_t foreignID = 3000;
    const uint32_t ownID = 3001;
    GfxResourceIDMap::SetResource(foreignID, &s_Foreign);
    {
        // The inner scope ends the map's life before the last checks, which are about what its
        // destructor leaves in the shared map.
        TextureIdMapGLES map;
        TextureGLES texture;
        texture.name = 9;
        EXPECT_EQ(nullptr, map.GetResource(foreignID));
        TestLogCapture log;
        EXPECT_FALSE(map.SetResource(foreignID, texture));
        EXPECT_EQ((std::vector<std::string>{ "Texture ID 3000 names another resource; the OpenGL ES texture 9 is not registered under it" }),
            log.Messages());
        // Removal must also check whose entry it is: the next two lines expect the pointer still
        // registered and the integer behind it untouched.
        map.RemoveResource(foreignID);
        EXPECT_EQ(&s_Foreign, GfxResourceIDMap::GetResource(foreignID));
        EXPECT_EQ(42, s_Foreign);
        // Left registered on purpose, so the destructor has one entry of its own to take out
        // beside the foreign one it must skip.
        ASSERT_TRUE(map.SetResource(ownID, texture));
        EXPECT_EQ(9u, map.GetResource(ownID)->name);
    }
    EXPECT_EQ(&s_Foreign, GfxResourceIDMap::GetResource(foreignID));
    EXPECT_EQ(nullptr, GfxResourceIDMap::GetResource(ownID));
    // The shared map outlives the test, so the foreign entry is taken out by hand.
    GfxResourceIDMap::SetResource(foreignID, nullptr);
}

namespace
{
    // Boot options set for one test and cleared after it.
    struct CreationTests : GLESContextFixture
    {
        void SetUp() override
        {
            GLESContextFixture::SetUp();
            // Options and mode are set to a known start, because both decide which kind of device
            // a creation call makes.
            GetBootConfigData().Clear();
            SetGfxThreadingMode(kGfxThreadingModeDirect);
        }
        void TearDown() override
        {
            DestroyGfxDevice();
            // A back end made by CreateGfxDevice but never made current is not reached by
            // DestroyGfxDevice, which does nothing without a current device.
            DestroyBackendDevice();
            // Takes out the recording device creator that some tests install, so that renderer 4
            // gives the plain null device again.
            SetGfxNullDeviceHooks({});
            GetBootConfigData().Clear();
            SetGfxThreadingMode(kGfxThreadingModeDirect);
            GLESContextFixture::TearDown();
        }
        // Without a value the option is a mere switch, such as "force-gfx-mt", whose presence is
        // what counts.
        static void Option(const char* key, const char* value = nullptr) { GetBootConfigData().Set(key, value); }
    };

    int s_DeviceCreationAnnouncements = 0;
    std::vector<int> s_FramePhases;
    // A named function, so the same address can be given to Register and later to Unregister.
    void CountDeviceCreation() { ++s_DeviceCreationAnnouncements; }
}

TEST_F(CreationTests, ThreadingModeFromTheOptionsAndTheMachine)
{
    struct Row { std::vector<const char*> options; bool interactive; int processors; GfxThreadingMode expected; };
    // The rows fix the precedence. Unforced, a batch run is non-threaded even with 8 processors,
    // and an interactive one is threaded from 2 processors and direct with 1. Forcing direct or
    // single-threaded beats forcing multi-threaded, which in turn overrides both batch mode and a
    // single processor. Disabling multi-threaded rendering turns the interactive result from
    // threaded to direct and leaves batch runs non-threaded.
    const Row rows[] = {
        { {}, true, 1, kGfxThreadingModeDirect },
        { {}, true, 2, kGfxThreadingModeThreaded },
        { {}, false, 8, kGfxThreadingModeNonThreaded },
        { { "force-gfx-direct", "force-gfx-mt" }, true, 8, kGfxThreadingModeDirect },
        { { "force-gfx-st", "force-gfx-mt" }, true, 8, kGfxThreadingModeNonThreaded },
        { { "force-gfx-mt" }, false, 1, kGfxThreadingModeThreaded },
        { { "gfx-disable-mt-rendering" }, true, 8, kGfxThreadingModeDirect },
        { { "gfx-disable-mt-rendering" }, false, 8, kGfxThreadingModeNonThreaded },
    };
    for (const Row& row : rows)
    {
        // Options add up otherwise, and a "force-gfx-direct" from an earlier row would decide the
        // later ones.
        GetBootConfigData().Clear();
        std::string name;
        for (const char* option : row.options)
        {
            Option(option);
            name += std::string(option) + " ";
        }
        EXPECT_EQ(row.expected, GetDesiredGfxThreadingMode(row.interactive, row.processors))
            << name << (row.interactive ? "interactive " : "batch ") << row.processors;
    }
}

TEST_F(CreationTests, OpenGLESRunsDirectAndAFailedCreationKeepsTheEarlierMode)
{
    Option("force-gfx-mt");
    // Threaded mode is set first, so that the direct mode seen after the creation must come from
    // the renderer and not from the fixture.
    SetGfxThreadingMode(GetDesiredGfxThreadingMode(true, 8));
    ASSERT_EQ(kGfxThreadingModeThreaded, GetGfxThreadingMode());
    GfxDevice* gles = CreateGfxDevice(GfxDeviceRenderer::kOpenGLES3x, 0);
    ASSERT_NE(nullptr, gles);
    EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());
    EXPECT_EQ(gles, GetBackendDevice());
    EXPECT_TRUE(IsGfxThreadOwner());
    // CreateGfxDevice does not make its device current, so the back end is destroyed directly.
    DestroyBackendDevice();
    EXPECT_EQ(nullptr, GetBackendDevice());

    // Renderer 4 without the test creator: its row's null device, recording nothing, behind a
    // client in the client modes.
    for (GfxThreadingMode mode : { kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded })
    {
        SetGfxThreadingMode(mode);
        TestLogCapture log;
        GfxDevice* device = CreateGfxDevice(GfxDeviceRenderer::kNull, 0);
        ASSERT_NE(nullptr, device) << mode;
        EXPECT_EQ(mode, GetGfxThreadingMode());
        // The back end is examined, not the returned device: in the client modes that is the
        // client, and the cast to the null device would not describe it.
        const NullGfxDevice* null = dynamic_cast<const NullGfxDevice*>(GetBackendDevice());
        ASSERT_NE(nullptr, null);
        EXPECT_EQ(GfxDeviceRenderer::kNull, null->GetRenderer());
        EXPECT_EQ(GfxDeviceRenderer::kNull, device->GetRenderer());
        EXPECT_TRUE(null->Calls().empty());
        // In direct mode the returned device is the back end itself; in both other modes it must
        // be a different object.
        EXPECT_EQ(mode == kGfxThreadingModeDirect, device == null);
        if (device == null)
        {
            DestroyBackendDevice();
            continue;
        }
        // At least one message, not exactly one: only the first is compared, so others may follow
        // it.
        ASSERT_LE(1u, log.Count());
        EXPECT_EQ(mode == kGfxThreadingModeThreaded ? "GfxDevice: creating device client; threaded=1\n" : "GfxDevice: creating device client; threaded=0\n", log.Messages()[0]);
        // The next two calls act on the current device, so the client must be made current first.
        // Then its render thread ends and the main thread has the back end again before both are
        // destroyed.
        SetGfxDevice(device);
        StopGfxDeviceWorkerThread();
        DestroyGfxDevice();
        EXPECT_EQ(nullptr, GetBackendDevice());
    }
    EXPECT_EQ(nullptr, CreateGfxDevice(GfxDeviceRenderer::kMetal, 0)); // no Metal device on this host
}

TEST_F(CreationTests, StartUpMakesTheDeviceCurrentAndDestroyingTwiceDoesNothingMore)
{
    InstallRecordingGfxDeviceCreator();
    Option("force-gfx-direct");
    Option("gfx-jobs-sync", "after-script-update");
    s_DeviceCreationAnnouncements = 0;
    GlobalCallbacks::Get().BeforeGfxDeviceCreation().Register(&CountDeviceCreation);
    GfxDevice* device = InitializeGfxDeviceForRenderer(GfxDeviceRenderer::kNull);
    // Unregistered before the first fatal check, since a failing one returns at once and would
    // leave the callback registered for later tests.
    GlobalCallbacks::Get().BeforeGfxDeviceCreation().Unregister(&CountDeviceCreation);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(1, s_DeviceCreationAnnouncements);
    EXPECT_EQ(device, &GetGfxDevice());
    // Direct mode was forced, so the current device and the back end are one object with no client
    // between them.
    EXPECT_EQ(device, GetBackendDevice());
    EXPECT_EQ(GfxDeviceRenderer::kNull, device->GetRenderer());
    EXPECT_EQ(kGfxJobsSyncAfterScriptUpdate, device->GetGfxJobsSyncPoint());
    // The hook after the scripts' update runs the frame-end work at that sync point only.
    s_FramePhases.clear();
    // The callback notes the phase numbers it is called with, which makes the frame-end work
    // visible to the test.
    device->RegisterFrameCallback([](GfxDevice*, int phase) { s_FramePhases.push_back(phase); });
    ASSERT_NE(nullptr, GetGfxPlayerLoopHooks().afterScriptUpdate);
    // The hook for the other sync point is called first: with "after-script-update" chosen it must
    // do nothing, so the phases stay empty until the matching hook runs and gives 0, then 1.
    GetGfxPlayerLoopHooks().afterScriptLateUpdate();
    EXPECT_TRUE(s_FramePhases.empty());
    GetGfxPlayerLoopHooks().afterScriptUpdate();
    EXPECT_EQ((std::vector<int>{ 0, 1 }), s_FramePhases);

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDeviceValid());
    EXPECT_EQ(nullptr, GetBackendDevice()); // not left pointing at the freed device
    // Cleared with the device, so that a player loop still running has no hook that would reach
    // for it.
    EXPECT_EQ(nullptr, GetGfxPlayerLoopHooks().afterScriptUpdate);
    DestroyGfxDevice();
    EXPECT_EQ(nullptr, GetBackendDevice());

    // Start-up with renderer 4 and no test creator makes its row's null device.
    SetGfxNullDeviceHooks({});
    GfxDevice* null = InitializeGfxDeviceForRenderer(GfxDeviceRenderer::kNull);
    ASSERT_NE(nullptr, null);
    // The cast works on the returned device because "force-gfx-direct" is still set; in a client
    // mode it would be the client.
    EXPECT_NE(nullptr, dynamic_cast<NullGfxDevice*>(null));
    EXPECT_TRUE(IsGfxDeviceValid());
    DestroyGfxDevice();
}

namespace
{
    std::vector<std::string> s_LifetimeEvents;
}

TEST_F(CreationTests, LifetimeHooksRunAfterTheDeviceIsCurrentAndAfterItAndItsIdentifiersAreGone)
{
    InstallRecordingGfxDeviceCreator();
    Option("force-gfx-direct");
    GfxDeviceLifetimeHooks hooks;
    hooks.deviceMade = [] { s_LifetimeEvents.push_back(IsGfxDeviceValid() ? "made, current" : "made, not current"); };
    // Both globals are looked at, so the plain "destroyed" proves that neither still led to a
    // device when the hook ran.
    hooks.deviceDestroyed = [] { s_LifetimeEvents.push_back(IsGfxDeviceValid() || GetBackendDevice() != nullptr ? "destroyed, still reachable" : "destroyed"); };
    SetGfxDeviceLifetimeHooks(hooks);
    s_LifetimeEvents.clear();
    ASSERT_NE(nullptr, InitializeGfxDeviceForRenderer(GfxDeviceRenderer::kNull));
    DestroyGfxDevice();
    // The second call finds no device and must not run the hook again: two events are expected in
    // all, not three.
    DestroyGfxDevice();
    EXPECT_EQ((std::vector<std::string>{ "made, current", "destroyed" }), s_LifetimeEvents);

    // A hook that destroys the device fails the start-up instead of handing out the freed one.
    hooks.deviceMade = [] { DestroyGfxDevice(); };
    // A null hook is simply not called, so the destruction inside deviceMade adds no event.
    hooks.deviceDestroyed = nullptr;
    SetGfxDeviceLifetimeHooks(hooks);
    EXPECT_EQ(nullptr, InitializeGfxDeviceForRenderer(GfxDeviceRenderer::kNull));
    EXPECT_FALSE(IsGfxDeviceValid());
    EXPECT_EQ(nullptr, GetBackendDevice());
    // The player-loop hooks must not be installed after the device has gone, or the loop would
    // call into nothing.
    EXPECT_EQ(nullptr, GetGfxPlayerLoopHooks().afterScriptUpdate);
    // The fixture's tear-down does not reset these hooks, so the test does; otherwise the next
    // start-up would destroy its own device.
    SetGfxDeviceLifetimeHooks(GfxDeviceLifetimeHooks());
}

TEST_F(CreationTests, JobsSyncOptionMatchesItsTextExactly)
{
    struct Row { const char* text; GfxJobsSyncPoint expected; };
    const Row rows[] = {
        { "wait-for-present", kGfxJobsSyncWaitForPresent },
        { "after-script-late-update", kGfxJobsSyncAfterScriptLateUpdate },
        { "WAIT-FOR-PRESENT", kGfxJobsSyncEndOfFrame },
        { "", kGfxJobsSyncEndOfFrame },
        { "end-of-frame ", kGfxJobsSyncEndOfFrame },
    };
    RecordingGfxDevice device;
    for (const Row& row : rows)
    {
        Option("gfx-jobs-sync", row.text);
        // No row expects this value, so a result of end-of-frame shows that the default was really
        // written and not just left over from the row before.
        device.SetGfxJobsSyncPoint(kGfxJobsSyncAfterScriptUpdate);
        ApplyGfxJobsSyncOption(device);
        EXPECT_EQ(row.expected, device.GetGfxJobsSyncPoint()) << '"' << row.text << '"';
    }
}

TEST(GfxRendererTests, RenderingAPIsMapToRenderers)
{
    EXPECT_EQ(GfxDeviceRenderer::kOpenGLES20, GfxRendererForAPI(GfxRenderingAPI::kOpenGLES2));
    EXPECT_EQ(GfxDeviceRenderer::kOpenGLES3x, GfxRendererForAPI(GfxRenderingAPI::kOpenGLES3));
    EXPECT_EQ(GfxDeviceRenderer::kMetal, GfxRendererForAPI(GfxRenderingAPI::kMetal));
    EXPECT_EQ(GfxDeviceRenderer::kNull, GfxRendererForAPI(GfxRenderingAPI::kNone));
}

// Stored and outside codes become renderers and APIs only when they name one; others are
// refused and leave the value as it was.
TEST(GfxRendererTests, CodesConvertOnlyWhenTheyNameARendererOrAPI)
{
    // Renderers and APIs number separately, so one code can name either, both or neither: 4 is the
    // null renderer and also the Metal API, 8 is only a renderer, 2 only an API, and 5 neither.
    const struct { int32_t code; bool renderer; bool api; } cases[] = {
        { -1, false, false }, { 0, false, true }, { 1, false, false }, { 2, false, true }, { 3, false, true },
        { 4, true, true }, { 5, false, false }, { 8, true, false }, { 11, true, false }, { 13, false, false },
        { 16, true, false }, { 17, true, false }, { 21, false, false }, { INT32_MAX, false, false },
    };
    for (const auto& c : cases)
    {
        GfxDeviceRenderer renderer = GfxDeviceRenderer::kOpenGLCore;
        EXPECT_EQ(c.renderer, GfxDeviceRendererFromCode(c.code, renderer)) << c.code;
        // 17 is the code of the renderer set above. Code 5, for instance, is refused and must
        // leave 17 in renderer and 4, the Metal API, in api.
        EXPECT_EQ(c.renderer ? c.code : 17, int32_t(renderer)) << c.code;
        GfxRenderingAPI api = GfxRenderingAPI::kMetal;
        EXPECT_EQ(c.api, GfxRenderingAPIFromCode(c.code, api)) << c.code;
        EXPECT_EQ(c.api ? c.code : 4, int32_t(api)) << c.code;
    }
}
