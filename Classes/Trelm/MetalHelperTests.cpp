#include "Classes/Trelm/MetalHelper.h"

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/DisplayTestSupport.h"
#include "Classes/Trelm/MetalPluginInterface.h"
#include "Classes/Trelm/SurfaceSettings.h"
#include "Classes/TrelmAppController.h"
#include "Classes/TrelmView.h"
#include "Classes/DisplayList.h"
#include "Platform/CoreVideo/CVMetalTextureCache.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFramework.h"
#include "Platform/Metal/MTLStandIn.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxMetalDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    // The main screen: 8 x 4 points at scale 2.
    constexpr uint32_t kSystemW = 16, kSystemH = 8;

    // One presented image, four bytes a pixel in RGBA order with no row padding: a 16 x 8 drawable
    // gives 512 bytes.
    struct CapturedFrame
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgba;
    };
    std::mutex s_CaptureMutex;
    std::vector<CapturedFrame> s_Captured;

    // Presents reach it on the stand-in's GPU thread.
    bool CaptureFrame(const unsigned char* rgba, int width, int height)
    {
        std::lock_guard<std::mutex> lock(s_CaptureMutex);
        // The pixels are copied into the vector, so a case can look at them after the sink has
        // returned. Width and height are widened before the multiplication, which keeps the byte
        // count out of int arithmetic.
        s_Captured.push_back({ width, height, std::vector<unsigned char>(rgba, rgba + size_t(width) * size_t(height) * 4) });
        return true;
    }

    class FrameResolvedCounter : public RenderPluginDelegate
    {
    public:
        // Claims the one callback overridden below and leaves other selectors to the base class. A
        // caller that asks before sending would otherwise take the callback for absent.
        bool respondsToSelector(std::string_view selector) const override { return selector == "onFrameResolved" || RenderPluginDelegate::respondsToSelector(selector); }
        void onFrameResolved() override
        {
            ++resolved;
            // onFrameResolved is sent between the copy into the drawable and the present, so this
            // removes the display in the middle of its own frame.
            if (endDisplays)
                DisplayManager::DestroyInstance();
        }
        int resolved = 0;
        bool endDisplays = false; // the displays end inside the call
    };

    // The defaults describe the plainest surface: one sample, system size, 8-bit colour, no
    // texture cache. An empty {} therefore makes no separate target, and the engine draws straight
    // into the drawable.
    struct SurfaceRequest
    {
        // The count asked for, not the count obtained: 8 ends as 4 on a device that rejects 8.
        int msaa = 1;
        // -1 leaves the rendering size to the system, 16 x 8 on this screen.
        int renderW = -1;
        int renderH = -1;
        int memorylessDepth = 0;
        int framebufferOnly = 0;
        int wideColor = 0;
        int srgb = 0;
        int disableDepthAndStencil = 0;
        int useCVTextureCache = 0;
    };

    // A Metal main display over the stand-in (its layer, the platform layer's own calls to the
    // Metal device), the device made through them, and the presented frames captured.
    class MetalSurfaceTests : public ::testing::Test
    {
    protected:
        // A plain method instead of SetUp, because it takes a profile and several cases call it
        // more than once. It has to return void for the ASSERT_ macros to compile.
        void Start(const MTLStandInProfile& profile = MTLStandInProfile())
        {
            // Set before anything can fail, so that Stop still cleans up when an assertion below
            // ends Start early; for that reason Stop also checks m_Device for null.
            m_Started = true;
            // A new counter for each Start, so resolved begins at 0 in each row of a table-driven
            // case.
            m_Delegate = new FrameResolvedCounter();
            // The capabilities are global. They are copied before the device exists, and Stop puts
            // them back whatever the device's creation or a case changed.
            m_Caps = GetGraphicsCaps();
            // Has to come before the device is made, because the profile decides what that device
            // supports, such as its sample counts.
            MTLStandInSetProfile(profile);
            MTLDevice* device = MTLCreateSystemDefaultDevice();
            ASSERT_NE(nullptr, device);
            TrelmSetMetalSelectionForTesting(device);
            // Gives up the reference that the creation returned; from here on the device is
            // reached through the selection set above.
            device->release();
            // Has to agree with kSystemW and kSystemH, which the cases compare against: 8 * 2 = 16
            // and 4 * 2 = 8. The display made next reads the screen, so the size is set first.
            UIScreen::hostSetMainScreen(8, 4, 2);
            MakeTestMainDisplay(GfxRenderingAPI::kMetal, CGRectMake(0, 0, 8, 4), m_Window, m_View);
            m_Controller = (new TrelmAppController())->init();
            m_Controller->setRenderDelegate(m_Delegate);

            TrelmInstallMetalPlatformHooks();
            m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            ASSERT_NE(nullptr, m_Device);
            // The engine's device and the real device are the same object here, with no wrapper
            // between them. Both pointers are cleared together in Stop.
            SetGfxDevice(m_Device);
            SetRealGfxDevice(m_Device);
            InitRenderingMTL();
            CAMetalLayer::hostSetCaptureSink(&CaptureFrame);
            // Emptied for each Start, so s_Captured[0] is the first frame presented in this run.
            s_Captured.clear();
        }

        // Covers the cases that never call Stop themselves; after one that did, the second call
        // returns at once.
        void TearDown() override { Stop(); }

        // Everything Start made goes, so that a case can start again.
        void Stop()
        {
            if (!m_Started)
                return;
            m_Started = false;
            if (m_Device != nullptr)
                m_Device->FinishGPU();
            MTLStandInWaitForIdleGPU();
            CAMetalLayer::hostSetCaptureSink(nullptr);
            // Drawables that a case took from the layer by hand are given back while their display
            // still exists.
            for (CAMetalDrawable* drawable : m_Held)
                drawable->release();
            m_Held.clear();
            TrelmReleaseDisplayRenderBuffers(); // as the player's clean-up does, before the device goes
            DisplayManager::DestroyInstance();
            TrelmResetDisplayList();
            NSReleaseAndClear(m_View);
            NSReleaseAndClear(m_Window);
            if (m_Device != nullptr)
            {
                // Both globals are cleared before the deletion, so nothing can reach the
                // half-destroyed device through them.
                SetGfxDevice(nullptr);
                SetRealGfxDevice(nullptr);
                TRELM_DELETE(m_Device, kMemGfxDevice);
                m_Device = nullptr;
            }
            // A second wait, for work that the release of the displays and the device may have
            // queued since the first.
            MTLStandInWaitForIdleGPU();
            // Empty hook tables keep later tests in this process from calling into a display or
            // device that is gone.
            SetGfxMetalDeviceHooks({});
            SetGfxDeviceMetalPlatformHooks({});
            GetMetalGlobals().device.reset();
            NSReleaseAndClear(m_Controller);
            NSReleaseAndClear(m_Delegate);
            // From here the process-wide settings return to their defaults. A profile without 8
            // samples, for example, would otherwise carry over into the next case.
            TrelmSetMetalSelectionForTesting(nullptr);
            MTLStandInSetProfile(MTLStandInProfile());
            MTLStandInResetHeapDescriptorCompat();
            GetGraphicsCaps() = m_Caps;
        }

        // Looked up at each call and not kept, because a case may destroy the display manager
        // while it runs.
        DisplayConnection* main() { return DisplayManager::Instance()->mainDisplay(); }
        // Cases hold on to this record across recreateSurface and read its fields again
        // afterwards. Textures read from it before a recreation must not be reused.
        TrelmDisplaySurfaceMTL* surface() { return main()->surfaceMTL(); }

        static RenderingSurfaceParams Params(const SurfaceRequest& request)
        {
            // Starts from all zeros, so a parameter that SurfaceRequest does not cover stays 0.
            RenderingSurfaceParams params = {};
            params.msaaSampleCount = request.msaa;
            params.renderW = request.renderW;
            params.renderH = request.renderH;
            params.srgb = request.srgb;
            params.wideColor = request.wideColor;
            params.metalFramebufferOnly = request.framebufferOnly;
            params.metalMemorylessDepth = request.memorylessDepth;
            params.disableDepthAndStencil = request.disableDepthAndStencil;
            params.useCVTextureCache = request.useCVTextureCache;
            return params;
        }

        // A frame of the device: its start, a clear of the back buffer when render, the present
        // and the frame's end; then the GPU's work done.
        void Frame(bool render, const ColorRGBAf& color = ColorRGBAf(1, 0, 0, 1))
        {
            // The order is fixed: rendering needs a begun frame, and the present has to come
            // before the frame's end, which lets the drawable go.
            m_Device->BeginFrame();
            if (render)
            {
                m_Device->Clear(1, color, 1.0f, 0);
                // Makes the device open the pass that carries the clear. On a surface without a
                // target the drawable has been acquired once this returns; without render, nothing
                // asks for it.
                m_Device->EnsureRenderEncoder();
            }
            m_Device->PresentFrame();
            m_Device->EndFrame();
            // Presents complete on the GPU thread, so the present counts and captured frames are
            // settled only after this wait.
            MTLStandInWaitForIdleGPU();
        }

        // An unchecked downcast: pass only engine surfaces that belong to a Metal display.
        static RenderSurfaceMetal* Metal(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceMetal*>(surface); }

        GfxDeviceMetal* m_Device = nullptr;
        TrelmAppController* m_Controller = nullptr;
        bool m_Started = false;
        FrameResolvedCounter* m_Delegate = nullptr;
        UIWindow* m_Window = nullptr;
        TrelmRenderingView* m_View = nullptr;
        // Filled by a case that wants the layer to run out of drawables; Stop releases the
        // entries.
        std::vector<CAMetalDrawable*> m_Held;
        GraphicsCaps m_Caps;
    };

    // Every pixel of the frame is the colour (BGRA8 drawables captured as RGBA8).
    ::testing::AssertionResult AllPixels(const CapturedFrame& frame, std::array<unsigned char, 4> rgba)
    {
        // Stops at the first pixel that differs and names its index, so byte offset 20 is reported
        // as pixel 5. A frame without any bytes passes, having nothing that differs.
        for (size_t i = 0; i + 4 <= frame.rgba.size(); i += 4)
            if (frame.rgba[i] != rgba[0] || frame.rgba[i + 1] != rgba[1] || frame.rgba[i + 2] != rgba[2] || frame.rgba[i + 3] != rgba[3])
                return ::testing::AssertionFailure() << "pixel " << i / 4 << " is " << int(frame.rgba[i]) << "," << int(frame.rgba[i + 1]) << ","
                                                     << int(frame.rgba[i + 2]) << "," << int(frame.rgba[i + 3]);
        return ::testing::AssertionSuccess();
    }
}

// What each kind of display surface makes, and whether a frame acquires a drawable, copies into
// it and presents it.
TEST_F(MetalSurfaceTests, EachSurfaceKindMakesItsTexturesAndPresentsOnlyWhatRendered)
{
    struct Case
    {
        const char* name;
        SurfaceRequest request;
        bool render;
        bool target;       // a targetColorRT
        int aaSamples;     // of targetAAColorRT, 0 for none
        bool copied;       // the target drawn into the drawable at present
        bool presented;
    };
    // With no target the rendering goes directly into the drawable, so it is presented without a
    // copy. With 4 samples the frame is held in targetColorRT and needs one copy at the present.
    // When nothing renders, nobody asks for the drawable and nothing is presented.
    const Case cases[] = {
        { "nothing renders, no target", {}, false, false, 0, false, false },
        { "system size, no multisampling", {}, true, false, 0, false, true },
        { "multisampled at the system size", { 4 }, true, true, 4, true, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        main()->recreateSurface(Params(c.request));
        TrelmDisplaySurfaceMTL* s = surface();
        EXPECT_EQ(c.target, s->targetColorRT != nullptr);
        if (c.target)
        {
            EXPECT_EQ("", s->targetColorRT->label()) << "made from the multisample descriptor, unlabelled";
            // The multisampled texture resolves into this one, so it keeps one sample while
            // targetAAColorRT has four.
            EXPECT_EQ(1u, s->targetColorRT->sampleCount());
        }
        EXPECT_EQ(c.aaSamples, s->targetAAColorRT != nullptr ? int(s->targetAAColorRT->sampleCount()) : 0);
        if (c.aaSamples != 0)
            EXPECT_EQ("targetAAColorRT", s->targetAAColorRT->label());

        m_Device->BeginFrame();
        EXPECT_EQ(nullptr, s->drawable) << "the drawable waits for the first request";
        if (!c.target)
            EXPECT_EQ(s->drawableProxyRT[0], Metal(s->renderColorBuffer)->texture) << "the engine renders into the proxy";
        if (c.render)
        {
            m_Device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
            m_Device->EnsureRenderEncoder();
            // Checks both directions in one line: with a target the drawable must still be null,
            // and without one the open pass must already have acquired it.
            EXPECT_EQ(c.target, s->drawable == nullptr) << "a target holds the rendering until the present's copy";
        }
        // Reset after the clear's own encoder was opened, so that the count below holds only what
        // the present and the frame's end create.
        MTLStandInResetCounters();
        m_Device->PresentFrame();
        m_Device->EndFrame();
        MTLStandInWaitForIdleGPU();
        // A copy can be made by a render pass or by a blit. The two selectors are added up, so the
        // check does not depend on which one is used.
        const int copies = MTLStandInSelectorCount("renderCommandEncoderWithDescriptor:")
            + MTLStandInSelectorCount("copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:");
        EXPECT_EQ(c.copied ? 1 : 0, copies) << "the copy into the drawable";
        EXPECT_EQ(c.presented ? 1 : 0, s->layer->hostPresentedCount());
        EXPECT_EQ(0, s->layer->hostDrawablesInFlight()) << "the frame's end lets its drawable go";
        // The end of the frame also forgets the drawable's texture; the next frame's start puts
        // the first proxy back here.
        EXPECT_EQ(nullptr, s->systemColorRB);
        // Asserted and not just expected, because the next check indexes s_Captured[0].
        ASSERT_EQ(c.presented ? 1u : 0u, s_Captured.size());
        if (c.presented)
            EXPECT_TRUE(AllPixels(s_Captured[0], { 0, 255, 0, 255 }));
        // Holds for the row that renders nothing as well: the delegate hears of the frame even
        // when no drawable is presented.
        EXPECT_EQ(1, m_Delegate->resolved) << "onFrameResolved once a present";
        Stop();
    }
}

TEST_F(MetalSurfaceTests, TheFirstRequestForTheRenderColourTextureAcquiresTheDrawableOnce)
{
    Start();
    main()->recreateSurface(Params({}));
    TrelmDisplaySurfaceMTL* s = surface();
    m_Device->BeginFrame();
    RenderSurfaceMetal* render = Metal(s->renderColorBuffer);
    // A non-null displaySurface is the mark of a colour surface that still waits for the drawable
    // of that record.
    EXPECT_EQ(s, render->displaySurface);
    MTLTexture* drawable = TrelmMetalCurrentDrawableTexture(s);
    ASSERT_NE(nullptr, drawable);
    EXPECT_EQ(drawable, render->texture) << "the waiting surface is served";
    EXPECT_EQ(nullptr, render->displaySurface) << "and its mark cleared";
    // The record's own colour texture changes from the proxy to the drawable in the same step, so
    // record and engine surface agree.
    EXPECT_EQ(drawable, s->systemColorRB);
    EXPECT_EQ(drawable, TrelmMetalCurrentDrawableTexture(s));
    EXPECT_EQ(1, s->layer->hostDrawablesInFlight()) << "acquired once a frame";
    // Opening a pass is another use of the colour texture. It must find the drawable already there
    // and not take a second one from the layer.
    m_Device->EnsureRenderEncoder();
    EXPECT_EQ(1, s->layer->hostDrawablesInFlight());
    m_Device->PresentFrame();
    m_Device->EndFrame();
    MTLStandInWaitForIdleGPU();
    EXPECT_EQ(1, s->layer->hostPresentedCount());
    EXPECT_EQ(nullptr, TrelmMetalCurrentDrawableTexture(nullptr));
}

TEST_F(MetalSurfaceTests, DisplaysEndedInsideOnFrameResolvedStillPresentTheirFrame)
{
    Start();
    main()->recreateSurface(Params({}));
    // Taken before the frame, because surface() goes through the display manager that the delegate
    // destroys during the present.
    CAMetalLayer* layer = surface()->layer;
    m_Delegate->endDisplays = true;
    Frame(true);
    EXPECT_EQ(1, m_Delegate->resolved);
    EXPECT_EQ(1, layer->hostPresentedCount()) << "the ended main display presented the frame it rendered";
}

TEST_F(MetalSurfaceTests, TheProxyInUseIsAlwaysTheFirst)
{
    Start();
    main()->recreateSurface(Params({}));
    TrelmDisplaySurfaceMTL* s = surface();
    EXPECT_EQ(-1, s->proxyState[0]);
    EXPECT_EQ(0, s->proxyInFlight);
    // Frames 0 and 2 render and present, frames 1 and 3 do neither, so the proxy index is checked
    // after both kinds of frame.
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame(frame % 2 == 0);
        // An extra frame, opened only to look at the state right after the start; it renders
        // nothing and so presents nothing.
        m_Device->BeginFrame();
        EXPECT_EQ(0, s->proxyFrameIndex);
        EXPECT_EQ(s->drawableProxyRT[0], s->systemColorRB);
        EXPECT_EQ(s->drawableProxyRT[0], Metal(s->systemColorBuffer)->texture);
        m_Device->PresentFrame();
        m_Device->EndFrame();
    }
    // All three proxies exist at the drawable's size, although only the first is put to use.
    for (MTLTexture* proxy : s->drawableProxyRT)
    {
        ASSERT_NE(nullptr, proxy);
        EXPECT_EQ(kSystemW, proxy->width());
        EXPECT_EQ(kSystemH, proxy->height());
        EXPECT_EQ(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget, proxy->usage());
    }
}

// The layer's format: extended range only where wide colour is asked and the display is a
// wide-colour one (the device reports wide colour and the screen shows P3); 8 bits otherwise.
// The surface parameters ask for wide colour exactly on such a display.
TEST_F(MetalSurfaceTests, PixelFormatsAreExtendedRangeOnlyOnAWideColourDisplay)
{
    Start();
    struct Case { long gamut; bool capsWide; int wideColor, srgb; MTLPixelFormat format; };
    // Only the two rows with gamut 1, a wide-capable device and wide colour asked expect an
    // extended-range format. Each of the other rows lacks at least one of the three.
    const Case cases[] = {
        { 0, true, 0, 0, MTLPixelFormatBGRA8Unorm }, { 0, true, 0, 1, MTLPixelFormatBGRA8Unorm_sRGB },
        { 0, true, 1, 0, MTLPixelFormatBGRA8Unorm }, { 0, true, 1, 1, MTLPixelFormatBGRA8Unorm_sRGB },
        { 1, true, 0, 0, MTLPixelFormatBGRA8Unorm }, { 1, true, 0, 1, MTLPixelFormatBGRA8Unorm_sRGB },
        { 1, true, 1, 0, MTLPixelFormatBGR10_XR }, { 1, true, 1, 1, MTLPixelFormatBGR10_XR_sRGB },
        { 1, false, 1, 0, MTLPixelFormatBGRA8Unorm }, { 1, false, 1, 1, MTLPixelFormatBGRA8Unorm_sRGB },
    };
    const bool capsWide = GetGraphicsCaps().metal.hasWideColor;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gamut " << c.gamut << ", device wide " << c.capsWide << ", asked " << c.wideColor << ", sRGB " << c.srgb);
        UIScreen::mainScreen()->hostSetDisplayGamut(c.gamut);
        GetGraphicsCaps().metal.hasWideColor = c.capsWide;
        // Depends on the display alone and not on the row's request: the row { 1, true, 0, 0 }
        // expects 1 here, yet its surface is made with 0 and stays at 8 bits.
        EXPECT_EQ(c.gamut == 1 && c.capsWide ? 1 : 0, TrelmCurrentSurfaceParams(-1, -1).wideColor);
        SurfaceRequest request;
        request.wideColor = c.wideColor;
        request.srgb = c.srgb;
        main()->recreateSurface(Params(request));
        Frame(false); // outside a frame the next recreation remakes the system surface
        // Layer, record and proxy must agree, since the proxy takes the drawable's place in the
        // engine's surfaces until the drawable arrives.
        EXPECT_EQ(c.format, surface()->layer->pixelFormat());
        EXPECT_EQ(uint32_t(c.format), surface()->colorFormat);
        EXPECT_EQ(c.format, surface()->drawableProxyRT[0]->pixelFormat());
    }
    // The gamut belongs to the screen, which Stop does not reset, so the case puts it back itself.
    UIScreen::mainScreen()->hostSetDisplayGamut(0);
    GetGraphicsCaps().metal.hasWideColor = capsWide;
}

TEST_F(MetalSurfaceTests, DepthIsMemorylessAndMultisampledAsAskedWithTheSampleFallback)
{
    MTLStandInProfile profile;
    profile.sampleCounts = { 1, 2, 4 }; // a device rejecting 8 samples
    Start(profile);
    SurfaceRequest request;
    request.msaa = 8;
    request.memorylessDepth = 1;
    main()->recreateSurface(Params(request));
    TrelmDisplaySurfaceMTL* s = surface();
    ASSERT_NE(nullptr, s->depthRB);
    // One combined depth and stencil texture fills both fields.
    EXPECT_EQ(s->depthRB, s->stencilRB);
    EXPECT_EQ(MTLPixelFormatDepth32Float_Stencil8, s->depthRB->pixelFormat());
    EXPECT_EQ(MTLStorageModeMemoryless, s->depthRB->storageMode());
    EXPECT_EQ(MTLTextureType2DMultisample, s->depthRB->textureType());
    EXPECT_EQ(4u, s->depthRB->sampleCount()) << "8 rejected: 4";
    // Colour has to fall back together with depth, because Metal requires the attachments of a
    // pass to have the same sample count.
    EXPECT_EQ(4u, s->targetAAColorRT->sampleCount());
    RenderSurfaceMetal* depth = Metal(s->renderDepthBuffer);
    EXPECT_EQ(s->depthRB, depth->texture);
    EXPECT_EQ(s->stencilRB, depth->stencilTexture);
    // The engine's flag follows the device capability: where that is missing the expected value is
    // 0, even though the texture itself was asked to be memoryless.
    EXPECT_EQ(GetGraphicsCaps().hasMemorylessSurfaces ? kSurfaceMemoryless : 0u, depth->flags & kSurfaceMemoryless);
    EXPECT_EQ(4, depth->samples);

    // The other settings stay as they were, 8 samples and memoryless depth included, so only this
    // switch can account for the missing texture.
    request.disableDepthAndStencil = 1;
    main()->recreateSurface(Params(request));
    EXPECT_EQ(nullptr, s->depthRB);
    EXPECT_NE(0u, s->renderDepthBuffer->flags & kSurfaceNoNativeStorage) << "no depth: a surface without storage";
}

// A requested rendering size used to drop the display's memoryless depth and framebuffer-only
// settings at its recreation.
TEST_F(MetalSurfaceTests, AResolutionRequestKeepsMemorylessDepthAndFramebufferOnly)
{
    Start();
    SurfaceRequest request;
    request.memorylessDepth = 1;
    request.framebufferOnly = 1;
    main()->recreateSurface(Params(request));
    // Half the system size in each direction. The frame that follows gives the request the chance
    // to take effect before the record is read.
    main()->requestRenderingResolution(CGSize{8, 4});
    Frame(true);
    TrelmDisplaySurfaceMTL* s = surface();
    EXPECT_EQ(8u, s->targetW);
    EXPECT_EQ(4u, s->targetH);
    EXPECT_EQ(1, s->memorylessDepth);
    ASSERT_NE(nullptr, s->depthRB);
    EXPECT_EQ(MTLStorageModeMemoryless, s->depthRB->storageMode());
    // Depth follows the rendering size, 8 wide, and not the 16 of the drawable.
    EXPECT_EQ(8u, s->depthRB->width());
    EXPECT_EQ(1, s->framebufferOnly);
    // Checked on the record and on the layer, because a setting kept only in the record would
    // change nothing about the drawables.
    EXPECT_TRUE(s->layer->framebufferOnly());
}

TEST_F(MetalSurfaceTests, AnotherTargetSizeRendersIntoItsOwnTexture)
{
    Start();
    SurfaceRequest request;
    // 8 x 4 differs from the system's 16 x 8, which alone is enough to need a target; with one
    // sample there is no multisampled texture beside it.
    request.renderW = 8;
    request.renderH = 4;
    main()->recreateSurface(Params(request));
    TrelmDisplaySurfaceMTL* s = surface();
    ASSERT_NE(nullptr, s->targetColorRT);
    EXPECT_EQ(8u, s->targetColorRT->width());
    EXPECT_EQ("targetColorRT", s->targetColorRT->label());
    EXPECT_EQ(nullptr, s->targetAAColorRT);
    EXPECT_EQ(s->targetColorRT, Metal(s->renderColorBuffer)->texture);
    EXPECT_EQ(nullptr, Metal(s->renderColorBuffer)->displaySurface) << "the target waits for no drawable";
    // Rendering and system surfaces part ways here: the engine draws into the target, while the
    // system surface is the one that waits for the drawable.
    EXPECT_EQ(s, Metal(s->systemColorBuffer)->displaySurface);
    EXPECT_EQ(int32_t(kSystemW), s->systemColorBuffer->width);

    // The present stretches the 8 x 4 target (left half blue, right half green) over the 16 x 8
    // drawable, sampling linearly: only the two columns at the seam mix.
    std::vector<unsigned char> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            texels.insert(texels.end(), { x < 4 ? uint8_t(255) : uint8_t(0), x < 4 ? uint8_t(0) : uint8_t(255), 0, 255 }); // BGRA
    m_Device->BeginFrame();
    // Writes the texels directly in place of rendering, so the linear stretch is the only thing
    // that can alter them. The last argument is the length of a row, 8 texels of 4 bytes.
    s->targetColorRT->replaceRegion(MTLRegionMake2D(0, 0, 8, 4), 0, texels.data(), 8 * 4);
    EXPECT_EQ(nullptr, s->drawable) << "the target holds the frame until the present";
    m_Device->PresentFrame();
    m_Device->EndFrame();
    MTLStandInWaitForIdleGPU();
    ASSERT_EQ(1u, s_Captured.size());
    const CapturedFrame& frame = s_Captured[0];
    ASSERT_EQ(int(kSystemW), frame.width);
    ASSERT_EQ(int(kSystemH), frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const unsigned char* pixel = &frame.rgba[size_t(y * frame.width + x) * 4];
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Drawable column x samples the target at (x + 0.5) / 2 - 0.5. Column 7 gives 3.25,
            // three quarters blue and one quarter green, and column 8 gives 3.75, the reverse.
            // Column 6 gives 2.75, between two blue texels, so it stays pure.
            if (x == 7 || x == 8)
            {
                EXPECT_GT(pixel[1], 0);
                EXPECT_GT(pixel[2], 0);
                // The two weights add up to one, so green and blue add up to 255; the tolerance of
                // 1 allows for rounding each channel.
                EXPECT_NEAR(255, pixel[1] + pixel[2], 1) << "a blend of the two";
            }
            else
            {
                EXPECT_EQ(x < 8 ? 0 : 255, pixel[1]);
                EXPECT_EQ(x < 8 ? 255 : 0, pixel[2]);
            }
        }
}

TEST_F(MetalSurfaceTests, ACoreVideoCacheGivesTheTargetTextureOverItsPixelBuffer)
{
    Start();
    SurfaceRequest request;
    request.useCVTextureCache = 1;
    main()->recreateSurface(Params(request));
    TrelmDisplaySurfaceMTL* s = surface();
    ASSERT_NE(nullptr, s->cvTextureCache);
    ASSERT_NE(nullptr, s->cvPixelBuffer);
    ASSERT_NE(nullptr, s->cvTextureCacheTexture);
    // The target is not a texture of its own but the one inside the cache's texture object, so
    // what is rendered lands in the pixel buffer's memory.
    EXPECT_EQ(CVMetalTextureGetTexture(static_cast<CVMetalTexture*>(s->cvTextureCacheTexture)), s->targetColorRT);
    EXPECT_EQ("targetColorRT", s->targetColorRT->label());
    EXPECT_EQ(kSystemW, s->targetColorRT->width()) << "the cache alone asks for a target at the system size";

    // The frame lands in the pixel buffer, then in the drawable.
    Frame(true, ColorRGBAf(0, 1, 0, 1));
    // The first pixel is stored as blue, green, red, alpha, so a green clear shows as 0 and then
    // 255.
    const uint8_t* bytes = static_cast<CVPixelBuffer*>(s->cvPixelBuffer)->baseAddress();
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(255, bytes[1]);
    ASSERT_EQ(1u, s_Captured.size());
    EXPECT_TRUE(AllPixels(s_Captured[0], { 0, 255, 0, 255 }));

    // Turning the cache off must release the whole group on the same record: cache, pixel buffer
    // and the target that came from them.
    request.useCVTextureCache = 0;
    main()->recreateSurface(Params(request));
    EXPECT_EQ(nullptr, s->cvTextureCache);
    EXPECT_EQ(nullptr, s->cvPixelBuffer);
    EXPECT_EQ(nullptr, s->targetColorRT) << "the system size needs no target without the cache";
}

TEST_F(MetalSurfaceTests, ADrawableTheLayerCannotGiveLeavesTheRequestUnansweredAndPresentsNothing)
{
    Start();
    main()->recreateSurface(Params({}));
    TrelmDisplaySurfaceMTL* s = surface();
    // With no wait, a layer that has run out answers at once instead of holding up the test.
    s->layer->hostSetDrawableWait(0);
    // Takes as many drawables as the layer owns, so the frame's own request finds none left.
    for (int i = 0; i < CAMetalLayer::kDrawableCount; ++i)
        m_Held.push_back(s->layer->nextDrawable());
    m_Device->BeginFrame();
    EXPECT_EQ(nullptr, TrelmMetalCurrentDrawableTexture(s));
    EXPECT_EQ(s, Metal(s->renderColorBuffer)->displaySurface) << "still waiting";
    // Rendering goes on without a drawable; the frame must get through its present and end without
    // one to show.
    m_Device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    m_Device->EnsureRenderEncoder();
    m_Device->PresentFrame();
    m_Device->EndFrame();
    MTLStandInWaitForIdleGPU();
    EXPECT_EQ(0, s->layer->hostPresentedCount());
    EXPECT_TRUE(s_Captured.empty());
}

TEST_F(MetalSurfaceTests, ASecondDisplayPresentsThroughItsOwnCommandBufferAtFrameEnd)
{
    Start();
    main()->recreateSurface(Params({}));
    // 4 x 4 points at scale 1, so the resolution in pixels is 4 as well.
    UIScreen* screen = UIScreen::hostConnectScreen(4, 4, 1);
    int32_t w = 0, h = 0;
    TrelmGetDisplaySystemResolution(screen, &w, &h);
    EXPECT_EQ(4, w);
    DisplayConnection* external = DisplayManager::Instance()->display(screen);
    ASSERT_NE(nullptr, external);
    TrelmDisplaySurfaceMTL* other = external->surfaceMTL();
    ASSERT_NE(nullptr, other->layer);
    EXPECT_NE(surface()->commandQueue, other->commandQueue);

    m_Device->BeginFrame();
    // The request alone is enough to get a present on this display; nothing is drawn into the
    // texture.
    ASSERT_NE(nullptr, TrelmMetalCurrentDrawableTexture(other));
    m_Device->PresentFrame();
    EXPECT_EQ(nullptr, other->presentCB) << "committed and dropped at the frame's end";
    m_Device->EndFrame();
    MTLStandInWaitForIdleGPU();
    EXPECT_EQ(1, other->layer->hostPresentedCount());
    // The main layer's drawable was never asked for, so the two displays must keep separate
    // counts.
    EXPECT_EQ(0, surface()->layer->hostPresentedCount()) << "the main display rendered nothing";
    UIScreen::hostDisconnectScreen(screen);
}

TEST_F(MetalSurfaceTests, TheMainPresentWaitsOneTargetFrameAndFallsBackWithoutTheSelector)
{
    struct Case { bool afterMinimumDuration; int targetFrameRate; const char* line; };
    // The duration is one target frame: 1 / 30 = 0.0333333 and 1 / 60 = 0.0166667. The third row
    // has the same rate as the second but a command buffer without the timed selector, so the
    // plain present is expected.
    const Case cases[] = {
        { true, -1, "presentDrawable:afterMinimumDuration: <object> 0.0333333" }, // no target: 30
        { true, 60, "presentDrawable:afterMinimumDuration: <object> 0.0166667" },
        { false, 60, "presentDrawable: <object>" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        MTLStandInProfile profile;
        profile.presentDrawableAfterMinimumDuration = c.afterMinimumDuration;
        Start(profile);
        SetTargetFrameRate(c.targetFrameRate);
        main()->recreateSurface(Params({}));
        // The completion handler writes into this through a reference on the GPU side, so it has
        // to outlive the wait below and must not be read before it.
        std::vector<std::string> trace;
        m_Device->BeginFrame();
        m_Device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        m_Device->EnsureRenderEncoder();
        // Passing false returns the current command buffer without making one, so a pass must
        // already be open. The handler goes on before the present, because Metal takes no
        // completion handlers once a buffer is committed.
        m_Device->GetCommandBuffer(false)->addCompletedHandler([&trace](MTLCommandBuffer* done) { trace = done->standInTrace(); });
        m_Device->PresentFrame();
        m_Device->EndFrame();
        MTLStandInWaitForIdleGPU();
        EXPECT_EQ(1, std::count(trace.begin(), trace.end(), std::string(c.line)));
        EXPECT_EQ(1, surface()->layer->hostPresentedCount());
        // The target frame rate is global and Stop leaves it alone, so each row puts it back to
        // none.
        SetTargetFrameRate(-1);
        Stop();
    }
}

TEST_F(MetalSurfaceTests, HeapDescriptorsGainTheirSettersOnlyWhereTheSystemLacksThem)
{
    MTLStandInProfile profile;
    profile.heapDescriptorStorageModeAndSize = false;
    Start(profile);
    // The device's creation asked for the compatibility setters already.
    EXPECT_TRUE(MTLStandInHeapDescriptorCompatAdded());
    // Clears what the device's creation left behind, so the next check can only be met by the
    // direct call.
    MTLStandInResetHeapDescriptorCompat();
    TrelmMetalHeapDescriptorAddCompat();
    EXPECT_TRUE(MTLStandInHeapDescriptorCompatAdded());
    Stop();
    Start();
    TrelmMetalHeapDescriptorAddCompat();
    // Stop cleared the flag and this Start made a new device, so the check covers that creation as
    // well as the direct call.
    EXPECT_FALSE(MTLStandInHeapDescriptorCompatAdded()) << "a system with the properties is left alone";
}

namespace
{
    std::string BesideThisProgram(const char* name)
    {
        char path[4096];
        // readlink writes no terminating zero, so the string is built from the returned length. On
        // failure that is -1 and the path is left empty.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        std::string program(path, length > 0 ? size_t(length) : 0);
        // Keeps everything up to and including the last slash, so "/a/b/tests" gives "/a/b/" plus
        // the name. With no slash, rfind returns npos, npos + 1 wraps to 0, and the bare name is
        // returned.
        return program.substr(0, program.rfind('/') + 1) + name;
    }

    // What the test plug-in read through each table (MetalPluginTestLibrary.cpp).
    struct PluginReading
    {
        // The plug-in fills this structure through a plain pointer, so the order and types of the
        // fields have to match its own declaration.
        void* device;
        void* commandBuffer;
        void* colorTexture;
        void* depthResolve;
        void* stencil;
    };
}

TEST_F(MetalSurfaceTests, APluginReadsTheMetalObjectsThroughBothTables)
{
    // Runs before the interfaces are registered and is paired with RunCleanups at the end of the
    // case.
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    Start();
    main()->recreateSurface(Params({}));
    RegisterMetalPluginInterfaces();
    void* plugin = AddNativePlugin(BesideThisProgram("libMetalPluginTestLibrary.so").c_str());
    ASSERT_NE(nullptr, plugin);
    // The cast is unchecked, so the signature has to match the function exported by the library. A
    // result of 1 means that the chosen table was found.
    auto read = reinterpret_cast<int (*)(int, void*, void*, PluginReading*)>(FindPluginSymbol(plugin, "TrelmTestMetalPluginRead"));
    ASSERT_NE(nullptr, read);

    TrelmDisplaySurfaceMTL* s = surface();
    // Each table gets a frame of its own, so each read starts with no command buffer and no
    // drawable and has to bring both about itself.
    for (int table = 0; table < 2; ++table)
    {
        SCOPED_TRACE(table);
        m_Device->BeginFrame();
        // Shows that beginning a frame makes no command buffer, so the one found after the read
        // was made for the plug-in.
        ASSERT_EQ(nullptr, m_Device->GetCommandBuffer(false));
        PluginReading reading = {};
        {
            // Objects autoreleased during the read are let go at the end of this block, before the
            // frame is presented.
            NSAutoreleasePoolScope pool;
            ASSERT_EQ(1, read(table, s->renderColorBuffer, s->renderDepthBuffer, &reading)) << "the table is registered";
            EXPECT_EQ(GetMetalGlobals().device.get(), reading.device);
            EXPECT_NE(nullptr, reading.commandBuffer) << "made when none";
            EXPECT_EQ(m_Device->GetCommandBuffer(false), reading.commandBuffer);
            ASSERT_NE(nullptr, s->drawable) << "the render buffer's texture acquired the drawable";
            EXPECT_EQ(s->drawable->texture(), reading.colorTexture);
            EXPECT_EQ(nullptr, reading.depthResolve) << "a depth buffer has no resolve for plug-ins";
            EXPECT_EQ(s->stencilRB, reading.stencil);
        }
        m_Device->PresentFrame();
        m_Device->EndFrame();
        MTLStandInWaitForIdleGPU();
    }
    RemoveNativePlugin(plugin);
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
}

namespace
{
    // The selection in a process of its own (it runs once a process): exit bits 1 Metal chosen,
    // 2 a device stored, 4 the framework's bundle stored.
    [[noreturn]] void SelectWithMetalRequested(bool requested)
    {
        EAGLContext::hostUseSurfacelessDisplay(true);
        // Comes before selectRenderingAPI, which reads the request when it makes its choice.
        TrelmRequestMetalRenderer(requested);
        TrelmAppController* controller = (new TrelmAppController())->init();
        controller->selectRenderingAPI();
        // The three bits are separate, so a wrong exit code shows which part failed: 3 would mean
        // Metal and its device without the bundle.
        std::exit((TrelmSelectedRenderingAPI() == GfxRenderingAPI::kMetal ? 1 : 0) + (TrelmGetMetalDevice() != nullptr ? 2 : 0)
            + (TrelmGetMetalBundle() == MTLFrameworkBundle::metalBundle() ? 4 : 0));
    }
}

// Without the host's request the stand-in's framework is not there, as on a device without
// Metal, and OpenGL ES is chosen.
TEST(MetalSelectionTests, MetalIsChosenOnlyWhenTheHostAsksForIt)
{
    // A forked child would lack the threads earlier tests started (the stand-in's GPU thread).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 7 is 1 + 2 + 4, with all three conditions met; 0 in the next line means that none of them
    // is.
    EXPECT_EXIT(SelectWithMetalRequested(true), ::testing::ExitedWithCode(7), "");
    EXPECT_EXIT(SelectWithMetalRequested(false), ::testing::ExitedWithCode(0), "");
}
