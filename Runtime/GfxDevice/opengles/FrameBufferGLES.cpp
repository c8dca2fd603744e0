/*
 * Maps sets of render surfaces to GL framebuffers through a cache keyed by the attachments'
 * identifiers, and carries out the load and store actions around a pass. SetRenderTargets only
 * records the new set and picks its framebuffer; BeginPass, which Clear also calls, does the
 * binding, sends the viewport and scissor, and handles contents that need not be loaded.
 * m_PassPending and m_ActiveBound tell how far that has gone, so state set in between is held back
 * until the bind. A surface has to leave through ForgetSurface, or through QueueForget followed
 * later by ProcessPendingForgets, so that no cache entry outlives its attachments.
 */
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/PendingMipsGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>
#include <string>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/opengles/FrameBufferGLES"

namespace
{
    // False for null, so callers that must also exclude an absent surface test for null
    // separately.
    bool IsPlaceholder(const RenderSurfaceBase* surface) { return surface != nullptr && (surface->flags & kSurfaceNoNativeStorage) != 0; }

    bool SameRect(const RectInt& a, const RectInt& b) { return a == b; }

    // The last rectangle sent is kept in sent, and an equal one costs no GL call. This holds only
    // while nothing else changes the GL viewport or scissor; ResetPass zeroes the remembered
    // values when they can no longer be relied on.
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

// Builds the cache key from identifiers rather than surface addresses, so two surfaces with the
// same texture and renderbuffers share a framebuffer. A null colour keeps its slot with the key's
// initial values.
FramebufferKeyGLES FramebufferKeyGLES::Of(const RenderTargetSetup& set)
{
    FramebufferKeyGLES key;
    const uint32_t count = std::min<uint32_t>(set.colorCount, kMaxColorRenderTargets);
    // A lone placeholder colour counts as no colour at all: a set of one placeholder plus a depth
    // surface gets colorCount 0 and matches a depth-only set. With two or more colours the count
    // stays, and GetOrCreate gives a placeholder's slot GL_NONE instead.
    key.colorCount = count == 1 && IsPlaceholder(set.color[0]) ? 0 : count;
    for (uint32_t i = 0; i < key.colorCount; ++i)
        if (const RenderSurfaceGLES* color = static_cast<const RenderSurfaceGLES*>(set.color[i]))
        {
            key.colorTexture[i] = color->textureID;
            key.colorRenderbuffer[i] = color->buffer;
        }
    const RenderSurfaceGLES* depth = static_cast<const RenderSurfaceGLES*>(set.depth);
    if (depth != nullptr && !IsPlaceholder(depth))
    {
        key.depthPresent = 1;
        key.depthTexture = depth->textureID;
        key.depthRenderbuffer = depth->buffer;
        key.stencilRenderbuffer = depth->stencilBuffer;
    }
    // The level goes in as requested, before AttachTexture limits it. Level -1 becomes 0xFFFFFFFF
    // here and so has a different key from level 0, although both attach level 0.
    key.mipLevel = uint32_t(set.mipLevel);
    key.slice = set.slice;
    key.face = set.cubeFace;
    return key;
}

// Strict ordering for the cache map. Only fields that are in use take part: colour slots below
// colorCount, and the depth and stencil names only when both keys have depth. A field added to the
// key must be compared here too, or sets that differ only in it would share one framebuffer.
bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& other) const
{
    if (colorCount != other.colorCount)
        return colorCount < other.colorCount;
    for (uint32_t i = 0; i < colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
    {
        if (colorTexture[i] != other.colorTexture[i])
            return colorTexture[i] < other.colorTexture[i];
        if (colorRenderbuffer[i] != other.colorRenderbuffer[i])
            return colorRenderbuffer[i] < other.colorRenderbuffer[i];
    }
    if (depthPresent != other.depthPresent)
        return depthPresent < other.depthPresent;
    if (depthPresent != 0)
    {
        if (depthRenderbuffer != other.depthRenderbuffer)
            return depthRenderbuffer < other.depthRenderbuffer;
        if (depthTexture != other.depthTexture)
            return depthTexture < other.depthTexture;
        if (stencilRenderbuffer != other.stencilRenderbuffer)
            return stencilRenderbuffer < other.stencilRenderbuffer;
    }
    if (mipLevel != other.mipLevel)
        return mipLevel < other.mipLevel;
    if (slice != other.slice)
        return slice < other.slice;
    return face < other.face;
}

// Until SetupDefault runs, the default and the active framebuffer are both name 0 of this context.
// textures and pendingMips are kept as plain pointers and may be null; the code tests them before
// use.
FrameBufferGLES::FrameBufferGLES(ApiGLES& api, uintptr_t context, const TextureIdMapGLES* textures, PendingMipsGLES* pendingMips)
    : m_Api(api)
    , m_Context(context)
    , m_Textures(textures)
    , m_PendingMips(pendingMips)
    , m_DefaultFramebuffer{0, context}
    , m_ActiveFramebuffer{0, context}
{
}

// Wraps a single colour and depth pair for the cache functions. colorCount is 1 even when color is
// null, so a depth-only pair has one empty colour slot, which GetOrCreate turns into a GL_NONE
// draw buffer. The casts only fit the field types; the surfaces are not written through this set.
RenderTargetSetup FrameBufferGLES::SetOf(const RenderSurfaceBase* color, const RenderSurfaceBase* depth)
{
    RenderTargetSetup set;
    set.color[0] = const_cast<RenderSurfaceBase*>(color);
    set.depth = const_cast<RenderSurfaceBase*>(depth);
    set.colorCount = 1;
    return set;
}

// Compares addresses over the colour slots and the depth slot, which sits at index
// kMaxColorRenderTargets. A null surface would match an entry with a free slot, so ForgetSurface
// returns on null before it gets here.
bool FrameBufferGLES::Uses(const CacheEntry& entry, const RenderSurfaceBase* surface)
{
    return std::find(std::begin(entry.surfaces), std::end(entry.surfaces), surface) != std::end(entry.surfaces);
}

// Enters a framebuffer made elsewhere, with owned false, so that DeleteOwned leaves the GL object
// alone when the entry goes. Registering the same pair again replaces the entry.
void FrameBufferGLES::Register(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, uint32_t name)
{
    const RenderTargetSetup set = SetOf(color, depth);
    CacheEntry entry{{name, m_Context}, false, {}};
    entry.surfaces[0] = color;
    entry.surfaces[kMaxColorRenderTargets] = depth;
    auto found = m_Cache.find(FramebufferKeyGLES::Of(set));
    if (found != m_Cache.end())
    {
        // Registered over a framebuffer made here: that one is no longer reachable.
        if (found->second.owned && found->second.framebuffer.name != name)
            DeleteOwned(found->second);
        found->second = entry;
    }
    else
        m_Cache.emplace(FramebufferKeyGLES::Of(set), entry);
}

// Looks up without creating. Name 0 means that nothing is registered for the pair, which Reset
// relies on to keep the present default name.
GLObjectRef FrameBufferGLES::Find(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const
{
    const auto found = m_Cache.find(FramebufferKeyGLES::Of(SetOf(color, depth)));
    return found != m_Cache.end() ? found->second.framebuffer : GLObjectRef{0, m_Context};
}

// The cache is asked first, so a registered framebuffer wins over the default one. Only a set with
// at least one attachment of its own reaches GetOrCreate.
GLObjectRef FrameBufferGLES::FramebufferFor(const RenderTargetSetup& set)
{
    const auto found = m_Cache.find(FramebufferKeyGLES::Of(set));
    if (found != m_Cache.end())
        return found->second.framebuffer;
    // Back buffers and placeholders attach nothing of their own: they render into the
    // context's default framebuffer.
    bool onlyDefault = true;
    for (uint32_t i = 0; i < set.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        onlyDefault &= set.color[i] == nullptr || set.color[i]->backBuffer || IsPlaceholder(set.color[i]);
    onlyDefault &= set.depth == nullptr || set.depth->backBuffer || IsPlaceholder(set.depth);
    if (onlyDefault)
        return m_DefaultFramebuffer;
    return GetOrCreate(set);
}

namespace FrameBufferAttachment
{
    void Warn(const char* message)
    {
        TRELM_WARNING("%s", message);
    }
}

// Attaches one level of a texture, choosing the GL call by the surface's dimension. The
// framebuffer has to be bound to the draw target already, as GetOrCreate does before it calls
// Attach.
void FrameBufferGLES::AttachTexture(uint32_t attachment, const RenderSurfaceGLES& surface, uint32_t name, uint32_t target, int mipCount,
                                    const RenderTargetSetup& set)
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    const GLenum fbTarget = caps.drawFramebufferTarget;
    int level = std::max(set.mipLevel, 0);
    if (level != 0 && !caps.hasRenderToMipLevel)
    {
        FrameBufferAttachment::Warn("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    // Keeps the level inside the texture's chain: level 7 of a texture with 5 mips becomes 4, and
    // a mipCount of 0 gives level 0.
    if (level >= mipCount)
        level = std::max(mipCount - 1, 0);
    switch (surface.dimension)
    {
    case 4:
        // Slice -1 asks for all faces at once as a layered attachment. Otherwise a single face is
        // taken by offset from the positive X target: cubeFace 2 gives positive Y, and values
        // outside 0 to 5 are clamped.
        if (set.slice == -1 && m_Api.glFramebufferTexture != nullptr)
            m_Api.glFramebufferTexture(fbTarget, attachment, name, level);
        else
            m_Api.glFramebufferTexture2D(fbTarget, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(std::clamp(set.cubeFace, 0, 5)), name, level);
        return;
    case 3:
    case 5:
    case 6:
        // Slice -1 attaches all layers where glFramebufferTexture exists. Where it does not, the
        // same request falls through to the single-layer call and std::max turns -1 into layer 0.
        if (set.slice == -1 && m_Api.glFramebufferTexture != nullptr)
            m_Api.glFramebufferTexture(fbTarget, attachment, name, level);
        else if (m_Api.glFramebufferTextureLayer != nullptr)
            m_Api.glFramebufferTextureLayer(fbTarget, attachment, name, level, std::max(set.slice, 0));
        return;
    default:
        break;
    }
    // Two kinds of multisampling meet here. A texture that stores its own samples must be attached
    // with the multisample target. An ordinary 2D texture on a surface with, say, samples 4 goes
    // through the render-to-texture call instead, where the driver resolves into the
    // single-sampled texture by itself; NeedsResolve depends on that.
    const bool multisampleTexture = (surface.flags & kSurfaceMultisampledTexture) != 0 || target == GL_TEXTURE_2D_MULTISAMPLE;
    if (!multisampleTexture && surface.samples > 1 && caps.hasMultisampledRenderToTexture && m_Api.glFramebufferTexture2DMultisample != nullptr)
    {
        m_Api.glFramebufferTexture2DMultisample(fbTarget, attachment, GL_TEXTURE_2D, name, level, surface.samples);
        return;
    }
    m_Api.glFramebufferTexture2D(fbTarget, attachment, multisampleTexture ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, name, level);
}

// Attaches a surface as a texture if it has one, and as a renderbuffer otherwise. For the depth
// attachment it also sets the stencil attachment, so callers never attach stencil on their own.
void FrameBufferGLES::Attach(uint32_t attachment, const RenderSurfaceGLES& surface, const RenderTargetSetup& set)
{
    const GLenum fbTarget = GetGraphicsCaps().gles.drawFramebufferTarget;
    const TextureGLES* texture = nullptr;
    if (m_Textures != nullptr && surface.textureID != 0)
        texture = m_Textures->GetResource(surface.textureID); // logs an identifier out of range
    const bool depth = attachment == GL_DEPTH_ATTACHMENT;
    // A colour surface without a graphics format takes the renderbuffer path even if its texture
    // exists; a depth surface may keep its texture with format 0.
    if (texture != nullptr && texture->name != 0 && (surface.graphicsFormat != 0 || depth))
    {
        AttachTexture(attachment, surface, texture->name, texture->target, texture->mipCount, set);
        if (!depth)
            return;
        // Stencil follows the depth format in three ways: a format without stencil clears the
        // attachment, a separate stencil renderbuffer is attached by itself, and a combined format
        // attaches the depth texture a second time.
        if (!IsStencilFormat(surface.graphicsFormat))
            m_Api.glFramebufferTexture2D(fbTarget, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        else if (surface.stencilBuffer != 0)
            m_Api.glFramebufferRenderbuffer(fbTarget, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.stencilBuffer);
        else
            AttachTexture(GL_STENCIL_ATTACHMENT, surface, texture->name, texture->target, texture->mipCount, set);
        return;
    }
    m_Api.glFramebufferRenderbuffer(fbTarget, attachment, GL_RENDERBUFFER, surface.buffer);
    if (depth)
    {
        // The same choice for renderbuffers: a separate stencil buffer if there is one, else the
        // combined depth buffer, else 0, which detaches stencil. With buffer 7 and stencilBuffer
        // 0, a stencil format attaches 7 to both points.
        const GLuint stencil = IsStencilFormat(surface.graphicsFormat) ? (surface.stencilBuffer != 0 ? surface.stencilBuffer : surface.buffer) : 0;
        m_Api.glFramebufferRenderbuffer(fbTarget, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    }
}

// Queries whatever is bound to the draw target, so it has to run after the attachments are set and
// before GetOrCreate restores the earlier binding. An incomplete framebuffer is reported, not
// rejected: it is still cached and returned.
void FrameBufferGLES::CheckComplete(const RenderTargetSetup& set)
{
    if (m_Api.glCheckFramebufferStatus == nullptr)
        return;
    const GLenum status = m_Api.glCheckFramebufferStatus(GetGraphicsCaps().gles.drawFramebufferTarget);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return;
    // Once, when the framebuffer is made: the cache keeps it, so the set does not fail again
    // with a message every frame.
    std::string formats;
    for (uint32_t i = 0; i < set.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        if (const RenderSurfaceGLES* color = static_cast<const RenderSurfaceGLES*>(set.color[i]))
            formats += std::string(formats.empty() ? "" : ", ") + "colour " + GetFormatString(color->graphicsFormat).c_str();
    if (const RenderSurfaceGLES* depth = static_cast<const RenderSurfaceGLES*>(set.depth))
        formats += std::string(formats.empty() ? "" : ", ") + "depth " + GetFormatString(depth->graphicsFormat).c_str();
    TRELM_ERROR("OpenGL ES: the framebuffer of the render target is incomplete (status 0x%x; attachments: %s): nothing is drawn into it",
        unsigned(status), formats.empty() ? "none" : formats.c_str());
}

// Returns the cached framebuffer or builds one, leaving the draw binding as it was found. Unlike
// FramebufferFor it never falls back to the default framebuffer, which the blit and resolve paths
// need when they address one surface alone.
GLObjectRef FrameBufferGLES::GetOrCreate(const RenderTargetSetup& set)
{
    const FramebufferKeyGLES key = FramebufferKeyGLES::Of(set);
    const auto found = m_Cache.find(key);
    if (found != m_Cache.end())
        return found->second.framebuffer;
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    const GLObjectRef previous = m_Api.GetFramebufferBinding(kFramebufferDraw);
    const GLObjectRef framebuffer = m_Api.GenFramebuffer();
    m_Api.BindFramebuffer(kFramebufferDraw, framebuffer.name, framebuffer.context);
    CacheEntry entry{framebuffer, true, {}};
    GLenum drawBuffers[kMaxColorRenderTargets];
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceGLES* color = static_cast<const RenderSurfaceGLES*>(set.color[i]);
        entry.surfaces[i] = color;
        // GL ES requires draw buffer i to be either colour attachment i or GL_NONE, so an empty
        // slot keeps its place and the later ones do not move up. Colours {A, null, B} give
        // attachment 0, GL_NONE, attachment 2.
        drawBuffers[i] = color == nullptr || IsPlaceholder(color) ? GL_NONE : GLenum(GL_COLOR_ATTACHMENT0 + i);
        if (drawBuffers[i] != GL_NONE)
            Attach(GL_COLOR_ATTACHMENT0 + i, *color, set);
    }
    if (key.depthPresent != 0)
    {
        entry.surfaces[kMaxColorRenderTargets] = set.depth;
        Attach(GL_DEPTH_ATTACHMENT, *static_cast<const RenderSurfaceGLES*>(set.depth), set);
    }
    if (key.colorCount > 0 && caps.hasDrawBuffers)
        m_Api.DrawBuffers(GLsizei(key.colorCount), drawBuffers);
    CheckComplete(set);
    // Labelling reads the attachments back from the bound framebuffer, so it must come before the
    // previous binding is restored.
    if (caps.hasDebugLabel)
    {
        uint32_t attachments[kMaxColorRenderTargets + 1];
        int count = 0;
        for (uint32_t i = 0; i < key.colorCount; ++i)
            if (drawBuffers[i] != GL_NONE)
                attachments[count++] = drawBuffers[i];
        if (key.depthPresent != 0)
            attachments[count++] = GL_DEPTH_ATTACHMENT;
        LabelFromAttachments(framebuffer.name, attachments, count);
    }
    m_Api.BindFramebuffer(kFramebufferDraw, previous.name, previous.context);
    m_Cache.emplace(key, entry);
    return framebuffer;
}

// Names the framebuffer after its attachments, but only if they all carry the same non-empty
// label. Colour and depth both labelled "Main" give "Main"; "Main" with "Shadow", or with an
// unlabelled depth, leaves the framebuffer unnamed.
void FrameBufferGLES::LabelFromAttachments(uint32_t framebuffer, const uint32_t* attachments, int count)
{
    constexpr GLsizei kLabelSize = 128;
    const GLenum target = GetGraphicsCaps().gles.drawFramebufferTarget;
    char first[kLabelSize] = {};
    for (int i = 0; i < count; ++i)
    {
        GLint type = GL_NONE;
        GLint name = 0;
        m_Api.glGetFramebufferAttachmentParameteriv(target, attachments[i], GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type == GL_TEXTURE || type == GL_RENDERBUFFER)
            m_Api.glGetFramebufferAttachmentParameteriv(target, attachments[i], GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        char label[kLabelSize] = {};
        GLsizei length = 0;
        if (name != 0)
            m_Api.GetObjectLabel(type == GL_TEXTURE ? kLabelTexture : kLabelRenderbuffer, GLuint(name), kLabelSize, &length, label);
        if (i == 0)
            std::memcpy(first, label, sizeof(label));
        else if (std::strcmp(first, label) != 0)
            return;
    }
    if (count > 0 && first[0] != '\0')
        m_Api.ObjectLabel(kLabelFramebuffer, framebuffer, first);
}

// Detaches and deletes a framebuffer made by GetOrCreate; registered ones are left untouched. It
// changes the draw binding and does not put it back, so ForgetMatching saves and rebinds around
// its calls. Clearing owned makes a second call on the same entry do nothing.
void FrameBufferGLES::DeleteOwned(CacheEntry& entry)
{
    if (!entry.owned)
        return;
    const GLenum fbTarget = GetGraphicsCaps().gles.drawFramebufferTarget;
    m_Api.BindFramebuffer(kFramebufferDraw, entry.framebuffer.name, entry.framebuffer.context);
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        if (entry.surfaces[i] != nullptr)
            m_Api.glFramebufferTexture2D(fbTarget, GL_COLOR_ATTACHMENT0 + GLenum(i), GL_TEXTURE_2D, 0, 0);
    if (entry.surfaces[kMaxColorRenderTargets] != nullptr)
    {
        m_Api.glFramebufferRenderbuffer(fbTarget, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        m_Api.glFramebufferRenderbuffer(fbTarget, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    m_Api.DeleteFramebuffer(entry.framebuffer, m_DefaultFramebuffer.name, m_DefaultFramebuffer.context);
    entry.owned = false;
}

// Removes the cache entries that match accepts and deletes the owned framebuffers among them.
// match gets both key and entry, because some callers search by surface address and others by
// identifier.
template<class Match>
void FrameBufferGLES::ForgetMatching(Match match)
{
    const GLObjectRef bound = m_Api.GetFramebufferBinding(kFramebufferDraw);
    bool boundDeleted = false;
    for (auto it = m_Cache.begin(); it != m_Cache.end();)
    {
        if (!match(it->first, it->second))
        {
            ++it;
            continue;
        }
        // Must be read before DeleteOwned, which clears owned. Binding the old name again after
        // its deletion would refer to an object that no longer exists.
        boundDeleted |= it->second.owned && it->second.framebuffer == bound;
        if (it->second.framebuffer == m_ActiveFramebuffer)
        {
            // The active framebuffer falls back to the default one and counts as unbound, so a
            // later Restore binds again instead of trusting a deleted name.
            m_ActiveFramebuffer = m_DefaultFramebuffer;
            m_ActiveBound = false;
        }
        DeleteOwned(it->second);
        it = m_Cache.erase(it);
    }
    // The binding from before, unless it was deleted: then the default framebuffer.
    const GLObjectRef rebind = boundDeleted ? m_DefaultFramebuffer : bound;
    m_Api.BindFramebuffer(kFramebufferDraw, rebind.name, rebind.context);
}

// Takes the surface out of the active and the default set without any GL call, which lets
// QueueForget use it as well. The slots become null but colorCount stays, so the other colours
// keep their index. Returns true only if the surface was in the active set while that set was the
// requested one.
bool FrameBufferGLES::LeaveSets(const RenderSurfaceBase* surface)
{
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
    // Saved first, since the flag is cleared below and the return value needs its earlier state.
    const bool requested = m_RequestedIsActive;
    const bool activeUsed = forgetIn(m_Active);
    if (activeUsed)
    {
        m_ActiveBound = false;
        m_RequestedIsActive = false;
        m_ActiveFramebuffer = m_DefaultFramebuffer;
    }
    forgetIn(m_DefaultSet);
    return requested && activeUsed;
}

// Immediate removal, which makes GL calls and so needs this context to be current. The cached
// framebuffers go first, then the references in the sets.
void FrameBufferGLES::ForgetSurface(const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (m_PendingMips != nullptr)
        m_PendingMips->Remove(surface);
    ForgetMatching([surface](const FramebufferKeyGLES&, const CacheEntry& entry) { return Uses(entry, surface); });
    // LeaveSets has just cleared m_ActiveBound and m_RequestedIsActive, so Restore takes its last
    // path: it binds the default framebuffer and makes the default set the requested one. Losing a
    // back buffer surface neither logs nor switches here.
    if (LeaveSets(surface) && !surface->backBuffer)
    {
        TRELM_ERROR("RenderTexture warning: Destroying active render texture. Switching to main context.");
        Restore();
    }
}

// Removal without GL calls, for when this context may not be current. It stores the texture and
// renderbuffer identifiers by value, because the surface itself may be gone when
// ProcessPendingForgets uses them. The cache entries stay until then.
void FrameBufferGLES::QueueForget(const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    LeaveSets(surface);
    const RenderSurfaceGLES* gles = static_cast<const RenderSurfaceGLES*>(surface);
    if (gles->textureID != 0)
        m_PendingTextures.push_back(gles->textureID);
    for (uint32_t renderbuffer : {gles->buffer, gles->stencilBuffer})
        if (renderbuffer != 0)
            m_PendingRenderbuffers.push_back(renderbuffer);
    // The surface's address may be reused before this context is current again.
    for (auto& [key, entry] : m_Cache)
        for (const RenderSurfaceBase*& used : entry.surfaces)
            if (used == surface)
                used = nullptr;
}

// Deletes the framebuffers left over from QueueForget, searching by identifier since the entries
// no longer hold the surface's address. Needs the context to be current; Reset calls it last.
void FrameBufferGLES::ProcessPendingForgets()
{
    // The queues are emptied into locals before the work starts. The clear calls below are there
    // because a moved-from vector is only guaranteed to be valid, not empty.
    const std::vector<uint32_t> textures = std::move(m_PendingTextures);
    const std::vector<uint32_t> renderbuffers = std::move(m_PendingRenderbuffers);
    m_PendingTextures.clear();
    m_PendingRenderbuffers.clear();
    for (uint32_t texture : textures)
        ForgetTexture(texture);
    for (uint32_t renderbuffer : renderbuffers)
        ForgetRenderbuffer(renderbuffer);
}

void FrameBufferGLES::ForgetTexture(uint32_t textureID)
{
    // Matches on the key, in which textureID is the engine's identifier and not the GL texture
    // name. The colour loop stops at colorCount, as operator< does.
    ForgetMatching([textureID](const FramebufferKeyGLES& key, const CacheEntry&) {
        for (uint32_t i = 0; i < key.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
            if (key.colorTexture[i] == textureID)
                return true;
        return key.depthPresent != 0 && key.depthTexture == textureID;
    });
}

void FrameBufferGLES::ForgetRenderbuffer(uint32_t renderbuffer)
{
    ForgetMatching([renderbuffer](const FramebufferKeyGLES& key, const CacheEntry&) {
        for (uint32_t i = 0; i < key.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
            if (key.colorRenderbuffer[i] == renderbuffer)
                return true;
        // One renderbuffer can serve as depth, as separate stencil or as both, so either name is
        // enough for a match.
        return key.depthPresent != 0 && (key.depthRenderbuffer == renderbuffer || key.stencilRenderbuffer == renderbuffer);
    });
}

// Copies depth from the given source, or from the default framebuffer if there is none, into depth
// at the destination's size. Both the draw and the read binding are saved and restored, because
// the blit needs one of each.
void FrameBufferGLES::BlitDepthInto(const RenderSurfaceBase* source, RenderSurfaceBase* depth)
{
    if (depth == nullptr || !GetGraphicsCaps().gles.hasBlitFramebuffer)
        return;
    const GLObjectRef previousDraw = m_Api.GetFramebufferBinding(kFramebufferDraw);
    const GLObjectRef previousRead = m_Api.GetFramebufferBinding(kFramebufferRead);
    // A camera drawing into a texture (a stack's intermediate) has its depth there.
    const bool fromDefault = source == nullptr || source == m_DefaultSet.depth;
    const GLObjectRef from = fromDefault ? m_DefaultFramebuffer : GetOrCreate(SetOf(nullptr, source));
    const GLObjectRef target = GetOrCreate(SetOf(nullptr, depth));
    m_Api.BlitFramebuffer(from, 3, target, depth->width, depth->height, 1);
    m_Api.BindFramebuffer(kFramebufferDraw, previousDraw.name, previousDraw.context);
    m_Api.BindFramebuffer(kFramebufferRead, previousRead.name, previousRead.context);
}

// Decides whether a copy between framebuffers is needed at all. A difference between float and
// non-float formats asks for the blit even at one sample; otherwise only a source with more than
// one sample does.
bool FrameBufferGLES::NeedsResolve(const RenderSurfaceBase* source, const RenderSurfaceBase* destination) const
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    if (!caps.hasMultisampleRenderbuffer || source == nullptr || destination == nullptr)
        return false;
    // Render-to-texture resolves a multisampled texture by itself; a multisampled renderbuffer
    // (a surface without a texture) still needs the blit.
    const TextureGLES* sourceTexture = m_Textures != nullptr && source->textureID != 0 ? m_Textures->GetResource(source->textureID) : nullptr;
    if (caps.hasMultisampledRenderToTexture && sourceTexture != nullptr)
        return false;
    const bool sourceFloat = IsFloatFormat(static_cast<const RenderSurfaceGLES*>(source)->graphicsFormat);
    const bool destinationFloat = IsFloatFormat(static_cast<const RenderSurfaceGLES*>(destination)->graphicsFormat);
    if (caps.hasBlitFramebuffer && sourceFloat != destinationFloat)
        return true;
    return source->samples > 1;
}

// Copies source into destination if NeedsResolve says so, and does nothing otherwise. Each surface
// gets a framebuffer with itself as the only colour.
void FrameBufferGLES::ResolveInto(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    if (!NeedsResolve(source, destination))
        return;
    const GLObjectRef previousDraw = m_Api.GetFramebufferBinding(kFramebufferDraw);
    const GLObjectRef previousRead = m_Api.GetFramebufferBinding(kFramebufferRead);
    RenderTargetSetup from = SetOf(source, nullptr);
    RenderTargetSetup to = SetOf(destination, nullptr);
    const GLObjectRef sourceFramebuffer = GetOrCreate(from);
    const GLObjectRef destinationFramebuffer = GetOrCreate(to);
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    // On an ES 2.0 context with the Apple extension, the resolve takes no arguments and works from
    // the read binding to the draw binding, so both must be set first.
    if (caps.level == kContextLevelES20 && m_Api.glResolveMultisampleFramebufferAPPLE != nullptr)
    {
        m_Api.BindFramebuffer(kFramebufferDraw, destinationFramebuffer.name, destinationFramebuffer.context);
        m_Api.BindFramebuffer(kFramebufferRead, sourceFramebuffer.name, sourceFramebuffer.context);
        m_Api.glResolveMultisampleFramebufferAPPLE();
    }
    else
        // Read selector 3: colour attachment 0, which holds the source in its own framebuffer.
        m_Api.BlitFramebuffer(sourceFramebuffer, 3, destinationFramebuffer, destination->width, destination->height, 0);
    m_Api.BindFramebuffer(kFramebufferDraw, previousDraw.name, previousDraw.context);
    m_Api.BindFramebuffer(kFramebufferRead, previousRead.name, previousRead.context);
}

// Makes the pair the default set and registers its framebuffer, so that FramebufferFor finds it in
// the cache by key as well.
void FrameBufferGLES::SetupDefault(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t name)
{
    m_DefaultSet = RenderTargetSetup();
    m_DefaultSet.color[0] = color;
    m_DefaultSet.depth = depth;
    m_DefaultSet.colorCount = 1;
    Register(color, depth, name);
    m_DefaultFramebuffer = {name, m_Context};
}

// Starts over with new back buffer surfaces. ResetPass comes before Restore because it marks the
// active set as unbound; without that, Restore could find nothing to do and leave the old binding
// in place.
void FrameBufferGLES::Reset(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The display layer registers the back buffer's framebuffer before it hands the surfaces
    // over; without one the context's own default framebuffer stays.
    GLObjectRef registered = Find(color, depth);
    SetupDefault(color, depth, registered.name != 0 ? registered.name : m_DefaultFramebuffer.name);
    ResetPass();
    Restore();
    ProcessPendingForgets();
}

// The size comes from the first colour, else from depth. A set with neither gives an empty
// rectangle.
RectInt FrameBufferGLES::FullRect(const RenderTargetSetup& set)
{
    const RenderSurfaceBase* sized = set.colorCount > 0 && set.color[0] != nullptr ? set.color[0] : set.depth;
    return sized != nullptr ? RectInt{0, 0, sized->width, sized->height} : RectInt{0, 0, 0, 0};
}

// Makes a new set the requested one without binding it; BeginPass binds when something is drawn or
// cleared. The viewport and scissor go back to the full size of the new set, so custom ones have
// to be set after this call.
void FrameBufferGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    // The outgoing attachments whose contents need not be kept.
    uint32_t discardColors = 0;
    // One bit per colour slot: store actions of don't care on slots 0 and 2 give 1 | 4 = 5.
    for (uint32_t i = 0; i < m_Active.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        if (m_Active.colorStoreAction[i] == kStoreActionDontCare && m_Active.color[i] != nullptr)
            discardColors |= 1u << i;
    const bool discardDepth = m_Active.depth != nullptr && m_Active.depthStoreAction == kStoreActionDontCare;
    // Must happen before m_Active is replaced, since Invalidate reads the outgoing set and
    // framebuffer. It is skipped if that set was never bound, because GL invalidates what is bound
    // at that moment.
    if (m_ActiveBound && (discardColors != 0 || discardDepth))
        Invalidate(discardColors, discardDepth, GetGraphicsCaps().gles.useSeparateStencilDiscard);

    m_Active = setup;
    m_RequestedIsActive = true;
    m_PassPending = true;
    m_Viewport = m_Scissor = FullRect(setup);
    m_ActiveFramebuffer = FramebufferFor(setup);
    m_ActiveBound = false;
}

// Binds first, then sends only the rectangles that differ from the last ones sent.
void FrameBufferGLES::Apply(const RenderTargetSetup&, GLObjectRef framebuffer, const RectInt& viewport, const RectInt& scissor)
{
    m_Api.BindFramebuffer(kFramebufferDraw, framebuffer.name, framebuffer.context);
    Send(m_Api, m_SentViewport, viewport, true);
    Send(m_Api, m_SentScissor, scissor, false);
}

// 1 binds the active set with its current viewport and scissor; other values bind the default set
// at full size.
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

// Brings the binding back in line with what was requested. If the active set is no longer
// requested, the default set takes its place through SetRenderTargets and its pass is pending
// again; if it is requested and already bound, nothing happens.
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

// Runs once per SetRenderTargets or ResetPass and returns at once after that. clearFollows tells
// that the caller is about to clear everything, so a clear standing in for the load action would
// be wasted work.
void FrameBufferGLES::BeginPass(bool clearFollows)
{
    if (!m_PassPending)
        return;
    uint32_t dontCareColors = 0;
    for (uint32_t i = 0; i < m_Active.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        if (m_Active.colorLoadAction[i] == kLoadActionDontCare)
            dontCareColors |= 1u << i;
    const bool dontCareDepth = m_Active.depth != nullptr && m_Active.depthLoadAction == kLoadActionDontCare;
    // The framebuffer has to be bound before the load actions are handled, since Invalidate and
    // ClearWithState act on the current binding.
    SwitchTo(1);
    m_PassPending = false;
    if (m_PendingMips != nullptr && m_Textures != nullptr)
    {
        // Mips queued by earlier passes are built before this pass's targets are added. The other
        // order would build mips for targets that have not been drawn yet.
        m_PendingMips->Generate(m_Api, *m_Textures);
        for (uint32_t i = 0; i < m_Active.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
            if (m_Active.color[i] != nullptr && (m_Active.color[i]->flags & (kSurfaceCreateMipmap | kSurfaceAutoGenerateMips)) == (kSurfaceCreateMipmap | kSurfaceAutoGenerateMips))
                m_PendingMips->Add(m_Active.color[i]);
    }
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    if (dontCareColors == 0 && !dontCareDepth)
        return;
    if (caps.useInvalidateFramebuffer)
        Invalidate(dontCareColors, dontCareDepth, caps.useSeparateStencilDiscard);
    else if (caps.useFullClearForLoad && !clearFollows)
    {
        // Two colours give (1 << 2) - 1 = 3, and no colours give 0, which lets a depth-only set
        // take the clear. The test for 32 avoids a shift by the full width of the type, which is
        // undefined. The clear is used only if all colours are don't care, since it would wipe one
        // that must be loaded; a mixed set goes to Invalidate.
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

// Makes the next BeginPass bind and send everything again. The load actions become load, so that
// resuming a set does not throw away what was already drawn. The zeroed rectangles differ from any
// real viewport, so Send passes the next one on to GL.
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

// While a pass is pending the rectangle is only remembered, because another framebuffer may still
// be bound; Apply sends it with the bind.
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

// Flag bits 1, 2 and 4 stand for colour, depth and stencil. The pass is begun first if it is still
// pending, so the clear reaches the requested set.
void FrameBufferGLES::Clear(DeviceStateGLES& state, uint32_t flags, const float color[4], float depth, int stencil)
{
    const RenderSurfaceBase* firstColor = m_Active.colorCount > 0 ? m_Active.color[0] : nullptr;
    const RenderSurfaceBase* depthSurface = m_Active.depth;
    const bool depthHasStencil = depthSurface != nullptr && !IsPlaceholder(depthSurface);
    // Worked out before BeginPass, which takes it as clearFollows. At full viewport with a real
    // depth surface, flags 7 cover the set, while flags 3 do not because the stencil bit is
    // missing, and BeginPass may then do its own clear first.
    bool covers = SameRect(m_Viewport, FullRect(m_Active)) && ((flags & 1) != 0 || IsPlaceholder(firstColor));
    if (depthSurface != nullptr && !IsPlaceholder(depthSurface))
        covers = covers && (flags & 2) != 0 && (!depthHasStencil || (flags & 4) != 0);
    BeginPass(covers);
    const bool clearColor = (flags & 1) != 0 && !IsPlaceholder(firstColor);
    const bool clearDepth = (flags & 2) != 0 && !IsPlaceholder(depthSurface);
    const bool clearStencil = (flags & 4) != 0 && depthHasStencil;
    ClearWithState(m_Api, state, clearColor, clearDepth, clearStencil, color, stencil, int(m_Active.colorCount), depth);
}

// Tells the driver that the contents of the bound framebuffer may be dropped. Does nothing where
// the function is not available.
void FrameBufferGLES::Invalidate(uint32_t colorFlags, bool depth, bool separateStencil)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer || m_Api.glInvalidateFramebuffer == nullptr)
        return;
    // GL names the parts of framebuffer 0 differently (GL_COLOR, GL_DEPTH, GL_STENCIL) from those
    // of a framebuffer object. A default framebuffer with a non-zero name therefore takes the
    // attachment names.
    const bool isDefault = m_ActiveFramebuffer.name == 0;
    // Room for all colours plus depth and stencil. On a framebuffer object, colorFlags 5 with
    // depth lists attachments 0 and 2, depth and stencil, four entries; with separateStencil the
    // stencil goes in a call of its own and three remain.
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

// With onlyDefault set, nothing is dropped while another framebuffer is bound, so an offscreen
// target keeps its depth across the present.
void FrameBufferGLES::DiscardDepthStencilOnPresent(bool onlyDefault, bool separateStencil)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        return;
    const GLObjectRef bound = m_Api.GetFramebufferBinding(kFramebufferDraw);
    if (onlyDefault && !(bound == m_DefaultFramebuffer))
        return;
    Invalidate(0, true, separateStencil);
}

// Changes the store action of a surface in the running pass; the contents are dropped later, when
// SetRenderTargets replaces the set. Before the pass has begun the call has no effect.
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
