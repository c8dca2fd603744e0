/*
 * Checks the registry through a recording device, whose list of calls shows what was sent and in
 * which order. Surfaces are created and released through the device, so its automatic registering
 * is tested as well. Most cases run in direct mode; the last one goes through the client device,
 * both without and with a worker thread. The registry and its hooks outlive each test, so whatever
 * a test changes has to be put back.
 */
#include "Runtime/GfxDevice/DynamicScaleRegistry.h"

#include "Runtime/GfxDevice/DynamicScaleHooks.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/RenderPassSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace
{
    // Builds the text the recorder is expected to hold for one call, so whole calls can be
    // compared as strings.
    std::string ScaleCall(const RenderSurfaceBase* surface, float width, float height)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "SetSurfaceScale %p %g %g", static_cast<const void*>(surface), width, height);
        return text;
    }

    RenderSurfaceBase* ScalableColor(GfxDevice& device, int width, int height)
    {
        return device.CreateRenderSurfaceColor(TextureID(0), width, height, 1, 1, 2, kFormatRGBA8_UNorm, kSurfaceDynamicallyScalable);
    }
}

// The registry is one per process: each test leaves it at factors 1 with no surfaces.
struct DynamicScaleRegistryTests : ThreadedDeviceFixture
{
    DynamicScaleRegistry& registry = GetDynamicScaleRegistry();

    void TearDown() override
    {
        // Resets the factors before the base tear-down, so a test that stops early does not pass
        // its scale on to the next. The count then shows any surface a test left registered.
        registry.ResizeSurfaces(1.0f, 1.0f);
        EXPECT_EQ(0u, registry.GetSurfaceCount());
        ThreadedDeviceFixture::TearDown();
    }
};

TEST_F(DynamicScaleRegistryTests, AtFactorOneSurfacesComeAndGoWithoutDeviceCalls)
{
    MakeDevice(kGfxThreadingModeDirect);
    RenderSurfaceBase* surface = ScalableColor(*device, 100, 75);
    EXPECT_TRUE(registry.IsRegistered(surface));
    EXPECT_EQ(100, registry.ScaledWidth(*surface));
    EXPECT_EQ(75, registry.ScaledHeight(*surface));
    // An unknown surface must give false, even with reset asked for, and must not reach the
    // device.
    RenderSurfaceBase never;
    EXPECT_FALSE(registry.UnregisterRenderSurface(&never, true));
    device->ReleaseRenderSurfaceData(&surface);
    EXPECT_EQ(0u, registry.GetSurfaceCount());
    EXPECT_EQ(0, recording->Count("SetSurfaceScale"));
}

// Only surfaces that were made and that scale join; a template copy of one joins too.
TEST_F(DynamicScaleRegistryTests, TheBaseDeviceRegistersWhatItMadeScalable)
{
    MakeDevice(kGfxThreadingModeDirect);
    struct Case
    {
        const char* name;
        bool color;
        uint32_t flags;
        bool registered;
    };
    // The scalable flag alone is not enough: each of the two other flags used here keeps a surface
    // out although it is set.
    const Case cases[] = {
        {"scalable colour", true, kSurfaceDynamicallyScalable, true},
        {"scalable depth", false, kSurfaceDynamicallyScalable, true},
        {"depth that does not scale", false, kSurfaceDynamicallyScalable | kSurfaceNoDepthScaling, false},
        {"plain colour", true, 0, false},
        {"colour without storage", true, kSurfaceDynamicallyScalable | kSurfaceNoNativeStorage, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceBase* surface = c.color ? device->CreateRenderSurfaceColor(TextureID(0), 32, 16, 1, 1, 2, kFormatRGBA8_UNorm, c.flags)
                                             : device->CreateRenderSurfaceDepth(TextureID(0), 32, 16, 1, 1, 2, 2, c.flags);
        EXPECT_EQ(c.registered, registry.IsRegistered(surface));
        if (c.color && c.registered)
        {
            RenderSurfaceBase* copy = device->CreateRenderSurfaceFromTemplate(TextureID(0), *surface);
            EXPECT_TRUE(registry.IsRegistered(copy));
            device->ReleaseRenderSurfaceData(&copy);
        }
        device->ReleaseRenderSurfaceData(&surface);
        EXPECT_EQ(0u, registry.GetSurfaceCount());
    }
}

TEST_F(DynamicScaleRegistryTests, NewFactorsReachEverySurfaceAndANotificationEntry)
{
    MakeDevice(kGfxThreadingModeDirect);
    RenderSurfaceBase* first = ScalableColor(*device, 1000, 500);
    RenderSurfaceBase* second = ScalableColor(*device, 100, 100);
    recording->ClearCalls();
    // Read before the resize, because publishing moves the index on; this is the entry the new
    // factors will land in.
    const int next = registry.GetNextNotification();
    ASSERT_TRUE(registry.ResizeSurfaces(0.75f, 0.5f));
    EXPECT_EQ(0.75f, registry.GetWidthScaleFactor());
    EXPECT_EQ(0.5f, registry.GetHeightScaleFactor());
    // By address, as the set holds them.
    const std::set<RenderSurfaceBase*> ordered = {first, second};
    // The exact list is compared, so the test also fixes the order: every surface first, then the
    // notification.
    std::vector<std::string> expected;
    for (RenderSurfaceBase* surface : ordered)
        expected.push_back(ScaleCall(surface, 0.75f, 0.5f));
    char entry[64];
    std::snprintf(entry, sizeof(entry), "SetFrameTimingParameters %p", static_cast<const void*>(&registry.GetNotification(next)));
    expected.push_back(entry);
    EXPECT_EQ(expected, recording->Calls());
    EXPECT_EQ(0.75f, registry.GetNotification(next).widthScale);
    EXPECT_EQ(0.5f, registry.GetNotification(next).heightScale);
    // 0.75 x 1000 = 750 and 0.5 x 500 = 250, so swapped width and height factors would show up.
    EXPECT_EQ(750, registry.ScaledWidth(*first));
    EXPECT_EQ(250, registry.ScaledHeight(*first));

    // A surface made now is told at once; a reset tells it 1, a plain unregistration nothing.
    recording->ClearCalls();
    // The factors are still 0.75 and 0.5 here, so creating the surface brings one scale call of
    // its own.
    RenderSurfaceBase* third = ScalableColor(*device, 64, 64);
    EXPECT_EQ(1, recording->Count("SetSurfaceScale"));
    EXPECT_TRUE(registry.UnregisterRenderSurface(second, true));
    device->ReleaseRenderSurfaceData(&first);
    // The last two calls come from the reset of the second surface and the release of the first.
    // Had that release sent a scale as well, it would appear here in place of the reset.
    const std::vector<std::string> tail(recording->Calls().end() - 2, recording->Calls().end());
    EXPECT_EQ(ScaleCall(second, 1.0f, 1.0f), tail[0]);
    EXPECT_EQ(0u, tail[1].rfind("DestroyRenderSurfacePlatform", 0)) << tail[1];
    // One call for the third surface's creation and one for the second's reset.
    EXPECT_EQ(2, recording->Count("SetSurfaceScale"));
    // This surface has already left the registry, so the device's own unregistration finds nothing
    // and returns false.
    device->ReleaseRenderSurfaceData(&second);
    device->ReleaseRenderSurfaceData(&third);
}

// The device may read an entry after the next publication (the client carries its address):
// three publications use three entries before the first is written again.
TEST_F(DynamicScaleRegistryTests, NotificationsCycleThroughThreeEntries)
{
    MakeDevice(kGfxThreadingModeDirect);
    DynamicScaleHooks hooks;
    // A lambda without captures converts to the plain function pointer the hook needs.
    hooks.qualityVSyncCount = [] { return 2; };
    SetDynamicScaleHooks(hooks);
    const int start = registry.GetNextNotification();
    const float factors[] = {0.9f, 0.8f, 0.7f, 0.6f};
    // Four publications fill start, start + 1, start + 2 and start again, so 0.6 replaces 0.9
    // while 0.8 and 0.7 are still there to be read.
    for (float factor : factors)
        ASSERT_TRUE(registry.ResizeSurfaces(factor, factor));
    // The hooks are shared by the whole process and are cleared before the checks, so a failing
    // check cannot leave this one installed.
    SetDynamicScaleHooks({});
    EXPECT_EQ(2, registry.GetNotification(start).vSyncCount);
    // With start = 1 the index goes 2, 0, 1, 2, and (1 + 4) % 3 = 2.
    EXPECT_EQ((start + 4) % 3, registry.GetNextNotification());
    EXPECT_EQ(0.6f, registry.GetNotification(start).widthScale);
    EXPECT_EQ(0.8f, registry.GetNotification((start + 1) % 3).widthScale);
    EXPECT_EQ(0.7f, registry.GetNotification((start + 2) % 3).heightScale);
    EXPECT_EQ(4, recording->Count("SetFrameTimingParameters"));
    // The same factors again publish nothing.
    ASSERT_TRUE(registry.ResizeSurfaces(0.6f, 0.6f));
    EXPECT_EQ(4, recording->Count("SetFrameTimingParameters"));
}

TEST_F(DynamicScaleRegistryTests, FactorsOutsideZeroToOneAreRefused)
{
    MakeDevice(kGfxThreadingModeDirect);
    // Starting from 0.5 rather than 1 lets the checks at the end tell kept factors from reset
    // ones.
    ASSERT_TRUE(registry.ResizeSurfaces(0.5f, 0.5f));
    recording->ClearCalls();
    // Either factor alone can cause the refusal: the second and last pairs have a valid width, the
    // first and fourth a valid height. The third pair also shows that a height of exactly 1 does
    // not rescue a width above it.
    const float bad[][2] = {{0.0f, 0.5f}, {0.5f, -1.0f}, {1.5f, 1.0f}, {std::nanf(""), 0.5f}, {0.5f, INFINITY}};
    for (const auto& factors : bad)
    {
        TestLogCapture log;
        EXPECT_FALSE(registry.ResizeSurfaces(factors[0], factors[1]));
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ(0u, log.Records()[0].message.rfind("Dynamic scale factors must lie in (0, 1]", 0)) << log.Records()[0].message;
    }
    EXPECT_EQ(0.5f, registry.GetWidthScaleFactor());
    EXPECT_EQ(0.5f, registry.GetHeightScaleFactor());
    // A refusal sends nothing at all, neither a scale nor a notification.
    EXPECT_TRUE(recording->Calls().empty());
}

// The client answers the size the surface renders at, and the real device is told the factors
// for the real record behind it.
TEST_F(DynamicScaleRegistryTests, TheClientReportsTheScaledSizeOfABoundSurface)
{
    // In threaded mode the test waits for the worker; the watchdog is there for the case that no
    // answer comes.
    TestWatchdog watchdog("DynamicScaleRegistryTests: the worker never answered");
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        TestLogCapture log;
        RenderSurfaceBase* surface = ScalableColor(*device, 100, 100);
        RenderTargetSetup setup;
        setup.color[0] = surface;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        EXPECT_EQ(100, device->GetActiveRenderTargetWidth());
        struct Step
        {
            float factor;
            int size;
        };
        // 0.755 x 100 is about 75.5 and must come out as 76, which rounding down would miss; the
        // other two steps give whole numbers.
        for (Step step : {Step{0.75f, 75}, Step{0.755f, 76}, Step{0.5f, 50}})
        {
            ASSERT_TRUE(registry.ResizeSurfaces(step.factor, step.factor));
            EXPECT_EQ(step.size, device->GetActiveRenderTargetWidth());
            EXPECT_EQ(step.size, device->GetActiveRenderTargetHeight());
        }
        ASSERT_TRUE(registry.ResizeSurfaces(1.0f, 1.0f));
        // The calls are read only after synchronising, since a worker thread may carry them out
        // later than the resizes that caused them.
        const std::vector<std::string> calls = SyncedCalls();
        int scales = 0;
        for (const std::string& call : calls)
            scales += call.rfind("SetSurfaceScale", 0) == 0 ? 1 : 0;
        // Three steps and the return to 1, each with one registered surface, make four calls.
        EXPECT_EQ(4, scales);
        // The back buffer is bound again first, so the surface is no longer a render target when
        // it is released.
        RenderTargetSetup back;
        back.color[0] = device->GetBackBufferColorSurface();
        back.colorCount = 1;
        back.depth = device->GetBackBufferDepthSurface();
        device->SetRenderTargets(back);
        device->ReleaseRenderSurfaceData(&surface);
        EXPECT_TRUE(log.Records().empty());
        // Ends this mode's device before the next round makes another. The test framework calls
        // TearDown() once more after the body, so it has to bear being run twice.
        TearDown();
    }
}
