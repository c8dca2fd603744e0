#pragma once
// Test data for the Metal device: the function names of the shipped unlit texture and vertex
// colour shaders' Metal forms (MetalShaderTexts.h; the stand-in runs them as the CPU kernels of
// those names) and a tessellated form of the vertex colour shader. "vertex colour" draws each
// vertex in its colour, "texture x tint" samples "_MainTex" (through "_MainTex_ST") times
// "_Color".
//
// The layouts those kernels read: vertex buffer 0 holds "VGlobals" (trelm_ObjectToWorld at 0,
// trelm_MatrixVP at 64, _MainTex_ST at 128), fragment buffer 0 "FGlobals" (_Color at 0); the
// texture and its sampler are slot 0; vertex inputs are the attributes of their channels'
// numbers (0 the position, 3 the colour, 4 the first uv).

#include "Tools/DataBuilder/ShaderWriter.h"

#include <cstdint>

namespace MetalStandInShaders
{
    constexpr const char* kVertexColorVertex = "trelm_vertex_color_vert";
    constexpr const char* kVertexColorFragment = "trelm_vertex_color_frag";
    constexpr const char* kTextureTintVertex = "trelm_texture_tint_vert";
    constexpr const char* kTextureTintFragment = "trelm_texture_tint_frag";
    // The tessellated vertex colour pass: triangle patches of 3 control points, the patch
    // kernel's buffers from kTessellationBufferIndex: the control points, the factors, its
    // parameters.
    constexpr const char* kTessellatedVertex = "trelm_tess_vertex_color_vert";
    constexpr uint32_t kTessellationBufferIndex = 24;
}

// DescribeUnlitTextureShader and DescribeVertexColorShader, which hold the Metal form on their
// plain variant (instancing variants stay GLES only).
ShaderDescription DescribeMetalUnlitTextureShader();
ShaderDescription DescribeMetalVertexColorShader();
// DescribeTransparentVertexColorShader, likewise.
ShaderDescription DescribeMetalTransparentVertexColorShader();
// DescribeVertexColorShader whose Metal form is a tessellated pass: its vertex function is a
// post-tessellation one over triangle patches, its "patchKernel" writes each patch's factors
// (the Metal test support's CPU kernel: edges 4, inside 2, as halves).
ShaderDescription DescribeMetalTessellatedVertexColorShader();
