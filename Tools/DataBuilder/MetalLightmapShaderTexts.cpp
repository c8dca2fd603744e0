#include "Tools/DataBuilder/MetalLightmapShaderTexts.h"

#include "Tools/DataBuilder/MetalShaderTextParts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <vector>

using namespace MetalTextParts;
using namespace ShaderDescriptionParts;

ShaderMetalVariantDescription MetalLightmappedBaseForm(bool shadowMask)
{
    // The second uv set is channel 5.
    constexpr int32_t kLightmapChannel = 5;
    const char* fragmentEntry = shadowMask ? "trelm_lit_lightmap_shadow_mask_frag" : "trelm_lit_lightmap_frag";
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, { "_MainTex_ST", "trelm_LightmapST" });
    std::vector<std::string> fragmentValues { "_Color", "_WorldSpaceLightPos0", "_LightColor0", "trelm_Lightmap_HDR" };
    std::vector<std::string> textures { "_MainTex", "trelm_Lightmap" };
    if (shadowMask)
    {
        fragmentValues.push_back("trelm_OcclusionMaskSelector");
        textures.push_back("trelm_ShadowMask");
    }
    const MslGlobals fragment = MakeMslGlobals("FGlobals", false, fragmentValues);

    std::string text = std::string(kMslPrologue) + vertex.text + fragment.text +
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 NORMAL0 [[attribute(1)]]; float2 TEXCOORD0 [[attribute(4)]];"
        " float2 TEXCOORD1 [[attribute(5)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float3 WORLD0 [[user(WORLD0)]]; float3 NORMAL0 [[user(NORMAL0)]];"
        " float2 TEXCOORD0 [[user(TEXCOORD0)]]; float2 TEXCOORD1 [[user(TEXCOORD1)]]; };\n"
        "vertex Mtl_VertexOut trelm_lit_lightmap_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
        "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
        "    output.WORLD0 = world.xyz;\n"
        "    output.NORMAL0 = (g.trelm_ObjectToWorld * float4(input.NORMAL0, 0.0)).xyz;\n"
        "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n"
        "    output.TEXCOORD1 = input.TEXCOORD1 * g.trelm_LightmapST.xy + g.trelm_LightmapST.zw;\n"
        "    return output;\n}\n"
        "fragment half4 " + fragmentEntry + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, textures) + ")\n"
        "{\n    float3 n = normalize(input.NORMAL0);\n"
        "    float4 albedo = float4(_MainTex.sample(sampler_MainTex, input.TEXCOORD0)) * f._Color;\n"
        "    float4 baked = float4(trelm_Lightmap.sample(samplertrelm_Lightmap, input.TEXCOORD1));\n"
        "    float alpha = f.trelm_Lightmap_HDR.w * (baked.a - 1.0) + 1.0;\n"
        "    float3 light = baked.rgb * (f.trelm_Lightmap_HDR.x * pow(alpha, f.trelm_Lightmap_HDR.y));\n"
        "    float shadow = 1.0;\n";
    if (shadowMask)
        text += "    shadow = dot(float4(trelm_ShadowMask.sample(samplertrelm_ShadowMask, input.TEXCOORD1)), f.trelm_OcclusionMaskSelector);\n";
    text += "    light += f._LightColor0.rgb * (max(0.0, dot(n, f._WorldSpaceLightPos0.xyz)) * shadow);\n"
            "    return half4(float4(albedo.rgb * light, albedo.a));\n}\n";

    ShaderMetalVariantDescription metal;
    metal.source = core::string(text.c_str(), kMemShader);
    metal.vertex.entry = "trelm_lit_lightmap_vert";
    metal.fragment.entry = fragmentEntry;
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, 1); // the normal
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    AddMslChannel(metal.vertex, kLightmapChannel);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    for (size_t i = 0; i < textures.size(); ++i)
        metal.fragment.textures.push_back(MslTexture(textures[i].c_str(), int32_t(i)));
    return metal;
}
