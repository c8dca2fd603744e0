/*
 * Runs the display manager headless against a real OpenGL ES context: the fixture builds a main
 * screen, context, device and manager, and the tests rebuild surfaces, draw, present and compare
 * the results. What was drawn is judged from the captured PNG or from a read-back, and the surface
 * record's object names show what was rebuilt, reused or deleted. Main context, device, platform
 * hooks, extension flags and display list are process-wide, so Start must be undone by TearDown
 * before the next Start. Tests that start once per table row call TearDown themselves. Work on a
 * display's framebuffers runs inside an EAGLContextSetCurrentAutoRestore scope, which puts the
 * caller's context back when it ends.
 */
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/DisplayTestSupport.h"
#include "Classes/Trelm/EarlyFramesGLES.h"
#include "Classes/Trelm/GlesHelper.h"
#include "Classes/TrelmView.h"
#include "Platform/CoreVideo/CVOpenGLESTextureCache.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLEarlyContext.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Classes/DisplayList.h"
#include "Classes/iPhoneGLES.h"
#include "PlatformDependent/iPhonePlayer/HostDisplays.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GLExtensions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/Math/Color.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Utilities/Argv.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    struct DecodedPNG
    {
        int width = 0;
        int height = 0;
        // Tightly packed, four bytes a pixel from the first row on: pixel i starts at byte i * 4,
        // and a 750 x 1334 frame takes 4,002,000 bytes.
        std::vector<unsigned char> rgba;
    };

    // Uses libpng's simplified reader in its two steps: the header gives the size, then the pixels
    // are converted into the buffer. False for a file that is missing or cannot be decoded; if
    // only the second step fails, out already has its size, so callers go by the result alone.
    bool ReadPNG(const std::string& path, DecodedPNG& out)
    {
        png_image image = {};
        // libpng refuses an image structure whose version is not filled in.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return false;
        // Set before PNG_IMAGE_SIZE, which works out the bytes per pixel from the format; it also
        // makes the second step convert whatever the file stores to 8-bit RGBA.
        image.format = PNG_FORMAT_RGBA;
        out.width = int(image.width);
        out.height = int(image.height);
        out.rgba.resize(PNG_IMAGE_SIZE(image));
        // No background colour is needed because the alpha channel is kept, and a row stride of 0
        // means rows without padding.
        const bool read = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
        png_image_free(&image);
        return read;
    }

    // Counts of the faked ES 2 extension calls.
    int s_FakeStorageCalls = 0;
    int s_FakeResolveCalls = 0;
    // At namespace scope because the renderingAPI hook in Start captures nothing and has to find
    // the value of the current Start somewhere.
    GfxRenderingAPI s_PlatformAPI = GfxRenderingAPI::kNone;

    // Drops the sample count and makes ordinary storage of the asked size, so the multisample path
    // runs without the extension and the size can be queried from the renderbuffer afterwards.
    void FakeRenderbufferStorageMultisample(uint32_t target, int32_t, uint32_t format, int32_t width, int32_t height)
    {
        ++s_FakeStorageCalls;
        glRenderbufferStorage(target, format, width, height);
    }

    // Copies nothing, so a test going through it can check that a resolve was asked for but not
    // what reaches the screen.
    void FakeResolveMultisampleFramebuffer()
    {
        ++s_FakeResolveCalls;
    }

    // The main screen 375 x 667 at 2 with its window and rendering view, a main context of the
    // given API, an OpenGL ES device and the display manager over them.
    class DisplayFixture : public ::testing::Test
    {
    protected:
        // No renderer: the one of the context's API; platformAPI: what the platform says it chose.
        void Start(EAGLRenderingAPI api, std::optional<GfxDeviceRenderer> renderer = {}, GfxRenderingAPI platformAPI = GfxRenderingAPI::kNone)
        {
            // The size is in points; at scale 2 it gives the 750 x 1334 pixels the tests expect as
            // the system size.
            UIScreen::hostSetMainScreen(375, 667, 2);
            m_Context = EAGLContext::initWithAPI(api);
            // ASSERT macros return from the function they stand in, without a value, which is why
            // Start returns void.
            ASSERT_NE(nullptr, m_Context);
            IPhoneSetMainContextForTesting(m_Context);
            // GL calls act on the thread's current context, so it is set before the device is
            // made; the hooks below answer from the same current context.
            EAGLContext::setCurrentContext(m_Context);
            s_PlatformAPI = platformAPI;
            GfxDevicePlatformHooks calls;
            calls.renderingAPI = [] { return s_PlatformAPI; };
            calls.currentContext = [] { return static_cast<void*>(EAGLContext::currentContext()); };
            calls.glProcAddress = &EAGLContext::getProcAddress;
            SetGfxDevicePlatformHooks(calls);
            const bool es3 = api == kEAGLRenderingAPIOpenGLES3;
            // Without an explicit renderer an ES 3 context gets kOpenGLES3x and an ES 2 context
            // kOpenGLES20.
            ASSERT_NE(nullptr, InitializeGfxDeviceForRenderer(renderer.value_or(es3 ? GfxDeviceRenderer::kOpenGLES3x : GfxDeviceRenderer::kOpenGLES20)));
            // Fixed flags keep the tests independent of what the driver lists. The first stands
            // for framebuffer discard and the second for multisampling; a test that needs another
            // set calls this again after Start.
            SetGlesExtensionsForTesting(true, true, true, {});

            MakeTestMainDisplay(es3 ? GfxRenderingAPI::kOpenGLES3 : GfxRenderingAPI::kOpenGLES2, CGRectMake(0, 0, 375, 667), m_Window, m_View);
            DisplayManager::Instance()->updateDisplayListCacheInTrelm();

            // mkdtemp writes the unique name over the X characters, so this must be a writable
            // array and not a pointer to a literal. A folder of its own for each Start keeps the
            // captures of different runs apart.
            char folder[] = "/tmp/trelm-capture-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(folder));
            m_Capture = folder;
            EAGLContext::hostSetCaptureFolder(m_Capture);
        }

        // Tests that loop over rows call this at the end of each row and gtest calls it once more
        // after the body, so every step has to tolerate having been done already: the pointers are
        // cleared on release, and remove_all accepts a folder that is gone.
        void TearDown() override
        {
            // Capturing stops before the folder is removed, so no later present writes into a
            // folder that no longer exists.
            EAGLContext::hostSetCaptureFolder("");
            if (!m_Capture.empty())
                std::filesystem::remove_all(m_Capture);
            TrelmReleaseDisplayRenderBuffers(); // as the player's clean-up does, before the device goes
            DisplayManager::DestroyInstance();
            // The engine's list is process-wide and its entries carry screen handles; without the
            // reset the next Start would begin with entries of this one.
            TrelmResetDisplayList();
            NSReleaseAndClear(m_View);
            NSReleaseAndClear(m_Window);
            DestroyGfxDevice();
            // The hooks go only after the device that was created through them.
            SetGfxDevicePlatformHooks(GfxDevicePlatformHooks());
            // Comes before the current context is dropped, since GL objects can be deleted only
            // while a context is current.
            IPhoneReleasePresentBlit();
            IPhoneSetMainContextForTesting(nullptr);
            // The fixture's own reference is given up last, when this thread no longer has the
            // context current.
            EAGLContext::setCurrentContext(nullptr);
            NSReleaseAndClear(m_Context);
        }

        // Looked up on each call instead of being kept, because the row tests destroy the manager
        // and build another between rows.
        DisplayConnection* main() { return DisplayManager::Instance()->mainDisplay(); }
        TrelmDisplaySurfaceGLES* surface() { return main()->surfaceGLES(); }

        // Every parameter not named here stays 0, the texture cache and memoryless depth included.
        // One sample means no multisampling, and a render size of -1 means the system size.
        static RenderingSurfaceParams Params(int msaa, int renderW, int renderH, int disableDepth = 0)
        {
            RenderingSurfaceParams params = {};
            params.msaaSampleCount = msaa;
            params.renderW = renderW;
            params.renderH = renderH;
            params.disableDepthAndStencil = disableDepth;
            return params;
        }

        // Clears what the cameras render into, presents, and reads the captured frame back.
        bool PresentCleared(DecodedPNG& frame)
        {
            // Framebuffer objects belong to a single context even within a share group, so the
            // bind and the clear have to run on the display's own context.
            EAGLContextSetCurrentAutoRestore scope(surface());
            DisplayBindRenderTarget(surface()->renderColorBuffer, surface()->renderDepthBuffer);
            // Alpha is 1 because the pixel check wants 255 there. The other channels fall between
            // two bytes: 63.75, 127.5 and 191.25.
            glClearColor(0.25f, 0.5f, 0.75f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            return Present(frame);
        }

        // Presents the main display and reads the captured frame back.
        bool Present(DecodedPNG& frame)
        {
            // The capture's file name carries the number of the present: after 4 presents the next
            // one writes /frame-000005.png. If the manager presented not at all, or more than
            // once, the count check fails and no file is read.
            const long before = EAGLContext::hostPresentCount();
            DisplayManager::Instance()->present();
            char name[32];
            std::snprintf(name, sizeof(name), "/frame-%06ld.png", before + 1);
            return EAGLContext::hostPresentCount() == before + 1 && ReadPNG(m_Capture + name, frame);
        }

        // Gives one count instead of an assertion per pixel, so a wrong frame of 1,000,500 pixels
        // is one failure. A frame without pixels also counts 0, so the result means something only
        // after Present returned true.
        static int PixelsOtherThanTheClearColour(const DecodedPNG& frame)
        {
            int wrong = 0;
            // Written as i + 3 < size because size() - 3 would wrap round to a huge value for an
            // empty buffer.
            for (size_t i = 0; i + 3 < frame.rgba.size(); i += 4)
            {
                const unsigned char* p = &frame.rgba[i];
                // 0.25, 0.5, 0.75 as 8-bit values (either rounding).
                if (p[0] < 63 || p[0] > 64 || p[1] < 127 || p[1] > 128 || p[2] < 191 || p[2] > 192 || p[3] != 255)
                    ++wrong;
            }
            return wrong;
        }

        EAGLContext* m_Context = nullptr;
        // MakeTestMainDisplay fills in the window and the view; the fixture holds a reference to
        // each and releases them in TearDown after the manager is gone.
        UIWindow* m_Window = nullptr;
        TrelmRenderingView* m_View = nullptr;
        std::string m_Capture;
    };

    using DisplayPresentTests = DisplayFixture;
    using RecreateSurfaceTests = DisplayFixture;
    using EarlyFramesTests = DisplayFixture;
    using DisplayListTests = DisplayFixture;
}

// The headless present of a cleared frame for each kind of surface: the captured image is
// the system size and every pixel the clear colour.
TEST_F(DisplayPresentTests, ClearedFrameReachesTheCaptureForEverySurfaceKind)
{
    struct Row
    {
        const char* name;
        EAGLRenderingAPI api;
        int msaa, renderW, renderH, disableDepth;
        // Which objects the surface must have. The rows show the rule: systemCopy is set whenever
        // drawing goes somewhere other than the system buffers, be it an own target or a
        // multisampled buffer, and resolved only when both are in play, as the samples then go to
        // the target before the copy.
        bool targetFB, msaaFB, systemCopy, resolved, depthRB;
    };
    // 375 x 667 is half the system size in each direction, which is what forces a target of its
    // own; -1 keeps the target at the system size, so no separate framebuffer is expected.
    const Row rows[] = {
        { "target = system", kEAGLRenderingAPIOpenGLES3, 1, -1, -1, 0, false, false, false, false, true },
        { "target 375x667", kEAGLRenderingAPIOpenGLES3, 1, 375, 667, 0, true, false, true, false, true },
        { "ES3, MSAA 4", kEAGLRenderingAPIOpenGLES3, 4, -1, -1, 0, false, true, true, false, true },
        { "ES3, MSAA 4, own target", kEAGLRenderingAPIOpenGLES3, 4, 375, 667, 0, true, true, true, true, true },
        { "depth and stencil off", kEAGLRenderingAPIOpenGLES3, 1, -1, -1, 1, false, false, false, false, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets a new context, device and manager, so no object left by one kind of
        // surface can make the next row pass.
        Start(row.api);
        main()->recreateSurface(Params(row.msaa, row.renderW, row.renderH, row.disableDepth));
        TrelmDisplaySurfaceGLES* s = surface();
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(750u, s->systemW);
        EXPECT_EQ(1334u, s->systemH);
        EXPECT_EQ(row.targetFB, s->targetFB != 0);
        EXPECT_EQ(row.targetFB, s->targetColorRT != 0);
        EXPECT_EQ(row.msaaFB, s->msaaFB != 0);
        EXPECT_EQ(row.systemCopy, s->systemColorBuffer != nullptr);
        EXPECT_EQ(row.resolved, s->resolvedColorBuffer != nullptr);
        EXPECT_EQ(row.depthRB, s->depthRB != 0);
        // The engine is given a depth surface even with depth and stencil off; the flag then says
        // there is no GL storage behind it. Code that tests the pointer alone would take depth as
        // present.
        ASSERT_NE(nullptr, s->renderDepthBuffer);
        EXPECT_EQ(!row.depthRB, (s->renderDepthBuffer->flags & kSurfaceNoNativeStorage) != 0);

        DecodedPNG frame;
        ASSERT_TRUE(PresentCleared(frame));
        // Holds for the 375 x 667 targets as well, since the present enlarges them to the system
        // buffers.
        EXPECT_EQ(750, frame.width);
        EXPECT_EQ(1334, frame.height);
        EXPECT_EQ(0, PixelsOtherThanTheClearColour(frame));
        TearDown();
    }
}

// ES 2 with the multisample extension and its entry points but no discard extension: the
// multisample buffers still get storage (keyed on the multisample flag).
TEST_F(DisplayPresentTests, ES2MultisampleWithoutDiscardMakesStorage)
{
    Start(kEAGLRenderingAPIOpenGLES2);
    GlesExtensionEntryPoints fakes = {};
    fakes.renderbufferStorageMultisampleAPPLE = &FakeRenderbufferStorageMultisample;
    fakes.resolveMultisampleFramebufferAPPLE = &FakeResolveMultisampleFramebuffer;
    // Has to follow Start, which sets flags of its own, and to precede recreateSurface, which
    // chooses the multisample path by them.
    SetGlesExtensionsForTesting(false, true, true, fakes);
    // The counters outlive a test, so they are zeroed right before the calls that are to be
    // counted.
    s_FakeStorageCalls = s_FakeResolveCalls = 0;
    main()->recreateSurface(Params(4, -1, -1));
    TrelmDisplaySurfaceGLES* s = surface();
    ASSERT_NE(0u, s->msaaFB);
    EXPECT_EQ(2, s_FakeStorageCalls); // colour and depth
    EAGLContextSetCurrentAutoRestore scope(s);
    GLint width = 0, height = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, s->msaaColorRB);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(750, width);
    EXPECT_EQ(1334, height);
    main()->present();
    // One present means one resolve. The pixels are not looked at, because the fake resolve leaves
    // them as they were.
    EXPECT_EQ(1, s_FakeResolveCalls);
}

// The copy to the system buffers goes with the device's surfaces: its texture identifier and
// its program do not outlive them (a later device would hand the identifier to another surface).
TEST_F(DisplayPresentTests, ReleasedRenderBuffersTakeThePresentCopyWithThem)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    // A target smaller than the system surface is needed here: at the system size with one sample
    // there is no copy, and so no program or texture identifier to follow.
    main()->recreateSurface(Params(1, 375, 667));
    DecodedPNG frame;
    ASSERT_TRUE(PresentCleared(frame));
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    ASSERT_NE(nullptr, device);
    const uint32_t program = IPhoneGetPresentBlit(*device).GetProgram();
    ASSERT_NE(0u, program);

    TrelmReleaseDisplayRenderBuffers();
    // Relies on identifiers being handed out upwards from 1. If the new one is 6, then 1 to 5 were
    // given out before it, and none of them may still lead to a texture.
    const uint32_t next = device->AllocateDeviceTextureID();
    for (uint32_t id = 1; id < next; ++id)
        EXPECT_EQ(nullptr, device->GetTextureIdMap().GetResource(id)) << "identifier " << id;
    // The surface record itself survives the release of its buffers, and its context is the one
    // asked whether the program still exists.
    EAGLContextSetCurrentAutoRestore scope(surface());
    EXPECT_EQ(GLboolean(GL_FALSE), glIsProgram(program));
}

// A present can come while the caller works on another context. It has to switch to the display's
// context for its own binds and then hand back both the caller's context and the renderbuffer
// bound there.
TEST_F(DisplayPresentTests, PresentLeavesTheCurrentContextAndBindings)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    // Multisampling together with an own target takes the longest way through the present, with
    // resolve, copy and present, and so touches the most bindings.
    main()->recreateSurface(Params(4, 375, 667));
    EAGLContext* other = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(nullptr, other);
    {
        EAGLContextSetCurrentAutoRestore scope(other);
        GLuint renderbuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        DisplayManager::Instance()->present();
        EXPECT_EQ(other, EAGLContext::currentContext());
        GLint bound = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        EXPECT_EQ(GLint(renderbuffer), bound);
        // Deleted inside the scope, because the name belongs to this other context and would mean
        // a different object, or none, once the previous context is back.
        glDeleteRenderbuffers(1, &renderbuffer);
    }
    other->release();
}

// Multisampled storage made ahead on another context of the share group is what the next
// surface of its size, count and formats attaches, and the frame is the same; storage that does
// not fit is deleted, and single-sampled surfaces make none ahead.
TEST_F(RecreateSurfaceTests, StorageMadeAheadIsAttachedWhenItFits)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    // The same share group is what makes this work: renderbuffers are shared objects, so a name
    // made on this context can be attached on the display's context.
    EAGLContext* other = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3, m_Context->sharegroup());
    ASSERT_NE(nullptr, other);
    // ahead is what the storage is made for and made is what the surface is then built with; color
    // and depth say whether the surface must take over that buffer.
    struct Row { const char* what; RenderingSurfaceParams ahead, made; bool color, depth; };
    // One pixel of difference, 376 against 375, is enough to refuse the storage. The last row
    // shows that the two buffers are judged separately: the colour buffer is taken while the
    // missing depth buffer is made new.
    const Row rows[] = {
        { "fits", Params(2, -1, -1), Params(2, -1, -1), true, true },
        { "another count", Params(2, -1, -1), Params(4, -1, -1), false, false },
        { "another size", Params(4, 375, 667), Params(4, 376, 667), false, false },
        { "no depth ahead", Params(2, 375, 667, 1), Params(2, 375, 667), true, false },
    };
    for (const Row& row : rows)
    {
        GlesStorageAhead ahead = {};
        {
            // The scope ends before recreateSurface, so the surface is built without this context
            // current, as it would be when another thread made the storage.
            EAGLContextSetCurrentAutoRestore scope(other);
            ahead = main()->makeSurfaceStorageAhead(row.ahead);
        }
        ASSERT_NE(0u, ahead.colorRB) << row.what;
        EXPECT_EQ(row.ahead.disableDepthAndStencil == 0, ahead.depthRB != 0) << row.what;
        main()->recreateSurface(row.made);
        EXPECT_EQ(row.color, surface()->msaaColorRB == ahead.colorRB) << row.what;
        // The test against 0 keeps a surface without depth from counting as having taken a depth
        // buffer that was never made.
        EXPECT_EQ(row.depth, ahead.depthRB != 0 && surface()->depthRB == ahead.depthRB) << row.what;
        EAGLContextSetCurrentAutoRestore scope(surface());
        if (!row.color)
            EXPECT_FALSE(glIsRenderbuffer(ahead.colorRB)) << row.what << ": left behind";
        if (!row.depth && ahead.depthRB != 0)
            EXPECT_FALSE(glIsRenderbuffer(ahead.depthRB)) << row.what << ": left behind";
        DecodedPNG frame;
        ASSERT_TRUE(PresentCleared(frame)) << row.what;
        EXPECT_EQ(0, PixelsOtherThanTheClearColour(frame)) << row.what;
    }
    EXPECT_EQ(0u, main()->makeSurfaceStorageAhead(Params(1, -1, -1)).colorRB);
    other->release();
}

// Goes through three rebuilds in a row: the first makes everything, the same parameters again make
// nothing, and turning depth off touches only the depth buffer and the engine's render buffers.
TEST_F(RecreateSurfaceTests, RebuildsOnlyWhatChanged)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    main()->recreateSurface(Params(1, -1, -1));
    // lastRecreation returns a reference to the one record each connection keeps, so first, same
    // and depth all name the same object. Each set of checks has to come before the next
    // recreateSurface overwrites it.
    const SurfaceRecreation& first = main()->lastRecreation();
    EXPECT_TRUE(first.system && first.rendering && first.depth && first.renderBuffers);

    // The rebuild above left the display unqueried; looking its entry up by index queries it
    // again, which the next line confirms.
    ASSERT_NE(nullptr, IPhoneGetDisplayByIndex(0));
    EXPECT_TRUE(TrelmIsDisplayResolutionQueried(0));
    const uint32_t systemFB = surface()->systemFB;
    main()->recreateSurface(Params(1, -1, -1));
    const SurfaceRecreation& same = main()->lastRecreation();
    EXPECT_FALSE(same.system || same.rendering || same.depth || same.renderBuffers);
    EXPECT_EQ(systemFB, surface()->systemFB);
    // Even a call that rebuilds nothing marks the display unqueried, so the engine asks for the
    // sizes again after each recreateSurface.
    EXPECT_FALSE(TrelmIsDisplayResolutionQueried(0));

    // The fourth argument turns depth and stencil off. The depth step counts as done although its
    // outcome is no buffer at all, and the render buffers follow because the engine's depth
    // surface has to stop standing for the old one.
    main()->recreateSurface(Params(1, -1, -1, 1));
    const SurfaceRecreation& depth = main()->lastRecreation();
    EXPECT_FALSE(depth.system || depth.rendering);
    EXPECT_TRUE(depth.depth && depth.renderBuffers);
    EXPECT_EQ(0u, surface()->depthRB);
}

// Turning the texture cache on or off alone rebuilds the target framebuffer: the framebuffer the
// engine renders into keeps the depth buffer attached, in both directions.
TEST_F(RecreateSurfaceTests, TextureCacheChangeKeepsTheDepthBufferAttached)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    // One surface goes through all three values without a restart, which covers the first build,
    // the change from off to on and the change back.
    for (int useCache : { 0, 1, 0 })
    {
        SCOPED_TRACE(useCache);
        RenderingSurfaceParams params = Params(1, -1, -1);
        params.useCVTextureCache = useCache;
        main()->recreateSurface(params);
        TrelmDisplaySurfaceGLES* s = surface();
        // The cache alone brings a separate target framebuffer, even though the size and sample
        // count would let the engine draw straight into the system one.
        ASSERT_EQ(useCache != 0, s->targetFB != 0);
        ASSERT_NE(0u, s->depthRB);
        // With the cache the target is the texture over a readable pixel buffer of its size.
        ASSERT_EQ(useCache != 0, s->cvTextureCache != nullptr);
        if (useCache)
        {
            ASSERT_NE(nullptr, s->cvTextureCacheTexture);
            // With the cache on, targetColorRT holds the name of a texture and not of a
            // renderbuffer, so code that deletes or attaches it has to tell the two cases apart.
            EXPECT_EQ(s->targetColorRT, CVOpenGLESTextureGetName(static_cast<CVOpenGLESTexture*>(s->cvTextureCacheTexture)));
            EXPECT_EQ(s->targetW, CVPixelBufferGetWidth(static_cast<CVPixelBuffer*>(s->cvPixelBuffer)));
            EXPECT_EQ(s->targetH, CVPixelBufferGetHeight(static_cast<CVPixelBuffer*>(s->cvPixelBuffer)));
        }
        EAGLContextSetCurrentAutoRestore scope(s);
        // With one sample the engine draws into the target framebuffer if there is one, else into
        // the system framebuffer; the attachment query below answers for whichever is bound.
        TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->targetFB != 0 ? s->targetFB : s->systemFB);
        GLint depth = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depth);
        EXPECT_EQ(GLint(s->depthRB), depth);
        // Unbound again, since the next turn of the loop may delete this framebuffer.
        TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
}

// A view larger than the driver's renderbuffers leaves the display without storage: an error in
// the log, not a display that silently shows nothing.
TEST_F(RecreateSurfaceTests, ASystemSurfaceTheDriverCannotStoreIsAnError)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    ASSERT_GT(largest, 0);
    m_View->setFrame(CGRectMake(0, 0, largest / 2 + 1, 1)); // at scale 2: one or two pixels too wide
    // The messages are copied out so that the assertions run after the log capture has ended.
    std::vector<std::string> errors;
    {
        TestLogCapture log;
        main()->recreateSurface(Params(1, -1, -1));
        for (size_t i = 0; i < log.Count(); ++i)
            if ((log.Modes()[i] & LogMode::kError) != 0)
                errors.push_back(log.Messages()[i]);
    }
    // With a limit of 16384 the view is 8193 points wide, so the message has to name 16386 x 2
    // pixels; with an odd limit of 16383 it is 8192 points and 16384 pixels.
    const std::string expected = "The display's " + std::to_string((largest / 2 + 1) * 2) + " x 2 pixel surface could not be given storage";
    // Exactly one error with this text is required. Other errors do not fail the test, but they
    // are printed with it.
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), expected)) << ::testing::PrintToString(errors);
    EAGLContextSetCurrentAutoRestore scope(surface());
    // presentRenderbuffer works on whatever is bound to GL_RENDERBUFFER, so the display's own
    // buffer has to be bound for the refusal to say anything about it.
    glBindRenderbuffer(GL_RENDERBUFFER, surface()->systemColorRB);
    EXPECT_FALSE(surface()->context->presentRenderbuffer(GL_RENDERBUFFER)) << "the layer became the drawable";
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

TEST_F(RecreateSurfaceTests, RenderSizeZeroOrNegativeIsTheSystemSize)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    for (int size : { 0, -1 })
    {
        // Another size first, so that the call after it has something to undo; starting from the
        // system size, a value that was simply ignored would pass as well.
        main()->recreateSurface(Params(1, 320, 480));
        main()->recreateSurface(Params(1, size, size));
        EXPECT_EQ(750u, surface()->targetW) << size;
        EXPECT_EQ(1334u, surface()->targetH) << size;
        EXPECT_EQ(0u, surface()->targetFB) << size;
    }
}

// Asking for 4 samples where the extension is missing is no failure: the surface is built without
// a multisample framebuffer and records 0 samples, not 1. It runs on ES 2 because ES 3 has
// multisampled renderbuffers in its core.
TEST_F(RecreateSurfaceTests, UnsupportedMultisamplingStoresNoSamples)
{
    Start(kEAGLRenderingAPIOpenGLES2);
    SetGlesExtensionsForTesting(true, false, true, {});
    main()->recreateSurface(Params(4, -1, -1));
    EXPECT_EQ(0, surface()->msaaSamples);
    EXPECT_EQ(0u, surface()->msaaFB);
}

TEST_F(RecreateSurfaceTests, RequestedResolutionAppliesAfterThePresentAndKeepsMemorylessDepth)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    RenderingSurfaceParams params = Params(1, -1, -1);
    // Has no use on OpenGL ES beyond being stored, which makes it a good marker: the rebuild
    // inside present must start from the surface's current parameters, or this would fall back to
    // 0.
    params.metalMemorylessDepth = 1;
    main()->recreateSurface(params);
    main()->requestRenderingResolution(CGSize{375, 667});
    // The request is only noted. The frame already drawn at 750 wide is still presented at that
    // size, and the rebuild follows it.
    EXPECT_EQ(750u, surface()->targetW);
    main()->present();
    EXPECT_EQ(375u, surface()->targetW);
    EXPECT_EQ(667u, surface()->targetH);
    EXPECT_EQ(1, surface()->memorylessDepth);
}

// The first frames drawn on the main context (the display's own still lent) reach the display:
// the surface made afterwards on the display's context takes the renderbuffers they drew into,
// and the main context keeps no framebuffer of them. Until then the display has no window
// renderbuffer or framebuffer of its own.
TEST_F(EarlyFramesTests, WhatTheyDrewIsPresentedThroughTheSurfaceMadeAfterThem)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    const RenderingSurfaceParams params = Params(2, -1, -1);
    const GlesStorageAhead storage = main()->makeSurfaceStorageAhead(params);
    ASSERT_NE(0u, storage.colorRB);
    // The parameters must be those the surface is later built with; otherwise it would not take
    // this storage, and what was drawn would be lost.
    ASSERT_TRUE(BeginEarlyFramesGLES(storage, params));
    EXPECT_EQ(0u, surface()->systemColorRB);
    EXPECT_EQ(0u, surface()->msaaFB);
    ASSERT_EQ(m_Context, EAGLContext::currentContext());
    GfxDevice& device = GetGfxDevice();
    // Once begun, the engine's back buffer surfaces stand for the storage made above, so a plain
    // bind of the back buffer draws into it.
    DisplayBindRenderTarget(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    // The name is kept to check below that ending the frames deletes this framebuffer on the main
    // context; the display's context could not use it anyway, since framebuffers are not shared.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    ASSERT_NE(0, framebuffer);
    glClearColor(0.25f, 0.5f, 0.75f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);

    EndEarlyFramesGLES();
    EXPECT_FALSE(EarlyFramesGLESActive());
    EXPECT_EQ(m_Context, EAGLContext::currentContext());
    EXPECT_FALSE(glIsFramebuffer(GLuint(framebuffer)));
    {
        EAGLContextSetCurrentAutoRestore scope(surface());
        // GL keeps commands in order only within one context. The wait is made on the display's
        // context, the one about to use the renderbuffers, so that what the main context drew into
        // them comes first.
        WaitForEarlyFramesGLES();
    }
    main()->recreateSurface(params);
    EXPECT_EQ(storage.colorRB, surface()->msaaColorRB);
    EXPECT_EQ(storage.depthRB, surface()->depthRB);
    DecodedPNG frame;
    // Present and not PresentCleared: another clear would give the right colour even if the early
    // drawing had been lost.
    ASSERT_TRUE(Present(frame));
    EXPECT_EQ(0, PixelsOtherThanTheClearColour(frame));
}

// An end before the first present (the player's clean-up) frees the storage no surface took,
// as well as the frames' own objects, and makes no surface.
TEST_F(EarlyFramesTests, AnEndBeforeTheFirstPresentFreesWhatTheyDrewInto)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    const RenderingSurfaceParams params = Params(2, -1, -1);
    const GlesStorageAhead storage = main()->makeSurfaceStorageAhead(params);
    ASSERT_TRUE(BeginEarlyFramesGLES(storage, params));

    // No EndEarlyFramesGLES here: the release has to end the frames by itself and, as no surface
    // has taken the storage yet, delete that too.
    TrelmReleaseDisplayRenderBuffers();
    EXPECT_FALSE(EarlyFramesGLESActive());
    ASSERT_EQ(m_Context, EAGLContext::currentContext());
    EXPECT_FALSE(glIsRenderbuffer(storage.colorRB));
    EXPECT_FALSE(glIsRenderbuffer(storage.depthRB));
    EXPECT_EQ(0u, surface()->systemColorRB);
}

// Storage that cannot stand for the surface begins nothing and leaves the engine's back buffer;
// begun, only a surface of the same parameters is the one the frames draw into.
TEST_F(EarlyFramesTests, OnlyStorageThatCanBeTheSurfaceBeginsThem)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    const GlesStorageAhead made = main()->makeSurfaceStorageAhead(Params(2, -1, -1));
    ASSERT_NE(0u, made.depthRB);
    GLuint unstored = 0;
    // Generating only reserves a name. Until it is bound and given storage there is nothing to
    // draw into, which is what the third refused row is about.
    glGenRenderbuffers(1, &unstored);
    struct Refused { const char* what; GlesStorageAhead storage; int disableDepth; };
    // Each row has a single reason to be refused. The last one turns depth off so that its missing
    // depth buffer is acceptable and only the colour buffer can be at fault.
    const Refused refused[] = {
        { "no colour buffer", { 0, made.depthRB }, 0 },
        { "no depth buffer for a surface with one", { made.colorRB, 0 }, 0 },
        { "a colour buffer without storage", { unstored, 0 }, 1 },
    };
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    // -1 stands for no back buffer surface at all, so a refused begin that leaves none in place
    // also compares as unchanged.
    const int width = back != nullptr ? back->width : -1;
    for (const Refused& row : refused)
    {
        const RenderingSurfaceParams params = Params(2, -1, -1, row.disableDepth);
        EXPECT_FALSE(BeginEarlyFramesGLES(row.storage, params)) << row.what;
        EXPECT_FALSE(EarlyFramesGLESActive()) << row.what;
        EXPECT_FALSE(EarlyFramesGLESMatch(params)) << row.what;
        back = device.GetBackBufferColorSurface();
        EXPECT_EQ(width, back != nullptr ? back->width : -1) << row.what;
    }
    glDeleteRenderbuffers(1, &unstored);

    // Two of the refused rows carried these same buffers, so this also shows that a refusal leaves
    // the caller's storage alive and usable.
    ASSERT_TRUE(BeginEarlyFramesGLES(made, Params(2, -1, -1)));
    EXPECT_FALSE(BeginEarlyFramesGLES(made, Params(2, -1, -1))) << "begun twice";
    struct Matched { const char* what; RenderingSurfaceParams params; bool match; };
    // A match needs the same size, sample count and use of depth; each of the other rows changes
    // just one of them.
    const Matched matched[] = {
        { "the same", Params(2, -1, -1), true },
        { "another count", Params(4, -1, -1), false },
        { "another size", Params(2, 375, 667), false },
        { "without depth", Params(2, -1, -1, 1), false },
    };
    for (const Matched& row : matched)
        EXPECT_EQ(row.match, EarlyFramesGLESMatch(row.params)) << row.what;
    // The back buffer now has the system width, because the requested size of -1 was resolved when
    // the frames began.
    EXPECT_EQ(750, device.GetBackBufferColorSurface()->width);
    EndEarlyFramesGLES();
}

TEST_F(DisplayListTests, NinthScreenIsLeftOutAndTheMainScreenComesFirst)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    std::vector<UIScreen*> extra;
    // Eight more screens and the main one make nine connections, while the engine's list ends at
    // eight.
    for (int i = 0; i < 8; ++i)
        extra.push_back(UIScreen::hostConnectScreen(320, 240, 1));
    EXPECT_EQ(9u, DisplayManager::Instance()->displayCount());
    EXPECT_EQ(8, TrelmDisplayListCount());
    ASSERT_NE(nullptr, IPhoneGetDisplayByIndex(0));
    EXPECT_EQ(UIScreen::mainScreen(), IPhoneGetDisplayByIndex(0)->handle);
    // Slot 0 is the main screen, so extra[i] sits in slot i + 1: extra[6] is the last to fit and
    // extra[7] has a connection but no slot.
    EXPECT_EQ(extra[6], IPhoneGetDisplayByIndex(7)->handle);
    EXPECT_EQ(320, IPhoneGetDisplayByIndex(7)->renderingWidth);
    EXPECT_EQ(nullptr, IPhoneGetDisplayByIndex(8));
    EXPECT_EQ(nullptr, IPhoneGetDisplayByIndex(-1));
    // Disconnecting ends the manager's connection to each screen and leaves only the main one; the
    // other list tests clear up after themselves in the same way.
    for (UIScreen* screen : extra)
        UIScreen::hostDisconnectScreen(screen);
    EXPECT_EQ(1u, DisplayManager::Instance()->displayCount());
}

// What the scripts' list is made from: the occupied slots' screens, the main one first, a freed
// slot left out.
TEST_F(DisplayListTests, TheConnectedHandlesSkipFreedSlots)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    UIScreen* second = UIScreen::hostConnectScreen(320, 240, 1);
    UIScreen* third = UIScreen::hostConnectScreen(640, 480, 1);
    void* handles[kMaxEngineDisplays] = {};
    ASSERT_EQ(3, TrelmConnectedDisplayHandles(handles));
    EXPECT_EQ(UIScreen::mainScreen(), handles[0]);
    EXPECT_EQ(second, handles[1]);
    EXPECT_EQ(third, handles[2]);
    UIScreen::hostDisconnectScreen(second);
    // The handles are packed: with slot 1 empty, the third screen moves from handles[2] to
    // handles[1], so a position here is not a display index.
    ASSERT_EQ(2, TrelmConnectedDisplayHandles(handles));
    EXPECT_EQ(UIScreen::mainScreen(), handles[0]);
    EXPECT_EQ(third, handles[1]);
    UIScreen::hostDisconnectScreen(third);
}

// A screen keeps its slot while others come and go: third stays at index 2 after second leaves,
// and fourth fills the gap at 1 instead of being added at the end.
TEST_F(DisplayListTests, AFreedSlotIsReusedByTheNextScreen)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    UIScreen* second = UIScreen::hostConnectScreen(320, 240, 1);
    UIScreen* third = UIScreen::hostConnectScreen(640, 480, 1);
    ASSERT_EQ(3, TrelmDisplayListCount());
    // The extra reference keeps the object alive after its disconnect, so fourth cannot be
    // allocated at the same address and the handle found in slot 1 is certain to be the new
    // screen.
    second->retain();
    UIScreen::hostDisconnectScreen(second);
    EXPECT_EQ(nullptr, IPhoneGetDisplayByIndex(1));
    EXPECT_EQ(third, IPhoneGetDisplayByIndex(2)->handle);
    UIScreen* fourth = UIScreen::hostConnectScreen(800, 600, 1);
    ASSERT_NE(nullptr, IPhoneGetDisplayByIndex(1));
    EXPECT_EQ(fourth, IPhoneGetDisplayByIndex(1)->handle);
    EXPECT_EQ(800, IPhoneGetDisplayByIndex(1)->renderingWidth);
    // Only the main screen's layer is shown in a host window; the others are hidden screens.
    EXPECT_TRUE(static_cast<CAEAGLLayer*>(main()->view()->layer())->hostShownInWindow());
    EXPECT_FALSE(static_cast<CAEAGLLayer*>(DisplayManager::Instance()->display(fourth)->view()->layer())->hostShownInWindow());
    // Main, fourth and third, with no gap left.
    EXPECT_EQ(3, TrelmDisplayListCount());
    EXPECT_TRUE(TrelmDisplayListChanged());
    UIScreen::hostDisconnectScreen(third);
    UIScreen::hostDisconnectScreen(fourth);
    second->release();
}

// The engine's resolution calls by handle answer each display's surface; a null handle writes
// nothing.
TEST_F(DisplayListTests, ResolutionsByHandleAreTheSurfacesSizes)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    UIScreen* second = UIScreen::hostConnectScreen(320, 240, 1);
    int32_t width = -1, height = -1;
    TrelmGetDisplaySystemSize(second, &width, &height);
    // Fetched after the size call, since an external display's surface comes into being with its
    // first query.
    TrelmDisplaySurfaceBase* surface = DisplayManager::Instance()->display(second)->surface();
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(int32_t(surface->systemW), width);
    EXPECT_EQ(int32_t(surface->systemH), height);
    TrelmGetDisplayTargetSize(second, &width, &height);
    EXPECT_EQ(int32_t(surface->targetW), width);
    EXPECT_EQ(int32_t(surface->targetH), height);
    EXPECT_EQ(320, width);
    // Set back to -1 so that a value left untouched can be told from one that was written.
    width = height = -1;
    TrelmGetDisplaySystemSize(nullptr, &width, &height);
    EXPECT_EQ(-1, width);
    EXPECT_EQ(-1, height);
    UIScreen::hostDisconnectScreen(second);
}

// An external display's first query makes its surface, which invalidates the display's
// resolution: the query's own answer is still the one kept.
TEST_F(DisplayListTests, AnExternalDisplaysFirstQueryIsKept)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    UIScreen* second = UIScreen::hostConnectScreen(320, 240, 1);
    ASSERT_EQ(2, TrelmDisplayListCount());
    ASSERT_NE(nullptr, IPhoneGetDisplayByIndex(1));
    EXPECT_NE(nullptr, DisplayManager::Instance()->display(second)->surface());
    // Making the surface clears the queried mark, so the query has to set the mark once the
    // surface exists; set earlier, it would be lost and the sizes would be asked for again.
    EXPECT_TRUE(TrelmIsDisplayResolutionQueried(1));
    EXPECT_EQ(320, IPhoneGetDisplayByIndex(1)->renderingWidth);
    UIScreen::hostDisconnectScreen(second);
}

// A second connect notification for a screen already held changes nothing: the main display
// and an external display keep their connections and surfaces.
TEST_F(DisplayListTests, AScreenConnectedAgainKeepsItsConnection)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    main()->recreateSurface(Params(1, -1, -1));
    UIScreen* second = UIScreen::hostConnectScreen(320, 240, 1);
    int32_t w = 0, h = 0;
    TrelmGetDisplayRenderingResolution(second, &w, &h); // makes its surface
    // Plain pointers, kept to compare identity: a connection that was dropped and made again would
    // show as another object or as a higher count.
    DisplayConnection* mainConnection = main();
    DisplayConnection* secondConnection = DisplayManager::Instance()->display(second);
    const TrelmDisplaySurfaceBase* mainSurface = mainConnection->surface();
    // Posted by hand to repeat the connect for screens that are already registered, the main one
    // among them.
    NSNotificationCenter::defaultCenter().postNotificationName(UIScreenDidConnectNotification, UIScreen::mainScreen());
    NSNotificationCenter::defaultCenter().postNotificationName(UIScreenDidConnectNotification, second);
    EXPECT_EQ(2u, DisplayManager::Instance()->displayCount());
    EXPECT_EQ(mainConnection, DisplayManager::Instance()->mainDisplay());
    EXPECT_EQ(mainConnection, DisplayManager::Instance()->display(UIScreen::mainScreen()));
    EXPECT_EQ(secondConnection, DisplayManager::Instance()->display(second));
    EXPECT_EQ(mainSurface, mainConnection->surface());
    EXPECT_NE(nullptr, secondConnection->surface());
    EXPECT_EQ(2, TrelmDisplayListCount());
    UIScreen::hostDisconnectScreen(second);
}

// A block may disconnect a screen, its own included: the walk holds every connection it visits.
TEST_F(DisplayListTests, ABlockMayDisconnectScreensWhileTheDisplaysAreWalked)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    main()->recreateSurface(Params(1, -1, -1));
    UIScreen* second = UIScreen::hostConnectScreen(320, 240, 1);
    UIScreen* third = UIScreen::hostConnectScreen(640, 480, 1);
    int32_t w = 0, h = 0;
    // Only connections with a surface are walked, so both external screens need one before the
    // block can be called for them.
    TrelmGetDisplayRenderingResolution(second, &w, &h); // makes its surface
    TrelmGetDisplayRenderingResolution(third, &w, &h);
    int visited = 0;
    DisplayManager::Instance()->enumerateDisplaysWithBlock([&](DisplayConnection* display) {
        ++visited;
        if (display->screen() == second)
        {
            UIScreen::hostDisconnectScreen(second);
            UIScreen::hostDisconnectScreen(third);
            EXPECT_NE(nullptr, display->surface()); // still alive for this call
        }
    });
    // The third display is visited although the second one's call disconnected it, so the walk
    // runs over a held copy of the connections and not over the live list. A block can therefore
    // be given a display that the manager no longer knows.
    EXPECT_EQ(3, visited);
    EXPECT_EQ(1u, DisplayManager::Instance()->displayCount());
    EXPECT_EQ(nullptr, IPhoneGetDisplayByIndex(1));
    EXPECT_EQ(nullptr, IPhoneGetDisplayByIndex(2));
}

TEST_F(DisplayPresentTests, TheMainDisplayRowsReachItsSurfaces)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    // An own target gives the engine a framebuffer other than the system one, so the binding check
    // below tells the two apart.
    main()->recreateSurface(Params(1, 375, 667));
    EXPECT_EQ(surface()->renderColorBuffer, TrelmGetMainSurface());
    EXPECT_EQ(surface()->renderDepthBuffer, TrelmGetMainDepthSurface());
    // The engine renders with the main display's context current (IPhoneRenderingSetupMain).
    EAGLContextSetCurrentAutoRestore scope(surface());
    TrelmBindMainDisplayRenderTarget();
    EXPECT_EQ(surface()->renderColorBuffer, GetGfxDevice().GetActiveRenderColorSurface());
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(surface()->targetFB), bound);
    // Two different questions: the first answers with the context the device was started on, the
    // second with the one held by the main display's surface.
    EXPECT_EQ(m_Context, IPhoneGetMainContext());
    EXPECT_EQ(surface()->context, TrelmGetMainGLESContext());
}

// A frame starts on the back buffer whatever the last frame left bound.
TEST_F(DisplayPresentTests, AFrameStartsOnTheBackBuffer)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    main()->recreateSurface(Params(1, 375, 667));
    EAGLContextSetCurrentAutoRestore scope(surface());
    GetGfxDevice().SetBackBufferSurfaces(surface()->renderColorBuffer, surface()->renderDepthBuffer);
    // Plays the part of a frame that ended with the system buffers bound, so BeginFrame has
    // something to change.
    DisplayBindRenderTarget(surface()->systemColorBuffer, surface()->systemDepthBuffer);
    GetGfxDevice().BeginFrame();
    EXPECT_EQ(surface()->renderColorBuffer, GetGfxDevice().GetActiveRenderColorSurface());
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(surface()->targetFB), bound);
    // GL returns x, y, width and height. The viewport must follow the bind back to 375 x 667; left
    // at the system size it would be 750 x 1334.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(375, viewport[2]);
    EXPECT_EQ(667, viewport[3]);
    GetGfxDevice().EndFrame();
}

namespace
{
    // The pixels of the bound draw framebuffer's w x h, read back through the device's GL layer.
    std::vector<unsigned char> ReadBack(GfxDeviceGLES& device, int w, int h)
    {
        std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
        // glReadPixels reads from the read framebuffer, so the draw one is bound there too. Going
        // through the device keeps its record of the bindings true; the read binding stays changed
        // afterwards.
        device.BindFramebuffer(GL_READ_FRAMEBUFFER, device.GetBoundFramebuffer(GL_DRAW_FRAMEBUFFER));
        device.GetApi().glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Exact on all four channels, unlike the fixture's own check, so it suits colours that are
    // whole 255ths. The count is in pixels, and one wrong channel makes the pixel wrong.
    int PixelsOtherThan(const unsigned char* rgba, size_t count, int r, int g, int b, int a)
    {
        int wrong = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* p = rgba + i * 4;
            wrong += p[0] != r || p[1] != g || p[2] != b || p[3] != a ? 1 : 0;
        }
        return wrong;
    }
}

// The engine's frame: the device made at start-up for each level, the frame begun on the back
// buffer, a colour clear through the device, read back before the present and captured.
TEST_F(DisplayPresentTests, TheDeviceClearsTheBackBufferAtEachLevel)
{
    struct Row
    {
        GfxRenderingAPI platformAPI;
        GfxDeviceRenderer renderer;
        EAGLRenderingAPI contextAPI;
        ContextLevelGLES level;
        GfxDeviceRenderer rendererAfter;
    };
    // The first and third rows start from the same kind of context. With ES 3 named by the
    // platform the level is held to ES 3.0; with none named the device settles on ES 3.2.
    const Row rows[] = {
        {GfxRenderingAPI::kOpenGLES3, GfxDeviceRenderer::kOpenGLES3x, kEAGLRenderingAPIOpenGLES3, kContextLevelES30, GfxDeviceRenderer::kOpenGLES3x},
        {GfxRenderingAPI::kOpenGLES2, GfxDeviceRenderer::kOpenGLES20, kEAGLRenderingAPIOpenGLES2, kContextLevelES20, GfxDeviceRenderer::kOpenGLES20},
        {GfxRenderingAPI::kNone, GfxDeviceRenderer::kOpenGLES3x, kEAGLRenderingAPIOpenGLES3, kContextLevelES32, GfxDeviceRenderer::kOpenGLES3x},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.level);
        Start(row.contextAPI, row.renderer, row.platformAPI);
        // One sample, because glReadPixels cannot read a multisampled framebuffer.
        main()->recreateSurface(Params(1, -1, -1));
        GfxDeviceGLES* device = GetGfxDeviceGLES();
        ASSERT_NE(nullptr, device);
        EXPECT_EQ(row.level, device->GetContextLevel());
        EXPECT_EQ(row.rendererAfter, device->GetRenderer());
        EAGLContextSetCurrentAutoRestore scope(surface());
        // Comes after recreateSurface, which replaces the render buffers; surfaces set earlier
        // would no longer be the ones the display presents.
        device->SetBackBufferSurfaces(surface()->renderColorBuffer, surface()->renderDepthBuffer);

        device->BeginFrame();
        RenderTargetSetup setup;
        setup.color[0] = device->GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.depth = device->GetBackBufferDepthSurface();
        device->SetRenderTargets(setup);
        // 51, 102 and 153 divided by 255 are stored as exactly those bytes, so both comparisons
        // can do without a tolerance.
        device->Clear(1, ColorRGBAf(51 / 255.f, 102 / 255.f, 153 / 255.f, 1.f), 1.f, 0);
        const std::vector<unsigned char> pixels = ReadBack(*device, 750, 1334);
        EXPECT_EQ(0, PixelsOtherThan(pixels.data(), 750 * 1334, 51, 102, 153, 255));
        device->EndFrame();

        DecodedPNG frame;
        ASSERT_TRUE(Present(frame));
        EXPECT_EQ(750, frame.width);
        EXPECT_EQ(1334, frame.height);
        EXPECT_EQ(0, PixelsOtherThan(frame.rgba.data(), frame.rgba.size() / 4, 51, 102, 153, 255));
        TearDown();
    }
}

// The scissor rectangle bounds a clear exactly; without it the clear covers the target.
TEST_F(DisplayPresentTests, ScissorBoundsTheDevicesClear)
{
    Start(kEAGLRenderingAPIOpenGLES3);
    main()->recreateSurface(Params(1, 375, 667));
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    ASSERT_NE(nullptr, device);
    EAGLContextSetCurrentAutoRestore scope(surface());
    device->SetBackBufferSurfaces(surface()->renderColorBuffer, surface()->renderDepthBuffer);
    device->BeginFrame();
    constexpr int w = 375, h = 667;
    // Paints the whole target red first, so that each pixel outside the rectangle has a known
    // colour to keep.
    device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.f, 0);
    // Position 8, 8 with width 16 and height 8 covers columns 8 to 23 and rows 8 to 15, which
    // makes 128 pixels; the edges at 24 and 16 are already outside.
    device->SetScissorRect({8, 8, 16, 8});
    EXPECT_TRUE(device->IsScissorEnabled());
    device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.f, 0);
    std::vector<unsigned char> pixels = ReadBack(*device, w, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool inside = x >= 8 && x < 24 && y >= 8 && y < 16;
            // Row by row, four bytes a pixel: x = 8, y = 8 is pixel 3008 and starts at byte 12032.
            const unsigned char* p = &pixels[(size_t(y) * w + x) * 4];
            wrong += inside ? PixelsOtherThan(p, 1, 0, 255, 0, 255) : PixelsOtherThan(p, 1, 255, 0, 0, 255);
        }
    EXPECT_EQ(0, wrong);
    device->DisableScissor();
    EXPECT_FALSE(device->IsScissorEnabled());
    // A third colour, so that a scissor still in force would leave red behind and be counted.
    device->Clear(1, ColorRGBAf(0, 0, 1, 1), 1.f, 0);
    pixels = ReadBack(*device, w, h);
    EXPECT_EQ(0, PixelsOtherThan(pixels.data(), size_t(w) * h, 0, 0, 255, 255));
    device->EndFrame();
}

// The display layer's query reads the list the GL layer reads: whole names, at both kinds of
// context, none with "-no-extensions" (llvmpipe lists GL_KHR_debug).
TEST(GLESExtensionTests, TheDisplayLayersQueryReadsTheGLLayersList)
{
    for (EAGLRenderingAPI api : {kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3})
    {
        EAGLContext* context = EAGLContext::initWithAPI(api);
        // Skipping returns from the test, so a machine without such a context reports it as
        // skipped and not as failed.
        if (context == nullptr)
            GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine";
        ASSERT_TRUE(EAGLContext::setCurrentContext(context));
        // The full name must be found, while the same name without its last letter or without its
        // prefix must not, although both occur inside the list's text.
        EXPECT_TRUE(TrelmGLESHasExtension("GL_KHR_debug")) << api;
        EXPECT_FALSE(TrelmGLESHasExtension("GL_KHR_debu")) << api;
        EXPECT_FALSE(TrelmGLESHasExtension("KHR_debug")) << api;
        static const char* noExtensions[] = {"test", "-no-extensions"};
        InitializeArguments(2, noExtensions);
        // The switch counts even after the name was found a moment ago, so the answer follows the
        // arguments in force at the time of the call.
        EXPECT_FALSE(TrelmGLESHasExtension("GL_KHR_debug")) << api;
        static const char* none[] = {"test"};
        // Puts back arguments without the switch, or the next turn of the loop and later tests
        // would find no extensions.
        InitializeArguments(1, none);
        EAGLContext::setCurrentContext(nullptr);
        context->release();
    }
}

// The main display takes the context made ahead (its resolve compiled) when its surface will
// resolve samples through ES 3, and otherwise makes its own without waiting for that one.
TEST(MainDisplayContextTests, TheContextMadeAheadIsTakenForAMultisampledES3SurfaceOnly)
{
    // taken says whether the display must end up with the very context that was offered, which
    // needs both an ES 3 main context and more than one sample.
    struct Row { EAGLRenderingAPI mainAPI; int samples; bool taken; };
    const Row rows[] = {
        { kEAGLRenderingAPIOpenGLES3, 2, true },
        { kEAGLRenderingAPIOpenGLES3, 4, true },
        { kEAGLRenderingAPIOpenGLES3, 1, false },
        { kEAGLRenderingAPIOpenGLES2, 2, false },
    };
    for (const Row& row : rows)
    {
        EAGLContext* early = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (early == nullptr)
            GTEST_SKIP() << "EGL makes no OpenGL ES 3 context on this machine";
        EAGLEarlyContext::Offer(early);
        // Follows the offer at once, so that taking the context has nothing to wait for in a test
        // that does everything on one thread.
        EAGLEarlyContext::Ready();
        // The main context is made in the share group the offer gives for its API, so an early
        // context that is taken can share objects with it.
        EAGLContext* mainContext = EAGLContext::initWithAPI(row.mainAPI, EAGLEarlyContext::Sharegroup(row.mainAPI));
        ASSERT_NE(nullptr, mainContext);
        EAGLContext* display = TrelmCreateMainDisplayEAGLContext(mainContext, row.samples);
        ASSERT_NE(nullptr, display);
        EXPECT_EQ(row.taken, display == early) << row.mainAPI << " at " << row.samples;
        EXPECT_EQ(mainContext->API(), display->API());
        EXPECT_EQ(mainContext->sharegroup(), display->sharegroup());
        // The offer ends with the display's choice whether or not it was accepted, so nothing made
        // later can join that share group through it.
        EXPECT_EQ(nullptr, EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES3)) << "the offer outlived the display's choice";
        // One reference comes from the creation above and a second from the display when it takes
        // the context; if it was not taken, the offer must have given up any reference of its own.
        EXPECT_EQ(row.taken ? 2 : 1, early->retainCount());
        // In the rows where the context was taken, display and early are one object, and each
        // release gives back one of its two references.
        display->release();
        mainContext->release();
        early->release();
    }
}

// A hit counts only when it starts and ends at a space or an end of the list. After a hit inside a
// longer name the search has to go on: in the sixth row GL_OES_xy and GL_OES_x_ are both passed
// over before the real entry at the end.
TEST(GLESExtensionTests, OnlyWholeWordsMatch)
{
    struct Row { const char* list; const char* name; bool found; };
    const Row rows[] = {
        { "GL_EXT_discard_framebuffer", "GL_EXT_discard", false },
        { "GL_EXT_discard_framebuffer GL_EXT_discard", "GL_EXT_discard", true },
        { "GL_EXT_discard_framebuffer GL_OES_x", "GL_EXT_discard_framebuffer", true },
        { "XGL_OES_x GL_OES_x", "GL_OES_x", true },
        { "XGL_OES_x", "GL_OES_x", false },
        { "GL_OES_xy GL_OES_x_ GL_OES_x", "GL_OES_x", true },
        { "", "GL_OES_x", false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.found, ExtensionStringHasName(row.list, row.name)) << row.list << " / " << row.name;
}
