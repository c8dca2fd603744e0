#include "Platform/Host/WindowHost.h"
#include "Platform/GameController/GameController.h"
#include "Platform/Host/HostInputDelivery.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostSDLControllers.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLShmPresenter.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Host/HostTouches.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::vector<std::string> s_WindowCalls;

    class WindowRecordingDelegate : public UIApplicationDelegate
    {
    public:
        void applicationDidBecomeActive(UIApplication*) override { s_WindowCalls.push_back("active"); }
        void applicationWillResignActive(UIApplication*) override { s_WindowCalls.push_back("resign"); }
        void applicationDidEnterBackground(UIApplication*) override { s_WindowCalls.push_back("background"); }
        void applicationWillEnterForeground(UIApplication*) override { s_WindowCalls.push_back("foreground"); }
        void applicationWillTerminate(UIApplication*) override { s_WindowCalls.push_back("terminate"); }
    };

    UIApplicationDelegate* MakeWindowRecordingDelegate() { return new WindowRecordingDelegate(); }

    void PushWindowEvent(SDL_Window* window, Uint8 kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = kind;
        SDL_PushEvent(&event);
    }

    // Focus lost, minimised, restored, focus regained, then the close; the run over the window
    // with the recording delegate, which ends with the close.
    void RunThroughFocusLossToClose(WindowHost* host)
    {
        for (Uint8 kind : { SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                            SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_CLOSE })
            PushWindowEvent(host->window(), kind);
        UIApplicationRegisterDelegateClass("WindowRecordingDelegate", &MakeWindowRecordingDelegate);
        UIApplicationSetHost(host);
        EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "WindowRecordingDelegate"));
        UIApplicationSetHost(nullptr);
    }
}

namespace
{
    void PushFinger(Uint32 type, SDL_FingerID finger)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        event.tfinger.x = 0.5f;
        event.tfinger.y = 0.5f;
        SDL_PushEvent(&event);
    }
}

// An unreachable display: SDL is asked for X11 or Wayland only, so no window opens (the player
// then runs headless with its one line) where SDL's offscreen driver opened one that nothing
// shows and whose GL surface failed.
TEST(WindowHostTests, AnUnreachableDisplayOpensNoWindow)
{
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":424242", 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            std::string error;
            WindowHost* host = WindowHost::Open(HostOptions(), "unreachable", &error);
            std::fprintf(stderr, "window %s, reason '%s'\n", host != nullptr ? "opened" : "refused", error.c_str());
            // No exit handlers: the parent's GL driver (a repeated run's) would join its threads,
            // which this child does not have.
            _exit(host != nullptr ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "window refused, reason '.+'");
}

namespace
{
    // A child's environment for one case: value, or none when null.
    void SetOrUnset(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
}

// Without XAUTHORITY the X connection's authority file is found as "$HOME/.Xauthority" by a
// library that is not safe from two threads: SDL's start names that default (the same file)
// before the launch's threads connect, and leaves a given one, or none without a home, alone.
TEST(WindowHostTests, SDLsStartNamesTheDefaultXAuthorityFile)
{
    struct Case
    {
        const char* name;
        const char* home;      // null: unset
        const char* authority; // null: unset
        const char* expected;
    };
    const Case cases[] = {
        { "a home", "/home/player", nullptr, "xauthority '/home/player/.Xauthority'" },
        { "the root as home", "/", nullptr, "xauthority '/.Xauthority'" },
        { "one given", "/home/player", "/run/elsewhere", "xauthority '/run/elsewhere'" },
        { "no home", nullptr, nullptr, "xauthority 'unset'" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EXIT(
            {
                SetOrUnset("HOME", c.home);
                SetOrUnset("XAUTHORITY", c.authority);
                WindowHost::StartSDL();
                const char* authority = std::getenv("XAUTHORITY");
                std::fprintf(stderr, "xauthority '%s'\n", authority != nullptr ? authority : "unset");
                // No exit handlers: SDL stays started in this child.
                _exit(0);
            },
            ::testing::ExitedWithCode(0), c.expected)
            << c.name;
    }
}

// Without a session bus libdbus forks to run dbus-launch. SDL's start skips that fork only where
// it can only fail: every other way to a bus (an address given, a bus in the runtime folder, a
// dbus-launch to run) is left as it was. Each case in a child of its own: it sets the environment.
TEST(WindowHostTests, SessionBusAutolaunchIsSkippedOnlyWhereItCannotWork)
{
    if (access("/usr/bin/dbus-launch", X_OK) == 0)
        GTEST_SKIP() << "dbus-launch is installed in its own folder: autolaunch can work here";
    char folder[] = "/tmp/trelm-session-bus-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string root(folder);
    for (const char* sub : { "/run", "/bin", "/empty" })
        ASSERT_EQ(0, mkdir((root + sub).c_str(), 0700));
    // A stand-in for the bus's socket, and a dbus-launch that finds no bus.
    std::FILE* bus = std::fopen((root + "/run/bus").c_str(), "w");
    ASSERT_NE(nullptr, bus);
    std::fclose(bus);
    std::FILE* launcher = std::fopen((root + "/bin/dbus-launch").c_str(), "w");
    ASSERT_NE(nullptr, launcher);
    std::fputs("#!/bin/sh\nexit 1\n", launcher);
    std::fclose(launcher);
    ASSERT_EQ(0, chmod((root + "/bin/dbus-launch").c_str(), 0700));

    struct Case
    {
        const char* name;
        const char* address;   // nullptr: unset
        const char* runtime;   // nullptr: unset
        std::string path;
        const char* expected;
    };
    const Case cases[] = {
        { "no bus and no dbus-launch", nullptr, "/empty", root + "/empty::/nonexistent", "address 'disabled:'" },
        { "no runtime folder either", nullptr, nullptr, root + "/empty", "address 'disabled:'" },
        { "an address given", "unix:path=/nonexistent/bus", "/empty", root + "/empty", "address 'unix:path=/nonexistent/bus'" },
        { "a bus in the runtime folder", nullptr, "/run", root + "/empty", "address 'unset'" },
        { "dbus-launch on the search path", nullptr, "/empty", root + "/empty:" + root + "/bin", "address 'unset'" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EXIT(
            {
                SetOrUnset("DBUS_SESSION_BUS_ADDRESS", c.address);
                SetOrUnset("XDG_RUNTIME_DIR", c.runtime != nullptr ? (root + c.runtime).c_str() : nullptr);
                setenv("PATH", c.path.c_str(), 1);
                WindowHost::StartSDL();
                const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
                std::fprintf(stderr, "address '%s'\n", address != nullptr ? address : "unset");
                // No exit handlers: SDL stays started in this child.
                _exit(0);
            },
            ::testing::ExitedWithCode(0), c.expected)
            << c.name;
    }
    for (const char* file : { "/run/bus", "/bin/dbus-launch" })
        unlink((root + file).c_str());
    for (const char* sub : { "/run", "/bin", "/empty", "" })
        rmdir((root + sub).c_str());
}

// A touch-screen finger pressed while there was no key window was refused: it holds no id, so
// its release does not end the next finger given that id.
TEST(WindowHostTests, AFingerWhoseBeganWasRefusedHoldsNoId)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    HostOptions options;
    std::string error;
    WindowHost* host = WindowHost::Open(options, "WindowHostTests", &error);
    ASSERT_NE(nullptr, host) << error;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window manager's own events
    ASSERT_EQ(nullptr, UIWindow::keyWindow());
    PushFinger(SDL_FINGERDOWN, 7);
    host->deliverPendingEvents();

    UIWindow* window = new UIWindow();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    PushFinger(SDL_FINGERDOWN, 8);
    PushFinger(SDL_FINGERUP, 7);
    host->deliverPendingEvents();
    EXPECT_EQ(std::vector<int>{ 1 }, HostTouches::LiveIds()) << "the second finger is still down";

    HostTouches::Clear();
    window->release();
    delete host;
}

// Runs only with a display (CI runs it under Xvfb through the WindowHostUnderXvfb test).
TEST(WindowHostTests, WindowEventsMapToTheLifeCycleAndCloseEndsWithZero)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    HostOptions options;
    std::string error;
    WindowHost* host = WindowHost::Open(options, "WindowHostTests", &error);
    ASSERT_NE(nullptr, host) << error;
    EXPECT_EQ(375, UIScreen::mainScreen()->bounds().size.width);
    EXPECT_EQ(1, UIScreen::mainScreen()->scale());

    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window manager's own focus events
    s_WindowCalls.clear();
    RunThroughFocusLossToClose(host);
    EXPECT_TRUE(host->closed());
    delete host;
    EXPECT_EQ((std::vector<std::string>{ "active", "resign", "background", "foreground", "active", "resign", "background", "terminate" }),
              s_WindowCalls);
}

// A run with a frame count stays active in the foreground though the window loses its focus
// (another window opens on the display) or is minimised: an inactive player presents nothing,
// and the run would never reach its count.
TEST(WindowHostTests, AFrameCountedRunStaysActiveWhateverTheFocus)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    HostOptions options;
    options.frames = 3;
    std::string error;
    WindowHost* host = WindowHost::Open(options, "WindowHostTests", &error);
    ASSERT_NE(nullptr, host) << error;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    s_WindowCalls.clear();
    RunThroughFocusLossToClose(host);
    delete host;
    EXPECT_EQ((std::vector<std::string>{ "active", "resign", "background", "terminate" }), s_WindowCalls) << "only the close's own steps";
}

// The application's idle timer holds the desktop's screen saver off while disabled, also when
// it was disabled before the window opened.
TEST(WindowHostTests, TheIdleTimerHoldsTheScreenSaverOff)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    UIApplication* application = UIApplication::sharedApplication();
    HostOptions options;
    std::string error;
    std::unique_ptr<WindowHost> host(WindowHost::Open(options, "WindowHostTests", &error));
    ASSERT_NE(nullptr, host) << error;
    UIApplicationSetHost(host.get());
    EXPECT_EQ(SDL_TRUE, SDL_IsScreenSaverEnabled());
    application->setIdleTimerDisabled(true);
    EXPECT_EQ(SDL_FALSE, SDL_IsScreenSaverEnabled());
    application->setIdleTimerDisabled(false);
    EXPECT_EQ(SDL_TRUE, SDL_IsScreenSaverEnabled());
    UIApplicationSetHost(nullptr);
    host.reset();

    application->setIdleTimerDisabled(true);
    host.reset(WindowHost::Open(options, "WindowHostTests", &error));
    ASSERT_NE(nullptr, host) << error;
    EXPECT_EQ(SDL_FALSE, SDL_IsScreenSaverEnabled());
    application->setIdleTimerDisabled(false);
    host.reset();
}

namespace
{
    using CurrentContext = std::unique_ptr<EAGLContext, void (*)(EAGLContext*)>;

    // An OpenGL ES 3 context, current on this thread until the holder goes (null when EGL
    // makes none or it cannot be made current).
    CurrentContext MakeCurrentContext()
    {
        CurrentContext context(EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3), [](EAGLContext* made) {
            EAGLContext::setCurrentContext(nullptr);
            made->release();
        });
        if (context != nullptr && !EAGLContext::setCurrentContext(context.get()))
            context.reset();
        return context;
    }
}

// A window host and an OpenGL ES 3 context current on the test's thread, both closed on every
// path, a failed assertion's too (the context first).
class WindowHostPresentTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
        std::string error;
        host.reset(WindowHost::Open(HostOptions(), "WindowHostTests", &error));
        ASSERT_NE(nullptr, host) << error;
        context = MakeCurrentContext();
        ASSERT_NE(nullptr, context);
    }

    std::unique_ptr<WindowHost> host;
    CurrentContext context{nullptr, nullptr};
};

// A present from a layer-backed renderbuffer of another size than the window's reaches the
// window's EGL surface and swaps. The surface is bound from the layer's storage on, stays bound
// through presents and comes back with its context, so presents switch no surface; a change of
// window unbinds it before the old window can go.
TEST_F(WindowHostPresentTests, PresentsGoToTheWindowThroughEGL)
{
    std::unique_ptr<CAEAGLLayer, void (*)(CAEAGLLayer*)> layer(new CAEAGLLayer(), [](CAEAGLLayer* made) { made->release(); });
    layer->setBounds(CGRectMake(0, 0, 200, 300));
    layer->hostSetShownInWindow(true);
    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, layer.get()));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const long before = EAGLContext::hostPresentCount();
    const EGLSurface window = eglGetCurrentSurface(EGL_DRAW);
    EXPECT_NE(EGL_NO_SURFACE, window);
    EXPECT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(window, eglGetCurrentSurface(EGL_DRAW));
    ASSERT_TRUE(EAGLContext::setCurrentContext(nullptr));
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    EXPECT_EQ(window, eglGetCurrentSurface(EGL_DRAW));
    EXPECT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(window, eglGetCurrentSurface(EGL_DRAW));
    EXPECT_EQ(before + 2, EAGLContext::hostPresentCount());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    GLint draw = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    EXPECT_EQ(GLint(framebuffer), draw);
    EAGLContext::hostSetPresentWindow(nullptr);
    EXPECT_EQ(EGL_NO_SURFACE, eglGetCurrentSurface(EGL_DRAW));
    EXPECT_EQ(context.get(), EAGLContext::currentContext());
    context->renderbufferStorage(GL_RENDERBUFFER, nullptr);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}

namespace
{
    // The window's pixel at (x, y) from the top left, as the X server shows it: 0xRRGGBB.
    unsigned long WindowPixel(SDL_Window* window, int x, int y)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
            return ~0ul;
        XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return ~0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
        XDestroyImage(image);
        return pixel;
    }

    // A layer of width x height stored on the current context, which is to put it through shared
    // memory (no EGL surface bound), cleared to 0xRRGGBB and presented until the window shows
    // that at (x, y): the X server takes the put on its own time, a few frames at most.
    void PutLayerThroughSharedMemory(SDL_Window* window, EAGLContext* context, int width, int height, unsigned long colour, int x, int y)
    {
        std::unique_ptr<CAEAGLLayer, void (*)(CAEAGLLayer*)> layer(new CAEAGLLayer(), [](CAEAGLLayer* made) { made->release(); });
        layer->setBounds(CGRectMake(0, 0, width, height));
        layer->hostSetShownInWindow(true);
        GLuint renderbuffer = 0, framebuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, layer.get()));
        EXPECT_EQ(EGL_NO_SURFACE, eglGetCurrentSurface(EGL_DRAW)) << "not through shared memory at " << width << " x " << height;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        glClearColor(GLfloat((colour >> 16) & 0xFF) / 255.0f, GLfloat((colour >> 8) & 0xFF) / 255.0f, GLfloat(colour & 0xFF) / 255.0f, 1);
        unsigned long shown = ~0ul;
        for (int frame = 0; frame < 100 && shown != colour; ++frame)
        {
            if (frame > 0)
                SDL_Delay(20);
            glClear(GL_COLOR_BUFFER_BIT);
            EXPECT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
            shown = WindowPixel(window, x, y);
        }
        EXPECT_EQ(colour, shown) << std::hex << colour;
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        context->renderbufferStorage(GL_RENDERBUFFER, nullptr);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
    }
}

// A layer of the window's size is put in the window through shared memory (the virtual X
// server takes it): drawn in its renderbuffer, with no EGL surface bound, so EGL never writes
// the image through the socket; a layer of another size is drawn into its renderbuffer and
// copied over through the window's EGL surface. Either way the window shows the frame.
TEST_F(WindowHostPresentTests, ALayerOfTheWindowsSizeIsPutThroughSharedMemory)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(host->window(), &width, &height);
    struct Case
    {
        int width, height;
        bool throughShm;
        GLfloat red, green;
        unsigned long shown;
    };
    const Case cases[] = {{width, height, true, 1, 0, 0xFF0000ul}, {width / 2, height / 2, false, 0, 1, 0x00FF00ul}};
    for (const Case& c : cases)
    {
        std::unique_ptr<CAEAGLLayer, void (*)(CAEAGLLayer*)> layer(new CAEAGLLayer(), [](CAEAGLLayer* made) { made->release(); });
        layer->setBounds(CGRectMake(0, 0, c.width, c.height));
        layer->hostSetShownInWindow(true);
        GLuint renderbuffer = 0, framebuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, layer.get()));
        EXPECT_FALSE(context->hostDrawsInWindow(renderbuffer)) << c.width << " x " << c.height << " in " << width << " x " << height;
        EXPECT_EQ(c.throughShm, eglGetCurrentSurface(EGL_DRAW) == EGL_NO_SURFACE) << c.width << " x " << c.height;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(c.red, c.green, 0, 1);
        // The window maps and takes the swapped image on the X server's own time: a few frames
        // at most.
        unsigned long shown = ~0ul;
        for (int frame = 0; frame < 100 && shown != c.shown; ++frame)
        {
            if (frame > 0)
                SDL_Delay(20);
            glClear(GL_COLOR_BUFFER_BIT);
            EXPECT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
            shown = WindowPixel(host->window(), width / 2, height / 2);
        }
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        EXPECT_EQ(c.shown, shown) << std::hex << c.shown;
        context->renderbufferStorage(GL_RENDERBUFFER, nullptr);
        EXPECT_FALSE(context->hostDrawsInWindow(renderbuffer));
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
    }
}

// The resolve warm-up on another thread (as the launch's early thread draws it) with a window
// whose display takes shared memory opens the context's presenter there and leaves the context as
// it was: no GL error, no binding changed, the calling thread's context current. Taken over by
// this thread, that context then puts a layer of the window's size through shared memory.
TEST_F(WindowHostPresentTests, TheResolveWarmUpOpensTheWindowsSharedMemoryAhead)
{
    CurrentContext warmed(EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3), [](EAGLContext* made) {
        if (EAGLContext::currentContext() == made)
            EAGLContext::setCurrentContext(nullptr);
        made->release();
    });
    ASSERT_NE(nullptr, warmed);
    bool resolved = false;
    EAGLContext* currentThere = nullptr;
    std::thread([&] {
        resolved = warmed->hostWarmMultisampleResolve();
        currentThere = EAGLContext::currentContext();
    }).join();
    EXPECT_TRUE(resolved);
    EXPECT_EQ(nullptr, currentThere);
    EXPECT_EQ(context.get(), EAGLContext::currentContext());

    ASSERT_TRUE(EAGLContext::setCurrentContext(warmed.get()));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    for (const GLenum binding : { GL_READ_FRAMEBUFFER_BINDING, GL_DRAW_FRAMEBUFFER_BINDING, GL_RENDERBUFFER_BINDING })
    {
        GLint name = -1;
        glGetIntegerv(binding, &name);
        EXPECT_EQ(0, name) << std::hex << binding;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(host->window(), &width, &height);
    PutLayerThroughSharedMemory(host->window(), warmed.get(), width, height, 0x0000FFul, width / 2, height / 2);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
}

// A presenter makes its frames' shared memory for the window's size ahead, on a thread of its
// own: one dropped at once waits for it, and a context warmed up (which opens its presenter) is
// still put through shared memory at the window's new size when the window was resized before
// its first present.
TEST_F(WindowHostPresentTests, TheSharedMemoryMadeAheadFollowsTheWindowToTheFirstPresent)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_TRUE, SDL_GetWindowWMInfo(host->window(), &info));
    for (int round = 0; round < 3; ++round)
        EXPECT_NE(nullptr, EAGLShmPresenter::Open(uint32_t(info.info.x11.window))) << "dropped at once, round " << round;

    auto warmOnAnotherThread = [] {
        CurrentContext warmed(EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3), [](EAGLContext* made) {
            if (EAGLContext::currentContext() == made)
                EAGLContext::setCurrentContext(nullptr);
            made->release();
        });
        bool resolved = false;
        if (warmed != nullptr)
            std::thread([&] { resolved = warmed->hostWarmMultisampleResolve(); }).join();
        EXPECT_TRUE(resolved);
        return warmed;
    };
    int width = 0, height = 0;
    SDL_GetWindowSize(host->window(), &width, &height);
    CurrentContext warmed = warmOnAnotherThread();
    ASSERT_NE(nullptr, warmed);
    width -= 40;
    height -= 20;
    SDL_SetWindowSize(host->window(), width, height);
    int shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(host->window(), &shownWidth, &shownHeight);
    ASSERT_EQ(width, shownWidth);
    ASSERT_EQ(height, shownHeight);
    ASSERT_TRUE(EAGLContext::setCurrentContext(warmed.get()));
    PutLayerThroughSharedMemory(host->window(), warmed.get(), width, height, 0xFFFF00ul, width - 1, height - 1);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
}

// SDL key and modifiers -> the key line's name.
TEST(WindowHostTests, SDLKeysNameTheirKeyCommand)
{
    struct Row
    {
        int32_t sym;
        uint16_t modifiers;
        const char* name;
    };
    const Row rows[] = {
        { SDLK_a, KMOD_NONE, "a" },
        { SDLK_a, KMOD_LSHIFT, "A" },
        { SDLK_5, KMOD_NONE, "5" },
        { SDLK_KP_5, KMOD_NUM, "[5]" },
        { SDLK_KP_0, KMOD_NONE, "[0]" },
        { SDLK_KP_ENTER, KMOD_NONE, "enter" },
        { SDLK_UP, KMOD_NONE, "up" },
        { SDLK_ESCAPE, KMOD_NONE, "escape" },
        { SDLK_SPACE, KMOD_NONE, "space" },
        { SDLK_SLASH, KMOD_NONE, "/" },
        { SDLK_a, KMOD_LCTRL, "" },
        { SDLK_LSHIFT, KMOD_LSHIFT, "left shift" },
        { SDLK_RCTRL, KMOD_RCTRL, "left ctrl" },
        { SDLK_LALT, KMOD_LALT, "left alt" },
        { SDLK_RGUI, KMOD_RGUI, "left cmd" },
        { SDLK_CAPSLOCK, KMOD_CAPS, "caps lock" },
        { SDLK_F1, KMOD_NONE, "" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(HostKeyNameForSDLKey(row.sym, row.modifiers), row.name) << row.sym;
}

// A virtual SDL game controller: connected with SDL's name, its buttons and axes on the
// stand-in's elements, gone when detached. Needs no display.
TEST(WindowHostTests, SDLGameControllersBecomeControllers)
{
    HostSDLControllers controllers;
    ASSERT_TRUE(controllers.Open());
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    auto pump = [&] {
        SDL_GameControllerUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            controllers.HandleEvent(event);
    };
    pump();
    ASSERT_EQ(GCController::controllers().size(), 1u);
    GCController* controller = GCController::controllers()[0];
    EXPECT_TRUE(controller->isAttachedToDevice());
    EXPECT_FALSE(controller->vendorName().empty());
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pump();
    GCExtendedGamepad* pad = controller->extendedGamepad();
    EXPECT_TRUE(pad->buttonA.isPressed);
    EXPECT_EQ(pad->buttonA.value, 1.0f);
    EXPECT_EQ(pad->leftThumbstick.yAxis.value, 1.0f) << "up is positive";
    EXPECT_EQ(pad->rightTrigger.value, 1.0f);
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_TRUE(GCController::controllers().empty());
    controllers.Close();
    std::string reason;
    EXPECT_FALSE(GCLoadControllerFramework(kGameControllerFrameworkPath, &reason));
    EXPECT_EQ(reason, "framework missing");
}

namespace
{
    std::vector<std::string> s_WindowKeys;
    void CollectWindowKey(const char* name, bool down) { s_WindowKeys.push_back(std::string(name) + (down ? " down" : " up")); }

    void PushKey(SDL_Window* window, Uint32 type, SDL_Keycode sym, Uint16 modifiers)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(window);
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }
}

// Key presses reach the key receiver and the recording as key lines; releases do not.
TEST(WindowHostTests, KeyPressesAreDeliveredAndRecorded)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    char path[] = "/tmp/window-keys-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    HostOptions options;
    options.record = path;
    std::string error;
    WindowHost* host = WindowHost::Open(options, "WindowHostTests", &error);
    ASSERT_NE(nullptr, host) << error;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    PushKey(host->window(), SDL_KEYDOWN, SDLK_a, KMOD_NONE);
    PushKey(host->window(), SDL_KEYUP, SDLK_a, KMOD_NONE);
    PushKey(host->window(), SDL_KEYDOWN, SDLK_b, KMOD_LSHIFT);
    PushKey(host->window(), SDL_KEYDOWN, SDLK_F1, KMOD_NONE);
    PushWindowEvent(host->window(), SDL_WINDOWEVENT_CLOSE);
    s_WindowKeys.clear();
    SetHostKeyReceiver(&CollectWindowKey);
    UIApplicationRegisterDelegateClass("WindowRecordingDelegate", &MakeWindowRecordingDelegate);
    UIApplicationSetHost(host);
    EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "WindowRecordingDelegate"));
    UIApplicationSetHost(nullptr);
    SetHostKeyReceiver(nullptr);
    delete host;
    EXPECT_EQ((std::vector<std::string>{ "a down", "B down" }), s_WindowKeys);
    HostInputFile file;
    ASSERT_TRUE(ReadHostInputFile(path, file, error)) << error;
    std::vector<std::string> recorded;
    for (const HostInputEvent& event : file.events)
        if (event.kind == HostInputEvent::Kind::kKey)
            recorded.push_back(event.key + (event.down ? " down" : " up"));
    EXPECT_EQ(s_WindowKeys, recorded);
    std::remove(path);
}

// With a window the general pasteboard is SDL's clipboard (the X selection other clients read);
// closing the window gives the process its own pasteboard again.
TEST(WindowHostTests, ThePasteboardIsTheWindowsClipboard)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    UIPasteboard::generalPasteboard().setString("own");
    std::string error;
    WindowHost* host = WindowHost::Open(HostOptions(), "WindowHostTests", &error);
    ASSERT_NE(nullptr, host) << error;
    UIPasteboard::generalPasteboard().setString("caf\xc3\xa9");
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ("caf\xc3\xa9", text);
    SDL_free(text);
    ASSERT_EQ(0, SDL_SetClipboardText("from SDL"));
    EXPECT_EQ("from SDL", UIPasteboard::generalPasteboard().string());
    delete host;
    EXPECT_EQ("own", UIPasteboard::generalPasteboard().string());
}
