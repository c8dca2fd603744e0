// The base device's render passes: the checked entries every caller goes through, and the
// emulation of devices without native passes, which turns each subpass into a render-target
// set-up with its clears and binds earlier results as the framebuffer-input textures.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/RenderPassSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/GfxDevice"

namespace
{
    // The value 6 sets two bits, 2 and 4, so a depth attachment loaded with a clear has its depth
    // and its stencil cleared together, in the same Clear call as the colour.
    constexpr uint32_t kClearColorBit = 1;
    constexpr uint32_t kClearDepthStencilBits = 6;
}

// The setup is copied into m_RenderPass because NextSubPass and EndRenderPass read it from there
// long after the caller's object may be gone. A setup that fails validation returns before the
// stored pass or the subpass index is touched.
void GfxDevice::BeginRenderPassChecked(const RenderPassSetup& setup)
{
    if (!ValidateRenderPassSetup(setup))
        return;
    if (&setup != &m_RenderPass)
        m_RenderPass = setup;
    // Must come before BeginRenderPass, which starts the first subpass through NextSubPass and
    // relies on this index.
    m_CurrentSubPass = 0;
    BeginRenderPass(m_RenderPass);
}

// An index of -1 means that no pass is open. The index moves on even when no subpass is left: in a
// pass of two, the second call takes it from 1 to 2 and logs the error, and EndRenderPassChecked
// still closes the pass because it tests only for -1.
void GfxDevice::NextSubPassChecked()
{
    if (m_CurrentSubPass == -1)
    {
        TRELM_ERROR("NextSubPass: Not inside a renderpass");
        return;
    }
    ++m_CurrentSubPass;
    if (size_t(m_CurrentSubPass) < m_RenderPass.subpasses.size())
        NextSubPass();
    else
        TRELM_ERROR("NextSubPass: Already at the last subpass");
}

void GfxDevice::EndRenderPassChecked()
{
    if (m_CurrentSubPass == -1)
    {
        TRELM_ERROR("EndRenderPass: Not inside a renderpass");
        return;
    }
    EndRenderPass();
    m_CurrentSubPass = -1;
}

// Load and store actions are worked out once for all subpasses, then indexed by NextSubPass. That
// method reads m_RenderPass rather than the argument, so both have to describe the same pass.
void GfxDevice::BeginRenderPass(const RenderPassSetup& setup)
{
    ComputeRenderSubPassActions(setup, m_SubPassActions);
    NextSubPass();
}

void GfxDevice::NextSubPass()
{
    // BeginRenderPass gets here without having compared the index with the number of subpasses.
    if (m_CurrentSubPass < 0 || size_t(m_CurrentSubPass) >= m_RenderPass.subpasses.size())
        return;
    const RenderSubPass& subpass = m_RenderPass.subpasses[m_CurrentSubPass];
    const RenderSubPassActions& actions = m_SubPassActions[m_CurrentSubPass];
    RenderTargetSetup setup;
    setup.flags = kRenderTargetFlagRenderPass;
    setup.colorCount = uint32_t(subpass.colors.size());
    uint32_t clearFlags = 0;
    ColorRGBAf clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t k = 0; k < setup.colorCount; ++k)
    {
        const RenderPassAttachment& attachment = m_RenderPass.attachments[subpass.colors[k]];
        setup.color[k] = attachment.surface;
        setup.colorLoadAction[k] = uint8_t(actions.colorLoad[k]);
        setup.colorStoreAction[k] = uint8_t(actions.colorStore[k]);
        if (actions.colorLoad[k] == kLoadActionClear)
        {
            clearFlags |= kClearColorBit;
            clearColor = ColorRGBAf(attachment.clearValue[0], attachment.clearValue[1], attachment.clearValue[2], attachment.clearValue[3]);
        }
    }
    if (setup.colorCount > 0)
    {
        // A target set-up holds one slice, mip level and cube face for all its targets, and the
        // first colour attachment supplies them.
        const RenderPassAttachment& first = m_RenderPass.attachments[subpass.colors[0]];
        setup.slice = first.Slice();
        setup.mipLevel = first.Mip();
        setup.cubeFace = first.Face();
    }
    float clearDepth = 0.0f;
    int32_t clearStencil = 0;
    // The depth attachment belongs to the pass, not to a subpass, so each subpass binds the same
    // surface; -1 means the pass has none.
    if (m_RenderPass.depthIndex != -1)
    {
        const RenderPassAttachment& depth = m_RenderPass.attachments[m_RenderPass.depthIndex];
        setup.depth = depth.surface;
        setup.depthLoadAction = uint8_t(actions.depthLoad);
        setup.depthStoreAction = uint8_t(actions.depthStore);
        if (actions.depthLoad == kLoadActionClear)
        {
            clearFlags |= kClearDepthStencilBits;
            clearDepth = depth.clearValue[0];
            // The stencil value travels as integer bits inside a float slot. Copying the bytes
            // keeps it: a stored 1 is a tiny denormal as a float, and a numeric conversion would
            // turn it into 0.
            memcpy(&clearStencil, &depth.clearValue[1], sizeof(clearStencil));
        }
    }
    if (subpass.flags != 0)
        setup.flags |= kRenderTargetFlagSubPass;
    // Targets are bound first because Clear works on whatever is bound.
    SetRenderTargets(setup);
    if (clearFlags != 0)
        Clear(clearFlags, clearColor, clearDepth, clearStencil);
    BindFramebufferInputs(subpass);
}

// Inputs 0 to 7 of the subpass as the global textures "_TrelmFBInput0" to "_TrelmFBInput7".
void GfxDevice::BindFramebufferInputs(const RenderSubPass& subpass)
{
    const GfxDeviceShaderHooks& hooks = GetGfxDeviceShaderHooks();
    if (hooks.setGlobalTexture == nullptr)
        return;
    const size_t count = std::min<size_t>(subpass.inputs.size(), 8);
    for (size_t j = 0; j < count; ++j)
    {
        const RenderSurfaceBase* surface = m_RenderPass.attachments[subpass.inputs[j]].surface;
        hooks.setGlobalTexture(m_FBInputIDs[j], surface->textureID, surface->dimension);
    }
}

// Resolves only the attachments whose store action asks for it. A missing resolve target or a
// surface with one sample is logged, and the loop goes on to the remaining attachments.
void GfxDevice::EndRenderPass()
{
    for (const RenderPassAttachment& attachment : m_RenderPass.attachments)
    {
        if (attachment.storeAction != kStoreActionResolve && attachment.storeAction != kStoreActionStoreAndResolve)
            continue;
        RenderSurfaceBase* surface = attachment.surface;
        if (surface->resolveSurface == nullptr)
            TRELM_ERROR("Error: Attempting to resolve render surface with no resolve target specified.");
        else if (surface->samples <= 1)
            TRELM_ERROR("Error: Attempting to resolve a render surface that isn't antialiased.");
        else if (surface->colorSurface)
            ResolveColorSurface(surface, surface->resolveSurface);
        else
            ResolveDepthIntoTexture(surface, surface->resolveSurface);
    }
}
