#include "Tools/DataBuilder/MetalShaderTexts.h"

#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <vector>

using namespace ShaderDescriptionParts;

namespace
{
    // The Metal device's vertex inputs: channel c at attribute c, numbered from 13.
    constexpr int32_t kMslFirstVertexTarget = 13;

    const char* const kMslPrologue = "#include <metal_stdlib>\nusing namespace metal;\n";

    // A constant buffer of float4 values after the matrices (when placed): its struct text and
    // its reflection, offsets as the struct lays them out.
    struct MslGlobals
    {
        std::string text;
        ConstantBuffer buffer;
    };
    MslGlobals MakeMslGlobals(const char* name, bool placed, const std::vector<std::string>& vectors)
    {
        MslGlobals globals;
        globals.text = std::string("struct ") + name + " { ";
        globals.buffer.m_Name = name;
        int32_t offset = 0;
        if (placed)
        {
            globals.text += "float4x4 trelm_ObjectToWorld; float4x4 trelm_MatrixVP; ";
            globals.buffer.m_MatrixParams.push_back(Matrix("trelm_ObjectToWorld", 0));
            globals.buffer.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 64));
            offset = 128;
        }
        for (const std::string& vector : vectors)
        {
            globals.text += "float4 " + vector + "; ";
            globals.buffer.m_VectorParams.push_back(Vector(vector.c_str(), offset));
            offset += 16;
        }
        globals.text += "};\n";
        globals.buffer.m_Size = offset;
        return globals;
    }

    const char* const kMslPlace = "    output.mtl_Position = g.trelm_MatrixVP * (g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));\n";

    void AddMslChannel(ShaderMetalStageDescription& stage, int32_t channel) { stage.channels.push_back(ShaderBindChannel { channel, kMslFirstVertexTarget + channel }); }

    TextureParameter MslTexture(const char* name, int32_t slot)
    {
        TextureParameter texture = Texture2DParameter(name, slot);
        texture.m_SamplerIndex = slot;
        return texture;
    }

    // The text's fragment parameters after the stage input: FGlobals when it has values, then
    // each texture with its sampler.
    std::string MslFragmentParameters(bool globals, const std::vector<std::string>& textures)
    {
        std::string text = globals ? ", constant FGlobals& f [[buffer(0)]]" : "";
        for (size_t i = 0; i < textures.size(); ++i)
            text += ",\n    texture2d<half> " + textures[i] + " [[texture(" + std::to_string(i) + ")]], sampler sampler" + textures[i] + " [[sampler(" +
                    std::to_string(i) + ")]]";
        return text;
    }

    // The colour-and-uv shaders: the vertex function places the vertex and hands on its colour,
    // uv and clip coordinates (clipLines compute them); fragmentBody ends in "return ...;".
    struct ColourUVForm
    {
        std::string vertexEntry = "trelm_color_uv_vert", fragmentEntry;
        std::vector<std::string> vertexValues, fragmentValues, textures { "_MainTex" };
        int32_t clips = 0;
        std::string clipLines, fragmentBody;
    };
    ShaderMetalVariantDescription BuildColourUV(const ColourUVForm& form)
    {
        const MslGlobals vertex = MakeMslGlobals("VGlobals", true, form.vertexValues);
        const MslGlobals fragment = MakeMslGlobals("FGlobals", false, form.fragmentValues);
        std::string text = kMslPrologue + vertex.text;
        if (!form.fragmentValues.empty())
            text += fragment.text;
        text += "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
                "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; float2 TEXCOORD0 [[user(TEXCOORD0)]];";
        for (int32_t i = 0; i < form.clips; ++i)
            text += " float2 CLIP" + std::to_string(i) + " [[user(CLIP" + std::to_string(i) + ")]];";
        text += " };\n"
                "vertex Mtl_VertexOut " + form.vertexEntry + "(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                "{\n    Mtl_VertexOut output;\n" + kMslPlace +
                "    output.COLOR0 = input.COLOR0;\n    output.TEXCOORD0 = input.TEXCOORD0;\n" + form.clipLines + "    return output;\n}\n"
                "fragment half4 " + form.fragmentEntry + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(!form.fragmentValues.empty(), form.textures) + ")\n"
                "{\n" + form.fragmentBody + "}\n";

        ShaderMetalVariantDescription metal;
        metal.source = core::string(text.c_str(), kMemShader);
        metal.vertex.entry = core::string(form.vertexEntry.c_str(), kMemShader);
        metal.fragment.entry = core::string(form.fragmentEntry.c_str(), kMemShader);
        AddMslChannel(metal.vertex, kChannelVertex);
        AddMslChannel(metal.vertex, kChannelColor);
        AddMslChannel(metal.vertex, kChannelTexCoord0);
        metal.vertex.constantBuffers.push_back(vertex.buffer);
        if (!form.fragmentValues.empty())
            metal.fragment.constantBuffers.push_back(fragment.buffer);
        for (size_t i = 0; i < form.textures.size(); ++i)
            metal.fragment.textures.push_back(MslTexture(form.textures[i].c_str(), int32_t(i)));
        return metal;
    }

    const char* const kMslTexel = "    half4 colour = _MainTex.sample(sampler_MainTex, input.TEXCOORD0) * half4(input.COLOR0);\n";
}

ShaderMetalVariantDescription MetalVertexColorForm()
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    ShaderMetalVariantDescription metal;
    metal.source = core::string((kMslPrologue + vertex.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_vertex_color_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n" + kMslPlace + "    output.COLOR0 = input.COLOR0;\n    return output;\n}\n"
                                    "struct Mtl_FragmentIn { float4 COLOR0 [[user(COLOR0)]]; };\n"
                                    "fragment half4 trelm_vertex_color_frag(Mtl_FragmentIn input [[stage_in]])\n"
                                    "{\n    return half4(input.COLOR0);\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_vertex_color_vert";
    metal.fragment.entry = "trelm_vertex_color_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelColor);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    return metal;
}

ShaderMetalVariantDescription MetalTextureTintForm()
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, { "_MainTex_ST" });
    const MslGlobals fragment = MakeMslGlobals("FGlobals", false, { "_Color" });
    ShaderMetalVariantDescription metal;
    metal.source = core::string((kMslPrologue + vertex.text + fragment.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_texture_tint_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n" + kMslPlace +
                                    "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n    return output;\n}\n"
                                    "struct Mtl_FragmentIn { float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
                                    "fragment half4 trelm_texture_tint_frag(Mtl_FragmentIn input [[stage_in]]" + MslFragmentParameters(true, { "_MainTex" }) + ")\n"
                                    "{\n    return _MainTex.sample(sampler_MainTex, input.TEXCOORD0) * half4(f._Color);\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_texture_tint_vert";
    metal.fragment.entry = "trelm_texture_tint_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    metal.fragment.textures.push_back(MslTexture("_MainTex", 0));
    return metal;
}

ShaderMetalVariantDescription MetalSpriteForm()
{
    ColourUVForm form;
    form.fragmentEntry = "trelm_sprite_frag";
    form.fragmentValues = { "_Color" };
    form.fragmentBody = kMslTexel;
    form.fragmentBody += "    return colour * half4(f._Color);\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalFontForm()
{
    ColourUVForm form;
    form.fragmentEntry = "trelm_font_frag";
    form.fragmentValues = { "_Color" };
    form.fragmentBody = "    half4 colour = half4(input.COLOR0);\n"
                        "    colour.a *= _MainTex.sample(sampler_MainTex, input.TEXCOORD0).a;\n"
                        "    return colour * half4(f._Color);\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalTextureColorForm()
{
    ColourUVForm form;
    form.fragmentEntry = "trelm_texture_color_frag";
    form.fragmentBody = kMslTexel;
    form.fragmentBody += "    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalSoftClipForm(int32_t count)
{
    using namespace Oxbel::Texts;
    ColourUVForm form;
    const std::string n = std::to_string(count);
    form.vertexEntry = "trelm_soft_clip" + n + "_vert";
    form.fragmentEntry = "trelm_soft_clip" + n + "_frag";
    form.clips = count;
    for (int32_t i = 0; i < count; ++i)
        form.vertexValues.push_back(kClipRanges[i]);
    for (int32_t i = 1; i < count; ++i)
        form.vertexValues.push_back(kClipArgs[i]);
    form.fragmentBody = kMslTexel;
    form.fragmentBody += "    float inside = 1.0;\n";
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string c = std::to_string(i), range = std::string("g.") + kClipRanges[i], args = std::string("g.") + kClipArgs[i];
        form.fragmentValues.push_back(kClipArgs[i]);
        if (i == 0)
            form.clipLines += "    output.CLIP0 = input.POSITION0.xy * " + range + ".zw + " + range + ".xy;\n";
        else
            form.clipLines += "    output.CLIP" + c + " = float2(input.POSITION0.x * " + args + ".w - input.POSITION0.y * " + args + ".z, input.POSITION0.x * " + args +
                              ".z + input.POSITION0.y * " + args + ".w) * " + range + ".zw + " + range + ".xy;\n";
        form.fragmentBody += "    float2 edge" + c + " = (float2(1.0) - abs(input.CLIP" + c + ")) * f." + kClipArgs[i] + ".xy;\n"
                             "    inside = min(inside, min(edge" + c + ".x, edge" + c + ".y));\n";
    }
    form.fragmentBody += "    colour.a *= half(saturate(inside));\n    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalTextureClipForm()
{
    using namespace Oxbel::Texts;
    ColourUVForm form;
    form.vertexEntry = "trelm_texture_clip_vert";
    form.fragmentEntry = "trelm_texture_clip_frag";
    form.clips = 1;
    form.vertexValues = { kClipRanges[0] };
    form.textures.push_back(kClipTexture);
    const std::string range = std::string("g.") + kClipRanges[0];
    form.clipLines = "    output.CLIP0 = (input.POSITION0.xy * " + range + ".zw + " + range + ".xy) * 0.5 + float2(0.5);\n";
    form.fragmentBody = kMslTexel;
    const std::string mask = kClipTexture;
    form.fragmentBody += "    colour.a *= " + mask + ".sample(sampler" + mask + ", input.CLIP0).a;\n    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalSharpClipForm()
{
    using namespace Oxbel::Texts;
    ColourUVForm form;
    form.vertexEntry = "trelm_sharp_clip_vert";
    form.fragmentEntry = "trelm_sharp_clip_frag";
    form.clips = 1;
    form.vertexValues = { "_MainTex_ST" };
    form.fragmentValues = { kClipSharpness };
    form.clipLines = "    output.CLIP0 = input.POSITION0.xy * g._MainTex_ST.xy + g._MainTex_ST.zw;\n";
    form.fragmentBody = kMslTexel;
    form.fragmentBody += "    float2 edge = (float2(1.0) - abs(input.CLIP0)) * f." + std::string(kClipSharpness) +
                        ".xy;\n    colour.a *= half(saturate(min(edge.x, edge.y)));\n    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalGrabInvertForm()
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    ShaderMetalVariantDescription metal;
    metal.source = core::string((kMslPrologue + vertex.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_grab_invert_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n" + kMslPlace + "    output.TEXCOORD0 = output.mtl_Position;\n    return output;\n}\n"
                                    "fragment half4 trelm_grab_invert_frag(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(false, { "_GrabTexture" }) + ")\n"
                                    "{\n"
                                    "    // Texture rows run top down, against clip y.\n"
                                    "    float2 uv = float2(0.5, -0.5) * input.TEXCOORD0.xy / input.TEXCOORD0.w + 0.5;\n"
                                    "    return half4(half3(1.0) - _GrabTexture.sample(sampler_GrabTexture, uv).rgb, 1.0);\n"
                                    "}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_grab_invert_vert";
    metal.fragment.entry = "trelm_grab_invert_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.textures.push_back(MslTexture("_GrabTexture", 0));
    return metal;
}
