#include "Tools/DataBuilder/MetalDeferredShaderTexts.h"

#include "Tools/DataBuilder/MetalShaderTextParts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <vector>

using namespace MetalTextParts;
using namespace ShaderDescriptionParts;

namespace
{
    constexpr int32_t kTextureCube = 4;
    const std::vector<std::string> kDeferredAmbientValues = { "trelm_SHAr", "trelm_SHAg", "trelm_SHAb", "trelm_SHBr", "trelm_SHBg", "trelm_SHBb", "trelm_SHC" };

    // The ambient harmonics at n, turned to gamma: "ambient".
    const char* const kDeferredAmbient =
        "    float4 n4 = float4(n, 1.0);\n"
        "    float4 b = n.xyzz * n.yzzx;\n"
        "    float3 ambient = float3(dot(f.trelm_SHAr, n4), dot(f.trelm_SHAg, n4), dot(f.trelm_SHAb, n4))\n"
        "        + float3(dot(f.trelm_SHBr, b), dot(f.trelm_SHBg, b), dot(f.trelm_SHBb, b)) + f.trelm_SHC.rgb * (n.x * n.x - n.y * n.y);\n"
        "    ambient = max(1.055 * pow(max(ambient, float3(0.0)), float3(0.416666667)) - 0.055, float3(0.0));\n";

    // The volume's (or the quad's) vertex: the pixel's ray towards RAY0.
    const char* const kDeferredVolumeVertex =
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 TEXCOORD0 [[attribute(4)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float3 RAY0 [[user(RAY0)]]; };\n"
        "vertex Mtl_VertexOut trelm_deferred_volume_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
        "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
        "    output.RAY0 = mix(world.xyz, input.TEXCOORD0, g._LightAsQuad);\n"
        "    return output;\n}\n";

    ShaderMetalVariantDescription DeferredVolumeForm(const std::string& fragment, const char* entry)
    {
        // "_LightAsQuad" is a float: reflected as a vector it would be looked up among the
        // vectors, never found and never written.
        MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
        vertex.text.insert(vertex.text.size() - 3, "float _LightAsQuad; ");
        VectorParameter asQuad = Vector("_LightAsQuad", vertex.buffer.m_Size);
        asQuad.m_Dim = 1;
        vertex.buffer.m_VectorParams.push_back(asQuad);
        vertex.buffer.m_Size += 16;
        ShaderMetalVariantDescription metal;
        metal.source = core::string((kMslPrologue + vertex.text + fragment).c_str(), kMemShader);
        metal.vertex.entry = "trelm_deferred_volume_vert";
        metal.fragment.entry = core::string(entry, kMemShader);
        AddMslChannel(metal.vertex, kChannelVertex);
        AddMslChannel(metal.vertex, kChannelTexCoord0);
        metal.vertex.constantBuffers.push_back(vertex.buffer);
        return metal;
    }

    // FGlobals: the matrices, then the vectors, in the order of the text's struct.
    ConstantBuffer DeferredGlobals(const std::vector<const char*>& matrices, const std::vector<const char*>& vectors, std::string& text)
    {
        ConstantBuffer globals;
        globals.m_Name = "FGlobals";
        text = "struct FGlobals { ";
        int32_t offset = 0;
        for (const char* matrix : matrices)
        {
            text += std::string("float4x4 ") + matrix + "; ";
            globals.m_MatrixParams.push_back(Matrix(matrix, offset));
            offset += 64;
        }
        for (const char* vector : vectors)
        {
            text += std::string("float4 ") + vector + "; ";
            globals.m_VectorParams.push_back(Vector(vector, offset));
            offset += 16;
        }
        text += "};\n";
        globals.m_Size = offset;
        return globals;
    }

    // The pixel's world point back from the depth along its ray. Metal's window depth is the
    // clip depth (reversed), which "_ZBufferParams" undoes as it is.
    const char* const kDeferredWorldFromDepth =
        "    uint2 texel = uint2(input.mtl_Position.xy);\n"
        "    float depth = _CameraDepthTexture.read(texel);\n"
        "    float eye = 1.0 / (f._ZBufferParams.z * depth + f._ZBufferParams.w);\n"
        "    float3 ray = input.RAY0 - f._WorldSpaceCameraPos.xyz;\n"
        "    float3 world = f._WorldSpaceCameraPos.xyz + ray * (eye / dot(ray, f.trelm_CameraToWorld[2].xyz));\n";

    std::string DeferredLightEntry(MetalLitLight light, bool hdr, bool albedo)
    {
        const char* const kinds[3] = { "point", "spot", "directional" };
        return std::string(albedo ? "trelm_deferred_" : "trelm_prepass_") + kinds[int(light)] + (hdr ? "_hdr_frag" : "_frag");
    }
}

ShaderMetalVariantDescription MetalLitGBufferForm(bool hdr)
{
    std::vector<std::string> values { "_Color" };
    values.insert(values.end(), kDeferredAmbientValues.begin(), kDeferredAmbientValues.end());
    const MslGlobals fragment = MakeMslGlobals("FGlobals", false, values);
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, { "_MainTex_ST" });
    const char* entry = hdr ? "trelm_lit_gbuffer_hdr_frag" : "trelm_lit_gbuffer_frag";
    std::string text = kMslPrologue + vertex.text + fragment.text + MslLitVertex(false) +
        "struct Mtl_FragmentOut { half4 SV_Target0 [[color(0)]]; half4 SV_Target1 [[color(1)]]; float4 SV_Target2 [[color(2)]]; float4 SV_Target3 [[color(3)]]; };\n"
        "fragment Mtl_FragmentOut " + entry + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, { "_MainTex" }) + ")\n"
        "{\n    float3 n = normalize(input.NORMAL0);\n"
        "    float4 albedo = float4(_MainTex.sample(sampler_MainTex, input.TEXCOORD0)) * f._Color;\n" + kDeferredAmbient +
        "    Mtl_FragmentOut output;\n"
        "    output.SV_Target0 = half4(float4(albedo.rgb, 1.0));\n"
        "    output.SV_Target1 = half4(0.0);\n"
        "    output.SV_Target2 = float4(n * 0.5 + 0.5, 1.0);\n";
    text += hdr ? "    output.SV_Target3 = float4(albedo.rgb * ambient, 1.0);\n" : "    output.SV_Target3 = float4(exp2(-albedo.rgb * ambient), 1.0);\n";
    text += "    return output;\n}\n";
    ShaderMetalVariantDescription metal;
    metal.source = core::string(text.c_str(), kMemShader);
    metal.vertex.entry = core::string(MslLitVertexEntry(false, false).c_str(), kMemShader);
    metal.fragment.entry = entry;
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, 1); // the normal
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    metal.fragment.textures.push_back(MslTexture("_MainTex", 0));
    return metal;
}

ShaderMetalVariantDescription MetalLitPrePassBaseForm()
{
    return BuildLitForm(false, "trelm_lit_prepass_base_frag", MakeMslGlobals("FGlobals", false, { "_Color" }), { "_MainTex" },
                        "    return half4(float4(n * 0.5 + 0.5, 0.0));\n");
}

ShaderMetalVariantDescription MetalLitPrePassFinalForm(bool hdr)
{
    std::vector<std::string> values { "_Color" };
    values.insert(values.end(), kDeferredAmbientValues.begin(), kDeferredAmbientValues.end());
    values.push_back("_ScreenParams");
    std::string body = kDeferredAmbient;
    body += "    float3 stored = float3(_LightBuffer.sample(sampler_LightBuffer, input.mtl_Position.xy / f._ScreenParams.xy).rgb);\n";
    body += hdr ? "    float3 light = stored;\n" : "    float3 light = -log2(stored);\n";
    body += "    return half4(float4(albedo.rgb * (ambient + light), albedo.a));\n";
    return BuildLitForm(false, hdr ? "trelm_lit_prepass_final_hdr_frag" : "trelm_lit_prepass_final_frag", MakeMslGlobals("FGlobals", false, values),
                        { "_MainTex", "_LightBuffer" }, body);
}

ShaderMetalVariantDescription MetalDeferredLightForm(MetalLitLight light, bool hdr, bool albedo)
{
    std::string text;
    const ConstantBuffer globals = DeferredGlobals({ "trelm_CameraToWorld", "trelm_WorldToLight" },
                                                   { "_ZBufferParams", "_WorldSpaceCameraPos", "_LightPos", "_LightDir", "_LightColor" }, text);
    text += kDeferredVolumeVertex;
    text += "float Falloff(float x)\n"
            "{\n"
            "    float a = 1.0 / (1.0 + 25.0 * x);\n"
            "    return x < 0.64000005 ? a : (x > 1.0 ? 0.0 : a * (1.0 - (x - 0.64000005) / 0.35999995));\n"
            "}\n";
    const char* normals = albedo ? "_CameraGBufferTexture2" : "_CameraNormalsTexture";
    const std::string entry = DeferredLightEntry(light, hdr, albedo);
    text += "fragment half4 " + entry + "(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]],\n"
            "    depth2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],\n"
            "    texture2d<float> " + normals + " [[texture(1)]], sampler sampler" + normals + " [[sampler(1)]],\n"
            "    texture2d<half> _LightTextureB0 [[texture(2)]], sampler sampler_LightTextureB0 [[sampler(2)]],\n"
            "    texture2d<half> _LightTexture0 [[texture(3)]], sampler sampler_LightTexture0 [[sampler(3)]]";
    text += albedo ? ",\n    texture2d<half> _CameraGBufferTexture0 [[texture(4)]], sampler sampler_CameraGBufferTexture0 [[sampler(4)]])\n" : ")\n";
    text += "{\n";
    text += kDeferredWorldFromDepth;
    text += "    float3 n = normalize(" + std::string(normals) + ".read(texel).rgb * 2.0 - 1.0);\n"
            "    float4 lightCoord = f.trelm_WorldToLight * float4(world, 1.0);\n"
            "    float3 toLight = f._LightPos.xyz - world;\n"
            "    float distance = dot(toLight, toLight) * f._LightPos.w;\n";
    if (light == MetalLitLight::kPoint)
        text += "    toLight = normalize(toLight);\n"
                "    float attenuation = float(_LightTextureB0.sample(sampler_LightTextureB0, float2(distance)).r);\n";
    else if (light == MetalLitLight::kSpot)
        // The cookie's projection looks down the light's +z: w is -z there.
        text += "    toLight = normalize(toLight);\n"
                "    float attenuation = (lightCoord.w < 0.0 ? 1.0 : 0.0) * float(_LightTexture0.sample(sampler_LightTexture0, lightCoord.xy / lightCoord.w).a)"
                " * Falloff(distance);\n";
    else
        text += "    toLight = -f._LightDir.xyz;\n"
                "    float attenuation = 1.0;\n";
    text += "    float3 lit = f._LightColor.rgb * (max(0.0, dot(n, toLight)) * attenuation);\n";
    if (albedo)
        text += "    lit *= float3(_CameraGBufferTexture0.read(texel).rgb);\n";
    text += hdr ? "    return half4(float4(lit, 0.0));\n}\n" : "    return half4(float4(exp2(-lit), 1.0));\n}\n";

    ShaderMetalVariantDescription metal = DeferredVolumeForm(text, entry.c_str());
    metal.fragment.constantBuffers.push_back(globals);
    int32_t slot = 0;
    for (const char* texture : { "_CameraDepthTexture", normals, "_LightTextureB0", "_LightTexture0" })
        metal.fragment.textures.push_back(MslTexture(texture, slot++));
    if (albedo)
        metal.fragment.textures.push_back(MslTexture("_CameraGBufferTexture0", slot));
    return metal;
}

ShaderMetalVariantDescription MetalDeferredFinalForm()
{
    ShaderMetalVariantDescription metal = DeferredVolumeForm(std::string(kDeferredVolumeVertex) +
                                                                 "fragment half4 trelm_deferred_final_frag(Mtl_VertexOut input [[stage_in]]" +
                                                                 MslFragmentParameters(false, { "_LightBuffer" }) + ")\n"
                                                                 "{\n    return half4(float4(-log2(float3(_LightBuffer.read(uint2(input.mtl_Position.xy)).rgb)), 1.0));\n}\n",
                                                             "trelm_deferred_final_frag");
    metal.fragment.textures.push_back(MslTexture("_LightBuffer", 0));
    return metal;
}

ShaderMetalVariantDescription MetalDeferredProbeForm()
{
    std::string text;
    const ConstantBuffer globals = DeferredGlobals({ "trelm_CameraToWorld" }, { "_ZBufferParams", "_WorldSpaceCameraPos", "trelm_SpecCube0_HDR", "trelm_SpecCube0_BoxMin",
                                                                              "trelm_SpecCube0_BoxMax", "trelm_SpecCube0_ProbePosition", "trelm_SpecCube1_ProbePosition" },
                                                   text);
    text += kDeferredVolumeVertex;
    text += "fragment half4 trelm_deferred_probe_frag(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]],\n"
            "    depth2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],\n"
            "    texture2d<half> _CameraGBufferTexture1 [[texture(1)]], sampler sampler_CameraGBufferTexture1 [[sampler(1)]],\n"
            "    texture2d<float> _CameraGBufferTexture2 [[texture(2)]], sampler sampler_CameraGBufferTexture2 [[sampler(2)]],\n"
            "    texturecube<float> trelm_SpecCube0 [[texture(3)]], sampler samplertrelm_SpecCube0 [[sampler(3)]])\n"
            "{\n";
    text += kDeferredWorldFromDepth;
    text += "    float3 n = normalize(_CameraGBufferTexture2.read(texel).rgb * 2.0 - 1.0);\n"
            "    float3 specular = float3(_CameraGBufferTexture1.read(texel).rgb);\n"
            "    float3 reflected = reflect(normalize(ray), n);\n"
            "    if (f.trelm_SpecCube0_ProbePosition.w > 0.0)\n"
            "    {\n"
            "        float3 exits = mix((f.trelm_SpecCube0_BoxMin.xyz - world) / reflected, (f.trelm_SpecCube0_BoxMax.xyz - world) / reflected, step(float3(0.0), reflected));\n"
            "        reflected = world + reflected * min(min(exits.x, exits.y), exits.z) - f.trelm_SpecCube0_ProbePosition.xyz;\n"
            "    }\n"
            "    float3 probe = trelm_SpecCube0.sample(samplertrelm_SpecCube0, reflected, level(0.0)).rgb * f.trelm_SpecCube0_HDR.x;\n"
            "    float3 outside = max(max(f.trelm_SpecCube0_BoxMin.xyz - world, world - f.trelm_SpecCube0_BoxMax.xyz), float3(0.0));\n"
            "    float weight = saturate(1.0 - max(outside.x, max(outside.y, outside.z)) / f.trelm_SpecCube1_ProbePosition.w);\n"
            "    return half4(float4(probe * specular, weight));\n"
            "}\n";
    ShaderMetalVariantDescription metal = DeferredVolumeForm(text, "trelm_deferred_probe_frag");
    metal.fragment.constantBuffers.push_back(globals);
    int32_t slot = 0;
    for (const char* texture : { "_CameraDepthTexture", "_CameraGBufferTexture1", "_CameraGBufferTexture2", "trelm_SpecCube0" })
        metal.fragment.textures.push_back(MslTexture(texture, slot++));
    metal.fragment.textures.back().m_Dim = kTextureCube;
    return metal;
}

ShaderMetalVariantDescription MetalReflectionsToEmissionForm(bool hdr)
{
    const char* entry = hdr ? "trelm_deferred_reflections_hdr_frag" : "trelm_deferred_reflections_frag";
    ShaderMetalVariantDescription metal = DeferredVolumeForm(std::string(kDeferredVolumeVertex) + "fragment half4 " + entry + "(Mtl_VertexOut input [[stage_in]]" +
                                                                 MslFragmentParameters(false, { "_CameraReflectionsTexture" }) + ")\n"
                                                                 "{\n    float3 reflection = float3(_CameraReflectionsTexture.read(uint2(input.mtl_Position.xy)).rgb);\n" +
                                                                 (hdr ? "    return half4(float4(reflection, 0.0));\n}\n" : "    return half4(float4(exp2(-reflection), 1.0));\n}\n"),
                                                             entry);
    metal.fragment.textures.push_back(MslTexture("_CameraReflectionsTexture", 0));
    return metal;
}

ShaderMetalVariantDescription MetalStencilWriteForm()
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    ShaderMetalVariantDescription metal;
    metal.source = core::string((kMslPrologue + vertex.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; };\n"
                                    "vertex Mtl_VertexOut trelm_stencil_write_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n" + kMslPlace + "    return output;\n}\n"
                                    "fragment half4 trelm_stencil_write_frag()\n"
                                    "{\n    return half4(0.0);\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_stencil_write_vert";
    metal.fragment.entry = "trelm_stencil_write_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    return metal;
}
