#pragma once
// The device state a sprite node's draw sets before its geometry: the node's textures and
// per-renderer properties, the mask stencil state, and "_RendererColor" and "_Flip" (neutral
// where the tint and the flips are already in the vertices).

#include "Runtime/2D/Masking/SpriteMaskInteraction.h"

#include <cstdint>

class GfxDevice;
struct ColorRGBAf;
struct RenderNode;

// "_RendererColor" and "_Flip", looked up once (start-up).
void InitSpriteShaderPropertyNames();
// The node's property sheet (secondary textures), then the per-renderer properties of its
// material entry for subsetIndex.
void ApplySpriteNodeProperties(GfxDevice& device, const RenderNode& node, int32_t subsetIndex);
// The three interactions set the sprite renderer's stencil state for them; other stored values
// leave the stencil.
void ApplySpriteMaskInteraction(GfxDevice& device, SpriteMaskInteraction maskInteraction);
// "_RendererColor" = color (red, green and blue in linear space when the device renders in
// linear colour space) and "_Flip" = (-1 or 1, -1 or 1, 0, 0) from a temporary sheet. Neutral:
// white, no flips.
void ApplySpriteColorAndFlip(GfxDevice& device, const ColorRGBAf& color, bool flipX, bool flipY);
