// Native render passes: one Metal pass over every attachment (the depth one as the depth
// target, the others as colour targets in order), the subpasses told apart by the remap words
// the fragment programs compile with: which colour slot each output writes and which slot each
// framebuffer input reads.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/RenderPassSetup.h"

#include <cstring>

namespace
{
    // The colour slot of an attachment: the depth attachment takes none.
    uint32_t SlotOf(int32_t attachment, int32_t depthIndex)
    {
        return uint32_t(depthIndex >= 0 && attachment > depthIndex ? attachment - 1 : attachment) & 0xFu;
    }
}

void GfxDeviceMetalBase::BeginRenderPass(const RenderPassSetup& pass)
{
    MetalCommandState& c = m_Command;
    RenderTargetSetup setup;
    float clearColors[kMaxColorRenderTargets][4] = {};
    MetalDepthStencilClear depthStencil;
    c.m_PassDepthIndex = pass.depthIndex;
    for (size_t i = 0; i < pass.attachments.size(); ++i)
    {
        const RenderPassAttachment& attachment = pass.attachments[i];
        if (int32_t(i) == pass.depthIndex)
        {
            setup.depth = attachment.surface;
            setup.depthLoadAction = uint8_t(attachment.loadAction);
            setup.depthStoreAction = uint8_t(attachment.storeAction);
            depthStencil.depth = attachment.clearValue[0];
            std::memcpy(&depthStencil.stencil, &attachment.clearValue[1], sizeof(depthStencil.stencil));
            continue;
        }
        // The set-up was validated; a ninth colour attachment has no slot.
        if (setup.colorCount == uint32_t(kMaxColorRenderTargets))
            continue;
        const uint32_t slot = setup.colorCount++;
        setup.color[slot] = attachment.surface;
        setup.colorLoadAction[slot] = uint8_t(attachment.loadAction);
        setup.colorStoreAction[slot] = uint8_t(attachment.storeAction);
        std::memcpy(clearColors[slot], attachment.clearValue, sizeof(clearColors[slot]));
    }
    if (!pass.attachments.empty())
    {
        const RenderPassAttachment& first = pass.attachments[0];
        setup.slice = first.Slice();
        setup.mipLevel = first.Mip();
        setup.cubeFace = first.Face();
    }
    ++GetFrameStatsForUpdate().renderTargetChanges;
    InstallRenderTargets(setup, clearColors, &depthStencil);
    SubmitCommandBuffer();
    NextSubPass();
}

// Entry i of a word sits in bits 4i to 4i + 3: the output map in the high half, the input
// map in the low half.
void GfxDeviceMetalBase::NextSubPass()
{
    const RenderPassSetup& pass = GetRenderPass();
    const int index = GetCurrentSubPass();
    if (index < 0 || size_t(index) >= pass.subpasses.size())
        return;
    const RenderSubPass& subpass = pass.subpasses[index];
    const int32_t depth = m_Command.m_PassDepthIndex;
    uint32_t outputs = 0, inputs = 0;
    for (uint32_t i = 0; i < 8; ++i)
    {
        const uint32_t output = i < subpass.colors.size() ? SlotOf(subpass.colors[i], depth) : i;
        uint32_t input = i;
        if (i < subpass.inputs.size())
            input = SlotOf(subpass.inputs[i] == depth ? 7 : subpass.inputs[i], depth);
        outputs |= output << (4 * i);
        inputs |= input << (4 * i);
    }
    m_Command.m_SubpassRemap = (uint64_t(outputs) << 32) | inputs;
}

void GfxDeviceMetalBase::EndRenderPass()
{
    m_Command.m_SubpassRemap = MetalCommandState::kIdentityRemap;
    m_Command.m_PassDepthIndex = -1;
}
