#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    int s_API = 0;
    std::vector<std::string> s_Calls;

    GfxDevicePlatformCalls RecordingCalls()
    {
        GfxDevicePlatformCalls calls;
        calls.renderingAPI = [] { return s_API; };
        calls.renderingSetupMain = [](int api) {
            s_Calls.push_back("setup " + std::to_string(api) + (IsGfxDeviceValid() ? " with device" : ""));
            return true;
        };
        calls.notifyGfxInited = [] {
            s_Calls.push_back(std::string("inited ") + (IsGfxDeviceValid() ? std::to_string(GetGfxDevice().GetRendererKind()) : "no device"));
        };
        return calls;
    }

    struct GfxDeviceSetupTests : ::testing::Test
    {
        void SetUp() override
        {
            s_Calls.clear();
            SetGfxDevicePlatformCalls(RecordingCalls());
        }
        void TearDown() override
        {
            DestroyGfxDevice();
            SetGfxDevicePlatformCalls(GfxDevicePlatformCalls());
        }
    };
}

// The platform sets up the main display before the device exists, and hears of it once made.
TEST_F(GfxDeviceSetupTests, OpenGLESDevicesFollowTheSetupAndAnnounceThemselves)
{
    struct Row { int api; int renderer; std::vector<std::string> calls; };
    const Row rows[] = {
        { 2, kGfxRendererOpenGLES20, { "setup 2", "inited 8" } },
        { 3, kGfxRendererOpenGLES3x, { "setup 3", "inited 11" } },
        { 4, 0, {} }, // no Metal device on this host
        { 0, 0, {} },
    };
    for (const Row& row : rows)
    {
        s_API = row.api;
        s_Calls.clear();
        GfxDevice* device = CreateGfxDevice();
        EXPECT_EQ(row.renderer != 0, device != nullptr) << row.api;
        if (device != nullptr)
        {
            EXPECT_EQ(device, &GetGfxDevice());
            EXPECT_EQ(row.renderer, device->GetRendererKind());
        }
        EXPECT_EQ(row.calls, s_Calls) << row.api;
        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDeviceValid());
    }
}

TEST_F(GfxDeviceSetupTests, RenderTargetsRefuseSurfacesOfTheWrongKind)
{
    s_API = 3;
    ASSERT_NE(nullptr, CreateGfxDevice());
    RenderSurfaceBase color, depth, other;
    depth.colorSurface = false;
    {
        RenderTargetSetup setup;
        setup.color[0] = &color;
        setup.colorCount = 1;
        setup.depth = &depth;
        GetGfxDevice().SetRenderTargets(setup);
        EXPECT_EQ(&color, GetGfxDevice().GetActiveRenderColorSurface());
        EXPECT_EQ(&depth, GetGfxDevice().GetActiveRenderDepthSurface());
    }
    struct Row { RenderSurfaceBase* color; RenderSurfaceBase* depth; const char* message; };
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
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(row.message, log.Messages()[0]);
        EXPECT_EQ(&color, GetGfxDevice().GetActiveRenderColorSurface()); // nothing bound
    }
}

TEST(RenderTargetSetupTests, MemorylessSurfacesNeitherLoadNorStore)
{
    RenderSurfaceBase memoryless, kept, depth;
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
    RenderTargetSetup::Init(setup);
    EXPECT_EQ(kLoadActionDontCare, setup.colorLoadAction[0]);
    EXPECT_EQ(kStoreActionDontCare, setup.colorStoreAction[0]);
    EXPECT_EQ(kLoadActionLoad, setup.colorLoadAction[1]);
    EXPECT_EQ(1, setup.depthLoadAction);
    EXPECT_EQ(kStoreActionDontCare, setup.depthStoreAction);
    EXPECT_EQ((std::vector<std::string>{ "Ignoring color surface load action as it is memoryless",
                  "Ignoring color surface store action as it is memoryless", "Ignoring depth surface store action as it is memoryless" }),
        log.Messages());
}

TEST(TextureIdMapGLESTests, IdentifiersBelowTheLimitAreStoredAndOthersLogged)
{
    TextureIdMapGLES map;
    TextureGLES texture;
    texture.name = 7;
    EXPECT_TRUE(map.SetResource(1048575, texture));
    ASSERT_NE(nullptr, map.GetResource(1048575));
    EXPECT_EQ(7u, map.GetResource(1048575)->name);
    EXPECT_EQ(nullptr, map.GetResource(1024)); // a page never stored
    map.RemoveResource(1048575);
    EXPECT_EQ(nullptr, map.GetResource(1048575));

    TestLogCapture log;
    EXPECT_FALSE(map.SetResource(1048576, texture));
    EXPECT_EQ(nullptr, map.GetResource(1048576));
    EXPECT_EQ((std::vector<std::string>{ "Resource ID out of range in SetResource: 1048576 (max is 1048575)",
                  "Resource ID out of range in GetResource: 1048576 (max is 1048575)" }),
        log.Messages());
    ASSERT_EQ(2u, log.Files().size());
    EXPECT_EQ("./Runtime/GfxDevice/GfxResourceIDMap", log.Files()[0]);
}
