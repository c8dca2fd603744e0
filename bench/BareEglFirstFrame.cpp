// The start-up peer of tools/startup-time: the least a program does to put a first frame on the
// screen the way the player does (an X window, EGL's default display, an OpenGL ES 3 context on
// the player's config, one cleared frame swapped), then a line on standard output, and out.
// With --samples N (2 or more) it first draws as the player's display layer does for a quality
// level of N samples a pixel: into N-sample RGBA8 colour and packed depth-stencil renderbuffers
// of the window's size, cleared, their depth and stencil invalidated, the colour resolved into
// the window with glBlitFramebuffer (GL_NEAREST) and the multisampled attachments invalidated
// before the swap. --samples 1 is the plain program, as the display layer then draws in the
// window itself. Every failure names its step and exits 1; a bad command line exits 2.

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    constexpr int kWindowSide = 512;
    constexpr long kMostSamples = 64;

    int Fail(const char* step)
    {
        std::fprintf(stderr, "BareEglFirstFrame: %s failed\n", step);
        return 1;
    }

    // problem holds one %s, for the argument.
    int Usage(const char* problem, const char* argument)
    {
        std::fprintf(stderr, "BareEglFirstFrame: ");
        std::fprintf(stderr, problem, argument);
        std::fprintf(stderr, "\nusage: BareEglFirstFrame [--samples N] (N from 1 to %ld, default 1)\n", kMostSamples);
        return 2;
    }

    // The display layer's multisampled surface, drawn and resolved into the window (bound as
    // framebuffer 0). False with the failing step named.
    bool DrawThroughMultisampledSurface(int samples, const char*& failedStep)
    {
        GLint mostSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &mostSamples);
        if (samples > mostSamples)
        {
            static char step[96];
            std::snprintf(step, sizeof(step), "GL_MAX_SAMPLES (the driver takes %d samples, not %d)", mostSamples, samples);
            failedStep = step;
            return false;
        }
        GLuint renderbuffers[2] = {};
        GLuint framebuffer = 0;
        glGenRenderbuffers(2, renderbuffers);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, kWindowSide, kWindowSide);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, kWindowSide, kWindowSide);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        if (glGetError() != GL_NO_ERROR)
        {
            failedStep = "glRenderbufferStorageMultisample";
            return false;
        }
        if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            failedStep = "glCheckFramebufferStatus (the multisampled framebuffer)";
            return false;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, depthStencil);
        glBlitFramebuffer(0, 0, kWindowSide, kWindowSide, 0, 0, kWindowSide, kWindowSide, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (glGetError() != GL_NO_ERROR)
        {
            failedStep = "glBlitFramebuffer";
            return false;
        }
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 3, attachments);
        return true;
    }
}

int main(int argc, char** argv)
{
    long samples = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--samples") != 0)
            return Usage("unknown option '%s'", argv[i]);
        if (i + 1 >= argc)
            return Usage("'%s' needs a number of samples", argv[i]);
        const char* text = argv[++i];
        char* end = nullptr;
        errno = 0;
        samples = std::strtol(text, &end, 10);
        if (errno != 0 || end == text || *end != '\0' || text[0] < '0' || text[0] > '9' || samples < 1 || samples > kMostSamples)
            return Usage("the number of samples must be a whole number within the range below, not '%s'", text);
    }

    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr)
        return Fail("XOpenDisplay");
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, kWindowSide, kWindowSide, 0, 0, 0);
    XMapWindow(x, window);

    EGLDisplay display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x));
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return Fail("eglInitialize");
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return Fail("eglBindAPI");
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return Fail("eglChooseConfig");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return Fail("eglCreateContext");
    EGLSurface surface = eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window), nullptr);
    if (surface == EGL_NO_SURFACE)
        return Fail("eglCreateWindowSurface");
    if (!eglMakeCurrent(display, surface, surface, context))
        return Fail("eglMakeCurrent");
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    if (samples > 1)
    {
        const char* failedStep = nullptr;
        if (!DrawThroughMultisampledSurface(int(samples), failedStep))
            return Fail(failedStep);
    }
    else
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!eglSwapBuffers(display, surface))
        return Fail("eglSwapBuffers");
    std::printf("presented: frame 1\n");
    std::fflush(stdout);

    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    eglTerminate(display);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
    return 0;
}
