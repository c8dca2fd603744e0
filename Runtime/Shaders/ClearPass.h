#pragma once
// The drawn clear: the built-in clear shader's pass for the clear flags, over the whole target as
// one quad in the clear colour. Render targets use it where the device cannot clear a partial
// viewport or asks for drawn clears; RegisterShaderTypes installs it. Main thread.

#include <cstdint>

class ShaderPropertySheet;
struct ColorRGBAf;

// flags: 1 colour, 2 depth, 4 stencil. The stencil value reaches the pass as "_StencilRef";
// properties (may be null) are the caller's. Nothing is drawn without the clear shader or when
// its sub-shader has other than 8 passes.
void DrawClearPass(uint32_t flags, const ColorRGBAf& color, float depth, int stencil, const ShaderPropertySheet* properties);
