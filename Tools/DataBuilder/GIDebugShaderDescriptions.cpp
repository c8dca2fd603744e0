// The GI debug views' shaders, found by name: "Hidden/GIDebug/TextureUV" shows a system image
// through its lightmap UVs, "Unlit/Color" draws in "_Color", "Hidden/GIDebug/UV1sAsPositions"
// lays a mesh out at its lightmap UVs. One pass each, alpha-blended, no depth test.
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"

using namespace ShaderDescriptionParts;

namespace
{
    // The second texture coordinate set. The set after it is reached as this plus one, channel 6,
    // in DescribeGIDebugUV1sAsPositionsShader, so a change here moves both bindings.
    constexpr int32_t kChannelTexCoord1 = 5;

    // The texture at the realtime UVs (first set, "trelm_DynamicLightmapST") or, with
    // "_StaticUV1", the static ones (second set, "trelm_LightmapST"); "_Decode_HDR".x below 0
    // leaves the texels as stored, else they are RGBM of that range; then to linear on request
    // and scaled by 2 to the "_Exposure".
    const char* const kTextureUVCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 trelm_LightmapST;\n"
        "uniform vec4 trelm_DynamicLightmapST;\n"
        "uniform float _StaticUV1;\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "in highp vec2 in_TEXCOORD1;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vec2 realtime = in_TEXCOORD0 * trelm_DynamicLightmapST.xy + trelm_DynamicLightmapST.zw;\n"
        "    vec2 baked = in_TEXCOORD1 * trelm_LightmapST.xy + trelm_LightmapST.zw;\n"
        "    vs_TEXCOORD0 = mix(realtime, baked, _StaticUV1);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform highp sampler2D _MainTex;\n"
        "uniform vec4 _Decode_HDR;\n"
        "uniform float _ConvertToLinearSpace;\n"
        "uniform float _Exposure;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    vec4 c = texture(_MainTex, vs_TEXCOORD0);\n"
        "    vec3 rgb = _Decode_HDR.x < 0.0 ? c.rgb : c.rgb * (_Decode_HDR.x * pow(c.a, _Decode_HDR.y));\n"
        "    rgb = mix(rgb, pow(max(rgb, vec3(0.0)), vec3(2.2)), _ConvertToLinearSpace);\n"
        "    SV_Target0 = vec4(rgb * exp2(_Exposure), 1.0);\n"
        "}\n"
        "#endif\n";

    // Position is the only vertex input, so the variant for this text binds no further channel.
    // The fragment writes "_Color" with its own alpha, which the pass then blends by: an alpha of
    // 1 replaces what was there.
    const char* const kColorCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform vec4 _Color;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main() { SV_Target0 = _Color; }\n"
        "#endif\n";

    // The vertex placed at its lightmap UV (the static set with "_StaticUV1", else the
    // realtime set), the unit square filling the target.
    const char* const kUVsAsPositionsCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 trelm_LightmapST;\n"
        "uniform vec4 trelm_DynamicLightmapST;\n"
        "uniform float _StaticUV1;\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD1;\n"
        "in highp vec2 in_TEXCOORD2;\n"
        "void main()\n"
        "{\n"
        "    vec2 baked = in_TEXCOORD1 * trelm_LightmapST.xy + trelm_LightmapST.zw;\n"
        "    vec2 realtime = in_TEXCOORD2 * trelm_DynamicLightmapST.xy + trelm_DynamicLightmapST.zw;\n"
        "    vec2 uv = mix(realtime, baked, _StaticUV1);\n"
        "    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform vec4 _Color;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main() { SV_Target0 = _Color; }\n"
        "#endif\n";

    // Takes what Vector builds and narrows it to one component, to match uniforms the GLSL
    // declares as float rather than vec4, such as "_Exposure".
    VectorParameter Scalar(const char* name, int32_t index)
    {
        VectorParameter scalar = Vector(name, index);
        scalar.m_Dim = 1;
        return scalar;
    }

    // Wraps a single variant in the nesting a description needs: variant into pass, pass into
    // subshader, subshader into description. The properties stay empty, so each caller adds its
    // own to the result.
    ShaderDescription OnePassShader(const char* assetName, const char* name, ShaderVariantDescription variant)
    {
        ShaderDescription description;
        description.assetName = assetName;
        description.name = name;
        ShaderPassDescription pass = OnePass(std::move(variant));
        // The blend state goes in before the pass is moved into the subshader; set afterwards, it
        // would change only the moved-from local.
        AlphaBlended(pass.state);
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }
}

ShaderDescription DescribeGIDebugTextureUVShader()
{
    // TransformedVariant accounts for the position channel and the two transform matrices, so what
    // is added below are the remaining inputs, with parameter indices going on from 2.
    ShaderVariantDescription variant = TransformedVariant(kTextureUVCode);
    // The vertex code reads both sets whatever "_StaticUV1" says, since it computes both UVs and
    // mixes them; each therefore needs its channel bound.
    variant.channels.push_back(ShaderBindChannel {kChannelTexCoord0, kChannelTexCoord0});
    variant.channels.push_back(ShaderBindChannel {kChannelTexCoord1, kChannelTexCoord1});
    variant.vectors.push_back(Vector("trelm_LightmapST", 2));
    variant.vectors.push_back(Vector("trelm_DynamicLightmapST", 3));
    // A mix weight in the shader, not a branch: 0 gives the realtime UVs, 1 the static ones, and
    // 0.5 would sample halfway between the two.
    variant.vectors.push_back(Scalar("_StaticUV1", 4));
    // Here x is the range and y the exponent on the texel's alpha. With (2, 1), a stored 0.5 with
    // alpha 0.25 becomes 0.5 × 2 × 0.25 = 0.25; with x at -1 it stays 0.5. The shader doesn't read
    // z and w.
    variant.vectors.push_back(Vector("_Decode_HDR", 5));
    // Also a weight, applied after the decoding and before the exposure. At 1, a value of 0.5
    // becomes 0.5^2.2, about 0.218; negative values are raised to 0 first, because GLSL leaves pow
    // of a negative base undefined.
    variant.vectors.push_back(Scalar("_ConvertToLinearSpace", 6));
    // An exponent, so 0 changes nothing, 1 doubles the colour and -1 halves it. The alpha written
    // is 1 regardless, so the view covers what is behind it even though the pass blends.
    variant.vectors.push_back(Scalar("_Exposure", 7));
    variant.textures.push_back(Texture2DParameter("_MainTex", 0));
    // The variant is complete by now: it is moved away here, and a channel or parameter pushed
    // later wouldn't reach the description.
    ShaderDescription description = OnePassShader("GIDebugTextureUV.shader", "Hidden/GIDebug/TextureUV", std::move(variant));
    description.properties.push_back(MainTextureProperty("Texture"));
    return description;
}

ShaderDescription DescribeUnlitColorShader()
{
    ShaderVariantDescription variant = TransformedVariant(kColorCode);
    variant.vectors.push_back(Vector("_Color", 2));
    ShaderDescription description = OnePassShader("Unlit-Color.shader", "Unlit/Color", std::move(variant));
    description.properties.push_back(WhiteColorProperty("Main Color"));
    return description;
}

// Built without TransformedVariant, as the vertex code uses no matrix: where the object or camera
// stands has no effect on the layout. The UV square 0..1 is stretched to clip space -1..1, so a
// scaled UV of (0.25, 1) lands at (-0.5, 1), and UVs outside the square fall off the target.
ShaderDescription DescribeGIDebugUV1sAsPositionsShader()
{
    ShaderVariantDescription variant;
    variant.code = core::string(kUVsAsPositionsCode, kMemShader);
    variant.channels.push_back(ShaderBindChannel {kChannelVertex, kChannelVertex});
    variant.channels.push_back(ShaderBindChannel {kChannelTexCoord1, kChannelTexCoord1});
    // The realtime UVs come from the third set here, while the TextureUV shader takes them from
    // the first; a mesh shown with both needs each set filled.
    variant.channels.push_back(ShaderBindChannel {kChannelTexCoord1 + 1, kChannelTexCoord1 + 1});
    // With no matrices ahead of them, the parameters start at index 0 rather than 2.
    variant.vectors.push_back(Vector("trelm_LightmapST", 0));
    variant.vectors.push_back(Vector("trelm_DynamicLightmapST", 1));
    variant.vectors.push_back(Scalar("_StaticUV1", 2));
    variant.vectors.push_back(Vector("_Color", 3));
    ShaderDescription description = OnePassShader("GIDebugUV1sAsPositions.shader", "Hidden/GIDebug/UV1sAsPositions", std::move(variant));
    description.properties.push_back(WhiteColorProperty("Main Color"));
    return description;
}
