// The OpenGL ES device behind the threaded client, on the host's driver: the render thread holds
// the context, commands reach it through the stream, and the main thread reads back under an
// ownership hand-over.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"
#include "Platform/EAGL/EAGLContext.h"
#include "TestSupport/Core/ProcessThreads.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ThreadedGLESTest
{
    constexpr int kTargetSize = 4;
    const char* const kWhiteProgram =
        "#ifdef VERTEX\n#version 300 es\nin highp vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    const char* const kTintProgram =
        "#ifdef VERTEX\n#version 300 es\nuniform highp vec4 _Tint;\nin highp vec4 in_POSITION0;\nout highp vec4 v;\n"
        "void main() { v = _Tint; gl_Position = in_POSITION0; }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nin highp vec4 v;\nout vec4 c;\nvoid main() { c = v; }\n#endif\n";
    constexpr int kGLES3ProgramType = 4;

struct ThreadedGLESTests : GLESContextFixture
{
    GfxDevice* device = nullptr;
    GfxDeviceGLES* gles = nullptr;
    RenderSurfaceGLES color;
    RenderSurfaceGLES depth;
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;

    // The main thread drives the device for a while: a client hands it over; a direct device is
    // already the main thread's (its own hand-over would clear the context).
    void Hold()
    {
        if (dynamic_cast<GfxDeviceClient*>(device) != nullptr)
            device->AcquireThreadOwnership();
    }
    void Unhold()
    {
        if (dynamic_cast<GfxDeviceClient*>(device) != nullptr)
            device->ReleaseThreadOwnership();
    }

    // Start-up's device for the options, with a 4 x 4 RGBA8 back buffer made on the device's
    // own thread (the main thread holds it meanwhile).
    void Start(bool threaded)
    {
        GetBootConfigData().Clear();
        if (threaded)
        {
            GetBootConfigData().Set("gfx-threaded-gles", nullptr);
            GetBootConfigData().Set("force-gfx-mt", nullptr);
        }
        else
        {
            GetBootConfigData().Set("force-gfx-direct", nullptr);
        }
        SetGfxThreadingMode(GetDesiredGfxThreadingMode(true, 8));
        device = CreateGfxDevice(GfxDeviceRenderer::kOpenGLES3x, 0);
        ASSERT_NE(nullptr, device);
        SetGfxDevice(device);
        gles = GetGfxDeviceGLES();
        ASSERT_NE(nullptr, gles);
        EXPECT_EQ(static_cast<GfxDevice*>(gles), GetBackendDevice());
        Hold();
        ApiGLES& api = gles->GetApi();
        api.glGenRenderbuffers(1, &renderbuffer);
        api.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        api.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kTargetSize, kTargetSize);
        api.glGenFramebuffers(1, &framebuffer);
        gles->BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        color.width = color.height = depth.width = depth.height = kTargetSize;
        color.graphicsFormat = kFormatRGBA8_UNorm;
        depth.colorSurface = false;
        depth.flags = kSurfaceNoNativeStorage;
        gles->MakeFramebuffer(&color, &depth, framebuffer);
        gles->SetBackBufferSurfaces(&color, &depth);
        Unhold();
    }

    std::vector<uint8_t> ClearAndRead(const ColorRGBAf& clear)
    {
        device->BeginFrame();
        device->SetViewport(RectInt{0, 0, kTargetSize, kTargetSize});
        device->Clear(1, clear, 1.0f, 0);
        Image image(kTargetSize, kTargetSize, kTexFormatRGBA8);
        Hold();
        EXPECT_TRUE(gles->ReadPixels(&image, 0, 0, kTargetSize, kTargetSize, 0, 0));
        Unhold();
        device->EndFrame();
        return std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + kTargetSize * kTargetSize * 4);
    }

    void Stop()
    {
        if (device == nullptr)
            return;
        Hold();
        gles->GetApi().glDeleteFramebuffers(1, &framebuffer);
        gles->GetApi().glDeleteRenderbuffers(1, &renderbuffer);
        Unhold();
        StopGfxDeviceWorkerThread();
        DestroyGfxDevice();
        device = nullptr;
        gles = nullptr;
        GetBootConfigData().Clear();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        // The main context is current on this thread again for the fixture's own clean-up.
        EAGLContext::setCurrentContext(m_Context);
    }

    void TearDown() override
    {
        Stop();
        GLESContextFixture::TearDown();
    }
};

TEST_F(ThreadedGLESTests, AClearThroughTheWorkerReadsBackAsTheDirectRun)
{
    TestWatchdog watchdog("ThreadedGLESTests: the render thread never answered");
    const ColorRGBAf clear = {0.25f, 0.5f, 0.75f, 1.0f};
    Start(false);
    if (HasFatalFailure() || IsSkipped())
        return;
    const std::vector<uint8_t> direct = ClearAndRead(clear);
    Stop();
    EXPECT_EQ(64, direct[0]);
    EXPECT_EQ(255, direct[3]);

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        TestLogCapture log;
        Start(true);
        if (HasFatalFailure())
            return;
        ASSERT_NE(nullptr, dynamic_cast<GfxDeviceClient*>(device));
        ASSERT_LE(1u, log.Count());
        EXPECT_EQ("GfxDevice: creating device client; threaded=1\n", log.Messages()[0]);
        EXPECT_FALSE(IsGfxThreadOwner());
        bool named = false;
        for (const std::string& name : ProcessThreadNames())
            named = named || (name.size() >= 8 && std::string(GfxDeviceWorker::kThreadName).compare(0, name.size(), name) == 0);
        EXPECT_TRUE(named) << "a thread named after the worker (cut to the host's 15 bytes)";
        EXPECT_EQ(direct, ClearAndRead(clear));
        Stop();
    }
}

// The main thread has no current context while the worker runs: a program compiles only on the
// worker's, made there for the writing thread (a command) and for a loading thread (the queue).
TEST_F(ThreadedGLESTests, ProgramsAreMadeOnTheRenderThreadsContext)
{
    TestWatchdog watchdog("ThreadedGLESTests: a program request was never served");
    Start(true);
    if (HasFatalFailure() || IsSkipped())
        return;
    // The caller's list of reported property names lives in this thread's temporary memory.
    GpuProgramParameters::NameList names(kMemTempAlloc);
    GpuProgramCreation mainCreation;
    mainCreation.propertyNames = &names;
    GpuProgram* fromMain = device->CreateGpuProgram(kGLES3ProgramType, kTintProgram, strlen(kTintProgram), mainCreation);
    EXPECT_FALSE(names.empty()) << "the program's uniform is reported to the caller";
    GpuProgram* fromLoader = nullptr;
    std::thread loader([&] {
        GpuProgramCreation creation;
        fromLoader = device->CreateGpuProgram(kGLES3ProgramType, kWhiteProgram, strlen(kWhiteProgram), creation);
    });
    loader.join();
    ASSERT_NE(nullptr, fromMain);
    ASSERT_NE(nullptr, fromLoader);
    EXPECT_TRUE(fromMain->IsSupported());
    EXPECT_TRUE(fromLoader->IsSupported());
    EXPECT_EQ(kGpuProgramKindGLSL, fromLoader->GetKind());
    device->DeleteGpuProgram(fromMain);
    std::thread deleter([&] { device->DeleteGpuProgram(fromLoader); });
    deleter.join();
}

// A GPU fence through the render thread holds the frame the worker inserted it in (written into
// the fence's own record, not a caller's local) and is not passed before the worker inserted it
// nor before that frame's GPU work is done; once it is, the client answers from the device.
TEST_F(ThreadedGLESTests, AGPUFenceThroughTheWorkerPassesWithItsFrame)
{
    TestWatchdog watchdog("ThreadedGLESTests: the render thread never answered");
    Start(true);
    if (HasFatalFailure() || IsSkipped())
        return;
    GPUFence fence;
    fence.refCount.store(1);
    device->BeginFrame();
    device->InsertGPUFence(&fence);
    EXPECT_FALSE(device->HasGPUFencePassed(uint32_t(fence.deviceFence.load())));
    device->EndFrame(); // the sync object of the fence's frame
    Hold();
    const uint64_t frame = fence.deviceFence.load();
    Unhold();
    EXPECT_NE(GPUFence::kInsertionPending, frame);
    EXPECT_NE(0u, frame);
    EXPECT_EQ(1, fence.refCount.load()) << "the worker dropped the command's reference";
    device->FinishGPU();
    device->BeginFrame();
    device->EndFrame(); // finds it signalled
    Hold(); // the worker ran both frames
    Unhold();
    EXPECT_TRUE(device->HasGPUFencePassed(uint32_t(frame)));
}
} // namespace ThreadedGLESTest
