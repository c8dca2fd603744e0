/*
 * Sets the device state a sprite draw needs besides its geometry: shader properties, mask stencil,
 * tint and flip. The property names are shared by the whole file, and
 * InitSpriteShaderPropertyNames fills them before ApplySpriteColorAndFlip reads their indices.
 */
#include "Runtime/2D/Renderer/SpriteNodeDrawState.h"

#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/2D/Masking/SpriteMaskStencil.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace SpriteNodeDrawStateDetail
{
    FastPropertyName s_RendererColorName;
    FastPropertyName s_FlipName;
}

void InitSpriteShaderPropertyNames()
{
    SpriteNodeDrawStateDetail::s_RendererColorName.Init("_RendererColor");
    SpriteNodeDrawStateDetail::s_FlipName.Init("_Flip");
}

void ApplySpriteNodeProperties(GfxDevice& device, const RenderNode& node, int32_t subsetIndex)
{
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.customData);
    // A node without sprite data or a sheet skips only this step; its custom properties are still
    // applied.
    if (data != nullptr && data->propertySheet != nullptr)
        device.SetShaderProperties(*data->propertySheet);
    RenderNode::ApplyCustomProperties(device, node, subsetIndex);
}

// A value outside the known range changes nothing, so the stencil state of the previous draw stays
// in force.
void ApplySpriteMaskInteraction(GfxDevice& device, SpriteMaskInteraction maskInteraction)
{
    // None sets its state (stencil off) too: a sprite drawn after a masked one would otherwise
    // keep that one's mask, as runs of batched sprites do not.
    if (int(maskInteraction) >= 0 && int(maskInteraction) < kSpriteMaskInteractionCount)
        SetSpriteMaskStencilState(device, SpriteRenderer::GetMaskStencilState(maskInteraction));
}

void ApplySpriteColorAndFlip(GfxDevice& device, const ColorRGBAf& color, bool flipX, bool flipY)
{
    using namespace SpriteNodeDrawStateDetail;
    Vector4f tint(color.r, color.g, color.b, color.a);
    // Only red, green and blue are converted; alpha is passed on unchanged, as in the packed
    // vertex colours.
    if (device.GetActiveColorSpaceLinear())
        tint = Vector4f(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(s_RendererColorName.index, tint, 0);
    // A flipped axis is -1 and an unflipped one 1, so flipX alone gives (-1, 1, 0, 0).
    sheet.SetVector(s_FlipName.index, Vector4f(flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f, 0, 0), 0);
    device.SetShaderProperties(sheet);
}
