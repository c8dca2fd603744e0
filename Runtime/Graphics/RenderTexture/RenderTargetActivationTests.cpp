// Activation: outgoing resolves, load and store actions, mip clamping, the viewport; clears
// of whole and partial viewports.

#include "Runtime/Graphics/RenderTexture/RenderTextureTestFixture.h"

#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureCameraHooks.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureShaderHooks.h"
#include "Runtime/Math/Color.h"

namespace
{
    // The camera and shader hooks are global, so each test's hooks are taken out again in
    // TearDown; otherwise one test's lambdas would steer the viewport or the clears of the next.
    class RenderTargetActivationTests : public RenderTextureTest
    {
    protected:
        void TearDown() override
        {
            SetRenderTextureCameraHooks(RenderTextureCameraHooks());
            SetRenderTextureShaderHooks({});
            RenderTextureTest::TearDown();
        }
    };

    TEST_F(RenderTargetActivationTests, AMultisampledTextureIsResolvedWhenItStopsBeingRendered)
    {
        RenderTexture* rt = Make();
        rt->SetAntiAliasing(4);
        ASSERT_TRUE(rt->Create());
        RenderTexture::SetActive(rt);
        // Activation by itself resolves nothing here: the texture is incoming, not outgoing.
        EXPECT_EQ(0, m_Device.Count("ResolveColorSurface"));
        // The back buffer's surface differs from the texture's, so the texture is leaving and its
        // 4 samples are resolved once.
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ(1, m_Device.Count("ResolveColorSurface"));

        RenderTexture::SetActive(rt);
        // The second call finds the texture both active and in the new set-up, so it is staying
        // and the count remains 1.
        RenderTexture::SetActive(rt);
        EXPECT_EQ(1, m_Device.Count("ResolveColorSurface"));
        // Activation flag 0x2 becomes set-up flag 0x8, which resolves the texture although it
        // stays bound.
        RenderTexture::SetActive(rt, 0, -1, 0, 0x2);
        EXPECT_EQ(2, m_Device.Count("ResolveColorSurface"));
        // 0x20 skips the outgoing resolve.
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0x20);
        EXPECT_EQ(2, m_Device.Count("ResolveColorSurface"));
    }

    TEST_F(RenderTargetActivationTests, PendingActionsAreConsumedAndMemorylessOnesCorrected)
    {
        RenderTexture* rt = Make();
        ASSERT_TRUE(rt->Create());
        RenderSurfaceBase* color = rt->GetColorSurface();
        color->loadAction = kLoadActionClear;
        color->storeAction = kStoreActionDontCare;
        // 0x8 drops the load of depth alone; the colour surface still hands over the clear and
        // don't-care actions set above.
        RenderTexture::SetActive(rt, 0, -1, 0, 0x8);
        EXPECT_EQ(kLoadActionClear, m_Device.lastSetup.colorLoadAction[0]);
        EXPECT_EQ(kStoreActionDontCare, m_Device.lastSetup.colorStoreAction[0]);
        EXPECT_EQ(kLoadActionDontCare, m_Device.lastSetup.depthLoadAction);
        // The activation's 0x8 arrives as the set-up's 0x2.
        EXPECT_EQ(0x2u, m_Device.lastSetup.flags);
        // Taking the actions put the surface back to load and store, ready for the next
        // activation.
        EXPECT_EQ(kLoadActionLoad, color->loadAction);
        EXPECT_EQ(kStoreActionStore, color->storeAction);

        // A memoryless surface whose actions ask to load and store.
        color->flags |= kSurfaceMemoryless;
        TestLogCapture log;
        RenderTexture::SetActive(nullptr);
        // The surface still holds load and store from the reset above. Being memoryless it can do
        // neither, so both reach the device as don't care, with a warning for each.
        RenderTexture::SetActive(rt);
        const std::vector<std::string> warnings = Messages(log, 0x200);
        ASSERT_EQ(2u, warnings.size());
        EXPECT_EQ("Ignoring color surface load action as it is memoryless", warnings[0]);
        EXPECT_EQ("Ignoring color surface store action as it is memoryless", warnings[1]);
        EXPECT_EQ(kLoadActionDontCare, m_Device.lastSetup.colorLoadAction[0]);
        EXPECT_EQ(kStoreActionDontCare, m_Device.lastSetup.colorStoreAction[0]);
    }

    // Drawn into, a texture turns the projection flip on only where it may be flipped and the
    // device's texture origin is not OpenGL's, and is stored upside down only where neither the
    // flip nor OpenGL's origin keeps it upright (an OpenGL texture never is).
    TEST_F(RenderTargetActivationTests, ATextureIsMarkedFlippedOnlyWhereItIsDrawnUpsideDown)
    {
        // Traced for the last row: no OpenGL origin and a flip allowed turn the projection flip
        // on, and a flipped projection leaves the texture upright, so inverted is true and flipped
        // is false.
        const struct
        {
            bool openGLCoords, allowFlip, inverted, flipped;
        } cases[] = {
            {true, false, false, false},
            {true, true, false, false},
            {false, false, false, true},
            {false, true, true, false},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "OpenGL coordinates " << c.openGLCoords << ", flip allowed " << c.allowFlip);
            // Set before Make, because the RenderTexture constructor reads this capability for its
            // starting flip state.
            GetGraphicsCaps().usesOpenGLTextureCoords = c.openGLCoords;
            RenderTexture* rt = Make();
            RenderTextureDesc desc = rt->GetDesc();
            desc.Set(kRTFlagAllowVerticalFlip, c.allowFlip);
            rt->SetRenderTextureDesc(desc);
            // Starts from the opposite of the expected state, so the check passes only if the
            // activation itself sets it.
            rt->SetVerticallyFlipped(!c.flipped);
            RenderTexture::SetActive(rt);
            EXPECT_EQ(c.inverted, m_Device.GetBuiltinState().invertProjection);
            EXPECT_EQ(c.flipped, rt->IsVerticallyFlipped());
            // After the row that inverts, this shows that the flip does not leak into the back
            // buffer's drawing.
            RenderTexture::SetActive(nullptr);
            EXPECT_FALSE(m_Device.GetBuiltinState().invertProjection) << "the back buffer";
        }
    }

    TEST_F(RenderTargetActivationTests, AMipLevelBeyondTheChainActivatesTheLastMip)
    {
        RenderTexture* rt = Make(256, 256);
        rt->SetMipMap(true);
        ASSERT_TRUE(rt->Create());
        RenderTexture::SetActive(rt, 20);
        // 256x256 has 9 levels, so 20 is clamped to 8, where 256 >> 8 leaves a single pixel.
        EXPECT_EQ(8, m_Device.lastSetup.mipLevel);
        EXPECT_EQ((RectInt{0, 0, 1, 1}), m_Device.GetViewport());
        RenderTexture::SetActive(rt, 2);
        // 256 >> 2 is 64.
        EXPECT_EQ((RectInt{0, 0, 64, 64}), m_Device.GetViewport());
    }

    TEST_F(RenderTargetActivationTests, TheBackBufferTakesTheCameraRectOrTheScreen)
    {
        RenderTextureCameraHooks hooks;
        hooks.screenSize = [](int& width, int& height) {
            width = 800;
            height = 600;
        };
        SetRenderTextureCameraHooks(hooks);
        // With no camera rectangle hook the choice falls through to the screen size.
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ((RectInt{0, 0, 800, 600}), m_Device.GetViewport());
        // The screen size hook stays in place, so this shows that the camera's rectangle is
        // preferred to it.
        hooks.currentCameraPixelRect = [](RectInt& rect) {
            rect = {10, 20, 300, 200};
            return true;
        };
        SetRenderTextureCameraHooks(hooks);
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ((RectInt{10, 20, 300, 200}), m_Device.GetViewport());
        // Flag 0x1 keeps the viewport.
        RenderTexture* rt = Make(128, 128);
        // The target changes while the viewport stays the back buffer's, not the texture's
        // 128x128.
        RenderTexture::SetActive(rt, 0, -1, 0, 0x1);
        EXPECT_EQ((RectInt{10, 20, 300, 200}), m_Device.GetViewport());
        EXPECT_EQ(rt, RenderTexture::GetActive());
    }

    // Both eyes drawn in one pass: the target's viewport gives each eye its part, the halves of
    // a double-wide target, or the whole viewport for both when the eyes are layers.
    TEST_F(RenderTargetActivationTests, InAStereoPassEachEyeGetsItsPartOfTheViewport)
    {
        struct Case
        {
            int mode;
            RectInt left, right;
        };
        // Mode 1 splits the width of 256 into two halves of 128 side by side; mode 2 gives both
        // eyes the full 256x128.
        const Case cases[] = {
            { 1, { 0, 0, 128, 128 }, { 128, 0, 128, 128 } },
            { 2, { 0, 0, 256, 128 }, { 0, 0, 256, 128 } },
        };
        m_Device.InitializeStereo(nullptr);
        RenderTexture* rt = Make(256, 128);
        ASSERT_TRUE(rt->Create());
        StereoSupport& stereo = m_Device.GetStereoSupport();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.mode);
            // The eye rectangles are worked out during activation, so the mode must be set before
            // SetActive.
            m_Device.SetStereoMode(c.mode);
            RenderTexture::SetActive(rt);
            EXPECT_EQ(c.left, stereo.GetEyeRect(0));
            EXPECT_EQ(c.right, stereo.GetEyeRect(1));
            m_Device.SetStereoMode(0);
        }
        // Outside a stereo pass the eyes keep theirs.
        RenderTexture* small = Make(64, 64);
        ASSERT_TRUE(small->Create());
        // The stereo mode is 0 again, so activation leaves the eye rectangles alone and eye 1
        // keeps the value from the last case, not 64x64.
        RenderTexture::SetActive(small);
        EXPECT_EQ((RectInt{ 0, 0, 256, 128 }), stereo.GetEyeRect(1));
    }

    // While cameras render stereo (the pool's stereo mode) a texture takes the current stereo
    // camera's part of it, the whole of it without one; the back buffer the camera's rectangle.
    TEST_F(RenderTargetActivationTests, WhileCamerasRenderStereoATextureTakesTheStereoCamerasPartOfIt)
    {
        // Static so that the lambda below can read it without a capture.
        static bool s_StereoCamera = false;
        RenderTextureCameraHooks hooks;
        hooks.currentCameraPixelRect = [](RectInt& rect) {
            rect = {10, 20, 300, 200};
            return true;
        };
        // Fills the rectangle even when it answers false, so the case without a stereo camera also
        // proves that a refused rectangle is dropped.
        hooks.currentStereoCameraViewport = [](const RenderTexture*, int width, int height, RectInt& rect) {
            rect = {0, 0, width / 2, height / 2};
            return s_StereoCamera;
        };
        SetRenderTextureCameraHooks(hooks);
        struct Case
        {
            const char* what;
            int poolMode;
            bool stereoCamera;
            int mip;
            RectInt texture;
        };
        // At mip 1 the target is 128x64, and the hook halves that to 64x32. With pool mode 0 the
        // stereo hook is not consulted, so a stereo camera makes no difference there.
        const Case cases[] = {
            { "mono", 0, false, 0, { 0, 0, 256, 128 } },
            { "a stereo camera, mono pool", 0, true, 0, { 0, 0, 256, 128 } },
            { "multi-pass stereo", 1, true, 0, { 0, 0, 128, 64 } },
            { "single-pass stereo, at mip 1", 2, true, 1, { 0, 0, 64, 32 } },
            { "stereo without a stereo camera", 1, false, 0, { 0, 0, 256, 128 } },
        };
        RenderTexture* rt = Make(256, 128);
        rt->SetMipMap(true);
        ASSERT_TRUE(rt->Create());
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            GetRenderBufferManager().SetStereoMode(c.poolMode);
            s_StereoCamera = c.stereoCamera;
            RenderTexture::SetActive(rt, c.mip);
            EXPECT_EQ(c.texture, m_Device.GetViewport());
            RenderTexture::SetActive(nullptr);
            // The back buffer skips the stereo hook in each of the modes.
            EXPECT_EQ((RectInt{ 10, 20, 300, 200 }), m_Device.GetViewport());
        }
        // The pool is shared, so a mode left on would change the viewports of later tests.
        GetRenderBufferManager().SetStereoMode(0);
    }

    TEST_F(RenderTargetActivationTests, ATextureThatFailsToCreateActivatesTheBackBuffer)
    {
        // A width of 0 makes creation fail, which logs one message, and the activation goes on
        // with the back buffer.
        RenderTexture* rt = Make(0, 16);
        TestLogCapture log;
        RenderTexture::SetActive(rt);
        EXPECT_EQ(m_Device.GetBackBufferColorSurface(), m_Device.GetActiveRenderColorSurface(0));
        EXPECT_EQ(1u, Messages(log, 1).size());
    }

    TEST_F(RenderTargetActivationTests, APartialViewportIsClearedUnderAScissorThatIsThenRestored)
    {
        RenderTexture* rt = Make(512, 512);
        ASSERT_TRUE(rt->Create());
        RenderTexture::SetActive(rt);
        const ColorRGBAf black(0, 0, 0, 1);
        m_Device.ClearCalls();
        // The viewport covers the whole texture, so one device clear is enough and the scissor is
        // not touched.
        ClearActiveRenderTarget(7, black, 1.0f, 0, nullptr);
        EXPECT_EQ(std::vector<std::string>{"Clear 7 0 0 0 1 1 0"}, m_Device.Calls());

        // Half the height: 256 differs from 512, which makes the viewport partial.
        m_Device.SetViewport({0, 0, 512, 256});
        m_Device.ClearCalls();
        ClearActiveRenderTarget(1, black, 1.0f, 0, nullptr);
        const std::vector<std::string> expected = {"SetScissorRect 0 0 512 256", "Clear 1 0 0 0 1 1 0", "DisableScissor"};
        EXPECT_EQ(expected, m_Device.Calls());

        // With a scissor already on, the clear must end by restoring its rectangle instead of
        // disabling it.
        m_Device.SetScissorRect({5, 5, 10, 10});
        m_Device.ClearCalls();
        ClearActiveRenderTarget(1, black, 1.0f, 0, nullptr);
        const std::vector<std::string> restored = {"SetScissorRect 0 0 512 256", "Clear 1 0 0 0 1 1 0", "SetScissorRect 5 5 10 10"};
        EXPECT_EQ(restored, m_Device.Calls());
    }

    TEST_F(RenderTargetActivationTests, ADeviceWithoutScissoredClearsDrawsTheClearPass)
    {
        static uint32_t s_Flags = 0;
        SetRenderTextureShaderHooks({ [](uint32_t flags, const ColorRGBAf&, float, int, const ShaderPropertySheet*) { s_Flags = flags; } });
        GetGraphicsCaps().hasScissoredClear = false;
        RenderTexture* rt = Make(512, 512);
        // The texture was not created explicitly; SetActive creates it on demand.
        RenderTexture::SetActive(rt);
        m_Device.SetViewport({0, 0, 512, 256});
        m_Device.ClearCalls();
        ClearActiveRenderTarget(3, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, nullptr);
        // The flags pass the mask of 7 unchanged, and the device's own clear is not called as
        // well.
        EXPECT_EQ(3u, s_Flags);
        EXPECT_EQ(0, m_Device.Count("Clear"));
    }

    // In a pass drawing both eyes, a clear for one eye is drawn (the pass reaches that eye
    // alone); with both eyes the device clears.
    TEST_F(RenderTargetActivationTests, AStereoPassForOneEyeDrawsItsClear)
    {
        static int s_Drawn = 0;
        SetRenderTextureShaderHooks({ [](uint32_t, const ColorRGBAf&, float, int, const ShaderPropertySheet*) { ++s_Drawn; } });
        m_Device.InitializeStereo(nullptr);
        RenderTexture* rt = Make(512, 256);
        RenderTexture::SetActive(rt);
        m_Device.SetStereoMode(1);
        // 3 stands for both eyes, 2 and 1 for a single one. The viewport covers the whole 512x256
        // target, so the eye mask alone decides between device clear and drawn clear.
        for (const int mask : { 3, 2, 1 })
        {
            SCOPED_TRACE(mask);
            s_Drawn = 0;
            m_Device.ClearCalls();
            m_Device.SetStereoTargetEye(mask);
            ClearActiveRenderTarget(7, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, nullptr);
            EXPECT_EQ(mask == 3 ? 0 : 1, s_Drawn);
            EXPECT_EQ(mask == 3 ? 1 : 0, m_Device.Count("Clear"));
        }
        // Back to both eyes outside a stereo pass, so the device's stereo state ends as a mono
        // test expects it.
        m_Device.SetStereoTargetEye(3);
        m_Device.SetStereoMode(0);
    }
}
