#pragma once
// What the Metal texts of the built-in shaders share (MetalShaderTexts.h gives their layouts).

#include "Tools/DataBuilder/ShaderWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MetalTextParts
{
    // The Metal device's vertex inputs: channel c at attribute c, numbered from 13.
    constexpr int32_t kMslFirstVertexTarget = 13;

    inline constexpr const char* kMslPrologue = "#include <metal_stdlib>\nusing namespace metal;\n";
    // The vertex placed by VGlobals' two matrices.
    inline constexpr const char* kMslPlace = "    output.mtl_Position = g.trelm_MatrixVP * (g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));\n";

    // A constant buffer of float4 values after the matrices (when placed): its struct text and
    // its reflection, offsets as the struct lays them out.
    struct MslGlobals
    {
        std::string text;
        ConstantBuffer buffer;
    };
    MslGlobals MakeMslGlobals(const char* name, bool placed, const std::vector<std::string>& vectors);

    inline void AddMslChannel(ShaderMetalStageDescription& stage, int32_t channel) { stage.channels.push_back(ShaderBindChannel { channel, kMslFirstVertexTarget + channel }); }
    // A 2-D texture whose sampler shares its slot.
    TextureParameter MslTexture(const char* name, int32_t slot);
    // The text's fragment parameters after the stage input: FGlobals when it has values, then
    // each texture with its sampler.
    std::string MslFragmentParameters(bool globals, const std::vector<std::string>& textures);

    // Lit/Diffuse's stage input and vertex functions: the world position, the world normal and
    // the uv through "_MainTex_ST"; with vertex lights the four lights summed per vertex; with
    // screenShadow the clip position goes on as SCREEN0, where the mask is read.
    std::string MslLitVertexEntry(bool vertexLights, bool screenShadow);
    std::string MslLitVertex(bool vertexLights, bool screenShadow = false);
    // A Lit/Diffuse form: its vertex function, then fragmentEntry over n (the normal) and albedo
    // ("_MainTex" times "_Color") ending in fragmentBody.
    ShaderMetalVariantDescription BuildLitForm(bool vertexLights, const char* fragmentEntry, MslGlobals fragment, const std::vector<std::string>& textures,
                                              const std::string& fragmentBody, bool screenShadow = false);
}
