#pragma once
// Drawing one sprite node through the device's dynamic vertex buffer: the prepared mesh written
// into a chunk in world space, mirrored and tinted on the way; the node's textures and
// properties, its mask stencil state, neutral "_RendererColor" and "_Flip", the identity world
// matrix, one draw. Nothing is drawn when no chunk is available. Render loop thread.

#include <cstdint>

class RenderNodeQueue;

void DrawSpriteRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex);
