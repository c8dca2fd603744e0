// "Unlit/GrabInvert": a grab pass copies what the camera rendered so far, then the object draws
// the copy's inverse at each of its pixels. The copy covers the camera's pixel rectangle (or the
// active render texture), so a pixel's texture coordinate is its normalised device position;
// texel centres meet pixel centres and the sample is the grabbed texel itself.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <utility>

using namespace ShaderDescriptionParts;

namespace
{
    const char* const kInvertGrabCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "out highp vec4 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_TEXCOORD0 = gl_Position;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform highp sampler2D _GrabTexture;\n"
        "in highp vec4 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    vec2 uv = vs_TEXCOORD0.xy / vs_TEXCOORD0.w * 0.5 + 0.5;\n"
        "    SV_Target0 = vec4(vec3(1.0) - texture(_GrabTexture, uv).rgb, 1.0);\n"
        "}\n"
        "#endif\n";
}

ShaderDescription DescribeGrabInvertShader()
{
    ShaderDescription description;
    description.assetName = "Unlit-GrabInvert.shader";
    description.name = "Unlit/GrabInvert";
    ShaderSubShaderDescription subShader;
    subShader.tags.emplace_back(core::string("Queue", kMemShader), core::string("Transparent", kMemShader));
    ShaderPassDescription grab;
    grab.grab = true;
    subShader.passes.push_back(std::move(grab));
    ShaderVariantDescription variant = TransformedVariant(kInvertGrabCode);
    variant.textures.push_back(Texture2DParameter("_GrabTexture", 0));
    variant.metal = MetalGrabInvertForm();
    ShaderPassDescription invert = OnePass(std::move(variant));
    invert.state.zWrite.val = 0.0f;
    subShader.passes.push_back(std::move(invert));
    description.subShaders.push_back(std::move(subShader));
    return description;
}
