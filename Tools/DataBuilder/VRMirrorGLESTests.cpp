// The VR device's mirror and eye capture on the OpenGL ES device (the host's driver, a pbuffer
// context) with the builder's copy blit: eyes cleared red and blue come back from the capture
// side by side, or one eye over the whole image, as the device's mirror eye says.
#include "Modules/VR/VRDevice.h"

#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
    // Small enough to check by hand: the capture below is 16 x 8 pixels, 512 bytes in RGBA.
    constexpr int kEyeSize = 8;

    // The device calls this through the definition's function pointer. It fills the context with
    // the eye size and count that the clears and the capture's proportions depend on.
    bool MirrorDeviceInitialize(VRDeviceContext* context)
    {
        context->eyeTextureWidth = kEyeSize;
        context->eyeTextureHeight = kEyeSize;
        context->eyeTextureCount = 2;
        context->supportedLayouts = 1;
        return true;
    }

    bool MirrorDeviceConnected()
    {
        return true;
    }

    class VRMirrorGLESTests : public GLESDrawFixture
    {
    protected:
        // The order matters: the graphics context comes first, then the blit shader and its
        // mapper, then the device, and the eyes are cleared last. An ASSERT that fails here
        // returns early, so TearDown may meet a half-built fixture.
        void SetUp() override
        {
            // The blits draw their quads in immediate mode.
            InstallDynamicVBO();
            GLESDrawFixture::SetUp();
            // A skip or fatal failure in the base SetUp only returns from that call, so it has to
            // be tested here before anything uses the graphics device.
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Blit = WriteAndLoadShader(DescribeBlitCopyShader(), m_Scratch, m_Manager, "blit.assets");
            ASSERT_NE(nullptr, m_Blit);
            m_Blit->EnsureBuilt();
            // The mapper ties the loaded shader's instance ID to the blit's name, and is put in
            // its manager slot before the device exists.
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            m_Mapper->AddShader(m_Blit->GetInstanceID(), core::string("Hidden/BlitCopy"));
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            // Zeroed first, so a field or callback not assigned below reads as zero or null rather
            // than as leftover memory.
            memset(&m_Definition, 0, sizeof(m_Definition));
            strcpy(m_Definition.deviceName, "Mirror");
            m_Definition.initialize = &MirrorDeviceInitialize;
            m_Definition.isConnected = &MirrorDeviceConnected;
            m_Device = std::make_unique<VRDevice>(&m_Definition);
            SetIVRDevice(m_Device.get());
            ASSERT_TRUE(m_Device->Initialize(true));
            ASSERT_TRUE(m_Device->IsActive());
            // Raised once the device is active and before the eye textures are fetched for
            // clearing.
            XRFrameHooks::Get().RaiseFrameStarted();
            ClearEye(0, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
            ClearEye(1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        }

        void TearDown() override
        {
            // TearDown also runs after a skipped or failed SetUp, so the device may never have
            // been made. When it was, it is unregistered before it shuts down, so the global
            // pointer never refers to a destroyed device.
            if (m_Device != nullptr)
            {
                SetIVRDevice(nullptr);
                m_Device->Shutdown();
                m_Device.reset();
            }
            if (m_Mapper != nullptr)
            {
                // The active target is released first. The copy material then goes while its
                // shader and the mapper still exist, and the mapper leaves its slot before it is
                // destroyed.
                RenderTexture::SetActive(nullptr);
                if (Material* material = ImageFilterFunctions::GetBlitMaterial(kBlitMaterialCopy))
                    Object::DestroyObject(material);
                ImageFilterFunctions::CleanupBlitMaterials();
                SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
                Object::DestroyObject(m_Mapper);
            }
            Object::DestroyObject(m_Blit);
            IVRDeviceShim::Destroy();
            XRSubsystemManager::Destroy();
            XRFrameHooks::Destroy();
            GLESDrawFixture::TearDown();
        }

        // A failed ASSERT here leaves only this helper; the calling SetUp carries on.
        void ClearEye(int eye, const ColorRGBAf& color)
        {
            RenderTexture* texture = m_Device->GetEyeTexture(eye);
            ASSERT_NE(nullptr, texture);
            RenderTexture::SetActive(texture);
            ClearActiveRenderTarget(7, color, 1.0f, 0, nullptr);
        }

        // The capture of a width x height image in the mirror eye's arrangement, RGBA rows.
        dynamic_array<uint8_t> Capture(int width, int height, int32_t mirrorEye)
        {
            // The checks below are EXPECTs because ASSERT cannot be used in a function that
            // returns a value. The caller must therefore check the size itself before reading
            // pixels.
            dynamic_array<uint8_t> pixels(kMemTempAlloc);
            EXPECT_NE(nullptr, m_Device->CreateCaptureTexture(width, height, mirrorEye));
            EXPECT_TRUE(m_Device->CaptureEyeImage(&pixels));
            EXPECT_EQ(size_t(width * height * 4), pixels.size());
            return pixels;
        }

        // No bounds check: x, y and width must fit the buffer. With width 16, pixel (14, 4) starts
        // at byte 4 * (4 * 16 + 14) = 312.
        static ColorRGBA32 At(const dynamic_array<uint8_t>& pixels, int width, int x, int y)
        {
            const uint8_t* p = pixels.data() + 4 * size_t(y * width + x);
            return ColorRGBA32(p[0], p[1], p[2], p[3]);
        }

        Shader* m_Blit = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        // The device is given this struct's address. Being declared before m_Device, it is also
        // destroyed after it.
        VRDeviceDefinition m_Definition;
        std::unique_ptr<VRDevice> m_Device;
    };
}

TEST_F(VRMirrorGLESTests, TheCaptureHoldsTheEyesAsTheMirrorEyeArrangesThem)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    struct Case
    {
        int32_t mirrorEye;
        ColorRGBA32 left, right;
    };
    // Eye 0 is red and eye 1 blue: 3 puts them side by side, 1 spreads eye 0 over both halves, and
    // 2 does so with eye 1.
    for (const Case& c : {Case{3, red, blue}, Case{1, red, red}, Case{2, blue, blue}})
    {
        SCOPED_TRACE(c.mirrorEye);
        // Twice the eyes' width: each half keeps the eyes' square shape, so no fit trims it.
        const dynamic_array<uint8_t> pixels = Capture(2 * kEyeSize, kEyeSize, c.mirrorEye);
        // A short buffer has already been reported by Capture; returning avoids reading past its
        // end, and drops the remaining cases.
        if (pixels.size() != size_t(2 * kEyeSize * kEyeSize * 4))
            return;
        for (int y : {0, kEyeSize / 2, kEyeSize - 1})
        {
            // Columns 1 and 14 of 16 lie inside their halves, one pixel in from the outer edges.
            EXPECT_EQ(c.left, At(pixels, 2 * kEyeSize, 1, y)) << "left half, row " << y;
            EXPECT_EQ(c.right, At(pixels, 2 * kEyeSize, 2 * kEyeSize - 2, y)) << "right half, row " << y;
        }
    }
}
