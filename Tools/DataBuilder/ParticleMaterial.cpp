#include "Tools/DataBuilder/ParticleMaterial.h"

#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <algorithm>
#include <cmath>

namespace
{
    using namespace ShaderDescriptionParts;

    const char* const kParticlesUnlitCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 _MainTex_ST;\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_COLOR0 = in_COLOR0;\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform mediump sampler2D _MainTex;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0;\n"
        "}\n"
        "#endif\n";

    // Blend factors as the pass state stores them (besides ShaderDescriptionParts' two).
    constexpr float kBlendZero = 0.0f;
    constexpr float kBlendOne = 1.0f;

    SerializedProperty FloatProperty(const char* name, float value)
    {
        SerializedProperty property = Property(name, name, kPropertyFloat);
        property.m_DefValue[0] = value;
        return property;
    }
}

ShaderDescription DescribeParticlesUnlitShader()
{
    ShaderDescription description;
    description.assetName = "Particles-Unlit.shader";
    description.name = "Particles/Unlit";
    description.properties.push_back(MainTextureProperty("Particle Texture"));
    description.properties.push_back(FloatProperty("_SrcBlend", kBlendOne));
    description.properties.push_back(FloatProperty("_DstBlend", kBlendZero));
    description.properties.push_back(FloatProperty("_ZWrite", 1.0f));

    ShaderVariantDescription variant = TransformedVariant(kParticlesUnlitCode);
    variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
    variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
    variant.vectors.push_back(Vector("_MainTex_ST", 2));
    variant.textures.push_back(Texture2DParameter("_MainTex", 0));
    ShaderPassDescription pass = OnePass(std::move(variant));
    SerializedShaderState& state = pass.state;
    // Camera-facing quads wind either way once flipped or turned: both faces drawn.
    state.culling.val = kCullOff;
    state.zWrite.name.Init("_ZWrite");
    SerializedShaderRTBlendState& blend = state.rtBlend[0];
    blend.srcBlend.name.Init("_SrcBlend");
    blend.destBlend.name.Init("_DstBlend");
    blend.srcBlendAlpha.name.Init("_SrcBlend");
    blend.destBlendAlpha.name.Init("_DstBlend");
    ShaderSubShaderDescription subShader;
    subShader.tags.emplace_back(core::string("RenderType", kMemShader), core::string("Opaque", kMemShader));
    subShader.passes.push_back(std::move(pass));
    description.subShaders.push_back(std::move(subShader));
    return description;
}

uint8_t ParticleSoftDotAlpha(int32_t size, int32_t x, int32_t y)
{
    // The texel's centre against the dot's radius, with a smooth step down to the edge.
    const float half = 0.5f * float(size);
    const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
    const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
    const float smooth = t * t * (3.0f - 2.0f * t);
    return uint8_t(std::lround(255.0f * smooth));
}

std::vector<uint8_t> ParticleSoftDotPixels(int32_t size)
{
    struct Texel
    {
        uint8_t r, g, b, a;
    };
    return RGBA32Pixels(size, size, [size](int32_t x, int32_t y) { return Texel{255, 255, 255, ParticleSoftDotAlpha(size, x, y)}; });
}

ParticleSheetTexel ParticleSheetCellColor(int32_t frame)
{
    const uint32_t bits = (uint32_t(frame) + 1u) & 7u;
    return {uint8_t((bits & 1u) != 0 ? 255 : 0), uint8_t((bits & 2u) != 0 ? 255 : 0), uint8_t((bits & 4u) != 0 ? 255 : 0), 255};
}

int32_t ParticleSheetFrameAt(int32_t tilesX, int32_t tilesY, int32_t cellSize, int32_t x, int32_t y)
{
    const int32_t rowFromTop = tilesY - 1 - y / cellSize;
    return rowFromTop * tilesX + x / cellSize;
}
