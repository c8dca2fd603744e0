#pragma once
// Making render textures (or the back buffer) the device's render targets, with their load
// and store actions, the resolve of outgoing multisampled textures, the viewport and the
// projection flip; and clearing the active target. RenderTexture::SetActive is the common form.
// The thread that issues rendering.

#include <cstdint>

class RenderTexture;
class ShaderPropertySheet;
struct ColorRGBAf;
struct RenderSurfaceBase;

// A null colour surface stands for the back buffer's colour surface, a null depth surface for
// its depth surface; rt (null: the back buffer) gives the size and flip rules.
void SetActiveRenderTargets(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* rt, int mipLevel,
                            int cubeFace, int depthSlice, uint32_t flags);
// The set-up from raw surfaces without viewport handling (present paths).
void SetRenderTargetsDirect(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel, int cubeFace,
                            int depthSlice, uint32_t setupFlags);

// clearFlags: 1 colour, 2 depth, 4 stencil. A partial viewport is cleared under a scissor of
// the viewport, or by the clear pass when the device cannot clear a scissored area or asks for
// drawn clears.
void ClearActiveRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil, const ShaderPropertySheet* properties);

