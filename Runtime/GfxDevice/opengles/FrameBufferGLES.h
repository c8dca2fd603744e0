#pragma once
// One GL context's render targets: the framebuffers of surface sets (registered by whoever made
// them; the display layer makes the back buffer's), the context's default framebuffer, the
// active set with its deferred load actions, viewport and scissor as sent to GL, and the
// clears that fold into a pending pass. Render thread only.
// Not yet: framebuffers made here for render textures, multisample resolves, forgets across
// contexts (the render-texture work).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/ApiGLESCaches.h"

#include <vector>

class ApiGLES;
class DeviceStateGLES;

class FrameBufferGLES
{
public:
    FrameBufferGLES(ApiGLES& api, uintptr_t context);

    // --- Framebuffers of surface sets ---
    // Puts the set's framebuffer in the cache without making anything (replaces an earlier one).
    void Register(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, uint32_t name);
    // {0, context} when the set has none.
    GLObjectRef Find(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const;
    // The set's framebuffers are forgotten and it leaves the active and default sets.
    void ForgetSurface(const RenderSurfaceBase* surface);

    // --- The default set ---
    // The given surfaces become the default set with name as its framebuffer.
    void SetupDefault(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t name);
    // SetupDefault with the stored default framebuffer (or the set's registered one), then
    // ResetPass and Restore.
    void Reset(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    GLObjectRef GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    const RenderTargetSetup& GetDefaultSet() const { return m_DefaultSet; }

    // --- The active set ---
    void SetRenderTargets(const RenderTargetSetup& setup);
    const RenderTargetSetup& GetActiveSet() const { return m_Active; }
    // 1: the active set current again; 0: the default set.
    void SwitchTo(int which);
    void Restore();
    // Applies the pending load actions (don't-care attachments are invalidated or cleared as
    // the capability record asks).
    void BeginPass(bool clearFollows);
    // Render pass pending; the cached rectangles and binding forgotten.
    void ResetPass();
    bool IsPassPending() const { return m_PassPending; }
    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    // flags: 1 colour, 2 depth, 4 stencil.
    void Clear(DeviceStateGLES& state, uint32_t flags, const float color[4], float depth, int stencil);
    // Invalidates depth and stencil of the bound framebuffer (with onlyDefault, only when it is
    // the default one), where the driver can.
    void DiscardDepthStencilOnPresent(bool onlyDefault, bool separateStencil);
    // The surface's attachments of the active set need not be kept.
    void MarkDiscard(RenderSurfaceBase* surface);

private:
    struct Registered
    {
        const RenderSurfaceBase* color;
        const RenderSurfaceBase* depth;
        uint32_t name;
    };
    void Apply(const RenderTargetSetup& set, GLObjectRef framebuffer, const RectInt& viewport, const RectInt& scissor);
    void Invalidate(uint32_t colorFlags, bool depth, bool separateStencil);
    static RectInt FullRect(const RenderTargetSetup& set);

    ApiGLES& m_Api;
    uintptr_t m_Context;
    std::vector<Registered> m_Registered;
    RenderTargetSetup m_DefaultSet;
    RenderTargetSetup m_Active;
    GLObjectRef m_DefaultFramebuffer;
    GLObjectRef m_ActiveFramebuffer;
    RectInt m_Viewport = {0, 0, 0, 0};   // requested
    RectInt m_Scissor = {0, 0, 0, 0};
    RectInt m_SentViewport = {0, 0, 0, 0};
    RectInt m_SentScissor = {0, 0, 0, 0};
    bool m_ActiveBound = false;
    bool m_RequestedIsActive = false;
    bool m_PassPending = false;
};
