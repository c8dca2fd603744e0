// The start-up peer of tools/startup-time: the least a program does to put a first frame on the
// screen the way the player does (an X window, EGL's default display, an OpenGL ES 3 context on
// the player's config, one cleared frame swapped), then a line on standard output, and out.
// Every failure names its step and exits 1.

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace
{
    int Fail(const char* step)
    {
        std::fprintf(stderr, "BareEglFirstFrame: %s failed\n", step);
        return 1;
    }
}

int main(int argc, char**)
{
    if (argc != 1)
    {
        std::fprintf(stderr, "usage: BareEglFirstFrame (no options)\n");
        return 2;
    }
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr)
        return Fail("XOpenDisplay");
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 512, 512, 0, 0, 0);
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
