/*
 * Builds Metal source text together with the description of its entry points, vertex channels,
 * constant buffers and textures for probe-related passes. The two lit passes share one helper,
 * which puts their fragment text behind the common lit vertex function. The cube filters assemble
 * their own vertex function and buffer, since they need neither an object matrix nor a normal. In
 * both paths the names, offsets and slots in the description have to agree with those in the text,
 * so each pair is made from the same values where possible. No state is kept between calls.
 */
#include "Tools/DataBuilder/MetalProbeShaderTexts.h"

#include "Tools/DataBuilder/MetalShaderTextParts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <vector>

using namespace MetalTextParts;
using namespace ShaderDescriptionParts;

namespace
{
    constexpr int32_t kProbeTextureCube = 4;

    // Starts from the 2D parameter, whose sampler index already equals its slot, and changes only
    // the dimension, so the slot must still match the texture and sampler indices in the text.
    TextureParameter ProbeCube(const char* name, int32_t slot)
    {
        TextureParameter texture = MslTexture(name, slot);
        texture.m_Dim = kProbeTextureCube;
        return texture;
    }

    // Lit/Diffuse's vertex function and its VGlobals, then FGlobals and the fragment text.
    ShaderMetalVariantDescription ProbeLitForm(const MslGlobals& fragment, const std::string& fragmentText, const char* entry)
    {
        // The shared vertex function reads both matrices and "_MainTex_ST", so all three must be
        // here: offsets 0, 64 and 128, 144 bytes in total.
        const MslGlobals vertex = MakeMslGlobals("VGlobals", true, { "_MainTex_ST" });
        ShaderMetalVariantDescription metal;
        // The globals structs come before the functions that take them, because Metal needs a type
        // declared before its use.
        metal.source = core::string((kMslPrologue + vertex.text + fragment.text + MslLitVertex(false) + fragmentText).c_str(), kMemShader);
        // The name comes from the helper that also names the function in the text; both calls must
        // pass the same flags.
        metal.vertex.entry = core::string(MslLitVertexEntry(false, false).c_str(), kMemShader);
        metal.fragment.entry = entry;
        // These three channels feed the POSITION0, NORMAL0 and TEXCOORD0 inputs of the shared
        // vertex struct, even where a fragment function does not read the texture coordinate.
        AddMslChannel(metal.vertex, kChannelVertex);
        AddMslChannel(metal.vertex, 1); // the normal
        AddMslChannel(metal.vertex, kChannelTexCoord0);
        metal.vertex.constantBuffers.push_back(vertex.buffer);
        metal.fragment.constantBuffers.push_back(fragment.buffer);
        return metal;
    }
}

// For the box, each axis takes the distance along the ray to the plane it heads for, the max plane
// when the component is not negative, and the smallest distance is where the ray leaves. With x
// bounds -5 and 5 and a surface at x = 1, a ray x of 0.5 gives (5 - 1) / 0.5 = 8. The direction is
// then taken from the probe's position to that exit point.
ShaderMetalVariantDescription MetalReflectiveForm()
{
    // The order sets the offsets, 16 bytes apart: "_Color" at 0 up to the probe position at 80.
    const MslGlobals fragment = MakeMslGlobals("FGlobals", false, { "_Color", "_WorldSpaceCameraPos", "trelm_SpecCube0_HDR", "trelm_SpecCube0_BoxMin",
                                                                    "trelm_SpecCube0_BoxMax", "trelm_SpecCube0_ProbePosition" });
    const std::string text =
        "fragment half4 trelm_reflective_frag(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]],\n"
        "    texturecube<float> trelm_SpecCube0 [[texture(0)]], sampler samplertrelm_SpecCube0 [[sampler(0)]])\n"
        "{\n"
        "    float3 ray = reflect(normalize(input.WORLD0 - f._WorldSpaceCameraPos.xyz), normalize(input.NORMAL0));\n"
        "    if (f.trelm_SpecCube0_ProbePosition.w > 0.0)\n"
        "    {\n"
        "        float3 exits = mix((f.trelm_SpecCube0_BoxMin.xyz - input.WORLD0) / ray, (f.trelm_SpecCube0_BoxMax.xyz - input.WORLD0) / ray, step(float3(0.0), ray));\n"
        "        ray = input.WORLD0 + ray * min(min(exits.x, exits.y), exits.z) - f.trelm_SpecCube0_ProbePosition.xyz;\n"
        "    }\n"
        "    float4 probe = trelm_SpecCube0.sample(samplertrelm_SpecCube0, ray, level(0.0));\n"
        "    return half4(float4(probe.rgb * f.trelm_SpecCube0_HDR.x, 1.0) * f._Color);\n"
        "}\n";
    ShaderMetalVariantDescription metal = ProbeLitForm(fragment, text, "trelm_reflective_frag");
    metal.fragment.textures.push_back(ProbeCube("trelm_SpecCube0", 0));
    return metal;
}

// The pass samples nothing, so it adds no textures. A normal of (0, 0, 1) is stored as (0.5, 0.5,
// 1).
ShaderMetalVariantDescription MetalReflectiveGBufferForm(bool hdr)
{
    // The same string goes into the text and the description, so the two names cannot differ.
    const char* entry = hdr ? "trelm_reflective_gbuffer_hdr_frag" : "trelm_reflective_gbuffer_frag";
    std::string text =
        "struct Mtl_FragmentOut { half4 SV_Target0 [[color(0)]]; half4 SV_Target1 [[color(1)]]; float4 SV_Target2 [[color(2)]]; float4 SV_Target3 [[color(3)]]; };\n"
        "fragment Mtl_FragmentOut " + std::string(entry) + "(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]])\n"
        "{\n    Mtl_FragmentOut output;\n"
        "    output.SV_Target0 = half4(0.0, 0.0, 0.0, 1.0);\n"
        "    output.SV_Target1 = half4(float4(f._Color.rgb, 1.0));\n"
        "    output.SV_Target2 = float4(normalize(input.NORMAL0) * 0.5 + 0.5, 1.0);\n";
    text += hdr ? "    output.SV_Target3 = float4(0.0, 0.0, 0.0, 1.0);\n" : "    output.SV_Target3 = float4(1.0);\n";
    text += "    return output;\n}\n";
    return ProbeLitForm(MakeMslGlobals("FGlobals", false, { "_Color" }), text, entry);
}

ShaderMetalVariantDescription MetalCubeFilterForm(MetalCubeFilter filter)
{
    // These defaults are the copy filter; the blend and blur branches below replace or extend
    // them.
    std::vector<std::string> scalars { "_Level" }, cubes { "_MainTex" };
    const char* entry = "trelm_cube_copy_frag";
    std::string body = "    return half4(_MainTex.sample(sampler_MainTex, input.TEXCOORD0, level(f._Level.x)));\n";
    if (filter == MetalCubeFilter::kBlend)
    {
        scalars.push_back("_value");
        cubes = { "_TexA", "_TexB" };
        entry = "trelm_cube_blend_frag";
        // The weight runs backwards: "_value" 1 gives only "_TexA", 0 only "_TexB", and 0.25 a
        // quarter of A with three quarters of B.
        body = "    return half4(mix(_TexA.sample(sampler_TexA, input.TEXCOORD0, level(f._Level.x)), _TexB.sample(sampler_TexB, input.TEXCOORD0, level(f._Level.x)),"
               " 1.0 - f._value.x));\n";
    }
    else if (filter == MetalCubeFilter::kBlur)
    {
        scalars.insert(scalars.end(), { "_Texel", "_Scale", "_Radius" });
        // The samples form a square grid in the plane touching the unit sphere at n. The up vector
        // switches near the y axis, where the cross product would shrink to nothing. The radius is
        // held to 0 to 3, so there are 1 to 49 samples and the count is never zero. A "_Texel" of
        // 1/64 with "_Scale" 1 gives a step of 1/32.
        entry = "trelm_cube_blur_frag";
        // A face spans 2 units of direction: a texel of the written level is 2 "_Texel" wide.
        body = "    float3 n = normalize(input.TEXCOORD0);\n"
               "    float3 up = abs(n.y) < 0.999 ? float3(0.0, 1.0, 0.0) : float3(1.0, 0.0, 0.0);\n"
               "    float3 t = normalize(cross(up, n));\n"
               "    float3 b = cross(n, t);\n"
               "    float step = 2.0 * f._Texel.x * f._Scale.x;\n"
               "    int radius = int(clamp(f._Radius.x, 0.0, 3.0));\n"
               "    float4 sum = float4(0.0);\n"
               "    float count = 0.0;\n"
               "    for (int i = -radius; i <= radius; ++i)\n"
               "        for (int j = -radius; j <= radius; ++j)\n"
               "        {\n"
               "            sum += _MainTex.sample(sampler_MainTex, n + (t * float(i) + b * float(j)) * step, level(f._Level.x));\n"
               "            count += 1.0;\n"
               "        }\n"
               "    return half4(sum / count);\n";
    }
    MslGlobals fragment = MakeMslGlobals("FGlobals", false, scalars);
    // The description says one component, while the struct keeps a float4 for each, so the offsets
    // stay 16 apart and the text reads ".x".
    for (VectorParameter& scalar : fragment.buffer.m_VectorParams)
        scalar.m_Dim = 1;
    std::string text = kMslPrologue + std::string("struct VGlobals { float4x4 trelm_MatrixVP; };\n") + fragment.text +
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 TEXCOORD0 [[attribute(4)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float3 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
        "vertex Mtl_VertexOut trelm_cube_face_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    output.mtl_Position = g.trelm_MatrixVP * float4(input.POSITION0.xyz, 1.0);\n"
        "    output.TEXCOORD0 = input.TEXCOORD0;\n    return output;\n}\n"
        "fragment half4 " + std::string(entry) + "(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]]";
    // The index is both texture and sampler slot, and the loop that fills the description must
    // count the same way: "_TexA" 0, "_TexB" 1.
    for (size_t i = 0; i < cubes.size(); ++i)
        text += ",\n    texturecube<float> " + cubes[i] + " [[texture(" + std::to_string(i) + ")]], sampler sampler" + cubes[i] + " [[sampler(" + std::to_string(i) + ")]]";
    text += ")\n{\n" + body + "}\n";

    // Written by hand because the placed layout would put the object matrix first and move
    // trelm_MatrixVP to 64; here it sits at 0 and fills the 64 bytes.
    ConstantBuffer vertex;
    vertex.m_Name = "VGlobals";
    vertex.m_Size = 64;
    vertex.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 0));
    ShaderMetalVariantDescription metal;
    metal.source = core::string(text.c_str(), kMemShader);
    metal.vertex.entry = "trelm_cube_face_vert";
    metal.fragment.entry = entry;
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    metal.vertex.constantBuffers.push_back(vertex);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    for (size_t i = 0; i < cubes.size(); ++i)
        metal.fragment.textures.push_back(ProbeCube(cubes[i].c_str(), int32_t(i)));
    return metal;
}
