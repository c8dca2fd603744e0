/*
 * Builds the description of one particle shader and the pixels and colours of two test or default
 * textures for it. The shader is assembled as two variants of a single pass, one for vertices
 * already laid out and one that reads each particle from a storage buffer, and both end in the
 * same texture times colour. Blending and depth writes are left to named material floats, so one
 * pass serves opaque and blended particles. The texture functions are pure arithmetic on texel
 * coordinates with row 0 at the bottom, and share no state with the shader.
 */
#include "Tools/DataBuilder/ParticleMaterial.h"

#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <algorithm>
#include <cmath>

namespace
{
    using namespace ShaderDescriptionParts;

    // Both stages sit in one string, told apart by the VERTEX and FRAGMENT defines. The uniform
    // and input names must match the vectors, textures and channels declared for the variant
    // below. A _MainTex_ST of (1, 1, 0, 0) leaves the texture coordinates as they are.
    const char* const kParticlesUnlitCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 _MainTex_ST;\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_COLOR0 = in_COLOR0;\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform mediump sampler2D _MainTex;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0;\n"
        "}\n"
        "#endif\n";

    // Mesh particles as procedural instances: the mesh's own vertices placed by each particle's
    // record (the vertex matrix's three axes and translation, the colour, the sheet frame) read
    // from the instance buffer, with the sheet's cell chosen as the copies choose it (the tile
    // counts whole numbers again: the values give the rows as a reciprocal).
    const char* const kParticlesUnlitInstancedCode =
        "#ifdef VERTEX\n"
        "#version 310 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 _MainTex_ST;\n"
        "uniform float trelm_BaseInstanceID;\n"
        "uniform float trelm_ParticleUseMeshColors;\n"
        "uniform vec4 trelm_ParticleUVShiftData;\n"
        "layout(std430, binding = 0) readonly buffer trelm_ParticleInstanceData { uint words[]; };\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "vec3 Word3(uint at) { return vec3(uintBitsToFloat(words[at]), uintBitsToFloat(words[at + 1u]), uintBitsToFloat(words[at + 2u])); }\n"
        "void main()\n"
        "{\n"
        "    uint record = uint(gl_InstanceID + int(trelm_BaseInstanceID)) * 14u;\n"
        "    vec3 world = Word3(record) * in_POSITION0.x + Word3(record + 3u) * in_POSITION0.y + Word3(record + 6u) * in_POSITION0.z + Word3(record + 9u);\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * world.x + hlslcc_mtx4x4trelm_MatrixVP[1] * world.y\n"
        "        + hlslcc_mtx4x4trelm_MatrixVP[2] * world.z + hlslcc_mtx4x4trelm_MatrixVP[3];\n"
        "    vec4 colour = unpackUnorm4x8(words[record + 12u]);\n"
        "    vs_COLOR0 = trelm_ParticleUseMeshColors > 0.5 ? colour * in_COLOR0 : colour;\n"
        "    vec2 uv = in_TEXCOORD0;\n"
        "    if (trelm_ParticleUVShiftData.x > 0.5)\n"
        "    {\n"
        "        float frame = uintBitsToFloat(words[record + 13u]);\n"
        "        uint whole = frame > 0.0 ? uint(frame) : 0u;\n"
        "        uint tiles = uint(trelm_ParticleUVShiftData.y);\n"
        "        float tx = trelm_ParticleUVShiftData.y, ty = floor(1.0 / trelm_ParticleUVShiftData.w + 0.5);\n"
        "        float column = float(whole % tiles), row = float(whole / tiles);\n"
        "        uv = vec2(column / tx + uv.x / tx, 1.0 - 1.0 / ty - row / ty + uv.y / ty);\n"
        "    }\n"
        "    vs_TEXCOORD0 = uv * _MainTex_ST.xy + _MainTex_ST.zw;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 310 es\n"
        "precision highp float;\n"
        "uniform mediump sampler2D _MainTex;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0;\n"
        "}\n"
        "#endif\n";

    // Storage buffers in the vertex stage: compute-capable devices only.
    constexpr uint32_t kComputeRequirement = 0x4000;

    // Blend factors as the pass state stores them (besides ShaderDescriptionParts' two).
    constexpr float kBlendZero = 0.0f;
    constexpr float kBlendOne = 1.0f;

    // Only the first default component is written, as a float property has a single value.
    SerializedProperty FloatProperty(const char* name, float value)
    {
        SerializedProperty property = Property(name, name, kPropertyFloat);
        property.m_DefValue[0] = value;
        return property;
    }
}

// The variants are moved into the pass, then the pass into the subshader, so each must be complete
// before its move.
ShaderDescription DescribeParticlesUnlitShader()
{
    ShaderDescription description;
    description.assetName = "Particles-Unlit.shader";
    description.name = "Particles/Unlit";
    description.properties.push_back(MainTextureProperty("Particle Texture"));
    // One and Zero give source * 1 + target * 0, so a material that sets none of these floats
    // draws opaque.
    description.properties.push_back(FloatProperty("_SrcBlend", kBlendOne));
    description.properties.push_back(FloatProperty("_DstBlend", kBlendZero));
    description.properties.push_back(FloatProperty("_ZWrite", 1.0f));

    ShaderVariantDescription variant = TransformedVariant(kParticlesUnlitCode);
    variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
    variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
    variant.vectors.push_back(Vector("_MainTex_ST", 2));
    variant.textures.push_back(Texture2DParameter("_MainTex", 0));
    variant.metal = MetalParticleForm();
    ShaderPassDescription pass = OnePass(std::move(variant));
    // This variant has no object-to-world matrix: the record alone places the mesh. A record is 14
    // words (56 bytes): 0 to 11 axes and translation, 12 colour, 13 frame; whatever fills the
    // buffer must keep that stride. On a 4 x 2 sheet, frame 5.6 becomes 5, column 1 of row 1, so u
    // maps to 0.25 + u / 4 and v to v / 2.
    ShaderVariantDescription instances = TransformedVariant(kParticlesUnlitInstancedCode);
    instances.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
    instances.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
    instances.vectors.push_back(Vector("_MainTex_ST", 2));
    instances.textures.push_back(Texture2DParameter("_MainTex", 0));
    // The keyword tells this variant from the plain one within the same pass; the plain one draws
    // when it is off.
    instances.keywords.emplace_back("PROCEDURAL_INSTANCING_ON", kMemShader);
    instances.requirements = kComputeRequirement;
    pass.variants.push_back(std::move(instances));
    // This and the blend reference below point into the pass, so all state is set before the pass
    // is moved away.
    SerializedShaderState& state = pass.state;
    // Camera-facing quads wind either way once flipped or turned: both faces drawn.
    state.culling.val = kCullOff;
    // A named state value is looked up among the material's floats, so the name must match the
    // property declared above.
    state.zWrite.name.Init("_ZWrite");
    SerializedShaderRTBlendState& blend = state.rtBlend[0];
    blend.srcBlend.name.Init("_SrcBlend");
    blend.destBlend.name.Init("_DstBlend");
    // Alpha uses the colour's factors: a texel of alpha 128 blended over transparent black stores
    // 128 * 128 / 255, about 64, as its alpha.
    blend.srcBlendAlpha.name.Init("_SrcBlend");
    blend.destBlendAlpha.name.Init("_DstBlend");
    ShaderSubShaderDescription subShader;
    // The tag is fixed and stays Opaque even when a material's floats make it blend.
    subShader.tags.emplace_back(core::string("RenderType", kMemShader), core::string("Opaque", kMemShader));
    subShader.passes.push_back(std::move(pass));
    description.subShaders.push_back(std::move(subShader));
    return description;
}

uint8_t ParticleSoftDotAlpha(int32_t size, int32_t x, int32_t y)
{
    // The texel's centre against the dot's radius, with a smooth step down to the edge.
    const float half = 0.5f * float(size);
    // Offsets are in radii, from -1 to 1 across the texture, so size must be positive.
    const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
    // Corners lie more than one radius out and would go negative without the clamp.
    const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
    const float smooth = t * t * (3.0f - 2.0f * t);
    // For size 8, texel (4, 4) is 0.177 radii out: t is 0.823, smooth 0.917 and the alpha 234.
    return uint8_t(std::lround(255.0f * smooth));
}

std::vector<uint8_t> ParticleSoftDotPixels(int32_t size)
{
    struct Texel
    {
        uint8_t r, g, b, a;
    };
    // White everywhere, even where alpha is 0, so filtering between texels never darkens the dot's
    // rim.
    return RGBA32Pixels(size, size, [size](int32_t x, int32_t y) { return Texel{255, 255, 255, ParticleSoftDotAlpha(size, x, y)}; });
}

ParticleSheetTexel ParticleSheetCellColor(int32_t frame)
{
    // Adding one puts black last instead of first: frame 5 gives 6, green and blue, while frame 7
    // wraps to 0 and frame 8 repeats frame 0's red.
    const uint32_t bits = (uint32_t(frame) + 1u) & 7u;
    return {uint8_t((bits & 1u) != 0 ? 255 : 0), uint8_t((bits & 2u) != 0 ? 255 : 0), uint8_t((bits & 4u) != 0 ? 255 : 0), 255};
}

int32_t ParticleSheetFrameAt(int32_t tilesX, int32_t tilesY, int32_t cellSize, int32_t x, int32_t y)
{
    // Texel rows count up and sheet rows count down, hence the flip. With 4 x 2 cells of 8 texels,
    // (31, 8) is in top row 0 and gives frame 3, and (0, 0) gives frame 4. Nothing is clamped, so
    // the texel must lie within the sheet.
    const int32_t rowFromTop = tilesY - 1 - y / cellSize;
    return rowFromTop * tilesX + x / cellSize;
}
