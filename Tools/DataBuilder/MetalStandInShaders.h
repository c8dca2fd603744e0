#pragma once
// Test data for the Metal device: the unlit texture and vertex colour shaders with a Metal form
// beside their GLES one. Their Metal text declares functions the Metal stand-in runs as CPU
// kernels of the same names (the Metal test support registers them): "vertex colour" draws each
// vertex in its colour, "texture x tint" samples "_MainTex" (through "_MainTex_ST") times
// "_Color". The game's own shaders carry GLES programs only.
//
// The layouts those kernels read: vertex buffer 0 holds "VGlobals" (trelm_ObjectToWorld at 0,
// trelm_MatrixVP at 64, _MainTex_ST at 128), fragment buffer 0 "FGlobals" (_Color at 0); the
// texture and its sampler are slot 0; vertex inputs are the attributes of their channels'
// numbers (0 the position, 3 the colour, 4 the first uv).

#include "Tools/DataBuilder/ShaderWriter.h"

namespace MetalStandInShaders
{
    constexpr const char* kVertexColorVertex = "trelm_vertex_color_vert";
    constexpr const char* kVertexColorFragment = "trelm_vertex_color_frag";
    constexpr const char* kTextureTintVertex = "trelm_texture_tint_vert";
    constexpr const char* kTextureTintFragment = "trelm_texture_tint_frag";
}

// DescribeUnlitTextureShader and DescribeVertexColorShader with the Metal form on their plain
// variant (instancing variants stay GLES only).
ShaderDescription DescribeMetalUnlitTextureShader();
ShaderDescription DescribeMetalVertexColorShader();
// DescribeTransparentVertexColorShader with the vertex colour's Metal form.
ShaderDescription DescribeMetalTransparentVertexColorShader();
