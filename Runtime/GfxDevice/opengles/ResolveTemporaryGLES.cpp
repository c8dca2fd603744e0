#include "Runtime/GfxDevice/opengles/ResolveTemporaryGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

ResolveTemporaryGLES::ResolveTemporaryGLES(GfxDeviceGLES& device, RenderSurfaceGLES& source, const RenderSurfaceGLES* formatSource)
    : m_Device(device)
{
    FrameBufferGLES* frameBuffer = device.GetFrameBuffer();
    if (frameBuffer == nullptr || !frameBuffer->NeedsResolve(&source, formatSource != nullptr ? formatSource : &source))
        return;
    uint32_t format = source.backBuffer ? GetGraphicsCaps().defaultFormat : source.graphicsFormat;
    if (format == kFormatNone)
        format = kFormatRGBA8_UNorm;
    RenderSurfaceBase* made = device.CreateRenderSurfaceColor(device.AllocateTextureIDValue(), source.width, source.height, 1, 1, 2, int(format), 0);
    if (made == nullptr)
        return;
    m_Surface = static_cast<RenderSurfaceGLES*>(made);
    if ((m_Surface->flags & kSurfaceNoNativeStorage) != 0)
    {
        Release();
        return;
    }
    RenderTargetSetup set;
    set.color[0] = m_Surface;
    set.colorCount = 1;
    ApiGLES& api = device.GetApi();
    const GLObjectRef read = api.GetFramebufferBinding(kFramebufferRead);
    const GLObjectRef temporary = frameBuffer->GetOrCreate(set);
    // Read selector 2: a default framebuffer's back buffer; 3: colour attachment 0, where the
    // active set holds its first colour.
    api.BlitFramebuffer(read, read.name == 0 ? 2 : 3, temporary, source.width, source.height, 0);
    api.BindFramebuffer(kFramebufferRead, temporary.name, temporary.context);
}

ResolveTemporaryGLES::~ResolveTemporaryGLES()
{
    Release();
}

void ResolveTemporaryGLES::Release()
{
    if (m_Surface == nullptr)
        return;
    const uint32_t textureID = m_Surface->textureID;
    RenderSurfaceBase* surface = m_Surface;
    m_Surface = nullptr;
    // Releasing forgets the framebuffers made for it (the caller restores its own read
    // binding); the record came from the device's surface allocator, so it goes back there.
    m_Device.ReleaseRenderSurfaceData(&surface);
    m_Device.FreeTextureIDValue(textureID);
}
