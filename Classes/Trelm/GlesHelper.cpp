/*
 * Makes, wires, presents and tears down the OpenGL ES objects of a display's surface. Cameras draw
 * into the multisampled framebuffer if there is one, else into the target texture, else straight
 * into the layer's storage; the present resolves the samples, copies a target texture to the
 * system buffer and then shows that buffer. Creation goes in the order system surface, rendering
 * surface, depth buffer, engine surfaces, because each step reads or attaches to what the earlier
 * ones made. InitRenderingGLES comes before all of it, since its extension flags decide which
 * buffers and calls are used.
 */
#include "Classes/Trelm/GlesHelper.h"

#include "Classes/Trelm/PresentedFrameLog.h"

#include "Classes/Trelm/CVTextureCache.h"
#include "Platform/Foundation/CFBase.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/TrelmAppController.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/DisplaySurface.h"
#include "Classes/Trelm/SurfaceSettings.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLEarlyContext.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Classes/iPhoneGLES.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/PresentStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/Graphics/Texture/LowerResBlitTexture.h"
#include "Runtime/Logging/LogTiers.h"

#include <GLES3/gl3.h>

#define TRELM_LOG_SOURCE "Classes/Trelm/GlesHelper"

namespace
{
    constexpr uint32_t kRGBA8 = 0x8058;
    constexpr uint32_t kDepth24Stencil8 = 0x88F0;
    constexpr uint32_t kDepthComponent24 = 0x81A6;

    // All false until InitRenderingGLES runs: a surface made before that would get no
    // multisampling and a depth buffer without stencil.
    bool s_DiscardSupported = false;
    bool s_MultisampleSupported = false;
    bool s_PackedDepthStencilSupported = false;
    GlesExtensionEntryPoints s_EntryPoints = {};

    // The last copy's engine texture identifier (the screen manager's lower-resolution blit
    // texture's): it points at the source's GL texture until released.
    uint32_t s_BlitTextureID = 0;

    // The depth renderbuffer's format a surface gets, and its storage made ahead.
    uint32_t DisplaySurfaceDepthFormat()
    {
        // Asked both for a surface's depth buffer and for the storage made ahead, so that the two
        // formats agree and TakeStorageAhead can match them.
        return s_PackedDepthStencilSupported ? kDepth24Stencil8 : kDepthComponent24;
    }

    bool IsES3(const TrelmDisplaySurfaceGLES* surface)
    {
        // The surface's own context decides, not the selected API: the core ES 3 calls are valid
        // only while an ES 3 context is current.
        return surface->context != nullptr && surface->context->API() >= kEAGLRenderingAPIOpenGLES3;
    }

    DisplayBufferDesc RenderDesc(const TrelmDisplaySurfaceGLES* surface)
    {
        return { int32_t(surface->targetW), int32_t(surface->targetH), 1, surface->msaaSamples, 1 };
    }

    DisplayBufferDesc SystemDesc(const TrelmDisplaySurfaceGLES* surface)
    {
        // One sample whatever msaaSamples says, since the system buffer receives the image after
        // the resolve.
        return { int32_t(surface->systemW), int32_t(surface->systemH), 1, 1, 1 };
    }

    // Multisample storage for the bound renderbuffer: the ES 3 call, or on ES 2 the extension's
    // when the multisample extension is there.
    void MultisampleStorage(const TrelmDisplaySurfaceGLES* surface, uint32_t format)
    {
        // Both callers check s_MultisampleSupported and a sample count above 1 first. The size is
        // the target's, the same as that of the buffer the samples are resolved into.
        if (IsES3(surface))
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface->msaaSamples, format, GLsizei(surface->targetW), GLsizei(surface->targetH));
        else if (s_MultisampleSupported && s_EntryPoints.renderbufferStorageMultisampleAPPLE != nullptr)
            s_EntryPoints.renderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, surface->msaaSamples, format, int32_t(surface->targetW), int32_t(surface->targetH));
    }

    void Discard(const TrelmDisplaySurfaceGLES* surface, uint32_t target, int count, const uint32_t* attachments)
    {
        // Tells the driver that the contents are no longer needed, which lets a tile-based GPU
        // skip writing them to memory. With neither call available nothing happens, and the
        // picture is the same.
        if (IsES3(surface))
            glInvalidateFramebuffer(target, count, attachments);
        else if (s_DiscardSupported && s_EntryPoints.discardFramebufferEXT != nullptr)
            s_EntryPoints.discardFramebufferEXT(target, count, attachments);
    }

    // Where the system surface's pixels go: the host window's own framebuffer (0) when the
    // context presents the layer straight from it, else the framebuffer of the layer's storage.
    uint32_t SystemTarget(const TrelmDisplaySurfaceGLES* surface)
    {
        return surface->context != nullptr && surface->context->hostDrawsInWindow(surface->systemColorRB) ? 0 : surface->systemFB;
    }

    void DeleteFramebuffer(uint32_t& name)
    {
        // The name goes back to 0, so a second call does nothing and tests such as msaaFB != 0
        // keep telling whether the object exists.
        if (name != 0)
            glDeleteFramebuffers(1, &name);
        name = 0;
    }

    void DeleteRenderbuffer(uint32_t& name)
    {
        if (name != 0)
            glDeleteRenderbuffers(1, &name);
        name = 0;
    }

    // A renderbuffer given storage ahead (MakeMultisampleStorageAheadGLES), until taken or
    // dropped; its share group retained, so that the pointer names no later group.
    struct StorageMadeAhead
    {
        uint32_t name;
        uint32_t width;
        uint32_t height;
        int32_t samples;
        uint32_t format;
        EAGLSharegroup* sharegroup;
    };
    StorageMadeAhead s_ColorAhead = {};
    StorageMadeAhead s_DepthAhead = {};

    void ForgetStorageAhead(StorageMadeAhead& ahead)
    {
        // Clears the record only and deletes no renderbuffer: the name has by then been passed to
        // a surface or dealt with by DropStorageAhead.
        NSReleaseAndClear(ahead.sharegroup);
        ahead = {};
    }

    // The name of the storage made ahead when it fits the surface's multisampled buffer of
    // format (it is the surface's from now on), else 0.
    uint32_t TakeStorageAhead(StorageMadeAhead& ahead, const TrelmDisplaySurfaceGLES* surface, uint32_t format)
    {
        // Everything has to match, the share group too, because a name means nothing in another
        // group. For example, storage made at 1920 x 1080 with 4 samples is not taken by a 1280 x
        // 720 surface with 4 samples; it stays on record until a surface fits or it is dropped.
        const bool fits = ahead.name != 0 && IsES3(surface) && ahead.sharegroup == surface->context->sharegroup()
            && ahead.width == surface->targetW && ahead.height == surface->targetH && ahead.samples == surface->msaaSamples && ahead.format == format;
        if (!fits)
            return 0;
        const uint32_t name = ahead.name;
        ForgetStorageAhead(ahead);
        return name;
    }

    void DropStorageAhead(StorageMadeAhead& ahead)
    {
        // The name can be deleted only while a context of its share group is current; in another
        // group the same number could be a different renderbuffer. Otherwise only the record is
        // cleared.
        const EAGLContext* current = EAGLContext::currentContext();
        if (ahead.name != 0 && current != nullptr && current->sharegroup() == ahead.sharegroup)
            glDeleteRenderbuffers(1, &ahead.name);
        ForgetStorageAhead(ahead);
    }

    uint32_t MakeStorageAhead(StorageMadeAhead& ahead, uint32_t width, uint32_t height, int samples, uint32_t format)
    {
        // The caller's renderbuffer binding is put back at the end, so that making storage ahead
        // does not disturb the GL state around it.
        GLint previous = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
        glGenRenderbuffers(1, &ahead.name);
        glBindRenderbuffer(GL_RENDERBUFFER, ahead.name);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, GLsizei(width), GLsizei(height));
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous));
        ahead.width = width;
        ahead.height = height;
        ahead.samples = samples;
        ahead.format = format;
        // Needs a current context; MakeMultisampleStorageAheadGLES has already turned away the
        // case without one. The reference taken here is the one ForgetStorageAhead releases.
        ahead.sharegroup = EAGLContext::currentContext()->sharegroup();
        ahead.sharegroup->retain();
        return ahead.name;
    }
}

void InitRenderingGLES()
{
    const GfxRenderingAPI api = TrelmSelectedRenderingAPI();
    if (api != GfxRenderingAPI::kOpenGLES2 && api != GfxRenderingAPI::kOpenGLES3)
        NSAssertionHandler::currentHandler().handleFatalFailure(TRELM_LOG_SOURCE, __LINE__, "api == apiOpenGLES2 || api == apiOpenGLES3");
    s_EntryPoints.renderbufferStorageMultisampleAPPLE = reinterpret_cast<decltype(s_EntryPoints.renderbufferStorageMultisampleAPPLE)>(
        EAGLContext::getProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    s_EntryPoints.resolveMultisampleFramebufferAPPLE = reinterpret_cast<decltype(s_EntryPoints.resolveMultisampleFramebufferAPPLE)>(
        EAGLContext::getProcAddress("glResolveMultisampleFramebufferAPPLE"));
    s_EntryPoints.discardFramebufferEXT = reinterpret_cast<decltype(s_EntryPoints.discardFramebufferEXT)>(
        EAGLContext::getProcAddress("glDiscardFramebufferEXT"));
    if (api == GfxRenderingAPI::kOpenGLES3)
    {
        // All three features are core in ES 3, so no extension is asked for.
        s_DiscardSupported = s_MultisampleSupported = s_PackedDepthStencilSupported = true;
        return;
    }
    // A missing entry point counts as a missing extension.
    s_DiscardSupported = TrelmGLESHasExtension("GL_EXT_discard_framebuffer") && s_EntryPoints.discardFramebufferEXT != nullptr;
    // Both entry points are needed: samples that can be stored but not resolved would never reach
    // the screen.
    s_MultisampleSupported = TrelmGLESHasExtension("GL_APPLE_framebuffer_multisample")
        && s_EntryPoints.renderbufferStorageMultisampleAPPLE != nullptr && s_EntryPoints.resolveMultisampleFramebufferAPPLE != nullptr;
    s_PackedDepthStencilSupported = TrelmGLESHasExtension("GL_OES_packed_depth_stencil");
}

bool TrelmGLESDiscardSupported() { return s_DiscardSupported; }
bool TrelmGLESMultisampleSupported() { return s_MultisampleSupported; }
bool TrelmGLESPackedDepthStencilSupported() { return s_PackedDepthStencilSupported; }
const GlesExtensionEntryPoints& GetGlesExtensionEntryPoints() { return s_EntryPoints; }

void SetGlesExtensionsForTesting(bool discard, bool multisample, bool packedDepthStencil, const GlesExtensionEntryPoints& entryPoints)
{
    // Replaces everything InitRenderingGLES sets, so that a test can choose a path. With
    // multisample false, for example, a surface asking for 4 samples gets no msaaFB and is drawn
    // directly into its target or system framebuffer.
    s_DiscardSupported = discard;
    s_MultisampleSupported = multisample;
    s_PackedDepthStencilSupported = packedDepthStencil;
    s_EntryPoints = entryPoints;
}

// --- Context scope ---

EAGLContextSetCurrentAutoRestore::EAGLContextSetCurrentAutoRestore(EAGLContext* context)
    : m_Old(EAGLContext::currentContext()), m_New(context)
{
    // Both contexts are retained for the life of the scope, so code inside it cannot destroy the
    // old one before the destructor makes it current again.
    if (m_Old != nullptr)
        m_Old->retain();
    if (m_New != nullptr)
        m_New->retain();
    // A null context, or one that is current already, causes no switch, so functions that each
    // open a scope can call one another cheaply. A switch goes both to EAGL and to
    // TrelmGLESSetCurrentContext, here and on the way back, to keep the two in step.
    if (m_New != nullptr && m_New != m_Old)
    {
        EAGLContext::setCurrentContext(m_New);
        TrelmGLESSetCurrentContext(m_New);
    }
}

// A null or Metal surface gives a null context, and the scope then leaves the current context
// alone.
EAGLContextSetCurrentAutoRestore::EAGLContextSetCurrentAutoRestore(const TrelmDisplaySurfaceGLES* surface)
    : EAGLContextSetCurrentAutoRestore(surface != nullptr && surface->api != GfxRenderingAPI::kMetal ? surface->context : nullptr)
{
}

EAGLContextSetCurrentAutoRestore::~EAGLContextSetCurrentAutoRestore()
{
    // The same test as in the constructor, so only a scope that switched switches back. m_Old may
    // be null, which leaves no context current, as before. The references are dropped last, after
    // m_Old is current again.
    if (m_New != nullptr && m_New != m_Old)
    {
        EAGLContext::setCurrentContext(m_Old);
        TrelmGLESSetCurrentContext(m_Old);
    }
    if (m_New != nullptr)
        m_New->release();
    if (m_Old != nullptr)
        m_Old->release();
}

// --- System surface ---

void CreateSystemRenderingSurfaceGLES(TrelmDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore scope(surface);
    // Makes this usable for a recreation too; on a zero-filled surface there is nothing to delete.
    // When the surface has neither a target nor a multisample framebuffer this also deletes the
    // depth buffer, so CreateSharedDepthbufferGLES has to follow.
    DestroySystemRenderingSurfaceGLES(surface);
    if (TrelmPreserveFramebufferAlpha())
    {
        // A layer that is not opaque lets the frame's alpha blend with what lies behind it, and a
        // background of alpha 0 adds no colour of its own.
        surface->layer->setOpaque(false);
        surface->layer->setBackgroundColor(1, 1, 1, 0);
    }
    else
        surface->layer->setOpaque(true);
    EAGLDrawableProperties properties;
    properties.retainedBacking = false;
    properties.colorFormat = kEAGLColorFormatRGBA8;
    surface->layer->setDrawableProperties(properties);
    // The multisampled storage and the engine surfaces read this format later, which is one reason
    // this function runs first. MakeMultisampleStorageAheadGLES uses the same constant; with
    // another format here its storage would never fit.
    surface->colorFormat = kRGBA8;

    glGenRenderbuffers(1, &surface->systemColorRB);
    // renderbufferStorage acts on the bound renderbuffer, and the layer decides the size, so there
    // is no glRenderbufferStorage call for this one.
    glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    // Without storage the display shows nothing: said once here, not skipped frame by frame.
    if (!surface->context->renderbufferStorage(GL_RENDERBUFFER, surface->layer))
        TRELM_ERROR("The display's %d x %d pixel surface could not be given storage",
            surface->layer->pixelWidth(), surface->layer->pixelHeight());

    glGenFramebuffers(1, &surface->systemFB);
    // Only colour is attached here. CreateSharedDepthbufferGLES adds depth to this framebuffer
    // later, and only when the surface has neither a multisample nor a target framebuffer.
    TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->systemFB);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRB);
}

void DestroySystemRenderingSurfaceGLES(TrelmDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore scope(surface);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (surface->systemColorRB != 0)
    {
        // Null storage detaches the renderbuffer from the layer before its name is deleted. The
        // call works on the bound renderbuffer, hence the binding just before it.
        glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
        surface->context->renderbufferStorage(GL_RENDERBUFFER, nullptr);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbuffer(surface->systemColorRB);
    }
    // Without a target or multisample framebuffer the depth buffer hangs on the system one.
    if (surface->targetFB == 0 && surface->msaaFB == 0)
        DeleteRenderbuffer(surface->depthRB);
    DeleteFramebuffer(surface->systemFB);
}

// --- Rendering surface ---

void CreateRenderingSurfaceGLES(TrelmDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore scope(surface);
    // Leaves targetFB, targetColorRT and msaaFB at 0, which the code below and the later creation
    // steps read as "not there".
    DestroyRenderingSurfaceGLES(surface);
    // A separate target is made only when its size differs from the screen's or a CoreVideo cache
    // is asked for. A 960 x 540 target on a 1920 x 1080 system, for example, gets a texture and a
    // framebuffer; at equal sizes targetFB stays 0 and no copy is needed at present time.
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH || surface->useCVTextureCache)
    {
        if (surface->useCVTextureCache)
            surface->cvTextureCache = CreateCVTextureCache();
        // With a cache the target is a texture over a pixel buffer the application can read.
        if (surface->cvTextureCache != nullptr)
        {
            surface->cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(surface->cvTextureCache, surface->targetW, surface->targetH,
                &surface->cvPixelBuffer);
            if (surface->cvTextureCacheTexture != nullptr)
                surface->targetColorRT = GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture);
        }
        const bool fromCache = surface->targetColorRT != 0;
        if (!fromCache)
            glGenTextures(1, &surface->targetColorRT);
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, surface->targetColorRT);
        // No mipmaps are made, so the default minifying filter would leave the texture incomplete.
        // Linear filtering suits the copy to another size, and clamping keeps opposite edges from
        // bleeding into each other.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A texture from the cache already has the pixel buffer as its storage; giving it new
        // storage would cut it off from the buffer the application reads.
        if (!fromCache)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface->targetW), GLsizei(surface->targetH), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &surface->targetFB);
        TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->targetFB);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorRT, 0);
        // The texture binding found on entry is restored, unlike the framebuffer binding, which is
        // left changed.
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    // Independent of the target above: with both, the frame is drawn into msaaFB and resolved into
    // targetFB; with multisampling alone it is resolved into the system buffer.
    if (s_MultisampleSupported && surface->msaaSamples > 1)
    {
        // A name taken here comes with its storage, so both the generation and the storage call
        // are skipped. The framebuffer is made new in either case, because framebuffers, unlike
        // renderbuffers, are not shared between contexts.
        surface->msaaColorRB = TakeStorageAhead(s_ColorAhead, surface, surface->colorFormat);
        const bool madeAhead = surface->msaaColorRB != 0;
        if (!madeAhead)
            glGenRenderbuffers(1, &surface->msaaColorRB);
        glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB);
        glGenFramebuffers(1, &surface->msaaFB);
        TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->msaaFB);
        if (!madeAhead)
            MultisampleStorage(surface, surface->colorFormat);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRB);
    }
}

void DestroyRenderingSurfaceGLES(TrelmDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore scope(surface);
    // Reads cvTextureCache, so it has to come before the loop below clears that field; otherwise a
    // texture of the cache would be deleted as the surface's own.
    if (surface->targetColorRT != 0 && surface->cvTextureCache == nullptr)
    {
        glDeleteTextures(1, &surface->targetColorRT);
        TrelmGLESUnbindTexture(surface->targetColorRT);
    }
    // A texture from the cache goes with its CoreVideo texture.
    else if (surface->targetColorRT != 0)
        TrelmGLESUnbindTexture(surface->targetColorRT);
    surface->targetColorRT = 0;
    TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    TrelmGLESBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Released from the dependent to its source: the texture, then the pixel buffer under it, then
    // the cache that made the texture.
    for (void** held : { &surface->cvTextureCacheTexture, &surface->cvPixelBuffer, &surface->cvTextureCache })
    {
        CFRelease(static_cast<NSObject*>(*held));
        *held = nullptr;
    }
    // The depth buffer may have been attached to one of these framebuffers but is not deleted with
    // them; DestroySharedDepthbufferGLES does that.
    DeleteFramebuffer(surface->targetFB);
    DeleteRenderbuffer(surface->msaaColorRB);
    DeleteFramebuffer(surface->msaaFB);
}

// --- Depth ---

void CreateSharedDepthbufferGLES(TrelmDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore scope(surface);
    // Done before the test for disabled depth, so that turning depth off in a recreation leaves
    // depthRB at 0. CreateRenderBuffersGLES then makes a depth surface without storage.
    DestroySharedDepthbufferGLES(surface);
    if (surface->disableDepthAndStencil)
        return;
    surface->depthFormat = DisplaySurfaceDepthFormat();
    // The same condition that gives the surface an msaaFB. Depth and colour must have equal sample
    // counts, or the framebuffer would be incomplete.
    const bool multisampled = s_MultisampleSupported && surface->msaaSamples > 1;
    surface->depthRB = multisampled ? TakeStorageAhead(s_DepthAhead, surface, surface->depthFormat) : 0;
    if (surface->depthRB == 0)
    {
        glGenRenderbuffers(1, &surface->depthRB);
        glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRB);
        if (multisampled)
            MultisampleStorage(surface, surface->depthFormat);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->targetW), GLsizei(surface->targetH));
    }
    // Depth goes to the framebuffer the cameras draw into, so the system and rendering surfaces
    // have to exist already. With msaaFB 5, targetFB 3 and systemFB 1, for example, it is attached
    // to 5. The system framebuffer is reached only when the target and system sizes are equal, so
    // the target size used above fits it too.
    TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->msaaFB != 0 ? surface->msaaFB : surface->targetFB != 0 ? surface->targetFB : surface->systemFB);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
    // One renderbuffer serves both attachments; the depth-only format has no stencil bits to
    // attach.
    if (s_PackedDepthStencilSupported)
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
}

void DestroySharedDepthbufferGLES(TrelmDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore scope(surface);
    DeleteRenderbuffer(surface->depthRB);
}

GlesStorageAhead MakeMultisampleStorageAheadGLES(uint32_t width, uint32_t height, int samples, bool depth)
{
    // Earlier storage goes first, even when the checks below then make none, so at most one colour
    // and one depth buffer wait to be taken.
    DropStorageMadeAheadGLES();
    const EAGLContext* current = EAGLContext::currentContext();
    // Two zero names are the answer for a single sample, an ES 2 context or no context.
    // TakeStorageAhead accepts only ES 3 surfaces, so storage made for ES 2 would never be used.
    if (!s_MultisampleSupported || samples <= 1 || current == nullptr || current->API() < kEAGLRenderingAPIOpenGLES3)
        return {};
    GlesStorageAhead made = {};
    made.colorRB = MakeStorageAhead(s_ColorAhead, width, height, samples, kRGBA8);
    if (depth)
        made.depthRB = MakeStorageAhead(s_DepthAhead, width, height, samples, DisplaySurfaceDepthFormat());
    // The caller may draw into these names but does not own them: they stay on record until a
    // surface takes them or DropStorageMadeAheadGLES runs.
    return made;
}

void DropStorageMadeAheadGLES()
{
    DropStorageAhead(s_ColorAhead);
    DropStorageAhead(s_DepthAhead);
}

// --- Engine surfaces ---

RenderSurfaceBase* WrapGLESRenderSurface(RenderSurfaceBase* surface, bool isColor, uint32_t texture, uint32_t renderbuffer,
    uint32_t format, const DisplayBufferDesc& desc)
{
    GfxMainThreadOwnershipScope owner;
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    // Without an OpenGL ES device the argument comes back unchanged, which is null when the
    // surface was to be made for the first time.
    if (device == nullptr)
        return surface;
    // Callers give either a texture or a renderbuffer and pass 0 for the other.
    const uint32_t textureID = RegisterTextureGLES(surface, texture);
    return UpdateRenderSurfaceGLES(*device, surface, isColor, 2, textureID, renderbuffer, format, 0, desc);
}

RenderSurfaceBase* UpdateStoragelessRenderSurface(RenderSurfaceBase* surface, bool isColor, const DisplayBufferDesc& desc)
{
    if (surface == nullptr)
        return CreateNativelessRenderSurfaceGLES(isColor, desc);
    // A surface that stood for a texture until now gives up its registration, since it no longer
    // has native storage.
    if (surface->textureID != 0 && IsGfxDeviceValid())
        GetGfxDevice().UnregisterNativeTexture(surface->textureID);
    // Changed in place rather than replaced, so pointers to the surface held elsewhere stay valid
    // when the display changes size.
    surface->width = surface->scaledWidth = desc.width;
    surface->height = surface->scaledHeight = desc.height;
    surface->backBuffer = desc.backBuffer != 0;
    surface->flags = kSurfaceNoNativeStorage;
    return surface;
}

void ReleaseDisplayRenderSurface(RenderSurfaceBase* surface)
{
    // The pointer is passed by value, so the caller's own copy is not cleared; callers set their
    // field to null afterwards. With no valid device nothing is released.
    if (surface == nullptr || !IsGfxDeviceValid())
        return;
    if (surface->textureID != 0)
        GetGfxDevice().UnregisterNativeTexture(surface->textureID);
    GetGfxDevice().DestroyRenderSurface(&surface);
}

void CreateRenderBuffersGLES(TrelmDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore scope(surface);
    // Starts with the plain case, the layer's renderbuffer, and lets the richer ones override it.
    // With msaaFB the cameras draw into the multisampled renderbuffer, even when there is a target
    // as well; with targetFB alone they draw into the texture, and the renderbuffer is 0.
    uint32_t framebuffer = SystemTarget(surface), texture = 0, renderbuffer = surface->systemColorRB;
    if (surface->msaaFB != 0)
    {
        framebuffer = surface->msaaFB;
        renderbuffer = surface->msaaColorRB;
    }
    else if (surface->targetFB != 0)
    {
        framebuffer = surface->targetFB;
        texture = surface->targetColorRT;
        renderbuffer = 0;
    }
    const DisplayBufferDesc render = RenderDesc(surface);
    // The existing render surfaces are handed in to be updated, unlike the system and resolve
    // surfaces below, which are made anew.
    surface->renderColorBuffer = WrapGLESRenderSurface(surface->renderColorBuffer, true, texture, renderbuffer, surface->colorFormat, render);
    surface->renderDepthBuffer = surface->depthRB != 0
        ? WrapGLESRenderSurface(surface->renderDepthBuffer, false, 0, surface->depthRB, surface->depthFormat, render)
        : UpdateStoragelessRenderSurface(surface->renderDepthBuffer, false, render);
    TrelmGLESMakeFramebuffer(surface->renderColorBuffer, surface->renderDepthBuffer, framebuffer);

    // Fresh system and resolve surfaces each time: the old ones are released first, or every
    // recreation would leak them.
    ReleaseDisplayRenderSurface(surface->systemColorBuffer);
    ReleaseDisplayRenderSurface(surface->systemDepthBuffer);
    ReleaseDisplayRenderSurface(surface->resolvedColorBuffer);
    surface->systemColorBuffer = nullptr;
    surface->systemDepthBuffer = nullptr;
    // Without either framebuffer the render surfaces already stand for the layer's storage, so a
    // second pair is not needed and the system fields stay null.
    if (surface->msaaFB != 0 || surface->targetFB != 0)
    {
        const DisplayBufferDesc system = SystemDesc(surface);
        surface->systemColorBuffer = WrapGLESRenderSurface(nullptr, true, 0, surface->systemColorRB, surface->colorFormat, system);
        surface->systemDepthBuffer = UpdateStoragelessRenderSurface(nullptr, false, system);
        TrelmGLESMakeFramebuffer(surface->systemColorBuffer, surface->systemDepthBuffer, SystemTarget(surface));
    }
    surface->resolvedColorBuffer = nullptr;
    // A multisampled renderbuffer cannot be sampled as a texture, so the texture it is resolved
    // into gets a surface of its own. PreparePresentGLES then copies from this one instead of
    // renderColorBuffer.
    if (surface->msaaFB != 0 && surface->targetFB != 0)
        surface->resolvedColorBuffer = WrapGLESRenderSurface(nullptr, true, surface->targetColorRT, 0, surface->colorFormat, render);
}

void DestroyRenderBuffersGLES(TrelmDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore scope(surface);
    // Holds the addresses of the fields, so that each can be set to null once its surface is
    // released. Fields that are already null are passed over.
    RenderSurfaceBase** buffers[] = { &surface->renderColorBuffer, &surface->systemColorBuffer, &surface->renderDepthBuffer,
                                      &surface->systemDepthBuffer, &surface->resolvedColorBuffer };
    for (RenderSurfaceBase** buffer : buffers)
    {
        ReleaseDisplayRenderSurface(*buffer);
        *buffer = nullptr;
    }
}

// --- Present ---

void BlitToSystemBuffers(RenderSurfaceBase* source, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth)
{
    source = ResolveRenderSurface(source);
    systemColor = ResolveRenderSurface(systemColor);
    systemDepth = ResolveRenderSurface(systemDepth);
    GfxMainThreadOwnershipScope owner;
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    if (device == nullptr || source == nullptr)
        return;
    // Finds the GL texture behind the source surface's identifier; when there is none, the
    // function returns and nothing is copied.
    const TextureGLES* native = device->GetTextureIdMap().GetResource(source->textureID);
    if (source->textureID >= TextureIdMapGLES::kMaxID)
        NSAssertionHandler::currentHandler().handleFatalFailure(TRELM_LOG_SOURCE, __LINE__, "source texture identifier out of range");
    if (native == nullptr)
        return;
    // The screen manager's texture stands for the surface: its ID names the device texture.
    // Without the engine's object model (the display layer's own tests) the device's own ID
    // does.
    if (LowerResBlitTexture* texture = GetLowerResBlitTexture(GetScreenManager()))
    {
        texture->SetSize(source->width, source->height);
        s_BlitTextureID = texture->GetTextureID();
    }
    else if (s_BlitTextureID == 0)
        s_BlitTextureID = device->AllocateDeviceTextureID();
    // Set again on each copy, because the source texture differs from display to display and after
    // a recreation.
    device->GetTextureIdMap().SetResource(s_BlitTextureID, *native);

    RenderTargetSetup setup;
    setup.color[0] = systemColor;
    setup.colorCount = 1;
    setup.depth = systemDepth;
    // Neither buffer's old contents are wanted, as a clear and the copy follow, so a tile-based
    // GPU need not load them.
    setup.colorLoadAction[0] = kLoadActionDontCare;
    setup.depthLoadAction = kLoadActionDontCare;
    setup.flags = kRenderTargetFlagApplyNow; // the copy below draws with GL of its own
    device->SetRenderTargets(setup);

    ApplyStateGLES(*device, false);
    ClearGLES(*device);
    IPhoneGetPresentBlit(*device).Blit(*device, s_BlitTextureID);
}

void ReleaseBlitToSystemBuffers()
{
    // Back at 0, the identifier is fetched or allocated again by the next BlitToSystemBuffers.
    if (s_BlitTextureID != 0 && IsGfxDeviceValid())
        GetGfxDevice().UnregisterNativeTexture(s_BlitTextureID);
    s_BlitTextureID = 0;
    // The main context is made current because it is the one PreparePresentGLES draws the copy
    // with.
    EAGLContextSetCurrentAutoRestore scope(TrelmGetMainGLESContext());
    IPhoneReleasePresentBlit();
}

void PreparePresentGLES(TrelmDisplaySurfaceGLES* surface)
{
    {
        // This scope closes before the delegate is called, so the callback runs with the context
        // that was current on entry.
        EAGLContextSetCurrentAutoRestore scope(surface);
        if (s_MultisampleSupported && surface->msaaSamples > 1)
        {
            // Both forms of the resolve go from the read framebuffer to the draw framebuffer, so
            // the two bindings choose source and destination.
            TrelmGLESBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFB);
            TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->targetFB != 0 ? surface->targetFB : SystemTarget(surface));
            const uint32_t depthStencil[] = { GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT };
            // Only colour is resolved. Discarding depth and stencil beforehand saves writing
            // samples that nothing will read.
            Discard(surface, GL_READ_FRAMEBUFFER, 2, depthStencil);
            // Neither form scales: the extension's call takes no rectangles, and a blit from a
            // multisampled source needs the same rectangle on both sides. A target of another size
            // is scaled afterwards by BlitToSystemBuffers.
            if (!IsES3(surface))
            {
                if (s_EntryPoints.resolveMultisampleFramebufferAPPLE != nullptr)
                    s_EntryPoints.resolveMultisampleFramebufferAPPLE();
            }
            else
                glBlitFramebuffer(0, 0, GLint(surface->targetW), GLint(surface->targetH), 0, 0, GLint(surface->targetW), GLint(surface->targetH),
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    // Comes after the resolve and before the copy to the system buffer, so a target texture
    // already holds the single-sampled frame when the delegate runs.
    if (RenderPluginDelegate* delegate = TrelmRenderDelegateFor("onFrameResolved"))
        NSStrong<RenderPluginDelegate>(delegate)->onFrameResolved();
    // Without a target texture the frame is in the system buffer already, drawn there directly or
    // put there by the resolve.
    if (surface->targetColorRT != 0)
    {
        EAGLContextSetCurrentAutoRestore scope(TrelmGetMainGLESContext());
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
            NSAssertionHandler::currentHandler().handleFatalFailure(TRELM_LOG_SOURCE, __LINE__, "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // With 4 samples and a separate target, for example, the source is resolvedColorBuffer;
        // with one sample that is null, and renderColorBuffer itself stands for the target
        // texture.
        BlitToSystemBuffers(surface->resolvedColorBuffer != nullptr ? surface->resolvedColorBuffer : surface->renderColorBuffer,
            surface->systemColorBuffer, surface->systemDepthBuffer);
    }
    // Waits until the copy is done, since the target's colour is among the contents given up here.
    if (s_DiscardSupported)
    {
        EAGLContextSetCurrentAutoRestore scope(surface);
        const uint32_t attachments[] = { GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT };
        if (surface->msaaFB != 0)
            Discard(surface, GL_READ_FRAMEBUFFER, 3, attachments);
        if (surface->targetFB != 0)
        {
            TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->targetFB);
            Discard(surface, GL_FRAMEBUFFER, 3, attachments);
        }
        // Drawn in the window, the frame leaves the layer's framebuffer unused.
        if (SystemTarget(surface) != 0)
        {
            // Starting at the second entry with a count of 2 names depth and stencil only. The
            // colour must survive, because PresentGLES has yet to show it.
            TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->systemFB);
            Discard(surface, GL_FRAMEBUFFER, 2, attachments + 1);
        }
    }
}

void PresentGLES(TrelmDisplaySurfaceGLES* surface)
{
    // Does nothing until CreateSystemRenderingSurfaceGLES has made the renderbuffer, and again
    // after it has been destroyed.
    if (surface->context == nullptr || surface->systemColorRB == 0)
        return;
    EAGLContextSetCurrentAutoRestore scope(surface);
    // EAGL presents whichever renderbuffer is bound, so the system one is bound just before.
    // PreparePresentGLES must have put the frame into it by then.
    glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    surface->context->presentRenderbuffer(GL_RENDERBUFFER);
    LogPresentedFrame(EAGLContext::hostPresentCount());
}

// Empty, as is the end of the frame below: the surface keeps its buffers from one frame to the
// next, with nothing to fetch or commit.
void StartFrameRenderingGLES(TrelmDisplaySurfaceGLES*)
{
}

void EndFrameRenderingGLES(TrelmDisplaySurfaceGLES*)
{
}

void TrelmGLESNoOp()
{
}

EAGLContext* TrelmCreateSharedEAGLContext(EAGLContext* context)
{
    // API 0 makes no context.
    if (context == nullptr)
        return EAGLContext::initWithAPI(static_cast<EAGLRenderingAPI>(0));
    // Sharing the group makes textures and renderbuffers of one context usable in the other.
    // Framebuffers are not shared, so each context makes its own.
    return EAGLContext::initWithAPI(context->API(), context->sharegroup());
}

EAGLContext* TrelmCreateMainDisplayEAGLContext(EAGLContext* context, int samples)
{
    // The context made ahead has a multisampled surface's resolve compiled (or has it compiling
    // still, on its own thread): worth taking only when the surface multisamples through the
    // ES 3 resolve; refused otherwise.
    const bool resolves = context != nullptr && context->API() >= kEAGLRenderingAPIOpenGLES3 && samples > 1;
    // Take may give null even when the surface qualifies; the code then goes on to the refusal and
    // an ordinary shared context.
    if (EAGLContext* early = resolves ? EAGLEarlyContext::Take(context->API(), context->sharegroup()) : nullptr)
        return early;
    EAGLEarlyContext::Refuse();
    // Made in the same share group as context, so multisampled storage made ahead there can still
    // be taken by the display's surface.
    return TrelmCreateSharedEAGLContext(context);
}

void TrelmSetCurrentEAGLContext(EAGLContext* context)
{
    // Changes only EAGL's current context and restores nothing later;
    // EAGLContextSetCurrentAutoRestore also tells TrelmGLESSetCurrentContext and switches back.
    EAGLContext::setCurrentContext(context);
}

EAGLContext* TrelmGetCurrentEAGLContext()
{
    return EAGLContext::currentContext();
}
