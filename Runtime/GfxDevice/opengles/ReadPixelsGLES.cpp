// Pixel read-back of the OpenGL ES device: the active colour target into a CPU image, read
// directly when GL can deliver the image's own format, else as RGBA8 (RGBA32 float for float
// targets) and converted. Multisampled targets that need an explicit resolve are read from a
// resolved temporary copy.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/ReadLayoutGLES.h"
#include "Runtime/GfxDevice/opengles/ResolveTemporaryGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImagePixel.h"
#include "Runtime/Graphics/Image/ImageReference.h"

#include <GLES3/gl3.h>

ReadLayoutGLES ChooseReadLayoutGLES(ApiGLES& api, uint32_t surfaceFormat)
{
    if (!IsFloatFormat(surfaceFormat))
        return { kTexFormatRGBA8, GL_UNSIGNED_BYTE };
    if (IsHalfFormat(surfaceFormat))
    {
        GLint format = 0;
        GLint type = 0;
        api.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
        api.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
        if (format == GL_RGBA && type == GL_HALF_FLOAT)
            return { kTexFormatRGBA16Float, GL_HALF_FLOAT };
    }
    return { kTexFormatRGBA32Float, GL_FLOAT };
}

namespace ReadPixelsGLES
{
    bool IsDesktop(uint32_t level) { return level >= kContextLevelGL32 && level <= kContextLevelGL45; }

    // GL delivers the image's format as it is: a four-component (ES) or four- or one-component
    // (desktop) format equal to the target's, or 32-bit floats from a half-float target.
    bool CanReadDirectly(uint32_t level, uint32_t imageFormat, uint32_t surfaceFormat)
    {
        if (imageFormat == kFormatNone)
            return false;
        const int components = GetColorComponentCount(imageFormat);
        const bool countFits = IsDesktop(level) ? components == 4 || components == 1 : components == 4;
        return countFits && (imageFormat == surfaceFormat || (IsFloat32Format(imageFormat) && IsHalfFormat(surfaceFormat)));
    }
}

bool GfxDeviceGLES::ReadPixels(ImageReference* image, int x, int y, int width, int height, int destinationX, int destinationY)
{
    using namespace ReadPixelsGLES;
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    if (image == nullptr || image->GetImageData() == nullptr || frameBuffer == nullptr || width <= 0 || height <= 0)
        return false;
    // The rectangle must land inside the image, in a format the image routines convert into.
    if (destinationX < 0 || destinationY < 0 || int64_t(destinationX) + width > image->GetWidth() || int64_t(destinationY) + height > image->GetHeight()
        || !HasPixelLayout(image->GetFormat()))
        return false;
    frameBuffer->BeginPass(false);
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(frameBuffer->GetActiveSet().color[0]);
    if (surface == nullptr)
        return false;
    uint32_t surfaceFormat = surface->backBuffer ? GetGraphicsCaps().defaultFormat : surface->graphicsFormat;
    if (surfaceFormat == kFormatNone)
        surfaceFormat = kFormatRGBA8_UNorm;

    const GLObjectRef draw = m_Api.GetFramebufferBinding(kFramebufferDraw);
    const GLObjectRef read = m_Api.GetFramebufferBinding(kFramebufferRead);
    m_Api.BindFramebuffer(kFramebufferRead, draw.name, draw.context);
    // Binds its own framebuffer as the read one when the target needs a resolve.
    const ResolveTemporaryGLES resolved(*this, *surface, nullptr);
    const uint32_t level = GetGraphicsCaps().gles.level;
    const uint32_t imageFormat = GetGraphicsFormat(image->GetFormat(), false);
    if (CanReadDirectly(level, imageFormat, surfaceFormat))
    {
        const FormatRowGLES& row = m_Api.GetTranslation().GetFormatRow(surfaceFormat);
        const GLenum type = imageFormat != surfaceFormat ? GL_FLOAT : row.type;
        const int pixelBytes = GetBytesPerPixelForTextureFormat(image->GetFormat());
        m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        m_Api.glPixelStorei(GL_PACK_ROW_LENGTH, image->GetRowBytes() / pixelBytes);
        m_Api.glReadPixels(x, y, width, height, row.format, type, image->GetRowPtr(destinationY) + int64_t(destinationX) * pixelBytes);
        m_Api.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    else
    {
        const ReadLayoutGLES layout = ChooseReadLayoutGLES(m_Api, surfaceFormat);
        Image pixels(width, height, layout.textureFormat, kMemTempAlloc);
        m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        m_Api.glReadPixels(x, y, width, height, GL_RGBA, layout.type, pixels.GetImageData());
        if (!m_Api.CheckErrors("ReadPixels", "Runtime/GfxDevice/opengles/ReadPixelsGLES", __LINE__))
        {
            m_Api.BindFramebuffer(kFramebufferRead, read.name, read.context);
            return false;
        }
        BlitImageAt(*image, destinationX, destinationY, pixels);
    }
    m_Api.BindFramebuffer(kFramebufferRead, read.name, read.context);
    return true;
}
