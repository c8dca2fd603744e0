/*
 * Wraps renderbuffers that already have storage in a framebuffer of the main context and makes
 * them the engine's back buffer, so that frames can be drawn before the display has a surface of
 * its own. The functions share one static state: Begin fills it, Match compares a request with the
 * parameters kept from Begin, End releases the wrappers and leaves a fence, and Wait uses up that
 * fence. The renderbuffers themselves are never deleted here.
 */
#include "Classes/Trelm/EarlyFramesGLES.h"

#include "Classes/Trelm/DisplaySurface.h"
#include "Classes/Trelm/GlesHelper.h"
#include "Classes/TrelmView.h"
#include "Classes/iPhoneGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <GLES3/gl3.h>

namespace
{
    bool s_Active = false;
    uint32_t s_Framebuffer = 0; // the main context's
    RenderSurfaceBase* s_Color = nullptr;
    RenderSurfaceBase* s_Depth = nullptr;
    RenderingSurfaceParams s_Params = {};
    GLsync s_Drawn = nullptr; // the frames' draws, from their end to the wait for them

    // All zero stands for no renderbuffer: a missing depth buffer has format 0 and so gets no
    // stencil attachment.
    struct RenderbufferShape
    {
        GLint width = 0, height = 0, samples = 0, format = 0;
    };

    // Read from the renderbuffer itself: the storage made ahead keeps its shape to itself.
    RenderbufferShape ShapeOf(uint32_t name)
    {
        RenderbufferShape shape;
        GLint previous = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &shape.width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &shape.height);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &shape.samples);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &shape.format);
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous));
        return shape;
    }
}

bool BeginEarlyFramesGLES(const GlesStorageAhead& storage, const RenderingSurfaceParams& params)
{
    // Refusing a second Begin keeps the running framebuffer and surfaces from being overwritten
    // and lost.
    if (s_Active || storage.colorRB == 0 || (storage.depthRB == 0 && params.disableDepthAndStencil == 0))
        return false;
    // A render thread hands the device over for the scope, as for the display's own objects.
    GfxMainThreadOwnershipScope owner;
    EAGLContextSetCurrentAutoRestore scope(IPhoneGetMainContext());
    const RenderbufferShape color = ShapeOf(storage.colorRB);
    const RenderbufferShape depth = storage.depthRB != 0 ? ShapeOf(storage.depthRB) : RenderbufferShape();
    glGenFramebuffers(1, &s_Framebuffer);
    TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, s_Framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, storage.colorRB);
    if (storage.depthRB != 0)
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, storage.depthRB);
    // Only the packed format holds stencil bits; with a depth-only format the stencil attachment
    // stays empty.
    if (depth.format == GL_DEPTH24_STENCIL8)
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, storage.depthRB);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        // s_Active is still false here, so after a failed Begin a call to End does nothing.
        TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &s_Framebuffer);
        s_Framebuffer = 0;
        return false;
    }
    // One description serves both surfaces: a complete framebuffer has the same sample count on
    // all its attachments.
    const DisplayBufferDesc desc = { color.width, color.height, 1, color.samples, 1 };
    s_Color = WrapGLESRenderSurface(nullptr, true, 0, storage.colorRB, uint32_t(color.format), desc);
    s_Depth = storage.depthRB != 0 ? WrapGLESRenderSurface(nullptr, false, 0, storage.depthRB, uint32_t(depth.format), desc)
                                   : UpdateStoragelessRenderSurface(nullptr, false, desc);
    TrelmGLESMakeFramebuffer(s_Color, s_Depth, s_Framebuffer);
    TrelmSetEngineBackbuffer(s_Color, s_Depth);
    s_Params = params;
    s_Active = true;
    return true;
}

bool EarlyFramesGLESActive()
{
    return s_Active;
}

bool EarlyFramesGLESMatch(const RenderingSurfaceParams& params)
{
    // s_Active is tested first because s_Params keeps its values after the frames have ended.
    return s_Active && params.msaaSampleCount == s_Params.msaaSampleCount && params.renderW == s_Params.renderW
        && params.renderH == s_Params.renderH && params.srgb == s_Params.srgb && params.wideColor == s_Params.wideColor
        && params.disableDepthAndStencil == s_Params.disableDepthAndStencil;
}

void EndEarlyFramesGLES()
{
    if (!s_Active)
        return;
    s_Active = false;
    GfxMainThreadOwnershipScope owner;
    EAGLContextSetCurrentAutoRestore scope(IPhoneGetMainContext());
    // Flushed with a fence rather than finished: the wait for the rasteriser comes after the
    // wait for the display's context, beside it.
    s_Drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The wait passes no flush bit and may run on another context, so the fence has to be sent to
    // the GPU here; unflushed, it might never be signalled.
    glFlush();
    ReleaseDisplayRenderSurface(s_Color);
    ReleaseDisplayRenderSurface(s_Depth);
    s_Color = nullptr;
    s_Depth = nullptr;
    TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    TrelmGLESBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &s_Framebuffer);
    s_Framebuffer = 0;
}

void WaitForEarlyFramesGLES()
{
    if (s_Drawn == nullptr)
        return;
    // On this thread: a server-side wait need not order a software driver's draws across
    // contexts.
    glClientWaitSync(s_Drawn, 0, GL_TIMEOUT_IGNORED);
    // Sync objects belong to the share group, so the context that waits can also delete a fence
    // made on the main one.
    glDeleteSync(s_Drawn);
    s_Drawn = nullptr;
}
