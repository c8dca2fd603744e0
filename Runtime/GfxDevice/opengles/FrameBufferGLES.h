#pragma once
// One GL context's render targets: the framebuffer cache (one framebuffer per combination of
// attached textures and renderbuffers: registered by whoever made it, the display layer for the
// back buffer, or made here for render textures), the context's default framebuffer, the active
// set with its deferred load actions, viewport and scissor as sent to GL, the clears that fold
// into a pending pass, multisample resolves by blit, and the forgets of surfaces that died while
// another context was current. Render thread only.
// Not built: layered multiview attachments and drawn resolves.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/ApiGLESCaches.h"

#include <map>
#include <vector>

class ApiGLES;
class DeviceStateGLES;
class PendingMipsGLES;
class TextureIdMapGLES;
struct RenderSurfaceGLES;

// What a framebuffer attaches: the cache key (96 bytes). A single placeholder colour surface
// counts as no colour; a placeholder depth surface as no depth.
struct FramebufferKeyGLES
{
    uint32_t colorCount = 0;
    uint32_t colorTexture[kMaxColorRenderTargets] = {};
    uint32_t colorRenderbuffer[kMaxColorRenderTargets] = {};
    uint32_t depthTexture = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    uint32_t mipLevel = 0;
    int32_t slice = 0;
    int32_t face = 0;
    uint8_t depthPresent = 0;
    uint8_t spare[3] = {};

    static FramebufferKeyGLES Of(const RenderTargetSetup& set);
    // Colour count, then each colour's texture and renderbuffer, depth presence, depth
    // renderbuffer, texture and stencil, mip level, slice, face.
    bool operator<(const FramebufferKeyGLES& other) const;
};
static_assert(sizeof(FramebufferKeyGLES) == 96, "the framebuffer key is 96 bytes");

class FrameBufferGLES
{
public:
    // textures: the device's texture ID map, which names the GL textures to attach (null:
    // every surface attaches its renderbuffer); pendingMips: the device's list of surfaces whose
    // mipmaps are generated after rendering (null: none kept).
    FrameBufferGLES(ApiGLES& api, uintptr_t context, const TextureIdMapGLES* textures = nullptr, PendingMipsGLES* pendingMips = nullptr);

    // --- The framebuffer cache ---
    // Puts the set's framebuffer in the cache without making anything (replaces an earlier one).
    void Register(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, uint32_t name);
    // {0, context} when the set has none.
    GLObjectRef Find(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const;
    // The set's framebuffer, made when the cache has none: its attachments, draw buffers and
    // one completeness check (an incomplete set is logged once and kept).
    GLObjectRef GetOrCreate(const RenderTargetSetup& set);
    size_t GetCacheSize() const { return m_Cache.size(); }
    // The framebuffers made here that use the surface are deleted, registered ones forgotten;
    // the surface leaves the active and default sets (an error when the requested set used
    // it, which then falls back to the default set).
    void ForgetSurface(const RenderSurfaceBase* surface);

    // --- Other contexts' surfaces ---
    // The surface dies while another context is current: it leaves the sets now, and its
    // textures and renderbuffers are forgotten by ProcessPendingForgets (Reset runs it).
    void QueueForget(const RenderSurfaceBase* surface);
    void ProcessPendingForgets();
    // Every cached framebuffer attaching the texture / renderbuffer is deleted and forgotten.
    void ForgetTexture(uint32_t textureID);
    void ForgetRenderbuffer(uint32_t renderbuffer);

    // --- Resolves ---
    // Whether source must be resolved explicitly into destination.
    bool NeedsResolve(const RenderSurfaceBase* source, const RenderSurfaceBase* destination) const;
    // The multisampled source into destination by a framebuffer blit (or the ES 2.0 resolve).
    void ResolveInto(RenderSurfaceBase* destination, RenderSurfaceBase* source);
    // The source's depth (null or the default set's: the default framebuffer's) copied into the
    // depth surface's framebuffer (with blits).
    void BlitDepthInto(const RenderSurfaceBase* source, RenderSurfaceBase* depth);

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
    struct CacheEntry
    {
        GLObjectRef framebuffer;
        // Made here (deleted here); else registered by its maker.
        bool owned;
        const RenderSurfaceBase* surfaces[kMaxColorRenderTargets + 1];
    };
    static RenderTargetSetup SetOf(const RenderSurfaceBase* color, const RenderSurfaceBase* depth);
    static bool Uses(const CacheEntry& entry, const RenderSurfaceBase* surface);
    void Attach(uint32_t attachment, const RenderSurfaceGLES& surface, const RenderTargetSetup& set);
    void AttachTexture(uint32_t attachment, const RenderSurfaceGLES& surface, uint32_t name, uint32_t target, int mipCount,
                       const RenderTargetSetup& set);
    void CheckComplete(const RenderTargetSetup& set);
    // With debug labels: the bound draw framebuffer takes its attachments' label when they all
    // carry the same one (an attachment without texture or renderbuffer counts as unlabelled).
    void LabelFromAttachments(uint32_t framebuffer, const uint32_t* attachments, int count);
    void DeleteOwned(CacheEntry& entry);
    // Removes the surface from the active and default sets; true when the requested set had it.
    bool LeaveSets(const RenderSurfaceBase* surface);
    template<class Match>
    void ForgetMatching(Match match);
    // The framebuffer SetRenderTargets binds: cached, the default one for back-buffer sets,
    // else made.
    GLObjectRef FramebufferFor(const RenderTargetSetup& set);
    void Apply(const RenderTargetSetup& set, GLObjectRef framebuffer, const RectInt& viewport, const RectInt& scissor);
    void Invalidate(uint32_t colorFlags, bool depth, bool separateStencil);
    static RectInt FullRect(const RenderTargetSetup& set);

    ApiGLES& m_Api;
    uintptr_t m_Context;
    const TextureIdMapGLES* m_Textures;
    PendingMipsGLES* m_PendingMips;
    std::map<FramebufferKeyGLES, CacheEntry> m_Cache;
    std::vector<uint32_t> m_PendingTextures;
    std::vector<uint32_t> m_PendingRenderbuffers;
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
