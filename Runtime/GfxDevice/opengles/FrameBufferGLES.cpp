#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include <algorithm>

namespace
{
    bool IsPlaceholder(const RenderSurfaceBase* surface) { return surface != nullptr && (surface->flags & kSurfaceNoNativeStorage) != 0; }

    bool SameRect(const RectInt& a, const RectInt& b) { return a == b; }

    void Send(ApiGLES& api, RectInt& sent, const RectInt& rect, bool viewport)
    {
        if (SameRect(sent, rect))
            return;
        sent = rect;
        if (viewport)
            api.glViewport(rect.x, rect.y, rect.width, rect.height);
        else
            api.glScissor(rect.x, rect.y, rect.width, rect.height);
    }
}

FrameBufferGLES::FrameBufferGLES(ApiGLES& api, uintptr_t context)
    : m_Api(api)
    , m_Context(context)
    , m_DefaultFramebuffer{0, context}
    , m_ActiveFramebuffer{0, context}
{
}

void FrameBufferGLES::Register(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, uint32_t name)
{
    for (Registered& entry : m_Registered)
        if (entry.color == color && entry.depth == depth)
        {
            entry.name = name;
            return;
        }
    m_Registered.push_back({color, depth, name});
}

GLObjectRef FrameBufferGLES::Find(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const
{
    for (const Registered& entry : m_Registered)
        if (entry.color == color && entry.depth == depth)
            return {entry.name, m_Context};
    return {0, m_Context};
}

void FrameBufferGLES::ForgetSurface(const RenderSurfaceBase* surface)
{
    m_Registered.erase(std::remove_if(m_Registered.begin(), m_Registered.end(),
        [surface](const Registered& entry) { return entry.color == surface || entry.depth == surface; }), m_Registered.end());
    auto forgetIn = [surface](RenderTargetSetup& set) {
        bool used = set.depth == surface;
        for (RenderSurfaceBase*& color : set.color)
            used |= color == surface;
        if (!used)
            return false;
        for (RenderSurfaceBase*& color : set.color)
            if (color == surface)
                color = nullptr;
        if (set.depth == surface)
            set.depth = nullptr;
        return true;
    };
    if (forgetIn(m_Active))
    {
        m_ActiveBound = false;
        m_RequestedIsActive = false;
    }
    forgetIn(m_DefaultSet);
}

void FrameBufferGLES::SetupDefault(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t name)
{
    m_DefaultSet = RenderTargetSetup();
    m_DefaultSet.color[0] = color;
    m_DefaultSet.depth = depth;
    m_DefaultSet.colorCount = 1;
    Register(color, depth, name);
    m_DefaultFramebuffer = {name, m_Context};
}

void FrameBufferGLES::Reset(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The display layer registers the back buffer's framebuffer before it hands the surfaces
    // over; without one the context's own default framebuffer stays.
    GLObjectRef registered = Find(color, depth);
    SetupDefault(color, depth, registered.name != 0 ? registered.name : m_DefaultFramebuffer.name);
    ResetPass();
    Restore();
}

RectInt FrameBufferGLES::FullRect(const RenderTargetSetup& set)
{
    const RenderSurfaceBase* sized = set.colorCount > 0 && set.color[0] != nullptr ? set.color[0] : set.depth;
    return sized != nullptr ? RectInt{0, 0, sized->width, sized->height} : RectInt{0, 0, 0, 0};
}

void FrameBufferGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    // The outgoing attachments whose contents need not be kept.
    uint32_t discardColors = 0;
    for (uint32_t i = 0; i < m_Active.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        if (m_Active.colorStoreAction[i] == kStoreActionDontCare && m_Active.color[i] != nullptr)
            discardColors |= 1u << i;
    const bool discardDepth = m_Active.depth != nullptr && m_Active.depthStoreAction == kStoreActionDontCare;
    if (m_ActiveBound && (discardColors != 0 || discardDepth))
        Invalidate(discardColors, discardDepth, GetGraphicsCaps().gles.useSeparateStencilDiscard);

    m_Active = setup;
    m_RequestedIsActive = true;
    m_PassPending = true;
    m_Viewport = m_Scissor = FullRect(setup);
    m_ActiveFramebuffer = Find(setup.colorCount > 0 ? setup.color[0] : nullptr, setup.depth);
    m_ActiveBound = false;
}

void FrameBufferGLES::Apply(const RenderTargetSetup&, GLObjectRef framebuffer, const RectInt& viewport, const RectInt& scissor)
{
    m_Api.BindFramebuffer(kFramebufferDraw, framebuffer.name, framebuffer.context);
    Send(m_Api, m_SentViewport, viewport, true);
    Send(m_Api, m_SentScissor, scissor, false);
}

void FrameBufferGLES::SwitchTo(int which)
{
    m_ActiveBound = true;
    if (which == 1)
        Apply(m_Active, m_ActiveFramebuffer, m_Viewport, m_Scissor);
    else
    {
        const RectInt full = FullRect(m_DefaultSet);
        Apply(m_DefaultSet, m_DefaultFramebuffer, full, full);
    }
}

void FrameBufferGLES::Restore()
{
    if (!m_ActiveBound)
    {
        if (m_RequestedIsActive)
            SwitchTo(1);
        else
        {
            SwitchTo(0);
            SetRenderTargets(m_DefaultSet);
        }
    }
    else if (!m_RequestedIsActive)
        SetRenderTargets(m_DefaultSet);
}

void FrameBufferGLES::BeginPass(bool clearFollows)
{
    if (!m_PassPending)
        return;
    uint32_t dontCareColors = 0;
    for (uint32_t i = 0; i < m_Active.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        if (m_Active.colorLoadAction[i] == kLoadActionDontCare)
            dontCareColors |= 1u << i;
    const bool dontCareDepth = m_Active.depth != nullptr && m_Active.depthLoadAction == kLoadActionDontCare;
    SwitchTo(1);
    m_PassPending = false;
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    if (dontCareColors == 0 && !dontCareDepth)
        return;
    if (caps.useInvalidateFramebuffer)
        Invalidate(dontCareColors, dontCareDepth, caps.useSeparateStencilDiscard);
    else if (caps.useFullClearForLoad && !clearFollows)
    {
        const uint32_t allColors = m_Active.colorCount >= 32 ? ~0u : (1u << m_Active.colorCount) - 1u;
        if (dontCareColors == allColors)
        {
            const float black[4] = {0, 0, 0, 1};
            if (DeviceStateGLES* state = GetCurrentDeviceStateGLES())
                ClearWithState(m_Api, *state, dontCareColors != 0, dontCareDepth, dontCareDepth, black, 0, int(m_Active.colorCount), 1.0f);
        }
        else
            Invalidate(dontCareColors, dontCareDepth, caps.useSeparateStencilDiscard);
    }
}

void FrameBufferGLES::ResetPass()
{
    m_PassPending = true;
    for (uint8_t& action : m_Active.colorLoadAction)
        action = kLoadActionLoad;
    if (m_Active.depth != nullptr)
        m_Active.depthLoadAction = kLoadActionLoad;
    m_ActiveBound = false;
    m_SentViewport = m_SentScissor = RectInt{0, 0, 0, 0};
}

void FrameBufferGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (!m_PassPending)
        Send(m_Api, m_SentViewport, rect, true);
}

void FrameBufferGLES::SetScissor(const RectInt& rect)
{
    m_Scissor = rect;
    if (!m_PassPending)
        Send(m_Api, m_SentScissor, rect, false);
}

void FrameBufferGLES::Clear(DeviceStateGLES& state, uint32_t flags, const float color[4], float depth, int stencil)
{
    const RenderSurfaceBase* firstColor = m_Active.colorCount > 0 ? m_Active.color[0] : nullptr;
    const RenderSurfaceBase* depthSurface = m_Active.depth;
    const bool depthHasStencil = depthSurface != nullptr && !IsPlaceholder(depthSurface);
    bool covers = SameRect(m_Viewport, FullRect(m_Active)) && ((flags & 1) != 0 || IsPlaceholder(firstColor));
    if (depthSurface != nullptr && !IsPlaceholder(depthSurface))
        covers = covers && (flags & 2) != 0 && (!depthHasStencil || (flags & 4) != 0);
    BeginPass(covers);
    const bool clearColor = (flags & 1) != 0 && !IsPlaceholder(firstColor);
    const bool clearDepth = (flags & 2) != 0 && !IsPlaceholder(depthSurface);
    const bool clearStencil = (flags & 4) != 0 && depthHasStencil;
    ClearWithState(m_Api, state, clearColor, clearDepth, clearStencil, color, stencil, int(m_Active.colorCount), depth);
}

void FrameBufferGLES::Invalidate(uint32_t colorFlags, bool depth, bool separateStencil)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer || m_Api.glInvalidateFramebuffer == nullptr)
        return;
    const bool isDefault = m_ActiveFramebuffer.name == 0;
    GLenum list[kMaxColorRenderTargets + 2];
    GLsizei count = 0;
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        if ((colorFlags & (1u << i)) != 0)
            list[count++] = isDefault ? GL_COLOR : GLenum(GL_COLOR_ATTACHMENT0 + i);
    if (depth && (!isDefault || (m_Active.depth != nullptr && !IsPlaceholder(m_Active.depth))))
    {
        list[count++] = isDefault ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        const GLenum stencil = isDefault ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        if (separateStencil)
            m_Api.glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &stencil);
        else
            list[count++] = stencil;
    }
    if (count > 0)
        m_Api.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, list);
}

void FrameBufferGLES::DiscardDepthStencilOnPresent(bool onlyDefault, bool separateStencil)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        return;
    const GLObjectRef bound = m_Api.GetFramebufferBinding(kFramebufferDraw);
    if (onlyDefault && !(bound == m_DefaultFramebuffer))
        return;
    Invalidate(0, true, separateStencil);
}

void FrameBufferGLES::MarkDiscard(RenderSurfaceBase* surface)
{
    if (m_PassPending || surface == nullptr)
        return;
    for (uint32_t i = 0; i < m_Active.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        if (m_Active.color[i] == surface)
            m_Active.colorStoreAction[i] = kStoreActionDontCare;
    if (m_Active.depth == surface)
        m_Active.depthStoreAction = kStoreActionDontCare;
    surface->state = 2;
}
