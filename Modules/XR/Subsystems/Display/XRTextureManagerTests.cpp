// The display's texture requests: from any thread into the two rings, carried out after the GPU
// wait into render textures shaped by the request, around the plug-in's native textures in
// request order, with the engine's native pointers written back; a full ring refuses.
#include "Modules/XR/Subsystems/Display/XRTextureManager.h"

#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    // Surfaces to be allocated with the VR device ask it for a native texture, as a back end does.
    class NativeSurfaceDevice : public RecordingGfxDevice
    {
    public:
        RenderSurfaceBase* CreateRenderSurfaceColor(TextureID texture, int width, int height, int samples, int depth, int dimension, int format,
                                                    uint32_t flags) override
        {
            // Only colour surfaces are overridden, so a plug-in's native depth does not show up in
            // natives.
            if ((flags & 0x400) != 0)
                natives.push_back(AskDevice());
            return RecordingGfxDevice::CreateRenderSurfaceColor(texture, width, height, samples, depth, dimension, format, flags);
        }
        static void* AskDevice()
        {
            // Starts as null, so a missing VR device reads as no native texture. The slot writes a
            // whole pointer through the bool address, which is why a pointer variable stands
            // behind it.
            void* native = nullptr;
            if (IVRDevice* device = GetIVRDevice())
                device->SubmitEyeSurface(0, nullptr, reinterpret_cast<bool*>(&native), 0);
            return native;
        }
        std::vector<void*> natives;
    };

    // A plain request: linear colour, 24-bit depth, 64 by 32, not an array and with no native
    // textures. Tests change only the fields they are about.
    XRTextureDesc Desc(uint32_t colorFormat = 0, uint32_t depthFormat = kXRDepthFormat24)
    {
        XRTextureDesc desc = {};
        desc.colorFormat = colorFormat;
        desc.depthFormat = depthFormat;
        desc.width = 64;
        desc.height = 32;
        return desc;
    }

    class XRTextureManagerTests : public testing::Test
    {
    protected:
        void SetUp() override
        {
            SetGfxDevice(&m_Device);
            m_SavedCaps = GetGraphicsCaps();
            // With a limit of 0 or 1 the manager would cut the two-slice request to a single slice
            // and log a warning.
            GetGraphicsCaps().maxTextureArraySlices = 256;
            // The colour formats the manager can choose, and 142 for a texture without colour.
            for (int format : {4, 8, 57, 59, 69, 142})
                GetGraphicsCaps().formatCaps[format] = 0xffffu;
        }
        void TearDown() override
        {
            GetGraphicsCaps() = m_SavedCaps;
            // Runs while the device, shim and hooks still exist. The manager's destructor comes
            // later, when the device is gone, and then finds no records and nothing hooked.
            m_Manager.DestroyAll();
            IVRDeviceShim::Destroy();
            SetIVRDevice(nullptr);
            XRFrameHooks::Destroy();
            SetGfxDevice(nullptr);
        }
        // What the frame does after its GPU wait.
        void AfterGPUWait() { XRFrameHooks::Get().WaitForGPU(); }

        NativeSurfaceDevice m_Device;
        GraphicsCaps m_SavedCaps;
        // Declared after the device, so it is destroyed before it.
        XRTextureManager m_Manager;
    };
}

// Follows two plug-in textures from request to surface. Setup puts each pointer at the front,
// leaving B000, A000; the slot takes from the back, so the first surface made gets 0xA000 and the
// second 0xB000.
TEST_F(XRTextureManagerTests, NativeTexturesBackTheRenderTexturesInRequestOrder)
{
    XRTextureDesc a = Desc(), b = Desc(1);
    a.nativeColor = 0xA000;
    b.nativeColor = 0xB000;
    ConsoleCapture console;
    const uint32_t first = m_Manager.RequestCreateTexture(a);
    const uint32_t second = m_Manager.RequestCreateTexture(b);
    // The id counter is shared by the whole process, so only the step between two requests is
    // checked and not the ids themselves.
    EXPECT_EQ(first + 1, second);
    EXPECT_TRUE(m_Manager.IsHooked());
    EXPECT_EQ(nullptr, m_Manager.GetTexture(first)) << "carried out after the GPU wait";
    AfterGPUWait();

    ASSERT_EQ(2u, m_Device.natives.size());
    EXPECT_EQ(reinterpret_cast<void*>(0xA000), m_Device.natives[0]);
    EXPECT_EQ(reinterpret_cast<void*>(0xB000), m_Device.natives[1]);
    RenderTexture* texture = m_Manager.GetTexture(first);
    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ("XR Texture [" + std::to_string(first) + "]", std::string(texture->GetName()));
    // Colour format 1 without the sRGB flag.
    EXPECT_EQ(59, m_Manager.GetTexture(second)->GetDesc().colorFormat);
    XRTextureDesc queried = {};
    ASSERT_TRUE(m_Manager.QueryTextureDesc(first, &queried));
    EXPECT_EQ(0xA000u, queried.nativeColor) << "the plug-in's own texture stays in its description";
    EXPECT_NE(std::string::npos, console.Text().find("IVRDeviceCallback_CreateEyeTextureResources 0xa000\n"));

    // Nothing left to do: the hook goes, and the shim's override with it.
    AfterGPUWait();
    EXPECT_FALSE(m_Manager.IsHooked());
    m_Device.natives.clear();
    EXPECT_EQ(nullptr, NativeSurfaceDevice::AskDevice());
}

TEST_F(XRTextureManagerTests, TheRequestShapesTheRenderTexture)
{
    XRTextureDesc depthOnly = Desc(kXRColorFormatNone, kXRDepthFormat16);
    depthOnly.nativeDepth = 0xD000; // ignored: a depth-only texture's native depth is not asked for here
    XRTextureDesc array = Desc();
    array.textureArrayLength = 2;
    XRTextureDesc srgb = Desc(0, kXRDepthFormatNone);
    srgb.flags = kXRTextureFlagSRGB;
    // The order matters: entry i here is checked against row i of the expected table.
    const uint32_t ids[] = {m_Manager.RequestCreateTexture(depthOnly), m_Manager.RequestCreateTexture(array), m_Manager.RequestCreateTexture(srgb)};
    AfterGPUWait();

    const struct
    {
        // The first row has 142 because the request has no colour, the second takes its two slices
        // and VR usage 2 from the array length, and the third has 4 where a linear request would
        // have 8.
        int colorFormat, depthFormat, dimension, volumeDepth, vrUsage;
    } expected[] = {
        {142, kRTDepth16, kRTDimension2D, 1, 1},
        {8, kRTDepth24Stencil, kRTDimension2DArray, 2, 2},
        {4, kRTDepthNone, kRTDimension2D, 1, 1},
    };
    for (size_t i = 0; i < std::size(ids); ++i)
    {
        const RenderTexture* texture = m_Manager.GetTexture(ids[i]);
        ASSERT_NE(nullptr, texture) << i;
        const RenderTextureDesc& desc = texture->GetDesc();
        EXPECT_EQ(expected[i].colorFormat, desc.colorFormat) << i;
        EXPECT_EQ(expected[i].depthFormat, desc.depthFormat) << i;
        EXPECT_EQ(expected[i].dimension, desc.dimension) << i;
        EXPECT_EQ(expected[i].volumeDepth, desc.volumeDepth) << i;
        EXPECT_EQ(expected[i].vrUsage, desc.vrUsage) << i;
        EXPECT_TRUE(desc.Has(kRTFlagEyeTexture)) << i;
        EXPECT_FALSE(desc.Has(kRTFlagMipMap) || desc.Has(kRTFlagAllowVerticalFlip)) << i;
        EXPECT_EQ(61, int(texture->GetHideFlags())) << i;
    }
    EXPECT_TRUE(m_Device.natives.empty()) << "no native colour was queued";
}

TEST_F(XRTextureManagerTests, AReferenceSharesTheOtherTexturesSurface)
{
    const uint32_t owner = m_Manager.RequestCreateTexture(Desc());
    // The owner gets a GPU wait of its own because a sharing request reads the owner's surfaces
    // during setup, before any Create call of its batch.
    AfterGPUWait();
    XRTextureDesc sharing = Desc(kXRColorFormatReference, kXRDepthFormatReference);
    // With a reference format these fields carry the owner's id in place of a native pointer.
    sharing.nativeColor = owner;
    sharing.nativeDepth = owner;
    XRTextureDesc unknown = Desc(kXRColorFormatReference);
    unknown.nativeColor = 999;
    const uint32_t shared = m_Manager.RequestCreateTexture(sharing);
    const uint32_t defaults = m_Manager.RequestCreateTexture(unknown);
    AfterGPUWait();
    EXPECT_EQ(m_Manager.GetTexture(owner)->GetColorSurface(), m_Manager.GetTexture(shared)->GetColorSurface());
    EXPECT_EQ(m_Manager.GetTexture(owner)->GetDepthSurface(), m_Manager.GetTexture(shared)->GetDepthSurface());
    ASSERT_NE(nullptr, m_Manager.GetTexture(defaults)) << "an unknown reference leaves the defaults";
    // No branch of the setup assigns a colour format here, so this 8 is the default of the render
    // texture description and not a choice from the format table.
    EXPECT_EQ(8, m_Manager.GetTexture(defaults)->GetDesc().colorFormat);
}

// Both requests wait for the same GPU wait. Were destructions carried out first, the id would have
// no record yet, the destruction would do nothing and the texture would stay.
TEST_F(XRTextureManagerTests, CreationsComeBeforeTheFramesDestructions)
{
    const uint32_t id = m_Manager.RequestCreateTexture(Desc());
    EXPECT_TRUE(m_Manager.RequestDestroyTexture(id));
    EXPECT_TRUE(m_Manager.RequestDestroyTexture(777)) << "an unknown id is queued and does nothing";
    AfterGPUWait();
    EXPECT_EQ(nullptr, m_Manager.GetTexture(id));
    EXPECT_EQ(0u, m_Manager.GetTextureCount());
    XRTextureDesc desc;
    EXPECT_FALSE(m_Manager.QueryTextureDesc(id, &desc));
}

// The engine's shut-down destroys every object before the display goes.
TEST_F(XRTextureManagerTests, ATextureDestroyedElsewhereIsNoLongerAnswered)
{
    const uint32_t gone = m_Manager.RequestCreateTexture(Desc());
    const uint32_t kept = m_Manager.RequestCreateTexture(Desc());
    AfterGPUWait();
    // Destroys the object behind the manager's back, leaving a record whose instance ID no longer
    // resolves. DestroyAll must then free that record without destroying the texture a second
    // time.
    Object::DestroyObject(m_Manager.GetTexture(gone));
    EXPECT_EQ(nullptr, m_Manager.GetTexture(gone));
    EXPECT_NE(nullptr, m_Manager.GetTexture(kept));
    m_Manager.DestroyAll();
    EXPECT_EQ(0u, m_Manager.GetTextureCount());
}

// 17 creations of 60 bytes fit the 1,024-byte ring; the 18th before processing gets no id.
// 15 destructions of 8 bytes fit the 128-byte ring.
TEST_F(XRTextureManagerTests, AFullRingRefusesTheRequest)
{
    // A list for each thread, so the threads share nothing but the manager. Stepping by 8 from t
    // gives thread 0 the requests 0, 8 and 16 and the other seven two each, 17 in all.
    std::vector<uint32_t> ids[8];
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = t; i < 17; i += 8)
                ids[t].push_back(m_Manager.RequestCreateTexture(Desc()));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<uint32_t> accepted;
    for (const std::vector<uint32_t>& list : ids)
        for (uint32_t id : list)
            if (id != 0)
                accepted.push_back(id);
    // 17 records of 60 bytes take 1,020 of the 1,024 bytes; an 18th would need 1,080.
    EXPECT_EQ(17u, accepted.size());
    EXPECT_FALSE(m_Manager.IsHooked()) << "requests from other threads only ask for the hook";
    // Refused, yet the display is hooked afterwards: the call first installs the hook the threads
    // asked for and only then finds the ring full.
    EXPECT_EQ(0u, m_Manager.RequestCreateTexture(Desc()));
    EXPECT_TRUE(m_Manager.IsHooked());
    AfterGPUWait();
    EXPECT_EQ(17u, m_Manager.GetTextureCount());

    int destroyed = 0;
    // All 17 are requested without a GPU wait between them, so nothing empties the ring meanwhile.
    // 15 are accepted, and 17 less 15 leaves the 2 textures counted below.
    for (uint32_t id : accepted)
        destroyed += m_Manager.RequestDestroyTexture(id) ? 1 : 0;
    EXPECT_EQ(15, destroyed) << "the 16th destruction does not fit";
    AfterGPUWait();
    EXPECT_EQ(2u, m_Manager.GetTextureCount()) << "the refused ones' textures stay";
}

namespace
{
    class XRTextureManagerGLESTests : public GLESDeviceFixture
    {
    protected:
        void TearDown() override
        {
            // The textures go while the fixture's device still exists; the base class takes that
            // down last. This also runs after a skipped test, where DestroyAll passes over the
            // fences if there is no device.
            m_Manager.DestroyAll();
            IVRDeviceShim::Destroy();
            SetIVRDevice(nullptr);
            XRFrameHooks::Destroy();
            GLESDeviceFixture::TearDown();
        }
        XRTextureManager m_Manager;
    };
}

// On OpenGL ES the engine allocates: the description gets the device's texture names, and a
// plug-in's native depth is not used.
TEST_F(XRTextureManagerGLESTests, EngineAllocatedTexturesReportTheirNativeTextures)
{
    if (m_Device == nullptr)
        GTEST_SKIP() << "no OpenGL ES device";
    XRTextureDesc withDepth = Desc();
    // A value that is not a real texture, which does no harm because on OpenGL ES the manager
    // neither queues it nor marks the depth surface for the VR device.
    withDepth.nativeDepth = 0xD000;
    const uint32_t engine = m_Manager.RequestCreateTexture(Desc());
    const uint32_t pluginDepth = m_Manager.RequestCreateTexture(withDepth);
    XRFrameHooks::Get().WaitForGPU();
    XRTextureDesc desc = {};
    ASSERT_TRUE(m_Manager.QueryTextureDesc(engine, &desc));
    RenderTexture* texture = m_Manager.GetTexture(engine);
    // The request left nativeColor at 0, so ProcessRequests filled it in from the surface once
    // Create had run.
    EXPECT_EQ(uint64_t(uintptr_t(m_Device->GetNativeTexturePointer(texture->GetColorSurface()->textureID))), desc.nativeColor);
    EXPECT_NE(0u, desc.nativeColor);
    EXPECT_NE(0u, desc.nativeDepth);
    ASSERT_TRUE(m_Manager.QueryTextureDesc(pluginDepth, &desc));
    EXPECT_EQ(0xD000u, desc.nativeDepth) << "the request's own value stays";
    // The depth surface exists all the same, made by the device itself.
    EXPECT_NE(nullptr, m_Manager.GetTexture(pluginDepth)->GetDepthSurface());
}
