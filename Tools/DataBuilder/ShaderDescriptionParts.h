#pragma once
// The pieces the builder's shader descriptions are made of: property, channel and state values
// as the shader records store them, and the property, reflection and pass records every
// description repeats.

#include "Tools/DataBuilder/ShaderWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// GLSL lines of a vertex program: the vertex in world space ("world") and on screen, through the
// object and view-projection matrices every pass here declares.
#define TRELM_GLSL_WORLD_AND_POSITION \
    "    vec4 world = hlslcc_mtx4x4trelm_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1] * in_POSITION0.y\n" \
    "        + hlslcc_mtx4x4trelm_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_ObjectToWorld[3];\n" \
    "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * world.x + hlslcc_mtx4x4trelm_MatrixVP[1] * world.y\n" \
    "        + hlslcc_mtx4x4trelm_MatrixVP[2] * world.z + hlslcc_mtx4x4trelm_MatrixVP[3] * world.w;\n"

// A whole vertex stage that places the vertex (above) and hands its colour, at the precision
// given, and first uv on.
#define TRELM_GLSL_COLOR_UV_VERTEX_AT(colorPrecision) \
    "#ifdef VERTEX\n" \
    "#version 300 es\n" \
    "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n" \
    "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n" \
    "in highp vec4 in_POSITION0;\n" \
    "in " colorPrecision " vec4 in_COLOR0;\n" \
    "in highp vec2 in_TEXCOORD0;\n" \
    "out " colorPrecision " vec4 vs_COLOR0;\n" \
    "out highp vec2 vs_TEXCOORD0;\n" \
    "void main()\n" \
    "{\n" \
    TRELM_GLSL_WORLD_AND_POSITION \
    "    vs_COLOR0 = in_COLOR0;\n" \
    "    vs_TEXCOORD0 = in_TEXCOORD0;\n" \
    "}\n" \
    "#endif\n"
// The stage as most shaders here use it, the colour in mediump.
#define TRELM_GLSL_COLOR_UV_VERTEX TRELM_GLSL_COLOR_UV_VERTEX_AT("mediump")

namespace ShaderDescriptionParts
{
    constexpr int32_t kPropertyColor = 0;
    constexpr int32_t kPropertyVector = 1;
    constexpr int32_t kPropertyFloat = 2;
    constexpr int32_t kPropertyTexture = 4;
    constexpr int32_t kTexture2D = 2;
    constexpr int32_t kChannelVertex = 0;
    constexpr int32_t kChannelColor = 3;
    constexpr int32_t kChannelTexCoord0 = 4;
    // Pass state values: compare functions less-or-equal and Always, stencil operation Replace,
    // culling off and of back faces.
    constexpr float kCompareLessEqual = 4.0f;
    constexpr float kCompareAlways = 8.0f;
    constexpr float kStencilReplace = 2.0f;
    constexpr float kCullOff = 0.0f;
    constexpr float kCullBack = 2.0f;
    constexpr float kBlendSrcAlpha = 5.0f;
    constexpr float kBlendOneMinusSrcAlpha = 10.0f;

    // Source alpha over the destination, no depth test or write, both faces.
    void AlphaBlended(SerializedShaderState& state);
    SerializedProperty Property(const char* name, const char* description, int32_t type);
    // "_Color", white by default.
    SerializedProperty WhiteColorProperty(const char* description);
    MatrixParameter Matrix(const char* name, int32_t index);
    // Of four components.
    VectorParameter Vector(const char* name, int32_t index);
    // The object and view-projection matrices every pass here transforms with.
    ShaderVariantDescription TransformedVariant(const char* code);
    // One pass lit "ALWAYS" with the one variant, testing less-or-equal and writing depth.
    ShaderPassDescription OnePass(ShaderVariantDescription variant);
    // "_MainTex", white by default.
    SerializedProperty MainTextureProperty(const char* description);
    TextureParameter Texture2DParameter(const char* name, int32_t index);
    // A sub-shader in the transparent queue of one alpha-blended pass of the variant.
    void AddTransparentSubShader(ShaderDescription& description, ShaderVariantDescription variant);
    // The "INSTANCING_ON" variant of the pass's first variant (InstancingVariant.h), its named
    // float4 values per instance; logged and left out when the text does not allow it.
    void AddInstancingVariant(ShaderPassDescription& pass, const std::vector<std::string>& instancedValues);
}
