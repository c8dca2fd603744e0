#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <GLES3/gl3.h>

#include <algorithm>

GfxDeviceGLES::GfxDeviceGLES(int renderer)
{
    SetRenderer(renderer);
    SetThreadable(true);
    std::fill(std::begin(m_Textures), std::end(m_Textures), kUnknown);
}

GfxDeviceGLES* GfxDeviceCreateGLES(int renderer)
{
    const GfxDevicePlatformCalls& platform = GetGfxDevicePlatformCalls();
    // The main display's set-up makes its context current; its result is not needed here.
    if (platform.renderingSetupMain != nullptr)
        platform.renderingSetupMain(renderer == kGfxRendererOpenGLES20 ? 2 : 3);
    GfxDeviceGLES* device = TRELM_NEW(GfxDeviceGLES, kMemGfxDevice)(renderer);
    if (device != nullptr)
        device->SetCurrentContext(platform.currentContext != nullptr ? platform.currentContext() : nullptr);
    return device;
}

GfxDeviceGLES::~GfxDeviceGLES() = default;

void GfxDeviceGLES::BindFramebuffer(uint32_t target, uint32_t name)
{
    const bool draw = target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER;
    const bool read = target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER;
    if (draw && read)
    {
        if (m_DrawFramebuffer == name && m_ReadFramebuffer == name)
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, name);
    }
    else if (draw)
    {
        if (m_DrawFramebuffer == name)
            return;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
    }
    else if (read)
    {
        if (m_ReadFramebuffer == name)
            return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, name);
    }
    if (draw)
        m_DrawFramebuffer = name;
    if (read)
        m_ReadFramebuffer = name;
}

uint32_t GfxDeviceGLES::GetBoundFramebuffer(uint32_t target) const
{
    return target == GL_READ_FRAMEBUFFER ? m_ReadFramebuffer : m_DrawFramebuffer;
}

void GfxDeviceGLES::SetCurrentContext(void* context)
{
    if (context == m_Context)
        return;
    m_Context = context;
    InvalidateState();
}

void GfxDeviceGLES::BindTexture2D(int unit, uint32_t name)
{
    if (unit < 0 || unit >= kTextureUnits)
        return;
    if (m_ActiveUnit != unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        m_ActiveUnit = unit;
    }
    if (m_Textures[unit] == name)
        return;
    glBindTexture(GL_TEXTURE_2D, name);
    m_Textures[unit] = name;
}

void GfxDeviceGLES::UnbindTexture(uint32_t name)
{
    const int active = m_ActiveUnit;
    for (int unit = 0; unit < kTextureUnits; ++unit)
        if (m_Textures[unit] == name)
            BindTexture2D(unit, 0);
    if (active >= 0 && m_ActiveUnit != active)
    {
        glActiveTexture(GL_TEXTURE0 + active);
        m_ActiveUnit = active;
    }
}

void GfxDeviceGLES::UseProgram(uint32_t name)
{
    if (m_Program == name)
        return;
    glUseProgram(name);
    m_Program = name;
}

void GfxDeviceGLES::BindBuffer(uint32_t target, uint32_t name)
{
    uint32_t* cached = target == GL_ARRAY_BUFFER ? &m_ArrayBuffer : target == GL_ELEMENT_ARRAY_BUFFER ? &m_ElementArrayBuffer : nullptr;
    if (cached == nullptr || *cached == name)
        return;
    glBindBuffer(target, name);
    *cached = name;
}

uint32_t GfxDeviceGLES::KnownBinding(uint32_t& cached, uint32_t query)
{
    if (cached == kUnknown)
    {
        GLint name = 0;
        glGetIntegerv(query, &name);
        cached = uint32_t(name);
    }
    return cached;
}

uint32_t GfxDeviceGLES::GetUsedProgram()
{
    return KnownBinding(m_Program, GL_CURRENT_PROGRAM);
}

uint32_t GfxDeviceGLES::GetBoundBuffer(uint32_t target)
{
    if (target == GL_ARRAY_BUFFER)
        return KnownBinding(m_ArrayBuffer, GL_ARRAY_BUFFER_BINDING);
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        return KnownBinding(m_ElementArrayBuffer, GL_ELEMENT_ARRAY_BUFFER_BINDING);
    return 0;
}

void GfxDeviceGLES::InvalidateState()
{
    m_DrawFramebuffer = kUnknown;
    m_ReadFramebuffer = kUnknown;
    std::fill(std::begin(m_Textures), std::end(m_Textures), kUnknown);
    m_ActiveUnit = -1;
    m_Program = kUnknown;
    m_ArrayBuffer = kUnknown;
    m_ElementArrayBuffer = kUnknown;
}

void GfxDeviceGLES::MakeFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t name)
{
    for (FramebufferPair& pair : m_Framebuffers)
        if (pair.color == color && pair.depth == depth)
        {
            pair.name = name;
            return;
        }
    m_Framebuffers.push_back({color, depth, name});
}

uint32_t GfxDeviceGLES::GetFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const
{
    for (const FramebufferPair& pair : m_Framebuffers)
        if (pair.color == color && pair.depth == depth)
            return pair.name;
    return 0;
}

void GfxDeviceGLES::ForgetSurface(const RenderSurfaceBase* surface)
{
    m_Framebuffers.erase(std::remove_if(m_Framebuffers.begin(), m_Framebuffers.end(),
        [surface](const FramebufferPair& pair) { return pair.color == surface || pair.depth == surface; }), m_Framebuffers.end());
    if (surface == m_ActiveColor)
        m_ActiveColor = nullptr;
    if (surface == m_ActiveDepth)
        m_ActiveDepth = nullptr;
    RenderSurfaceBase* backColor = GetBackBufferColorSurface();
    RenderSurfaceBase* backDepth = GetBackBufferDepthSurface();
    SetBackBufferSurfacePointers(backColor == surface ? nullptr : backColor, backDepth == surface ? nullptr : backDepth);
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceBase** surface)
{
    if (surface == nullptr || *surface == nullptr)
        return;
    ForgetSurface(*surface);
    TRELM_DELETE(static_cast<RenderSurfaceGLES*>(*surface), kMemGfxDevice);
    *surface = nullptr;
}

void GfxDeviceGLES::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetBackBufferSurfacePointers(color, depth);
    if (color != nullptr)
        color->backBuffer = true;
    if (depth != nullptr)
        depth->backBuffer = true;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    glViewport(rect.x, rect.y, rect.width, rect.height);
    SetCurrentRect(rect);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.width, rect.height);
    m_Scissor = rect;
    m_ScissorEnabled = true;
}

void GfxDeviceGLES::DisableScissor()
{
    glDisable(GL_SCISSOR_TEST);
    m_ScissorEnabled = false;
}

void GfxDeviceGLES::BeginFrame()
{
    SetInsideFrame(true);
    if (GetBackBufferColorSurface() == nullptr)
        return;
    RenderTargetSetup setup;
    setup.color[0] = GetBackBufferColorSurface();
    setup.colorCount = 1;
    setup.depth = GetBackBufferDepthSurface();
    SetRenderTargets(setup);
}

void GfxDeviceGLES::PresentFrame()
{
    if (GetGfxDevicePlatformCalls().presentFrame != nullptr)
        GetGfxDevicePlatformCalls().presentFrame();
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    GfxDevice::AcquireThreadOwnership();
    const GfxDevicePlatformCalls& platform = GetGfxDevicePlatformCalls();
    if (platform.makeMainContextCurrent != nullptr)
        platform.makeMainContextCurrent();
    SetCurrentContext(platform.currentContext != nullptr ? platform.currentContext() : nullptr);
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    const GfxDevicePlatformCalls& platform = GetGfxDevicePlatformCalls();
    if (platform.clearCurrentContext != nullptr)
        platform.clearCurrentContext();
    SetCurrentContext(nullptr);
    GfxDevice::ReleaseThreadOwnership();
}

void GfxDeviceGLES::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    RenderSurfaceBase* color = setup.colorCount > 0 ? setup.color[0] : nullptr;
    m_ActiveColor = color;
    m_ActiveDepth = setup.depth;
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, GetFramebuffer(color, setup.depth));
    const RenderSurfaceBase* sized = color != nullptr ? color : setup.depth;
    if (sized != nullptr)
    {
        glViewport(0, 0, sized->width, sized->height);
        SetCurrentRect({0, 0, sized->width, sized->height});
    }
}

GfxDeviceGLES* GetGfxDeviceGLES()
{
    if (!IsGfxDeviceValid())
        return nullptr;
    const int renderer = GetGfxDevice().GetRenderer();
    const bool gles = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
    return gles ? static_cast<GfxDeviceGLES*>(&GetGfxDevice()) : nullptr;
}

namespace
{
    // A display buffer's size and sample count, as both kinds of surface take it.
    void TakeDescription(RenderSurfaceGLES& gles, const DisplayBufferDesc& desc)
    {
        gles.width = gles.scaledWidth = desc.width;
        gles.height = gles.scaledHeight = desc.height;
        gles.depth = desc.depth;
        gles.samples = desc.samples < 1 ? 1 : desc.samples;
        gles.backBuffer = desc.backBuffer != 0;
    }
}

RenderSurfaceBase* UpdateRenderSurfaceGLES(GfxDeviceGLES&, RenderSurfaceBase* surface, bool isColor, int dimension,
    uint32_t textureID, uint32_t renderbuffer, uint32_t format, uint32_t flags, const DisplayBufferDesc& desc)
{
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    if (gles == nullptr)
        gles = TRELM_NEW(RenderSurfaceGLES, kMemGfxDevice)();
    if (gles == nullptr)
        return nullptr;
    gles->colorSurface = isColor;
    gles->dimension = dimension;
    gles->textureID = textureID;
    gles->buffer = renderbuffer;
    gles->format = format;
    gles->flags = flags;
    TakeDescription(*gles, desc);
    return gles;
}

RenderSurfaceBase* CreateRenderSurfaceGLES(GfxDeviceGLES& device, bool isColor, int dimension, uint32_t textureID,
    uint32_t renderbuffer, uint32_t format, uint32_t flags, const DisplayBufferDesc& desc)
{
    return UpdateRenderSurfaceGLES(device, nullptr, isColor, dimension, textureID, renderbuffer, format, flags, desc);
}

RenderSurfaceBase* CreateNativelessRenderSurfaceGLES(bool isColor, const DisplayBufferDesc& desc)
{
    RenderSurfaceGLES* gles = TRELM_NEW(RenderSurfaceGLES, kMemGfxDevice)();
    if (gles == nullptr)
        return nullptr;
    gles->colorSurface = isColor;
    gles->flags = kSurfaceNoNativeStorage;
    TakeDescription(*gles, desc);
    return gles;
}

uint32_t RegisterTextureGLES(RenderSurfaceBase* surface, uint32_t name)
{
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    if (device == nullptr)
        return 0;
    uint32_t textureID = surface != nullptr ? surface->textureID : 0;
    if (textureID == 0 && name != 0)
        textureID = device->AllocateDeviceTextureID();
    if (surface != nullptr)
        surface->textureID = textureID;
    if (textureID != 0)
    {
        TextureGLES texture;
        texture.name = name;
        texture.target = GL_TEXTURE_2D;
        device->GetTextureIdMap().SetResource(textureID, texture);
    }
    return textureID;
}
