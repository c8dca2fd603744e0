#include "Runtime/2D/Renderer/SpriteNodeDraw.h"

#include "Runtime/2D/Renderer/SpriteBatchDrawData.h"
#include "Runtime/2D/Renderer/SpriteNodeDrawState.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"

void DrawSpriteRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex)
{
    if (!IsGfxDeviceValid())
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.customData);
    SpriteBatchDrawData draw;
    if (data == nullptr || !FillSpriteBatchDrawData(queue, nodeIndex, channelMask, draw))
        return;
    GfxDevice& device = GetGfxDevice();
    ApplySpriteNodeProperties(device, node, subsetIndex);
    ApplySpriteMaskInteraction(device, data->maskInteraction);
    ApplySpriteColorAndFlip(device, data->color, data->flipX != 0, data->flipY != 0);
    DrawUtil::DrawRange(device, draw.buffers, draw.range);
}
