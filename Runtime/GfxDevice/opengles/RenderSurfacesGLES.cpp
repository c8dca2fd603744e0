/*
 * Gives render surfaces their GL storage and takes it away again. Both create functions first
 * settle format, samples, mip count and share count, then make the texture entry, then allocate
 * storage unless the flags forbid it; the order matters because each step reads what the one
 * before stored. A surface whose entry has a GL name gets texture storage, or a texture from the
 * VR hook, and any other surface gets renderbuffers. Surfaces sharing a texture point to one
 * atomic count, and destruction frees GL objects when that count reaches zero.
 */
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceLifetimeHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include <algorithm>

namespace
{
    // The format passed for a stencil renderbuffer that stands beside a depth one.
    constexpr uint32_t kFormatS8UInt = 95;

    // One level unless the create-mipmap flag is set. Depth enters the count for dimension 3
    // alone, since the slices of an array do not shrink from level to level.
    int SurfaceMipCount(const RenderSurfaceGLES& surface)
    {
        if ((surface.flags & kSurfaceCreateMipmap) == 0)
            return 1;
        return std::max(1, ComputeMipCount(surface.width, surface.height, surface.dimension == 3 ? surface.depth : 1, surface.graphicsFormat));
    }

    // The count starts at 1, the share of the surface that creates it.
    std::atomic<int32_t>* NewSharedCount()
    {
        return TRELM_NEW(std::atomic<int32_t>, kMemGfxDevice)(1);
    }

    // The surface's entry: none for a surface without an identifier or backed by a renderbuffer.
    TextureGLES* CreateSurfaceTextureEntry(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
    {
        if (surface.textureID == 0 || surface.buffer != 0)
            return nullptr;
        uint32_t target = TextureTargetForDimension(surface.dimension);
        // An array with 2 or more samples needs a multisample target unless multiview
        // multisampling is available, in which case it stays an ordinary array texture.
        const bool multisampleArray = surface.dimension == 5 && surface.samples >= 2 && !GetGraphicsCaps().gles.hasMultiviewMultisample;
        // Only dimensions 2 and 5 have a multisample target here; other dimensions keep theirs
        // even with the flag set.
        if ((surface.flags & kSurfaceMultisampledTexture) != 0 || multisampleArray)
        {
            if (surface.dimension == 2)
                target = GL_TEXTURE_2D_MULTISAMPLE;
            else if (surface.dimension == 5)
                target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
        }
        TextureGLES* entry = device.GetTextureIdMap().GetOrCreateEntry(device.GetApi(), target, surface.textureID);
        if (entry != nullptr)
            entry->format = surface.graphicsFormat;
        return entry;
    }

    // A surface to be allocated with the VR device takes the texture the device hands over; a
    // name the context does not know is refused and the surface allocated as any other. A VR
    // device plug-in may instead bind a framebuffer of its own while it answers: a colour
    // surface then takes that framebuffer's colour texture, and the engine's binding is put back.
    bool AttachVRTexture(GfxDeviceGLES& device, RenderSurfaceGLES& surface, TextureGLES& entry)
    {
        const GfxDeviceLifetimeHooks& hooks = GetGfxDeviceLifetimeHooks();
        if (hooks.vrSurfaceTexture == nullptr)
            return false;
        ApiGLES& api = device.GetApi();
        GLint drawBefore = 0, readBefore = 0, drawAfter = 0, readAfter = 0;
        // The bindings are read before and after the hook, since a changed binding is the sign
        // that the plug-in answered with a framebuffer.
        api.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
        api.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
        void* native = hooks.vrSurfaceTexture(&surface);
        api.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawAfter);
        api.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readAfter);
        if (drawAfter != drawBefore || readAfter != readBefore)
        {
            GLint type = GL_NONE, name = 0;
            // Framebuffer 0 is the default one and has no GL_COLOR_ATTACHMENT0 to ask about, so
            // name stays 0 and the surface is refused.
            if (drawAfter != 0)
            {
                api.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
                // The type is checked first because a renderbuffer attachment also has a name,
                // which must not be taken for a texture.
                if (type == GL_TEXTURE)
                    api.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
            }
            // Restored after the attachment queries, which read whatever framebuffer is bound for
            // drawing.
            api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBefore));
            api.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBefore));
            // The framebuffer's texture replaces the hook's return value. A depth surface gets
            // null here and so falls back to its own allocation.
            native = surface.colorSurface && name > 0 ? reinterpret_cast<void*>(uintptr_t(name)) : nullptr;
        }
        return native != nullptr && device.AdoptTextureName(entry, uintptr_t(native), entry.target);
    }

    // Chooses between texture and renderbuffer storage by looking the entry up again through
    // textureID, so the entry must have been created before this runs.
    void CreateSurfaceStorage(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
    {
        ApiGLES& api = device.GetApi();
        TextureGLES* entry = surface.textureID != 0 ? device.GetTextureIdMap().GetEntry(surface.textureID) : nullptr;
        if (entry != nullptr && entry->name != 0)
        {
            // Attaching comes before the bind and before entry->name is read for allocation, so
            // both work on the name the entry holds after adoption. If it fails, storage is
            // allocated as usual.
            const bool supplied = (surface.flags & kSurfaceSuppliedByVRDevice) != 0 && AttachVRTexture(device, surface, *entry);
            device.BindTextureOnUnit0(entry->name, entry->target);
            entry->internalFormat = api.GetTranslation().GetFormatRow(surface.graphicsFormat).internalFormat;
            const int mipCount = SurfaceMipCount(surface);
            // A dimension 4 surface is allocated with one slice, yet its entry records a depth of
            // 6, one for each cube face.
            const int slices = surface.dimension == 4 ? 1 : surface.depth;
            // The supplied texture has its storage: the surface is taken to match it.
            entry->mipCount = supplied ? mipCount : api.CreateTexture(entry->name, entry->target, surface.graphicsFormat, mipCount, surface.samples, surface.width, surface.height, slices);
            entry->width = surface.width;
            entry->height = surface.height;
            entry->depth = surface.dimension == 4 ? 6 : surface.depth;
            if (surface.dimension == 2)
            {
                ApiGLES::SamplerSettingsGLES sampler;
                sampler.filter = 1;
                sampler.wrapS = sampler.wrapT = sampler.wrapR = 1;
                sampler.anisotropy = 1;
                sampler.mipBias = 0.0f;
                sampler.hasMipmaps = false;
                sampler.compareMode = 2; // left alone
                api.ApplySamplerToTexture(surface.graphicsFormat, entry->target, sampler, 0);
            }
            return;
        }

        const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
        // A renderbuffer that already exists is kept, so a repeated call does not replace it.
        if (surface.buffer == 0)
        {
            const int samples = surface.samples > 1 && caps.hasMultisampleRenderbuffer ? surface.samples : 1;
            surface.buffer = api.CreateRenderbuffer(samples, surface.graphicsFormat, surface.width, surface.height);
        }
        // Depth surfaces are the ones with a depth or stencil format.
        if (surface.stencilBuffer == 0 && !caps.isAdreno2xxES2 && !caps.hasPackedDepthStencil && !surface.colorSurface)
        {
            // The same sample count as the depth renderbuffer, because a framebuffer is incomplete
            // when its renderbuffers differ in samples.
            const int samples = surface.samples > 1 && caps.hasMultisampleRenderbuffer ? surface.samples : 1;
            surface.stencilBuffer = api.CreateRenderbuffer(samples, kFormatS8UInt, surface.width, surface.height);
        }
    }

    void PrepareSurface(RenderSurfaceGLES& surface, uint32_t format)
    {
        surface.graphicsFormat = format;
        // With a limit of 4, a request for 8 becomes 4 and a request for 0 becomes 1. The inner
        // max keeps the upper bound from falling below 1, which std::clamp does not allow.
        surface.samples = std::clamp(surface.samples, 1, std::max(1, GetGraphicsCaps().gles.maxAASamples));
        // Computed after the format is stored, since the mip count depends on it.
        surface.mipCount = SurfaceMipCount(surface);
        // An existing count is kept, so surfaces already sharing it stay linked.
        if (surface.refCount == nullptr)
            surface.refCount = NewSharedCount();
    }
}

bool CreateColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface, uint32_t format)
{
    PrepareSurface(surface, format);
    // The returned entry is not needed here; CreateSurfaceStorage finds it by identifier.
    CreateSurfaceTextureEntry(device, surface);
    if ((surface.flags & kSurfaceNoNativeStorage) == 0)
        CreateSurfaceStorage(device, surface);
    return true;
}

bool CreateDepthSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface, int depthKind)
{
    PrepareSurface(surface, GetGraphicsCaps().GetDepthFormatForKind(depthKind));
    TextureGLES* entry = CreateSurfaceTextureEntry(device, surface);
    if ((surface.flags & kSurfaceNoNativeStorage) == 0)
        CreateSurfaceStorage(device, surface);
    // Comparison is limited to single-sample textures, as multisample texture targets accept no
    // sampler parameters. It follows storage creation, whose sampler settings leave the compare
    // mode alone.
    if (entry != nullptr && entry->name != 0 && (surface.flags & kSurfaceShadowMap) != 0 && surface.samples < 2)
    {
        device.BindTextureOnUnit0(entry->name, entry->target);
        ApiGLES& api = device.GetApi();
        api.glTexParameteri(entry->target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // A shadow lookup passes where the reference is less than or equal to the stored depth.
        api.glTexParameteri(entry->target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

void DestroyRenderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
{
    // A null count marks a surface that was never prepared or is already destroyed, which makes a
    // second call harmless.
    if (surface.refCount == nullptr)
        return;
    // fetch_sub returns the old value: with two owners 2 - 1 = 1 keeps the texture, with one 1 - 1
    // = 0 goes on to delete. The acquire-release order makes the other owners' earlier writes
    // visible before the deletion.
    if (surface.refCount->fetch_sub(1, std::memory_order_acq_rel) - 1 > 0)
    {
        // Other owners keep the texture; only this identifier's entry goes.
        device.GetTextureIdMap().RemoveResource(surface.textureID);
        surface.refCount = nullptr;
        return;
    }
    TRELM_DELETE(surface.refCount, kMemGfxDevice);
    surface.refCount = nullptr;
    // The VR device's texture stays its own (the device never deletes a handed-over name).
    if (surface.textureID != 0)
        device.DeleteTexture(TextureID(surface.textureID));
    ApiGLES& api = device.GetApi();
    api.DeleteRenderbuffer(surface.buffer);
    api.DeleteRenderbuffer(surface.stencilBuffer);
    surface.buffer = 0;
    surface.stencilBuffer = 0;
}

// Raises the count but does not touch the new sharer: that surface must carry the same refCount
// pointer, or its destruction will not give the share back.
void AddTextureReferenceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& owner, uint32_t toID)
{
    // A missing count is created at 1 for the owner, so the increment below brings it to 2.
    if (owner.refCount == nullptr)
        owner.refCount = NewSharedCount();
    owner.refCount->fetch_add(1, std::memory_order_relaxed);
    if (toID != 0)
        device.GetTextureIdMap().CloneEntry(owner.textureID, toID);
}
