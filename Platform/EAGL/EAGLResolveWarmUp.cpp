#include "Platform/EAGL/EAGLContext.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

namespace
{
    constexpr EGLint kWarmUpSide = 16;
    constexpr GLsizei kWarmUpSamples = 2;

    // On the bound pbuffer: a multisampled colour renderbuffer resolved into the pbuffer itself,
    // or with intoRenderbuffer into an RGBA8 renderbuffer (a driver compiles a resolve for each
    // target format), then every object deleted and every binding back at its default.
    void ResolveIntoBoundPbuffer(bool intoRenderbuffer)
    {
        GLuint renderbuffers[2] = {}, framebuffers[2] = {};
        glGenRenderbuffers(intoRenderbuffer ? 2 : 1, renderbuffers);
        glGenFramebuffers(intoRenderbuffer ? 2 : 1, framebuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kWarmUpSamples, GL_RGBA8, kWarmUpSide, kWarmUpSide);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
        if (intoRenderbuffer)
        {
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWarmUpSide, kWarmUpSide);
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[1]);
        }
        if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glBlitFramebuffer(0, 0, kWarmUpSide, kWarmUpSide, 0, 0, kWarmUpSide, kWarmUpSide, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Idle before another thread takes the context over.
        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glDeleteFramebuffers(2, framebuffers);
        glDeleteRenderbuffers(2, renderbuffers);
        // A driver without multisampling left an error: the context is handed on without it.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }
}

bool EAGLContext::hostWarmMultisampleResolve()
{
    if (m_API < kEAGLRenderingAPIOpenGLES3)
        return false;
    EGLDisplay display = static_cast<EGLDisplay>(eglDisplay());
    const EGLint size[] = { EGL_WIDTH, kWarmUpSide, EGL_HEIGHT, kWarmUpSide, EGL_NONE };
    EGLSurface pbuffer = display != EGL_NO_DISPLAY ? eglCreatePbufferSurface(display, static_cast<EGLConfig>(m_Config), size) : EGL_NO_SURFACE;
    if (pbuffer == EGL_NO_SURFACE)
        return false;
    // The thread's current context is let go through the wrapper (which keeps its record), so
    // that the pbuffer's binding below is the only one EGL has for this thread meanwhile.
    EAGLContext* previous = currentContext();
    if (previous != nullptr)
        previous->retain();
    setCurrentContext(nullptr);
    bool warmed = false;
    if (eglMakeCurrent(display, pbuffer, pbuffer, static_cast<EGLContext>(m_Context)))
    {
        // Frames shown through shared memory are resolved into the layer's RGBA8 renderbuffer;
        // the others into the window's surface, whose formats the pbuffer has.
        const bool intoRenderbuffer = OpenShmPresenter();
        GLint samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &samples);
        warmed = samples >= kWarmUpSamples;
        if (warmed)
            ResolveIntoBoundPbuffer(intoRenderbuffer);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroySurface(display, pbuffer);
    setCurrentContext(previous);
    if (previous != nullptr)
        previous->release();
    return warmed;
}
