// The widget kit's shaders (Scripts/Kits/Oxbel, its draw calls choose among them by name): the
// page times the vertex colour, alpha-blended in the transparent queue without depth test or
// write, both faces; the hidden variants clip by 1 to 4 soft rectangles ("_ClipRange<i>": centre
// offset and inverse half size in panel units; "_ClipArgs<i>": edge sharpness and the sine and
// cosine of the panel's turn against the first), by a mask page ("_ClipTex") or, in the old
// single-clip form, through the main texture's offset and scale.
#include "Tools/DataBuilder/OxbelShaderDescriptions.h"

#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>

using namespace ShaderDescriptionParts;

namespace
{
// The vertex stage: panel-space positions (the draw call's object space) in "clip", the
// coordinate and colour passed on.
std::string VertexStage(const std::string& uniforms, const std::string& clipLines, int32_t clipVectors)
{
    std::string code = "#ifdef VERTEX\n#version 300 es\n"
                       "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
                       "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n" +
                       uniforms +
                       "in highp vec4 in_POSITION0;\n"
                       "in mediump vec4 in_COLOR0;\n"
                       "in highp vec2 in_TEXCOORD0;\n"
                       "out mediump vec4 vs_COLOR0;\n"
                       "out highp vec2 vs_TEXCOORD0;\n";
    for (int32_t i = 0; i < clipVectors; ++i)
        code += "out highp vec2 vs_CLIP" + std::to_string(i) + ";\n";
    code += "void main()\n{\n" TRELM_GLSL_WORLD_AND_POSITION
            "    vs_COLOR0 = in_COLOR0;\n"
            "    vs_TEXCOORD0 = in_TEXCOORD0;\n" +
            clipLines + "}\n#endif\n";
    return code;
}

std::string FragmentStage(const std::string& uniforms, int32_t clipVectors, const std::string& alphaLines)
{
    std::string code = "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\n"
                       "uniform mediump sampler2D _MainTex;\n" +
                       uniforms;
    code += "in mediump vec4 vs_COLOR0;\nin highp vec2 vs_TEXCOORD0;\n";
    for (int32_t i = 0; i < clipVectors; ++i)
        code += "in highp vec2 vs_CLIP" + std::to_string(i) + ";\n";
    code += "layout(location = 0) out mediump vec4 SV_Target0;\n"
            "void main()\n{\n"
            "    mediump vec4 colour = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0;\n" +
            alphaLines +
            "    SV_Target0 = colour;\n"
            "}\n#endif\n";
    return code;
}

ShaderDescription Base(const std::string& name)
{
    ShaderDescription description;
    description.assetName = core::string((name + ".shader").c_str(), kMemShader);
    description.name = core::string(name.c_str(), kMemShader);
    description.properties.push_back(MainTextureProperty("Base (RGB), Alpha (A)"));
    return description;
}

ShaderVariantDescription Variant(const std::string& code)
{
    ShaderVariantDescription variant = TransformedVariant("");
    variant.code = core::string(code.c_str(), kMemShader);
    variant.channels.push_back(ShaderBindChannel{kChannelColor, kChannelColor});
    variant.channels.push_back(ShaderBindChannel{kChannelTexCoord0, kChannelTexCoord0});
    variant.textures.push_back(Texture2DParameter(Oxbel::Texts::kMainTexture, 0));
    return variant;
}

// Clipped by `count` soft rectangles: the first in panel space, the others turned by their
// panels' angles first.
ShaderDescription DescribeSoftClipped(int32_t count)
{
    ShaderDescription description = Base(std::string(Oxbel::Texts::kHiddenPrefix) + Oxbel::Texts::kDefaultShader + Oxbel::Texts::kClipCountSeparator +
                                          std::to_string(count));
    std::string uniforms, clipLines, factors = "    mediump float inside = 1.0;\n";
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        uniforms += std::string("uniform vec4 ") + Oxbel::Texts::kClipRanges[i] + ";\n";
        if (i == 0)
            clipLines += "    vs_CLIP0 = in_POSITION0.xy * _ClipRange0.zw + _ClipRange0.xy;\n";
        else
            clipLines += "    vs_CLIP" + n + " = vec2(in_POSITION0.x * _ClipArgs" + n + ".w - in_POSITION0.y * _ClipArgs" + n +
                         ".z, in_POSITION0.x * _ClipArgs" + n + ".z + in_POSITION0.y * _ClipArgs" + n + ".w) * _ClipRange" + n +
                         ".zw + _ClipRange" + n + ".xy;\n";
        factors += "    highp vec2 edge" + n + " = (vec2(1.0) - abs(vs_CLIP" + n + ")) * _ClipArgs" + n +
                   ".xy;\n"
                   "    inside = min(inside, min(edge" +
                   n + ".x, edge" + n + ".y));\n";
    }
    std::string vertexUniforms = uniforms, fragmentUniforms;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            vertexUniforms += std::string("uniform vec4 ") + Oxbel::Texts::kClipArgs[i] + ";\n";
        fragmentUniforms += std::string("uniform vec4 ") + Oxbel::Texts::kClipArgs[i] + ";\n";
    }
    const std::string code = VertexStage(vertexUniforms, clipLines, count) +
                             FragmentStage(fragmentUniforms, count, factors + "    colour.a *= clamp(inside, 0.0, 1.0);\n");
    ShaderVariantDescription variant = Variant(code);
    int32_t index = 2;
    for (int32_t i = 0; i < count; ++i)
        variant.vectors.push_back(Vector(Oxbel::Texts::kClipRanges[i], index++));
    for (int32_t i = 0; i < count; ++i)
        variant.vectors.push_back(Vector(Oxbel::Texts::kClipArgs[i], index++));
    variant.metal = MetalSoftClipForm(count);
    AddTransparentSubShader(description, std::move(variant));
    return description;
}
} // namespace

ShaderDescription DescribeOxbelShader(int32_t index)
{
    using namespace Oxbel::Texts;
    if (index >= 1 && index <= 4)
        return DescribeSoftClipped(index);
    if (index == 5)
    {
        // The mask page's alpha over the clip rectangle, (-1, -1)..(1, 1) mapped to 0..1.
        // Appended: GCC 12 warns falsely on texts joined onto a temporary with + (ARCHITECTURE.md).
        std::string name = kHiddenPrefix;
        name += kDefaultShader;
        name += kTextureClipSuffix;
        ShaderDescription description = Base(name);
        const std::string code =
            VertexStage("uniform vec4 _ClipRange0;\n", "    vs_CLIP0 = (in_POSITION0.xy * _ClipRange0.zw + _ClipRange0.xy) * 0.5 + vec2(0.5);\n", 1) +
            FragmentStage("uniform mediump sampler2D _ClipTex;\n", 1, "    colour.a *= texture(_ClipTex, vs_CLIP0).a;\n");
        ShaderVariantDescription variant = Variant(code);
        variant.vectors.push_back(Vector(kClipRanges[0], 2));
        variant.textures.push_back(Texture2DParameter(kClipTexture, 1));
        variant.metal = MetalTextureClipForm();
        description.properties.push_back(MainTextureProperty("Base (RGB), Alpha (A)"));
        description.properties.back().m_Name = kClipTexture;
        description.properties.back().m_Description = "Clip mask";
        AddTransparentSubShader(description, std::move(variant));
        return description;
    }
    if (index == 6)
    {
        // The old single clip: the rectangle through the main texture's offset and scale.
        std::string name = kDefaultShader; // appended, as above
        name += kSoftClipSuffix;
        std::string uniforms = "uniform vec4 ";
        uniforms += kClipSharpness;
        uniforms += ";\n";
        ShaderDescription description = Base(name);
        const std::string code = VertexStage("uniform vec4 _MainTex_ST;\n", "    vs_CLIP0 = in_POSITION0.xy * _MainTex_ST.xy + _MainTex_ST.zw;\n", 1) +
                                 FragmentStage(uniforms, 1,
                                               "    highp vec2 edge = (vec2(1.0) - abs(vs_CLIP0)) * _ClipSharpness.xy;\n"
                                               "    colour.a *= clamp(min(edge.x, edge.y), 0.0, 1.0);\n");
        ShaderVariantDescription variant = Variant(code);
        variant.vectors.push_back(Vector("_MainTex_ST", 2));
        variant.vectors.push_back(Vector(kClipSharpness, 3));
        variant.metal = MetalSharpClipForm();
        AddTransparentSubShader(description, std::move(variant));
        return description;
    }
    ShaderDescription description = Base(kDefaultShader);
    ShaderVariantDescription variant = Variant(VertexStage("", "", 0) + FragmentStage("", 0, ""));
    variant.metal = MetalTextureColorForm();
    AddTransparentSubShader(description, std::move(variant));
    return description;
}
