// Eye textures through the device, on the recording graphics device: the mode and layout, the
// render-scale retry, the viewport scale, and the manager's sets, names, sizes and rotation.
#include "Modules/VR/VREyeTextureManager.h"

#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    // Runs a real VRDevice against the recording plug-in. Tests adjust the global capabilities,
    // player settings and plug-in state first, then call Start, since the device reads them while
    // it initialises.
    class VREyeTextureTests : public VRTest::Fixture
    {
    protected:
        void SetUp() override
        {
            VRTest::Fixture::SetUp();
            // Copied before anything is altered, as GetGraphicsCaps returns the global object
            // itself and TearDown assigns this copy back.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxTextureSize = 4096;
            caps.maxRenderTextureSize = 4096;
            // Every format gets the low sixteen capability bits, which leaves the size limits as
            // what the tests vary.
            for (uint32_t& formatCaps : caps.formatCaps)
                formatCaps = 0xffffu;
            m_Player = CreateObjectFromCode<PlayerSettings>();
            m_Player->m_StereoRenderingPath = 0;
            SetManagerBySlot(ManagerContext::kPlayerSettings, m_Player);
            VRTestPlugin::State& plugin = VRTestPlugin::Get();
            // The expected names and sizes below derive from these values: 640x720 at scale 1.5 is
            // 960x1080.
            plugin.eyeWidth = 640;
            plugin.eyeHeight = 720;
            plugin.eyeTextureCount = 2;
            plugin.supportedLayouts = kVREyeLayoutSeparate;
        }
        void TearDown() override
        {
            // The device ends first, while the settings and capabilities it was created under are
            // still in place.
            VRTest::EndDevice(m_Device);
            // The slot is emptied before the object is destroyed, so it never points at a dead
            // object.
            SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
            Object::DestroyObject(m_Player);
            GetGraphicsCaps() = m_SavedCaps;
            VRTest::Fixture::TearDown();
        }

        // A device on the recording plug-in, initialised with rendering on.
        VRDevice& Start(float renderScale = 1.0f)
        {
            // The plug-in takes the scale as an offset from 1, so a scale of 4.0 is stored as 3.0
            // and the default as 0.
            VRTestPlugin::Get().initialRenderScaleOffset = renderScale - 1.0f;
            m_Definition = VRTestPlugin::Definition("Test");
            // Assigning over a live device would build the new one before destroying the old, so
            // tests that start several devices shut down and reset m_Device between them.
            m_Device = std::make_unique<VRDevice>(&m_Definition);
            SetIVRDevice(m_Device.get());
            // Initialize is expected to succeed even when the eye textures cannot be created; that
            // failure shows in IsActive instead.
            EXPECT_TRUE(m_Device->Initialize(true));
            return *m_Device;
        }

        // Formats each texture as "name WIDTHxHEIGHT" in eye order. Empty slots are skipped, so a
        // single-texture layout gives one entry.
        static std::vector<std::string> Names(const VREyeTextureManager::TextureSet& set)
        {
            std::vector<std::string> names;
            for (const RenderTexture* texture : set.textures)
                if (texture != nullptr)
                    names.push_back(texture->GetName() + std::string(" ") + std::to_string(texture->GetDataWidth()) + "x" + std::to_string(texture->GetDataHeight()));
            return names;
        }

        GraphicsCaps m_SavedCaps;
        PlayerSettings* m_Player = nullptr;
        // Declared before m_Device, which is built with its address, so that it is destroyed after
        // the device.
        VRDeviceDefinition m_Definition;
        std::unique_ptr<VRDevice> m_Device;
    };
}

// Each eye at scale 4 is 4096x4000, over the render texture limit of 2048. The message counts both
// eyes side by side, hence 8192. Halving to 2 gives 2048x2000 per eye and 4096 for the pair, which
// just meets both limits.
TEST_F(VREyeTextureTests, ARenderScaleTheTextureLimitRefusesIsHalvedUntilItFits)
{
    GetGraphicsCaps().maxRenderTextureSize = 2048;
    VRTestPlugin::State& plugin = VRTestPlugin::Get();
    plugin.eyeWidth = 1024;
    plugin.eyeHeight = 1000;
    TestLogCapture log;
    VRDevice& device = Start(4.0f);
    EXPECT_TRUE(device.IsActive());
    EXPECT_EQ(2.0f, device.GetRenderScale()) << "the scale that worked";
    const std::vector<std::string> errors = log.Errors();
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ("Requested VR texture of dimensions (8192,4000) at render scale 4.00 exceeds max texture size 4096 on one or both dimensions. Reducing render scale to 2.00 and retrying...",
              errors.back());
}

TEST_F(VREyeTextureTests, AFailureAtOrBelowScaleOneIsReportedOnceWithoutRetry)
{
    struct Case
    {
        float scale;
        int maxTexture;
        const char* message;
    };
    // The first row fails on the render texture limit: the pair of 2048 fits 4096, but an eye of
    // 1024 exceeds 512. In the second an eye is 512x500 and fits, but the pair of 1024 exceeds
    // 256.
    const Case cases[] = {
        {1.0f, 4096, "Failure creating VR textures of size (2048, 1000) for requested render scale 1.00."},
        {0.5f, 256, "Failure creating VR textures of size (1024, 500) for requested render scale 0.50."},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().maxTextureSize = c.maxTexture;
        GetGraphicsCaps().maxRenderTextureSize = 512;
        VRTestPlugin::Get().eyeWidth = 1024;
        VRTestPlugin::Get().eyeHeight = 1000;
        TestLogCapture log;
        VRDevice& device = Start(c.scale);
        EXPECT_FALSE(device.IsActive()) << "a failed creation stops rendering";
        std::vector<std::string> failures;
        // Keeps only errors that start with one of the two creation messages. Comparing the whole
        // list then proves both that the failure came once and that no retry was announced.
        for (const std::string& error : log.Errors())
            if (error.rfind("Failure creating", 0) == 0 || error.rfind("Requested VR texture", 0) == 0)
                failures.push_back(error);
        EXPECT_EQ(std::vector<std::string>{c.message}, failures);
        EXPECT_EQ(c.scale, device.GetRenderScale());
        // The global pointer is cleared before the device is destroyed, so nothing can reach it
        // through the interface between two cases.
        SetIVRDevice(nullptr);
        m_Device->Shutdown();
        m_Device.reset();
    }
}

TEST_F(VREyeTextureTests, TheViewportScaleIsClampedAndSnappedToWholePixels)
{
    // With eyes 1000 pixels wide, one pixel is a step of 0.001 in the scale.
    VRTestPlugin::Get().eyeWidth = 1000;
    VRDevice& device = Start();
    struct Case
    {
        float requested, stored;
    };
    // 1.5 and -1 are clamped to the ends of the range 0 to 1. 0.3337 covers 333.7 pixels, which
    // becomes 334 and is stored as 0.334.
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.3337f, 0.334f}})
    {
        device.SetRenderViewportScale(c.requested);
        EXPECT_FLOAT_EQ(c.stored, device.GetRenderViewportScale()) << c.requested;
    }
    // Opened after the loop, so that only errors from the unsupported state are counted.
    TestLogCapture log;
    // The scale is still 0.334 from the last case, so this call has something to reset.
    device.SetViewportScaleSupported(false);
    EXPECT_EQ(1.0f, device.GetRenderViewportScale()) << "set back to 1";
    device.SetRenderViewportScale(0.5f);
    EXPECT_EQ(1.0f, device.GetRenderViewportScale());
    EXPECT_EQ(2u, log.Errors().size());
}

TEST_F(VREyeTextureTests, TheStereoModeAndLayoutFollowThePathAndTheCapabilities)
{
    struct Case
    {
        int path;
        int singlePassSupport;
        uint8_t deviceFlags;
        const char* line;
        uint32_t layout;
    };
    // The first two rows differ only in flag 0x2, which turns the separate layout into a texture
    // array under the same multiview mode. The last row keeps path 1 but lowers the support from 3
    // to 1, which gives single-pass and double wide.
    const Case cases[] = {
        {1, 3, 0, "Created eye textures with a \"separate\" layout.  The \"multiview\" stereo mode will be used.\n", kVREyeLayoutSeparate},
        {1, 3, 0x2, "Created eye textures with a \"texture array\" layout.  The \"multiview\" stereo mode will be used.\n", kVREyeLayoutArray},
        {2, 1, 0, "Created eye textures with a \"separate\" layout.  The \"multi-pass\" stereo mode will be used.\n", kVREyeLayoutSeparate},
        {1, 1, 0, "Created eye textures with a \"double wide\" layout.  The \"single-pass\" stereo mode will be used.\n", kVREyeLayoutDoubleWide},
    };
    for (const Case& c : cases)
    {
        m_Player->m_StereoRenderingPath = c.path;
        GetGraphicsCaps().singlePassStereoSupport = c.singlePassSupport;
        VRTestPlugin::Get().deviceFlags = c.deviceFlags;
        // The device offers just the layout the row expects, so no engine set is needed for want
        // of a layout.
        VRTestPlugin::Get().supportedLayouts = c.layout;
        TestLogCapture log;
        VRDevice& device = Start();
        EXPECT_EQ(c.layout, device.GetEyeTextureLayout());
        bool found = false;
        // The line may stand anywhere in the log, but must match whole, including its final
        // newline.
        for (const std::string& message : log.Messages())
            found |= message == c.line;
        EXPECT_TRUE(found) << c.line;
        SetIVRDevice(nullptr);
        m_Device->Shutdown();
        m_Device.reset();
    }
}

TEST_F(VREyeTextureTests, NoEyeTexturesSucceedWithoutAManager)
{
    // Zero buffers is a valid request: rendering stays active and no manager exists, so callers
    // must expect a null one.
    VRTestPlugin::Get().eyeTextureCount = 0;
    VRDevice& device = Start(1.5f);
    EXPECT_TRUE(device.IsActive());
    EXPECT_EQ(nullptr, device.GetEyeTextureManager());
    RenderTextureDesc expected;
    // 640x720 times 1.5; the other fields keep their defaults.
    expected.width = 960;
    expected.height = 1080;
    EXPECT_TRUE(expected == device.GetEyeTextureDesc()) << "the default description at the render-scaled eye size";
}

TEST_F(VREyeTextureTests, EachBufferGetsItsNamedTexturesAndTheEngineSetTheScaledOnes)
{
    VRTestPlugin::State& plugin = VRTestPlugin::Get();
    plugin.eyeTextureCount = 3;
    VRDevice& device = Start();
    const VREyeTextureManager* manager = device.GetEyeTextureManager();
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(3u, manager->GetDeviceSets().size());
    std::vector<std::string> names;
    // Walks the sets in buffer order and the eyes within each, so the expected list also fixes the
    // order: left 0, right 0, left 1 and so on.
    for (const VREyeTextureManager::TextureSet& set : manager->GetDeviceSets())
        for (const std::string& name : Names(set))
            names.push_back(name);
    EXPECT_EQ((std::vector<std::string>{"RTDeviceEyeTextureLeft0 640x720", "RTDeviceEyeTextureRight0 640x720", "RTDeviceEyeTextureLeft1 640x720",
                                        "RTDeviceEyeTextureRight1 640x720", "RTDeviceEyeTextureLeft2 640x720", "RTDeviceEyeTextureRight2 640x720"}),
              names);
    EXPECT_FALSE(manager->UsesEngineTextures());
    // The manager pointer goes stale with this device and must be fetched again after the next
    // Start.
    SetIVRDevice(nullptr);
    m_Device->Shutdown();
    m_Device.reset();

    // Device textures that keep their size: the engine renders at the scale and hands over.
    plugin.deviceFlags = 0x8;
    // At 1.5 the two sizes differ, which shows who follows the scale: device textures stay at
    // 640x720 while the engine's become 960x1080.
    Start(1.5f);
    manager = m_Device->GetEyeTextureManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(manager->UsesEngineTextures());
    EXPECT_EQ((std::vector<std::string>{"RTDeviceEyeTextureLeft0 640x720", "RTDeviceEyeTextureRight0 640x720"}), Names(manager->GetDeviceSets()[0]));
    EXPECT_EQ((std::vector<std::string>{"RTTrelmEyeTextureLeft0 960x1080", "RTTrelmEyeTextureRight0 960x1080"}), Names(manager->GetEngineSet()));
}

TEST_F(VREyeTextureTests, ALayoutTheDeviceLacksIsRenderedByTheEngine)
{
    // The manager is used without a device here, so the test supplies the request itself. It must
    // be set before Create, which takes sizes, buffer count and layouts from it.
    VREyeTextureManager manager;
    VREyeTextureManager::Request request = {};
    request.supportedLayouts = kVREyeLayoutSeparate;
    request.eyeWidth = 64;
    request.eyeHeight = 32;
    request.deviceBufferCount = 2;
    manager.SetRequest(request);
    manager.Configure(kVREyeLayoutDoubleWide, false, 1);
    // The effective layout is the one the device textures get. The engine set keeps the requested
    // double-wide layout, one texture of 2 x 64 by 32.
    EXPECT_EQ(kVREyeLayoutSeparate, manager.GetEffectiveLayout());
    ASSERT_TRUE(manager.Create(true, false, 1.0f));
    EXPECT_TRUE(manager.UsesEngineTextures());
    EXPECT_EQ((std::vector<std::string>{"RTTrelmEyeTextureDoubleWide0 128x32"}), Names(manager.GetEngineSet()));

    // The sets rotate with the frame index; the engine set is rendered into.
    std::vector<int> deviceSets;
    // With two buffers the frame index wraps modulo 2, so frames 0 to 3 use sets 0, 1, 0, 1.
    for (uint32_t frame = 0; frame < 4; ++frame)
    {
        manager.AdvanceFrame(frame);
        EXPECT_EQ(&manager.GetEngineSet(), manager.GetRenderSet());
        // Sets are told apart by texture pointer; whatever is not set 0 counts as 1.
        deviceSets.push_back(manager.GetDeviceTexture(0) == manager.GetDeviceSets()[0].textures[0] ? 0 : 1);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1}), deviceSets);
    EXPECT_TRUE(manager.Release());
    EXPECT_FALSE(manager.Release()) << "nothing left";
}

TEST_F(VREyeTextureTests, TheRenderScaleIsKeptBetweenAHundredthAndTen)
{
    VREyeTextureManager manager;
    VREyeTextureManager::Request request = {};
    request.supportedLayouts = kVREyeLayoutSeparate;
    request.eyeWidth = 100;
    request.eyeHeight = 100;
    manager.SetRequest(request);
    manager.Configure(kVREyeLayoutSeparate, false, 1);
    // The result of Create is ignored, as only the stored scale matters. The last value wins, so
    // the check after the loop sees 0.001 raised to 0.01; the upper bound needs its own call
    // below.
    for (float scale : {20.0f, 0.001f})
        manager.Create(false, false, scale);
    EXPECT_EQ(0.01f, manager.GetRenderScale());
    manager.Create(false, false, 20.0f);
    EXPECT_EQ(10.0f, manager.GetRenderScale());
}

TEST_F(VREyeTextureTests, TheDepthKindChoosesTheDepthFormat)
{
    VREyeTextureManager manager;
    VREyeTextureManager::Request request = {};
    request.supportedLayouts = kVREyeLayoutSeparate;
    request.eyeWidth = 16;
    request.eyeHeight = 16;
    request.deviceBufferCount = 1;
    // Kind 3 means no depth buffer, and it prevails even though Create is asked for depth.
    request.depthFormatKind = 3;
    manager.SetRequest(request);
    manager.Configure(kVREyeLayoutSeparate, false, 1);
    ASSERT_TRUE(manager.Create(true, false, 1.0f));
    EXPECT_EQ(kRTDepthNone, manager.GetDeviceSets()[0].textures[0]->GetDepthFormat());
    manager.Release();

    // A kind the manager does not know falls back to 24 bits with stencil and logs an error.
    // GetDepthFormat reads the request directly, so no new textures are needed.
    request.depthFormatKind = 7;
    manager.SetRequest(request);
    TestLogCapture log;
    EXPECT_EQ(kRTDepth24Stencil, manager.GetDepthFormat());
    EXPECT_EQ((std::vector<std::string>{"The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer."}), log.Errors());
}

TEST_F(VREyeTextureTests, RenderSurfacesMapBackToTheirEye)
{
    VRDevice& device = Start();
    const VREyeTextureManager* manager = device.GetEyeTextureManager();
    ASSERT_NE(nullptr, manager);
    // Set 1 and eye 1 are chosen because a default SurfaceMatch holds 0 for both, so a lookup that
    // found nothing could not pass.
    RenderTexture* right = manager->GetDeviceSets()[1].textures[1];
    // FindSurface remembers its match and is therefore not const, which is why the const pointer
    // is cast.
    VREyeTextureManager& writable = const_cast<VREyeTextureManager&>(*manager);
    const VREyeTextureManager::SurfaceMatch match = writable.FindSurface(right->GetColorSurface());
    EXPECT_TRUE(match.found);
    EXPECT_EQ(1, match.eye);
    EXPECT_EQ(1, match.setIndex);
    // Relies on the FindSurface call above having stored the match, so the order of the two
    // matters.
    EXPECT_EQ(1, writable.FindSurfaceEye(right->GetColorSurface()).setIndex) << "remembered by the lookup";
    // Null matches nothing here, as no device texture is being made at this point; during creation
    // any surface would count as a match.
    EXPECT_FALSE(writable.FindSurface(nullptr).found);
}
