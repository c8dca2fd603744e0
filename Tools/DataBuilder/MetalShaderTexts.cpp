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
        std::string uvLine = "    output.TEXCOORD0 = input.TEXCOORD0;\n";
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
                "    output.COLOR0 = input.COLOR0;\n" + form.uvLine + form.clipLines + "    return output;\n}\n"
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

ShaderMetalVariantDescription MetalParticleForm()
{
    ColourUVForm form;
    form.vertexEntry = "trelm_color_uv_st_vert";
    form.fragmentEntry = "trelm_texture_color_frag";
    form.vertexValues = { "_MainTex_ST" };
    form.uvLine = "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n";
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

ShaderMetalVariantDescription MetalCanvasForm(bool alphaTexture, bool clip, bool alphaClip)
{
    ColourUVForm form;
    std::string kind = alphaTexture ? "_etc1" : "";
    kind += clip ? "_clip" : "";
    kind += alphaClip ? "_alpha_clip" : "";
    form.vertexEntry = "trelm_canvas_vert";
    form.fragmentEntry = "trelm_canvas" + kind + "_frag";
    form.clips = 1; // the canvas position
    form.clipLines = "    output.CLIP0 = input.POSITION0.xy;\n";
    form.fragmentValues = { "_TextureSampleAdd" };
    if (clip)
        form.fragmentValues.push_back("_ClipRect");
    if (alphaTexture)
        form.textures.push_back("_AlphaTex");
    form.fragmentBody = "    half4 colour = (_MainTex.sample(sampler_MainTex, input.TEXCOORD0) + half4(f._TextureSampleAdd)) * half4(input.COLOR0);\n";
    if (alphaTexture)
        form.fragmentBody += "    colour.a = (_AlphaTex.sample(sampler_AlphaTex, input.TEXCOORD0).r + half(f._TextureSampleAdd.a)) * half(input.COLOR0.a);\n";
    if (clip)
        form.fragmentBody += "    float2 inside = step(f._ClipRect.xy, input.CLIP0) * step(input.CLIP0, f._ClipRect.zw);\n"
                             "    colour.a *= half(inside.x * inside.y);\n";
    if (alphaClip)
        form.fragmentBody += "    if (colour.a < 0.001h) discard_fragment();\n";
    form.fragmentBody += "    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalGUIForm(MetalGUIKind kind)
{
    const char* const entries[3] = { "trelm_gui_texture_frag", "trelm_gui_text_frag", "trelm_gui_rounded_rect_frag" };
    const char* const bodies[3] = {
        "    half4 colour = Texel(input, f, _MainTex, sampler_MainTex) * half4(input.COLOR0);\n"
        "    colour.a *= Clip(input, _GUIClipTexture, sampler_GUIClipTexture);\n",
        "    half4 colour = half4(input.COLOR0);\n"
        "    colour.a *= _MainTex.sample(sampler_MainTex, input.TEXCOORD0).a * Clip(input, _GUIClipTexture, sampler_GUIClipTexture);\n",
        "    float2 halfSize = f._Rect.zw * 0.5;\n"
        "    float outside = RoundedBox(input.TEXCOORD2 - (f._Rect.xy + halfSize), halfSize, f._CornerRadiuses);\n"
        "    float2 innerMin = f._Rect.xy + f._BorderWidths.xy;\n"
        "    float2 innerMax = f._Rect.xy + f._Rect.zw - f._BorderWidths.zw;\n"
        "    float2 innerHalf = max((innerMax - innerMin) * 0.5, 0.0);\n"
        "    float4 innerRadii = max(f._CornerRadiuses - float4(max(f._BorderWidths.x, f._BorderWidths.y), max(f._BorderWidths.z, f._BorderWidths.y),\n"
        "        max(f._BorderWidths.z, f._BorderWidths.w), max(f._BorderWidths.x, f._BorderWidths.w)), 0.0);\n"
        "    float inside = innerHalf.x > 0.0 && innerHalf.y > 0.0 ? RoundedBox(input.TEXCOORD2 - (innerMin + innerHalf), innerHalf, innerRadii) : 1.0;\n"
        "    float coverage = saturate(0.5 - outside) * saturate(0.5 + inside);\n"
        "    half4 colour = Texel(input, f, _MainTex, sampler_MainTex) * half4(input.COLOR0);\n"
        "    colour.a *= half(coverage) * Clip(input, _GUIClipTexture, sampler_GUIClipTexture);\n" };
    const int k = int(kind);
    std::string text = kMslPrologue;
    text += "struct VGlobals { float4x4 trelm_ObjectToWorld; float4x4 trelm_MatrixVP; float4x4 trelm_GUIClipTextureMatrix; float4 _MainTex_ST; };\n"
            "struct FGlobals { float _ManualTex2SRGB; float4 _Rect; float4 _CornerRadiuses; float4 _BorderWidths; };\n"
            "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
            "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; float2 TEXCOORD0 [[user(TEXCOORD0)]];"
            " float2 TEXCOORD1 [[user(TEXCOORD1)]]; float2 TEXCOORD2 [[user(TEXCOORD2)]]; };\n"
            "vertex Mtl_VertexOut trelm_gui_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
            "{\n"
            "    Mtl_VertexOut output;\n"
            "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
            "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
            "    output.COLOR0 = input.COLOR0;\n"
            "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n"
            "    output.TEXCOORD1 = (g.trelm_GUIClipTextureMatrix * world).xy;\n"
            "    output.TEXCOORD2 = world.xy;\n"
            "    return output;\n"
            "}\n"
            "static half4 Texel(Mtl_VertexOut input, constant FGlobals& f, texture2d<half> tex, sampler s)\n"
            "{\n"
            "    half4 texel = tex.sample(s, input.TEXCOORD0);\n"
            "    if (f._ManualTex2SRGB != 0.0)\n"
            "        texel.rgb = max(1.055h * pow(texel.rgb, half3(0.416666667h)) - 0.055h, 0.0h);\n"
            "    return texel;\n"
            "}\n"
            "static half Clip(Mtl_VertexOut input, texture2d<half> clip, sampler s) { return clip.sample(s, input.TEXCOORD1).a; }\n";
    if (kind == MetalGUIKind::kRoundedRect)
        text += "static float RoundedBox(float2 p, float2 halfSize, float4 radii)\n"
                "{\n"
                "    float r = p.x < 0.0 ? (p.y < 0.0 ? radii.x : radii.w) : (p.y < 0.0 ? radii.y : radii.z);\n"
                "    float2 q = abs(p) - halfSize + r;\n"
                "    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;\n"
                "}\n";
    text += std::string("fragment half4 ") + entries[k] + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, { "_MainTex", "_GUIClipTexture" }) + ")\n{\n" +
            bodies[k] + "    return colour;\n}\n";

    ShaderMetalVariantDescription metal;
    metal.source = core::string(text.c_str(), kMemShader);
    metal.vertex.entry = "trelm_gui_vert";
    metal.fragment.entry = entries[k];
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelColor);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    ConstantBuffer vertexGlobals;
    vertexGlobals.m_Name = "VGlobals";
    vertexGlobals.m_Size = 208;
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_ObjectToWorld", 0));
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 64));
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_GUIClipTextureMatrix", 128));
    vertexGlobals.m_VectorParams.push_back(Vector("_MainTex_ST", 192));
    metal.vertex.constantBuffers.push_back(vertexGlobals);
    ConstantBuffer fragmentGlobals;
    fragmentGlobals.m_Name = "FGlobals";
    fragmentGlobals.m_Size = 64;
    VectorParameter manualSRGB = Vector("_ManualTex2SRGB", 0);
    manualSRGB.m_Dim = 1;
    fragmentGlobals.m_VectorParams.push_back(manualSRGB);
    fragmentGlobals.m_VectorParams.push_back(Vector("_Rect", 16));
    fragmentGlobals.m_VectorParams.push_back(Vector("_CornerRadiuses", 32));
    fragmentGlobals.m_VectorParams.push_back(Vector("_BorderWidths", 48));
    metal.fragment.constantBuffers.push_back(fragmentGlobals);
    metal.fragment.textures.push_back(MslTexture("_MainTex", 0));
    metal.fragment.textures.push_back(MslTexture("_GUIClipTexture", 1));
    return metal;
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

ShaderMetalVariantDescription MetalFogVertexColorForm(MetalFogMode mode)
{
    MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    vertex.text.insert(vertex.text.size() - 3, "float4x4 trelm_MatrixV; ");
    vertex.buffer.m_MatrixParams.push_back(Matrix("trelm_MatrixV", 128));
    vertex.buffer.m_Size = 192;
    const MslGlobals fragment = MakeMslGlobals("FGlobals", false, { "trelm_FogParams", "trelm_FogColor" });
    const char* names[] = { "trelm_fog_linear_frag", "trelm_fog_exp_frag", "trelm_fog_exp2_frag" };
    const char* factors[] = { "    float fog = input.FOGDEPTH0 * f.trelm_FogParams.z + f.trelm_FogParams.w;\n",
        "    float fog = exp2(-f.trelm_FogParams.y * input.FOGDEPTH0);\n",
        "    float scaled = f.trelm_FogParams.x * input.FOGDEPTH0;\n    float fog = exp2(-scaled * scaled);\n" };
    const int which = int(mode);
    ShaderMetalVariantDescription metal;
    metal.source = core::string((kMslPrologue + vertex.text + fragment.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; float FOGDEPTH0 [[user(FOGDEPTH0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_fog_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n"
                                    "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
                                    "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
                                    "    output.COLOR0 = input.COLOR0;\n"
                                    "    output.FOGDEPTH0 = -(g.trelm_MatrixV * world).z;\n    return output;\n}\n"
                                    "fragment half4 " + std::string(names[which]) + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, {}) + ")\n"
                                    "{\n    float4 colour = input.COLOR0;\n" + factors[which] +
                                    "    colour.rgb = mix(f.trelm_FogColor.rgb, colour.rgb, saturate(fog));\n    return half4(colour);\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_fog_vert";
    metal.fragment.entry = names[which];
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelColor);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    return metal;
}

namespace
{
    // Lit/Diffuse's stage input and vertex functions: the world position, the world normal and
    // the uv through "_MainTex_ST"; with vertex lights the four lights summed per vertex.
    std::string MslLitVertexEntry(bool vertexLights, bool screenShadow)
    {
        return std::string(vertexLights ? "trelm_lit_vertex_lights" : "trelm_lit") + (screenShadow ? "_screen_shadow_vert" : "_vert");
    }

    // With screenShadow the clip position goes on as SCREEN0, where the mask is read.
    std::string MslLitVertex(bool vertexLights, bool screenShadow = false)
    {
        std::string text = "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 NORMAL0 [[attribute(1)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
                           "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float3 WORLD0 [[user(WORLD0)]]; float3 NORMAL0 [[user(NORMAL0)]];"
                           " float2 TEXCOORD0 [[user(TEXCOORD0)]];";
        text += vertexLights ? " float3 VERTEXLIGHT0 [[user(VERTEXLIGHT0)]];" : "";
        text += screenShadow ? " float4 SCREEN0 [[user(SCREEN0)]]; };\n" : " };\n";
        text += "vertex Mtl_VertexOut " + MslLitVertexEntry(vertexLights, screenShadow) +
                "(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                "{\n    Mtl_VertexOut output;\n"
                "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
                "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
                "    output.WORLD0 = world.xyz;\n"
                "    output.NORMAL0 = (g.trelm_ObjectToWorld * float4(input.NORMAL0, 0.0)).xyz;\n"
                "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n";
        if (vertexLights)
            text += "    float3 normal = normalize(output.NORMAL0);\n"
                    "    float4 toX = g.trelm_4LightPosX0 - world.x;\n"
                    "    float4 toY = g.trelm_4LightPosY0 - world.y;\n"
                    "    float4 toZ = g.trelm_4LightPosZ0 - world.z;\n"
                    "    float4 lengthSq = max(toX * toX + toY * toY + toZ * toZ, float4(1e-6));\n"
                    "    float4 ndotl = max(float4(0.0), (toX * normal.x + toY * normal.y + toZ * normal.z) * rsqrt(lengthSq));\n"
                    "    float4 diffuse = ndotl / (1.0 + lengthSq * g.trelm_4LightAtten0);\n"
                    "    output.VERTEXLIGHT0 = g.trelm_LightColor0.rgb * diffuse.x + g.trelm_LightColor1.rgb * diffuse.y\n"
                    "        + g.trelm_LightColor2.rgb * diffuse.z + g.trelm_LightColor3.rgb * diffuse.w;\n";
        if (screenShadow)
            text += "    output.SCREEN0 = output.mtl_Position;\n";
        return text + "    return output;\n}\n";
    }

    ShaderMetalVariantDescription BuildLitForm(bool vertexLights, const char* fragmentEntry, MslGlobals fragment, const std::vector<std::string>& textures,
                                              const std::string& fragmentBody, bool screenShadow = false)
    {
        std::vector<std::string> vertexValues { "_MainTex_ST" };
        if (vertexLights)
            vertexValues.insert(vertexValues.end(), { "trelm_4LightPosX0", "trelm_4LightPosY0", "trelm_4LightPosZ0", "trelm_4LightAtten0", "trelm_LightColor0",
                                                      "trelm_LightColor1", "trelm_LightColor2", "trelm_LightColor3" });
        const MslGlobals vertex = MakeMslGlobals("VGlobals", true, vertexValues);
        const std::string text = kMslPrologue + vertex.text + fragment.text + MslLitVertex(vertexLights, screenShadow) + "fragment half4 " + fragmentEntry +
            "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, textures) + ")\n"
            "{\n    float3 n = normalize(input.NORMAL0);\n"
            "    float4 albedo = float4(_MainTex.sample(sampler_MainTex, input.TEXCOORD0)) * f._Color;\n" + fragmentBody + "}\n";
        ShaderMetalVariantDescription metal;
        metal.source = core::string(text.c_str(), kMemShader);
        metal.vertex.entry = core::string(MslLitVertexEntry(vertexLights, screenShadow).c_str(), kMemShader);
        metal.fragment.entry = fragmentEntry;
        AddMslChannel(metal.vertex, kChannelVertex);
        AddMslChannel(metal.vertex, 1); // the normal
        AddMslChannel(metal.vertex, kChannelTexCoord0);
        metal.vertex.constantBuffers.push_back(vertex.buffer);
        metal.fragment.constantBuffers.push_back(fragment.buffer);
        for (size_t i = 0; i < textures.size(); ++i)
            metal.fragment.textures.push_back(MslTexture(textures[i].c_str(), int32_t(i)));
        return metal;
    }
}

ShaderMetalVariantDescription MetalLitBaseForm(bool vertexLights, bool screenShadow)
{
    const MslGlobals fragment = MakeMslGlobals("FGlobals", false, { "_Color", "_WorldSpaceLightPos0", "_LightColor0", "trelm_SHAr", "trelm_SHAg", "trelm_SHAb",
                                                                    "trelm_SHBr", "trelm_SHBg", "trelm_SHBb", "trelm_SHC" });
    std::string body;
    if (screenShadow)
        body = "    float2 screen = input.SCREEN0.xy / input.SCREEN0.w;\n"
               "    float shadow = float(_ShadowMapTexture.sample(sampler_ShadowMapTexture, screen * 0.5 + 0.5).r);\n";
    body += "    float4 n4 = float4(n, 1.0);\n"
            "    float4 b = n.xyzz * n.yzzx;\n"
            "    float3 ambient = float3(dot(f.trelm_SHAr, n4), dot(f.trelm_SHAg, n4), dot(f.trelm_SHAb, n4))\n"
            "        + float3(dot(f.trelm_SHBr, b), dot(f.trelm_SHBg, b), dot(f.trelm_SHBb, b)) + f.trelm_SHC.rgb * (n.x * n.x - n.y * n.y);\n"
            "    ambient = max(1.055 * pow(max(ambient, float3(0.0)), float3(0.416666667)) - 0.055, float3(0.0));\n";
    body += screenShadow ? "    float3 light = ambient + f._LightColor0.rgb * (max(0.0, dot(n, f._WorldSpaceLightPos0.xyz)) * shadow);\n"
                         : "    float3 light = ambient + f._LightColor0.rgb * max(0.0, dot(n, f._WorldSpaceLightPos0.xyz));\n";
    if (vertexLights)
        body += "    light += input.VERTEXLIGHT0;\n";
    body += "    return half4(float4(albedo.rgb * light, albedo.a));\n";
    const char* entry = vertexLights ? (screenShadow ? "trelm_lit_base_vertex_lights_screen_shadow_frag" : "trelm_lit_base_vertex_lights_frag")
                                     : (screenShadow ? "trelm_lit_base_screen_shadow_frag" : "trelm_lit_base_frag");
    std::vector<std::string> textures { "_MainTex" };
    if (screenShadow)
        textures.push_back("_ShadowMapTexture");
    return BuildLitForm(vertexLights, entry, fragment, textures, body, screenShadow);
}

ShaderMetalVariantDescription MetalLitCasterForm()
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, { "_WorldSpaceLightPos0", "trelm_LightShadowBias" });
    ShaderMetalVariantDescription metal;
    metal.source = core::string((kMslPrologue + vertex.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 NORMAL0 [[attribute(1)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; };\n"
                                    "vertex Mtl_VertexOut trelm_lit_caster_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n"
                                    "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
                                    "    float3 normal = normalize((g.trelm_ObjectToWorld * float4(input.NORMAL0, 0.0)).xyz);\n"
                                    "    float3 toLight = normalize(g._WorldSpaceLightPos0.xyz - world.xyz * g._WorldSpaceLightPos0.w);\n"
                                    "    float nl = dot(normal, toLight);\n"
                                    "    world.xyz -= normal * (g.trelm_LightShadowBias.z * sqrt(max(0.0, 1.0 - nl * nl)));\n"
                                    "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
                                    "    output.mtl_Position.z += g.trelm_LightShadowBias.x * output.mtl_Position.w;\n"
                                    "    return output;\n}\n"
                                    "fragment half4 trelm_lit_caster_frag()\n"
                                    "{\n    return half4(0.0);\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_lit_caster_vert";
    metal.fragment.entry = "trelm_lit_caster_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, 1); // the normal
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    return metal;
}

ShaderMetalVariantDescription MetalLitAddForm(MetalLitLight light)
{
    MslGlobals fragment = MakeMslGlobals("FGlobals", false, { "_Color", "_WorldSpaceLightPos0", "_LightColor0" });
    fragment.text.insert(fragment.text.size() - 3, "float4x4 trelm_WorldToLight; ");
    fragment.buffer.m_MatrixParams.push_back(Matrix("trelm_WorldToLight", 48));
    fragment.buffer.m_Size = 112;
    std::string body = "    float4 lightCoord = f.trelm_WorldToLight * float4(input.WORLD0, 1.0);\n";
    body += light == MetalLitLight::kDirectional ? "    float3 toLight = f._WorldSpaceLightPos0.xyz;\n"
                                                 : "    float3 toLight = normalize(f._WorldSpaceLightPos0.xyz - input.WORLD0);\n";
    const char* entry = "trelm_lit_add_directional_frag";
    if (light == MetalLitLight::kPoint)
    {
        entry = "trelm_lit_add_point_frag";
        body += "    float attenuation = float(_LightTexture0.sample(sampler_LightTexture0, float2(dot(lightCoord.xyz, lightCoord.xyz))).r);\n";
    }
    else if (light == MetalLitLight::kSpot)
    {
        entry = "trelm_lit_add_spot_frag";
        // The attenuation curve 1 / (1 + 25 x), faded to 0 from x = 0.64 to 1.
        body += "    float x = dot(lightCoord.xyz, lightCoord.xyz);\n"
                "    float a = 1.0 / (1.0 + 25.0 * x);\n"
                "    float falloff = x < 0.64000005 ? a : (x > 1.0 ? 0.0 : a * (1.0 - (x - 0.64000005) / 0.35999995));\n"
                "    float attenuation = (lightCoord.z > 0.0 ? 1.0 : 0.0) * float(_LightTexture0.sample(sampler_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a) * falloff;\n";
    }
    else
        body += "    float attenuation = 1.0;\n";
    body += "    return half4(float4(albedo.rgb * f._LightColor0.rgb * (max(0.0, dot(n, toLight)) * attenuation), 0.0));\n";
    std::vector<std::string> textures { "_MainTex" };
    if (light != MetalLitLight::kDirectional)
        textures.push_back("_LightTexture0");
    return BuildLitForm(false, entry, fragment, textures, body);
}

ShaderMetalVariantDescription MetalScreenSpaceShadowsForm(bool inverseProjection, bool soft, bool splitSpheres)
{
    ConstantBuffer vertexGlobals;
    vertexGlobals.m_Name = "VGlobals";
    vertexGlobals.m_Size = 64;
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 0));

    // FGlobals: the matrices, then the vectors, in the order of the text's struct.
    std::vector<std::string> matrices { "trelm_CameraToWorld" };
    if (inverseProjection)
        matrices.push_back("trelm_CameraInvProjection");
    for (const char* cascade : { "trelm_WorldToShadow0", "trelm_WorldToShadow1", "trelm_WorldToShadow2", "trelm_WorldToShadow3" })
        matrices.push_back(cascade);
    std::vector<std::string> vectors { "_ZBufferParams", "_LightShadowData" };
    if (splitSpheres)
        vectors.insert(vectors.end(), { "trelm_ShadowSplitSpheres0", "trelm_ShadowSplitSpheres1", "trelm_ShadowSplitSpheres2", "trelm_ShadowSplitSpheres3",
                                        "trelm_ShadowSplitSqRadii" });
    else
        vectors.insert(vectors.end(), { "_LightSplitsNear", "_LightSplitsFar" });
    ConstantBuffer fragmentGlobals;
    fragmentGlobals.m_Name = "FGlobals";
    std::string globals = "struct FGlobals { ";
    int32_t offset = 0;
    for (const std::string& matrix : matrices)
    {
        globals += "float4x4 " + matrix + "; ";
        fragmentGlobals.m_MatrixParams.push_back(Matrix(matrix.c_str(), offset));
        offset += 64;
    }
    for (const std::string& vector : vectors)
    {
        globals += "float4 " + vector + "; ";
        fragmentGlobals.m_VectorParams.push_back(Vector(vector.c_str(), offset));
        offset += 16;
    }
    globals += "};\n";
    fragmentGlobals.m_Size = offset;

    std::string entry = "trelm_shadow_collect";
    entry += inverseProjection ? "_inverse" : "";
    entry += soft ? "_soft" : "";
    entry += splitSpheres ? "_spheres" : "";
    entry += "_frag";
    std::string text = std::string(kMslPrologue) + "struct VGlobals { float4x4 trelm_MatrixVP; };\n" + globals +
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; float3 TEXCOORD1 [[attribute(5)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; float3 TEXCOORD1 [[user(TEXCOORD1)]]; };\n"
        "vertex Mtl_VertexOut trelm_shadow_collect_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    output.mtl_Position = g.trelm_MatrixVP * float4(input.POSITION0.xyz, 1.0);\n"
        "    output.TEXCOORD0 = input.TEXCOORD0;\n"
        "    output.TEXCOORD1 = input.TEXCOORD1;\n    return output;\n}\n";
    // The map compares greater-or-equal through its sampler: depth is reversed.
    if (soft)
        text += "float Sample(depth2d<float> map, sampler s, float3 coord)\n"
                "{\n"
                "    float2 texel = 1.0 / float2(map.get_width(), map.get_height());\n"
                "    float sum = 0.0;\n"
                "    for (int y = -1; y <= 1; ++y)\n"
                "        for (int x = -1; x <= 1; ++x)\n"
                "            sum += map.sample_compare(s, coord.xy + float2(float(x), float(y)) * texel, coord.z);\n"
                "    return sum / 9.0;\n"
                "}\n";
    else
        text += "float Sample(depth2d<float> map, sampler s, float3 coord) { return map.sample_compare(s, coord.xy, coord.z); }\n";
    text += "fragment half4 " + entry + "(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]],\n"
            "    depth2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],\n"
            "    depth2d<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]])\n"
            "{\n"
            // Metal's window depth is the clip depth, reversed: 1 near, 0 far.
            "    float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, input.TEXCOORD0.xy);\n";
    if (inverseProjection)
        // The camera's own projection keeps -1..1, near at -1.
        text += "    float4 p = f.trelm_CameraInvProjection * float4(input.TEXCOORD0 * 2.0 - 1.0, 1.0 - 2.0 * depth, 1.0);\n"
                "    float3 view = float3(p.xy, -p.z) / p.w;\n";
    else
        text += "    float3 view = input.TEXCOORD1 / (f._ZBufferParams.x * depth + f._ZBufferParams.y);\n";
    text += "    float3 world = (f.trelm_CameraToWorld * float4(view, 1.0)).xyz;\n";
    if (splitSpheres)
        text += "    float3 d0 = world - f.trelm_ShadowSplitSpheres0.xyz;\n"
                "    float3 d1 = world - f.trelm_ShadowSplitSpheres1.xyz;\n"
                "    float3 d2 = world - f.trelm_ShadowSplitSpheres2.xyz;\n"
                "    float3 d3 = world - f.trelm_ShadowSplitSpheres3.xyz;\n"
                "    float4 inside = float4(float4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)) < f.trelm_ShadowSplitSqRadii);\n"
                "    float4 weights = float4(inside.x, saturate(inside.yzw - inside.xyz));\n";
    else
        text += "    float4 weights = float4(float4(view.z) >= f._LightSplitsNear) * float4(float4(view.z) < f._LightSplitsFar);\n";
    text += "    float4 coord = (f.trelm_WorldToShadow0 * float4(world, 1.0)) * weights.x + (f.trelm_WorldToShadow1 * float4(world, 1.0)) * weights.y\n"
            "        + (f.trelm_WorldToShadow2 * float4(world, 1.0)) * weights.z + (f.trelm_WorldToShadow3 * float4(world, 1.0)) * weights.w;\n"
            "    float shadow = dot(weights, float4(1.0)) > 0.0 ? Sample(_ShadowMapTexture, sampler_ShadowMapTexture, coord.xyz / coord.w) : 1.0;\n"
            "    return half4(mix(f._LightShadowData.x, 1.0, shadow));\n"
            "}\n";

    ShaderMetalVariantDescription metal;
    metal.source = core::string(text.c_str(), kMemShader);
    metal.vertex.entry = "trelm_shadow_collect_vert";
    metal.fragment.entry = core::string(entry.c_str(), kMemShader);
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    AddMslChannel(metal.vertex, kChannelTexCoord0 + 1);
    metal.vertex.constantBuffers.push_back(vertexGlobals);
    metal.fragment.constantBuffers.push_back(fragmentGlobals);
    metal.fragment.textures.push_back(MslTexture("_CameraDepthTexture", 0));
    metal.fragment.textures.push_back(MslTexture("_ShadowMapTexture", 1));
    return metal;
}

ShaderMetalVariantDescription MetalSkyboxFaceForm(const char* texture)
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    ShaderMetalVariantDescription metal;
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
    ConstantBuffer vertexGlobals;
    vertexGlobals.m_Name = "VGlobals";
    vertexGlobals.m_Size = 80;
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 0));
    vertexGlobals.m_VectorParams.push_back(Vector("_MainTex_ST", 64));
    const char* const entries[3] = { "trelm_blit_copy_frag", "trelm_blit_invert_frag", "trelm_blit_halve_frag" };
    const char* const colours[3] = { "c.rgb", "1.0 - c.rgb", "c.rgb * 0.5" };
    const char* entry = entries[int(effect)];
    ShaderMetalVariantDescription metal;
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
