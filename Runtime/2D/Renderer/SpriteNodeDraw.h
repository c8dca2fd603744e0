#pragma once
// Drawing one sprite node from the sprite's own device buffers: the node's textures and
// properties, its mask stencil state, its tint and flips as "_RendererColor" and "_Flip", and
// one draw of its submesh under the world matrix the render loop set. Render loop thread.

#include <cstdint>

class RenderNodeQueue;

void DrawSpriteRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex);
