// The built-in shaders of the halos and lens flares: "Hidden/Internal-Halo" (the halo strips in
// camera space, each vertex's colour times the generated falloff "_HaloFalloff" at its uv, added
// to the picture) and "Hidden/Internal-Flare" (the flare quads, the colour times
// "_FlareTexture", added). Both test depth but write none and draw both faces: a halo's strip and
// a flare's quad may face either way.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Tools/DataBuilder/MetalPassesShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <utility>

using namespace ShaderDescriptionParts;

namespace
{
    // Blend factor One: source and destination added.
    constexpr float kAdditiveFactor = 1.0f;

    // The vertex colour times one texture's value at the vertex's uv: alpha for the falloff,
    // the colour channels for a flare texture.
    const char* const kVertex =
        TRELM_GLSL_COLOR_UV_VERTEX;

    const char* const kHaloCode =
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform lowp sampler2D _HaloFalloff;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = vs_COLOR0 * texture(_HaloFalloff, vs_TEXCOORD0).a;\n"
        "}\n"
        "#endif\n";

    const char* const kFlareCode =
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform lowp sampler2D _FlareTexture;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = vs_COLOR0 * texture(_FlareTexture, vs_TEXCOORD0);\n"
        "}\n"
        "#endif\n";

    ShaderDescription Additive(const char* assetName, const char* name, const char* fragment, const char* texture, ShaderMetalVariantDescription metal)
    {
        ShaderDescription description;
        description.assetName = assetName;
        description.name = name;
        ShaderVariantDescription variant = TransformedVariant((std::string(kVertex) + fragment).c_str());
        variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        variant.textures.push_back(Texture2DParameter(texture, 0));
        variant.metal = std::move(metal);
        ShaderPassDescription pass = OnePass(std::move(variant));
        SerializedShaderState& state = pass.state;
        state.zWrite.val = 0.0f;
        state.culling.val = kCullOff;
        SerializedShaderRTBlendState& blend = state.rtBlend[0];
        blend.srcBlend.val = blend.srcBlendAlpha.val = kAdditiveFactor;
        blend.destBlend.val = blend.destBlendAlpha.val = kAdditiveFactor;
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }
}

ShaderDescription DescribeHaloShader()
{
    return Additive("Internal-Halo.shader", "Hidden/Internal-Halo", kHaloCode, "_HaloFalloff", MetalHaloForm(false));
}

ShaderDescription DescribeLensFlareShader()
{
    return Additive("Internal-Flare.shader", "Hidden/Internal-Flare", kFlareCode, "_FlareTexture", MetalHaloForm(true));
}
