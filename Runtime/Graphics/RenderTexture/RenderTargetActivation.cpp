/*
 * Binds a texture or the back buffer as the device's render target and clears what is bound.
 * RenderTexture::SetActive picks one texture's surfaces and passes them to SetActiveRenderTargets,
 * which fills a RenderTargetSetup with surfaces, pending load and store actions and a clamped mip.
 * ApplySetup then resolves the multisampled targets being left, binds the new ones and works out
 * viewport and flip. The resolve must come before the bind, because it reads the device's still
 * active targets. SetRenderTargetsDirect goes to the device without those steps.
 * ClearActiveRenderTarget reads viewport, surface and mip back from the device, so it depends on
 * the activation before it.
 */
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureCameraHooks.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureShaderHooks.h"
#include "Runtime/Math/Color.h"

#include <algorithm>

namespace RenderTargetActivation
{
    RenderTextureShaderHooks s_ShaderHooks;

    // Activation flags.
    constexpr uint32_t kKeepViewport = 0x1;
    // The two flag sets reuse the same numbers: 0x2 here asks for a resolve, while 0x2 in a set-up
    // marks depth as not loaded. SetupFlagsFor translates between them.
    constexpr uint32_t kResolveStayingTargets = 0x2;
    constexpr uint32_t kColorDontLoad = 0x4;
    constexpr uint32_t kDepthDontLoad = 0x8;
    constexpr uint32_t kPassOn10 = 0x10;
    constexpr uint32_t kPassOn20 = 0x20;
    // Set-up flags.
    constexpr uint32_t kSetupResolveStaying = 0x8;
    // Same bit as kPassOn20, so an activation's 0x20 reaches ResolveOutgoing unchanged.
    constexpr uint32_t kSetupSkipResolve = 0x20;

    // A null surface counts as the back buffer, so a caller that gets false may dereference the
    // surface.
    bool IsBackBuffer(GfxDevice& device, const RenderSurfaceBase* surface)
    {
        return surface == nullptr || surface->backBuffer || surface == device.GetBackBufferColorSurface() || surface == device.GetBackBufferDepthSurface();
    }

    // At least 1 even for a zero size, so clamping to count - 1 keeps a valid range. 256x256 gives
    // 9 levels, 0 to 8.
    int FullMipCount(int width, int height)
    {
        return std::max(1, ComputeMipCount(std::max(width, 1), std::max(height, 1), 1, kFormatRGBA8_UNorm));
    }

    // The pending actions of a surface become the set-up's (reset unless memoryless).
    void TakeActions(RenderSurfaceBase* surface, bool dontLoad, uint8_t& load, uint8_t& store)
    {
        if (surface == nullptr)
            return;
        load = dontLoad ? kLoadActionDontCare : surface->loadAction;
        store = surface->storeAction;
        // Actions hold for one activation: without the reset, a one-off clear would be repeated at
        // the next one. A surface listed in two slots therefore gives its pending actions to the
        // first slot and load and store to the second.
        if ((surface->flags & kSurfaceMemoryless) == 0)
        {
            surface->loadAction = kLoadActionLoad;
            surface->storeAction = kStoreActionStore;
        }
    }

    void ResolveOutgoing(GfxDevice& device, const RenderTargetSetup& setup)
    {
        if ((setup.flags & kSetupSkipResolve) != 0)
            return;
        const int count = std::min(device.GetActiveRenderTargetCount(), kMaxColorRenderTargets);
        for (int i = 0; i < count; ++i)
        {
            RenderSurfaceBase* active = device.GetActiveRenderColorSurface(i);
            if (active == nullptr)
                continue;
            // Slots are not compared by index: a target that moves to another slot is still
            // staying.
            bool staying = false;
            for (uint32_t j = 0; j < setup.colorCount; ++j)
                staying |= setup.color[j] == active;
            // A staying target is still being drawn into, so its resolve waits until it leaves,
            // unless the caller asks for it now.
            if (staying && (setup.flags & kSetupResolveStaying) == 0)
                continue;
            RenderTexture* owner = RenderTexture::FindBySurface(active);
            if (owner != nullptr && owner->GetAntiAliasing() > 1 && !owner->GetDesc().Has(kRTFlagNoResolvedColorSurface) && !owner->IsBindTextureMS())
                owner->ResolveAntiAliasedSurface();
        }
    }

    void ApplySetup(RenderTargetSetup& setup, RenderTexture* rt, uint32_t activationFlags)
    {
        GfxDevice& device = GetGfxDevice();
        RenderTargetSetup::Init(setup);
        ResolveOutgoing(device, setup);
        device.SetRenderTargets(setup);

        // A set-up without a first colour surface takes its size from depth.
        const RenderSurfaceBase* first = setup.color[0] != nullptr ? setup.color[0] : setup.depth;
        int width = 1;
        int height = 1;
        if (first != nullptr)
        {
            // The clamp keeps the shift defined for odd mip levels, and small mips stop at one
            // pixel: 256 >> 8 is 1, and 100 >> 7 would be 0 but becomes 1.
            width = std::max(first->width >> std::clamp(setup.mipLevel, 0, 30), 1);
            height = std::max(first->height >> std::clamp(setup.mipLevel, 0, 30), 1);
        }
        const bool backBuffer = IsBackBuffer(device, first);
        const int stereoMode = GetRenderBufferManager().GetStereoMode();
        if ((activationFlags & kKeepViewport) == 0)
        {
            RectInt viewport{0, 0, width, height};
            // A texture outside stereo rendering gets its whole mip. The camera hooks are asked
            // for the back buffer, or while the render buffer pool is in a stereo mode.
            if (backBuffer || stereoMode != 0)
            {
                const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
                RectInt camera{};
                // While cameras render stereo a texture takes the stereo camera's part of it
                // (the VR device's eye viewport), else all of it.
                if (!backBuffer && hooks.currentStereoCameraViewport != nullptr && hooks.currentStereoCameraViewport(rt, width, height, camera))
                    viewport = camera;
                else if (!backBuffer && rt != nullptr)
                    viewport = {0, 0, rt->GetDataWidth(), rt->GetDataHeight()};
                else if (hooks.currentCameraPixelRect != nullptr && hooks.currentCameraPixelRect(camera))
                    viewport = camera;
                else
                {
                    // Stays 0 by 0 when no screen size hook is set.
                    int screenWidth = 0;
                    int screenHeight = 0;
                    if (hooks.screenSize != nullptr)
                        hooks.screenSize(screenWidth, screenHeight);
                    viewport = {0, 0, screenWidth, screenHeight};
                }
            }
            device.SetViewport(viewport);
            // Drawing both eyes in one pass, each eye draws into its part of the target.
            if (device.GetStereoMode() != 0)
                device.GetStereoSupport().SetEyeRectsFromViewport(viewport, width, device.GetStereoMode());
        }
        const GraphicsCaps& caps = GetGraphicsCaps();
        const bool invert = rt != nullptr && !backBuffer && rt->GetDesc().Has(kRTFlagAllowVerticalFlip) && !caps.usesOpenGLTextureCoords;
        // Set on each activation, so the back buffer also switches off a flip left on by the
        // texture before it.
        device.SetInvertProjectionMatrix(invert);
        // Drawn without the flip, a texture is stored upside down only where the device's
        // texture origin is not OpenGL's: on OpenGL it is upright either way.
        if (rt != nullptr && !backBuffer)
            rt->SetVerticallyFlipped(!invert && !caps.usesOpenGLTextureCoords);
    }

    // kKeepViewport has no counterpart and is dropped, as ApplySetup reads it from the activation
    // flags. For example 0x22 (resolve staying, pass on 0x20) becomes 0x28.
    uint32_t SetupFlagsFor(uint32_t activationFlags)
    {
        uint32_t flags = 0;
        if ((activationFlags & kColorDontLoad) != 0)
            flags |= 0x1;
        if ((activationFlags & kDepthDontLoad) != 0)
            flags |= 0x2;
        if ((activationFlags & kResolveStayingTargets) != 0)
            flags |= kSetupResolveStaying;
        flags |= activationFlags & (kPassOn10 | kPassOn20);
        return flags;
    }
}

namespace RTA = RenderTargetActivation;

void RenderTexture::SetActive(RenderTexture* rt, int mipLevel, int cubeFace, int depthSlice, uint32_t flags)
{
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    // Null for a texture that could not be created; the back buffer surfaces chosen below then
    // stand, and passing created instead of rt gives the back buffer's viewport and flip rules
    // too.
    RenderTexture* created = CreateIfNeeded(rt);
    RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = device.GetBackBufferDepthSurface();
    int mip = 0;
    if (created != nullptr)
    {
        color = created->GetColorSurface();
        depth = created->GetDepthSurface();
        mip = created->HasMipMap() ? std::clamp(mipLevel, 0, created->GetMipmapCount() - 1) : 0;
    }
    SetActiveRenderTargets(1, &color, depth, created, mip, cubeFace, depthSlice, flags);
}

void SetActiveRenderTargets(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* rt, int mipLevel,
                            int cubeFace, int depthSlice, uint32_t flags)
{
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTargetSetup setup;
    // At least one slot is filled, so colors, when not null, must hold one entry even for a count
    // of 0.
    setup.colorCount = uint32_t(std::clamp(colorCount, 1, kMaxColorRenderTargets));
    for (uint32_t i = 0; i < setup.colorCount; ++i)
    {
        RenderSurfaceBase* color = colors != nullptr ? colors[i] : nullptr;
        setup.color[i] = color != nullptr ? color : device.GetBackBufferColorSurface();
        RTA::TakeActions(setup.color[i], (flags & RTA::kColorDontLoad) != 0, setup.colorLoadAction[i], setup.colorStoreAction[i]);
    }
    setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
    RTA::TakeActions(setup.depth, (flags & RTA::kDepthDontLoad) != 0, setup.depthLoadAction, setup.depthStoreAction);
    setup.mipLevel = mipLevel;
    // The back buffer test also covers null, which makes reading the size here valid.
    if (!RTA::IsBackBuffer(device, setup.color[0]))
        setup.mipLevel = std::clamp(mipLevel, 0, RTA::FullMipCount(setup.color[0]->width, setup.color[0]->height) - 1);
    setup.cubeFace = cubeFace;
    setup.slice = depthSlice;
    setup.flags = RTA::SetupFlagsFor(flags);
    RTA::ApplySetup(setup, rt, flags);
}

void SetRenderTargetsDirect(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel, int cubeFace,
                            int depthSlice, uint32_t setupFlags)
{
    if (!IsGfxDeviceValid())
        return;
    // Null surfaces go through as they are, pending actions stay on their surfaces, and the set-up
    // keeps its default actions. setupFlags are set-up flags, not activation flags.
    RenderTargetSetup setup;
    setup.colorCount = uint32_t(std::clamp(colorCount, 1, kMaxColorRenderTargets));
    for (uint32_t i = 0; i < setup.colorCount; ++i)
        setup.color[i] = colors != nullptr ? colors[i] : nullptr;
    setup.depth = depth;
    setup.mipLevel = mipLevel;
    setup.cubeFace = cubeFace;
    setup.slice = depthSlice;
    setup.flags = setupFlags;
    GetGfxDevice().SetRenderTargets(setup);
}

void SetRenderTextureShaderHooks(const RenderTextureShaderHooks& hooks)
{
    RTA::s_ShaderHooks = hooks;
}

void ClearActiveRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil, const ShaderPropertySheet* properties)
{
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const RectInt viewport = device.GetViewport();
    const RenderSurfaceBase* active = device.GetActiveRenderColorSurface(0);
    bool full = true;
    if (active != nullptr)
    {
        // The viewport is compared with the bound mip: 64x64 covers all of a 256x256 texture at
        // mip 2. With no colour surface the viewport counts as full.
        const int mip = std::clamp(device.GetBuiltinState().mipLevel, 0, 30);
        full = viewport.x == 0 && viewport.y == 0 && viewport.width == std::max(active->width >> mip, 1) &&
               viewport.height == std::max(active->height >> mip, 1);
    }
    // A device clear reaches every eye of a stereo pass: a pass for some eyes only draws it.
    const bool someEyes = device.GetStereoMode() != 0 && device.GetStereoState() != 3;
    const bool drawn = (!full && !caps.hasScissoredClear) || someEyes || caps.needsDrawnClear;
    // Without a clear pass hook the device clears below, even where a drawn clear was wanted.
    if (drawn && RTA::s_ShaderHooks.drawClearPass != nullptr)
    {
        RTA::s_ShaderHooks.drawClearPass(clearFlags & 7u, color, depth, stencil, properties);
        return;
    }
    if (full)
    {
        device.Clear(clearFlags, color, depth, stencil);
        return;
    }
    // Read before the viewport replaces it. A scissor that was off must be disabled again, or
    // later draws would stay cut to the viewport.
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt previousScissor = device.GetScissorRect();
    device.SetScissorRect(viewport);
    device.Clear(clearFlags, color, depth, stencil);
    if (scissorWasOn)
        device.SetScissorRect(previousScissor);
    else
        device.DisableScissor();
}
