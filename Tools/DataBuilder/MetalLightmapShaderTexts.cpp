/*
 * Builds the Metal source text and the matching reflection (entries, vertex channels, constant
 * buffers, textures) for two lightmapped base passes and a meta pass. The base passes differ in uv
 * set, scale and offset, texture and decode statements, so each fills a LightmapFormParts and
 * LightmapForm splices it into one shared vertex and fragment text. The meta pass shares none of
 * that: it lays out its constants by hand and writes its own functions. Names, offsets and slots
 * must agree between text and reflection, since nothing here compares the two.
 */
#include "Tools/DataBuilder/MetalLightmapShaderTexts.h"

#include "Tools/DataBuilder/MetalShaderTextParts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <vector>

using namespace MetalTextParts;
using namespace ShaderDescriptionParts;

namespace
{
    // A lightmapped base: Lit/Diffuse's vertex and the lightmap's uv set (uvChannel, numbered
    // as its attribute) through VGlobals' st into LIGHTMAP0, where "lightmap" (slot 1) is read;
    // decode turns "baked" into "light", then the main light through "shadow" is added.
    struct LightmapFormParts
    {
        // Serves both as the attribute number in the text and as the channel handed to
        // AddMslChannel, so one value keeps the two in step.
        int32_t uvChannel;
        // Name of a VGlobals member whose xy scales the lightmap uv and whose zw offsets it.
        const char* st;
        const char* lightmap;
        const char* vertexEntry;
        const char* fragmentEntry;
        // MSL statements placed after "baked" and "shadow" (1.0) are declared. They must declare
        // float3 light and may change shadow, because the shared text then adds the main light,
        // times shadow, to light.
        std::string decode;
    };

    // Joins the globals, the shared functions and the names in parts into one source, then records
    // the same entries, buffers and textures as reflection. The shared text reads _Color,
    // _WorldSpaceLightPos0, _LightColor0 and _MainTex by name, so fragmentValues and textures have
    // to hold them, along with whatever parts.decode reads.
    ShaderMetalVariantDescription LightmapForm(const LightmapFormParts& parts, const std::vector<std::string>& fragmentValues, const std::vector<std::string>& textures)
    {
        // One call gives both the struct's text and its buffer reflection from a single list, so a
        // value added to the list reaches both.
        const MslGlobals vertex = MakeMslGlobals("VGlobals", true, { "_MainTex_ST", parts.st });
        const MslGlobals fragment = MakeMslGlobals("FGlobals", false, fragmentValues);
        const std::string lightmap = parts.lightmap, st = parts.st;
        const std::string text = std::string(kMslPrologue) + vertex.text + fragment.text +
            "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 NORMAL0 [[attribute(1)]]; float2 TEXCOORD0 [[attribute(4)]];"
            " float2 LIGHTMAPUV0 [[attribute(" + std::to_string(parts.uvChannel) + ")]]; };\n"
            "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float3 WORLD0 [[user(WORLD0)]]; float3 NORMAL0 [[user(NORMAL0)]];"
            " float2 TEXCOORD0 [[user(TEXCOORD0)]]; float2 LIGHTMAP0 [[user(LIGHTMAP0)]]; };\n"
            "vertex Mtl_VertexOut " + parts.vertexEntry + "(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
            "{\n    Mtl_VertexOut output;\n"
            "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
            "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
            "    output.WORLD0 = world.xyz;\n"
            "    output.NORMAL0 = (g.trelm_ObjectToWorld * float4(input.NORMAL0, 0.0)).xyz;\n"
            "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n"
            "    output.LIGHTMAP0 = input.LIGHTMAPUV0 * g." + st + ".xy + g." + st + ".zw;\n"
            "    return output;\n}\n"
            "fragment half4 " + parts.fragmentEntry + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, textures) + ")\n"
            "{\n    float3 n = normalize(input.NORMAL0);\n"
            "    float4 albedo = float4(_MainTex.sample(sampler_MainTex, input.TEXCOORD0)) * f._Color;\n"
            "    float4 baked = float4(" + lightmap + ".sample(sampler" + lightmap + ", input.LIGHTMAP0));\n"
            "    float shadow = 1.0;\n" + parts.decode +
            "    light += f._LightColor0.rgb * (max(0.0, dot(n, f._WorldSpaceLightPos0.xyz)) * shadow);\n"
            "    return half4(float4(albedo.rgb * light, albedo.a));\n}\n";

        ShaderMetalVariantDescription metal;
        metal.source = core::string(text.c_str(), kMemShader);
        metal.vertex.entry = parts.vertexEntry;
        metal.fragment.entry = parts.fragmentEntry;
        // These channels feed the attributes of Mtl_VertexIn; an attribute added to the text needs
        // its channel here as well.
        AddMslChannel(metal.vertex, kChannelVertex);
        AddMslChannel(metal.vertex, 1); // the normal
        AddMslChannel(metal.vertex, kChannelTexCoord0);
        AddMslChannel(metal.vertex, parts.uvChannel);
        metal.vertex.constantBuffers.push_back(vertex.buffer);
        metal.fragment.constantBuffers.push_back(fragment.buffer);
        // The slot is the place in the list, and the same list went to MslFragmentParameters, so
        // textures must not be reordered between the two uses.
        for (size_t i = 0; i < textures.size(); ++i)
            metal.fragment.textures.push_back(MslTexture(textures[i].c_str(), int32_t(i)));
        return metal;
    }
}

ShaderMetalVariantDescription MetalLightmappedBaseForm(bool shadowMask)
{
    // The decode's w decides whether the texture's alpha counts. With w = 0, alpha becomes 1 and
    // the colour is scaled by x alone; with w = 1 it is the sampled alpha. For x = 4, y = 2, w = 1
    // and a sampled alpha of 0.5, the factor is 4 * 0.5^2 = 1.
    LightmapFormParts parts { kChannelTexCoord0 + 1, "trelm_LightmapST", "trelm_Lightmap", "trelm_lit_lightmap_vert",
                              shadowMask ? "trelm_lit_lightmap_shadow_mask_frag" : "trelm_lit_lightmap_frag",
                              "    float alpha = f.trelm_Lightmap_HDR.w * (baked.a - 1.0) + 1.0;\n"
                              "    float3 light = baked.rgb * (f.trelm_Lightmap_HDR.x * pow(alpha, f.trelm_Lightmap_HDR.y));\n" };
    std::vector<std::string> fragmentValues { "_Color", "_WorldSpaceLightPos0", "_LightColor0", "trelm_Lightmap_HDR" };
    std::vector<std::string> textures { "_MainTex", "trelm_Lightmap" };
    // The mask needs three additions together: the selector in FGlobals, the texture after the
    // lightmap, and the statement reading both. Appending at the end leaves the offsets and slots
    // of the unmasked form unchanged.
    if (shadowMask)
    {
        fragmentValues.push_back("trelm_OcclusionMaskSelector");
        textures.push_back("trelm_ShadowMask");
        // Replaces the shadow of 1.0 with the mask channel the selector picks: a mask of (0.2,
        // 0.7, 0, 1) with the selector (0, 1, 0, 0) gives 0.7. The light decoded from the lightmap
        // is not dimmed by it.
        parts.decode += "    shadow = dot(float4(trelm_ShadowMask.sample(samplertrelm_ShadowMask, input.LIGHTMAP0)), f.trelm_OcclusionMaskSelector);\n";
    }
    return LightmapForm(parts, fragmentValues, textures);
}

ShaderMetalVariantDescription MetalRealtimeLightmappedBaseForm()
{
    // Irradiance is clamped at zero before the power, since pow is undefined for a negative base.
    // For a colour of 0.5, alpha 0.5, x = 8 and y = 2, the irradiance is 2 and the light 4.
    const LightmapFormParts parts { kChannelTexCoord0 + 2, "trelm_DynamicLightmapST", "trelm_DynamicLightmap", "trelm_lit_dynamic_lightmap_vert",
                                    "trelm_lit_dynamic_lightmap_frag",
                                    "    float3 irradiance = baked.rgb * (baked.a * f.trelm_DynamicLightmap_HDR.x);\n"
                                    "    float3 light = pow(max(irradiance, float3(0.0)), float3(f.trelm_DynamicLightmap_HDR.y));\n" };
    return LightmapForm(parts, { "_Color", "_WorldSpaceLightPos0", "_LightColor0", "trelm_DynamicLightmap_HDR" }, { "_MainTex", "trelm_DynamicLightmap" });
}

ShaderMetalVariantDescription MetalMetaForm()
{
    // Laid out by hand because this VGlobals has no object matrix: the matrix takes bytes 0 to 63,
    // the four vectors follow at 64, 80, 96 and 112, and the size ends at 128. The order must stay
    // that of the struct in the text.
    ConstantBuffer vertex;
    vertex.m_Name = "VGlobals";
    vertex.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 0));
    int32_t offset = 64;
    for (const char* name : { "_MainTex_ST", "trelm_LightmapST", "trelm_DynamicLightmapST", "trelm_MetaVertexControl" })
    {
        vertex.m_VectorParams.push_back(Vector(name, offset));
        offset += 16;
    }
    vertex.m_Size = offset;
    ConstantBuffer fragment;
    fragment.m_Name = "FGlobals";
    offset = 0;
    for (const char* name : { "_Color", "_EmissionColor", "trelm_MetaFragmentControl", "trelm_OneOverOutputBoost", "trelm_MaxOutputValue", "trelm_UseLinearSpace" })
    {
        VectorParameter value = Vector(name, offset);
        // The first three values fill offsets 0, 16 and 32; from 48 on they are scalars, reflected
        // with one component though the struct declares float4 and the shader reads x. A vector
        // inserted before them would have to move this limit.
        if (offset >= 48)
            value.m_Dim = 1;
        fragment.m_VectorParams.push_back(value);
        offset += 16;
    }
    fragment.m_Size = offset;

    // The vertex function draws the mesh flat in lightmap space, the chosen uv becoming the
    // position with z = 0. In the fragment function the emission branch comes second, so it
    // replaces the albedo when both controls are set; with neither set the result is zero, alpha
    // included. Albedo is raised to the boost power, held to 0..1, then capped: 0.25 with a power
    // of 0.5 gives 0.5, or 0.4 if the maximum is 0.4.
    const std::string text = std::string(kMslPrologue) +
        "struct VGlobals { float4x4 trelm_MatrixVP; float4 _MainTex_ST; float4 trelm_LightmapST; float4 trelm_DynamicLightmapST; float4 trelm_MetaVertexControl; };\n"
        "struct FGlobals { float4 _Color; float4 _EmissionColor; float4 trelm_MetaFragmentControl; float4 trelm_OneOverOutputBoost;"
        " float4 trelm_MaxOutputValue; float4 trelm_UseLinearSpace; };\n"
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; float2 TEXCOORD1 [[attribute(5)]];"
        " float2 TEXCOORD2 [[attribute(6)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
        "vertex Mtl_VertexOut trelm_meta_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    float2 baked = input.TEXCOORD1 * g.trelm_LightmapST.xy + g.trelm_LightmapST.zw;\n"
        "    float2 realtime = input.TEXCOORD2 * g.trelm_DynamicLightmapST.xy + g.trelm_DynamicLightmapST.zw;\n"
        "    float2 uv = g.trelm_MetaVertexControl.x > 0.0 ? baked : realtime;\n"
        "    output.mtl_Position = g.trelm_MatrixVP * float4(uv, 0.0, 1.0);\n"
        "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n"
        "    return output;\n}\n"
        // The sRGB curve, the power 2.2 above 1, as the engine's colour conversion has it.
        "float3 ToLinear(float3 c)\n"
        "{\n"
        "    c = max(c, float3(0.0));\n"
        "    float3 curve = select(pow((c + 0.055) / 1.055, float3(2.4)), c / 12.92, c <= float3(0.04045));\n"
        "    return select(curve, pow(c, float3(2.2)), c > float3(1.0));\n"
        "}\n"
        "fragment float4 trelm_meta_frag(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, { "_MainTex" }) + ")\n"
        "{\n    float4 result = float4(0.0);\n"
        "    if (f.trelm_MetaFragmentControl.x > 0.0)\n"
        "    {\n"
        "        float3 albedo = (float4(_MainTex.sample(sampler_MainTex, input.TEXCOORD0)) * f._Color).rgb;\n"
        "        albedo = f.trelm_UseLinearSpace.x > 0.0 ? albedo : ToLinear(albedo);\n"
        "        albedo = clamp(pow(max(albedo, float3(0.0)), float3(clamp(f.trelm_OneOverOutputBoost.x, 0.0, 1.0))), 0.0, f.trelm_MaxOutputValue.x);\n"
        "        result = float4(albedo, 1.0);\n"
        "    }\n"
        "    if (f.trelm_MetaFragmentControl.y > 0.0)\n"
        "        result = float4(f.trelm_UseLinearSpace.x > 0.0 ? f._EmissionColor.rgb : ToLinear(f._EmissionColor.rgb), 1.0);\n"
        "    return result;\n}\n";

    ShaderMetalVariantDescription metal;
    metal.source = core::string(text.c_str(), kMemShader);
    metal.vertex.entry = "trelm_meta_vert";
    metal.fragment.entry = "trelm_meta_frag";
    // Same order as the attributes 0, 4, 5 and 6 of Mtl_VertexIn, the position included although
    // the function places vertices by uv.
    for (const int32_t channel : { kChannelVertex, kChannelTexCoord0, kChannelTexCoord0 + 1, kChannelTexCoord0 + 2 })
        AddMslChannel(metal.vertex, channel);
    metal.vertex.constantBuffers.push_back(vertex);
    metal.fragment.constantBuffers.push_back(fragment);
    metal.fragment.textures.push_back(MslTexture("_MainTex", 0));
    return metal;
}
