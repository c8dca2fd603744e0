/*
 * Builds the Metal text and matching reflection for drawing a sky face, for showing a sky
 * direction as a colour and for the full-image blits. Each function joins its source from fixed
 * strings and then records the entry names, vertex channels, buffers and textures that the text
 * declares. The two sky forms place their vertices through the shared pair of matrices, whereas
 * the blit lays out a smaller buffer by hand. Nothing is shared between calls, but within one
 * result the text and the reflection have to be changed together.
 */
#include "Tools/DataBuilder/MetalShaderTexts.h"

#include "Tools/DataBuilder/MetalShaderTextParts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <vector>

using namespace MetalTextParts;
using namespace ShaderDescriptionParts;

// texture is pasted into the source as an identifier, also with "sampler" in front, so it must be
// non-null and a valid Metal name such as "_MainTex". The entry names do not depend on it.
ShaderMetalVariantDescription MetalSkyboxFaceForm(const char* texture)
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    ShaderMetalVariantDescription metal;
    // The fragment function has no FGlobals, so the texel is returned without a tint. Text and
    // reflection both use the name given in texture; a literal in either place would part them.
    metal.source = core::string((kMslPrologue + vertex.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_skybox_face_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n" + kMslPlace + "    output.TEXCOORD0 = input.TEXCOORD0;\n    return output;\n}\n"
                                    "fragment half4 trelm_skybox_face_frag(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(false, { texture }) + ")\n"
                                    "{\n    return " + texture + ".sample(sampler" + texture + ", input.TEXCOORD0);\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_skybox_face_vert";
    metal.fragment.entry = "trelm_skybox_face_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.textures.push_back(MslTexture(texture, 0));
    return metal;
}

ShaderMetalVariantDescription MetalSkyDirectionForm()
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    ShaderMetalVariantDescription metal;
    // TEXCOORD0 is a float3 here, not the float2 of the other forms, in the input as well as in
    // the stage output. The direction is normalized per pixel because interpolating between unit
    // vectors shortens them. Halving and adding 0.5 brings -1 to 1 into the colour range: (0, 0,
    // -1) becomes (0.5, 0.5, 0).
    metal.source = core::string((kMslPrologue + vertex.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 TEXCOORD0 [[attribute(4)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float3 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_sky_direction_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n" + kMslPlace + "    output.TEXCOORD0 = input.TEXCOORD0;\n    return output;\n}\n"
                                    "fragment half4 trelm_sky_direction_frag(Mtl_VertexOut input [[stage_in]])\n"
                                    "{\n    return half4(float4(normalize(input.TEXCOORD0) * 0.5 + 0.5, 1.0));\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_sky_direction_vert";
    metal.fragment.entry = "trelm_sky_direction_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    return metal;
}

ShaderMetalVariantDescription MetalBlitEffectForm(MetalBlitEffect effect)
{
    // Built by hand because MakeMslGlobals with placement puts two matrices first, while this
    // stage has one. For the same reason the text cannot use kMslPlace, which reads
    // trelm_ObjectToWorld.
    ConstantBuffer vertexGlobals;
    vertexGlobals.m_Name = "VGlobals";
    // One 64-byte matrix plus one float4 makes 80.
    vertexGlobals.m_Size = 80;
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 0));
    vertexGlobals.m_VectorParams.push_back(Vector("_MainTex_ST", 64));
    // Both arrays are indexed by the effect's value, so they must keep the enum's order: copy,
    // invert, halve.
    const char* const entries[3] = { "trelm_blit_copy_frag", "trelm_blit_invert_frag", "trelm_blit_halve_frag" };
    // Each entry is an expression over the sampled c. A channel of 0.2 stays 0.2, becomes 0.8 or
    // becomes 0.1; c.a is appended separately, so no effect alters the alpha.
    const char* const colours[3] = { "c.rgb", "1.0 - c.rgb", "c.rgb * 0.5" };
    // The same pointer goes into the text and into the reflected entry name, so the two cannot
    // differ.
    const char* entry = entries[int(effect)];
    ShaderMetalVariantDescription metal;
    // The prologue is wrapped in std::string because what follows is a plain literal, and two
    // character pointers cannot be joined with +.
    metal.source = core::string((std::string(kMslPrologue) +
                                    "struct VGlobals { float4x4 trelm_MatrixVP; float4 _MainTex_ST; };\n"
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_blit_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n"
                                    "    output.mtl_Position = g.trelm_MatrixVP * float4(input.POSITION0.xyz, 1.0);\n"
                                    "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n    return output;\n}\n"
                                    "fragment half4 " + entry + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(false, { "_MainTex" }) + ")\n"
                                    "{\n    float4 c = float4(_MainTex.sample(sampler_MainTex, input.TEXCOORD0));\n"
                                    "    return half4(float4(" + colours[int(effect)] + ", c.a));\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_blit_vert";
    metal.fragment.entry = entry;
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    metal.vertex.constantBuffers.push_back(vertexGlobals);
    metal.fragment.textures.push_back(MslTexture("_MainTex", 0));
    return metal;
}
