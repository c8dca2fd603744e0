// Grabs of the OpenGL ES device: a rectangle of the active colour target copied into a render
// texture's colour surface. The copy method follows what the driver can do with the two
// formats: a straight multisample resolve for whole matching surfaces, glCopyTexSubImage2D, a
// framebuffer blit, a draw of the source texture through the blitter, or a read through the
// CPU converted to RGBA8. Multisampled sources that cannot be resolved straight into the destination are
// resolved into a temporary surface first.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/ReadLayoutGLES.h"
#include "Runtime/GfxDevice/opengles/ResolveTemporaryGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/RectInt.h"

#include <GLES3/gl3.h>


namespace GrabGLES
{
    // Barrier kinds before the destination is written: by a framebuffer operation, by a
    // texture update, and by a pixel read (glReadPixels).
    constexpr int kBarrierFramebuffer = 9;
    constexpr int kBarrierTextureUpdate = 7;
    constexpr int kBarrierPixelBuffer = 6;
    // Read selector of the blits: the back buffer of a default framebuffer, else colour
    // attachment 0, where the active set holds its first colour.
    int ReadSelector(GLObjectRef framebuffer) { return framebuffer.name == 0 ? 2 : 3; }

    // A surface without a format (a back buffer whose display named none) counts as RGBA8.
    uint32_t SurfaceFormat(const RenderSurfaceGLES& surface)
    {
        const uint32_t format = surface.backBuffer ? GetGraphicsCaps().defaultFormat : surface.graphicsFormat;
        return format != kFormatNone ? format : uint32_t(kFormatRGBA8_UNorm);
    }

    bool HasComponentsOf(uint32_t source, uint32_t destination)
    {
        return GetColorComponentCount(source) >= GetColorComponentCount(destination) && GetAlphaComponentCount(source) >= GetAlphaComponentCount(destination);
    }

    GLObjectRef FramebufferOf(FrameBufferGLES& frameBuffer, RenderSurfaceGLES& surface)
    {
        RenderTargetSetup set;
        set.color[0] = &surface;
        set.colorCount = 1;
        return frameBuffer.GetOrCreate(set);
    }
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height)
{
    using namespace GrabGLES;
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    if (surface == nullptr || surface->backBuffer || frameBuffer == nullptr || width <= 0 || height <= 0)
        return;
    frameBuffer->BeginPass(false);
    RenderSurfaceGLES* source = static_cast<RenderSurfaceGLES*>(frameBuffer->GetActiveSet().color[0]);
    RenderSurfaceGLES& destination = *static_cast<RenderSurfaceGLES*>(surface);
    const TextureGLES* target = destination.textureID != 0 ? m_TextureIdMap.GetResource(destination.textureID) : nullptr;
    if (source == nullptr || target == nullptr || target->name == 0)
        return;
    const uint32_t destinationFormat = SurfaceFormat(destination);

    const GLObjectRef draw = m_Api.GetFramebufferBinding(kFramebufferDraw);
    const GLObjectRef read = m_Api.GetFramebufferBinding(kFramebufferRead);
    m_Api.BindFramebuffer(kFramebufferRead, draw.name, draw.context);
    const auto restoreBindings = [&] {
        m_Api.BindFramebuffer(kFramebufferDraw, draw.name, draw.context);
        m_Api.BindFramebuffer(kFramebufferRead, read.name, read.context);
    };

    if (frameBuffer->NeedsResolve(source, &destination))
    {
        IssueMemoryBarrierIfWritten(target->lastWriteClock, kBarrierFramebuffer);
        const uint32_t sourceFormat = SurfaceFormat(*source);
        const bool wholeSurface = x == 0 && y == 0 && width == source->width && height == source->height;
        if (wholeSurface && (sourceFormat == destinationFormat || HasComponentsOf(sourceFormat, destinationFormat)))
        {
            m_Api.BlitFramebuffer(draw, ReadSelector(draw), FramebufferOf(*frameBuffer, destination), width, height, 0);
            restoreBindings();
            return;
        }
    }
    // Resolves (when still needed) and binds the temporary as the read framebuffer.
    const ResolveTemporaryGLES temporary(*this, *source, &destination);
    if (temporary.Get() != nullptr)
        source = temporary.Get();
    const uint32_t sourceFormat = SurfaceFormat(*source);

    BindTextureOnUnit0(target->name, target->target);
    IssueMemoryBarrierIfWritten(target->lastWriteClock, kBarrierTextureUpdate);
    const TextureGLES* sourceTexture = source->textureID != 0 ? m_TextureIdMap.GetResource(source->textureID) : nullptr;
    const bool sourceInteger = IsIntegerFormat(sourceFormat);
    if (sourceTexture == nullptr || sourceTexture->name == 0 || sourceInteger)
    {
        const bool sameIntegerness = sourceInteger == IsIntegerFormat(destinationFormat);
        const bool desktop = IsDesktopLevel(GetGraphicsCaps().gles.level);
        if (sourceFormat == destinationFormat || (sameIntegerness && desktop)
            || (sameIntegerness && !IsFloatFormat(sourceFormat) && HasComponentsOf(sourceFormat, destinationFormat)))
            m_Api.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        else if (GetGraphicsCaps().gles.hasBlitFramebuffer && sameIntegerness)
        {
            const GLObjectRef from = m_Api.GetFramebufferBinding(kFramebufferRead);
            m_Api.Blit(from, ReadSelector(from), FramebufferOf(*frameBuffer, destination), GLObjectRef{0, kAnyGLContext},
                ApiGLES::RectGLES{x, y, width, height}, ApiGLES::RectGLES{0, 0, width, height}, 0);
        }
        else
        {
            IssueMemoryBarrierIfWritten(target->lastWriteClock, kBarrierPixelBuffer);
            // GL reads float targets only as floats: those are read so and converted to RGBA8.
            const ReadLayoutGLES layout = ChooseReadLayoutGLES(m_Api, sourceFormat);
            Image read(width, height, layout.textureFormat, kMemTempAlloc);
            m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 4);
            m_Api.glReadPixels(x, y, width, height, GL_RGBA, layout.type, read.GetImageData());
            if (m_Api.CheckErrors("GrabIntoRenderTexture", "Runtime/GfxDevice/opengles/GrabGLES", __LINE__))
            {
                Image pixels(width, height, kTexFormatRGBA8, kMemTempAlloc);
                if (layout.textureFormat != kTexFormatRGBA8)
                    BlitImageAt(pixels, 0, 0, read);
                const Image& upload = layout.textureFormat != kTexFormatRGBA8 ? pixels : read;
                m_Api.UploadTextureRegion(target->name, target->target, kFormatRGBA8_UNorm, 0, 0, 0, 0, width, height, 1,
                    GLsizei(upload.GetRowBytes() * height), upload.GetImageData());
            }
        }
    }
    else
    {
        const GLObjectRef into = FramebufferOf(*frameBuffer, destination);
        m_Api.BindFramebuffer(kFramebufferDraw, into.name, into.context);
        GetGrabBlitter().BlitRegion(*this, source->width, source->height, source->textureID, x, y, width, height, RectInt{0, 0, width, height});
    }
    restoreBindings();
}

TextureBlitterGLES& GfxDeviceGLES::GetGrabBlitter()
{
    m_GrabBlitter.Create(*this, TextureBlitterGLES::kVariantKeepAlpha, false);
    return m_GrabBlitter;
}
