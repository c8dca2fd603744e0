#include "Platform/EAGL/EAGLContext.h"

#include "Platform/QuartzCore/CALayer.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    struct EAGLContextTests : ::testing::Test
    {
        static void SetUpTestSuite() { EAGLContext::hostUseSurfacelessDisplay(true); }
        void TearDown() override { EAGLContext::setCurrentContext(nullptr); }
    };
}

namespace
{
    const char kFreshProcessVariable[] = "TRELM_EAGL_TEST_IN_FRESH_PROCESS";

    // Runs this program again with only the given test, marked by kFreshProcessVariable; its exit
    // status, or -1 when it did not exit normally within a minute (it is then killed).
    int RunTestInFreshProcess(const char* test)
    {
        const std::string filter = std::string("--gtest_filter=") + test;
        const std::string marker = std::string(kFreshProcessVariable) + "=1";
        std::vector<char*> environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
            environment.push_back(*variable);
        environment.push_back(const_cast<char*>(marker.c_str()));
        environment.push_back(nullptr);
        char* arguments[] = { const_cast<char*>("PlatformEAGLTests"), const_cast<char*>(filter.c_str()), nullptr };
        pid_t child = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments, environment.data()) != 0)
            return -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    enum class FreshRun { kInFreshProcess, kRan, kNoContext };

    // A test that needs a process of its own: in its first run it checks that EGL makes a
    // context here and runs itself again in a fresh process (kRan: the caller returns); in that
    // process it goes on (kInFreshProcess).
    FreshRun RunInAFreshProcess(const char* test)
    {
        if (std::getenv(kFreshProcessVariable) != nullptr)
            return FreshRun::kInFreshProcess;
        EAGLContext::hostUseSurfacelessDisplay(true);
        EAGLContext* probe = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2);
        if (probe == nullptr)
            return FreshRun::kNoContext;
        probe->release();
        EXPECT_EQ(0, RunTestInFreshProcess(test));
        return FreshRun::kRan;
    }

    // The window system's display, with no display server to reach, does not initialise.
    void MakeTheWindowSystemUnreachable()
    {
        setenv("EGL_PLATFORM", "x11", 1);
        setenv("DISPLAY", ":4242", 1);
        unsetenv("WAYLAND_DISPLAY");
    }
}

// The display is set up once per process, so a fresh one shows what a failed set-up leaves
// behind: the next context creation tries again. First in the program: with it last, the leak
// checker failed to read the driver's thread storage at exit.
TEST(EAGLDisplaySetUpTests, AContextMadeAfterAFailedDisplaySetUpGetsTheDisplay)
{
    const FreshRun run = RunInAFreshProcess("EAGLDisplaySetUpTests.AContextMadeAfterAFailedDisplaySetUpGetsTheDisplay");
    if (run == FreshRun::kNoContext)
        GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine";
    if (run == FreshRun::kRan)
        return;
    MakeTheWindowSystemUnreachable();
    EAGLContext::hostUseSurfacelessDisplay(false);
    ASSERT_EQ(nullptr, EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2));
    EAGLContext::hostUseSurfacelessDisplay(true);
    EAGLContext* context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2);
    EXPECT_NE(nullptr, context);
    if (context != nullptr)
        context->release();
}

// A display made before the host chose (the launch's early probe, then no window) gives way to
// the host's choice once no context uses it, and not while one lives.
TEST(EAGLDisplaySetUpTests, TheHostsChoiceReplacesADisplayNoContextUses)
{
    const FreshRun run = RunInAFreshProcess("EAGLDisplaySetUpTests.TheHostsChoiceReplacesADisplayNoContextUses");
    if (run == FreshRun::kNoContext)
        GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine";
    if (run == FreshRun::kRan)
        return;
    MakeTheWindowSystemUnreachable();
    EAGLContext::hostUseSurfacelessDisplay(true);
    EAGLContext* first = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(nullptr, first);
    void* const surfaceless = EAGLContext::eglDisplay();
    EAGLContext::hostUseSurfacelessDisplay(false);
    EXPECT_EQ(surfaceless, EAGLContext::eglDisplay()) << "a live context keeps its display";
    EXPECT_TRUE(EAGLContext::setCurrentContext(first));
    EAGLContext::setCurrentContext(nullptr);
    first->release();
    EXPECT_EQ(nullptr, EAGLContext::eglDisplay()) << "the surfaceless display outlived its last context";
    EAGLContext::hostUseSurfacelessDisplay(true);
    EAGLContext::hostUseSurfacelessDisplay(false);
    EXPECT_EQ(nullptr, EAGLContext::eglDisplay()) << "the unused surfaceless display was kept";
    EAGLContext::hostUseSurfacelessDisplay(true);
    EAGLContext* again = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2);
    EXPECT_NE(nullptr, again);
    if (again != nullptr)
        again->release();
}

TEST_F(EAGLContextTests, BothAPIsMakeCurrentContextsOfTheAskedVersion)
{
    for (EAGLRenderingAPI api : { kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3 })
    {
        EAGLContext* context = EAGLContext::initWithAPI(api);
        if (context == nullptr)
            GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine (Mesa's surfaceless platform missing)";
        EXPECT_EQ(api, context->API());
        ASSERT_TRUE(EAGLContext::setCurrentContext(context));
        EXPECT_EQ(context, EAGLContext::currentContext());
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_NE(nullptr, version);
        EXPECT_EQ(0, std::strncmp(version, "OpenGL ES ", 10)) << version;
        EXPECT_GE(version[10] - '0', static_cast<int>(api)) << version;
        GLint depth = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth); // no surface: the framebuffer is incomplete
        context->release(); // the current-context slot keeps it
        EXPECT_EQ(context, EAGLContext::currentContext());
        EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
    }
}

// The host's choice of depth and stencil is the configuration's, so a surface of it (the
// window's, here a pbuffer) has the driver's depth and stencil bits or none; contexts made
// before keep theirs, and one of the other choice joins their share group (the app's main
// context joins the one made ahead at launch).
TEST_F(EAGLContextTests, TheConfigurationHasDepthAndStencilAsTheHostChose)
{
    EAGLContext* before = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (before == nullptr)
        GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine";
    const EGLDisplay display = static_cast<EGLDisplay>(EAGLContext::eglDisplay());
    for (const bool chosen : { false, true })
    {
        EAGLContext::hostUseDepthAndStencil(chosen);
        EAGLContext* context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3, before->sharegroup());
        ASSERT_NE(nullptr, context) << chosen;
        EXPECT_EQ(before->sharegroup(), context->sharegroup());
        EXPECT_EQ(chosen, context->hostHasDepthAndStencil());
        const EGLConfig config = static_cast<EGLConfig>(context->eglConfig());
        EGLint depth = -1, stencil = -1;
        eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &depth);
        eglGetConfigAttrib(display, config, EGL_STENCIL_SIZE, &stencil);
        EXPECT_EQ(chosen ? 24 : 0, depth);
        EXPECT_EQ(chosen ? 8 : 0, stencil);
        const EGLint size[] = { EGL_WIDTH, 4, EGL_HEIGHT, 4, EGL_NONE };
        const EGLSurface surface = eglCreatePbufferSurface(display, config, size);
        ASSERT_NE(EGL_NO_SURFACE, surface);
        ASSERT_TRUE(eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(context->eglContext())));
        GLint depthBits = -1, stencilBits = -1;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        EXPECT_EQ(chosen ? 24 : 0, depthBits);
        EXPECT_EQ(chosen ? 8 : 0, stencilBits);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(display, surface);
        context->release();
    }
    EXPECT_TRUE(before->hostHasDepthAndStencil()) << "the default";
    before->release();
}

TEST_F(EAGLContextTests, TheCurrentContextIsPerThreadAndGroupsShareObjects)
{
    EAGLContext* first = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (first == nullptr)
        GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine";
    EAGLContext* second = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3, first->sharegroup());
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first->sharegroup(), second->sharegroup());

    ASSERT_TRUE(EAGLContext::setCurrentContext(first));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glFlush();

    bool otherSawNone = false;
    bool sharedVisible = false;
    std::thread other([&] {
        otherSawNone = EAGLContext::currentContext() == nullptr;
        if (EAGLContext::setCurrentContext(second))
            sharedVisible = glIsBuffer(buffer) == GL_TRUE;
        EAGLContext::setCurrentContext(nullptr);
    });
    other.join();
    EXPECT_TRUE(otherSawNone);
    EXPECT_TRUE(sharedVisible);
    EXPECT_EQ(first, EAGLContext::currentContext());
    second->release();
    first->release();
}

TEST_F(EAGLContextTests, OtherAPIsAreRefused)
{
    EXPECT_EQ(nullptr, EAGLContext::initWithAPI(static_cast<EAGLRenderingAPI>(1)));
    EXPECT_EQ(nullptr, EAGLContext::initWithAPI(static_cast<EAGLRenderingAPI>(4)));
}

namespace
{
    // A current ES 3 context and a renderbuffer bound to a framebuffer, or null (skip).
    EAGLContext* CurrentContextWithRenderbuffer(GLuint& renderbuffer, GLuint& framebuffer)
    {
        EAGLContext* context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (context == nullptr || !EAGLContext::setCurrentContext(context))
            return context;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return context;
    }

    // What the renderbuffer tests share: the context above and a layer, all released at the end.
    struct RenderbufferScene
    {
        GLuint renderbuffer = 0;
        GLuint framebuffer = 0;
        EAGLContext* context = CurrentContextWithRenderbuffer(renderbuffer, framebuffer);
        CAEAGLLayer* layer = new CAEAGLLayer();

        ~RenderbufferScene()
        {
            if (context != nullptr)
            {
                glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
                context->renderbufferStorage(GL_RENDERBUFFER, nullptr);
                glDeleteRenderbuffers(1, &renderbuffer);
                glDeleteFramebuffers(1, &framebuffer);
                context->release();
            }
            layer->release();
        }
    };

    // The renderbuffer tests run in that scene, or are skipped where EGL makes no context; the
    // scene goes before the base clears the current context, so its GL objects are deleted.
    struct EAGLRenderbufferTests : EAGLContextTests
    {
        void SetUp() override
        {
            scene.emplace();
            context = scene->context;
            layer = scene->layer;
            if (context == nullptr)
                GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine";
        }
        void TearDown() override
        {
            scene.reset();
            EAGLContextTests::TearDown();
        }

        std::optional<RenderbufferScene> scene;
        EAGLContext* context = nullptr;
        CAEAGLLayer* layer = nullptr;
    };

    GLint RenderbufferSize(GLenum which)
    {
        GLint value = -1;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, which, &value);
        return value;
    }
}

TEST_F(EAGLRenderbufferTests, LayerStorageHasThePixelSizeAndNilDetaches)
{
    layer->setBounds(CGRectMake(0, 0, 10.5, 7));
    layer->setContentsScale(3);
    ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, layer));
    EXPECT_EQ(31, RenderbufferSize(GL_RENDERBUFFER_WIDTH));
    EXPECT_EQ(21, RenderbufferSize(GL_RENDERBUFFER_HEIGHT));
    EXPECT_EQ(GLint(GL_RGBA8), RenderbufferSize(GL_RENDERBUFFER_INTERNAL_FORMAT));
    EXPECT_EQ(2, layer->retainCount()); // the drawable's reference

    ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, nullptr));
    EXPECT_EQ(0, RenderbufferSize(GL_RENDERBUFFER_WIDTH));
    EXPECT_EQ(1, layer->retainCount());
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER)); // no drawable any more

    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_FALSE(context->renderbufferStorage(GL_RENDERBUFFER, layer)); // nothing bound
}

// A layer over the driver's largest renderbuffer is refused without a GL error left behind, and
// does not become the drawable; the host asks the same largest size before it launches.
TEST_F(EAGLRenderbufferTests, ALayerTooLargeForTheDriverIsRefused)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    EXPECT_EQ(largest, EAGLContext::hostMaxRenderbufferSize());
    EXPECT_EQ(context, EAGLContext::currentContext());
    for (const CGSize size : { CGSize{ double(largest) + 1, 1 }, CGSize{ 1, double(largest) / 4 + 1 } })
    {
        layer->setBounds(CGRectMake(0, 0, size.width, size.height));
        layer->setContentsScale(size.width > 1 ? 1 : 4);
        EXPECT_FALSE(context->renderbufferStorage(GL_RENDERBUFFER, layer)) << size.width << " x " << size.height;
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        EXPECT_EQ(1, layer->retainCount());
        EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));
    }
    layer->setBounds(CGRectMake(0, 0, double(largest) / 4, 1));
    layer->setContentsScale(4);
    EXPECT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, layer)) << "the largest size itself";
    EXPECT_EQ(largest, RenderbufferSize(GL_RENDERBUFFER_WIDTH));
}

// The capture's first row is the image's top: GL's last row.
TEST_F(EAGLRenderbufferTests, HeadlessPresentCapturesTheImageTopDownAndRestoresBindings)
{
    layer->setBounds(CGRectMake(0, 0, 4, 2));
    ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, layer));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene->renderbuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 1, 4, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    char folder[] = "/tmp/trelm-eagl-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    EAGLContext::hostSetCaptureFolder(folder);
    const long frame = EAGLContext::hostPresentCount() + 1;
    ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EAGLContext::hostSetCaptureFolder("");
    GLint read = -1, draw = -1;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    EXPECT_EQ(GLint(scene->framebuffer), read);
    EXPECT_EQ(GLint(scene->framebuffer), draw);

    char name[64];
    std::snprintf(name, sizeof(name), "%s/frame-%06ld.png", folder, frame);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, name)) << name;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(4u, image.width);
    EXPECT_EQ(2u, image.height);
    EXPECT_EQ(255, pixels[0]);      // top row red
    EXPECT_EQ(0, pixels[1]);
    EXPECT_EQ(255, pixels[16 + 1]); // bottom row green
    EXPECT_EQ(0, pixels[16]);
    std::filesystem::remove_all(folder);
}

// A frame that cannot be written fails its present and stops the capture, so the host can end
// the run instead of printing an error a frame and exiting as if all was written.
TEST_F(EAGLRenderbufferTests, AFrameThatCannotBeWrittenStopsTheCapture)
{
    layer->setBounds(CGRectMake(0, 0, 4, 2));
    ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, layer));

    char folder[] = "/tmp/trelm-eagl-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    char name[64];
    std::snprintf(name, sizeof(name), "%s/frame-%06ld.png", folder, EAGLContext::hostPresentCount() + 1);
    ASSERT_TRUE(std::filesystem::create_directory(name)); // the frame's file cannot be made
    EAGLContext::hostSetCaptureFolder(folder);
    EXPECT_FALSE(EAGLContext::hostCaptureFailed());
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_TRUE(EAGLContext::hostCaptureFailed());
    EXPECT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER)); // no capture any more
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(1u, entries) << "a frame was written after the failed one";
    EXPECT_TRUE(EAGLContext::hostCaptureFailed());
    EAGLContext::hostSetCaptureFolder("");
    EXPECT_FALSE(EAGLContext::hostCaptureFailed());
    std::filesystem::remove_all(folder);
}

// In the background the frames are written while the next ones draw: every one is on disk, and
// the same bytes as a frame written in place, once the capture is finished; a frame that cannot
// be written fails the capture at the finish (or at a later present), and no later frame is
// queued.
TEST_F(EAGLRenderbufferTests, BackgroundCaptureWritesEveryFrameByTheFinishAndFailsLikeInPlace)
{
    layer->setBounds(CGRectMake(0, 0, 4, 2));
    ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, layer));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene->renderbuffer);
    char inPlace[] = "/tmp/trelm-eagl-XXXXXX";
    char background[] = "/tmp/trelm-eagl-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(inPlace));
    ASSERT_NE(nullptr, mkdtemp(background));
    auto frameFile = [](const char* folder, long frame) {
        char name[64];
        std::snprintf(name, sizeof(name), "%s/frame-%06ld.png", folder, frame);
        return std::string(name);
    };
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    glClearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EAGLContext::hostSetCaptureFolder(inPlace);
    const long reference = EAGLContext::hostPresentCount() + 1;
    ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));

    EAGLContext::hostSetCaptureFolder(background, true);
    const long first = EAGLContext::hostPresentCount() + 1;
    constexpr long kFrames = 20;
    for (long i = 0; i < kFrames; ++i)
        ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_TRUE(EAGLContext::hostFinishCapture());
    const std::string expected = bytesOf(frameFile(inPlace, reference));
    ASSERT_FALSE(expected.empty());
    for (long frame = first; frame < first + kFrames; ++frame)
        EXPECT_EQ(expected, bytesOf(frameFile(background, frame))) << frame;

    // The next frame's file cannot be made.
    const long failing = EAGLContext::hostPresentCount() + 1;
    ASSERT_TRUE(std::filesystem::create_directory(frameFile(background, failing)));
    EXPECT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER)); // queued; fails on its thread
    EXPECT_FALSE(EAGLContext::hostFinishCapture());
    EXPECT_TRUE(EAGLContext::hostCaptureFailed());
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER)); // the capture has stopped
    EXPECT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_FALSE(EAGLContext::hostFinishCapture());
    EXPECT_FALSE(std::filesystem::exists(frameFile(background, failing + 1)));
    EXPECT_FALSE(std::filesystem::exists(frameFile(background, failing + 2)));
    EAGLContext::hostSetCaptureFolder("");
    EXPECT_FALSE(EAGLContext::hostCaptureFailed());
    std::filesystem::remove_all(inPlace);
    std::filesystem::remove_all(background);
}

// EGL may answer any "gl" name with a dispatch stub, so only a present one is checked here;
// the extension list decides whether a stub is used.
TEST_F(EAGLContextTests, EntryPointsComeFromEGL)
{
    EXPECT_NE(nullptr, EAGLContext::getProcAddress("glBindFramebuffer"));
}
