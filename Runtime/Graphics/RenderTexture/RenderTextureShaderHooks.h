#pragma once
// What render targets ask the shader area, which sits above them: the shader area installs it
// at its registration. The thread that issues rendering.

#include <cstdint>

class ShaderPropertySheet;
struct ColorRGBAf;

struct RenderTextureShaderHooks
{
    // Draws the built-in clear shader's pass for the flags (1 colour, 2 depth, 4 stencil).
    // Null: a drawn clear falls back to the scissored device clear.
    void (*drawClearPass)(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil,
        const ShaderPropertySheet* properties) = nullptr;
};

void SetRenderTextureShaderHooks(const RenderTextureShaderHooks& hooks);
